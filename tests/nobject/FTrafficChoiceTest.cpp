/*
 * Checks that traffic choices and emissions start from known defaults and that copying them,
 * directly or along with a roadway, makes records of their own. Sources are stored with Keep,
 * loaded again by id and then copied, so a copy starts from what the database holds. When a
 * referenced choice can no longer be loaded, the failure shows up as a recorded message box and
 * the copy keeps its defaults.
 */
#include "RunFixture.h"

#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"

#include <string>

namespace {
class Traffic : public RunFixture {};
} // namespace

TEST(TrafficRecords, Defaults) {
    FTrafficChoice choice;
    EXPECT_EQ(choice.name.str(), "traffic");
    EXPECT_EQ(choice.assigned, 0);
    EXPECT_EQ(choice.vehicles.Count(), 0);
    FVehicleFlowStruct flow;
    EXPECT_EQ(flow.vehicleType, kNoVehicleType);
    EXPECT_EQ(flow.volume, 0);
    FEmission emission;
    EXPECT_EQ(emission.name.str(), "emission");
    FEmissionElementStruct element;
    EXPECT_EQ(element.vehicleType, 5);
    EXPECT_EQ(element.similarType, 0);
    EXPECT_TRUE(element.IsDefined());
    element.similarType = 9;
    EXPECT_FALSE(element.IsDefined()) << "similar type 9 leaves the user type undefined";
    // Vehicle type 4 with similar type 4 counts as undefined too, whereas the default pair of 5
    // and 0 is defined.
    element.similarType = 4;
    element.vehicleType = 4;
    EXPECT_FALSE(element.IsDefined());
    FUserDefinedVehicleStruct user;
    EXPECT_EQ(user.vehicleType, 5);
    PtString name;
    choice.ReportName(&name);
    EXPECT_EQ(name.str(), "traffic");
}

TEST_F(Traffic, ADuplicatedRoadwayHasATrafficChoiceOfItsOwn) {
    FPreferences* p = Preferences();
    FRoadway* road = p->NewRoadway();
    road->speedConstraint.value = 35;
    PtObjectId rid = Keep(road);
    road = Load<FRoadway>(rid);
    auto* copy = dynamic_cast<FRoadway*>(road->Duplicate(p));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name.str(), "Roadway2");
    EXPECT_EQ(copy->speedConstraint.value, 35.0f);
    // Stops the test if there is no target, since the checks below load it and use it.
    ASSERT_TRUE(copy->trafficChoice.HasTarget());
    EXPECT_FALSE(copy->trafficChoice.SameTarget(road->trafficChoice));
    FTrafficChoice* own = nullptr;
    ASSERT_EQ(copy->trafficChoice.LoadTarget(own), PtOK);
    EXPECT_TRUE(own->IsStored());
    EXPECT_EQ(own->vehicles.Count(), 5);
    EXPECT_EQ(own->assigned, 1);
    // Balances the LoadTarget above before the roadway holding the reference goes away.
    copy->trafficChoice.UnloadTarget();
    copy->Release();
    road->Release();
}

TEST_F(Traffic, ACopyOfAGoneChoiceIsReportedAndLeftDefault) {
    auto* choice = new FTrafficChoice();
    choice->hourlyVolume = 50;
    PtObjectId oid = Keep(choice);
    FTrafficChoiceOnDemand ref;
    choice = Load<FTrafficChoice>(oid);
    ref.SetTarget(choice);
    // The reference must be set before the deletion, so that it still has a target but one that
    // cannot be loaded.
    ASSERT_EQ(choice->Delete(), PtOK);
    choice->Release();
    FTrafficChoice copy(ref);
    // Stays at the default 0 instead of the 50 of the deleted choice.
    EXPECT_EQ(copy.hourlyVolume, 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find("(-2017) at line 113 of TRAFIC"), std::string::npos);
    boxes.ClearRecord();
    // The braces matter: with parentheses this line would declare a function instead of an object.
    FTrafficChoice none{FTrafficChoiceOnDemand()};
    EXPECT_EQ(boxes.Count(), 0u) << "no target: a default choice without a message";
}

TEST_F(Traffic, EmissionCopyMakesNewElements) {
    auto* emission = new FEmission();
    // Ascending types let a position stand for a type: position 3, counted from 0, holds 5 + 3 =
    // 8.
    for (int16 t = 5; t <= 8; ++t) {
        auto* e = new FEmissionElementStruct();
        e->vehicleType = t;
        e->similarType = 9;
        emission->elements.Append(e);
        // The set keeps its own reference, so the one from new is given up here.
        e->Release();
    }
    PtObjectId oid = Keep(emission);
    emission = Load<FEmission>(oid);
    FPreferences* p = Preferences();
    FEmission* copy = p->NewEmission(emission);
    EXPECT_EQ(copy->elements.Count(), 4);
    FEmissionElementStruct* a = nullptr;
    FEmissionElementStruct* b = nullptr;
    ASSERT_EQ(copy->elements.Get(a, 3, PtFromStart), PtOK);
    ASSERT_EQ(emission->elements.Get(b, 3, PtFromStart), PtOK);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->vehicleType, 8);
    EXPECT_EQ(a->similarType, 9);
    EXPECT_TRUE(a->IsStored());
    copy->elements.PutBack(a);
    emission->elements.PutBack(b);
    copy->Release();
    emission->Release();
}
