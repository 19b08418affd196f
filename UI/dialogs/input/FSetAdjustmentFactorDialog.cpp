/*
 * Asks a yes/no question and takes an adjustment factor from an edit field. The constructor builds
 * the controls, SetupWindow writes the current factor into the field, and EvCommand ends the
 * dialog with 1 for Yes and 2 for No or Cancel. The factor is read from the field only on Yes, so
 * GetFactor keeps its earlier value after the other answers.
 */
#include "UI/dialogs/input/FSetAdjustmentFactorDialog.h"

#include "UI/dialogs/FEditConverter.h"
#include "UI/dialogs/FValidators.h"
#include "UI/dialogs/input/FSegContDialog.h"
#include "platform/gui/Help.h"
#include "platform/gui/QtServices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

FSetAdjustmentFactorDialog::FSetAdjustmentFactorDialog(QWidget* parent, int resourceId)
    : TDialog(parent, resourceId) {
    setWindowTitle("Set Adjustment Factors");
    auto* layout = new QVBoxLayout(this);
    QLabel* question = AddStatic(301, "Do you wish to have Receiver Adjustments for all Selected Roadway "
                                      "Segments for each Selected Receiver?");
    question->setWordWrap(true);
    layout->addWidget(question);
    auto* row = new QHBoxLayout;
    row->addWidget(AddStatic(302, "Adjustment Factor:"));
    row->addWidget(AddEdit(IDC_ADJUSTMENT_FACTOR, 11));
    SetValidator(IDC_ADJUSTMENT_FACTOR, std::make_unique<FFloat32RangeValidator>(0.0f, 300.0f, 11, "%.1f"));
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    QPushButton* yes = AddButton(IDYES, "Yes");
    yes->setDefault(true);
    buttons->addWidget(yes);
    buttons->addWidget(AddButton(IDNO, "No"));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    buttons->addWidget(AddButton(IDC_DIALOG_HELP, "Help"));
    layout->addLayout(buttons);
}

void FSetAdjustmentFactorDialog::SetupWindow() {
    TDialog::SetupWindow();
    auto* edit = ControlAs<QLineEdit>(IDC_ADJUSTMENT_FACTOR);
    float shown = factor;
    // Range, length and format repeat those of the validator set in the constructor; change both
    // together.
    FFloat32RangeValidator format(0.0f, 300.0f, 11, "%.1f");
    EditTransfer(*edit, format, &shown, TRANSFER_SET);
}

bool FSetAdjustmentFactorDialog::CanClose() {
    // Help is told to quit only if the Help button opened it. The flag is cleared so that a second
    // call does not send the request again.
    if (helpUsed) {
        WinHelp(HandleOf(this), "qar.hlp", HELP_QUIT, 0);
        helpUsed = 0;
    }
    return TDialog::CanClose();
}

void FSetAdjustmentFactorDialog::EvCommand(int id) {
    switch (id) {
    case IDYES: {
        // Only the first 19 characters count. strtod stops at the first character it cannot use,
        // so "12.5x" gives 12.5 and an empty field gives 0.
        const std::string text = GetDlgItemText(IDC_ADJUSTMENT_FACTOR).substr(0, 19);
        factor = float(std::strtod(text.c_str(), nullptr));
        if (CanClose())
            CloseWindow(1);
        return;
    }
    case IDNO:
    case IDCANCEL:
        if (CanClose())
            CloseWindow(2);
        return;
    case IDC_DIALOG_HELP:
        helpUsed =
            WinHelp(HandleOf(this), "qar.hlp", HELP_CONTEXT, static_cast<unsigned long>(GetResourceId())) ? 1
                                                                                                          : 0;
        return;
    default:
        TDialog::EvCommand(id);
    }
}
