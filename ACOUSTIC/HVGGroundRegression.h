#pragma once
// Least-squares regression lines that replace the ground between the important points of a profile.

#include "ACOUSTIC/HSegment.h"
#include "platform/base/WinTypes.h"

#include <vector>

class HVGPoint;

class LinearRegression {
public:
    // Each sets slope and intercept to 0 first and returns 0, or a negative code.
    int16 Fit(HVGPoint* const* points, int16 from, int16 to, float& slope, float& intercept);
    int16 FitFixedIntercept(HVGPoint* const* points, int16 from, int16 to, float& slope, float& intercept);
    int16 FitThroughFirst(HVGPoint* const* points, int16 from, int16 to, float& slope, float& intercept);
    int16 FitThroughLast(HVGPoint* const* points, int16 from, int16 to, float& slope, float& intercept);

    int16 Fit(HVGPoint* const* points, int16 count, float& slope, float& intercept) {
        return Fit(points, 0, static_cast<int16>(count - 1), slope, intercept);
    }
    int16 FitFixedIntercept(HVGPoint* const* points, int16 count, float& slope, float& intercept) {
        return FitFixedIntercept(points, 0, static_cast<int16>(count - 1), slope, intercept);
    }
    int16 FitThroughFirst(HVGPoint* const* points, int16 count, float& slope, float& intercept) {
        return FitThroughFirst(points, 0, static_cast<int16>(count - 1), slope, intercept);
    }
    int16 FitThroughLast(HVGPoint* const* points, int16 count, float& slope, float& intercept) {
        return FitThroughLast(points, 0, static_cast<int16>(count - 1), slope, intercept);
    }

    double sumX = 0, sumXX = 0, sumY = 0, sumXY = 0, sumYY = 0, sxx = 0, sxy = 0, meanX = 0, meanY = 0;

private:
    int16 FitThrough(HVGPoint* const* points, int16 from, int16 to, int16 anchor, float& slope,
                     float& intercept);
};

struct HRegressRemovedPoint {
    HVGPoint* point = nullptr;
    float offset = 0.0f;
    // Along the segment's x, 0 at its first end and 1 at its second: where the reflection lays it out.
    float fraction = 0.0f;
    // 1 for an end of the segment that bounds its patches but stands for no point it replaces: the point
    // whose ground holds at the segment's start, or the segment's second end.
    int16 bound = 0;
};

class HRegressionLineSegment {
public:
    HRegressionLineSegment() = default;
    ~HRegressionLineSegment();
    HRegressionLineSegment(const HRegressionLineSegment&) = delete;
    HRegressionLineSegment& operator=(const HRegressionLineSegment&) = delete;

    HSegment& Segment() { return segment; }
    const HSegment& Segment() const { return segment; }
    HVGPoint* Parent() const { return parent; }
    void SetParent(HVGPoint* point);
    int16 StartsAtParent() const { return startsAtParent; }
    void SetStartsAtParent(int16 value) { startsAtParent = value; }
    // Ascending by offset.
    const std::vector<HRegressRemovedPoint>& RemovedPoints() const { return removedPoints; }
    int16 RemovedCount() const { return static_cast<int16>(removedPoints.size()); }
    int16 BuildingCount() const { return buildingCount; }
    void AddRemoved(const HRegressRemovedPoint& entry);

    HSegment segment;
    HVGPoint* parent = nullptr;
    std::vector<HRegressRemovedPoint> removedPoints;
    int16 startsAtParent = 0;
    int16 buildingCount = 0;
};

class HVGGroundRegression {
public:
    struct ImportantPoint {
        HVGPoint* point = nullptr;
        int16 index = -1;
    };

    HVGGroundRegression(HVGPoint* const* points, int16 count, int16 freeStart, int16 includeNHPP);

    void Start();
    void Advance();
    // The regression type of the current pair, or -1 when the pairs are used up.
    int16 Next(HSegment& out);
    // Splits the current line and attaches the pieces to the ground points where they start.
    int16 FitPair(HRegressionLineSegment*& first, HRegressionLineSegment*& second);

    void FindImportantPoints(HVGPoint* const* points, int16 count);
    int16 Regress(HSegment& out, int16 from, int16 to);
    int16 SelectType() const;
    int16 LineType() const;
    void ClampLineEnd(HSegment& out) const;
    int16 SplitAt(const HSegment& cut, const HSegment& first, const HSegment& second);
    int16 Split(const HSegment*& out1, const HSegment*& out2);
    int16 AttachRemovedPoints(int16 index, const HSegment& piece, HRegressionLineSegment*& out);

    const ImportantPoint& Important(int k) const { return important[k]; }
    int16 StartIndex() const { return startIndex; }
    int16 EndIndex() const { return endIndex; }
    const HSegment& Line() const { return line; }

    std::vector<HVGPoint*> points;
    ImportantPoint important[5];
    int16 includeNHPP;
    int16 startIndex = 0;
    int16 endIndex = 0;
    int16 pairIndex = 0;
    int16 freeStart;
    LinearRegression regression;
    HSegment line;
    HSegment firstPart;
    HSegment secondPart;

private:
    int16 PointCount() const { return static_cast<int16>(points.empty() ? 0 : points.size() - 1); }
    bool PairIsSet() const;
};
