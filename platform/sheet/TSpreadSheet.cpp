/*
 * Shows the cells of a TSheetModel in a Qt table view and gives callers block-wise access to their
 * text, format, locks and look. Columns and rows count from 1 here, with 0 for the headings, so
 * calls into Qt subtract one; in block calls a negative end means the last column or row. In
 * on-demand mode just a window of rows, heldFirst and heldCount, has its texts in the model:
 * scrolling and resizing lead to UpdateVirtualRows, which hands leaving rows back through
 * onVirtualClearData and asks for new ones through onQueryData. The window has to be set before
 * rows are asked for, because SetCellText drops text for rows outside it. Edits, selections,
 * button clicks and editor starts reach the owner through optional callbacks, and Print drives a
 * TSheetPrintout page by page.
 */
#include "platform/sheet/TSpreadSheet.h"

#include "platform/gui/Validators.h"

#include "platform/sheet/TSheetModel.h"
#include "platform/sheet/TSheetPrintout.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDoubleValidator>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace {

// Keeps empty fields, so a position in the result is a column offset: "a", tab, tab, "b" gives
// three fields with the middle one empty. An empty string gives one empty field, not none.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    return out;
}

// Rows of a block text; CR LF, CR and LF all end a row, and a final row end adds no empty row.
std::vector<std::string> SplitRows(const std::string& text) {
    std::vector<std::string> rows;
    std::string row;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            rows.push_back(row);
            row.clear();
            // The LF of a CR LF pair is skipped here; otherwise it would end a second, empty row.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            row += c;
        }
    }
    // Text after the last row end is still a row. Empty rows inside the text were already stored
    // by the loop, and an empty text gives no rows at all.
    if (!row.empty())
        rows.push_back(row);
    return rows;
}

// Borders, typed editors.
class TSheetDelegate final : public QStyledItemDelegate {
public:
    TSheetDelegate(TSheetModel& m, QObject* parent) : QStyledItemDelegate(parent), model(m) {}

    // The border goes on after the base class has painted, so the cell's background can't cover
    // it. The mask has one bit a side: 1 left, 2 right, 4 top, 8 bottom, so 5 draws the left and
    // top lines.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(p, option, index);
        const TSheetCell* c = model.Find(index.column() + 1, index.row() + 1);
        if (!c || !c->border)
            return;
        p->save();
        p->setPen(QPen(Qt::black, 1));
        const QRect r = option.rect;
        if (c->border & 1)
            p->drawLine(r.topLeft(), r.bottomLeft());
        if (c->border & 2)
            p->drawLine(r.topRight(), r.bottomRight());
        if (c->border & 4)
            p->drawLine(r.topLeft(), r.topRight());
        if (c->border & 8)
            p->drawLine(r.bottomLeft(), r.bottomRight());
        p->restore();
    }

    // The cell's format picks the editor: a combo box for a list, otherwise a line edit with a
    // validator or a length limit. The view's parent widget owns the result, and the validators
    // belong to their line edit.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const TCellFormat* f = model.FormatOf(index.column() + 1, index.row() + 1);
        if (f && f->type == TCellType::ComboList) {
            auto* combo = new QComboBox(parent);
            for (const std::string& item : f->items)
                combo->addItem(QString::fromStdString(item));
            return combo;
        }
        auto* edit = new QLineEdit(parent);
        if (f && f->type == TCellType::Integer) {
            auto* v = new QIntValidator(edit);
            // A range counts only when min is below max. Equal bounds, such as 0 and 0, leave the
            // validator without limits of the cell's own.
            if (f->min < f->max)
                v->setRange(static_cast<int>(f->min), static_cast<int>(f->max));
            edit->setValidator(v);
        } else if (f && f->type == TCellType::Float) {
            auto* v = new QDoubleValidator(edit);
            v->setNotation(QDoubleValidator::StandardNotation);
            v->setDecimals(f->decimals);
            if (f->min < f->max)
                v->setRange(f->min, f->max, f->decimals);
            edit->setValidator(v);
        } else if (f && f->maxLength > 0) {
            edit->setMaxLength(f->maxLength);
        }
        // A key the cell drops says so, as the fields of the dialogs do.
        std::string hint;
        // Cells that are neither Integer nor Float pass an empty hint.
        if (f && f->type == TCellType::Integer)
            hint = NumberInputHint(false, f->min, f->max);
        else if (f && f->type == TCellType::Float)
            hint = NumberInputHint(true, f->min, f->max) + ", at most " + std::to_string(f->decimals) +
                   (f->decimals == 1 ? " decimal" : " decimals");
        WatchRefusedKeys(edit, hint);
        (void)option;
        return edit;
    }

    // The combo box is not editable, so it takes the cell's text only when that is one of its
    // items; otherwise it stays on the item it shows.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentText(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            m->setData(index, combo->currentText(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, m, index);
    }

private:
    TSheetModel& model;
};

} // namespace

// The delegate is a child of the view and keeps a reference to the model, while the view owns the
// model through sheetModel. The callbacks are tested when they are called, so an owner may set
// them at any time after construction.
TSpreadSheet::TSpreadSheet(QWidget* parent)
    : QTableView(parent), sheetModel(std::make_unique<TSheetModel>()) {
    sheetModel->font = font();
    setModel(sheetModel.get());
    setItemDelegate(new TSheetDelegate(*sheetModel, this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
    sheetModel->onEdited = [this](int col, int row) {
        if (onCellChanged)
            onCellChanged(col, row);
    };
    // This has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one. Clearing the selection calls nothing, since
    // GetSelection then returns false.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        int c1, r1, c2, r2;
        if (onBlockSelected && GetSelection(c1, r1, c2, r2))
            onBlockSelected(c1, r1, c2, r2);
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const TCellFormat* f = sheetModel->FormatOf(index.column() + 1, index.row() + 1);
        if (f && f->type == TCellType::Button && onButtonClicked)
            onButtonClicked(index.column() + 1, index.row() + 1);
    });
}

TSpreadSheet::~TSpreadSheet() {
    // Members are destroyed before the base class, so the model would go while the table still
    // pointed to it. Detaching it first prevents that.
    setModel(nullptr);
}

// The width list has one entry more than there are columns, because entry 0 is the row header: 5
// columns need 6 entries. An entry of -1 means that no width was set.
void TSpreadSheet::SetMaxCols(int cols) {
    sheetModel->SetSize(sheetModel->Rows(), cols);
    widths.resize(static_cast<std::size_t>(std::max(cols, 0) + 1), -1.0);
}
int TSpreadSheet::GetMaxCols() const {
    return sheetModel->Cols();
}

void TSpreadSheet::SetMaxRows(int rows) {
    sheetModel->SetSize(rows, sheetModel->Cols());
    // Cuts the window of held rows at the new end. With rows 41 to 70 held, shrinking to 50 rows
    // leaves a count of 10, and shrinking to 20 leaves 0 rather than a negative count.
    if (heldFirst + heldCount - 1 > sheetModel->Rows())
        heldCount = std::max(0, sheetModel->Rows() - heldFirst + 1);
}
int TSpreadSheet::GetMaxRows() const {
    return sheetModel->Rows();
}

// Column 0 and row 0 are accepted, as they hold the headings. Positions outside the sheet are
// ignored without a sign to the caller.
void TSpreadSheet::SetCellText(int col, int row, const std::string& text) {
    if (col < 0 || row < 0 || col > sheetModel->Cols() || row > sheetModel->Rows())
        return;
    // In on-demand mode text for a row outside the held window is dropped, while the heading row
    // is exempt and can be set at any time.
    if (virtualMode && row >= 1 && (row < heldFirst || row >= heldFirst + heldCount))
        return;
    sheetModel->Cell(col, row).text = text;
    sheetModel->ChangedCell(col, row);
}

std::string TSpreadSheet::GetCellText(int col, int row) const {
    const TSheetCell* c = sheetModel->Find(col, row);
    return c ? c->text : std::string();
}

// Visits the block row by row, clipped to the sheet. Starts are raised to 0, not 1, so a negative
// start takes in the headings: with all four arguments at -1, a sheet of 3 columns and 2 rows gets
// 12 calls, for columns 0 to 3 and rows 0 to 2.
void TSpreadSheet::ForBlock(int col1, int row1, int col2, int row2, const std::function<void(int, int)>& f) {
    if (col2 < 0)
        col2 = sheetModel->Cols();
    if (row2 < 0)
        row2 = sheetModel->Rows();
    col1 = std::max(col1, 0);
    row1 = std::max(row1, 0);
    for (int r = row1; r <= std::min(row2, sheetModel->Rows()); ++r)
        for (int c = col1; c <= std::min(col2, sheetModel->Cols()); ++c)
            f(c, r);
}

// The text fills the block from its top left corner. A row with too few fields empties the
// remaining columns: "a", tab, "b" into columns 2 to 4 sets 2 and 3 and clears 4. Extra fields and
// extra rows are dropped, and block rows beyond the end of the text keep what they had.
void TSpreadSheet::SetBlockText(int col1, int row1, int col2, int row2, const std::string& text) {
    if (col2 < 0)
        col2 = sheetModel->Cols();
    if (row2 < 0)
        row2 = sheetModel->Rows();
    const std::vector<std::string> rows = SplitRows(text);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = row1 + static_cast<int>(i);
        if (r > row2)
            break;
        const std::vector<std::string> fields = Split(rows[i], '\t');
        for (int c = col1; c <= col2; ++c) {
            const std::size_t k = static_cast<std::size_t>(c - col1);
            SetCellText(c, r, k < fields.size() ? fields[k] : std::string());
        }
    }
}

// Every row ends in a CR, the last one too, so even a single empty cell gives a text of one
// character. CopySelection relies on this when it strips the row end.
std::string TSpreadSheet::GetBlockText(int col1, int row1, int col2, int row2) const {
    if (col2 < 0)
        col2 = sheetModel->Cols();
    if (row2 < 0)
        row2 = sheetModel->Rows();
    std::string out;
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c) {
            if (c > col1)
                out += '\t';
            out += GetCellText(c, r);
        }
        out += '\r';
    }
    return out;
}

void TSpreadSheet::ClearBlock(int col1, int row1, int col2, int row2) {
    ForBlock(col1, row1, col2, row2, [this](int c, int r) {
        // Looking the cell up first leaves cells without text alone, so they cause no change
        // notices. Format, colour and lock stay as they are.
        if (const TSheetCell* cell = sheetModel->Find(c, r); cell && !cell->text.empty()) {
            sheetModel->Cell(c, r).text.clear();
            sheetModel->ChangedCell(c, r);
        }
    });
}

void TSpreadSheet::SetCellFormat(int col1, int row1, int col2, int row2, const TCellFormat& format) {
    // A negative first row means whole columns: the format is stored once per column under
    // kWholeColumn, and row2 plays no part. Column 0 is left out here, unlike in a block with
    // rows.
    if (row1 < 0) {
        for (int c = std::max(col1, 1); c <= (col2 < 0 ? sheetModel->Cols() : col2); ++c)
            sheetModel->Cell(c, TSheetModel::kWholeColumn).format = format;
        sheetModel->ChangedAll();
        return;
    }
    ForBlock(col1, row1, col2, row2, [&](int c, int r) { sheetModel->Cell(c, r).format = format; });
    // One notice for the whole block takes the place of one per cell.
    sheetModel->ChangedAll();
}

TCellFormat TSpreadSheet::GetCellFormat(int col, int row) const {
    const TCellFormat* f = sheetModel->FormatOf(col, row);
    return f ? *f : TCellFormat{};
}

void TSpreadSheet::SetLock(int col1, int row1, int col2, int row2, bool locked) {
    // Whole columns are marked the same way as in SetCellFormat, with one entry per column instead
    // of one per cell.
    if (row1 < 0) {
        for (int c = std::max(col1, 1); c <= (col2 < 0 ? sheetModel->Cols() : col2); ++c)
            sheetModel->Cell(c, TSheetModel::kWholeColumn).locked = locked;
    } else {
        ForBlock(col1, row1, col2, row2, [&](int c, int r) { sheetModel->Cell(c, r).locked = locked; });
    }
    sheetModel->ChangedAll();
}

bool TSpreadSheet::IsLocked(int col, int row) const {
    return sheetModel->IsLocked(col, row);
}

void TSpreadSheet::SetBackColor(int col1, int row1, int col2, int row2, COLORREF color) {
    ForBlock(col1, row1, col2, row2, [&](int c, int r) { sheetModel->Cell(c, r).back = color; });
    sheetModel->ChangedAll();
}

void TSpreadSheet::SetBold(int col1, int row1, int col2, int row2, bool bold) {
    ForBlock(col1, row1, col2, row2, [&](int c, int r) { sheetModel->Cell(c, r).bold = bold; });
    sheetModel->ChangedAll();
}

void TSpreadSheet::SetAlign(int col1, int row1, int col2, int row2, int align) {
    ForBlock(col1, row1, col2, row2, [&](int c, int r) { sheetModel->Cell(c, r).align = align; });
    sheetModel->ChangedAll();
}

void TSpreadSheet::SetBorder(int col, int row, int mask) {
    // Keeps the four side bits that the delegate draws; a mask of 20, which is 16 + 4, is stored
    // as 4.
    sheetModel->Cell(col, row).border = mask & 15;
    sheetModel->ChangedCell(col, row);
}

void TSpreadSheet::SetWidthFitsColumns(bool fits) {
    widthFitsColumns = fits;
    updateGeometry();
}

// When the width follows the columns, the hint covers frame, row header, columns and a vertical
// scroll bar, whether or not the bar is showing. It is capped at two thirds of the screen, 1280 on
// one 1920 pixels wide, but never falls below the table's own hint.
QSize TSpreadSheet::sizeHint() const {
    QSize hint = QTableView::sizeHint();
    if (!widthFitsColumns)
        return hint;
    const int rowHeader = verticalHeader()->isHidden() ? 0 : verticalHeader()->width();
    int columns =
        2 * frameWidth() + rowHeader + horizontalHeader()->length() + verticalScrollBar()->sizeHint().width();
    if (const QScreen* s = screen())
        columns = std::min(columns, s->availableGeometry().width() * 2 / 3);
    hint.setWidth(std::max(hint.width(), columns));
    return hint;
}

// Spans the cell over blank neighbours to its right until the text fits or a cell with text stops
// it. A text of 150 pixels needs 158, so with columns of 80 it takes two. The span is not
// recomputed by itself when texts or widths change later; the caller has to call again.
void TSpreadSheet::LetTextRunOn(int col, int row) {
    if (col < 1 || row < 1 || row > sheetModel->Rows())
        return;
    const QString text = QString::fromStdString(GetCellText(col, row)).trimmed();
    if (text.isEmpty())
        return;
    const int needed = QFontMetrics(font()).horizontalAdvance(text) + 8;
    int last = col, width = columnWidth(col - 1);
    while (width < needed && last < sheetModel->Cols() &&
           GetCellText(last + 1, row).find_first_not_of(' ') == std::string::npos) {
        ++last;
        width += columnWidth(last - 1);
    }
    // The span is set only when it differs from the present one, so a plain cell whose text fits
    // gets no needless one-cell span.
    if (rowSpan(row - 1, col - 1) != 1 || columnSpan(row - 1, col - 1) != last - col + 1)
        setSpan(row - 1, col - 1, 1, last - col + 1);
}

int TSpreadSheet::GetBorder(int col, int row) const {
    const TSheetCell* c = sheetModel->Find(col, row);
    return c ? c->border : 0;
}

int TSpreadSheet::CharWidth() const {
    // A character of a width is the widest digit of the bold font the headings are drawn in: the average
    // character is narrower than most texts, so a column would cut what its width in characters should hold.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Starting at 1 keeps the result above zero, as GetColumnWidth and WidenToHeading divide by
    // it.
    int widest = 1;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

// Sets a width in characters, plus 6 pixels of margin: 10 characters of 8 pixels make 86. Zero,
// negative and NaN widths hide the column. Column 0 is the row header, which is shown or hidden
// the same way.
void TSpreadSheet::SetColumnWidth(int col, double chars) {
    if (col < 0 || col > sheetModel->Cols())
        return;
    if (widths.size() < static_cast<std::size_t>(sheetModel->Cols() + 1))
        widths.resize(static_cast<std::size_t>(sheetModel->Cols() + 1), -1.0);
    // The width is kept as it was asked for, before clamping and rounding, so GetColumnWidth can
    // return exactly that number.
    widths[static_cast<std::size_t>(col)] = chars;
    // Widths beyond any screen are held to one, so the pixel count never overflows.
    const double clamped = std::isnan(chars) ? 0.0 : std::clamp(chars, 0.0, 4000.0);
    const int pixels = static_cast<int>(std::lround(clamped * CharWidth())) + (clamped > 0 ? 6 : 0);
    if (col == 0) {
        verticalHeader()->setVisible(chars > 0);
        verticalHeader()->setFixedWidth(std::max(pixels, 0));
        return;
    }
    // Written as a negation so that NaN, for which every comparison is false, also hides the
    // column.
    if (!(chars > 0)) {
        setColumnHidden(col - 1, true);
    } else {
        setColumnHidden(col - 1, false);
        setColumnWidth(col - 1, pixels);
    }
    if (widthFitsColumns)
        updateGeometry();
}

// Measures the widest line of the heading in bold and only ever widens; hidden columns stay
// hidden.
void TSpreadSheet::WidenToHeading(int col) {
    if (col < 1 || col > sheetModel->Cols() || isColumnHidden(col - 1))
        return;
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int needed = 0;
    for (const QString& line : QString::fromStdString(GetCellText(col, 0)).split('\n'))
        needed = std::max(needed, metrics.horizontalAdvance(line.trimmed()));
    // The heading's own margins, as the header draws them.
    needed += 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + 6;
    // SetColumnWidth adds 6 pixels itself, so they come off first: 106 needed at 8 pixels a
    // character gives 12.5 characters, which turns back into 100 + 6.
    if (columnWidth(col - 1) < needed)
        SetColumnWidth(col, double(needed - 6) / CharWidth());
}

// Returns the width that was set, or else works it out from the pixels on screen. The 6 pixels of
// margin are not taken off then, so an unset column of 86 pixels at 8 a character reads as 10.75.
double TSpreadSheet::GetColumnWidth(int col) const {
    if (col >= 0 && static_cast<std::size_t>(col) < widths.size() &&
        widths[static_cast<std::size_t>(col)] >= 0)
        return widths[static_cast<std::size_t>(col)];
    if (col == 0)
        return verticalHeader()->width() / static_cast<double>(CharWidth());
    return columnWidth(col - 1) / static_cast<double>(CharWidth());
}

void TSpreadSheet::SetRowHeight(int row, double lines) {
    // The height is held between 0 and 500 lines and is at least one pixel, so 0 and NaN give a
    // thin row, not a hidden one. With a font 16 pixels high, 1.5 lines make 24.
    if (row >= 1 && row <= sheetModel->Rows())
        setRowHeight(row - 1, std::max(1, static_cast<int>(std::lround(
                                              (std::isnan(lines) ? 0.0 : std::clamp(lines, 0.0, 500.0)) *
                                              QFontMetrics(font()).height()))));
}

void TSpreadSheet::SetRowHidden(int row, bool hidden) {
    if (row >= 1 && row <= sheetModel->Rows())
        setRowHidden(row - 1, hidden);
}

bool TSpreadSheet::IsRowHidden(int row) const {
    return row >= 1 && row <= sheetModel->Rows() && isRowHidden(row - 1);
}

void TSpreadSheet::SetRedraw(bool on) {
    setUpdatesEnabled(on);
    if (on)
        viewport()->update();
}

bool TSpreadSheet::IsBlockSelected() const {
    return selectionModel() && selectionModel()->hasSelection();
}

// Gives the smallest block around all selected ranges. A selection over the full width is reported
// as columns 0 to -1, which the block functions read as the whole row; callers that want cells
// only must turn the 0 into 1. With no selection all four values are set to 0.
bool TSpreadSheet::GetSelection(int& col1, int& row1, int& col2, int& row2) const {
    col1 = row1 = col2 = row2 = 0;
    if (!IsBlockSelected())
        return false;
    const QItemSelection sel = selectionModel()->selection();
    int c1 = INT32_MAX, r1 = INT32_MAX, c2 = -1, r2 = -1;
    for (const QItemSelectionRange& range : sel) {
        c1 = std::min(c1, range.left() + 1);
        r1 = std::min(r1, range.top() + 1);
        c2 = std::max(c2, range.right() + 1);
        r2 = std::max(r2, range.bottom() + 1);
    }
    if (c1 == 1 && c2 == sheetModel->Cols() && sheetModel->Cols() > 0) {
        // A whole row.
        c1 = 0;
        c2 = -1;
    }
    col1 = c1;
    row1 = r1;
    col2 = c2;
    row2 = r2;
    return true;
}

// Replaces the selection. Starts are raised to 1, so a whole row as reported by GetSelection can
// be passed back in; a block that reaches beyond the sheet changes nothing.
void TSpreadSheet::SelectBlock(int col1, int row1, int col2, int row2) {
    if (col2 < 0)
        col2 = sheetModel->Cols();
    if (row2 < 0)
        row2 = sheetModel->Rows();
    col1 = std::max(col1, 1);
    row1 = std::max(row1, 1);
    if (col1 > col2 || row1 > row2 || col2 > sheetModel->Cols() || row2 > sheetModel->Rows())
        return;
    selectionModel()->select(
        QItemSelection(sheetModel->index(row1 - 1, col1 - 1), sheetModel->index(row2 - 1, col2 - 1)),
        QItemSelectionModel::ClearAndSelect);
}

void TSpreadSheet::Deselect() {
    selectionModel()->clearSelection();
}

void TSpreadSheet::SetActiveCell(int col, int row) {
    // Moves the current cell without touching the selection, whereas FocusCell also selects the
    // cell and takes the keyboard focus.
    if (col >= 1 && row >= 1 && col <= sheetModel->Cols() && row <= sheetModel->Rows())
        selectionModel()->setCurrentIndex(sheetModel->index(row - 1, col - 1), QItemSelectionModel::NoUpdate);
}

void TSpreadSheet::FocusCell(int col, int row) {
    if (col < 1 || row < 1 || col > sheetModel->Cols() || row > sheetModel->Rows())
        return;
    selectionModel()->setCurrentIndex(sheetModel->index(row - 1, col - 1), QItemSelectionModel::ClearAndSelect);
    setFocus(Qt::OtherFocusReason);
}

void TSpreadSheet::GoToCell(int col, int row, bool bottom) {
    if (row < 1 || row > sheetModel->Rows())
        return;
    const int c = std::clamp(col, 1, std::max(1, sheetModel->Cols()));
    scrollTo(sheetModel->index(row - 1, c - 1),
             bottom ? QAbstractItemView::PositionAtBottom : QAbstractItemView::PositionAtTop);
    // Scrolling to a row already in place moves nothing and so would not trigger scrollContentsBy;
    // this call checks the held rows in that case too.
    UpdateVirtualRows();
}

void TSpreadSheet::InsertRow(int row) {
    if (row < 1 || row > sheetModel->Rows())
        return;
    sheetModel->ShiftRows(row, 1);
    // A row inserted among the held ones makes the window one longer, so rows 11 to 30 become 11
    // to 31, without passing the end of the sheet.
    if (virtualMode && heldCount > 0 && row <= heldFirst + heldCount - 1)
        heldCount = std::min(heldCount + 1, sheetModel->Rows() - heldFirst + 1);
}

void TSpreadSheet::DeleteRow(int row) {
    if (row < 1 || row > sheetModel->Rows())
        return;
    sheetModel->ShiftRows(row, -1);
    // Deleting row 15 of held rows 11 to 30 leaves 11 to 29. A row missing at the end is asked for
    // once UpdateVirtualRows finds it visible.
    if (virtualMode && heldCount > 0 && row >= heldFirst && row <= heldFirst + heldCount - 1)
        --heldCount;
}

// Builds the text row by row so that each row can end in CR LF instead of the bare CR of
// GetBlockText. Column 0 becomes 1 to keep the row headers out of the clipboard.
void TSpreadSheet::CopySelection() {
    int c1, r1, c2, r2;
    if (!GetSelection(c1, r1, c2, r2))
        return;
    if (c1 == 0)
        c1 = 1;
    std::string text;
    for (int r = r1; r <= r2; ++r) {
        std::string row = GetBlockText(c1, r, c2, r);
        row.pop_back(); // its CR
        text += row + "\r\n";
    }
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

// Locked cells are copied but keep their text. The owner is told once for each cell that is
// emptied.
void TSpreadSheet::CutSelection() {
    CopySelection();
    int c1, r1, c2, r2;
    if (!GetSelection(c1, r1, c2, r2))
        return;
    ForBlock(c1 == 0 ? 1 : c1, r1, c2, r2, [this](int c, int r) {
        if (!sheetModel->IsLocked(c, r) && !GetCellText(c, r).empty()) {
            sheetModel->Cell(c, r).text.clear();
            sheetModel->ChangedCell(c, r);
            if (onCellChanged)
                onCellChanged(c, r);
        }
    });
}

// Pastes from the top left of the selection, or from the current cell when nothing is selected.
// The size of the selection sets no limit: the text runs on to the edge of the sheet.
void TSpreadSheet::Paste() {
    int c1 = 1, r1 = 1, c2, r2;
    if (!GetSelection(c1, r1, c2, r2)) {
        const QModelIndex cur = currentIndex();
        if (!cur.isValid())
            return;
        c1 = cur.column() + 1;
        r1 = cur.row() + 1;
    }
    if (c1 == 0)
        c1 = 1;
    const std::vector<std::string> rows = SplitRows(QApplication::clipboard()->text().toStdString());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = r1 + static_cast<int>(i);
        if (r > sheetModel->Rows())
            break;
        const std::vector<std::string> fields = Split(rows[i], '\t');
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const int c = c1 + static_cast<int>(k);
            // A locked cell is passed over but still uses up its field, so the fields after it
            // stay in their columns: "a", "b", "c" from column 2 with column 3 locked puts "a" in
            // 2 and "c" in 4.
            if (c > sheetModel->Cols() || sheetModel->IsLocked(c, r))
                continue;
            if (virtualMode && (r < heldFirst || r >= heldFirst + heldCount))
                continue;
            sheetModel->Cell(c, r).text = fields[k];
            sheetModel->ChangedCell(c, r);
            if (onCellChanged)
                onCellChanged(c, r);
        }
    }
}

// The window is reset without handing rows back or asking for new ones; the next UpdateVirtualRows
// does the asking.
void TSpreadSheet::SetVirtualMode(bool on) {
    virtualMode = on;
    heldFirst = heldCount = 0;
}

// Callers pass computed ranges that may be empty, with first after last, and those are ignored.
void TSpreadSheet::Discard(int first, int last) {
    if (first > last)
        return;
    // Handed back before they go, so edited rows can be read out.
    if (onVirtualClearData)
        onVirtualClearData(first, last - first + 1);
    sheetModel->DropRows(first, last);
}

// Asks the owner for the texts of these rows. heldFirst and heldCount must already cover them, or
// SetCellText would throw the answers away. The model's quiet flag is on for the length of the
// callback.
void TSpreadSheet::Hold(int first, int last, int direction) {
    if (first > last)
        return;
    TQueryData q;
    q.row = first;
    q.rowsNeeded = last - first + 1;
    q.direction = direction;
    sheetModel->quiet = true;
    if (onQueryData)
        onQueryData(q);
    sheetModel->quiet = false;
}

// Moves the window of held rows when a visible row falls outside it, and does nothing otherwise.
// With an overscan of 10, rows 1 to 40 held and 36 to 55 visible, it wants 26 to 65: rows 1 to 25
// are handed back and 41 to 65 asked for. The inVirtual flag stops a callback that scrolls or
// resizes the sheet from starting a second pass inside the first.
void TSpreadSheet::UpdateVirtualRows() {
    if (!virtualMode || inVirtual || sheetModel->Rows() <= 0)
        return;
    const int rows = sheetModel->Rows();
    int firstVisible = rowAt(0) + 1;
    if (firstVisible < 1)
        firstVisible = 1;
    int lastVisible = rowAt(std::max(0, viewport()->height() - 1)) + 1;
    // rowAt gives -1 below the last row, which ends up here as 0; the view then shows the end of
    // the sheet.
    if (lastVisible < 1)
        lastVisible = rows;
    const int oldFirst = heldFirst;
    const int oldLast = heldFirst + heldCount - 1;
    if (heldCount > 0 && firstVisible >= oldFirst && lastVisible <= oldLast)
        return;
    const int wantFirst = std::max(1, firstVisible - overscan);
    const int wantLast = std::min(rows, lastVisible + overscan);
    inVirtual = true;
    if (heldCount > 0) {
        // Rows that leave the buffer, above and below what is wanted.
        Discard(oldFirst, std::min(oldLast, wantFirst - 1));
        Discard(std::max(oldFirst, wantLast + 1), oldLast);
    }
    // Has to be worked out before heldCount is overwritten below, since it asks whether anything
    // was held before.
    const bool overlap = heldCount > 0 && oldFirst <= wantLast && oldLast >= wantFirst;
    heldFirst = wantFirst;
    heldCount = wantLast - wantFirst + 1;
    // A range that touches the first or last row reports that end instead of the scrolling
    // direction; the top wins when it touches both.
    const auto directionOf = [&](int first, int last, int moving) {
        if (first == 1)
            return SS_VDIR_TOP;
        if (last == rows)
            return SS_VDIR_BOTTOM;
        return moving;
    };
    if (!overlap) {
        Hold(wantFirst, wantLast,
             directionOf(wantFirst, wantLast, wantFirst > oldLast ? SS_VDIR_DOWN : SS_VDIR_UP));
    } else {
        // Both requests can be made in one pass, as when the view grows taller and needs rows
        // above and below the old window.
        if (wantFirst < oldFirst)
            Hold(wantFirst, oldFirst - 1, directionOf(wantFirst, oldFirst - 1, SS_VDIR_UP));
        if (wantLast > oldLast)
            Hold(oldLast + 1, wantLast, directionOf(oldLast + 1, wantLast, SS_VDIR_DOWN));
    }
    inVirtual = false;
}

// Drops all held rows so that the visible ones are asked for anew. The flag covers the handing
// back, and must be off again before UpdateVirtualRows, which would otherwise return at once.
void TSpreadSheet::RefreshVirtual() {
    if (!virtualMode)
        return;
    inVirtual = true;
    if (heldCount > 0)
        Discard(heldFirst, heldFirst + heldCount - 1);
    heldFirst = heldCount = 0;
    inVirtual = false;
    UpdateVirtualRows();
}

void TSpreadSheet::resizeEvent(QResizeEvent* event) {
    // The base class goes first, so that rowAt sees the new layout when the visible rows are
    // worked out.
    QTableView::resizeEvent(event);
    UpdateVirtualRows();
}

void TSpreadSheet::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    UpdateVirtualRows();
}

bool TSpreadSheet::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool started = QTableView::edit(index, trigger, event);
    // The base call can also return true without opening an editor, for instance when the delegate
    // consumes the event, so the editing state is checked before the owner is told.
    if (started && index.isValid() && trigger != QAbstractItemView::NoEditTriggers && onEditMode &&
        state() == QAbstractItemView::EditingState)
        onEditMode(index.column() + 1, index.row() + 1);
    return started;
}

// Tells whether a Tab step would leave the sheet. moveCursor only computes the target: from the
// last cell, next wraps to the first, which lies before the current one in reading order, so the
// answer is true. A target equal to the current cell also means there is nowhere left to go.
bool TSpreadSheet::LeavesAt(bool next) {
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return false;
    // The table's own move wraps from the last cell to the first: that is where the sheet is left instead.
    const QModelIndex to = moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier);
    if (!to.isValid() || to == current)
        return true;
    const auto before = [](const QModelIndex& a, const QModelIndex& b) {
        return a.row() < b.row() || (a.row() == b.row() && a.column() < b.column());
    };
    return next ? !before(current, to) : !before(to, current);
}

// At the edge the call goes straight to QWidget, because the table's own version would turn the
// Tab into a move to another cell.
bool TSpreadSheet::focusNextPrevChild(bool next) {
    if (tabKeyNavigation() && LeavesAt(next))
        return QWidget::focusNextPrevChild(next);
    return QTableView::focusNextPrevChild(next);
}

// Tab inside an editor follows the same rule as Tab on a cell. At the edge the editor is closed
// with a hint that opens no neighbouring cell, and only then does the focus move on.
void TSpreadSheet::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    if ((next || hint == QAbstractItemDelegate::EditPreviousItem) && LeavesAt(next)) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
        QWidget::focusNextPrevChild(next);
        return;
    }
    QTableView::closeEditor(editor, hint);
}

// Makes the window exactly this range, whatever is visible. It stays so until UpdateVirtualRows
// finds a visible row outside it or the rows are refreshed.
void TSpreadSheet::HoldRows(int first, int last) {
    if (!virtualMode)
        return;
    inVirtual = true;
    if (heldCount > 0)
        Discard(heldFirst, heldFirst + heldCount - 1);
    heldFirst = first;
    heldCount = last - first + 1;
    Hold(first, last, first == 1 ? SS_VDIR_TOP : SS_VDIR_DOWN);
    inVirtual = false;
}

// Returns the number of pages printed, or 0 when printing could not start or finish. On each way
// out the printout's destructor lets the printed rows go in on-demand mode.
int TSpreadSheet::Print(QPrinter& printer, const TSheetPrintSpec& spec) {
    TSheetPrintout printout(*this, spec, printer);
    // A start that cannot succeed is not tried: a failed start leaves the printer busy.
    if (printout.PageCount() == 0 ||
        (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()))
        return 0;
    printer.setDocName(QString::fromStdString(spec.jobName));
    QPainter p;
    if (!p.begin(&printer))
        return 0;
    // Lays the pages out again, so the loop reads the page count afresh instead of keeping the one
    // tested above.
    printout.BeginPrinting();
    for (int page = 1; page <= printout.PageCount(); ++page) {
        // Starting the painter already opened the first page, so three pages need two page breaks.
        if (page > 1)
            printer.newPage();
        printout.DrawPage(p, page);
    }
    return p.end() ? printout.PageCount() : 0;
}
