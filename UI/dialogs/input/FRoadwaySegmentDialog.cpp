/*
 * Edits and maintains the lists of roadway segments kept by receivers and barrier points, where an
 * entry pairs a roadway with the point that starts the segment. The dialog shows one list as text
 * beside the segments of a chosen roadway, and its changes go to the database at once, inside a
 * nested transaction opened in SetupWindow. Closing commits that transaction, or aborts it and
 * copies the saved members back. The free functions work without the dialog: two rebuild a list
 * from a plan-view selection, the others strip a roadway's entries, and they leave transactions to
 * their caller. All deletions share one rule: fetch an entry, which makes it the list's current
 * one, then remove it.
 */
#include "UI/dialogs/input/FRoadwaySegmentDialog.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "SCRNENTY/FScreenEntity.h"
#include "UI/dialogs/FDialogDatabase.h"
#include "UI/dialogs/input/FDialogText.h"
#include "platform/base/MessageBox.h"
#include "platform/gui/Help.h"
#include "platform/gui/QtServices.h"
#include "platform/objdb/PtCodes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr const char* kSource = "UI\\RODSGDLG";

std::string NameOf(const FPolylineObject* object) {
    PtString name;
    if (object)
        object->GetName(&name);
    return name.str();
}

// A selected roadway segment with both references set.
bool IsRoadwaySegment(const FScreenEntity* e) {
    // Checked before FSelectedSegment::Load, which dereferences both references without a test of
    // its own.
    return e && e->GetEntityType() == kEntityRoadway && e->StartPointRef() && e->ObjectRef() &&
           e->StartPointRef()->HasTarget() && e->ObjectRef()->HasTarget();
}

// Loads a selected segment's roadway and start point, held until Unload.
struct FSelectedSegment {
    FPolylineObjectOnDemand roadway;
    FPointOnDemand point;
    // The point is loaded first and the roadway only if that worked, so on an error code the
    // roadway may not be loaded and Names must not be relied on.
    int16 Load(const FScreenEntity& e) {
        roadway = *e.ObjectRef();
        point = *e.StartPointRef();
        int16 code = point.LoadTarget();
        if (code == PtOK)
            code = roadway.LoadTarget();
        return code;
    }
    // Compares object addresses, so it needs a successful Load first. Roadway and start point must
    // both match, and an entry without a roadway matches nothing.
    bool Names(const FRoadPortion& entry) const {
        return entry.Object() && entry.Object() == roadway.Get() && entry.Point() == point.Get();
    }
};

// Takes the current entry out of a list, deletes it and lets it go; false after an error (reported).
bool DeleteCurrentEntry(HWND owner, PtSetBase& list, PtObject* entry, int line) {
    // Remove acts on the list's current entry, so the caller must have just fetched this one from
    // the list. Whatever the result, the caller's hold on entry is used up here and the pointer
    // must not be used afterwards.
    if (int16 code = list.Remove()) {
        list.PutBack(entry);
        ReportDBError(owner, code, kSource, line);
        return false;
    }
    // The entry is already out of the list at this point, so a failed deletion releases it instead
    // of putting it back.
    if (int16 code = entry->Delete(1)) {
        entry->Release();
        ReportDBError(owner, code, kSource, line);
        return false;
    }
    // A count left over means something still links to the deleted entry. That is only warned
    // about, and the removal counts as done.
    if (const int left = entry->Forget())
        ReportDBWarning(owner, IDS_LINK_COUNT_NOT_ZERO, left, kSource, line);
    return true;
}

// Stores a new entry and appends it to the list; false after an error (reported, the entry let go).
bool StoreAndAppend(HWND owner, PtSetBase& list, PtObject* entry, PtBase* db, int16 flag) {
    // Each step runs only if the one before succeeded: the entry needs a database before it can be
    // stored, and it is stored before the list takes it.
    int16 code = entry->AssignToDatabase(db);
    if (code == PtOK)
        code = entry->Store(3);
    if (code == PtOK)
        code = list.Append(entry, flag);
    // Drops the creator's hold on success and failure alike, so callers can pass a freshly made
    // object and forget it.
    entry->Release();
    if (code)
        ReportDBError(owner, code, kSource, __LINE__);
    return code == PtOK;
}
} // namespace

std::string SegmentEntryName(FRoadPortion* entry) {
    // An entry with no roadway or no point gives an empty name, as does a null entry, so callers
    // can pass the result of a failed cast.
    if (!entry || !entry->Object() || !entry->Point())
        return std::string();
    PtString point;
    entry->Point()->GetPointName(&point);
    return NameOf(entry->Object()) + "::" + point.str();
}

// The list dialog.

FRoadwaySegmentDialog::FRoadwaySegmentDialog(QWidget* parent, FVEPDocument& d, FRoadPortionOnDemandLSet& l,
                                             const std::string& text, int resourceId)
    : FRoadwaySegmentDialog(parent, d, static_cast<PtSetBase&>(l), text, resourceId) {}

// Takes the list by its base type so that the plain and the adjustment dialog share all the
// editing code. They differ only in NewEntry and AppendFlag.
FRoadwaySegmentDialog::FRoadwaySegmentDialog(QWidget* parent, FVEPDocument& d, PtSetBase& l,
                                             const std::string& text, int resourceId)
    : TDialog(parent, resourceId), doc(d), list(l), caption(text) {
    Build();
}

FRoadwaySegmentDialog::~FRoadwaySegmentDialog() {
    // However the dialog went, its transaction ends here at the latest.
    EndTransaction(false);
    // The dialog keeps one hold on the roadway on show, taken in SetupWindow or ChooseRoadway, and
    // gives it up here.
    if (roadway)
        roadway->Release();
    if (helpUsed)
        WinHelp(Handle(), "qar.hlp", HELP_QUIT, 0);
}

void FRoadwaySegmentDialog::Build() {
    // A first title only; SetupWindow replaces it with the caller's caption.
    setWindowTitle("List of Roadway Segments");
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QGridLayout;
    lists->addWidget(AddStatic(303, "Selected"), 0, 0);
    lists->addWidget(AddStatic(304, "Roadways"), 0, 1);
    selected = new QListWidget(this);
    // Several lines can be marked at once, and Add and Remove handle all marked lines in one go.
    selected->setSelectionMode(QAbstractItemView::MultiSelection);
    AddControl(IDC_SELECTED_LIST, selected);
    lists->addWidget(selected, 1, 0, 3, 1);
    roadwayCombo = AddComboBox(IDC_ROADWAY_COMBO, false);
    lists->addWidget(roadwayCombo, 1, 1);
    lists->addWidget(AddStatic(305, "Segments"), 2, 1);
    segments = new QListWidget(this);
    segments->setSelectionMode(QAbstractItemView::MultiSelection);
    AddControl(IDC_SEGMENT_LIST, segments);
    lists->addWidget(segments, 3, 1);
    lists->addWidget(AddButton(IDC_REMOVE_SEGMENTS, "Remove"), 4, 0);
    lists->addWidget(AddButton(IDC_ADD_SEGMENTS, "Add"), 4, 1);
    lists->addWidget(AddButton(IDC_REMOVE_ALL_SEGMENTS, "Remove all"), 5, 0);
    layout->addLayout(lists);
    auto* row = new QHBoxLayout;
    QPushButton* ok = AddButton(IDOK, "OK");
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(AddButton(IDCANCEL, "Cancel"));
    row->addWidget(AddButton(IDC_DIALOG_HELP, "Help"));
    layout->addLayout(row);
    // The activated signal comes from the user's choice and not from changes made in code, so
    // refilling the combo in Fill does not call ChooseRoadway again.
    connect(roadwayCombo, &QComboBox::activated, this, [this](int index) { ChooseRoadway(index); });
}

void FRoadwaySegmentDialog::SetupWindow() {
    TDialog::SetupWindow();
    setWindowTitle(QString::fromStdString(caption));
    // Reset here because OK commits only when changed is set and CanClose asks about saving only
    // then.
    changed = 0;
    names.clear();
    for (int32 i = 0; i < list.Count(); ++i) {
        PtObject* member = nullptr;
        if (int16 code = list.GetObject(member, i, PtFromStart)) {
            ReportDBError(Handle(), code, kSource, __LINE__);
            break;
        }
        // A member of another type still gets an (empty) name. Line i of names, row i of the
        // selected box and entry i of the list must stay the same entry, since RemoveAt uses one
        // position for all three.
        names.push_back(SegmentEntryName(dynamic_cast<FRoadPortion*>(member)));
        list.PutBack(member);
    }
    if (PtAllSetBase* all = doc.Roadways()) {
        roadways.LoadFromSet(all, Handle());
        if (all->Count() > 0) {
            // The first roadway is shown to begin with. Its hold is kept in the roadway field and
            // not put back; only an object of the wrong type is released at once.
            PtObject* first = nullptr;
            if (int16 code = all->GetObject(first, 0, PtFromStart))
                ReportDBError(Handle(), code, kSource, __LINE__);
            roadway = dynamic_cast<FPolylineObject*>(first);
            if (first && !roadway)
                first->Release();
        }
    }
    Fill();
    // A negative level is an error code. In that case transactionOpen stays false, and later calls
    // of EndTransaction return at once.
    const int16 level = BeginNestedTransaction(doc.GetDatabase());
    if (level < 0) {
        ReportDBError(Handle(), level, kSource, __LINE__);
    } else {
        transactionOpen = true;
        // The list itself is the caller's: abandoning the edit gives it back its members.
        before = std::make_unique<PtSetBase>(list);
    }
}

void FRoadwaySegmentDialog::Fill() {
    // Rebuilds both boxes from names and the current roadway, which also clears any marks the user
    // had set.
    selected->clear();
    for (const std::string& name : names)
        selected->addItem(QString::fromStdString(name));
    // With no roadway, the combo and the segment box keep what they have, and Add later finds no
    // points to work on.
    if (!roadway)
        return;
    roadways.SelectEntryOf(roadway);
    roadways.FillCombo(*roadwayCombo);
    segments->clear();
    FPointOnDemandLSet* points = roadway->GetPointSet();
    // Every point but the last starts a segment.
    for (int32 i = 0; i + 1 < points->Count(); ++i) {
        // Row i of the box is the point at position i, which Add relies on to find the point
        // again. A roadway with points at 0 to 3 gives rows 0, 1 and 2; one with a single point
        // gives none.
        FPoint* point = nullptr;
        if (int16 code = points->Get(point, i, PtFromStart)) {
            ReportDBError(Handle(), code, kSource, __LINE__);
            break;
        }
        // The row shows the point's number, while the entries on the selected side show its name.
        segments->addItem(QString::number(point->pointNumber));
        points->PutBack(point);
    }
}

void FRoadwaySegmentDialog::ChooseRoadway(int index) {
    if (index < 0 || index >= roadways.Count())
        return;
    FObject* chosen = nullptr;
    PtOnDemand<FObject>& reference = roadways.ReferenceAt(index);
    // If the chosen roadway cannot be loaded, the former one stays current and the combo is filled
    // again, because the user's click has already changed what it shows.
    if (int16 code = reference.LoadTarget(chosen)) {
        ReportDBError(Handle(), code, kSource, __LINE__);
        reference.UnloadTarget();
        roadways.FillCombo(*roadwayCombo);
        return;
    }
    auto* picked = dynamic_cast<FPolylineObject*>(chosen);
    if (!picked) {
        reference.UnloadTarget();
        return;
    }
    // The dialog's own hold is taken before the reference lets its target go and before the old
    // roadway is released. This order keeps the object alive even when the user picks the roadway
    // already on show.
    picked->Retain();
    reference.UnloadTarget();
    if (roadway)
        roadway->Release();
    roadway = picked;
    Fill();
}

FRoadPortion* FRoadwaySegmentDialog::NewEntry(FPolylineObject* owner, FPoint* point) {
    return new FRoadPortion(owner, point);
}

void FRoadwaySegmentDialog::Add() {
    // Rows are collected first and sorted below, as Qt promises no order for the selected items.
    // New entries therefore follow the order of points along the roadway.
    std::vector<int> rows;
    for (QListWidgetItem* item : segments->selectedItems())
        rows.push_back(segments->row(item));
    if (rows.empty()) {
        MessageBox(Handle(), DialogText(IDS_SELECT_SEGMENTS_TO_ADD), "Add Error", MB_OK | MB_ICONSTOP);
        return;
    }
    std::sort(rows.begin(), rows.end());
    FPointOnDemandLSet* points = roadway ? roadway->GetPointSet() : nullptr;
    for (int index : rows) {
        FPoint* point = nullptr;
        if (!points)
            break;
        if (int16 code = points->Get(point, index, PtFromStart)) {
            // A point that cannot be read is reported and skipped; the remaining rows are still
            // added.
            ReportDBError(Handle(), code, kSource, __LINE__);
            continue;
        }
        bool listed = false;
        for (int32 i = 0; i < list.Count() && !listed; ++i) {
            PtObject* member = nullptr;
            if (list.GetObject(member, i, PtFromStart) != PtOK)
                break;
            auto* entry = dynamic_cast<FRoadPortion*>(member);
            // The start point alone decides whether a segment is listed already, so adding the
            // same segment twice leaves one entry.
            listed = entry && entry->Point() == point;
            list.PutBack(member);
        }
        if (listed) {
            points->PutBack(point);
            continue;
        }
        // NewEntry is virtual, so the adjustment dialog gets entries that carry its decibel value.
        // The entry is built while the point is still held, and only then is the point put back.
        FRoadPortion* entry = NewEntry(roadway, point);
        points->PutBack(point);
        int16 code = entry->AssignToDatabase(doc.GetDatabase());
        if (code == PtOK)
            code = entry->Store(3);
        if (code) {
            ReportDBError(Handle(), code, kSource, __LINE__);
            entry->Release();
            continue;
        }
        const std::string name = SegmentEntryName(entry);
        names.push_back(name);
        selected->addItem(QString::fromStdString(name));
        // The flag is 1 for the plain lists and 0 for the adjustment list, as AppendFlag answers.
        code = list.Append(entry, AppendFlag());
        entry->Release();
        if (code) {
            ReportDBError(Handle(), code, kSource, __LINE__);
            return;
        }
    }
    segments->clearSelection();
    changed = 1;
}

void FRoadwaySegmentDialog::RemoveAt(int position) {
    names.erase(names.begin() + position);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete selected->takeItem(position);
    PtObject* entry = nullptr;
    // Fetching the entry also makes it the list's current one, which DeleteCurrentEntry then
    // removes.
    if (int16 code = list.GetObject(entry, position, PtFromStart)) {
        ReportDBError(Handle(), code, kSource, __LINE__);
        return;
    }
    DeleteCurrentEntry(Handle(), list, entry, __LINE__);
}

void FRoadwaySegmentDialog::Remove() {
    std::vector<int> rows;
    for (QListWidgetItem* item : selected->selectedItems())
        rows.push_back(selected->row(item));
    if (rows.empty()) {
        MessageBox(Handle(), DialogText(IDS_SELECT_SEGMENTS_TO_REMOVE), "Remove Error", MB_OK | MB_ICONSTOP);
        return;
    }
    // Ascending order is what makes the offset below right: marked rows 1, 3 and 4 are removed at
    // positions 1, 2 and 2.
    std::sort(rows.begin(), rows.end());
    // Each removal moves the later lines up by one.
    for (std::size_t k = 0; k < rows.size(); ++k)
        RemoveAt(rows[k] - int(k));
    changed = 1;
}

void FRoadwaySegmentDialog::RemoveAll() {
    // Counts the rows of the box, not the list. RemoveAt takes its row out before it touches the
    // list, so the loop ends even when a deletion fails.
    while (selected->count() > 0)
        RemoveAt(0);
    changed = 1;
}

void FRoadwaySegmentDialog::EndTransaction(bool keep) {
    if (!transactionOpen)
        return;
    // Cleared before the work, so that the transaction ends once although CanClose, Finish and the
    // destructor may all call this for the same dialog.
    transactionOpen = false;
    PtBase* db = doc.GetDatabase();
    if (int16 code = keep ? CommitNestedTransaction(db) : AbortNestedTransaction(db))
        ReportDBError(Handle(), code, kSource, __LINE__);
    // Aborting deals with the database; the caller's list object in memory is put back separately
    // from the copy made in SetupWindow. This must precede the reset of that copy.
    if (!keep && before)
        list = *before;
    before.reset();
}

void FRoadwaySegmentDialog::Finish(bool keep) {
    // The transaction ends before done reports the result, so the caller sees the list in its
    // final state.
    EndTransaction(keep);
    done(keep ? IDOK : IDCANCEL);
}

bool FRoadwaySegmentDialog::CanClose() {
    if (!TDialog::CanClose())
        return false;
    if (changed) {
        switch (MessageBox(Handle(), DialogText(IDS_SAVE_LIST_CHANGES), "Save Changes",
                           MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES:
            // The answer is carried out here and remembered in closeResult. When reject then calls
            // Finish, the transaction is already over and only the dialog result is left to send.
            EndTransaction(true);
            closeResult = IDOK;
            break;
        case IDNO:
            EndTransaction(false);
            closeResult = IDCANCEL;
            break;
        default:
            // Cancel in the question keeps the dialog open with its transaction still running, so
            // editing can go on.
            return false;
        }
    }
    if (helpUsed) {
        WinHelp(Handle(), "qar.hlp", HELP_QUIT, 0);
        // Cleared so that the destructor does not close the help a second time.
        helpUsed = 0;
    }
    return true;
}

void FRoadwaySegmentDialog::reject() {
    // The window's close box and Escape ask about changes; the Cancel button does not.
    closeResult = IDCANCEL;
    // Without changes closeResult is still IDCANCEL and the transaction is aborted; after a Yes it
    // is IDOK and the dialog reports success.
    if (CanClose())
        Finish(closeResult == IDOK);
}

void FRoadwaySegmentDialog::EvCommand(int id) {
    switch (id) {
    case IDOK:
        // OK without a change aborts the empty transaction and returns IDCANCEL, so a caller
        // seeing IDOK knows the list was edited.
        Finish(changed != 0);
        return;
    case IDCANCEL:
        Finish(false);
        return;
    case IDC_ADD_SEGMENTS:
        Add();
        return;
    case IDC_REMOVE_SEGMENTS:
        Remove();
        return;
    case IDC_REMOVE_ALL_SEGMENTS:
        RemoveAll();
        return;
    case IDC_DIALOG_HELP:
        // Remembers whether help opened, so that it is closed only if this dialog used it.
        helpUsed =
            WinHelp(Handle(), "qar.hlp", HELP_CONTEXT, static_cast<unsigned long>(GetResourceId())) ? 1 : 0;
        return;
    default:
        TDialog::EvCommand(id);
    }
}

FRoadwayAdjustmentSegmentDialog::FRoadwayAdjustmentSegmentDialog(QWidget* parent, FVEPDocument& d,
                                                                 FRoadAdjustmentOnDemandLSet& l, double value,
                                                                 const std::string& text, int resourceId)
    : FRoadwaySegmentDialog(parent, d, static_cast<PtSetBase&>(l), text, resourceId), adjustment(value) {}

// Gives each entry added in this dialog the same adjustment; entries already in the list are not
// touched.
FRoadPortion* FRoadwayAdjustmentSegmentDialog::NewEntry(FPolylineObject* owner, FPoint* point) {
    auto* entry = new FRoadAdjustment(owner, point, 0);
    entry->SetAdjustment(adjustment);
    return entry;
}

// The selection's operations.

bool SetShieldingList(HWND owner, FRoadPortionOnDemandLSet& list, const std::list<FScreenEntity*>& selection,
                      FVEPDocument& doc) {
    // Empties the list from the front. Position 0 is right each time, because a deletion moves the
    // next entry there.
    while (list.Count() > 0) {
        PtObject* entry = nullptr;
        if (int16 code = list.GetObject(entry, 0, PtFromStart)) {
            ReportDBError(owner, code, kSource, __LINE__);
            break;
        }
        if (!DeleteCurrentEntry(owner, list, entry, __LINE__))
            break;
    }
    bool seen = false;
    for (const FScreenEntity* e : selection) {
        if (!e || e->GetEntityType() != kEntityRoadway)
            continue;
        // Set before the references are checked, so a selected roadway whose references are not
        // usable still makes the answer true, though it adds no entry.
        seen = true;
        if (!IsRoadwaySegment(e))
            continue;
        FSelectedSegment segment;
        // An unreadable segment ends the filling; entries appended before it stay in the list.
        if (int16 code = segment.Load(*e)) {
            ReportDBError(owner, code, kSource, __LINE__);
            break;
        }
        if (!StoreAndAppend(owner, list, new FRoadPortion(segment.roadway.Get(), segment.point.Get()),
                            doc.GetDatabase(), 0))
            break;
    }
    return seen;
}

int AddSegmentsToAdjustmentList(HWND owner, FRoadAdjustmentOnDemandLSet& list, double factor,
                                const std::list<FScreenEntity*>& selection, FVEPDocument& doc) {
    // Works in two passes: first add what is missing, then delete what is not selected. With A and
    // B listed and B and C selected, C is added with factor, A is deleted and B keeps its
    // adjustment. A selection without roadway segments empties the list.
    int changed = 0;
    for (const FScreenEntity* e : selection) {
        if (!IsRoadwaySegment(e))
            continue;
        FSelectedSegment segment;
        if (int16 code = segment.Load(*e)) {
            ReportDBError(owner, code, kSource, __LINE__);
            break;
        }
        bool listed = false;
        for (int32 i = 0; i < list.Count() && !listed; ++i) {
            FRoadAdjustment* entry = nullptr;
            if (int16 code = list.Get(entry, i, PtFromStart)) {
                ReportDBError(owner, code, kSource, __LINE__);
                break;
            }
            // Listed entries are left as they are, which is why factor does not overwrite an
            // adjustment set earlier.
            listed = segment.Names(*entry);
            list.PutBack(entry);
        }
        if (listed)
            continue;
        auto* entry = new FRoadAdjustment(segment.roadway.Get(), segment.point.Get(), 0);
        entry->SetAdjustment(factor);
        if (!StoreAndAppend(owner, list, entry, doc.GetDatabase(), 0))
            break;
        changed = 1;
    }
    // The position moves on only past an entry that is kept. After a deletion the next entry has
    // slid into the same position and has to be looked at there.
    int32 position = 0;
    while (position < list.Count()) {
        FRoadAdjustment* entry = nullptr;
        if (list.Get(entry, position, PtFromStart) != PtOK)
            break;
        bool selected = false;
        for (const FScreenEntity* e : selection) {
            if (!IsRoadwaySegment(e))
                continue;
            // Loaded anew for each entry and selected item, and let go at the end of each round,
            // so no segment stays held while an entry is deleted.
            FSelectedSegment segment;
            // A segment that cannot be read keeps the entry.
            if (int16 code = segment.Load(*e)) {
                ReportDBError(owner, code, kSource, __LINE__);
                selected = true;
            } else {
                selected = segment.Names(*entry);
            }
            if (selected)
                break;
        }
        if (selected) {
            list.PutBack(entry);
            ++position;
            continue;
        }
        if (!DeleteCurrentEntry(owner, list, entry, __LINE__))
            break;
        changed = 1;
    }
    return changed;
}

bool RemoveSegmentEntries(HWND owner, PtSetBase& list, const PtOnDemandBase& roadway) {
    bool removed = false;
    int32 position = 0;
    while (position < list.Count()) {
        PtObject* member = nullptr;
        if (int16 code = list.GetObject(member, position, PtFromStart)) {
            ReportDBError(owner, code, kSource, __LINE__);
            break;
        }
        auto* entry = dynamic_cast<FRoadPortion*>(member);
        // Matches on the roadway alone, whatever the start point, so all its segments go. Members
        // that are not road portions are left in place.
        if (!entry || !entry->object.SameTarget(roadway)) {
            list.PutBack(member);
            ++position;
            continue;
        }
        if (!DeleteCurrentEntry(owner, list, member, __LINE__))
            break;
        removed = true;
    }
    return removed;
}

namespace {
// Calls visit for each member in turn until it answers false. The object is held only during the
// call, so visit must not keep the pointer. A null set does nothing, and a read error ends the
// walk.
template <class Visit> void ForEachMember(HWND owner, PtAllSetBase* all, Visit visit) {
    if (!all)
        return;
    for (int32 i = 0; i < all->Count(); ++i) {
        PtObject* object = nullptr;
        if (int16 code = all->GetObject(object, i, PtFromStart)) {
            ReportDBError(owner, code, kSource, __LINE__);
            return;
        }
        const bool go = visit(object);
        all->PutBack(object);
        if (!go)
            return;
    }
}
} // namespace

void RemoveRoadwayReferences(HWND owner, FVEPDocument& doc, FPolylineObject* roadway) {
    // Does nothing for a null roadway or one that was never stored.
    if (!roadway || !roadway->IsStored())
        return;
    // A reference to the roadway, used only to compare with the one in each entry.
    PtOnDemand<FPolylineObject> deleted;
    deleted.SetTarget(roadway);
    ForEachMember(owner, doc.Receivers(), [&](PtObject* object) {
        auto* receiver = dynamic_cast<FReceiver*>(object);
        // The receiver is stored only if its list lost an entry, which spares a write for those
        // that never named the roadway.
        if (receiver && RemoveSegmentEntries(owner, receiver->adjustments, deleted))
            if (int16 code = receiver->Store(3)) {
                ReportDBError(owner, code, kSource, __LINE__);
                // Ends the walk over the receivers only; the barriers below are still processed.
                return false;
            }
        return true;
    });
    ForEachMember(owner, doc.Barriers(), [&](PtObject* object) {
        auto* barrier = dynamic_cast<FBarrier*>(object);
        FPointOnDemandLSet* points = barrier ? barrier->GetPointSet() : nullptr;
        // An object that is not a barrier has no point set here, and the loop is then skipped.
        for (int32 k = 0; points && k < points->Count(); ++k) {
            FPoint* p = nullptr;
            if (int16 code = points->Get(p, k, PtFromStart)) {
                ReportDBError(owner, code, kSource, __LINE__);
                return false;
            }
            auto* point = dynamic_cast<FBarrierPoint*>(p);
            bool removed = false;
            if (point) {
                removed = RemoveSegmentEntries(owner, point->shieldedList, deleted);
                // The call stands before the || on purpose: the other way round, a removal from
                // the shielded list would skip the reflection list.
                removed = RemoveSegmentEntries(owner, point->reflectionList, deleted) || removed;
            }
            // Both lists belong to the barrier point, so the point is what gets stored, and once
            // for both. It is put back only after that, before any error is reported.
            int16 code = removed ? point->Store(3) : int16(PtOK);
            points->PutBack(p);
            if (code) {
                ReportDBError(owner, code, kSource, __LINE__);
                return false;
            }
        }
        return true;
    });
}
