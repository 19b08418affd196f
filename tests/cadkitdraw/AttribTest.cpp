/*
 * Checks how colour, layer and line type requests are resolved into the current drawing state, and
 * how a dashed line is cut into pieces. Each test sets fields on the shared screen record sg,
 * makes a request, and then reads either the resolved field or the calls recorded by the device
 * dc. Requests such as "BYLAYER", or colour 0 inside a block, depend on the layer or block set
 * beforehand, so the order of the calls matters.
 */
#include "DrawFixture.h"

#include <cmath>

using Attrib = DrawFixture;

namespace {

// Empty slots and entries without a name are skipped. The -1 for a missing name cannot match a
// real slot, so a comparison with it fails if the line type was not installed.
int16 LtypeSlot(QZ_SCRN_GLB* sg, const char* name) {
    for (int16 i = 0; i < QZ_MAX_LTYPES; ++i)
        if (sg->ltypes[i] && sg->ltypes[i]->name && std::string(sg->ltypes[i]->name) == name)
            return i;
    return -1;
}

} // namespace

// The three elements are dash, gap, dash, each 0.25 long. When the pattern repeats, the closing
// half dash joins the next opening one into a full dash of 0.5.
TEST_F(Attrib, DashedPatternLoadsHalfDashesAtBothEnds) {
    QZ_SET_CURRENT_LINESTYLE(sg, "DASHED");
    EXPECT_EQ(sg->curr_ltype, LtypeSlot(sg, "DASHED"));
    ASSERT_EQ(sg->dash_count, 3);
    EXPECT_DOUBLE_EQ(sg->dash_length, 0.75);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(sg->dashes[i], 0.25) << i;
    EXPECT_EQ(sg->dash_pen[0], 1);
    EXPECT_EQ(sg->dash_pen[1], 0);
    EXPECT_EQ(sg->dash_pen[2], 1);
}

TEST_F(Attrib, DashesAreStretchedOrShrunkToFitTheSegment) {
    // The 0.75 pattern is repeated the nearest whole number of times and then scaled to fit. 3.2 /
    // 0.75 is about 4.27, so 4 repeats with 8 dashes, each element stretched to 0.267; 3.7 / 0.75
    // is about 4.93, so 5 repeats with 10 dashes, shrunk to 0.247.
    struct Case {
        double length;
        size_t dashes; // pen-down pieces
        double piece;  // world length of one element
    } cases[] = {{3.2, 8, 3.2 / 3 / 4}, {3.7, 10, 3.7 / 3.75 * 0.25}};
    QZ_SET_CURRENT_LINESTYLE(sg, "DASHED");
    for (const Case& c : cases) {
        dc.Clear();
        // Ten pixels per unit, so take a line of ten times the length for pixel precision.
        Zoom(0, 0, 6.4, 4.8);
        dc.Clear();
        QZ_PNT_3D a{0, 1, 0}, b{c.length, 1, 0};
        QZ_DRAW_LINE_PAT(sg, &a, &b);
        std::vector<Seg> lines = Lines();
        ASSERT_EQ(lines.size(), c.dashes) << c.length;
        // 100 pixels per unit: a dash and a gap of one element each, then inner dashes of two elements
        // drawn as two joined pieces.
        EXPECT_NEAR(lines[0].x2 - lines[0].x1, c.piece * 100, 1.01) << c.length;
        EXPECT_NEAR(lines[1].x1, 2 * c.piece * 100, 1.01) << c.length;
        EXPECT_EQ(lines[1].x2, lines[2].x1) << c.length;
        // The line must begin and end on a dash that reaches its true end points, which is the
        // purpose of the scaling.
        EXPECT_EQ(lines.front().x1, 0);
        EXPECT_NEAR(lines.back().x2, c.length * 100, 1.01);
    }
}

TEST_F(Attrib, ShortSegmentsAreDrawnSolid) {
    QZ_SET_CURRENT_LINESTYLE(sg, "DASHED");
    // Half a unit is shorter than one 0.75 pattern and comes out as a single undashed line.
    QZ_PNT_3D a{0, 1, 0}, b{0.5, 1, 0};
    QZ_DRAW_LINE_PAT(sg, &a, &b);
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(Attrib, DashesFarBelowAPixelAreDrawnSolid) {
    QZ_SET_CURRENT_LINESTYLE(sg, "DASHED");
    // Dashing this line would take more than a million repeats of the pattern, so one plain line
    // is expected instead.
    QZ_PNT_3D a{0, 1, 0}, b{1e6, 1, 0};
    QZ_DRAW_LINE_PAT(sg, &a, &b);
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(Attrib, OverrideColourWinsUntilReset) {
    // The override replaces the requested number in curr_color itself, not just in the pen. The
    // value 256 means that no override is in force.
    sg->override_color = 3;
    QZ_SET_CURRENT_COLOR(sg, 1);
    EXPECT_EQ(sg->curr_color, 3);
    EXPECT_EQ(dc.CallsStartingWith("SelectPen").back(), "SelectPen(0,1,#00ff00)");
    sg->override_color = 256;
    QZ_SET_CURRENT_COLOR(sg, 1);
    EXPECT_EQ(sg->curr_color, 1);
    EXPECT_EQ(dc.CallsStartingWith("SelectPen").back(), "SelectPen(0,1,#ff0000)");
}

TEST_F(Attrib, ByLayerColourAndLinetype) {
    QZ_LAYER_TBL* layer = QZ_CREATE_LAYER_TBL();
    QZ_SET_LAYER_TBL("WALLS", 0, 5, "DASHED", layer);
    int16 slot = QZ_UPDATE_LAYER_TABLE(da, QZ_ADD, 0, layer);
    ASSERT_GE(slot, 0);
    QZ_SET_CURRENT_LAYER(sg, "WALLS");
    // Colour 256 is the by-layer request: it resolves to the layer's 5, and 256 itself is not
    // stored.
    QZ_SET_CURRENT_COLOR(sg, 256);
    EXPECT_EQ(sg->curr_color, 5);
    QZ_SET_CURRENT_LINESTYLE(sg, "BYLAYER");
    EXPECT_EQ(sg->curr_ltype, LtypeSlot(sg, "DASHED"));
    // A layer whose line type is not installed draws with slot 0.
    QZ_SET_LAYER_TBL("WALLS", 0, 5, "NOSUCH", layer);
    // The record was edited after it was added to the table, and the next by-layer request sees
    // the new name, so the table holds this same record.
    QZ_SET_CURRENT_LINESTYLE(sg, "CONTINUOUS");
    QZ_SET_CURRENT_LINESTYLE(sg, "BYLAYER");
    EXPECT_EQ(sg->curr_ltype, 0);
    // An unknown layer leaves the current one.
    QZ_SET_CURRENT_LAYER(sg, "NONE");
    EXPECT_EQ(sg->curr_layer, slot);
}

TEST_F(Attrib, LayerZeroInsideANestedBlockTakesTheBlockLayer) {
    QZ_LAYER_TBL* layer = QZ_CREATE_LAYER_TBL();
    QZ_SET_LAYER_TBL("OUTER", 0, 2, "CONTINUOUS", layer);
    int16 slot = QZ_UPDATE_LAYER_TABLE(da, QZ_ADD, 0, layer);
    // The substitution is tested with the matrix flag, the nesting flag and a block layer all set.
    // With the first two cleared again, layer "0" means slot 0 once more.
    sg->block_matrix_on = 1;
    sg->nested_block = 1;
    sg->block_layer = slot;
    sg->block_layer_set = 1;
    QZ_SET_CURRENT_LAYER(sg, "0");
    EXPECT_EQ(sg->curr_layer, slot);
    sg->block_matrix_on = 0;
    sg->nested_block = 0;
    QZ_SET_CURRENT_LAYER(sg, "0");
    EXPECT_EQ(sg->curr_layer, 0);
}

TEST_F(Attrib, LayerTestNeedsAKnownThawedLayer) {
    QZ_ENTITY* e = Line(0, 0, 1, 1);
    EXPECT_EQ(QZ_LAYER_THAWED(sg, e), 1);
    // A flag value of 1 marks the layer frozen. A negative colour marks it off, and the test
    // reports 0 for that as well, as it does for an entity on an unknown layer.
    sg->layers[0]->flags = 1;
    EXPECT_EQ(QZ_LAYER_THAWED(sg, e), 0);
    sg->layers[0]->flags = 0;
    QZ_ENTITY* other = Entity(QZ_LINE, nullptr, 7, "MISSING");
    EXPECT_EQ(QZ_LAYER_THAWED(sg, other), 0);
    sg->layers[0]->color = -7; // off
    EXPECT_EQ(QZ_LAYER_THAWED(sg, e), 0);
    sg->layers[0]->color = 7;
}

TEST_F(Attrib, ConicChords) {
    // The call returns the setting it replaces, so the second call both reads back the 16 and
    // restores 64.
    EXPECT_EQ(QZ_SET_CONIC_CHORDS(sg, 16), 64);
    EXPECT_EQ(QZ_SET_CONIC_CHORDS(sg, 64), 16);
}

TEST_F(Attrib, ByBlockOutsideABlockMarksTheBlockColour) {
    // Outside a block, colour 0 is kept as it is and block_color_set records that it was asked
    // for. Inside a nested block the same request takes block_color.
    QZ_SET_CURRENT_COLOR(sg, 0);
    EXPECT_EQ(sg->curr_color, 0);
    EXPECT_EQ(sg->block_color_set, 1);
    sg->block_matrix_on = 1;
    sg->nested_block = 1;
    sg->block_color = 4;
    QZ_SET_CURRENT_COLOR(sg, 0);
    EXPECT_EQ(sg->curr_color, 4);
    sg->block_matrix_on = 0;
    sg->nested_block = 0;
}
