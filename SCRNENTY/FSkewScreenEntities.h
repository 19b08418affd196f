#pragma once
// The crossings of a skew section drawn in section coordinates (x the plan distance from the section
// start, y the elevation), one class per crossed object kind, and the section line itself as the plan
// drawing shows it while its skew view is open.

#include "SCRNENTY/FPlanScreenEntities.h"

#include <list>
#include <memory>

// A point of a section profile, in section coordinates.
class FSortedSkewPoint : public FPoint {
public:
    FSortedSkewPoint() = default;
    FSortedSkewPoint(const FPoint& at, int16 typeCode);

    int16 typeCode = -1;
    int16 beginsObstacle = 0;
    int16 endsObstacle = 0;
    int16 faceValue = 0;
};

// Profile points held in ascending x; points equal in x within the tolerance go by face value, a new one
// before those already there with the same face value.
class FSkewProfile {
public:
    void Add(const FPoint& at, int16 typeCode, int16 faceValue = 0);
    void Add(std::unique_ptr<FSortedSkewPoint> point);
    bool IsEmpty() const { return points.empty(); }
    std::size_t Count() const { return points.size(); }
    const std::list<std::unique_ptr<FSortedSkewPoint>>& Points() const { return points; }
    void Clear() { points.clear(); }
    // Drops points from the start while the first is not higher than the second, then from the end while
    // more than two remain and the last is not higher than the one before: the profile begins and ends at
    // a high point.
    void TrimToHighEnds();

private:
    std::list<std::unique_ptr<FSortedSkewPoint>> points;
};

// P (in: plan x, y; out: section x, y, z 0) on the segment A-B. A segment parallel to the section plane
// takes A's elevation after warning 25037 on the window.
void SkewSectionPoint(FEntityWindow* window, const FPoint& sectionStart, const FPoint& sectionEnd, FPoint& P,
                      const FPoint& A, const FPoint& B);
// The length along the section line of a width w measured across the segment A-B.
float SectionWidth(const FPoint& sectionStart, const FPoint& sectionEnd, const FPoint& A, const FPoint& B,
                   float w);

// What a skew entity needs of the drawing that builds it.
class FSkewSectionDrawing {
public:
    virtual ~FSkewSectionDrawing() = default;
    virtual QZ_DATA_AREA* SkewDataArea() const = 0;
    virtual const FPoint& SectionStart() const = 0;
    virtual const FPoint& SectionEnd() const = 0;
    virtual FEntityWindow* SkewWindow() const = 0;
    void SectionPoint(FPoint& P, const FPoint& A, const FPoint& B) const {
        SkewSectionPoint(SkewWindow(), SectionStart(), SectionEnd(), P, A, B);
    }
    float SectionWidth(const FPoint& A, const FPoint& B, float w) const {
        return ::SectionWidth(SectionStart(), SectionEnd(), A, B, w);
    }
};

// The box of a skew entity in section coordinates, and the assertions every skew class shares.
class FSkewEntityParts {
public:
    explicit FSkewEntityParts(const FPoint& crossing) : crossing(crossing) {}
    const FPoint& Crossing() const { return crossing; }
    const FPoint& BoxMin() const { return boxMin; }
    const FPoint& BoxMax() const { return boxMax; }
    // False until the section was built: a crossing that could not be loaded has no box.
    bool HasBox() const { return boxSet; }

protected:
    void Grow(FPoint& min, FPoint& max) const;
    void Init(FPoint& min, FPoint& max) const;
    void WidenBox(const FPoint& p);

    FPoint crossing;
    FPoint boxMin;
    FPoint boxMax;
    bool boxSet = false;
};

class FSkewBarrierScreenEntity : public FBarrierScreenEntity, public FSkewEntityParts {
public:
    FSkewBarrierScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end, FPolylineObject* barrier,
                             const FPoint& crossing);
    void BuildSection(FEntityWindow* window, const FSkewSectionDrawing& drawing, int16 uflag,
                      FSkewProfile& profile);
    // One berm outline: its top line of topWidth, and unless the top lies below the ground its two sides.
    void DrawBerm(float topWidth, float slope, const FPoint& ground, const FPoint& top, const FPoint& start,
                  const FPoint& end, const FSkewSectionDrawing& drawing, int16 color, const char* layer,
                  const char* lineType, int16 uflag, bool withCentreLine);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
    void GrowExtents(FPoint& min, FPoint& max) const override { Grow(min, max); }
    void InitExtents(FPoint& min, FPoint& max) const override { Init(min, max); }
    void DrawSelectionMarks(const FEntityWindow*, TDC&, TDC&) const override {}
    void DrawSelected(const FEntityWindow*, TDC&, TDC&) const override {}

    FPoint groundPoint;
    FPoint topPoint;
};

class FSkewBuildingScreenEntity : public FBuildingScreenEntity, public FSkewEntityParts {
public:
    FSkewBuildingScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                              FPolylineObject* building, const FPoint& crossing);
    void BuildSection(FEntityWindow* window, const FSkewSectionDrawing& drawing, int16 uflag,
                      FSkewProfile& profile);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
    void GrowExtents(FPoint& min, FPoint& max) const override { Grow(min, max); }
    void InitExtents(FPoint& min, FPoint& max) const override { Init(min, max); }
    void DrawSelectionMarks(const FEntityWindow*, TDC&, TDC&) const override {}
    void DrawSelected(const FEntityWindow*, TDC&, TDC&) const override {}
    void SetPlanPoints(const FPoint& start, const FPoint& end) { SetWorldPoints(start, end); }
};

class FSkewTreeZoneScreenEntity : public FTreeZoneScreenEntity, public FSkewEntityParts {
public:
    FSkewTreeZoneScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end, FPolylineObject* zone,
                              const FPoint& crossing);
    void BuildSection(FEntityWindow* window, const FSkewSectionDrawing& drawing, int16 uflag,
                      FSkewProfile& profile);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
    void GrowExtents(FPoint& min, FPoint& max) const override { Grow(min, max); }
    void InitExtents(FPoint& min, FPoint& max) const override { Init(min, max); }
    void DrawSelectionMarks(const FEntityWindow*, TDC&, TDC&) const override {}
    void DrawSelected(const FEntityWindow*, TDC&, TDC&) const override {}
    void SetPlanPoints(const FPoint& start, const FPoint& end) { SetWorldPoints(start, end); }
};

class FSkewElevationLineScreenEntity : public FElevationLineScreenEntity, public FSkewEntityParts {
public:
    FSkewElevationLineScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                                   FPolylineObject* line, const FPoint& crossing);
    void BuildSection(FEntityWindow* window, const FSkewSectionDrawing& drawing, int16 uflag,
                      FSkewProfile& profile);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
    void GrowExtents(FPoint& min, FPoint& max) const override { Grow(min, max); }
    void InitExtents(FPoint& min, FPoint& max) const override { Init(min, max); }
    void DrawSelectionMarks(const FEntityWindow*, TDC&, TDC&) const override {}
    void DrawSelected(const FEntityWindow*, TDC&, TDC&) const override {}
};

// A ground-zone boundary: a vertical line over the drawing's whole final height; no box of its own.
class FSkewGroundZoneScreenEntity : public FGroundZoneScreenEntity, public FSkewEntityParts {
public:
    FSkewGroundZoneScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end, FPolylineObject* zone,
                                const FPoint& crossing);
    void BuildSection(FEntityWindow* window, const FSkewSectionDrawing& drawing, int16 uflag, FPoint& min,
                      FPoint& max);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
    void GrowExtents(FPoint&, FPoint&) const override {}
    void InitExtents(FPoint&, FPoint&) const override {}
    void DrawSelectionMarks(const FEntityWindow*, TDC&, TDC&) const override {}
    void DrawSelected(const FEntityWindow*, TDC&, TDC&) const override {}
};

class FSkewReceiverScreenEntity : public FReceiverScreenEntity, public FSkewEntityParts {
public:
    FSkewReceiverScreenEntity(FPolylineObject* receiver, const FPointOnDemand& point, const FPoint& crossing);
    void BuildSection(FEntityWindow* window, const FSkewSectionDrawing& drawing, int16 uflag,
                      FSkewProfile& profile);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
    void GrowExtents(FPoint& min, FPoint& max) const override { Grow(min, max); }
    void InitExtents(FPoint& min, FPoint& max) const override { Init(min, max); }
    void DrawSelectionMarks(const FEntityWindow*, TDC&, TDC&) const override {}
    void DrawSelected(const FEntityWindow*, TDC&, TDC&) const override {}
};

class FSkewRoadwayScreenEntity : public FRoadwayScreenEntity, public FSkewEntityParts {
public:
    FSkewRoadwayScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end, FPolylineObject* roadway,
                             const FPoint& crossing);
    void BuildSection(FEntityWindow* window, const FSkewSectionDrawing& drawing, int16 uflag,
                      FSkewProfile& profile);
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
    void GrowExtents(FPoint& min, FPoint& max) const override { Grow(min, max); }
    void InitExtents(FPoint& min, FPoint& max) const override { Init(min, max); }
    void DrawSelectionMarks(const FEntityWindow*, TDC&, TDC&) const override {}
    void DrawSelected(const FEntityWindow*, TDC&, TDC&) const override {}

    QZ_ENTITY* LeftTick() const { return leftTick; }
    QZ_ENTITY* RightTick() const { return rightTick; }

private:
    int16 leftTickPosition = 0;
    int16 rightTickPosition = 0;
    int16 circlePositions[3] = {};
    QZ_ENTITY* leftTick = nullptr;
    QZ_ENTITY* rightTick = nullptr;
};

// The section line of an open skew view in the plan drawing: dashed, with an arrowhead at its end.
class FSkewViewScreenEntity : public FVEPObjectScreenEntity {
public:
    FSkewViewScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                          FPolylineObject* sectionLine);
    ~FSkewViewScreenEntity() override;
    void UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) override;
    void UpdateArrowHead(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 color, const char* layer,
                         const char* lineType, int16 uflag, const QZ_PNT_3D& start, const QZ_PNT_3D& end,
                         bool draw);
    void GrowExtents(FPoint& min, FPoint& max) const override;
    void InitExtents(FPoint& min, FPoint& max) const override;
    void DrawSelectionMarks(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const override;
    void DrawSelected(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const override;

    QZ_ENTITY* SectionLine() const { return sectionLineEntity; }
    QZ_ENTITY* Arrow1() const { return arrow1; }
    QZ_ENTITY* Arrow2() const { return arrow2; }

private:
    int16 linePosition = 0;
    int16 arrowPosition1 = 0;
    int16 arrowPosition2 = 0;
    QZ_ENTITY* sectionLineEntity = nullptr;
    QZ_ENTITY* arrow1 = nullptr;
    QZ_ENTITY* arrow2 = nullptr;
    QZ_DATA_AREA* drawnIn = nullptr;
};

inline constexpr const char* kElevEntySource = "SCRNENTY/ELEVENTY";
inline constexpr const char* kGrndEntySource = "SCRNENTY/GRNDENTY";
inline constexpr const char* kSkewEntySource = "SCRNENTY/SKEWENTY";
