/*
 * Runs DXF drawings through the import variants and checks the entities and blocks they keep, the
 * objects they store, and what they tell through boxes, gauges and report text. A test takes a
 * drawing from DxfText or the data folder, constructs an import on its path, calls Process and
 * then looks at the results. Opening happens in the constructor, so IsUsable has its answer before
 * Process, which reads the file once. Merging and Finish come after Process. Boxes and gauges are
 * scripted, so a cancel or an answer has to be set up before the Process call it should affect.
 */
#include "ImportFixture.h"

#include "cadkit/qz_dxf.h"
#include "platform/base/ProgressGauge.h"

#include <cstring>
#include <functional>
#include <memory>

namespace {

using Factory = std::function<std::unique_ptr<FDXFInput>(const std::string&, PtBase*)>;

// Wraps the constructor of T so that a table can hold different variants as values of one type.
// The pointer to T becomes a pointer to FDXFInput on return, so callers work through the base
// class.
template <class T> Factory Make() {
    return [](const std::string& path, PtBase* db) { return std::make_unique<T>(nullptr, path, db); };
}

std::vector<std::string> TextValues(LL_LIST_HDR* list) {
    std::vector<std::string> out;
    for (QZ_ENTITY* e : Entities(list))
        if (e->type == QZ_TEXT)
            out.push_back(static_cast<QZ_TEXT_ENT*>(e->data)->value);
    return out;
}

// Gives null for an empty block list, so callers assert on the result before they use it. The list
// itself has to exist.
QZ_BLOCK_ENT* FirstBlock(QZ_DATA_AREA* da) {
    return da->block_list->first ? static_cast<QZ_BLOCK_ENT*>(da->block_list->first->data) : nullptr;
}

} // namespace

TEST_F(ImportFixture, AFileThatCannotBeOpenedIsReportedAndLeavesTheImportUnusable) {
    FDXFFileImport import(nullptr, tmp / "none.dxf", &db);
    EXPECT_FALSE(import.IsUsable());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Error Opening DXF File for Import.");
    EXPECT_EQ(boxes.Last().caption, "DXF Import Error");
    // The gauge is made after the failed open to show that Process gives up early: it returns 0,
    // adds no second box and writes no message to the gauge. The merge and clip calls that follow
    // must also be harmless with a null argument.
    auto gauge = CreateProgressGauge(nullptr, 0, 0, "DXF Import");
    EXPECT_EQ(import.Process(gauge.get()), 0);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_TRUE(gauges.gauges[0]->messages.empty());
    import.MergeEntitiesInto(nullptr);
    import.ClipToBoundary(nullptr);
}

TEST_F(ImportFixture, FrozenLockedOffAndDependentLayersDropTheirEntitiesAndBlockContents) {
    FDXFWallpaperImport import(nullptr, Data("layers.dxf"), &db);
    ASSERT_TRUE(import.IsUsable());
    ASSERT_EQ(import.Process(nullptr), 1);
    QZ_DATA_AREA* da = import.DataArea();
    // A layer that the LAYER table does not declare is made, so its entities come in.
    EXPECT_EQ(TextValues(da->entity_list), (std::vector<std::string>{"ON", "REF", "MISSING", "0"}));
    for (QZ_ENTITY* e : Entities(da->entity_list)) {
        EXPECT_STREQ(e->layer, "DXF W");
        EXPECT_STREQ(e->ltype, "BYLAYER");
        EXPECT_EQ(e->color, 256);
    }
    // Inside the block only the lines on ON, MISSING and REF stay, relayered as well.
    QZ_BLOCK_ENT* block = FirstBlock(da);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(LL_GET_LIST_COUNT(block->entities), 3);
    for (QZ_ENTITY* e : Entities(block->entities))
        EXPECT_STREQ(e->layer, "DXF W");

    // The slots: "0" in slot 0 (the file's own), the others in table order; the referenced bit is gone.
    QZ_SCRN_GLB* sg = da->scrn_glb;
    EXPECT_EQ(sg->layer_count, 9); // the data area's default layer, the file's seven and the one made
    const char* names[] = {"0", "ON", "FROZEN", "LOCKED", "OFF", "REF", "XREF", "MISSING"};
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(sg->layers[i], nullptr) << i;
        EXPECT_STREQ(sg->layers[i]->name, names[i]);
    }
    // The count of 9 is one more than the eight names, because the default layer and the file's
    // "0" are both counted but share slot 0. A walk up to layer_count therefore meets a null slot
    // here and has to test for it.
    EXPECT_EQ(sg->layers[8], nullptr);
    EXPECT_EQ(sg->layers[5]->flags, 0);
}

TEST_F(ImportFixture, OnlyTheFirst256LayersAreHeld) {
    DxfText dxf;
    dxf.Section("TABLES").Group(0, "TABLE").Group(2, "LAYER");
    for (int i = 1; i <= 300; ++i)
        dxf.Layer("L" + std::to_string(i), 0, 7);
    dxf.Group(0, "ENDTAB").EndSection().Section("ENTITIES");
    // Slot 0 belongs to the default layer, so L1 to L255 fill slots 1 to 255 and L256 is the first
    // without a slot. The text on "0" stays although the table does not declare that layer.
    dxf.Text("L255", 0, 0).Text("L256", 1, 1).Text("L300", 2, 2).Text("0", 3, 3);
    dxf.EndSection().Eof();
    FDXFWallpaperImport import(nullptr, Write("many.dxf", dxf.str()), &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    QZ_SCRN_GLB* sg = import.DataArea()->scrn_glb;
    EXPECT_EQ(sg->layer_count, 256);
    EXPECT_STREQ(sg->layers[255]->name, "L255");
    // The x coordinate tells the texts apart, since this import moves what it keeps to a layer of
    // its own. The values 0 and 3 are the texts written for L255 and "0".
    std::vector<double> kept;
    for (QZ_ENTITY* e : Entities(import.DataArea()->entity_list))
        kept.push_back(static_cast<QZ_TEXT_ENT*>(e->data)->insert.x);
    EXPECT_EQ(kept, (std::vector<double>{0, 3}));
}

TEST_F(ImportFixture, EachVariantKeepsItsOwnKindsAndOnlyTheFileImportMakesObjects) {
    struct Case {
        const char* name;
        Factory make;
        std::vector<int16> kept;
        int32 objects;
    } cases[] = {
        {"file", Make<FDXFFileImport>(), {QZ_TEXT, QZ_INSERT}, 5},
        {"wallpaper",
         Make<FDXFWallpaperImport>(),
         {QZ_LINE, QZ_CIRCLE, QZ_ARC, QZ_TEXT, QZ_POLYLINE, QZ_3DLINE, QZ_INSERT},
         0},
        {"contour", Make<FDXFContourImport>(), {QZ_POINT, QZ_TEXT, QZ_POLYLINE}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so each is measured by the difference. The file import
        // leaves 5 objects behind, and the wallpaper import must still show 0 new ones.
        const int32 before = ObjectCount();
        auto import = c.make(Data("kinds.dxf"), &db);
        ASSERT_EQ(import->Process(nullptr), 1);
        EXPECT_EQ(Types(import->DataArea()->entity_list), c.kept);
        // The polyline that is kept is the simple one.
        for (QZ_ENTITY* e : Entities(import->DataArea()->entity_list))
            if (e->type == QZ_POLYLINE) {
                EXPECT_EQ(static_cast<QZ_POLYLINE_ENT*>(e->data)->flags, 0);
            }
        EXPECT_EQ(ObjectCount() - before, c.objects);
    }
}

TEST_F(ImportFixture, ProcessShowsItsStepsAndCountsEveryEntityAndBlock) {
    DxfText dxf;
    dxf.Section("ENTITIES");
    for (int i = 0; i < 7; ++i)
        dxf.Text("0", i, i);
    dxf.EndSection().Section("BLOCKS");
    for (int i = 0; i < 3; ++i)
        dxf.Group(0, "BLOCK")
            .Group(8, "0")
            .Group(2, "B" + std::to_string(i))
            .Text("0", 0, 0)
            .Group(0, "ENDBLK");
    dxf.EndSection().Eof();
    FDXFFileImport import(nullptr, Write("steps.dxf", dxf.str()), &db);
    gauges.KeepDetails();
    auto gauge = CreateProgressGauge(nullptr, 0, 0, "DXF Import");
    ASSERT_EQ(import.Process(gauge.get()), 1);
    const FRecordedGauge& g = *gauges.gauges.at(0);
    EXPECT_EQ(g.messages, (std::vector<std::string>{"Reading DXF File...", "Compressing Layers..."}));
    EXPECT_EQ(g.details, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(g.minimum, 0);
    // Seven entities and three blocks make ten steps. The text inside each block adds none,
    // because a block counts as one step whatever it holds.
    EXPECT_EQ(g.maximum, 10);
    EXPECT_EQ(g.positions, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(g.cancelEnabled);
    EXPECT_TRUE(g.shown);
    EXPECT_EQ(gauges.gauges.size(), 1u);
    EXPECT_EQ(boxes.Count(), 0u);
    // The file is read only once.
    EXPECT_EQ(import.Process(gauge.get()), 0);
    // The second Process returns 0 without making the import unusable or emptying it: the seven
    // texts of the first call are still in the list.
    EXPECT_TRUE(import.IsUsable());
    EXPECT_EQ(LL_GET_LIST_COUNT(import.DataArea()->entity_list), 7);
}

TEST_F(ImportFixture, CancelDuringTheEntityPassTakesTheImportBackAndLeavesTheRunAsItWas) {
    // An object of an earlier import and a point of another object stay.
    auto* earlier = new FDXFPolyline();
    ASSERT_EQ(earlier->AssignToDatabase(&db), PtOK);
    ASSERT_EQ(earlier->Store(), PtOK);
    earlier->Release();
    auto* point = new FPoint();
    ASSERT_EQ(point->AssignToDatabase(&db), PtOK);
    ASSERT_EQ(point->Store(), PtOK);
    // The id is taken while the test still holds its reference; after Release only the id is used
    // to find the point again.
    const PtObjectId pointId = point->ObjectId();
    point->Release();

    FDXFFileImport import(nullptr, Data("shapes.dxf"), &db);
    // The fifth step answers with a cancel, so the positions must end at 5 even if the drawing
    // holds more entities.
    gauges.CancelAt(5);
    auto gauge = CreateProgressGauge(nullptr, 0, 0, "DXF Import");
    EXPECT_EQ(import.Process(gauge.get()), 0);
    EXPECT_EQ(gauges.gauges[0]->positions, (std::vector<int>{1, 2, 3, 4, 5}));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "You Have Aborted the DXF Import.");
    EXPECT_EQ(boxes.Last().caption, "DXF Import Error");
    // The five objects made before Cancel are gone with the transaction; nothing is left to purge.
    EXPECT_EQ(gauges.gauges.size(), 1u);
    // The one object left is the earlier one. A cancel that deleted all DXF objects instead of
    // rolling back would give 0 here, and might take the unrelated point with it, which the Load
    // below checks.
    EXPECT_EQ(ObjectCount(), 1);
    EXPECT_EQ(db.TransactionDepth(), 0);
    PtObject* kept = nullptr;
    EXPECT_EQ(db.Load(pointId, kept), PtOK);
    if (kept)
        kept->Release();
}

TEST_F(ImportFixture, CancelDuringTheBlockPassTakesBackTheObjectsOfTheEntityPass) {
    DxfText dxf;
    dxf.Section("ENTITIES").Line("0", 0, 0, 1, 1).Line("0", 1, 1, 2, 2).EndSection().Section("BLOCKS");
    for (int i = 0; i < 6; ++i)
        dxf.Group(0, "BLOCK")
            .Group(8, "0")
            .Group(2, "B" + std::to_string(i))
            .Line("0", 0, 0, 1, 0)
            .Group(0, "ENDBLK");
    dxf.EndSection().Eof();
    FDXFFileImport import(nullptr, Write("blocks.dxf", dxf.str()), &db);
    gauges.CancelAt(5);
    auto gauge = CreateProgressGauge(nullptr, 0, 0, "DXF Import");
    EXPECT_EQ(import.Process(gauge.get()), 0);
    // Two lines and six blocks make a range of 8. Step 5 is thus the third block, well after the
    // entity pass has made its objects, and the count of 0 below shows that both passes share one
    // fate.
    EXPECT_EQ(gauges.gauges[0]->maximum, 8);
    EXPECT_EQ(gauges.gauges[0]->positions, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(ObjectCount(), 0);
}

// A gauge that notes how deep the database's transactions are at each step of the filter.
class TransactionWatch final : public IProgressGauge {
public:
    // Only a reference is kept, so the database has to outlive the gauge.
    explicit TransactionWatch(PtBase& database) : db(database) {}
    void SetMessageText(const std::string&) override {}
    void SetDetailText(const std::string&) override {}
    void SetRange(int, int) override {}
    void EnableOkButton(bool) override {}
    void EnableCancelButton(bool) override {}
    void Show(bool) override {}
    // Returning 0 lets the filter go on, as the result of 1 from Process in the next test shows.
    // The depth is noted during the step, while the import is still at work.
    int Step(int, int, bool) override {
        depths.push_back(db.TransactionDepth());
        return 0;
    }
    int Result() const override { return 0; }
    PtBase& db;
    std::vector<int> depths;
};

TEST_F(ImportFixture, TheFileImportStoresItsObjectsInOneTransaction) {
    DxfText dxf;
    dxf.Section("ENTITIES");
    for (int i = 0; i < 50; ++i)
        dxf.Line("0", i, 0, i, 1);
    dxf.EndSection().Eof();
    FDXFFileImport import(nullptr, Write("lines.dxf", dxf.str()), &db);
    TransactionWatch watch(db);
    ASSERT_EQ(import.Process(&watch), 1);
    // The parentheses make fifty entries of 1; braces would make the two entries 50 and 1. A
    // transaction closed before a step would show as 0, and a nested one still open as 2.
    EXPECT_EQ(watch.depths, std::vector<int>(50, 1));
    EXPECT_EQ(ObjectCount(), 50);
    EXPECT_EQ(db.TransactionDepth(), 0);
    // Committed: the objects are there after the database is opened again.
    ASSERT_EQ(db.CloseDatabase(), PtOK);
    ASSERT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), PtOK);
    EXPECT_EQ(ObjectCount(), 50);
}

TEST_F(ImportFixture, ABinaryFileIsRefusedWithAMessage) {
    // The explicit length is needed because the text holds zero bytes, at the first of which a
    // plain C string would end. The 25 bytes are 18 letters and spaces, 2 for the line end, the
    // control byte, 3 written zeros and the literal's own terminator.
    const std::string path = Write("binary.dxf", std::string("Program Binary DXF\r\n\x1a\0\0\0", 25));
    FDXFFileImport import(nullptr, path, &db);
    EXPECT_FALSE(import.IsUsable());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              "This DXF file is binary.  Save the drawing as an ASCII DXF file and import that file.");
    EXPECT_EQ(boxes.Last().caption, "DXF Import Error");
    EXPECT_EQ(import.Process(nullptr), 0);
}

TEST_F(ImportFixture, WhatTheDrawingHeldAndTheImportCouldNotTakeIsToldLineByLine) {
    // A site plan whose polylines name a layer the LAYER table lacks comes in whole.
    DxfText dxf;
    dxf.Section("TABLES")
        .Group(0, "TABLE")
        .Group(2, "LAYER")
        .Layer("0", 0, 7)
        .Group(0, "ENDTAB")
        .EndSection();
    dxf.Section("ENTITIES");
    for (int i = 0; i < 20; ++i) {
        dxf.Group(0, "POLYLINE").Group(8, "SITE").Group(66, "1");
        for (int k = 0; k < 3; ++k)
            dxf.Group(0, "VERTEX").Group(8, "SITE").Group(10, double(i)).Group(20, double(k));
        dxf.Group(0, "SEQEND");
    }
    // A group 0 starts the next entity, so these are three entities, the last two with no groups
    // of their own. They are counted by kind, which gives the "2 LWPOLYLINE, 1 ELLIPSE" of the
    // report.
    dxf.Group(0, "LWPOLYLINE").Group(8, "SITE").Group(0, "LWPOLYLINE").Group(0, "ELLIPSE");
    // Text ends with its value and not with a new group 0, so the chained group 67 still belongs
    // to this entity and puts it in paper space. It must not be drawn even though its kind is one
    // the import keeps.
    dxf.Text("SITE", 1, 1).Group(67, "1");
    dxf.EndSection().Eof();
    const std::string path = Write("site.dxf", dxf.str());
    {
        FDXFWallpaperImport background(nullptr, path, &db);
        ASSERT_EQ(background.Process(nullptr), 1);
        EXPECT_EQ(LL_GET_LIST_COUNT(background.DataArea()->entity_list), 20);
        EXPECT_EQ(background.ReportText(),
                  "Parts of the DXF drawing were not imported:\n"
                  "3 entities of kinds that cannot be imported (2 LWPOLYLINE, 1 ELLIPSE)\n"
                  "To keep them, save the drawing as an R12 DXF file, which writes them as kinds this "
                  "program reads, and import that file.\n"
                  "1 entities of paper space");
    }
    FDXFFileImport file(nullptr, path, &db);
    ASSERT_EQ(file.Process(nullptr), 1);
    // The wallpaper import made no objects, so all 20 come from the file import. What was left out
    // goes into the report text and raises no message box.
    EXPECT_EQ(ObjectCount(), 20);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ImportFixture, EntitiesOnLayersBeyondTheSlotsAndCutPolylinesAreTold) {
    DxfText dxf;
    dxf.Section("TABLES").Group(0, "TABLE").Group(2, "LAYER");
    for (int i = 1; i <= 300; ++i)
        dxf.Layer("L" + std::to_string(i), 0, 7);
    dxf.Group(0, "ENDTAB").EndSection().Section("ENTITIES");
    dxf.Text("L1", 0, 0).Text("L299", 1, 1).Text("L300", 2, 2);
    dxf.Group(0, "POLYLINE").Group(5, "A1").Group(8, "L1");
    // This writes 32767 + 3 = 32770 vertices, three more than a 16-bit signed count can hold. The
    // remainder keeps x between 0 and 6, so that only the number of vertices is unusual.
    for (int k = 0; k < INT16_MAX + 3; ++k)
        dxf.Group(0, "VERTEX").Group(10, double(k % 7)).Group(20, 0.0);
    dxf.Group(0, "SEQEND").EndSection().Eof();
    FDXFWallpaperImport import(nullptr, Write("many.dxf", dxf.str()), &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    // The cut polyline is named by its handle from group 5 and its layer. The two entities beyond
    // the slots are the texts on L299 and L300; the text on L1 has a slot and goes unmentioned.
    EXPECT_EQ(import.ReportText(), "Parts of the DXF drawing were not imported:\n"
                                   "POLYLINE A1 on layer L1: 32767 of its 32770 vertices kept\n"
                                   "2 entities on layers beyond the first 256");
}

TEST_F(ImportFixture, TheHeaderExtentsWidenButNeverNarrowTheDrawingsExtents) {
    FDXFWallpaperImport wide(nullptr, Data("layers.dxf"), &db);
    ASSERT_EQ(wide.Process(nullptr), 1);
    EXPECT_TRUE(wide.HeaderRead());
    const QZ_RECT_3D& box = wide.DataArea()->scrn_glb->dwg_box;
    EXPECT_EQ(box.min.x, -50.0);
    EXPECT_EQ(box.min.y, -60.0);
    EXPECT_EQ(box.min.z, -5.0);
    EXPECT_EQ(box.max.x, 500.0);
    EXPECT_EQ(box.max.y, 600.0);
    EXPECT_EQ(box.max.z, 50.0);

    DxfText dxf;
    dxf.Section("HEADER")
        .Group(9, "$EXTMIN")
        .Group(10, 10.0)
        .Group(20, 10.0)
        .Group(30, 0.0)
        .Group(9, "$EXTMAX")
        .Group(10, 20.0)
        .Group(20, 20.0)
        .Group(30, 0.0)
        .EndSection();
    // The header claims 10 to 20 on both axes, but this line runs from (0, -5) to (100, 95). The
    // smaller minimum and the larger maximum win on each axis, so the header changes nothing.
    dxf.Section("ENTITIES").Line("0", 0, -5, 100, 95).EndSection().Eof();
    FDXFWallpaperImport narrow(nullptr, Write("narrow.dxf", dxf.str()), &db);
    ASSERT_EQ(narrow.Process(nullptr), 1);
    const QZ_RECT_3D& kept = narrow.DataArea()->scrn_glb->dwg_box;
    EXPECT_EQ(kept.min.x, 0.0);
    EXPECT_EQ(kept.min.y, -5.0);
    EXPECT_EQ(kept.max.x, 100.0);
    EXPECT_EQ(kept.max.y, 95.0);
}

TEST_F(ImportFixture, WithoutAHeaderSectionThePlanExtentsAreThoseOfTheEntities) {
    FDXFWallpaperImport wallpaper(nullptr, Data("kinds.dxf"), &db);
    FDXFContourImport contour(nullptr, Data("kinds.dxf"), &db);
    ASSERT_EQ(wallpaper.Process(nullptr), 1);
    ASSERT_EQ(contour.Process(nullptr), 1);
    EXPECT_TRUE(wallpaper.HeaderRead());
    // Both imports read the same file and still differ here, so HeaderRead depends on the variant
    // and cannot be used to tell whether a file has a HEADER section.
    EXPECT_FALSE(contour.HeaderRead());
    const QZ_RECT_3D& a = wallpaper.DataArea()->scrn_glb->dwg_box;
    const QZ_RECT_3D& b = contour.DataArea()->scrn_glb->dwg_box;
    EXPECT_EQ(a.min.x, b.min.x);
    EXPECT_EQ(a.min.y, b.min.y);
    EXPECT_EQ(a.max.x, b.max.x);
    EXPECT_EQ(a.max.y, b.max.y);
    // Fixed numbers as well, because two boxes that were wrong in the same way would pass the
    // comparisons above.
    EXPECT_EQ(a.min.x, 0.0);
    EXPECT_EQ(a.max.x, 10.0);
}

TEST_F(ImportFixture, TheBackgroundHandsItsExtentsToANonEmptyDrawingInSinglePrecision) {
    DxfText dxf;
    dxf.Section("HEADER")
        .Group(9, "$EXTMIN")
        .Group(10, -0.1)
        .Group(20, -0.2)
        .Group(30, -0.3)
        .Group(9, "$EXTMAX")
        .Group(10, 500.1)
        .Group(20, 600.2)
        .Group(30, 7.7)
        .EndSection();
    dxf.Section("ENTITIES").Line("0", 0, 0, 1, 1).EndSection().Eof();
    FDXFWallpaperImport import(nullptr, Write("extents.dxf", dxf.str()), &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    QZ_DATA_AREA* drawing = QZ_CREATE_DATA_AREA();
    ASSERT_NE(drawing, nullptr);
    // A copy, so that it keeps the old box while Finish works on the drawing. With 0 as the second
    // argument the extents are not handed over.
    const QZ_RECT_3D before = drawing->scrn_glb->dwg_box;
    import.Finish(drawing, 0);
    EXPECT_EQ(drawing->scrn_glb->dwg_box.max.x, before.max.x);
    import.Finish(drawing, 3);
    // A reference, unlike the copy above: the check after the file import's Finish reads the
    // drawing's current box through it.
    const QZ_RECT_3D& box = drawing->scrn_glb->dwg_box;
    // The values pass through float on the way, and the comparison is exact. 500.1 arrives as
    // about 500.100006, so comparing with the plain double 500.1 would fail.
    EXPECT_EQ(box.min.x, double(-0.1f));
    EXPECT_EQ(box.min.y, double(-0.2f));
    EXPECT_EQ(box.min.z, double(-0.3f));
    EXPECT_EQ(box.max.x, double(500.1f));
    EXPECT_EQ(box.max.y, double(600.2f));
    EXPECT_EQ(box.max.z, double(7.7f));
    // The file import's Finish leaves the drawing alone.
    FDXFFileImport file(nullptr, Data("layers.dxf"), &db);
    ASSERT_EQ(file.Process(nullptr), 1);
    file.Finish(drawing, 3);
    EXPECT_EQ(box.max.x, double(500.1f));
    QZ_PURGE_DATA_AREA(drawing);
}

TEST_F(ImportFixture, MergingMovesEverythingToTheEndOfTheDrawingAndPurgingTakesOneLayerOut) {
    QZ_DATA_AREA* drawing = QZ_CREATE_DATA_AREA();
    ASSERT_NE(drawing, nullptr);
    {
        FDXFContourImport contour(nullptr, Data("kinds.dxf"), &db);
        ASSERT_EQ(contour.Process(nullptr), 1);
        contour.MergeEntitiesInto(drawing);
        // The entities have moved and were not copied: the import's list is empty, and the
        // drawing's list is read only after this import has been destroyed. The later checks would
        // touch freed memory if the import still owned them.
        EXPECT_EQ(LL_GET_LIST_COUNT(contour.DataArea()->entity_list), 0);
        EXPECT_EQ(contour.DataArea()->entity_list->first, nullptr);
    }
    FDXFWallpaperImport background(nullptr, Data("layers.dxf"), &db);
    ASSERT_EQ(background.Process(nullptr), 1);
    background.MergeEntitiesInto(drawing);
    background.MergeBlocksInto(drawing);
    EXPECT_EQ(LL_GET_LIST_COUNT(background.DataArea()->entity_list), 0);
    EXPECT_EQ(LL_GET_LIST_COUNT(background.DataArea()->block_list), 0);
    EXPECT_EQ(Types(drawing->entity_list),
              (std::vector<int16>{QZ_POINT, QZ_TEXT, QZ_POLYLINE, QZ_TEXT, QZ_TEXT, QZ_TEXT, QZ_TEXT}));
    EXPECT_EQ(LL_GET_LIST_COUNT(drawing->entity_list), 7);
    EXPECT_EQ(LL_GET_LIST_COUNT(drawing->block_list), 1);

    EXPECT_EQ(PurgeLayerEntities(drawing, "Nothing"), 0);
    // The result says whether something was removed, not how much: three entities go here and four
    // in the next purge, and both return 1. A layer with nothing on it gives 0.
    EXPECT_EQ(PurgeLayerEntities(drawing, "Contr DXF"), 1);
    EXPECT_EQ(Types(drawing->entity_list), (std::vector<int16>{QZ_TEXT, QZ_TEXT, QZ_TEXT, QZ_TEXT}));
    EXPECT_EQ(LL_GET_LIST_COUNT(drawing->entity_list), 4);
    EXPECT_EQ(PurgeLayerEntities(drawing, "DXF W"), 1);
    EXPECT_EQ(LL_GET_LIST_COUNT(drawing->entity_list), 0);
    EXPECT_EQ(PurgeLayerEntities(drawing, "DXF W"), 0);
    EXPECT_EQ(PurgeLayerBlocks(drawing, "DXF W"), 0);
    // The block itself lies on "0", although the entities inside it were moved to "DXF W". Purging
    // blocks goes by the layer of the block, so the call before this one finds nothing.
    EXPECT_EQ(PurgeLayerBlocks(drawing, "0"), 1);
    EXPECT_EQ(LL_GET_LIST_COUNT(drawing->block_list), 0);
    EXPECT_EQ(PurgeLayerEntities(nullptr, "0"), 0);
    EXPECT_EQ(PurgeLayerBlocks(drawing, nullptr), 0);
    QZ_PURGE_DATA_AREA(drawing);
}

TEST_F(ImportFixture, DamagedFilesAreFilteredAsFarAsTheyCanBeRead) {
    // A polyline that stops inside its first vertex with no SEQEND. One case ends the file at this
    // point, the other goes straight on with a LINE, so the reader has to close the polyline by
    // itself both times.
    const std::string polyline = "0\nPOLYLINE\n8\n0\n66\n1\n70\n0\n0\nVERTEX\n8\n0\n10\n1\n20\n2\n";
    // Text that breaks off, lacks its end marks, carries unusable group codes or holds numbers
    // such as -1e400, which is beyond the range of a double. Thirteen files with three variants
    // make 39 imports, and each has to get through Process with 1.
    const struct {
        const char* name;
        std::string text;
    } files[] = {
        {"empty", ""},
        {"garbage", "this is not\na drawing\n\x01\x02\xff\n"},
        {"odd group codes", "0\nSECTION\n2\nENTITIES\nabc\nLINE\n-7\n\n0\nENDSEC\n"},
        {"no end of section", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1\n11\n2\n"},
        {"cut in a vertex", "0\nSECTION\n2\nENTITIES\n" + polyline},
        {"vertices without end",
         "0\nSECTION\n2\nENTITIES\n" + polyline + "0\nLINE\n8\n0\n0\nENDSEC\n0\nEOF\n"},
        {"lone vertex and seqend", "0\nSECTION\n2\nENTITIES\n0\nVERTEX\n10\n1\n0\nSEQEND\n0\nENDSEC\n"},
        {"polyline without vertices",
         "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n8\n0\n70\n1\n0\nSEQEND\n0\nENDSEC\n"},
        {"cut in the tables", "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n"},
        {"layer without a name",
         "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n70\n999999\n62\n-99999\n0\n"
         "ENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n\n1\nx\n0\nENDSEC\n"},
        {"cut in a block", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nLINE\n8\n0\n10\n"},
        {"bad numbers",
         "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\nnan\n20\ninf\n40\n-1e400\n0\nARC\n10\n1e308\n"
         "40\n1e308\n50\n1e308\n51\n-1e308\n0\nENDSEC\n"},
        {"a very long line", "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n" + std::string(5000, 'L') + "\n1\n" +
                                 std::string(3000, 'x') + "\n0\nENDSEC\n"},
    };
    const Factory variants[] = {Make<FDXFFileImport>(), Make<FDXFWallpaperImport>(),
                                Make<FDXFContourImport>()};
    int n = 0;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = Write("damaged" + std::to_string(n++) + ".dxf", f.text);
        for (const Factory& make : variants) {
            auto import = make(path, &db);
            // Even an empty file counts as usable, since damage in the content is not a failure to
            // open.
            ASSERT_TRUE(import->IsUsable());
            EXPECT_EQ(import->Process(nullptr), 1);
            // Merging and purging walk whatever the reader left in the lists, so a broken link or
            // record would show up here. The drawing is purged while the import still exists,
            // which means the two must not share what was moved.
            QZ_DATA_AREA* drawing = QZ_CREATE_DATA_AREA();
            import->MergeEntitiesInto(drawing);
            import->MergeBlocksInto(drawing);
            import->Finish(drawing, 1);
            QZ_PURGE_DATA_AREA(drawing);
        }
    }
}

namespace {
// A damaged entity list: the first LINE loses its record after reading, and an empty item leads.
class StrippedImport : public FDXFFileImport {
public:
    using FDXFFileImport::FDXFFileImport;

protected:
    // Process reaches this through the virtual call, so the damage is done after the real reading
    // and before the filter sees the list.
    int16 ReadAll() override {
        int16 result = FDXFFileImport::ReadAll();
        // This loop has to run before the empty item is added: Entities would return a null
        // pointer for that item, and reading its type would crash.
        for (QZ_ENTITY* e : Entities(dataArea->entity_list))
            if (e->type == QZ_LINE) {
                // Clearing the pointer after the free keeps later clean-up from freeing the record
                // a second time.
                std::free(e->data);
                e->data = nullptr;
                break;
            }
        // And an empty item in front of everything.
        LL_ADD_LIST_ITEM(dataArea->entity_list, LL_HEAD, nullptr, QZ_LINE);
        return result;
    }
};
} // namespace

TEST_F(ImportFixture, AConvertedKindWithoutItsRecordIsReportedAndAnEmptyItemDoesNotStopTheFilter) {
    StrippedImport import(nullptr, Data("shapes.dxf"), &db);
    // The answer is set before Process because the box comes up while the filter is running.
    boxes.Answer(IDOK);
    ASSERT_EQ(import.Process(nullptr), 1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "Calc break");
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // text begins with "No Data" and leaves the rest open.
    EXPECT_EQ(boxes.Last().text.rfind("No Data\n", 0), 0u) << boxes.Last().text;
    EXPECT_EQ(ObjectCount(), 7);
    // Neither the LINE without a record nor the empty item stays behind in the list.
    EXPECT_EQ(LL_GET_LIST_COUNT(import.DataArea()->entity_list), 0);
}

TEST_F(ImportFixture, DeleteDxfObjectsDeletesThemAllUnderTheGauge) {
    for (int i = 0; i < 7; ++i) {
        auto* object = new FDXFPolyline();
        ASSERT_EQ(object->AssignToDatabase(&db), PtOK);
        // Object i gets i points, so the first has none and the total is 0 + 1 + ... + 6 = 21.
        // That covers an object without points as well as those with several.
        for (int k = 0; k < i; ++k) {
            auto* point = new FPoint();
            ASSERT_EQ(point->AssignToDatabase(&db), PtOK);
            ASSERT_EQ(point->Store(), PtOK);
            ASSERT_EQ(object->points.Append(point), PtOK);
            point->Release();
        }
        ASSERT_EQ(object->Store(), PtOK);
        object->Release();
    }
    EXPECT_EQ(PtAllSet<FPoint>(&db).Count(), 21);
    auto gauge = CreateProgressGauge(nullptr, 0, 100, "Purging DXF");
    EXPECT_EQ(DeleteDxfObjects(&db, gauge.get()), 0);
    // The gauge was created with a range up to 100, which the purge replaces by the number of
    // objects. Points are not steps of their own.
    EXPECT_EQ(gauges.gauges[0]->maximum, 7);
    EXPECT_EQ(gauges.gauges[0]->positions, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(PtAllSet<FPoint>(&db).Count(), 0) << "the points go with their objects";
    EXPECT_EQ(DeleteDxfObjects(&db, nullptr), 0);
    EXPECT_EQ(DeleteDxfObjects(nullptr, nullptr), 0);
    EXPECT_EQ(boxes.Count(), 0u);
}

// A number beyond single precision would become an infinite coordinate and take the whole box with it.
TEST_F(ImportFixture, AnEntityBeyondSinglePrecisionIsLeftOutCountedAndKeepsTheBoxAsTheOthersMakeIt) {
    DxfText dxf;
    // Single precision ends near 3.4e38, so the x of 1e39 drops the second line. The circle goes
    // because of its radius of 5e38, although its centre is at (1, 1). The first and third lines
    // remain and span x from -20 to 100 and y up to 50.
    dxf.Section("ENTITIES").Line("0", 0, 0, 100, 50).Line("0", 1e39, 0, 10, 10).Line("0", -20, 5, 30, 40);
    dxf.Group(0, "CIRCLE").Group(8, "0").Group(10, 1.0).Group(20, 1.0).Group(40, 5e38);
    dxf.EndSection().Eof();
    const std::string path = Write("far.dxf", dxf.str());
    const std::string told = "Parts of the DXF drawing were not imported:\n"
                             "2 entities with a coordinate, a length or an extent beyond single precision "
                             "(about 3.4e38), in which the run keeps its points (1 LINE, 1 CIRCLE)";
    FDXFFileImport import(nullptr, path, &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    EXPECT_EQ(ObjectCount(), 2);
    EXPECT_EQ(import.ReportText(), told);

    FDXFWallpaperImport background(nullptr, path, &db);
    ASSERT_EQ(background.Process(nullptr), 1);
    EXPECT_EQ(LL_GET_LIST_COUNT(background.DataArea()->entity_list), 2);
    const QZ_RECT_3D& box = background.DataArea()->scrn_glb->dwg_box;
    EXPECT_EQ(box.min.x, -20.0);
    EXPECT_EQ(box.max.x, 100.0);
    EXPECT_EQ(box.max.y, 50.0);
    EXPECT_EQ(background.ReportText(), told);
}

// Layer names in DXF do not care for case: "on" is the table's "ON", with its state and colour.
TEST_F(ImportFixture, ALayerNamedInAnotherCaseIsTheTablesLayer) {
    DxfText dxf;
    dxf.Section("TABLES").Group(0, "TABLE").Group(2, "LAYER");
    dxf.Layer("ON", 0, 3).Layer("Frozen", 1, 7);
    dxf.Group(0, "ENDTAB").EndSection().Section("ENTITIES");
    dxf.Text("on", 0, 0).Text("FROZEN", 1, 1).Text("On", 2, 2);
    dxf.EndSection().Eof();
    FDXFWallpaperImport import(nullptr, Write("case.dxf", dxf.str()), &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    QZ_DATA_AREA* da = import.DataArea();
    EXPECT_EQ(LL_GET_LIST_COUNT(da->entity_list), 2) << "the frozen layer's text is dropped";
    EXPECT_TRUE(da->dxf_report == nullptr || da->dxf_report->layers_made.empty()) << "no layer made twice";
    // Asking for a third spelling has to return the table's entry. A newly made layer would carry
    // the name "oN" and not the table's colour 3.
    QZ_LAYER_TBL* on = qz_dxf_declare_layer(da, "oN");
    ASSERT_NE(on, nullptr);
    EXPECT_STREQ(on->name, "ON");
    EXPECT_EQ(on->color, 3);
    EXPECT_EQ(import.ReportText(), "Parts of the DXF drawing were not imported:\n"
                                   "1 entities on layers that are off, frozen or locked (1 TEXT)");
}

// What a block definition loses to its layers is told apart from what the drawing itself loses.
TEST_F(ImportFixture, EntitiesDroppedInsideBlockDefinitionsAreToldApart) {
    FDXFWallpaperImport import(nullptr, Data("layers.dxf"), &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    const std::string report = import.ReportText();
    // The leading line break ties the number to the start of a line, so that "14 entities" could
    // not pass for 4. The same holds for the block line below.
    EXPECT_NE(report.find("\n4 entities on layers that are off, frozen or locked (4 TEXT)"), std::string::npos)
        << report;
    EXPECT_NE(report.find("\n1 entities inside block definitions on layers that are off, frozen or locked (1 "
                          "LINE)"),
              std::string::npos)
        << report;
}

TEST_F(ImportFixture, APolylineWithoutVerticesIsToldAsSuch) {
    DxfText dxf;
    dxf.Section("ENTITIES").Group(0, "POLYLINE").Group(8, "0").Group(66, "1").Group(0, "SEQEND");
    // This polyline has a vertex, so it cannot count as empty; flag 4 marks it as spline-fit, and
    // that is the reason given. Each of the two polylines thus appears on one line of the report.
    dxf.Group(0, "POLYLINE").Group(8, "0").Group(66, "1").Group(70, "4");
    dxf.Group(0, "VERTEX").Group(8, "0").Group(10, 1.0).Group(20, 1.0).Group(0, "SEQEND");
    dxf.EndSection().Eof();
    FDXFFileImport import(nullptr, Write("empty.dxf", dxf.str()), &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    EXPECT_EQ(import.ReportText(), "Parts of the DXF drawing were not imported:\n"
                                   "1 polylines without vertices\n"
                                   "1 polylines with curve-fit or spline-fit vertices or mesh faces, which "
                                   "this import cannot take");
}

// The bulge of an open polyline's last vertex bends no segment, so it widens nothing.
TEST_F(ImportFixture, TheLastBulgeOfAnOpenPolylineLeavesTheBoxWhereItsPointsPutIt) {
    DxfText dxf;
    dxf.Section("ENTITIES").Group(0, "POLYLINE").Group(8, "0").Group(66, "1");
    dxf.Group(0, "VERTEX").Group(8, "0").Group(10, 0.0).Group(20, 0.0);
    // A bulge of 1 stands for a half circle. Without group 70 the polyline is open, and no segment
    // leaves this vertex. If the bulge were applied to a closing segment back to (0, 0), the arc
    // of radius 5 would lift the top of the box to 5.
    dxf.Group(0, "VERTEX").Group(8, "0").Group(10, 10.0).Group(20, 0.0).Group(42, 1.0);
    dxf.Group(0, "SEQEND").EndSection().Eof();
    FDXFWallpaperImport import(nullptr, Write("bulge.dxf", dxf.str()), &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    const QZ_RECT_3D& box = import.DataArea()->scrn_glb->dwg_box;
    EXPECT_EQ(box.min.x, 0.0);
    EXPECT_EQ(box.min.y, 0.0);
    EXPECT_EQ(box.max.x, 10.0);
    EXPECT_EQ(box.max.y, 0.0);
}

// A conversion that fails in the database has told its own reason once: the entity is not counted again
// among the kinds the import does not take.
TEST_F(ImportFixture, AnEntityWhoseObjectCannotBeStoredIsCountedOnce) {
    DxfText dxf;
    dxf.Section("ENTITIES").Line("0", 0, 0, 1, 1).Line("0", 2, 2, 3, 3).Text("0", 5, 5).EndSection().Eof();
    const std::string path = Write("two.dxf", dxf.str());
    // Closing the database is what makes each store fail. The import is constructed afterwards and
    // still finishes with 1, because such a failure is reported and does not stop the filter.
    db.CloseDatabase();
    FDXFFileImport import(nullptr, path, &db);
    ASSERT_EQ(import.Process(nullptr), 1);
    EXPECT_EQ(import.ReportText(), "Parts of the DXF drawing were not imported:\n"
                                   "2 entities whose DXF objects could not be stored");
    // The two lines leave the list even though their objects were not stored.
    EXPECT_EQ(LL_GET_LIST_COUNT(import.DataArea()->entity_list), 1) << "the text stays as background";
}
