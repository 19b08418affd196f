/*
 * Edits one receiver at a time through four tabbed pages and a sheet of the roadway segments that
 * carry an adjustment factor for it. TRANSFER_SET fills a page from the receiver and TRANSFER_GET
 * writes it back; the pages share the receiver through their object pointer and reach the dialog
 * through DialogOf. Coordinates are kept in a point that is borrowed with TakePoint and must go
 * back through PutBackPoint, and a receiver without one gets a pending point held by the dialog.
 * Plan view selections arrive as notifications and extend the adjustment list, while notices about
 * roadways prune it. Code that changes the list calls ReloadSheet afterwards, because sheet rows
 * are matched to entries by position.
 */
#include "UI/dialogs/input/FReceiverDialog.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "SCRNENTY/FPlanScreenEntities.h"
#include "UI/dialogs/FEditConverter.h"
#include "UI/dialogs/FValidators.h"
#include "UI/dialogs/input/FRoadwaySegmentDialog.h"
#include "platform/base/WaitCursor.h"
#include "platform/objdb/PtCodes.h"
#include "platform/sheet/TSpreadSheet.h"
#include "platform/sheet/TTabStrip.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

namespace {
constexpr const char* kSource = "RECVRDLG";

// The cast is unchecked, so the pages below may be created only with an FReceiverDialog as owner,
// as CreateTabPage does.
FReceiverDialog& DialogOf(FSegContDialog& owner) {
    return static_cast<FReceiverDialog&>(owner);
}

// The disabled sequence number that every receiver page shows and writes back unchanged.
class FSequenceField {
public:
    FSequenceField(TDialog& page, QHBoxLayout* row, const char* label) {
        row->addWidget(page.AddStatic(1203, label));
        QLineEdit* edit = page.AddEdit(203, 10);
        row->addWidget(edit);
        field = page.SetValidator(203, std::make_unique<FInt32RangeValidator>(0, 30000, 10));
        edit->setEnabled(false);
    }
    // Returns the count from EditTransfer so that a page can add it to its own, or 0 when the
    // object is not a receiver. The edit ends unmodified in either direction.
    int Transfer(FPolylineObject* object, int direction) {
        auto* receiver = dynamic_cast<FReceiver*>(object);
        if (!receiver)
            return 0;
        const int moved =
            EditTransfer(*field->Edit(), field->Validator(), &receiver->sequenceNumber, direction);
        field->Edit()->setModified(false);
        return moved;
    }

private:
    TValidatedEdit* field;
};

// Base of the General, Levels and Adj. Factors pages. The sequence field is a member, so it is
// built after the base class has made Row() and before a derived page adds its controls, which
// places it ahead of them in the row.
class FReceiverTabDialog : public FObjectTabPage {
public:
    FReceiverTabDialog(FSegContDialog& owner, FPolylineObject* object, int resourceId,
                       const char* sequenceLabel = "Sequence No.:")
        : FObjectTabPage(owner, object, resourceId, IDC_NAME, 50), sequence(*this, Row(), sequenceLabel) {}
    // C++ leaves open which operand of the sum runs first, so the sequence transfer and the base
    // transfer must not depend on each other.
    int Transfer(void* buffer, int direction) override {
        return sequence.Transfer(object, direction) + FObjectTabPage::Transfer(buffer, direction);
    }

protected:
    // Null when there is no object or it is of another kind; callers test for this before they
    // touch receiver fields.
    FReceiver* Receiver() const { return dynamic_cast<FReceiver*>(object); }
    // Adds a labelled edit whose label id is the edit id plus 1000, so edit 230 has label 1230. It
    // listens to textEdited, which Qt emits for typing but not for setText, so filling the page
    // does not mark the dialog dirty. affectsResults is handed on to SetDirty with each keystroke.
    TValidatedEdit* Plain(int editId, const char* label, std::unique_ptr<TValidator> validator, int limit,
                          bool affectsResults) {
        Row()->addWidget(AddStatic(editId + 1000, label));
        QLineEdit* edit = AddEdit(editId, limit);
        Row()->addWidget(edit);
        connect(edit, &QLineEdit::textEdited, this,
                [this, affectsResults] { Owner().SetDirty(true, affectsResults); });
        return SetValidator(editId, std::move(validator));
    }
    // The float counterpart of Plain, with unit conversion. It reports through Changed(), so
    // typing in such a field always counts as affecting the results.
    std::unique_ptr<FFloat32EditConverter> Field(int editId, int textLimit, int labelId, const char* label,
                                                 float min, float max) {
        auto field = AddFloatField(*this, Row(), editId, textLimit, labelId, label, min, max);
        connect(field->Edit(), &QLineEdit::textEdited, this, [this] { Changed(); });
        return field;
    }

private:
    FSequenceField sequence;
};

// The coordinates shown here belong to the receiver's first point, while height and dwelling units
// are fields of the receiver itself, so one transfer works on two objects.
class FReceiverGeometricsDialog : public FReceiverTabDialog {
public:
    FReceiverGeometricsDialog(FSegContDialog& owner, FPolylineObject* object)
        : FReceiverTabDialog(owner, object, 23100) {
        x = Field(221, 14, 214, "X", -100000000.0f, 100000000.0f);
        y = Field(223, 14, 213, "Y", -100000000.0f, 100000000.0f);
        z = Field(222, 14, 211, "Z (ground)", -100000000.0f, 100000000.0f);
        height = Field(209, 11, 212, "Height Above Ground", 0.0f, 99999.0f);
        // Dwelling units pass false for affectsResults, unlike the coordinates and the height. The
        // upper limit of 30000 stays within the int16 range of 32767.
        dwellings =
            Plain(230, "Dwelling Units:", std::make_unique<FInt16RangeValidator>(0, 30000, 7), 7, false);
        Row()->addStretch(1);
    }
    int Transfer(void* buffer, int direction) override {
        FReceiver* r = Receiver();
        if (!r)
            return FReceiverTabDialog::Transfer(buffer, direction);
        FReceiverDialog& dialog = DialogOf(Owner());
        const int16 units = UnitsOf(Owner());
        int moved = 0;
        // TakePoint gives null when the point cannot be read; the coordinates are then skipped and
        // the receiver's own fields are still transferred.
        if (FPoint* point = dialog.TakePoint()) {
            // Values shown and not edited stay as stored: the point is written only inside an edit.
            if (direction == TRANSFER_SET || Owner().IsDirty()) {
                moved += x->TransferValue(point->x, units, direction);
                moved += y->TransferValue(point->y, units, direction);
                moved += z->TransferValue(point->z, units, direction);
            }
            int16 code = PtOK;
            // Only a point that is already stored is written here. A pending point is not yet in
            // the receiver's set; the dialog's Transfer appends it after the pages have run.
            if (direction == TRANSFER_GET && Owner().IsDirty() && point->IsStored())
                code = point->Store(3);
            // The point goes back before the error check, so that a failed store does not leave it
            // borrowed.
            dialog.PutBackPoint(point);
            if (code) {
                ReportDBError(HandleOf(this), code, kSource, __LINE__);
                return 0;
            }
        }
        for (QLineEdit* e : {x->Edit(), y->Edit(), z->Edit()})
            e->setModified(false);
        moved += height->TransferValue(r->heightAboveGround, units, direction);
        moved += EditTransfer(*dwellings->Edit(), dwellings->Validator(), &r->dwellingUnits, direction);
        height->Edit()->setModified(false);
        dwellings->Edit()->setModified(false);
        return moved + FReceiverTabDialog::Transfer(buffer, direction);
    }

private:
    std::unique_ptr<FFloat32EditConverter> x, y, z, height;
    TValidatedEdit* dwellings;
};

// None of the four levels marks the results as affected: each is created with affectsResults
// false.
class FReceiverLevelsDialog : public FReceiverTabDialog {
public:
    FReceiverLevelsDialog(FSegContDialog& owner, FPolylineObject* object)
        : FReceiverTabDialog(owner, object, 23450) {
        existing = Level(210, "Existing Level (dBA):");
        impact =
            Plain(201, "Impact Criteria Level (dBA):", std::make_unique<FInt32RangeValidator>(0, 999999, 10),
                  10, false);
        goal = Level(207, "Noise Reduction Goal (dB):");
        increase = Level(206, "Substantial Increase (dB):");
        Row()->addStretch(1);
    }
    int Transfer(void* buffer, int direction) override {
        int moved = 0;
        if (FReceiver* r = Receiver()) {
            moved += EditTransfer(*existing->Edit(), existing->Validator(), &r->existingLevel, direction);
            // The level is edited as a whole number; a stored fraction stays unless the level is typed.
            int32 level = int32(r->impactCriterion);
            // The cast cuts the fraction, so a stored 66.5 is shown as 66. If the user types
            // nothing, TRANSFER_GET skips this block and 66.5 stays; typing 67 stores 67.0.
            if (direction == TRANSFER_SET || impact->Edit()->isModified()) {
                moved += EditTransfer(*impact->Edit(), impact->Validator(), &level, direction);
                if (direction == TRANSFER_GET)
                    r->impactCriterion = float(level);
            }
            moved += EditTransfer(*goal->Edit(), goal->Validator(), &r->noiseReductionGoal, direction);
            moved +=
                EditTransfer(*increase->Edit(), increase->Validator(), &r->substantialIncrease, direction);
            // The test on the impact level relies on this reset: at the next TRANSFER_GET the flag
            // must stand for typing done since the last transfer.
            for (TValidatedEdit* e : {existing, impact, goal, increase})
                e->Edit()->setModified(false);
        }
        return moved + FReceiverTabDialog::Transfer(buffer, direction);
    }

private:
    TValidatedEdit* Level(int id, const char* label) {
        return Plain(id, label, std::make_unique<FFloat32RangeValidator>(0.0f, 999999.0f, 11), 11, false);
    }
    TValidatedEdit* existing;
    TValidatedEdit* impact;
    TValidatedEdit* goal;
    TValidatedEdit* increase;
};

// Edits the factor given to newly selected segments and offers three ways to work with the list:
// draw its segments, add a selection from the plan view, or edit the entries in a dialog.
class FReceiverFactorsDialog : public FReceiverTabDialog {
public:
    FReceiverFactorsDialog(FSegContDialog& owner, FPolylineObject* object)
        : FReceiverTabDialog(owner, object, 23200, "Seq. No.:") {
        // The range of 0 to 300 with one decimal is the one FormatSheet sets for the factor
        // column, so both places accept the same values. A change here does affect the results.
        factor = Plain(201, "Assigned Adj. Factor (dB):",
                       std::make_unique<FFloat32RangeValidator>(0.0f, 300.0f, 11, "%.1f"), 11, true);
        show = AddButton(50, "Show");
        Row()->addWidget(show);
        Row()->addWidget(AddButton(49, "Select"));
        Row()->addWidget(AddButton(22, "Edit"));
        Row()->addWidget(AddStatic(202, "Press <Show> to graphically display these roadway segments.  Press "
                                        "<Select> to assign adjustment factor to selected roadway segments.  "
                                        "Press <Edit> to edit adjustment list textually."));
        Row()->addStretch(1);
    }
    int Transfer(void* buffer, int direction) override {
        int moved = 0;
        if (FReceiver* r = Receiver()) {
            // The factor is read and set through methods of the receiver, so the edit works on a
            // local copy.
            float value = float(r->GetAdjustmentFactor());
            moved += EditTransfer(*factor->Edit(), factor->Validator(), &value, direction);
            // The setter runs only for text the validator accepts; otherwise the receiver keeps
            // its present factor.
            if (direction == TRANSFER_GET &&
                factor->Validator().IsValid(factor->Edit()->text().toStdString()))
                r->SetAdjustmentFactor(value);
            factor->Edit()->setModified(false);
        }
        // Runs on every transfer, because another receiver may have an empty list where the last
        // one had entries.
        UpdateShow();
        return moved + FReceiverTabDialog::Transfer(buffer, direction);
    }
    // The ids are those given to the three buttons in the constructor; other commands go on to the
    // base page.
    void EvCommand(int id) override {
        switch (id) {
        case 50:
            Show();
            return;
        case 49:
            Select();
            return;
        case 22:
            Edit();
            return;
        default:
            FReceiverTabDialog::EvCommand(id);
        }
    }

private:
    void UpdateShow() {
        FReceiver* r = Receiver();
        show->setEnabled(r && r->adjustments.Count() > 0);
    }
    // The factor typed in the page, through its validator.
    float TypedFactor() {
        // The start value of 0 is what the caller gets if the transfer writes nothing.
        float value = 0.0f;
        EditTransfer(*factor->Edit(), factor->Validator(), &value, TRANSFER_GET);
        return value;
    }
    // Builds one screen entity for each usable list entry and one for the receiver's first point,
    // then hands them to the views for display.
    void Show() {
        FReceiver* r = Receiver();
        if (!r)
            return;
        std::list<FScreenEntity*> entities;
        for (int32 i = 0; i < r->adjustments.Count(); ++i) {
            FRoadAdjustment* entry = nullptr;
            // A read error ends the loop but not the display: the entities gathered so far are
            // still shown.
            if (int16 code = r->adjustments.Get(entry, i, PtFromStart)) {
                ReportDBError(HandleOf(this), code, kSource, __LINE__);
                break;
            }
            // An entry needs both its roadway and its point to be drawn; one with a missing link
            // is passed over.
            if (entry->object.HasTarget() && entry->point.HasTarget())
                entities.push_back(
                    new FRoadwayScreenEntity(entry->point, FPointOnDemand(), entry->Object(), 0));
            r->adjustments.PutBack(entry);
        }
        if (r->points.Count() > 0) {
            FPointOnDemand point;
            if (int16 code = r->points.GetReference(point, 0, PtFromStart))
                ReportDBError(HandleOf(this), code, kSource, __LINE__);
            else
                entities.push_back(new FReceiverScreenEntity(r, point));
            r->points.PutBackReference(point);
        }
        FSelectionListRecord record;
        record.entities = &entities;
        record.repaint = 1;
        FReceiverDialog& dialog = DialogOf(Owner());
        // The record holds the address of a local list, and the entities are deleted right after
        // this call. A view that needs them longer must take what it needs during the
        // notification.
        dialog.GetDocument().NotifyViews(vnSelectSegments, reinterpret_cast<std::intptr_t>(&record), &dialog);
        for (FScreenEntity* e : entities)
            delete e;
    }
    void Select() {
        FReceiver* r = Receiver();
        if (!r)
            return;
        // The typed factor goes to the receiver before the request is sent, because
        // AddSelectionToAdjustmentList reads it from there when the reply arrives.
        r->SetAdjustmentFactor(TypedFactor());
        FReceiverDialog& dialog = DialogOf(Owner());
        FSelectionRequestRecord request;
        // The views answer with this code, which HandleNotification routes to
        // AddSelectionToAdjustmentList.
        request.replyCode = vnReceiverSelection;
        request.requester = &dialog;
        dialog.GetDocument().NotifyViews(vnSelectionRequest, reinterpret_cast<std::intptr_t>(&request),
                                         &dialog);
        UpdateShow();
    }
    void Edit() {
        FReceiver* r = Receiver();
        if (!r)
            return;
        const float value = TypedFactor();
        FReceiverDialog& dialog = DialogOf(Owner());
        // The list dialog works inside this dialog's edit, so that Revert takes its changes back too.
        const bool wasDirty = dialog.IsDirty();
        dialog.SetDirty(true, true);
        // SetDirty may fail to start the edit, so the state is read again; without an edit the
        // list dialog is not opened.
        if (!dialog.IsDirty())
            return;
        // The list dialog gets the receiver's own list by reference, so its changes act on the
        // receiver directly.
        FRoadwayAdjustmentSegmentDialog list(this, *dialog.GetVEPDocument(), r->adjustments, value,
                                             "Adjustment List");
        // A cancel reverts only an edit that was begun here. If the user had already typed a new
        // height, for instance, wasDirty is true and that edit stays open.
        if (list.Execute() != IDOK) {
            if (!wasDirty)
                dialog.Revert();
            return;
        }
        UpdateShow();
        dialog.ReloadSheet();
    }

    TValidatedEdit* factor;
    QPushButton* show;
};

// Builds on the common notes page rather than on FReceiverTabDialog, and therefore carries a
// sequence field of its own.
class FReceiverNotesDialog : public FObjectNotesPage {
public:
    FReceiverNotesDialog(FSegContDialog& owner, FPolylineObject* object)
        : FObjectNotesPage(owner, object, 23400, IDC_NAME, 50, 220), sequence(*this, Row(), "Sequence No.:") {
    }
    int Transfer(void* buffer, int direction) override {
        return sequence.Transfer(Object(), direction) + FObjectNotesPage::Transfer(buffer, direction);
    }

protected:
    // Points the common notes page at the receiver's own notes string; null means there is no
    // receiver to edit.
    PtString* NotesField() override {
        auto* r = dynamic_cast<FReceiver*>(Object());
        return r ? &r->notes : nullptr;
    }

private:
    FSequenceField sequence;
};

// A null object gives an empty name.
std::string NameOf(const FPolylineObject* object) {
    PtString name;
    if (object)
        object->GetName(&name);
    return name.str();
}
} // namespace

FReceiverDialog::FReceiverDialog(FVEPDocument& document)
    : FSegContDialog(document, nullptr, IDD_RECEIVER_INPUT, 4,
                     {"Roadway Name", "Road Segment Name", "Segment No.", "Adj. Factor (dB)"},
                     {4, 20, 20, 10, 14}) {
    // The order must match the page indexes in CreateTabPage, where 1 is the levels page, 3 the
    // notes and the default case the general page.
    const char* captions[] = {"General", "Levels / Criteria", "Adj. Factors", "Notes"};
    for (int i = 0; i < 4; ++i)
        TabControl()->SetCaption(i, captions[i]);
    Sheet()->onBlockSelected = [this](int c1, int r1, int c2, int r2) {
        AdjustmentRowSelected(c1, r1, c2, r2);
    };
    // Rows of the adjustment list come from the plan view and the list dialog only.
    for (int id : {CM_DELETE_ROW, CM_INSERT_ROW, CM_APPEND_ROW})
        SetEnabler(id, [](TCommandEnabler& ce) { ce.Enable(false); });
}

// A pending point that never joined a receiver is still held by the dialog and is released here.
FReceiverDialog::~FReceiverDialog() {
    DropPendingPoint();
}

FReceiver* FReceiverDialog::CurrentReceiver() const {
    return dynamic_cast<FReceiver*>(current);
}

std::unique_ptr<PtSetBase> FReceiverDialog::CreateNameSet() {
    PtBase* db = GetVEPDocument()->GetDatabase();
    if (!db)
        return nullptr;
    return std::make_unique<FReceiverAllSet>(db);
}

// The former object is released first, so without preferences the function ends with no new
// receiver made. The preferences are released as soon as the new receiver has been taken from
// them.
void FReceiverDialog::CreateNewObject() {
    ReleaseCurrentObject();
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* preferences = doc->GetPreferences();
    if (!preferences)
        return;
    current = preferences->NewReceiver(nullptr);
    preferences->Release();
    if (current)
        if (int16 code = current->AssignToDatabase(doc->GetDatabase()))
            ReportDBError(Handle(), code, kSource, __LINE__);
}

// The adjustment sheet belongs to one page only: the others hide all four columns, and the empty
// list brings them back.
FChildTabDialog* FReceiverDialog::CreateTabPage(int index) {
    switch (index) {
    case 1:
        HideColumns({1, 2, 3, 4});
        return new FReceiverLevelsDialog(*this, current);
    case kAdjustmentsTab:
        HideColumns({});
        return new FReceiverFactorsDialog(*this, current);
    case 3:
        HideColumns({1, 2, 3, 4});
        return new FReceiverNotesDialog(*this, current);
    default:
        HideColumns({1, 2, 3, 4});
        return new FReceiverGeometricsDialog(*this, current);
    }
}

void FReceiverDialog::SetupWindow() {
    FSegContDialog::SetupWindow();
    FormatSheet();
}

// The first three columns identify the segment and are locked and grey; only the factor in column
// 4 can be typed. A sheet without rows is left alone.
void FReceiverDialog::FormatSheet() {
    TSpreadSheet* sheet = Sheet();
    if (sheet->GetMaxRows() < 1)
        return;
    sheet->SetLock(1, 1, 3, -1, true);
    sheet->SetBackColor(1, 1, 3, -1, RGB(192, 192, 192));
    TCellFormat adjustment;
    adjustment.type = TCellType::Float;
    adjustment.decimals = 1;
    adjustment.min = 0;
    adjustment.max = 300;
    sheet->SetCellFormat(4, 1, 4, -1, adjustment);
}

int FReceiverDialog::Transfer(void* buffer, int direction) {
    // Moving to another receiver drops the pending point first; otherwise TakePoint would hand the
    // former receiver's coordinates to the new one.
    if (direction == TRANSFER_SET && pendingFor != current)
        DropPendingPoint();
    const int moved = FSegContDialog::Transfer(buffer, direction);
    // The cell formats are set again after each fill, since the new receiver may have a different
    // number of rows.
    if (direction == TRANSFER_SET)
        FormatSheet();
    // The point made for a receiver without one joins it with the edit, and is stored with it at Apply.
    if (direction == TRANSFER_GET && pendingPoint && IsDirty() && current) {
        // The base transfer has to come first, so that typed coordinates are in the point before
        // it is appended. Once it has joined the set, Count() is above 0 and TakePoint reads it
        // from there.
        if (int16 code = current->GetPointSet()->Append(pendingPoint))
            ReportDBError(Handle(), code, kSource, __LINE__);
        DropPendingPoint();
    }
    return moved;
}

void FReceiverDialog::ReloadSheet() {
    TransferSheet(TRANSFER_SET);
    FormatSheet();
}

std::string FReceiverDialog::GetPrintTitle() {
    return "Reciever Group: " + GetObjectName() + "   Type: ";
}

// Lends the receiver's first point, or the pending one if the set is empty. Null means no receiver
// or a failed read, which has been reported already. Each point obtained here must be returned
// through PutBackPoint.
FPoint* FReceiverDialog::TakePoint() {
    FReceiver* r = CurrentReceiver();
    if (!r)
        return nullptr;
    if (r->points.Count() > 0) {
        FPoint* point = nullptr;
        if (int16 code = r->points.Get(point, 0, PtFromStart)) {
            ReportDBError(Handle(), code, kSource, __LINE__);
            return nullptr;
        }
        return point;
    }
    // The pending point is made once and kept, so that filling the page and reading it back work
    // on the same object. pendingFor records the receiver it was made for.
    if (!pendingPoint) {
        pendingPoint = new FPoint();
        pendingFor = current;
    }
    return pendingPoint;
}

// The pending point is not a member of the set, so it is not put back there; the dialog keeps it
// until DropPendingPoint.
void FReceiverDialog::PutBackPoint(FPoint* point) {
    if (point && point != pendingPoint)
        if (FReceiver* r = CurrentReceiver())
            r->points.PutBack(point);
}

void FReceiverDialog::DropPendingPoint() {
    if (pendingPoint)
        pendingPoint->Release();
    pendingPoint = nullptr;
    pendingFor = nullptr;
}

// The sheet shows one row per entry of this set; null stands for no receiver.
PtSetBase* FReceiverDialog::GetRowSet() {
    FReceiver* r = CurrentReceiver();
    return r ? &r->adjustments : nullptr;
}

// Gives the four columns separated by tabs and closed by a carriage return, for example a roadway
// name, a point name, 3 and 4.500000. An entry that has lost its roadway or point gives an empty
// text.
std::string FReceiverDialog::GetRecordText(PtObject* member, int) {
    auto* entry = dynamic_cast<FRoadAdjustment*>(member);
    if (!entry || !entry->Object() || !entry->Point())
        return std::string();
    PtString point;
    entry->Point()->GetPointName(&point);
    char text[300];
    // Each name is cut at 100 characters, which leaves about a third of the buffer for the tabs,
    // the number and the factor.
    std::snprintf(text, sizeof text, "%.100s\t%.100s\t%d\t%f\r", NameOf(entry->Object()).c_str(),
                  point.c_str(), entry->Point()->pointNumber, entry->GetAdjustment());
    return text;
}

// Takes back only the factor, as the other columns are locked. With "A, tab, B, tab, 3, tab, 4.5"
// the loop stops behind the third tab and 4.5 is parsed. Too few tabs or another kind of member
// returns true and changes nothing; false means that Ungroup refused the number.
bool FReceiverDialog::ParseRecordText(const std::string& text, PtObject* member) {
    auto* entry = dynamic_cast<FRoadAdjustment*>(member);
    std::size_t at = 0;
    for (int tab = 0; tab < 3; ++tab) {
        at = text.find('\t', at);
        if (at == std::string::npos || !entry)
            return true;
        ++at;
    }
    std::string value = text.substr(at);
    value = value.substr(0, value.find_first_of("\t\r"));
    if (!Ungroup(value))
        return false;
    entry->SetAdjustment(std::strtod(value.c_str(), nullptr));
    return true;
}

bool FReceiverDialog::HandleNotification(int code, std::intptr_t item) {
    if (code == vnReceiverSelection)
        return AddSelectionToAdjustmentList(reinterpret_cast<FSelectionListRecord*>(item));
    return FSegContDialog::HandleNotification(code, item);
}

// Returns false when the selection is not for this state of the dialog: no record or list, no
// receiver, or another tab in front. True means it was handled, even if the edit could not be
// started.
bool FReceiverDialog::AddSelectionToAdjustmentList(FSelectionListRecord* record) {
    FReceiver* r = CurrentReceiver();
    if (!record || !record->entities || !r || TabControl()->GetCurrentTab() != kAdjustmentsTab)
        return false;
    FWaitCursorScope wait;
    // The edit must be open before the list changes, so that Revert can undo the additions.
    SetDirty(true, true);
    if (!IsDirty())
        return true;
    AddSegmentsToAdjustmentList(Handle(), r->adjustments, r->GetAdjustmentFactor(), *record->entities,
                                *GetVEPDocument());
    ReloadSheet();
    return true;
}

// On the adjustments tab a roadway segment picked elsewhere is looked up in the list and its row
// highlighted. Selections of receivers go to the base class, and other kinds are ignored.
bool FReceiverDialog::VnObjectSelected(ViewNotificationStruct* record) {
    if (!record)
        return true;
    if (currentIndex == kAdjustmentsTab && record->viewType == kViewRoadway && record->object.HasTarget() &&
        record->second.HasTarget()) {
        FReceiver* r = CurrentReceiver();
        if (!r)
            return true;
        for (int32 i = 0; i < r->adjustments.Count(); ++i) {
            FRoadAdjustment* entry = nullptr;
            if (int16 code = r->adjustments.Get(entry, i, PtFromStart)) {
                ReportDBError(Handle(), code, kSource, __LINE__);
                return true;
            }
            // An entry matches only if both roadway and point are the same, since one roadway may
            // be listed with several segments. The comparison is done while the entry is still
            // borrowed.
            const bool found =
                entry->object.SameTarget(record->object) && entry->point.SameTarget(record->second);
            r->adjustments.PutBack(entry);
            if (found) {
                Sheet()->SetActiveCell(1, int(i) + 1);
                // Selecting a whole row would otherwise call AdjustmentRowSelected and send the
                // selection back to the views. With the signals blocked the sheet is not told to
                // repaint either, hence the explicit update.
                const QSignalBlocker quiet(Sheet()->selectionModel());
                Sheet()->SelectBlock(1, int(i) + 1, -1, int(i) + 1);
                Sheet()->viewport()->update();
                return true;
            }
        }
        return true;
    }
    if (record->viewType != kViewReceiver)
        return true;
    return FSegContDialog::VnObjectSelected(record);
}

bool FReceiverDialog::VnObjectDeleted(ViewNotificationStruct* record) {
    if (!record || record->viewType != kViewRoadway)
        return FSegContDialog::VnObjectDeleted(record);
    FReceiver* r = CurrentReceiver();
    if (!r || r->adjustments.Count() == 0)
        return true;
    // A receiver that is not stored yet keeps the shortened list in memory only; storing it here
    // would save it before the user applies it.
    if (RemoveSegmentEntries(Handle(), r->adjustments, record->object) && r->IsStored())
        if (int16 code = r->Store(3)) {
            ReportDBError(Handle(), code, kSource, __LINE__);
            return true;
        }
    // The run's lists lost the roadway with it: the sheet shows what is left.
    ReloadSheet();
    return true;
}

// After a roadway change, entries whose segment no longer exists are removed, and the sheet is
// refreshed if the roadway is listed or something was removed.
bool FReceiverDialog::VnObjectChanged(ViewNotificationStruct* record) {
    if (!record || record->viewType != kViewRoadway)
        return FSegContDialog::VnObjectChanged(record);
    FReceiver* r = CurrentReceiver();
    if (!r || r->adjustments.Count() == 0)
        return true;
    bool noted = false, removed = false;
    int32 position = 0;
    // The position advances only past entries that stay. If entry 1 of 0, 1 and 2 is removed, the
    // former entry 2 moves to position 1 and is read next, while Count() falls to 2.
    while (position < r->adjustments.Count()) {
        FRoadAdjustment* entry = nullptr;
        if (int16 code = r->adjustments.Get(entry, position, PtFromStart)) {
            ReportDBError(Handle(), code, kSource, __LINE__);
            break;
        }
        if (entry->Object() && entry->Point()) {
            // A listed roadway is noted even when nothing is removed, because its name or point
            // data in the sheet may have changed.
            noted = noted || entry->object.SameTarget(record->object);
            r->adjustments.PutBack(entry);
            ++position;
            continue;
        }
        // The segment is gone from its roadway.
        r->adjustments.Remove();
        // The entry has left the list, so it is deleted and forgotten instead of being put back.
        // Forget returns the references that remain, and a count above zero is reported as a
        // warning.
        if (int16 code = entry->Delete(1))
            ReportDBError(Handle(), code, kSource, __LINE__);
        if (const int left = entry->Forget())
            ReportDBWarning(Handle(), IDS_LINK_COUNT_NOT_ZERO, left, kSource, __LINE__);
        removed = true;
    }
    if (!noted && !removed)
        return true;
    // Only a removal alters the receiver's own data; a mere change of the roadway needs a new
    // sheet but no store.
    if (removed && r->IsStored())
        if (int16 code = r->Store(3)) {
            ReportDBError(Handle(), code, kSource, __LINE__);
            return true;
        }
    ReloadSheet();
    return true;
}

// Answers only the selection of one whole row, recognised by column 0 at the start or -1 at the
// end, and tells the views which segment it is. Sheet rows count from 1 and entries from 0, so row
// 1 reads entry 0.
void FReceiverDialog::AdjustmentRowSelected(int col1, int row1, int col2, int row2) {
    FReceiver* r = CurrentReceiver();
    if (row1 != row2 || !(col1 == 0 || col2 == -1) || !r || row1 < 1 || r->adjustments.Count() < row1)
        return;
    FRoadAdjustment* entry = nullptr;
    if (int16 code = r->adjustments.Get(entry, row1 - 1, PtFromStart)) {
        ReportDBError(Handle(), code, kSource, __LINE__);
        return;
    }
    // The notification uses the roadway and point of the borrowed entry, so it is sent before the
    // entry is put back.
    if (entry->Object() && entry->Point())
        NotifyObject(entry->Object(), entry->Point(), vnObjectSelected, 1, false);
    r->adjustments.PutBack(entry);
}
