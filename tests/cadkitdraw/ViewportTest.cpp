/*
 * Checks how a viewport record turns world points into window pixels, and which calls set that up.
 * The tests share the fixture's screen globals, where slot 0 starts with a viewport on a 640 x 480
 * window, 10 pixels per unit, world origin at the lower left. Boundary, view and twist are inputs
 * that QZ_RESET_VPORT works into the pixel rectangle and the projection. A point is first
 * projected to plane coordinates with y upwards; a second step then rounds them and flips y into a
 * row.
 */
#include "DrawFixture.h"

#include <cmath>

namespace {

QZ_PNT_2D Project(QZ_SCRN_GLB* sg, double x, double y, double z = 0) {
    QZ_PNT_3D p{x, y, z};
    return qz_project(sg, sg->vports[0], &p);
}

} // namespace

using Viewport = DrawFixture;

TEST_F(Viewport, WholeWindowGivesTheFullPixelRectangle) {
    QZ_VPORT_TBL* v = sg->vports[0];
    QZ_SET_VPORT_BDRY(0, 0, 1, 1, v);
    QZ_RESET_VPORT(sg, 0);
    EXPECT_EQ(v->pix_left, 0);
    // Rows count downwards, so the lower edge at fraction 0 is row 480 and the upper edge at
    // fraction 1 is row 0.
    EXPECT_EQ(v->pix_bottom, 480);
    EXPECT_EQ(v->pix_right, 640);
    EXPECT_EQ(v->pix_top, 0);
    EXPECT_EQ(v->pix_width, 640);
    EXPECT_EQ(v->pix_height, 480);
}

TEST_F(Viewport, ZoomSetsTheViewAndCentresTheWindow) {
    QZ_RECT_2D r{0, 0, 200, 100};
    EXPECT_EQ(QZ_ZOOM_VPORT(sg, 0, &r), 0);
    QZ_VPORT_TBL* v = sg->vports[0];
    EXPECT_DOUBLE_EQ(v->height, 100);
    EXPECT_DOUBLE_EQ(v->aspect, 2);
    EXPECT_DOUBLE_EQ(v->center.x, 100);
    EXPECT_DOUBLE_EQ(v->center.y, 50);
    QZ_RESET_VPORT(sg, 0);
    // 3.2 pixels per world unit: the x scale is the smaller; scale is per projected unit (eye at 1e6).
    EXPECT_NEAR(v->scale / 1e6, 3.2, 1e-9);
    EXPECT_NEAR(v->x_scale, v->scale, 1e-3);
    QZ_PNT_2D a = Project(sg, 100, 50);
    EXPECT_EQ(QZ_GET_VPORT_Y(sg, a.y), 240);
    EXPECT_EQ(QZ_GET_VPORT_X(sg, a.x), 320);
    // The right edge lies 100 units from the centre: 320 + 100 * 3.2 = 640.
    QZ_PNT_2D b = Project(sg, 200, 50);
    EXPECT_EQ(QZ_GET_VPORT_X(sg, b.x), 640);
}

// Zero is also what a successful zoom returns, so the result does not tell a caller that nothing
// was zoomed.
TEST_F(Viewport, ZoomRefusesNullAndEmptySlots) {
    QZ_RECT_2D r{0, 0, 10, 10};
    EXPECT_EQ(QZ_ZOOM_VPORT(nullptr, 0, &r), 0);
    EXPECT_EQ(QZ_ZOOM_VPORT(sg, 5, &r), 0);
}

TEST_F(Viewport, ColumnsRoundHalvesDownAndTruncateNegatives) {
    struct Case {
        double x;
        int16 column;
    } cases[] = {{2.5, 2}, {2.6, 3}, {-2.7, -2}, {0.50000014, 0}, {0.5000002, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(QZ_GET_VPORT_X(sg, c.x), c.column) << c.x;
    EXPECT_EQ(QZ_GET_VPORT_X(nullptr, 3), 0);
}

// The flip comes before the ratio: scaling first would give 480 - 80 * 0.75 = 420.
TEST_F(Viewport, PixelAspectScalesRows) {
    sg->pixel_aspect = 0.75;
    // row 480 - 80 = 400 becomes 300
    EXPECT_EQ(QZ_GET_VPORT_Y(sg, 80), 300);
    EXPECT_EQ(QZ_GET_SCREEN_Y(sg, 80), 300);
}

TEST_F(Viewport, SideViewRunsWorldYRightAndZUp) {
    QZ_VPORT_TBL* v = sg->vports[0];
    QZ_SET_VPORT_VIEW(1, 0, 0, 0, 0, 0, 50, v);
    QZ_RESET_VPORT(sg, 0);
    QZ_PNT_2D o = Project(sg, 0, 0, 0), y = Project(sg, 0, 1, 0), z = Project(sg, 0, 0, 1);
    EXPECT_GT(y.x, o.x + 1);
    EXPECT_NEAR(y.y, o.y, 1e-6);
    EXPECT_GT(z.y, o.y + 1);
    EXPECT_NEAR(z.x, o.x, 1e-6);
}

TEST_F(Viewport, TwistTurnsThePictureButKeepsScaleAndOffsets) {
    QZ_VPORT_TBL* v = sg->vports[0];
    double scale = v->scale, xo = v->x_offset, yo = v->y_offset;
    QZ_PNT_2D before = Project(sg, 10, 0);
    v->twist = 90;
    QZ_RESET_VPORT(sg, 0);
    EXPECT_DOUBLE_EQ(v->scale, scale);
    EXPECT_DOUBLE_EQ(v->x_offset, xo);
    EXPECT_DOUBLE_EQ(v->y_offset, yo);
    QZ_PNT_2D after = Project(sg, 10, 0);
    // A point on +x now lies on +y of the viewport.
    EXPECT_NEAR(after.x, xo, 1e-6);
    // before.x - xo is the point's distance from the projected origin; a quarter turn moves that
    // distance from x to y.
    EXPECT_NEAR(after.y - yo, before.x - xo, 1e-6);
}

TEST_F(Viewport, WorldPointUndoesThePixelConversion) {
    double x = 0, y = 0;
    // 250 / 10 = 25, and row 130 is 350 pixels above the bottom, so y is 350 / 10 = 35.
    EXPECT_EQ(QZ_GET_WORLD_PNT(sg, 250, 130, &x, &y), 0);
    EXPECT_NEAR(x, 25, 1e-6);
    EXPECT_NEAR(y, 35, 1e-6);
    EXPECT_EQ(QZ_GET_WORLD_PNT(nullptr, 0, 0, &x, &y), 1);
}

TEST_F(Viewport, SetUpScreenRunsOncePerDataArea) {
    EXPECT_EQ(QZ_SET_UP_SCREEN(da), 1);
    EXPECT_EQ(sg->vport_count, 1);
    EXPECT_EQ(sg->vports[0]->pix_right, 640);
    dc.Clear();
    // The return value is 1 both times, so the changed height and the emptied call list have to
    // show that the second call does nothing.
    sg->vports[0]->height = 5;
    EXPECT_EQ(QZ_SET_UP_SCREEN(da), 1);
    EXPECT_TRUE(dc.calls.empty());
    EXPECT_DOUBLE_EQ(sg->vports[0]->height, 5);
}

TEST_F(Viewport, SetUpScreenTakesActiveRecordsAndSwitchesOffTheOthers) {
    QZ_VPORT_TBL* off = QZ_CREATE_VPORT_TBL();
    // Status 7 is not 1, so this record gets no slot and the one after it takes slot 1.
    off->status = 7;
    LL_ADD_LIST_ITEM(da->vport_list, LL_TAIL, off, QZ_VPORT_TABLE);
    QZ_VPORT_TBL* on = QZ_CREATE_VPORT_TBL();
    on->status = 1;
    QZ_SET_VPORT_BDRY(0.5, 0, 1, 0.5, on);
    LL_ADD_LIST_ITEM(da->vport_list, LL_TAIL, on, QZ_VPORT_TABLE);
    QZ_SET_UP_SCREEN(da);
    EXPECT_EQ(sg->vport_count, 2);
    EXPECT_EQ(sg->vports[1], on);
    EXPECT_EQ(off->status, 0);
    EXPECT_EQ(on->pix_left, 320);
    EXPECT_EQ(on->pix_top, 240);
}

TEST_F(Viewport, SetViewportMarksTheSlotsRectangle) {
    window.invalidated.clear();
    EXPECT_EQ(QZ_SET_VIEWPORT(sg, 0), 1);
    ASSERT_EQ(window.invalidated.size(), 1u);
    EXPECT_EQ(window.invalidated[0], (TRect{0, 0, 640, 480}));
    EXPECT_EQ(QZ_SET_VIEWPORT(sg, 3), 0);
    EXPECT_EQ(QZ_SET_VIEWPORT(nullptr, 0), 0);
}

TEST_F(Viewport, StatusAndBoundary) {
    QZ_VPORT_TBL* v = sg->vports[0];
    // The return value is the status before the call, with -1 for a null record.
    EXPECT_EQ(QZ_SET_VPORT_STATUS(0, v), 1);
    EXPECT_EQ(QZ_SET_VPORT_STATUS(1, v), 0);
    EXPECT_EQ(QZ_SET_VPORT_STATUS(1, nullptr), -1);
    QZ_SET_VPORT_BDRY(0.1, 0.2, 0.3, 0.4, nullptr); // no effect, no crash
    QZ_SET_VPORT_BDRY(0.1, 0.2, 0.3, 0.4, v);
    EXPECT_DOUBLE_EQ(v->lower_left.y, 0.2);
    EXPECT_DOUBLE_EQ(v->upper_right.x, 0.3);
}

TEST_F(Viewport, ClearingFillsThePixelRectangleInTheBackground) {
    QZ_INIT_VPORT(sg, 0);
    EXPECT_EQ(dc.CallsStartingWith("Rectangle"), std::vector<std::string>{"Rectangle(0,480,640,0)"});
    EXPECT_EQ(sg->fill_style, 1);
    EXPECT_EQ(sg->fill_color, sg->background);
    dc.Clear();
    EXPECT_EQ(QZ_CLEAR_VIEWPORT(sg, 4), 0);
    EXPECT_TRUE(dc.calls.empty());
}

TEST_F(Viewport, AxisOfAPointRelativeToAnother) {
    QZ_PNT_2D p{1, 1};
    // The digit in each name is the expected quadrant: 0 upper right, 1 upper left, 2 lower left,
    // 3 lower right.
    QZ_PNT_2D q2{0, 0}, q1{0, 2}, q3{2, 0}, q0{2, 2};
    EXPECT_EQ(QZ_GET_VIEWPORT_AXIS(&p, &q2), 2);
    EXPECT_EQ(QZ_GET_VIEWPORT_AXIS(&p, &q1), 1);
    EXPECT_EQ(QZ_GET_VIEWPORT_AXIS(&p, &q3), 3);
    EXPECT_EQ(QZ_GET_VIEWPORT_AXIS(&p, &q0), 0);
}

TEST_F(Viewport, WorldCoordinatesGiveSlotZeroItsWindow) {
    QZ_SET_WORLD_COORDINATES(sg, 0, 0, 30, 10);
    QZ_VPORT_TBL* v = sg->vports[0];
    EXPECT_DOUBLE_EQ(v->height, 10);
    EXPECT_DOUBLE_EQ(v->aspect, 3);
    EXPECT_DOUBLE_EQ(v->center.x, 15);
    // A window without width is refused.
    QZ_SET_WORLD_COORDINATES(sg, 5, 0, 5, 10);
    // Both windows are 10 high, so only the aspect, which would have become 0, shows the refusal.
    EXPECT_DOUBLE_EQ(v->aspect, 3);
}

TEST_F(Viewport, ExtentsAndLimitsGoToTheHeader) {
    QZ_PNT_3D a{1, 2, 3}, b{4, 5, 6};
    QZ_SET_DWG_EXTENTS(sg, &a, &b);
    EXPECT_DOUBLE_EQ(da->header->EXTMAX.z, 6);
    QZ_PNT_2D c{-1, -2}, d{7, 8};
    QZ_SET_DWG_LIMITS(sg, &c, &d);
    EXPECT_DOUBLE_EQ(da->header->LIMMIN.y, -2);
    QZ_SET_DWG_LIMITS(nullptr, &c, &d);
}

TEST_F(Viewport, DeviceWindowOfABox) {
    QZ_RECT_3D box{{10, 5, 0}, {20, 15, 0}};
    int16 l = 0, t = 0, r = 0, b = 0;
    EXPECT_EQ(QZ_GET_DEVICE_WINDOW(sg, sg->vports[0], &box, &l, &t, &r, &b), 0);
    // At 10 pixels per unit, x gives 100 and 200. Top comes from the box's lower y, 480 - 50 =
    // 430, so it is larger than bottom, 480 - 150 = 330.
    EXPECT_EQ(l, 100);
    EXPECT_EQ(t, 430);
    EXPECT_EQ(r, 200);
    EXPECT_EQ(b, 330);
}
