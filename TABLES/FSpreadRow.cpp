/*
 * Fills the rows of a table grid from text composed in a tab-separated stream. The base row
 * formats its cells, writes them to the stream and puts the result in the sheet as one block.
 * Heading rows take two steps: their text is read from the sheet as a template at construction,
 * WriteCells expands its percent tokens and works out spans and borders, and WriteToSheet later
 * applies what was kept. Note rows hold references to database objects that are loaded only while
 * their text or pointers are fetched. Columns and rows count from 1, except in the span calls,
 * which count from 0.
 */
#include "TABLES/FSpreadRow.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FObject.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "TABLES/FTableView.h"
#include "TABLES/tablestream.h"
#include "platform/base/MessageBox.h"
#include "platform/sheet/TSpreadSheet.h"

#include <QDate>

namespace {

constexpr const char* kRowsSource = "..\\TABLES\\ROWS";
// A cell of a heading and a note row are composed in buffers of this size (the terminator included).
constexpr std::size_t kCellBufferSize = 200;
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Appends to a cell buffer; what does not fit is cut.
void Append(std::string& cell, const std::string& text) {
    // Keeps one place for the terminator, so a cell holds at most 199 characters. With 195 already
    // there, a text of 10 loses its last 6; a full cell gives room 0 and stays as it is.
    const std::size_t room = kCellBufferSize - 1 - std::min(kCellBufferSize - 1, cell.size());
    cell.append(text, 0, std::min(room, text.size()));
}

std::string OrPlaceholder(const PtString& text, const char* placeholder) {
    return text.Length() ? text.str() : std::string(placeholder);
}

const char* LengthLabel(int16 units) {
    return units == 1 ? "m" : "ft";
}

// The text of a token that reads the run's preferences; a blank when they cannot be had (%r: nothing).
std::string PreferencesToken(char token, FTableView& table, int16 units) {
    // The cases leave by break rather than return, so that the preferences obtained here reach the
    // Release at the end.
    FVEPDocument* doc = table.GetVEPDocument();
    FPreferences* p = doc ? doc->GetPreferences() : nullptr;
    if (!p)
        return token == 'r' ? "" : " ";
    std::string out;
    switch (token) {
    case 'O':
        out = OrPlaceholder(p->organization, "<Organization?>");
        break;
    case 'A':
        out = OrPlaceholder(p->analysisBy, "<Analysis By?>");
        break;
    case 'p':
        out = OrPlaceholder(p->projectContract, "<Project Name?>");
        break;
    case 'r':
        out = OrPlaceholder(p->runTitle, "<Run Title?>");
        break;
    case 'c':
        // The type indexes the metric names, so a value outside 0 to 3 gets a fixed text instead.
        out = p->trafficEntryType >= 0 && p->trafficEntryType < 4 ? MetricName(p->trafficEntryType)
                                                                  : "<unknown>";
        break;
    case 'm':
        out = " " + std::to_string(p->temperature.GetInUnits(units)) + " " +
              p->temperature.GetUnitLabel(units) + ", " + std::to_string(p->relativeHumidity) + "% RH ";
        break;
    default:
        break;
    }
    p->Release();
    return out;
}

const char* UnitToken(char letter, int16 units) {
    // Unit system 1 selects the metric labels and every other value the US ones. An unknown letter
    // adds nothing to the cell.
    switch (letter) {
    case 'L':
        return LengthLabel(units);
    case 'S':
        return units == 1 ? "km/h" : "mph";
    case 'A':
        return units == 1 ? "sq m" : "sq ft";
    case 'V':
        return units == 1 ? "cu m" : "cu yd";
    default:
        return "";
    }
}

} // namespace

std::string TableDateText() {
    const QDate today = QDate::currentDate();
    // QDate counts months from 1 and the array from 0, so month 3 takes entry 2, March. The names
    // stay English whatever the system locale.
    return std::to_string(today.day()) + " " + kMonths[today.month() - 1] + " " +
           std::to_string(today.year());
}

void FSpreadRow::WriteToSheet(TSpreadSheet& sheet, int r, tablestream& s) {
    FormatCells(sheet, r);
    // Rewound before the cells are written, so that text left by an earlier row does not get into
    // this one, and again after the block is stored.
    s.Rewind();
    WriteCells(s);
    sheet.SetBlockText(1, r, -1, r, s.Str());
    s.Rewind();
}

// Reads the template out of row r, so the row must be constructed before anything else is written
// there. The borders start at 0 and are filled in by the constructors that delegate to this one.
FHeaderRow::FHeaderRow(TSpreadSheet& sheet, int r, FromDesign)
    : columns(sheet.GetMaxCols()), templateText(sheet.GetBlockText(1, r, -1, r)),
      borders(std::size_t(std::max(columns, 0)), 0) {}

FHeaderRow::FHeaderRow(TSpreadSheet& sheet, int r, bool withoutTop) : FHeaderRow(sheet, r, FromDesign{}) {
    // Bit 4 is the top line, 2 the right side and 1 the left. Three columns get 6, 6, 4, or 2, 2,
    // 0 without the top, because the last column has no right line.
    for (uint16_t& b : borders)
        b = withoutTop ? 2 : 6;
    if (!borders.empty()) {
        borders.front() &= uint16_t(~1u);
        borders.back() &= uint16_t(~2u);
    }
}

// Scans the template one character at a time and collects a cell until its tab or line end, where
// the cell is written out; the first line end finishes the row. With no template or table nothing
// is kept, and WriteToSheet then leaves the row alone.
void FHeaderRow::WriteCells(tablestream& s) {
    FTableView* table = s.Table();
    if (templateText.empty() || !table)
        return;
    s.Rewind();
    s.fill(' ');
    s.setf(std::ios::left, std::ios::adjustfield);
    const int16 units = s.UnitSystem();
    const int n = columns;
    int c = 1;
    bool hasToken = false;
    bool noSpanBorders = false;
    std::string cell;
    spans.clear();
    const std::size_t end = templateText.size();
    for (std::size_t i = 0; i < end; ++i) {
        const char ch = templateText[i];
        if (ch == '\t' || ch == '\r' || ch == '\n') {
            std::size_t width = 0;
            // Only a cell with a replaced token spreads over the empty cells to its right. In "%O,
            // tab, tab, tab, X" the token in column 1 is followed by two more tabs, so k is 2 and
            // it covers columns 2 and 3.
            if (hasToken && s.SupportsSpans()) {
                int k = 0;
                std::size_t j = i + 1;
                while (j < end && templateText[j] == '\t') {
                    ++k;
                    ++j;
                }
                // When nothing but empty cells follows up to the line end, the span runs to the
                // last column however many tabs the template holds: column 3 of 10 gives k = 7.
                if (ch != '\t' || j >= end || templateText[j] == '\r' || templateText[j] == '\n')
                    k = n - c;
                if (k > 0) {
                    double sum = 0;
                    for (int col = c; col < c + k; ++col)
                        sum += table->Sheet().GetColumnWidth(col);
                    width = std::size_t(3.0 * sum);
                    spans.emplace_back(c, k);
                    const auto clear = [&](int col) {
                        if (col >= 1 && col <= n)
                            borders[std::size_t(col - 1)] &= uint16_t(~3u);
                    };
                    const auto add = [&](int col, uint16_t bit) {
                        if (col >= 1 && col <= n)
                            borders[std::size_t(col - 1)] |= bit;
                    };
                    // Side lines inside the span are removed, then its outer edges drawn. With c =
                    // 2, k = 2 and 8 columns, columns 2 to 4 are cleared, 2 gets a left line, 4 a
                    // right one and 5 a left one. A span reaching the last column gets no right
                    // line.
                    for (int col = c; col <= c + k; ++col)
                        clear(col);
                    if (!noSpanBorders) {
                        add(c, 1);
                        if (c + k < n) {
                            add(c + k, 2);
                            add(c + k + 1, 1);
                        }
                    }
                }
            }
            if (width > cell.size())
                cell.append(width - cell.size(), ' ');
            s.PutText(cell);
            s.WriteChar(ch == '\n' ? '\r' : ch);
            hasToken = noSpanBorders = false;
            cell.clear();
            if (ch != '\t')
                break;
            ++c;
            continue;
        }
        if (ch != '%') {
            Append(cell, std::string(1, ch));
            continue;
        }
        if (i + 1 >= end)
            break;
        const char token = templateText[++i];
        // A percent sign, blank or unit label is part of ordinary text and does not make the cell
        // spread.
        if (token != '%' && token != 'x' && token != 'u')
            hasToken = true;
        switch (token) {
        case '%':
            Append(cell, "%");
            break;
        case 'x':
            Append(cell, " ");
            break;
        case 'O':
        case 'A':
        case 'p':
        case 'r':
        case 'm':
            Append(cell, PreferencesToken(token, *table, units));
            break;
        case 'c':
            // The cell may still spread, but its span is left without outer side lines.
            noSpanBorders = true;
            Append(cell, PreferencesToken(token, *table, units));
            break;
        case 'P':
            Append(cell, "PROJECT/CONTRACT:");
            break;
        case 'R':
            Append(cell, "RUN:");
            break;
        case 'B':
            Append(cell, "BARRIER DESIGN:");
            break;
        case 'L':
            Append(cell, "PARALLEL BARRIER DESIGN:");
            break;
        case 'M':
            Append(cell, "ATMOSPHERICS:");
            break;
        case 'V':
            Append(cell, "QAR 1.0b");
            break;
        case 'D':
            Append(cell, TableDateText());
            break;
        case 'T':
            Append(cell, table->GetHeadingPrefix() + " " + table->GetHeadingTitle());
            break;
        case 'b':
            Append(cell, table->GetDesignName() + (table->HasBarrierDesign() ? "" : " INPUT HEIGHTS"));
            break;
        case 'l':
            Append(cell, table->GetDesignName());
            break;
        case 'v':
            noSpanBorders = true;
            // The next character is taken as the vehicle digit unless the cell ends here;
            // swallowing a tab would shift all later columns.
            if (i + 1 < end && templateText[i + 1] != '\t' && templateText[i + 1] != '\r')
                Append(cell, VehicleTypeName(table->VehicleFromDigit(templateText[++i])));
            break;
        case 'u':
            if (i + 1 < end && templateText[i + 1] != '\t' && templateText[i + 1] != '\r')
                Append(cell, UnitToken(templateText[++i], units));
            break;
        default:
            Append(cell, std::string(1, token));
            break;
        }
    }
    EndRow(s);
    // Kept in the row because WriteToSheet works from this copy and not from the stream.
    expanded = s.Str();
    hasExpansion = true;
}

void FHeaderRow::WriteToSheet(TSpreadSheet& sheet, int r, tablestream&) {
    // WriteCells must have run first; until then the sheet keeps the template text.
    if (!hasExpansion || borders.empty())
        return;
    for (int c = 1; c <= columns; ++c)
        sheet.SetBorder(c, r, borders[std::size_t(c - 1)]);
    // A spanned text is shown over the empty cells it covers.
    ClearRowSpans(sheet, r);
    // Spans hold the first column and the number of extra cells, so the width is k + 1, cut at the
    // grid edge: column 8 with k = 5 in 10 columns gives 3. Old spans are cleared beforehand so
    // that they cannot overlap the new ones.
    for (auto [c, k] : spans)
        sheet.setSpan(r - 1, c - 1, 1, std::min(k + 1, columns - c + 1));
    if (!(Flags & kRowInSheet))
        sheet.SetBold(1, r, -1, r, bold != 0);
    sheet.SetBlockText(1, r, -1, r, expanded);
}

// Unlike a plain heading, this row starts with the borders already set in the sheet, read before
// the row is rewritten.
FColumnTitleRow::FColumnTitleRow(TSpreadSheet& sheet, int r) : FHeaderRow(sheet, r, FromDesign{}) {
    for (int c = 1; c <= columns; ++c)
        borders[std::size_t(c - 1)] = uint16_t(sheet.GetBorder(c, r));
}

FUnitsRow::FUnitsRow(TSpreadSheet& sheet, int r) : FColumnTitleRow(sheet, r) {
    bold = 0;
}

void FBlankRow::WriteToSheet(TSpreadSheet& sheet, int r, tablestream&) {
    // Stops before the last column, which has no right line, in keeping with the heading rows.
    for (int c = 1; c < columns; ++c)
        sheet.SetBorder(c, r, 2);
}

void FSeparatorRow::WriteToSheet(TSpreadSheet& sheet, int r, tablestream& s) {
    // 2.15 in the grid's row-height units, where a line of text is about 10: a thin line.
    sheet.SetRowHeight(r, 2.15 / 10.0);
    FBlankRow::WriteToSheet(sheet, r, s);
}

// A null object leaves its reference without a target, and the other methods then skip it.
FNoteRow::FNoteRow(PtObject* objectIn, PtObject* secondIn) {
    if (objectIn)
        object.SetTarget(objectIn);
    if (secondIn)
        second.SetTarget(secondIn);
}

FNoteRow::~FNoteRow() {
    object.UnloadTarget();
    second.UnloadTarget();
}

// Writes the name, two blanks and the notes of a polyline, cut together at 199 characters: a name
// of 150 leaves 47 for the notes. Any other object gives an empty text, but the row is still
// ended. If a load fails, the error is reported and nothing is written.
void FNoteRow::WriteCells(tablestream& s) {
    FObject* obj = nullptr;
    PtObject* point = nullptr;
    if (object.HasTarget()) {
        if (int16 code = object.LoadTarget()) {
            ReportDBError(MainWindowHandle(), code, kRowsSource, 244);
            return;
        }
        obj = dynamic_cast<FObject*>(object.Loaded());
    }
    if (second.HasTarget()) {
        if (int16 code = second.LoadTarget()) {
            ReportDBError(MainWindowHandle(), code, kRowsSource, 252);
            // The first object is already loaded at this point and has to be let go before
            // leaving.
            object.UnloadTarget();
            return;
        }
        point = second.Loaded();
    }
    (void)point;
    std::string text;
    if (auto* polyline = dynamic_cast<FPolylineObject*>(obj)) {
        PtString name, notes;
        polyline->GetName(&name);
        polyline->GetNotes(&notes);
        Append(text, name.str());
        Append(text, "  ");
        Append(text, notes.str());
    }
    s.PutText(text);
    EndRow(s);
    object.UnloadTarget();
    second.UnloadTarget();
}

// Hands out both objects retained, so the caller must release each one that is not null. A failed
// load leaves both null.
void FNoteRow::GetObjects(FObject*& objectOut, PtObject*& secondOut) {
    objectOut = nullptr;
    secondOut = nullptr;
    if (second.HasTarget()) {
        if (int16 code = second.LoadTarget()) {
            ReportDBError(MainWindowHandle(), code, kRowsSource, 299);
            return;
        }
        secondOut = second.Loaded();
        // Retained before the reference is unloaded, so that the caller's pointer does not depend
        // on the reference staying loaded.
        secondOut->Retain();
        second.UnloadTarget();
    }
    if (object.HasTarget()) {
        if (int16 code = object.LoadTarget()) {
            ReportDBError(MainWindowHandle(), code, kRowsSource, 304);
            // The second object was already retained for the caller, so it is given back here to
            // keep the result all or nothing.
            if (secondOut)
                secondOut->Release();
            secondOut = nullptr;
            return;
        }
        objectOut = dynamic_cast<FObject*>(object.Loaded());
        if (objectOut)
            objectOut->Retain();
        object.UnloadTarget();
    }
}

void ClearRowSpans(TSpreadSheet& sheet, int r) {
    for (int c = 1; c <= sheet.GetMaxCols(); ++c)
        if (sheet.columnSpan(r - 1, c - 1) > 1)
            sheet.setSpan(r - 1, c - 1, 1, 1);
}

void FEmptyLine::WriteToSheet(TSpreadSheet& sheet, int r, tablestream&) {
    // The message sits in column 1 and shows across the whole row; a grid of one column needs no
    // span.
    if (sheet.GetMaxCols() > 1)
        sheet.setSpan(r - 1, 0, 1, sheet.GetMaxCols());
    sheet.SetBold(1, r, 1, r, true);
    sheet.SetCellText(1, r, kEmptyTableText);
}
