#pragma once
// The spreadsheet control with a typed interface: cells and their types, block texts (cells split by tab,
// rows ended by carriage return), locking, colours, bold, alignment, borders, column widths (0 hides), hidden
// rows, selection, inserting and deleting rows, the clipboard and printing with a header and a footer.
// Rows and columns count from 1; row 0 holds the column titles and column 0 the row headers.
//
// In on-demand mode the sheet holds only the rows around the visible ones. It asks for rows as they come
// into view (rows wanted) and hands back every held row before it drops it (rows discarded), so a row that
// may have been edited can be read out first.

#include "platform/gdi/GdiTypes.h"

#include <QTableView>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPrinter;
class TSheetModel;

enum class TCellType { Text, Integer, Float, CheckBox, Button, ComboList };

struct TCellFormat {
    TCellType type = TCellType::Text;
    int maxLength = 0;       // text cells; 0: no limit
    double min = 0, max = 0; // integer and float cells, when min < max
    int decimals = 2;        // float cells
    // A number is shown with this many decimals while its text keeps every digit; -1 shows the text.
    int shownDecimals = -1;
    std::string label;              // button cells
    std::vector<std::string> items; // list cells
};

// Directions of a rows-wanted request.
inline constexpr int SS_VDIR_DOWN = 1;
inline constexpr int SS_VDIR_UP = 2;
inline constexpr int SS_VDIR_TOP = 3;
inline constexpr int SS_VDIR_BOTTOM = 4;

struct TQueryData {
    int row = 0;        // first row wanted
    int rowsNeeded = 0; // how many
    int direction = SS_VDIR_DOWN;
    // Answers of the handler.
    int rowsLoaded = 0;
    bool atTop = false;
    bool atBottom = false;
};

// Header and footer texts take /l, /c and /r to start their left, centre and right parts, /p for the page
// number and // for a slash of their own (a path's).
struct TSheetPrintSpec {
    std::string jobName;
    std::string header;
    std::string footer;
    bool blockOnly = false; // print only the block below
    int col1 = 1, row1 = 1, col2 = -1, row2 = -1;
    double marginInches = 0.5;
    // Rows printed again at the top of every page that does not hold them (the column headings); none when
    // titleRow1 is 0.
    int titleRow1 = 0, titleRow2 = 0;
    // Runs of rows kept on one page when they fit on one (a receiver's rows, a summary block).
    struct Group {
        int row1 = 0, row2 = 0;
        // The group's first rows that are headings of its own: no column headings stand over its rows, and
        // a page that begins further into the group repeats these instead.
        int headings = 0;
    };
    std::vector<Group> groups;
};
// A text of the caller's own for a header or footer part: its slashes doubled, so that a path's "/r" or "/c"
// starts no other part.
std::string SheetPrintText(const std::string& text);

class TSpreadSheet : public QTableView {
public:
    explicit TSpreadSheet(QWidget* parent = nullptr);
    ~TSpreadSheet() override;

    // With fits, the sheet asks for the width of all its shown columns (as far as two thirds of the screen),
    // so that a dialog around it opens with every column in view.
    void SetWidthFitsColumns(bool fits);
    QSize sizeHint() const override;

    // Size. In on-demand mode the row count is the number of rows the sheet shows (-1: none).
    void SetMaxCols(int cols);
    int GetMaxCols() const;
    void SetMaxRows(int rows);
    int GetMaxRows() const;

    // Cells. A text written into a row that is not held in on-demand mode is ignored.
    void SetCellText(int col, int row, const std::string& text);
    std::string GetCellText(int col, int row) const;
    // Block texts: col2 or row2 of -1 means up to the last column or row. Writing replaces the cells of
    // each row given, empty where the row has fewer fields; rows may end with CR, CR LF or LF.
    void SetBlockText(int col1, int row1, int col2, int row2, const std::string& text);
    std::string GetBlockText(int col1, int row1, int col2, int row2) const;
    void ClearBlock(int col1, int row1, int col2, int row2);

    void SetCellFormat(int col1, int row1, int col2, int row2, const TCellFormat& format);
    TCellFormat GetCellFormat(int col, int row) const;
    void SetLock(int col1, int row1, int col2, int row2, bool locked);
    bool IsLocked(int col, int row) const;
    void SetBackColor(int col1, int row1, int col2, int row2, COLORREF color);
    void SetBold(int col1, int row1, int col2, int row2, bool bold);
    // 0 left, 1 right, 2 centre.
    void SetAlign(int col1, int row1, int col2, int row2, int align);
    // Bits 1 left, 2 right, 4 top, 8 bottom.
    void SetBorder(int col, int row, int mask);
    // A text wider than its cell runs on over the empty cells to its right, as far as it needs, as a sheet
    // shows such a heading; the run takes the borders of its first cell.
    void LetTextRunOn(int col, int row);
    int GetBorder(int col, int row) const;

    // Widths in characters of the sheet's font; 0 hides the column. Column 0 is the row-header column.
    void SetColumnWidth(int col, double chars);
    double GetColumnWidth(int col) const;
    // A shown column narrower than its heading's longest line is widened to hold it.
    void WidenToHeading(int col);
    // Heights in lines of the sheet's font.
    void SetRowHeight(int row, double lines);
    void SetRowHidden(int row, bool hidden);
    bool IsRowHidden(int row) const;
    // Bulk changes between SetRedraw(false) and SetRedraw(true) are shown once.
    void SetRedraw(bool on);

    // Selection; a whole row selected reports first column 0 and last column -1.
    bool IsBlockSelected() const;
    bool GetSelection(int& col1, int& row1, int& col2, int& row2) const;
    void SelectBlock(int col1, int row1, int col2, int row2);
    void Deselect();
    void SetActiveCell(int col, int row);
    // The cell becomes the active one, alone selected, and the sheet takes the focus: typing replaces its text.
    void FocusCell(int col, int row);
    // Scrolls so that the cell is at the top left (or, with bottom, the row at the bottom).
    void GoToCell(int col, int row, bool bottom = false);

    // Insert a blank row before row and delete row; following rows move. The row count stays: set it first.
    void InsertRow(int row);
    void DeleteRow(int row);

    // Clipboard, as tab-separated fields with rows ended by CR LF.
    void CopySelection();
    void CutSelection();
    void Paste();

    // On-demand mode.
    void SetVirtualMode(bool on);
    bool IsVirtualMode() const { return virtualMode; }
    // Rows held beyond the visible ones, above and below.
    void SetVirtualOverscan(int rows) { overscan = rows < 0 ? 0 : rows; }
    int VirtualFirstRow() const { return heldFirst; }
    int VirtualRowCount() const { return heldCount; }
    // Drops the held rows (handing them back first) and asks for the visible rows again.
    void RefreshVirtual();
    // Asks for the rows now in view that are not held.
    void UpdateVirtualRows();

    // Asks for every row of the range, as if it had scrolled into view (on-demand mode; printing).
    void HoldRows(int first, int last);

    // Prints without a dialog; returns the number of pages (0 when nothing was printed). A printer whose
    // start failed stays with its owner to renew (TPrinter does).
    int Print(QPrinter& printer, const TSheetPrintSpec& spec);

    // Events.
    std::function<void(TQueryData&)> onQueryData;
    std::function<void(int row, int count)> onVirtualClearData;
    std::function<void(int col1, int row1, int col2, int row2)> onBlockSelected;
    std::function<void(int col, int row)> onButtonClicked;
    std::function<void(int col, int row)> onCellChanged;
    std::function<void(int col, int row)> onEditMode;

    TSheetModel& Model() { return *sheetModel; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // Tab after the last cell and Shift+Tab before the first leave the sheet for the dialog's next control.
    bool focusNextPrevChild(bool next) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    // Whether Tab (next) or Shift+Tab from the active cell goes past the sheet's last or first cell.
    bool LeavesAt(bool next);
    bool widthFitsColumns = false;
    void Hold(int first, int last, int direction);
    void Discard(int first, int last);
    int CharWidth() const;
    void ForBlock(int col1, int row1, int col2, int row2, const std::function<void(int, int)>& f);

    std::unique_ptr<TSheetModel> sheetModel;
    bool virtualMode = false;
    int overscan = 10;
    int heldFirst = 0;
    int heldCount = 0;
    bool inVirtual = false;
    std::vector<double> widths;
};
