/*
 * Pins the exact text that the debug writers give for points, bit sets, segments, legs,
 * intersections and receiver results. A writer takes an output stream and an object or list;
 * TextOf runs it on a string stream and returns what it wrote. The longer texts are built from the
 * shorter: a leg or an intersection contains its segment, and a segment contains its parent's name
 * and its two ends. Null references and empty lists are cases of their own. A changed blank or
 * line end fails these tests.
 */
#include "CALCSND/CalcDebugText.h"

#include "CALCSND/geometry/FIntersect.h"
#include "CALCSND/geometry/FLeg.h"
#include "CALCSND/geometry/FReceiverResults.h"
#include "CALCSND/geometry/FSegment.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTreeZone.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// The caller owns the returned point and ends its use with Release.
FPoint* NewPoint(float x, float y) {
    auto* p = new FPoint;
    p->x.value = x;
    p->y.value = y;
    return p;
}

// Accepts any callable that takes an output stream. A new stream for each call keeps number
// formats set by one writer from reaching the next text.
template <class F> std::string TextOf(F write) {
    std::ostringstream os;
    write(os);
    return os.str();
}

} // namespace

TEST(CalcDebugText, PointsBitSetsAndSegments) {
    FPoint* a = NewPoint(1.5f, -2.0f);
    FPoint* b = NewPoint(100.0f, 0.25f);
    auto* road = new FRoadway;
    road->name = "Main St";
    EXPECT_EQ("(1.5,-2)", TextOf([&](std::ostream& os) { WritePointText(os, a); }));
    EXPECT_EQ("<<null FPoint>>", TextOf([](std::ostream& os) { WritePointText(os, nullptr); }));
    // Bit sets are written in lower-case hexadecimal without a prefix, so 0x1C becomes 1c.
    EXPECT_EQ("{1c}", TextOf([](std::ostream& os) { WriteBitSetText(os, 0x1C); }));
    EXPECT_EQ("<null segment>", TextOf([](std::ostream& os) { WriteSegmentText(os, nullptr); }));

    auto* segment = new FSegment(road, a, b);
    EXPECT_EQ("Main St    (1.5,-2)-(100,0.25)",
              TextOf([&](std::ostream& os) { WriteSegmentText(os, segment); }));

    FSegmentIndirectLSet list;
    EXPECT_EQ("    { segment list empty }\n",
              TextOf([&](std::ostream& os) { WriteSegmentListText(os, list); }));
    ASSERT_EQ(PtOK, list.Append(segment));
    // This segment has no parent object and runs the other way, from b to a. Its text therefore
    // starts with the marker for a null object, followed by the ends in swapped order.
    auto* plain = new FSegment(b, a);
    ASSERT_EQ(PtOK, list.Append(plain));
    EXPECT_EQ("    0 Main St    (1.5,-2)-(100,0.25)\n    1 <<null PtObject>>    (100,0.25)-(1.5,-2)\n",
              TextOf([&](std::ostream& os) { WriteSegmentListText(os, list); }));
    // The list is emptied before the test gives up its own references to the segments.
    list.Clear();
    plain->Release();
    segment->Release();
    road->Release();
    b->Release();
    a->Release();
}

TEST(CalcDebugText, ALongNameIsCutAt256Characters) {
    auto* road = new FRoadway;
    // The name alone passes the limit, so the 256 characters must cover name and coordinates
    // together. Only the upper bound is checked, not where the cut falls.
    road->name = std::string(300, 'r');
    FPoint* a = NewPoint(0.0f, 0.0f);
    auto* segment = new FSegment(road, a, a);
    const std::string text = TextOf([&](std::ostream& os) { WriteSegmentText(os, segment); });
    EXPECT_LE(text.size(), 256u);
    segment->Release();
    a->Release();
    road->Release();
}

TEST(CalcDebugText, ReceiverResultsWithTheirPerturbationRecords) {
    auto* results = new FReceiverResults;
    results->noBarrierEnergy = 10.0f;
    results->withBarrierEnergy = 5.0f;
    results->unperturbedEnergy = 2.0f;
    // Only the first of the nine vehicle energies is set; the other eight must appear as zeros and
    // not be left out.
    results->vehicleEnergy[0] = 3.0f;
    auto* barrier = new FBarrier;
    auto* point = new FBarrierPoint;
    point->x.value = 7.0f;
    point->y.value = 8.0f;
    auto* vector = new FPerturbVectorResult(barrier, point);
    vector->levels = {1.0f, 2.5f};
    // The second barrier is given without a point, which the text must report instead of reading
    // coordinates. The levels stay empty, so the energy list ends directly after its equals sign.
    auto* matrix = new FPerturbMatrixResult(barrier, point, barrier, nullptr);
    ASSERT_EQ(PtOK, results->perturbResults.Append(vector));
    ASSERT_EQ(PtOK, results->perturbResults.Append(matrix));
    const std::string text = TextOf([&](std::ostream& os) { WriteReceiverResultsText(os, results); });
    EXPECT_EQ("Totals by vehicle: 3 0 0 0 0 0 0 0 0\n"
              "No barriers 10    Design barriers 5   Perturb base 2\n"
              "perturb list 2\n"
              "  b1=(7,8)\nenergy list = 1 2.5\n"
              "  b1=(7,8)  b2=second point not referenced\nenergy list =\n",
              text);
    vector->Release();
    matrix->Release();
    results->Release();
    point->Release();
    barrier->Release();
}

TEST(CalcDebugText, LegsAndLegLists) {
    FPoint* a = NewPoint(1.5f, -2.0f);
    FPoint* b = NewPoint(100.0f, 0.25f);
    auto* road = new FRoadway;
    road->name = "Main St";
    auto* segment = new FSegment(road, a, b);
    // The three numbers are alongBase, fromBase and alongSegment in this order; they differ so
    // that a mix-up would show in the text.
    auto* leg = new FLeg(segment, 0.5f, 0.25f, 1.0f);
    auto* bare = new FLeg(nullptr, 0.0f, 1.0f, 0.125f);
    EXPECT_EQ("<null leg>", TextOf([](std::ostream& os) { WriteLegText(os, nullptr); }));
    EXPECT_EQ("Main St    (1.5,-2)-(100,0.25)  alongBase=0.5  fromBase=0.25  alongSegment=1",
              TextOf([&](std::ostream& os) { WriteLegText(os, leg); }));
    EXPECT_EQ("<null segment>  alongBase=0  fromBase=1  alongSegment=0.125",
              TextOf([&](std::ostream& os) { WriteLegText(os, bare); }));

    FLegIndirectLSet legs;
    EXPECT_EQ("    { leg list empty }\n", TextOf([&](std::ostream& os) { WriteLegListText(os, legs); }));
    ASSERT_EQ(PtOK, legs.Append(leg));
    ASSERT_EQ(PtOK, legs.Append(bare));
    // In a list the leg also gets its index and a note on its parent, here without links, and
    // three blanks instead of two before alongBase.
    EXPECT_EQ("    0 <parent:no links> Main St    (1.5,-2)-(100,0.25)   alongBase=0.5  fromBase=0.25  "
              "alongSegment=1\n"
              "    1 <parent:no links> <null segment>   alongBase=0  fromBase=1  alongSegment=0.125\n",
              TextOf([&](std::ostream& os) { WriteLegListText(os, legs); }));
    legs.Clear();
    bare->Release();
    leg->Release();
    segment->Release();
    road->Release();
    b->Release();
    a->Release();
}

TEST(CalcDebugText, IntersectionListsAndPackages) {
    FPoint* a = NewPoint(0.0f, 25.0f);
    FPoint* b = NewPoint(40.0f, 25.0f);
    auto* wall = new FBarrier;
    wall->name = "Wall";
    auto* segment = new FSegment(wall, a, b);
    const float fromBase = 0.25f, along = 0.75f;
    // Both distances are passed by address. The second intersection below takes them in the
    // opposite order, so fromBase is 0.25 here and 0.75 there.
    auto* crossing = new FIntersect(segment, &fromBase, &along);
    crossing->angle = 1.5f;
    // The two flags together print as hexadecimal 14, that is binary 10100.
    crossing->flags = kIntersectPerturbable | kIntersectReceiverRight;
    crossing->Zground = 2.0f;
    crossing->Ztop = 14.5f;
    auto* loose = new FIntersect(nullptr, &along, &fromBase);
    // With all bits set the text shows ffff, so flags are written as sixteen bits and without a
    // sign.
    loose->flags = -1;

    auto* package = new FIntersectPackage;
    EXPECT_EQ(" { intersect list empty }\n",
              TextOf([&](std::ostream& os) { WriteIntersectListText(os, package->crossings); }));
    ASSERT_EQ(PtOK, package->crossings.Append(crossing));
    ASSERT_EQ(PtOK, package->crossings.Append(loose));
    EXPECT_EQ(" intersect list has 2 elements \n"
              "     0 Wall  fromBase=0.25  alongSegment=0.75  angle=1.5  flags=14  Zground=2  Ztop=14.5\n"
              "     1 <null segment>   fromBase=0.75  alongSegment=0.25  angle=0  flags=ffff  Zground=0  Ztop=0\n",
              TextOf([&](std::ostream& os) { WriteIntersectListText(os, package->crossings); }));

    package->length = 120.5f;
    // The references are still unset. The reflector is written as a segment and the two zones as
    // named objects, which is why their null markers differ.
    EXPECT_EQ("  length = 120.5 reflector: <null segment> ground: <<null PtObject>> tree: <<null PtObject>>",
              TextOf([&](std::ostream& os) { WriteIntersectPackageText(os, package); }));
    auto* ground = new FGroundZone;
    ground->name = "Park";
    auto* trees = new FTreeZone;
    trees->name = "Woods";
    package->reflector.Set(segment);
    package->groundZone.Set(ground);
    package->treeZone.Set(trees);
    EXPECT_EQ("  length = 120.5 reflector: Wall    (0,25)-(40,25) ground: Park tree: Woods",
              TextOf([&](std::ostream& os) { WriteIntersectPackageText(os, package); }));
    // A null package writes nothing at all, whereas a null point, segment or leg writes a marker.
    EXPECT_EQ("", TextOf([](std::ostream& os) { WriteIntersectPackageText(os, nullptr); }));

    package->Release();
    trees->Release();
    ground->Release();
    loose->Release();
    crossing->Release();
    segment->Release();
    wall->Release();
    b->Release();
    a->Release();
}
