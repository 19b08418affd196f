/*
 * Plain value types and constants for drawing, with member-wise equality on points, rectangles,
 * pens, brushes and fonts so that settings can be compared directly. Colours are packed into one
 * integer by RGB and taken apart by the three Get functions.
 */
#pragma once
// Graphics types in the vocabulary the drawing code was written against.

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <string>

using COLORREF = std::uint32_t;

// Red sits in the low byte, so RGB(255, 128, 0) is 0x0080FF. Each part keeps only its low 8 bits:
// 256 becomes 0 and -1 becomes 255, with no clamping.
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

struct TPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// left/top inside, right/bottom outside, as the window system counts them.
struct TRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // Negative when the edges are reversed; IsEmpty covers that case as well as zero size.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // With left 0 and right 10, x 9 is inside and 10 is not, so rectangles sharing an edge never
    // both claim a point. An empty rectangle contains none.
    bool Contains(TPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// Raster operations (binary, destination with pen).
inline constexpr int R2_BLACK = 1;
inline constexpr int R2_NOT = 6;
// Drawing the same shape twice in this mode restores what was there before.
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_MASKPEN = 9;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_MERGENOTPEN = 12;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_WHITE = 16;

// Pen styles.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_NULL = 5;

// Polygon fill modes.
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Mapping modes.
inline constexpr int MM_TEXT = 1;
inline constexpr int MM_ANISOTROPIC = 8;

// Text alignment.
inline constexpr unsigned TA_LEFT = 0;
inline constexpr unsigned TA_TOP = 0;
inline constexpr unsigned TA_RIGHT = 2;
// These values share bits: 6 includes TA_RIGHT's 2, and TA_BASELINE's 24 includes TA_BOTTOM's 8.
// Compare the whole horizontal or vertical group, not a single bit.
inline constexpr unsigned TA_CENTER = 6;
inline constexpr unsigned TA_BOTTOM = 8;
inline constexpr unsigned TA_BASELINE = 24;

// Device capabilities.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int RASTERCAPS = 38;
inline constexpr int RC_BITBLT = 1;

// Font weights.
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;

struct TPen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = RGB(0, 0, 0);
    // All members count, so two PS_NULL pens of different colour are unequal.
    friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush {
    COLORREF color = RGB(255, 255, 255);
    bool hollow = false;
    // The colour counts even when hollow is set on both brushes.
    friend bool operator==(const TBrush&, const TBrush&) = default;
};

struct TFont {
    std::string face = "Arial";
    int height = 12; // negative: character height, positive: cell height, in logical units
    int weight = FW_NORMAL;
    bool italic = false;
    friend bool operator==(const TFont&, const TFont&) = default;
};

struct TEXTMETRIC {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
};
