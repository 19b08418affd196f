/*
 * Checks the starting values of the EM objects, how the preferences factory names, numbers and
 * links new ones, and what a copy keeps or resets. The fixture tests take an FPreferences object,
 * ask it for designs, receivers, sources and surfaces, and then compare names, counters and
 * references. An object passed to Keep gets no Release from the test; the others are released once
 * for the reference that creating or loading them gave.
 */
#include "RunFixture.h"

#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"

#include <string>

namespace {
std::string S(const PtString& s) {
    return s.str();
}
class Parallel : public RunFixture {};
} // namespace

TEST(ParallelObjects, Defaults) {
    EMReceiver r;
    EXPECT_EQ(r.level, 3.37e38f);
    EXPECT_EQ(r.number, 0);
    EMSource s;
    EXPECT_EQ(s.pavement, 0);
    EXPECT_FALSE(s.trafficChoice.HasTarget());
    EMSurface f;
    EXPECT_EQ(f.defaultNrc, 0.0f);
    EMDesign d;
    EXPECT_EQ(d.state, 0);
    EXPECT_EQ(d.remembered, 0);
    EMSurfacePoint p;
    EXPECT_EQ(p.nrc, 0.0);
}

TEST_F(Parallel, FactoryNamesNumbersAndDesignReferences) {
    FPreferences* p = Preferences();
    auto* first = new FPoint();
    auto* second = new FPoint();
    EMDesign* design = p->NewEMDesign(first, second);
    EXPECT_EQ(S(design->name), "PB Design1");
    EXPECT_EQ(design->points.Count(), 2);
    EXPECT_TRUE(first->IsStored());
    // The design holds both points by now, so the test can drop its own references and still pass
    // first as an argument below.
    first->Release();
    second->Release();
    Keep(design);

    FReceiver* runReceiver = p->NewReceiver();
    EMReceiver* fromRun = p->NewEMReceiverFromReceiver(design, runReceiver, first);
    // The run receiver's name, a dash, then the new object's own number.
    EXPECT_EQ(S(fromRun->name), "Receiver1-1");
    EXPECT_EQ(fromRun->number, 1);
    EXPECT_TRUE(fromRun->design.RefersTo(design));
    EXPECT_EQ(fromRun->level, kNotCalculated);

    EMSource* source = p->NewEMSource(design);
    EXPECT_EQ(S(source->name), "Source1");
    EXPECT_EQ(source->number, 1);
    ASSERT_TRUE(source->trafficChoice.HasTarget());
    FTrafficChoice* traffic = nullptr;
    // The loaded target is borrowed until UnloadTarget, so traffic is read only between the two
    // calls.
    ASSERT_EQ(source->trafficChoice.LoadTarget(traffic), PtOK);
    EXPECT_EQ(traffic->assigned, 1);
    EXPECT_EQ(traffic->vehicles.Count(), 5);
    source->trafficChoice.UnloadTarget();

    EMSurface* surface = p->NewEMSurface(design);
    EXPECT_EQ(S(surface->name), "Surface1");
    EXPECT_EQ(p->emSurfaceCounter, 1);
    EXPECT_EQ(p->emDesignCounter, 1);

    // Points: a template of another object gives a default point.
    surface->defaultNrc = 0.4f;
    auto* sp = dynamic_cast<EMSurfacePoint*>(surface->CreatePoint(p, nullptr));
    ASSERT_NE(sp, nullptr);
    // The point stores a double but the surface a float: 0.4f widens to about 0.400000006, which
    // does not equal the double 0.4, hence the cast.
    EXPECT_EQ(sp->nrc, double(0.4f));
    EXPECT_EQ(sp->pointNumber, 1);
    sp->nrc = 0.9;
    sp->notes = "top";
    // Balances the reference that AddPoint gives up, so sp can still serve as template below and
    // take its Release at the end. copyPoint is never added and needs no Retain.
    sp->Retain();
    AddPoint(surface, sp, 3, 4);
    // The template belongs to this surface, so its values and position carry over. The number does
    // not: one point is stored, so the next is 2.
    auto* copyPoint = dynamic_cast<EMSurfacePoint*>(surface->CreatePoint(p, sp));
    EXPECT_EQ(copyPoint->nrc, 0.9);
    EXPECT_EQ(S(copyPoint->notes), "top");
    EXPECT_EQ(copyPoint->x.value, 3.0f);
    EXPECT_EQ(copyPoint->pointNumber, 2);
    FPoint* foreign = source->CreatePoint(p, sp);
    EXPECT_EQ(foreign->x.value, 0.0f);
    EXPECT_EQ(foreign->pointNumber, 1);
    EXPECT_EQ(source->GetMaxPoints(), 1);
    EXPECT_EQ(surface->GetMaxPoints(), 30000);

    for (PtObject* o :
         {static_cast<PtObject*>(sp), static_cast<PtObject*>(copyPoint), static_cast<PtObject*>(foreign),
          static_cast<PtObject*>(runReceiver), static_cast<PtObject*>(fromRun),
          static_cast<PtObject*>(source), static_cast<PtObject*>(surface)})
        o->Release();
}

TEST_F(Parallel, CopiesAreIndependent) {
    FPreferences* p = Preferences();
    EMSource* source = p->NewEMSource();
    Keep(source);
    EMSource* a = p->NewEMSource(nullptr, source);
    EMSource* b = p->NewEMSource(nullptr, source);
    // The counter is appended to the full old name: "Source1" followed by 2, not a twelfth source.
    EXPECT_EQ(S(a->name), "Source12") << "a copy keeps the name and gets the counter";
    EXPECT_FALSE(a->trafficChoice.SameTarget(source->trafficChoice));
    // Rules out that both copies share one new traffic choice.
    EXPECT_FALSE(a->trafficChoice.SameTarget(b->trafficChoice));
    Keep(a);
    Keep(b);

    auto* design = new EMDesign();
    design->state = 1;
    auto* receiver = new EMReceiver();
    receiver->level = 2.5f;
    receiver->points.Append(new FPoint());
    receiver->design.SetTarget(design);
    design->receivers.Append(receiver);
    PtObjectId did = Keep(design);
    // The reference from new FPoint() was never kept in a variable, so the point is fetched back
    // from the set. PutBack undoes the Get, and Release drops the creator's reference.
    FPoint* held = nullptr;
    receiver->points.Get(held, 0, PtFromStart);
    receiver->points.PutBack(held);
    held->Release(); // the point made above
    receiver->Release();

    auto* d = Load<EMDesign>(did);
    EMDesign* copy = p->NewEMDesign(nullptr, nullptr, d);
    EXPECT_EQ(copy->state, 1) << "a copied design keeps its state";
    EXPECT_TRUE(copy->DatabaseOf() != nullptr);
    EMReceiver* cr = nullptr;
    ASSERT_EQ(copy->receivers.Get(cr, 0, PtFromStart), PtOK);
    // The level 2.5 belonged to the old design's calculation and is reset, and the back reference
    // must name the copy, not the template.
    EXPECT_EQ(cr->level, kNotCalculated);
    EXPECT_TRUE(cr->design.RefersTo(copy));
    EXPECT_TRUE(cr->IsStored());
    EXPECT_EQ(cr->points.Count(), 1);
    copy->receivers.PutBack(cr);
    ASSERT_EQ(copy->Store(), PtOK);
    copy->Release();
    d->Release();
}

TEST_F(Parallel, SourceFromARoadwaySegment) {
    FPreferences* p = Preferences();
    FRoadway* road = p->NewRoadway();
    road->name = "I-5";
    auto* rp = dynamic_cast<FRoadPoint*>(road->CreatePoint(p, nullptr));
    rp->pavementType = 2;
    rp->Retain();
    AddPoint(road, rp, 0, 0);
    EMSource* source = p->NewEMSourceFromRoadway(nullptr, road, rp);
    EXPECT_EQ(S(source->name), "I-5-1");
    // Pavement is taken from the road point, while the name comes from the roadway.
    EXPECT_EQ(source->pavement, 2);
    EXPECT_TRUE(source->trafficChoice.HasTarget());
    EXPECT_FALSE(source->trafficChoice.SameTarget(rp->trafficChoice));
    source->Release();
    rp->Release();
    road->Release();
}
