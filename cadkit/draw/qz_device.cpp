/*
 * Draws lines, points, polygons and rectangles on a device context and keeps the kit's colour
 * table. QZ_INIT_GRAPHICS comes first and fills the table and the screen metrics, so the window
 * handle must be set by then. The drawing calls turn viewport coordinates into pixels held as
 * doubles and narrow them to 16 bits only at the last step. Moves and lines share the position in
 * QzDevice, so a line starts where the previous one ended. The pen selected by G_SETCOLOR belongs
 * to sg->pen until the next colour change or qz_release_pen.
 */
#include "cadkit/draw/qz_device.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "cadkit/draw/qz_draw.h"
#include "cadkit/qz_list.h"
#include "platform/gdi/DeviceCoordinates.h"

namespace {

QzDevice* device(const QZ_SCRN_GLB* sg) {
    return sg ? static_cast<QzDevice*>(sg->hdc) : nullptr;
}
// A null result covers a null sg, a null hdc and a QzDevice without a context, so callers need
// only one test before drawing.
TDC* dcOf(const QZ_SCRN_GLB* sg) {
    QzDevice* d = device(sg);
    return d ? d->dc : nullptr;
}
QzWindow* windowOf(const QZ_SCRN_GLB* sg) {
    return sg ? static_cast<QzWindow*>(sg->hwnd) : nullptr;
}

// Components are truncated, not rounded: colour 250, with 1, 0.5 and 0.35, becomes 255, 127 and
// 89.
COLORREF computedColor(int16 color) {
    float r, g, b;
    QZ_GET_RGB_COLOR(color, &r, &g, &b);
    return RGB(static_cast<int>(r * 255.0f), static_cast<int>(g * 255.0f), static_cast<int>(b * 255.0f));
}

// Pen colour: the table below 10 (it follows the exchange of black and white), computed above.
COLORREF penColor(const QZ_SCRN_GLB* sg, int16 color) {
    // The exchange at set-up touches entries 0 and 7 only: with a non-zero background, 7 draws
    // black and 0 white, while 8 and 9 stay white.
    if (color >= 0 && color < 10)
        return static_cast<COLORREF>(sg->colors[color]);
    return computedColor(color);
}

// Takes over both heap pens and deletes them even when there is no context left. The previous pen
// is selected back first, so the context is not left with a pen that is about to be deleted.
void penRelease(QZ_HDC hdc, QZ_HPEN pen, QZ_HPEN prev) {
    auto* d = static_cast<QzDevice*>(hdc);
    auto* p = static_cast<TPen*>(pen);
    auto* q = static_cast<TPen*>(prev);
    if (d && d->dc && q)
        d->dc->SelectPen(*q);
    delete p;
    delete q;
}

// Clamping first brings a value such as 1e9 into the device range before it is converted to 16
// bits.
int narrow(double v) {
    return SaturateToInt16(std::clamp(v, -kDeviceCoordinateLimit, kDeviceCoordinateLimit));
}

// Changes x and y in place. It has to run before the viewport mapping, because plane_matrix works
// on the caller's coordinates and not on pixels.
void applyPlane(const QZ_SCRN_GLB* sg, double& x, double& y) {
    if (sg->transform_2d != 1)
        return;
    QZ_PNT_2D in{x, y}, out;
    QZ_TRANSFORMPNT2D(sg->plane_matrix, &in, &out);
    x = out.x;
    y = out.y;
}

// Clips a polygon to the device box before its corners are narrowed (one pass per box side).
std::vector<TPoint> clipPolygon(const std::vector<QZ_PNT_2D>& in) {
    const double lim = kDeviceCoordinateLimit;
    std::vector<QZ_PNT_2D> poly = in;
    // Each side cuts the result of the side before it. An empty result ends the loop, since
    // nothing of the polygon lies within the box.
    for (int side = 0; side < 4 && !poly.empty(); ++side) {
        auto inside = [&](const QZ_PNT_2D& p) {
            switch (side) {
            case 0:
                return p.x >= -lim;
            case 1:
                return p.x <= lim;
            case 2:
                return p.y >= -lim;
            default:
                return p.y <= lim;
            }
        };
        // Used only for an edge with one end on each side of the limit, so the divisor is not
        // zero. On side 0, with a 10 outside and b 30 inside, t is 10 / 40 = 0.25, and the cut
        // lies a quarter of the way from a to b.
        auto cross = [&](const QZ_PNT_2D& a, const QZ_PNT_2D& b) {
            double t;
            switch (side) {
            case 0:
                t = (-lim - a.x) / (b.x - a.x);
                break;
            case 1:
                t = (lim - a.x) / (b.x - a.x);
                break;
            case 2:
                t = (-lim - a.y) / (b.y - a.y);
                break;
            default:
                t = (lim - a.y) / (b.y - a.y);
                break;
            }
            return QZ_PNT_2D{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        };
        std::vector<QZ_PNT_2D> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const QZ_PNT_2D& a = poly[i];
            // The modulo joins the last corner to the first, so the caller need not repeat the
            // first point.
            const QZ_PNT_2D& b = poly[(i + 1) % poly.size()];
            bool ia = inside(a), ib = inside(b);
            // Corner first, then the cut on the edge leaving it: this keeps the points in order
            // round the outline. A triangle with one corner cut off comes out with four points.
            if (ia)
                out.push_back(a);
            if (ia != ib)
                out.push_back(cross(a, b));
        }
        poly.swap(out);
    }
    std::vector<TPoint> pts;
    for (const QZ_PNT_2D& p : poly)
        pts.push_back({narrow(std::lround(p.x)), narrow(std::lround(p.y))});
    return pts;
}

} // namespace

// Works from the number alone, without the screen's table, so the exchange of black and white does
// not show here. A null output pointer is skipped, which lets a caller ask for a single component.
void QZ_GET_RGB_COLOR(int16 n, float* red, float* green, float* blue) {
    float r = 0, g = 0, b = 0;
    if (n < 0) {
        // black
    } else if (n <= 9) {
        static const float base[10][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1},
                                          {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
        r = base[n][0];
        g = base[n][1];
        b = base[n][2];
    } else if (n >= 250) {
        r = 1.0f;
        g = 0.5f;
        b = 0.35f;
    } else {
        // Numbers 10 to 249 run round a colour wheel in 24 steps of ten shades. A quarter of h
        // gives one of six sectors, and f is the position within it: 45 gives h 3.5, gg 0.875,
        // sector 0 and f 0.875.
        float h = static_cast<float>(n - 10) / 10.0f;
        if (h >= 24.0f)
            h -= 24.0f;
        float gg = h / 4.0f;
        int sector = static_cast<int>(gg);
        float f = gg - static_cast<float>(sector);
        static const float values[5] = {1.0f, 0.65f, 0.5f, 0.3f, 0.15f};
        // Two neighbouring last digits share a brightness, and an odd digit halves the saturation.
        // For 45, v is values[2] = 0.5 and s is 0.5.
        int last = n % 10;
        float v = values[last / 2];
        float s = (last % 2) ? 0.5f : 1.0f;
        // p is the weakest component, while q falls and t rises across a sector. For 45 they are
        // 0.25, 0.28125 and 0.46875, so sector 0 gives red 0.5, green 0.46875 and blue 0.25.
        float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
        switch (sector) {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
        }
    }
    if (red)
        *red = r;
    if (green)
        *green = g;
    if (blue)
        *blue = b;
}

// The table reorders 1 to 15 without repeating a value: 1 becomes 4 and 5 becomes 1. Other
// numbers, 0 included, come back unchanged.
int16 QZ_GET_DOS_COLOR(int16 color) {
    static const int16 map[16] = {0, 4, 14, 2, 3, 1, 5, 15, 8, 12, 6, 10, 11, 9, 13, 7};
    if (color >= 1 && color <= 15)
        return map[color];
    return color;
}

// Brushes and single points take their colour here, while pens and the background go through
// penColor.
COLORREF qz_table_color(const QZ_SCRN_GLB* sg, int16 color) {
    if (sg && color >= 0 && color <= 255)
        return static_cast<COLORREF>(sg->colors[color]);
    return computedColor(color);
}

void QZ_INIT_GRAPHICS(QZ_SCRN_GLB* sg, int16 type) {
    // Once the flag is set, further calls change nothing until G_GRAPHICSRETURN clears it.
    if (!sg || sg->graphics_init)
        return;
    qz_set_pen_release(penRelease);
    sg->pixel_aspect = 1;
    G_INITGRAPHICS(sg);
    switch (type) {
    case 3:
    case 12:
        sg->pixel_aspect = 1.0;
        break;
    case 4:
    case 6:
    case 10:
        sg->pixel_aspect = 0.45;
        break;
    case 5:
    case 7:
    case 8:
    case 11:
        sg->pixel_aspect = 0.775;
        break;
    case 9:
        sg->pixel_aspect = 0.75;
        break;
    case 1:
    case 2:
        sg->pixel_aspect = 0.4167;
        break;
    // Other display types keep the aspect of 1 set above.
    default:
        break;
    }
    QZ_SET_SCREEN_METRICS(sg);
    // The table is computed afresh before the exchange, so initialising again after
    // G_GRAPHICSRETURN cannot swap the two entries back.
    for (int i = 0; i < 256; ++i)
        sg->colors[i] = static_cast<int32>(computedColor(static_cast<int16>(i)));
    if (sg->background != 0)
        std::swap(sg->colors[0], sg->colors[7]);
}

// The maxima are copies of the window's size at this moment, so a resized window needs another
// call; without a window both are 0.
void QZ_SET_SCREEN_METRICS(QZ_SCRN_GLB* sg) {
    if (!sg)
        return;
    sg->dev_max_x = QZ_GETMAXX(sg);
    sg->dev_max_y = QZ_GETMAXY(sg);
}

int16 QZ_GETMAXX(QZ_SCRN_GLB* sg) {
    return G_GETMAXX(sg);
}
int16 QZ_GETMAXY(QZ_SCRN_GLB* sg) {
    return G_GETMAXY(sg);
}

void QZ_SET_BKCOLOR(QZ_SCRN_GLB* sg, int16 color) {
    G_SETBKCOLOR(sg, color);
}

void QZ_SETFILLSTYLE(QZ_SCRN_GLB* sg, int16 style, int16 color) {
    G_SETFILLSTYLE(sg, style, color);
}

// Edges are cut towards zero before they are fitted into 16 bits: 99.9 becomes 99 and -3.7 becomes
// -3.
void QZ_SET_DEVICE_VIEWPORT(QZ_SCRN_GLB* sg, double left, double top, double right, double bottom) {
    G_SETVIEWPORT(sg, SaturateToInt16(std::trunc(left)), SaturateToInt16(std::trunc(top)),
                  SaturateToInt16(std::trunc(right)), SaturateToInt16(std::trunc(bottom)));
}

// The ends stay wide up to the clipping, which keeps the line's true slope. With a pen value other
// than 1 nothing is drawn, and the position moves to the second end.
void QZ_DRAW_LINE(QZ_SCRN_GLB* sg, double x1, double y1, double x2, double y2, int16 color, int16 pen) {
    if (!sg)
        return;
    applyPlane(sg, x1, y1);
    applyPlane(sg, x2, y2);
    double c1 = qz_vport_x_wide(sg, x1), r1 = qz_vport_y_wide(sg, y1);
    double c2 = qz_vport_x_wide(sg, x2), r2 = qz_vport_y_wide(sg, y2);
    QZ_SET_CURRENT_COLOR(sg, color);
    g_drawline_wide(sg, c1, r1, c2, r2, pen);
}

void QZ_MOVE_TO(QZ_SCRN_GLB* sg, double x, double y) {
    if (!sg)
        return;
    applyPlane(sg, x, y);
    g_moveto_wide(sg, qz_vport_x_wide(sg, x), qz_vport_y_wide(sg, y));
}

void QZ_LINE_TO(QZ_SCRN_GLB* sg, double x, double y) {
    if (!sg)
        return;
    applyPlane(sg, x, y);
    g_lineto_wide(sg, qz_vport_x_wide(sg, x), qz_vport_y_wide(sg, y));
}

void QZ_DRAW_PNT(QZ_SCRN_GLB* sg, double x, double y, int16 color) {
    if (!sg)
        return;
    applyPlane(sg, x, y);
    double c = qz_vport_x_wide(sg, x), r = qz_vport_y_wide(sg, y);
    // A point off the device is not drawn, rather than drawn at the clamped edge.
    if (std::fabs(c) > kDeviceCoordinateLimit || std::fabs(r) > kDeviceCoordinateLimit || std::isnan(c) ||
        std::isnan(r))
        return;
    G_DRAWPNT(sg, SaturateToInt16(c), SaturateToInt16(r), color);
}

// Fills with the colour current on entry, which is recorded as the fill colour and then used for
// the brush. Corners are clipped while still wide, because narrowing a distant corner first would
// change the slope of its edges.
void QZ_FILL_POLY(QZ_SCRN_GLB* sg, const QZ_PNT_2D* points, int16 count, int16 fill_style) {
    if (!sg || !points || count <= 0)
        return;
    std::vector<QZ_PNT_2D> pixels;
    // Reserving room here means a shortage of memory is reported before any drawing state has
    // changed, and the loop below needs no further allocation.
    try {
        pixels.reserve(static_cast<size_t>(count) + 1);
    } catch (const std::bad_alloc&) {
        QZ_MEMERR("qz_fill_poly");
        return;
    }
    for (int16 i = 0; i < count; ++i)
        pixels.push_back({qz_vport_x_wide(sg, points[i].x), qz_vport_y_wide(sg, points[i].y)});
    QZ_SETFILLSTYLE(sg, fill_style, sg->curr_color);
    QZ_SET_CURRENT_COLOR(sg, sg->fill_color);
    TDC* dc = dcOf(sg);
    if (!dc)
        return;
    std::vector<TPoint> pts = clipPolygon(pixels);
    TBrush brush;
    brush.color = qz_table_color(sg, sg->fill_color);
    TBrush old = dc->SelectBrush(brush);
    // ALTERNATE is the even-odd rule: an area the outline encloses twice stays unfilled. The
    // earlier mode and brush are put back below, even when clipping left nothing to draw.
    int oldMode = dc->SetPolyFillMode(ALTERNATE);
    if (!pts.empty())
        dc->Polygon(pts.data(), static_cast<int>(pts.size()));
    dc->SelectBrush(old);
    dc->SetPolyFillMode(oldMode);
}

void G_INITGRAPHICS(QZ_SCRN_GLB* sg) {
    if (sg)
        sg->graphics_init = 1;
}

void G_GRAPHICSRETURN(QZ_SCRN_GLB* sg) {
    if (!sg)
        return;
    // The device context belongs to the caller; returning it only ends the kit's use of it.
    sg->graphics_init = 0;
}

int16 G_GETMAXX(QZ_SCRN_GLB* sg) {
    QzWindow* w = windowOf(sg);
    return w ? SaturateToInt16(w->GetClientRect().right) : 0;
}

int16 G_GETMAXY(QZ_SCRN_GLB* sg) {
    QzWindow* w = windowOf(sg);
    return w ? SaturateToInt16(w->GetClientRect().bottom) : 0;
}

// Clearing both handles makes a second call return at once instead of deleting the same pens
// again. Call it while hdc still points at the device, or the earlier pen cannot be selected back.
void qz_release_pen(QZ_SCRN_GLB* sg) {
    if (!sg || !sg->pen)
        return;
    penRelease(sg->hdc, sg->pen, sg->prev_pen);
    sg->pen = nullptr;
    sg->prev_pen = nullptr;
}

void G_SETCOLOR(QZ_SCRN_GLB* sg, int16 color) {
    if (!sg)
        return;
    qz_set_pen_release(penRelease);
    // A pen still selected is put back first, so the pen selected before the kit's is never lost.
    qz_release_pen(sg);
    TDC* dc = dcOf(sg);
    // Without a context the old pen is already released and no new one replaces it, so sg->pen
    // stays null.
    if (!dc)
        return;
    TPen pen;
    pen.style = PS_SOLID;
    pen.width = 1;
    pen.color = penColor(sg, color);
    // After the release above, SelectPen returns the pen from before the kit's own. Both copies
    // live on the heap because penRelease deletes them.
    sg->prev_pen = new TPen(dc->SelectPen(pen));
    sg->pen = new TPen(pen);
}

void G_SETBKCOLOR(QZ_SCRN_GLB* sg, int16 color) {
    if (TDC* dc = dcOf(sg))
        dc->SetBkColor(penColor(sg, color));
}

void G_SETFILLSTYLE(QZ_SCRN_GLB* sg, int16 style, int16 color) {
    if (!sg)
        return;
    sg->fill_style = style;
    sg->fill_color = color;
}

// A context is found only for a non-null sg, so the fill colour can be read without another test.
// The result is 0 whether or not something was drawn.
int16 G_FILL_RECTANGLE(QZ_SCRN_GLB* sg, int16 left, int16 top, int16 right, int16 bottom) {
    TDC* dc = dcOf(sg);
    if (!dc)
        return 0;
    TBrush brush;
    brush.color = qz_table_color(sg, sg->fill_color);
    TBrush old = dc->SelectBrush(brush);
    dc->Rectangle(left, top, right, bottom);
    dc->SelectBrush(old);
    return 0;
}

void g_moveto_wide(QZ_SCRN_GLB* sg, double x, double y) {
    QzDevice* d = device(sg);
    if (!d)
        return;
    // The wide position is kept even without a context, and the context gets only the narrowed
    // copy.
    d->x = x;
    d->y = y;
    if (d->dc)
        d->dc->MoveTo(narrow(x), narrow(y));
}

void g_lineto_wide(QZ_SCRN_GLB* sg, double x, double y) {
    QzDevice* d = device(sg);
    if (!d)
        return;
    if (d->dc)
        DrawClippedLine(*d->dc, d->x, d->y, x, y);
    // The device pen follows the wide end even when the clipped line ends short of it.
    bool off = std::fabs(d->x) > kDeviceCoordinateLimit || std::fabs(d->y) > kDeviceCoordinateLimit ||
               std::fabs(x) > kDeviceCoordinateLimit || std::fabs(y) > kDeviceCoordinateLimit;
    // The test above must come before these lines, as it still needs the old start in d->x and
    // d->y.
    d->x = x;
    d->y = y;
    if (d->dc && off)
        d->dc->MoveTo(narrow(x), narrow(y));
}

void g_drawline_wide(QZ_SCRN_GLB* sg, double x1, double y1, double x2, double y2, int16 pen) {
    if (pen == 1) {
        // The clipped line moves the device pen to its own start.
        if (QzDevice* d = device(sg)) {
            // Only the wide start is set here; g_lineto_wide reads it back as the beginning of the
            // line.
            d->x = x1;
            d->y = y1;
        }
        g_lineto_wide(sg, x2, y2);
    } else {
        g_moveto_wide(sg, x2, y2);
    }
}

void G_MOVETO(QZ_SCRN_GLB* sg, int16 x, int16 y) {
    g_moveto_wide(sg, x, y);
}

void G_LINETO(QZ_SCRN_GLB* sg, int16 x, int16 y) {
    g_lineto_wide(sg, x, y);
}

void G_DRAWPNT(QZ_SCRN_GLB* sg, int16 x, int16 y, int16 color) {
    if (TDC* dc = dcOf(sg))
        dc->SetPixel(x, y, qz_table_color(sg, color));
}

void G_DRAWLINE(QZ_SCRN_GLB* sg, int16 x1, int16 y1, int16 x2, int16 y2, int16 pen) {
    g_drawline_wide(sg, x1, y1, x2, y2, pen);
}

// Marks the rectangle for repainting without erasing it; no clipping or origin is set on the
// context.
void G_SETVIEWPORT(QZ_SCRN_GLB* sg, int16 left, int16 top, int16 right, int16 bottom) {
    if (QzWindow* w = windowOf(sg))
        w->InvalidateRect({left, top, right, bottom}, false);
}
