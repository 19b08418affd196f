/*
 * Implements the drawing interface without a surface: calls that draw or change settings append a
 * line of text to calls, and tools, modes, position and mapping are also kept in state so that
 * later queries and SaveDC can use them. Queries such as GetPixel, text measuring and coordinate
 * conversion leave no line. Text sizes and mapping come from plain arithmetic on state, so results
 * do not depend on any font. Clip rectangles are recorded but not kept.
 */
#include "platform/gdi/TRecordingDC.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {
// Numbers are joined by commas without spaces; tests compare this text, so its form matters.
// Testing for an empty string finds the first value, since every number adds at least one
// character.
std::string Args(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) {
        if (!s.empty())
            s += ',';
        s += std::to_string(v);
    }
    return s;
}
// Points (1,2) and (3,4) become "1,2 3,4"; a count of zero gives an empty string.
std::string PointsText(const TPoint* points, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        if (i)
            s += ' ';
        s += std::to_string(points[i].x) + ',' + std::to_string(points[i].y);
    }
    return s;
}
} // namespace

std::string ColorText(COLORREF color) {
    // Room for the hash sign, six hex digits and the closing null.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", GetRValue(color), GetGValue(color),
                  GetBValue(color));
    return buffer;
}

TRecordingDC::TRecordingDC(int w, int h, int d) : width(w), height(h), dpi(d) {}

std::vector<std::string> TRecordingDC::CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    // rfind with position 0 can match only at the start of the line. An empty prefix therefore
    // returns every call.
    for (const auto& c : calls)
        if (c.rfind(prefix, 0) == 0)
            out.push_back(c);
    return out;
}

// The line shows the new pen, while the old one is returned, so a caller that puts its pen back
// leaves a second SelectPen line.
TPen TRecordingDC::SelectPen(const TPen& pen) {
    Record("SelectPen(" + Args({pen.style, pen.width}) + "," + ColorText(pen.color) + ")");
    return std::exchange(state.pen, pen);
}
// A hollow brush is written without a colour.
TBrush TRecordingDC::SelectBrush(const TBrush& brush) {
    Record(brush.hollow ? std::string("SelectBrush(hollow)") : "SelectBrush(" + ColorText(brush.color) + ")");
    return std::exchange(state.brush, brush);
}
TFont TRecordingDC::SelectFont(const TFont& font) {
    Record("SelectFont(" + font.face + "," + Args({font.height, font.weight}) + ")");
    return std::exchange(state.font, font);
}
int TRecordingDC::SetROP2(int rop) {
    Record("SetROP2(" + Args({rop}) + ")");
    return std::exchange(state.rop, rop);
}
COLORREF TRecordingDC::SetBkColor(COLORREF color) {
    Record("SetBkColor(" + ColorText(color) + ")");
    return std::exchange(state.bkColor, color);
}
int TRecordingDC::SetBkMode(int mode) {
    Record("SetBkMode(" + Args({mode}) + ")");
    return std::exchange(state.bkMode, mode);
}
COLORREF TRecordingDC::SetTextColor(COLORREF color) {
    Record("SetTextColor(" + ColorText(color) + ")");
    return std::exchange(state.textColor, color);
}
unsigned TRecordingDC::SetTextAlign(unsigned align) {
    Record("SetTextAlign(" + Args({static_cast<int>(align)}) + ")");
    return std::exchange(state.textAlign, align);
}
int TRecordingDC::SetPolyFillMode(int mode) {
    Record("SetPolyFillMode(" + Args({mode}) + ")");
    return std::exchange(state.fillMode, mode);
}
TPoint TRecordingDC::MoveTo(int x, int y) {
    Record("MoveTo(" + Args({x, y}) + ")");
    return std::exchange(state.position, TPoint{x, y});
}
// Moves the stored position as a drawing device would, so GetCurrentPosition and the next MoveTo
// report the line's end.
void TRecordingDC::LineTo(int x, int y) {
    Record("LineTo(" + Args({x, y}) + ")");
    state.position = {x, y};
}
// Recorded as one line, not as separate LineTo calls, and the pen position stays where it was.
void TRecordingDC::Polyline(const TPoint* points, int count) {
    Record("Polyline(" + PointsText(points, count) + ")");
}
void TRecordingDC::Polygon(const TPoint* points, int count) {
    Record("Polygon(" + PointsText(points, count) + ")");
}
void TRecordingDC::Rectangle(int l, int t, int r, int b) {
    Record("Rectangle(" + Args({l, t, r, b}) + ")");
}
void TRecordingDC::Ellipse(int l, int t, int r, int b) {
    Record("Ellipse(" + Args({l, t, r, b}) + ")");
}
void TRecordingDC::FillRect(const TRect& r, const TBrush& brush) {
    Record("FillRect(" + Args({r.left, r.top, r.right, r.bottom}) + "," + ColorText(brush.color) + ")");
}
COLORREF TRecordingDC::SetPixel(int x, int y, COLORREF color) {
    Record("SetPixel(" + Args({x, y}) + "," + ColorText(color) + ")");
    return color;
}
// There are no pixels to read back, so the answer is the same as for a printer.
COLORREF TRecordingDC::GetPixel(int, int) const {
    return CLR_INVALID;
}
void TRecordingDC::TextOut(int x, int y, std::string_view text) {
    Record("TextOut(" + Args({x, y}) + "," + std::string(text) + ")");
}
// Height -16 gives a cell of 16, ascent 64 / 5 = 12, descent 4 and width 8. Taking the descent as
// the remainder keeps ascent plus descent equal to the height despite the integer division.
TEXTMETRIC TRecordingDC::GetTextMetrics() const {
    // A fixed-pitch font whose cell is the font height.
    const int h = std::abs(state.font.height == 0 ? 12 : state.font.height);
    TEXTMETRIC tm;
    tm.tmHeight = h;
    tm.tmAscent = h * 4 / 5;
    tm.tmDescent = h - tm.tmAscent;
    tm.tmAveCharWidth = h / 2;
    tm.tmMaxCharWidth = h / 2;
    return tm;
}
// Counts bytes, not characters: "abc" at height 16 is 3 * 8 = 24 wide, and a character of two
// UTF-8 bytes counts twice.
TPoint TRecordingDC::GetTextExtent(std::string_view text) const {
    const TEXTMETRIC tm = GetTextMetrics();
    return {static_cast<int>(text.size()) * tm.tmAveCharWidth, tm.tmHeight};
}
// Removing the clip shows up as empty brackets, which sets it apart from any rectangle.
void TRecordingDC::SelectClipRect(const TRect* r) {
    Record(r ? "SelectClipRect(" + Args({r->left, r->top, r->right, r->bottom}) + ")"
             : std::string("SelectClipRect()"));
}
void TRecordingDC::IntersectClipRect(const TRect& r) {
    Record("IntersectClipRect(" + Args({r.left, r.top, r.right, r.bottom}) + ")");
}
int TRecordingDC::SetMapMode(int mode) {
    Record("SetMapMode(" + Args({mode}) + ")");
    return std::exchange(state.mapMode, mode);
}
void TRecordingDC::SetWindowOrg(TPoint p) {
    Record("SetWindowOrg(" + Args({p.x, p.y}) + ")");
    state.windowOrg = p;
}
void TRecordingDC::SetWindowExt(TPoint p) {
    Record("SetWindowExt(" + Args({p.x, p.y}) + ")");
    state.windowExt = p;
}
void TRecordingDC::SetViewportOrg(TPoint p) {
    Record("SetViewportOrg(" + Args({p.x, p.y}) + ")");
    state.viewportOrg = p;
}
void TRecordingDC::SetViewportExt(TPoint p) {
    Record("SetViewportExt(" + Args({p.x, p.y}) + ")");
    state.viewportExt = p;
}
// Either direction divides by one of the extents, so a zero in any of them returns the point
// unchanged, as does any mode but MM_ANISOTROPIC. With window origin 10 and extent 100, viewport
// origin 5 and extent 200, 60 maps to 50 * 200 / 100 + 5 = 105, and the inverse takes 105 back to
// 60.
TPoint TRecordingDC::Map(TPoint p, bool inverse) const {
    if (state.mapMode != MM_ANISOTROPIC || state.windowExt.x == 0 || state.windowExt.y == 0 ||
        state.viewportExt.x == 0 || state.viewportExt.y == 0)
        return p;
    if (!inverse)
        return {static_cast<int>(
                    std::lround((p.x - state.windowOrg.x) * double(state.viewportExt.x) / state.windowExt.x +
                                state.viewportOrg.x)),
                static_cast<int>(
                    std::lround((p.y - state.windowOrg.y) * double(state.viewportExt.y) / state.windowExt.y +
                                state.viewportOrg.y))};
    return {static_cast<int>(
                std::lround((p.x - state.viewportOrg.x) * double(state.windowExt.x) / state.viewportExt.x +
                            state.windowOrg.x)),
            static_cast<int>(
                std::lround((p.y - state.viewportOrg.y) * double(state.windowExt.y) / state.viewportExt.y +
                            state.windowOrg.y))};
}
void TRecordingDC::DPtoLP(TPoint* points, int count) const {
    for (int i = 0; i < count; ++i)
        points[i] = Map(points[i], true);
}
void TRecordingDC::LPtoDP(TPoint* points, int count) const {
    for (int i = 0; i < count; ++i)
        points[i] = Map(points[i], false);
}
// Both resolutions are the same dpi value; other indexes, RASTERCAPS among them, answer 0.
int TRecordingDC::GetDeviceCaps(int index) const {
    switch (index) {
    case HORZRES:
        return width;
    case VERTRES:
        return height;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return dpi;
    default:
        return 0;
    }
}
int TRecordingDC::SaveDC() {
    Record("SaveDC()");
    return SaveState(saved, state);
}
// The line is written even when there is no such save and false is returned. Only state goes back;
// the recorded calls stay.
bool TRecordingDC::RestoreDC(int which) {
    Record("RestoreDC(" + Args({which}) + ")");
    return RestoreState(saved, which, state);
}
