#pragma once
// The cells behind the spreadsheet control: 1-based rows and columns, row 0 the titles, column 0 the row
// headers. Only rows that hold something are stored.

#include "platform/sheet/TSpreadSheet.h"

#include <QAbstractTableModel>

#include <functional>
#include <map>
#include <optional>

struct TSheetCell {
    std::string text;
    bool bold = false;
    bool locked = false;
    int align = 0;
    int border = 0;
    std::optional<COLORREF> back;
    std::optional<TCellFormat> format;
};

class TSheetModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void SetSize(int rows, int cols);
    int Rows() const { return rows; }
    int Cols() const { return cols; }
    // The cell (created on demand) and a read-only look.
    TSheetCell& Cell(int col, int row);
    const TSheetCell* Find(int col, int row) const;
    // Formats and locks given for all rows of a column live under this row key, so rows that come and go in
    // on-demand mode keep them.
    static constexpr int kWholeColumn = -1;
    const TCellFormat* FormatOf(int col, int row) const;
    bool IsLocked(int col, int row) const;
    void ChangedCell(int col, int row);
    void ChangedAll();
    // Drops the rows first..last (texts and their formats stay only where the whole sheet keeps them).
    void DropRows(int first, int last);
    void ShiftRows(int fromRow, int by);
    // A block's cell texts may change without events while the program writes them.
    bool quiet = false;
    std::function<void(int col, int row)> onEdited;
    QFont font;

private:
    int rows = 0;
    int cols = 0;
    std::map<std::pair<int, int>, TSheetCell> cells; // (row, col)
};
