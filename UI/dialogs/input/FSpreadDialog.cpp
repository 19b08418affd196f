/*
 * Runs a spreadsheet whose rows mirror the records of a database set, holding only the rows in
 * view. The sheet calls RowsWanted to fill rows from the set and StoreRows to write changed rows
 * back before it drops them; TransferSheet does the same for a change of object or when the dialog
 * takes its data. Sheet rows count from 1 and set positions from 0, so row r is position r - 1.
 * SetupSheet has to run before widths can be fitted, and the two width lists it fills serve the
 * expanded and the collapsed view.
 */
#include "UI/dialogs/input/FSpreadDialog.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPoint.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/dialogs/FDialogControls.h"
#include "UI/dialogs/input/FDialogText.h"
#include "platform/base/MessageBox.h"
#include "platform/gui/QtServices.h"
#include "platform/gui/TDialog.h"
#include "platform/objdb/PtCodes.h"
#include "platform/sheet/TSpreadSheet.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QPrinter>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
// What a cell's frame and text margins take beyond the 6 pixels a column width adds.
constexpr int kCellMargins = 4;
constexpr const char* kSource = "UI\\SPRDDLG";

HWND Owner(TDialog& dialog) {
    return HandleOf(&dialog);
}

// Reads up to the first line end and gives at least one field, even for empty text, so callers may
// use fields[0] unchecked.
std::vector<std::string> SplitFields(const std::string& text) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == '\r' || c == '\n')
            break;
        if (c == '\t')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// The first count fields of a row text, as the sheet holds them.
std::string FirstFields(const std::string& text, int count) {
    // Missing fields become empty and surplus ones are cut, so the result can be compared with the
    // sheet's own text: "1\t2\r" with count 3 gives "1\t2\t\r".
    const std::vector<std::string> fields = SplitFields(text);
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += '\t';
        if (std::size_t(i) < fields.size())
            out += fields[std::size_t(i)];
    }
    return out + '\r';
}

// StoreRows skips such rows, so emptying all cells of a row leaves its record as it was.
bool Blank(const std::string& text) {
    for (char c : text)
        if (c != '\t' && c != '\r' && c != '\n' && c != ' ')
            return false;
    return true;
}

} // namespace

bool Ungroup(std::string& field) {
    if (field.find(',') == std::string::npos)
        return true;
    std::size_t start = 0;
    while (start < field.size() && (field[start] == ' ' || field[start] == '+' || field[start] == '-'))
        ++start;
    std::size_t end = start;
    while (end < field.size() && (std::isdigit(static_cast<unsigned char>(field[end])) || field[end] == ','))
        ++end;
    // A comma behind the whole part is refused: in "1.234,5" the whole part ends at the point and
    // the comma follows it. Past this test the comma must lie inside the whole part, since only
    // blanks and signs stand before it.
    if (field.find(',', end) != std::string::npos)
        return false;
    const std::string whole = field.substr(start, end - start);
    const std::size_t first = whole.find(',');
    // One to three digits lead, then groups of four characters, a comma and three digits. "12,345"
    // has 6 - 2 = 4 and passes; "62,5" has 4 - 2 = 2 and fails. The multiple of 4 also keeps
    // whole[at + k] below within the text.
    if (first == 0 || first > 3 || (whole.size() - first) % 4 != 0)
        return false;
    for (std::size_t at = first; at < whole.size(); at += 4) {
        if (whole[at] != ',')
            return false;
        for (std::size_t k = 1; k <= 3; ++k)
            if (!std::isdigit(static_cast<unsigned char>(whole[at + k])))
                return false;
    }
    std::string digits;
    for (char c : whole)
        if (c != ',')
            digits += c;
    // The sign and the decimals are put back around the digits, so "-1,234.5" becomes "-1234.5".
    field = field.substr(0, start) + digits + field.substr(end);
    return true;
}

// Every field is checked before out is touched, so a refused row leaves out unchanged, even if the
// bad field lies beyond the coordinates asked for. "3\t1,200.5\t7\r" with coordinates 3 gives
// number 3, values 1200.5 and 7, and taken 2; values past taken keep what they held.
bool ParseRowFields(const std::string& text, int coordinates, FRowFields& out) {
    std::vector<std::string> fields = SplitFields(text);
    for (std::string& f : fields)
        if (!Ungroup(f))
            return false;
    out.number = std::strtol(fields[0].c_str(), nullptr, 10);
    out.taken = 0;
    for (int i = 0; i < coordinates && i < 8 && std::size_t(i + 1) < fields.size(); ++i) {
        out.values[i] = std::strtod(fields[std::size_t(i + 1)].c_str(), nullptr);
        out.taken = i + 1;
    }
    return true;
}

FSpreadDialog::FSpreadDialog(TDialog& dialog, int sheetId, const std::vector<std::string>& titles,
                             const std::vector<double>& widths)
    : owner(dialog), sheet(AddSpreadSheet(dialog, sheetId)), designWidths(widths) {
    sheet->SetMaxCols(int(titles.size()));
    // Titles start at column 1, while widths start at column 0, which stands before the field
    // columns.
    for (std::size_t c = 0; c < titles.size(); ++c)
        sheet->SetCellText(int(c) + 1, 0, titles[c]);
    sheet->SetWidthFitsColumns(true);
    for (std::size_t c = 0; c < widths.size(); ++c)
        sheet->SetColumnWidth(int(c), widths[c]);
    sheet->onQueryData = [this](TQueryData& q) { RowsWanted(q); };
    sheet->onVirtualClearData = [this](int first, int count) { StoreRows(first, count); };
    owner.SetCommand(CM_SHEET_COPY, [this] { CopyCells(); });
    owner.SetCommand(CM_SHEET_CUT, [this] { CutCells(); });
    owner.SetCommand(CM_SHEET_PASTE, [this] { PasteCells(); });
    owner.SetCommand(CM_INSERT_ROW, [this] { InsertRow(); });
    owner.SetCommand(CM_APPEND_ROW, [this] { AppendRow(); });
    owner.SetCommand(CM_DELETE_ROW, [this] { DeleteRow(); });
    owner.SetCommand(CM_COLLAPSE_COLUMNS, [this] { ToggleColumns(); });
    owner.SetEnabler(CM_COLLAPSE_COLUMNS, [this](TCommandEnabler& ce) { ce.Enable(collapsible); });
    owner.SetCommand(CM_SHEET_PRINT, [] {});
    owner.DisableCommand(CM_SHEET_PRINT);
}

FSpreadDialog::~FSpreadDialog() {
    // Both callbacks capture this object and must not be called once it is gone.
    sheet->onQueryData = nullptr;
    sheet->onVirtualClearData = nullptr;
}

PtSetBase* FSpreadDialog::GetRowSet() {
    return GetPointList();
}

PtObject* FSpreadDialog::GetRowOwner() {
    return GetObject();
}

std::string FSpreadDialog::GetRecordText(PtObject* record, int row) {
    // The cast gives null for a record that is not an FPoint, so a dialog with rows of another
    // kind has to override the record hooks together with GetRowSet.
    return GetRowText(dynamic_cast<FPoint*>(record), row);
}

bool FSpreadDialog::ParseRecordText(const std::string& text, PtObject* record) {
    return ParseRowText(text, dynamic_cast<FPoint*>(record));
}

PtObject* FSpreadDialog::CreateNewRecord() {
    return CreateNewPoint();
}

void FSpreadDialog::SetupSheet() {
    // One more than the field columns, because column 0 has a width too. A count of 0 means that
    // SetupSheet has not run yet.
    columnCount = sheet->GetMaxCols() + 1;
    designWidths.resize(std::size_t(columnCount));
    for (int c = 0; c < columnCount; ++c)
        designWidths[std::size_t(c)] = sheet->GetColumnWidth(c);
    collapsedWidths = designWidths;
    sheet->SetVirtualMode(true);
    sheet->SetVirtualOverscan(10);
    PtSetBase* list = GetRowSet();
    sheet->SetMaxRows(list ? int(list->Count()) : 0);
    // The empty row range 1 to 0 makes this measure the headings alone.
    FitColumns(1, 0);
}

int FSpreadDialog::TransferSheet(int direction) {
    if (direction == 1) {
        sheet->SetRedraw(false);
        // Rows the sheet drops while it is cleared and refilled may still belong to the previous
        // object. With loading set StoreRows returns at once, so they are not written into the
        // current one.
        loading = true;
        if (sheet->GetMaxRows() > 0)
            sheet->ClearBlock(1, 1, -1, -1);
        sheet->SetActiveCell(1, 1);
        PtSetBase* list = GetRowSet();
        sheet->SetMaxRows(list ? int(list->Count()) : 0);
        sheet->RefreshVirtual();
        loading = false;
        sheet->SetRedraw(true);
    } else {
        // Storing the rows held now is enough: rows scrolled out earlier went through
        // onVirtualClearData.
        StoreRows(sheet->VirtualFirstRow(), sheet->VirtualRowCount());
    }
    return 0;
}

// Fills the requested rows one by one. A row that lies past the end of the set is shown blank and
// not counted as loaded, and a row with empty text is left untouched.
void FSpreadDialog::RowsWanted(TQueryData& q) {
    PtObject* object = GetRowOwner();
    PtSetBase* list = GetRowSet();
    // An object without a database has no points to fetch yet.
    if (!object || !object->DatabaseOf() || !list)
        return;
    const int maxRows = sheet->GetMaxRows();
    int loaded = 0;
    for (int i = 0; i < q.rowsNeeded; ++i) {
        const int row = q.row + i;
        if (row > maxRows || row < 1)
            break;
        std::string text = "\r";
        if (list->Count() >= row) {
            PtObject* point = nullptr;
            if (int16 code = list->GetObject(point, row - 1, PtFromStart)) {
                ReportDBError(Owner(owner), code, kSource, __LINE__);
                break;
            }
            text = GetRecordText(point, row);
            // Each record fetched with GetObject is handed back with PutBack as soon as its text
            // is made; StoreRows keeps the same pairing on each of its paths.
            list->PutBack(point);
            if (!text.empty())
                ++loaded;
        }
        if (!text.empty())
            sheet->SetBlockText(1, row, -1, row, text);
    }
    FitColumns(q.row, std::min(q.row + q.rowsNeeded - 1, maxRows));
    q.rowsLoaded = loaded;
    q.atTop = q.direction == SS_VDIR_TOP;
    q.atBottom = q.direction == SS_VDIR_BOTTOM;
    // With no row loaded both ends are reported, whatever the direction of the request.
    if (loaded == 0)
        q.atTop = q.atBottom = true;
}

// Writes back only rows whose text differs from what their record would show. A row that cannot be
// fetched, parsed or stored does not stop the rows after it.
void FSpreadDialog::StoreRows(int first, int count) {
    if (loading)
        return;
    PtObject* object = GetRowOwner();
    PtSetBase* list = GetRowSet();
    if (!object || !list)
        return;
    std::string refused;
    for (int r = first; r < first + count; ++r) {
        if (list->Count() < r)
            break;
        const std::string text = sheet->GetBlockText(1, r, -1, r);
        if (Blank(text))
            continue;
        PtObject* point = nullptr;
        if (int16 code = list->GetObject(point, r - 1, PtFromStart)) {
            ReportDBError(Owner(owner), code, kSource, __LINE__);
            continue;
        }
        // A row as it was shown is left alone, so unchanged values never pass through the text again.
        if (text == FirstFields(GetRecordText(point, r), sheet->GetMaxCols())) {
            list->PutBack(point);
            continue;
        }
        if (!ParseRecordText(text, point)) {
            // Only the first unreadable row is kept for the message. The last character, the
            // closing "\r", is cut off; Blank has already ruled out empty text.
            if (refused.empty())
                refused = text.substr(0, text.size() - 1);
            list->PutBack(point);
            continue;
        }
        if (int16 code = point->Store(3))
            ReportDBError(Owner(owner), code, kSource, __LINE__);
        list->PutBack(point);
    }
    // The message waits until the loop is done, so many bad rows give one box and no record is
    // held while it is open.
    if (!refused.empty()) {
        for (char& c : refused)
            if (c == '\t')
                c = ' ';
        MessageBox(Owner(owner), DialogText(IDS_ROW_NOT_READ, refused), MessageCaption(),
                   MB_OK | MB_ICONEXCLAMATION);
    }
}

// Gives the 1-based first row of the selected block, else the row of the current cell, else 0,
// which AddRow and DeleteRow take as nothing to do.
int FSpreadDialog::SelectedRow() const {
    int c1, r1, c2, r2;
    if (sheet->GetSelection(c1, r1, c2, r2))
        return r1;
    const QModelIndex current = sheet->currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void FSpreadDialog::AddRow(int row, bool append) {
    PtObject* object = GetRowOwner();
    PtSetBase* list = GetRowSet();
    if (!object || !list || row < 1)
        return;
    // The edit's transaction comes first, so that Revert takes the new point away again.
    SetDirty(true, true);
    // If the owner did not become dirty, the edit was not accepted and no record is made.
    if (!IsDirty())
        return;
    PtObject* point = CreateNewRecord();
    if (!point)
        return;
    FVEPDocument* doc = RunDocument();
    int16 code = point->AssignToDatabase(doc ? doc->GetDatabase() : nullptr);
    // Remembers which step failed, since all of them share one error report further down.
    int line = __LINE__;
    if (code == PtOK && (code = point->Store(3)) != PtOK)
        line = __LINE__;
    if (code == PtOK) {
        // The record is stored before it enters the set. Inserting at row 3 seeks position 2
        // first; a row past the end of the set is appended instead.
        if (append || list->Count() < row) {
            code = list->Append(point);
        } else if ((code = list->Seek(row - 1, PtFromStart)) == PtOK) {
            code = list->Insert(point);
        }
        if (code != PtOK)
            line = __LINE__;
    }
    if (code != PtOK) {
        ReportDBError(Owner(owner), code, kSource, line);
        // Gives up the reference from CreateNewRecord, as the successful path does after it has
        // made the row text.
        point->Release();
        return;
    }
    const int rows = sheet->GetMaxRows();
    sheet->SetMaxRows(rows + 1);
    const std::string text = GetRecordText(point, row);
    point->Release();
    if (!text.empty()) {
        sheet->InsertRow(row);
        sheet->SetBlockText(1, row, -1, row, text);
    }
    sheet->UpdateVirtualRows();
}

void FSpreadDialog::InsertRow() {
    int row = SelectedRow();
    // An empty sheet has no row to select. Row 1 then makes AddRow append, because the set's count
    // of 0 is below 1.
    if (sheet->GetMaxRows() <= 0)
        row = 1;
    AddRow(row, false);
}

void FSpreadDialog::AppendRow() {
    PtSetBase* list = GetRowSet();
    // Taken before AddRow changes the count: with 4 records the new row is 5. If AddRow gives up,
    // the sheet still has 4 rows and the test below leaves the cursor where it was.
    const int row = list ? int(list->Count()) + 1 : 0;
    AddRow(row, true);
    if (row >= 1 && sheet->GetMaxRows() >= row) {
        sheet->GoToCell(0, row);
        // What the user types next goes into the new row, not into the field that had the focus.
        sheet->FocusCell(1, row);
    }
}

void FSpreadDialog::DeleteRow() {
    const int row = SelectedRow();
    if (row < 1)
        return;
    PtObject* object = GetRowOwner();
    PtSetBase* list = GetRowSet();
    const int rows = sheet->GetMaxRows();
    // A sheet row without a record behind it skips the database part and is only taken out of the
    // sheet.
    if (list && list->Count() >= row) {
        SetDirty(true, true);
        if (!IsDirty())
            return;
        PtObject* point = nullptr;
        // Remove takes no argument and works at the position this fetch has set, so nothing may
        // move the set between the two calls.
        int16 code = list->GetObject(point, row - 1, PtFromStart);
        if (code == PtOK && (code = list->Remove()) != PtOK)
            list->PutBack(point);
        if (code != PtOK) {
            ReportDBError(Owner(owner), code, kSource, __LINE__);
            return;
        }
        if ((code = point->Delete(1)) != PtOK) {
            ReportDBError(Owner(owner), code, kSource, __LINE__);
            point->Release();
            return;
        }
        // Links that remain are reported as a warning only, and the deletion goes on.
        if (const int left = point->Forget())
            ReportDBWarning(Owner(owner), IDS_LINK_COUNT_NOT_ZERO, left, kSource, __LINE__);
        if (object && (code = object->Store(3)) != PtOK) {
            ReportDBError(Owner(owner), code, kSource, __LINE__);
            return;
        }
    }
    if (row <= rows) {
        sheet->DeleteRow(row);
        sheet->SetMaxRows(rows - 1);
    }
}

void FSpreadDialog::CopyCells() {
    sheet->CopySelection();
}

void FSpreadDialog::CutCells() {
    sheet->CutSelection();
}

void FSpreadDialog::PasteCells() {
    sheet->Paste();
}

void FSpreadDialog::Print(QPrinter& printer) {
    TSheetPrintSpec spec;
    spec.jobName = GetPrintTitle();
    spec.header = spec.jobName;
    int c1, r1, c2, r2;
    // A selected block limits the print to its cells; without one the whole sheet is printed.
    if (sheet->GetSelection(c1, r1, c2, r2) && c1 <= c2 && r1 <= r2) {
        spec.blockOnly = true;
        spec.col1 = c1;
        spec.row1 = r1;
        spec.col2 = c2;
        spec.row2 = r2;
    }
    sheet->Print(printer, spec);
}

void FSpreadDialog::ApplyWidths(const std::vector<double>& widths) {
    sheet->SetRedraw(false);
    for (std::size_t c = 0; c < widths.size(); ++c)
        sheet->SetColumnWidth(int(c), widths[c]);
    sheet->SetRedraw(true);
}

void FSpreadDialog::FitColumns(int first, int last) {
    // Before SetupSheet there are no width lists to grow.
    if (columnCount == 0)
        return;
    // Measured in the sheet's own font, whatever number format the rows use; widths only grow, so a
    // column never jumps back and forth while the user scrolls.
    const QFontMetrics metrics(sheet->font());
    const QFontMetrics headings(sheet->horizontalHeader()->font());
    const int headingMargins = 2 * (sheet->style()->pixelMetric(QStyle::PM_HeaderMargin) + 1);
    // At least 1, because it divides the pixel width below.
    const double average = std::max(1, metrics.averageCharWidth());
    bool changed = false;
    for (int c = 1; c < columnCount; ++c) {
        // Pixels the column needs: its heading and the rows' texts with their margins.
        int needed = headings.horizontalAdvance(QString::fromStdString(sheet->GetCellText(c, 0))) + headingMargins;
        for (int row = std::max(first, 1); row <= last; ++row)
            needed = std::max(needed, metrics.horizontalAdvance(QString::fromStdString(sheet->GetCellText(c, row))) +
                                          6 + kCellMargins);
        // A width counts characters and adds its own 6 pixels.
        const double chars = std::ceil((needed - 6) / average);
        // Both lists grow, so switching views keeps the fit, while a width of 0 marks a hidden
        // column and stays 0. With 80 pixels needed and an average of 7, (80 - 6) / 7 rounds up to
        // 11 characters.
        for (std::vector<double>* widths : {&designWidths, &collapsedWidths}) {
            double& w = (*widths)[std::size_t(c)];
            if (w > 0 && w < chars) {
                w = chars;
                changed = true;
            }
        }
    }
    if (changed)
        ApplyWidths(expanded ? designWidths : collapsedWidths);
}

void FSpreadDialog::HideColumns(const std::vector<int>& columns) {
    if (columnCount == 0)
        SetupSheet();
    // Starts again from the full widths, so columns hidden for the previous page come back.
    collapsedWidths = designWidths;
    for (int c : columns)
        if (c > 0 && c < columnCount)
            collapsedWidths[std::size_t(c)] = 0;
    // When every field column is hidden, column 0 goes as well. With columnCount 5 that takes a
    // list of 4 columns; the test compares the count only, so the list must not hold duplicates.
    if (int(columns.size()) == columnCount - 1)
        collapsedWidths[0] = 0;
    ApplyWidths(collapsedWidths);
    // With nothing to hide both lists are equal, and the enabler turns the collapse command off.
    collapsible = !columns.empty();
    expanded = false;
}

void FSpreadDialog::ToggleColumns() {
    // The flag still tells the old state here, so an expanded sheet gets the collapsed widths.
    ApplyWidths(expanded ? collapsedWidths : designWidths);
    expanded = !expanded;
}
