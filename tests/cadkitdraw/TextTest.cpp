/*
 * Checks stroke text from the whole string down to single shape commands. The Text tests draw
 * strings at world (20, 20), pixel (200, 280), and compare the extents of their strokes;
 * Interpreter feeds a handmade shape table to QZ_DRAW_SHAPE and follows the returned position;
 * UprightText repeats a drawing from other view directions. The font is loaded while drawing, so
 * the kit folder has to be in place before the first text.
 */
#include "DrawFixture.h"
#include "TempDir.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The limits start inside out, so the first line sets all four. An empty list leaves them that
// way, with minimum above maximum, so tests that rely on a box check for lines first.
struct Box {
    int minx = 1 << 30, miny = 1 << 30, maxx = -(1 << 30), maxy = -(1 << 30);
};
Box Bounds(const std::vector<Seg>& lines) {
    Box b;
    for (const Seg& s : lines) {
        b.minx = std::min({b.minx, s.x1, s.x2});
        b.maxx = std::max({b.maxx, s.x1, s.x2});
        b.miny = std::min({b.miny, s.y1, s.y2});
        b.maxy = std::max({b.maxy, s.y1, s.y2});
    }
    return b;
}

} // namespace

class Text : public DrawFixture {
protected:
    // Wraps a text record with a width factor of 1 and no slant; gen takes the flag bits, 2 for
    // backward and 4 for upside down.
    QZ_ENTITY* TextEntity(const char* value, double x, double y, double height, double rotation = 0,
                          int16 gen = 0) {
        QZ_TEXT_ENT* t = QZ_CREATE_TEXT_ENT();
        QZ_PNT_3D at{x, y, 0};
        QZ_SET_TEXT_ENT(&at, height, value, rotation, 1, 0, "STANDARD", gen, 0, 0, &at, t);
        return Entity(QZ_TEXT, t);
    }
    // Draws at (20, 20) and drops lines of zero length, so that counts and extents cover only
    // visible strokes.
    std::vector<Seg> Draw(const char* value, double height = 2, double rotation = 0, int16 gen = 0) {
        dc.Clear();
        EXPECT_EQ(QZ_DRAW_TEXT_ENTITY(sg, TextEntity(value, 20, 20, height, rotation, gen)), 0);
        std::vector<Seg> out;
        for (const Seg& s : Lines())
            if (s.x1 != s.x2 || s.y1 != s.y2)
                out.push_back(s);
        return out;
    }
    // The copy is declared before the variable that points to it: it must exist when kit is built,
    // and it outlives kit, so QZLINK is restored before the folder goes. Both are ready before
    // SetUp initialises the graphics.
    KitCopy copy;
    ScopedKitDir kit{copy.path()};
};

TEST_F(Text, TextStartsAtItsInsertionPointAndRunsRight) {
    std::vector<Seg> lines = Draw("AB");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(dc.CallsStartingWith("MoveTo").front(), "MoveTo(200,280)");
    Box b = Bounds(lines);
    EXPECT_GE(b.minx, 200);
    EXPECT_GT(b.maxx, 220);
    EXPECT_LE(b.maxy, 280); // above the base line on the screen
    EXPECT_EQ(sg->transform_2d, 0);
}

// Extents are measured from the insertion point and not from the box's own edge, so the gap before
// the first stroke has to double as well.
TEST_F(Text, HeightScalesTheVectors) {
    Box small = Bounds(Draw("H", 2)), big = Bounds(Draw("H", 4));
    EXPECT_NEAR((big.maxx - 200) / double(small.maxx - 200), 2, 0.1);
    EXPECT_NEAR((280 - big.miny) / double(280 - small.miny), 2, 0.1);
}

TEST_F(Text, BackwardAndUpsideDownFlags) {
    Box back = Bounds(Draw("AB", 2, 0, 2));
    EXPECT_LE(back.maxx, 200);
    Box down = Bounds(Draw("AB", 2, 0, 4));
    EXPECT_GE(down.miny, 280);
}

// A rotation of -30 must give the same x values as no rotation. At 90 degrees the text climbs from
// pixel y 280 and its letters lie to the left of x 200, with one pixel allowed for rounding.
TEST_F(Text, RotationTurnsTheTextAndNegativeRotationIsIgnored) {
    std::vector<Seg> plain = Draw("AB");
    std::vector<Seg> negative = Draw("AB", 2, -30);
    ASSERT_EQ(plain.size(), negative.size());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(plain[i].x2, negative[i].x2);
    Box up = Bounds(Draw("AB", 2, 90));
    EXPECT_LT(up.miny, 280 - 20);
    EXPECT_LE(up.maxx, 201);
}

TEST_F(Text, PercentCodesSelectTheSpecialShapes) {
    std::vector<Seg> degree = Draw("%%d");
    // The degree sign drawn on its own from the same place.
    dc.Clear();
    // Repeats by hand what the text drawer does before a glyph: choose the slot, move the pen to
    // the projected start and lower it. The drawing above has to come first, because it loads the
    // font used here.
    QZ_SET_VIEWPORT(sg, 0);
    QZ_PNT_3D cur{20, 20, 0};
    QZ_PNT_2D p0 = qz_project(sg, sg->vports[0], &cur);
    QZ_MOVE_TO(sg, p0.x, p0.y);
    sg->pen_down = 1;
    sg->shape_scale = 1;
    ASSERT_NE(sg->font[256], nullptr);
    QZ_DRAW_SHAPE(sg, sg->font, 256, &cur);
    std::vector<Seg> direct;
    for (const Seg& s : Lines())
        if (s.x1 != s.x2 || s.y1 != s.y2)
            direct.push_back(s);
    ASSERT_EQ(direct.size(), degree.size());
    EXPECT_EQ(direct.back().x2, degree.back().x2);
    // An upper-case letter is no code: two percent signs and a D are drawn.
    EXPECT_GT(Bounds(Draw("%%D")).maxx, Bounds(degree).maxx + 20);
}

TEST_F(Text, EveryViewportStartsAtTheInsertionPoint) {
    QZ_VPORT_TBL* v = QZ_CREATE_VPORT_TBL();
    v->status = 1;
    QZ_UPDATE_VPORT_TABLE(da, QZ_ADD, 0, v);
    Zoom(0, 0, 64, 48, 1);
    dc.Clear();
    QZ_DRAW_TEXT_ENTITY(sg, TextEntity("AB", 20, 20, 2, 0, 0));
    std::vector<std::string> moves = dc.CallsStartingWith("MoveTo(200,280)");
    EXPECT_GE(moves.size(), 2u);
    std::vector<Seg> lines = Lines();
    EXPECT_EQ(lines.size() % 2, 0u);
    EXPECT_EQ(lines[0].x2, lines[lines.size() / 2].x2);
}

// The empty folder overrides the fixture's kit until the test ends. A text without a record gives
// 3 even here, so the record is checked before the font is looked for.
TEST_F(Text, MissingFontDrawsNothing) {
    TempDir empty;
    ScopedKitDir none(empty.path());
    EXPECT_EQ(QZ_DRAW_TEXT_ENTITY(sg, TextEntity("A", 0, 0, 1)), 4);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(QZ_DRAW_TEXT_ENTITY(sg, Entity(QZ_TEXT, nullptr)), 3);
    EXPECT_EQ(QZ_DRAW_TEXT_ENTITY(nullptr, nullptr), 2);
}

TEST_F(Text, ShapeEntitiesWithoutAShapeTableDrawNothing) {
    QZ_SHAPE_ENT* s = QZ_CREATE_SHAPE_ENT();
    s->name = qz_copy_text("BOX");
    s->size = 1;
    s->x_scale = 1;
    EXPECT_EQ(QZ_DRAW_SHAPE_ENTITY(sg, Entity(QZ_SHAPE, s)), 5);
    EXPECT_EQ(QZ_DRAW_SHAPE_ENTITY(sg, Entity(QZ_SHAPE, QZ_CREATE_SHAPE_ENT())), 3);
    EXPECT_EQ(QZ_DRAW_SHAPE_ENTITY(sg, nullptr), 2);
}

// Each character adds its own factor, and the sum is multiplied by DIMTXT: 0.351 / 0.18 = 1.95 for
// W and 1 together. No font is loaded, so the length is an estimate and not measured from strokes.
TEST(TextLength, WidthFactorsTimesTheTextHeight) {
    QZ_DATA_AREA* da = QZ_CREATE_DATA_AREA();
    da->header->DIMTXT = 0.18;
    EXPECT_NEAR(QZ_TEXT_ULEN(da->scrn_glb, "W1"), 0.351, 1e-12);
    EXPECT_NEAR(QZ_TEXT_ULEN(da->scrn_glb, " .i"), 0.18 * (1.45 + 0.35 + 0.33), 1e-12);
    EXPECT_EQ(QZ_TEXT_ULEN(da->scrn_glb, ""), 0);
    QZ_PURGE_DATA_AREA(da);
}

// Builds shape number 1 from single commands and runs it without any font file, so each command
// code can be checked alone.
class Interpreter : public DrawFixture {
protected:
    // The command code is stored as the list item's type and its bytes as the data. The bytes are
    // allocated with malloc because the table is released by the kit in TearDown. An empty list
    // gives a null pointer.
    void Command(int16 code, std::initializer_list<unsigned char> bytes) {
        if (!table[1])
            table[1] = LL_CREATE_LIST();
        unsigned char* data = nullptr;
        if (bytes.size()) {
            data = static_cast<unsigned char*>(std::malloc(bytes.size()));
            std::copy(bytes.begin(), bytes.end(), data);
        }
        LL_ADD_LIST_ITEM(table[1], LL_TAIL, data, code);
    }
    void TearDown() override {
        QZ_PURGE_SHAPE_TABLES(table, names);
        DrawFixture::TearDown();
    }
    // With size and scale at 1, a shape unit is one world unit, or ten pixels. The drawer moves
    // the point it is given, so the return value is where the shape ended.
    QZ_PNT_3D Run(QZ_PNT_3D from = {10, 10, 0}) {
        QZ_SET_VIEWPORT(sg, 0);
        sg->shape_size = 1;
        sg->shape_scale = 1;
        sg->pen_down = 1;
        QZ_PNT_2D p0 = qz_project(sg, sg->vports[0], &from);
        QZ_MOVE_TO(sg, p0.x, p0.y);
        QZ_DRAW_SHAPE(sg, table, 1, &from);
        return from;
    }
    LL_LIST_HDR* table[QZ_MAX_SHAPES] = {};
    char* names[QZ_MAX_SHAPES] = {};
};

// The start is (10, 10), so ending at (0, 0) shows that an empty stack yields the origin and does
// not leave the position alone.
TEST_F(Interpreter, PopWithNothingPushedGoesToTheOrigin) {
    Command(4, {6});
    QZ_PNT_3D p = Run();
    EXPECT_DOUBLE_EQ(p.x, 0);
    EXPECT_DOUBLE_EQ(p.y, 0);
}

TEST_F(Interpreter, VectorsAndDisplacements) {
    Command(2, {2, 4});    // (4, 4)
    // Displacement bytes are signed, so 0xFE is -2. The end is (10 + 4 - 2, 10 + 4 + 3) = (12,
    // 17).
    Command(3, {0xFE, 3}); // (-2, 3)
    QZ_PNT_3D p = Run();
    EXPECT_DOUBLE_EQ(p.x, 12);
    EXPECT_DOUBLE_EQ(p.y, 17);
    std::vector<Seg> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].x2, 140);
    EXPECT_EQ(lines[1].y2, 480 - 170);
}

TEST_F(Interpreter, OctantArcWithoutSweepDrawsNothingVisible) {
    Command(1, {3, 0, 0, 0});
    QZ_PNT_3D p = Run();
    EXPECT_NEAR(p.x, 10, 1e-9);
    for (const Seg& s : Lines()) {
        EXPECT_EQ(s.x1, s.x2);
        EXPECT_EQ(s.y1, s.y2);
    }
}

// The start lies at angle 0 on the circle, so the centre is (8, 10), and a quarter turn at radius
// 2 ends at (8, 12).
TEST_F(Interpreter, QuarterArcEndsAtItsEnd) {
    Command(1, {2, 0, 2, 0}); // radius 2 from octant 0 through 90 degrees
    QZ_PNT_3D p = Run();
    EXPECT_NEAR(p.x, 8, 1e-9);
    EXPECT_NEAR(p.y, 12, 1e-9);
    EXPECT_EQ(Lines().size(), 8u);
}

// The raised pen goes from 10 to 14 without a line. After the scale is doubled, the displacement
// of 1 counts as 2 and ends at 16, so the only line starts at pixel 140.
TEST_F(Interpreter, PenUpMovesWithoutDrawingAndScaleCommandsCarry) {
    Command(5, {2});
    Command(3, {4, 0});
    Command(5, {1});
    Command(6, {4, 2}); // multiply by 2
    Command(3, {1, 0});
    QZ_PNT_3D p = Run();
    EXPECT_DOUBLE_EQ(p.x, 16);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].x1, 140);
}

TEST_F(Text, ObliqueSlantsAboutTheInsertionPoint) {
    QZ_TEXT_ENT* t = QZ_CREATE_TEXT_ENT();
    QZ_PNT_3D at{20, 20, 0};
    QZ_SET_TEXT_ENT(&at, 2, "I", 0, 1, 30, "STANDARD", 0, 0, 0, &at, t);
    Box plain = Bounds(Draw("I"));
    dc.Clear();
    QZ_DRAW_TEXT_ENTITY(sg, Entity(QZ_TEXT, t));
    Box slanted = Bounds(Lines());
    // The top moves right by tan(30) of its height above the base line; the base stays.
    double shift = std::tan(30 * 0.01745329252) * (280 - plain.miny);
    EXPECT_NEAR(slanted.maxx - plain.maxx, shift, 2);
    EXPECT_NEAR(slanted.minx, plain.minx, 1);
}

namespace {

// A view from the given direction onto the text's neighbourhood.
struct ViewFrom {
    double x, y, z;
};

} // namespace

class UprightText : public Text {
protected:
    void Look(const ViewFrom& d) {
        // The view looks at the text's insertion point, so that point stays in the picture from
        // every direction. The zoom is applied again because the change of view comes after the
        // one made in SetUp.
        QZ_SET_VPORT_VIEW(d.x, d.y, d.z, 20, 20, 0, 100, sg->vports[0]);
        Zoom(0, 0, 64, 48);
    }
    // Pixel length of a world line of the given length through (20, 20, 0), square to the view direction.
    double AcrossTheView(const ViewFrom& d, double length) {
        // (-y, x, 0) is square to the direction, since -x * y + y * x = 0; for (1, -1, 1) it is
        // (1, 1, 0). Looking straight up or down leaves it zero, and the x axis is used instead.
        double ax = -d.y, ay = d.x, az = 0;
        if (std::fabs(ax) + std::fabs(ay) < 1e-9)
            ax = 1;
        const double n = std::sqrt(ax * ax + ay * ay + az * az);
        ax *= length / 2 / n;
        ay *= length / 2 / n;
        QZ_PNT_3D a{20 - ax, 20 - ay, 0}, b{20 + ax, 20 + ay, 0};
        QZ_PNT_2D u = qz_project(sg, sg->vports[0], &a), v = qz_project(sg, sg->vports[0], &b);
        return std::hypot(v.x - u.x, v.y - u.y);
    }
};

// Seen from anywhere but straight above, a text stands upright on the screen: its strokes keep the
// directions they have in a plan, it runs rightwards from its insertion point, and it is as tall as its
// height is long at that depth.
TEST_F(UprightText, AViewNotStraightDownShowsTheTextUprightAtItsHeightsSize) {
    const std::vector<Seg> plan = Draw("H", 2);
    ASSERT_FALSE(plan.empty());
    const Box planBox = Bounds(plan);
    // Measured before the first Look replaces the plan view. Only the ratio of two such lengths is
    // used, so their unit does not matter.
    const double planPixels = AcrossTheView({0, 0, 1}, 2);
    // Besides slanted views these include one from straight below and one level with the ground,
    // where text lying flat would be mirrored or shrink to a line.
    const ViewFrom directions[] = {{1, -1, 1}, {0, -1, 0.2}, {-1, -2, 3}, {0, 0, -1}, {1, 0, 0}};
    for (const ViewFrom& d : directions) {
        SCOPED_TRACE(testing::Message() << "from (" << d.x << ", " << d.y << ", " << d.z << ")");
        Look(d);
        const std::vector<Seg> seen = Draw("H", 2);
        // H has only upright and level strokes, so any slanted line means that the text followed
        // the view's tilt.
        ASSERT_EQ(seen.size(), plan.size());
        for (const Seg& s : seen)
            EXPECT_TRUE(s.x1 == s.x2 || s.y1 == s.y2)
                << "(" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ") is slanted";
        const Box box = Bounds(seen);
        const double scale = AcrossTheView(d, 2) / planPixels;
        EXPECT_NEAR(box.maxy - box.miny, (planBox.maxy - planBox.miny) * scale, 1.5);
        EXPECT_NEAR(box.maxx - box.minx, (planBox.maxx - planBox.minx) * scale, 1.5);
        // Above its base line and to the right of its insertion point, as in a plan.
        QZ_PNT_3D at{20, 20, 0};
        const QZ_PNT_2D p0 = qz_project(sg, sg->vports[0], &at);
        const int x0 = QZ_GET_VPORT_X(sg, p0.x), y0 = QZ_GET_VPORT_Y(sg, p0.y);
        EXPECT_GE(box.minx, x0 - 1);
        EXPECT_LE(box.maxy, y0 + 1);
        EXPECT_EQ(sg->text_upright, 0) << "only while the text is drawn";
    }
}
