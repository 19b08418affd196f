#include "platform/sheet/TSheetPrintout.h"

#include "platform/gdi/TPainterDC.h"
#include "platform/sheet/TSheetModel.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Texts are measured once at this size; at other sizes their widths scale with the size.
constexpr double kReferencePoints = 9.0;
// Scaled widths are taken a little wide, so that a text measured at the reference size still fits at
// the size it is printed at.
constexpr double kWidthSlack = 1.01;
constexpr double kPointStep = 0.1;

QString RightTrimmed(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace())
        --n;
    return s.left(n);
}

QString LeftTrimmed(const QString& s) {
    qsizetype n = 0;
    while (n < s.size() && s[n].isSpace())
        ++n;
    return s.mid(n);
}

// The line height of a font and the room left on each side of a text in its cell.
int LineOf(const QFontMetricsF& m) {
    return std::max(1, static_cast<int>(std::lround(m.height() * 4.0 / 3.0)));
}
int PadOf(int line) {
    return std::max(1, line / 8);
}

// The texts of a header or footer: /l, /c and /r start the parts, /p is the page number, // is a slash.
void SplitBand(const std::string& spec, int page, QString parts[3]) {
    std::string text[3];
    int part = 0;
    for (std::size_t i = 0; i < spec.size(); ++i) {
        if (spec[i] == '/' && i + 1 < spec.size()) {
            const char k = spec[i + 1];
            if (k == '/') {
                text[part] += '/';
                ++i;
                continue;
            }
            if (k == 'l' || k == 'c' || k == 'r') {
                part = k == 'l' ? 0 : k == 'c' ? 1 : 2;
                ++i;
                continue;
            }
            if (k == 'p') {
                text[part] += std::to_string(page);
                ++i;
                continue;
            }
        }
        text[part] += spec[i];
    }
    for (int i = 0; i < 3; ++i)
        parts[i] = QString::fromStdString(text[i]);
}

// A field of the header or footer in the room it has: in a smaller size when it is too wide, down to the
// floor, and then shortened in its middle with an ellipsis (a long path keeps its start and its end).
struct FittedField {
    QFont font;
    QString text;
    double width = 0;
};

FittedField FitField(const QString& text, const QFont& font, double room, QPaintDevice* device) {
    FittedField f{font, text, QFontMetricsF(font, device).horizontalAdvance(text)};
    if (text.isEmpty() || f.width <= room)
        return f;
    const double size = font.pointSizeF();
    double points =
        std::max(TSheetPrintout::kSmallestPoints, std::floor(size * room / f.width * 10.0) / 10.0);
    for (;; points -= kPointStep) {
        points = std::max(points, TSheetPrintout::kSmallestPoints);
        f.font.setPointSizeF(points);
        f.width = QFontMetricsF(f.font, device).horizontalAdvance(text);
        if (f.width <= room || points <= TSheetPrintout::kSmallestPoints)
            break;
    }
    if (f.width > room) {
        const QFontMetricsF m(f.font, device);
        f.text = m.elidedText(text, Qt::ElideMiddle, std::max(0.0, room));
        f.width = m.horizontalAdvance(f.text);
    }
    return f;
}

// Draws a header or footer: the centre part centred, the left and right parts each in the room beside it,
// all on one baseline.
void DrawBand(QPainter& p, const QRect& rect, const std::string& spec, int page, const QFont& font) {
    QString parts[3];
    SplitBand(spec, page, parts);
    QPaintDevice* device = p.device();
    const QFontMetricsF metrics(font, device);
    const double gap = 2.0 * metrics.averageCharWidth();
    const double w = rect.width();
    const double centre = parts[1].isEmpty() ? 0.0 : metrics.horizontalAdvance(parts[1]);
    double leftRoom = 0, rightRoom = 0;
    if (!parts[1].isEmpty()) {
        leftRoom = rightRoom = std::max(0.0, (w - centre) / 2.0 - gap);
    } else {
        const double half = std::max(0.0, (w - gap) / 2.0);
        const double left = metrics.horizontalAdvance(parts[0]);
        const double right = metrics.horizontalAdvance(parts[2]);
        if (left + right + gap <= w || parts[0].isEmpty() || parts[2].isEmpty()) {
            leftRoom = parts[2].isEmpty() ? w : w - gap - right;
            rightRoom = parts[0].isEmpty() ? w : w - gap - left;
        } else if (right <= half) {
            leftRoom = w - gap - right;
            rightRoom = right;
        } else if (left <= half) {
            leftRoom = left;
            rightRoom = w - gap - left;
        } else {
            leftRoom = rightRoom = half;
        }
    }
    const double baseline = rect.top() + (rect.height() - metrics.height()) / 2.0 + metrics.ascent();
    const FittedField fields[3] = {FitField(parts[0], font, leftRoom, device),
                                   FitField(parts[1], font, std::max(0.0, w), device),
                                   FitField(parts[2], font, rightRoom, device)};
    const double x[3] = {double(rect.left()), rect.left() + (w - fields[1].width) / 2.0,
                         rect.left() + w - fields[2].width};
    for (int i = 0; i < 3; ++i) {
        if (fields[i].text.isEmpty())
            continue;
        p.setFont(fields[i].font);
        p.drawText(QPointF(x[i], baseline), fields[i].text);
    }
}

// The lines of a text broken at its blanks so that each is at most room wide (a word wider than that has
// a line of its own); widths at the reference size times scale.
QStringList Wrap(const QString& lead, const QStringList& words, const std::vector<double>& widths,
                 double space, double leadWidth, double scale, double room, double* widest) {
    QStringList lines;
    QString line;
    double at = 0;
    *widest = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const double w = widths[i] * scale;
        if (line.isEmpty()) {
            line = (lines.isEmpty() ? lead : QString()) + words[qsizetype(i)];
            at = (lines.isEmpty() ? leadWidth * scale : 0.0) + w;
        } else if (at + space * scale + w <= room) {
            line += ' ' + words[qsizetype(i)];
            at += space * scale + w;
        } else {
            lines << line;
            *widest = std::max(*widest, at);
            line = words[qsizetype(i)];
            at = w;
        }
    }
    if (!line.isEmpty()) {
        lines << line;
        *widest = std::max(*widest, at);
    }
    return lines;
}

// The widest line Wrap would make, without making the lines.
double WrappedWidth(const std::vector<double>& widths, double space, double leadWidth, double scale,
                    double room) {
    double widest = 0, at = -1;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const double w = widths[i] * scale;
        if (at < 0) {
            at = (i == 0 ? leadWidth * scale : 0.0) + w;
        } else if (at + space * scale + w <= room) {
            at += space * scale + w;
        } else {
            widest = std::max(widest, at);
            at = w;
        }
    }
    return std::max(widest, at);
}

} // namespace

std::string SheetPrintText(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '/')
            out += '/';
    }
    return out;
}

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
    if (c1 <= c2 && r1 <= r2 && sheet.IsVirtualMode()) {
        // The column headings are read as well when they are printed above a block further down.
        const int from = spec.titleRow1 >= 1 && spec.titleRow1 < r1 ? spec.titleRow1 : r1;
        sheet.HoldRows(from, r2);
    }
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

void TSheetPrintout::Collect() {
    columns.clear();
    designed.clear();
    printedRows.clear();
    heightShare.clear();
    textless.clear();
    titleRows.clear();
    texts.clear();
    titleCount = 0;
    for (int c = c1; c <= c2; ++c) {
        const double w = sheet.GetColumnWidth(c);
        if (w > 0 && !sheet.isColumnHidden(c - 1)) {
            columns.push_back(c);
            // A width beyond any page is held to one the sheet itself would show.
            designed.push_back(std::min(w, 4000.0));
        }
    }
    // The rows: the column headings first when the range does not start with them, then the range.
    const bool titles = spec.titleRow1 >= 1 && spec.titleRow2 >= spec.titleRow1;
    const bool titlesApart = titles && r1 > spec.titleRow1;
    if (titlesApart)
        for (int r = spec.titleRow1; r <= spec.titleRow2; ++r)
            if (!sheet.IsRowHidden(r))
                printedRows.push_back(r);
    titleCount = static_cast<int>(printedRows.size());
    for (int r = r1; r <= r2; ++r)
        if (!sheet.IsRowHidden(r) && !(titlesApart && r <= spec.titleRow2))
            printedRows.push_back(r);
    for (int i = 0; i < static_cast<int>(printedRows.size()); ++i)
        if (titles && printedRows[std::size_t(i)] >= spec.titleRow1 &&
            printedRows[std::size_t(i)] <= spec.titleRow2)
            titleRows.push_back(i);

    QFont regular = sheet.font();
    regular.setPointSizeF(kReferencePoints);
    QFont bold = regular;
    bold.setBold(true);
    const QFontMetricsF plain(regular, &printer), heavy(bold, &printer);
    referenceChar = std::max(1.0, plain.averageCharWidth());
    const TSheetModel& model = sheet.Model();
    const int ordinary = std::max(1, sheet.verticalHeader()->defaultSectionSize());
    const int n = static_cast<int>(columns.size());
    for (int i = 0; i < static_cast<int>(printedRows.size()); ++i) {
        const int r = printedRows[std::size_t(i)];
        heightShare.push_back(double(sheet.rowHeight(r - 1)) / ordinary);
        bool any = false;
        const auto empty = [&](int k) {
            const TSheetCell* cell = model.Find(columns[std::size_t(k)], r);
            return !cell || cell->text.empty();
        };
        for (int k = 0; k < n; ++k) {
            if (empty(k))
                continue;
            any = true;
            const TSheetCell& cell = *model.Find(columns[std::size_t(k)], r);
            const QString raw = QString::fromStdString(cell.text);
            // The blanks that carry no ink are not measured: a left-aligned text keeps its leading blanks
            // and a right-aligned one its trailing blanks, as the sheet shows them.
            const QString shown = cell.align == 1   ? LeftTrimmed(raw)
                                  : cell.align == 2 ? raw.trimmed()
                                                    : RightTrimmed(raw);
            if (shown.trimmed().isEmpty())
                continue; // a blank cell: nothing to print, but a text does not run on over it
            Text t;
            t.row = i;
            t.col = k;
            t.reach = k;
            if (cell.align == 0)
                while (t.reach + 1 < n && empty(t.reach + 1))
                    ++t.reach;
            t.align = cell.align;
            t.bold = cell.bold;
            t.shown = shown;
            const QFontMetricsF& m = cell.bold ? heavy : plain;
            t.width = m.horizontalAdvance(shown);
            if (cell.align == 0) {
                const QString rest = LeftTrimmed(shown);
                const QStringList words = rest.split(' ', Qt::SkipEmptyParts);
                if (words.size() > 1) {
                    t.words = words;
                    for (const QString& word : words)
                        t.wordWidths.push_back(m.horizontalAdvance(word));
                    t.space = m.horizontalAdvance(' ');
                }
            }
            texts.push_back(std::move(t));
        }
        textless.push_back(!any);
    }
}

std::vector<double> TSheetPrintout::Widths(int first, int last, double points, double keep, bool wrap,
                                           std::vector<Row>* rows) const {
    const double scale = points / kReferencePoints;
    QFont font = sheet.font();
    font.setPointSizeF(points);
    const int line = LineOf(QFontMetricsF(font, &printer));
    const double pad = PadOf(line);
    const int n = last - first + 1;
    std::vector<double> design(static_cast<std::size_t>(n)), w(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        design[std::size_t(k)] = (designed[std::size_t(first + k)] + 1.0) * referenceChar * scale;
        w[std::size_t(k)] = keep * design[std::size_t(k)];
    }
    const auto sum = [&](int from, int to) {
        double s = 0;
        for (int k = from; k <= to; ++k)
            s += w[std::size_t(k - first)];
        return s;
    };
    const auto leadWidth = [&](const Text& t) {
        return (t.width - std::accumulate(t.wordWidths.begin(), t.wordWidths.end(), 0.0) -
                t.space * double(t.wordWidths.size() - 1));
    };
    struct Need {
        int from, to;
        double width;
    };
    std::vector<Need> needs;
    for (const Text& t : texts) {
        if (t.col < first || t.col > last)
            continue;
        const int reach = std::min(t.reach, last);
        double ink = t.width * scale;
        if (wrap && !t.words.isEmpty()) {
            // Broken to the room its columns would have without it, but never narrower than its widest word.
            double room = 0;
            for (int k = t.col; k <= reach; ++k)
                room += keep * design[std::size_t(k - first)];
            room = std::max(0.0, room - 2 * pad);
            ink = WrappedWidth(t.wordWidths, t.space, leadWidth(t), scale, room / kWidthSlack);
        }
        needs.push_back({t.col, reach, ink * kWidthSlack + 2 * pad + 1});
    }
    // Texts of one column first, then those that run on over more, shortest first; what a text lacks is
    // shared out over its columns in proportion to their designed widths.
    std::stable_sort(needs.begin(), needs.end(),
                     [](const Need& a, const Need& b) { return a.to - a.from < b.to - b.from; });
    for (const Need& need : needs) {
        const double lack = need.width - sum(need.from, need.to);
        if (lack <= 0)
            continue;
        double share = 0;
        for (int k = need.from; k <= need.to; ++k)
            share += design[std::size_t(k - first)];
        for (int k = need.from; k <= need.to; ++k)
            w[std::size_t(k - first)] +=
                share > 0 ? lack * design[std::size_t(k - first)] / share : lack / (need.to - need.from + 1);
    }
    if (!rows)
        return w;

    // Each text placed in the widths found: broken to the room its columns now give it, and taking as
    // many of the empty cells after it as it needs.
    rows->assign(printedRows.size(), Row{});
    std::vector<int> lines(printedRows.size(), 1);
    for (std::size_t i = 0; i < printedRows.size(); ++i)
        (*rows)[i].sheetRow = printedRows[i];
    for (const Text& t : texts) {
        if (t.col < first || t.col > last)
            continue;
        const int reach = std::min(t.reach, last);
        Placed placed;
        placed.align = t.align;
        placed.bold = t.bold;
        double ink = t.width * scale;
        placed.lines = QStringList{t.shown};
        if (wrap && !t.words.isEmpty()) {
            const double room = std::max(0.0, sum(t.col, reach) - 2 * pad - 1) / kWidthSlack;
            if (ink > room) {
                const qsizetype lead = t.shown.size() - LeftTrimmed(t.shown).size();
                placed.lines =
                    Wrap(t.shown.left(lead), t.words, t.wordWidths, t.space, leadWidth(t), scale, room, &ink);
            }
        }
        const double need = ink * kWidthSlack + 2 * pad + 1;
        placed.from = t.col;
        placed.to = t.col;
        while (placed.to < reach && sum(t.col, placed.to) < need)
            ++placed.to;
        lines[std::size_t(t.row)] = std::max(lines[std::size_t(t.row)], int(placed.lines.size()));
        (*rows)[std::size_t(t.row)].texts.push_back(std::move(placed));
    }
    for (std::size_t i = 0; i < printedRows.size(); ++i) {
        // A row of lines only (a separator) keeps the sheet's thinner height; other rows are as tall as
        // their lines.
        const double share = std::clamp(heightShare[i], 0.0, 1.0);
        (*rows)[i].height =
            textless[i] ? std::max(1, static_cast<int>(std::lround(line * share))) : line * lines[i];
    }
    return w;
}

double TSheetPrintout::Total(int first, int last, double points, double keep, bool wrap) const {
    const std::vector<double> w = Widths(first, last, points, keep, wrap, nullptr);
    return std::accumulate(w.begin(), w.end(), 0.0);
}

bool TSheetPrintout::FitBand(Band& band, double largest) const {
    const double room = area.width();
    const int first = band.first, last = band.last;
    double points = largest;
    double keep = 1.0;
    bool wrap = false;
    bool fits = false;
    // The largest size at which the sheet's widths, raised to what the texts need, fit the page.
    const double natural = Total(first, last, points, 1.0, false);
    if (natural > room)
        points = std::max(kSmallestPoints, std::floor(points * room / natural * 10.0) / 10.0);
    for (;; points -= kPointStep) {
        points = std::max(points, kSmallestPoints);
        if (Total(first, last, points, 1.0, false) <= room) {
            fits = true;
            break;
        }
        if (points <= kSmallestPoints)
            break;
    }
    // At the floor: the columns give up their spare room, without and then with wrapping.
    for (const bool w : {false, true}) {
        if (fits)
            break;
        if (Total(first, last, points, 0.0, w) > room)
            continue;
        double lo = 0.0, hi = 1.0;
        for (int i = 0; i < 24; ++i) {
            const double mid = (lo + hi) / 2.0;
            (Total(first, last, points, mid, w) <= room ? lo : hi) = mid;
        }
        keep = lo;
        wrap = w;
        fits = true;
    }
    if (!fits) {
        keep = 0.0;
        wrap = true;
    }
    band.points = points;
    const std::vector<double> w = Widths(first, last, points, keep, wrap, &band.rows);
    band.x.assign(1, area.left());
    double at = area.left();
    for (double width : w) {
        at += width;
        band.x.push_back(static_cast<int>(std::floor(at)));
    }
    return fits;
}

void TSheetPrintout::Layout() {
    pages.clear();
    bands.clear();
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
    bandFont.setPointSizeF(kReferencePoints);
    const QFontMetricsF band(bandFont, &printer);
    bandLine = static_cast<int>(std::lround(band.height() + band.height() / 3.0));

    Collect();
    cellFont = sheet.font();
    cellFont.setPointSizeF(kReferencePoints);
    if (columns.empty())
        return;
    Band whole;
    whole.first = 0;
    whole.last = static_cast<int>(columns.size()) - 1;
    if (FitBand(whole, kReferencePoints) || whole.first == whole.last) {
        bands.push_back(std::move(whole));
    } else {
        // Too wide even at the floor: bands of columns, each as many as fit the page.
        const std::vector<double> w =
            Widths(0, static_cast<int>(columns.size()) - 1, kSmallestPoints, 0.0, true, nullptr);
        int from = 0;
        while (from < static_cast<int>(columns.size())) {
            int to = from;
            double at = w[std::size_t(from)];
            while (to + 1 < static_cast<int>(columns.size()) && at + w[std::size_t(to + 1)] <= area.width())
                at += w[std::size_t(++to)];
            // A band whose texts then need more than its columns had gives up its last column.
            for (;;) {
                Band b;
                b.first = from;
                b.last = to;
                if (FitBand(b, kReferencePoints) || to == from) {
                    bands.push_back(std::move(b));
                    break;
                }
                --to;
            }
            from = to + 1;
        }
        // All bands in the size the smallest of them needs, so that they read as one table.
        double smallest = kReferencePoints;
        for (const Band& b : bands)
            smallest = std::min(smallest, b.points);
        for (Band& b : bands)
            if (b.points > smallest)
                FitBand(b, smallest);
    }
    cellFont.setPointSizeF(bands.front().points);
    Paginate();
}

void TSheetPrintout::Paginate() {
    const int top = area.top() + bandLine * 2;
    const int bottom = area.bottom() + 1 - bandLine * 2;
    const int room = std::max(1, bottom - top);
    const int lastTitle = titleRows.empty() ? -1 : titleRows.back();
    const int n = static_cast<int>(printedRows.size());
    // The groups by printed rows: each row's group (-1 for none), and each group's first and last row and
    // how many of its first rows are its own headings.
    struct Span {
        int first = -1, last = -1, heads = 0;
        bool own = false; // headings of its own, whether printed or left out of the range
    };
    std::vector<Span> spans;
    std::vector<int> groupOf(std::size_t(n), -1);
    // The range's rows stand in sheet order after the titles printed apart.
    const auto rangeRows = printedRows.begin() + titleCount;
    for (const TSheetPrintSpec::Group& g : spec.groups) {
        Span span;
        span.own = g.headings > 0;
        for (int i = static_cast<int>(std::lower_bound(rangeRows, printedRows.end(), g.row1) -
                                      printedRows.begin());
             i < n && printedRows[std::size_t(i)] <= g.row2; ++i) {
            if (groupOf[std::size_t(i)] >= 0)
                break; // groups do not overlap: the first one given keeps its rows
            if (span.first < 0)
                span.first = i;
            span.last = i;
            if (printedRows[std::size_t(i)] < g.row1 + g.headings && span.heads == i - span.first)
                ++span.heads;
        }
        if (span.first < 0)
            continue;
        for (int i = span.first; i <= span.last; ++i)
            groupOf[std::size_t(i)] = static_cast<int>(spans.size());
        spans.push_back(span);
    }
    for (int b = 0; b < static_cast<int>(bands.size()); ++b) {
        const Band& band = bands[std::size_t(b)];
        const auto height = [&](int from, int to) {
            int h = 0;
            for (int k = from; k <= to; ++k)
                h += band.rows[std::size_t(k)].height;
            return h;
        };
        int titlesHeight = 0;
        for (int t : titleRows)
            titlesHeight += band.rows[std::size_t(t)].height;
        // Headings that would leave no room for a row are printed only where the range has them.
        const bool repeat = !titleRows.empty() && titlesHeight < room / 2;
        int i = titleCount;
        do {
            Page page;
            page.band = b;
            page.first = i;
            // The headings over a page are those of its first row: a group's own (none where the page
            // begins with them), else the column headings once the range is past them.
            const int g = groupOf[std::size_t(i)];
            if (g >= 0 && spans[std::size_t(g)].own) {
                const Span& span = spans[std::size_t(g)];
                if (span.heads > 0 && i >= span.first + span.heads &&
                    height(span.first, span.first + span.heads - 1) < room / 2)
                    for (int k = span.first; k < span.first + span.heads; ++k)
                        page.heads.push_back(k);
            } else if (repeat && i > lastTitle) {
                page.heads = titleRows;
            }
            int y = 0;
            for (int k : page.heads)
                y += band.rows[std::size_t(k)].height;
            bool placed = false;
            while (i < n) {
                const int h = band.rows[std::size_t(i)].height;
                if (placed && y + h > room)
                    break;
                // A group that begins here goes whole to the next page when it does not fit the rest of
                // this one but fits a page of its own.
                const int gi = groupOf[std::size_t(i)];
                if (placed && gi >= 0 && spans[std::size_t(gi)].first == i) {
                    const Span& span = spans[std::size_t(gi)];
                    const int whole = height(span.first, span.last);
                    const int over = span.own || !repeat ? 0 : titlesHeight;
                    if (y + whole > room && over + whole <= room)
                        break;
                }
                y += h;
                placed = true;
                ++i;
            }
            page.last = i - 1;
            pages.push_back(std::move(page));
        } while (i < n);
    }
}

void TSheetPrintout::PrintPage(TDC& dc, int page, const TRect&) {
    if (auto* painterDC = dynamic_cast<TPainterDC*>(&dc))
        DrawPage(painterDC->Painter(), page);
}

void TSheetPrintout::DrawRow(QPainter& p, const Band& band, const Row& row, int y) const {
    const TSheetModel& model = sheet.Model();
    const int n = band.last - band.first + 1;
    QFont font = cellFont;
    font.setPointSizeF(band.points);
    const QFontMetricsF metrics(font, p.device());
    const int line = LineOf(metrics);
    const int pad = PadOf(line);
    // Where a text runs on over the empty cells after it, the lines between those cells are not drawn.
    std::vector<bool> joined(std::size_t(n), false);
    for (const Placed& t : row.texts)
        for (int k = t.from; k < t.to; ++k)
            joined[std::size_t(k - band.first)] = true;
    const int* x = band.x.data();
    p.setPen(Qt::black);
    for (int k = 0; k < n; ++k) {
        const TSheetCell* cell = model.Find(columns[std::size_t(band.first + k)], row.sheetRow);
        if (!cell || !cell->border)
            continue;
        const QRect b(x[k], y, x[k + 1] - x[k], row.height);
        if ((cell->border & 1) && !(k > 0 && joined[std::size_t(k - 1)]))
            p.drawLine(b.topLeft(), b.bottomLeft());
        if ((cell->border & 2) && !joined[std::size_t(k)])
            p.drawLine(b.topRight(), b.bottomRight());
        if (cell->border & 4)
            p.drawLine(b.topLeft(), b.topRight());
        if (cell->border & 8)
            p.drawLine(b.bottomLeft(), b.bottomRight());
    }
    for (const Placed& t : row.texts) {
        QFont f = font;
        f.setBold(t.bold);
        p.setFont(f);
        const int left = x[t.from - band.first] + pad;
        const int right = x[t.to - band.first + 1] - pad;
        const Qt::Alignment h = t.align == 1   ? Qt::AlignRight
                                : t.align == 2 ? Qt::AlignHCenter
                                               : Qt::AlignLeft;
        for (qsizetype i = 0; i < t.lines.size(); ++i)
            p.drawText(QRect(left, y + int(i) * line, std::max(1, right - left), line),
                       h | Qt::AlignVCenter | Qt::TextDontClip, t.lines[i]);
    }
}

void TSheetPrintout::DrawPage(QPainter& p, int page) const {
    if (!(page >= 1 && page <= PageCount()))
        return;
    p.save();
    p.setPen(Qt::black);
    DrawBand(p, QRect(area.left(), area.top(), area.width(), bandLine), spec.header, page, bandFont);
    DrawBand(p, QRect(area.left(), area.bottom() + 1 - bandLine, area.width(), bandLine), spec.footer, page,
             bandFont);
    const Page& at = pages[std::size_t(page - 1)];
    const Band& band = bands[std::size_t(at.band)];
    int y = area.top() + bandLine * 2;
    for (int t : at.heads) {
        DrawRow(p, band, band.rows[std::size_t(t)], y);
        y += band.rows[std::size_t(t)].height;
    }
    for (int i = at.first; i <= at.last; ++i) {
        DrawRow(p, band, band.rows[std::size_t(i)], y);
        y += band.rows[std::size_t(i)].height;
    }
    p.restore();
}
