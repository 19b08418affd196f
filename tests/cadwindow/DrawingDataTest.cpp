/*
 * Checks how objects of a document become screen entities, layers and pixels, and how entities are
 * found again by point or rectangle. Some tests build a free-standing FQZData with no window and
 * count what UpdateObject adds or removes. Others call ShowAll or Show first and then work through
 * the fixture's drawing and window, comparing layer flags or copies of the window's backing image.
 * Objects are reference counted, so a test that holds one after adding it also releases it.
 */
#include "CadFixture.h"
#include "ImageCompare.h"

#include "SCRNENTY/FPlanScreenEntities.h"

#include <cstdlib>

namespace {

// Adds plan-view helpers to the shared fixture. OneToOne works on window, so tests call it after
// ShowAll has prepared the view.
class DrawingData : public CadFixture {
protected:
    // Sets x and y only; z stays as the FPoint constructor leaves it.
    static FPoint Pt(float x, float y) {
        FPoint p;
        p.x.value = x;
        p.y.value = y;
        return p;
    }
    // One world unit a pixel: world (x, y) near pixel (x, 480 - y).
    void OneToOne() { window->ZoomToWindow(Pt(0, 0), Pt(640, 480)); }
    int EntitiesOfType(int16 type) {
        FScreenEntityList list;
        drawing->SelectEntitiesOfType(list, type);
        return int(list.size());
    }
    // The id is read before the release, because the object may be gone afterwards. The caller can
    // load the object again through the id.
    template <class T> PtObjectId Keep(T* object) {
        PtObjectId id = object->ObjectId();
        object->Release();
        return id;
    }
};

} // namespace

// A single point has no size of its own, so the maximum is pushed out by ten units in x and y: 100
// gives 110 and 200 gives 210. The height stays at 5 for both corners.
TEST_F(DrawingData, OneReceiverGivesExtentsTenUnitsWide) {
    FReceiver* r = Prefs()->NewReceiver();
    AddAndRelease(r, {{100, 200, 5}});
    FQZData data(doc, HWND(nullptr));
    FPoint min, max;
    data.BuildDrawing(min, max);
    EXPECT_FLOAT_EQ(min.x.value, 100);
    EXPECT_FLOAT_EQ(min.y.value, 200);
    EXPECT_FLOAT_EQ(min.z.value, 5);
    EXPECT_FLOAT_EQ(max.x.value, 110);
    EXPECT_FLOAT_EQ(max.y.value, 210);
    EXPECT_FLOAT_EQ(max.z.value, 5);
}

// A maximum that started from zero would stay there when every coordinate is negative, and the
// extents would wrongly take in the origin. The rule is checked both for the first build and for
// RecomputeExtents.
TEST_F(DrawingData, ADrawingAtNegativeCoordinatesDoesNotReachTheOrigin) {
    AddAndRelease(Prefs()->NewTerrainLine(), {{-500, -400, -3}, {-100, -50, -1}});
    FQZData data(doc, HWND(nullptr));
    FPoint min, max;
    data.BuildDrawing(min, max);
    EXPECT_FLOAT_EQ(max.x.value, -100);
    EXPECT_FLOAT_EQ(max.y.value, -50);
    data.RecomputeExtents();
    EXPECT_FLOAT_EQ(data.ExtentsMinimum()->x.value, -500);
    EXPECT_FLOAT_EQ(data.ExtentsMinimum()->y.value, -400);
    EXPECT_FLOAT_EQ(data.ExtentsMaximum()->x.value, -100);
    EXPECT_FLOAT_EQ(data.ExtentsMaximum()->y.value, -50);
    EXPECT_FLOAT_EQ(data.ExtentsMaximum()->z.value, -1);
}

// The same four points give 4 entities as a tree zone, which is closed back to its first point,
// but 3 as an open terrain line. A receiver gives one entity from one point, while an image
// roadway and a building with a single point give none.
TEST_F(DrawingData, EntitiesPerSegmentOfEachKind) {
    FPreferences* p = Prefs();
    const std::vector<P3> square{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    PtObjectId tree = Keep(Add(p->NewTreeZone(), square));
    PtObjectId line = Keep(Add(p->NewTerrainLine(), square));
    PtObjectId receiver = Keep(Add(p->NewReceiver(), {{5, 5, 0}}));
    PtObjectId image = Keep(Add(new FImageRoadway, {{0, 0, 0}, {5, 0, 0}}));
    PtObjectId lonely = Keep(Add(p->NewBuilding(), {{3, 3, 0}}));
    FQZData data(doc, HWND(nullptr));
    struct Case {
        PtObjectId id;
        size_t entities;
    };
    // Entities of earlier cases stay in the list, so each case looks at the growth in size and not
    // at the size itself.
    for (Case c : {Case{tree, 4}, {line, 3}, {receiver, 1}, {image, 0}, {lonely, 0}}) {
        PtObject* object = nullptr;
        // A failed load must end the test here, since the object is used and released below.
        ASSERT_EQ(db->Load(c.id, object), PtOK);
        const size_t before = data.Entities()->size();
        data.UpdateObject(dynamic_cast<FObject*>(object), QZ_ADD, true, false);
        EXPECT_EQ(data.Entities()->size() - before, c.entities) << c.id;
        object->Release();
    }
}

// The third argument of UpdateObject turns on the duplicate check. Three points make two segments,
// so the expected sizes are multiples of two.
TEST_F(DrawingData, TheDuplicateCheckAndTheUpdateKinds) {
    FRoadway* road = Add(Prefs()->NewRoadway(), {{0, 0, 0}, {100, 0, 0}, {200, 50, 0}});
    FQZData data(doc, HWND(nullptr));
    data.UpdateObject(road, QZ_ADD, true, false);
    // The number of kit entities is remembered and not fixed by the test; later steps only ask
    // whether it returns to this value.
    const int kit = data.DataArea()->entity_list->count;
    ASSERT_EQ(data.Entities()->size(), 2u);
    data.UpdateObject(road, QZ_ADD, true, false);
    EXPECT_EQ(data.Entities()->size(), 2u);
    EXPECT_EQ(data.DataArea()->entity_list->count, kit);
    // Without the check the two segments are entered a second time, giving 2 + 2 = 4. This also
    // sets up the modify below, which has to remove both sets.
    data.UpdateObject(road, QZ_ADD, false, false);
    EXPECT_EQ(data.Entities()->size(), 4u);
    // Modify replaces all of them; delete leaves nothing.
    data.UpdateObject(road, QZ_MODIFY, true, false);
    EXPECT_EQ(data.Entities()->size(), 2u);
    EXPECT_EQ(data.DataArea()->entity_list->count, kit);
    // The first segment, added first, is at the back of the list.
    auto* first = dynamic_cast<FRoadwayScreenEntity*>(data.Entities()->back());
    auto* second = dynamic_cast<FRoadwayScreenEntity*>(data.Entities()->front());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->IsFirstSegment(), 1);
    EXPECT_EQ(second->IsFirstSegment(), 0);
    // A view's selection loses the object's entities, each unmarked first.
    FScreenEntityList selection(data.Entities()->begin(), data.Entities()->end());
    PtOnDemand<FPolylineObject> ref;
    ref.SetTarget(road);
    int unmarked = 0;
    // The callback runs once for each entity taken out of the selection, here twice. Only the
    // selection shrinks; the drawing's own list still holds the entities until the delete below.
    data.DeselectEntitiesOfObject([&](FScreenEntity*) { ++unmarked; }, selection, ref);
    EXPECT_EQ(unmarked, 2);
    EXPECT_TRUE(selection.empty());
    data.UpdateObject(road, QZ_DELETE, true, false);
    EXPECT_TRUE(data.Entities()->empty());
    // The kit list must be emptied together with the entity list, or segments would stay in the
    // drawing with no entity to remove them by.
    EXPECT_EQ(data.DataArea()->entity_list->count, 0);
    // Modify of an object without entities only adds them.
    data.UpdateObject(road, QZ_MODIFY, true, false);
    EXPECT_EQ(data.Entities()->size(), 2u);
    // A null object has to be accepted. There is nothing to expect beyond the call returning.
    data.UpdateObject(nullptr, QZ_ADD, true, false);
    road->Release();
}

// The limit is inclusive: 20 pixels from the line still finds it, 21 does not, on either side.
TEST_F(DrawingData, NearestEntityWithinTwentyPixelsAndTies) {
    AddAndRelease(Prefs()->NewTerrainLine(), {{100, 100, 0}, {300, 100, 0}});
    ShowAll();
    OneToOne();
    int16 x = 0, y = 0;
    ASSERT_TRUE(window->WorldPointToScreen(Pt(200, 100), x, y));
    const FViewFilter all = Everything();
    auto near = [&](int px, int py, bool ends = false, int16 type = -1) {
        return drawing->FindNearestEntity(window.get(), Pt(float(px), float(py)), all, 20.0f, ends, type);
    };
    EXPECT_NE(near(x, y - 20), nullptr);
    EXPECT_EQ(near(x, y - 21), nullptr);
    EXPECT_EQ(near(x, y + 21), nullptr);
    // Beyond the end the distance is to the end point.
    int16 ex = 0, ey = 0;
    ASSERT_TRUE(window->WorldPointToScreen(Pt(300, 100), ex, ey));
    // The distance is Euclidean: 14 pixels both ways is about 19.8 and within the limit, 15 both
    // ways is about 21.2 and outside it.
    EXPECT_NE(near(ex + 14, ey + 14), nullptr);
    EXPECT_EQ(near(ex + 15, ey + 15), nullptr);
    // The nearest end is found however far away; the type and the filter narrow the search.
    EXPECT_NE(near(600, 0, true), nullptr);
    EXPECT_EQ(near(x, y, false, kEntityRoadway), nullptr);
    // A new filter shows nothing, so even a point exactly on the line finds no entity.
    FViewFilter none;
    EXPECT_EQ(drawing->FindNearestEntity(window.get(), Pt(float(x), float(y)), none, 20.0f, false, -1),
              nullptr);

    // A second line as far on the other side: the one added first wins the tie.
    FElevationLine* second = Add(Prefs()->NewTerrainLine(), {{100, 140, 0}, {300, 140, 0}});
    drawing->UpdateObject(second, QZ_ADD, true, false);
    // Additions go to the front of the list, so the line added first is at the back.
    FScreenEntity* older = drawing->Entities()->back();
    FScreenEntity* newer = drawing->Entities()->front();
    int16 y2 = 0;
    ASSERT_TRUE(window->WorldPointToScreen(Pt(200, 140), x, y2));
    // The gap must be even, or no whole pixel would be equally far from both lines. With rows near
    // 380 and 340 the middle is 360, 20 pixels from each and so still within the limit.
    ASSERT_EQ((y - y2) % 2, 0);
    EXPECT_EQ(near(x, (y + y2) / 2), older);
    // One pixel off the second line there is no tie, so the nearer entity wins although it was
    // added later.
    EXPECT_EQ(near(x, y2 + 1), newer);
    second->Release();
}

// The rectangle runs from x = 90 to 210 in world units. The segment from 100 to 200 lies wholly in
// it, while the one from 200 to 400 starts inside and ends outside.
TEST_F(DrawingData, EntitiesInsideAndOutsideARectangle) {
    AddAndRelease(Prefs()->NewTerrainLine(), {{100, 100, 0}, {200, 100, 0}, {400, 100, 0}});
    ShowAll();
    OneToOne();
    int16 x1, y1, x2, y2;
    window->WorldPointToScreen(Pt(90, 110), x1, y1);
    window->WorldPointToScreen(Pt(210, 90), x2, y2);
    FScreenEntityList inside, outside;
    outside.push_back(nullptr); // emptied first
    // The corners are passed as pixels, converted above from world points. The bool picks the
    // question: true collects entities wholly inside, false those wholly outside.
    drawing->SelectEntitiesInRect(window.get(), inside, Pt(x1, y1), Pt(x2, y2), Everything(), true, -1);
    drawing->SelectEntitiesInRect(window.get(), outside, Pt(x1, y1), Pt(x2, y2), Everything(), false, -1);
    EXPECT_EQ(inside.size(), 1u);
    // The second segment has one end inside: neither inside nor outside.
    EXPECT_EQ(outside.size(), 0u);
}

// A layer's flags are 0 when the filter shows its kind and 1 when it is frozen. The table holds
// the layers of hidden kinds too, so hiding changes flags and not which layers exist.
TEST_F(DrawingData, TheLayerTableFreezesWhatTheFilterHides) {
    FViewFilter receiversOnly;
    receiversOnly.SetShowReceivers(1);
    Show(receiversOnly);
    QZ_SCRN_GLB* sg = drawing->DataArea()->scrn_glb;
    struct Row {
        const char* name;
        int16 color;
    };
    // The order of the rows matters, because the loop requires rising slot numbers.
    const Row rows[] = {{"Recv", 0},     {"GZ", 0},        {"EL", 3},     {"Bldng", 1},   {"Brrr", 1},
                        {"Road", 0},     {"TZ", 3},        {"Contr", 6},  {"DXF", 0},     {"DXF W", 256},
                        {"Attitude", 0}, {"Contr DXF", 0}, {"Recv T", 0}, {"GZ T", 0},    {"EL T", 3},
                        {"Bldng T", 1},  {"Brrr T", 1},    {"Road T", 0}, {"TZ T", 3},    {"Contr T", 6},
                        {"DXF T", 0},    {"Recv N", 0},    {"GZ N", 0},   {"EL N", 3},    {"Bldng N", 1},
                        {"Brrr N", 1},   {"Road N", 0},    {"TZ N", 3},   {"Contr N", 6}, {"DXF N", 0}};
    int16 previous = 0;
    for (const Row& row : rows) {
        const int16 slot = drawing->LayerSlot(row.name);
        EXPECT_GT(slot, previous) << row.name; // made in this order after layer "0"
        previous = slot;
        QZ_LAYER_TBL* layer = sg->layers[slot];
        ASSERT_NE(layer, nullptr) << row.name;
        EXPECT_STREQ(layer->name, row.name);
        EXPECT_EQ(layer->color, row.color) << row.name;
        EXPECT_STREQ(layer->ltype, "CONTINUOUS");
        // The filter turns on receivers but not their texts or numbers, so "Recv" alone is thawed
        // and even "Recv T" and "Recv N" stay frozen.
        EXPECT_EQ(layer->flags, std::string(row.name) == "Recv" ? 0 : 1) << row.name;
    }
    // Show/Hide replaces the records in their slots.
    FViewFilter barriers;
    barriers.SetShowBarriers(1);
    barriers.SetShowBarrierText(1);
    const int16 slot = drawing->LayerSlot("Brrr");
    drawing->UpdateLayerTable(barriers, window.get(), QZ_MODIFY);
    // The slot must survive the update, since it is the index used to reach the layer. The record
    // is read again through the slot, as a pointer taken before the update may no longer be the
    // one in the table.
    EXPECT_EQ(drawing->LayerSlot("Brrr"), slot);
    EXPECT_EQ(sg->layers[slot]->flags, 0);
    EXPECT_EQ(sg->layers[drawing->LayerSlot("Brrr T")]->flags, 0);
    // The new filter replaces the old one and is not added to it, so receivers are now frozen.
    EXPECT_EQ(sg->layers[drawing->LayerSlot("Recv")]->flags, 1);
    // The dash line types.
    int found = 0;
    for (int i = 0; i < sg->ltype_count; ++i)
        if (QZ_LTYPE_TBL* lt = sg->ltypes[i]) {
            // A right pattern counts 1 and a wrong one 100, so a wrong record cannot be hidden in
            // the expected sum of 2.
            if (std::string(lt->name) == "QARDASH")
                found += lt->pattern_length == 10.0 && lt->dash_count == 2 ? 1 : 100;
            if (std::string(lt->name) == "ABSDASH")
                found += lt->pattern_length == 1.0 ? 1 : 100;
        }
    EXPECT_EQ(found, 2);
}

// Counts kit entities by layer first, so that a kind missing from the drawing is reported by its
// layer's name and not just as differing pixels.
TEST_F(DrawingData, OneObjectOfEachTypeOnItsLayersMatchesTheReferenceImage) {
    AddOneOfEach();
    Show(WithoutAttitude());
    for (const char* layer :
         {"Recv",  "Recv T",  "Recv N",  "Road",  "Road T",  "Road N", "Brrr", "Brrr T", "Brrr N",
          "Bldng", "Bldng T", "Bldng N", "EL",    "EL T",    "EL N",   "GZ",   "GZ T",   "GZ N",
          "TZ",    "TZ T",    "TZ N",    "Contr", "Contr N", "DXF",    "DXF N"})
        EXPECT_GT(KitEntitiesOn(layer), 0) << layer;
    // Contour-zone and DXF points carry no names; no kit entity lies outside the table's layers.
    EXPECT_EQ(KitEntitiesOn("Contr T"), 0);
    EXPECT_EQ(KitEntitiesOn("DXF T"), 0);
    EXPECT_EQ(KitEntitiesOn("0"), 0);

    const QImage got = window->BackingImage().convertToFormat(QImage::Format_RGB32);
    const std::string reference = std::string(QAR_TEST_DATA_DIR) + "/cadwindow/one_of_each.png";
    // With the variable set, the new picture is saved first and then read back as the reference,
    // so such a run compares the picture with itself.
    if (std::getenv("QAR_WRITE_REFERENCE_IMAGES"))
        got.save(QString::fromStdString(reference));
    const QImage want(QString::fromStdString(reference));
    ASSERT_FALSE(want.isNull()) << reference;
    // The sizes must agree before pixels are compared and before the allowance is worked out from
    // the size.
    ASSERT_EQ(got.size(), want.size());
    // A line's end pixel or a rounding step may differ: at most 0.2 % of the pixels.
    const int differing = DifferingPixels(got, want);
    // The allowance scales with the picture: 640 by 480 pixels would permit 307200 / 500 = 614
    // differing ones.
    EXPECT_LE(differing, got.width() * got.height() / 500);
    if (differing > got.width() * got.height() / 500)
        WriteDifference(got, want, "cadwindow_one_of_each");
    // Hiding the kinds leaves a white window.
    window->ShownFilter() = FViewFilter();
    // The layer table has to be updated after the filter changes and before the repaint, because
    // the frozen flags come from this call.
    drawing->UpdateLayerTable(window->ShownFilter(), window.get(), QZ_MODIFY);
    window->Invalidate(true);
    window->UpdateWindow();
    QImage white(got.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(DifferingPixels(window->BackingImage(), white), 0);
}

TEST_F(DrawingData, ABarrierAddedAndRemovedLeavesNothingOnTheScreen) {
    // An oblique view, where the posts and the top line stand apart from the base line.
    Show(WithoutAttitude(), {1, -2, 1});
    window->ZoomToWindow(Pt(-200, -200), Pt(200, 200));
    window->Invalidate(true);
    window->UpdateWindow();
    // A deep copy is needed: later painting into the backing image must not alter the picture kept
    // for comparison.
    const QImage empty = window->BackingImage().copy();
    FBarrier* wall = Prefs()->NewBarrier();
    Add(wall, {{-100, 0, 0}, {100, 0, 0}});
    // Heights of 40 and 60 ft.
    {
        FPoint* p = nullptr;
        float h = 40;
        int16 code = wall->GetFirstPoint(p);
        // The height grows by 20 per point, giving 40 at the first and 60 at the second. A point
        // is stored and released before the next one is fetched, and the loop ends on the first
        // code other than PtOK.
        while (code == PtOK) {
            dynamic_cast<FBarrierPoint*>(p)->height.value = h;
            EXPECT_EQ(p->Store(3), PtOK);
            h += 20;
            wall->ReleasePoint(p);
            code = wall->GetNextPoint(p);
        }
    }
    // With the last argument true the change is drawn at once: the picture is copied without an
    // Invalidate or UpdateWindow in between.
    drawing->UpdateObject(wall, QZ_ADD, true, true);
    const QImage drawn = window->BackingImage().copy();
    EXPECT_GT(DifferingPixels(drawn, empty), 100);
    // What the addition drew is what a full repaint draws.
    window->Invalidate(true);
    window->UpdateWindow();
    EXPECT_LE(DifferingPixels(window->BackingImage(), drawn), 10);
    auto* entity = dynamic_cast<FBarrierScreenEntity*>(drawing->Entities()->front());
    ASSERT_NE(entity, nullptr);
    // The top is the base height plus the barrier's height. The base is at 0 here, so the tops are
    // 40 and 60.
    EXPECT_FLOAT_EQ(entity->StartTop().z.value, 40);
    EXPECT_FLOAT_EQ(entity->EndTop().z.value, 60);
    drawing->UpdateObject(wall, QZ_DELETE, true, true);
    // Erasing has no tolerance, unlike the repaint: one pixel left behind fails the test.
    EXPECT_EQ(DifferingPixels(window->BackingImage(), empty), 0);
    EXPECT_TRUE(drawing->Entities()->empty());
    wall->Release();
}

TEST_F(DrawingData, TheRunDocumentBuildsRealDrawingData) {
    // The factory must be in place before the rebuild, which uses it to make the document's
    // drawing data.
    InstallDrawingDataFactory();
    AddOneOfEach();
    doc->RebuildDrawingData();
    auto* data = dynamic_cast<FQZData*>(doc->GetDrawingData());
    ASSERT_NE(data, nullptr);
    // 1 receiver, 2 road, 1 barrier, 1 building, 1 terrain, 4 ground, 3 tree, 4 contour and 1 DXF segments.
    EXPECT_EQ(data->Entities()->size(), 18u);
    EXPECT_NE(data->AttitudeInsert(), nullptr);
    QZ_SCRN_GLB* sg = data->DataArea()->scrn_glb;
    for (const char* name : {"Recv", "Brrr", "DXF N"})
        EXPECT_EQ(sg->layers[data->LayerSlot(name)]->flags, 1) << name;

    // A view's parasite shows the document's drawing in a data area of its own.
    window = std::make_unique<TestCadWindow>();
    window->ShownFilter().CopyFrom(WithoutAttitude());
    auto parasite = std::make_unique<FQZDataParasite>(window.get(), data);
    window->SetDrawingData(parasite.get());
    window->resize(640, 480);
    window->UpdateWindow();
    // The parasite shares the entity and kit lists by pointer but has its own layer table. So
    // "Brrr" is thawed here while the same layer stays frozen in the document's own table.
    EXPECT_EQ(parasite->Entities(), data->Entities());
    EXPECT_EQ(parasite->DataArea()->entity_list, data->DataArea()->entity_list);
    EXPECT_EQ(parasite->DataArea()->scrn_glb->layers[parasite->LayerSlot("Brrr")]->flags, 0);
    QImage white(640, 480, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_GT(DifferingPixels(window->BackingImage(), white), 100);
    // The window was given a plain pointer to the parasite, and the parasite one to the document's
    // data, so they are destroyed in that order. The shared entities must outlive both.
    window.reset();
    parasite.reset();
    EXPECT_EQ(data->Entities()->size(), 18u);
    doc->RebuildDrawingData();
    // The factory is set by a static call and would stay in force for later tests. Clearing it
    // also shows that a rebuild without a factory leaves the document with no drawing data.
    FVEPDocument::SetDrawingDataFactory(nullptr);
    doc->RebuildDrawingData();
    EXPECT_EQ(doc->GetDrawingData(), nullptr);
}

// Takes one kind at a time through adding, a full repaint and deleting. The window is back to the
// empty picture before the next kind, so a failure belongs to the type code printed with it.
TEST_F(DrawingData, EveryKindDrawnAtOnceIsWhatARepaintShowsAndErasedLeavesNothing) {
    Show(WithoutAttitude(), {1, -2, 1});
    window->ZoomToWindow(Pt(-50, -50), Pt(700, 500));
    window->Invalidate(true);
    window->UpdateWindow();
    const QImage empty = window->BackingImage().copy();
    FPreferences* p = Prefs();
    FRoadway* road = p->NewRoadway();
    road->controlDevice = 3;
    FBuilding* row = p->NewBuilding();
    row->averageHeight.value = 25;
    FTreeZone* trees = p->NewTreeZone();
    trees->averageHeight.value = 40;
    const std::vector<P3> path{{100, 100, 0}, {300, 150, 10}, {500, 100, 0}};
    std::vector<FPolylineObject*> objects{Add(p->NewReceiver(), {{200, 200, 0}}, "R"),
                                          Add(road, path),
                                          Add(row, path),
                                          Add(p->NewTerrainLine(), path),
                                          Add(p->NewGroundZone(), path),
                                          Add(trees, path),
                                          Add(p->NewContourZone(), path),
                                          Add(new FDXFPolyline, path)};
    for (FPolylineObject* object : objects) {
        drawing->UpdateObject(object, QZ_ADD, true, true);
        const QImage drawn = window->BackingImage().copy();
        EXPECT_GT(DifferingPixels(drawn, empty), 20) << object->GetTypeCode();
        window->Invalidate(true);
        window->UpdateWindow();
        EXPECT_LE(DifferingPixels(window->BackingImage(), drawn), 10) << object->GetTypeCode();
        drawing->UpdateObject(object, QZ_DELETE, true, true);
        EXPECT_EQ(DifferingPixels(window->BackingImage(), empty), 0) << object->GetTypeCode();
        object->Release();
    }
    // The indicator's kit entity exists although the filter hides it, so the list ends at one and
    // not at zero.
    EXPECT_EQ(KitEntityCount(), 1); // the attitude indicator
}
