#include "ACOUSTIC/HGroundPointList.h"
#include "ACOUSTIC/AcousticModel.h"
#include "FakeLegCrossing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace {

HVGGroundPoint* Ground(float x, float y, float sigma = 300.0f, int16 ignore = 2, int16 structure = 0,
                       int16 road = 0) {
    return new HVGGroundPoint(HPoint(x, y), sigma, ignore, structure, road);
}

std::vector<HPoint> Positions(const HSortedPointList& list) {
    std::vector<HPoint> out;
    for (const HVGPoint* p : list)
        out.emplace_back(p->x, p->y);
    return out;
}

HVGBermBarrierPoint* Berm(float x, float topWidth, HLegCrossing* crossing) {
    const HVGBarrierPoint barrier(HVGGroundPoint(HPoint(x, 0), 300.0f, 1, 0, 0), HPoint(x, 0), 0.0f, 0.0f, 0,
                                  0, HBarrierSurfaceImpedance(), HBarrierSurfaceImpedance(), crossing, 1);
    return new HVGBermBarrierPoint(barrier, topWidth, 1.0f, 2.0f);
}

TEST(HSortedPointList, OrderAndEqualPoints) {
    HSimpleGroundPointList list;
    HVGGroundPoint* a = Ground(5, 0);
    HVGGroundPoint* b = Ground(5, 0);
    list.InsertPoint(Ground(9, 0));
    list.InsertPoint(a);
    list.InsertPoint(Ground(1, 0));
    list.InsertPoint(b);
    EXPECT_EQ(Positions(list.GetWorkingList()), (std::vector<HPoint>{{1, 0}, {5, 0}, {5, 0}, {9, 0}}));
    EXPECT_EQ(list.IndexOf(b), 1) << "the later of two equal points comes first";
    EXPECT_EQ(list.IndexOf(a), 2);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
    EXPECT_EQ(list.Reset(), 0);
    EXPECT_EQ(list.GetWorkingList().Count(), 0u);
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
    list.GetWorkingList().Detach(dropped, false);
    list.InsertPoint(Ground(15, 2));
    list.RestoreFromMaster();
    EXPECT_EQ(Positions(list.GetWorkingList()), (std::vector<HPoint>{{0, 0}, {10, 1}, {20, 0}}));
    EXPECT_EQ(list.MarkBuilt(), 1);
    // The point that only the working list held is freed by the restore (checked by the sanitizer).
}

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

TEST(HGroundPointList, StructureSupports) {
    HSimpleGroundPointList list;
    list.InsertPoint(Ground(0, 5));
    list.InsertPoint(Ground(10, 5, 300, 2, 1));
    list.InsertPoint(Ground(20, 6, 300, 2, 1));
    list.InsertPoint(Ground(30, 5));
    EXPECT_EQ(list.AddStructureSupports(), 1);
    const std::vector<HVGPoint*> s = list.GetWorkingList().Snapshot();
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(HPoint(s[1]->x, s[1]->y), HPoint(10 - 2e-05f, 5 - 20.0f));
    EXPECT_EQ(s[1]->OnStructure(), 2);
    EXPECT_EQ(s[1]->CanBeIgnored(), 1);
    EXPECT_EQ(static_cast<HVGGroundPoint*>(s[1])->FlowResistivity(), 1.0f) << "no flow resistivity";
    EXPECT_EQ(HPoint(s[4]->x, s[4]->y), HPoint(20 + 2e-05f, 6 - 20.0f));

    HSimpleGroundPointList bad;
    bad.InsertPoint(Ground(10, 5, 300, 2, 1));
    bad.InsertPoint(Ground(20, 5, 300, 2, 3));
    bad.InsertPoint(Ground(30, 5));
    EXPECT_EQ(bad.AddStructureSupports(), 0);
}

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
    EXPECT_EQ(s[1]->CanBeIgnored(), 2);
    EXPECT_EQ(s[1]->OnStructure(), 0);
    EXPECT_EQ(static_cast<HVGGroundPoint*>(s[1])->FlowResistivity(), 40.0f);
    EXPECT_TRUE(list.GetMasterList().Holds(wall));
    list.RestoreFromMaster();
    EXPECT_EQ(list.IndexOf(wall), 1);
    EXPECT_EQ(list.ReplaceByGroundPoint(wall, 1), 1);
    EXPECT_FALSE(list.GetMasterList().Holds(wall));
    EXPECT_EQ(list.GetWorkingList().Snapshot()[1]->IsZeroBarrierGP(), 0);
}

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
    list.InsertPoint(Ground(2, 5));
    list.InsertPoint(Ground(3, 0));
    list.InsertPoint(Ground(4, 0, 300, 1));
    list.SaveToMaster();
    list.DeletePoints(PointMergeDistance, PointMergeHeight, -1, -1);
    EXPECT_EQ(list.GetWorkingList().Count(), 5u);
}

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
    EXPECT_EQ(static_cast<HVGGroundPoint*>(s[4])->FlowResistivity(), 300.0f);
    EXPECT_EQ(list.RestoreFlowResistivities(), 1);
    EXPECT_EQ(static_cast<HVGGroundPoint*>(s[2])->FlowResistivity(), 1000.0f);
    // Starting at index 2 three points are not enough.
    EXPECT_EQ(list.AverageFlowResistivities(2, -1, 0), 0);
    EXPECT_EQ(list.AverageFlowResistivities(3, 3, 0), 0);
}

class Berms : public ::testing::Test {
protected:
    void SetUp() override {
        crossing.ztop = 3.0f / 0.305f;
        crossing.angle = 1.5707963f;
    }
    FakeLegCrossing crossing;
    HSimpleGroundPointList list;
};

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
    berm->SetPerturbable(1);
    crossing.ztop = 4.0f / 0.305f;
    EXPECT_EQ(list.ReprocessBerms(), 1);
    EXPECT_NEAR(list.GetWorkingList().Snapshot()[3]->y, 4.0f, 1e-4);
    EXPECT_NEAR(list.GetWorkingList().Snapshot()[2]->x, 20.0f - 1.0f - 8.0f, 1e-4);
}

TEST_F(Berms, NarrowTopKeepsOnlyItsFirstCorner) {
    list.InsertPoint(Ground(0, 0, 300, 1));
    list.InsertPoint(Berm(20, 0.05f, &crossing));
    list.InsertPoint(Ground(40, 0, 300, 1));
    list.SaveToMaster();
    list.ProcessBerms();
    EXPECT_EQ(list.GetWorkingList().Count(), 5u);
}

TEST_F(Berms, KeptPointInTheFootprintOrNoGroundIsAnError) {
    std::ostringstream trace;
    AcousticTrace = &trace;
    list.InsertPoint(Ground(0, 0, 300, 1));
    list.InsertPoint(Ground(16, 0, 300, 1));
    list.InsertPoint(Berm(20, 2.0f, &crossing));
    list.InsertPoint(Ground(40, 0, 300, 1));
    list.SaveToMaster();
    list.ProcessBerms();
    EXPECT_EQ(list.GetStatus(), GroundPointListError);
    EXPECT_EQ(list.MarkBuilt(), GroundPointListError);
    EXPECT_EQ(list.RemoveRoadInteriors(), 0);
    EXPECT_EQ(list.AddStructureSupports(), 0);
    EXPECT_EQ(list.ProcessBerms(), 0);
    EXPECT_NE(trace.str().find("Error Point Ground point at (16,0)"), std::string::npos);

    HSimpleGroundPointList alone;
    alone.InsertPoint(Berm(20, 2.0f, &crossing));
    alone.InsertPoint(Ground(40, 0, 300, 1));
    alone.SaveToMaster();
    alone.ProcessBerms();
    AcousticTrace = nullptr;
    EXPECT_EQ(alone.GetStatus(), GroundPointListError);
    EXPECT_NE(trace.str().find("No Left Berm intersection found!"), std::string::npos);
}

TEST(HGroundPointList, ReceiverAndTerrainCrossings) {
    HSimpleGroundPointList list;
    FakeLegCrossing receiver;
    receiver.fromBase = 1.0f;
    receiver.zground = 10.0f;
    receiver.ztop = 15.0f;
    list.AddReceiver(receiver, 100.0f);
    ASSERT_NE(list.GetReceiverPoint(), nullptr);
    EXPECT_EQ(list.GetReceiverPoint()->ReceiverPoint(), HPoint(100.0f, 15.0f * 0.305f));
    EXPECT_EQ(list.GetReceiverPoint()->y, 10.0f * 0.305f);
    EXPECT_EQ(list.GetReceiverPoint()->FlowResistivity(), ModelFlowResistivity);
    FakeLegCrossing terrain;
    terrain.fromBase = 0.25f;
    list.AddTerrainPoint(terrain, 100.0f);
    terrain.fromBase = 1.5f;
    list.AddTerrainPoint(terrain, 100.0f);
    terrain.fromBase = -0.1f;
    list.AddTerrainPoint(terrain, 100.0f);
    EXPECT_EQ(list.GetWorkingList().Count(), 2u);
    std::ostringstream trace;
    AcousticTrace = &trace;
    list.SaveToMaster();
    list.Print();
    AcousticTrace = nullptr;
    EXPECT_EQ(trace.str().rfind("<<<Working List>>>\nGround point at (25,0)", 0), 0u);
    EXPECT_NE(trace.str().find("<<<Master List>>>\nGround point at (25,0)"), std::string::npos);
}

} // namespace
