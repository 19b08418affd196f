/*
 * Tests the list of points that describes one vertical cut along a leg: how crossings with
 * roadways, barriers, buildings and terrain become points, and how later passes thin, split or
 * replace them. Points are allocated with new and handed to the list, so a raw pointer kept by a
 * test serves only to look at what the list holds. The passes change the working list, while
 * SaveToMaster and RestoreFromMaster let a test return to the state before a pass. The Add methods
 * multiply a crossing's fraction of the leg by the leg length and scale its heights by 0.305 to
 * metres.
 */
#include "ACOUSTIC/HGroundPointList.h"
#include "ACOUSTIC/AcousticModel.h"
#include "FakeLegCrossing.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FImageRoadway.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace {

// With the defaults the point may be dropped by DeletePoints: ignore 2 marks it as removable, and
// tests pass 1 for a point that has to stay. A road value of 1 marks the edge where a road surface
// begins and 2 the edge where it ends. The result is an owning pointer, so it has to reach a list.
HVGGroundPoint* Ground(float x, float y, float sigma = 300.0f, int16 ignore = 2, int16 structure = 0,
                       int16 road = 0) {
    return new HVGGroundPoint(HPoint(x, y), sigma, ignore, structure, road);
}

// Copies only the coordinates in list order, so a comparison checks sorting and survival of points
// but not their kind, resistivity or flags.
std::vector<HPoint> Positions(const HSortedPointList& list) {
    std::vector<HPoint> out;
    for (const HVGPoint* p : list)
        out.emplace_back(p->x, p->y);
    return out;
}

// The barrier has height 0 and its top on the ground, because the outline is built from the ztop
// of the crossing when the berm is processed. The point holds the crossing's address, so the
// crossing has to live at least as long as the list. Sides run 2 for each rise of 1, and ignore 1
// keeps the berm's own point from being dropped.
HVGBermBarrierPoint* Berm(float x, float topWidth, HLegCrossing* crossing) {
    const HVGBarrierPoint barrier(HVGGroundPoint(HPoint(x, 0), 300.0f, 1, 0, 0), HPoint(x, 0), 0.0f, 0.0f, 0,
                                  0, HBarrierSurfaceImpedance(), HBarrierSurfaceImpedance(), crossing, 1);
    return new HVGBermBarrierPoint(barrier, topWidth, 1.0f, 2.0f);
}

TEST(HSortedPointList, OrderAndEqualPoints) {
    HSimpleGroundPointList list;
    // Both points have the same coordinates, so their addresses are the one way to see which of
    // them the list puts first.
    HVGGroundPoint* a = Ground(5, 0);
    HVGGroundPoint* b = Ground(5, 0);
    list.InsertPoint(Ground(9, 0));
    list.InsertPoint(a);
    list.InsertPoint(Ground(1, 0));
    list.InsertPoint(b);
    EXPECT_EQ(Positions(list.GetWorkingList()), (std::vector<HPoint>{{1, 0}, {5, 0}, {5, 0}, {9, 0}}));
    EXPECT_EQ(list.IndexOf(b), 1) << "the later of two equal points comes first";
    EXPECT_EQ(list.IndexOf(a), 2);
    // A null pointer is looked up like a point that is not in the list and gives -1, not an index.
    EXPECT_EQ(list.IndexOf(nullptr), -1);
    EXPECT_EQ(list.Reset(), 0);
    EXPECT_EQ(list.GetWorkingList().Count(), 0u);
    // After a reset the status is 2, the state of a list that is not yet marked as built.
    EXPECT_EQ(list.GetStatus(), 2);
}

TEST(HSimpleGroundPointList, MasterRestoresTheWorkingList) {
    HSimpleGroundPointList list;
    HVGGroundPoint* keep = Ground(0, 0);
    HVGGroundPoint* dropped = Ground(10, 1);
    list.InsertPoint(keep);
    list.InsertPoint(dropped);
    list.InsertPoint(Ground(20, 0));
    list.SaveToMaster();
    EXPECT_EQ(list.GetMasterList().Count(), 3u);
    // The false argument takes the point out without deleting it. The master list still refers to
    // the same object, and the restore below puts it back at (10,1).
    list.GetWorkingList().Detach(dropped, false);
    list.InsertPoint(Ground(15, 2));
    list.RestoreFromMaster();
    EXPECT_EQ(Positions(list.GetWorkingList()), (std::vector<HPoint>{{0, 0}, {10, 1}, {20, 0}}));
    // MarkBuilt returns the resulting status, which is 1 here because no earlier step left the
    // list in error.
    EXPECT_EQ(list.MarkBuilt(), 1);
    // The point that only the working list held is freed by the restore (checked by the sanitizer).
}

// Between a road's beginning and ending edge only the last inner point stays. The first road loses
// 1 and 2 but keeps 3, and the second road has the single inner point 11, which is therefore kept.
// Both pairs of edges stay as well.
TEST(HGroundPointList, RoadInteriors) {
    HSimpleGroundPointList list;
    list.InsertPoint(Ground(0, 0, 20000, 2, 0, 1));
    for (float x : {1.0f, 2.0f, 3.0f})
        list.InsertPoint(Ground(x, 0));
    list.InsertPoint(Ground(4, 0, 300, 2, 0, 2));
    list.InsertPoint(Ground(10, 0, 20000, 2, 0, 1));
    list.InsertPoint(Ground(11, 0));
    list.InsertPoint(Ground(12, 0, 300, 2, 0, 2));
    list.SaveToMaster();
    EXPECT_EQ(list.RemoveRoadInteriors(), 1);
    EXPECT_EQ(Positions(list.GetWorkingList()),
              (std::vector<HPoint>{{0, 0}, {3, 0}, {4, 0}, {10, 0}, {11, 0}, {12, 0}}));
}

// Where the cut passes onto a structure and off it again, supports are put just outside the first
// and last structure points, 20 below them. The run from 10 to 20 thus gets one at index 1 and one
// at index 4.
TEST(HGroundPointList, StructureSupports) {
    HSimpleGroundPointList list;
    list.InsertPoint(Ground(0, 5));
    list.InsertPoint(Ground(10, 5, 300, 2, 1));
    list.InsertPoint(Ground(20, 6, 300, 2, 1));
    list.InsertPoint(Ground(30, 5));
    EXPECT_EQ(list.AddStructureSupports(), 1);
    const std::vector<HVGPoint*> s = list.GetWorkingList().Snapshot();
    ASSERT_EQ(s.size(), 7u);
    // The offset of 2e-05 gives the support its own x, so that it sorts before the structure point
    // at 10. It is not lost in rounding: neighbouring float values near 20 are about 2e-06 apart.
    EXPECT_EQ(HPoint(s[1]->x, s[1]->y), HPoint(10 - 2e-05f, 5 - 20.0f));
    EXPECT_EQ(s[1]->OnStructure(), 2);
    EXPECT_EQ(s[1]->CanBeIgnored(), 1);
    EXPECT_EQ(static_cast<HVGGroundPoint*>(s[1])->FlowResistivity(), 1.0f) << "no flow resistivity";
    EXPECT_EQ(HPoint(s[4]->x, s[4]->y), HPoint(20 + 2e-05f, 6 - 20.0f));

    // This run has no ground point before it, and its second point carries structure value 3. The
    // test shows that the combination is refused with 0, not which of the two is decisive.
    HSimpleGroundPointList bad;
    bad.InsertPoint(Ground(10, 5, 300, 2, 1));
    bad.InsertPoint(Ground(20, 5, 300, 2, 3));
    bad.InsertPoint(Ground(30, 5));
    EXPECT_EQ(bad.AddStructureSupports(), 0);
}

// With flag 0 only the working list gets the plain ground point, which is marked as coming from a
// zero barrier, and the wall stays in the master so that a restore brings it back. With flag 1 the
// wall leaves the master too and the new point carries no such mark.
TEST(HGroundPointList, ReplaceByGroundPoint) {
    HSimpleGroundPointList list;
    FakeLegCrossing crossing;
    auto* wall =
        new HVGBarrierPoint(HVGGroundPoint(HPoint(10, 0), 40.0f, 1, 1, 0), HPoint(10, 4), 4.0f, 0.3f, 1, 1,
                            HBarrierSurfaceImpedance(), HBarrierSurfaceImpedance(), &crossing, 1);
    list.InsertPoint(Ground(0, 0));
    list.InsertPoint(wall);
    list.SaveToMaster();
    EXPECT_EQ(list.ReplaceByGroundPoint(wall, 0), 1);
    const std::vector<HVGPoint*> s = list.GetWorkingList().Snapshot();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[1]->Kind(), GroundPointKind);
    EXPECT_EQ(s[1]->IsZeroBarrierGP(), 1);
    // The new point keeps the wall's position and its resistivity of 40, but not its other flags:
    // it becomes removable and no longer counts as standing on a structure.
    EXPECT_EQ(s[1]->CanBeIgnored(), 2);
    EXPECT_EQ(s[1]->OnStructure(), 0);
    EXPECT_EQ(static_cast<HVGGroundPoint*>(s[1])->FlowResistivity(), 40.0f);
    EXPECT_TRUE(list.GetMasterList().Holds(wall));
    list.RestoreFromMaster();
    EXPECT_EQ(list.IndexOf(wall), 1);
    EXPECT_EQ(list.ReplaceByGroundPoint(wall, 1), 1);
    // From here on the wall is used only as an address to search for, since the list has given it
    // up.
    EXPECT_FALSE(list.GetMasterList().Holds(wall));
    EXPECT_EQ(list.GetWorkingList().Snapshot()[1]->IsZeroBarrierGP(), 0);
}

// Three layouts between end points that must stay. In the first the inner points differ from the
// straight line by at most 0.02 and share one ground, so all three go.
TEST(HSimpleGroundPointList, DeletePointsKeepsWhatMustStayAndSeparatesGrounds) {
    HSimpleGroundPointList list;
    list.InsertPoint(Ground(0, 0, 300, 1));
    list.InsertPoint(Ground(1, 0.01f));
    list.InsertPoint(Ground(2, 0));
    list.InsertPoint(Ground(3, 0.02f));
    list.InsertPoint(Ground(4, 0, 300, 1));
    list.SaveToMaster();
    list.DeletePoints(PointMergeDistance, PointMergeHeight, -1, -1);
    EXPECT_EQ(Positions(list.GetWorkingList()), (std::vector<HPoint>{{0, 0}, {4, 0}}));

    list.Reset();
    list.InsertPoint(Ground(0, 0, 300, 1));
    // A point's resistivity holds from that point to the next. Point 1 starts a stretch of 40 and
    // point 2 returns to 300, so both must stay, while point 3 repeats the ground of point 2 and
    // goes. Without point 2 the softer ground would run on to x = 4.
    list.InsertPoint(Ground(1, 0, 40));
    list.InsertPoint(Ground(2, 0));
    list.InsertPoint(Ground(3, 0));
    list.InsertPoint(Ground(4, 0, 300, 1));
    list.SaveToMaster();
    list.DeletePoints(PointMergeDistance, PointMergeHeight, -1, -1);
    EXPECT_EQ(Positions(list.GetWorkingList()), (std::vector<HPoint>{{0, 0}, {1, 0}, {2, 0}, {4, 0}}));

    // A bump higher than allowed above the chord stays.
    list.Reset();
    list.InsertPoint(Ground(0, 0, 300, 1));
    list.InsertPoint(Ground(1, 0));
    // The neighbours of the bump are needed too. Without (1,0) the ground would climb straight
    // from (0,0) to (2,5) and be 2.5 high at x = 1.
    list.InsertPoint(Ground(2, 5));
    list.InsertPoint(Ground(3, 0));
    list.InsertPoint(Ground(4, 0, 300, 1));
    list.SaveToMaster();
    list.DeletePoints(PointMergeDistance, PointMergeHeight, -1, -1);
    EXPECT_EQ(list.GetWorkingList().Count(), 5u);
}

// The mean is taken over logarithms, so 100, 1000 and 10 give 100, where a plain mean would give
// 370. The three stretches are each 10 long, so the length weights cancel out.
TEST(HSimpleGroundPointList, AverageFlowResistivities) {
    HSimpleGroundPointList list;
    list.InsertPoint(Ground(0, 0, 20000, 1));
    list.InsertPoint(Ground(10, 0, 100));
    list.InsertPoint(Ground(20, 0, 1000));
    list.InsertPoint(Ground(30, 0, 10));
    list.InsertPoint(Ground(40, 0, 300));
    // Length-weighted mean of log10: (2 + 3 + 1) / 3 = 2, so 100 for points 1 to 3.
    EXPECT_EQ(list.AverageFlowResistivities(-1, -1, 0), 1);
    const std::vector<HVGPoint*> s = list.GetWorkingList().Snapshot();
    for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR(static_cast<HVGGroundPoint*>(s[i])->FlowResistivity(), 100.0f, 1e-3) << i;
    EXPECT_EQ(static_cast<HVGGroundPoint*>(s[0])->FlowResistivity(), 20000.0f);
    // The last point begins no stretch, so it has no length to be weighted with and keeps its own
    // value.
    EXPECT_EQ(static_cast<HVGGroundPoint*>(s[4])->FlowResistivity(), 300.0f);
    // Averaging does not destroy the points' own resistivities. They can be brought back, here
    // 1000 for point 2.
    EXPECT_EQ(list.RestoreFlowResistivities(), 1);
    EXPECT_EQ(static_cast<HVGGroundPoint*>(s[2])->FlowResistivity(), 1000.0f);
    // Starting at index 2 three points are not enough.
    EXPECT_EQ(list.AverageFlowResistivities(2, -1, 0), 0);
    // A range that begins and ends at the same index holds no stretch, so nothing is averaged and
    // the result is 0.
    EXPECT_EQ(list.AverageFlowResistivities(3, 3, 0), 0);
}

// Supplies a crossing whose top is 3 m after scaling by 0.305 and which the leg meets at a right
// angle, so the berm's footprint is not stretched by a slanting cut.
class Berms : public ::testing::Test {
protected:
    void SetUp() override {
        crossing.ztop = 3.0f / 0.305f;
        crossing.angle = 1.5707963f;
    }
    // Declared before the list and so destroyed after it, because the berm points in the list hold
    // its address.
    FakeLegCrossing crossing;
    HSimpleGroundPointList list;
};

// The berm's single point gives way to four: left foot, two top corners and right foot. The master
// keeps the berm itself, since the outline alone could not be rebuilt for another height.
TEST_F(Berms, ProcessingReplacesTheBermByItsOutline) {
    list.InsertPoint(Ground(0, 0, 300, 1));
    list.InsertPoint(Ground(10, 0));
    HVGBermBarrierPoint* berm = Berm(20, 2.0f, &crossing);
    list.InsertPoint(berm);
    list.InsertPoint(Ground(30, 0));
    list.InsertPoint(Ground(40, 0, 300, 1));
    list.SaveToMaster();
    EXPECT_EQ(list.ProcessBerms(), 1);
    EXPECT_EQ(list.GetStatus(), 2);
    EXPECT_EQ(berm->IsPerturbable(), 0);
    // Top 3 m, half width 1, sides run 2 per rise 1: feet at 20 -+ (1 + 6).
    const std::vector<HPoint> expected{{0, 0}, {10, 0}, {13, 0}, {19, 3}, {21, 3}, {27, 0}, {30, 0}, {40, 0}};
    const std::vector<HPoint> got = Positions(list.GetWorkingList());
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-4) << i;
    }
    EXPECT_TRUE(list.GetMasterList().Holds(berm));
    // A perturbation step moves the top; reprocessing builds the outline again from the master.
    list.RestoreFromMaster();
    // Processing cleared this flag, so it is set again before the berm is processed a second time.
    berm->SetPerturbable(1);
    // At 4 m the sides run 8, which puts the feet at 11 and 29, still between the ground points at
    // 10 and 30. That is why the indices 2 and 3 below still mean left foot and first top corner.
    // At 5 m the feet would pass those points.
    crossing.ztop = 4.0f / 0.305f;
    EXPECT_EQ(list.ReprocessBerms(), 1);
    EXPECT_NEAR(list.GetWorkingList().Snapshot()[3]->y, 4.0f, 1e-4);
    EXPECT_NEAR(list.GetWorkingList().Snapshot()[2]->x, 20.0f - 1.0f - 8.0f, 1e-4);
}

// The two top corners would lie at 19.975 and 20.025. Only the first is kept, so the count is two
// end points, two feet and one corner, where a wide top would give six points.
TEST_F(Berms, NarrowTopKeepsOnlyItsFirstCorner) {
    list.InsertPoint(Ground(0, 0, 300, 1));
    list.InsertPoint(Berm(20, 0.05f, &crossing));
    list.InsertPoint(Ground(40, 0, 300, 1));
    list.SaveToMaster();
    list.ProcessBerms();
    EXPECT_EQ(list.GetWorkingList().Count(), 5u);
}

// The footprint reaches from 13 to 27. The point at 16 lies in it but may not be ignored, so the
// outline cannot be placed and the list goes into error.
TEST_F(Berms, KeptPointInTheFootprintOrNoGroundIsAnError) {
    std::ostringstream trace;
    // The trace target is a global pointer to a local stream, so it must be set back to null
    // before this test ends.
    AcousticTrace = &trace;
    list.InsertPoint(Ground(0, 0, 300, 1));
    list.InsertPoint(Ground(16, 0, 300, 1));
    list.InsertPoint(Berm(20, 2.0f, &crossing));
    list.InsertPoint(Ground(40, 0, 300, 1));
    list.SaveToMaster();
    list.ProcessBerms();
    EXPECT_EQ(list.GetStatus(), GroundPointListError);
    // The error sticks: marking the list as built does not clear it, and the later passes refuse
    // to work and return 0.
    EXPECT_EQ(list.MarkBuilt(), GroundPointListError);
    EXPECT_EQ(list.RemoveRoadInteriors(), 0);
    EXPECT_EQ(list.AddStructureSupports(), 0);
    EXPECT_EQ(list.ProcessBerms(), 0);
    EXPECT_NE(trace.str().find("Error Point Ground point at (16,0)"), std::string::npos);

    // With the berm as the leftmost point there is no ground for its left side to run down to.
    HSimpleGroundPointList alone;
    alone.InsertPoint(Berm(20, 2.0f, &crossing));
    alone.InsertPoint(Ground(40, 0, 300, 1));
    alone.SaveToMaster();
    alone.ProcessBerms();
    AcousticTrace = nullptr;
    EXPECT_EQ(alone.GetStatus(), GroundPointListError);
    EXPECT_NE(trace.str().find("No Left Berm intersection found!"), std::string::npos);
}

// Each Add method checks what kind of object was crossed and where. The receiver keeps two
// heights, the ground at 10 and its own position at 15, both scaled by 0.305.
TEST(HGroundPointList, ReceiverAndTerrainCrossings) {
    HSimpleGroundPointList list;
    FReceiver receiverObject;
    FElevationLine terrainLine;
    FakeLegCrossing receiver;
    receiver.object = &receiverObject;
    receiver.fromBase = 1.0f;
    receiver.zground = 10.0f;
    receiver.ztop = 15.0f;
    list.AddReceiver(receiver, 100.0f);
    ASSERT_NE(list.GetReceiverPoint(), nullptr);
    EXPECT_EQ(list.GetReceiverPoint()->ReceiverPoint(), HPoint(100.0f, 15.0f * 0.305f));
    EXPECT_EQ(list.GetReceiverPoint()->y, 10.0f * 0.305f);
    EXPECT_EQ(list.GetReceiverPoint()->FlowResistivity(), ModelFlowResistivity);
    FakeLegCrossing terrain;
    terrain.object = &terrainLine;
    list.AddReceiver(terrain, 100.0f);
    EXPECT_EQ(list.GetWorkingList().Count(), 1u) << "not a receiver";
    // Of the three fractions only 0.25 lies on the leg and gives a point, at 25 m. The values 1.5
    // and -0.1 fall beyond its ends and are dropped without a message, so the list holds the
    // receiver and one terrain point.
    terrain.fromBase = 0.25f;
    list.AddTerrainPoint(terrain, 100.0f);
    terrain.fromBase = 1.5f;
    list.AddTerrainPoint(terrain, 100.0f);
    terrain.fromBase = -0.1f;
    list.AddTerrainPoint(terrain, 100.0f);
    EXPECT_EQ(list.GetWorkingList().Count(), 2u);
    std::ostringstream trace;
    AcousticTrace = &trace;
    // Saved so that the second heading of the printout has points below it as well.
    list.SaveToMaster();
    list.Print();
    AcousticTrace = nullptr;
    // A reverse search from position 0 can match only at the very start, so this checks how the
    // text begins. The terrain point comes first although the receiver was added earlier, because
    // the list is sorted by x.
    EXPECT_EQ(trace.str().rfind("<<<Working List>>>\nGround point at (25,0)", 0), 0u);
    EXPECT_NE(trace.str().find("<<<Master List>>>\nGround point at (25,0)"), std::string::npos);
}

// The roadway is 12 wide, so half of it is 6 * 0.305 = 1.83 m when crossed at a right angle. The
// worked positions in the tests below start from that number.
class RoadwayCrossings : public ::testing::Test {
protected:
    void SetUp() override {
        roadway.width.value = 12.0f;
        crossing.object = &roadway;
        crossing.firstPoint = &roadPoint;
        crossing.zground = 10.0f;
    }
    FRoadway roadway;
    FRoadPoint roadPoint;
    FakeLegCrossing crossing;
    HSimpleGroundPointList list;

    // The cast is unchecked, so it may be used only for an index that holds a ground point, and
    // the tests check the count first. The snapshot is a temporary, but the point belongs to the
    // list and the reference stays good until the list drops it.
    const HVGGroundPoint& At(int i) {
        return *static_cast<HVGGroundPoint*>(list.GetWorkingList().Snapshot()[i]);
    }
};

// The last argument makes the roadway the source. Its source point at x = 0 then takes the part of
// the beginning edge, with the road's resistivity, and only the ending edge at 1.83 m is added as
// a second point.
TEST_F(RoadwayCrossings, SourceRoadwayWithItsSurface) {
    roadPoint.onStructure = 1;
    list.AddRoadway(crossing, 100.0f, 1.5707963f, 1);
    ASSERT_EQ(list.GetWorkingList().Count(), 2u);
    HVGSourcePoint* source = list.GetSourcePoint();
    ASSERT_NE(source, nullptr);
    const float zg = 10.0f * 0.305f;
    EXPECT_EQ(source->FlowResistivity(), 20000.0f);
    EXPECT_EQ(source->PartOfRoad(), 1);
    EXPECT_EQ(source->OnStructure(), 1);
    EXPECT_EQ(source->CanBeIgnored(), 1);
    // The tire height of 0.1 is added as it is, while the engine and stack heights of 5 and 12 are
    // scaled by 0.305 first.
    EXPECT_EQ(source->TirePoint(), HPoint(0, zg + 0.1f));
    EXPECT_EQ(source->EnginePoint(), HPoint(0, zg + 5.0f * 0.305f));
    EXPECT_EQ(source->StackPoint(), HPoint(0, zg + 12.0f * 0.305f));
    const HVGGroundPoint& end = At(1);
    EXPECT_FLOAT_EQ(end.x, 6.0f * 0.305f);
    EXPECT_EQ(end.PartOfRoad(), 2);
    // The ending edge starts the ground beyond the road, so it has the model's resistivity and not
    // that of the road.
    EXPECT_EQ(end.FlowResistivity(), ModelFlowResistivity);
    EXPECT_EQ(end.OnStructure(), 1);
}

// A roadway without width has no surface to end, so the source point stands alone and gets neither
// the road mark nor the road's resistivity.
TEST_F(RoadwayCrossings, NarrowSourceIsOrdinaryGround) {
    roadway.width.value = 0.0f;
    list.AddRoadway(crossing, 100.0f, 1.5707963f, 1);
    ASSERT_EQ(list.GetWorkingList().Count(), 1u);
    EXPECT_EQ(list.GetSourcePoint()->PartOfRoad(), 0);
    EXPECT_EQ(list.GetSourcePoint()->FlowResistivity(), ModelFlowResistivity);
}

// At 30 degrees the cut through the road is longer than its width: 1.83 / 0.5 = 3.66 m to each
// side of the middle at 50, so the edges lie at 46.34 and 53.66.
TEST_F(RoadwayCrossings, CrossedRoadwayEdges) {
    crossing.fromBase = 0.5f;
    list.AddRoadway(crossing, 100.0f, 0.5235988f, 0);
    ASSERT_EQ(list.GetWorkingList().Count(), 2u);
    const float h = 6.0f * 0.305f / std::sin(0.5235988f);
    EXPECT_NEAR(At(0).x, 50.0f - h, 1e-4);
    EXPECT_EQ(At(0).PartOfRoad(), 1);
    EXPECT_EQ(At(0).FlowResistivity(), 20000.0f);
    EXPECT_EQ(At(0).CanBeIgnored(), 2);
    EXPECT_NEAR(At(1).x, 50.0f + h, 1e-4);
    EXPECT_EQ(At(1).PartOfRoad(), 2);
    EXPECT_EQ(list.GetSourcePoint(), nullptr);
}

// Dividing by the sine of the angle fails when the leg runs along the road, so angle 0 gives one
// point 0.01 before the middle, with ordinary ground and no ending edge.
TEST_F(RoadwayCrossings, ZeroAngleWideningAndTheSourceEnd) {
    crossing.fromBase = 0.5f;
    list.AddRoadway(crossing, 100.0f, 0.0f, 0);
    ASSERT_EQ(list.GetWorkingList().Count(), 1u) << "no ending edge";
    EXPECT_FLOAT_EQ(At(0).x, 50.0f - 0.01f);
    EXPECT_EQ(At(0).FlowResistivity(), ModelFlowResistivity);
    list.Reset();
    // Uncapped, the half width would be 0.1525 / sin(0.01), about 15.25, and the edge would lie
    // near 34.75. It is held to 2, which gives 48.
    roadway.width.value = 1.0f;
    list.AddRoadway(crossing, 100.0f, 0.01f, 0);
    EXPECT_FLOAT_EQ(At(0).x, 48.0f) << "at most twice the width";
    list.Reset();
    roadway.width.value = 12.0f;
    // The middle is now 1 m along the leg. The beginning edge would fall at -0.83, so it is left
    // out and the first point is the ending edge at 2.83.
    crossing.fromBase = 0.01f;
    list.AddRoadway(crossing, 100.0f, 1.5707963f, 0);
    ASSERT_EQ(list.GetWorkingList().Count(), 1u) << "no beginning edge before the source end";
    EXPECT_EQ(At(0).PartOfRoad(), 2);
}

// A receiver standing on a roadway 1 m from its middle: the roadway's surface runs on to the receiver,
// with no ending edge beyond it, so the receiver ends the cut.
TEST_F(RoadwayCrossings, AReceiverOnTheRoadwayStandsOnItsSurface) {
    // The middle is at 99 m, so the edges would be at 97.17 and 100.83, and the second lies past
    // the leg's end.
    crossing.fromBase = 0.99f;
    list.AddRoadway(crossing, 100.0f, 1.5707963f, 0);
    ASSERT_EQ(list.GetWorkingList().Count(), 1u) << "no ending edge beyond the receiver at 100 m";
    EXPECT_NEAR(At(0).x, 99.0f - 6.0f * 0.305f, 1e-4);
    EXPECT_EQ(At(0).PartOfRoad(), 1);
    list.Reset();
    crossing.fromBase = 0.5f;
    list.AddRoadway(crossing, 100.0f, 1.5707963f, 0);
    EXPECT_EQ(list.GetWorkingList().Count(), 2u) << "both edges before the receiver";
}

// The image objects carry no width of their own here. The two edges can only come from following
// their references to the real roadway and road point.
TEST_F(RoadwayCrossings, ImageRoadwayUsesTheMirroredRoadway) {
    FImageRoadway image;
    FImageRoadPoint imagePoint;
    image.roadway.SetTarget(&roadway);
    imagePoint.roadPoint.SetTarget(&roadPoint);
    crossing.object = &image;
    crossing.firstPoint = &imagePoint;
    crossing.fromBase = 0.5f;
    list.AddRoadway(crossing, 100.0f, 1.5707963f, 0);
    EXPECT_EQ(list.GetWorkingList().Count(), 2u);
    // References that were resolved to read the roadway must not be left loaded when the call
    // returns.
    EXPECT_FALSE(image.roadway.IsLoaded());
    EXPECT_FALSE(imagePoint.roadPoint.IsLoaded());
}

// The scripted box takes the place of a real dialog, so the warning can be counted and read. A
// wrong object adds no point.
TEST_F(RoadwayCrossings, OtherObjectsAreWarnedAbout) {
    ScriptedMessageBox boxes;
    FReceiver receiver;
    crossing.object = &receiver;
    list.AddRoadway(crossing, 100.0f, 1.5707963f, 1);
    EXPECT_EQ(list.GetWorkingList().Count(), 0u);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              " Error adding roadway to vertical geometry. \nline 120 of ..\\ACOUSTIC\\GNDPLIST");
    // An image roadway whose roadway cannot be had is not added either.
    FImageRoadway image;
    FImageRoadPoint imagePoint;
    crossing.object = &image;
    crossing.firstPoint = &imagePoint;
    list.AddRoadway(crossing, 100.0f, 1.5707963f, 1);
    EXPECT_EQ(list.GetWorkingList().Count(), 0u);
    EXPECT_EQ(boxes.Count(), 2u);
}

// Gives the two sides of the wall different absorption, so that a test can tell which side ended
// up where.
class BarrierCrossings : public ::testing::Test {
protected:
    void SetUp() override {
        point.perturbationIncrement.value = 2.0f;
        point.perturbationsUp = 3;
        point.perturbationsDown = 1;
        point.nrcLeft = 0.5f;
        point.nrcRight = 0.0f;
        point.onStructure = 1;
        crossing.object = &barrier;
        crossing.firstPoint = &point;
        crossing.fromBase = 0.5f;
        crossing.zground = 10.0f;
        crossing.ztop = 25.0f;
    }
    FBarrier barrier;
    FBarrierPoint point;
    FakeLegCrossing crossing;
    HSimpleGroundPointList list;
};

TEST_F(BarrierCrossings, WallWithItsSides) {
    list.AddBarrier(crossing, 100.0f, 3);
    ASSERT_EQ(list.GetWorkingList().Count(), 1u);
    auto* wall = dynamic_cast<HVGBarrierPoint*>(list.GetWorkingList().First());
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->Kind(), BarrierPointKind);
    EXPECT_EQ(wall->top, HPoint(50.0f, 25.0f * 0.305f));
    EXPECT_EQ(HPoint(wall->x, wall->y), HPoint(50.0f, 10.0f * 0.305f));
    // The height is top minus foot, 7.625 - 3.05 = 4.575 m. It is a difference of rounded values,
    // hence the tolerant comparison.
    EXPECT_FLOAT_EQ(wall->InputHeight(), 25.0f * 0.305f - 10.0f * 0.305f);
    EXPECT_FLOAT_EQ(wall->PerturbationIncrement(), 2.0f * 0.305f);
    EXPECT_EQ(wall->IsPerturbable(), 1);
    EXPECT_EQ(wall->PerturbationsUp(), 3);
    EXPECT_EQ(wall->OnStructure(), 1);
    EXPECT_EQ(wall->Intersection(), &crossing);
    EXPECT_EQ(wall->IntersectionIndex(), 3);
    // The right side has coefficient 0 and gets the hard value, and the left side with 0.5 gets
    // the much softer 102000.
    EXPECT_EQ(wall->rightImpedance.flowResistivity, 20000000.0f);
    EXPECT_EQ(wall->leftImpedance.flowResistivity, 102000.0f);
    list.Reset();
    crossing.flags = 0x10;
    list.AddBarrier(crossing, 100.0f, 3);
    // The reset emptied the list, so the wall has to be fetched again.
    wall = dynamic_cast<HVGBarrierPoint*>(list.GetWorkingList().First());
    EXPECT_EQ(wall->rightImpedance.flowResistivity, 102000.0f) << "the orientation bit swaps the sides";
    EXPECT_EQ(wall->leftImpedance.flowResistivity, 20000000.0f);
}

// Barrier type 1 gives a berm point, and type 5 gives none through AddBarrier.
// AddReflectingBarrier still accepts the same barrier and makes a point of its own kind.
TEST_F(BarrierCrossings, BermsOtherTypesAndTheReflectingBarrier) {
    barrier.barrierType = 1;
    barrier.topWidth.value = 10.0f;
    barrier.rise = 1.0f;
    barrier.run = 3.0f;
    list.AddBarrier(crossing, 100.0f, 1);
    auto* berm = dynamic_cast<HVGBermBarrierPoint*>(list.GetWorkingList().First());
    ASSERT_NE(berm, nullptr);
    EXPECT_FLOAT_EQ(berm->TopWidth(), 10.0f * 0.305f);
    // The run belongs to a slope ratio, so unlike the top width it is not scaled by 0.305.
    EXPECT_EQ(berm->SideSlopeRun(), 3.0f);
    list.Reset();
    barrier.barrierType = 5;
    list.AddBarrier(crossing, 100.0f, 1);
    EXPECT_EQ(list.GetWorkingList().Count(), 0u);
    list.AddReflectingBarrier(crossing, 100.0f, 2);
    ASSERT_NE(list.GetReflectingBarrierPoint(), nullptr);
    EXPECT_EQ(list.GetReflectingBarrierPoint()->Kind(), ReflectiveBarrierPointKind);
    EXPECT_EQ(list.GetReflectingBarrierPoint()->IntersectionIndex(), 2);
    EXPECT_EQ(list.GetWorkingList().Count(), 1u);
}

// Buildings that fill 20 percent of the row leave 1 - 0.2 = 0.8 of it open. A crossing with
// another kind of object adds nothing, so the count stays at 1.
TEST(BuildingCrossing, GapFractionFromThePercentage) {
    FBuilding building;
    building.buildingPercentage = 20;
    FakeLegCrossing crossing;
    crossing.object = &building;
    crossing.fromBase = 0.5f;
    crossing.ztop = 30.0f;
    HSimpleGroundPointList list;
    list.AddBuilding(crossing, 100.0f);
    auto* point = dynamic_cast<HVGBuildingPoint*>(list.GetWorkingList().First());
    ASSERT_NE(point, nullptr);
    EXPECT_FLOAT_EQ(point->GapFraction(), 0.8f);
    EXPECT_EQ(point->top, HPoint(50.0f, 30.0f * 0.305f));
    EXPECT_EQ(point->CanBeIgnored(), 1);
    FReceiver receiver;
    crossing.object = &receiver;
    list.AddBuilding(crossing, 100.0f);
    EXPECT_EQ(list.GetWorkingList().Count(), 1u);
}

} // namespace
