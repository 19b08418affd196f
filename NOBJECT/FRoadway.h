#pragma once
// A roadway: a polyline of road points, each starting a segment with its own traffic.

#include "NOBJECT/FPoint.h"

class FRoadway : public FAttenuator {
    PT_DECLARE_CLASS(FRoadway)
public:
    FRoadway() = default;
    // Takes the attributes and a stored copy of the source's traffic choice of its own.
    FRoadway(const FRoadway& source);
    FRoadway& operator=(const FRoadway&) = delete;

    void persist(PtArchive& ar) override;
    void ReportName(PtString* out) const override { GetName(out); }
    int16 GetTypeCode() const override { return kTypeRoadway; }
    int16 GetKind() const override { return 1; }
    FPointOnDemandLSet* GetPointSet() override { return &points; }
    FPoint* CreatePoint(FPreferences* preferences, FPoint* templatePoint) override;
    FPolylineObject* Duplicate(FPreferences* preferences) override;
    void GetNotes(PtString* out) const override;
    void GetName(PtString* out) const override;
    void SetName(const PtString& text) override { name = text; }
    int16 GetCheckFlags() const override { return 153; }
    // A segment on a structure never blocks or reflects.
    int16 IsExcludedAttenuatorSegment(FPoint* firstPoint, FSegment* sourceSegment) override;

    PtString name = "Roadway";
    PtString notes;
    int16 defaultPavementType = 0;
    int16 defaultOnStructure = 0;
    Float32KilometersMilesPerHour speedConstraint;
    // 0 "None", 1 "Stop", 2 "Signal", 3 "Toll", 4 "Onramp".
    int16 controlDevice = 0;
    int16 vehiclesAffected = 100;
    Float32MetersFeet width{12.0f};
    FPointOnDemandLSet points;
    FTrafficChoiceOnDemand trafficChoice;
};

using FRoadwayAllSet = PtAllSet<FRoadway>;
using FRoadwayOnDemand = PtOnDemand<FRoadway>;
using FRoadwayOnDemandLSet = PtLSet<FRoadway>;
using FRoadwayQuery = PtQuery;
