/*
 * Declares a barrier as a set of default values plus its points. The defaults only seed fresh
 * points in CreatePoint; after that each segment is described by the values on its own first
 * point.
 */
#pragma once
// A barrier, wall or berm: a polyline of barrier points, each starting a segment with its height and
// perturbation steps.

#include "NOBJECT/FPoint.h"

class FBarrier : public FAttenuator {
    PT_DECLARE_CLASS(FBarrier)
public:
    FBarrier() = default;
    // Takes every attribute but the three costs.
    FBarrier(const FBarrier& source);
    // With assignment barred, the copy constructor is the one way to copy a barrier's fields as a
    // whole.
    FBarrier& operator=(const FBarrier&) = delete;

    void persist(PtArchive& ar) override;
    void ReportName(PtString* out) const override { GetName(out); }
    int16 GetTypeCode() const override { return kTypeBarrier; }
    int16 GetKind() const override { return 2; }
    // Hands out the set itself, so changes made through it change this barrier, and the pointer is
    // good only while the barrier exists.
    FPointOnDemandLSet* GetPointSet() override { return &points; }
    FPoint* CreatePoint(FPreferences* preferences, FPoint* templatePoint) override;
    FPolylineObject* Duplicate(FPreferences* preferences) override;
    void GetNotes(PtString* out) const override;
    void GetName(PtString* out) const override;
    void SetName(const PtString& text) override { name = text; }
    int16 GetCheckFlags() const override { return 121; }

    PtString name = "Barrier";
    PtString notes;
    // 0 "Wall", 1 "Berm".
    int16 barrierType = 0;
    Float32MetersFeet defaultPerturbationIncrement;
    int16 defaultPerturbationsUp = 0;
    int16 defaultPerturbationsDown = 0;
    Float32MetersFeet topWidth;
    float run = 2.0f;
    float rise = 1.0f;
    float defaultNrcLeft = 0.0f;
    float defaultNrcRight = 0.0f;
    int16 defaultOnStructure = 0;
    int16 defaultReflections = 0;
    Float32CostSquareMeterFoot wallCost;
    Float32CostCuMeterYard bermCost;
    Float32CostMeterFoot additionalCost;
    Float32MetersFeet maxHeight{99.99f};
    Float32MetersFeet minHeight;
    Float32MetersFeet defaultHeight;
    // The order of the points matters: a segment runs from one point to the next.
    FPointOnDemandLSet points;
};

using FBarrierAllSet = PtAllSet<FBarrier>;
using FBarrierOnDemand = PtOnDemand<FBarrier>;
using FBarrierQuery = PtQuery;
