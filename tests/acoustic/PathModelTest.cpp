/*
 * These tests follow the path model from single points and segments up to diffraction
 * coefficients, mostly against values worked out by hand. Points carry links to later points, a
 * path table chains those links into routes, and a geometry turns a terrain cut into points and
 * segments whose attenuators feed a link's building spectrum. The number of deflection points is
 * shared state: tests that build points by hand set it before constructing them, while building a
 * geometry sets it from the cut. Where a test depends on a special case such as a tie or a
 * rounding error, it first asserts that the case arises.
 */
#include "ACOUSTIC/AcousticKernels.h"
#include "ACOUSTIC/Deflection.h"
#include "ACOUSTIC/HABuildingAttenuator.h"
#include "ACOUSTIC/HFastFresnelLookupTable.h"
#include "ACOUSTIC/HVGGroundRegression.h"
#include "ACOUSTIC/Pathmaker.h"
#include "ACOUSTIC/ReflectGeometry.h"
#include "ACOUSTIC/SoundPressureLevel.h"
#include "ACOUSTIC/VSegment.h"
#include "CutFixtures.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <utility>

namespace {

// The offsets bracket the tolerance: 5e-11 in both coordinates still counts as equal, while 1e-10
// in x alone does not.
TEST(VPoint, EqualityWithinTheTolerance) {
    const VPoint a(1.0L, 2.0L);
    EXPECT_TRUE(a.Equals(VPoint(1.0L + 5e-11L, 2.0L + 5e-11L)));
    EXPECT_FALSE(a.Equals(VPoint(1.0L + 1e-10L, 2.0L)));
    EXPECT_TRUE(a.Differs(VPoint(1.0L, 2.1L)));
    // The unset marker is compared exactly, so the literal needs its L suffix: as a double it
    // would round differently wherever long double is wider.
    EXPECT_EQ(VPoint().x, -123456.789L) << "a default point is unset";
    EXPECT_EQ(VPoint(0, 0).Distance(VPoint(3, 4)), 5.0L);
    HPoint h;
    // Both values are exact binary fractions, so narrowing them to float loses nothing and exact
    // equality can be asked for.
    VPoint(1.25L, -2.5L).ToHPoint(h);
    EXPECT_EQ(h, HPoint(1.25f, -2.5f));
}

TEST(Deflection, LinkTable) {
    // The count is set before the point is constructed; with 8 the valid targets are 0 to 7.
    ModuleDeflectionCount = 8;
    Deflection d(1.0L, 2.0L);
    EXPECT_EQ(d.LinkTo(3), -1) << "never linked";
    LOSlink link;
    link.length = 4.0f;
    // LinkTo answers with the position in the order of adding, not with the target: target 3 gets
    // position 0 and target 7 position 1, and Link(1).target leads back to 7.
    d.AddLink(3, link);
    d.AddLink(7, link);
    EXPECT_EQ(d.LinkTo(3), 0);
    EXPECT_EQ(d.LinkTo(7), 1);
    EXPECT_EQ(d.LinkCount(), 2);
    EXPECT_EQ(d.Link(1).target, 7);
    // The copy is taken while both links are present, so it shows that the map from targets to
    // positions is copied along with the links.
    const Deflection copy(d);
    EXPECT_EQ(copy.LinkTo(7), 1);
    EXPECT_EQ(copy.LinkCount(), 2);
    d.ResetLinks();
    EXPECT_EQ(d.LinkCount(), 0);
    // Each target has to read as unlinked again; a position left over from before the reset would
    // point into an empty list.
    for (int16 j = 0; j < 8; ++j)
        EXPECT_EQ(d.LinkTo(j), -1);
    d.AddLink(9, link);
    EXPECT_EQ(d.LinkCount(), 0) << "a target beyond the table is not mapped";
}

TEST(VSegment, AnglesOfHorizontalAndVerticalSegments) {
    struct Case {
        VPoint a, b;
        long double direction, normal;
    };
    // The normal is the direction plus a quarter turn, wrapped at a full turn, so 3pi/2 gives 0.
    // The horizontal segment running left is the exception: its normal is pi/2, upwards, the same
    // as for the one running right.
    const Case cases[] = {
        {{0, 0}, {10, 0}, 0.0L, VHalfPi},
        {{10, 0}, {0, 0}, VPi, VHalfPi},
        {{0, 0}, {0, 5}, VHalfPi, VPi},
        {{0, 5}, {0, 0}, VThreeHalfPi, 0},
        {{0, 0}, {1, 1}, VPi / 4, VPi / 4 + VHalfPi},
    };
    for (const Case& c : cases) {
        const VSegment s(c.a, c.b, 0, 0);
        EXPECT_NEAR(static_cast<double>(s.direction), static_cast<double>(c.direction), 1e-9);
        EXPECT_NEAR(static_cast<double>(s.normal), static_cast<double>(c.normal), 1e-9);
        // Construction sets the angles but leaves the length at -1 until ComputeLength is called.
        EXPECT_EQ(s.length, -1.0L);
    }
}

TEST(VSegment, IntersectionsAndMirrors) {
    const VSegment ground(VPoint(0, 0), VPoint(10, 0), 0, 0);
    EXPECT_TRUE(VSegment::Intersects(ground, VSegment(VPoint(10, 0), VPoint(12, 5), 0, 0)))
        << "meeting at an end point";
    EXPECT_FALSE(VSegment::Intersects(ground, VSegment(VPoint(0, 1), VPoint(10, 1), 0, 0))) << "parallel";
    EXPECT_FALSE(VSegment::Intersects(VSegment(VPoint(1, 1), VPoint(1, 1), 0, 0), ground)) << "degenerate";
    // Parallel segments have no meeting point, and the unset default point is what reports this. A
    // caller has to test for it before using the coordinates.
    EXPECT_TRUE(
        VSegment::IntersectionPoint(ground, VSegment(VPoint(0, 1), VPoint(10, 1), 0, 0)).Equals(VPoint()));
    const VPoint meet = VSegment::IntersectionPoint(ground, VSegment(VPoint(5, -1), VPoint(5, 1), 0, 0));
    EXPECT_NEAR(static_cast<double>(meet.x), 5.0, 1e-6);
    EXPECT_NEAR(static_cast<double>(meet.y), 0.0, 1e-6);

    // The start value 7 is neither of the two answers, so the 0 expected below must have been
    // written by the call.
    int16 behind = 7;
    VPoint m = VSegment::MirrorPoint(ground, VPoint(1, 2), behind);
    EXPECT_TRUE(m.Equals(VPoint(1, -2)));
    EXPECT_EQ(behind, 0);
    // The ground's normal points up, so a point at y = -2 lies behind the mirror. It is still
    // mirrored, and only the flag tells the two sides apart.
    m = VSegment::MirrorPoint(ground, VPoint(1, -2), behind);
    EXPECT_TRUE(m.Equals(VPoint(1, 2)));
    EXPECT_EQ(behind, 1);
    // The previous call left 1 here, so the flag is cleared to let the next check hold even if the
    // call does not write it.
    behind = 0;
    EXPECT_TRUE(VSegment::MirrorPoint(ground, VPoint(0, 0), behind).Equals(VPoint(0, 0)));
    EXPECT_EQ(behind, 0) << "a point on the mirror's start is left alone";

    // The third constructor argument is the image order. Mirroring raises it by one, from 1 to 2,
    // and keeps the computed length, since a reflection does not change lengths.
    VSegment slope(VPoint(0, 2), VPoint(4, 6), 1, 0);
    slope.ComputeLength();
    const VSegment image = VSegment::Mirror(ground, slope);
    EXPECT_EQ(image.length, slope.length);
    EXPECT_EQ(image.imageOrder, 2);
    EXPECT_TRUE(image.start.Equals(VPoint(0, -2)));
    EXPECT_TRUE(image.end.Equals(VPoint(4, -6)));
    EXPECT_EQ(VSegment::Opposes(ground, VSegment(VPoint(0, 5), VPoint(0, 0), 0, 0)), 1)
        << "running down into the face";
    EXPECT_EQ(VSegment::Opposes(ground, VSegment(VPoint(0, 0), VPoint(0, 5), 0, 0)), 0);
}

TEST(VSegment, AMoveHandsTheAttenuatorOverAndACopyDuplicatesIt) {
    VSegment wall(VPoint(0, 0), VPoint(3, 4), 2, 1);
    wall.ComputeLength();
    wall.flip = 1;
    // The pointer is kept only to compare addresses later. The segment holds the object from
    // SetAttenuator on, and the test does not delete it.
    auto* attenuator = new HABuildingAttenuator(nullptr);
    wall.SetAttenuator(attenuator);
    // Both angles are read before the move, so that the expected values do not come from a segment
    // that has been moved from.
    const long double back = wall.BackDirection();
    const long double direction = wall.direction;
    VSegment copy;
    copy = wall;
    EXPECT_NE(copy.Attenuator(), attenuator);
    EXPECT_NE(copy.Attenuator(), nullptr);
    VSegment moved;
    // The target already holds an attenuator of its own, so the move assignment has to replace one
    // and not merely fill an empty place.
    moved.SetAttenuator(new HABuildingAttenuator(nullptr));
    moved = std::move(wall);
    EXPECT_EQ(moved.Attenuator(), attenuator);
    for (const VSegment* s : {&copy, &moved}) {
        EXPECT_TRUE(s->end.Equals(VPoint(3, 4)));
        EXPECT_EQ(s->direction, direction);
        EXPECT_EQ(s->length, 5.0L);
        EXPECT_EQ(s->imageOrder, 2);
        EXPECT_EQ(s->flip, 1);
        EXPECT_EQ(s->BackDirection(), back);
    }
    // The reverse direction follows a changed direction.
    moved.direction = 0.5L;
    EXPECT_EQ(moved.BackDirection(), std::fmod(0.5L + VPi, VTwoPi));
}

// Deflection points in a row with links given by hand.
std::vector<Deflection> Row(int16 n) {
    // The count must be set before the points are constructed. The points stand 1 m apart on a
    // line, but the tests may give links other lengths, and the path rules go by the link lengths.
    ModuleDeflectionCount = n;
    std::vector<Deflection> d;
    for (int16 i = 0; i < n; ++i)
        d.emplace_back(static_cast<long double>(i), 0.0L);
    return d;
}

// The link runs one way only. The tests link from a lower to a higher index, which is the
// direction from source to receiver.
void Link(std::vector<Deflection>& d, int16 from, int16 to, float length) {
    LOSlink l;
    l.length = length;
    d[static_cast<std::size_t>(from)].AddLink(to, l);
}

// Rejected chains keep their place in the table, so they are skipped here. The rest stay in table
// order, which means the comparisons check the order of the paths as well as their points.
std::vector<std::vector<int16>> ValidPaths(const Pathmaker& m) {
    std::vector<std::vector<int16>> out;
    for (int16 i = 0; i < m.Used(); ++i) {
        const Path& p = m.PathAt(i);
        if (!p.IsValid())
            continue;
        std::vector<int16> v;
        for (int16 k = 0; k < p.Count(); ++k)
            v.push_back(p.Index(k));
        out.push_back(v);
    }
    return out;
}

TEST(Pathmaker, TwoPointsGiveTheDirectPath) {
    auto d = Row(2);
    Link(d, 0, 1, 12.5f);
    Pathmaker m(2);
    // The capacity is 2^(n-2), one chain for each choice of intermediate points; two points leave
    // only the direct path.
    EXPECT_EQ(m.Capacity(), 1);
    m.Build(d);
    EXPECT_EQ(ValidPaths(m), (std::vector<std::vector<int16>>{{0, 1}}));
    EXPECT_EQ(m.PathAt(0).Length(), 12.5f);
}

TEST(Pathmaker, DetourRejection) {
    // With two arms of 5 m, a shortcut of 9.9 m makes the detour 0.1 m, within the limit, and one
    // of 9.7 m makes it 0.3 m, beyond it.
    struct Case {
        float ab, bc, ac;
        bool detourKept;
    };
    // A detour above 0.3 * 345 / (2 * 250) = 0.207 m is dropped when the shortcut exists.
    for (const Case& c : {Case{5.0f, 5.0f, 9.9f, true}, Case{5.0f, 5.0f, 9.7f, false}}) {
        auto d = Row(3);
        Link(d, 0, 1, c.ab);
        Link(d, 0, 2, c.ac);
        Link(d, 1, 2, c.bc);
        Pathmaker m(3);
        m.Build(d);
        // The direct path is always expected. The detour goes in front of it because the chain
        // through the nearer point comes first in the table.
        std::vector<std::vector<int16>> expected{{0, 2}};
        if (c.detourKept)
            expected.insert(expected.begin(), {0, 1, 2});
        EXPECT_EQ(ValidPaths(m), expected) << c.ac;
        EXPECT_EQ(m.Used(), 2) << "a rejected chain stays in the table, invalid";
    }
    // Points 0 and 2 are not linked here, so there is no direct length to measure the 55 m chain
    // against and the detour rule cannot reject it.
    auto d = Row(3);
    Link(d, 0, 1, 5.0f);
    Link(d, 1, 2, 50.0f);
    Pathmaker m(3);
    m.Build(d);
    EXPECT_EQ(ValidPaths(m), (std::vector<std::vector<int16>>{{0, 1, 2}})) << "kept without a shortcut";
}

// An image source, a ground vertex right on its straight line to the receiver, the receiver: the three
// single-precision lengths of 136 m make the turn 15 um shorter than its chord, which no turn is.
TEST(Pathmaker, ATurnTheRoundingMakesShorterThanItsChordIsKept) {
    // The points are placed by hand because their real distances matter here, unlike in the evenly
    // spaced row.
    ModuleDeflectionCount = 3;
    std::vector<Deflection> d;
    d.emplace_back(0.0L, static_cast<long double>(-0.1f));
    d.emplace_back(static_cast<long double>(24.439462661743164f), 0.0L);
    d.emplace_back(136.25L, static_cast<long double>(0.4575f));
    // The distance is worked out in long double and rounded once to float, so the three lengths
    // carry independent rounding errors.
    const auto length = [&](int a, int b) { return static_cast<float>(d[a].Distance(d[b])); };
    ASSERT_LT(length(0, 1) + length(1, 2) - length(0, 2), -1e-5f) << "the case the rounding makes";
    Link(d, 0, 1, length(0, 1));
    Link(d, 0, 2, length(0, 2));
    Link(d, 1, 2, length(1, 2));
    Pathmaker m(3);
    m.Build(d);
    EXPECT_EQ(ValidPaths(m), (std::vector<std::vector<int16>>{{0, 1, 2}, {0, 2}}));
}

TEST(Pathmaker, CapacityHoldsEveryChainAndStopsAtSixteenPoints) {
    // Twelve points need 2^10 = 1024 chains and sixteen need 2^14 = 16384. Twenty would need 2^18,
    // far beyond a 16-bit count, so the capacity stays at the value for sixteen.
    EXPECT_EQ(Pathmaker(12).Capacity(), 1024);
    EXPECT_EQ(Pathmaker(16).Capacity(), 16384);
    EXPECT_EQ(Pathmaker(20).Capacity(), 16384) << "no wrap of the 16-bit count";
    // Every point sees every later one along a straight line: all 2^(n-2) chains are valid.
    const int16 n = 6;
    // Each length equals the distance between the points, so every detour is zero and none is
    // rejected; six points give 2^4 = 16 chains.
    auto d = Row(n);
    for (int16 i = 0; i < n; ++i)
        for (int16 j = static_cast<int16>(i + 1); j < n; ++j)
            Link(d, i, j, static_cast<float>(j - i));
    Pathmaker m(n);
    m.Build(d);
    EXPECT_EQ(ValidPaths(m).size(), 16u);
    EXPECT_EQ(m.Overflowed(), 0);

    // Beyond sixteen points the table refuses the chains it cannot hold instead of writing past it.
    const int16 big = 18;
    // Eighteen fully linked points have 2^16 = 65536 chains against room for 16384, so the table
    // fills up and the overflow flag is raised.
    auto e = Row(big);
    for (int16 i = 0; i < big; ++i)
        for (int16 j = static_cast<int16>(i + 1); j < big; ++j)
            Link(e, i, j, static_cast<float>(j - i));
    Pathmaker large(big);
    large.Build(e);
    EXPECT_EQ(large.Used(), large.Capacity());
    EXPECT_EQ(large.Overflowed(), 1);
}

TEST(BuildingAttenuation, LimitTableAndStrongestBuilding) {
    const float limit[24] = {5.3f,   5.43f,  5.59f, 5.77f,  5.99f,  6.28f,  6.59f,  6.94f,
                             7.37f,  7.86f,  8.38f, 8.98f,  9.65f,  10.33f, 11.05f, 11.89f,
                             12.69f, 13.52f, 14.4f, 15.33f, 16.23f, 17.17f, 18.15f, 19.08f};
    for (int b = 0; b < 24; ++b)
        EXPECT_EQ(BuildingAttenuationLimit[b], limit[b]) << b;

    ModelScope model;
    HABuildingAttenuator att;
    // A building is given by its top, the mirror image of the top below ground, its base and a
    // last value. With 0 there the row shields; with 1 it is counted but attenuates nothing.
    HABuildingObject low, high, open;
    low.Set(VPoint(10, 4), VPoint(10, -4), VPoint(10, 0), 0.0f);
    high.Set(VPoint(20, 8), VPoint(20, -8), VPoint(20, 0), 0.0f);
    open.Set(VPoint(30, 8), VPoint(30, -8), VPoint(30, 0), 1.0f);
    // The count starts at -1 so that the first expected 0 shows the call wrote it even with an
    // empty list.
    int16 count = -1;
    // The spectrum has one value per band; index 7 is 250 Hz, 11 is 630 Hz and 13 is 1000 Hz. The
    // strongest building is picked by the 630 Hz value.
    float a[24];
    VSegment link(VPoint(0, 1), VPoint(40, 1), 0, 0);
    att.Attenuate(link, count, a);
    EXPECT_EQ(count, 0) << "no building";
    att.Append(low);
    att.Append(high);
    // At a height of 10 the link clears both tops, at 4 and 8, so neither building counts.
    att.Attenuate(VSegment(VPoint(0, 10), VPoint(40, 10), 0, 0), count, a);
    EXPECT_EQ(count, 0) << "passing above";
    att.Attenuate(link, count, a);
    EXPECT_EQ(count, 2);
    EXPECT_GT(a[11], 0.0f);
    EXPECT_EQ(a[11], ShieldedAttenuation(HPoint(0, 1), HPoint(20, 8), HPoint(40, 1), 0.0f, 630.0f))
        << "the taller row is chosen";
    // At y = -1 the link is cut by the mirrored tops at -4 and -8, so images of a link below
    // ground are shielded as well.
    att.Attenuate(VSegment(VPoint(0, -1), VPoint(40, -1), 0, 0), count, a);
    EXPECT_EQ(count, 2) << "a link below ground meets the buildings' images";

    HABuildingAttenuator gaps;
    gaps.Append(open);
    // The array is not cleared between the calls, so the call has to write the zeros itself even
    // though it chooses no building.
    gaps.Attenuate(link, count, a);
    EXPECT_EQ(count, 1) << "counted";
    for (float v : a)
        EXPECT_EQ(v, 0.0f) << "never chosen";
}

// Two buildings whose 630 Hz attenuations tie (both edges past the 25 dB limit) but whose 250 Hz ones do
// not: the first in list order stays chosen, and its spectrum is the one returned.
TEST(BuildingAttenuation, OnATieTheFirstBuildingStaysChosen) {
    ModelScope model;
    HABuildingObject lower, taller;
    lower.Set(VPoint(20, 12), VPoint(20, -12), VPoint(20, 0), 0.0f);
    taller.Set(VPoint(25, 20), VPoint(25, -20), VPoint(25, 0), 0.0f);
    const HPoint P(0, 1), Q(40, 1);
    // These checks secure the premise: without an exact tie at 630 Hz and a difference at 250 Hz,
    // the loop below could not tell which building was chosen.
    ASSERT_EQ(ShieldedAttenuation(P, HPoint(20, 12), Q, 0.0f, 630.0f), 25.0f);
    ASSERT_EQ(ShieldedAttenuation(P, HPoint(25, 20), Q, 0.0f, 630.0f), 25.0f);
    const float lower250 = ShieldedAttenuation(P, HPoint(20, 12), Q, 0.0f, 250.0f);
    ASSERT_LT(lower250, ShieldedAttenuation(P, HPoint(25, 20), Q, 0.0f, 250.0f));
    // Both list orders are tried, so the result has to follow the position in the list and not the
    // height of the building.
    for (bool lowerFirst : {true, false}) {
        HABuildingAttenuator att;
        att.Append(lowerFirst ? lower : taller);
        att.Append(lowerFirst ? taller : lower);
        int16 count = 0;
        float a[24];
        att.Attenuate(VSegment(VPoint(0, 1), VPoint(40, 1), 0, 0), count, a);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(a[11], 25.0f);
        EXPECT_EQ(a[7] == lower250, lowerFirst) << "250 Hz is the first building's";
    }
}

// A link over two building rows, one on each ground segment it spans: the count sums both rows' buildings
// and the spectrum is that of the building with the larger 630 Hz value.
TEST(BuildingAttenuation, ALinkOverTwoRowsCountsBothAndTakesTheStrongest) {
    ModelScope model;
    TestCut cut;
    HVGSourcePoint* s = cut.Source(0, 0, 0.5f, 300);
    cut.Ground(15, 0, 300);
    cut.Ground(30, 0, 300);
    HVGReceiverPoint* r = cut.Receiver(45, 0, 1.5f, 300);
    std::vector<Deflection> d;
    const ReflectGeometry g(cut.List(), s->tirePoint, r->receiverPoint, d);
    // The segments are reached by index below, so the test stops here if the cut gave too few.
    ASSERT_GE(g.SegmentCount(), 3);
    auto* near = new HABuildingAttenuator;
    HABuildingObject low;
    low.Set(VPoint(8, 3), VPoint(8, -3), VPoint(8, 0), 0.0f);
    near->Append(low);
    auto* far = new HABuildingAttenuator;
    HABuildingObject high, lowToo;
    high.Set(VPoint(20, 6), VPoint(20, -6), VPoint(20, 0), 0.0f);
    lowToo.Set(VPoint(25, 3), VPoint(25, -3), VPoint(25, 0), 0.0f);
    far->Append(high);
    far->Append(lowToo);
    // The rows belong to the geometry's first two segments, as the regression build gives them.
    const_cast<VSegment&>(g.Segment(0)).SetAttenuator(near);
    const_cast<VSegment&>(g.Segment(1)).SetAttenuator(far);
    // The constructor leaves the length unset, so it is computed before the line is used for the
    // link. The line rises from 0.5 to 1.5 m and passes the buildings at about 0.7, 0.9 and 1.1 m,
    // below their tops at 3, 6 and 3 m.
    VSegment line(VPoint(0, 0.5L), VPoint(45, 1.5L), 0, 0);
    line.ComputeLength();
    LOSlink link;
    MakeLink(g, 0, 1, line, {}, link);
    EXPECT_EQ(link.buildingCount, 3) << "one building of the first row and two of the second";
    const HPoint P(0, 0.5f), Q(45, 1.5f);
    // The 6 m building in the second row wins over the 3 m ones, and the other bands come from
    // that same building, not from a maximum taken band by band.
    EXPECT_EQ(link.buildingAttenuation[11], ShieldedAttenuation(P, HPoint(20, 6), Q, 0.0f, 630.0f));
    EXPECT_EQ(link.buildingAttenuation[13], ShieldedAttenuation(P, HPoint(20, 6), Q, 0.0f, 1000.0f));
}

TEST(ReflectGeometry, PointsBuildExpandsBarriers) {
    TestCut cut;
    HVGSourcePoint* s = cut.Source(0, 0, 0.5f, 300);
    cut.Ground(10, 0, 300);
    cut.Barrier(20, 0, 3, 300);
    cut.Barrier(30, 0, 0, 300);
    HVGReceiverPoint* r = cut.Receiver(40, 0, 1.5f, 300);
    std::vector<Deflection> d;
    const ReflectGeometry g(cut.List(), s->tirePoint, r->receiverPoint, d);
    // The source, the ground point, three points for the 3 m wall, one for the wall without height
    // and the receiver make 7 points, joined by 6 segments.
    ASSERT_EQ(d.size(), 7u) << "a wall of some height adds three points, one of no height one";
    EXPECT_EQ(ModuleDeflectionCount, 7);
    EXPECT_EQ(g.SegmentCount(), 6);
    EXPECT_EQ(d[2].x, 20.0L);
    EXPECT_NEAR(static_cast<double>(d[3].x), 20.02, 1e-6);
    EXPECT_EQ(d[3].GeometryPoint(), nullptr) << "the top comes from a bare position";
    EXPECT_NEAR(static_cast<double>(d[4].x), 20.04, 1e-6);
    EXPECT_TRUE(d[0].Equals(VPoint(s->tirePoint)));
    EXPECT_TRUE(d[6].Equals(VPoint(r->receiverPoint)));
    EXPECT_EQ(g.ImageOrder(), 0);
    // Vertex angles start at the first point after the source: index 0 belongs to the ground point
    // d[1] and index 2 to the wall top d[3]. That top is 0.02 m from either foot and 3 m high,
    // which makes an angle of about 0.013 rad.
    EXPECT_NEAR(g.VertexAngle(0), 3.14159265f, 1e-6f) << "flat ground";
    EXPECT_LT(g.VertexAngle(2), 0.1f) << "a knife edge";
    EXPECT_EQ(g.BreakCount(), 2);
}

TEST(ReflectGeometry, ReflectiveBarrierAndImages) {
    TestCut cut;
    HVGSourcePoint* s = cut.Source(0, 0, 0.5f, 300);
    cut.Ground(10, 0, 300);
    cut.ReflectiveBarrier(20, 0, 4, 300);
    HVGReceiverPoint* r = cut.Receiver(40, 0, 1.5f, 300);
    std::vector<Deflection> d;
    const ReflectGeometry g(cut.List(), s->tirePoint, r->receiverPoint, d);
    // A reflective barrier adds two points, its top d[2] and its base d[3], where an ordinary wall
    // of some height adds three.
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(g.ImageOrder(), 1);
    EXPECT_EQ(g.ReflectingFace(), 2) << "from the top down to the base";
    EXPECT_TRUE(g.Segment(1).end.Equals(d[3])) << "the ground runs on under the top to the base";
    EXPECT_EQ(g.Segment(0).imageOrder, 1);
    EXPECT_EQ(g.Segment(1).imageOrder, 1);
    EXPECT_EQ(g.Segment(2).imageOrder, 0);
    EXPECT_FLOAT_EQ(g.VertexAngle(1), 4.712389f) << "at the reflective barrier's top";

    // Reflecting in segment 0 moves only the source; in segment 2 the source and segments 1 and 0.
    ReflectGeometry first(g);
    // Reflect changes the geometry it is called on, so each case works on a copy and compares it
    // with the untouched original. The source at 0.5 m goes to -0.5 m and the image order rises
    // from 1 to 2.
    EXPECT_EQ(first.Reflect(0), 1);
    EXPECT_TRUE(first.Source().Equals(VPoint(0, -0.5L)));
    EXPECT_EQ(first.ImageOrder(), 2);
    EXPECT_TRUE(first.Segment(1).start.Equals(g.Segment(1).start));
    ReflectGeometry third(g);
    // The face stands near x = 20, so the source at x = 0 lands near x = 40.
    third.Reflect(2);
    EXPECT_NEAR(static_cast<double>(third.Source().x), 40.0, 0.1) << "mirrored in the near-vertical face";
    EXPECT_FALSE(third.Segment(0).start.Equals(g.Segment(0).start));
    EXPECT_EQ(third.Segment(0).imageOrder, 2);
    // Five points make segments 0 to 3, so 7 and -1 are out of range; the call reports this with
    // 0, against 1 for a reflection carried out.
    EXPECT_EQ(ReflectGeometry(g).Reflect(7), 0);
    EXPECT_EQ(ReflectGeometry(g).Reflect(-1), 0);
}

TEST(ReflectGeometry, RegressionBuildWarnsAndSkips) {
    // This has to exist before the geometries are built, since it collects the warnings their
    // constructors raise. The boxes add up over the test, so the second warning is at index 1.
    ScriptedMessageBox boxes;
    TestCut cut;
    HVGSourcePoint* s = cut.Source(0, 0, 0.5f, 300);
    HVGBarrierPoint* b = cut.Barrier(20, 0, 3, 300);
    HVGReceiverPoint* r = cut.Receiver(40, 0, 1.5f, 300);
    HRegressionLineSegment first, second, wrong;
    first.Segment().Set(HPoint(0, 0), HPoint(20, 0));
    first.SetParent(s);
    second.Segment().Set(HPoint(20, 0), HPoint(40, 0));
    second.SetParent(b);
    wrong.Segment().Set(HPoint(40, 0), HPoint(40, 0));
    wrong.SetParent(r);
    // The list ends at the null pointer. Each segment belongs to the point it starts from, so the
    // third one, with the receiver as its parent, is what draws the warning.
    HRegressionLineSegment* list[] = {&first, &second, &wrong, nullptr};
    std::vector<Deflection> d;
    const ReflectGeometry g(list, s->tirePoint, r->receiverPoint, r, d);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("Receiver out of Place"), std::string::npos);
    ASSERT_EQ(d.size(), 5u) << "source, the wall's three points, the receiver; the stray receiver adds none";
    // An unset point has x = -123456.789, so this bound catches a slot that was counted but never
    // filled.
    for (const Deflection& p : d)
        EXPECT_GT(p.x, -1000.0L) << "no counted point is left unset";
    EXPECT_FLOAT_EQ(g.VertexAngle(0), 4.712389f) << "without a reflective barrier vertex angle 0 is 3pi/2";

    HRegressionLineSegment* barrierFirst[] = {&second, nullptr};
    // The same vector is passed again with five points in it; the single point expected afterwards
    // shows that the earlier ones are discarded.
    ReflectGeometry h(barrierFirst, s->tirePoint, r->receiverPoint, r, d);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_NE(boxes.boxes[1].text.find("Barrier Starts Geometry"), std::string::npos);
    EXPECT_EQ(d.size(), 1u);
}

TEST(WedgeDiffraction, FresnelArgumentBlends) {
    const float k = WaveNumber(1000.0f);
    const float r1 = 10, r2 = 12, d = 21.5f, out = 4.0f, in = 0.5f;
    const float x0 = FresnelZoneParameter(k, d, r1 + r2);
    // At 1.5 rad the wedge form applies alone. At 0.2 and 3.0 rad the result is exactly X0, and
    // the angles in between that are tested below mix the two.
    const float wedge = WedgeFresnelArgument(k, r2, r1, d, out, in, 1.5f);
    EXPECT_EQ(WedgeFresnelArgument(k, r2, r1, d, out, in, 0.2f), x0) << "thin wall";
    EXPECT_EQ(WedgeFresnelArgument(k, r2, r1, d, out, in, 3.0f), x0);
    EXPECT_NE(wedge, x0);
    // The wedge form worked out by hand for a 0.75 rad wedge, then blended half and half with X0.
    const double pi = 3.141592654, nu = (6.283185397 - 0.75) / pi;
    const double T = std::fabs((std::cos(pi / nu) - std::cos((out - in) / nu)) / (std::sin(pi / nu) / nu));
    const double y = T * std::sqrt(k * r1 * r2 / (2.0 * (r1 + r2)));
    EXPECT_NEAR(WedgeFresnelArgument(k, r2, r1, d, out, in, 0.75f), 0.5 * x0 + 0.5 * y, 1e-4 * y);
    // For 2.45 rad the wedge form enters the blend as worked out at 2.0 rad, not at 2.45, so the
    // expected value uses 2.0 here.
    const double nu2 = (6.283185397 - 2.0) / pi;
    const double T2 =
        std::fabs((std::cos(pi / nu2) - std::cos((out - in) / nu2)) / (std::sin(pi / nu2) / nu2));
    const double y2 = T2 * std::sqrt(k * r1 * r2 / (2.0 * (r1 + r2)));
    EXPECT_NEAR(WedgeFresnelArgument(k, r2, r1, d, out, in, 2.45f), 0.5 * y2 + 0.5 * x0, 1e-4 * x0);
    EXPECT_NEAR(wedge,
                std::fabs((std::cos(pi / ((6.283185397 - 1.5) / pi)) -
                           std::cos((out - in) / ((6.283185397 - 1.5) / pi))) /
                          (std::sin(pi / ((6.283185397 - 1.5) / pi)) / ((6.283185397 - 1.5) / pi))) *
                    std::sqrt(k * r1 * r2 / (2.0 * (r1 + r2))),
                1e-4 * std::fabs(wedge));
    // Arms of zero length would make the wedge form divide zero by zero; a tiny positive value
    // comes back instead.
    EXPECT_EQ(WedgeFresnelArgument(k, 0, 0, d, out, in, 1.5f), 1e-30f);
}

// A path 2 m to a vertex and 263 m on, turning by 0.05 rad: its detour over the chord from its arms and
// the turn, against the same worked out in extended precision.
TEST(WedgeDiffraction, TheDetourOfATurnFromItsArmsAndItsAngle) {
    const float r1 = 2.0f, r2 = 263.0f, departure = 3.2f, arrival = 0.108407346f;
    // The turn is pi less 0.05 rad, the angle between the two arms at the vertex, as the law of
    // cosines needs it. The subtraction is done in float and only its result is widened.
    const long double turn = static_cast<long double>(departure - arrival);
    const long double chord = std::sqrt(static_cast<long double>(r1) * r1 +
                                        static_cast<long double>(r2) * r2 - 2.0L * r1 * r2 * std::cos(turn));
    const long double exact = r1 + static_cast<long double>(r2) - chord;
    const float d = static_cast<float>(chord);
    EXPECT_NEAR(TurnDetour(r1, r2, d, departure, arrival), static_cast<double>(exact), 1e-6 * exact);
    // The detour is about 2.5 mm on 265 m. Floats of that size are 0.03 mm apart, over one percent
    // of the detour, so subtracting the lengths cannot give it accurately.
    EXPECT_GT(std::fabs(static_cast<double>(r1 + r2 - d) - static_cast<double>(exact)), 1e-4 * exact)
        << "the difference of the single-precision lengths";
    EXPECT_LT(TurnDetour(r1, r2, r1 + r2, 3.14159265f, 0.0f), 1e-12) << "a straight path";
}

// The chord across a turn: the law of cosines as it stands, but for arms that fold back on each other
// (an image source of the second order 2.5 mm from its receiver), where the single-precision difference
// came out below zero.
TEST(WedgeDiffraction, TheChordOfATurnWhoseArmsFoldBack) {
    struct Case {
        float r1, r2, departure, arrival;
    };
    for (const Case& c : {Case{10.0f, 12.0f, 3.0f, 0.2f}, Case{2.0f, 263.0f, 3.2f, 0.108407346f},
                          Case{67.9850998f, 67.9846573f, 4.75711632f, -1.52610445f}}) {
        // In the third case the turn is a full turn plus about 3.5e-5 rad, so the arms lie almost
        // on each other and nearly all digits of the squared lengths cancel.
        const long double turn = static_cast<long double>(c.departure - c.arrival);
        const long double exact =
            std::sqrt(static_cast<long double>(c.r1) * c.r1 + static_cast<long double>(c.r2) * c.r2 -
                      2.0L * c.r1 * c.r2 * std::cos(turn));
        // The flags are cleared after the reference value is computed, so an invalid operation
        // found below can only come from Chord, as from the square root of a negative number.
        std::feclearexcept(FE_ALL_EXCEPT);
        const float chord = Chord(c.r1, c.r2, c.departure, c.arrival);
        EXPECT_FALSE(std::fetestexcept(FE_INVALID)) << c.r1;
        EXPECT_NEAR(chord, static_cast<double>(exact), 1e-5 * exact) << c.r1;
    }
    // Where the difference keeps its digits the chord is the single-precision one.
    const float square = 10.0f * 10.0f + 12.0f * 12.0f - 2.0f * 10.0f * 12.0f * std::cos(3.0f - 0.2f);
    EXPECT_EQ(Chord(10.0f, 12.0f, 3.0f, 0.2f), std::sqrt(square));
}

TEST(WedgeDiffraction, CoefficientFromTheTableAndTheAsymptote) {
    ModelScope model;
    const HFresnelTableEntry* T = ModelFresnelTable->Entries();
    const Complex K(0.39894228, -0.39894228);
    // X = 0, L = d: the first entry times K.
    Complex c = DiffractionCoefficient(1.0f, 10.0f, 10.0f, 0.0f);
    // At X = 0 the phase factor is 1, so only the constant and the table entry remain and both
    // parts can be compared directly.
    const Complex expected = K * Complex(T[0].re, T[0].im);
    EXPECT_NEAR(c.re, expected.re, 1e-7);
    EXPECT_NEAR(c.im, expected.im, 1e-7);
    // A zero in the third argument and a very large X both have to give exactly zero.
    EXPECT_EQ(DiffractionCoefficient(1.0f, 10.0f, 0.0f, 1.0f), Complex(0, 0));
    EXPECT_EQ(DiffractionCoefficient(1.0f, 10.0f, 10.0f, 2e6f), Complex(0, 0));
    // Above u = 20 the two-term asymptote, worked out by hand.
    const float X = 20.01f / 0.797884561f;
    const double u = X * 0.797884561, u2 = u * u, phi = u2 * 1.570796327, u4 = u2 * u2;
    const double f = 0.39894229 - 0.12132081 / u4, g = 0.12698579 - 0.19301037 / u4;
    const Complex F(-f * std::sin(phi) / u + g * std::cos(phi) / (u2 * u),
                    f * std::cos(phi) / u + g * std::sin(phi) / (u2 * u));
    // This factor has modulus 1 and only turns the phase, so it matters for the real and imaginary
    // parts but not for the magnitude.
    const Complex E(std::cos(-static_cast<double>(X) * X), std::sin(-static_cast<double>(X) * X));
    const Complex asymptote = K * (F * E);
    c = DiffractionCoefficient(1.0f, 10.0f, 10.0f, X);
    EXPECT_NEAR(c.re, asymptote.re, 2e-6);
    EXPECT_NEAR(c.im, asymptote.im, 2e-6);
    // u = 20 interpolates between entries 1000 and 1001, which are then both used at weight 0 and 1.
    c = DiffractionCoefficient(1.0f, 10.0f, 10.0f, 20.0f / 0.797884561f);
    // Only magnitudes are compared, which leaves out the phase factor; entry 1000 stands for u =
    // 20.
    EXPECT_NEAR(Abs(c), Abs(K * Complex(T[1000].re, T[1000].im)), 1e-4);
}

} // namespace
