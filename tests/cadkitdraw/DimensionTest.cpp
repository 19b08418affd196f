/*
 * Draws dimensions of several kinds and looks for the expected lines among the pixel segments the
 * device recorded. The fixture fixes the zoom and the dimension settings, Dim makes a record of a
 * given type, and Draw wraps it in an entity and returns the segments. X and Y convert world
 * coordinates with the same rounding as the drawing, so Has can compare exactly. Changes to the
 * settings must come before the drawing call that should see them.
 */
#include "DrawFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Matches a segment in either direction, because which end is drawn first is not part of what
// these tests check.
bool Has(const std::vector<Seg>& lines, int x1, int y1, int x2, int y2) {
    for (const Seg& s : lines)
        if ((s.x1 == x1 && s.y1 == y1 && s.x2 == x2 && s.y2 == y2) ||
            (s.x1 == x2 && s.y1 == y2 && s.x2 == x1 && s.y2 == y1))
            return true;
    return false;
}

} // namespace

class Dimensions : public DrawFixture {
protected:
    void SetUp() override {
        // The base setup has to run first, since the zoom and header below use what it creates.
        DrawFixture::SetUp();
        // Ten pixels per unit with the world origin in the middle: column 320 + 10x, row 240 - 10y.
        Zoom(-32, -24, 32, 24);
        // With these values an extension line starts 0.5 from its point and runs 1 past the
        // dimension line, and arrows are 1 long. DIMTAD = 1 leaves the dimension line unbroken by
        // text.
        da->header->DIMEXO = 0.5;
        da->header->DIMEXE = 1;
        da->header->DIMASZ = 1;
        da->header->DIMTAD = 1;
        dc.Clear();
    }
    QZ_DIM_ENT* Dim(int16 type) {
        QZ_DIM_ENT* d = QZ_CREATE_DIM_ENT();
        d->dim_type = type;
        // Parks the text far from the geometry so that its box cuts no line unless a test moves
        // it.
        d->text_mid = {-20, -20, 0};
        return d;
    }
    std::vector<Seg> Draw(QZ_DIM_ENT* d) {
        // Clearing first means that line counts cover this dimension alone.
        dc.Clear();
        EXPECT_EQ(QZ_DRAW_DIM_ENTITY(sg, Entity(QZ_DIMENSION, d)), 0);
        return Lines();
    }
    static int X(double x) { return static_cast<int>(std::lround(320 + x * 10)); }
    // Rounds before flipping, so that halves fall the same way as in the drawing. For y = 0.5 this
    // gives 480 - 245 = 235.
    static int Y(double y) { return 480 - static_cast<int>(std::lround(240 + y * 10)); }
};

TEST_F(Dimensions, ArrowHeadIsATwentyDegreeTriangle) {
    QZ_PNT_3D tip{10, 5, 2}, b1, b2;
    // Angle 0 points along +x, so the base lies one unit back at x = 9. Each base corner is tan(10
    // degrees) = 0.17633 to the side, which makes a 20 degree tip; z is carried over.
    QZ_GET_ARROW_HEAD(0, 1, &tip, &b1, &b2);
    EXPECT_NEAR(b1.x, 9, 1e-12);
    EXPECT_NEAR(b1.y, 5.17633, 1e-12);
    EXPECT_NEAR(b2.y, 4.82367, 1e-12);
    EXPECT_DOUBLE_EQ(b2.z, 2);
}

TEST_F(Dimensions, TextBox) {
    QZ_PNT_2D box[5];
    // Length 4 with a margin of 0.5 gives x from -2.5 to 2.5, and height 1 with the same margin
    // gives y from -0.5 to 1.5. The fifth point is the start of the text, without the margin.
    QZ_BOX_TEXT(4, 0.5, 1, box);
    EXPECT_DOUBLE_EQ(box[0].x, -2.5);
    EXPECT_DOUBLE_EQ(box[0].y, -0.5);
    EXPECT_DOUBLE_EQ(box[2].x, 2.5);
    EXPECT_DOUBLE_EQ(box[2].y, 1.5);
    EXPECT_DOUBLE_EQ(box[4].x, -2);
    QZ_MATRIX2D m;
    QZ_PNT_2D at{10, 0}, out;
    // Turned by 90 degrees, the start point (-2, 0) becomes (0, -2); adding the position gives
    // (10, -2).
    QZ_POSITION_TEXT_BOX(&at, 90, m);
    QZ_TRANSFORMPNT2D(m, &box[4], &out);
    EXPECT_NEAR(out.x, 10, 1e-9);
    EXPECT_NEAR(out.y, -2, 1e-9);
}

TEST_F(Dimensions, LinearExtensionAndDimensionLines) {
    QZ_DIM_ENT* d = Dim(0);
    d->def_pnt2 = {0, 0, 0};
    d->def_pnt3 = {10, 0, 0};
    d->def_pnt = {10, 5, 0};
    std::vector<Seg> lines = Draw(d);
    // The extension starts at 0 + DIMEXO = 0.5 and ends at 5 + DIMEXE = 6.
    EXPECT_TRUE(Has(lines, X(10), Y(0.5), X(10), Y(6)));
    EXPECT_TRUE(Has(lines, X(0), Y(0.5), X(0), Y(6)));
    EXPECT_TRUE(Has(lines, X(0), Y(5), X(10), Y(5)));
    // The arrow at point 10 points along +x: its base lies one unit back.
    EXPECT_TRUE(Has(lines, X(10), Y(5), X(9), Y(5.17633)));
    // Two extension lines, one dimension line and three edges for each of two arrows.
    EXPECT_EQ(lines.size(), 9u);
}

TEST_F(Dimensions, LinearSecondEndRunsCounterClockwiseFromTheExtension) {
    QZ_DIM_ENT* d = Dim(0);
    d->def_pnt2 = {0, 0, 0};
    d->def_pnt3 = {10, 0, 0};
    // The dimension line is now below the points, so the extension at x = 10 runs downwards. A
    // quarter turn counter-clockwise from down is +x, which puts the second end at 10 + 10 = 20.
    // The side on which the dimension lies therefore decides the direction.
    d->def_pnt = {10, -5, 0};
    std::vector<Seg> lines = Draw(d);
    EXPECT_TRUE(Has(lines, X(20), Y(-5), X(10), Y(-5)));
}

TEST_F(Dimensions, DimensionLineIsBrokenAroundTheTextBox) {
    // DIMTAD = 0 is what allows the break. The box reaches half the text length plus the gap to
    // each side of the middle: 5 - 0.75 - 0.5 = 3.75 and 5 + 0.75 + 0.5 = 6.25.
    da->header->DIMTAD = 0;
    da->header->DIMTXT = 1;
    da->header->DIMGAP = 0.5;
    QZ_DIM_ENT* d = Dim(0);
    d->def_pnt2 = {0, 0, 0};
    d->def_pnt3 = {10, 0, 0};
    d->def_pnt = {10, 5, 0};
    // The middle is slightly off the line at y = 5, but the box still crosses it.
    d->text_mid = {5, 4.8, 0};
    d->text = qz_copy_text("10"); // length 0.65 + 0.85: the box spans x 3.75 to 6.25
    std::vector<Seg> lines = Draw(d);
    EXPECT_FALSE(Has(lines, X(0), Y(5), X(10), Y(5)));
    // Columns 357.5 and 382.5 round down.
    EXPECT_TRUE(Has(lines, 357, Y(5), X(0), Y(5)));
    EXPECT_TRUE(Has(lines, 382, Y(5), X(10), Y(5)));
    // Drawing must leave the record's text as it was.
    EXPECT_STREQ(d->text, "10");
}

TEST_F(Dimensions, RadiusLeaderAndShoulder) {
    // The angles lie on both sides of the limits for a shoulder: 45 and 135 have one, while the
    // steep 80 and the flat 10 do not.
    struct Case {
        double angle;
        int shoulder; // +1 right, -1 left, 0 none
    } cases[] = {{45, 1}, {10, 0}, {80, 0}, {135, -1}};
    for (const Case& c : cases) {
        QZ_DIM_ENT* d = Dim(4);
        double a = c.angle * 0.01745329252;
        d->def_pnt = {0, 0, 0};
        d->def_pnt4 = {6 * std::cos(a), 6 * std::sin(a), 0};
        d->leader_length = 2;
        std::vector<Seg> lines = Draw(d);
        // centre marks, radius line, leader, optional shoulder, three arrow edges
        EXPECT_EQ(lines.size(), c.shoulder ? 8u : 7u) << c.angle;
        if (c.angle == 45) {
            // The leader leaves the circle at (4.243, 4.243) and goes 2 across and 2 up to (6.243,
            // 6.243). The shoulder then runs ten pixels, one DIMASZ, to the right and ends near
            // column 392, row 178. One pixel of slack absorbs rounding.
            double ex = 6 * std::cos(a) + 2, ey = 6 * std::sin(a) + 2;
            int sx = 320 + static_cast<int>(ex * 10 + 10), sy = 240 - static_cast<int>(ey * 10);
            bool found = false;
            for (const Seg& s : lines)
                if (std::abs(s.x2 - sx) <= 1 && std::abs(s.y2 - sy) <= 1 && s.y1 == s.y2)
                    found = true;
            EXPECT_TRUE(found);
        }
    }
}

TEST_F(Dimensions, AngularArrowsAreTangentToTheArc) {
    QZ_DIM_ENT* d = Dim(2);
    // The legs lie on the two axes and meet at the origin, and the distance of arc_pnt from there
    // sets the radius of 3.
    d->def_pnt3 = {1, 0, 0};
    d->def_pnt2 = {5, 0, 0};
    d->def_pnt4 = {0, 1, 0};
    d->def_pnt = {0, 5, 0};
    d->arc_pnt = {3, 0, 0};
    std::vector<Seg> lines = Draw(d);
    // At (3, 0) pointing down: the base one unit above; at (0, 3) pointing left: the base to the right.
    EXPECT_TRUE(Has(lines, X(3), Y(0), X(3.17633), Y(1)) || Has(lines, X(3), Y(0), X(2.82367), Y(1)));
    EXPECT_TRUE(Has(lines, X(0), Y(3), X(1), Y(3.17633)) || Has(lines, X(0), Y(3), X(1), Y(2.82367)));
    // The arc of radius 3 from 0 to 90 degrees ends at (0, 3).
    bool arcEnd = false;
    // Looks for an arc piece that arrives at (0, 3) from the right. The position test on x1 keeps
    // out lines running along the y axis.
    for (const Seg& s : lines)
        if (s.x2 == X(0) && s.y2 == Y(3) && s.x1 > X(0))
            arcEnd = true;
    EXPECT_TRUE(arcEnd);
}

// Through three points: vertex (0, 0), legs through (1, 0) and (0, 1), arc through (3, 0). Each extension
// line runs from its leg's point along the leg to $DIMEXE (1) beyond the arc of radius 3.
TEST_F(Dimensions, ThreePointAngularExtensionLinesRunPastTheArc) {
    QZ_DIM_ENT* d = Dim(5);
    d->def_pnt4 = {0, 0, 0};
    d->def_pnt2 = {1, 0, 0};
    d->def_pnt3 = {0, 1, 0};
    d->def_pnt = {3, 0, 0};
    QZ_ENTITY* e = Entity(QZ_DIMENSION, d);
    // Redraws the same entity, so a difference between two calls can come only from the header
    // setting changed in between.
    const auto draw = [&] {
        dc.Clear();
        EXPECT_EQ(QZ_DRAW_DIM_ENTITY(sg, e), 0);
        return Lines();
    };
    // The far ends lie at radius 3 + 1 = 4 on both legs. With DIMEXE raised to 2 below, the
    // vertical one must reach 5.
    const std::vector<Seg> lines = draw();
    EXPECT_TRUE(Has(lines, X(1), Y(0), X(4), Y(0)));
    EXPECT_TRUE(Has(lines, X(0), Y(1), X(0), Y(4)));
    da->header->DIMEXE = 2;
    EXPECT_TRUE(Has(draw(), X(0), Y(1), X(0), Y(5))) << "the extension follows $DIMEXE";
}

TEST_F(Dimensions, KindsByTypeCode) {
    // Adding 128 to a type does not change its kind, and the codes 7 and 200 draw the same nine
    // lines as type 0. Types 6 and 70 are ordinate dimensions, which consist of one leader.
    struct Case {
        int16 type;
        size_t lines;
    } cases[] = {{0, 9}, {1, 9}, {128, 9}, {129, 9}, {7, 9}, {200, 9}, {70, 1}, {6, 1}};
    for (const Case& c : cases) {
        QZ_DIM_ENT* d = Dim(c.type);
        d->def_pnt2 = {0, 0, 0};
        d->def_pnt3 = {10, 0, 0};
        d->def_pnt = {10, 5, 0};
        EXPECT_EQ(Draw(d).size(), c.lines) << c.type;
    }
}

TEST_F(Dimensions, OrdinateLeaderStartsOffTheFeature) {
    QZ_DIM_ENT* x = Dim(70);
    // The leader starts DIMEXO = 0.5 from the feature in the direction it runs: upwards from (2,
    // 2) to y = 2.5 for type 70, and sideways to x = 2.5 for type 6.
    x->def_pnt2 = {2, 2, 0};
    x->def_pnt3 = {2, 8, 0};
    EXPECT_TRUE(Has(Draw(x), X(2), Y(2.5), X(2), Y(8)));
    QZ_DIM_ENT* y = Dim(6);
    y->def_pnt2 = {2, 2, 0};
    y->def_pnt3 = {8, 2, 0};
    EXPECT_TRUE(Has(Draw(y), X(2.5), Y(2), X(8), Y(2)));
}

TEST_F(Dimensions, ADimensionWithABlockDrawsOnlyTheBlock) {
    QZ_BLOCK_ENT* b = QZ_CREATE_BLOCK_ENT();
    QZ_PNT_3D base{0, 0, 0};
    QZ_SET_BLOCK_ENT("", "*D1", "", "0", 0, &base, nullptr, b);
    b->entities = LL_CREATE_LIST();
    QZ_ENTITY* l = Line(0, 0, 1, 0);
    // Release comes before the line goes into the block's list, which holds it from then on.
    Release(l);
    LL_ADD_LIST_ITEM(b->entities, LL_TAIL, l, QZ_LINE);
    QZ_UPDATE_BLOCK_LIST(da, QZ_ADD, 0, b);
    QZ_DIM_ENT* d = Dim(0);
    d->block = qz_copy_text("*D1");
    // These points alone would produce the nine lines of a linear dimension, so a count of one
    // shows that the block replaces them.
    d->def_pnt3 = {10, 0, 0};
    d->def_pnt = {10, 5, 0};
    EXPECT_EQ(Draw(d).size(), 1u);
}

TEST_F(Dimensions, NullArgumentsAndMissingRecords) {
    // Null arguments give 2 and an entity without a dimension record gives 3. A frozen layer is no
    // failure and returns 0; its flag is reset afterwards.
    EXPECT_EQ(QZ_DRAW_DIM_ENTITY(nullptr, nullptr), 2);
    EXPECT_EQ(QZ_DRAW_DIM_ENTITY(sg, Entity(QZ_DIMENSION, nullptr)), 3);
    sg->layers[0]->flags = 1;
    EXPECT_EQ(QZ_DRAW_DIM_ENTITY(sg, Entity(QZ_DIMENSION, Dim(0))), 0);
    sg->layers[0]->flags = 0;
}
