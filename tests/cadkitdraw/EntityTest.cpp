/*
 * Builds entities, polylines and blocks by hand, draws them into the recording device and checks
 * the pen moves, return codes and error-file entries that result. Drawings within one test are
 * separated by dc.Clear(), because the device keeps adding to its call list. Expected pixels
 * follow from the fixture's zoom as x = 10 * world x and y = 480 - 10 * world y, so a larger pixel
 * y is lower down. What Entity() returns is freed by the fixture until Release passes it to a
 * block or to the drawing's entity list; vertices go straight into their polyline's list.
 */
#include "DrawFixture.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "TempDir.h"

using Entities = DrawFixture;

namespace {

// Appends one vertex to the polyline and creates its list on first use. The vertex entity is made
// directly and not through Entity(), so the fixture does not track it and it stays with the
// polyline. The order of calls is the order along the path, or row by row for a mesh.
void AddVertex(QZ_POLYLINE_ENT* pl, double x, double y, double bulge = 0, double sw = 0, double ew = 0,
               int16 flags = 0) {
    QZ_VERTEX_ENT* v = QZ_CREATE_VERTEX_ENT();
    v->location = {x, y, 0};
    v->bulge = bulge;
    v->start_width = sw;
    v->end_width = ew;
    v->flags = flags;
    QZ_ENTITY* e = QZ_CREATE_ENTITY();
    QZ_RECT_3D ext{};
    QZ_SET_ENTITY(QZ_VERTEX, "", "0", "BYLAYER", 0, 0, 7, 0, 0, 0, 1, &ext, nullptr, v, e);
    if (!pl->vertices)
        pl->vertices = LL_CREATE_LIST();
    LL_ADD_LIST_ITEM(pl->vertices, LL_TAIL, e, QZ_VERTEX);
}

} // namespace

// The circle starts at angle 0: with centre (32, 24) and radius 10 the first point is (42, 24),
// pixel x 420, and the last chord has to end on that same pixel to close it.
TEST_F(Entities, CircleIsA64GonInEveryActiveViewport) {
    QZ_CIRCLE_ENT* c = QZ_CREATE_CIRCLE_ENT();
    QZ_SET_CIRCLE_ENT(32, 24, 0, 10, c);
    QZ_ENTITY* e = Entity(QZ_CIRCLE, c);
    EXPECT_EQ(QZ_DRAW_ENTITY(sg, e), 0);
    std::vector<Seg> lines = Lines();
    ASSERT_EQ(lines.size(), 64u);
    EXPECT_EQ(lines.front().x1, 420);
    EXPECT_EQ(lines.back().x2, 420);
    EXPECT_EQ(lines.back().y2, lines.front().y1);
    // A second viewport gets its own 64 chords.
    QZ_VPORT_TBL* v = QZ_CREATE_VPORT_TBL();
    v->status = 1;
    QZ_UPDATE_VPORT_TABLE(da, QZ_ADD, 0, v);
    QZ_SET_VPORT_BDRY(0, 0, 0.5, 0.5, v);
    Zoom(0, 0, 64, 48, 1);
    dc.Clear();
    QZ_DRAW_ENTITY(sg, e);
    EXPECT_EQ(Lines().size(), 128u);
    // With the selector on slot 1 only that slot draws.
    sg->vport_select = 1;
    dc.Clear();
    QZ_DRAW_ENTITY(sg, e);
    EXPECT_EQ(Lines().size(), 64u);
    sg->vport_select = -1;
}

// The end angle is smaller than the start angle, so the sweep must wrap through 0 and cover 20
// degrees. Its smallest x is 32 + 10 * cos 10 = 41.85, about pixel 418; going the long way round
// would bring x values far below the limit of 415.
TEST_F(Entities, ArcAcrossZeroHas64Chords) {
    QZ_ARC_ENT* a = QZ_CREATE_ARC_ENT();
    QZ_SET_ARC_ENT(32, 24, 0, 10, 350, 10, a);
    QZ_DRAW_ENTITY(sg, Entity(QZ_ARC, a));
    std::vector<Seg> lines = Lines();
    ASSERT_EQ(lines.size(), 64u);
    for (const Seg& s : lines)
        EXPECT_GE(s.x1, 415);                     // all near angle 0
    EXPECT_GT(lines.front().y1, lines.back().y2); // starts below the axis, ends above
}

TEST_F(Entities, DashedCircleKeepsTheChordCount) {
    QZ_CIRCLE_ENT* c = QZ_CREATE_CIRCLE_ENT();
    QZ_SET_CIRCLE_ENT(32, 24, 0, 2, c);
    QZ_DRAW_ENTITY(sg, Entity(QZ_CIRCLE, c, 7, "0", "DASHED"));
    // The chord count lives in the shared screen globals, so a dashed drawing that left a smaller
    // number behind would coarsen the circles drawn after it.
    EXPECT_EQ(sg->conic_chords, 64);
    // 4 * pi / 0.75 = 16.75 repeats: a remainder above 0.5 gives 17, each with two pen-down dashes of 4
    // chords.
    EXPECT_EQ(Lines().size(), 17u * 2 * 4);
    // A pattern longer than the circumference draws solid.
    QZ_CIRCLE_ENT* small = QZ_CREATE_CIRCLE_ENT();
    // The circumference is 2 * pi * 0.1 = 0.63, less than one 0.75 pattern, so not even a single
    // repeat fits.
    QZ_SET_CIRCLE_ENT(32, 24, 0, 0.1, small);
    dc.Clear();
    QZ_DRAW_ENTITY(sg, Entity(QZ_CIRCLE, small, 7, "0", "DASHED"));
    EXPECT_EQ(Lines().size(), 64u);
}

// The record holds its corners in zigzag order, with the fourth diagonally opposite the first. The
// drawer has to swap the last two and go (0,0), (1,0), (1,1), (0,1); joining them as stored would
// make two edges cross.
TEST_F(Entities, SolidIsDrawnAsAQuadrilateralNotABowTie) {
    QZ_SOLID_ENT* s = QZ_CREATE_SOLID_ENT();
    QZ_PNT_3D c1{0, 0, 0}, c2{1, 0, 0}, c3{0, 1, 0}, c4{1, 1, 0};
    QZ_SET_SOLID_ENT(&c1, &c2, &c3, &c4, s);
    QZ_ENTITY* e = Entity(QZ_SOLID, s);
    QZ_DRAW_ENTITY(sg, e);
    std::vector<Seg> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(
        (std::vector<int>{lines[0].x2, lines[0].y2, lines[1].x2, lines[1].y2, lines[2].x2, lines[2].y2}),
        (std::vector<int>{10, 480, 10, 470, 0, 470}));
    // With fill on, the same corner order goes out as one Polygon call, so the swap has to hold on
    // both paths.
    sg->fill_mode = 1;
    dc.Clear();
    QZ_DRAW_ENTITY(sg, e);
    EXPECT_EQ(dc.CallsStartingWith("Polygon"),
              std::vector<std::string>{"Polygon(0,480 10,480 10,470 0,470)"});
    sg->fill_mode = 0;
}

// Each set bit in flags hides one of the four edges: 8 leaves three, 5 = 4 + 1 leaves two, and 15
// leaves nothing to draw.
TEST_F(Entities, FaceHidesFlaggedEdges) {
    struct Case {
        int16 flags;
        size_t drawn;
    } cases[] = {{0, 4}, {8, 3}, {5, 2}, {15, 0}};
    for (const Case& c : cases) {
        QZ_3DFACE_ENT* f = QZ_CREATE_3DFACE_ENT();
        f->corner[0] = {0, 0, 0};
        f->corner[1] = {1, 0, 0};
        f->corner[2] = {1, 1, 0};
        f->corner[3] = {0, 1, 0};
        f->flags = c.flags;
        dc.Clear();
        QZ_DRAW_ENTITY(sg, Entity(QZ_3DFACE, f));
        EXPECT_EQ(Lines().size(), c.drawn) << c.flags;
    }
}

// A frozen layer is a normal outcome and returns 0 without a line, while a missing record or data
// area gives a nonzero code. The layer is thawed before the null cases so that the frozen result
// cannot stand in for theirs. The code for a null data area depends on the entry point: 3 from the
// line drawer, 2 from the general one.
TEST_F(Entities, FrozenLayersAndMissingRecords) {
    QZ_ENTITY* e = Line(0, 0, 1, 1);
    sg->layers[0]->flags = 1;
    EXPECT_EQ(QZ_DRAW_LINE_ENTITY(sg, e), 0);
    EXPECT_TRUE(Lines().empty());
    sg->layers[0]->flags = 0;
    EXPECT_EQ(QZ_DRAW_LINE_ENTITY(sg, Entity(QZ_LINE, nullptr)), 2);
    EXPECT_EQ(QZ_DRAW_LINE_ENTITY(nullptr, e), 3);
    EXPECT_EQ(QZ_DRAW_ENTITY(nullptr, e), 2);
    EXPECT_EQ(QZ_DRAW_CIRCLE_ENTITY(sg, Entity(QZ_CIRCLE, nullptr)), 2);
}

// Both entities are released before they enter the drawing's list, since that list is freed with
// the data area and the fixture would otherwise free them again. The vertex comes first, so
// skipping it must not end the walk before the line is reached.
TEST_F(Entities, DrawItSkipsVerticesAndDrawsTheRest) {
    QZ_ENTITY* v = Entity(QZ_VERTEX, QZ_CREATE_VERTEX_ENT());
    QZ_ENTITY* l = Line(0, 0, 1, 0);
    Release(v);
    Release(l);
    QZ_UPDATE_ENTITY_LIST(da, QZ_ADD, 0, v);
    QZ_UPDATE_ENTITY_LIST(da, QZ_ADD, 0, l);
    EXPECT_EQ(QZ_DRAW_IT(da), 0);
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_EQ(QZ_DRAW_IT(nullptr), 1);
}

// Read as a full coordinate system, an extrusion of (0, 0, -1) would mirror x and put the line at
// pixels -10 to -20. The drawer leaves any direction along z alone, so the line stays at 10 to 20.
TEST_F(Entities, ExtrusionAlongZIsNotTransformed) {
    QZ_ENTITY* e = Line(1, 1, 2, 1);
    e->extrusion = {0, 0, -1};
    QZ_DRAW_ENTITY(sg, e);
    EXPECT_EQ(Lines()[0].x1, 10);
    EXPECT_EQ(Lines()[0].x2, 20);
}

// Adds the block side to the fixture: make a block, fill it with Add, then draw an Insert that
// names it. Blocks are found by name while drawing, so an insert may be built before the block it
// refers to.
class Inserts : public DrawFixture {
protected:
    // Registers the block while its entity list is still empty; Add later fills that same list
    // through the returned pointer. The data area owns the block from here on.
    QZ_BLOCK_ENT* Block(const char* name) {
        QZ_BLOCK_ENT* b = QZ_CREATE_BLOCK_ENT();
        QZ_PNT_3D base{0, 0, 0};
        QZ_SET_BLOCK_ENT("", name, "", "0", 0, &base, nullptr, b);
        b->entities = LL_CREATE_LIST();
        QZ_UPDATE_BLOCK_LIST(da, QZ_ADD, 0, b);
        return b;
    }
    // Moves ownership from the fixture to the block. Without the Release the entity would be freed
    // twice, once with the block and once by FreeOwned.
    void Add(QZ_BLOCK_ENT* b, QZ_ENTITY* e) {
        Release(e);
        LL_ADD_LIST_ITEM(b->entities, LL_TAIL, e, e->type);
    }
    // Describes a single insert, one row by one column, with a z scale of 1. The result belongs to
    // the fixture unless it is passed to Add or Release.
    QZ_ENTITY* Insert(const char* block, double x, double y, double sx, double sy, double rot) {
        QZ_INSERT_ENT* i = QZ_CREATE_INSERT_ENT();
        QZ_PNT_3D at{x, y, 0};
        QZ_SET_INSERT_ENT(0, 1, 1, block, &at, sx, sy, 1, rot, 0, 0, nullptr, i);
        return Entity(QZ_INSERT, i);
    }
};

TEST_F(Inserts, InsertMatrices) {
    QZ_BLOCK_ENT* a = Block("A");
    Add(a, Line(0, 0, 1, 0));
    struct Case {
        double sx, sy, rot;
        Seg expected;
    } cases[] = {
        {1, 1, 90, {100, 480, 100, 470}}, // (10,0)-(10,1)
        {-1, 1, 0, {100, 480, 90, 480}},  // mirrored in x about the insertion point
        {0, 1, 0, {100, 480, 110, 480}},  // a scale of 0 counts as 1
        {2, 1, 0, {100, 480, 120, 480}},
    };
    for (const Case& c : cases) {
        dc.Clear();
        EXPECT_EQ(QZ_DRAW_ENTITY(sg, Insert("A", 10, 0, c.sx, c.sy, c.rot)), 0);
        std::vector<Seg> lines = Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ((std::vector<int>{lines[0].x1, lines[0].y1, lines[0].x2, lines[0].y2}),
                  (std::vector<int>{c.expected.x1, c.expected.y1, c.expected.x2, c.expected.y2}))
            << c.sx << " " << c.sy << " " << c.rot;
        // The matrix switch has to be off again after each insert, or the next entity outside a
        // block would still be moved by this one.
        EXPECT_EQ(sg->block_matrix_on, 0);
    }
}

// B sits at 5 inside A and A sits at 10, so B's line starts at 15, pixel 150. A's own line follows
// the nested insert and must start at 10, pixel 100: this fails if B's matrix stays in force or if
// A's is dropped with it.
TEST_F(Inserts, NestedInsertsComposeAndTheOuterTransformReturns) {
    QZ_BLOCK_ENT* b = Block("B");
    Add(b, Line(0, 0, 1, 0));
    QZ_BLOCK_ENT* a = Block("A");
    Add(a, Insert("B", 5, 0, 1, 1, 0));
    Add(a, Line(0, 1, 1, 1));
    QZ_DRAW_ENTITY(sg, Insert("A", 10, 0, 1, 1, 0));
    std::vector<Seg> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].x1, 150);
    EXPECT_EQ(lines[1].x1, 100);
    EXPECT_EQ(lines[1].y1, 470);
}

// Two blocks share the name A with one line each, so drawing both would give two lines. An insert
// naming an unknown block draws nothing and still returns 0, unlike null arguments, which return
// 2.
TEST_F(Inserts, OnlyTheFirstBlockOfANameAndMissingBlocks) {
    Add(Block("A"), Line(0, 0, 1, 0));
    Add(Block("A"), Line(0, 0, 0, 1));
    QZ_DRAW_ENTITY(sg, Insert("A", 0, 0, 1, 1, 0));
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_EQ(QZ_DRAW_BLOCK_ENTITY(da, Insert("NONE", 0, 0, 1, 1, 0)), 0);
    EXPECT_EQ(QZ_DRAW_BLOCK_ENTITY(nullptr, nullptr), 2);
}

namespace {

// How often the kit's error file names a message code.
int ErrorCount(const KitCopy& kit, const std::string& code) {
    std::ifstream in(kit.path() + "/MSG/QZERR.DAT");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = 0;
    for (size_t p = text.find(code); p != std::string::npos; p = text.find(code, p + 1))
        ++n;
    return n;
}

} // namespace

// A block already being drawn is skipped when it comes up again inside itself. SELF therefore
// gives its one line although it holds two looping inserts, and A gives two, its own and B's,
// before B's insert of A is cut.
TEST_F(Inserts, ABlockThatInsertsItselfIsDrawnOnceAndReported) {
    KitCopy kit;
    ScopedKitDir link(kit.path());
    // Directly, twice over (each level would double the work), and through another block.
    QZ_BLOCK_ENT* self = Block("SELF");
    Add(self, Line(0, 0, 1, 0));
    Add(self, Insert("SELF", 1, 0, 1, 1, 0));
    Add(self, Insert("SELF", 2, 0, 1, 1, 0));
    QZ_BLOCK_ENT* a = Block("A");
    Add(a, Line(0, 1, 1, 1));
    Add(a, Insert("B", 0, 0, 1, 1, 0));
    QZ_BLOCK_ENT* b = Block("B");
    Add(b, Line(0, 2, 1, 2));
    Add(b, Insert("A", 0, 0, 1, 1, 0));
    for (const char* name : {"SELF", "A"}) {
        dc.Clear();
        EXPECT_EQ(QZ_DRAW_ENTITY(sg, Insert(name, 0, 0, 1, 1, 0)), 0);
        EXPECT_EQ(Lines().size(), std::string(name) == "SELF" ? 1u : 2u) << name;
    }
    // One mention for each of the two top-level drawings, even though SELF meets the loop twice.
    EXPECT_EQ(ErrorCount(kit, "BLOCKLOOP"), 2);
}

// Block number i would be drawn 2 to the power i times, so the twenty blocks add up to 2^20 - 1 =
// 1,048,575 lines. No block contains itself here, so loop detection cannot help and only a limit
// on the total work ends the drawing early.
TEST_F(Inserts, TheBlockWorkOfOneDrawingIsBounded) {
    KitCopy kit;
    ScopedKitDir link(kit.path());
    // Twenty blocks, each inserting the next one twice: a million lines without a bound.
    for (int i = 0; i < 20; ++i) {
        QZ_BLOCK_ENT* b = Block(("L" + std::to_string(i)).c_str());
        Add(b, Line(0, 0, 1, 0));
        if (i + 1 < 20) {
            std::string next = "L" + std::to_string(i + 1);
            Add(b, Insert(next.c_str(), 0, 0, 1, 1, 0));
            Add(b, Insert(next.c_str(), 1, 0, 1, 1, 0));
        }
    }
    QZ_ENTITY* top = Insert("L0", 0, 0, 1, 1, 0);
    Release(top);
    QZ_UPDATE_ENTITY_LIST(da, QZ_ADD, 0, top);
    // The call returns the old limit, and it takes no data area, so the setting is not tied to
    // this fixture. It is put back right after the drawing, before any check, so that other tests
    // run with the usual limit.
    const long previous = qz_block_work_limit(5000);
    EXPECT_EQ(QZ_DRAW_IT(da), 0);
    qz_block_work_limit(previous);
    // The lower bound shows that drawing goes on up to the limit and is not abandoned at the first
    // sign of heavy nesting.
    EXPECT_GT(Lines().size(), 1000u);
    EXPECT_LE(Lines().size(), 5000u);
    EXPECT_EQ(ErrorCount(kit, "BLOCKWORK"), 1);
}

namespace {

// The pen colour of every drawn line, in drawing order.
std::vector<std::string> LineColours(const TRecordingDC& dc) {
    std::vector<std::string> out;
    std::string pen;
    for (const std::string& c : dc.calls) {
        // The colour is the last argument, so SelectPen(0,1,#ff0000) yields the seven characters
        // after its last comma.
        if (c.rfind("SelectPen(", 0) == 0)
            pen = c.substr(c.rfind(',') + 1, 7);
        else if (c.rfind("LineTo(", 0) == 0)
            out.push_back(pen);
    }
    return out;
}

} // namespace

// An entity on layer 0 inside a block takes the insert's layer, while one on a named layer keeps
// its own. MIXED on L thus gives blue for X and green for L; on layer 0 the second line falls back
// to white. Through OUTER the rule applies twice: the nested insert takes L, and so does the line
// within it.
TEST_F(Inserts, BlockEntitiesOnLayerZeroTakeTheLayerOfTheirInsert) {
    for (auto [name, colour] : {std::pair<const char*, int16>{"L", 3}, {"X", 5}, {"F", 2}}) {
        QZ_LAYER_TBL* layer = QZ_CREATE_LAYER_TBL();
        QZ_SET_LAYER_TBL(name, std::string(name) == "F" ? 1 : 0, colour, "CONTINUOUS", layer);
        ASSERT_GE(QZ_UPDATE_LAYER_TABLE(da, QZ_ADD, 0, layer), 0);
    }
    // Colour 256 means by layer. Entity() sets colour 7, which would hide the layer's colour, so
    // it is replaced along with the layer name. Returning the entity lets the call sit inside Add
    // or a draw call.
    auto onLayer = [&](QZ_ENTITY* e, const char* layer) {
        qz_replace_text(&e->layer, layer);
        e->color = 256;
        return e;
    };
    QZ_BLOCK_ENT* mixed = Block("MIXED"); // an entity on X before the one on layer 0
    Add(mixed, onLayer(Line(0, 0, 1, 0), "X"));
    Add(mixed, onLayer(Line(0, 1, 1, 1), "0"));
    QZ_BLOCK_ENT* outer = Block("OUTER"); // a nested insert on layer 0
    Add(outer, onLayer(Insert("MIXED", 0, 0, 1, 1, 0), "0"));
    const std::string green = "#00ff00", blue = "#0000ff", white = "#ffffff";
    struct Case {
        const char* block;
        const char* layer;
        std::vector<std::string> colours;
    } cases[] = {
        {"MIXED", "L", {blue, green}},
        {"MIXED", "0", {blue, white}},
        {"OUTER", "L", {blue, green}},
        {"MIXED", "F", {}}, // an insert on a frozen layer is not drawn
    };
    for (const Case& c : cases) {
        // Something on X is drawn first, so that a current layer left over from it would show.
        QZ_DRAW_ENTITY(sg, onLayer(Line(5, 5, 6, 6), "X"));
        dc.Clear();
        QZ_DRAW_ENTITY(sg, onLayer(Insert(c.block, 0, 0, 1, 1, 0), c.layer));
        EXPECT_EQ(LineColours(dc), c.colours) << c.block << " on " << c.layer;
    }
}

// Colour 0 means by block, so the line is drawn in the colour of the dimension, 1, which is red.
// The line's own field must still be 0 afterwards, or the next user of the block would inherit
// this dimension's colour.
TEST_F(Inserts, PseudoBlockLendsTheEntityColourToByBlockEntities) {
    QZ_BLOCK_ENT* d = Block("*D1");
    QZ_ENTITY* l = Line(0, 0, 1, 0);
    l->color = 0;
    Add(d, l);
    QZ_ENTITY* dim = Entity(QZ_DIMENSION, nullptr, 1);
    EXPECT_EQ(QZ_DRAW_PSUEDO_BLOCK(sg, "*D1", dim), 0);
    EXPECT_EQ(dc.CallsStartingWith("SelectPen").back(), "SelectPen(0,1,#ff0000)");
    EXPECT_EQ(l->color, 0);
    EXPECT_EQ(QZ_DRAW_PSUEDO_BLOCK(sg, nullptr, dim), 3);
}

// The first line runs from the last vertex (0, 2) to the first (0, 0), pixels (0,460) to (0,480),
// and the other three sides follow in vertex order.
TEST_F(Entities, PolylineRectangleDrawsTheClosingSegmentFirst) {
    QZ_POLYLINE_ENT* pl = QZ_CREATE_POLYLINE_ENT();
    pl->flags = 1;
    AddVertex(pl, 0, 0);
    AddVertex(pl, 4, 0);
    AddVertex(pl, 4, 2);
    AddVertex(pl, 0, 2);
    QZ_DRAW_ENTITY(sg, Entity(QZ_POLYLINE, pl));
    std::vector<Seg> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ((std::vector<int>{lines[0].x1, lines[0].y1, lines[0].x2, lines[0].y2}),
              (std::vector<int>{0, 460, 0, 480}));
}

// A bulge is the tangent of a quarter of the arc's angle, so 1 is 180 degrees and the sign picks
// the side. The chord runs from (10, 10) to (20, 10), at pixel y 380.
TEST_F(Entities, BulgeOfOneIsAHalfCircleOf24Chords) {
    for (double bulge : {1.0, -1.0}) {
        QZ_POLYLINE_ENT* pl = QZ_CREATE_POLYLINE_ENT();
        AddVertex(pl, 10, 10, bulge);
        AddVertex(pl, 20, 10);
        dc.Clear();
        QZ_DRAW_ENTITY(sg, Entity(QZ_POLYLINE, pl));
        std::vector<Seg> lines = Lines();
        // 24 chords of the arc, then the last arc point joins the second vertex where it already is.
        ASSERT_GE(lines.size(), 24u) << bulge;
        EXPECT_EQ(lines.front().x1, 100) << bulge;
        EXPECT_EQ(lines[23].x2, 200) << bulge;
        // The twelfth of 24 chords ends halfway along the arc: at (15, 5), pixel y 430, for a
        // bulge of 1 and at (15, 15), pixel y 330, for -1.
        int mid = lines[11].y2;
        if (bulge > 0)
            EXPECT_GT(mid, 380); // below the chord on the screen: clockwise from the start's view
        else
            EXPECT_LT(mid, 380);
    }
}

TEST_F(Entities, WideSegmentIsABandWithSquareEnds) {
    QZ_POLYLINE_ENT* pl = QZ_CREATE_POLYLINE_ENT();
    AddVertex(pl, 10, 10, 0, 2, 2);
    AddVertex(pl, 20, 10, 0, 2, 2);
    QZ_DRAW_ENTITY(sg, Entity(QZ_POLYLINE, pl));
    std::vector<Seg> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    // The outline: corners 1 unit either side of the axis at both ends.
    EXPECT_EQ((std::vector<int>{lines[0].x1, lines[0].y1, lines[0].x2, lines[0].y2}),
              (std::vector<int>{100, 370, 200, 370}));
    // The second edge is the end cap at x = 20, going from y 11 to y 9, pixels 370 to 390.
    EXPECT_EQ(lines[1].x2, 200);
    EXPECT_EQ(lines[1].y2, 390);
}

// The half circle expands to 25 points for its 24 chords, and the second vertex makes 26. The
// width grows from 0 at point 0 to 2 at point 24, so the middle point 12 should be near 1. The
// array's size is not passed on, so 64 has to cover the whole expansion.
TEST_F(Entities, VariableWidthArcWidthsGrowAlongTheArc) {
    QZ_POLYLINE_ENT* pl = QZ_CREATE_POLYLINE_ENT();
    AddVertex(pl, 0, 0, 1, 0, 2);
    AddVertex(pl, 10, 0);
    QZ_PLINE_PNT arr[64];
    int16 count = 0;
    QZ_GET_POLY_VERTICES(sg, pl->vertices, arr, &count);
    ASSERT_EQ(count, 26);
    EXPECT_NEAR(arr[0].start_width, 0, 1e-9);
    EXPECT_NEAR(arr[24].start_width, 2, 1e-6);
    EXPECT_GT(arr[12].start_width, 0.5);
    EXPECT_LT(arr[12].start_width, 1.5);
    // Wrapping the polyline in an entity puts it on the fixture's owned list, so it is freed
    // although it is not drawn.
    QZ_ENTITY* e = Entity(QZ_POLYLINE, pl);
    (void)e;
}

// A 3 by 4 mesh has 3 rows of 3 edges and 4 columns of 2, 17 in all. Flag 32 closes each row and
// adds 3 edges; flag 1 closes each column and adds 4.
TEST_F(Entities, MeshCounts) {
    struct Case {
        int16 flags;
        size_t lines;
    } cases[] = {{16, 4 * 2 + 3 * 3}, {16 | 32, 4 * 2 + 3 * 3 + 3}, {16 | 1, 4 * 2 + 3 * 3 + 4}};
    for (const Case& c : cases) {
        QZ_POLYLINE_ENT* pl = QZ_CREATE_POLYLINE_ENT();
        pl->flags = c.flags;
        pl->m_count = 3;
        pl->n_count = 4;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                AddVertex(pl, j * 2, i * 2, 0, 0, 0, 64);
        dc.Clear();
        QZ_DRAW_ENTITY(sg, Entity(QZ_POLYLINE, pl));
        EXPECT_EQ(Lines().size(), c.lines) << c.flags;
    }
}

// The header promises 30 * 40 = 1,200 vertices but the list holds two. The counts must therefore
// be checked against the list before a neighbour is read.
TEST_F(Entities, MeshCountsLargerThanTheVertexListDrawOnlyWhatExists) {
    QZ_POLYLINE_ENT* pl = QZ_CREATE_POLYLINE_ENT();
    pl->flags = 16;
    pl->m_count = 30;
    pl->n_count = 40;
    AddVertex(pl, 0, 0);
    AddVertex(pl, 1, 0);
    QZ_DRAW_ENTITY(sg, Entity(QZ_POLYLINE, pl));
    // Only the row edge between the two vertices that exist.
    EXPECT_EQ(Lines().size(), 1u);
}

// Indices count from 1, and 0 means no fourth corner, so the first case is a triangle. In the
// second case the negative index costs two of the four sides. In the third, index 99 names no
// vertex, so the two sides that meet there cannot be drawn.
TEST_F(Entities, PolyfaceEdges) {
    struct Case {
        int16 index[4];
        size_t lines;
    } cases[] = {{{1, 2, 3, 0}, 3}, {{1, -2, 3, 4}, 2}, {{1, 2, 3, 99}, 2}};
    for (const Case& c : cases) {
        QZ_POLYLINE_ENT* pl = QZ_CREATE_POLYLINE_ENT();
        pl->flags = 64;
        AddVertex(pl, 0, 0, 0, 0, 0, 192);
        AddVertex(pl, 4, 0, 0, 0, 0, 192);
        AddVertex(pl, 4, 4, 0, 0, 0, 192);
        AddVertex(pl, 0, 4, 0, 0, 0, 192);
        AddVertex(pl, 0, 0, 0, 0, 0, 128);
        // The face record was appended last, so it is at the list's tail. List items hold
        // entities, and the vertex record is one level further down, hence the two casts.
        auto* face = static_cast<QZ_VERTEX_ENT*>(static_cast<QZ_ENTITY*>(pl->vertices->last->data)->data);
        for (int k = 0; k < 4; ++k)
            face->index[k] = c.index[k];
        dc.Clear();
        QZ_DRAW_ENTITY(sg, Entity(QZ_POLYLINE, pl));
        EXPECT_EQ(Lines().size(), c.lines) << c.index[1] << " " << c.index[3];
    }
}

TEST_F(Entities, PointIsOnePixel) {
    QZ_PNT_ENT* p = QZ_CREATE_PNT_ENT();
    QZ_SET_PNT_ENT(3, 4, 0, 0, p);
    QZ_DRAW_ENTITY(sg, Entity(QZ_POINT, p, 1));
    EXPECT_EQ(dc.CallsStartingWith("SetPixel"), std::vector<std::string>{"SetPixel(30,440,#ff0000)"});
}

TEST_F(Entities, PolylinesPastTheElementCountAreDrawnInStretches) {
    KitCopy kit;
    ScopedKitDir link(kit.path());
    // 1,440 units over 480 pixels make each half circle less than a pixel wide. Many chords shrink
    // to a point, but every LineTo is still recorded and counted.
    Zoom(-10, -720, 1410, 720);
    // 1,400 half circles expand to about 36,000 elements, more than one array's 16-bit count.
    for (int16 flags : {0, 1}) {
        dc.Clear();
        QZ_POLYLINE_ENT* pl = QZ_CREATE_POLYLINE_ENT();
        pl->flags = flags;
        for (int i = 0; i < 1400; ++i)
            AddVertex(pl, i, 0, 1);
        QZ_DRAW_ENTITY(sg, Entity(QZ_POLYLINE, pl));
        std::vector<Seg> lines = Lines();
        // The bound of 20 lines per arc is below the real 24 on purpose; losing a whole stretch
        // would still fall short of it.
        ASSERT_GT(lines.size(), 1399u * 20) << flags;
        // One unbroken path from the first vertex on; a closed one comes back to it.
        for (size_t i = 1; i < lines.size(); ++i)
            if (lines[i].x1 != lines[i - 1].x2 || lines[i].y1 != lines[i - 1].y2) {
                ADD_FAILURE() << "gap before line " << i << " of " << lines.size();
                // One failure is enough, since a single gap could otherwise be followed by
                // thousands of messages.
                break;
            }
        EXPECT_EQ(ErrorCount(kit, "NOMEMORY"), 0);
    }
}

// A 2 by 2 mesh has four edges, so two active slots give 8 lines and the selector brings it down
// to 4. Mesh edges have to respect the selector just as single lines do.
TEST_F(Entities, MeshInTheSelectedSlotOnly) {
    QZ_VPORT_TBL* v = QZ_CREATE_VPORT_TBL();
    v->status = 1;
    QZ_UPDATE_VPORT_TABLE(da, QZ_ADD, 0, v);
    Zoom(0, 0, 64, 48, 1);
    QZ_POLYLINE_ENT* pl = QZ_CREATE_POLYLINE_ENT();
    pl->flags = 16;
    pl->m_count = 2;
    pl->n_count = 2;
    for (int i = 0; i < 4; ++i)
        AddVertex(pl, i % 2, i / 2, 0, 0, 0, 64);
    QZ_ENTITY* e = Entity(QZ_POLYLINE, pl);
    dc.Clear();
    QZ_DRAW_ENTITY(sg, e);
    EXPECT_EQ(Lines().size(), 8u);
    sg->vport_select = 1;
    dc.Clear();
    QZ_DRAW_ENTITY(sg, e);
    EXPECT_EQ(Lines().size(), 4u);
    sg->vport_select = -1;
}

TEST_F(Inserts, FaceInABlockMovesWithTheInsert) {
    QZ_BLOCK_ENT* a = Block("F");
    QZ_3DFACE_ENT* f = QZ_CREATE_3DFACE_ENT();
    f->corner[0] = {0, 0, 0};
    f->corner[1] = {1, 0, 0};
    f->corner[2] = {1, 1, 0};
    f->corner[3] = {0, 1, 0};
    Add(a, Entity(QZ_3DFACE, f));
    QZ_DRAW_ENTITY(sg, Insert("F", 10, 0, 2, 2, 90));
    std::vector<Seg> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    // (1, 0) scaled by 2 and turned by 90 degrees about (10, 0) lands on (10, 2).
    EXPECT_EQ(lines[0].x1, 100);
    EXPECT_EQ(lines[0].x2, 100);
    EXPECT_EQ(lines[0].y2, 460);
}

// 3.2 / 0.75 = 4.27 repeats, and the remainder below 0.5 is dropped, leaving 4. If the pattern
// were restarted or advanced once per slot instead of once per segment, the two viewports would
// show different dashes.
TEST_F(Entities, DashedPolylineSegmentsStartAfreshOncePerViewport) {
    QZ_VPORT_TBL* v = QZ_CREATE_VPORT_TBL();
    v->status = 1;
    QZ_UPDATE_VPORT_TABLE(da, QZ_ADD, 0, v);
    Zoom(0, 0, 64, 48, 1);
    QZ_POLYLINE_ENT* pl = QZ_CREATE_POLYLINE_ENT();
    AddVertex(pl, 0, 1);
    AddVertex(pl, 3.2, 1);
    AddVertex(pl, 3.2, 4.2);
    QZ_ENTITY* e = Entity(QZ_POLYLINE, pl, 7, "0", "DASHED");
    dc.Clear();
    QZ_DRAW_ENTITY(sg, e);
    // Each segment of 3.2 has 4 patterns of two pen-down pieces, in each of the two viewports.
    EXPECT_EQ(Lines().size(), 2u * 2 * 8);
    sg->vport_select = 0;
    dc.Clear();
    QZ_DRAW_ENTITY(sg, e);
    std::vector<Seg> lines = Lines();
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0].x1, 0);
    EXPECT_EQ(lines[8].y1, 470); // the second segment starts its pattern at its own vertex
    sg->vport_select = -1;
}

// Only the first segment is given a width. If the 3-D drawer used it, that segment would become a
// band of four outline lines and the total would exceed 2.
TEST_F(Entities, CurveFitAndThreeDPolylinesDrawTheirVertices) {
    struct Case {
        int16 flags;
        double width;
    } cases[] = {{2, 0}, {8, 0}, {8, 1}}; // the 3-D drawer takes no widths
    for (const Case& c : cases) {
        QZ_POLYLINE_ENT* pl = QZ_CREATE_POLYLINE_ENT();
        pl->flags = c.flags;
        AddVertex(pl, 0, 0, 0, c.width, c.width);
        AddVertex(pl, 5, 0);
        AddVertex(pl, 5, 5);
        dc.Clear();
        QZ_DRAW_ENTITY(sg, Entity(QZ_POLYLINE, pl));
        EXPECT_EQ(Lines().size(), 2u) << c.flags << " " << c.width;
    }
}
