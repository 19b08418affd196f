/*
 * Shows a list of row objects in a spreadsheet that runs in virtual mode: the sheet asks for a
 * stretch of rows through EvQueryData and reports through EvVirtualClearData that it let rows go,
 * and kRowInSheet follows both. SetupWindow loads the rows first and then puts the headings in
 * front of them; from then on list index i is sheet row i + 1 and the first headingRows entries
 * are headings. Object notifications change list and sheet together with redrawing off, then
 * reapply the hidden rows and ask for rows that came into view. Printing goes through the sheet
 * with its hidden rows shown, while the export bypasses the sheet and writes data rows straight
 * from the list.
 */
#include "TABLES/FTableView.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FObject.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "TABLES/tablestream.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/newproApp.h"
#include "platform/base/Assert.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/base/WaitCursor.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/Printing.h"
#include "platform/gui/QtServices.h"
#include "platform/sheet/TSheetPrintout.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

// What a cell's frame and text margins take beyond the 6 pixels a column width adds.
constexpr int kCellMargins = 4;

constexpr const char* kSource = "..\\TABLES\\GENTBL";
// "The table could not be exported to %s."
constexpr unsigned IDS_EXPORT_FAILED = 31127;

// One flag for all tables of the program. EvQueryData reads it so that hidden rows are not hidden
// again while a print job loads them.
bool printingTable = false;

bool IsSet(const PtOnDemandBase& ref) {
    return ref.HasTarget();
}

// Rows without an object, such as headings and the empty line, return nullptr and so match
// nothing; two references without a target do not match each other either.
bool SameObject(const PtOnDemandBase* rowRef, const PtOnDemandBase& ref) {
    return rowRef && rowRef->HasTarget() && ref.HasTarget() && rowRef->SameTarget(ref);
}

std::string LoadText(unsigned id) {
    FResourceString text(ApplicationModule(), 255);
    return text.Load(id);
}

// The printing flag of the program for the duration of a print job.
class FPrintingScope {
public:
    // The scopes must not nest: the end of an inner one sets both flags to off while the outer job
    // is still running. The application may be nullptr, and then only the flag of the tables is
    // set.
    explicit FPrintingScope(newproApp* app) : app(app) {
        printingTable = true;
        if (app)
            app->printing = 1;
    }
    ~FPrintingScope() {
        printingTable = false;
        if (app)
            app->printing = 0;
    }
    FPrintingScope(const FPrintingScope&) = delete;
    FPrintingScope& operator=(const FPrintingScope&) = delete;

private:
    newproApp* app;
};

// Climbs from the window to the MDI child frame that holds it and asks that frame's workspace. A
// table outside such a workspace gets nullptr, which the callers here accept: the printing scope
// skips the program's flag and SharedPrinter falls back to a printer of its own.
newproApp* ApplicationOf(QWidget* window) {
    for (QWidget* w = window; w; w = w->parentWidget())
        if (auto* child = qobject_cast<QMdiSubWindow*>(w))
            if (auto* client = dynamic_cast<newproMDIClient*>(child->mdiArea()))
                return client->App();
    return nullptr;
}

} // namespace

// Takes a 0-based index and clamps it instead of failing: in a list of 3 rows, 9 becomes 3 and
// appends, and -1 becomes 0 and inserts at the front. The list owns the row from here on.
void FSpreadRowList::AddAt(std::unique_ptr<FSpreadRow> row, int i) {
    i = std::clamp(i, 0, Count());
    rows.insert(rows.begin() + i, std::move(row));
}

// An index outside the list is ignored. The rows behind the destroyed one move down by one, so
// loops that destroy several rows run from the end.
void FSpreadRowList::Destroy(int i) {
    if (i >= 0 && i < Count())
        rows.erase(rows.begin() + i);
}

// Here n is the 1-based sheet row, so n = 1 writes list entry 0. A missing sheet or a row outside
// the list does nothing.
void FSpreadRowList::WriteRow(TSpreadSheet* sheet, int n, tablestream& s) const {
    if (!sheet || n < 1 || n > Count())
        return;
    FSpreadRow* pRow = rows[std::size_t(n - 1)].get();
    QAR_ASSERT(pRow);
    pRow->WriteToSheet(*sheet, n, s);
}

// Takes the 0-based list index, unlike WriteRow; an index outside the list counts as not hidden.
bool FSpreadRowList::IsHidden(int i) const {
    return i >= 0 && i < Count() && (rows[std::size_t(i)]->Flags & kRowHidden);
}

FTableDialog::FTableDialog(QWidget* parent, int resourceId, const FTableDesign& design)
    : TDialog(parent, resourceId), sheet(new FVbxSpreadSheet(this)) {
    // As a plain widget the dialog can sit inside an MDI child frame instead of opening as a
    // window of its own.
    setWindowFlags(Qt::Widget);
    AddControl(kTableSheetId, sheet);
    // The design: the columns, their widths, and the heading template rows with their borders.
    sheet->SetMaxCols(design.columns);
    // At this point the sheet holds just the design's heading rows. BuildHeading reads them back
    // into row objects, and the row count grows later with the list.
    sheet->SetMaxRows(design.headingRows);
    for (std::size_t c = 0; c < design.columnWidths.size(); ++c)
        sheet->SetColumnWidth(int(c) + 1, design.columnWidths[c]);
    for (std::size_t r = 0; r < design.rows.size() && int(r) < design.headingRows; ++r)
        sheet->SetBlockText(1, int(r) + 1, -1, int(r) + 1, design.rows[r]);
    for (std::size_t r = 0; r < design.borders.size() && int(r) < design.headingRows; ++r)
        for (std::size_t c = 0; c < design.borders[r].size() && int(c) < design.columns; ++c)
            sheet->SetBorder(int(c) + 1, int(r) + 1, design.borders[r][c]);
    sheet->setGeometry(0, 0, design.width, design.height);
    resize(design.width, design.height);
}

FTableDialog::~FTableDialog() = default;

// The base builds the sheet from the design before this body runs, so Sheet() can be used at once.
// The headingRows value starts as the design's count and becomes one larger in BuildHeading.
FTableView::FTableView(FVEPDocument& document, QWidget* parent, int resourceId, const FTableDesign& design)
    : FTableDialog(parent, resourceId, design), FVEPView(document), headingRows(design.headingRows),
      design(design) {
    shrinkToView = 1;
    iconId = 1005;
    FVbxSpreadSheet& sheet = Sheet();
    // The handlers capture this table, so the destructor has to take them off the sheet again.
    sheet.onQueryData = [this](TQueryData& q) { EvQueryData(q); };
    sheet.onVirtualClearData = [this](int row, int count) { EvVirtualClearData(row, count); };
    sheet.onBlockSelected = [this](int c1, int r1, int c2, int r2) { EvBlockSelected(c1, r1, c2, r2); };
    // These commands can stay enabled because their handlers cope with having nothing to do:
    // hiding returns without a selection, and showing all rows returns when none were hidden.
    const auto always = [](TCommandEnabler& ce) { ce.Enable(true); };
    for (int id : {CM_TABLE_COPY, CM_TABLE_HIDE_ROWS, CM_TABLE_SHOW_ALL_ROWS, CM_TABLE_EXPORT})
        SetEnabler(id, always);
    SetCommand(CM_TABLE_PRINT, [this] { CmPrint(); });
    SetCommand(CM_TABLE_PRINT_PREVIEW, [this] { CmPrintPreview(); });
    SetCommand(CM_TABLE_COPY, [this] { CmEditCopy(); });
    SetCommand(CM_TABLE_HIDE_ROWS, [this] { CmHideRows(); });
    SetCommand(CM_TABLE_SHOW_ALL_ROWS, [this] { CmShowAllRows(); });
    SetCommand(CM_TABLE_EXPORT, [this] { CmExport(); });
}

FTableView::~FTableView() {
    // The sheet outlives this part of the table: its events must not come back here.
    FVbxSpreadSheet& sheet = Sheet();
    sheet.onQueryData = nullptr;
    sheet.onVirtualClearData = nullptr;
    sheet.onBlockSelected = nullptr;
    rowList.Flush();
    // Closed with its run: the frame goes with the table.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // The frame must let go of the table first; it would otherwise still be the parent of a
        // widget that is already being destroyed.
        frame->setWidget(nullptr);
        frame->hide();
        // Deletion waits for the event loop, because this destructor may be running inside an
        // event of the frame itself.
        frame->deleteLater();
    }
}

bool FTableView::Printing() {
    return printingTable;
}

int16 FTableView::UnitSystem() const {
    FVEPDocument* doc = GetVEPDocument();
    return doc ? doc->GetUnitSystem() : 0;
}

// Climbs the parents, so the sheet or another control inside the table counts as the table's
// window too. The cast goes through FTableDialog because that base is the one that is a widget.
bool FTableView::OwnsWindow(HWND window) {
    for (QWidget* w = WidgetOf(window); w; w = w->parentWidget())
        if (w == static_cast<QWidget*>(static_cast<FTableDialog*>(this)))
            return true;
    return false;
}

bool FTableView::SetDocTitle(const char* docname, int index) {
    FVEPView::SetDocTitle(docname, index);
    setWindowTitle(QString::fromStdString(FormatCaption(docname, index)));
    return true;
}

// For vnIsWindow the item carries a window handle. The closing of the document is answered here
// and does not reach the base view; other codes do.
bool FTableView::HandleNotification(int code, std::intptr_t item) {
    if (code == vnIsWindow)
        return OwnsWindow(reinterpret_cast<HWND>(item));
    if (code == vnDocClosed)
        return true;
    return FVEPView::HandleNotification(code, item);
}

void FTableView::SetupWindow() {
    FWaitCursorScope wait;
    FTableDialog::SetupWindow();
    SetupSheet();
    // The rows are loaded before the headings exist, because BuildHeading inserts its rows at the
    // front. That is also why a count of 0 means an empty table here; once the headings are in,
    // the test has to compare with headingRows.
    LoadAllRows();
    if (rowList.Count() == 0)
        rowList.Add(std::make_unique<FEmptyLine>());
    BuildHeading();
    FVbxSpreadSheet& sheet = Sheet();
    sheet.move(0, 0);
    // Read before the resize below, since resizeEvent stretches the sheet over the whole dialog
    // and the design's size would be lost.
    const QSize designSize = sheet.size();
    // The design's width is in dialog units and the columns in characters of the sheet's font: the window
    // is made wide enough for every column, as far as the workspace allows, so that none of the first
    // columns opens cut.
    const QHeaderView* rowHeader = sheet.verticalHeader();
    const int rowHeaderWidth =
        rowHeader->isHidden() ? 0 : std::max(rowHeader->minimumWidth(), rowHeader->sizeHint().width());
    const int columnsWidth = 2 * sheet.frameWidth() + rowHeaderWidth + sheet.horizontalHeader()->length() +
                             sheet.verticalScrollBar()->sizeHint().width();
    int width = std::max(designSize.width() + 6, columnsWidth);
    auto* child = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (QMdiArea* area = child ? child->mdiArea() : nullptr) {
        const int decoration = child->width() - child->contentsRect().width();
        // The workspace limits the width, but never below the design's width plus 6. With a design
        // of 400, columns needing 700 and 584 available, the result is max(406, 584) = 584; with
        // only 284 available it stays 406.
        width = std::max(designSize.width() + 6, std::min(width, area->viewport()->width() - decoration));
    }
    int height = designSize.height();
    if (design.tallForRows) {
        const int rows = 2 * sheet.frameWidth() + sheet.verticalHeader()->length() +
                         (sheet.horizontalHeader()->isHidden() ? 0 : sheet.horizontalHeader()->height()) +
                         sheet.horizontalScrollBar()->sizeHint().height();
        // The vertical header's length covers the headings and the loaded rows because
        // BuildHeading has already set the sheet's row count from the list. As with the width, the
        // workspace caps the height but does not push it below the design's.
        height = std::max(height, rows);
        if (QMdiArea* area = child ? child->mdiArea() : nullptr) {
            const int decoration = child->height() - child->contentsRect().height();
            height = std::max(designSize.height(), std::min(height, area->viewport()->height() - decoration));
        }
    }
    resize(width, height);
    // The frame takes the size of the table.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->resize(size() + (frame->size() - frame->contentsRect().size()));
}

void FTableView::SetupSheet() {
    FVbxSpreadSheet& sheet = Sheet();
    sheet.SetColumnWidth(0, 2.5);
    // A table edits nothing; texts wider than their cells are cut, not shortened with an ellipsis.
    sheet.setEditTriggers(QAbstractItemView::NoEditTriggers);
    sheet.setTextElideMode(Qt::ElideNone);
    sheet.setWordWrap(false);
    columnCount = sheet.GetMaxCols();
    headingRows = design.headingRows;
    sheet.SetVirtualMode(true);
    sheet.SetVirtualOverscan(10);
    // With an empty list one row more than the headings is reserved, which is the place of the
    // empty line. BuildHeading sets the final count.
    sheet.SetMaxRows(rowList.Count() == 0 ? headingRows + 1 : rowList.Count() + headingRows);
}

// Turns the design's heading rows into row objects at the front of the list. With H = 10 and E =
// 0, design rows 1 to 6 become heading lines, a separator takes the place of row 7, row 8 becomes
// a column-title row, row 9 the units row, and a separator takes the place of row 10. The blank
// row put in front makes 11 headings in all. It may run only once per table, since it clears the
// design from the sheet and raises headingRows.
void FTableView::BuildHeading() {
    FVbxSpreadSheet& sheet = Sheet();
    sheet.SetRedraw(false);
    // Holds the design's own count, which the loops below need; headingRows itself changes before
    // the end of the method.
    const int H = headingRows;
    const int E = GetExtraHeadingRows();
    const auto HeaderRows = [H] { return H; };
    const auto BlankRows = [E] { return 6 + E; };
    QAR_ASSERT(HeaderRows() > 0);
    QAR_ASSERT(BlankRows() <= HeaderRows());
    spreadstream s(kHeadingStreamSize, UnitSystem());
    // A stream that goes to a heading's WriteCells is given the table first, here and in the two
    // handlers that expand the headings again.
    s.SetTable(this);
    // The design rows are read while the sheet still holds them all.
    sheet.SetVirtualMode(false);
    int i = 0;
    // List index i matches design row i + 1 only as long as the blank top row is missing, which is
    // why that row is inserted last.
    for (; i < 6 + E; ++i) {
        auto row = std::make_unique<FHeaderRow>(sheet, i + 1);
        row->WriteCells(s);
        rowList.AddAt(std::move(row), i);
    }
    if (i > 0) {
        rowList.AddAt(std::make_unique<FSeparatorRow>(columnCount), i);
        ++i;
    }
    for (; i < H - 2; ++i) {
        auto row = std::make_unique<FColumnTitleRow>(sheet, i + 1);
        row->WriteCells(s);
        rowList.AddAt(std::move(row), i);
    }
    for (; i < H - 1; ++i) {
        auto row = std::make_unique<FUnitsRow>(sheet, i + 1);
        row->WriteCells(s);
        rowList.AddAt(std::move(row), i);
    }
    if (i > 0) {
        rowList.AddAt(std::make_unique<FSeparatorRow>(columnCount), i);
        ++i;
    }
    // The design's cells go; the rows now live in the list.
    sheet.ClearBlock(1, 1, -1, -1);
    // The borders are wiped as well, over the design's H rows. The row objects took their border
    // words in their constructors, so this must come after all of them are built.
    for (int r = 1; r <= H; ++r)
        for (int c = 1; c <= columnCount; ++c)
            sheet.SetBorder(c, r, 0);
    // Moves every entry down by one, so headingRows has to grow with it; otherwise the last
    // separator would count as a data row.
    rowList.AddAt(std::make_unique<FBlankRow>(columnCount), 0);
    ++headingRows;
    sheet.SetVirtualMode(true);
    sheet.SetMaxRows(rowList.Count());
    // Writing the headings here does not set kRowInSheet. They get the flag when the sheet queries
    // them, and only then does SpanHeadings look at them.
    for (int r = 1; r <= headingRows; ++r)
        rowList.WriteRow(&sheet, r, s);
    sheet.SetRedraw(true);
}

void FTableView::SpanHeadings() {
    // A heading runs on over the empty cells after it, as the design lays the headings out. The widths stay
    // the design's: the heading lines' texts are padded to them, in the sheet and in an export. Texts are
    // measured in bold, which is at least as wide as the plain font.
    FVbxSpreadSheet& sheet = Sheet();
    QFont bold = sheet.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Trailing blanks are cut, so a cell holding only padding counts as empty and a heading may
    // run over it.
    const auto text = [&](int c, int r) {
        QString t = QString::fromStdString(sheet.GetCellText(c, r));
        while (t.endsWith(' '))
            t.chop(1);
        return t;
    };
    for (int r = 1; r <= headingRows && r <= rowList.Count(); ++r) {
        // Title and units rows derive from FHeaderRow and take part; blank and separator rows do
        // not. A row the sheet does not hold has no texts to measure.
        if (!dynamic_cast<FHeaderRow*>(rowList[r - 1]) || !(rowList[r - 1]->Flags & kRowInSheet))
            continue;
        for (int c = 1; c <= columnCount; ++c) {
            // A span of the design's own grows only where its text needs more.
            const int own = std::max(1, sheet.columnSpan(r - 1, c - 1));
            const QString shown = text(c, r);
            // An empty cell or a column without width starts no heading. The index jumps over the
            // cell's own span, and the loop's increment does the last step.
            if (shown.isEmpty() || sheet.columnWidth(c - 1) <= 0) {
                c += own - 1;
                continue;
            }
            // The width is compared in pixels: the text plus 4 for the cell's margins and 6 for
            // what a column width adds.
            const int needed = metrics.horizontalAdvance(shown) + kCellMargins + 6;
            int span = own;
            int width = 0;
            for (int k = 0; k < own; ++k)
                width += sheet.columnWidth(c - 1 + k);
            // Takes in further cells until the text fits, and stops at the last column, at a cell
            // with text or at one that starts a span of its own. With columns of 50 pixels and a
            // text of 120, 130 are needed: the width goes 50, 100, 150 and the span ends at 3.
            while (width < needed && c + span <= columnCount && text(c + span, r).isEmpty() &&
                   sheet.columnSpan(r - 1, c + span - 1) == 1) {
                width += sheet.columnWidth(c + span - 1);
                ++span;
            }
            if (span > own)
                sheet.setSpan(r - 1, c - 1, 1, span);
            // Continues after the last covered cell, so cells under a span are not taken as the
            // start of another one.
            c += span - 1;
        }
    }
}

void FTableView::resizeEvent(QResizeEvent* event) {
    FTableDialog::resizeEvent(event);
    Sheet().setGeometry(0, 0, width(), height());
}

// Writes the rows the sheet asks for, with the 1-based q.row as the first. For a list of 12 rows
// and a query of 5 from row 10, rows 10 to 12 are written, row 13 ends the loop, rowsLoaded is 3
// and atBottom is true. The stream takes the current unit system, so rows loaded after a change of
// units come out right without further work.
void FTableView::EvQueryData(TQueryData& q) {
    FVbxSpreadSheet& sheet = Sheet();
    spreadstream s(kRowStreamSize, UnitSystem());
    bool end = false;
    int loaded = 0;
    for (int r = q.row; r < q.row + q.rowsNeeded && !end; ++r) {
        if (rowList.Count() < r) {
            end = true;
            break;
        }
        rowList.WriteRow(&sheet, r, s);
        ++loaded;
        FSpreadRow* row = rowList[r - 1];
        row->Flags |= kRowInSheet;
        // A row shown for printing gets hidden again here when it is next loaded after the job.
        if (!printingTable && (row->Flags & kRowHidden))
            sheet.SetRowHidden(r, true);
    }
    q.rowsLoaded = loaded;
    q.atTop = q.row == 1;
    q.atBottom = end;
    // The headings' texts are in the sheet only once their rows are held.
    if (loaded > 0 && q.row <= headingRows)
        SpanHeadings();
}

// Without the flag, the handlers for changed preferences and units leave the row alone; the next
// query writes it afresh. The range may reach past the list, hence the check.
void FTableView::EvVirtualClearData(int row, int rowsBeingCleared) {
    for (int r = row; r < row + rowsBeingCleared; ++r)
        if (r >= 1 && r <= rowList.Count())
            rowList[r - 1]->Flags &= uint16_t(~kRowInSheet);
}

// Only a selection within a single row is announced to the other views. Rows without an object
// give nullptr and announce nothing.
void FTableView::EvBlockSelected(int, int row1, int, int row2) {
    if (row1 != row2 || row1 < 1 || row1 > rowList.Count())
        return;
    FObject* object = nullptr;
    PtObject* second = nullptr;
    rowList[row1 - 1]->GetObjects(object, second);
    if (object) {
        FWaitCursorScope wait;
        NotifyObject(object, second, vnObjectSelected, 1, false);
    }
    // GetObjects hands both pointers out held, so each is released here, independently of the
    // other and only after the notification has used them.
    if (object)
        object->Release();
    if (second)
        second->Release();
}

// Finds the first row of the announced object and selects it. It returns true in every case, also
// when the table has no such row.
bool FTableView::VnObjectSelected(ViewNotificationStruct* record) {
    if (!record || !AcceptsObject(record) || !IsSet(record->object))
        return true;
    int found = -1;
    if (IsSet(record->second)) {
        for (int i = 0; i < rowList.Count() && found < 0; ++i) {
            const FSpreadRow* row = rowList[i];
            if (!SameObject(row->GetObjectRef(), record->object))
                continue;
            // A row without a second object stands for the whole object and matches whatever
            // second one was announced. The search stops at the first match.
            const PtOnDemandBase* second = row->GetSecondRef();
            if (!second || !second->HasTarget() || second->SameTarget(record->second))
                found = i;
        }
    } else {
        for (int i = 0; i < rowList.Count() && found < 0; ++i)
            if (SameObject(rowList[i]->GetObjectRef(), record->object))
                found = i;
    }
    if (found < 0)
        return true;
    FVbxSpreadSheet& sheet = Sheet();
    const int r = found + 1;
    sheet.GoToCell(1, r);
    // Selecting here announces nothing: the selection came from elsewhere.
    auto handler = std::move(sheet.onBlockSelected);
    sheet.SelectBlock(0, r, -1, r);
    // The handler must be put back, or the user's later selections in this table would no longer
    // reach the other views.
    sheet.onBlockSelected = std::move(handler);
    return true;
}

// The empty line can only be the last row, so this has to run before rows are added behind it. It
// leaves redrawing off when it removed something; the callers switch it on again at the end of
// their own work.
void FTableView::RemoveEmptyLine() {
    if (rowList.Count() > 0 && rowList[rowList.Count() - 1]->GetRowKind() == kRowEmptyLine) {
        FVbxSpreadSheet& sheet = Sheet();
        sheet.SetRedraw(false);
        // The spans go before the row does, and the list entry goes last because its count still
        // supplies the sheet row number.
        ClearRowSpans(sheet, rowList.Count());
        sheet.DeleteRow(rowList.Count());
        rowList.Destroy(rowList.Count() - 1);
    }
}

// A count equal to headingRows means that no row follows the headings, which holds only after
// BuildHeading has run. The sheet's row count grows before the line is written so that its row
// exists.
void FTableView::AppendEmptyLineIfEmpty(bool write) {
    if (rowList.Count() != headingRows)
        return;
    rowList.Add(std::make_unique<FEmptyLine>());
    FVbxSpreadSheet& sheet = Sheet();
    sheet.SetMaxRows(rowList.Count());
    if (write) {
        spreadstream s(kRowStreamSize, UnitSystem());
        rowList.WriteRow(&sheet, rowList.Count(), s);
    }
}

bool FTableView::VnObjectAdded(ViewNotificationStruct* record) {
    if (!record || !AcceptsObject(record) || !IsSet(record->object))
        return true;
    PtOnDemand<FObject> ref = record->object;
    FObject* object = nullptr;
    // A code other than 0 or a missing object is reported and ends the handler before list or
    // sheet has been touched.
    if (int16 code = ref.LoadTarget(object); code || !object) {
        ReportDBError(HandleOf(this), code, kSource, 1170);
        return true;
    }
    // The object is held before the reference unloads it, so the pointer stays usable until the
    // Release below.
    object->Retain();
    ref.UnloadTarget();
    RemoveEmptyLine();
    AddObjectRows(object, true);
    object->Release();
    FVbxSpreadSheet& sheet = Sheet();
    sheet.SetRedraw(false);
    spreadstream s(kRowStreamSize, UnitSystem());
    WriteObjectRows(record->object, s);
    sheet.SetRedraw(true);
    SyncHiddenRows();
    // Rows that came into view without being held are asked for now.
    sheet.UpdateVirtualRows();
    return true;
}

// Returns whether the table had rows of the object, unlike the handlers for added and changed
// objects, which return true in any case.
bool FTableView::VnObjectDeleted(ViewNotificationStruct* record) {
    if (!record || !AcceptsObject(record) || !IsSet(record->object))
        return true;
    FVbxSpreadSheet& sheet = Sheet();
    sheet.SetRedraw(false);
    const bool removed = RemoveObjectRows(record->object);
    // Comes after the removal, because only then does the count show whether the headings stand
    // alone.
    AppendEmptyLineIfEmpty(true);
    if (removed)
        sheet.SetMaxRows(rowList.Count());
    sheet.SetRedraw(true);
    SyncHiddenRows();
    sheet.UpdateVirtualRows();
    return removed;
}

// Replaces all rows of the object instead of updating them in place, so the object may have more,
// fewer or no rows afterwards. If none are left, the empty line comes back.
bool FTableView::VnObjectChanged(ViewNotificationStruct* record) {
    if (!record || !AcceptsObject(record) || !IsSet(record->object))
        return true;
    PtOnDemand<FObject> ref = record->object;
    FObject* object = nullptr;
    if (int16 code = ref.LoadTarget(object); code || !object) {
        ReportDBError(HandleOf(this), code, kSource, 972);
        return true;
    }
    object->Retain();
    ref.UnloadTarget();
    RemoveEmptyLine();
    FVbxSpreadSheet& sheet = Sheet();
    sheet.SetRedraw(false);
    RemoveObjectRows(record->object);
    InsertObjectRows(record->object);
    AddObjectRows(object, false);
    object->Release();
    sheet.SetMaxRows(rowList.Count());
    spreadstream s(kRowStreamSize, UnitSystem());
    for (int i = 0; i < rowList.Count(); ++i)
        if (SameObject(rowList[i]->GetObjectRef(), record->object)) {
            // Going upwards, each inserted row lands at its final place. If the list is H, A1, B,
            // A2 and the sheet still shows H, B, inserting at 2 gives H, A1, B, and inserting at 4
            // then completes it.
            sheet.InsertRow(i + 1);
            rowList.WriteRow(&sheet, i + 1, s);
        }
    AppendEmptyLineIfEmpty(true);
    sheet.SetRedraw(true);
    SyncHiddenRows();
    sheet.UpdateVirtualRows();
    return true;
}

bool FTableView::OnBarrierPerturbed() {
    FVbxSpreadSheet& sheet = Sheet();
    sheet.SetRedraw(false);
    spreadstream s(kRowStreamSize, UnitSystem());
    for (int i = 0; i < rowList.Count(); ++i) {
        FSpreadRow* row = rowList[i];
        // A hidden row keeps its rewrite mark and is written by a later call, once it is shown
        // again.
        if ((row->Flags & kRowRewrite) && !(row->Flags & kRowHidden)) {
            rowList.WriteRow(&sheet, i + 1, s);
            row->Flags &= uint16_t(~kRowRewrite);
        }
    }
    sheet.SetRedraw(true);
    return true;
}

bool FTableView::VnPreferencesChanged(std::intptr_t) {
    FWaitCursorScope wait;
    FVbxSpreadSheet& sheet = Sheet();
    sheet.SetRedraw(false);
    spreadstream s(kHeadingStreamSize, UnitSystem());
    s.SetTable(this);
    // Starts at 1 because entry 0 is the blank row, which has no text, and ends at the first row
    // that is not a heading.
    for (int i = 1; i < rowList.Count() && rowList[i]->GetRowKind() == kRowHeading; ++i) {
        FSpreadRow* row = rowList[i];
        s.Rewind();
        row->WriteCells(s);
        // The new expansion is kept in the row itself, so a heading that the sheet does not hold
        // needs no writing now; the next query brings it in.
        if (row->Flags & kRowInSheet)
            rowList.WriteRow(&sheet, i + 1, s);
    }
    // A heading row written again has only its design's spans.
    SpanHeadings();
    sheet.SetRedraw(true);
    return true;
}

bool FTableView::VnUnitsChanged(std::intptr_t) {
    FWaitCursorScope wait;
    FVbxSpreadSheet& sheet = Sheet();
    sheet.SetRedraw(false);
    spreadstream s(kHeadingStreamSize, UnitSystem());
    s.SetTable(this);
    for (int i = 0; i < rowList.Count(); ++i) {
        FSpreadRow* row = rowList[i];
        const int kind = row->GetRowKind();
        // Ends at the first note or empty line; the rows behind it are not written again.
        if (kind != kRowHeading && kind != kRowData)
            break;
        // A heading stores its expanded text and must be expanded again even when the sheet does
        // not hold it. Data rows have no such step here: they are written with a stream that
        // carries the new unit system.
        if (kind == kRowHeading) {
            s.Rewind();
            row->WriteCells(s);
        }
        if (row->Flags & kRowInSheet)
            rowList.WriteRow(&sheet, i + 1, s);
    }
    SpanHeadings();
    sheet.SetRedraw(true);
    return true;
}

// With clear set nothing happens; the old rows stay until the call without it replaces them. The
// headings remain in the list throughout.
bool FTableView::VnRevert(bool clear) {
    if (clear)
        return true;
    FVbxSpreadSheet& sheet = Sheet();
    sheet.SetRedraw(false);
    // Runs from the end so that list index i and sheet row i + 1 still belong together after each
    // deletion.
    for (int i = rowList.Count() - 1; i >= headingRows; --i) {
        rowList.Destroy(i);
        ClearRowSpans(sheet, i + 1);
        sheet.DeleteRow(i + 1);
    }
    // This time the rows are loaded behind the existing headings, so an empty table shows as a
    // count of headingRows and not of 0.
    LoadAllRows();
    if (rowList.Count() == headingRows)
        rowList.Add(std::make_unique<FEmptyLine>());
    sheet.SetMaxRows(rowList.Count());
    for (int i = headingRows; i < rowList.Count(); ++i)
        sheet.InsertRow(i + 1);
    sheet.SetRedraw(true);
    SyncHiddenRows();
    // The grid asks for the new rows as they come into view.
    sheet.RefreshVirtual();
    // Expands the headings again for the reloaded document and renews their spans.
    VnPreferencesChanged(0);
    return true;
}

void FTableView::AddNoteRow(PtObject* object, PtObject* second) {
    rowList.Add(std::make_unique<FNoteRow>(object, second));
}

// Runs backwards because each removal moves the later rows down. The reference passed in must not
// be one that lives inside a row of this list: it is still compared after rows have been
// destroyed. The sheet's row count is left to the caller.
bool FTableView::RemoveObjectRows(const PtOnDemandBase& ref) {
    bool removed = false;
    FVbxSpreadSheet& sheet = Sheet();
    for (int i = rowList.Count() - 1; i >= 0; --i)
        if (SameObject(rowList[i]->GetObjectRef(), ref)) {
            rowList.Destroy(i);
            sheet.DeleteRow(i + 1);
            removed = true;
        }
    return removed;
}

// Expects the rows to be in the list already and opens a sheet row for each, from top to bottom,
// so every insertion hits its final position.
void FTableView::WriteObjectRows(const PtOnDemandBase& ref, tablestream& s) {
    FVbxSpreadSheet& sheet = Sheet();
    sheet.SetMaxRows(rowList.Count());
    for (int i = 0; i < rowList.Count(); ++i)
        if (SameObject(rowList[i]->GetObjectRef(), ref)) {
            sheet.InsertRow(i + 1);
            rowList.WriteRow(&sheet, i + 1, s);
        }
}

void FTableView::CmHideRows() {
    FVbxSpreadSheet& sheet = Sheet();
    int c1, first, c2, last;
    if (!sheet.GetSelection(c1, first, c2, last) || last < first)
        return;
    // Without this mark SyncHiddenRows and CmShowAllRows return at once, so it must be set
    // whenever a row gets hidden.
    rowsHidden = 1;
    sheet.SetRedraw(false);
    sheet.Deselect();
    for (int r = first; r <= last; ++r) {
        sheet.SetRowHidden(r, true);
        // The flag in the list is what lasts: the sheet's own hidden state is tied to the row
        // number and is set again from the flag. A selection may reach past the list, hence the
        // check.
        if (r >= 1 && r <= rowList.Count())
            rowList[r - 1]->Flags |= kRowHidden;
    }
    sheet.SetRedraw(true);
}

void FTableView::CmShowAllRows() {
    if (!rowsHidden)
        return;
    rowsHidden = 0;
    FVbxSpreadSheet& sheet = Sheet();
    sheet.SetRedraw(false);
    // The sheet keeps a row hidden after it let the row's text go, so every row is shown.
    for (int i = 0; i < rowList.Count(); ++i) {
        rowList[i]->Flags &= uint16_t(~kRowHidden);
        sheet.SetRowHidden(i + 1, false);
    }
    sheet.SetRedraw(true);
}

void FTableView::SyncHiddenRows() {
    if (!rowsHidden)
        return;
    // The sheet's hidden rows stay where they were when rows above them come or go.
    FVbxSpreadSheet& sheet = Sheet();
    // Sets both states, not only the hidden one. If sheet row 5 was hidden and a row is inserted
    // above it, the flag now belongs to row 6: the loop shows row 5 and hides row 6.
    for (int i = 0; i < rowList.Count(); ++i)
        sheet.SetRowHidden(i + 1, (rowList[i]->Flags & kRowHidden) != 0);
}

void FTableView::CmEditCopy() {
    Sheet().CopySelection();
}

// The program's printer comes first, so tables share it. Otherwise the table creates its own on
// first use and keeps it for later jobs.
TPrinter& FTableView::SharedPrinter() {
    if (newproApp* app = ApplicationOf(this))
        return app->GetPrinter();
    if (!ownPrinter)
        ownPrinter = std::make_unique<TPrinter>();
    return *ownPrinter;
}

void FTableView::CmPrint() {
    FVbxSpreadSheet& sheet = Sheet();
    int c1, first = 1, c2, last = -1;
    // Only a selection of two or more rows limits the print: rows 20 to 24 print alone, while a
    // selection of just row 20 prints the whole table.
    if (!sheet.GetSelection(c1, first, c2, last) || !(first < last)) {
        first = 1;
        last = -1;
    }
    if (first <= headingRows)
        sheet.GoToCell(1, 1);
    // The flag must be up before the hidden rows are shown, or a query during the job would hide
    // them again.
    FPrintingScope printing(ApplicationOf(this));
    sheet.SetRedraw(false);
    // Hidden rows print too; the sheet keeps a row hidden after it let the row's text go, so every hidden
    // row is shown, and it is hidden again when it is next loaded.
    for (int i = 0; i < rowList.Count(); ++i)
        if (rowList[i]->Flags & kRowHidden)
            sheet.SetRowHidden(i + 1, false);
    sheet.SetRedraw(true);

    TSheetPrintSpec spec;
    spec.jobName = GetTableName();
    spec.header = "/l" + SheetPrintText(GetHeadingPrefix() + " " + GetHeadingTitle()) + "/r";
    FVEPDocument* doc = GetVEPDocument();
    // GetPreferences hands the object out held, so it is released as soon as the project name has
    // been copied.
    if (FPreferences* p = doc ? doc->GetPreferences() : nullptr) {
        spec.header += SheetPrintText(p->projectContract.Length() ? p->projectContract.str()
                                                                  : std::string("<Project Name?>"));
        p->Release();
    }
    spec.footer = "/l" + SheetPrintText(doc ? doc->GetDocPath() : std::string()) + "/c/p" + "/r" +
                  SheetPrintText(TableDateText());
    spec.blockOnly = true;
    spec.col1 = 1;
    spec.col2 = -1;
    spec.row1 = first;
    spec.row2 = last;
    spec.marginInches = 0.5;
    // The column headings, from the first column-title row to the line under the units, head every page.
    for (int i = 0; i < headingRows && i < rowList.Count(); ++i)
        if (dynamic_cast<FColumnTitleRow*>(rowList[i])) {
            // For a design of 10 heading rows the first title row is list entry 8, so sheet rows 9
            // to 11 are repeated: titles, units and the closing separator.
            spec.titleRow1 = i + 1;
            spec.titleRow2 = headingRows;
            break;
        }
    spec.groups = PrintGroups();
    {
        // The enclosing block ends the printout before the sheet is brought back to its normal
        // state below.
        TPrinter& printer = SharedPrinter();
        if (doc)
            printer.ProposeOutputFile(RunFileName(*doc, GetTableName(), "pdf"));
        TSheetPrintout printout(sheet, spec, printer.Device());
        printer.Print(this, printout, true);
    }

    // No row counts as held any more; RefreshVirtual below makes the sheet ask again for the rows
    // in view, which sets their flags anew.
    for (int i = 0; i < rowList.Count(); ++i)
        rowList[i]->Flags &= uint16_t(~kRowInSheet);
    // Cleared here and not left to the scope's end, because the queries caused by the refresh
    // below must already hide rows again.
    printingTable = false;
    sheet.SetRedraw(false);
    sheet.GoToCell(1, 1);
    sheet.SetRedraw(true);
    sheet.SetRedraw(false);
    SyncHiddenRows();
    sheet.RefreshVirtual();
    sheet.SetRedraw(true);
}

void FTableView::CmExport() {
    TOpenFileRequest request;
    request.kind = TOpenFileRequest::Save;
    request.owner = HandleOf(this);
    request.title = "Export Table";
    request.filter = "Comma Separated Values (*.csv)|*.csv|";
    request.defaultExt = "csv";
    // The run's own folder, not wherever the program was started, and a name after the run and the table.
    if (FVEPDocument* doc = GetVEPDocument()) {
        request.initialDir = doc->GetDocPath();
        request.fileName = RunFileName(*doc, GetTableName(), "csv");
    }
    request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    // A cancelled dialog returns before the file is opened, so an existing file keeps its content.
    const TOpenFileResult chosen = CommonFileDialogService().Run(request);
    if (!chosen.ok || chosen.path.empty())
        return;
    FWaitCursorScope wait;
    // Binary mode, because the line ends are written out in full below; text mode on Windows would
    // add a second carriage return.
    std::ofstream file(chosen.path, std::ios::binary | std::ios::trunc);
    bool ok = bool(file);
    if (ok) {
        exportstream s(kRowStreamSize, UnitSystem());
        // Reads the list and not the sheet, so rows that were never scrolled into view are
        // exported, and hidden rows as well.
        for (int i = 0; i < rowList.Count() && ok; ++i) {
            FSpreadRow* row = rowList[i];
            const PtOnDemandBase* ref = row->GetObjectRef();
            // Headings, notes and the empty line are passed over; only data rows with an object
            // reach the file.
            if (!ref || !ref->HasTarget() || row->GetRowKind() != kRowData)
                continue;
            // One stream serves all rows, so it is emptied before each; otherwise a line would
            // also contain the rows before it.
            s.Rewind();
            s.SetEndOfLastCell(0);
            row->WriteCells(s);
            std::string line = s.Str();
            FinishCutLine(line);
            // Puts the carriage return in front of the line's last character, the line feed: "1,2"
            // and a line feed, 4 characters, gets it at position 3.
            line.insert(line.size() - 1, "\r");
            file << line;
            ok = bool(file);
        }
        // Buffered text may reach the disk only on closing, so a full disk can show up here first;
        // the state is therefore checked once more afterwards.
        file.close();
        ok = ok && !file.fail();
    }
    if (!ok) {
        std::string text = LoadText(IDS_EXPORT_FAILED);
        // The path replaces the two characters of the placeholder directly, so percent signs in a
        // file name are not taken as format codes. A text without the placeholder is shown as it
        // is.
        if (const std::size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, chosen.path);
        MessageBox(HandleOf(this), text, "Export Table", MB_OK | MB_ICONEXCLAMATION);
    } else if (const std::string leftOut = LeftOutOfExport(); !leftOut.empty()) {
        // The file keeps its layout of data rows only; a partial one is not taken for complete.
        MessageBox(HandleOf(this), leftOut, "Export Table", MB_OK | MB_ICONINFORMATION);
    }
}
