/*
 * Checks that run data objects are written in a fixed byte order and come back unchanged from a
 * closed and reopened run. The StoredOrder tests need no database: they persist an object into a
 * byte vector and compare it with a Layout built by hand. The RoundTrip tests make objects, hand
 * them to Keep for an identity, call Reopen and load them again by that identity. Whatever is
 * taken from a set or a point list is given back before its owner is released.
 */
#include "RunFixture.h"

#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/FDXFPolyline.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FImageRoadway.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/FTreeZone.h"
#include "NOBJECT/RunDataClasses.h"
#include "platform/objdb/PtArchive.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
// The expected payload, field by field.
class Layout {
public:
    // Appends the value's bytes exactly as they lie in memory, so the C++ type of each operand
    // decides the width: int16(1) adds two bytes, int32(1) four. That is why the expectations
    // below cast every integer.
    template <class T> Layout& operator<<(T v) {
        static_assert(std::is_arithmetic_v<T>);
        auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof v);
        return *this;
    }
    // A text is a 32-bit length followed by its characters without a terminator, so "R" takes five
    // bytes and an empty text four.
    Layout& Text(const std::string& s) {
        *this << std::uint32_t(s.size());
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // A set is a 32-bit count followed by the identities of its members, so an empty one is four
    // zero bytes. The members' own fields are not part of the owner's payload.
    Layout& Set(std::vector<PtObjectId> oids) {
        *this << std::uint32_t(oids.size());
        for (PtObjectId oid : oids)
            *this << oid;
        return *this;
    }
    std::vector<std::uint8_t> bytes;
};

// Runs only the object's persist with a writing archive. The object needs neither an identity nor
// a database, so this works on fresh and loaded objects alike.
std::vector<std::uint8_t> Payload(PtObject& object) {
    std::vector<std::uint8_t> out;
    PtArchive writer(out);
    object.persist(writer);
    return out;
}

std::string S(const PtString& s) {
    return s.str();
}
} // namespace

TEST(StoredOrder, ReceiverFieldsInOrder) {
    // Only five fields are set. The other numbers expected below, such as 4.92, 8, 66 and 10, are
    // what the constructor leaves, so a changed default fails this test just as a changed order
    // does.
    FReceiver r;
    r.name = "R";
    r.notes = "n";
    r.sequenceNumber = 7;
    r.adjustmentFactor = -5;
    Layout expected;
    expected << int16(1);
    expected.Text("R").Text("n");
    expected << int32(7) << 4.92f << int16(1) << int32(-5) << 8.0f << 0.0f << 66.0f << 10.0f;
    // Two empty sets and then a reference without a target, which is stored as identity 0.
    expected.Set({}).Set({});
    expected << PtObjectId(0);
    EXPECT_EQ(Payload(r), expected.bytes);
}

TEST(StoredOrder, RoadPointAndVehicleFlow) {
    FRoadPoint p;
    p.pointNumber = 3;
    p.x.value = 1;
    p.y.value = 2;
    p.z.value = 3;
    p.onStructure = 1;
    p.pavementType = 2;
    Layout expected;
    expected << int16(3) << 1.0f << 2.0f << 3.0f;
    // The name was not set above; a new road point is already called "point".
    expected.Text("point");
    expected << int16(1);
    expected.Text("");
    expected << int16(2) << PtObjectId(0) << int16(0);
    EXPECT_EQ(Payload(p), expected.bytes);

    FVehicleFlowStruct f;
    f.vehicleType = 2;
    f.volume = 100;
    f.volumeSpeed.value = 55;
    f.percent = 10;
    f.ldenEveningPercent = 4;
    Layout flow;
    // The fields are stored one after another without the padding a struct may have in memory: the
    // twelve values here add up to 34 bytes. The 4 in tenth place is ldenEveningPercent.
    flow << int16(2) << int32(100) << 55.0f << int16(10) << 0.0f << int16(0) << int16(0) << 0.0f << int16(0)
         << int16(4) << int16(0) << 0.0f;
    EXPECT_EQ(Payload(f), flow.bytes);
}

// Compares only the two ends of a long payload: 18 bytes at the front and 26 at the back. A field
// added in between does not fail this test, one added before or after them does.
TEST(StoredOrder, PreferencesBeginWithTheLineOfSightValues) {
    FPreferences prefs;
    std::vector<std::uint8_t> payload = Payload(prefs);
    Layout head;
    head << 11.48f << 492.13f << int16(0) << int16(1) << int16(50) << int16(68) << int16(4);
    // Must stop the test here, because the comparison below reads as many bytes from the payload
    // as head has.
    ASSERT_GE(payload.size(), head.bytes.size());
    EXPECT_TRUE(std::equal(head.bytes.begin(), head.bytes.end(), payload.begin()));
    Layout tail;
    tail << int16(0) << 0.0f << 150.0f << 5.0f << -30.0f << 30.0f << 1.0f;
    // Reverse iterators line up the last bytes of both vectors, so the length of the middle part
    // need not be known.
    EXPECT_TRUE(std::equal(tail.bytes.rbegin(), tail.bytes.rend(), payload.rbegin()))
        << "results state, then the two contour-level records";
}

class RoundTrip : public RunFixture {};

// Each class gets values that a new object does not have by itself, for example an impact
// criterion of 67 where a fresh receiver stores 66. A field left out of persist would come back
// with its default and be noticed.
TEST_F(RoundTrip, InputObjectsComeBackFieldByField) {
    auto* r = new FReceiver();
    r->name = "Receiver9";
    r->notes = "by the school";
    r->sequenceNumber = 9;
    r->heightAboveGround.value = 5.5f;
    r->dwellingUnits = 3;
    r->adjustmentFactor = 250;
    r->noiseReductionGoal = 7;
    r->existingLevel = 61.5f;
    r->impactCriterion = 67;
    r->substantialIncrease = 12;
    // AddPoint assigns and stores the receiver as well as the point and releases the point, so the
    // new FPoint needs no variable. The receiver itself stays held until Keep.
    AddPoint(r, new FPoint(), 10, 20, 30);
    PtObjectId rid = Keep(r);

    auto* road = new FRoadway();
    road->name = "Road";
    road->defaultPavementType = 3;
    road->defaultOnStructure = 1;
    road->speedConstraint.value = 45;
    road->controlDevice = 4;
    road->vehiclesAffected = 60;
    road->width.value = 24;
    // A roadway takes FRoadPoint and a barrier FBarrierPoint through the same AddPoint. The extra
    // fields have to be set before that call, which stores the point and gives up the hold on it.
    auto* rp = new FRoadPoint();
    rp->notes = "bridge";
    rp->pavementType = 2;
    rp->onStructure = 1;
    rp->profileElevation = 1;
    AddPoint(road, rp, 1, 2, 3);
    PtObjectId roadId = Keep(road);

    auto* b = new FBarrier();
    b->barrierType = 1;
    b->wallCost.value = 10;
    b->bermCost.value = 20;
    b->additionalCost.value = 30;
    b->topWidth.value = 4;
    b->run = 3;
    b->maxHeight.value = 15;
    auto* bp = new FBarrierPoint();
    bp->height.value = 10;
    bp->perturbationIncrement.value = 2;
    bp->perturbationsUp = 2;
    bp->perturbationsDown = 1;
    bp->nrcLeft = 0.3f;
    bp->nrcRight = 0.4f;
    bp->reflections = 1;
    AddPoint(b, bp, 5, 6, 7);
    PtObjectId bid = Keep(b);

    auto* g = new FGroundZone();
    g->groundType = 8;
    g->flowResistivity = 1234;
    PtObjectId gid = Keep(g);
    auto* c = new FContourZone();
    c->contourTolerance = 2;
    c->gridHeight.value = 6;
    PtObjectId cid = Keep(c);
    auto* dxf = new FDXFPolyline();
    dxf->closed = 1;
    dxf->maxPoints = 2;
    PtObjectId did = Keep(dxf);
    auto* bu = new FBuilding();
    bu->averageHeight.value = 25;
    bu->buildingPercentage = 40;
    PtObjectId buid = Keep(bu);
    auto* t = new FTreeZone();
    t->averageHeight.value = 33;
    PtObjectId tid = Keep(t);
    auto* e = new FElevationLine();
    e->notes = "ridge";
    PtObjectId eid = Keep(e);
    auto* image = new FImageRoadway();
    image->name = "Image";
    PtObjectId iid = Keep(image);

    // From here on the pointers made above must not be used, since Keep released them. Only the
    // identities carry over to the second half.
    Reopen();
    auto* r2 = Load<FReceiver>(rid);
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(S(r2->name), "Receiver9");
    EXPECT_EQ(S(r2->notes), "by the school");
    EXPECT_EQ(r2->sequenceNumber, 9);
    EXPECT_EQ(r2->heightAboveGround.value, 5.5f);
    EXPECT_EQ(r2->dwellingUnits, 3);
    EXPECT_EQ(r2->adjustmentFactor, 250);
    EXPECT_EQ(r2->noiseReductionGoal, 7.0f);
    EXPECT_EQ(r2->existingLevel, 61.5f);
    EXPECT_EQ(r2->impactCriterion, 67.0f);
    EXPECT_EQ(r2->substantialIncrease, 12.0f);
    // The same variable serves the receiver, the roadway and the barrier in turn; each hands its
    // point back with ReleasePoint before the next one fills it.
    FPoint* p = nullptr;
    ASSERT_EQ(r2->GetFirstPoint(p), PtOK);
    EXPECT_EQ(p->x.value, 10.0f);
    EXPECT_EQ(p->y.value, 20.0f);
    EXPECT_EQ(p->z.value, 30.0f);
    // The point goes back while its owner is still held; releasing the owner first would leave no
    // held object to give it back to.
    r2->ReleasePoint(p);
    r2->Release();

    auto* road2 = Load<FRoadway>(roadId);
    EXPECT_EQ(road2->defaultPavementType, 3);
    EXPECT_EQ(road2->defaultOnStructure, 1);
    EXPECT_EQ(road2->speedConstraint.value, 45.0f);
    EXPECT_EQ(road2->controlDevice, 4);
    EXPECT_EQ(road2->vehiclesAffected, 60);
    EXPECT_EQ(road2->width.value, 24.0f);
    ASSERT_EQ(road2->GetFirstPoint(p), PtOK);
    // The point list deals in FPoint, so the cast is what shows that the stored class was created
    // again and not just its base.
    auto* rp2 = dynamic_cast<FRoadPoint*>(p);
    ASSERT_NE(rp2, nullptr);
    EXPECT_EQ(S(rp2->notes), "bridge");
    EXPECT_EQ(rp2->pavementType, 2);
    EXPECT_EQ(rp2->onStructure, 1);
    EXPECT_EQ(rp2->profileElevation, 1);
    // Not set above: the default name went through the file like any other text.
    EXPECT_EQ(S(rp2->name), "point");
    road2->ReleasePoint(p);
    road2->Release();

    auto* b2 = Load<FBarrier>(bid);
    EXPECT_EQ(b2->barrierType, 1);
    EXPECT_EQ(b2->wallCost.value, 10.0f);
    EXPECT_EQ(b2->bermCost.value, 20.0f);
    EXPECT_EQ(b2->additionalCost.value, 30.0f);
    EXPECT_EQ(b2->topWidth.value, 4.0f);
    EXPECT_EQ(b2->run, 3.0f);
    EXPECT_EQ(b2->maxHeight.value, 15.0f);
    ASSERT_EQ(b2->GetFirstPoint(p), PtOK);
    auto* bp2 = dynamic_cast<FBarrierPoint*>(p);
    ASSERT_NE(bp2, nullptr);
    EXPECT_EQ(bp2->height.value, 10.0f);
    EXPECT_EQ(bp2->perturbationIncrement.value, 2.0f);
    EXPECT_EQ(bp2->perturbationsUp, 2);
    EXPECT_EQ(bp2->perturbationsDown, 1);
    // Exact comparison is right even for 0.3f, which has no exact binary form, because the four
    // bytes are stored as they are and never turned into text.
    EXPECT_EQ(bp2->nrcLeft, 0.3f);
    EXPECT_EQ(bp2->nrcRight, 0.4f);
    EXPECT_EQ(bp2->reflections, 1);
    b2->ReleasePoint(p);
    b2->Release();

    auto* g2 = Load<FGroundZone>(gid);
    EXPECT_EQ(g2->groundType, 8);
    EXPECT_EQ(g2->flowResistivity, 1234);
    g2->Release();
    auto* c2 = Load<FContourZone>(cid);
    EXPECT_EQ(c2->contourTolerance, 2);
    EXPECT_EQ(c2->gridHeight.value, 6.0f);
    // Left alone above, so this is the constructor's value after a trip through the file.
    EXPECT_EQ(c2->minimumGridSpacing.value, 200.0f);
    c2->Release();
    auto* d2 = Load<FDXFPolyline>(did);
    EXPECT_EQ(d2->closed, 1);
    EXPECT_EQ(d2->maxPoints, 2);
    d2->Release();
    auto* bu2 = Load<FBuilding>(buid);
    EXPECT_EQ(bu2->averageHeight.value, 25.0f);
    EXPECT_EQ(bu2->buildingPercentage, 40);
    bu2->Release();
    auto* t2 = Load<FTreeZone>(tid);
    EXPECT_EQ(t2->averageHeight.value, 33.0f);
    t2->Release();
    auto* e2 = Load<FElevationLine>(eid);
    EXPECT_EQ(S(e2->notes), "ridge");
    e2->Release();
    auto* i2 = Load<FImageRoadway>(iid);
    PtString name;
    // Reads the name through ReportName, which fills the caller's string, where the other classes
    // are checked by their field.
    i2->ReportName(&name);
    EXPECT_EQ(S(name), "Image");
    i2->Release();
}

// Covers owners whose parts sit in sets: vehicles, emission elements, lines of sight, and surfaces
// with points of their own. The parts are never stored by hand here; storing the owner in Keep has
// to bring them along, two levels deep for the surface points.
TEST_F(RoundTrip, TrafficEmissionPreferencesAndDesigns) {
    auto* traffic = new FTrafficChoice();
    traffic->assigned = 1;
    traffic->name = "peak";
    traffic->notes = "am";
    traffic->hourlyVolume = 1000;
    traffic->dailyVolumeLdn = 24000;
    traffic->dailyVolumeLden = 25000;
    auto* flow = new FVehicleFlowStruct();
    flow->vehicleType = 0;
    flow->volume = 900;
    flow->ldenSpeed.value = 65;
    traffic->vehicles.Append(flow);
    // The set keeps its own hold on the member, so the one from new is given up right after
    // Append. Without this the object would still be held when the run is closed. The same pair of
    // calls follows each Append below.
    flow->Release();
    PtObjectId tid = Keep(traffic);

    auto* emission = new FEmission();
    auto* element = new FEmissionElementStruct();
    element->vehicleType = 6;
    element->similarType = 2;
    element->slope = 1.5f;
    element->referenceLevel = 2.5f;
    element->minimumLevel = 3.5f;
    emission->elements.Append(element);
    element->Release();
    PtObjectId eid = Keep(emission);

    auto* prefs = new FPreferences();
    prefs->unitSystem = 0;
    prefs->temperature.value = 77;
    prefs->runTitle = "Route 9";
    // One element off the diagonal is changed. The checks after the reopen look at it and at
    // untouched diagonal elements, which must still be 1.
    prefs->dxfRegistration[3][0] = 12.5;
    prefs->registrationScale = 2.0f;
    prefs->printScale.value = 50;
    prefs->paperUnitFactor = 0.39370078f;
    prefs->resultsState = 2;
    prefs->emSurfacePointCounter = 11;
    prefs->trafficChoiceCounter = 4;
    prefs->levelDifferenceContours.step = 2;
    PtObjectId pid = Keep(prefs);

    auto* design = new FBarrierDesign();
    design->name = "alt A";
    design->losSubsourceHeight = 11.48f;
    auto* line = new FLosLine();
    line->startPoint.x.value = 4;
    line->endPoint.y.value = 5;
    line->status = 2;
    design->losLines.Append(line);
    line->Release();
    PtObjectId did = Keep(design);

    auto* em = new EMDesign();
    em->state = 1;
    em->remembered = 1;
    auto* surface = new EMSurface();
    surface->defaultNrc = 0.5f;
    auto* sp = new EMSurfacePoint();
    sp->nrc = 0.25;
    sp->notes = "face";
    // Goes straight into the set instead of through AddPoint, so at this moment the point has
    // neither a database nor an identity.
    surface->points.Append(sp);
    sp->Release();
    // The surface points back to the design that will own it. Neither has been stored yet, so the
    // identity to write for this reference is settled only during Keep.
    surface->design.SetTarget(em);
    em->surfaces.Append(surface);
    surface->Release();
    auto* emr = new EMReceiver();
    emr->level = 4.5f;
    emr->description = "yard";
    em->receivers.Append(emr);
    emr->Release();
    auto* ems = new EMSource();
    ems->pavement = 3;
    ems->number = 2;
    em->sources.Append(ems);
    ems->Release();
    PtObjectId emid = Keep(em);

    Reopen();
    auto* t2 = Load<FTrafficChoice>(tid);
    EXPECT_EQ(t2->assigned, 1);
    EXPECT_EQ(S(t2->name), "peak");
    EXPECT_EQ(S(t2->notes), "am");
    EXPECT_EQ(t2->hourlyVolume, 1000);
    EXPECT_EQ(t2->dailyVolumeLdn, 24000);
    EXPECT_EQ(t2->dailyVolumeLden, 25000);
    FVehicleFlowStruct* f2 = nullptr;
    // Takes the member at offset 0 from the start, that is the first one, and holds it until
    // PutBack. The assertion stops the test before a null pointer is used.
    ASSERT_EQ(t2->vehicles.Get(f2, 0, PtFromStart), PtOK);
    EXPECT_EQ(f2->volume, 900);
    EXPECT_EQ(f2->ldenSpeed.value, 65.0f);
    t2->vehicles.PutBack(f2);
    t2->Release();

    auto* e2 = Load<FEmission>(eid);
    FEmissionElementStruct* el = nullptr;
    ASSERT_EQ(e2->elements.Get(el, 0, PtFromStart), PtOK);
    EXPECT_EQ(el->vehicleType, 6);
    EXPECT_EQ(el->similarType, 2);
    EXPECT_EQ(el->slope, 1.5f);
    EXPECT_EQ(el->referenceLevel, 2.5f);
    EXPECT_EQ(el->minimumLevel, 3.5f);
    EXPECT_TRUE(el->IsDefined());
    e2->elements.PutBack(el);
    e2->Release();

    auto* p2 = Load<FPreferences>(pid);
    EXPECT_EQ(p2->unitSystem, 0);
    // The expected value is a plain 77 without a float suffix, which works because small whole
    // numbers are exact in float.
    EXPECT_EQ(p2->temperature.value, 77);
    EXPECT_EQ(S(p2->runTitle), "Route 9");
    EXPECT_EQ(p2->dxfRegistration[3][0], 12.5);
    // Shows that a matrix is stored whole: the element that was set came back and its neighbours
    // kept their identity values.
    EXPECT_EQ(p2->dxfRegistration[0][0], 1.0);
    EXPECT_EQ(p2->planRegistration[1][1], 1.0);
    EXPECT_EQ(p2->registrationScale, 2.0f);
    EXPECT_EQ(p2->printScale.value, 50.0f);
    EXPECT_EQ(p2->paperUnitFactor, 0.39370078f);
    EXPECT_EQ(p2->resultsState, 2);
    EXPECT_EQ(p2->emSurfacePointCounter, 11);
    EXPECT_EQ(p2->trafficChoiceCounter, 4);
    EXPECT_EQ(p2->levelDifferenceContours.step, 2.0f);
    // Never set above, so a new preferences object has it switched on.
    EXPECT_EQ(p2->popupHelp, 1);
    p2->Release();

    auto* d2 = Load<FBarrierDesign>(did);
    EXPECT_EQ(S(d2->name), "alt A");
    EXPECT_EQ(d2->losSubsourceHeight, 11.48f);
    FLosLine* l2 = nullptr;
    ASSERT_EQ(d2->losLines.Get(l2, 0, PtFromStart), PtOK);
    EXPECT_EQ(l2->startPoint.x.value, 4.0f);
    EXPECT_EQ(l2->endPoint.y.value, 5.0f);
    EXPECT_EQ(l2->status, 2);
    d2->losLines.PutBack(l2);
    d2->Release();

    auto* em2 = Load<EMDesign>(emid);
    EXPECT_EQ(em2->state, 1);
    EXPECT_EQ(em2->remembered, 1);
    EMSurface* s2 = nullptr;
    ASSERT_EQ(em2->surfaces.Get(s2, 0, PtFromStart), PtOK);
    EXPECT_EQ(s2->defaultNrc, 0.5f);
    // Compares with the instance loaded by this test: the reference stored inside the surface
    // leads back to the same design, not to a second copy.
    EXPECT_TRUE(s2->design.RefersTo(em2));
    FPoint* point = nullptr;
    // The point was appended to the set directly, yet it is found through the general point
    // interface as well.
    ASSERT_EQ(s2->GetFirstPoint(point), PtOK);
    auto* sp2 = dynamic_cast<EMSurfacePoint*>(point);
    ASSERT_NE(sp2, nullptr);
    EXPECT_EQ(sp2->nrc, 0.25);
    EXPECT_EQ(S(sp2->notes), "face");
    s2->ReleasePoint(point);
    em2->surfaces.PutBack(s2);
    EMReceiver* r2 = nullptr;
    ASSERT_EQ(em2->receivers.Get(r2, 0, PtFromStart), PtOK);
    EXPECT_EQ(r2->level, 4.5f);
    EXPECT_EQ(S(r2->description), "yard");
    em2->receivers.PutBack(r2);
    EMSource* src2 = nullptr;
    ASSERT_EQ(em2->sources.Get(src2, 0, PtFromStart), PtOK);
    EXPECT_EQ(src2->pavement, 3);
    EXPECT_EQ(src2->number, 2);
    em2->sources.PutBack(src2);
    em2->Release();
}

// A portion names a roadway and one of its points. The test looks at how an adjustment is rounded,
// how the portion makes up its name, and whether both still work when only the adjustment is
// loaded by hand.
TEST_F(RoundTrip, PortionsAreLoadedWithTheirOwnerAndNamed) {
    auto* road = new FRoadway();
    road->name = "Roadway3";
    auto* rp = new FRoadPoint();
    rp->pointNumber = 12;
    // AddPoint releases the point it is given. This second hold keeps rp usable for the adjustment
    // below and is given up after the name has been checked.
    rp->Retain();
    AddPoint(road, rp, 0, 0);
    auto* adjustment = new FRoadAdjustment(road, rp, 0);
    adjustment->SetAdjustment(-0.019);
    // Stored as whole hundredths with the rest cut off toward zero: -0.019 is -1.9 hundredths and
    // becomes -1, not -2.
    EXPECT_EQ(adjustment->adjustment, -1);
    adjustment->SetAdjustment(1.234);
    // 1.234 is 123.4 hundredths and becomes 123, which reads back as 1.23. What SetAdjustment was
    // given is therefore not always what GetAdjustment returns.
    EXPECT_EQ(adjustment->adjustment, 123);
    EXPECT_DOUBLE_EQ(adjustment->GetAdjustment(), 1.23);
    PtString name;
    adjustment->ReportName(&name);
    // The roadway's name, two colons and the point number, here 12. The point's own name does not
    // appear.
    EXPECT_EQ(S(name), "Roadway3::12");
    rp->Release();
    PtObjectId roadId = Keep(road);
    // The roadway and its point were stored before the adjustment, so both targets already have
    // identities when the references are written.
    PtObjectId aid = Keep(adjustment);
    (void)roadId;

    Reopen();
    auto* a2 = Load<FRoadAdjustment>(aid);
    ASSERT_NE(a2, nullptr);
    // No LoadTarget was called; loading the adjustment brought the roadway in with it, and
    // ReportName relies on that.
    EXPECT_NE(a2->Object(), nullptr) << "loaded with the portion";
    a2->ReportName(&name);
    EXPECT_EQ(S(name), "Roadway3::12");
    EXPECT_EQ(a2->adjustment, 123);
    a2->Release();

    FRoadPortion empty;
    // The string still holds "Roadway3::12" at this point, so the check shows that a portion
    // without targets clears it instead of leaving it alone.
    empty.ReportName(&name);
    EXPECT_EQ(S(name), "");
}

// Walks the class table instead of a list of names, so a class added there is covered without a
// change here. Only default values are compared; the tests above cover fields that were set.
TEST_F(RoundTrip, EveryClassReadsBackWhatItWrote) {
    std::vector<std::pair<PtObjectId, std::vector<std::uint8_t>>> stored;
    for (const PtClassInfo* cls : RunDataClasses()) {
        // A class without a create function cannot be made on its own and has nothing to compare.
        if (!cls->create)
            continue;
        PtObject* object = cls->create();
        ASSERT_NE(object, nullptr) << cls->name;
        // Taken before Keep, which releases the object. Assigning and storing must not change the
        // payload, or the comparison after the reopen fails.
        std::vector<std::uint8_t> before = Payload(*object);
        if (before.empty()) { // the bare base stores nothing and is never stored alone
            object->Release();
            continue;
        }
        stored.push_back({Keep(object), before});
    }
    Reopen();
    for (const auto& [oid, before] : stored) {
        PtObject* object = nullptr;
        // Uses the database directly because the class is known only at run time, while the Load
        // helper needs it as a template argument.
        ASSERT_EQ(db.Load(oid, object), PtOK);
        EXPECT_EQ(Payload(*object), before) << object->ClassInfo()->name;
        object->Release();
    }
}

// Builds a small web of objects that refer to each other and checks after the reopen that each
// reference leads to the same identity as before. It covers references loaded on demand, sets of
// portions inside a barrier point, and templates in the preferences.
TEST_F(RoundTrip, ReferencesAndSetsOfPointsDesignsAndPreferences) {
    auto* road = new FRoadway();
    auto* rp = new FRoadPoint();
    // Both points are needed as targets after AddPoint has released them, hence one more hold on
    // each.
    rp->Retain();
    AddPoint(road, rp, 1, 1);
    auto* barrier = new FBarrier();
    auto* bp = new FBarrierPoint();
    bp->Retain();
    AddPoint(barrier, bp, 2, 2);
    auto* shielded = new FRoadPortion(road, rp);
    bp->shieldedList.Append(shielded);
    shielded->Release();
    auto* reflected = new FRoadPortion(road, rp);
    bp->reflectionList.Append(reflected);
    reflected->Release();
    // AddPoint stored the barrier point while both its lists were still empty. Without storing it
    // again the counts checked after the reopen would be 0.
    ASSERT_EQ(bp->Store(), PtOK);

    auto* image = new FImageRoadway();
    image->barrier.SetTarget(barrier);
    image->roadway.SetTarget(road);
    auto* ip = new FImageRoadPoint();
    ip->barrierPoint.SetTarget(bp);
    ip->roadPoint.SetTarget(rp);
    AddPoint(image, ip, 3, 3);
    // Everything the image and its point refer to was stored earlier, so each reference is written
    // with a known identity.
    PtObjectId imageId = Keep(image);

    auto* receiver = new FReceiver();
    auto* adjustment = new FRoadAdjustment(road, rp, 75);
    receiver->adjustments.Append(adjustment);
    adjustment->Release();
    PtObjectId receiverId = Keep(receiver);

    auto* prefs = new FPreferences();
    prefs->roadwayTemplate.SetTarget(road);
    prefs->barrierTemplate.SetTarget(barrier);
    PtObjectId prefsId = Keep(prefs);
    // Read while the test still holds the objects. Keep would return the same numbers further
    // down, but the releases come in between.
    PtObjectId roadId = road->ObjectId();
    PtObjectId barrierId = barrier->ObjectId();
    rp->Release();
    bp->Release();
    // AddPoint already assigned and stored both, so Keep is used here to store them once more and
    // to give up the hold that came from new.
    Keep(road);
    Keep(barrier);

    Reopen();
    auto* image2 = Load<FImageRoadway>(imageId);
    FBarrier* b2 = nullptr;
    // Each LoadTarget is matched by an UnloadTarget on the same reference below, the inner ones
    // first and the image itself last.
    ASSERT_EQ(image2->barrier.LoadTarget(b2), PtOK);
    EXPECT_EQ(b2->ObjectId(), barrierId);
    FPoint* p = nullptr;
    ASSERT_EQ(image2->GetFirstPoint(p), PtOK);
    auto* ip2 = dynamic_cast<FImageRoadPoint*>(p);
    ASSERT_NE(ip2, nullptr);
    FBarrierPoint* bp2 = nullptr;
    ASSERT_EQ(ip2->barrierPoint.LoadTarget(bp2), PtOK);
    EXPECT_EQ(bp2->shieldedList.Count(), 1);
    EXPECT_EQ(bp2->reflectionList.Count(), 1);
    FRoadPortion* portion = nullptr;
    ASSERT_EQ(bp2->shieldedList.Get(portion, 0, PtFromStart), PtOK);
    // Compares two references held by different objects, the portion and the image point, without
    // loading what they point to.
    EXPECT_TRUE(portion->point.SameTarget(ip2->roadPoint));
    bp2->shieldedList.PutBack(portion);
    ip2->barrierPoint.UnloadTarget();
    image2->ReleasePoint(p);
    image2->barrier.UnloadTarget();
    image2->Release();

    auto* receiver2 = Load<FReceiver>(receiverId);
    FRoadAdjustment* a2 = nullptr;
    ASSERT_EQ(receiver2->adjustments.Get(a2, 0, PtFromStart), PtOK);
    EXPECT_EQ(a2->adjustment, 75);
    // The adjustment came in through the receiver's set and still finds its roadway without an
    // explicit load.
    EXPECT_EQ(a2->Object()->ObjectId(), roadId);
    receiver2->adjustments.PutBack(a2);
    receiver2->Release();

    auto* prefs2 = Load<FPreferences>(prefsId);
    // TargetId answers from the stored reference, so neither the roadway nor the barrier has to be
    // loaded for this check.
    EXPECT_EQ(prefs2->roadwayTemplate.TargetId(), roadId);
    EXPECT_EQ(prefs2->barrierTemplate.TargetId(), barrierId);
    // A reference that was never set must still be empty after loading, not point to identity 0 as
    // if it were an object.
    EXPECT_FALSE(prefs2->receiverTemplate.HasTarget());
    prefs2->Release();
}

// Names need not be unique: two of the three barriers are called North and the query has to return
// both.
TEST_F(RoundTrip, QueriesFindObjectsByName) {
    for (const char* name : {"North", "South", "North"}) {
        auto* barrier = new FBarrier();
        barrier->name = name;
        Keep(barrier);
    }
    auto* point = new FNamedPoint();
    point->pointNumber = 42;
    Keep(point);
    // The all-set stands for every stored barrier, the query holds the condition, and RunQuery
    // puts the matches into a set that starts empty.
    FBarrierAllSet barriers(&db);
    FBarrierQuery query;
    query.SetCondition("name", PtString("North"), PtEQ);
    PtLSet<FBarrier> found;
    ASSERT_EQ(RunQuery(barriers, query, found), PtOK);
    EXPECT_EQ(found.Count(), 2);
    FNamedPointAllSet points(&db);
    FNamedPointQuery byNumber;
    // The condition value has to have the kind of the key. The cast picks the 64-bit integer form
    // although pointNumber is a smaller field; text keys take a PtString, as above.
    byNumber.SetCondition("pointNumber", std::int64_t(42), PtEQ);
    PtLSet<FNamedPoint> numbered;
    ASSERT_EQ(RunQuery(points, byNumber, numbered), PtOK);
    EXPECT_EQ(numbered.Count(), 1);
}
