/*
 * Drives the bridge between the geometry code and an acoustics model, using its built-in test
 * model. Callers first pass two legs with UseLegs and then ask for attenuations or for perturbable
 * barriers, and these later calls work on the legs passed last. The fixture builds such legs as
 * packages of barrier crossings with chosen heights and flags. The tests cover the attenuation
 * rule, the trace text, the selection of two barriers, and the behaviour with no model at all.
 */
#include "GeomFixture.h"

#include "CALCSND/geometry/ListUtil.h"
#include "CALCSND/geometry/VEPAcousticTriangle.h"

#include <sstream>

class BridgeTest : public GeomFixture {
protected:
    // A first leg crossing the given barriers in order, with their heights above the ground.
    FIntersectPackage* Leg(const std::vector<std::pair<FBarrier*, float>>& barriers, int16 flags = 0) {
        auto* package = new FIntersectPackage();
        // The crossings get rising fromBase values, 0.1, 0.2 and so on, so their order in the list
        // is also their order along the leg.
        float from = 0.1f;
        for (auto [barrier, height] : barriers) {
            auto* wall = new FSegment(barrier, PointOf(barrier, 0), PointOf(barrier, 1));
            EXPECT_EQ(AddSegment(&db, &keep, wall), PtOK);
            wall->Release();
            EXPECT_EQ(AddIntersect(&db, &package->crossings, wall, from, 0.5f, nullptr), PtOK);
            // AddIntersect gets no crossing segment here and leaves the flags at 0. Heights and
            // flags are therefore set afterwards on the entry just appended.
            FIntersect* c = package->crossings.At(package->crossings.Count() - 1);
            c->Zground = 2.0f;
            c->Ztop = 2.0f + height;
            c->flags = flags;
            from += 0.1f;
        }
        packages.push_back(package);
        return package;
    }
    // The order matters: packages go first because their crossings refer to the walls in keep, and
    // both must be gone before the base fixture is torn down.
    void TearDown() override {
        for (FIntersectPackage* p : packages)
            p->Release();
        packages.clear();
        keep.Clear();
        GeomFixture::TearDown();
    }
    FSegmentIndirectLSet keep{&db};
    std::vector<FIntersectPackage*> packages;
    float out[kAttenuationCount] = {};
};

TEST_F(BridgeTest, TestModelAttenuatesByTheFirstBarrierHeight) {
    FRoadway* road = Roadway({{0, 0}, {100, 0}});
    FBarrier* low = Barrier({{0, 50}, {100, 50}});
    FBarrier* high = Barrier({{0, 60}, {100, 60}});
    std::ostringstream trace;
    // No model is passed, and the last argument of 1 asks for the test model, so dummy is set
    // while model stays null.
    VEPAcousticTriangle bridge(nullptr, &trace, 1);
    ASSERT_NE(bridge.dummy, nullptr);
    EXPECT_EQ(bridge.model, nullptr);

    // A leg that crosses only a roadway has no barrier to attenuate the sound, so the factors are
    // 1.
    FIntersectPackage* none = new FIntersectPackage();
    packages.push_back(none);
    auto* roadSegment = new FSegment(road, PointOf(road, 0), PointOf(road, 1));
    ASSERT_EQ(AddSegment(&db, &keep, roadSegment), PtOK);
    roadSegment->Release();
    ASSERT_EQ(AddIntersect(&db, &none->crossings, roadSegment, 0.0f, 0.5f, nullptr), PtOK);
    ASSERT_EQ(bridge.UseLegs(none, none), 0);
    ASSERT_EQ(bridge.CalcAttenuations(out), 0);
    for (float v : out)
        ASSERT_EQ(v, 1.0f);

    FIntersectPackage* fiveHigh = Leg({{low, 5.0f}, {high, 12.0f}});
    // The expected factor fits 1 - height / 20: the first barrier is 5 high, which gives 0.75. The
    // second, 12 high, would give 0.4 and must not count.
    ASSERT_EQ(bridge.UseLegs(fiveHigh, none, 0.3f, 1, 1), 0);
    ASSERT_EQ(bridge.CalcAttenuations(out), 0);
    for (float v : out)
        ASSERT_EQ(v, 0.75f);

    bridge.UseLegs(Leg({{high, 25.0f}}), none);
    bridge.CalcAttenuations(out);
    // The rule has no lower limit: 1 - 25 / 20 = -0.25.
    EXPECT_EQ(out[0], -0.25f);
    EXPECT_EQ(out[71], -0.25f);
    // The height line is written only when a barrier was found, so the first calculation leaves
    // just its call name.
    EXPECT_EQ(trace.str(),
              "VEPAcousticTriangle constructed\nUseLegs()\nCalcAttenuations()\nUseLegs()\n"
              "CalcAttenuations()\n - height = 5  fraction-> 0.75\nUseLegs()\nCalcAttenuations()\n"
              " - height = 25  fraction-> -0.25\n");
    EXPECT_EQ(bridge.SetAllPerturbableBarriers(), 0);
    EXPECT_EQ(bridge.CheckStatus(), 0);
}

TEST_F(BridgeTest, SelectsTheFirstTwoPerturbableBarriers) {
    FBarrier* a = Barrier({{0, 50}, {100, 50}});
    FBarrier* b = Barrier({{0, 60}, {100, 60}});
    FBarrier* c = Barrier({{0, 70}, {100, 70}});
    VEPAcousticTriangle bridge(nullptr, nullptr, 1);
    FIntersectPackage* leg = Leg({{a, 4.0f}, {b, 6.0f}, {c, 8.0f}}, kIntersectPerturbable);
    // The same package serves as both legs, yet each barrier takes one slot only: a and b fill the
    // two slots and c is left over.
    bridge.UseLegs(leg, leg);
    FBarrierPoint** slots = bridge.SelectPerturbableBarriers();
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(slots[0], PointOf(a, 0));
    EXPECT_EQ(slots[1], PointOf(b, 0));
    EXPECT_EQ(bridge.SetSelectedPerturbableBarriers(), 0);
    // The height of a is 2 + 4 = 6, the ground plus the barrier.
    EXPECT_EQ(leg->crossings.At(0)->Ztop, 6.0f); // selected: keeps its height

    FIntersectPackage* plain = Leg({{a, 4.0f}});
    bridge.UseLegs(plain, plain);
    // A new selection empties the slots first. Without that, a and b would still be there from the
    // previous leg.
    slots = bridge.SelectPerturbableBarriers();
    EXPECT_EQ(slots[0], nullptr);
    EXPECT_EQ(slots[1], nullptr);

    // A perturbable barrier that is not selected is evaluated as removed.
    FIntersectPackage* other = Leg({{c, 8.0f}}, kIntersectPerturbable);
    bridge.UseLegs(leg, leg);
    bridge.SelectPerturbableBarriers();
    // The selection outlives the change of legs: a and b stay selected while the new leg crosses
    // only c. The top of c then drops from 10 to its ground height of 2.
    bridge.UseLegs(other, other);
    bridge.SetSelectedPerturbableBarriers();
    EXPECT_EQ(other->crossings.At(0)->Ztop, other->crossings.At(0)->Zground);
}

TEST(Bridge, WithoutAModelEveryForwardGivesZero) {
    // A last argument of 0 asks for no test model either, so the calls have nothing to forward to.
    // They return 0 or null, even for null legs.
    VEPAcousticTriangle bridge(nullptr, nullptr, 0);
    float out[kAttenuationCount] = {};
    EXPECT_EQ(bridge.UseLegs(nullptr, nullptr), 0);
    EXPECT_EQ(bridge.CalcAttenuations(out), 0);
    EXPECT_EQ(bridge.SelectPerturbableBarriers(), nullptr);
    EXPECT_EQ(bridge.SetSelectedPerturbableBarriers(), 0);
    EXPECT_STREQ(GetAcousticsVersion(), "2.4");
}
