#include "platform/sheet/TSheetPrintout.h"

#include "platform/gdi/TPainterDC.h"
#include "platform/sheet/TSheetModel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCellPoints = 9.0;
// Below this the text is no longer readable: wider tables are cut at the right edge instead.
constexpr double kSmallestPoints = 4.0;

// Draws a header or footer: /l, /c and /r start the parts, /p is the page number.
void DrawBand(QPainter& p, const QRect& rect, const std::string& spec, int page) {
    std::string parts[3];
    int part = 0;
    for (std::size_t i = 0; i < spec.size(); ++i) {
        if (spec[i] == '/' && i + 1 < spec.size()) {
            const char k = spec[i + 1];
            if (k == 'l' || k == 'c' || k == 'r') {
                part = k == 'l' ? 0 : k == 'c' ? 1 : 2;
                ++i;
                continue;
            }
            if (k == 'p') {
                parts[part] += std::to_string(page);
                ++i;
                continue;
            }
        }
        parts[part] += spec[i];
    }
    p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(parts[0]));
    p.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter, QString::fromStdString(parts[1]));
    p.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(parts[2]));
}

} // namespace

TSheetPrintout::TSheetPrintout(TSpreadSheet& s, const TSheetPrintSpec& sp, QPrinter& pr)
    : TPrintout(sp.jobName), sheet(s), spec(sp), printer(pr) {
    TSheetModel& model = sheet.Model();
    c2 = model.Cols();
    r2 = model.Rows();
    if (spec.blockOnly) {
        c1 = std::max(1, spec.col1);
        r1 = std::max(1, spec.row1);
        c2 = spec.col2 < 0 ? model.Cols() : std::min(spec.col2, model.Cols());
        r2 = spec.row2 < 0 ? model.Rows() : std::min(spec.row2, model.Rows());
    }
    if (c1 <= c2 && r1 <= r2 && sheet.IsVirtualMode())
        sheet.HoldRows(r1, r2);
    Layout();
}

TSheetPrintout::~TSheetPrintout() {
    if (sheet.IsVirtualMode() && c1 <= c2 && r1 <= r2)
        sheet.RefreshVirtual();
}

void TSheetPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) {
    minPage = 1;
    maxPage = std::max(1, PageCount());
    selFrom = 0;
    selTo = 0;
}

void TSheetPrintout::Layout() {
    pages.clear();
    x.assign(1, 0);
    if (c1 > c2 || r1 > r2)
        return;
    // The margins are measured from the paper's edge; the painter starts at the printable area.
    const int dpi = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect paper = layout.fullRectPixels(dpi);
    const QRect paint = printer.fullPage() ? paper : layout.paintRectPixels(dpi);
    const int margin = static_cast<int>(std::lround(spec.marginInches * dpi));
    const QRect inside = paper.adjusted(margin, margin, -margin, -margin).intersected(paint);
    area = inside.translated(-paint.topLeft());
    if (area.width() < 1 || area.height() < 1)
        return;

    bandFont = sheet.font();
    bandFont.setPointSizeF(kCellPoints);
    const QFontMetrics band(bandFont, &printer);
    bandLine = band.height() + band.height() / 3;

    // Column widths are in characters of the cell font, with one character between columns; the whole
    // is shrunk to the width inside the margins.
    const int charWidth = std::max(1, band.averageCharWidth());
    std::vector<double> natural{0.0};
    for (int c = c1; c <= c2; ++c) {
        const double w = sheet.GetColumnWidth(c);
        natural.push_back(natural.back() + (w <= 0 ? 0.0 : (w + 1.0) * charWidth));
    }
    const double fit = natural.back() > area.width() ? area.width() / natural.back() : 1.0;
    cellFont = bandFont;
    cellFont.setPointSizeF(std::max(kSmallestPoints, std::floor(kCellPoints * fit * 10.0) / 10.0));
    const QFontMetrics cells(cellFont, &printer);
    line = cells.height() + cells.height() / 3;
    const double scale = std::min(fit, cellFont.pointSizeF() / kCellPoints);
    x.clear();
    for (double at : natural)
        x.push_back(area.left() + static_cast<int>(std::lround(at * scale)));

    const int top = area.top() + bandLine * 2;
    const int bottom = area.bottom() + 1 - bandLine * 2;
    const int perPage = std::max(1, (bottom - top) / line);
    int r = r1;
    while (r <= r2) {
        const int first = r;
        int placed = 0;
        for (; r <= r2 && placed < perPage; ++r)
            if (!sheet.isRowHidden(r - 1))
                ++placed;
        if (placed > 0 || pages.empty())
            pages.emplace_back(first, r - 1);
    }
}

void TSheetPrintout::PrintPage(TDC& dc, int page, const TRect&) {
    if (auto* painterDC = dynamic_cast<TPainterDC*>(&dc))
        DrawPage(painterDC->Painter(), page);
}

void TSheetPrintout::DrawPage(QPainter& p, int page) const {
    if (!(page >= 1 && page <= PageCount()))
        return;
    p.save();
    p.setPen(Qt::black);
    p.setFont(bandFont);
    DrawBand(p, QRect(area.left(), area.top(), area.width(), bandLine), spec.header, page);
    DrawBand(p, QRect(area.left(), area.bottom() + 1 - bandLine, area.width(), bandLine), spec.footer, page);
    const TSheetModel& model = sheet.Model();
    const int pad = std::max(1, line / 8);
    int y = area.top() + bandLine * 2;
    const auto [first, last] = pages[static_cast<std::size_t>(page - 1)];
    for (int r = first; r <= last; ++r) {
        if (sheet.isRowHidden(r - 1))
            continue;
        for (int c = c1; c <= c2; ++c) {
            const std::size_t k = static_cast<std::size_t>(c - c1);
            if (x[k + 1] == x[k])
                continue;
            const TSheetCell* cell = model.Find(c, r);
            const QRect b(x[k], y, x[k + 1] - x[k], line);
            if (cell && !cell->text.empty()) {
                QFont f = cellFont;
                f.setBold(cell->bold);
                p.setFont(f);
                const int a = cell->align;
                // Left-aligned text runs on over the empty cells to its right, as on the screen.
                int right = b.right();
                if (a == 0)
                    for (int n = c + 1; n <= c2; ++n) {
                        const TSheetCell* next = model.Find(n, r);
                        if (next && !next->text.empty())
                            break;
                        right = x[static_cast<std::size_t>(n - c1) + 1] - 1;
                    }
                const Qt::Alignment h = a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
                p.drawText(QRect(b.left() + pad, y, right - b.left() + 1 - 2 * pad, line),
                           h | Qt::AlignVCenter, QString::fromStdString(cell->text));
            }
            if (cell && cell->border) {
                if (cell->border & 1)
                    p.drawLine(b.topLeft(), b.bottomLeft());
                if (cell->border & 2)
                    p.drawLine(b.topRight(), b.bottomRight());
                if (cell->border & 4)
                    p.drawLine(b.topLeft(), b.topRight());
                if (cell->border & 8)
                    p.drawLine(b.bottomLeft(), b.bottomRight());
            }
        }
        y += line;
    }
    p.restore();
}
