/*
 * Turns the viewport over a plan drawing by two angles and recentres it on what the user picks.
 * The viewport's direction is the source of the angles: SetupGraphics reads them from it, Rotate
 * changes them, and SetViewAngles writes them back and lets ResetViewport rebuild the projection.
 * The drawing data is either a parasite made by AttachParasite and owned here or, for derived
 * views, their own. A parasite must be detached with SetDrawingData(nullptr) before it is deleted,
 * as the destructor and VnRevert do.
 */
#include "UI/views/FPerspectiveView.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "SCRNENTY/FScreenEntity.h"
#include "cadkit/draw/qz_draw.h"
#include "cadkit/qz_list.h"
#include "cadkit/qz_space.h"
#include "platform/base/MessageBox.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kStep = 5.0;
// A relative part plus an absolute one, so the margin does not vanish at zero: 1e-7 for 0 and
// about 1.81e-5 for 180. An angle that passes a limit only by rounding is therefore still
// accepted.
double Tolerance(double v) {
    return std::fabs(v) * 1e-7 + 1e-7;
}
} // namespace

FPerspectiveView::FPerspectiveView(FVEPDocument& document, QWidget* parent)
    : FObjectView(document, parent, 1.0, -1.0, 1.0, 100.0) {
    shownFilter.SetAllObjects(1);
    shownFilter.SetShowAttitudeIndicator(1);
    // Copied after both settings above, so the two filters start equal.
    offeredFilter.CopyFrom(shownFilter);
    AttachParasite();
    AddCommands();
}

// Leaves parasite null and sets no filter; the destructor's delete then does nothing.
FPerspectiveView::FPerspectiveView(FVEPDocument& document, QWidget* parent, double dx, double dy, double dz,
                                   double lens)
    : FObjectView(document, parent, dx, dy, dz, lens) {
    AddCommands();
}

FPerspectiveView::~FPerspectiveView() {
    SetDrawingData(nullptr);
    delete parasite;
}

void FPerspectiveView::AddCommands() {
    SetCommand(245, [this] { RotateClockwise(); });
    SetCommand(243, [this] { RotateCounterClockwise(); });
    SetCommand(244, [this] { RotateUp(); });
    SetCommand(242, [this] { RotateDown(); });
    for (int id : {242, 243, 244, 245})
        SetEnabler(id, [](TCommandEnabler& ce) { ce.Enable(true); });
    // ZoomRelative is overridden to do nothing here, so the pan commands would have no effect.
    for (int id : {CM_PANDOWN, CM_PANRIGHT, CM_PANUP, CM_PANLEFT})
        DisableCommand(id);
}

void FPerspectiveView::AttachParasite() {
    FVEPDocument* doc = GetVEPDocument();
    // Without a document, or with drawing data of another type, host is null and the parasite is
    // still made.
    auto* host = doc ? dynamic_cast<FQZData*>(doc->GetDrawingData()) : nullptr;
    parasite = new FQZDataParasite(this, host);
    SetDrawingData(parasite);
}

void FPerspectiveView::ResetViewport() {
    // Taken before the reset and put back last; the inverse matrix is updated in between, from the
    // freshly reset viewport.
    const FViewportState state(*viewport);
    QZ_RESET_VPORT(screenGlobals, viewportSlot);
    UpdateInverseMatrix();
    state.Restore(*viewport);
}

void FPerspectiveView::SetupGraphics() {
    FQZCADWindow::SetupGraphics();
    if (!HasGraphics())
        return;
    QZ_PNT_3D spherical{0, 0, 0};
    QZ_RECTTOSPHER(&viewport->direction, &spherical);
    polarAngle = QZ_DEGREES(spherical.z);
    azimuth = QZ_DEGREES(spherical.y);
    FQZData* data = GetDrawingData();
    const FPoint* lo = data ? data->ExtentsMinimum() : nullptr;
    const FPoint* hi = data ? data->ExtentsMaximum() : nullptr;
    // Aims at the middle height of the drawing: extents from 100 to 140 give 120. Without extents
    // the target keeps its height.
    if (lo && hi)
        viewport->target.z = (lo->z.value + hi->z.value) / 2.0;
    ResetViewport();
}

void FPerspectiveView::Rotate(double dAzimuth, double dPolar) {
    const double oldPolar = polarAngle;
    azimuth += kStep * dAzimuth;
    polarAngle += kStep * dPolar;
    // A step out of range is refused, not clamped: at 178 one step up would give 183, so the angle
    // stays 178.
    if (polarAngle < -Tolerance(0) || polarAngle > 180.0 + Tolerance(180)) {
        polarAngle = oldPolar;
        MessageBeep(static_cast<unsigned>(-1));
        return;
    }
    // The azimuth has no end stop and wraps: 365 becomes 5 and -5 becomes 355. Exactly 360 lies
    // within the margin and stays 360.
    while (azimuth > 360.0 + Tolerance(360))
        azimuth -= 360.0;
    while (azimuth < -Tolerance(0))
        azimuth += 360.0;
    while (polarAngle > 180.0 + Tolerance(180))
        polarAngle -= 180.0;
    while (polarAngle < -Tolerance(0))
        polarAngle += 180.0;
    SetViewAngles(polarAngle, azimuth);
    Invalidate(true);
}

void FPerspectiveView::SetViewAngles(double polar, double azimuthDegrees) {
    if (!HasGraphics())
        return;
    if (polar > 180.0 + Tolerance(180))
        polar = 360.0 - polar;
    // The current direction is converted first so that spherical.x keeps its value; only the two
    // angles are replaced.
    QZ_PNT_3D spherical{0, 0, 0};
    QZ_RECTTOSPHER(&viewport->direction, &spherical);
    spherical.y = QZ_RADIAN(azimuthDegrees);
    spherical.z = QZ_RADIAN(polar);
    QZ_PNT_3D direction{0, 0, 0};
    // A failed conversion leaves the viewport as it was.
    if (QZ_SPHERTORECT(&spherical, &direction))
        return;
    QZ_SET_VPORT_VIEW(direction.x, direction.y, direction.z, viewport->target.x, viewport->target.y,
                      viewport->target.z, viewport->lens_length, viewport);
    ResetViewport();
}

// The base does the selecting; the view then moves to the start point of the first selected
// entity. It answers true once it has moved, whatever the base answered. With nothing to centre
// on, or after a database error, the base's answer stands.
bool FPerspectiveView::Pick(const FPoint& point, unsigned keys) {
    const bool result = FObjectView::Pick(point, keys);
    if (selectionList.empty() || !selectionList.front()->StartPointRef())
        return result;
    FPointOnDemand ref(*selectionList.front()->StartPointRef());
    FPoint* start = nullptr;
    if (int16 code = ref.LoadTarget(start)) {
        ReportDBError(Handle(), code, kPerspectiveViewSource, 466);
        return result;
    }
    CenterOn(*start);
    // The centred window takes effect at once, so the repaint shows the picked point in the middle.
    ZoomToWindow(windowMin, windowMax);
    if (shownFilter.ShowAttitudeIndicator())
        if (FQZData* data = GetDrawingData())
            data->MoveAttitudeIndicator(*start);
    return true;
}

void FPerspectiveView::EvLButtonUp(unsigned keys, TPoint point) {
    KillTimer(1);
    if (mouseState != 2) {
        FQZCADWindow::EvLButtonUp(keys, point);
        return;
    }
    SetWindowCursor(IDC_ARROW);
    // A band without width or height gives no window to zoom to.
    if (point.x == pressPoint.x || point.y == pressPoint.y) {
        DrawBand(); // the band's line goes; nothing else happens
        action = 0;
        mouseState = -1;
        return;
    }
    if (action != 1) {
        FQZCADWindow::EvLButtonUp(keys, point);
        return;
    }
    // The sum is halved in whole pixels, so 101 and 200 give 150. The entity found near this
    // middle decides where the zoom is centred.
    const FPoint middle =
        MakeViewPoint(float((pressPoint.x + point.x) / 2), float((pressPoint.y + point.y) / 2), 0);
    FQZData* data = GetDrawingData();
    FScreenEntity* near =
        data ? data->FindNearestEntity(this, middle, shownFilter, 20.0f, false, -1) : nullptr;
    FPoint a, b;
    ScreenToWorld(int16(pressPoint.x), int16(pressPoint.y), a);
    ScreenToWorld(int16(point.x), int16(point.y), b);
    // The drag may run in any direction, so the corners are sorted into a lower and an upper one.
    FPoint lo = MakeViewPoint(std::min(a.x.value, b.x.value), std::min(a.y.value, b.y.value), 0);
    FPoint hi = MakeViewPoint(std::max(a.x.value, b.x.value), std::max(a.y.value, b.y.value), 0);
    // The drag is ended before the load below, so a database error leaves no drag pending either.
    action = 0;
    mouseState = -1;
    if (near && near->StartPointRef()) {
        FPointOnDemand ref(*near->StartPointRef());
        FPoint* start = nullptr;
        if (int16 code = ref.LoadTarget(start)) {
            ReportDBError(Handle(), code, kPerspectiveViewSource, 584);
            Invalidate(true);
            return;
        }
        // CenterOn works on windowMin and windowMax, so the rectangle is put there, moved to the
        // start point and read back.
        windowMin = lo;
        windowMax = hi;
        CenterOn(*start);
        lo = windowMin;
        hi = windowMax;
    }
    ZoomToWindow(lo, hi);
    Invalidate(true);
}

void FPerspectiveView::EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) {
    if (!(GetKeyState(VK_CONTROL) & 0x8000)) {
        // Named with its class because this view's own ZoomRelative does nothing.
        if (key == VK_PRIOR)
            FQZCADWindow::ZoomRelative(1, 1, -1, -1);
        else if (key == VK_NEXT)
            FQZCADWindow::ZoomRelative(-1, -1, 1, 1);
        else
            FQZCADWindow::EvKeyDown(key, repeatCount, flags);
        return;
    }
    switch (key) {
    case VK_LEFT:
        RotateClockwise();
        break;
    case VK_RIGHT:
        RotateCounterClockwise();
        break;
    case VK_UP:
        RotateUp();
        break;
    case VK_DOWN:
        RotateDown();
        break;
    // With Ctrl held, other keys are swallowed and do not reach the base.
    default:
        break;
    }
}

bool FPerspectiveView::VnRevert(bool) {
    SetDirty(false, true);
    selectionList.clear();
    SetDrawingData(nullptr);
    delete parasite;
    parasite = nullptr;
    AttachParasite();
    keepWindow = 1;
    Invalidate(true);
    return true;
}
