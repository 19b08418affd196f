/*
 * Checks the behaviour that the road, barrier, receiver, zone and EM classes share through
 * FPolylineObject: their virtual answers, default values, copy rules, stream output and
 * duplication. One table drives the virtual functions through base pointers; the other tests
 * mostly use objects on the stack and read their fields directly. Copy constructors and Duplicate
 * are tested without the preferences factory, so no counter is added to a name. The assertion test
 * swaps a handler that outlives it and has to restore it.
 */
#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FBarrier.h"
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
#include "platform/base/Assert.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {
// One row of expected answers. The rows below are filled by position, so the order of these
// members must match them.
struct Answers {
    // The fixed return type lets each lambda return its own class's pointer, converted to the
    // base. The caller owns the object and must release it.
    std::function<FPolylineObject*()> make;
    int16 type;
    int16 kind;
    int16 maxPoints;
    int16 closed;
    int16 checkFlags;
    // Separate from name because two classes answer differently: the image roadway and the DXF
    // polyline report a text but have an empty name.
    const char* reported;
    const char* name; // GetName
};

std::string Text(const PtString& s) {
    return s.str();
}
} // namespace

TEST(FObject, VirtualAnswersOfEveryClass) {
    const Answers cases[] = {
        {[] { return new FPolylineObject(); }, 0, -1, 30000, 0, 0x4000, "", ""},
        {[] { return new FReceiver(); }, 1, 0, 1, 0, 0, "Receiver", "Receiver"},
        {[] { return new FRoadway(); }, 2, 1, 30000, 0, 153, "Roadway", "Roadway"},
        {[] { return new FBarrier(); }, 3, 2, 30000, 0, 121, "Barrier", "Barrier"},
        {[] { return new FBuilding(); }, 4, 3, 30000, 0, 81, "Building", "Building"},
        {[] { return new FElevationLine(); }, 5, 4, 30000, 0, 17, "Terrain Line", "Terrain Line"},
        {[] { return new FGroundZone(); }, 6, 5, 30000, 1, 23, "Ground Zone", "Ground Zone"},
        {[] { return new FTreeZone(); }, 7, 6, 30000, 1, 19, "Tree Zone", "Tree Zone"},
        {[] { return new FImageRoadway(); }, 8, -1, 30000, 0, 409, "ImageRoadway", ""},
        {[] { return new FContourZone(); }, 9, 7, 30000, 1, 7, "Contour Zone", "Contour Zone"},
        {[] { return new FDXFPolyline(); }, 10, -1, 0, 0, 0x4000, "DXF Object", ""},
        {[] { return new EMReceiver(); }, 11, 10, 1, 0, 0x4000, "PReceiver", "PReceiver"},
        {[] { return new EMSource(); }, 12, 11, 1, 0, 0x4000, "Source", "Source"},
        {[] { return new EMSurface(); }, 13, 12, 30000, 0, 0x4000, "Surface", "Surface"},
        {[] { return new EMDesign(); }, 14, 13, 30000, 0, 0x4000, "PB Design", "PB Design"},
    };
    for (const auto& c : cases) {
        FPolylineObject* object = c.make();
        // The checks sit on the same lines for each row, so a failure needs the class name to tell
        // which row it came from.
        SCOPED_TRACE(object->ClassInfo()->name);
        EXPECT_EQ(object->GetTypeCode(), c.type);
        EXPECT_EQ(object->GetKind(), c.kind);
        EXPECT_EQ(object->GetMaxPoints(), c.maxPoints);
        EXPECT_EQ(object->IsClosed(), c.closed);
        EXPECT_EQ(object->GetCheckFlags(), c.checkFlags);
        EXPECT_EQ(object->wrapped, 1);
        PtString text;
        object->ReportName(&text);
        EXPECT_EQ(Text(text), c.reported);
        // The same string is used again on purpose: for an image roadway it still holds
        // "ImageRoadway", so GetName must overwrite it even when the answer is empty.
        object->GetName(&text);
        EXPECT_EQ(Text(text), c.name);
        object->GetNotes(&text);
        EXPECT_EQ(Text(text), "");
        // Type 0 is the plain base, which has no point set; the other classes must return one.
        EXPECT_EQ(object->GetPointSet() != nullptr, c.type != 0);
        object->ReportName(nullptr); // no out: nothing written, no crash
        object->Release();
    }
}

TEST(FObject, DXFObjectAnswersItsStoredFlags) {
    FDXFPolyline dxf;
    // For this class closed and maxPoints are stored fields that the virtual functions pass on,
    // not fixed answers of the class.
    dxf.closed = 1;
    dxf.maxPoints = 17;
    EXPECT_EQ(dxf.IsClosed(), 1);
    EXPECT_EQ(dxf.GetMaxPoints(), 17);
    dxf.SetName("ignored");
    PtString name;
    dxf.GetName(&name);
    EXPECT_EQ(Text(name), "");
    // A DXF polyline creates no points, so callers of CreatePoint must be ready for null.
    EXPECT_EQ(dxf.CreatePoint(nullptr, nullptr), nullptr);
}

TEST(FObject, NamesAndNotes) {
    FRoadway road;
    road.SetName("Main Street");
    road.notes = "four lanes";
    PtString out;
    road.GetName(&out);
    EXPECT_EQ(Text(out), "Main Street");
    road.GetNotes(&out);
    EXPECT_EQ(Text(out), "four lanes");
    FImageRoadway image;
    image.SetName("changed");
    image.ReportName(&out);
    EXPECT_EQ(Text(out), "ImageRoadway") << "an image roadway ignores SetName";
}

TEST(FObject, DefaultsOfTheInputObjects) {
    FReceiver r;
    // The f suffix matters: the stored float nearest to 4.92 does not equal the double 4.92.
    EXPECT_EQ(r.heightAboveGround.value, 4.92f);
    EXPECT_EQ(r.dwellingUnits, 1);
    EXPECT_EQ(r.noiseReductionGoal, 8.0f);
    EXPECT_EQ(r.existingLevel, 0.0f);
    EXPECT_EQ(r.impactCriterion, 66.0f);
    EXPECT_EQ(r.substantialIncrease, 10.0f);
    EXPECT_EQ(r.sequenceNumber, 0);
    EXPECT_EQ(r.points.Count(), 0);
    EXPECT_FALSE(r.results.HasTarget());
    // The factor is kept as a whole number of hundredths: 1.234 becomes 123 and reads back as
    // 1.23, so a third decimal is lost.
    r.SetAdjustmentFactor(1.234);
    EXPECT_EQ(r.adjustmentFactor, 123);
    EXPECT_DOUBLE_EQ(r.GetAdjustmentFactor(), 1.23);

    FRoadway road;
    EXPECT_EQ(road.vehiclesAffected, 100);
    EXPECT_EQ(road.width.value, 12.0f);
    EXPECT_EQ(road.controlDevice, 0);
    EXPECT_FALSE(road.trafficChoice.HasTarget());

    FBarrier b;
    EXPECT_EQ(b.maxHeight.value, 99.99f);
    EXPECT_EQ(b.run, 2.0f);
    EXPECT_EQ(b.rise, 1.0f);
    EXPECT_EQ(b.minHeight.value, 0.0f);

    FBuilding building;
    EXPECT_EQ(building.buildingPercentage, 20);
    FGroundZone ground;
    EXPECT_EQ(ground.groundType, 0);
    EXPECT_EQ(ground.flowResistivity, 20000);
    FContourZone contour;
    EXPECT_EQ(contour.contourTolerance, 1);
    EXPECT_EQ(contour.minimumGridSpacing.value, 200.0f);
    EXPECT_EQ(contour.gridHeight.value, 5.0f);
    EXPECT_EQ(FDXFPolyline().maxPoints, 0);
}

// The source values differ from the defaults where those are known, such as run 3 against 2 and
// rise 2 against 1, so a field missed by a copy constructor would show.
TEST(FObject, CopiesTakeOnlyTheirRules) {
    FBarrier b;
    b.name = "Barrier7";
    b.notes = "n";
    b.barrierType = 1;
    b.wallCost.value = 10;
    b.bermCost.value = 20;
    b.additionalCost.value = 30;
    b.maxHeight.value = 20;
    b.minHeight.value = 2;
    b.defaultHeight.value = 8;
    b.defaultPerturbationIncrement.value = 1;
    b.defaultPerturbationsUp = 2;
    b.defaultPerturbationsDown = 3;
    b.topWidth.value = 4;
    b.run = 3;
    b.rise = 2;
    b.defaultNrcLeft = 0.5f;
    b.defaultNrcRight = 0.25f;
    b.defaultOnStructure = 1;
    b.defaultReflections = 1;
    FBarrier c(b);
    // What belongs to one barrier, its number, notes and three costs, starts afresh; its shape and
    // the defaults for new points carry over.
    EXPECT_EQ(Text(c.name), "Barrier");
    EXPECT_EQ(Text(c.notes), "");
    EXPECT_EQ(c.wallCost.value, 0.0f);
    EXPECT_EQ(c.bermCost.value, 0.0f);
    EXPECT_EQ(c.additionalCost.value, 0.0f);
    EXPECT_EQ(c.barrierType, 1);
    EXPECT_EQ(c.maxHeight.value, 20.0f);
    EXPECT_EQ(c.minHeight.value, 2.0f);
    EXPECT_EQ(c.defaultHeight.value, 8.0f);
    EXPECT_EQ(c.defaultPerturbationIncrement.value, 1.0f);
    EXPECT_EQ(c.defaultPerturbationsUp, 2);
    EXPECT_EQ(c.defaultPerturbationsDown, 3);
    EXPECT_EQ(c.topWidth.value, 4.0f);
    EXPECT_EQ(c.run, 3.0f);
    EXPECT_EQ(c.rise, 2.0f);
    EXPECT_EQ(c.defaultNrcLeft, 0.5f);
    EXPECT_EQ(c.defaultNrcRight, 0.25f);
    EXPECT_EQ(c.defaultOnStructure, 1);
    EXPECT_EQ(c.defaultReflections, 1);

    FReceiver r;
    r.name = "Receiver3";
    r.sequenceNumber = 3;
    r.heightAboveGround.value = 10;
    r.dwellingUnits = 4;
    // Set in raw hundredths, so this is -1.5, and the sign must survive the copy.
    r.adjustmentFactor = -150;
    r.noiseReductionGoal = 5;
    r.existingLevel = 60;
    r.impactCriterion = 67;
    r.substantialIncrease = 12;
    FReceiver rc(r);
    EXPECT_EQ(Text(rc.name), "Receiver");
    // The sequence number goes back to 0 along with the digit in the name, while the levels and
    // criteria stay.
    EXPECT_EQ(rc.sequenceNumber, 0);
    EXPECT_EQ(rc.heightAboveGround.value, 10.0f);
    EXPECT_EQ(rc.dwellingUnits, 4);
    EXPECT_EQ(rc.adjustmentFactor, -150);
    EXPECT_EQ(rc.noiseReductionGoal, 5.0f);
    EXPECT_EQ(rc.existingLevel, 60.0f);
    EXPECT_EQ(rc.impactCriterion, 67.0f);
    EXPECT_EQ(rc.substantialIncrease, 12.0f);

    FGroundZone g;
    g.groundType = 7;
    g.flowResistivity = 10;
    FGroundZone gc(g);
    EXPECT_EQ(gc.groundType, 7);
    EXPECT_EQ(gc.flowResistivity, 10);
    FBuilding bu;
    bu.averageHeight.value = 30;
    bu.buildingPercentage = 50;
    FBuilding buc(bu);
    EXPECT_EQ(buc.averageHeight.value, 30.0f);
    EXPECT_EQ(buc.buildingPercentage, 50);
    FTreeZone t;
    t.averageHeight.value = 40;
    EXPECT_EQ(FTreeZone(t).averageHeight.value, 40.0f);
    FContourZone z;
    z.contourTolerance = 3;
    z.minimumGridSpacing.value = 50;
    z.gridHeight.value = 6;
    FContourZone zc(z);
    EXPECT_EQ(zc.contourTolerance, 3);
    EXPECT_EQ(zc.minimumGridSpacing.value, 50.0f);
    EXPECT_EQ(zc.gridHeight.value, 6.0f);
}

TEST(FObject, TheBaseHasNoFactory) {
    ScriptedMessageBox boxes;
    // The handler throws, so control leaves Duplicate at the assertion and the test can read the
    // text. The previous handler is kept to be restored afterwards.
    auto previous = SetAssertionAction([](const char* text) { throw std::runtime_error(text); });
    FPolylineObject base;
    try {
        base.Duplicate(nullptr);
        ADD_FAILURE() << "no assertion";
    } catch (const std::runtime_error& e) {
        // The path and line are part of the expected text, so the assertion must go on reporting
        // exactly these.
        EXPECT_STREQ(e.what(), "Assertion failed: FALSE, file ..\\NOBJECT\\FOBJECT, line 222");
    }
    // Reached whether or not the assertion fired, since ADD_FAILURE records the failure without
    // throwing.
    SetAssertionAction(previous);
}

TEST(FObject, StreamOutputCutsAt255AndNamesNull) {
    FReceiver r;
    r.name = std::string(300, 'n');
    std::ostringstream os;
    os << static_cast<const PtObject*>(&r);
    EXPECT_EQ(os.str(), std::string(255, 'n'));
    std::ostringstream text;
    // The bar after the string shows that output stops right at 255 characters, with no padding or
    // terminator behind them.
    text << PtString(std::string(300, 'x')) << '|';
    EXPECT_EQ(text.str(), std::string(255, 'x') + "|");
    std::ostringstream none;
    // The cast gives the null pointer its type, so the overload for PtObject pointers is chosen
    // and prints the marker text.
    none << static_cast<const PtObject*>(nullptr);
    EXPECT_EQ(none.str(), "<<null PtObject>>");
    std::ostringstream shortName;
    r.name = "Receiver1";
    shortName << static_cast<const PtObject*>(&r);
    EXPECT_EQ(shortName.str(), "Receiver1");
}

TEST(FObject, RoadwayOnStructureSegmentsAreExcluded) {
    FRoadway road;
    FRoadPoint p;
    EXPECT_EQ(road.IsExcludedAttenuatorSegment(&p, nullptr), 0);
    p.onStructure = 1;
    EXPECT_EQ(road.IsExcludedAttenuatorSegment(&p, nullptr), 3);
    FBarrier b;
    // The same point, still on a structure, gives 0 here: the exclusion is the roadway's rule and
    // not a property of the point.
    EXPECT_EQ(b.IsExcludedAttenuatorSegment(&p, nullptr), 0);
}

TEST(FObject, DuplicatesOutsideTheFactory) {
    FImageRoadway image;
    image.name = "Image7";
    FPolylineObject* a = image.Duplicate(nullptr);
    PtString name;
    a->ReportName(&name);
    EXPECT_EQ(Text(name), "ImageRoadway") << "a default image roadway";
    FDXFPolyline dxf;
    dxf.closed = 1;
    auto* b = dynamic_cast<FDXFPolyline*>(dxf.Duplicate(nullptr));
    ASSERT_NE(b, nullptr);
    // Nothing is carried over: the duplicate is a default polyline, even though the source was
    // closed.
    EXPECT_EQ(b->closed, 0);
    EMReceiver receiver;
    receiver.name = "PReceiver4";
    receiver.level = 1.0f;
    auto* c = dynamic_cast<EMReceiver*>(receiver.Duplicate(nullptr));
    ASSERT_NE(c, nullptr);
    // Unlike a copied FReceiver, which falls back to "Receiver", this copy keeps its full name;
    // the level is still reset.
    EXPECT_EQ(Text(c->name), "PReceiver4");
    EXPECT_EQ(c->level, kNotCalculated);
    // Duplicate hands its caller a reference, so the three copies are released here, while the
    // sources live on the stack. The casts give the list one element type.
    for (PtObject* o : {static_cast<PtObject*>(a), static_cast<PtObject*>(b), static_cast<PtObject*>(c)})
        o->Release();
}
