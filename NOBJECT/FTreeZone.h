/*
 * Describes a closed polyline attenuator with an average height, a name, notes and its own points.
 * Code that handles polylines in general reaches the points through GetPointSet and learns from
 * IsClosed that the outline returns to its start.
 */
#pragma once
// A tree zone: a closed area of trees.

#include "NOBJECT/FPoint.h"

class FTreeZone : public FAttenuator {
    PT_DECLARE_CLASS(FTreeZone)
public:
    FTreeZone() = default;
    FTreeZone(const FTreeZone& source);
    FTreeZone& operator=(const FTreeZone&) = delete;

    void persist(PtArchive& ar) override;
    void ReportName(PtString* out) const override { GetName(out); }
    int16 GetTypeCode() const override { return kTypeTreeZone; }
    int16 GetKind() const override { return 6; }
    // Hands out the member itself, so a caller's seek moves the cursor for other walks of this
    // zone too.
    FPointOnDemandLSet* GetPointSet() override { return &points; }
    FPoint* CreatePoint(FPreferences* preferences, FPoint* templatePoint) override;
    // Makes the closing segment count: four points give four segments.
    int16 IsClosed() const override { return 1; }
    FPolylineObject* Duplicate(FPreferences* preferences) override;
    void GetNotes(PtString* out) const override;
    void GetName(PtString* out) const override;
    void SetName(const PtString& text) override { name = text; }
    int16 GetCheckFlags() const override { return 19; }

    PtString name = "Tree Zone";
    PtString notes;
    Float32MetersFeet averageHeight;
    FPointOnDemandLSet points;
};

using FTreeZoneAllSet = PtAllSet<FTreeZone>;
using FTreeZoneOnDemand = PtOnDemand<FTreeZone>;
using FTreeZoneQuery = PtQuery;
