#include "UI/printing/FSheetTitleBlock.h"

#include "NOBJECT/FPreferences.h"
#include "NOBJECT/Float32Converter.h"
#include "UI/printing/FPageLocator.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr const char* kMonths[] = {"XXX", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const TPen kThinPen{PS_SOLID, 1, RGB(0, 0, 0)};
const TPen kThickPen{PS_SOLID, 3, RGB(0, 0, 0)};
const TBrush kWhiteBrush{RGB(255, 255, 255), false};

std::string Format(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

void Line(TDC& dc, int x0, int y0, int x1, int y1) {
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

// The symbols of the legends, each from the top y of its row.
class Symbols {
public:
    Symbols(TDC& dc, int h) : dc(dc), h(h) {}
    void Arrow(int sx, int y) {
        Line(dc, sx, y + h / 2, sx + 70, y + h / 2);
        ArrowHead(sx, y);
    }
    void ArrowHead(int sx, int y) {
        Line(dc, sx + 70, y + h / 2, sx + 70 - h / 2, y);
        Line(dc, sx + 70, y + h / 2, sx + 70 - h / 2, y + h);
    }
    void Square(int sx, int y) {
        const TPoint corners[5] = {{sx, y + h / 4},
                                   {sx + h / 2, y + h / 4},
                                   {sx + h / 2, y + h / 4 + h / 2},
                                   {sx, y + h / 4 + h / 2},
                                   {sx, y + h / 4}};
        dc.Polyline(corners, 5);
    }
    void Dashed(int sx, int y) {
        Line(dc, sx, y + h / 2, sx + 23, y + h / 2);
        Line(dc, sx + 46, y + h / 2, sx + 70, y + h / 2);
    }
    void Solid(int sx, int y, int length) { Line(dc, sx, y + h / 2, sx + length, y + h / 2); }
    // Three rising circles of diameter h/2 starting at x.
    void Circles(int x, int y) {
        const TBrush old = dc.SelectBrush(TBrush{RGB(255, 255, 255), true});
        int top = y + h / 2;
        for (int i = 0; i < 3; ++i) {
            dc.Ellipse(x, top, x + h / 2, top + h / 2);
            top -= i == 0 ? (2 * h) / 3 : (3 * h) / 4;
        }
        dc.SelectBrush(old);
    }

private:
    TDC& dc;
    int h;
};

// The title block's height, and the tallest line that lets its ten rows (five above the divider, five
// of legend, each the line height plus 2, with 2 more at the divider) fit it.
constexpr int kBlockHeight = 165;
constexpr int kTallestBlockLine = (kBlockHeight - 22) / 10;

// h: line height of the selected font; w: its widest character.
void Measure(const TDC& dc, int& h, int& w) {
    const TEXTMETRIC tm = dc.GetTextMetrics();
    h = tm.tmHeight > 0 ? tm.tmHeight + tm.tmExternalLeading : 10;
    w = tm.tmMaxCharWidth > 0 ? tm.tmMaxCharWidth : 5;
}

// A font whose line is taller than the block's rows allow is replaced, in the same face, by a smaller one
// whose rows fit; h and w are then its measures.
void FitFontToBlock(TDC& dc, int& h, int& w) {
    if (h <= kTallestBlockLine)
        return;
    TFont font = dc.SelectFont(TFont{});
    dc.SelectFont(font);
    const int sign = font.height < 0 ? -1 : 1;
    const int height = std::abs(font.height == 0 ? 12 : font.height);
    for (int size = std::clamp(height * kTallestBlockLine / h, 1, height); size >= 1; --size) {
        font.height = sign * size;
        dc.SelectFont(font);
        Measure(dc, h, w);
        if (h <= kTallestBlockLine)
            return;
    }
}

// The smallest character height a line of the block is written in, in the print-out's logical units (six
// points where they are the screen's pixels).
constexpr int kSmallestBlockCharacter = 8;

// The font selected in the device context.
TFont SelectedFont(TDC& dc) {
    TFont font = dc.SelectFont(TFont{});
    dc.SelectFont(font);
    return font;
}

// The text shortened in its middle with an ellipsis until it is at most room wide.
std::string ElidedInTheMiddle(const TDC& dc, const std::string& text, int room) {
    const std::string dots = "...";
    std::size_t keep = text.size();
    while (keep > 0) {
        --keep;
        const std::size_t head = (keep + 1) / 2, tail = keep / 2;
        const std::string shortened = text.substr(0, head) + dots + text.substr(text.size() - tail);
        if (dc.GetTextExtent(shortened).x <= room)
            return shortened;
    }
    return dots;
}

// Writes a line of the block in the room it has: in a smaller size of the selected face when it is too
// wide, down to the floor, and beyond that shortened in its middle; a smaller text keeps the row's
// baseline, and the block's font is selected again afterwards.
void TextInRoom(TDC& dc, int x, int y, const std::string& text, int room) {
    if (text.empty() || dc.GetTextExtent(text).x <= room) {
        dc.TextOut(x, y, text);
        return;
    }
    const TFont block = SelectedFont(dc);
    const int ascent = dc.GetTextMetrics().tmAscent;
    const int sign = block.height < 0 ? -1 : 1;
    const int height = std::abs(block.height == 0 ? 12 : block.height);
    TFont font = block;
    std::string shown = text;
    for (int size = height - 1; size >= std::min(height, kSmallestBlockCharacter); --size) {
        font.height = sign * size;
        dc.SelectFont(font);
        if (dc.GetTextExtent(text).x <= room || size <= kSmallestBlockCharacter)
            break;
    }
    if (dc.GetTextExtent(text).x > room)
        shown = ElidedInTheMiddle(dc, text, room);
    dc.TextOut(x, y + std::max(0, ascent - dc.GetTextMetrics().tmAscent), shown);
    dc.SelectFont(block);
}

double Display(double feet, int16 unitSystem) {
    return unitSystem != 0 ? Float32MetersFeet().ToMetric(feet) : feet;
}

} // namespace

void SetSheetDateToToday(FSheetView& view) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    view.day = local.tm_mday;
    view.month = local.tm_mon + 1;
    view.year = local.tm_year + 1900;
}

void DrawSheetTitleBlock(const FSheetView& view, TDC& dc, const TRect& rect, const FPoint& first,
                         const FPoint& second, const FPreferences& preferences, FPageLocator& sheet) {
    int h = 0, w = 0;
    Measure(dc, h, w);
    const TPen oldPen = dc.SelectPen(kThinPen);
    const TBrush oldBrush = dc.SelectBrush(kWhiteBrush);
    const int16 units = view.unitSystem;
    const bool rulers = !view.perspective && !view.rotated;
    const int left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    int L = left, B = bottom;
    if (rulers) {
        if (sheet.leftColumn)
            L = left + 60;
        if (sheet.bottomRow)
            B = bottom - 60;
    }
    const int X0 = right - 520, Y0 = B - 20, T = Y0 - kBlockHeight, Xm = X0 + 250;
    sheet.ComputeScaleBarStep(first, second, units);
    const double worldWide = double(second.x.value) - first.x.value;
    const double worldHigh = double(second.y.value) - first.y.value;
    const double px = worldWide != 0 ? (right - left) * sheet.stepX / worldWide : 0.0;
    const double py = worldHigh != 0 ? (bottom - top) * sheet.stepY / worldHigh : 0.0;
    const bool lastOfGrid = sheet.singlePage || sheet.pageNumber == sheet.pageCount;

    if (rulers) {
        if (sheet.bottomRow)
            dc.FillRect({left, B, right, bottom}, kWhiteBrush);
        if (sheet.leftColumn)
            dc.FillRect({left, top, L, bottom}, kWhiteBrush);
        // A ruler needs a step that moves the ticks on, or it would never end.
        if (sheet.bottomRow && px > 0 && sheet.stepX > 0) {
            const double V = std::trunc((first.x.value + sheet.stepX) / sheet.stepX) * sheet.stepX;
            const int x0 = int(std::trunc(left + (V - first.x.value) / worldWide * (right - left)));
            int i = 0;
            for (int x = x0; x < right; x = int(std::trunc(x0 + ++i * px))) {
                if (x < L)
                    continue;
                const std::string value = Format("%.0f", Display(V + i * sheet.stepX, units));
                // Centred on its tick by its own width: w is the font's widest character, far wider
                // than a digit of a proportional font.
                dc.TextOut(x - dc.GetTextExtent(value).x / 2, B + h + 10, value);
                Line(dc, x, B + 10, x, B - 10);
            }
            dc.SelectPen(kThickPen);
            Line(dc, L, B, lastOfGrid ? int(std::trunc(x0 + i * px - px)) : right, B);
            dc.SelectPen(kThinPen);
        }
        if (sheet.leftColumn && py > 0 && sheet.stepY > 0) {
            const double V = std::trunc((first.y.value + sheet.stepY) / sheet.stepY) * sheet.stepY;
            const int y0 = int(std::trunc(bottom - (V - first.y.value) / worldHigh * (bottom - top)));
            int i = 0;
            for (int y = y0; y > top; y = int(std::trunc(y0 - ++i * py))) {
                if (y > B)
                    continue;
                const std::string value = Format("%.0f", Display(V + i * sheet.stepY, units));
                dc.TextOut(L - int(value.size()) * w / 2 - 4, y, value);
                Line(dc, L + 10, y, L - 10, y);
            }
            const bool topOfGrid = sheet.singlePage || sheet.pageNumber == 1;
            dc.SelectPen(kThickPen);
            Line(dc, L, B, L, topOfGrid ? int(std::trunc(y0 - i * py + py)) : top);
            dc.SelectPen(kThinPen);
        }
    }

    if (!sheet.lastPage) {
        dc.Rectangle(right - 102, bottom - h - 5, right - 2, bottom - 2);
        TextInRoom(dc, right - 98, bottom - h - 3,
                   Format("Sheet %d of %d", sheet.pageNumber, sheet.pageCount), right - 2 - 2 - (right - 98));
        dc.SelectPen(oldPen);
        dc.SelectBrush(oldBrush);
        return;
    }

    // The block is written in a font whose rows fit it, and nothing it holds is drawn outside it.
    const int saved = dc.SaveDC();
    FitFontToBlock(dc, h, w);
    const int D = T + 5 * (h + 2) + 2;

    // The block's frame and dividers.
    dc.FillRect({X0, T, X0 + 500, Y0}, kWhiteBrush);
    dc.SelectPen(kThickPen);
    const TPoint frame[5] = {{X0, T}, {X0 + 500, T}, {X0 + 500, Y0}, {X0, Y0}, {X0, T}};
    dc.Polyline(frame, 5);
    Line(dc, Xm, T, Xm, D);
    Line(dc, X0, D, X0 + 500, D);
    dc.SelectPen(kThinPen);
    dc.IntersectClipRect({X0, T, X0 + 500, Y0});

    const auto row = [&](int r) { return T + 2 + r * (h + 2); };
    const int lx = X0 + 4, rx = Xm + 4;
    // Each line has the room up to the next line or the frame, less the 4 units it starts after one.
    const int leftRoom = Xm - 4 - lx, rightRoom = X0 + 500 - 4 - rx;
    TextInRoom(dc, lx, row(0), preferences.runTitle.str(), leftRoom);
    TextInRoom(dc, rx, row(0), Format("Sheet %d of %d", sheet.pageNumber, sheet.pageCount),
               X0 + 375 - 4 - rx);
    const int month = view.month >= 1 && view.month <= 12 ? view.month : 0;
    TextInRoom(dc, X0 + 379, row(0), Format("%d %s %d", view.day, kMonths[month], view.year),
               X0 + 500 - 4 - (X0 + 379));
    TextInRoom(dc, rx, row(1), preferences.organization.str(), rightRoom);
    TextInRoom(dc, lx, row(2),
               view.rotated && !view.perspective ? Format("%s (rotated)", view.viewName.c_str())
                                                 : view.viewName,
               leftRoom);
    TextInRoom(dc, rx, row(2), Format("Project/Contract No. %s", preferences.projectContract.c_str()),
               rightRoom);
    TextInRoom(dc, lx, row(3), Format("Run name: %s", view.runName.c_str()), leftRoom);
    TextInRoom(dc, rx, row(3), Format("QAR %s", kSheetProgramVersion), rightRoom);
    TextInRoom(dc, rx, row(4), Format("Analysis By: %s", preferences.analysisBy.c_str()), rightRoom);
    Line(dc, X0 + 375, T, X0 + 375, T + h + 2);
    for (int y : {T + h + 2, T + 3 * h + 6, T + 4 * h + 8})
        Line(dc, Xm, y, X0 + 500, y);

    // The scale line. A scale that cannot be printed to is shown as a scale bar, as the sheet was fitted.
    const bool fitted = preferences.fitToPage || !(preferences.printScale.value > 0);
    if (view.perspective) {
        TextInRoom(dc, lx, row(4), "Scale: <DNA - due to perspective>", leftRoom);
    } else if (fitted) {
        dc.TextOut(lx, row(4), "Scale: ");
        const int x1 = lx + (7 / 2) * w;
        const int x2 = int(std::trunc(x1 + px));
        const int y = row(4) + h / 2;
        Line(dc, x1, y + 5, x1, y - 5);
        Line(dc, x2, y + 5, x2, y - 5);
        Line(dc, x1, y, x2, y);
        TextInRoom(dc, x2 + 8, row(4),
                   Format(units != 0 ? " %.0f meters" : " %.0f feet", Display(sheet.stepX, units)),
                   Xm - 4 - (x2 + 8));
    } else {
        TextInRoom(
            dc, lx, row(4),
            Format(units != 0 ? "Approx. Scale:  1 cm = %0.2f meters" : "Approx. Scale: 1 inch = %0.2f feet",
                   preferences.printScale.GetInUnits(units)),
            leftRoom);
    }

    // The legend below the divider.
    Symbols symbol(dc, h);
    const auto legendRow = [&](int k) { return D + 2 + k * (h + 2); };
    switch (view.legend) {
    case FSheetLegend::ParallelBarrier: {
        const int sx = X0 + 204;
        TextInRoom(dc, lx, legendRow(1), "Roadway: ", sx - 4 - lx);
        symbol.Circles(sx, legendRow(1));
        TextInRoom(dc, lx, legendRow(2), "Analysis Location: ", sx - 4 - lx);
        symbol.Square(sx, legendRow(2));
        TextInRoom(dc, lx, legendRow(3), "Cross Section: ", sx - 4 - lx);
        symbol.Solid(sx, legendRow(3), 70);
        TextInRoom(dc, lx, legendRow(4), "Absorptive Cross Section: ", sx - 4 - lx);
        symbol.Dashed(sx, legendRow(4));
        break;
    }
    case FSheetLegend::SkewSection: {
        int sx = X0 + 104;
        int y = legendRow(1);
        TextInRoom(dc, lx, y, "Roadway: ", sx - 4 - lx);
        symbol.Circles(sx - h / 4, y);
        Line(dc, sx - h, y + h, sx + h, y + h);
        Line(dc, sx - h, y + h, sx - h, y + h / 2);
        Line(dc, sx + h, y + h, sx + h, y + h / 2);
        y = legendRow(2);
        TextInRoom(dc, lx, y, "Receiver: ", sx - 4 - lx);
        Line(dc, sx, y + h / 4, sx + h / 2, y + h / 4);
        Line(dc, sx + h / 4, y + h / 4, sx + h / 4, y + (3 * h) / 4);
        y = legendRow(3);
        TextInRoom(dc, lx, y, "Wall Barrier: ", sx - 4 - lx);
        Line(dc, sx, y + h / 4, sx + h, y + h / 4);
        Line(dc, sx + h / 2, y + h / 4, sx + h / 2, y + (3 * h) / 4);
        Line(dc, sx + h / 4, y, sx + (3 * h) / 4 + 1, y);
        Line(dc, sx + h / 4, y + h / 2, sx + (3 * h) / 4 + 1, y + h / 2);
        y = legendRow(4);
        TextInRoom(dc, lx, y, "Berm Barrier: ", sx - 4 - lx);
        const TPoint berm[4] = {{sx, y + h}, {sx + h, y}, {sx + (3 * h) / 2, y}, {sx + (5 * h) / 2, y + h}};
        dc.Polyline(berm, 4);
        // The right column's rows stand 2 units higher than the left's.
        sx = Xm + 104;
        const auto rightRow = [&](int k) { return D + k * (h + 2); };
        TextInRoom(dc, rx, rightRow(1), "Building Row: ", sx - 4 - rx);
        symbol.Dashed(sx, rightRow(1));
        y = rightRow(2);
        TextInRoom(dc, rx, y, "Terrain Line: ", sx - 4 - rx);
        symbol.Solid(sx, y, 35);
        Line(dc, sx + 17, y + h / 4, sx + 17, y + (3 * h) / 4);
        TextInRoom(dc, rx, rightRow(3), "Ground Zone: ", sx - 4 - rx);
        TextInRoom(dc, sx, rightRow(3), "top to bottom line", X0 + 500 - 4 - sx);
        TextInRoom(dc, rx, rightRow(4), "Tree Zone: ", sx - 4 - rx);
        symbol.Dashed(sx, rightRow(4));
        break;
    }
    case FSheetLegend::Views: {
        const int sx = X0 + 104, sr = Xm + 104;
        TextInRoom(dc, lx, legendRow(0), "Roadway: ", sx - 4 - lx);
        symbol.Arrow(sx, legendRow(0));
        TextInRoom(dc, lx, legendRow(1), "Receiver: ", sx - 4 - lx);
        symbol.Square(sx, legendRow(1));
        TextInRoom(dc, lx, legendRow(2), "Barrier: ", sx - 4 - lx);
        symbol.Arrow(sx, legendRow(2));
        Line(dc, sx, legendRow(2), sx, legendRow(2) + h);
        TextInRoom(dc, lx, legendRow(3), "Building Row: ", sx - 4 - lx);
        symbol.Dashed(sx, legendRow(3));
        TextInRoom(dc, lx, legendRow(4), "Terrain Line: ", sx - 4 - lx);
        symbol.Solid(sx, legendRow(4), 70);
        TextInRoom(dc, rx, legendRow(0), "Ground Zone: ", sr - 4 - rx);
        TextInRoom(dc, sr, legendRow(0), "polygon", X0 + 500 - 4 - sr);
        TextInRoom(dc, rx, legendRow(1), "Tree Zone: ", sr - 4 - rx);
        TextInRoom(dc, sr, legendRow(1), "dashed polygon", X0 + 500 - 4 - sr);
        TextInRoom(dc, rx, legendRow(2), "Contour Zone: ", sr - 4 - rx);
        TextInRoom(dc, sr, legendRow(2), "polygon", X0 + 500 - 4 - sr);
        TextInRoom(dc, rx, legendRow(3), "Parallel Barrier: ", sr - 4 - rx);
        Line(dc, sr, legendRow(3) + h / 4, sr + 70, legendRow(3) + h / 4);
        Line(dc, sr, legendRow(3) + (3 * h) / 4, sr + 70, legendRow(3) + (3 * h) / 4);
        TextInRoom(dc, rx, legendRow(4), "Skew Section: ", sr - 4 - rx);
        symbol.Dashed(sr, legendRow(4));
        symbol.ArrowHead(sr, legendRow(4));
        break;
    }
    }
    dc.RestoreDC(saved);
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
}
