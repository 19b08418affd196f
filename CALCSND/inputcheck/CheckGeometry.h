#pragma once
// Plan tests of the input checks on the run's points, with the checks' tolerance; built on the drawing
// kit's line tests and the calculation's plan helpers.

#include "platform/base/WinTypes.h"

#include <vector>

class FPoint;

// 0 not on segment a-b, 1 at a, 2 at b, 3 strictly between.
int16 PointOnSegment(const FPoint& point, const FPoint& a, const FPoint& b);
// Inclusive: touching at an end counts.
bool SegmentsIntersect(const FPoint& p0, const FPoint& p1, const FPoint& q0, const FPoint& q1);
// q crosses strictly inside p (p's ends excluded).
bool SegmentsCrossInside(const FPoint& p0, const FPoint& p1, const FPoint& q0, const FPoint& q1);
// The segments cross strictly inside one of them, or overlap along a line.
bool SegmentsCrossOrOverlap(const FPoint& p0, const FPoint& p1, const FPoint& q0, const FPoint& q1);
// The path a, b, c turns back by 180 degrees.
bool FoldsBack(const FPoint& a, const FPoint& b, const FPoint& c);
// Plan distance from the point to segment a-b.
double PlanDistanceToSegment(const FPoint& point, const FPoint& a, const FPoint& b);

// The point sequence of an object as the checks walk it; a closed sequence's last segment wraps.
struct FCheckOutline {
    std::vector<FPoint*> points;
    bool closed = false;
    int32 SegmentCount() const;
    const FPoint& Start(int32 k) const { return *points[std::size_t(k)]; }
    const FPoint& End(int32 k) const;
};

// Segment s0-s1 meets another segment of the outline (points compared by identity).
bool SelfTouches(const FCheckOutline& outline, const FPoint& s0, const FPoint& s1);
// The same with SegmentsCrossInside.
bool SelfCrossesInside(const FCheckOutline& outline, const FPoint& s0, const FPoint& s1);
