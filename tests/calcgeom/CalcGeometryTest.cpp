/*
 * Pins down the plan geometry used by the sound calculation, with small figures that can be worked
 * out by hand. It covers distances, sides, crossings, mirroring, angles, circle chords and the
 * shadow one segment casts on another. Results come back as return codes, output parameters or
 * fractions along a segment, where 0 is its first point and 1 its second. Segments without length
 * and parallel lines are tested beside the ordinary cases, since there the outputs may be left as
 * they were.
 */
#include "GeomFixture.h"

#include "CALCSND/geometry/CalcGeometry.h"

#include <cmath>

// The tolerance applies to the absolute value and includes its limit: 1e-7 gives 0, while 2e-7 is
// already inverted to 5000000.
TEST(SafeReciprocal, ZeroAtAndBelowTheTolerance) {
    EXPECT_EQ(SafeReciprocal(1e-7), 0.0);
    EXPECT_EQ(SafeReciprocal(-1e-8), 0.0);
    EXPECT_DOUBLE_EQ(SafeReciprocal(2e-7), 5000000.0);
    EXPECT_DOUBLE_EQ(SafeReciprocal(-4.0), -0.25);
}

TEST(PlanDistance, IgnoresZ) {
    FPoint a = MakePoint(1, 2, 100), b = MakePoint(4, 6, -5);
    EXPECT_DOUBLE_EQ(PlanDistance(a, b), 5.0);
}

// Side 0 is left of the direction of travel, 1 is right and 2 is on the line. The line has no
// ends, so (20, 0) counts as on it, and a segment without length gives 2 for lack of a direction.
TEST(SideOfSegmentLine, LeftRightAndOn) {
    LocalSegment east({0, 0}, {10, 0});
    EXPECT_EQ(SideOfSegmentLine(*east, MakePoint(5, 1)), 0);
    EXPECT_EQ(SideOfSegmentLine(*east, MakePoint(5, -1)), 1);
    EXPECT_EQ(SideOfSegmentLine(*east, MakePoint(20, 0)), 2);
    LocalSegment west({10, 0}, {0, 0});
    EXPECT_EQ(SideOfSegmentLine(*west, MakePoint(5, 1)), 1);
    LocalSegment north({0, 0}, {0, 10});
    EXPECT_EQ(SideOfSegmentLine(*north, MakePoint(1, 5)), 1);
    EXPECT_EQ(SideOfSegmentLine(*north, MakePoint(-1, 5)), 0);
    EXPECT_EQ(SideOfSegmentLine(*north, MakePoint(0, 50)), 2);
    LocalSegment south({0, 10}, {0, 0});
    EXPECT_EQ(SideOfSegmentLine(*south, MakePoint(1, 5)), 0);
    LocalSegment none({3, 3}, {3, 3});
    EXPECT_EQ(SideOfSegmentLine(*none, MakePoint(1, 5)), 2);
}

// A quarter turn takes (1, 0) to (0, -1), and the height is untouched.
TEST(RotatePointAbout, TurnsClockwise) {
    FPoint p = MakePoint(1, 0, 7), c = MakePoint(0, 0);
    RotatePointAbout(p, c, float(M_PI / 2));
    EXPECT_NEAR(p.x.value, 0.0f, 1e-7f);
    EXPECT_FLOAT_EQ(p.y.value, -1.0f);
    EXPECT_EQ(p.z.value, 7.0f);
}

TEST(SegmentCrossing, ParametersWrittenEvenWithoutACrossing) {
    LocalSegment a({0, 0}, {10, 0});
    LocalSegment b({10, -5}, {10, 5});
    float t = -9, u = -9;
    EXPECT_EQ(SegmentCrossing(*a, *b, t, u), 1);
    EXPECT_FLOAT_EQ(t, 1.0f);
    EXPECT_FLOAT_EQ(u, 0.5f);
    // The second segment crosses the line of the first at x = 10.1, just past its end. The result
    // is 0, yet t is still written as 10.1 / 10 = 1.01.
    LocalSegment c({10.1f, -5}, {10.1f, 5});
    EXPECT_EQ(SegmentCrossing(*a, *c, t, u), 0);
    EXPECT_FLOAT_EQ(t, 1.01f);
    float only = -9;
    EXPECT_EQ(SegmentCrossingOnFirst(*a, *c, only), 0);
    EXPECT_FLOAT_EQ(only, 1.01f);
}

TEST(SegmentCrossing, DegenerateOrParallelLeavesOutputs) {
    LocalSegment a({0, 0}, {10, 0});
    LocalSegment parallel({0, 1}, {10, 1});
    LocalSegment point({5, 5}, {5, 5});
    // The value -9 serves as a marker: finding it afterwards proves that the outputs were not
    // written.
    float t = -9, u = -9;
    EXPECT_EQ(SegmentCrossing(*a, *parallel, t, u), 0);
    EXPECT_EQ(SegmentCrossing(*point, *a, t, u), 0);
    EXPECT_EQ(SegmentCrossing(*a, *point, t, u), 0);
    EXPECT_EQ(t, -9.0f);
    EXPECT_EQ(u, -9.0f);
}

TEST(PointAtFraction, NotLimitedToTheSegment) {
    LocalSegment s({0, 0, 0}, {10, 20, 30});
    FPoint out;
    PointAtFraction(out, *s, 1.5f);
    EXPECT_EQ(out.x.value, 15.0f);
    EXPECT_EQ(out.y.value, 30.0f);
    EXPECT_EQ(out.z.value, 45.0f);
}

TEST(MirrorPointAcrossSegmentLine, MirrorsXYKeepsZ) {
    LocalSegment s({0, 0}, {10, 0});
    FPoint out;
    MirrorPointAcrossSegmentLine(out, MakePoint(3, 4, 7), *s);
    EXPECT_FLOAT_EQ(out.x.value, 3.0f);
    EXPECT_FLOAT_EQ(out.y.value, -4.0f);
    EXPECT_EQ(out.z.value, 7.0f);
    // A segment without length gives no line to mirror across, so the point comes back unchanged.
    LocalSegment none({1, 1}, {1, 1});
    MirrorPointAcrossSegmentLine(out, MakePoint(3, 4, 7), *none);
    EXPECT_EQ(out.x.value, 3.0f);
    EXPECT_EQ(out.y.value, 4.0f);
}

// Direction does not count: opposite segments give 0, and the diagonal, 135 degrees away by
// direction, is folded to 45.
TEST(AngleBetweenSegmentLines, AcuteAngle) {
    LocalSegment a({0, 0}, {10, 0});
    LocalSegment up({5, -5}, {5, 5});
    LocalSegment back({10, 1}, {0, 1});
    LocalSegment diagonal({0, 0}, {-10, -10});
    LocalSegment none({2, 2}, {2, 2});
    EXPECT_FLOAT_EQ(AngleBetweenSegmentLines(*a, *up), 1.5707963268f);
    EXPECT_FLOAT_EQ(AngleBetweenSegmentLines(*a, *back), 0.0f);
    EXPECT_NEAR(AngleBetweenSegmentLines(*a, *diagonal), M_PI / 4, 1e-6);
    EXPECT_EQ(AngleBetweenSegmentLines(*a, *none), 0.0f);
}

TEST(CircleSegmentInterval, ChordsAndMisses) {
    LocalSegment s({0, 0}, {10, 0});
    ParamInterval out;
    // The centre is 3 from the line and the radius 5, so half the chord is 4. It runs from x = 1
    // to x = 9, which is 0.1 to 0.9 of the segment.
    ASSERT_EQ(CircleSegmentInterval(MakePoint(5, 3), 5.0f, *s, out), 1);
    EXPECT_FLOAT_EQ(out.low, 0.1f);
    EXPECT_FLOAT_EQ(out.high, 0.9f);
    // The circle only touches the segment's first point, and a single point is no interval.
    EXPECT_EQ(CircleSegmentInterval(MakePoint(-1, 0), 1.0f, *s, out), 0);
    ASSERT_EQ(CircleSegmentInterval(MakePoint(5, 0), 100.0f, *s, out), 1);
    EXPECT_EQ(out.low, 0.0f);
    EXPECT_EQ(out.high, 1.0f);
    // The chord runs from x = -5 to x = 5 and is cut off at the start of the segment, leaving 0 to
    // 0.5.
    ASSERT_EQ(CircleSegmentInterval(MakePoint(0, 0), 5.0f, *s, out), 1);
    EXPECT_EQ(out.low, 0.0f);
    EXPECT_FLOAT_EQ(out.high, 0.5f);
    EXPECT_EQ(CircleSegmentInterval(MakePoint(5, 20), 5.0f, *s, out), 0);
    LocalSegment point({50, 0}, {50, 0});
    EXPECT_EQ(CircleSegmentInterval(MakePoint(0, 0), 5.0f, *point, out), 0);
}

TEST(ClassifyRayCrossing, ThroughTheInterior) {
    // Viewpoint above a horizontal segment; A between P and the segment: the ray meets it beyond A.
    LocalSegment s({0, 0}, {10, 0});
    FPoint p = MakePoint(5, 10);
    CrossingRecord r;
    ClassifyRayCrossing(r, MakePoint(5, 5), p, *s);
    // alongBase is the place on the segment where the ray meets its line. fromBase places A
    // between that crossing (0) and P (1): height 5 of 10 gives 0.5, and A at -10, beyond the
    // segment, gives -1.
    EXPECT_FLOAT_EQ(r.alongBase, 0.5f);
    EXPECT_FLOAT_EQ(r.fromBase, 0.5f);
    EXPECT_EQ(r.flags, 0);
    ClassifyRayCrossing(r, MakePoint(5, -10), p, *s);
    EXPECT_FLOAT_EQ(r.fromBase, -1.0f);
    EXPECT_EQ(r.flags, 4);
    ClassifyRayCrossing(r, MakePoint(10, 10), p, *s); // parallel, pointing the segment's way
    EXPECT_EQ(r.flags, 0x1002);
    ClassifyRayCrossing(r, p, p, *s);
    EXPECT_EQ(r.flags, 0x100B);
    LocalSegment none({1, 1}, {1, 1});
    CrossingRecord untouched;
    untouched.flags = 0;
    untouched.alongBase = 0.25f;
    ClassifyRayCrossing(untouched, MakePoint(5, 5), p, *none);
    // For a segment without length only the flags are written; the other fields keep their old
    // values.
    EXPECT_EQ(untouched.flags, 0x8000);
    EXPECT_EQ(untouched.alongBase, 0.25f);
}

// A lies halfway between P and B, so the ends of B at x = 4 and 6 are seen through A at 4.5 and
// 5.5, which is 0.45 and 0.55 of its length.
TEST(ShadowOverlap, WhollyBehindAndBeside) {
    FPoint p = MakePoint(5, 10);
    LocalSegment a({0, 5}, {10, 5});
    LocalSegment b({4, 0}, {6, 0});
    ParamInterval onA, onB;
    ASSERT_EQ(ShadowOverlap(p, *a, *b, onA, onB), 1);
    EXPECT_FLOAT_EQ(onB.low, 0.0f);
    EXPECT_FLOAT_EQ(onB.high, 1.0f);
    EXPECT_FLOAT_EQ(onA.low, 0.45f);
    EXPECT_FLOAT_EQ(onA.high, 0.55f);
    LocalSegment beside({30, 0}, {40, 0});
    EXPECT_EQ(ShadowOverlap(p, *a, *beside, onA, onB), 0);
}

TEST(ShadowOverlap, BLongerThanA) {
    // B runs past both ends of A's shadow: A shadows the middle of B.
    FPoint p = MakePoint(5, 10);
    LocalSegment a({4, 5}, {6, 5});
    LocalSegment b({-10, 0}, {20, 0});
    ParamInterval onA, onB;
    ASSERT_EQ(ShadowOverlap(p, *a, *b, onA, onB), 1); // neither end of B hidden, both ends of A shadow
    EXPECT_EQ(onA.low, 0.0f);
    EXPECT_EQ(onA.high, 1.0f);
    // Seen from P, the ends of A at x = 4 and 6 fall on B's line at 3 and 7. B starts at -10 and
    // is 30 long, so the fractions are 13/30 and 17/30.
    EXPECT_FLOAT_EQ(onB.low, 13.0f / 30.0f);
    EXPECT_FLOAT_EQ(onB.high, 17.0f / 30.0f);
    LocalSegment b2({4, 0}, {20, 0}); // first end hidden, A's second end shadows B at x = 7
    ASSERT_EQ(ShadowOverlap(p, *a, *b2, onA, onB), 1);
    // B now starts at x = 4, inside the shadow, and is seen through A at 4.5, a quarter of the way
    // along. The shadow ends at x = 7, which is 3/16 of B.
    EXPECT_FLOAT_EQ(onA.low, 0.25f);
    EXPECT_EQ(onA.high, 1.0f);
    EXPECT_EQ(onB.low, 0.0f);
    EXPECT_FLOAT_EQ(onB.high, 0.1875f);
}

TEST(ViewingAngle, AngleAtTheThirdPoint) {
    FPoint c = MakePoint(0, 0);
    EXPECT_FLOAT_EQ(ViewingAngle(MakePoint(1, 0), MakePoint(0, 1), c), float(M_PI / 2));
    EXPECT_EQ(ViewingAngle(MakePoint(1, 0), MakePoint(2, 0), c), 0.0f);
    // Points on opposite sides of the vertex give the full half turn, not 0, so this angle is not
    // folded as the one between lines is.
    EXPECT_EQ(ViewingAngle(MakePoint(1, 0), MakePoint(-1, 0), c), 3.1415927f);
    EXPECT_EQ(ViewingAngle(MakePoint(1, 0), c, c), 0.0f); // no angle at a coincident point
}
