/*
 * Tests the layer that turns colours and screen coordinates into device calls: the colour table,
 * pens and brushes, setup by display type, and clipped lines and polygons. Initialisation fills a
 * colour table held by each screen record, and drawing calls look colours up there. The device
 * records its calls as text, so the tests compare exact strings. Coordinates are clipped before
 * they reach the device, which keeps them within 16 bits.
 */
#include "DrawFixture.h"

using Device = DrawFixture;

namespace {

// The cast gives the stored entry the same type as RGB(), so the two compare directly.
COLORREF Entry(const QZ_SCRN_GLB* sg, int i) {
    return static_cast<COLORREF>(sg->colors[i]);
}

} // namespace

TEST_F(Device, ColourTableRows) {
    // From 10 upwards each step of ten turns the hue by 15 degrees: 50 is yellow at 60, 90 green
    // at 120, 170 blue at 240. Channels are cut off rather than rounded, so a quarter of 255 is
    // 63.
    struct Row {
        int n, r, g, b;
    } rows[] = {{0, 0, 0, 0},     {1, 255, 0, 0},      {5, 0, 0, 255},     {7, 255, 255, 255},
                {10, 255, 0, 0},  {11, 255, 130, 127}, {12, 165, 8, 0},    {15, 127, 71, 63},
                {20, 255, 63, 0}, {50, 255, 255, 0},   {90, 0, 255, 0},    {130, 0, 255, 255},
                {170, 0, 0, 255}, {210, 255, 0, 255},  {250, 255, 127, 89}};
    for (const Row& r : rows)
        EXPECT_EQ(Entry(sg, r.n), RGB(r.r, r.g, r.b)) << r.n;
}

TEST_F(Device, RgbOfNegativeAndLargeNumbers) {
    // The nines show that all three values are written. Negative numbers give black; a number past
    // the table gives a fixed colour, which scaled by 255 is 255, 127, 89, the same as entry 250.
    float r = 9, g = 9, b = 9;
    QZ_GET_RGB_COLOR(-3, &r, &g, &b);
    EXPECT_EQ(r + g + b, 0.0f);
    QZ_GET_RGB_COLOR(1000, &r, &g, &b);
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FLOAT_EQ(g, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.35f);
}

TEST_F(Device, NonBlackBackgroundExchangesBlackAndWhite) {
    QZ_DATA_AREA* other = QZ_CREATE_DATA_AREA();
    // The background must be set before initialisation, because that is when entries 0 and 7 are
    // exchanged.
    other->scrn_glb->background = 3;
    other->scrn_glb->hdc = &device;
    QZ_INIT_GRAPHICS(other->scrn_glb, 0);
    EXPECT_EQ(Entry(other->scrn_glb, 0), RGB(255, 255, 255));
    EXPECT_EQ(Entry(other->scrn_glb, 7), RGB(0, 0, 0));
    dc.Clear();
    G_SETCOLOR(other->scrn_glb, 7);
    EXPECT_EQ(dc.CallsStartingWith("SelectPen"), std::vector<std::string>{"SelectPen(0,1,#000000)"});
    QZ_PURGE_DATA_AREA(other);
    // The fixture's own table still has black at 0 and white at 7, so the exchange stays within
    // one screen record.
    EXPECT_EQ(Entry(sg, 0), RGB(0, 0, 0));
    EXPECT_EQ(Entry(sg, 7), RGB(255, 255, 255));
}

TEST_F(Device, PenForColour256IsComputed) {
    // The table ends at 255, so 256 has no entry and its pen colour is worked out on the spot.
    G_SETCOLOR(sg, 256);
    EXPECT_EQ(dc.CallsStartingWith("SelectPen"), std::vector<std::string>{"SelectPen(0,1,#ff7f59)"});
}

TEST_F(Device, ColourNumbersOutsideTheTableDoNotReadPastIt) {
    // Pixels and fills take the table entry; numbers outside 0..255 get the computed colour instead.
    G_DRAWPNT(sg, 3, 4, 300);
    G_DRAWPNT(sg, 3, 4, -2);
    G_SETFILLSTYLE(sg, 1, 999);
    G_FILL_RECTANGLE(sg, 0, 0, 5, 5);
    EXPECT_EQ(dc.CallsStartingWith("SetPixel"),
              (std::vector<std::string>{"SetPixel(3,4,#ff7f59)", "SetPixel(3,4,#000000)"}));
    EXPECT_EQ(dc.CallsStartingWith("SelectBrush")[0], "SelectBrush(#ff7f59)");
}

TEST_F(Device, PenUpLineOnlyMoves) {
    // With the pen up the position still moves to the far end, so that a following line starts
    // there. With the pen down the start point is set first.
    G_DRAWLINE(sg, 1, 2, 30, 40, 0);
    EXPECT_EQ(dc.calls, std::vector<std::string>{"MoveTo(30,40)"});
    dc.Clear();
    G_DRAWLINE(sg, 1, 2, 30, 40, 1);
    EXPECT_EQ(dc.calls, (std::vector<std::string>{"MoveTo(1,2)", "LineTo(30,40)"}));
}

TEST_F(Device, DosColours) {
    // The position in the list is the colour number and the value its DOS counterpart: red 1
    // becomes 4 and blue 5 becomes 1. The last entry, 16, maps to itself.
    int16 expected[] = {0, 4, 14, 2, 3, 1, 5, 15, 8, 12, 6, 10, 11, 9, 13, 7, 16};
    for (int16 i = 0; i <= 16; ++i)
        EXPECT_EQ(QZ_GET_DOS_COLOR(i), expected[i]) << i;
}

TEST_F(Device, DisplayTypesSetThePixelAspect) {
    struct Case {
        int16 type;
        double aspect;
    } cases[] = {{0, 1}, {13, 1}, {1, 0.4167}, {4, 0.45}, {5, 0.775}, {9, 0.75}, {12, 1}};
    for (const Case& c : cases) {
        // Each case needs a fresh record because initialisation runs once per record, guarded by
        // graphics_init. The value 2 planted below is an aspect none of the types uses, so it
        // would be lost if the second call did any work.
        QZ_SCRN_GLB* s = QZ_CREATE_SCRN_GLB();
        QZ_INIT_GRAPHICS(s, c.type);
        EXPECT_DOUBLE_EQ(s->pixel_aspect, c.aspect) << c.type;
        EXPECT_EQ(s->graphics_init, 1);
        // A second call does nothing.
        s->pixel_aspect = 2;
        QZ_INIT_GRAPHICS(s, c.type);
        EXPECT_DOUBLE_EQ(s->pixel_aspect, 2);
        // Leaving graphics mode clears the flag that makes a further initialisation a no-op.
        G_GRAPHICSRETURN(s);
        EXPECT_EQ(s->graphics_init, 0);
        QZ_PURGE_SCRN_GLB(s);
    }
}

TEST_F(Device, ScreenMetricsFollowTheWindow) {
    // The sizes are changed after the fixture's setup, so the new values can only come from asking
    // the window again.
    window.width = 800;
    window.height = 600;
    QZ_SET_SCREEN_METRICS(sg);
    EXPECT_EQ(sg->dev_max_x, 800);
    EXPECT_EQ(sg->dev_max_y, 600);
}

TEST_F(Device, LinesFarOffTheScreenAreClippedNotWrapped) {
    // 40000 pixels to the right would wrap to a negative column if narrowed to 16 bits first.
    QZ_DRAW_LINE(sg, 100, 100, 40100, 100, 7, 1);
    std::vector<Seg> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x1, 100);
    // The end must lie beyond the 640 visible columns, so the clipping does not shorten the
    // visible part, yet within 16000, far below the 16-bit limit of 32767.
    EXPECT_GT(lines[0].x2, 640);
    EXPECT_LE(lines[0].x2, 16000);
    EXPECT_EQ(lines[0].y1, lines[0].y2);
    // A chain continues from the far end, not from where the clipped line stopped.
    dc.Clear();
    // The move is remembered unclipped. Clipping happens when the line is drawn, which keeps the
    // visible end at column 300 exact.
    QZ_MOVE_TO(sg, -50000, 200);
    QZ_LINE_TO(sg, 300, 200);
    lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GE(lines[0].x1, -16000);
    EXPECT_LT(lines[0].x1, 0);
    EXPECT_EQ(lines[0].x2, 300);
}

TEST_F(Device, FilledPolygonsAreClippedAndUseTheCurrentColour) {
    // The fill takes its colour from curr_color and records it in fill_color, so the current
    // colour has to be set before the call.
    sg->curr_color = 1;
    QZ_PNT_2D pts[3] = {{10, 10}, {70000, 10}, {10, 100}};
    QZ_FILL_POLY(sg, pts, 3, 1);
    std::vector<std::string> polys = dc.CallsStartingWith("Polygon");
    ASSERT_EQ(polys.size(), 1u);
    // The corner at 70000 must have been cut off before the polygon is sent.
    EXPECT_EQ(polys[0].find("70000"), std::string::npos);
    EXPECT_EQ(dc.CallsStartingWith("SelectBrush")[0], "SelectBrush(#ff0000)");
    EXPECT_EQ(dc.CallsStartingWith("SetPolyFillMode")[0], "SetPolyFillMode(1)");
    EXPECT_EQ(sg->fill_color, 1);
}

TEST_F(Device, PlaneTransformAppliesToLinesNotToFills) {
    // The shift of 5 shows up in the line, which starts at column 5, but not in the polygon, whose
    // first corner stays at 0.
    sg->transform_2d = 1;
    QZ_GETIDMATRIX2D(sg->plane_matrix);
    QZ_TRANSLATEMATRIX2D(5, 0, sg->plane_matrix);
    QZ_DRAW_LINE(sg, 0, 0, 10, 0, 7, 1);
    EXPECT_EQ(Lines()[0].x1, 5);
    dc.Clear();
    QZ_PNT_2D pts[3] = {{0, 0}, {10, 0}, {0, 10}};
    QZ_FILL_POLY(sg, pts, 3, 1);
    // Rows count downwards from the top of a 480-row screen, so y = 0 becomes 480 and y = 10
    // becomes 470.
    EXPECT_EQ(dc.CallsStartingWith("Polygon")[0], "Polygon(0,480 10,480 0,470)");
    sg->transform_2d = 0;
}
