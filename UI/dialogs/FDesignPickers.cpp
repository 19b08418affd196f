/*
 * Lists the stored designs of one kind by name and turns a typed or selected name into a held
 * design or an accepted new name. VisitDesigns walks the database set both to fill the list and to
 * search it, so OK looks the name up afresh instead of relying on a list row. FDesignPicker builds
 * the window and routes OK to the virtual CmOk: the open picker hands over the design it found,
 * while the save-as picker only checks that the name is free. The concrete dialogs at the end just
 * supply the design type, title and message id.
 */
#include "UI/dialogs/FDesignPickers.h"

#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/gui/QtServices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr const char* kSource = "..\\UI\\BDOPNDLG";
constexpr int kNameLimit = 99;

std::string Text(unsigned id) {
    FResourceString s(ApplicationModule(), 200);
    return s.Load(id);
}
} // namespace

void VisitDesigns(FVEPDocument&, PtAllSetBase& set, QWidget* owner,
                  const std::function<bool(PtObject*, const std::string&)>& visit) {
    if (set.Count() == 0)
        return;
    // Seek goes to the first element and then forward by one; GetObject at offset 0 reads the
    // element the seek landed on. A failed seek skips the read, and its code falls into the same
    // error report as a failed read.
    for (int16 code = set.Seek(0, PtFromStart); code != PtEndOfSet; code = set.Seek(1, PtFromCurrent)) {
        PtObject* design = nullptr;
        if (code == PtOK)
            code = set.GetObject(design, 0, PtFromCurrent);
        if (code != PtOK) {
            ReportDBError(HandleOf(owner), code, kSource, __LINE__);
            return;
        }
        PtString name;
        design->ReportName(&name);
        const bool more = visit(design, name.c_str());
        // This ends the visit's hold, also when visit asked to stop. A visitor that wants to keep
        // the design must call Retain itself, as FindDesign does.
        set.PutBack(design);
        if (!more)
            return;
    }
}

FDesignPicker::FDesignPicker(QWidget* parent, FVEPDocument& d, int resourceId, const char* t)
    : TDialog(parent, resourceId), doc(d), title(t) {
    setWindowTitle("Barrier Design");
    auto* layout = new QVBoxLayout(this);
    QLabel* nameLabel = AddStatic(IDC_DESIGN_NAME_LABEL, "Design &Name:");
    QLineEdit* nameEdit = AddEdit(IDC_DESIGN_NAME, 51);
    // Alt+N goes to the name; without a buddy the label would show the "&".
    nameLabel->setBuddy(nameEdit);
    layout->addWidget(nameLabel);
    layout->addWidget(nameEdit);
    list = new QListWidget(this);
    AddControl(IDC_DESIGN_LIST, list);
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = AddButton(IDOK, "OK");
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
    resize(250, 240);
    connect(list, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        SetDlgItemText(IDC_DESIGN_NAME, text.left(kNameLimit).toStdString());
    });
    // The name is copied again before OK because double-clicking the row that is already current
    // raises no currentTextChanged, and the edit may have been retyped since.
    connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        SetDlgItemText(IDC_DESIGN_NAME, item->text().left(kNameLimit).toStdString());
        EvCommand(IDOK);
    });
}

// The list is filled here and not in the constructor because Designs() is pure virtual until the
// derived picker, which owns the set, has been constructed.
void FDesignPicker::SetupWindow() {
    TDialog::SetupWindow();
    setWindowTitle(title);
    VisitDesigns(doc, Designs(), this, [this](PtObject*, const std::string& name) {
        list->addItem(QString::fromUtf8(name.c_str()));
        return true;
    });
}

// OK goes to CmOk without passing through TDialog::EvCommand, so a refused name can leave the
// dialog open. Other commands, Cancel among them, take the base class's path.
void FDesignPicker::EvCommand(int id) {
    if (id == IDOK)
        CmOk();
    else
        TDialog::EvCommand(id);
}

std::string FDesignPicker::TypedName() const {
    return GetDlgItemText(IDC_DESIGN_NAME).substr(0, kNameLimit);
}

PtObject* FDesignPicker::FindDesign(const std::string& name) {
    PtObject* found = nullptr;
    VisitDesigns(doc, Designs(), this, [&](PtObject* design, const std::string& designName) {
        if (designName != name)
            return true;
        // VisitDesigns puts the design back as soon as this visitor returns, so the extra hold has
        // to be taken here. The caller of FindDesign owes the matching Release.
        design->Retain();
        found = design;
        return false;
    });
    return found;
}

void FDesignPicker::NotFound(unsigned messageId) {
    MessageBox(HandleOf(this), Text(messageId), "Error", MB_OK | MB_ICONEXCLAMATION);
}

template <class Design>
FDesignOpenPicker<Design>::FDesignOpenPicker(QWidget* parent, Design** d, FVEPDocument& doc, int resourceId,
                                             const char* title, unsigned notFound)
    : FDesignPicker(parent, doc, resourceId, title), design(d),
      set(std::make_unique<PtAllSet<Design>>(doc.GetDatabase())), notFoundId(notFound) {}

// Defined here because the header only declares PtAllSetBase, and destroying the unique_ptr to it
// needs the complete type.
template <class Design> FDesignOpenPicker<Design>::~FDesignOpenPicker() = default;

template <class Design> PtAllSetBase& FDesignOpenPicker<Design>::Designs() {
    return *set;
}

// An empty name is ignored and an unknown one brings up the message; both leave the dialog open
// for another try. A match keeps the hold taken by FindDesign and passes it on through the
// caller's pointer.
template <class Design> void FDesignOpenPicker<Design>::CmOk() {
    const std::string name = TypedName();
    if (name.empty())
        return;
    PtObject* found = FindDesign(name);
    if (!found) {
        NotFound(notFoundId);
        return;
    }
    // The caller holds the design it was given, and releases it.
    if (design)
        *design = dynamic_cast<Design*>(found);
    else
        found->Release();
    if (CanClose())
        CloseWindow(IDOK);
}

// The base gets 0 as its not-found message id, which is not used: only the open picker's CmOk
// reads that id, and this class overrides it.
template <class Design>
FDesignSaveAsPicker<Design>::FDesignSaveAsPicker(QWidget* parent, Design** d, FVEPDocument& doc,
                                                 int resourceId, const char* title, unsigned nameTaken)
    : FDesignOpenPicker<Design>(parent, d, doc, resourceId, title, 0), nameTakenId(nameTaken) {}

// After the base has filled the list, the edit starts with the current design's own name, if there
// is a current design.
template <class Design> void FDesignSaveAsPicker<Design>::SetupWindow() {
    FDesignOpenPicker<Design>::SetupWindow();
    if (this->design && *this->design) {
        PtString current;
        (*this->design)->ReportName(&current);
        this->SetDlgItemText(IDC_DESIGN_NAME, current.c_str());
    }
}

// name is overwritten at each attempt, even one that is refused, so a caller must look at
// Accepted() before using AcceptedName(). accepted is cleared first so that a refusal cannot leave
// an earlier 1 standing.
template <class Design> void FDesignSaveAsPicker<Design>::CmOk() {
    name = this->TypedName();
    accepted = 0;
    if (name.empty())
        return;
    PtObject* found = this->FindDesign(name);
    // Finding the caller's own design is no conflict: it may be remembered under the name it
    // already has. The comparison is by address and comes before the release; afterwards found
    // serves only as a flag and is not dereferenced.
    const bool own = found && this->design && found == *this->design;
    if (found)
        found->Release();
    if (found && !own) {
        this->NotFound(nameTakenId);
        return;
    }
    accepted = 1;
    if (this->CanClose())
        this->CloseWindow(IDOK);
}

// The template bodies are in this source file, so a picker for a further design type needs its own
// instantiation here or it will not link.
template class FDesignOpenPicker<FBarrierDesign>;
template class FDesignOpenPicker<EMDesign>;
template class FDesignSaveAsPicker<FBarrierDesign>;
template class FDesignSaveAsPicker<EMDesign>;

FBarrierDesignDialog::FBarrierDesignDialog(QWidget* parent, FBarrierDesign** design, FVEPDocument& doc,
                                           int resourceId)
    : FDesignOpenPicker(parent, design, doc, resourceId, "Open Barrier Design", 25013) {}
FBarrierDesignDeleteDialog::FBarrierDesignDeleteDialog(QWidget* parent, FBarrierDesign** design,
                                                       FVEPDocument& doc, int resourceId)
    : FDesignOpenPicker(parent, design, doc, resourceId, "Delete Barrier Design", 25013) {}
FBarrierDesignSaveAsDialog::FBarrierDesignSaveAsDialog(QWidget* parent, FBarrierDesign** design,
                                                       FVEPDocument& doc, int resourceId)
    : FDesignSaveAsPicker(parent, design, doc, resourceId, "Remember Barrier Design As", 25014) {}
FParallelDesignDialog::FParallelDesignDialog(QWidget* parent, EMDesign** design, FVEPDocument& doc,
                                             int resourceId)
    : FDesignOpenPicker(parent, design, doc, resourceId, "Open Parallel Barrier Design", 25660) {}
FParallelDesignDeleteDialog::FParallelDesignDeleteDialog(QWidget* parent, EMDesign** design,
                                                         FVEPDocument& doc, int resourceId)
    : FDesignOpenPicker(parent, design, doc, resourceId, "Delete Parallel Barrier Design", 25660) {}
FParallelDesignSaveAsDialog::FParallelDesignSaveAsDialog(QWidget* parent, EMDesign** design,
                                                         FVEPDocument& doc, int resourceId)
    : FDesignSaveAsPicker(parent, design, doc, resourceId, "Remember Parallel Barrier Design As", 25661) {}
