#pragma once
// An image roadway: the mirror image of a roadway in a reflecting barrier.

#include "NOBJECT/FPoint.h"

class FBarrier;
class FRoadway;

class FImageRoadway : public FPolylineObject {
    PT_DECLARE_CLASS(FImageRoadway)
public:
    void persist(PtArchive& ar) override;
    void ReportName(PtString* out) const override;
    int16 GetTypeCode() const override { return kTypeImageRoadway; }
    FPointOnDemandLSet* GetPointSet() override { return &points; }
    // A default image point, neither numbered nor counted.
    FPoint* CreatePoint(FPreferences* preferences, FPoint* templatePoint) override;
    FPolylineObject* Duplicate(FPreferences* preferences) override;
    int16 GetCheckFlags() const override { return 409; }

    PtString name = "ImageRoadway";
    PtOnDemand<FBarrier> barrier;
    PtOnDemand<FRoadway> roadway;
    FPointOnDemandLSet points;
};

using FImageRoadwayAllSet = PtAllSet<FImageRoadway>;
using FImageRoadwayOnDemand = PtOnDemand<FImageRoadway>;
