/*
 * Edits two kinds of settings in one dialog: the print scale, held by the run's preferences
 * object, and the printer margins, held in the ini file. SetupWindow loads both into the fields
 * through converters that follow the run's unit system. CmOk checks the fields, writes the scale
 * to the database and then the margins to the ini file. CmCancel rereads the preferences from the
 * database and closes. The preferences may be missing, in which case the dialog still works for
 * the margins.
 */
#include "UI/dialogs/FSetPrintScaleDialog.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/QarSettings.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/dialogs/FEditConverter.h"
#include "UI/dialogs/FPreferencesDialogs.h"
#include "UI/dialogs/FValidators.h"
#include "platform/gui/Help.h"
#include "platform/gui/QtServices.h"
#include "platform/objdb/PtBase.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

namespace {
constexpr const char* kSource = "..\\UI\\SCALEDLG";
constexpr const char* kHelpFile = "qar.hlp";
constexpr float kCentimetreInInches = 0.3937008f;

// Gives a new validator at each call, because each converter takes over the one it is handed.
std::unique_ptr<TValidator> Range() {
    return std::make_unique<FFloat32RangeValidator>(0.0f, 99999.0f, 11);
}

// A text that does not start with a number reads as 0. The buffer has room for what WriteMargin
// stores: the largest margin the fields accept, "99999.000000", takes 12 characters.
float ReadMargin(const char* key) {
    char text[19] = "";
    ReadIniString(key, text, sizeof text);
    return static_cast<float>(std::atof(text));
}

// Six decimals are written whatever the unit on screen, so half an inch is stored as "0.500000".
void WriteMargin(const char* key, float inches) {
    char text[40];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(inches));
    WriteIniString(key, text);
}
} // namespace

// The reference that GetPreferences gives is held as long as the dialog lives and is released in
// the destructor. It can be null, so its uses below are guarded.
FSetPrintScaleDialog::FSetPrintScaleDialog(QWidget* parent, FVEPDocument& d, int resourceId)
    : TDialog(parent, resourceId), doc(d), preferences(d.GetPreferences()) {
    setWindowTitle("Set Print Scale");
    auto* layout = new QVBoxLayout(this);
    auto* scaleBox = new QGroupBox("Scale:", this);
    auto* scaleGrid = new QGridLayout(scaleBox);
    auto* fit = new QRadioButton("Fit to Page", scaleBox);
    auto* fixed = new QRadioButton("1 inch = ", scaleBox);
    AddControl(IDC_FIT_TO_PAGE, fit);
    AddControl(IDC_FIXED_SCALE, fixed);
    auto* group = new QButtonGroup(this);
    group->addButton(fit);
    group->addButton(fixed);
    AddStatic(IDC_PRINT_SCALE_UNIT, "");
    scale =
        std::make_unique<FFloat32EditConverter>(*this, IDC_PRINT_SCALE, 12, IDC_PRINT_SCALE_UNIT, Range());
    scaleGrid->addWidget(fit, 0, 0);
    scaleGrid->addWidget(fixed, 1, 0);
    scaleGrid->addWidget(scale->Edit(), 1, 1);
    scaleGrid->addWidget(scale->Label(), 1, 2);
    layout->addWidget(scaleBox);

    auto* marginBox = new QGroupBox("Printer Margins:", this);
    auto* marginGrid = new QGridLayout(marginBox);
    AddStatic(IDC_HORIZONTAL_MARGIN_UNIT, "");
    AddStatic(IDC_VERTICAL_MARGIN_UNIT, "");
    horizontal = std::make_unique<FFloat32EditConverter>(*this, IDC_HORIZONTAL_MARGIN, 12,
                                                         IDC_HORIZONTAL_MARGIN_UNIT, Range());
    vertical = std::make_unique<FFloat32EditConverter>(*this, IDC_VERTICAL_MARGIN, 12,
                                                       IDC_VERTICAL_MARGIN_UNIT, Range());
    marginGrid->addWidget(new QLabel("Total Left and Right Margin:", marginBox), 0, 0);
    marginGrid->addWidget(horizontal->Edit(), 0, 1);
    marginGrid->addWidget(horizontal->Label(), 0, 2);
    marginGrid->addWidget(new QLabel("Total Top and Bottom Margin:", marginBox), 1, 0);
    marginGrid->addWidget(vertical->Edit(), 1, 1);
    marginGrid->addWidget(vertical->Label(), 1, 2);
    layout->addWidget(marginBox);
    layout->addWidget(new QLabel("NOTE:", this));
    layout->addWidget(new QLabel("Defines printable region on page for this particular printer.", this));
    layout->addWidget(new QLabel("This does not specify a page offset for the actual printout.", this));

    auto* buttons = new QHBoxLayout;
    QPushButton* ok = AddButton(IDOK, "OK");
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    buttons->addWidget(AddButton(IDC_HELP, "Help"));
    layout->addLayout(buttons);

    // These connections answer the user's clicks only; checking a button from code does not send
    // clicked, so SetupWindow enables or disables the field itself.
    connect(fit, &QRadioButton::clicked, this, [this] { EnableControl(IDC_PRINT_SCALE, false); });
    connect(fixed, &QRadioButton::clicked, this, [this] { EnableControl(IDC_PRINT_SCALE, true); });
}

FSetPrintScaleDialog::~FSetPrintScaleDialog() {
    if (preferences)
        preferences->Release();
}

// The preferences decide where there are any, so that the fields use the units of the object they
// edit. Otherwise the document is asked.
int16 FSetPrintScaleDialog::UnitSystem() const {
    return preferences ? preferences->unitSystem : doc.GetUnitSystem();
}

void FSetPrintScaleDialog::SetupWindow() {
    TDialog::SetupWindow();
    // Without preferences there is no scale to show, so the dialog starts with Fit to Page and the
    // scale field disabled.
    const bool fit = !preferences || preferences->fitToPage != 0;
    CheckDlgButton(fit ? IDC_FIT_TO_PAGE : IDC_FIXED_SCALE, true);
    EnableControl(IDC_PRINT_SCALE, !fit);
    if (preferences)
        scale->TransferValue(preferences->printScale, UnitSystem(), TRANSFER_SET);
    // The constructor's caption is for inches; a metric run replaces it here.
    SetDlgItemText(IDC_FIXED_SCALE, UnitSystem() != 0 ? "1 cm = " : "1 inch = ");
    // The margins are read in inches, the unit of their value member, and the transfers below
    // convert them for display.
    horizontalMargin.value = ReadMargin("HMARGIN");
    verticalMargin.value = ReadMargin("VMARGIN");
    horizontal->TransferValue(horizontalMargin, UnitSystem(), TRANSFER_SET);
    vertical->TransferValue(verticalMargin, UnitSystem(), TRANSFER_SET);
}

// Closes help before asking the base class, so help is gone even if closing is refused.
bool FSetPrintScaleDialog::CanClose() {
    if (helpShown) {
        WinHelp(HandleOf(this), kHelpFile, HELP_QUIT, 0);
        helpShown = 0;
    }
    return TDialog::CanClose();
}

void FSetPrintScaleDialog::EvCommand(int id) {
    if (id == IDOK)
        CmOk();
    else if (id == IDCANCEL)
        CmCancel();
    else if (id == IDC_HELP)
        helpShown = WinHelp(HandleOf(this), kHelpFile, HELP_CONTEXT, IDD_SET_PRINT_SCALE) ? 1 : 0;
    else
        TDialog::EvCommand(id);
}

void FSetPrintScaleDialog::CmOk() {
    // An edit still unapplied elsewhere in the document stops OK before anything is written, and
    // this dialog stays open.
    if (doc.FindUnappliedEdit(true, 25619, nullptr))
        return;
    // Nothing is stored while a field holds a refused value.
    if (!TDialog::CanClose())
        return;
    const int16 units = UnitSystem();
    if (preferences) {
        // The factor is the size in inches of the paper unit that the scale counts by: 1 for a
        // scale per inch, 0.3937008 for a scale per centimetre. It has to change together with the
        // caption's unit.
        preferences->paperUnitFactor = units != 0 ? kCentimetreInInches : 1.0f;
        preferences->fitToPage = IsDlgButtonChecked(IDC_FIT_TO_PAGE) ? 1 : 0;
        // The scale is taken from its field even when Fit to Page is checked, so a fixed scale is
        // remembered for later.
        scale->TransferValue(preferences->printScale, units, TRANSFER_GET);
        if (int16 code = preferences->Store(3))
            ReportDBError(HandleOf(this), code, kSource, __LINE__);
        doc.MarkChanged(false, true);
    }
    // The same unit system serves for reading as for showing, so a margin of 2.54 cm goes back
    // into the value as 1 inch before it is written.
    horizontal->TransferValue(horizontalMargin, units, TRANSFER_GET);
    vertical->TransferValue(verticalMargin, units, TRANSFER_GET);
    WriteMargin("HMARGIN", horizontalMargin.value);
    WriteMargin("VMARGIN", verticalMargin.value);
    // This class's own CanClose comes last because it also closes help; the check at the top used
    // the base version, which leaves help open on a refusal.
    if (CanClose())
        CloseWindow(IDOK);
}

void FSetPrintScaleDialog::CmCancel() {
    if (helpShown) {
        WinHelp(HandleOf(this), kHelpFile, HELP_QUIT, 0);
        helpShown = 0;
    }
    // The preferences object is shared with the document, so its members are read again from the
    // database, dropping what an OK that did not finish may have changed in it. This needs no
    // valid fields, as CanClose is not asked.
    if (preferences)
        if (PtBase* db = preferences->DatabaseOf())
            if (int16 code = db->Reread(preferences))
                ReportDBError(HandleOf(this), code, kSource, __LINE__);
    CloseWindow(IDCANCEL);
}

// The dialog lives on the stack, so its reference to the preferences is released as soon as
// Execute returns.
int RunPrintScaleDialog(QWidget* parent, FVEPDocument& run) {
    FSetPrintScaleDialog dialog(parent, run);
    return dialog.Execute();
}
