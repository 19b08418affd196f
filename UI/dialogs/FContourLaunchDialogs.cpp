/*
 * Turns a design name, typed or picked from a list, into a retained design pointer for the contour
 * commands. The service hands the dialog the addresses of the caller's pointers; the lists only
 * fill the name edits, and OK looks the edit text up among the document's designs and writes the
 * match through those addresses. The two-design dialog extends the one-design dialog, adding a
 * second column to its grid and replacing its OK handling. Each match is retained once, and the
 * service releases it again when the dialog ends with anything but OK.
 */
#include "UI/dialogs/FContourLaunchDialogs.h"

#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/dialogs/FDesignPickers.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/gui/QtServices.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kNameLimit = 99;
constexpr const char* kTitles[] = {"Calculate Sound Level Contour", "Calculate Noise Reduction Contour",
                                   "Calculate Level Difference Contour"};
} // namespace

// The design argument is an output slot that is written on OK, so the pointer it addresses must
// outlive the dialog. The resource id alone selects the wording and double-click behaviour of the
// layout; the title set here is replaced in SetupWindow according to the kind.
FContourLaunchDialog::FContourLaunchDialog(QWidget* parent, int16 k, FContourZone* z, FBarrierDesign** d,
                                           FVEPDocument& document, int resourceId)
    : TDialog(parent, resourceId), doc(document), kind(k), zone(z), design(d),
      designs(std::make_unique<PtAllSet<FBarrierDesign>>(document.GetDatabase())) {
    const bool multi = resourceId == IDD_MULTI_CONTOUR_LAUNCH;
    setWindowTitle(multi ? "Level Difference Contour" : "Sound Level Contour");
    auto* layout = new QVBoxLayout(this);
    auto* zoneRow = new QHBoxLayout;
    QLabel* zoneLabel = AddStatic(IDC_ZONE_NAME_LABEL, "Contour Zone Name:");
    if (multi)
        zoneLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    zoneRow->addWidget(zoneLabel);
    zoneRow->addWidget(AddEdit(IDC_ZONE_NAME, 31));
    layout->addLayout(zoneRow);
    auto* grid = new QGridLayout;
    QLabel* nameLabel = AddStatic(IDC_PRIMARY_NAME_LABEL, multi ? "Primary Design &Name:" : "Design &Name:");
    QLineEdit* nameEdit = AddEdit(IDC_PRIMARY_NAME, 51);
    // Alt+N goes to the name; without a buddy the label would show the "&".
    nameLabel->setBuddy(nameEdit);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(nameEdit, 1, 0);
    // A double-click may stand for OK only when one design is wanted; with two lists it would
    // close the dialog before the other choice was made.
    primaryList = AddDesignList(IDC_PRIMARY_LIST, IDC_PRIMARY_NAME, !multi);
    grid->addWidget(primaryList, 2, 0);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = AddButton(IDOK, "OK");
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
}

FContourLaunchDialog::~FContourLaunchDialog() = default;

QListWidget* FContourLaunchDialog::AddDesignList(int listId, int editId, bool okOnDoubleClick) {
    auto* list = new QListWidget(this);
    AddControl(listId, list);
    connect(list, &QListWidget::currentTextChanged, this, [this, editId](const QString& text) {
        SetDlgItemText(editId, text.left(kNameLimit).toStdString());
    });
    connect(list, &QListWidget::itemDoubleClicked, this,
            [this, editId, okOnDoubleClick](QListWidgetItem* item) {
                // Double-clicking the row that is already current raises no text change, so
                // anything typed since it was selected has to be overwritten here before OK reads
                // the edit.
                SetDlgItemText(editId, item->text().left(kNameLimit).toStdString());
                if (okOnDoubleClick)
                    EvCommand(IDOK);
            });
    return list;
}

// The callback returns true to keep the visit going, so every visited design gets a row.
void FContourLaunchDialog::FillList(QListWidget* list) {
    VisitDesigns(doc, *designs, this, [list](PtObject*, const std::string& name) {
        list->addItem(QString::fromUtf8(name.c_str()));
        return true;
    });
}

void FContourLaunchDialog::SetupWindow() {
    TDialog::SetupWindow();
    PtString name;
    if (zone)
        zone->GetName(&name);
    SetDlgItemText(IDC_ZONE_NAME, name.c_str());
    EnableControl(IDC_ZONE_NAME, false);
    // A kind outside 0 to 2 falls back to the first title: kind 2 gives the level difference
    // title, kind 5 the sound level one.
    setWindowTitle(kTitles[kind >= 0 && kind <= 2 ? kind : 0]);
    FillList(primaryList);
}

// Routes OK to the virtual CmOk, so both the button and a list's double-click reach the derived
// dialog's version.
void FContourLaunchDialog::EvCommand(int id) {
    if (id == IDOK)
        CmOk();
    else
        TDialog::EvCommand(id);
}

std::string FContourLaunchDialog::Typed(int editId) const {
    return GetDlgItemText(editId).substr(0, kNameLimit);
}

void FContourLaunchDialog::NotFound() {
    FResourceString text(ApplicationModule(), 200);
    MessageBox(HandleOf(this), text.Load(25013), "Error", MB_OK | MB_ICONEXCLAMATION);
}

// With an empty name or no output slot the dialog simply stays open, without a message. Otherwise
// the first design whose name equals the text exactly, case included, is taken.
void FContourLaunchDialog::CmOk() {
    const std::string name = Typed(IDC_PRIMARY_NAME);
    if (name.empty() || !design)
        return;
    *design = nullptr;
    VisitDesigns(doc, *designs, this, [&](PtObject* object, const std::string& designName) {
        if (designName != name)
            return true;
        // Retained inside the visit so that the caller has a reference of its own once the dialog
        // and its design set are gone.
        object->Retain();
        *design = static_cast<FBarrierDesign*>(object);
        return false;
    });
    if (!*design) {
        NotFound();
        return;
    }
    if (CanClose())
        CloseWindow(IDOK);
}

FMultiContourLaunchDialog::FMultiContourLaunchDialog(QWidget* parent, int16 k, FContourZone* z,
                                                     FBarrierDesign** d, FBarrierDesign** s,
                                                     FVEPDocument& document, int resourceId)
    : FContourLaunchDialog(parent, k, z, d, document, resourceId), second(s) {
    // The base constructor has already added its grid, the only one in the dialog, to the main
    // layout, so the search finds it; the base fills column 0 and this class column 1.
    auto* grid = findChild<QGridLayout*>();
    QLabel* nameLabel = AddStatic(IDC_SECOND_NAME_LABEL, "Design N&ame:");
    QLineEdit* nameEdit = AddEdit(IDC_SECOND_NAME, 51);
    nameLabel->setBuddy(nameEdit);
    grid->addWidget(nameLabel, 0, 1);
    grid->addWidget(nameEdit, 1, 1);
    secondList = AddDesignList(IDC_SECOND_LIST, IDC_SECOND_NAME, false);
    grid->addWidget(secondList, 2, 1);
}

void FMultiContourLaunchDialog::SetupWindow() {
    FContourLaunchDialog::SetupWindow();
    FillList(secondList);
}

// Only an empty primary name is ignored silently; an empty second name goes on to the lookup and,
// if no design matches it, ends in the not-found message.
void FMultiContourLaunchDialog::CmOk() {
    const std::string secondName = Typed(IDC_SECOND_NAME);
    const std::string primaryName = Typed(IDC_PRIMARY_NAME);
    if (primaryName.empty() || !design || !second)
        return;
    *design = nullptr;
    *second = nullptr;
    VisitDesigns(doc, Designs(), this, [&](PtObject* object, const std::string& name) {
        auto* found = static_cast<FBarrierDesign*>(object);
        // The two tests are independent, not alternatives: if both edits hold the same name, one
        // design fills both slots and is retained twice, matching the two releases made later. The
        // visit ends as soon as both slots are filled.
        if (!*second && name == secondName) {
            found->Retain();
            *second = found;
        }
        if (!*design && name == primaryName) {
            found->Retain();
            *design = found;
        }
        return !(*design && *second);
    });
    if (!*design || !*second) {
        NotFound();
        // One name may have matched while the other did not. Its reference is given back and both
        // slots are cleared, so the next OK starts from empty slots.
        for (FBarrierDesign** held : {design, second}) {
            if (*held)
                (*held)->Release();
            *held = nullptr;
        }
        return;
    }
    if (CanClose())
        CloseWindow(IDOK);
}

// Remembers the service that was installed before and puts it back on destruction, so nested
// instances must be destroyed in reverse order of creation.
FContourLaunchDialogs::FContourLaunchDialogs() : previous(SetContourLaunchService(this)) {}

FContourLaunchDialogs::~FContourLaunchDialogs() {
    SetContourLaunchService(previous);
}

int FContourLaunchDialogs::LaunchContour(HWND parent, int16 type, FContourZone* zone, FBarrierDesign*& design,
                                         FVEPDocument& doc) {
    // Overwritten without a release, so the caller must not pass in a pointer whose reference it
    // still needs to give back.
    design = nullptr;
    FContourLaunchDialog dialog(WidgetOf(parent), type, zone, &design, doc);
    const int answer = dialog.Execute();
    // CmOk retains its match before it asks CanClose, so a design can be held even though the
    // dialog was finally cancelled; it is released here and the caller gets null.
    if (answer != IDOK && design) {
        design->Release();
        design = nullptr;
    }
    return answer;
}

int FContourLaunchDialogs::LaunchMultiContour(HWND parent, int16 type, FContourZone* zone,
                                              FBarrierDesign*& first, FBarrierDesign*& second,
                                              FVEPDocument& doc) {
    first = second = nullptr;
    FMultiContourLaunchDialog dialog(WidgetOf(parent), type, zone, &first, &second, doc);
    const int answer = dialog.Execute();
    // Either both designs go back to the caller, each with a reference to release, or both
    // pointers are null.
    if (answer != IDOK)
        for (FBarrierDesign** held : {&first, &second}) {
            if (*held)
                (*held)->Release();
            *held = nullptr;
        }
    return answer;
}
