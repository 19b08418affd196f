/*
 * Runs the common life of a modeless dialog that edits one stored object at a time. A name list
 * leads to objects through on-demand references; choosing an entry loads its object, makes it the
 * current record and fills the sheet and tab page through Transfer. The first edit passes through
 * SetDirty, which opens a nested database transaction; Apply stores and commits it, Revert aborts
 * it and reads the record again. Steps that replace the current object on the user's request first
 * go through QueryApplyChanges, and messages from other views arrive in the Vn handlers. The dirty
 * flag, transactionLevel and the hold on the current record must stay in step throughout.
 */
#include "UI/dialogs/input/FSegContDialog.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPoint.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/cadwindow/FQZData.h"
#include "UI/dialogs/FDialogDatabase.h"
#include "UI/dialogs/input/FDialogText.h"
#include "UI/dialogs/input/FRoadwaySegmentDialog.h"
#include "platform/base/MessageBox.h"
#include "platform/gui/DialogKeyboard.h"
#include "platform/gui/Help.h"
#include "platform/objdb/PtCodes.h"
#include "platform/sheet/TSpreadSheet.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr const char* kSource = "UI\\SGCNTDLG";

// A null object counts as kViewOther and so gives false. Apply and DeleteObject rely on this: with
// no notify object they still mark the run changed, while the three kinds listed here skip both
// that mark and the drawing update.
bool IsParallelKind(const FObject* object) {
    const int16 kind = object ? object->GetKind() : int16(kViewOther);
    return kind == kViewPBReceiver || kind == kViewPBSource || kind == kViewPBSurface;
}
} // namespace

// Name list.

void FObjectSelectNameListComboData::Clear() {
    entries.clear();
    selection = -1;
}

// Replaces the whole list, though a null set leaves the old one as it was. An object that can't be
// read is reported and skipped, so one bad record doesn't cost the user the rest of the names.
// Each object fetched is put back once Add has made its own reference to it.
void FObjectSelectNameListComboData::LoadFromSet(PtSetBase* set, HWND owner) {
    if (!set)
        return;
    Clear();
    const int32 count = set->Count();
    for (int32 i = 0; i < count; ++i) {
        PtObject* object = nullptr;
        if (int16 code = set->GetObject(object, i, PtFromStart)) {
            ReportDBError(owner, code, kSource, __LINE__);
            continue;
        }
        Add(object);
        set->PutBack(object);
    }
}

// Silently leaves out objects that are not stored or report no name, so callers can't assume that
// the list grew. It doesn't look for duplicates either; Apply and VnObjectAdded call
// FindIndexOfObject first for that reason.
void FObjectSelectNameListComboData::Add(PtObject* object) {
    if (!object || !object->IsStored())
        return;
    PtString name;
    object->ReportName(&name);
    if (std::string(name.c_str()).empty())
        return;
    auto reference = std::make_unique<PtOnDemand<FObject>>();
    reference->SetTarget(object);
    entries.push_back({name.c_str(), std::move(reference)});
}

int FObjectSelectNameListComboData::FindIndexOf(const PtOnDemandBase& reference) const {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].reference->SameTarget(reference))
            return int(i);
    return -1;
}

// An object that is not yet stored gives -1 without a search, which is how Apply's callers and
// DeleteObject see that a new object has no entry.
int FObjectSelectNameListComboData::FindIndexOfObject(const PtObject* object) const {
    if (!object || !object->IsStored())
        return -1;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].reference->RefersTo(object))
            return int(i);
    return -1;
}

int FObjectSelectNameListComboData::SelectEntryOf(const PtObject* object) {
    selection = FindIndexOfObject(object);
    return selection;
}

// Keeps the selection on the same entry, not on the same number. With selection 3, RemoveAt(1)
// moves it to 2, RemoveAt(3) clears it to -1 and RemoveAt(5) leaves it at 3. An index out of range
// changes nothing.
void FObjectSelectNameListComboData::RemoveAt(int index) {
    if (index < 0 || index >= Count())
        return;
    entries.erase(entries.begin() + index);
    if (selection == index)
        selection = -1;
    else if (selection > index)
        --selection;
}

// For an object not yet listed, the name and select arguments are not used: Add takes the name the
// object itself reports, and the new entry is selected in any case.
void FObjectSelectNameListComboData::RenameOrAdd(PtObject* object, const std::string& name, bool select) {
    const int index = FindIndexOfObject(object);
    if (index < 0) {
        Add(object);
        SelectEntryOf(object);
        return;
    }
    entries[std::size_t(index)].name = name;
    if (select)
        selection = index;
}

void FObjectSelectNameListComboData::FillCombo(QComboBox& combo) const {
    // Clearing and refilling a combo box changes its current index, and without the blocker its
    // listeners would take each change for a choice by the user.
    const QSignalBlocker quiet(&combo);
    combo.clear();
    for (const Entry& e : entries)
        combo.addItem(QString::fromStdString(e.name));
    combo.setCurrentIndex(selection);
}

void FSpreadColumnHeader::SetUnits(const char* unitName) {
    // The bare title is read from the sheet once and kept, because the cell is overwritten below.
    // A change from feet to metres thus turns "X (ft)" into "X (m)" and not into "X (ft) (m)".
    if (header.empty())
        header = sheet.GetCellText(column, 0);
    sheet.SetCellText(column, 0, header + " (" + (unitName ? unitName : "") + ")");
    sheet.WidenToHeading(column);
}

// The dialog.

FSegContDialog::FSegContDialog(FVEPDocument& document, QWidget* parent, int resourceId, int tabCount,
                               const std::vector<std::string>& columnTitles,
                               const std::vector<double>& columnWidths)
    : FTabDialog(parent, resourceId, tabCount),
      FSpreadDialog(*this, IDC_POINT_SHEET, columnTitles, columnWidths), FVEPView(document) {
    shrinkToView = 1;
    iconId = 1007;
    LeftColumn()->insertWidget(1, Sheet(), 1);
    applyButton = AddButton(IDC_APPLY, "Apply");
    newButton = AddButton(IDC_NEW, "New");
    deleteButton = AddButton(IDC_DELETE, "Delete");
    for (QPushButton* b : {closeButton, applyButton, newButton, deleteButton})
        ButtonColumn()->addWidget(b);
    ButtonColumn()->addStretch(1);
    Sheet()->onCellChanged = [this](int, int) { SetDirty(true, true); };
    // Entering edit mode already counts as a change, so the transaction is begun before the cell's
    // new value arrives. Locked cells are left out because nothing can be typed there.
    Sheet()->onEditMode = [this](int col, int row) {
        if (!Sheet()->IsLocked(col, row))
            SetDirty(true, true);
    };
    Sheet()->onBlockSelected = [this](int c1, int r1, int c2, int r2) { SheetBlockSelected(c1, r1, c2, r2); };
    SetCommand(CM_DIALOG_HELP, [this] { EvCommand(CM_DIALOG_HELP); });
}

FSegContDialog::~FSegContDialog() {
    // These callbacks capture this, so they are cut before anything is torn down; a late event
    // from the sheet would otherwise call into a dialog that is partly destroyed.
    Sheet()->onCellChanged = nullptr;
    Sheet()->onEditMode = nullptr;
    Sheet()->onBlockSelected = nullptr;
    // The page goes first: it refers to the current object.
    delete currentPage;
    currentPage = nullptr;
    // Virtual calls made in a destructor reach this class's own versions, so this lets go of
    // current, not of a record that a derived dialog holds through its overrides.
    ReleaseCurrentObject();
    if (helpShown)
        WinHelp(Handle(), "qar.hlp", HELP_QUIT, 0);
}

std::string FSegContDialog::GetObjectName() const {
    PtString name;
    if (PtObject* record = GetCurrentRecord())
        record->ReportName(&name);
    return name.c_str();
}

std::string FSegContDialog::DialogCaption() {
    if (isModal())
        return GetDialogTitle();
    return std::string(GetDialogTitle()) + " : " + GetDocument().GetTitle();
}

// Makes sure that there is a current record before the sheet and the controls are built: the first
// object of the set, or a new one if there is none or it is of the wrong kind. The object from
// LoadObjectNames arrives with a hold, which passes to the dialog or is released when
// SetCurrentRecord refuses it.
void FSegContDialog::SetupWindow() {
    if (PtObject* first = LoadObjectNames(nameList)) {
        ReleaseCurrentObject();
        if (!SetCurrentRecord(first))
            first->Release();
    }
    if (!GetCurrentRecord())
        CreateNewObject();
    SetupSheet();
    FTabDialog::SetupWindow();
    SetColumnUnits();
    FitColumns(1, 0);
    Sheet()->SetLock(1, 1, 1, -1, true);
    Sheet()->SetBackColor(1, 1, 1, -1, RGB(192, 192, 192));
    setWindowTitle(QString::fromStdString(DialogCaption()));
    SetDirty(false, true);
}

// Moves data between the controls and the current record, first the sheet and then the page.
// Filling (TRANSFER_SET) also renews the unit headings, column widths and the lock on column 1,
// and gives the page its record and list index before the page's own transfer reads them. The
// buffer matters to the page alone.
int FSegContDialog::Transfer(void* buffer, int direction) {
    int moved = TransferSheet(direction);
    if (direction == TRANSFER_SET) {
        SetColumnUnits();
        FitColumns(1, 0);
        Sheet()->SetLock(1, 1, 1, -1, true);
    }
    if (currentPage) {
        if (direction == TRANSFER_SET)
            currentPage->SetObject(GetCurrentRecord(), nameList.FindIndexOfObject(GetCurrentRecord()));
        moved += currentPage->Transfer(buffer, direction);
    }
    return moved;
}

// The step from clean to dirty is the only place where the dialog begins its transaction. If
// another view holds unapplied changes, or the transaction can't be begun, the dialog doesn't
// become dirty. resultsUntouched records whether the edit spares the results: a first change with
// affectsResults false sets it, and a later one with true clears it until the next edit of a clean
// dialog.
void FSegContDialog::SetDirty(bool isDirty, bool affectsResults) {
    if (!dirty && !affectsResults)
        resultsUntouched = true;
    else if (isDirty && affectsResults)
        resultsUntouched = false;
    if (!dirty && isDirty) {
        FVEPDocument* doc = GetVEPDocument();
        if (TView* other = doc->FindUnappliedEdit(true, IDS_UNAPPLIED_CHANGES, this)) {
            // Set before Revert so that cell callbacks fired while the sheet is refilled find the
            // dialog already dirty and don't come back into this branch. Revert then clears it.
            dirty = 1;
            Revert();
            other->BringWindowToTop();
            return;
        }
        if (transactionLevel != -1) {
            MessageBox(Handle(), DialogText(IDS_NESTING_ERROR), "Error", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        const int16 level = BeginNestedTransaction(doc->GetDatabase());
        if (level < 0) {
            ReportDBError(Handle(), level, kSource, __LINE__);
            return;
        }
        transactionLevel = level;
    }
    dirty = isDirty ? 1 : 0;
    UpdateButtons();
}

void FSegContDialog::UpdateButtons() {
    applyButton->setEnabled(dirty != 0);
    PtObject* record = GetCurrentRecord();
    deleteButton->setEnabled(record && record->IsStored());
}

// Returns 1 when the caller may go on and 0 when it must stop. A clean dialog gives 1 without a
// question; Cancel gives 0, and so does Yes when Apply fails, which keeps the entered values on
// screen.
int FSegContDialog::QueryApplyChanges(unsigned messageId) {
    if (!dirty)
        return 1;
    const std::string caption = DialogCaption();
    switch (MessageBox(Handle(), DialogText(messageId, caption), caption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return Apply(false) ? 1 : 0;
    case IDNO:
        return Revert() ? 1 : 0;
    default:
        return 0;
    }
}

// Writes the controls into the record, stores it and commits the transaction, in that order. Each
// failure returns before the commit with dirty and transactionLevel unchanged, so the user can
// correct the values and try again or revert.
bool FSegContDialog::Apply(bool force) {
    if (!force && !dirty)
        return true;
    // A page value out of its range is shown and keeps the edit open.
    if (currentPage && !currentPage->CanClose())
        return false;
    Transfer(nullptr, TRANSFER_GET);
    PtObject* record = GetCurrentRecord();
    if (!record)
        return false;
    FVEPDocument* doc = GetVEPDocument();
    PtBase* db = doc->GetDatabase();
    // A new object belongs to no database until its first Apply, and it has to be assigned to one
    // before it can be stored.
    if (!record->IsStored())
        if (int16 code = record->AssignToDatabase(db)) {
            ReportDBError(Handle(), code, kSource, __LINE__);
            return false;
        }
    if (int16 code = record->Store(3)) {
        ReportDBError(Handle(), code, kSource, __LINE__);
        return false;
    }
    // A commit acts on the innermost transaction. If the depth differs from the level this dialog
    // began, the commit would close somebody else's transaction, so nothing is committed.
    if (TransactionDepth(db) != transactionLevel) {
        MessageBox(Handle(), DialogText(IDS_NESTING_ERROR), "Error", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (int16 code = CommitNestedTransaction(db)) {
        ReportDBError(Handle(), code, kSource, __LINE__);
        return false;
    }
    // Must be back at -1 before the next edit, since SetDirty takes any other value for a
    // transaction still open and refuses to begin one.
    transactionLevel = -1;
    // A newly stored object is listed at once, so that it can be picked and deleted like any other.
    if (nameList.FindIndexOfObject(record) < 0) {
        nameList.Add(record);
        nameList.SelectEntryOf(record);
        if (currentPage)
            currentPage->Transfer(nullptr, TRANSFER_SET);
    }
    SetDirty(false, true);
    FPolylineObject* n = GetNotifyObject();
    // SetDirty(false, true) above leaves resultsUntouched alone, so it still describes the edit
    // just committed. A dialog in which only a harmless field was changed passes false here.
    if (!IsParallelKind(n))
        doc->MarkChanged(!resultsUntouched, true);
    if (n && !IsParallelKind(n))
        if (auto* data = dynamic_cast<FQZData*>(doc->GetDrawingData()))
            data->UpdateObject(n, 1, true, false);
    if (n)
        NotifyObject(n, nullptr, vnObjectChanged, 1, false);
    return true;
}

void FSegContDialog::RereadCurrent(bool report) {
    PtObject* record = GetCurrentRecord();
    if (!record || !record->IsStored())
        return;
    const int16 code = record->Reread();
    if (code == PtOK)
        return;
    if (code != PtObjectDeleted) {
        if (report)
            ReportDBError(Handle(), code, kSource, __LINE__);
        return;
    }
    // The database no longer has the object, so the dialog gives back its hold, if one is left,
    // and drops the pointer instead of going on with a dead record.
    if (record->HoldCount() > 0)
        record->Forget();
    SetCurrentRecord(nullptr);
}

// Aborts the open transaction, if there is one, and brings the record, name list and controls back
// to what the database holds. It also serves as a plain refresh when the dialog is clean, as in
// VnObjectChanged. If the record has since been deleted, the first object of the set takes its
// place, or a new one if the set has none.
bool FSegContDialog::Revert() {
    PtBase* db = GetVEPDocument()->GetDatabase();
    if (transactionLevel != -1) {
        if (TransactionDepth(db) != transactionLevel) {
            MessageBox(Handle(), DialogText(IDS_NESTING_ERROR), "Error", MB_OK | MB_ICONEXCLAMATION);
            return true;
        }
        if (int16 code = AbortNestedTransaction(db))
            ReportDBError(Handle(), code, kSource, __LINE__);
    }
    transactionLevel = -1;
    PtObject* record = GetCurrentRecord();
    // An object that was never stored has no database state to read back, so it stays current and
    // only the dirty flag is cleared.
    if (record && !record->IsStored()) {
        SetDirty(false, true);
        return true;
    }
    if (record) {
        const int16 code = record->Reread();
        if (code != PtOK && code != PtObjectDeleted) {
            ReportDBError(Handle(), code, kSource, __LINE__);
            SetDirty(false, true);
            return true;
        }
        if (code == PtObjectDeleted) {
            if (record->HoldCount() > 0)
                record->Forget();
            SetCurrentRecord(nullptr);
        }
    }
    nameList.Clear();
    PtObject* first = LoadObjectNames(nameList);
    // LoadObjectNames hands over a held object each time. It is needed only when the current
    // record is gone; otherwise its hold must be released here or it would leak.
    if (GetCurrentRecord()) {
        if (first)
            first->Release();
    } else if (first && !SetCurrentRecord(first)) {
        first->Release();
    }
    if (!GetCurrentRecord())
        CreateNewObject();
    Transfer(nullptr, TRANSFER_SET);
    // Comes after the Transfer on purpose: while dirty is still set, cell callbacks from the
    // refill can't begin a new transaction.
    SetDirty(false, true);
    return true;
}

// A stored object is shared with the database's object cache and is given back with Forget, while
// one that was never stored is let go with Release. Safe to call with no current record.
void FSegContDialog::ReleaseCurrentObject() {
    if (PtObject* record = GetCurrentRecord()) {
        if (record->IsStored())
            record->Forget();
        else
            record->Release();
    }
    SetCurrentRecord(nullptr);
}

// Takes over the caller's hold on success and doesn't release the previous record, so
// ReleaseCurrentObject has to come first. On false nothing has changed and the hold is still the
// caller's. Null is accepted and means no current record.
bool FSegContDialog::SetCurrentRecord(PtObject* record) {
    auto* object = dynamic_cast<FPolylineObject*>(record);
    if (record && !object)
        return false;
    current = object;
    return true;
}

// Fills the list from one set and fetches the first object from a second, fresh one. The returned
// object is held for the caller, who must make it current or release it; null means that there is
// none.
PtObject* FSegContDialog::LoadObjectNames(FObjectSelectNameListComboData& list) {
    if (std::unique_ptr<PtSetBase> set = CreateNameSet())
        list.LoadFromSet(set.get(), Handle());
    if (std::unique_ptr<PtSetBase> set = CreateNameSet())
        return GetVEPDocument()->GetFirstObject(set.get());
    return nullptr;
}

void FSegContDialog::NewObject() {
    if (QueryApplyChanges(IDS_APPLY_BEFORE_NEW) != 1)
        return;
    CreateNewObject();
    Transfer(nullptr, TRANSFER_SET);
    UpdateButtons();
    // The user goes on with the new object's name, not with the New button.
    FocusFirstField(*this);
}

void FSegContDialog::DeleteObject() {
    if (MessageBox(Handle(), DialogText(IDS_DELETE_OBJECT, GetObjectName()), "Delete QAR Input Object",
                   MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
        return;
    // Ends the open transaction first, so that the deletion isn't made inside an edit that is then
    // thrown away. Revert may also change the current record and rebuild the list, which is why
    // both are looked up only afterwards.
    if (dirty)
        Revert();
    PtObject* record = GetCurrentRecord();
    const int index = record ? nameList.FindIndexOfObject(record) : -1;
    // An object that was never stored has no entry, so a deletion confirmed for it ends here.
    if (index < 0)
        return;
    FVEPDocument* doc = GetVEPDocument();
    FPolylineObject* n = GetNotifyObject();
    // A roadway takes the run's references to its segments with it, in the same transaction.
    if (n && n->GetKind() == kViewRoadway)
        RemoveRoadwayReferences(Handle(), *doc, n);
    // The views hear of the deletion only once the run no longer holds the object.
    if (record->IsStored()) {
        if (int16 code = record->Delete(1)) {
            ReportDBError(Handle(), code, kSource, __LINE__);
            return;
        }
        if (!IsParallelKind(n))
            doc->MarkChanged(true, true);
    }
    if (n) {
        NotifyObject(n, nullptr, vnObjectDeleted, 1, false);
        if (!IsParallelKind(n))
            if (auto* data = dynamic_cast<FQZData*>(doc->GetDrawingData()))
                data->UpdateObject(n, 2, true, false);
    }
    if (record->IsDeleted()) {
        if (const int left = record->Forget())
            ReportDBWarning(Handle(), IDS_LINK_COUNT_NOT_ZERO, left, kSource, __LINE__);
    } else {
        record->Release();
    }
    // The hold was given back just above, so the pointer is cleared before SelectObjectByIndex
    // runs; its ReleaseCurrentObject would otherwise let go of the same object twice.
    SetCurrentRecord(nullptr);
    nameList.RemoveAt(index);
    if (nameList.IsEmpty()) {
        CreateNewObject();
        Transfer(nullptr, TRANSFER_SET);
    } else {
        SelectObjectByIndex(0, true);
    }
    SetDirty(false, true);
}

bool FSegContDialog::SelectObjectByIndex(int index, bool notify) {
    // The question comes before the range test because applying can add an entry and reverting
    // rebuilds the list, so the count is only final after it.
    if (QueryApplyChanges(IDS_APPLY_BEFORE_SELECT) == 1 && index >= 0 && index < nameList.Count())
        return SelectObject(nameList.ReferenceAt(index), notify);
    // The user may already have moved the page's combo box to another name. When the switch is
    // refused, the page is set back to the record that is still current.
    if (currentPage) {
        currentPage->SetObject(GetCurrentRecord(), nameList.FindIndexOfObject(GetCurrentRecord()));
        currentPage->Transfer(nullptr, TRANSFER_SET);
    }
    return false;
}

bool FSegContDialog::SelectObject(PtOnDemand<FObject>& reference, bool notify) {
    if (!reference.HasTarget())
        return false;
    if (int16 code = reference.LoadTarget())
        ReportDBError(Handle(), code, kSource, __LINE__);
    PtObject* fetched = reference.Loaded();
    if (!fetched) {
        reference.UnloadTarget();
        if (currentPage) {
            currentPage->SetObject(GetCurrentRecord(), nameList.FindIndexOfObject(GetCurrentRecord()));
            currentPage->Transfer(nullptr, TRANSFER_SET);
        }
        return false;
    }
    // The extra hold keeps the object alive past UnloadTarget below, and also when it is the very
    // object that ReleaseCurrentObject is about to let go. The dialog owns this hold from here on;
    // if the record is refused, it is given back at once.
    fetched->Remember();
    ReleaseCurrentObject();
    if (!SetCurrentRecord(fetched))
        fetched->Forget();
    reference.UnloadTarget();
    // Handlers that react to another view's message pass notify as false, so a selection isn't
    // sent back to the views it came from.
    if (notify && GetNotifyObject())
        NotifyObject(GetNotifyObject(), nullptr, vnObjectSelected, 1, false);
    Transfer(nullptr, TRANSFER_SET);
    UpdateButtons();
    return true;
}

bool FSegContDialog::CanClose() {
    if (!TDialog::CanClose() || !QueryApplyChanges(IDS_APPLY_BEFORE_CLOSE))
        return false;
    if (helpShown) {
        WinHelp(Handle(), "qar.hlp", HELP_QUIT, 0);
        helpShown = false;
    }
    return true;
}

void FSegContDialog::CloseDialog() {
    if (!CanClose())
        return;
    // Tells closeEvent that the question about unapplied changes has been answered, so the user
    // isn't asked twice. Inside an MDI area the surrounding subwindow is closed, as closing the
    // dialog alone would leave an empty frame.
    closing = true;
    if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()))
        child->close();
    else
        close();
}

void FSegContDialog::closeEvent(QCloseEvent* event) {
    // Reached without CloseDialog when the window is closed from its frame; the question is asked
    // here then, and a refusal keeps the window open.
    if (!closing && !CanClose()) {
        event->ignore();
        return;
    }
    closing = true;
    event->accept();
}

void FSegContDialog::EvCommand(int id) {
    switch (id) {
    case IDC_CLOSE:
    case IDCANCEL: // Escape: the Close button is the dialog's Cancel
        CloseDialog();
        return;
    case IDC_APPLY:
        Apply(false);
        // A successful Apply disables its own button, so the focus moves to Close instead of
        // staying on a control that can't take it.
        closeButton->setFocus();
        return;
    case IDC_NEW:
        NewObject();
        return;
    case IDC_DELETE:
        DeleteObject();
        return;
    case CM_DIALOG_HELP:
    case IDC_DIALOG_HELP:
        helpShown = WinHelp(Handle(), "qar.hlp", HELP_CONTEXT, static_cast<unsigned long>(GetResourceId()));
        return;
    default:
        FTabDialog::EvCommand(id);
    }
}

bool FSegContDialog::SetDocTitle(const char* docname, int index) {
    FVEPView::SetDocTitle(docname, index);
    setWindowTitle(QString::fromStdString(FormatCaption(docname, index)));
    return true;
}

void FSegContDialog::BringWindowToTop() {
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    frame->show();
    frame->raise();
    if (auto* child = qobject_cast<QMdiSubWindow*>(frame))
        if (child->mdiArea())
            child->mdiArea()->setActiveSubWindow(child);
}

// The meaning of item depends on the code: a pointer to a query record for vnObjectEditQuery, a
// window handle for vnIsWindow. The latter is answered with true for the dialog itself and for any
// widget inside it.
bool FSegContDialog::HandleNotification(int code, std::intptr_t item) {
    if (code == vnObjectEditQuery)
        return VnEditQuery(reinterpret_cast<ObjectEditQueryStruct*>(item));
    if (code == vnIsWindow) {
        auto* widget = WidgetOf(reinterpret_cast<HWND>(item));
        return widget && (widget == this || isAncestorOf(widget));
    }
    return FVEPView::HandleNotification(code, item);
}

// True means that an unapplied edit of this very object stands in the way. Without ask it only
// reports that; with ask the user may apply or discard, and true is left for a cancelled question
// or a failed Apply. VnEditQuery answers alike but for whatever object the dialog is editing.
bool FSegContDialog::Notification35(ObjectEditQueryStruct* record) {
    if (!dirty || !record || !record->object.HasTarget() || !record->object.RefersTo(GetCurrentRecord()))
        return false;
    if (!record->ask)
        return true;
    return QueryApplyChanges(record->messageId) == 0;
}

bool FSegContDialog::VnEditQuery(ObjectEditQueryStruct* record) {
    if (!record || !dirty)
        return false;
    if (!record->ask)
        return true;
    return QueryApplyChanges(record->messageId) == 0;
}

void FSegContDialog::SelectPointInSheet(PtObject* point) {
    FPointOnDemandLSet* list = GetPointList();
    if (!list || !point)
        return;
    int position = -1;
    for (int32 i = 0; i < list->Count() && position < 0; ++i) {
        FPoint* p = nullptr;
        if (int16 code = list->Get(p, i, PtFromStart)) {
            ReportDBError(Handle(), code, kSource, __LINE__);
            return;
        }
        if (p == point)
            position = int(i);
        list->PutBack(p);
    }
    if (position < 0)
        return;
    const int rowHeight = std::max(1, Sheet()->verticalHeader()->defaultSectionSize());
    const int visible = Sheet()->viewport()->height() / rowHeight;
    // Point i stands in row i + 1, below the heading row, and the sheet is scrolled to bring it
    // near the middle. With position 20 and 10 visible rows the top row is 21 - 5 = 16; near the
    // start the result is held at 1.
    Sheet()->GoToCell(1, std::max(1, position + 1 - visible / 2));
    // Blocking the selection model keeps a selection made by the program from being heard as one
    // made by the user. The view misses the signal as well, hence the explicit repaint below.
    const QSignalBlocker quiet(Sheet()->selectionModel());
    Sheet()->SelectBlock(1, position + 1, -1, position + 1);
    Sheet()->viewport()->update();
}

void FSegContDialog::SheetBlockSelected(int col1, int row1, int col2, int row2) {
    // Only a single, fully selected row names a segment; a block of rows or a few cells within a
    // row are ordinary editing and tell the other views nothing.
    if (row1 != row2 || !(col1 == 0 || col2 == -1))
        return;
    FPolylineObject* n = GetNotifyObject();
    FPointOnDemandLSet* list = n ? n->GetPointSet() : nullptr;
    if (!list || list->Count() < row1 || row1 < 1)
        return;
    int index = row1 - 1;
    // A row names the segment that starts at its point; the last row the last segment.
    if (row1 == list->Count() && list->Count() > 1)
        index = row1 - 2;
    FPoint* point = nullptr;
    if (int16 code = list->Get(point, index, PtFromStart)) {
        ReportDBError(Handle(), code, kSource, __LINE__);
        return;
    }
    NotifyObject(n, point, vnObjectSelected, 1, false);
    list->PutBack(point);
}

bool FSegContDialog::VnObjectSelected(ViewNotificationStruct* record) {
    if (!record || record->viewType != GetObjectKind())
        return true;
    const int index = nameList.FindIndexOf(record->object);
    if (index == -1 || record->value == 0)
        return true;
    PtObject* second = nullptr;
    if (record->second.HasTarget() && record->second.LoadTarget() == PtOK)
        second = record->second.Loaded();
    // When the object is already current, only the row selection moves. Going through
    // SelectObjectByIndex would ask about unapplied changes and reload the record for nothing.
    if (record->object.RefersTo(GetCurrentRecord())) {
        SelectPointInSheet(second);
    } else if (SelectObjectByIndex(index, false)) {
        SelectPointInSheet(second);
    }
    return true;
}

bool FSegContDialog::VnObjectAdded(ViewNotificationStruct* record) {
    if (!record || record->viewType != GetObjectKind() || !record->object.HasTarget())
        return true;
    FObject* object = nullptr;
    if (int16 code = record->object.LoadTarget(object)) {
        ReportDBError(Handle(), code, kSource, __LINE__);
        return true;
    }
    // The object may be listed already, for instance by this dialog's own Apply, and Add itself
    // doesn't check. The index is looked up afresh below because Add may also have passed over an
    // unnamed object.
    if (nameList.FindIndexOfObject(object) < 0)
        nameList.Add(object);
    record->object.UnloadTarget();
    const int index = nameList.FindIndexOf(record->object);
    if (index >= 0 && record->value != 0)
        SelectObjectByIndex(index, false);
    return true;
}

bool FSegContDialog::VnObjectDeleted(ViewNotificationStruct* record) {
    if (!record || record->viewType != GetObjectKind())
        return true;
    // The entry goes first, so that index 0 below stands for an object that still exists.
    const int index = nameList.FindIndexOf(record->object);
    if (index >= 0)
        nameList.RemoveAt(index);
    if (GetCurrentRecord() && record->object.RefersTo(GetCurrentRecord())) {
        if (nameList.IsEmpty()) {
            CreateNewObject();
            Transfer(nullptr, TRANSFER_SET);
        } else {
            SelectObjectByIndex(0, false);
            SetDirty(false, true);
        }
    }
    return true;
}

bool FSegContDialog::VnObjectChanged(ViewNotificationStruct* record) {
    if (!record || record->viewType != GetObjectKind() || !GetCurrentRecord() ||
        !record->object.RefersTo(GetCurrentRecord()))
        return true;
    Revert();
    if (record->second.HasTarget() && record->second.LoadTarget() == PtOK)
        SelectPointInSheet(record->second.Loaded());
    return true;
}

bool FSegContDialog::VnAllObjectsChanged(ViewNotificationStruct*) {
    update();
    return true;
}

bool FSegContDialog::VnUnitsChanged(std::intptr_t) {
    Revert();
    return true;
}

// Settles an open edit while the old units still apply. There is no Cancel: Yes applies, with
// false returned if that fails, and No discards the changes.
bool FSegContDialog::VnUnitsChanging(std::intptr_t) {
    if (!dirty)
        return true;
    const std::string caption = DialogCaption();
    if (MessageBox(Handle(), DialogText(IDS_UNITS_CHANGING, caption), caption, MB_YESNO | MB_ICONQUESTION) ==
        IDYES)
        return Apply(false);
    return Revert();
}

bool FSegContDialog::VnRunReverted(std::intptr_t) {
    RereadCurrent(true);
    return true;
}
