#pragma once
// The base of every table: a modeless dialog holding one spreadsheet, shown in an MDI child, and a view of
// the run. It keeps one row object per sheet row, hands rows to the sheet only as the sheet asks for them,
// follows the run's notifications and carries the table commands (Hide Rows, Show All Rows, Copy, Print,
// Print Preview, Export). A table supplies its rows, its heading words and which objects it shows.

#include "TABLES/FSpreadRow.h"
#include "UI/views/FVEPView.h"
#include "platform/gui/TDialog.h"
#include "platform/sheet/TSpreadSheet.h"

#include <memory>
#include <string>
#include <vector>

class TPrinter;
class tablestream;

// The spreadsheet control of a table (control 102 of its dialog).
class FVbxSpreadSheet : public TSpreadSheet {
public:
    using TSpreadSheet::TSpreadSheet;
};

// The cells a table's sheet is designed with: the heading template rows 1..H (cells separated by tabs), the
// borders drawn in the design (bits 1 left, 2 right, 4 top, 8 bottom; rows and columns from 1, missing
// entries 0), the column widths in characters and the sheet's size in pixels.
struct FTableDesign {
    int columns = 1;
    int headingRows = 7;
    std::vector<double> columnWidths;
    std::vector<std::string> rows;
    std::vector<std::vector<int>> borders;
    int width = 640;
    int height = 400;
    // The window opens as tall as its rows need, as far as the workspace reaches, when its design is
    // shorter than its headings and a few rows.
    bool tallForRows = false;
};

// Commands of the table.
inline constexpr int CM_TABLE_PRINT = 24337;
inline constexpr int CM_TABLE_PRINT_PREVIEW = 24340;
inline constexpr int CM_TABLE_COPY = 24323;
inline constexpr int CM_TABLE_HIDE_ROWS = 292;
inline constexpr int CM_TABLE_SHOW_ALL_ROWS = 291;
inline constexpr int CM_TABLE_EXPORT = 127;
inline constexpr int kTableSheetId = 102;

// The rows in sheet order: entry n - 1 is sheet row n. Removing an entry deletes its row.
class FSpreadRowList {
public:
    int Count() const { return int(rows.size()); }
    FSpreadRow* operator[](int i) const { return rows[std::size_t(i)].get(); }
    void Add(std::unique_ptr<FSpreadRow> row) { rows.push_back(std::move(row)); }
    void AddAt(std::unique_ptr<FSpreadRow> row, int i);
    void Destroy(int i);
    void Flush() { rows.clear(); }
    void WriteRow(TSpreadSheet* sheet, int n, tablestream& s) const;
    bool IsHidden(int i) const;

private:
    std::vector<std::unique_ptr<FSpreadRow>> rows;
};

class FTableDialog : public TDialog {
public:
    FTableDialog(QWidget* parent, int resourceId, const FTableDesign& design);
    ~FTableDialog() override;
    FVbxSpreadSheet& Sheet() const { return *sheet; }

protected:
    // Escape does not close a table; closing its frame does.
    void reject() override {}
    void closeEvent(QCloseEvent* event) override { QWidget::closeEvent(event); }

private:
    FVbxSpreadSheet* sheet;
};

class FTableView : public FTableDialog, public FVEPView {
public:
    FTableView(FVEPDocument& document, QWidget* parent, int resourceId, const FTableDesign& design);
    ~FTableView() override;

    // What a table supplies.
    virtual int GetExtraHeadingRows() { return 0; }
    virtual int GetDataRowEnd() = 0;
    virtual std::string GetHeadingPrefix() { return "<type>"; }
    virtual std::string GetHeadingTitle() { return "<unnamed>"; }
    virtual std::string GetDesignName() { return ""; }
    virtual int VehicleFromDigit(char /*digit*/) { return 9; }
    virtual bool AcceptsObject(ViewNotificationStruct* /*record*/) { return false; }
    virtual void AddObjectRows(FObject* /*object*/, bool /*adding*/) {}
    virtual void InsertObjectRows(const PtOnDemandBase& /*ref*/) {}
    virtual void LoadAllRows() {}
    virtual bool HasBarrierDesign() { return false; }
    virtual const char* GetTableName() = 0;
    // The runs of sheet rows a print keeps together on a page: none by default.
    virtual std::vector<TSheetPrintSpec::Group> PrintGroups() { return {}; }
    // What an export of the table's data rows leaves out that the user must know of; empty when nothing.
    virtual std::string LeftOutOfExport() { return {}; }

    // The view.
    const char* GetViewName() override { return GetTableName(); }
    void* GetWindow() override { return static_cast<QWidget*>(static_cast<FTableDialog*>(this)); }
    bool OwnsWindow(HWND window);
    bool SetDocTitle(const char* docname, int index) override;
    const char* GetViewTypeName() override { return "Table Dialog"; }
    bool VnIsDirty() override { return false; }
    bool VnRevert(bool clear) override;
    bool VnCommit(bool) override { return true; }
    bool HandleNotification(int code, std::intptr_t item) override;
    void BringWindowToTop() override { raise(); }
    // A table holds nothing unsaved.
    bool CanClose() override { return true; }
    void SetupWindow() override;

    // The sheet's events.
    void EvQueryData(TQueryData& q);
    void EvVirtualClearData(int row, int rowsBeingCleared);
    void EvBlockSelected(int col1, int row1, int col2, int row2);

    // The notifications.
    bool VnObjectSelected(ViewNotificationStruct* record) override;
    bool VnObjectAdded(ViewNotificationStruct* record) override;
    bool VnObjectDeleted(ViewNotificationStruct* record) override;
    bool VnObjectChanged(ViewNotificationStruct* record) override;
    bool VnObjectPerturbed(PerturbNotificationStruct*) override { return true; }
    bool VnPreferencesChanged(std::intptr_t) override;
    bool VnUnitsChanged(std::intptr_t) override;
    bool VnAllObjectsChanged(ViewNotificationStruct*) override { return true; }
    // Notification 29, for the tables that mark rows to rewrite after a perturbation.
    bool OnBarrierPerturbed();

    // The commands.
    void CmHideRows();
    void CmShowAllRows();
    void CmEditCopy();
    void CmPrint();
    void CmPrintPreview() {}
    void CmExport();

    // For the tables.
    void AddNoteRow(PtObject* object, PtObject* second);
    bool RemoveObjectRows(const PtOnDemandBase& ref);
    void WriteObjectRows(const PtOnDemandBase& ref, tablestream& s);

    FSpreadRowList& Rows() { return rowList; }
    int HeadingRowCount() const { return headingRows; }
    int ColumnCount() const { return columnCount; }
    bool RowsHidden() const { return rowsHidden != 0; }
    // The unit system of the run, 0 without one.
    int16 UnitSystem() const;
    // True while any table prints.
    static bool Printing();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetupSheet();
    void BuildHeading();
    // Lets each heading run on over the empty cells after it.
    void SpanHeadings();
    void RemoveEmptyLine();
    void AppendEmptyLineIfEmpty(bool write);
    void SyncHiddenRows();
    // Finds the printer the program shares, or one of the tables' own.
    TPrinter& SharedPrinter();

    int32 columnCount = 1;
    int32 headingRows = 7;
    int16 rowsHidden = 0;
    FSpreadRowList rowList;
    FTableDesign design;
    // Only for a table outside the program's main window.
    std::unique_ptr<TPrinter> ownPrinter;
};
