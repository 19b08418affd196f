/*
 * Implements the traffic choice and user-defined vehicle emission dialogs and their tab pages, on
 * top of FSegContDialog. A dialog holds the current record; its page keeps its own pointer to that
 * record and moves name, volume and notes in Transfer, while the sheet rows travel as
 * tab-separated text through GetRecordText and ParseRecordText. Assigning traffic is a round trip:
 * the page's button calls RequestSelection, the answer comes back through HandleNotification, and
 * AssignChoiceToSelection hands the segments private copies. Applied changes are announced to the
 * other views, and an emission change makes the traffic dialog rebuild its vehicle types.
 */
#include "UI/dialogs/input/FTrafficInputDialogs.h"

#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "SCRNENTY/FScreenEntity.h"
#include "UI/dialogs/FEditConverter.h"
#include "UI/dialogs/FValidators.h"
#include "UI/dialogs/input/FDialogText.h"
#include "UI/dialogs/input/FInputDialogClasses.h"
#include "UI/dialogs/input/FRoadwayDialog.h"
#include "UI/dialogs/input/FTrafficRows.h"
#include "UI/shell/FViewTemplates.h"
#include "platform/base/MessageBox.h"
#include "platform/base/WaitCursor.h"
#include "platform/objdb/PtCodes.h"
#include "platform/sheet/TSpreadSheet.h"
#include "platform/sheet/TTabStrip.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

namespace {
constexpr const char* kTrafficSource = "UI\\TRFCTDLG";
constexpr const char* kEmissionSource = "UI\\EMISDLG";

// The result points into the record itself, so it must not be used after the record is released.
// Null comes back for a null record or another type, and callers test for it.
PtString* NameOf(PtObject* record) {
    if (auto* c = dynamic_cast<FTrafficChoice*>(record))
        return &c->name;
    if (auto* e = dynamic_cast<FEmission*>(record))
        return &e->name;
    return nullptr;
}

PtString* NotesOf(PtObject* record) {
    if (auto* c = dynamic_cast<FTrafficChoice*>(record))
        return &c->notes;
    if (auto* e = dynamic_cast<FEmission*>(record))
        return &e->notes;
    return nullptr;
}

// GiveSegmentTraffic sets assigned to 1 on the copies it makes. A null record or an emission gives
// false, so callers need no check of their own.
bool IsSegmentCopy(PtObject* record) {
    auto* c = dynamic_cast<FTrafficChoice*>(record);
    return c && c->assigned != 0;
}

// A page of the traffic or emission dialog: the record's name in the combo, unless the record is a
// segment's own copy, whose name is shown and cannot be changed.
class FTrafficTabDialog : public FChildTabDialog {
public:
    FTrafficTabDialog(FSegContDialog& owner, PtObject* shown, int resourceId)
        : FChildTabDialog(&owner, resourceId), owner(owner), record(shown) {
        row = new QHBoxLayout(this);
        row->setContentsMargins(4, 4, 4, 4);
        nameLabel = AddStatic(1200, "Name:");
        row->addWidget(nameLabel);
        nameCombo = AddComboBox(IDC_NAME, true);
        nameCombo->setInsertPolicy(QComboBox::NoInsert);
        nameCombo->lineEdit()->setMaxLength(49);
        nameCombo->setMinimumContentsLength(16);
        row->addWidget(nameCombo);
        // editTextChanged also fires when code fills the combo. Qt sets the line edit's modified
        // flag only for typing, so showing a record does not make the dialog dirty.
        connect(nameCombo, &QComboBox::editTextChanged, this, [this] {
            if (nameCombo->lineEdit()->isModified())
                Changed();
        });
        // activated comes only from a choice by the user, so setting the index in code does not
        // select a record again. The member needs this-> because the constructor parameter of the
        // same name hides it.
        connect(nameCombo, &QComboBox::activated, this,
                [this](int position) { this->owner.SelectObjectByIndex(position, true); });
    }
    // A different record only replaces the pointer here; the controls keep their old contents
    // until Transfer runs. For the same record the combo moves to its list entry, with signals
    // blocked so that this does not count as an edit.
    void SetObject(PtObject* shown, int comboIndex) override {
        if (shown != record) {
            record = shown;
        } else if (comboIndex >= 0 && !IsSegmentCopy(record)) {
            const QSignalBlocker quiet(nameCombo);
            nameCombo->setCurrentIndex(comboIndex);
        }
    }
    int Transfer(void*, int direction) override {
        if (!record)
            return 0;
        // A copy returns 0 in both directions: its name is shown but never written back, even when
        // the controls are being read into the record.
        if (IsSegmentCopy(record)) {
            nameCombo->setEnabled(false);
            PtString name;
            record->ReportName(&name);
            const QSignalBlocker quiet(nameCombo);
            nameCombo->clear();
            nameCombo->setEditText(QString::fromStdString(std::string(name.c_str())));
            return 0;
        }
        nameCombo->setEnabled(true);
        // Neither record type is an input object, so a typed name arrives through this callback.
        // It reads the record when called and so follows a later SetObject.
        return TransferObjectName(*this, record, nameCombo, direction, [this](const PtString& name) {
            if (PtString* field = NameOf(record))
                *field = name;
        });
    }
    QComboBox* NameCombo() const { return nameCombo; }

protected:
    void Changed() { owner.SetDirty(true, true); }
    // The pointer to member decides which volume of the choice the edit serves, so one routine
    // covers the hourly and both daily volumes. A page can have one such edit, since a second call
    // would replace volume and volumeField. The label's id is the edit's plus 1000, so edit 202
    // has label 1202.
    void AddVolume(int editId, const char* label, int32 FTrafficChoice::*field,
                   std::initializer_list<const char*> texts) {
        row->addWidget(AddStatic(editId + 1000, label));
        QLineEdit* edit = AddEdit(editId, 7);
        volume = SetValidator(editId, std::make_unique<FInt32RangeValidator>(0, 999999, 7));
        volumeField = field;
        row->addWidget(edit);
        for (const char* text : texts)
            row->addWidget(AddStatic(-1, text));
        connect(edit, &QLineEdit::textEdited, this, [this] { Changed(); });
    }
    // Returns 0 on pages without a volume edit and for records that are not traffic choices, which
    // lets Transfer call it on every tab.
    int TransferVolume(int direction) {
        auto* choice = dynamic_cast<FTrafficChoice*>(record);
        if (!volume || !choice)
            return 0;
        const int moved =
            EditTransfer(*volume->Edit(), volume->Validator(), &(choice->*volumeField), direction);
        volume->Edit()->setModified(false);
        return moved;
    }
    void AddNotes() {
        row->addWidget(AddStatic(1210, "Notes:"));
        notes = new QPlainTextEdit(this);
        notes->setMaximumHeight(60);
        AddControl(210, notes);
        row->addWidget(notes, 1);
        // textChanged fires for changes made by code as well as by typing; the filling flag tells
        // them apart.
        connect(notes, &QPlainTextEdit::textChanged, this, [this] {
            if (filling)
                return;
            // The notes hold 199 characters.
            if (notes->toPlainText().size() > 199) {
                // setPlainText raises textChanged again from inside this handler, and the flag
                // makes that nested call return at once. A paste that brings the text to 250
                // characters keeps the first 199. The cursor is then put at the end because
                // setPlainText moves it to the start.
                filling = true;
                notes->setPlainText(notes->toPlainText().left(199));
                notes->moveCursor(QTextCursor::End);
                filling = false;
            }
            Changed();
        });
    }
    int TransferNotes(int direction) {
        PtString* text = NotesOf(record);
        if (!notes || !text)
            return 0;
        // The flag keeps the fill from marking the dialog dirty. The text is cut to 199 characters
        // in both directions, so a longer stored note is shown shortened.
        if (direction == TRANSFER_SET) {
            filling = true;
            notes->setPlainText(QString::fromStdString(std::string(text->c_str())).left(199));
            filling = false;
        } else {
            *text = PtString(notes->toPlainText().left(199).toStdString());
        }
        return 1;
    }

    FSegContDialog& owner;
    PtObject* record;
    QHBoxLayout* row;
    QLabel* nameLabel;
    QComboBox* nameCombo;
    // This pointer and notes stay null on pages that lack the control, and the transfer methods
    // use that to skip them.
    TValidatedEdit* volume = nullptr;
    int32 FTrafficChoice::*volumeField = nullptr;
    QPlainTextEdit* notes = nullptr;
    // True while code, not the user, is changing the notes.
    bool filling = false;
};

// The six pages of the traffic dialog by tab.
class FTrafficPage : public FTrafficTabDialog {
public:
    // The tab indexes kResources before the body runs, so it must be 0 to 5; CreateTabPage sees to
    // that.
    FTrafficPage(FTrafficDialog& dialog, FTrafficChoice* choice, int tab)
        : FTrafficTabDialog(dialog, choice, kResources[tab]), dialog(dialog) {
        switch (tab) {
        case 1:
            AddVolume(202, "Total Hourly Volume:", &FTrafficChoice::hourlyVolume, {});
            break;
        case 2:
            AddVolume(204, " ADT (veh/24hrs):", &FTrafficChoice::dailyVolumeLdn,
                      {"Day:  7am - 10pm", "Night:  10pm - 7am"});
            // The last argument picks the columns to add up: 2 takes sheet columns 6 and 7, 3
            // takes columns 9 to 11. The label follows the dialog's sheet, which therefore has to
            // outlive the page.
            AddSharesTotal(*this, *row, *dialog.Sheet(), 2);
            break;
        case 3:
            AddVolume(203, "ADT (veh/24hrs):", &FTrafficChoice::dailyVolumeLden,
                      {"Day:  7am - 7pm", "Evening:  7pm - 10pm", "Night:  10pm - 7am"});
            AddSharesTotal(*this, *row, *dialog.Sheet(), 3);
            break;
        case 4:
            AddNotes();
            break;
        case 5: {
            assign = AddButton(IDC_ASSIGN_TRAFFIC, "Traffic");
            row->addWidget(assign);
            auto* text =
                AddStatic(-1, "Press the <Traffic> button at right to assign this Traffic Choice to the "
                              "selected roadway segments in the Plan View.");
            text->setWordWrap(true);
            row->addWidget(text, 1);
            SetCommand(IDC_ASSIGN_TRAFFIC, [this] { this->dialog.RequestSelection(); });
            break;
        }
        default:
            break;
        }
        // The notes and the assignment text take the spare width themselves; the other pages get a
        // stretch at the end of the row.
        if (tab != 4 && tab != 5)
            row->addStretch(1);
    }
    // Volume and notes are moved for a segment's copy too; only its name is held back, by the base
    // class. The return value adds up the values moved by the three parts.
    int Transfer(void* buffer, int direction) override {
        int moved = TransferVolume(direction) + TransferNotes(direction);
        if (notes)
            notes->document()->setModified(false);
        // A copy already belongs to a segment, so it cannot be assigned to others from here.
        if (assign)
            assign->setEnabled(record && !IsSegmentCopy(record));
        return moved + FTrafficTabDialog::Transfer(buffer, direction);
    }

private:
    static constexpr int kResources[6] = {31200, 31400, 31500, 31550, 31600, 31300};
    FTrafficDialog& dialog;
    QPushButton* assign = nullptr;
};

// The emission dialog's one page: its notes; the name is not shown.
class FEmissionNotesDialog : public FTrafficTabDialog {
public:
    FEmissionNotesDialog(FSegContDialog& owner, FEmission* emission)
        : FTrafficTabDialog(owner, emission, 31770) {
        AddNotes();
        // The name controls are hidden rather than left out because the base class's Transfer
        // still works on the combo.
        nameLabel->hide();
        nameCombo->hide();
    }
    int Transfer(void* buffer, int direction) override {
        const int moved = TransferNotes(direction);
        return moved + FTrafficTabDialog::Transfer(buffer, direction);
    }
};

// Null when the document has no database, so callers must test the result; otherwise the caller
// owns the set.
std::unique_ptr<PtSetBase> AllOf(FVEPDocument& doc, const PtClassInfo& cls) {
    PtBase* db = doc.GetDatabase();
    if (!db)
        return nullptr;
    return std::make_unique<PtAllSetBase>(db, &cls);
}

void UnlockFirstColumn(TSpreadSheet& sheet) {
    sheet.SetLock(1, 1, 1, -1, false);
    sheet.SetBackColor(1, 1, 1, -1, RGB(255, 255, 255));
}

std::vector<std::string> EmissionTitles() {
    return {"Vehicle Name", "Similar QAR Type", "Minimum Level", "Reference Level", "Slope"};
}
// There is one width more than there are titles, as in the traffic lists, so a new column needs an
// entry in both functions.
std::vector<double> EmissionWidths() {
    return {3, 13, 16, 14, 15, 12};
}
} // namespace

// The traffic-choice dialog.

FTrafficDialog::FTrafficDialog(FVEPDocument& document)
    : FSegContDialog(document, nullptr, IDD_TRAFFIC_INPUT, 6, TrafficColumnTitles(), TrafficColumnWidths()),
      design(std::make_unique<PtOnDemand<EMDesign>>()), source(std::make_unique<PtOnDemand<EMSource>>()) {
    // The order is that of the tab index used by kResources, the switch in FTrafficPage and the
    // hidden columns in CreateTabPage; these have to change together.
    const char* captions[6] = {"Leq(h) Volume", "Leq(h) Percent", "Ldn", "CNEL", "Notes", "Assignment"};
    for (int t = 0; t < 6; ++t)
        TabControl()->SetCaption(t, captions[t]);
    for (int c : kSpeedColumns)
        speedHeaders.push_back(std::make_unique<FSpreadColumnHeader>(c, *Sheet()));
}

// The page goes first because it holds a plain pointer to the current record. The record is
// released here, not left to a base destructor, because by then virtual calls would no longer
// reach this class's overrides.
FTrafficDialog::~FTrafficDialog() {
    delete currentPage;
    currentPage = nullptr;
    ReleaseCurrentObject();
}

PtObject* FTrafficDialog::GetCurrentRecord() const {
    return choice;
}

// Null clears the current record. A record of another type is refused and the current one stays.
bool FTrafficDialog::SetCurrentRecord(PtObject* record) {
    auto* c = dynamic_cast<FTrafficChoice*>(record);
    if (record && !c)
        return false;
    choice = c;
    return true;
}

// The design is loaded just long enough to read its name; if that fails the plain title stands.
// The text lives in the member title, so the returned pointer holds until the next call.
const char* FTrafficDialog::GetDialogTitle() {
    title = "Traffic Input";
    if (design->HasTarget() && design->LoadTarget() == PtOK) {
        PtString name;
        if (design->Loaded())
            design->Loaded()->ReportName(&name);
        design->UnloadTarget();
        title = "Parallel Barrier Traffic Input-" + std::string(name.c_str());
    }
    return title.c_str();
}

std::unique_ptr<PtSetBase> FTrafficDialog::CreateNameSet() {
    std::unique_ptr<PtSetBase> all = AllOf(*GetVEPDocument(), FTrafficChoice::classInfo);
    if (!all)
        return nullptr;
    // Only the run's named choices: the segments' own copies are never listed.
    auto named = std::make_unique<PtSetBase>(all->Database());
    const int32 count = all->Count();
    for (int32 i = 0; i < count; ++i) {
        PtObject* object = nullptr;
        // An unreadable object is reported and left out, and the rest are still listed.
        if (int16 code = all->GetObject(object, i, PtFromStart)) {
            ReportDBError(Handle(), code, kTrafficSource, __LINE__);
            continue;
        }
        if (!IsSegmentCopy(object))
            named->Append(object);
        // Balances GetObject for listed and skipped objects alike, and comes after Append because
        // the object is still needed there.
        all->PutBack(object);
    }
    return named;
}

void FTrafficDialog::CreateNewObject() {
    // While a segment's copy is shown no other choice may take its place; UpdateButtons disables
    // the New button for the same case.
    if (IsSegmentCopy(choice))
        return;
    ReleaseCurrentObject();
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* preferences = doc->GetPreferences();
    if (!preferences)
        return;
    choice = preferences->NewTrafficChoice();
    preferences->Release();
    if (choice)
        if (int16 code = choice->AssignToDatabase(doc->GetDatabase()))
            ReportDBError(Handle(), code, kTrafficSource, __LINE__);
}

int16 FTrafficDialog::Units() {
    FVEPDocument* doc = GetVEPDocument();
    return doc ? doc->GetUnitSystem() : int16(0);
}

void FTrafficDialog::SetColumnUnits() {
    const char* speed = Float32KilometersMilesPerHour().GetUnitLabel(Units());
    for (auto& header : speedHeaders)
        header->SetUnits(speed);
}

FChildTabDialog* FTrafficDialog::CreateTabPage(int index) {
    // Sheet columns each tab hides, counted from 1. Hourly volume leaves 1 to 3, hourly percent 1,
    // 4 and 5, Ldn 1 and 6 to 8, CNEL 1 and 9 to 12, and the notes tab none.
    static const std::vector<int> hidden[5] = {{4, 5, 6, 7, 8, 9, 10, 11, 12},
                                               {2, 3, 6, 7, 8, 9, 10, 11, 12},
                                               {2, 3, 4, 5, 9, 10, 11, 12},
                                               {2, 3, 4, 5, 6, 7, 8},
                                               {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    // An index out of range becomes the first tab, which also keeps the table lookups here and in
    // the page within bounds.
    if (index < 0 || index > 5)
        index = 0;
    // The assignment tab has no entry, so the columns stay as they were.
    if (index < 5)
        HideColumns(hidden[index]);
    return new FTrafficPage(*this, choice, index);
}

void FTrafficDialog::SetupWindow() {
    FSegContDialog::SetupWindow();
    UnlockFirstColumn(*Sheet());
    LoadVehicleTypeList(*Sheet(), *GetVEPDocument(), Handle());
}

int FTrafficDialog::Transfer(void* buffer, int direction) {
    const int moved = FSegContDialog::Transfer(buffer, direction);
    // Filling the controls goes through the base class, so the vehicle type column is unlocked
    // again afterwards and stays editable.
    if (direction == TRANSFER_SET)
        UnlockFirstColumn(*Sheet());
    return moved;
}

void FTrafficDialog::UpdateButtons() {
    FSegContDialog::UpdateButtons();
    if (IsSegmentCopy(choice)) {
        newButton->setEnabled(false);
        deleteButton->setEnabled(false);
    }
}

// Without changes and without force this succeeds and notifies nobody. When the base class cannot
// apply, the views are not told either.
bool FTrafficDialog::Apply(bool force) {
    if (!force && !IsDirty())
        return true;
    if (!FSegContDialog::Apply(force))
        return false;
    if (design->HasTarget()) {
        EMDesign* d = nullptr;
        EMSource* s = nullptr;
        const int16 code = design->LoadTarget(d);
        // The source is loaded only after the design has loaded; otherwise the design's code is
        // carried on and reported. The result is still true, because the base class has applied
        // the changes by then and only the notice is lost.
        const int16 sourceCode = code == PtOK ? source->LoadTarget(s) : code;
        if (sourceCode != PtOK) {
            ReportDBError(Handle(), sourceCode, kTrafficSource, __LINE__);
            design->UnloadTarget();
            return true;
        }
        // Passed by address and kept on this stack frame, so receivers must not hold on to it
        // after the call. The design and source stay loaded until the views have been told, since
        // the record carries plain pointers to them.
        ParallelTrafficChoiceNotificationStruct record;
        record.choice.SetTarget(choice);
        record.design = d;
        record.source = s;
        GetDocument().NotifyViews(vnParallelTrafficChoiceChanged, reinterpret_cast<std::intptr_t>(&record),
                                  this);
        design->UnloadTarget();
        source->UnloadTarget();
        return true;
    }
    TrafficChoiceNotificationStruct record;
    record.choice.SetTarget(choice);
    GetDocument().NotifyViews(vnTrafficChoiceChanged, reinterpret_cast<std::intptr_t>(&record), this);
    return true;
}

bool FTrafficDialog::HandleNotification(int code, std::intptr_t item) {
    // The item is cast to a selection list for this code alone, the one RequestSelection names as
    // its reply.
    if (code == vnTrafficSelection)
        return AssignChoiceToSelection(reinterpret_cast<FSelectionListRecord*>(item));
    // A user type may have become defined or undefined, which changes what the vehicle type column
    // may offer.
    if (code == vnEmissionsChanged) {
        FWaitCursorScope wait;
        LoadVehicleTypeList(*Sheet(), *GetVEPDocument(), Handle());
        return true;
    }
    return FSegContDialog::HandleNotification(code, item);
}

PtSetBase* FTrafficDialog::GetRowSet() {
    return choice ? &choice->vehicles : nullptr;
}

std::string FTrafficDialog::GetRecordText(PtObject* record, int) {
    auto* flow = dynamic_cast<FVehicleFlowStruct*>(record);
    return flow ? FormatTrafficRow(*flow, Units()) : std::string();
}

// False means a number could not be read. Empty text or a record of another type counts as success
// and changes nothing.
bool FTrafficDialog::ParseRecordText(const std::string& text, PtObject* record) {
    auto* flow = dynamic_cast<FVehicleFlowStruct*>(record);
    return !flow || text.empty() || ParseTrafficRow(text, *flow, Units());
}

PtObject* FTrafficDialog::CreateNewRecord() {
    return new FVehicleFlowStruct();
}

void FTrafficDialog::ShowChoiceForSegment(FTrafficChoice* copy, EMDesign* parallelDesign,
                                          EMSource* parallelSource) {
    // Pending edits are settled before design is set. Apply picks its notification by design, so
    // an Apply run from this question still reports the previous choice as an ordinary one.
    if (QueryApplyChanges(IDS_APPLY_BEFORE_SOURCE) != 1 || !copy)
        return;
    PtOnDemand<FObject> reference;
    reference.SetTarget(copy);
    SelectObject(reference, false);
    // From here on GetDialogTitle and Apply treat the record as parallel-barrier traffic.
    design->SetTarget(parallelDesign);
    source->SetTarget(parallelSource);
    TabControl()->SetTabCount(1);
    // Forced, because tab 0 may already be the current one and would otherwise keep its old page.
    SelectTab(0, true);
    SetDocTitle(GetDocument().GetTitle().c_str(), TitleIndex());
    UpdateButtons();
}

// The reply does not come back as a result: it arrives in HandleNotification under
// vnTrafficSelection. The request lives on the stack and is valid during this call only.
void FTrafficDialog::RequestSelection() {
    FSelectionRequestRecord request;
    request.replyCode = vnTrafficSelection;
    request.requester = this;
    GetDocument().NotifyViews(vnSelectionRequest, reinterpret_cast<std::intptr_t>(&request), this);
}

bool FTrafficDialog::AssignChoiceToSelection(FSelectionListRecord* record) {
    if (!record || !record->entities || record->entities->empty() || !choice)
        return false;
    // No and Cancel have the same effect: nothing is assigned.
    if (MessageBox(Handle(), DialogText(IDS_ASSIGN_TRAFFIC), "Assign Traffic Choice",
                   MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
        return false;
    FVEPDocument* doc = GetVEPDocument();
    // If a view still holds unapplied edits it is brought to the front and nothing is assigned.
    // True here means the notification was dealt with, not that segments were changed.
    if (TView* holder = doc->FindUnappliedEdit(true, IDS_APPLY_BEFORE_ASSIGN, nullptr)) {
        holder->BringWindowToTop();
        return true;
    }
    // The list belongs to the plan view: copy what it names before anything can change it.
    std::vector<std::pair<PtOnDemandBase, PtOnDemandBase>> segments;
    // Entities that are not roadways, or that lack a roadway or a start point in the database, are
    // skipped without a message.
    for (FScreenEntity* e : *record->entities)
        if (e && e->GetEntityType() == kEntityRoadway && e->StartPointRef() && e->ObjectRef() &&
            e->StartPointRef()->HasTarget() && e->ObjectRef()->HasTarget())
            segments.emplace_back(*e->ObjectRef(), *e->StartPointRef());
    FWaitCursorScope wait;
    bool changed = false;
    // A load failure ends the loop but undoes nothing. If the third of five segments fails to
    // load, the first two keep their new copies and the document is still marked changed. When
    // GiveSegmentTraffic fails, the loop goes on with the next segment.
    for (auto& [roadwayRef, pointRef] : segments) {
        if (int16 code = roadwayRef.LoadTarget(); code != PtOK) {
            ReportDBError(Handle(), code, kTrafficSource, __LINE__);
            break;
        }
        if (int16 code = pointRef.LoadTarget(); code != PtOK) {
            roadwayRef.UnloadTarget();
            ReportDBError(Handle(), code, kTrafficSource, __LINE__);
            break;
        }
        auto* roadway = dynamic_cast<FRoadway*>(roadwayRef.Loaded());
        auto* point = dynamic_cast<FRoadPoint*>(pointRef.Loaded());
        // A roadway dialog showing the segment reloads it, so its rows never overwrite the new copy.
        if (roadway && point && GiveSegmentTraffic(*roadway, *point, *choice, Handle(), kTrafficSource)) {
            changed = true;
            NotifyObject(roadway, point, vnObjectChanged, 1, false);
        }
        // Unloading waits until the views have been notified, because the notice passes the loaded
        // roadway and point.
        pointRef.UnloadTarget();
        roadwayRef.UnloadTarget();
    }
    if (changed)
        doc->MarkChanged(true, true);
    return true;
}

// The emission dialog.

FEmissionDialog::FEmissionDialog(FVEPDocument& document)
    : FSegContDialog(document, nullptr, IDD_EMISSION_INPUT, 1, EmissionTitles(), EmissionWidths()) {
    TabControl()->SetCaption(0, "General");
    // The four user types are fixed rows.
    for (int id : {CM_INSERT_ROW, CM_APPEND_ROW, CM_DELETE_ROW})
        DisableCommand(id);
}

FEmissionDialog::~FEmissionDialog() {
    delete currentPage;
    currentPage = nullptr;
    ReleaseCurrentObject();
}

PtObject* FEmissionDialog::GetCurrentRecord() const {
    return emission;
}

bool FEmissionDialog::SetCurrentRecord(PtObject* record) {
    auto* e = dynamic_cast<FEmission*>(record);
    if (record && !e)
        return false;
    emission = e;
    return true;
}

std::unique_ptr<PtSetBase> FEmissionDialog::CreateNameSet() {
    return AllOf(*GetVEPDocument(), FEmission::classInfo);
}

void FEmissionDialog::CreateNewObject() {
    ReleaseCurrentObject();
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* preferences = doc->GetPreferences();
    if (!preferences)
        return;
    emission = preferences->NewEmission();
    preferences->Release();
    if (emission)
        if (int16 code = emission->AssignToDatabase(doc->GetDatabase()))
            ReportDBError(Handle(), code, kEmissionSource, __LINE__);
}

FChildTabDialog* FEmissionDialog::CreateTabPage(int) {
    return new FEmissionNotesDialog(*this, emission);
}

void FEmissionDialog::SetupWindow() {
    // The run's emission object, with its four user types, exists from the first time it is asked for.
    if (FEmission* made = GetVEPDocument()->GetEmission())
        made->Release();
    // Comes after the emission object has been made, so that a name set built from now on contains
    // it.
    FSegContDialog::SetupWindow();
    TCellFormat similar;
    similar.type = TCellType::ComboList;
    // User types are not offered as similar types, so one user type cannot be defined by another.
    for (int16 t = kAutos; t <= kMotorcycles; ++t)
        similar.items.emplace_back(kVehicleTypeNames[t]);
    similar.items.emplace_back(kVehicleTypeNames[kNoVehicleType]);
    Sheet()->SetCellFormat(2, -1, 2, -1, similar);
    // The vehicle names are locked and grey because the rows stand for fixed types.
    Sheet()->SetLock(1, -1, 1, -1, true);
    Sheet()->SetBackColor(1, -1, 1, -1, RGB(192, 192, 192));
    UpdateButtons();
}

// The base class's version is not called: New and Delete stay off whatever the record.
void FEmissionDialog::UpdateButtons() {
    applyButton->setEnabled(IsDirty());
    newButton->setEnabled(false);
    deleteButton->setEnabled(false);
}

bool FEmissionDialog::Apply(bool force) {
    if (!force && !IsDirty())
        return true;
    if (!FSegContDialog::Apply(force))
        return false;
    // Traffic dialogs answer this by reloading their vehicle type list.
    NotifyCode(vnEmissionsChanged, 1, false);
    return true;
}

PtSetBase* FEmissionDialog::GetRowSet() {
    return emission ? &emission->elements : nullptr;
}

std::string FEmissionDialog::GetRecordText(PtObject* record, int) {
    auto* e = dynamic_cast<FEmissionElementStruct*>(record);
    if (!e)
        return std::string();
    char text[500];
    std::snprintf(text, sizeof text, "%s\t%s\t%f\t%f\t%f\r", VehicleTypeName(e->vehicleType),
                  VehicleTypeName(e->similarType), e->minimumLevel, e->referenceLevel, e->slope);
    return text;
}

// Text without a tab is accepted and leaves the record alone. "User1, Auto, 60, 70, 30", with tabs
// for the commas, sets both types, then minimum level 60, reference level 70 and slope 30.
bool FEmissionDialog::ParseRecordText(const std::string& text, PtObject* record) {
    auto* e = dynamic_cast<FEmissionElementStruct*>(record);
    if (!e || text.find('\t') == std::string::npos)
        return true;
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == '\r' || c == '\n')
            break;
        if (c == '\t')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    // Every number is checked before anything is stored, so a refused row leaves the record as it
    // was.
    for (std::size_t i = 2; i < fields.size(); ++i)
        if (!Ungroup(fields[i]))
            return false;
    e->vehicleType = VehicleTypeCode(fields[0]);
    // The similar type counts only when a tab follows it.
    if (fields.size() < 3)
        return true;
    e->similarType = VehicleTypeCode(fields[1]);
    float* values[] = {&e->minimumLevel, &e->referenceLevel, &e->slope};
    // Value k comes from field k + 2. A shorter row keeps the old values of the fields it lacks.
    for (std::size_t k = 0; k < 3 && k + 2 < fields.size(); ++k)
        *values[k] = float(std::strtod(fields[k + 2].c_str(), nullptr));
    return true;
}

// The rows are fixed and none can be added, so there is nothing to create.
PtObject* FEmissionDialog::CreateNewRecord() {
    return nullptr;
}

void InstallTrafficInputDialogs() {
    InstallProgramViewClasses({{"Roadway Input", ViewClassOf<FRoadwayDialog>()},
                               {"Traffic Input", ViewClassOf<FTrafficDialog>()},
                               {"User-defined Vehicles", ViewClassOf<FEmissionDialog>()}});
}
