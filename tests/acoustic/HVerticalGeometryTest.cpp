/*
 * Builds vertical cuts from hand-made legs and checks the ground profile, the zones and the
 * regression lines that come out. A test fills a fake package with crossings, placed by their
 * fraction of a 100 ft leg and with heights in feet. Build walks them and leaves points in metres
 * in the working list, which the tests read back in order. Ground zones are applied in a separate
 * call after Build, and Reset comes between two builds on the same object. The return value of
 * Build tells whether the walk succeeded, while the status tells whether the profile is valid, so
 * both are checked.
 */
#include "ACOUSTIC/HVerticalGeometry.h"
#include "ACOUSTIC/AcousticModel.h"
#include "ACOUSTIC/HVGGroundRegression.h"
#include "FakeLegPackage.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTreeZone.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The model converts with 0.305 and not 0.3048, so the expected values must too: 100 ft is 30.5 m
// here, and the exact factor would be 0.02 m off.
constexpr float Ft = 0.305f;

// Holds plain values instead of pointers, so a profile taken from one build stays readable after
// the geometry is reset.
struct Kinds {
    int16 kind;
    float x, y;
};

// Keeps the order of the working list, so an index into the result is the point's place along the
// cut, with the source at 0.
std::vector<Kinds> Profile(HVerticalGeometry& vg) {
    std::vector<Kinds> out;
    for (const HVGPoint* p : vg.GroundPoints().GetWorkingList())
        out.push_back({p->Kind(), p->x, p->y});
    return out;
}

// The objects a leg crosses in these cuts, and a package over them: a source roadway at the source end,
// a receiver 5 ft above ground at the far end of a 100 ft leg.
class VerticalGeometryFixture : public ::testing::Test {
protected:
    // The default ground resistivity is a global, so it is set afresh for each test; points
    // outside a ground zone are expected to have this 300. The road width of 12 ft puts the road's
    // edge at 6 ft.
    void SetUp() override {
        ModelFlowResistivity = 300.0f;
        roadway.width.value = 12.0f;
        package.sourceObject = &roadway;
        package.sourcePoint = &roadPoint;
    }
    // The tests add the source first and, where the profile has one, the receiver last. Code that
    // inserts or erases a crossing by its index depends on this.
    void Source(float zground = 0) { package.Add(&roadway, &roadPoint, 0.0f, zground, zground); }
    void Receiver(float zground = 0) { package.Add(&receiver, nullptr, 1.0f, zground, zground + 5.0f); }

    FRoadway roadway;
    FRoadPoint roadPoint;
    FReceiver receiver;
    FElevationLine terrain;
    FakeLegPackage package;
    HVerticalGeometry vg;
};

TEST_F(VerticalGeometryFixture, FlatGround) {
    Source();
    package.Add(&terrain, nullptr, 0.5f, 0, 0);
    Receiver();
    // The status is 2 before a build, 1 after one that gives a valid profile and 0 after one that
    // does not.
    EXPECT_EQ(vg.GetStatus(), 2);
    EXPECT_EQ(vg.Build(package), 0);
    EXPECT_EQ(vg.GetStatus(), 1);
    // One for each of the three crossings, so none that was fetched is left outstanding.
    EXPECT_EQ(package.putBacks, 3);
    const std::vector<Kinds> p = Profile(vg);
    // Three crossings give four points because the road adds its edge.
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].kind, SourcePointKind);
    EXPECT_EQ(p[1].kind, GroundPointKind);
    EXPECT_FLOAT_EQ(p[1].x, 6.0f * Ft) << "the road's edge at its half width across a square crossing";
    EXPECT_FLOAT_EQ(p[2].x, 50.0f * Ft);
    EXPECT_EQ(p[3].kind, ReceiverPointKind);
    EXPECT_FLOAT_EQ(p[3].x, 100.0f * Ft);
    EXPECT_FLOAT_EQ(vg.GroundPoints().GetReceiverPoint()->receiverPoint.y, 5.0f * Ft);
    // A successful build also saves the working list to the master list.
    EXPECT_EQ(vg.GroundPoints().GetMasterList().Count(), 4u);
}

TEST_F(VerticalGeometryFixture, RoadwayOnStructureGetsItsSupports) {
    roadPoint.onStructure = 1;
    Source(20.0f);
    Receiver();
    EXPECT_EQ(vg.Build(package), 0);
    EXPECT_EQ(vg.GetStatus(), 1);
    const std::vector<Kinds> p = Profile(vg);
    int supports = 0;
    // An OnStructure value of 2 marks a support. The test asks for at least one and for the source
    // and receiver to stay at the ends, without fixing the number or place of the supports.
    for (const HVGPoint* q : vg.GroundPoints().GetWorkingList())
        supports += q->OnStructure() == 2;
    EXPECT_GT(supports, 0);
    EXPECT_EQ(p.front().kind, SourcePointKind);
    EXPECT_EQ(p.back().kind, ReceiverPointKind);
}

TEST_F(VerticalGeometryFixture, WallBarrierAndReflectingBarrier) {
    FBarrier wall;
    FBarrierPoint wallPoint;
    wallPoint.nrcLeft = 0.05f;
    wallPoint.nrcRight = 0.8f;
    Source();
    FakeLegCrossing& crossing = package.Add(&wall, &wallPoint, 0.5f, 0, 10.0f);
    Receiver();
    EXPECT_EQ(vg.Build(package), 0);
    EXPECT_EQ(vg.GetStatus(), 1);
    EXPECT_EQ(vg.HasReflectingBarrier(), 0);
    const std::vector<Kinds> p = Profile(vg);
    // Source, road edge, wall, receiver: the wall is at index 2 in the checks below.
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[2].kind, BarrierPointKind);
    EXPECT_EQ(p[2].x, 0.5f * 100.0f * Ft);
    EXPECT_EQ(vg.GroundPoints().GetWorkingList().Snapshot()[2]->Position(0), HPoint(50.0f * Ft, 10.0f * Ft));
    EXPECT_EQ(vg.GroundPoints().GetWorkingList().Snapshot()[2]->Intersection(), &crossing);

    // The same barrier as the reflecting segment of an image leg.
    package.reflectingObject = &wall;
    package.reflectingPoint = &wallPoint;
    // Empties the working list, so the second build starts without the points of the first. The
    // crossings are unchanged, and just naming the wall as the reflecting segment turns its point
    // from kind 4 into kind 5.
    vg.Reset();
    EXPECT_EQ(vg.Build(package), 0);
    EXPECT_EQ(vg.HasReflectingBarrier(), 1);
    EXPECT_EQ(Profile(vg)[2].kind, ReflectiveBarrierPointKind);
    EXPECT_NE(vg.GroundPoints().GetReflectingBarrierPoint(), nullptr);
}

TEST_F(VerticalGeometryFixture, BermAndBuildingRow) {
    FBarrier berm;
    // Type 1 makes the crossing a berm, which ends up as ground points instead of a barrier point.
    berm.barrierType = 1;
    berm.topWidth.value = 4.0f;
    FBarrierPoint bermPoint;
    FBuilding row;
    // The point stores the open part instead of the built part: 40 percent buildings give a gap
    // fraction of 1 - 0.4 = 0.6.
    row.buildingPercentage = 40;
    Source();
    package.Add(&terrain, nullptr, 0.2f, 0, 0);
    package.Add(&berm, &bermPoint, 0.4f, 0, 8.0f);
    package.Add(&terrain, nullptr, 0.6f, 0, 0);
    package.Add(&row, nullptr, 0.8f, 0, 20.0f);
    Receiver();
    EXPECT_EQ(vg.Build(package), 0);
    EXPECT_EQ(vg.GetStatus(), 1);
    int berms = 0, buildings = 0, outline = 0;
    for (const HVGPoint* q : vg.GroundPoints().GetWorkingList()) {
        berms += q->Kind() == BermPointKind;
        if (q->Kind() == BuildingPointKind) {
            ++buildings;
            EXPECT_FLOAT_EQ(static_cast<const HVGBuildingPoint*>(q)->GapFraction(), 0.6f);
            // Selector -2 asks for the roof; other selectors can give the building's ground, which
            // would hide a wrong height.
            EXPECT_FLOAT_EQ(q->Position(-2).x, 80.0f * Ft);
            EXPECT_FLOAT_EQ(q->Position(-2).y, 20.0f * Ft);
        }
        // The window from 30 to 50 ft leaves out the terrain points at 20 and 60 ft, so what it
        // counts can come from the berm alone.
        outline += q->Kind() == GroundPointKind && q->x > 0.3f * 100 * Ft && q->x < 0.5f * 100 * Ft;
    }
    EXPECT_EQ(berms, 0) << "the berm is replaced by its outline";
    EXPECT_EQ(buildings, 1);
    EXPECT_EQ(outline, 2) << "the top corners within 10 ft of the crossing";
    // The top corners: 4 ft wide around 40 ft, 8 ft high.
    bool corner = false;
    for (const Kinds& k : Profile(vg))
        corner |= std::fabs(k.x - 38.0f * Ft) < 1e-3f && std::fabs(k.y - 8.0f * Ft) < 1e-3f;
    EXPECT_TRUE(corner);
}

TEST_F(VerticalGeometryFixture, GroundZonesGiveTheirFlowResistivity) {
    FGroundZone zone;
    zone.SetName("field");
    zone.flowResistivity = 150;
    Source();
    package.Add(&terrain, nullptr, 0.3f, 0, 0);
    package.Add(&zone, nullptr, 0.2f, 0, 0);
    package.Add(&terrain, nullptr, 0.5f, 0, 0);
    package.Add(&zone, nullptr, 0.6f, 0, 0);
    Receiver();
    EXPECT_EQ(vg.Build(package), 0);
    EXPECT_EQ(vg.GetStatus(), 1);
    EXPECT_EQ(vg.HasGroundZones(), 1);
    // The crossings at 20 and 60 ft are the two ends of one zone, so they make a single entry.
    ASSERT_EQ(vg.GroundZones().Zones().size(), 1u);
    EXPECT_EQ(vg.ApplyGroundZones(), 1);
    // The entry crossing was added to the package after the terrain at 30 ft, but the points are
    // expected in order of x.
    std::vector<std::pair<float, float>> flow;
    for (const HVGPoint* q : vg.GroundPoints().GetWorkingList())
        if (q->Kind() == GroundPointKind)
            flow.emplace_back(q->x / Ft, static_cast<const HVGGroundPoint*>(q)->FlowResistivity());
    // Entering at 20 ft adds a point; the points inside take 150; the exit point at 60 ft gives the
    // receiver's side the ground beyond the zone, though the point before it took the zone's value earlier
    // in the same pass.
    std::vector<std::pair<float, float>> expected{{6, 300}, {20, 150}, {30, 150}, {50, 150}, {60, 300}};
    ASSERT_EQ(flow.size(), expected.size());
    for (std::size_t i = 0; i < flow.size(); ++i) {
        EXPECT_NEAR(flow[i].first, expected[i].first, 1e-3) << i;
        EXPECT_EQ(flow[i].second, expected[i].second) << i;
    }
}

TEST_F(VerticalGeometryFixture, ZoneThatHoldsNoGroundPointSpans) {
    FGroundZone zone;
    zone.SetName("pond");
    zone.flowResistivity = 20000;
    Source();
    package.Add(&terrain, nullptr, 0.2f, 0, 0);
    package.Add(&zone, nullptr, 0.4f, 0, 0);
    package.Add(&zone, nullptr, 0.6f, 0, 0);
    package.Add(&terrain, nullptr, 0.8f, 0, 0);
    Receiver();
    EXPECT_EQ(vg.Build(package), 0);
    vg.ApplyGroundZones();
    std::vector<std::pair<float, float>> flow;
    for (const HVGPoint* q : vg.GroundPoints().GetWorkingList())
        if (q->Kind() == GroundPointKind)
            flow.emplace_back(q->x / Ft, static_cast<const HVGGroundPoint*>(q)->FlowResistivity());
    // The points lie at 6, 20, 40, 60 and 80 ft. Without the two added at the zone's ends, no
    // point would carry the pond's 20000.
    ASSERT_EQ(flow.size(), 5u);
    EXPECT_NEAR(flow[2].first, 40, 1e-3);
    EXPECT_EQ(flow[2].second, 20000);
    EXPECT_NEAR(flow[3].first, 60, 1e-3);
    EXPECT_EQ(flow[3].second, 300) << "the ground before the zone";
}

TEST_F(VerticalGeometryFixture, TreeZonesAndTheTreeFraction) {
    FTreeZone trees;
    trees.SetName("wood");
    trees.averageHeight.value = 30.0f;
    Source();
    package.Add(&trees, nullptr, 0.25f, 0, 30.0f);
    package.Add(&trees, nullptr, 0.75f, 0, 30.0f);
    Receiver();
    EXPECT_EQ(vg.Build(package), 0);
    EXPECT_EQ(vg.GetStatus(), 1);
    EXPECT_EQ(vg.HasTreeZones(), 1);
    int ground = 0;
    for (const HVGPoint* q : vg.GroundPoints().GetWorkingList())
        ground += q->Kind() == GroundPointKind;
    EXPECT_EQ(ground, 3) << "each boundary is a ground point too (with the road's edge)";
    // The line runs 1 m up, well below the 30 ft (9.15 m) tree tops, so it is among the trees from
    // 25 to 75 ft, half its length.
    const HPoint s(0, 1), r(100 * Ft, 1);
    vg.ComputeTreeFraction(s, r, nullptr, nullptr);
    EXPECT_NEAR(vg.GetTreeFraction(), 0.5f, 1e-4f);
    const HPoint m(50 * Ft, 1);
    vg.ComputeTreeFraction(s, r, nullptr, &m);
    EXPECT_NEAR(vg.GetTreeFraction(), 0.5f, 1e-4f) << "middle2 without middle1 is ignored";
    // A line of no length has no fraction to work out, and the result must be 0 and not a division
    // by zero.
    vg.ComputeTreeFraction(s, s, nullptr, nullptr);
    EXPECT_EQ(vg.GetTreeFraction(), 0.0f);

    // A tree zone left open still gives a valid profile.
    package.crossings.erase(package.crossings.begin() + 2);
    vg.Reset();
    EXPECT_EQ(vg.Build(package), 0);
    EXPECT_EQ(vg.GetStatus(), 1);
}

TEST_F(VerticalGeometryFixture, ProfilesThatFail) {
    ScriptedMessageBox boxes;
    Source();
    package.Add(&terrain, nullptr, 0.5f, 0, 0);
    EXPECT_EQ(vg.Build(package), 0);
    // The walk itself succeeds and returns 0, so a missing receiver shows up in the status alone.
    EXPECT_EQ(vg.GetStatus(), 0) << "no receiver";

    // A roadway crossing at exactly 1e-5 is not the source.
    FakeLegPackage second;
    // This package does not come from the fixture, so its source has to be named here; the failure
    // is then due to the position and not to an unknown roadway.
    second.sourceObject = &roadway;
    second.sourcePoint = &roadPoint;
    second.Add(&roadway, &roadPoint, 1e-5f, 0, 0);
    second.Add(&receiver, nullptr, 1.0f, 0, 5.0f);
    vg.Reset();
    EXPECT_EQ(vg.Build(second), 0);
    EXPECT_EQ(vg.GetStatus(), 0);
    EXPECT_EQ(vg.GroundPoints().GetSourcePoint(), nullptr);
}

TEST_F(VerticalGeometryFixture, OtherObjectsAndDatabaseErrors) {
    Source();
    // A crossing of no handled type: its top drops to the ground, nothing is added.
    FakeLegCrossing& odd = package.Add(nullptr, nullptr, 0.5f, 3.0f, 9.0f);
    Receiver();
    EXPECT_EQ(vg.Build(package), 0);
    // Build writes to the crossing it was given: the top goes from 9 down to the ground at 3.
    EXPECT_EQ(odd.ztop, 3.0f);
    EXPECT_EQ(Profile(vg).size(), 3u);

    package.failCode = -2301;
    package.failAt = 1;
    vg.Reset();
    // Read after Reset, because the comparison is with the state just before the failing walk.
    const int16 before = vg.GetStatus();
    EXPECT_EQ(vg.Build(package), -2301);
    EXPECT_EQ(vg.GetStatus(), before) << "a walk that fails leaves the status";
    // The source and the road's edge, both from the first crossing. A failed build does not clear
    // them, so a Reset is needed before the object is used again.
    EXPECT_EQ(vg.GroundPoints().GetWorkingList().Count(), 2u) << "what was added so far stays";
}

// The regression lines over a built cut, its hull points marked as the planes mark them.
std::vector<HSegment> RegressionLines(HVerticalGeometry& vg, const std::vector<HVGPoint*>& hull) {
    for (HVGPoint* p : hull)
        static_cast<HVGGroundPoint*>(p)->SetTopIsHPP(1);
    // The snapshot has one entry more than there are points, hence the count of size less one and
    // the null test in the last loop.
    std::vector<HVGPoint*> points = vg.GroundPoints().GetWorkingList().Snapshot();
    HVGGroundRegression regression(points.data(), static_cast<int16>(points.size() - 1), 0, 1);
    regression.Start();
    std::vector<HSegment> lines;
    HSegment line;
    // Next gives the line for the current pair, FitPair turns it into one or two pieces, and
    // Advance moves on to the next pair. Next returns -1 when no pair is left.
    while (regression.Next(line) != -1) {
        HRegressionLineSegment* first = nullptr;
        HRegressionLineSegment* second = nullptr;
        regression.FitPair(first, second);
        for (HRegressionLineSegment* piece : {first, second})
            if (piece)
                lines.push_back(piece->Segment());
        regression.Advance();
    }
    // The pieces hang on the points of the cut, which outlive this call. They are freed here so
    // that a later run can attach new ones, and the lines were copied out beforehand.
    for (HVGPoint* p : points)
        if (p)
            static_cast<HVGGroundPoint*>(p)->FreeRegressionSegment();
    return lines;
}

TEST_F(VerticalGeometryFixture, RegressionLinesOfFlatAndShieldedCuts) {
    ScriptedMessageBox boxes;
    Source();
    package.Add(&terrain, nullptr, 0.25f, 2.0f, 2.0f);
    package.Add(&terrain, nullptr, 0.75f, -2.0f, -2.0f);
    Receiver();
    ASSERT_EQ(vg.Build(package), 0);
    // One line through the source's ground fitted to the road edge and the two terrain points:
    // slope = sum xy / sum xx over (1.83, 0), (7.625, 0.61), (22.875, -0.61), (30.5, 0).
    std::vector<HSegment> lines = RegressionLines(vg, {});
    ASSERT_EQ(lines.size(), 1u);
    // By hand: sxy = 7.625 * 0.61 - 22.875 * 0.61 = -9.30 and sxx = 1515.0, a slope of -0.00614,
    // so the line ends 0.187 m below its start. The fit is held at the origin, so there is no
    // intercept term.
    const double xs[] = {6 * Ft, 25 * Ft, 75 * Ft, 100 * Ft}, ys[] = {0, 2 * Ft, -2 * Ft, 0};
    double sxy = 0, sxx = 0;
    for (int i = 0; i < 4; ++i) {
        sxy += xs[i] * ys[i];
        sxx += xs[i] * xs[i];
    }
    EXPECT_EQ(lines[0].p1, HPoint(0, 0));
    EXPECT_FLOAT_EQ(lines[0].p2.x, 100 * Ft);
    EXPECT_NEAR(lines[0].p2.y, sxy / sxx * 100 * Ft, 1e-4);

    FBarrier wall;
    FBarrierPoint wallPoint;
    package.crossings.insert(package.crossings.begin() + 2, FakeLegCrossing());
    package.crossings[2].object = &wall;
    package.crossings[2].firstPoint = &wallPoint;
    package.crossings[2].fromBase = 0.5f;
    package.crossings[2].ztop = 10.0f;
    vg.Reset();
    ASSERT_EQ(vg.Build(package), 0);
    // Source, road edge and first terrain point come before it, so the wall is at index 3.
    HVGPoint* barrier = vg.GroundPoints().GetWorkingList().Snapshot()[3];
    ASSERT_EQ(barrier->Kind(), BarrierPointKind);
    // The wall on the hull: the first line runs from the source's ground to the wall's foot, fitted to
    // the road edge, the first terrain point and the foot.
    lines = RegressionLines(vg, {barrier});
    // Just the first line is worked out here, so the number of lines behind the wall is left open.
    ASSERT_GE(lines.size(), 1u);
    const double wxy = 25 * Ft * 2 * Ft, wxx = 6 * Ft * 6 * Ft + 25 * Ft * 25 * Ft + 50 * Ft * 50 * Ft;
    EXPECT_EQ(lines[0].p1, HPoint(0, 0));
    EXPECT_FLOAT_EQ(lines[0].p2.x, 50 * Ft);
    EXPECT_NEAR(lines[0].p2.y, wxy / wxx * 50 * Ft, 1e-4);
}

TEST(HVerticalGeometry, BuildWithoutPackageSavesTheList) {
    HVerticalGeometry vg;
    vg.GroundPoints().InsertPoint(new HVGGroundPoint(HPoint(0, 0), 300.0f, 2, 0, 0));
    // Without a package there is no walk: the call saves the points already in the working list to
    // the master list. Success is 1 here, unlike the 0 of a build from a package.
    EXPECT_EQ(vg.Build(), 1);
    EXPECT_EQ(vg.GroundPoints().GetMasterList().Count(), 1u);
    EXPECT_EQ(vg.Reset(), 1);
    EXPECT_EQ(vg.GroundPoints().GetWorkingList().Count(), 0u);
}

} // namespace
