/*
 * Shows one child page at a time above a tab strip and swaps pages when a tab is clicked.
 * SelectTab drives it: the old page hands over its data and must agree to close, then the new page
 * is created, filled, sized and shown. Pages are deleted on leaving, so anything they must keep
 * has to go out through their Transfer. TransferObjectName lets a page show and rename its object
 * through the name list of the FSegContDialog around it.
 */
#include "UI/dialogs/input/FTabDialog.h"

#include "NOBJECT/FObject.h"
#include "UI/dialogs/FDialogControls.h"
#include "UI/dialogs/input/FSegContDialog.h"
#include "platform/gui/DialogKeyboard.h"
#include "platform/sheet/TTabStrip.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {
// The width a page's controls may take before they wrap, beside the dialog's buttons at its opening size.
constexpr int kPageRoom = 520;

// The controls of a page are never squeezed below their text: a label, button or check box keeps its
// text's width, an edit room for the digits it is meant for, a combo its current entry.
void KeepTextWhole(QWidget& page) {
    // Measures the texts as they are now, so the page's data has to be in its controls before this
    // runs.
    for (QWidget* w : page.findChildren<QWidget*>()) {
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (!l->wordWrap() && !l->text().isEmpty())
                l->setMinimumWidth(l->sizeHint().width());
        } else if (qobject_cast<QAbstractButton*>(w)) {
            w->setMinimumWidth(w->sizeHint().width());
        } else if (auto* e = qobject_cast<QLineEdit*>(w); e && !qobject_cast<QComboBox*>(e->parentWidget())) {
            const QFontMetrics m(e->font());
            // Room for 4 to 11 digits: a maximum length of 2 still gets 4, and one of 100 gets 11.
            // A longer current text widens the field further. The line edit inside a combo is left
            // out, as the combo has its own branch.
            const int chars = std::clamp(e->maxLength(), 4, 11);
            const int text = std::max(m.horizontalAdvance(QString(chars, QChar('0'))),
                                      m.horizontalAdvance(e->text()));
            e->setMinimumWidth(text + 12);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            c->setMinimumWidth(std::max(c->minimumSizeHint().width(),
                                        QFontMetrics(c->font()).horizontalAdvance(c->currentText()) + 36));
        }
    }
}

// A page whose one row of controls is wider than the room is laid out in several rows; a label stays
// with the control after it.
void WrapRow(QWidget& page, int room) {
    auto* row = qobject_cast<QBoxLayout*>(page.layout());
    if (!row || row->direction() != QBoxLayout::LeftToRight || page.minimumSizeHint().width() <= room)
        return;
    // Deleting a layout item does not delete its widget. Spacers are dropped here, and each new
    // line gets its own stretch at the end.
    std::vector<QWidget*> widgets;
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* w = item->widget())
            widgets.push_back(w);
        delete item;
    }
    // A widget has only one layout, so the existing row is turned into the column that holds the
    // new lines.
    row->setDirection(QBoxLayout::TopToBottom);
    const int spacing = std::max(row->spacing(), 6);
    QHBoxLayout* line = nullptr;
    int used = 0;
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        std::vector<QWidget*> group{widgets[i]};
        if (qobject_cast<QLabel*>(widgets[i]) && i + 1 < widgets.size() && !qobject_cast<QLabel*>(widgets[i + 1]))
            group.push_back(widgets[++i]);
        int width = 0;
        for (QWidget* w : group)
            width += std::max(w->minimumWidth(), w->minimumSizeHint().width()) + spacing;
        // With a room of 520 and 400 already used, a group of 150 would reach 550 and starts a new
        // line. A group wider than the room gets a line of its own.
        if (!line || (used > 0 && used + width > room)) {
            if (line)
                line->addStretch(1);
            line = new QHBoxLayout;
            row->addLayout(line);
            used = 0;
        }
        for (QWidget* w : group)
            line->addWidget(w);
        used += width;
    }
    if (line)
        line->addStretch(1);
}
} // namespace

FChildTabDialog::FChildTabDialog(QWidget* parent, int resourceId) : TDialog(parent, resourceId) {
    // Makes the dialog an embedded child widget instead of a window of its own.
    setWindowFlags(Qt::Widget);
}

void FChildTabDialog::EvCommand(int id) {
    // OK and Cancel are swallowed, because a page must not end by itself while the tab dialog
    // still holds it.
    if (id == IDOK || id == IDCANCEL)
        return;
    TDialog::EvCommand(id);
}

// Setting returns the number of combo entries. Getting returns the length of the new name, or 0 if
// nothing was renamed. Without an object, a combo or an FSegContDialog as parent nothing happens.
int FChildTabDialog::TransferObjectName(FChildTabDialog& page, PtObject* object, QComboBox* combo,
                                        int direction, const std::function<void(const PtString&)>& setName) {
    auto* owner = dynamic_cast<FSegContDialog*>(page.parentWidget());
    if (!object || !combo || !owner)
        return 0;
    FObjectSelectNameListComboData& names = owner->NameList();
    // Refilling the combo changes its current entry, which must not reach the page's handlers as a
    // choice by the user.
    const QSignalBlocker quiet(combo);
    if (direction == TRANSFER_SET) {
        const int index = names.SelectEntryOf(object);
        names.FillCombo(*combo);
        // An object without an entry in the list still shows its name, as edit text with no entry
        // selected.
        if (index < 0) {
            PtString name;
            object->ReportName(&name);
            combo->setCurrentIndex(-1);
            combo->setEditText(QString::fromStdString(std::string(name.c_str())));
        } else {
            combo->setCurrentIndex(index);
        }
        return combo->count();
    }
    const std::string text = combo->currentText().left(100).toStdString();
    // Text equal to an existing entry counts as a choice from the list, not as a new name, so it
    // renames nothing.
    if (text.empty() || combo->findText(QString::fromStdString(text), Qt::MatchExactly) >= 0)
        return 0;
    if (setName)
        setName(PtString(text.c_str()));
    else if (auto* input = dynamic_cast<FPolylineObject*>(object))
        input->SetName(PtString(text.c_str()));
    // The list is renamed and the combo refilled before the index is looked up, since the entry
    // may have moved.
    names.RenameOrAdd(object, text, true);
    names.FillCombo(*combo);
    const int index = names.FindIndexOfObject(object);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else
        combo->setEditText(QString::fromStdString(text));
    return int(text.size());
}

FTabDialog::FTabDialog(QWidget* parent, int resourceId, int tabCount) : TDialog(parent, resourceId) {
    auto* outer = new QHBoxLayout(this);
    left = new QVBoxLayout;
    buttons = new QVBoxLayout;
    pageArea = new QVBoxLayout;
    pageArea->setContentsMargins(0, 0, 0, 0);
    placeholder = AddStatic(IDC_TAB_PLACEHOLDER, "");
    placeholder->setMinimumHeight(60);
    pageArea->addWidget(placeholder);
    left->addLayout(pageArea);
    tabControl = AddTabStrip(*this, IDC_TAB_STRIP, tabCount);
    left->addWidget(tabControl);
    auto* separator = AddStatic(171, "");
    separator->setFrameShape(QFrame::VLine);
    outer->addLayout(left, 1);
    outer->addWidget(separator);
    outer->addLayout(buttons);
    closeButton = AddButton(IDC_CLOSE, "Close");
    closeButton->setDefault(true);
    // A click on the current tab does nothing, because force is false.
    tabControl->onTabClicked = [this](int tab) { SelectTab(tab, false); };
}

FTabDialog::~FTabDialog() = default;

void FTabDialog::SetupWindow() {
    TDialog::SetupWindow();
    // The placeholder only kept room for the page area until the first page arrives below.
    placeholder->hide();
    tabControl->SetCurrentTab(0);
    SetTabCaptions();
    SelectTab(0, false);
}

int FTabDialog::Transfer(void* buffer, int direction) {
    // Before the first page exists there is nothing to transfer, and the result is 0.
    return currentPage ? currentPage->Transfer(buffer, direction) : 0;
}

// Swaps the page for the one at index; force builds the current page anew.
void FTabDialog::SelectTab(int index, bool force) {
    if (!force && index == currentIndex)
        return;
    bool agreed = true;
    if (currentPage) {
        // The old page gives its data first, so that its CanClose and the new page both work with
        // the latest values.
        currentPage->Transfer(nullptr, TRANSFER_GET);
        agreed = currentPage->CanClose();
    }
    FChildTabDialog* page = agreed ? CreateTabPage(index) : nullptr;
    // If the old page refuses or no new one is made, the old page stays and the strip, which may
    // already show the clicked tab, is set back to it.
    if (!page) {
        tabControl->SetCurrentTab(currentIndex);
        return;
    }
    if (currentPage) {
        pageArea->removeWidget(currentPage);
        delete currentPage;
    }
    currentPage = page;
    pageArea->addWidget(page);
    // The order matters: the data fills the controls, KeepTextWhole sets minimum widths from those
    // texts, and WrapRow breaks lines by these widths.
    page->Transfer(nullptr, TRANSFER_SET);
    KeepTextWhole(*page);
    WrapRow(*page, kPageRoom);
    page->show();
    page->raise();
    currentIndex = int16(index);
    // The new page's fields come first in the tab chain, as the old page's did, with letters of their own.
    if (!isModal())
        OrderTabChain(OuterDialog());
    AssignMnemonics(OuterDialog());
    // The window opened before its first page existed: it grows to what the page needs.
    if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()); child && child->widget() == this) {
        // The frame is what the subwindow adds around the dialog. The window never shrinks here:
        // at 600 by 400 with 550 by 450 needed it becomes 600 by 450.
        const QSize frame = child->size() - size();
        child->resize(child->size().expandedTo(minimumSizeHint() + frame));
    }
}
