/*
 * Builds and runs two modal dialogs whose answers go straight into variables of the caller, held
 * by reference. The constructors reset those results and create the controls, and SetupWindow then
 * fills the controls from the object, the point and the run's unit system. EvCommand takes the
 * buttons: Help opens the help engine, Cancel closes without reading any field, and OK reads the
 * fields only after CanClose has agreed. A flag shared by the help functions and both dialogs
 * makes sure that a help window opened from a dialog is closed with it.
 */
#include "UI/dialogs/FSegmentDialogs.h"

#include "NOBJECT/FObject.h"
#include "NOBJECT/FPoint.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/dialogs/FEditConverter.h"
#include "UI/dialogs/FPreferencesDialogs.h"
#include "UI/dialogs/FValidators.h"
#include "platform/gui/Help.h"
#include "platform/gui/QtServices.h"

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
constexpr const char* kHelpFile = "qar.hlp";
constexpr std::size_t kCountChars = 8;
constexpr std::size_t kNameChars = 48;

// A null object gives an empty string, so the captions below can be built without checking for
// one.
std::string NameOf(const FPolylineObject* object) {
    PtString name;
    if (object)
        object->GetName(&name);
    return name.c_str();
}

void AddButtons(TDialog& dialog, QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    QPushButton* ok = dialog.AddButton(IDOK, "OK");
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(dialog.AddButton(IDCANCEL, "Cancel"));
    row->addWidget(dialog.AddButton(IDC_HELP, "Help"));
    layout->addLayout(row);
}

QRadioButton* AddRadio(TDialog& dialog, int id, const char* text) {
    auto* radio = new QRadioButton(text, &dialog);
    dialog.AddControl(id, radio);
    return radio;
}

// Help's command and the help engine's quit when the dialog closes.
bool HelpCommand(TDialog& dialog, int id, int16& helpUsed) {
    if (id != IDC_HELP)
        return false;
    // The result is kept so that QuitHelp later sends HELP_QUIT only if help really opened. The
    // dialog's resource id serves as the help context, so a dialog made with another id shows
    // another topic.
    helpUsed = WinHelp(HandleOf(&dialog), kHelpFile, HELP_CONTEXT,
                       static_cast<unsigned long>(dialog.GetResourceId()))
                   ? 1
                   : 0;
    return true;
}
// Clearing the flag makes a second call do nothing. That matters when OK is refused and pressed
// again, since CanClose comes here each time.
void QuitHelp(TDialog& dialog, int16& helpUsed) {
    if (helpUsed)
        WinHelp(HandleOf(&dialog), kHelpFile, HELP_QUIT, 0);
    helpUsed = 0;
}
} // namespace

FSubDivideSegmentDialog::FSubDivideSegmentDialog(QWidget* parent, FVEPDocument& d, FPolylineObject* o,
                                                 FPoint* start, double segment, int16& c, double& l,
                                                 int resourceId)
    : TDialog(parent, resourceId), doc(d), object(o), startPoint(start), segmentLength(segment), count(c),
      length(l) {
    // Both results belong to the caller and are written before the dialog is shown, so after
    // Cancel the caller finds -1 in both.
    count = -1;
    length = -1.0;
    setWindowTitle("Subdivide Segment");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AddStatic(IDC_SEGMENT_NAME, ""));
    auto* current = new QHBoxLayout;
    current->addWidget(AddStatic(IDC_CURRENT_LENGTH_LABEL, "Length "));
    current->addWidget(AddStatic(IDC_CURRENT_LENGTH, ""));
    layout->addLayout(current);
    auto* grid = new QGridLayout;
    QRadioButton* byCount = AddRadio(*this, IDC_BY_COUNT, "Number of Segments:");
    QRadioButton* byLength = AddRadio(*this, IDC_BY_LENGTH, "Length of Resulting Segments");
    auto* group = new QButtonGroup(this);
    group->addButton(byCount);
    group->addButton(byLength);
    AddEdit(IDC_SEGMENT_COUNT, 7);
    SetValidator(IDC_SEGMENT_COUNT, std::make_unique<FInt16RangeValidator>(0, 99, 7));
    AddStatic(IDC_RESULT_LENGTH_LABEL, "");
    resultLength =
        std::make_unique<FFloat32EditConverter>(*this, IDC_RESULT_LENGTH, 11, IDC_RESULT_LENGTH_LABEL,
                                                std::make_unique<FFloat32RangeValidator>(0.0f, 99999.0f, 11));
    grid->addWidget(byCount, 0, 0);
    grid->addWidget(Control(IDC_SEGMENT_COUNT), 0, 1);
    grid->addWidget(byLength, 1, 0);
    grid->addWidget(resultLength->Edit(), 1, 1);
    grid->addWidget(resultLength->Label(), 1, 2);
    layout->addLayout(grid);
    AddButtons(*this, layout);
    // Qt sends clicked for a user's click but not when a button is checked from code, so
    // SetupWindow has to call ByCount itself for the starting state.
    connect(byCount, &QRadioButton::clicked, this, [this] { ByCount(true); });
    connect(byLength, &QRadioButton::clicked, this, [this] { ByCount(false); });
}

FSubDivideSegmentDialog::~FSubDivideSegmentDialog() = default;

// Just one of the two answers can be typed at a time; the field of the other choice is greyed out.
void FSubDivideSegmentDialog::ByCount(bool byCount) {
    EnableControl(IDC_RESULT_LENGTH, !byCount);
    EnableControl(IDC_SEGMENT_COUNT, byCount);
}

void FSubDivideSegmentDialog::SetupWindow() {
    TDialog::SetupWindow();
    // Names the segment by its object and the number of its starting point, such as "Road::3".
    // Without a starting point the number shows as 0.
    SetDlgItemText(IDC_SEGMENT_NAME,
                   NameOf(object) + "::" + std::to_string(startPoint ? startPoint->pointNumber : 0));
    SetDlgItemText(IDC_SEGMENT_COUNT, "2");
    CheckDlgButton(IDC_BY_COUNT, true);
    ByCount(true);
    const int16 units = doc.GetUnitSystem();
    Float32MetersFeet whole(static_cast<float>(segmentLength));
    // The unit is appended to the text the label already has, so running SetupWindow a second time
    // on the same dialog would append it twice.
    SetDlgItemText(IDC_CURRENT_LENGTH_LABEL,
                   GetDlgItemText(IDC_CURRENT_LENGTH_LABEL) + " (" + whole.GetUnitLabel(units) + "):");
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", whole.GetInUnits(units));
    SetDlgItemText(IDC_CURRENT_LENGTH, text);
    // The suggested length matches the suggested count of 2: a segment of 100 feet offers 50 feet.
    // The value is held in feet, and TransferValue is given the unit system to show it in.
    half.value = static_cast<float>(segmentLength / 2.0);
    resultLength->TransferValue(half, units, TRANSFER_SET);
}

// Help is closed even if the base class then refuses to close the dialog.
bool FSubDivideSegmentDialog::CanClose() {
    QuitHelp(*this, helpUsed);
    return TDialog::CanClose();
}

void FSubDivideSegmentDialog::EvCommand(int id) {
    if (HelpCommand(*this, id, helpUsed))
        return;
    // Cancel does not go through CanClose, so a field with a refused value cannot keep the dialog
    // open.
    if (id == IDCANCEL) {
        QuitHelp(*this, helpUsed);
        CloseWindow(IDCANCEL);
        return;
    }
    if (id != IDOK) {
        TDialog::EvCommand(id);
        return;
    }
    if (!CanClose())
        return;
    // Only the branch of the checked button writes its result, and the other result keeps the -1
    // from the constructor. The caller tells from this which way the user chose.
    if (IsDlgButtonChecked(IDC_BY_LENGTH)) {
        Float32MetersFeet typed;
        resultLength->TransferValue(typed, doc.GetUnitSystem(), TRANSFER_GET);
        length = typed.value;
    } else if (IsDlgButtonChecked(IDC_BY_COUNT)) {
        // The validator's range of 0 to 99 lets the number fit 16 bits. atoi gives 0 for an empty
        // text.
        count =
            static_cast<int16>(std::atoi(GetDlgItemText(IDC_SEGMENT_COUNT).substr(0, kCountChars).c_str()));
    }
    CloseWindow(IDOK);
}

FCombineObjectsDialog::FCombineObjectsDialog(QWidget* parent, FPolylineObject* a, FPolylineObject* b,
                                             FPolylineObject*& c, std::string& n, int resourceId)
    : TDialog(parent, resourceId), first(a), second(b), chosen(c), name(n) {
    chosen = nullptr;
    setWindowTitle("Combine Objects");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QHBoxLayout;
    form->addWidget(new QLabel("Name:", this));
    form->addWidget(AddEdit(IDC_COMBINED_NAME, 50));
    layout->addLayout(form);
    auto* box = new QGroupBox("Take Defaults From:", this);
    // Adding the radio buttons to this layout makes the group box their parent, and Qt keeps radio
    // buttons of one parent exclusive, so no QButtonGroup is needed here.
    auto* radios = new QVBoxLayout(box);
    radios->addWidget(AddRadio(*this, IDC_DEFAULTS_FIRST, ""));
    radios->addWidget(AddRadio(*this, IDC_DEFAULTS_SECOND, ""));
    layout->addWidget(box);
    AddButtons(*this, layout);
}

// The first object is the preselected source, and the suggested name joins both names: "A" and "B"
// give "A-B".
void FCombineObjectsDialog::SetupWindow() {
    TDialog::SetupWindow();
    SetDlgItemText(IDC_DEFAULTS_FIRST, NameOf(first));
    CheckDlgButton(IDC_DEFAULTS_FIRST, true);
    SetDlgItemText(IDC_DEFAULTS_SECOND, NameOf(second));
    SetDlgItemText(IDC_COMBINED_NAME, NameOf(first) + "-" + NameOf(second));
}

bool FCombineObjectsDialog::CanClose() {
    QuitHelp(*this, helpUsed);
    return TDialog::CanClose();
}

void FCombineObjectsDialog::EvCommand(int id) {
    if (HelpCommand(*this, id, helpUsed))
        return;
    if (id == IDCANCEL) {
        QuitHelp(*this, helpUsed);
        CloseWindow(IDCANCEL);
        return;
    }
    if (id != IDOK) {
        TDialog::EvCommand(id);
        return;
    }
    if (!CanClose())
        return;
    // The result points to one of the two objects passed in, not to a copy. Cancel never gets here
    // and leaves it null.
    if (IsDlgButtonChecked(IDC_DEFAULTS_FIRST))
        chosen = first;
    else if (IsDlgButtonChecked(IDC_DEFAULTS_SECOND))
        chosen = second;
    // The text is cut to 48 characters, whatever length the edit let through.
    name = GetDlgItemText(IDC_COMBINED_NAME).substr(0, kNameChars);
    CloseWindow(IDOK);
}
