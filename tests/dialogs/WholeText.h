/*
 * Walks the widgets below a dialog or page and collects its findings as text, without changing any
 * widget. Findings keeps the children that Checked accepts, passes each to TextFits and tables
 * also to HeadingsFit, and then compares the kept widgets pair by pair for overlap. All of them
 * append to one list, so an empty list means that nothing was found. Sizes and fonts are read as
 * they are at the call, so the layout has to be settled before it.
 */
#pragma once
// What a dialog shows at its size: every label, button, check box, combo box and line edit shows its whole
// text in its own font, no two visible controls overlap, and every table heading fits its text (wrapped
// when the heading is tall enough for more lines). Each finding is a line naming the control.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QWidget>

#include <string>
#include <vector>

namespace wholetext {

// The kinds are tried in turn for their text. A widget of another kind, such as a table, gets
// empty quotes, and one without a controlId property an empty id.
inline std::string Name(const QWidget* w) {
    return std::string(w->metaObject()->className()) + " " + w->property("controlId").toString().toStdString() +
           " \"" + (qobject_cast<const QLabel*>(w)           ? qobject_cast<const QLabel*>(w)->text()
                    : qobject_cast<const QAbstractButton*>(w) ? qobject_cast<const QAbstractButton*>(w)->text()
                    : qobject_cast<const QComboBox*>(w)       ? qobject_cast<const QComboBox*>(w)->currentText()
                    : qobject_cast<const QLineEdit*>(w)       ? qobject_cast<const QLineEdit*>(w)->text()
                                                              : QString())
                                                                 .toStdString() +
           "\"";
}

// The text as drawn: a mnemonic's "&" is not.
inline QString Shown(QString text, bool mnemonic) {
    // The pattern takes the "&" together with the character after it, so "&Save" becomes "Save"
    // and "A && B" becomes "A & B".
    if (mnemonic)
        text.replace(QRegularExpression("&(.)"), "\\1");
    return text;
}

// Controls of the kinds checked, and not the parts of another control (a combo's edit, a table's editor).
inline bool Checked(const QWidget* w, const QWidget* top) {
    // Visibility is asked relative to top, so a dialog that is not on the screen itself can still
    // be examined.
    if (!w->isVisibleTo(top) || w->width() <= 0)
        return false;
    // The walk starts at the parent, so a combo box or table is itself kept while everything
    // inside it is left out.
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractItemView*>(p))
            return false;
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractItemView*>(w);
}

// Each branch sets needed and room in pixels for the comparison at the end; a label that wraps is
// settled in its own branch and returns early.
inline void TextFits(const QWidget* w, std::vector<std::string>& out) {
    const QFontMetrics m(w->font());
    int needed = 0, room = 0;
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        // Plain font metrics would measure the markup of rich text as if it were drawn, and an
        // empty label or a picture has no text to cut off.
        if (l->text().isEmpty() || l->textFormat() == Qt::RichText || !l->pixmap().isNull())
            return;
        // A label treats "&" as a mnemonic only when it has a buddy; otherwise the character is
        // drawn and must be counted.
        const QString text = Shown(l->text(), l->buddy() != nullptr);
        const QRect r = l->contentsRect();
        if (l->wordWrap()) {
            // The height of 100000 leaves the wrapping to the width alone, so the result tells how
            // tall the text really gets. It comes out wider than the label when a single word does
            // not fit on a line.
            const QRect need = m.boundingRect(QRect(0, 0, r.width(), 100000), Qt::TextWordWrap, text);
            if (need.height() > r.height() || need.width() > r.width())
                out.push_back(Name(w) + " needs " + std::to_string(need.width()) + "x" +
                              std::to_string(need.height()) + ", has " + std::to_string(r.width()) + "x" +
                              std::to_string(r.height()));
            return;
        }
        for (const QString& line : text.split('\n'))
            needed = std::max(needed, m.horizontalAdvance(line));
        room = r.width();
        // Every line break adds a line, so "a\nb" needs twice the font height; one pixel of
        // shortage is tolerated. The width is still checked afterwards, so one label can give two
        // findings.
        if (m.height() * int(text.count('\n') + 1) > r.height() + 1)
            out.push_back(Name(w) + " too low: " + std::to_string(r.height()));
    } else if (auto* c = qobject_cast<const QCheckBox*>(w)) {
        QStyleOptionButton option;
        option.initFrom(c);
        option.text = c->text();
        // The style says what is left for the text beside the box and its spacing.
        room = c->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, c).width();
        needed = m.horizontalAdvance(Shown(c->text(), true));
    } else if (auto* b = qobject_cast<const QPushButton*>(w)) {
        // Four pixels are added to the text, and the sum is held against the whole width of the
        // button.
        needed = m.horizontalAdvance(Shown(b->text(), true)) + 4;
        room = b->width();
    } else if (auto* box = qobject_cast<const QComboBox*>(w)) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        // The edit field part leaves out the frame and the arrow. Only the current entry is
        // measured, not the others in the list.
        room = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
        needed = m.horizontalAdvance(box->currentText());
    } else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        // Frame and the edit's own text margins.
        room = e->contentsRect().width() - 4;
        needed = m.horizontalAdvance(e->text());
    } else {
        // A table has no single text to measure; its headings go through HeadingsFit.
        return;
    }
    if (needed > room)
        out.push_back(Name(w) + " needs " + std::to_string(needed) + " pixels, has " + std::to_string(room));
}

inline void HeadingsFit(const QTableView* table, std::vector<std::string>& out) {
    const QHeaderView* header = table->horizontalHeader();
    if (!header->isVisibleTo(table))
        return;
    const QFontMetrics m(header->font());
    // The index is the logical one, which both sectionSize and headerData take, so a heading stays
    // with its own width even if columns were moved.
    for (int s = 0; s < header->count(); ++s) {
        if (header->isSectionHidden(s) || header->sectionSize(s) == 0)
            continue;
        const QString text = table->model()->headerData(s, Qt::Horizontal).toString();
        // The style's margins on either side of a section's text.
        const int width = header->sectionSize(s) - 2 * (header->style()->pixelMetric(QStyle::PM_HeaderMargin) + 1);
        const QRect need = m.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
        if (need.width() > width || need.height() > header->height())
            out.push_back(std::string(table->metaObject()->className()) + " heading " + std::to_string(s + 1) +
                          " \"" + text.toStdString() + "\" needs " + std::to_string(need.width()) + "x" +
                          std::to_string(need.height()) + ", has " + std::to_string(width) + "x" +
                          std::to_string(header->height()));
    }
}

// The findings for a dialog (or page) top, as it is now.
inline std::vector<std::string> Findings(const QWidget* top) {
    std::vector<std::string> out;
    std::vector<const QWidget*> shown;
    for (const QWidget* w : top->findChildren<QWidget*>()) {
        if (!Checked(w, top))
            continue;
        TextFits(w, out);
        if (auto* table = qobject_cast<const QTableView*>(w))
            HeadingsFit(table, out);
        shown.push_back(w);
    }
    // The inner loop starts after i, so each pair is compared once and no widget with itself.
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const QWidget* a = shown[i];
            const QWidget* b = shown[j];
            // A child lies inside its parent by design, so such a pair is no overlap.
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            // A widget's position is relative to its own parent; mapping both to top makes them
            // comparable. Rectangles that merely touch do not intersect: one at x 0 with width 10
            // ends at pixel 9, and its neighbour may start at 10.
            const QRect ra(a->mapTo(top, QPoint(0, 0)), a->size());
            const QRect rb(b->mapTo(top, QPoint(0, 0)), b->size());
            if (ra.intersects(rb))
                out.push_back(Name(a) + " overlaps " + Name(b));
        }
    return out;
}

} // namespace wholetext
