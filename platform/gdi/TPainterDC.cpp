/*
 * Carries out GDI-style drawing calls on a QPainter. Selecting a tool or mode only stores it in
 * state; line and shape methods call Prepare first, which turns the stored values into the
 * painter's pen, brush and composition mode. Mapping works differently: a change goes straight to
 * the painter's world transform through ApplyMapping, so shapes can be passed on in logical
 * coordinates. The clip is held both in state and in the painter, which lets RestoreDC set the
 * painter up again from a saved state.
 */
#include "platform/gdi/TPainterDC.h"

#include "platform/gdi/DeviceCoordinates.h"
#include "platform/gdi/ShippedFonts.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QPolygon ToQPolygon(const TPoint* points, int count) {
    QPolygon poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i)
        poly << QPoint(points[i].x, points[i].y);
    return poly;
}

// QRect's second corner is inclusive, hence the minus one: (10, 20, 0, 0) becomes columns 0 to 9
// and rows 0 to 19. Equal left and right give an empty rectangle.
QRect NormalRect(int left, int top, int right, int bottom) {
    // Callers may pass the corners in any order (the drawing kit passes bottom before top).
    return QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                 QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
}

// The pixels of a line from a to b without b (Bresenham).
QPolygon LinePixels(TPoint a, TPoint b) {
    QPolygon pixels;
    const int dx = std::abs(b.x - a.x);
    const int dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1;
    const int sy = a.y < b.y ? 1 : -1;
    // err weighs the two axes against each other, with dy kept negative. From (0,0) to (3,1) it
    // starts at 3 - 1 = 2 and the loop yields (0,0), (1,0), (2,1), stopping on reaching (3,1).
    // Equal end points yield no pixels.
    int err = dx + dy;
    int x = a.x;
    int y = a.y;
    pixels.reserve(std::max(dx, -dy));
    while (x != b.x || y != b.y) {
        pixels << QPoint(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return pixels;
}

} // namespace

// ownPainter is declared before painter in the class, so it already exists when its pointer is
// taken. base stays the identity for an owned painter.
TPainterDC::TPainterDC(QPaintDevice* device)
    : ownPainter(std::make_unique<QPainter>(device)), painter(ownPainter.get()) {
    // The device type is tested before the cast. For other devices image stays null, and GetPixel
    // then answers CLR_INVALID.
    if (device && device->devType() == QInternal::Image)
        image = static_cast<QImage*>(device);
    Init();
}

// base must be read before Init, which sets the world transform through ApplyMapping.
TPainterDC::TPainterDC(QPainter& p) : painter(&p), base(p.worldTransform()) {
    if (p.device() && p.device()->devType() == QInternal::Image)
        image = static_cast<QImage*>(p.device());
    Init();
}

// A borrowed painter outlives this object, so it gets its own transform back, with clipping off
// and normal composition. An owned one simply ends with ownPainter.
TPainterDC::~TPainterDC() {
    if (!ownPainter) {
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->setClipping(false);
        painter->setWorldTransform(base);
    }
}

// An inactive painter has no paint engine, so both are tested before the engine's type is read.
// Antialiasing is turned off because blended edge pixels would not be whole pixels of the chosen
// colour.
void TPainterDC::Init() {
    rasterOps = painter->isActive() && painter->paintEngine() &&
                painter->paintEngine()->type() == QPaintEngine::Raster;
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, false);
    ApplyMapping();
}

// The painter is not touched here: the new pen takes effect at the next Prepare. The other setters
// below work the same way, with text settings read by TextOut and MakeFont.
TPen TPainterDC::SelectPen(const TPen& pen) {
    return std::exchange(state.pen, pen);
}
TBrush TPainterDC::SelectBrush(const TBrush& brush) {
    return std::exchange(state.brush, brush);
}
TFont TPainterDC::SelectFont(const TFont& font) {
    return std::exchange(state.font, font);
}
int TPainterDC::SetROP2(int rop) {
    return std::exchange(state.rop, rop);
}
COLORREF TPainterDC::SetBkColor(COLORREF color) {
    return std::exchange(state.bkColor, color);
}
int TPainterDC::SetBkMode(int mode) {
    return std::exchange(state.bkMode, mode);
}
COLORREF TPainterDC::SetTextColor(COLORREF color) {
    return std::exchange(state.textColor, color);
}
unsigned TPainterDC::SetTextAlign(unsigned align) {
    return std::exchange(state.textAlign, align);
}
int TPainterDC::SetPolyFillMode(int mode) {
    return std::exchange(state.fillMode, mode);
}

// Has to run before each shape, because text output and fills change the painter's pen, brush or
// composition mode behind the stored state. An operation not listed in the switch draws as a plain
// copy.
bool TPainterDC::Prepare(bool withBrush) {
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (state.rop) {
    case R2_COPYPEN:
        break;
    case R2_NOT:
        mode = QPainter::RasterOp_NotDestination;
        break;
    case R2_MASKPEN:
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case R2_MERGENOTPEN:
        mode = QPainter::RasterOp_NotSourceOrDestination;
        break;
    case R2_XORPEN:
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case R2_NOP:
        return false;
    default:
        break;
    }
    // Without the raster engine the special operations are refused here, before any painter
    // setting has changed.
    if (mode != QPainter::CompositionMode_SourceOver && !rasterOps)
        return false;
    painter->setCompositionMode(mode);

    if (state.pen.style == PS_NULL) {
        painter->setPen(Qt::NoPen);
    } else {
        QPen pen(ToQColor(state.pen.color));
        // A width of 1 or less is one device pixel whatever the mapping.
        pen.setCosmetic(state.pen.width <= 1);
        pen.setWidth(state.pen.width <= 1 ? 1 : state.pen.width);
        // Flat caps keep a wide line from reaching past its end points.
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        if (state.pen.style == PS_DASH)
            pen.setStyle(Qt::DashLine);
        else if (state.pen.style == PS_DOT)
            pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
    }
    if (withBrush && !state.brush.hollow)
        painter->setBrush(ToQColor(state.brush.color));
    else
        painter->setBrush(Qt::NoBrush);
    return true;
}

TPoint TPainterDC::MoveTo(int x, int y) {
    return std::exchange(state.position, TPoint{x, y});
}

// The position moves before any early return, so a line that draws nothing, for example with a
// PS_NULL pen or R2_NOP, still advances the pen for the next LineTo.
void TPainterDC::LineTo(int x, int y) {
    const TPoint from = state.position;
    state.position = {x, y};
    if (!Prepare(false) || (from.x == x && from.y == y) || state.pen.style == PS_NULL)
        return;
    if (rasterOps && state.pen.width <= 1 && state.pen.style == PS_SOLID &&
        painter->worldTransform().isIdentity()) {
        // One-pixel lines on images are stepped here, so that every pixel but the end one is touched exactly
        // once: a raster operation drawn twice then erases, and the corners of a closed band stay visible.
        TPoint a = from;
        TPoint b{x, y};
        // Far-off ends are clipped first, which bounds the number of pixels LinePixels has to
        // list. state.position keeps the unclipped end.
        if (std::abs(a.x) > kDeviceCoordinateLimit || std::abs(a.y) > kDeviceCoordinateLimit ||
            std::abs(b.x) > kDeviceCoordinateLimit || std::abs(b.y) > kDeviceCoordinateLimit) {
            double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
            if (!ClipSegment(x0, y0, x1, y1, -kDeviceCoordinateLimit, kDeviceCoordinateLimit))
                return;
            a = {static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0))};
            b = {static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1))};
        }
        painter->drawPoints(LinePixels(a, b));
        return;
    }
    painter->drawLine(QPoint(from.x, from.y), QPoint(x, y));
}

// Each segment leaves out its end pixel and the next one starts there, so on the stepped path a
// joint is touched once. Points (0,0), (2,0), (2,2) give (0,0), (1,0), (2,0), (2,1); the very last
// point stays undrawn.
void TPainterDC::Polyline(const TPoint* points, int count) {
    if (count < 2)
        return;
    // Polyline neither uses nor moves the pen position.
    const TPoint kept = state.position;
    for (int i = 1; i < count; ++i) {
        // LineTo takes its start from state.position, so it is set for every segment.
        state.position = points[i - 1];
        LineTo(points[i].x, points[i].y);
    }
    state.position = kept;
}

// drawPolygon joins the last point to the first itself, so callers need not repeat the first. Any
// fill mode other than WINDING fills by the odd-even rule.
void TPainterDC::Polygon(const TPoint* points, int count) {
    if (count < 2 || !Prepare(true))
        return;
    painter->drawPolygon(ToQPolygon(points, count),
                         state.fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
}

void TPainterDC::Rectangle(int left, int top, int right, int bottom) {
    if (!Prepare(true))
        return;
    const QRect r = NormalRect(left, top, right, bottom);
    if (r.isEmpty())
        return;
    if (painter->brush().style() != Qt::NoBrush)
        painter->fillRect(r, painter->brush());
    if (painter->pen().style() != Qt::NoPen) {
        // The interior is already filled, so the brush is dropped; otherwise drawRect would fill
        // again, and a raster operation would be applied twice.
        painter->setBrush(Qt::NoBrush);
        // An outline one pixel wide reaches one pixel past the size given to drawRect. For
        // Rectangle(0, 0, 10, 5) it gets width 9 and height 4, so the edges fall on columns 0 and
        // 9 and rows 0 and 4.
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        // A rectangle one pixel wide or high has shrunk to zero size in that direction, so a line
        // covers it.
        if (r.width() == 1 || r.height() == 1)
            painter->drawLine(r.topLeft(), r.bottomRight());
    }
}

void TPainterDC::Ellipse(int left, int top, int right, int bottom) {
    if (!Prepare(true))
        return;
    const QRect r = NormalRect(left, top, right, bottom);
    painter->drawEllipse(r.adjusted(0, 0, -1, -1));
}

// Uses the brush passed in, not the selected one, and ignores the raster operation: composition is
// reset because an earlier Prepare may have left another mode on the painter.
void TPainterDC::FillRect(const TRect& rect, const TBrush& brush) {
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (brush.hollow)
        return;
    const QRect r = NormalRect(rect.left, rect.top, rect.right, rect.bottom);
    painter->fillRect(r, ToQColor(brush.color));
}

COLORREF TPainterDC::SetPixel(int x, int y, COLORREF color) {
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->fillRect(QRect(x, y, 1, 1), ToQColor(color));
    return color;
}

// Takes the logical point through the mapping and then base to an image pixel; in Qt's product the
// left transform applies first. The bounds test must come before pixel(), which needs a position
// inside the image.
COLORREF TPainterDC::GetPixel(int x, int y) const {
    if (!image)
        return CLR_INVALID;
    const QPoint d = (Mapping() * base).map(QPoint(x, y));
    if (!image->rect().contains(d))
        return CLR_INVALID;
    const QRgb px = image->pixel(d);
    return RGB(qRed(px), qGreen(px), qBlue(px));
}

// The sign of the height is dropped, so 16 and -16 both give 16 pixels, and 0 stands for 12.
// Weights below FW_BOLD all become normal.
QFont TPainterDC::MakeFont() const {
    QFont f = ShippedFont(state.font.face);
    const int h = state.font.height == 0 ? 12 : state.font.height;
    f.setPixelSize(std::max(1, h < 0 ? -h : h));
    f.setWeight(state.font.weight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    f.setItalic(state.font.italic);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// Finds the top left corner of the text box from the alignment, then draws from there. With a
// width of 40 and x = 100, the box starts at 80 when centred and at 60 when right-aligned. The pen
// position is neither used nor moved.
void TPainterDC::TextOut(int x, int y, std::string_view text) {
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFont font = MakeFont();
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(s);
    int left = x;
    // TA_CENTER includes the TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit, so the wider value
    // is compared whole and tested first.
    if ((state.textAlign & TA_CENTER) == TA_CENTER)
        left = x - width / 2;
    else if (state.textAlign & TA_RIGHT)
        left = x - width;
    int top = y;
    if ((state.textAlign & TA_BASELINE) == TA_BASELINE)
        top = y - fm.ascent();
    else if (state.textAlign & TA_BOTTOM)
        top = y - fm.height();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (state.bkMode == OPAQUE)
        painter->fillRect(QRect(left, top, width, fm.height()), ToQColor(state.bkColor));
    painter->setFont(font);
    painter->setPen(ToQColor(state.textColor));
    // drawText wants the baseline, so the ascent is added back to the top.
    painter->drawText(QPoint(left, top + fm.ascent()), s);
}

TEXTMETRIC TPainterDC::GetTextMetrics() const {
    const QFontMetrics fm(MakeFont());
    TEXTMETRIC tm;
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmHeight = fm.height();
    tm.tmExternalLeading = std::max(0, fm.leading());
    // Internal leading is what the line height adds to the requested size: a height of 19 at 16
    // pixels gives 3.
    tm.tmInternalLeading = std::max(0, fm.height() - MakeFont().pixelSize());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    return tm;
}

// Measures with the same MakeFont as TextOut, so the width matches what gets drawn.
TPoint TPainterDC::GetTextExtent(std::string_view text) const {
    const QFontMetrics fm(MakeFont());
    return {fm.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))),
            fm.height()};
}

void TPainterDC::SelectClipRect(const TRect* rect) {
    if (!rect) {
        state.clipped = false;
        painter->setClipping(false);
        return;
    }
    state.clipped = true;
    state.clip = *rect;
    painter->setClipRect(QRect(rect->left, rect->top, rect->Width(), rect->Height()), Qt::ReplaceClip);
}

// With no clip set, the rectangle simply becomes the clip. Otherwise state.clip is narrowed
// alongside the painter's clip, since RestoreDC later reads only state.
void TPainterDC::IntersectClipRect(const TRect& rect) {
    if (!state.clipped) {
        SelectClipRect(&rect);
        return;
    }
    state.clip = {std::max(state.clip.left, rect.left), std::max(state.clip.top, rect.top),
                  std::min(state.clip.right, rect.right), std::min(state.clip.bottom, rect.bottom)};
    painter->setClipRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), Qt::IntersectClip);
}

// Logical to device, without base. With window origin 10 and extent 100, viewport origin 5 and
// extent 200, the scale is 2 and the shift 5 - 20 = -15, so 10 maps to 5 and 60 to 105. A zero
// window extent gives the identity instead of a division by zero.
QTransform TPainterDC::Mapping() const {
    if (state.mapMode != MM_ANISOTROPIC || state.windowExt.x == 0 || state.windowExt.y == 0)
        return QTransform();
    const double sx = static_cast<double>(state.viewportExt.x) / state.windowExt.x;
    const double sy = static_cast<double>(state.viewportExt.y) / state.windowExt.y;
    return QTransform(sx, 0, 0, sy, state.viewportOrg.x - state.windowOrg.x * sx,
                      state.viewportOrg.y - state.windowOrg.y * sy);
}

void TPainterDC::ApplyMapping() {
    // Device units are the borrowed painter's own (a preview draws printer pixels scaled down).
    painter->setWorldTransform(Mapping() * base);
}

int TPainterDC::SetMapMode(int mode) {
    const int old = std::exchange(state.mapMode, mode);
    ApplyMapping();
    return old;
}
void TPainterDC::SetWindowOrg(TPoint origin) {
    state.windowOrg = origin;
    ApplyMapping();
}
void TPainterDC::SetWindowExt(TPoint extent) {
    state.windowExt = extent;
    ApplyMapping();
}
void TPainterDC::SetViewportOrg(TPoint origin) {
    state.viewportOrg = origin;
    ApplyMapping();
}
void TPainterDC::SetViewportExt(TPoint extent) {
    state.viewportExt = extent;
    ApplyMapping();
}

// Leaves base out, so device points here are in the units of the borrowed painter, before its own
// scaling.
void TPainterDC::DPtoLP(TPoint* points, int count) const {
    const QTransform inverse = Mapping().inverted();
    for (int i = 0; i < count; ++i) {
        const QPointF p = inverse.map(QPointF(points[i].x, points[i].y));
        points[i] = {qRound(p.x()), qRound(p.y())};
    }
}

void TPainterDC::LPtoDP(TPoint* points, int count) const {
    const QTransform m = Mapping();
    for (int i = 0; i < count; ++i) {
        const QPointF p = m.map(QPointF(points[i].x, points[i].y));
        points[i] = {qRound(p.x()), qRound(p.y())};
    }
}

// Copies the numbers, so device need not outlive this call.
void TPainterDC::StandFor(const QPaintDevice& device) {
    shown = Caps{device.width(), device.height(), device.logicalDpiX(), device.logicalDpiY()};
}

// Only size and resolution come from the device stood for; other indexes, such as RASTERCAPS, fall
// through to the one really painted on.
int TPainterDC::GetDeviceCaps(int index) const {
    if (shown) {
        switch (index) {
        case HORZRES:
            return shown->width;
        case VERTRES:
            return shown->height;
        case LOGPIXELSX:
            return shown->dpiX;
        case LOGPIXELSY:
            return shown->dpiY;
        default:
            break;
        }
    }
    const QPaintDevice* d = painter->device();
    if (!d)
        return 0;
    switch (index) {
    case HORZRES:
        return d->width();
    case VERTRES:
        return d->height();
    case LOGPIXELSX:
        return d->logicalDpiX();
    case LOGPIXELSY:
        return d->logicalDpiY();
    case RASTERCAPS:
        return rasterOps ? RC_BITBLT : 0;
    default:
        return 0;
    }
}

int TPainterDC::SaveDC() {
    return SaveState(saved, state);
}

bool TPainterDC::RestoreDC(int which) {
    if (!RestoreState(saved, which, state))
        return false;
    // Mapping goes first, because the painter reads the clip rectangle under its current
    // transform. Pen, brush and modes need no step here, as they are read from state when drawing.
    ApplyMapping();
    if (state.clipped)
        painter->setClipRect(QRect(state.clip.left, state.clip.top, state.clip.Width(), state.clip.Height()));
    else
        painter->setClipping(false);
    return true;
}
