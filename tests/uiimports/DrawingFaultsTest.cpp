// Drawings that hold what cannot be imported as it stands: each is imported as objects and as a
// background, and what was left out or changed is told.
#include "ImportFixture.h"

#include "cadkit/qz_dxf.h"

#include <cstring>

namespace {

// What one drawing gave both ways.
struct BothWays {
    int32 objects = 0;            // DXF objects the file import made
    int32 backgroundEntities = 0; // entities the background import kept
    std::string objectsReport;
    std::string backgroundReport;
};

constexpr const char* kLeftOut = "Parts of the DXF drawing were not imported:\n";

std::string NotNumbers(int n, const std::string& kinds) {
    return std::to_string(n) + " entities with a value that is not a number, such as 2,5, --1 or 1.5e (" +
           kinds + ")";
}

std::string NotFinite(int n, const std::string& kinds) {
    return std::to_string(n) +
           " entities with a number that is not finite, such as nan, inf or one beyond any "
           "range (" +
           kinds + ")";
}

// A layer table of the names given (flags 0; a negative colour is a layer switched off), then the entities.
DxfText Drawing(int codePage, const std::vector<std::pair<std::string, int>>& layers) {
    DxfText dxf;
    if (codePage)
        dxf.Section("HEADER")
            .Group(9, "$DWGCODEPAGE")
            .Group(3, "ANSI_" + std::to_string(codePage))
            .EndSection();
    dxf.Section("TABLES").Group(0, "TABLE").Group(2, "LAYER");
    for (const auto& [name, color] : layers)
        dxf.Layer(name, 0, color);
    dxf.Group(0, "ENDTAB").EndSection();
    dxf.Section("ENTITIES");
    return dxf;
}

} // namespace

class DrawingFaults : public ImportFixture {
protected:
    BothWays Import(const std::string& name, const std::string& text) {
        const std::string path = Write(name, text);
        BothWays out;
        const int32 before = ObjectCount();
        {
            FDXFFileImport objects(nullptr, path, &db);
            EXPECT_EQ(objects.Process(nullptr), 1) << name;
            out.objects = ObjectCount() - before;
            out.objectsReport = objects.ReportText();
        }
        FDXFWallpaperImport background(nullptr, path, &db);
        EXPECT_EQ(background.Process(nullptr), 1) << name;
        out.backgroundEntities = LL_GET_LIST_COUNT(background.DataArea()->entity_list);
        out.backgroundReport = background.ReportText();
        if (QZ_ENTITY* first =
                out.backgroundEntities ? Entities(background.DataArea()->entity_list)[0] : nullptr)
            firstType = first->type;
        box = background.DataArea()->scrn_glb->dwg_box;
        return out;
    }
    int16 firstType = 0;
    QZ_RECT_3D box{};
};

// An extrusion whose z is not finite names no plane: the entity is left out, never mirrored.
TEST_F(DrawingFaults, ANonFiniteExtrusionLeavesTheEntityOutAndMirrorsNothing) {
    for (const char* z : {"nan", "inf", "-inf"}) {
        DxfText dxf;
        dxf.Section("ENTITIES").Line("0", 1, 1, 2, 2);
        dxf.Group(0, "CIRCLE").Group(8, "0").Group(10, 5.0).Group(20, 5.0).Group(40, 1.0).Group(230, z);
        dxf.Group(0, "ARC").Group(8, "0").Group(10, 5.0).Group(20, 5.0).Group(40, 1.0).Group(50, 0.0).Group(
            51, 90.0);
        dxf.Group(230, z);
        dxf.Group(0, "POLYLINE").Group(8, "0").Group(66, "1").Group(230, z);
        dxf.Group(0, "VERTEX").Group(8, "0").Group(10, 5.0).Group(20, 5.0);
        dxf.Group(0, "VERTEX").Group(8, "0").Group(10, 6.0).Group(20, 5.0).Group(0, "SEQEND");
        dxf.EndSection().Eof();
        const BothWays got = Import("extrusion.dxf", dxf.str());
        const std::string told = kLeftOut + NotFinite(3, "1 CIRCLE, 1 ARC, 1 POLYLINE");
        EXPECT_EQ(got.objects, 1) << z;
        EXPECT_EQ(got.objectsReport, told) << z;
        EXPECT_EQ(got.backgroundEntities, 1) << z;
        EXPECT_EQ(got.backgroundReport, told) << z;
        EXPECT_EQ(box.min.x, 1.0) << z << ": nothing at (-5, 5)";
        EXPECT_EQ(box.max.x, 2.0) << z;
    }
}

// A value is a number only when the whole of it is one: the entity that holds another is left out and
// counted, whatever kind of group holds it.
TEST_F(DrawingFaults, AMalformedNumberIsNeverStoredAndItsEntityIsCounted) {
    for (const char* bad : {"2,5", "--1", "0x1p3", "1.5e"}) {
        DxfText dxf;
        dxf.Section("ENTITIES").Line("0", 1, 1, 2, 2);
        dxf.Group(0, "LINE").Group(8, "0").Group(10, bad).Group(20, 0.0).Group(11, 3.0).Group(21, 3.0);
        dxf.Group(0, "LINE").Group(8, "0").Group(62, bad).Group(10, 0.0).Group(20, 0.0).Group(11, 3.0).Group(
            21, 3.0);
        dxf.Group(0, "CIRCLE").Group(8, "0").Group(10, 5.0).Group(20, 5.0).Group(40, 1.0).Group(230, bad);
        dxf.EndSection().Eof();
        const BothWays got = Import("malformed.dxf", dxf.str());
        const std::string told = kLeftOut + NotNumbers(3, "2 LINE, 1 CIRCLE");
        EXPECT_EQ(got.objects, 1) << bad;
        EXPECT_EQ(got.objectsReport, told) << bad;
        EXPECT_EQ(got.backgroundEntities, 1) << bad;
        EXPECT_EQ(got.backgroundReport, told) << bad;
        EXPECT_EQ(box.min.x, 1.0) << bad;
        EXPECT_EQ(box.max.y, 2.0) << bad;
    }
}

// A drawing written with decimal commas is refused entity by entity, not read as a small square.
TEST_F(DrawingFaults, ADrawingWithDecimalCommasIsNotReadAsASquare) {
    DxfText dxf;
    dxf.Section("ENTITIES").Group(0, "POLYLINE").Group(8, "0").Group(66, "1").Group(70, "1");
    for (const auto& [x, y] : {std::pair{"0,5", "0,5"}, {"2,5", "0,5"}, {"2,5", "2,5"}, {"0,5", "2,5"}})
        dxf.Group(0, "VERTEX").Group(8, "0").Group(10, x).Group(20, y);
    dxf.Group(0, "SEQEND").EndSection().Eof();
    const BothWays got = Import("commas.dxf", dxf.str());
    EXPECT_EQ(got.objects, 0);
    EXPECT_EQ(got.backgroundEntities, 0);
    EXPECT_EQ(got.objectsReport, kLeftOut + NotNumbers(1, "1 POLYLINE"));
    EXPECT_EQ(got.backgroundReport, got.objectsReport);
}

// Numbers that are numbers stay numbers, and an empty value keeps the creator's default.
TEST_F(DrawingFaults, NumbersWrittenInEveryValidWayAreRead) {
    DxfText dxf;
    dxf.Section("ENTITIES").Group(0, "LINE").Group(8, "0").Group(62, "+2").Group(10, ".5").Group(20, " 0");
    dxf.Group(30, "").Group(11, "5.").Group(21, "1.5E+00").Group(31, "-0 ").Group(39, "   ");
    dxf.EndSection().Eof();
    const BothWays got = Import("valid.dxf", dxf.str());
    EXPECT_EQ(got.objectsReport, "");
    EXPECT_EQ(got.backgroundReport, "");
    ASSERT_EQ(got.objects, 1);
    const std::vector<Object> objects = Objects();
    const Object& line = objects.back();
    ASSERT_EQ(line.points.size(), 2u);
    EXPECT_EQ(line.points[0].x, 0.5f);
    EXPECT_EQ(line.points[0].y, 0.0f);
    EXPECT_EQ(line.points[1].x, 5.0f);
    EXPECT_EQ(line.points[1].y, 1.5f);
    EXPECT_EQ(got.backgroundEntities, 1);
    EXPECT_EQ(box.min.x, 0.5);
    EXPECT_EQ(box.max.x, 5.0);
}

// In the header a malformed value leaves the variable as it was; in a table, the field keeps its default.
TEST_F(DrawingFaults, AMalformedHeaderOrTableValueKeepsWhatWasThere) {
    DxfText dxf;
    dxf.Section("HEADER").Group(9, "$INSUNITS").Group(70, "6,0");
    dxf.Group(9, "$EXTMAX").Group(10, "1e3,5").Group(20, "1e3,5").Group(30, "0").EndSection();
    dxf.Section("TABLES").Group(0, "TABLE").Group(2, "LAYER");
    dxf.Group(0, "LAYER").Group(2, "A").Group(70, "1,0").Group(62, "-1,5");
    dxf.Group(0, "ENDTAB").EndSection();
    dxf.Section("ENTITIES").Line("A", 0, 0, 10, 10).EndSection().Eof();
    const BothWays got = Import("header.dxf", dxf.str());
    EXPECT_EQ(got.objects, 1) << "layer A keeps its defaults: on, not frozen";
    EXPECT_EQ(got.backgroundEntities, 1);
    EXPECT_EQ(got.objectsReport, "") << "no units named";
    EXPECT_EQ(got.backgroundReport, "");
    EXPECT_EQ(box.max.x, 10.0) << "the extents are the entities'";
    EXPECT_EQ(box.max.y, 10.0);
}

// Layer names fold case in the drawing's code page, and only case: a line on a layer that is on is
// imported, one on a layer that is off, named in the other case, is dropped and told.
TEST_F(DrawingFaults, LayerNamesFoldCaseInTheirCodePageAndOnlyCase) {
    const std::string offTold =
        std::string(kLeftOut) + "1 entities on layers that are off, frozen or locked (1 LINE)";
    const struct {
        const char* what;
        int codePage;
        std::string off;  // a layer switched off
        std::string on;   // a layer switched on, or empty
        std::string line; // the line's layer
        bool dropped;
    } cases[] = {
        // Apart: the line's layer is on.
        {"cp932 A/a in the second byte", 932, "\x83\x41", "\x83\x61", "\x83\x61", false},
        {"cp1253 \xce\xbd\xce\xb5\xcf\x81\xcf\x8c/\xce\xac", 1253, "\xed\xe5\xf1\xfc", "\xed\xe5\xf1\xdc",
         "\xed\xe5\xf1\xdc", false},
        {"cp1254 dotted I / dotless i", 1254, "\xdd", "\xfd", "\xfd", false},
        {"UTF-8 dotted I L / il", 1252, "\xc4\xb0L", "il", "il", false},
        // Folded: the line's layer is the one that is off.
        {"cp1250 \xc5\x81\xc4\x84KI/\xc5\x82\xc4\x85ki", 1250, "\xa3\xa5KI", "", "\xb3\xb9ki", true},
        {"cp1253 capital/small Greek", 1253, "\xd7\xd9\xd1\xc1", "", "\xf7\xf9\xf1\xe1", true},
        {"cp1253 final sigma", 1253, "\xd7\xd9\xd1\xc1\xd3", "", "\xf7\xf9\xf1\xe1\xf2", true},
        {"UTF-8 final sigma", 0, "\xce\xa7\xce\xa9\xce\xa1\xce\x91\xce\xa3", "",
         "\xcf\x87\xcf\x89\xcf\x81\xce\xb1\xcf\x82", true},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, int>> layers = {{c.off, -7}};
        if (!c.on.empty())
            layers.push_back({c.on, 7});
        DxfText dxf = Drawing(c.codePage, layers);
        dxf.Line(c.line, 0, 0, 10, 10).EndSection().Eof();
        const BothWays got = Import("layers.dxf", dxf.str());
        EXPECT_EQ(got.objects, c.dropped ? 0 : 1) << c.what;
        EXPECT_EQ(got.backgroundEntities, c.dropped ? 0 : 1) << c.what;
        EXPECT_EQ(got.objectsReport, c.dropped ? offTold : "") << c.what;
        EXPECT_EQ(got.backgroundReport, c.dropped ? offTold : "") << c.what;
    }
}

// Columns and rows of an insert are not drawn: the insert comes in once and the report says so, and
// says when its copies would have reached beyond single precision.
TEST_F(DrawingFaults, AnArrayInsertIsDrawnOnceAndTold) {
    const std::string once = "1 block inserts with columns or rows were imported as one copy each: the other "
                             "copies of their arrays are not drawn";
    const std::string beyond =
        "1 of these arrays would reach beyond single precision (about 3.4e38), in which the "
        "run keeps its points, with their other copies";
    for (double spacing : {10.0, 3e38}) {
        DxfText dxf;
        dxf.Section("BLOCKS").Group(0, "BLOCK").Group(8, "0").Group(2, "B").Group(70, "0");
        dxf.Group(10, 0.0)
            .Group(20, 0.0)
            .Group(30, 0.0)
            .Line("0", 0, 0, 1, 1)
            .Group(0, "ENDBLK")
            .EndSection();
        dxf.Section("ENTITIES").Group(0, "INSERT").Group(8, "0").Group(2, "B").Group(10, 0.0).Group(20, 0.0);
        dxf.Group(70, "3").Group(71, "2").Group(44, spacing).Group(45, spacing);
        dxf.EndSection().Eof();
        const BothWays got = Import("array.dxf", dxf.str());
        const std::string told = spacing > 1e38 ? once + "\n" + beyond : once;
        EXPECT_EQ(got.objectsReport, told) << spacing;
        EXPECT_EQ(got.backgroundReport, told) << spacing;
        EXPECT_EQ(got.backgroundEntities, 1);
        EXPECT_EQ(firstType, QZ_INSERT);
        EXPECT_EQ(box.max.x, 1.0) << "one copy";
    }
}

// Entities each within single precision whose drawing spans more than it are refused with a word: the
// plan is never left blank untold, and the run loses nothing.
TEST_F(DrawingFaults, ADrawingSpanningMoreThanSinglePrecisionIsRefused) {
    DxfText dxf;
    dxf.Section("ENTITIES").Line("0", -3e38, 0, -3e38, 1).Line("0", 3e38, 0, 3e38, 1).EndSection().Eof();
    const std::string path = Write("span.dxf", dxf.str());
    const int32 before = ObjectCount();
    {
        FDXFFileImport objects(nullptr, path, &db);
        EXPECT_EQ(objects.Process(nullptr), 0);
    }
    FDXFWallpaperImport background(nullptr, path, &db);
    EXPECT_EQ(background.Process(nullptr), 0);
    EXPECT_EQ(ObjectCount(), before);
    ASSERT_EQ(boxes.Count(), 2u);
    for (const auto& box : boxes.boxes) {
        EXPECT_EQ(box.caption, "DXF Import Error");
        EXPECT_EQ(box.text,
                  "The DXF drawing reaches from -3e+38 to 3e+38 in x and from 0 to 1 in y: its width or "
                  "height is beyond single precision (about 3.4e38), in which the run keeps its points, "
                  "and its plan could not be drawn.\n\nNothing has been imported. Save only the part of "
                  "the drawing near the site as a DXF file, and import it again.");
    }
}

// Header extents that would make such a span are not taken over: the entities' box stays.
TEST_F(DrawingFaults, HeaderExtentsNeverWidenTheBoxBeyondSinglePrecision) {
    DxfText dxf;
    dxf.Section("HEADER").Group(9, "$EXTMIN").Group(10, -3e38).Group(20, 0.0).Group(30, 0.0);
    dxf.Group(9, "$EXTMAX").Group(10, 3e38).Group(20, 20.0).Group(30, 0.0).EndSection();
    dxf.Section("ENTITIES").Line("0", 0, 0, 10, 10).EndSection().Eof();
    const BothWays got = Import("extents.dxf", dxf.str());
    EXPECT_EQ(got.backgroundEntities, 1);
    EXPECT_TRUE(qz_dxf_box_in_single_range(&box));
    EXPECT_EQ(box.max.y, 20.0) << "what fits is taken";
    EXPECT_LE(box.max.x - box.min.x, 3.5e38);
}

// An insert whose block places another block beyond single precision is left out and counted.
TEST_F(DrawingFaults, AnInsertOfABlockThatPlacesABlockBeyondSinglePrecisionIsLeftOut) {
    DxfText dxf;
    dxf.Section("BLOCKS");
    dxf.Group(0, "BLOCK").Group(8, "0").Group(2, "FAR").Group(10, 0.0).Group(20, 0.0).Group(30, 0.0);
    dxf.Line("0", 1e38, 0, 1e38, 1).Group(0, "ENDBLK");
    dxf.Group(0, "BLOCK").Group(8, "0").Group(2, "OUTER").Group(10, 0.0).Group(20, 0.0).Group(30, 0.0);
    dxf.Group(0, "INSERT").Group(8, "0").Group(2, "FAR").Group(10, 0.0).Group(20, 0.0).Group(41, 10.0);
    dxf.Group(0, "ENDBLK").EndSection();
    dxf.Section("ENTITIES").Line("0", 0, 0, 1, 1);
    dxf.Group(0, "INSERT").Group(8, "0").Group(2, "OUTER").Group(10, 0.0).Group(20, 0.0);
    dxf.EndSection().Eof();
    const BothWays got = Import("nested.dxf", dxf.str());
    const std::string told =
        std::string(kLeftOut) +
        "1 entities with a coordinate, a length or an extent beyond single precision (about "
        "3.4e38), in which the run keeps its points (1 INSERT)";
    EXPECT_EQ(got.objectsReport, told);
    EXPECT_EQ(got.backgroundReport, told);
    EXPECT_EQ(got.backgroundEntities, 1);
    EXPECT_EQ(firstType, QZ_LINE);
    EXPECT_EQ(box.max.x, 1.0);
}
