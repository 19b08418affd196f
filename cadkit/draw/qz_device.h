#pragma once
// The kit's device layer: the colour table, the binding of a data area's screen globals to a window and
// its device context, and the G_ primitives, the only code of the kit that draws on a device.
//
// The screen globals' handles: hdc points at a QzDevice, hwnd at a QzWindow; both belong to the caller
// and must outlive the drawing. A null handle makes the primitives draw nothing.

#include "cadkit/qz_database.h"
#include "platform/gdi/TDC.h"

#include <vector>

// The window a data area draws into: its client rectangle and its pending repaint.
class QzWindow {
public:
    virtual ~QzWindow() = default;
    virtual TRect GetClientRect() const = 0;
    // Marks a rectangle for repainting; erase says whether the background is to be erased first.
    virtual void InvalidateRect(const TRect& rect, bool erase) = 0;
    // Discards the pending repaint of the whole client area.
    virtual void ValidateClient() = 0;
};

// A window of a fixed size that only remembers what was marked: for images, printing and tests.
class QzFixedWindow : public QzWindow {
public:
    QzFixedWindow(int width, int height) : width(width), height(height) {}
    TRect GetClientRect() const override { return {0, 0, width, height}; }
    void InvalidateRect(const TRect& rect, bool) override { invalidated.push_back(rect); }
    void ValidateClient() override { invalidated.clear(); }

    int width, height;
    std::vector<TRect> invalidated;
};

// The device context of the screen globals. The pen position is also kept wide, so that a line from a
// point far off the screen is clipped before its ends are narrowed to device pixels.
struct QzDevice {
    explicit QzDevice(TDC* dc = nullptr) : dc(dc) {}
    TDC* dc;
    double x = 0, y = 0;
};

// Colours.
void QZ_GET_RGB_COLOR(int16 color, float* red, float* green, float* blue);
int16 QZ_GET_DOS_COLOR(int16 color);
// The RGB value the device draws a colour number in: the table entry for 0 to 255, otherwise the value
// computed for the number, so that no number reads outside the table.
COLORREF qz_table_color(const QZ_SCRN_GLB* sg, int16 color);

// Set-up.
void QZ_INIT_GRAPHICS(QZ_SCRN_GLB* sg, int16 display_type);
void QZ_SET_SCREEN_METRICS(QZ_SCRN_GLB* sg);
int16 QZ_GETMAXX(QZ_SCRN_GLB* sg);
int16 QZ_GETMAXY(QZ_SCRN_GLB* sg);
void QZ_SET_BKCOLOR(QZ_SCRN_GLB* sg, int16 color);
void QZ_SETFILLSTYLE(QZ_SCRN_GLB* sg, int16 style, int16 color);
void QZ_SET_DEVICE_VIEWPORT(QZ_SCRN_GLB* sg, double left, double top, double right, double bottom);

// Drawing in viewport coordinates of the current viewport.
void QZ_DRAW_LINE(QZ_SCRN_GLB* sg, double x1, double y1, double x2, double y2, int16 color, int16 pen);
void QZ_MOVE_TO(QZ_SCRN_GLB* sg, double x, double y);
void QZ_LINE_TO(QZ_SCRN_GLB* sg, double x, double y);
void QZ_DRAW_PNT(QZ_SCRN_GLB* sg, double x, double y, int16 color);
void QZ_FILL_POLY(QZ_SCRN_GLB* sg, const QZ_PNT_2D* points, int16 count, int16 fill_style);

// The primitives.
void G_INITGRAPHICS(QZ_SCRN_GLB* sg);
void G_GRAPHICSRETURN(QZ_SCRN_GLB* sg);
int16 G_GETMAXX(QZ_SCRN_GLB* sg);
int16 G_GETMAXY(QZ_SCRN_GLB* sg);
void G_SETCOLOR(QZ_SCRN_GLB* sg, int16 color);
void G_SETBKCOLOR(QZ_SCRN_GLB* sg, int16 color);
void G_SETFILLSTYLE(QZ_SCRN_GLB* sg, int16 style, int16 color);
int16 G_FILL_RECTANGLE(QZ_SCRN_GLB* sg, int16 left, int16 top, int16 right, int16 bottom);
void G_MOVETO(QZ_SCRN_GLB* sg, int16 x, int16 y);
void G_LINETO(QZ_SCRN_GLB* sg, int16 x, int16 y);
void G_DRAWPNT(QZ_SCRN_GLB* sg, int16 x, int16 y, int16 color);
void G_DRAWLINE(QZ_SCRN_GLB* sg, int16 x1, int16 y1, int16 x2, int16 y2, int16 pen);
void G_SETVIEWPORT(QZ_SCRN_GLB* sg, int16 left, int16 top, int16 right, int16 bottom);

// Wide forms behind the primitives: device pixels before narrowing.
void g_moveto_wide(QZ_SCRN_GLB* sg, double x, double y);
void g_lineto_wide(QZ_SCRN_GLB* sg, double x, double y);
void g_drawline_wide(QZ_SCRN_GLB* sg, double x1, double y1, double x2, double y2, int16 pen);
// Selects the previous pen back and deletes the kit's pen, when there is one.
void qz_release_pen(QZ_SCRN_GLB* sg);
