/*
 * Shows a CAD drawing through one kit viewport and turns mouse, key and size events into pans,
 * zooms and picks. The kit is set up only at the first paint after ResetGraphics; Paint then
 * builds the drawing, fits or keeps the world rectangle windowMin to windowMax, and draws. Pans
 * and zooms change that rectangle and push it into the viewport with ApplyWindow, which also
 * renews the inverse matrix ScreenToWorld needs. Mouse gestures form a small state machine over
 * action, mouseState and one timer. Two file-level pointers record which window the shared status
 * bar speaks for.
 */
#include "UI/cadwindow/FQZCADWindow.h"

#include "SCRNENTY/FDataAreaDC.h"
#include "UI/shell/FVEPStatusBar.h"
#include "cadkit/draw/qz_draw.h"
#include "cadkit/qz_prim.h"
#include "cadkit/qz_space.h"
#include "platform/base/Assert.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/base/WaitCursor.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/QtServices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr const char* kSource = "UI/FQZCDWIN";
// One timer serves two waits: the hold that begins a pan and the pause that tells a click from a
// double click. EvTimer tells them apart by action, which is 5 for the second.
constexpr int kTimerId = 1;
constexpr int kHoldMilliseconds = 1000;
constexpr int kDoubleClickMilliseconds = 300;
// The least width and height of a zoom area, in world units.
constexpr double kSmallestZoom = 3.0;

FPoint MakePoint(double x, double y, double z) {
    FPoint p;
    p.x.value = float(x);
    p.y.value = float(y);
    p.z.value = float(z);
    return p;
}

FPoint ClientPoint(TPoint p) {
    return MakePoint(p.x, p.y, 0);
}

void ZoomTooSmall(HWND owner) {
    FResourceString text(ApplicationModule(), 200);
    MessageBox(owner, text.Load(IDS_ZOOM_TOO_SMALL), "Zoom Error", MB_OK);
}

} // namespace

// ---- FViewportState

FViewportState::FViewportState(const QZ_VPORT_TBL& v)
    : corner1{v.proj_window[0].x, v.proj_window[0].y, v.proj_window[0].z}, corner2{v.proj_window[1].x,
                                                                                   v.proj_window[1].y,
                                                                                   v.proj_window[1].z},
      xScale(v.x_scale), yScale(v.y_scale), scale(v.scale), xOffset(v.x_offset), yOffset(v.y_offset) {}

// Puts back the projection window, scales and offsets alone. Twist and view matrix are not held,
// so Rotate keeps its new angle while the scale returns to what it was.
void FViewportState::Restore(QZ_VPORT_TBL& v) const {
    v.proj_window[0] = {corner1[0], corner1[1], corner1[2]};
    v.proj_window[1] = {corner2[0], corner2[1], corner2[2]};
    v.x_scale = xScale;
    v.y_scale = yScale;
    v.scale = scale;
    v.x_offset = xOffset;
    v.y_offset = yOffset;
}

// ---- construction

FQZCADWindow::FQZCADWindow(QWidget* parent, double directionX, double directionY, double directionZ,
                           double lens)
    : TWindow(parent), viewDirection{directionX, directionY, directionZ}, lensLength(lens) {
    setWindowTitle("");
    windowMax = MakePoint(1000, 1000, 1000);
    SetCommand(CM_PANLEFT, [this] { PanLeft(); });
    SetCommand(CM_PANRIGHT, [this] { PanRight(); });
    SetCommand(CM_PANUP, [this] { PanUp(); });
    SetCommand(CM_PANDOWN, [this] { PanDown(); });
    for (int id : {CM_PANDOWN, CM_PANRIGHT, CM_PANUP, CM_PANLEFT})
        SetEnabler(id, [](TCommandEnabler& ce) { ce.Enable(true); });
}

namespace {
// The window whose cursor position the status bar shows, and that position.
const FQZCADWindow* positionShownBy = nullptr;
// Kept in client pixels, not world units, so that ShowPositionAgain converts it anew with the view
// and unit system then in force.
TPoint positionShown;
// The window whose filter the object indicators show.
const FQZCADWindow* indicatorsShownBy = nullptr;
} // namespace

FQZCADWindow::~FQZCADWindow() {
    // The file-level pointer would dangle once this window is gone, and a later window at the same
    // address could be taken for the owner.
    if (positionShownBy == this) {
        positionShownBy = nullptr;
        // A position of a window that is gone is no position at all.
        if (theStatusBar)
            theStatusBar->SetCoordinateLabels(coordinateLabels != 0);
    }
    if (indicatorsShownBy == this) {
        indicatorsShownBy = nullptr;
        if (theStatusBar)
            theStatusBar->HideObjectIndicators();
    }
}

HWND FQZCADWindow::Handle() const {
    return HandleOf(const_cast<FQZCADWindow*>(this));
}

void FQZCADWindow::SetDrawingData(FQZData* data) {
    theVEPQZData = data;
    // A window already set up keeps its view when the data changes; one not yet set up is fitted
    // to the new drawing's extents.
    ResetGraphics(screenGlobals != nullptr);
}

void FQZCADWindow::ResetGraphics(bool keep) {
    // A null screenGlobals is what makes the next Paint run SetupGraphics again. The viewport
    // record is not freed here, only the pointer to it dropped.
    screenGlobals = nullptr;
    viewport = nullptr;
    viewportSlot = 0;
    keepWindow = keep ? 1 : 0;
    Invalidate(true);
}

// ---- graphics set-up

void FQZCADWindow::GetDrawingExtents(FPoint& min, FPoint& max) {
    if (theVEPQZData)
        theVEPQZData->BuildDrawing(min, max);
}

void FQZCADWindow::InitDrawingTables() {
    if (!theVEPQZData)
        return;
    theVEPQZData->CreateLineTypes();
    theVEPQZData->UpdateLayerTable(shownFilter, this, QZ_ADD);
}

// Prepares the kit's screen and one viewport with placeholder extents of 640 by 480; Paint gives
// it the real rectangle afterwards. With no data area screenGlobals stays null, so the next paint
// tries again. A later failure leaves it set, so the error box does not come back at each paint
// until ResetGraphics clears it.
void FQZCADWindow::SetupGraphics() {
    if (!theVEPQZData)
        ReportAssertionFailure("theVEPQZData != NULL", kSource, __LINE__);
    QZ_DATA_AREA* da = theVEPQZData->DataArea();
    // A drawing data without a data area has nothing to show.
    if (!da || !da->scrn_glb)
        return;
    screenGlobals = da->scrn_glb;
    screenGlobals->hwnd = &kitWindow;
    // The set-up draws nothing: the paint that follows erases the client area and draws the data area.
    screenGlobals->hdc = nullptr;
    const QZ_PNT_3D emin{0, 0, 0}, emax{640, 480, 500};
    const QZ_PNT_2D lmin{0, 0}, lmax{640, 480};
    QZ_SET_DWG_EXTENTS(screenGlobals, &emin, &emax);
    QZ_SET_DWG_LIMITS(screenGlobals, &lmin, &lmax);
    QZ_INIT_GRAPHICS(screenGlobals, 0);
    QZ_VPORT_TBL* vp = QZ_CREATE_VPORT_TBL();
    if (!vp) {
        ShowQZCADError(Handle(), 0, kSource, __LINE__);
        return;
    }
    QZ_SET_VPORT_BDRY(0, 0, 1, 1, vp);
    vp->height = lmax.y - lmin.y;
    vp->aspect = (lmax.x - lmin.x) / (lmax.y - lmin.y);
    vp->center = {(lmin.x + lmax.x) / 2, (lmin.y + lmax.y) / 2};
    vp->twist = 0;
    QZ_SET_VPORT_VIEW(viewDirection[0], viewDirection[1], viewDirection[2], vp->center.x, vp->center.y, 0,
                      lensLength, vp);
    int16 slot = QZ_UPDATE_VPORT_TABLE(da, QZ_ADD, 0, vp);
    if (slot < 0) {
        // The table did not take the record, so it still belongs to this method and has to be
        // freed here.
        qz_free_table_record(QZ_VPORT_TABLE, vp);
        ShowQZCADError(Handle(), 0, kSource, __LINE__);
        return;
    }
    QZ_SET_VPORT_STATUS(1, screenGlobals->vports[slot]);
    QZ_SET_VPORT_STATUS(0, screenGlobals->vports[0]);
    QZ_SET_VIEWPORT(screenGlobals, slot);
    QZ_INIT_VPORT(screenGlobals, slot);
    // UpdateInverseMatrix reads this member, so it is set before that call, although the final
    // slot is not yet known.
    viewport = vp;
    UpdateInverseMatrix();
    QZ_SET_UP_SCREEN(da);
    // The screen set-up re-indexes the active viewports; the slot follows the record.
    viewportSlot = -1;
    for (int16 i = 0; i < QZ_MAX_VPORTS; ++i)
        if (screenGlobals->vports[i] == vp)
            viewportSlot = i;
    if (viewportSlot < 0) {
        viewport = nullptr;
        viewportSlot = 0;
        ShowQZCADError(Handle(), 0, kSource, __LINE__);
        return;
    }
    // The slot made current above may have changed in the re-indexing, so the current viewport is
    // set again.
    QZ_SET_VIEWPORT(screenGlobals, viewportSlot);
    InitDrawingTables();
}

void FQZCADWindow::UpdateInverseMatrix() {
    if (viewport)
        QZ_GETINVERSEMATRIX3D(viewport->view_matrix, inverseMatrix);
}

// ---- conversions

bool FQZCADWindow::WorldToScreen(const QZ_PNT_3D& point, int16& x, int16& y) const {
    if (!HasGraphics())
        return false;
    QZ_PNT_3D projected{0, 0, 0};
    QZ_PERSPECTIVE(&point, &viewport->view_origin, viewport->view_matrix, &projected);
    // Coordinates are cut to whole pixels and clamped below, because converting a double outside
    // the int16 range is undefined. A value of 40000 is held at 32767.
    const double px = std::trunc(viewport->scale * projected.x + viewport->x_offset);
    const double py = std::trunc(viewport->scale * projected.y + viewport->y_offset);
    QZ_SCRN_GLB* sg = screenGlobals;
    // The two coordinate calls get no viewport argument, so this window's viewport is made current
    // for them and the former one put back afterwards.
    const int16 saved = sg->curr_vport;
    sg->curr_vport = viewportSlot;
    x = QZ_GET_VPORT_X(sg, double(int16(std::clamp(px, -32768.0, 32767.0))));
    y = QZ_GET_VPORT_Y(sg, double(int16(std::clamp(py, -32768.0, 32767.0))));
    sg->curr_vport = saved;
    return true;
}

bool FQZCADWindow::WorldPointToScreen(const FPoint& point, int16& x, int16& y) const {
    const QZ_PNT_3D p{point.x.value, point.y.value, point.z.value};
    return WorldToScreen(p, x, y);
}

// Runs WorldToScreen backwards: pixel aspect, vertical flip, offset and scale are undone, then the
// inverse matrix leads back to world space. The resulting z is set to 0 whatever the matrix gives.
// When there are no graphics the point is left as it was.
bool FQZCADWindow::ScreenToWorld(int16 x, int16 y, FPoint& point) const {
    if (!HasGraphics())
        return false;
    const double aspect = screenGlobals->pixel_aspect;
    // An aspect of 0 is treated like square pixels, which avoids a division by zero.
    const double yy = aspect != 1 && aspect != 0 ? y / aspect : double(y);
    // Screen y grows downwards, so it is mirrored: with pix_top 0 and pix_bottom 479, row 100
    // becomes 379.
    const double vy = (viewport->pix_bottom + viewport->pix_top) - yy;
    const double v = (vy - viewport->y_offset) / viewport->scale;
    const double u = (x - viewport->pix_left - viewport->x_offset) / viewport->scale;
    const double d = viewport->view_matrix[3][2];
    // Both u and v are multiplied by the same d that is passed as the third coordinate, which
    // places the point at that depth on the line through the pixel.
    const QZ_PNT_3D in{u * d, v * d, d};
    QZ_PNT_3D out{0, 0, 0};
    QZ_TRANSFORMPNT3D(inverseMatrix, &in, &out);
    point.x.value = float(viewport->view_origin.x + out.x);
    point.y.value = float(viewport->view_origin.y + out.y);
    point.z.value = 0.0f;
    return true;
}

// ---- painting

void FQZCADWindow::Paint(TDC& dc, bool, const TRect&) {
    if (!screenGlobals) {
        if (!theVEPQZData)
            return;
        SetupGraphics();
        if (!HasGraphics())
            return;
        const FPoint savedMin = windowMin, savedMax = windowMax;
        // This call also builds the drawing, so it is made even when the extents it returns are
        // dropped in favour of the kept window.
        GetDrawingExtents(windowMin, windowMax);
        if (keepWindow) {
            windowMin = savedMin;
            windowMax = savedMax;
        } else {
            // A margin of 5% goes on each side: a drawing from 0 to 1000 is shown from -50 to
            // 1050.
            for (auto axis : {&FPoint::x, &FPoint::y, &FPoint::z}) {
                const float d = ((windowMax.*axis).value - (windowMin.*axis).value) * 0.05f;
                (windowMin.*axis).value -= d;
                (windowMax.*axis).value += d;
            }
        }
        // The request to keep the window holds for one set-up only.
        keepWindow = 0;
        ZoomToWindow(windowMin, windowMax);
    }
    QZ_DATA_AREA* da = theVEPQZData ? theVEPQZData->DataArea() : nullptr;
    if (!HasGraphics() || !da || !da->entity_list)
        return;
    FWaitCursorScope wait;
    // The set-up left the kit without a device context; this ties the paint's own one to the data
    // area for the length of the scope.
    FDataAreaDC attached(dc, da);
    screenGlobals->curr_vport = viewportSlot;
    if (int16 result = QZ_DRAW_IT(da))
        ShowQZCADError(Handle(), result, kSource, __LINE__);
    AfterDraw();
}

void FQZCADWindow::RedrawArea(TDC& dc, const TRect& area) {
    QZ_DATA_AREA* da = theVEPQZData ? theVEPQZData->DataArea() : nullptr;
    if (!HasGraphics() || !da || !da->entity_list || area.IsEmpty())
        return;
    // The drawing is drawn again with output clipped to the area. The inner block ends the
    // attachment before the clipping is lifted, and AfterDraw is not called.
    dc.SelectClipRect(&area);
    {
        FDataAreaDC attached(dc, da);
        screenGlobals->curr_vport = viewportSlot;
        if (int16 result = QZ_DRAW_IT(da))
            ShowQZCADError(Handle(), result, kSource, __LINE__);
    }
    dc.SelectClipRect(nullptr);
}

// ---- the window and the viewport

// Nothing is drawn here, so no device context is attached (a paint may hold the window's image).
void FQZCADWindow::ApplyWindow(bool retarget) {
    // The viewport is used unchecked, so callers test HasGraphics first. The inverse matrix is
    // computed from the view matrix and therefore comes after the zoom, retarget and reset; taken
    // earlier, it could convert mouse positions with the old view.
    QZ_RECT_2D r;
    QZ_SET_RECT_2D(windowMin.x.value, windowMin.y.value, windowMax.x.value, windowMax.y.value, &r);
    QZ_ZOOM_VPORT(screenGlobals, viewportSlot, &r);
    if (retarget)
        RetargetView();
    QZ_RESET_VPORT(screenGlobals, viewportSlot);
    UpdateInverseMatrix();
    if (shownFilter.ShowAttitudeIndicator() && theVEPQZData)
        theVEPQZData->MoveAttitudeIndicator(
            MakePoint(viewport->target.x, viewport->target.y, viewport->target.z));
}

void FQZCADWindow::RetargetView() {
    QZ_SET_VPORT_VIEW(viewport->direction.x, viewport->direction.y, viewport->direction.z, viewport->center.x,
                      viewport->center.y, viewport->target.z, viewport->lens_length, viewport);
}

// A side shorter than 3 world units brings a message and nothing is applied. No repaint is asked
// for, as Paint itself calls this method; EvLButtonUp invalidates after calling it.
void FQZCADWindow::ZoomToWindow(const FPoint& min, const FPoint& max) {
    if (!HasGraphics())
        return;
    if (std::fabs(min.x.value - max.x.value) < kSmallestZoom ||
        std::fabs(min.y.value - max.y.value) < kSmallestZoom) {
        ZoomTooSmall(Handle());
        return;
    }
    // The arguments may be windowMin and windowMax themselves, as they are from Paint, so both are
    // copied before the members are written.
    const FPoint lo = min, hi = max;
    windowMin = lo;
    windowMax = hi;
    ApplyWindow(true);
}

void FQZCADWindow::Pan(const FPoint& from, const FPoint& to) {
    if (!HasGraphics())
        return;
    // The window moves against the drag so that the drawing follows the cursor: dragging from x
    // 100 to 130 turns a window of 0 to 500 into -30 to 470.
    const float dx = to.x.value - from.x.value, dy = to.y.value - from.y.value;
    windowMin.x.value -= dx;
    windowMin.y.value -= dy;
    windowMax.x.value -= dx;
    windowMax.y.value -= dy;
    ApplyWindow(true);
}

void FQZCADWindow::ZoomOut() {
    if (!HasGraphics())
        return;
    action = 0;
    SetWindowCursor(IDC_ARROW);
    for (auto axis : {&FPoint::x, &FPoint::y, &FPoint::z}) {
        // A quarter of the extent is added on each side, which makes the window 1.5 times as
        // large: 0 to 1000 becomes -250 to 1250.
        const float d = ((windowMax.*axis).value - (windowMin.*axis).value) * 0.25f;
        (windowMin.*axis).value -= d;
        (windowMax.*axis).value += d;
    }
    ApplyWindow(true);
    Invalidate(true);
}

void FQZCADWindow::ZoomByFactor(double f) {
    if (!HasGraphics())
        return;
    // The two forms make equal steps in and out cancel. For f = 0.5, k is 0.25 and a width of 600
    // becomes 900; for f = -0.5, k is -1/6 and 900 becomes 600 again.
    const double k = f > 0 ? f / 2 : f / (1 - f) / 2;
    const double dx = (windowMax.x.value - windowMin.x.value) * k;
    const double dy = (windowMax.y.value - windowMin.y.value) * k;
    // The new corners stay in locals until the size test has passed, so a refused zoom leaves the
    // present window alone.
    const FPoint lo = MakePoint(windowMin.x.value - dx, windowMin.y.value - dy, 0);
    const FPoint hi = MakePoint(windowMax.x.value + dx, windowMax.y.value + dy, 0);
    if (hi.x.value - lo.x.value < kSmallestZoom || hi.y.value - lo.y.value < kSmallestZoom) {
        ZoomTooSmall(Handle());
        return;
    }
    windowMin = lo;
    windowMax = hi;
    ApplyWindow(false);
    Invalidate(true);
}

// Moves the minimum corner by a and b and the maximum corner by c and d, counted in fifths of the
// window. With 1, 1, -1, -1 a window 500 wide loses 100 on each side and is left 300 wide.
void FQZCADWindow::ZoomRelative(float a, float b, float c, float d) {
    if (!HasGraphics())
        return;
    const float fx = (windowMax.x.value - windowMin.x.value) / 5;
    const float fy = (windowMax.y.value - windowMin.y.value) / 5;
    const FPoint lo = MakePoint(windowMin.x.value + a * fx, windowMin.y.value + b * fy, 0);
    const FPoint hi = MakePoint(windowMax.x.value + c * fx, windowMax.y.value + d * fy, 0);
    if (hi.x.value - lo.x.value < kSmallestZoom || hi.y.value - lo.y.value < kSmallestZoom) {
        ZoomTooSmall(Handle());
        return;
    }
    windowMin = lo;
    windowMax = hi;
    ApplyWindow(false);
    Invalidate(true);
}

void FQZCADWindow::Rotate(double degrees) {
    if (!HasGraphics())
        return;
    double twist = viewport->twist + degrees;
    // The angle is brought into the range 0 to 360, so 350 plus 20 gives 10; exactly 360 stays as
    // it is.
    while (twist > 360)
        twist -= 360;
    while (twist < 0)
        twist += 360;
    viewport->twist = twist;
    RetargetView();
    // Taken after the retarget and before the reset, so that Restore undoes what the reset does to
    // the projection window, scales and offsets, and turning does not change the zoom.
    const FViewportState state(*viewport);
    QZ_RESET_VPORT(screenGlobals, viewportSlot);
    UpdateInverseMatrix();
    state.Restore(*viewport);
    Invalidate(true);
}

// Changes only the stored rectangle and keeps its size. The viewport does not follow until
// ApplyWindow runs, and no repaint is asked for.
void FQZCADWindow::CenterOn(const FPoint& p) {
    const float hw = (windowMax.x.value - windowMin.x.value) / 2;
    const float hh = (windowMax.y.value - windowMin.y.value) / 2;
    windowMin.x.value = p.x.value - hw;
    windowMin.y.value = p.y.value - hh;
    windowMax.x.value = p.x.value + hw;
    windowMax.y.value = p.y.value + hh;
}

// State 0 arms the zoom: the next press starts a band at once, without the hold timer, and action
// 1 makes the release zoom instead of select.
void FQZCADWindow::BeginZoomWindow() {
    SetZoomCursor();
    action = 1;
    mouseState = 0;
}

// The world rectangle that the new client area covers at the present scale becomes the window.
void FQZCADWindow::EvSize(int width, int height) {
    if (!HasGraphics())
        return;
    QZ_SET_SCREEN_METRICS(screenGlobals);
    // A minimised window has no client area; returning here keeps the world rectangle for when it
    // is restored.
    if (width <= 0 || height <= 0)
        return;
    FPoint a, b;
    ScreenToWorld(0, 0, a);
    ScreenToWorld(int16(std::min(width, 32767)), int16(std::min(height, 32767)), b);
    // Screen y runs downwards, so the top row can give the larger world y; the two values are
    // sorted to keep minimum below maximum.
    windowMin = MakePoint(a.x.value, std::min(a.y.value, b.y.value), 0);
    windowMax = MakePoint(b.x.value, std::max(a.y.value, b.y.value), 0);
    if (windowMax.x.value - windowMin.x.value > 0 && windowMax.y.value - windowMin.y.value > 0)
        ApplyWindow(true);
}

// ---- mouse gestures

void FQZCADWindow::DrawBand() {
    std::unique_ptr<TDC> dc = GetDC();
    const TPoint corners[5] = {
        pressPoint, {pressPoint.x, lastPoint.y}, lastPoint, {lastPoint.x, pressPoint.y}, pressPoint};
    // R2_NOT inverts the pixels, so drawing the same rectangle a second time wipes it out.
    // lastPoint must therefore stay the corner last drawn until the erasing call has been made.
    const int old = dc->SetROP2(R2_NOT);
    dc->Polyline(corners, 5);
    dc->SetROP2(old);
}

void FQZCADWindow::ShowPosition(TPoint point) {
    if (!theStatusBar)
        return;
    // Recorded before the conversion is tried, so that ShowPositionAgain can fill in the position
    // once there are graphics.
    positionShownBy = this;
    positionShown = point;
    FPoint world;
    if (!ScreenToWorld(int16(point.x), int16(point.y), world)) {
        theStatusBar->SetCoordinateLabels(coordinateLabels != 0);
        return;
    }
    const int units =
        theVEPQZData && theVEPQZData->Document() ? theVEPQZData->Document()->GetUnitSystem() : 0;
    theStatusBar->ShowCoordinates(world.x, world.y, coordinateLabels != 0, units);
}

void FQZCADWindow::ShowPositionAgain() {
    if (positionShownBy == this)
        ShowPosition(positionShown);
}

void FQZCADWindow::ClaimObjectIndicators() {
    indicatorsShownBy = this;
}

void FQZCADWindow::ClaimPositionFields() {
    if (!theStatusBar || positionShownBy == this)
        return;
    theStatusBar->SetCoordinateLabels(coordinateLabels != 0);
    // The fields now carry this window's labels but no position. With no owner, ShowPositionAgain
    // does nothing until the mouse moves over a window.
    positionShownBy = nullptr;
}

// Here action says what a gesture does (1 zoom, 2 pan, 4 select, 5 click awaiting a second) and
// mouseState how far it is: -1 idle, 0 armed, 1 pressed, 2 drawing a band. A press while action is
// 5 only records the point; its release then makes the double click.
void FQZCADWindow::EvLButtonDown(unsigned, TPoint point) {
    if (mouseState == 0) {
        mouseState = 2;
    } else if (action == 0) {
        mouseState = 1;
        SetTimer(kTimerId, kHoldMilliseconds);
    }
    pressPoint = point;
    lastPoint = point;
}

void FQZCADWindow::EvMouseMove(unsigned keys, TPoint point) {
    // The button is up although no release arrived here, so the band is given up and the repaint
    // removes it.
    if (mouseState == 2 && !(keys & MK_LBUTTON)) {
        KillTimer(kTimerId);
        action = 0;
        mouseState = -1;
        SetWindowCursor(IDC_ARROW);
        Invalidate(true);
        return;
    }
    ShowPosition(point);
    // Movement of up to 4 pixels still counts as a click or a hold: from x 100, 104 changes
    // nothing and 105 begins a selection. The method then calls itself to draw the band.
    if (mouseState == 1 && (std::abs(point.x - pressPoint.x) > 4 || std::abs(point.y - pressPoint.y) > 4)) {
        KillTimer(kTimerId);
        SetSelectCursor();
        action = 4;
        mouseState = 2;
        EvMouseMove(keys, point);
        return;
    }
    if (mouseState == 2) {
        DrawBand();
        lastPoint = point;
        DrawBand();
    }
}

void FQZCADWindow::EvTimer(int id) {
    if (id != kTimerId)
        return;
    KillTimer(kTimerId);
    // No second click came within 300 ms, so this is a single click. EvLButtonUp stored the
    // release point and its keys for this pick.
    if (action == 5) {
        action = 0;
        mouseState = -1;
        if (Pick(ClientPoint(pressPoint), clickKeys))
            Invalidate(true);
        else
            AfterDraw();
        return;
    }
    // The button was held for a second within the 4-pixel range. With mouseState at -1, further
    // moves draw no band and start no selection; the release pans.
    action = 2;
    mouseState = -1;
    SetPanCursor();
}

void FQZCADWindow::EvLButtonUp(unsigned keys, TPoint point) {
    KillTimer(kTimerId);
    if (mouseState == 2) {
        SetWindowCursor(IDC_ARROW);
        if (pressPoint.x == point.x || pressPoint.y == point.y) {
            // A band without width or height does nothing; the line it left on the screen goes.
            DrawBand();
        } else {
            // SelectWindow gets corners sorted in client pixels. The zoom sorts after converting
            // instead, since world y can run the other way.
            const TPoint lo{std::min(pressPoint.x, point.x), std::min(pressPoint.y, point.y)};
            const TPoint hi{std::max(pressPoint.x, point.x), std::max(pressPoint.y, point.y)};
            if (action == 1) {
                FPoint a, b;
                ScreenToWorld(int16(point.x), int16(point.y), a);
                ScreenToWorld(int16(pressPoint.x), int16(pressPoint.y), b);
                ZoomToWindow(MakePoint(std::min(a.x.value, b.x.value), std::min(a.y.value, b.y.value), 0),
                             MakePoint(std::max(a.x.value, b.x.value), std::max(a.y.value, b.y.value), 0));
            } else if (action == 4) {
                SelectWindow(ClientPoint(lo), ClientPoint(hi));
            }
            Invalidate(true);
        }
    } else if (action == 2) {
        FPoint from, to;
        if (ScreenToWorld(int16(pressPoint.x), int16(pressPoint.y), from) &&
            ScreenToWorld(int16(point.x), int16(point.y), to))
            Pan(from, to);
        SetWindowCursor(IDC_ARROW);
        Invalidate(true);
    } else if (action == 0) {
        // The click is not acted on yet. The early return keeps action at 5 while the timer runs;
        // the reset at the end would lose it.
        action = 5;
        mouseState = -1;
        pressPoint = point;
        clickKeys = keys;
        SetTimer(kTimerId, kDoubleClickMilliseconds);
        return;
    } else if (action == 5) {
        if (DoubleClick(ClientPoint(point), keys))
            Invalidate(true);
        else
            AfterDraw();
    }
    action = 0;
    mouseState = -1;
}

// ---- keys and focus

void FQZCADWindow::EvKeyDown(unsigned key, unsigned, unsigned) {
    // Other keys with Ctrl held only beep. Ctrl itself is let through, so that pressing it alone
    // makes no sound.
    if (key != VK_CONTROL && (GetKeyState(VK_CONTROL) & 0x8000)) {
        MessageBeep(0);
        return;
    }
    switch (key) {
    case VK_PRIOR:
        ZoomByFactor(-0.5);
        break;
    case VK_NEXT:
        ZoomByFactor(0.5);
        break;
    case VK_LEFT:
        PanLeft();
        break;
    case VK_UP:
        PanUp();
        break;
    case VK_RIGHT:
        PanRight();
        break;
    case VK_DOWN:
        PanDown();
        break;
    default:
        break;
    }
}

void FQZCADWindow::EvKillFocus() {
    // A box, dialog or menu over the main window leaves this view the active one, drawing what it drew: the
    // window system need not give the focus back when it closes, and nothing would show the indicators again.
    if (!theStatusBar || FocusLostWithItsWindow())
        return;
    // The claim is dropped whichever window holds it, because the indicators are hidden for all of
    // them; ClaimObjectIndicators makes a new one.
    indicatorsShownBy = nullptr;
    theStatusBar->HideObjectIndicators();
    theStatusBar->SetMessageText("");
}
