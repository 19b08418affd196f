/*
 * Exercises the preferences object as a factory: its default values and contour level check first,
 * then the objects, points and traffic records it makes. Names and numbers come from counters held
 * in the preferences, so the numbers a test expects follow from the order of its calls. What the
 * New calls hand out is released by the test itself. Traffic hangs on a roadway or road point
 * through an on-demand reference, which has to be loaded before use and unloaded afterwards.
 */
#include "RunFixture.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/FTreeZone.h"

#include <string>
#include <vector>

namespace {
std::string S(const PtString& s) {
    return s.str();
}

// Collects the types in set order by moving the set's own cursor, so a walk already under way on
// the same set would lose its place. Every record fetched with Get goes back through PutBack.
std::vector<int16> VehicleTypes(FTrafficChoice* choice) {
    std::vector<int16> types;
    for (int16 c = choice->vehicles.Seek(0, PtFromStart); c == PtOK;
         c = choice->vehicles.Seek(1, PtFromCurrent)) {
        FVehicleFlowStruct* flow = nullptr;
        // Offset 0 from the current position, because Seek has already moved the cursor; any other
        // offset would skip records.
        EXPECT_EQ(choice->vehicles.Get(flow, 0, PtFromCurrent), PtOK);
        types.push_back(flow->vehicleType);
        choice->vehicles.PutBack(flow);
    }
    return types;
}

// Leaves the target loaded: the caller must call UnloadTarget on the same reference when it is
// done. A failed load is only recorded as a test failure, so callers that go on to use the pointer
// have to expect null.
FTrafficChoice* TrafficOf(FTrafficChoiceOnDemand& ref) {
    FTrafficChoice* choice = nullptr;
    EXPECT_EQ(ref.LoadTarget(choice), PtOK);
    return choice;
}

class Factory : public RunFixture {};
} // namespace

TEST(Preferences, DefaultsAndContourLevels) {
    FPreferences p;
    // Exact comparison works here because both sides are the same decimal rounded to float.
    EXPECT_EQ(p.subsourceHeight.value, 11.48f);
    EXPECT_EQ(p.distanceLimit.value, 492.13f);
    EXPECT_EQ(p.unitSystem, 1);
    EXPECT_EQ(p.relativeHumidity, 50);
    EXPECT_EQ(p.temperature.value, 68);
    EXPECT_EQ(p.groundTypeDefault, 4);
    EXPECT_EQ(p.popupHelp, 1);
    EXPECT_EQ(p.fitToPage, 1);
    EXPECT_EQ(p.printScale.value, 100.0f);
    EXPECT_EQ(p.paperUnitFactor, 1.0f);
    EXPECT_EQ(p.resultsState, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Both registrations start as 4 by 4 identity matrices.
            EXPECT_EQ(p.planRegistration[r][c], r == c ? 1.0 : 0.0);
            EXPECT_EQ(p.dxfRegistration[r][c], r == c ? 1.0 : 0.0);
        }
    EXPECT_EQ(p.CheckContourLevels(), 1);

    // Each row sets both level definitions, so a refusal can be traced to the one bad value in it
    // and no row depends on the one before. The two ranges differ: a low of -1 is refused for
    // sound levels, while level differences may go down to -999.8.
    struct Case {
        FContourLevelDef sound, difference;
        int16 ok;
    } cases[] = {
        {{0, 150, 5}, {-30, 30, 1}, 1},
        {{50, 10, 5}, {-30, 30, 1}, 1},    // low above high is accepted
        {{0, 150, -1}, {-30, 30, 1}, 0},   // negative step
        {{0, 999.9f, 5}, {-30, 30, 1}, 0}, // 999.90002 is above the double 999.9
        {{0, 999.8f, 5}, {-999.8f, 999.8f, 1}, 1},
        {{-1, 150, 5}, {-30, 30, 1}, 0},
        {{0, 150, 5}, {-1000, 30, 1}, 0},
        {{0, 150, 0}, {-30, 30, 1}, 0}, // a step of 0 would never end the levels
        {{0, 150, 5}, {-30, 30, 0}, 0},
    };
    for (const auto& c : cases) {
        p.soundLevelContours = c.sound;
        p.levelDifferenceContours = c.difference;
        EXPECT_EQ(p.CheckContourLevels(), c.ok) << c.sound.low << " " << c.sound.high << " " << c.sound.step;
    }
    // The last row left a difference step of 0, which the check refuses, so passing now shows that
    // the reset replaced it.
    p.ResetContourLevels();
    EXPECT_EQ(p.CheckContourLevels(), 1);
    EXPECT_EQ(p.soundLevelContours.high, 150.0f);
    EXPECT_EQ(p.levelDifferenceContours.low, -30.0f);
}

TEST_F(Factory, NamesAndCountersOfANewRun) {
    FPreferences* p = Preferences();
    FReceiver* r1 = p->NewReceiver();
    FReceiver* r2 = p->NewReceiver();
    EXPECT_EQ(S(r1->name), "Receiver1");
    EXPECT_EQ(r1->sequenceNumber, 1);
    EXPECT_EQ(S(r2->name), "Receiver2");
    EXPECT_EQ(r2->sequenceNumber, 2);
    EXPECT_EQ(r1->DatabaseOf(), nullptr) << "new objects are not assigned";
    // Without a template the point takes the next number from the preferences' receiver point
    // counter, not from a count kept in the receiver.
    FPoint* point = r1->CreatePoint(p, nullptr);
    EXPECT_EQ(point->pointNumber, 1);
    EXPECT_EQ(p->receiverPointCounter, 1);
    point->Release();

    // A braced list is evaluated from left to right, so the first NewBarrier call gets number 1
    // and the last one number 2. Reordering the entries changes the expected names.
    struct {
        PtObject* object;
        const char* name;
    } made[] = {{p->NewBarrier(), "Barrier1"},        {p->NewTreeZone(), "Tree Zone1"},
                {p->NewGroundZone(), "Ground Zone1"}, {p->NewTerrainLine(), "Terrain Line1"},
                {p->NewBuilding(), "Building1"},      {p->NewContourZone(), "Contour Zone1"},
                {p->NewTrafficChoice(), "traffic1"},  {p->NewBarrier(), "Barrier2"}};
    for (auto& m : made) {
        PtString name;
        // ReportName gives the name through the common base, so one loop can check all the
        // classes.
        m.object->ReportName(&name);
        EXPECT_EQ(S(name), m.name);
        m.object->Release();
    }
    r1->Release();
    r2->Release();

    // The counters were stored with every change.
    PtObjectId pid = p->ObjectId();
    // The id is taken beforehand because it is the only way back to the object after reopening.
    // The test does not store p itself.
    Reopen();
    auto* again = Load<FPreferences>(pid);
    // Two receivers, two barriers, one traffic choice and one receiver point were made above, and
    // releasing them does not lower a counter.
    EXPECT_EQ(again->receiverCounter, 2);
    EXPECT_EQ(again->barrierCounter, 2);
    EXPECT_EQ(again->trafficChoiceCounter, 1);
    EXPECT_EQ(again->receiverPointCounter, 1);
    again->Release();
}

TEST_F(Factory, DefaultRoadwayGetsItsOwnTrafficWithTheFiveStandardTypes) {
    FPreferences* p = Preferences();
    FRoadway* road = p->NewRoadway();
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(S(road->name), "Roadway1");
    // Making a roadway also uses up a traffic number, which a later NewTrafficChoice will not get
    // again.
    EXPECT_EQ(p->trafficChoiceCounter, 1);
    FTrafficChoice* traffic = TrafficOf(road->trafficChoice);
    ASSERT_NE(traffic, nullptr);
    EXPECT_EQ(traffic->assigned, 1);
    // The traffic is already in the database although the test has not stored the roadway.
    EXPECT_TRUE(traffic->IsStored());
    EXPECT_EQ(S(traffic->name), "traffic1");
    EXPECT_EQ(VehicleTypes(traffic), (std::vector<int16>{0, 1, 2, 3, 4}));
    road->trafficChoice.UnloadTarget();
    road->Release();
}

TEST_F(Factory, SourceAndTemplateCopies) {
    FPreferences* p = Preferences();
    auto* model = new FReceiver();
    model->heightAboveGround.value = 10.0f;
    model->name = "the model";
    PtObjectId modelId = Keep(model);
    // The template is set from the object loaded by id, so the reference points to a stored
    // receiver.
    model = Load<FReceiver>(modelId);
    p->receiverTemplate.SetTarget(model);
    FReceiver* fromTemplate = p->NewReceiver();
    // The height comes from the template, but the name is built from the default name and the
    // counter.
    EXPECT_EQ(fromTemplate->heightAboveGround.value, 10.0f);
    EXPECT_EQ(S(fromTemplate->name), "Receiver1");

    auto* b = p->NewBarrier();
    b->wallCost.value = 10;
    b->bermCost.value = 20;
    b->additionalCost.value = 30;
    b->maxHeight.value = 12;
    // Duplicate copies the maximum height but clears the three costs: 10, 20 and 30 become 0 while
    // 12 stays.
    auto* dup = dynamic_cast<FBarrier*>(b->Duplicate(p));
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(S(dup->name), "Barrier2") << "named from the class's default name, not the source's";
    EXPECT_EQ(dup->wallCost.value, 0.0f);
    EXPECT_EQ(dup->bermCost.value, 0.0f);
    EXPECT_EQ(dup->additionalCost.value, 0.0f);
    EXPECT_EQ(dup->maxHeight.value, 12.0f);

    // Made with new rather than by the factory, so it takes no number and the copy below becomes
    // Ground Zone1.
    auto* zone = new FGroundZone();
    zone->groundType = 7;
    zone->flowResistivity = 10;
    FGroundZone* copied = p->NewGroundZone(zone);
    EXPECT_EQ(copied->groundType, 7);
    EXPECT_EQ(copied->flowResistivity, 10);
    EXPECT_EQ(S(copied->name), "Ground Zone1");

    for (PtObject* o :
         {static_cast<PtObject*>(fromTemplate), static_cast<PtObject*>(b), static_cast<PtObject*>(dup),
          static_cast<PtObject*>(zone), static_cast<PtObject*>(copied)})
        o->Release();
    model->Release();
}

TEST_F(Factory, PointsAreNumberedPerTypeAndNamed) {
    FPreferences* p = Preferences();
    auto* zone = p->NewGroundZone();
    auto* line = p->NewTerrainLine();
    FPoint* a = zone->CreatePoint(p, nullptr);
    FPoint* b = zone->CreatePoint(p, nullptr);
    FPoint* c = line->CreatePoint(p, nullptr);
    EXPECT_EQ(a->pointNumber, 1);
    EXPECT_EQ(b->pointNumber, 2);
    EXPECT_EQ(c->pointNumber, 1) << "each type has its own counter";
    PtString name;
    b->GetPointName(&name);
    EXPECT_EQ(S(name), "point2");

    // A template of the same zone keeps its name and gets the new number.
    AddPoint(zone, a, 1, 2, 3);
    FPoint* d = zone->CreatePoint(p, a);
    d->GetPointName(&name);
    // The new number is appended to the template's whole name: "point1" and number 3 give
    // "point13", not a thirteenth point.
    EXPECT_EQ(S(name), "point13");
    EXPECT_EQ(d->x.value, 1.0f);
    EXPECT_EQ(d->z.value, 3.0f);
    // A template of another object is no template.
    FPoint* e = line->CreatePoint(p, a);
    // The template lies in the zone, so the line ignores its x of 1 and starts from 0; the number
    // is the line's own second.
    EXPECT_EQ(e->x.value, 0.0f);
    e->GetPointName(&name);
    EXPECT_EQ(S(name), "point2");

    auto* contour = p->NewContourZone();
    FPoint* cp = contour->CreatePoint(p, nullptr);
    EXPECT_EQ(cp->pointNumber, 1);
    EXPECT_EQ(p->contourZonePointCounter, 1);
    cp->GetPointName(&name);
    // The string still held "point2" from the call before, so the empty result shows that a
    // contour point clears the name.
    EXPECT_EQ(S(name), "");
    // The first point is not in this list because AddPoint took over the test's reference to it.
    for (PtObject* o : {static_cast<PtObject*>(b), static_cast<PtObject*>(c), static_cast<PtObject*>(d),
                        static_cast<PtObject*>(e), static_cast<PtObject*>(cp), static_cast<PtObject*>(zone),
                        static_cast<PtObject*>(line), static_cast<PtObject*>(contour)})
        o->Release();
}

TEST_F(Factory, RoadPointsCopyTheirTemplateOrTheRoadwayDefaults) {
    FPreferences* p = Preferences();
    FRoadway* road = p->NewRoadway();
    road->defaultPavementType = 3;
    road->defaultOnStructure = 1;
    auto* first = dynamic_cast<FRoadPoint*>(road->CreatePoint(p, nullptr));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pavementType, 3);
    EXPECT_EQ(first->onStructure, 1);
    EXPECT_TRUE(first->trafficChoice.HasTarget());
    EXPECT_FALSE(first->trafficChoice.SameTarget(road->trafficChoice)) << "a copy of the roadway's traffic";
    // Now unlike the roadway defaults of 3 and 1, so the next point shows whether it copied its
    // template or the roadway.
    first->pavementType = 2;
    first->onStructure = 0;
    first->notes = "ramp";
    first->name = "point7";
    // AddPoint takes over one reference; this extra one covers the Release at the end of the test.
    first->Retain();
    AddPoint(road, first, 0, 0);

    auto* inserted = dynamic_cast<FRoadPoint*>(road->CreatePoint(p, first));
    EXPECT_EQ(inserted->pavementType, 2);
    EXPECT_EQ(inserted->onStructure, 0);
    EXPECT_EQ(S(inserted->notes), "");
    // Appending to the template's name would have given "point72".
    EXPECT_EQ(S(inserted->name), "point2") << "road point copies start again from \"point\"";
    FTrafficChoice* own = TrafficOf(inserted->trafficChoice);
    FTrafficChoice* template_ = TrafficOf(first->trafficChoice);
    EXPECT_NE(own, template_);
    EXPECT_EQ(own->assigned, 1);
    // Separate records with the same vehicle types: the traffic is copied in depth, not shared.
    EXPECT_EQ(VehicleTypes(own), VehicleTypes(template_));

    FRoadway* other = p->NewRoadway();
    auto* foreign = dynamic_cast<FRoadPoint*>(other->CreatePoint(p, first));
    EXPECT_EQ(foreign->pavementType, 0) << "a point of another roadway is no template";
    // TrafficOf left both targets loaded, so they are unloaded before the points that hold the
    // references are released.
    inserted->trafficChoice.UnloadTarget();
    first->trafficChoice.UnloadTarget();
    for (PtObject* o :
         {static_cast<PtObject*>(inserted), static_cast<PtObject*>(foreign), static_cast<PtObject*>(first),
          static_cast<PtObject*>(road), static_cast<PtObject*>(other)})
        o->Release();
}

TEST_F(Factory, TrafficCopyMakesNewStoredRecords) {
    FPreferences* p = Preferences();
    FTrafficChoice* source = p->NewTrafficChoice();
    source->hourlyVolume = 1000;
    source->name = "peak";
    PtObjectId sid = Keep(source);
    source = Load<FTrafficChoice>(sid);
    FTrafficChoice* copy = p->NewTrafficChoice(source);
    // The source took number 1 when it was made; renaming it "peak" affects neither the counter
    // nor the name of the copy.
    EXPECT_EQ(S(copy->name), "traffic2");
    EXPECT_EQ(copy->hourlyVolume, 1000);
    EXPECT_EQ(copy->vehicles.Count(), 5);
    // The source still has its five records, so they were copied and not moved.
    EXPECT_EQ(source->vehicles.Count(), 5);
    FVehicleFlowStruct* a = nullptr;
    FVehicleFlowStruct* b = nullptr;
    ASSERT_EQ(copy->vehicles.Get(a, 0, PtFromStart), PtOK);
    ASSERT_EQ(source->vehicles.Get(b, 0, PtFromStart), PtOK);
    // Both records are held at the same time, so different addresses do mean different objects.
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->IsStored());
    copy->vehicles.PutBack(a);
    source->vehicles.PutBack(b);
    copy->Release();
    source->Release();
}

TEST_F(Factory, AStoreFailureIsReportedAndTheObjectStillMade) {
    FPreferences loose; // in no database
    FReceiver* r = loose.NewReceiver();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(S(r->name), "Receiver1");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "DB Error");
    // The position is part of the expected text, so changing the number in that message breaks
    // this test.
    EXPECT_NE(boxes.Last().text.find("at line 246 of PREFER"), std::string::npos);
    r->Release();
    // A default roadway without a database gets no traffic: it is refused.
    EXPECT_EQ(loose.NewRoadway(), nullptr);
    EXPECT_NE(boxes.Last().text.find("of PREFER"), std::string::npos);
    boxes.ClearRecord();
}
