#pragma once
// The point sheet of an object dialog: one row per point of the current object, rows loaded from the run
// as they come into view and written back when the sheet drops them or the dialog takes its data; rows
// inserted, appended and deleted from the Edit menu; the clipboard; printing; and collapsing the columns
// that the current page does not concern. Everything about the object comes through the hooks.

#include "NOBJECT/FObject.h"

#include <string>
#include <vector>

class FPoint;
class FVEPDocument;
class QPrinter;
class TDialog;
class TSpreadSheet;
struct TQueryData;

inline constexpr int IDC_POINT_SHEET = 141;

// The Edit and File commands the sheet answers.
enum FSpreadCommand {
    CM_SHEET_PRINT = 24337,
    CM_SHEET_COPY = 24323,
    CM_SHEET_CUT = 24322,
    CM_SHEET_PASTE = 24324,
    CM_INSERT_ROW = 153,
    CM_APPEND_ROW = 293,
    CM_DELETE_ROW = 152,
    CM_COLLAPSE_COLUMNS = 164,
};

// A row text not stored because one of its numbers cannot be read.
inline constexpr unsigned IDS_ROW_NOT_READ = 25698;

class FSpreadDialog {
public:
    // columns: the field columns, titles in row 0; widths: the design width of each column from 0.
    FSpreadDialog(TDialog& owner, int sheetId, const std::vector<std::string>& titles,
                  const std::vector<double>& widths);
    virtual ~FSpreadDialog();
    FSpreadDialog(const FSpreadDialog&) = delete;
    FSpreadDialog& operator=(const FSpreadDialog&) = delete;

    virtual std::string GetPrintTitle() = 0;
    // The row's fields separated by tabs and ended by "\r"; empty when the row has nothing to show.
    virtual std::string GetRowText(FPoint* point, int row) = 0;
    // false when a field cannot be read; the point is then left as it was.
    virtual bool ParseRowText(const std::string& text, FPoint* point) = 0;
    virtual FPolylineObject* GetObject() = 0;
    virtual FVEPDocument* RunDocument() = 0;
    virtual FPointOnDemandLSet* GetPointList() = 0;
    // A new point, not yet in the database.
    virtual FPoint* CreateNewPoint() = 0;
    virtual void SetDirty(bool dirty, bool affectsResults) = 0;
    virtual bool IsDirty() = 0;
    // The rows as records: the object's points, unless the rows are records of another kind (vehicle
    // flows, emission elements) and the dialog answers these instead.
    virtual PtSetBase* GetRowSet();
    // The record that holds the row set, stored again after a row is deleted.
    virtual PtObject* GetRowOwner();
    virtual std::string GetRecordText(PtObject* record, int row);
    virtual bool ParseRecordText(const std::string& text, PtObject* record);
    virtual PtObject* CreateNewRecord();

    // Reads the design widths and sets the on-demand mode up.
    void SetupSheet();
    // 1: refill the sheet from the current object; 0: store the rows the sheet holds.
    int TransferSheet(int direction);

    void Print(QPrinter& printer);
    void CopyCells();
    void CutCells();
    void PasteCells();
    void InsertRow();
    void AppendRow();
    void DeleteRow();
    // The 1-based field columns the current page does not concern; none shows every column.
    void HideColumns(const std::vector<int>& columns);
    void ToggleColumns();
    // Widens the shown columns that are narrower than their heading or the text of rows first to last.
    void FitColumns(int first, int last);

    TSpreadSheet* Sheet() const { return sheet; }
    bool IsExpanded() const { return expanded; }
    bool IsCollapsible() const { return collapsible; }

protected:
    // The owner's caption for the sheet's messages.
    virtual std::string MessageCaption() = 0;

private:
    void RowsWanted(TQueryData& query);
    void StoreRows(int first, int count);
    void AddRow(int row, bool append);
    int SelectedRow() const;
    void ApplyWidths(const std::vector<double>& widths);

    TDialog& owner;
    TSpreadSheet* sheet;
    bool expanded = true;
    bool collapsible = false;
    bool loading = false;
    int columnCount = 0;
    std::vector<double> designWidths;
    std::vector<double> collapsedWidths;
};

// The fields of a row text: the leading integer, then up to coordinates decimals that follow tabs. A
// comma counts only as digit grouping ("1,234.5"); any other comma makes the field unreadable. A field
// that does not begin with a number gives 0. Returns false for an unreadable field; taken counts the
// decimals found before the first missing tab.
struct FRowFields {
    long number = 0;
    double values[8] = {};
    int taken = 0;
};
bool ParseRowFields(const std::string& text, int coordinates, FRowFields& out);
// Removes commas that group the digits of a number's whole part in threes ("12,345.5"); false when a
// comma stands anywhere else ("62,5"), so a decimal comma is never read as a larger number.
bool Ungroup(std::string& field);
