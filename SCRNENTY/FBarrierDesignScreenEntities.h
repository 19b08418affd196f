#pragma once
// The entities of a barrier design seen in elevation: the plan entities drawn in three dimensions with
// every z and height multiplied by the vertical exaggeration, the designed barriers at their chosen
// perturbed heights with a height label, and the markers where lines of sight cross the barriers.

#include "NOBJECT/FBarrierDesign.h"
#include "SCRNENTY/FPlanScreenEntities.h"

// Every z coordinate and height of the elevation drawing is multiplied by it.
inline constexpr float kVerticalExaggeration = 5.0f;

// A designed barrier segment at its perturbed height, labelled with that height ("%.2f", in the run's
// units).
class FBDBarrierScreenEntity : public FBarrierScreenEntity {
public:
    FBDBarrierScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end, FPolylineObject* barrier,
                           FPerturb* perturb);
    ~FBDBarrierScreenEntity() override;
    // English units.
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
    virtual void UpdateDesignDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                     int16 unitSystem, bool draw);

    QZ_ENTITY* HeightLabel() const { return heightLabel; }
    FPerturbOnDemand& PerturbRef() { return perturb; }
    // A click picks the wall as it is drawn: anywhere on its face, or near its posts and lines.
    double DistanceToSegment(const FEntityWindow* window, int16 x, int16 y) const override;

protected:
    int16 heightLabelHandle = 0;
    QZ_ENTITY* heightLabel = nullptr;
    FPerturbOnDemand perturb;
};

class FBDBuildingScreenEntity : public FBuildingScreenEntity {
public:
    using FBuildingScreenEntity::FBuildingScreenEntity;
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
};

class FBDReceiverScreenEntity : public FReceiverScreenEntity {
public:
    using FReceiverScreenEntity::FReceiverScreenEntity;
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
};

// A roadway segment with the risers at both ends and the line at the design's subsource height.
class FBDRoadwayScreenEntity : public FRoadwayScreenEntity {
public:
    FBDRoadwayScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end, FPolylineObject* roadway,
                           FBarrierDesign* design, int16 firstSegment);
    ~FBDRoadwayScreenEntity() override;
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;

    QZ_ENTITY* SubsourceLine() const { return subsourceLine; }

protected:
    int16 startRiserPos = 0;
    int16 endRiserPos = 0;
    int16 subsourceLinePos = 0;
    QZ_ENTITY* startRiser = nullptr;
    QZ_ENTITY* endRiser = nullptr;
    QZ_ENTITY* subsourceLine = nullptr;
    FPoint startSubsource;
    FPoint endSubsource;
    FBarrierDesignOnDemand design;
};

// Three short crossed lines where a line of sight crosses a barrier, coloured by the line's status. Never
// picked, selected or counted in the extents.
class FLOSScreenEntity : public FScreenEntity {
public:
    explicit FLOSScreenEntity(FLosLine* line);
    ~FLOSScreenEntity() override;

    bool IsEqual(const FScreenEntity& other) const override;
    FScreenEntity& Assign(const FScreenEntity& other) override;
    double DistanceToSegment(const FEntityWindow*, int16, int16) const override { return 3.37e38f; }
    double DistanceToNearestEnd(const FEntityWindow*, int16, int16) const override { return 3.37e38f; }
    bool IsInRect(const FEntityWindow*, int16, int16, int16, int16, bool) const override { return false; }
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
    void GrowExtents(FPoint&, FPoint&) const override {}
    void InitExtents(FPoint&, FPoint&) const override {}
    void DrawSelectionMarks(const FEntityWindow*, TDC&, TDC&) const override {}
    void DrawSelected(const FEntityWindow*, TDC&, TDC&) const override {}
    void Midpoint(const FEntityWindow* window, float& x, float& y) const override;
    bool IsSameObject(const FScreenEntity&) const override { return false; }
    FSkewSelectObject* IntersectLine(const FEntityWindow*, QZ_LINE_2D) const override { return nullptr; }

    // Colour 3 broken or below the base (status 2 or 4), 1 clear over the top (1), 2 not determined.
    static int16 ColorOf(int16 status);
    QZ_ENTITY* XArm() const { return xArm; }
    FLosLineOnDemand& LineRef() { return losLine; }

protected:
    int16 xArmPos = 0;
    int16 zArmPos = 0;
    int16 yArmPos = 0;
    QZ_ENTITY* xArm = nullptr;
    QZ_ENTITY* zArm = nullptr;
    QZ_ENTITY* yArm = nullptr;
    FLosLineOnDemand losLine;
};
