#include "ACOUSTIC/HSegment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

TEST(HPoint, DefaultsOrderingAndPrint) {
    HPoint p;
    EXPECT_EQ(p.x, 1.0e-30f);
    EXPECT_EQ(p.y, 1.0e-30f);
    EXPECT_TRUE(HPoint(1, 5) < HPoint(2, 0));
    EXPECT_TRUE(HPoint(1, 0) < HPoint(1, 5));
    EXPECT_TRUE(HPoint(2, 0) > HPoint(1, 5));
    EXPECT_FALSE(HPoint(1, 5) > HPoint(1, 5));
    EXPECT_TRUE(HPoint(1, 5) >= HPoint(1, 5));
    EXPECT_TRUE(HPoint(1, 5) <= HPoint(1, 6));
    EXPECT_NE(HPoint(1, 5), HPoint(1, 5.0001f));
    std::ostringstream os;
    os << HPoint(12.5f, 3.75f);
    EXPECT_EQ(os.str(), "(12.5,3.75)");
    std::ostringstream so;
    so << HSegment(HPoint(0, 1), HPoint(2, 3));
    EXPECT_EQ(so.str(), "(0,1)->(2,3)");
}

TEST(HLine, VerticalThreshold) {
    const HSegment sloped(HPoint(1.0f, 0.0f), HPoint(1.00002f, 1.0f));
    EXPECT_EQ(sloped.IsVertical(), 0);
    const HSegment vertical(HPoint(1.0f, 0.0f), HPoint(1.000009f, 1.0f));
    EXPECT_EQ(vertical.IsVertical(), 1);
    EXPECT_EQ(vertical.Line().xVertical, static_cast<long double>(1.000009f));
    EXPECT_EQ(vertical.Line().slope, 1.0e-30L);
    const HSegment unset;
    EXPECT_EQ(unset.IsVertical(), 1);
    EXPECT_EQ(unset.Line().xVertical, static_cast<long double>(1.0e-30f));
    const HSegment line(HPoint(0, 1), HPoint(2, 5));
    EXPECT_EQ(line.Line().slope, 2.0L);
    EXPECT_EQ(line.Line().intercept, 1.0L);
}

TEST(HSegment, LengthAndSlope) {
    EXPECT_EQ(HSegment(HPoint(0, 0), HPoint(3, 4)).Length(), 5.0L);
    EXPECT_EQ(HSegment(HPoint(2, 2), HPoint(2, 2)).Slope(), 0.0L);
    EXPECT_EQ(HSegment(HPoint(2, 5), HPoint(2, 1)).Slope(), -1.0e30L);
    EXPECT_EQ(HSegment(HPoint(2, 1), HPoint(2, 5)).Slope(), 1.0e30L);
    EXPECT_EQ(HSegment(HPoint(0, 0), HPoint(4, -2)).Slope(), -0.5L);
}

TEST(HSegment, SignedDistanceIsNegativeOnTheSideOfTheOrigin) {
    // y = x + 1 (b > 0, c = -1): below the line (the origin's side) is negative.
    const HSegment up(HPoint(0, 1), HPoint(1, 2));
    EXPECT_NEAR(up.SignedDistance(HPoint(1, 0)), -2.0f / std::sqrt(2.0f), 1e-6);
    EXPECT_NEAR(up.SignedDistance(HPoint(0, 3)), 2.0f / std::sqrt(2.0f), 1e-6);
    // y = x - 1 (b <= -1e-5, c = +1): above the line (the origin's side) is negative.
    const HSegment down(HPoint(0, -1), HPoint(1, 0));
    EXPECT_NEAR(down.SignedDistance(HPoint(0, 0)), -1.0f / std::sqrt(2.0f), 1e-6);
    // |b| < 1e-5 counts as positive: c = -1.
    const HSegment through(HPoint(0, 0), HPoint(1, 1));
    EXPECT_NEAR(through.SignedDistance(HPoint(1, 0)), -1.0f / std::sqrt(2.0f), 1e-6);
}

TEST(HSegment, IntersectCases) {
    HPoint out;
    // A plain crossing.
    HSegment a(HPoint(0, 0), HPoint(2, 2));
    EXPECT_EQ(a.Intersect(HSegment(HPoint(0, 2), HPoint(2, 0)), out), 1);
    EXPECT_EQ(out, HPoint(1, 1));
    // Crossing exactly at the end of one segment, not a shared end: inclusive.
    HSegment b(HPoint(0, 0), HPoint(2, 0));
    EXPECT_EQ(b.Intersect(HSegment(HPoint(2, -1), HPoint(2, 1)), out), 1);
    EXPECT_EQ(out, HPoint(2, 0));
    // Two vertical segments at the same x never meet.
    HSegment v1(HPoint(1, 0), HPoint(1, 2));
    EXPECT_EQ(v1.Intersect(HSegment(HPoint(1, 1), HPoint(1, 3)), out), 0);
    EXPECT_EQ(v1.Line().parallel, 1);
    // Collinear overlapping segments without a shared end report this segment's second end.
    HSegment c1(HPoint(0, 0), HPoint(2, 2));
    EXPECT_EQ(c1.Intersect(HSegment(HPoint(1, 1), HPoint(3, 3)), out), 0);
    EXPECT_EQ(c1.Line().coincident, 1);
    EXPECT_EQ(out, HPoint(2, 2));
    // A shared end counts even for collinear or parallel segments.
    HSegment d(HPoint(0, 0), HPoint(1, 1));
    EXPECT_EQ(d.Intersect(HSegment(HPoint(1, 1), HPoint(2, 2)), out), 1);
    EXPECT_EQ(out, HPoint(1, 1));
    HSegment e(HPoint(0, 0), HPoint(1, 0));
    EXPECT_EQ(e.Intersect(HSegment(HPoint(-1, 5), HPoint(0, 0)), out), 1);
    EXPECT_EQ(out, HPoint(0, 0));
    // Parallel and apart: 0 with the unset point.
    HSegment p(HPoint(0, 0), HPoint(1, 0));
    EXPECT_EQ(p.Intersect(HSegment(HPoint(0, 1), HPoint(1, 1)), out), 0);
    EXPECT_EQ(out, HPoint());
    // Lines meet beyond the segments: 0, but out holds the lines' crossing.
    HSegment f(HPoint(0, 0), HPoint(1, 1));
    EXPECT_EQ(f.Intersect(HSegment(HPoint(3, 0), HPoint(4, -1)), out), 0);
    EXPECT_EQ(out, HPoint(1.5f, 1.5f));
}

TEST(HSegment, VerticalAgainstSloped) {
    HPoint out;
    HSegment v(HPoint(1, -5), HPoint(1, 5));
    EXPECT_EQ(v.Intersect(HSegment(HPoint(0, 0), HPoint(2, 4)), out), 1);
    EXPECT_EQ(out, HPoint(1, 2));
    HSegment s(HPoint(0, 0), HPoint(2, 4));
    EXPECT_EQ(s.Intersect(v, out), 1);
    EXPECT_EQ(out, HPoint(1, 2));
}

TEST(HSegment, ComparisonUsesFirstEnds) {
    const HSegment a(HPoint(0, 0), HPoint(5, 5)), b(HPoint(1, 0), HPoint(0, 0));
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(a == HSegment(HPoint(0, 0), HPoint(5, 5)));
    EXPECT_TRUE(a != b);
}

} // namespace
