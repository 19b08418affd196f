#pragma once
// The screen entities of the parallel-barrier objects. In the parallel-barrier view a point's x is the
// horizontal offset across the road and its y the height: a surface segment, an analysis location and a
// roadway in section. In the plan view a parallel-barrier design shows as a double line.

#include "SCRNENTY/FScreenEntity.h"

inline constexpr const char* kPBarEntySource = "SCRNENTY/PBARENTY";

// One segment of a cross-section surface: dashed where its start point absorbs.
class FPBSurfaceScreenEntity : public FVEPObjectScreenEntity {
public:
    FPBSurfaceScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end, FPolylineObject* surface);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;

    // Whether client x lies from the start's client x up to (not including) the end's, either way round.
    bool SpansScreenX(const FEntityWindow* window, int16 x) const;
    // The start reference when x is within 4 pixels of the start, else the end's within 4; else null.
    FPointOnDemand* EndPointNearScreenX(const FEntityWindow* window, int16 x) const;
    // Within the segment's horizontal extent (the end excluded), height becomes the segment's height at x.
    void HeightAtX(const FEntityWindow* window, double x, double& height) const;
};

// An analysis location: a filled 2 x 2 square and its counter.
class FPBReceiverScreenEntity : public FVEPObjectScreenEntity {
public:
    FPBReceiverScreenEntity(FPolylineObject* receiver, const FPointOnDemand& point);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
    void DrawSelectionMarks(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const override;
    void DrawSelected(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const override;

    const FPoint& FirstCorner() const { return firstCorner; }
    const FPoint& SecondCorner() const { return secondCorner; }

private:
    FPoint firstCorner;
    FPoint secondCorner;
};

// A parallel roadway: a 12-ft stick up from its point, its texts and a circle at each source height.
class FPBSourceScreenEntity : public FVEPObjectScreenEntity {
public:
    FPBSourceScreenEntity(const FPointOnDemand& point, FPolylineObject* source);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
    void GrowExtents(FPoint& min, FPoint& max) const override;
    void InitExtents(FPoint& min, FPoint& max) const override;
    void DrawSelectionMarks(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const override;
    void DrawSelected(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const override;

    // The tire, engine and stack heights above the point.
    static constexpr float kHeights[3] = {0.0f, 5.0f, 12.0f};
    QZ_ENTITY* Circle(int k) const { return circles[k]; }

private:
    int16 circlePos[3] = {0, 0, 0};
    QZ_ENTITY* circles[3] = {nullptr, nullptr, nullptr};
};

// A segment of a parallel-barrier design's section line in plan: two lines 1 ft apart.
class FPBDesignScreenEntity : public FVEPObjectScreenEntity {
public:
    FPBDesignScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end, FPolylineObject* design);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
    void GrowExtents(FPoint& min, FPoint& max) const override;
    void InitExtents(FPoint& min, FPoint& max) const override;
    void DrawSelectionMarks(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const override;
    void DrawSelected(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const override;

    QZ_ENTITY* SecondLine() const { return secondLine; }

private:
    int16 secondLinePos = 0;
    QZ_ENTITY* secondLine = nullptr;
};
