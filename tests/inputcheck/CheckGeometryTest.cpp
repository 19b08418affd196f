// The plan tests of the input checks.

#include "CALCSND/inputcheck/CheckGeometry.h"
#include "NOBJECT/FPoint.h"

#include <gtest/gtest.h>

namespace {

// Checks the plan-geometry helpers on small hand-made points, mostly around a segment of length 10
// on the x axis, so that each expected value can be worked out by eye. P builds the points, with z
// 0 unless given. The tests go from a point on a segment, through crossings, half turns and
// distances, to outlines. An outline holds pointers to its points, so these are named locals that
// outlive it.
FPoint P(float x, float y, float z = 0.0f) {
    FPoint p;
    p.x.value = x;
    p.y.value = y;
    p.z.value = z;
    return p;
}

} // namespace

TEST(CheckGeometry, PointOnSegmentTellsEndsFromInside) {
    const FPoint a = P(0, 0), b = P(10, 0);
    EXPECT_EQ(PointOnSegment(P(0, 0), a, b), 1);
    EXPECT_EQ(PointOnSegment(P(10, 0), a, b), 2);
    EXPECT_EQ(PointOnSegment(P(4, 0), a, b), 3);
    // A point 0.01 off the line is already off the segment, so no tolerance that wide may creep
    // in.
    EXPECT_EQ(PointOnSegment(P(4, 0.01f), a, b), 0);
    EXPECT_EQ(PointOnSegment(P(11, 0), a, b), 0);
}

TEST(CheckGeometry, CrossingsInclusiveStrictAndOverlapping) {
    const FPoint a = P(0, 0), b = P(10, 0);
    // Touching at an end: inclusive only.
    EXPECT_TRUE(SegmentsIntersect(a, b, P(10, 0), P(10, 5)));
    EXPECT_FALSE(SegmentsCrossInside(a, b, P(10, 0), P(10, 5)));
    EXPECT_FALSE(SegmentsCrossOrOverlap(a, b, P(10, 0), P(10, 5)));
    // A T: the second ends on the first's inside.
    EXPECT_TRUE(SegmentsCrossInside(a, b, P(5, 0), P(5, 5)));
    EXPECT_TRUE(SegmentsCrossOrOverlap(a, b, P(5, 0), P(5, 5)));
    EXPECT_TRUE(SegmentsCrossOrOverlap(a, b, P(5, -5), P(5, 5)));
    // Parallel: only an overlap counts.
    EXPECT_FALSE(SegmentsIntersect(a, b, P(2, 0), P(8, 0)));
    EXPECT_TRUE(SegmentsCrossOrOverlap(a, b, P(2, 0), P(8, 0)));
    EXPECT_FALSE(SegmentsCrossOrOverlap(a, b, P(10, 0), P(20, 0)));
    EXPECT_FALSE(SegmentsCrossOrOverlap(a, b, P(2, 1), P(8, 1)));
}

TEST(CheckGeometry, FoldsBackOnlyOnAHalfTurn) {
    EXPECT_TRUE(FoldsBack(P(0, 0), P(10, 0), P(5, 0)));
    EXPECT_TRUE(FoldsBack(P(0, 0), P(0, 10), P(0, 2)));
    EXPECT_FALSE(FoldsBack(P(0, 0), P(10, 0), P(20, 0)));
    EXPECT_FALSE(FoldsBack(P(0, 0), P(10, 0), P(10, 10)));
}

TEST(CheckGeometry, PlanDistanceToTheSegmentOrItsNearerEnd) {
    EXPECT_DOUBLE_EQ(PlanDistanceToSegment(P(5, 3), P(0, 0), P(10, 0)), 3.0);
    // The point lies 3 past the end and 4 to the side, so the distance is to the end, sqrt(9 + 16)
    // = 5, and not the 4 to the prolonged line.
    EXPECT_DOUBLE_EQ(PlanDistanceToSegment(P(13, 4), P(0, 0), P(10, 0)), 5.0);
}

TEST(CheckGeometry, SelfTouchesComparesNeighboursByIdentity) {
    FPoint a = P(0, 0), b = P(10, 0), c = P(10, 10), d = P(0, 10);
    FCheckOutline square{{&a, &b, &c, &d}, true};
    // Passes the outline's own points, so the shared corners of neighbouring edges are not taken
    // for touches.
    for (int32 k = 0; k < 4; ++k)
        EXPECT_FALSE(SelfTouches(square, square.Start(k), square.End(k))) << k;
    FPoint e = P(5, -5), f = P(5, 15);
    EXPECT_TRUE(SelfTouches(square, e, f));
    FPoint g = P(10, 5), h = P(20, 5);
    EXPECT_TRUE(SelfTouches(square, g, h)) << "touching an edge counts";
    EXPECT_FALSE(SelfCrossesInside(square, g, h)) << "but is not a crossing inside g-h";
    // A bow tie crosses itself.
    FCheckOutline bow{{&a, &c, &b, &d}, true};
    // In the order a, c, b, d the edges a-c and b-d cross at (5, 5).
    EXPECT_TRUE(SelfTouches(bow, bow.Start(0), bow.End(0)));
}
