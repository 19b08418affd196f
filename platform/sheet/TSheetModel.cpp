/*
 * Feeds a Qt table view from a sparse map of cells. Callers count rows and columns from 1 and Qt
 * from 0, so crossing over adds or subtracts one; row 0 and column 0 hold header texts, and row
 * kWholeColumn holds a column's defaults. Changes made through Cell are announced by ChangedCell
 * or ChangedAll, while an edit in the view goes to setData, which stores the text, signals the
 * view and calls onEdited.
 */
#include "platform/sheet/TSheetModel.h"

#include <algorithm>

#include <QBrush>
#include <QColor>
#include <QFont>

namespace {
// Locked cells are shown dimmed on grey.
const QColor kLockedBack(224, 224, 224);
const QColor kLockedText(96, 96, 96);
} // namespace

// A flat table: a valid parent is a cell, and cells have no children.
int TSheetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows;
}
int TSheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols;
}

void TSheetModel::SetSize(int r, int c) {
    beginResetModel();
    rows = r < 0 ? 0 : r;
    cols = c < 0 ? 0 : c;
    // Cells beyond the new size are erased, so growing again brings them back blank.
    for (auto it = cells.begin(); it != cells.end();)
        it = (it->first.first > rows || it->first.second > cols) ? cells.erase(it) : std::next(it);
    endResetModel();
}

// Creates the cell when it is not there; Find looks without creating.
TSheetCell& TSheetModel::Cell(int col, int row) {
    return cells[{row, col}];
}

const TSheetCell* TSheetModel::Find(int col, int row) const {
    auto it = cells.find({row, col});
    return it == cells.end() ? nullptr : &it->second;
}

// Nothing is signalled for the corner (0, 0) or for a body cell beyond the sheet.
void TSheetModel::ChangedCell(int col, int row) {
    if (row >= 1 && col >= 1 && row <= rows && col <= cols)
        emit dataChanged(index(row - 1, col - 1), index(row - 1, col - 1));
    else if (row == 0 && col >= 1)
        emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    else if (col == 0 && row >= 1)
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
}

void TSheetModel::ChangedAll() {
    if (rows > 0 && cols > 0)
        emit dataChanged(index(0, 0), index(rows - 1, cols - 1));
    emit headerDataChanged(Qt::Horizontal, 0, cols > 0 ? cols - 1 : 0);
}

void TSheetModel::DropRows(int first, int last) {
    // Keys sort by row and then column, so one pass from {first, 0} covers the rows, header texts
    // in column 0 included.
    for (auto it = cells.lower_bound({first, 0}); it != cells.end() && it->first.first <= last;) {
        // The cell's format stays; only what the handler wrote goes.
        it->second.text.clear();
        ++it;
    }
    if (first <= last && first >= 1 && rows > 0)
        emit dataChanged(index(std::max(0, first - 1), 0),
                         index(std::min(rows, last) - 1, std::max(0, cols - 1)));
}

// Moves the cells from fromRow on, formats included, and leaves the row count alone. With fromRow
// 5 and by -2, rows 5 and 6 are dropped and row 7 becomes 5; with by 2, row 5 becomes 7.
void TSheetModel::ShiftRows(int fromRow, int by) {
    std::map<std::pair<int, int>, TSheetCell> moved;
    for (auto& [key, cell] : cells) {
        if (key.first < fromRow || key.first == kWholeColumn) {
            moved[key] = std::move(cell);
        } else if (by < 0 && key.first < fromRow - by) {
            continue; // the deleted row
        } else {
            moved[{key.first + by, key.second}] = std::move(cell);
        }
    }
    cells = std::move(moved);
    ChangedAll();
}

// The cell's own format replaces the column's as a whole; the two are not merged.
const TCellFormat* TSheetModel::FormatOf(int col, int row) const {
    if (const TSheetCell* c = Find(col, row); c && c->format)
        return &*c->format;
    if (const TSheetCell* c = Find(col, kWholeColumn); c && c->format)
        return &*c->format;
    return nullptr;
}

bool TSheetModel::IsLocked(int col, int row) const {
    const TSheetCell* c = Find(col, row);
    const TSheetCell* whole = Find(col, kWholeColumn);
    // A cell cannot unlock itself in a locked column.
    return (c && c->locked) || (whole && whole->locked);
}

QVariant TSheetModel::data(const QModelIndex& idx, int role) const {
    if (!idx.isValid())
        return {};
    const TSheetCell* c = Find(idx.column() + 1, idx.row() + 1);
    const TCellFormat* format = FormatOf(idx.column() + 1, idx.row() + 1);
    const bool locked = IsLocked(idx.column() + 1, idx.row() + 1);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (format && format->type == TCellType::CheckBox)
            return {};
        if (format && format->type == TCellType::Button)
            return QString::fromStdString(format->label);
        // Rounding is for display only; editing gets the full text. With shownDecimals 2,
        // "3.14159" shows as 3.14, and text that is not a number shows unchanged.
        if (c && role == Qt::DisplayRole && format && format->shownDecimals >= 0) {
            bool number = false;
            const double value = QString::fromStdString(c->text).trimmed().toDouble(&number);
            if (number)
                return QString::number(value, 'f', std::min(format->shownDecimals, 15));
        }
        return c ? QString::fromStdString(c->text) : QString();
    case Qt::CheckStateRole:
        if (format && format->type == TCellType::CheckBox)
            return (c && c->text == "1") ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::FontRole:
        if (c && c->bold) {
            QFont f = font;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole: {
        const int a = c ? c->align : 0;
        const Qt::Alignment h = a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        return static_cast<int>(h | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
        // A cell's own colour wins over the locked grey.
        if (c && c->back)
            return QBrush(QColor(GetRValue(*c->back), GetGValue(*c->back), GetBValue(*c->back)));
        if (locked)
            return QBrush(kLockedBack);
        return {};
    case Qt::ForegroundRole:
        return locked ? QVariant(QBrush(kLockedText)) : QVariant();
    default:
        return {};
    }
}

bool TSheetModel::setData(const QModelIndex& idx, const QVariant& value, int role) {
    if (!idx.isValid())
        return false;
    const int col = idx.column() + 1;
    const int row = idx.row() + 1;
    // Tested here as well because setData can be called without asking flags.
    if (IsLocked(col, row))
        return false;
    TSheetCell& c = Cell(col, row);
    // Anything but fully checked is stored as 0; data shows a tick only for the text 1.
    if (role == Qt::CheckStateRole)
        c.text = std::string(1, value.toInt() == Qt::Checked ? '1' : '0');
    else if (role == Qt::EditRole)
        c.text = value.toString().toStdString();
    else
        return false;
    emit dataChanged(idx, idx);
    // quiet holds back the handler but not the view's update.
    if (onEdited && !quiet)
        onEdited(col, row);
    return true;
}

Qt::ItemFlags TSheetModel::flags(const QModelIndex& idx) const {
    if (!idx.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (IsLocked(idx.column() + 1, idx.row() + 1))
        return f;
    const TCellFormat* format = FormatOf(idx.column() + 1, idx.row() + 1);
    // Not editable, so that no text editor opens over the box.
    if (format && format->type == TCellType::CheckBox)
        return f | Qt::ItemIsUserCheckable;
    if (format && format->type == TCellType::Button)
        return f;
    return f | Qt::ItemIsEditable;
}

QVariant TSheetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Horizontal) {
        const TSheetCell* c = Find(section + 1, 0);
        // A header cell that exists with empty text gives a blank header; the number appears only
        // where there is no cell.
        return c ? QString::fromStdString(c->text) : QString::number(section + 1);
    }
    const TSheetCell* c = Find(0, section + 1);
    return c ? QString::fromStdString(c->text) : QString::number(section + 1);
}
