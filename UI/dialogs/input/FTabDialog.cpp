#include "UI/dialogs/input/FTabDialog.h"

#include "NOBJECT/FObject.h"
#include "UI/dialogs/FDialogControls.h"
#include "UI/dialogs/input/FSegContDialog.h"
#include "platform/sheet/TTabStrip.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FChildTabDialog::FChildTabDialog(QWidget* parent, int resourceId) : TDialog(parent, resourceId) {
    setWindowFlags(Qt::Widget);
}

void FChildTabDialog::EvCommand(int id) {
    if (id == IDOK || id == IDCANCEL)
        return;
    TDialog::EvCommand(id);
}

int FChildTabDialog::TransferObjectName(FChildTabDialog& page, PtObject* object, QComboBox* combo,
                                        int direction, const std::function<void(const PtString&)>& setName) {
    auto* owner = dynamic_cast<FSegContDialog*>(page.parentWidget());
    if (!object || !combo || !owner)
        return 0;
    FObjectSelectNameListComboData& names = owner->NameList();
    const QSignalBlocker quiet(combo);
    if (direction == TRANSFER_SET) {
        const int index = names.SelectEntryOf(object);
        names.FillCombo(*combo);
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
    if (text.empty() || combo->findText(QString::fromStdString(text), Qt::MatchExactly) >= 0)
        return 0;
    if (setName)
        setName(PtString(text.c_str()));
    else if (auto* input = dynamic_cast<FPolylineObject*>(object))
        input->SetName(PtString(text.c_str()));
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
    tabControl->onTabClicked = [this](int tab) { SelectTab(tab, false); };
}

FTabDialog::~FTabDialog() = default;

void FTabDialog::SetupWindow() {
    TDialog::SetupWindow();
    placeholder->hide();
    tabControl->SetCurrentTab(0);
    SetTabCaptions();
    SelectTab(0, false);
}

int FTabDialog::Transfer(void* buffer, int direction) {
    return currentPage ? currentPage->Transfer(buffer, direction) : 0;
}

void FTabDialog::SelectTab(int index, bool force) {
    if (!force && index == currentIndex)
        return;
    bool agreed = true;
    if (currentPage) {
        currentPage->Transfer(nullptr, TRANSFER_GET);
        agreed = currentPage->CanClose();
    }
    FChildTabDialog* page = agreed ? CreateTabPage(index) : nullptr;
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
    page->Transfer(nullptr, TRANSFER_SET);
    page->show();
    page->raise();
    currentIndex = int16(index);
}
