#pragma once
// A roadway segment in the roadway profile: drawn, hit-tested and measured in profile coordinates (x the
// distance along the roadway from its first point's plan x, y the elevation), while it still reaches the
// plan points it comes from.

#include "SCRNENTY/FPlanScreenEntities.h"

// Advances a running profile point from plan point a to plan point b: x grows by their plan distance, y
// becomes b's elevation, z is 0.
void AdvanceProfilePoint(FPoint& profile, const FPoint& a, const FPoint& b);

class FArcViewRoadwayScreenEntity : public FRoadwayScreenEntity {
public:
    FArcViewRoadwayScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                                FPolylineObject* roadway, int16 firstSegment);
    // Removal only: a segment is added with the running profile point.
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
    // Adds (reading and advancing running) or removes the segment's profile drawing.
    void UpdateProfileDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, FPoint& running, int16 uflag,
                              bool draw);

    bool SpansScreenX(const FEntityWindow* window, int16 x) const;
    // The start reference within 4 pixels (start wins), else the end reference, else null.
    FPointOnDemand* EndPointNearScreenX(const FEntityWindow* window, int16 x) const;
    // The plan position at a profile abscissa of this segment into out (x, y only); false, after message
    // 25064, when the abscissa lies outside the segment.
    bool PlanPointAtDistance(const FEntityWindow* window, double abscissa, FPoint& out) const;

    const FPoint& ProfileStart() const { return profileStart; }
    const FPoint& ProfileEnd() const { return profileEnd; }
    const QZ_PNT_3D& PlanStart() const { return planStart; }
    const QZ_PNT_3D& PlanEnd() const { return planEnd; }

private:
    FPoint profileStart;
    FPoint profileEnd;
    QZ_PNT_3D planStart{0, 0, 0};
    QZ_PNT_3D planEnd{0, 0, 0};
};
