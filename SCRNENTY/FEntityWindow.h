#pragma once
// What a screen entity needs of the window that shows it: the owner of its messages, the conversion of
// world points to client pixels, a device context on the client area and the marks of a selection. The
// CAD window is the real one; the run's own drawing, which no window shows, has only an owner.

#include "cadkit/qz_database.h"
#include "platform/gdi/TDC.h"

#include <memory>

class FEntityWindow {
public:
    virtual ~FEntityWindow() = default;

    // Owner of the message boxes of the drawing's failures.
    virtual HWND Handle() const = 0;
    // The client pixel of a world point; false while the window has no graphics.
    virtual bool WorldToScreen(const QZ_PNT_3D& point, int16& x, int16& y) const {
        (void)point, (void)x, (void)y;
        return false;
    }
    // A device context on the client area; null when the window cannot draw.
    virtual std::unique_ptr<TDC> GetClientDC() { return nullptr; }
    // The screen globals the window draws with; null while it has no graphics.
    virtual QZ_SCRN_GLB* ScreenGlobals() const { return nullptr; }

    static void MoveTo(TDC& dc, TPoint point) { dc.MoveTo(point.x, point.y); }
    static void LineTo(TDC& dc, TPoint point) { dc.LineTo(point.x, point.y); }
    // The square handle of an end point, 7 pixels across.
    static void DrawMarker(int16 x, int16 y, TDC& dc);
};

// A window that only owns the messages of a drawing that is never shown.
class FOwnerWindow final : public FEntityWindow {
public:
    explicit FOwnerWindow(HWND owner) : owner(owner) {}
    HWND Handle() const override { return owner; }

private:
    HWND owner;
};
