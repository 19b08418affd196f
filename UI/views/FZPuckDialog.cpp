/*
 * Lets a Z coordinate be entered digit by digit, as on a calculator with two fixed decimals. The
 * dialog works on its own copy of the coordinate: Transfer moves it between the copy and the edit
 * field in the run's unit system, while AppendDigit and Backspace rework the field's text
 * directly. The caller's coordinate is written only in CmOk, after validation. SetupWindow must
 * fill the field before digits arrive, because the digit shifting relies on the text's form.
 */
#include "UI/views/FZPuckDialog.h"

#include "NOBJECT/FPreferences.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/dialogs/FEditConverter.h"
#include "UI/dialogs/FValidators.h"
#include "platform/gui/Help.h"
#include "platform/gui/QtServices.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr const char* kKeyTexts[] = {"0 - 9:  Alpha Input for this Dialog",
                                     "B:  Backspace in Z Coordinate Edit Field",
                                     "C:  Clear Z Coordinate Edit Field",
                                     "E:  Enter/Ok - Ends Z Coordinate Input",
                                     "A:  Brings you to this Dialog when Digitizing",
                                     "D:  Delete/Undo Last Point when Digitizing",
                                     "F:  Toggle Snap Mode when Digitizing"};
} // namespace

FZPuckDialog::FZPuckDialog(QWidget* parent, FCoordinate* v, FVEPDocument* doc, int resourceId)
    : TDialog(parent, resourceId), FDigitizerWindow(this), document(doc), value(v) {
    setWindowTitle("Enter Object's Z Coordinate Using Puck");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QGridLayout;
    row->addWidget(AddStatic(IDC_ZLABEL, "Z Coordinate"), 0, 0);
    row->addWidget(AddEdit(IDC_ZVALUE, 11), 0, 1);
    layout->addLayout(row);
    auto* keys = new QGroupBox("Puck Key Functions:", this);
    auto* keyLayout = new QVBoxLayout(keys);
    for (const char* text : kKeyTexts)
        keyLayout->addWidget(new QLabel(text, keys));
    layout->addWidget(keys);
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = AddButton(1, "OK");
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(AddButton(2, "Cancel"));
    buttons->addWidget(AddButton(998, "Help"));
    layout->addLayout(buttons);
    // Text is limited to 11 characters and the value to the range from -1e8 to 1e8.
    converter = std::make_unique<FFloat32EditConverter>(
        *this, IDC_ZVALUE, 11, IDC_ZLABEL, std::make_unique<FFloat32RangeValidator>(-1e8f, 1e8f, int16(11)));
    // A separate copy, so Cancel leaves the caller's coordinate as it was. With a null value there
    // is no copy, and Transfer does nothing.
    if (value)
        edited = std::make_unique<FCoordinate>(value->value);
    if (document)
        preferences = document->GetPreferences();
}

FZPuckDialog::~FZPuckDialog() {
    // The tablet is switched off before the preferences reference held since construction is given
    // back.
    DisableTablet();
    if (preferences)
        preferences->Release();
}

int FZPuckDialog::Transfer(int direction) {
    if (!document || !preferences || !edited)
        return 0;
    // The unit system is read at each transfer, so the copy and the field may show different
    // numbers for one height.
    return converter->TransferValue(*edited, preferences->unitSystem, direction);
}

void FZPuckDialog::SetupWindow() {
    TDialog::SetupWindow();
    SetupDigitizer();
    // Without a run and its preferences the field stays unfilled and the tablet is not enabled.
    if (document && preferences) {
        Transfer(TRANSFER_SET);
        EnableTablet();
    }
}

std::string FZPuckDialog::EditText() const {
    return GetDlgItemText(IDC_ZVALUE);
}

void FZPuckDialog::SetEditText(const std::string& text) {
    SetDlgItemText(IDC_ZVALUE, text);
}

void FZPuckDialog::AppendDigit(int digit) {
    std::string text = EditText().substr(0, 49);
    const std::size_t n = text.size();
    if (n < 3)
        return;
    // The point moves one place right and the new digit becomes the last decimal. This takes the
    // text to end in a point and two decimals: "12.34" and 5 give "123.4", then "123.45". From
    // "0.00", 7 gives "00.07", which is trimmed to "0.07" below.
    text[n - 3] = text[n - 2];
    text[n - 2] = '.';
    text += char('0' + digit);
    // Leading zeros go, but never the one before the decimal point.
    std::size_t cut = 0;
    while (cut + 1 < text.size() && text[cut] == '0' && text[cut + 1] != '.')
        ++cut;
    SetEditText(text.substr(cut));
}

void FZPuckDialog::Backspace() {
    // Brings the copy up to date with the field, so that the test for zero sees what is displayed.
    // At zero there is nothing left to take away.
    Transfer(TRANSFER_GET);
    if (!edited || std::fabs(edited->value) <= 1e-7f)
        return;
    std::string text = EditText();
    const std::size_t n = text.size();
    if (n < 1)
        return;
    text.pop_back();
    // n is the length before the last digit went. The point moves one place left: "123.45" becomes
    // "123.4", then "12.34".
    if (n >= 4) {
        text[n - 3] = text[n - 4];
        text[n - 4] = '.';
    }
    // Only one digit stood before the point, so it needs a new zero: "1.23" becomes ".12", then
    // "0.12".
    if (n == 4)
        text.insert(text.begin(), '0');
    SetEditText(text);
}

void FZPuckDialog::ClearEntry() {
    if (edited)
        edited->value = 0.0f;
    Transfer(TRANSFER_SET);
}

void FZPuckDialog::CmOk() {
    if (!document || !preferences)
        return;
    // Validation comes before the transfer, so a refused text keeps the dialog open and changes
    // nothing. The qualified call bypasses this class's own CanClose, which would also close help.
    if (!TDialog::CanClose())
        return;
    Transfer(TRANSFER_GET);
    if (value && edited)
        value->value = edited->value;
    CloseWindow(IDOK);
}

void FZPuckDialog::CmCancel() {
    CloseWindow(IDCANCEL);
}

void FZPuckDialog::CmHelp() {
    // Remembers whether help really opened, so that CanClose sends the quit only in that case.
    helpOpen =
        WinHelp(HandleOf(this), "qar.hlp", HELP_CONTEXT, static_cast<unsigned long>(GetResourceId())) ? 1 : 0;
}

bool FZPuckDialog::CanClose() {
    const bool allowed = TDialog::CanClose();
    if (allowed && helpOpen)
        WinHelp(HandleOf(this), "qar.hlp", HELP_QUIT, 0);
    return allowed;
}

void FZPuckDialog::EvCommand(int id) {
    // The numbers are those given to the three buttons in the constructor.
    switch (id) {
    case 1:
        CmOk();
        break;
    case 2:
        CmCancel();
        break;
    case 998:
        CmHelp();
        break;
    default:
        TDialog::EvCommand(id);
    }
}
