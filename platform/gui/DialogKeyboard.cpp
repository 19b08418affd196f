#include "platform/gui/DialogKeyboard.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>

#include <map>
#include <set>
#include <vector>

namespace {
// The controls inside dialog in the order of the window's tab chain.
std::vector<QWidget*> ChainedControls(QWidget& dialog) {
    std::vector<QWidget*> out;
    QWidget* w = dialog.nextInFocusChain();
    // The chain is the window's: it runs through every widget of the window once and comes back.
    for (int guard = 0; w && w != &dialog && guard < 100000; ++guard, w = w->nextInFocusChain())
        if (dialog.isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            out.push_back(w);
    return out;
}

bool TakesText(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return !e->isReadOnly() && !qobject_cast<QComboBox*>(e->parentWidget());
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->isEditable();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return !p->isReadOnly();
    if (auto* t = qobject_cast<QTextEdit*>(w))
        return !t->isReadOnly();
    return qobject_cast<QAbstractSpinBox*>(w) != nullptr;
}
} // namespace

namespace {
// The position of the mnemonic mark of a text ('&' before anything but another '&'), or -1.
int MnemonicMark(const QString& text) {
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

QString TextOf(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->textFormat() == Qt::RichText ? QString() : l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    return {};
}

bool IsField(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
           qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
           qobject_cast<QAbstractItemView*>(w);
}

QLayout* LayoutHolding(QLayout* layout, QWidget* w) {
    if (!layout)
        return nullptr;
    if (layout->indexOf(w) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* found = LayoutHolding(layout->itemAt(i)->layout(), w))
            return found;
    return nullptr;
}

QWidget* FirstFieldIn(QLayoutItem* item) {
    if (QWidget* w = item->widget())
        return IsField(w) ? w : nullptr;
    if (QLayout* l = item->layout())
        for (int i = 0; i < l->count(); ++i)
            if (QWidget* w = FirstFieldIn(l->itemAt(i)))
                return w;
    return nullptr;
}

// The field a label names: its buddy, or the control laid out right after a label ending in a colon (a
// label without one shows a value or a unit).
QWidget* FieldOf(QLabel* label) {
    if (label->buddy())
        return label->buddy();
    if (!label->text().trimmed().endsWith(':'))
        return nullptr;
    QWidget* parent = label->parentWidget();
    QLayout* layout = parent ? LayoutHolding(parent->layout(), label) : nullptr;
    if (!layout)
        return nullptr;
    for (int i = layout->indexOf(label) + 1; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->spacerItem())
            continue;
        return FirstFieldIn(item);
    }
    return nullptr;
}

// The letter of text to mark: the first free initial of a word, else the first free letter or digit; a
// letter of the name before one in a unit's parentheses, which change with the units.
int FreeLetter(const QString& text, const std::set<QChar>& used) {
    const int unit = text.indexOf('(');
    const int named = unit < 0 ? int(text.size()) : unit;
    const auto free = [&](int i) {
        const QChar c = text[i];
        return c.unicode() < 128 && c.isLetterOrNumber() && !used.count(c.toLower());
    };
    const auto initial = [&](int i) { return i == 0 || !text[i - 1].isLetterOrNumber(); };
    for (int i = 0; i < named; ++i)
        if (initial(i) && free(i))
            return i;
    for (int i = 0; i < named; ++i)
        if (free(i))
            return i;
    for (int i = named; i < text.size(); ++i)
        if (free(i))
            return i;
    return -1;
}
} // namespace

const char* const kAddedMnemonic = "addedMnemonic";

QString WithoutAddedMnemonic(const QWidget& control, const QString& text) {
    if (!control.property(kAddedMnemonic).toBool())
        return text;
    const int mark = MnemonicMark(text);
    return mark < 0 ? text : QString(text).remove(mark, 1);
}

QString KeepMnemonic(const QString& shown, const QString& next) {
    const int mark = MnemonicMark(shown);
    if (mark < 0 || MnemonicMark(next) >= 0 || next.contains('&'))
        return next;
    const QChar letter = shown[mark + 1].toLower();
    // The same letter at the same place when the new text has it there, else its first word initial.
    if (mark < next.size() && next[mark].toLower() == letter)
        return QString(next).insert(mark, '&');
    for (int i = 0; i < next.size(); ++i)
        if (next[i].toLower() == letter && (i == 0 || !next[i - 1].isLetterOrNumber()))
            return QString(next).insert(i, '&');
    const int any = next.indexOf(letter, 0, Qt::CaseInsensitive);
    return any < 0 ? next : QString(next).insert(any, '&');
}

void AssignMnemonics(QWidget& outer) {
    std::set<QChar> used;
    const QList<QWidget*> all = outer.findChildren<QWidget*>();
    for (QWidget* w : all)
        if (const QString t = TextOf(w); MnemonicMark(t) >= 0)
            used.insert(t[MnemonicMark(t) + 1].toLower());
    // Inside the main window a dialog's Alt+letter must not take a letter of the main menu.
    if (!outer.isWindow())
        if (QMenuBar* bar = outer.window()->findChild<QMenuBar*>())
            for (QAction* a : bar->actions())
                if (const int m = MnemonicMark(a->text()); m >= 0)
                    used.insert(a->text()[m + 1].toLower());
    std::map<QWidget*, QLabel*> labelOf;
    for (QWidget* w : all)
        if (auto* l = qobject_cast<QLabel*>(w); l && !TextOf(l).isEmpty() && MnemonicMark(l->text()) < 0)
            if (QWidget* field = FieldOf(l); field && !labelOf.count(field))
                labelOf[field] = l;
    // In the order the user tabs through them, so the first fields get the first choice.
    for (QWidget* w : ChainedControls(outer)) {
        QWidget* named = nullptr;
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
            named = w;
        else if (auto it = labelOf.find(w); it != labelOf.end())
            named = it->second;
        if (!named)
            continue;
        const QString text = TextOf(named);
        if (text.contains('&'))
            continue;
        const int at = FreeLetter(text, used);
        if (at < 0)
            continue;
        used.insert(text[at].toLower());
        const QString marked = QString(text).insert(at, '&');
        // The control's text for the program stays the one it gave.
        named->setProperty(kAddedMnemonic, true);
        if (auto* l = qobject_cast<QLabel*>(named)) {
            l->setText(marked);
            l->setBuddy(w);
        } else if (auto* b = qobject_cast<QAbstractButton*>(named)) {
            b->setText(marked);
        }
    }
}

bool FocusFirstField(QWidget& dialog) {
    for (QWidget* w : ChainedControls(dialog)) {
        if (!TakesText(w) || !w->isEnabled() || !w->isVisibleTo(dialog.window()))
            continue;
        w->setFocus(Qt::TabFocusReason);
        if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit())
            c->lineEdit()->selectAll();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->selectAll();
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            p->selectAll();
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            t->selectAll();
        else if (auto* b = qobject_cast<QAbstractSpinBox*>(w))
            b->selectAll();
        return true;
    }
    return false;
}

void OrderTabChain(QWidget& dialog) {
    const std::vector<QWidget*> chained = ChainedControls(dialog);
    // The dialog's own controls, not those of a page inside it.
    const auto own = [&dialog](QWidget* w) {
        QWidget* p = w->parentWidget();
        while (p && p != &dialog && !qobject_cast<QDialog*>(p))
            p = p->parentWidget();
        return p == &dialog;
    };
    // Below the fields: a sheet, then the tab strip under it, then the buttons beside them all.
    std::vector<QWidget*> moved;
    for (QWidget* w : chained)
        if (own(w) && qobject_cast<QAbstractItemView*>(w))
            moved.push_back(w);
    for (QWidget* w : chained)
        if (own(w) && qobject_cast<QTabBar*>(w))
            moved.push_back(w);
    for (QWidget* w : chained)
        if (own(w) && qobject_cast<QPushButton*>(w))
            moved.push_back(w);
    const auto isMoved = [&](QWidget* w) {
        for (QWidget* m : moved)
            if (m == w || m->isAncestorOf(w))
                return true;
        return false;
    };
    QWidget* previous = nullptr;
    for (QWidget* w : chained)
        if (!isMoved(w))
            previous = w;
    if (!previous)
        return;
    for (QWidget* w : moved) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
}
