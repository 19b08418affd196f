// The plan view's analysis commands: barrier designs and parallel-barrier designs made, opened and
// deleted, skew sections and roadway profiles opened, the plan sheet and a DXF background registered, and
// the Contours menu handed to the contour computation and its tracker.
#include "CALCSND/CALCSND.h"
#include "CALCSND/contour/FContourTracker.h"
#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/cadwindow/FQZData.h"
#include "UI/dialogs/FDesignPickers.h"
#include "UI/shell/ApplicationWaitCursor.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/FVEPStatusBar.h"
#include "UI/shell/FViewTemplates.h"
#include "UI/views/FArcView.h"
#include "UI/views/FBarrierElevationView.h"
#include "UI/views/FPlanAnalysisViews.h"
#include "UI/views/FPlanView.h"
#include "UI/views/FRegisterDialogs.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/base/PrivateProfile.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/Help.h"

#include <algorithm>
#include <vector>

// The plan view's analysis commands work either on selectionList or on two clicked points.
// AddAnalysisCommands ties the menu ids to their handlers and hands the contour commands to an
// adapter of the view and to a tracker. A new barrier design is built at once from the selection,
// while skew sections and parallel designs only set inputState; SectionLineClick then takes the
// two clicks and calls the builder. Results go to newly created views, some of them through the
// hooks in the one static object returned here, which is made on the first call and shared by all
// callers.
FPlanAnalysisViews& PlanAnalysisViews() {
    static FPlanAnalysisViews views;
    return views;
}

// The plan view as the contour commands see it.
class FPlanContourView final : public IContourPlanView {
public:
    // Holds a plain reference to the view. The view owns this adapter through contourView, so the
    // reference stays valid as long as the adapter is reached that way.
    explicit FPlanContourView(FPlanView& view) : view(view) {}
    HWND GetWindow() override { return view.Handle(); }
    FVEPDocument* GetVEPDocument() override { return view.FVEPView::GetVEPDocument(); }
    FContourTracker* GetContourTracker() override { return view.GetContourTracker(); }
    // Answers for the front entity only, and -1 stands for an empty selection, so callers must
    // test for it before using the value as an entity type.
    int16 FirstSelectedEntityType() override {
        return view.selectionList.empty() ? int16(-1) : view.selectionList.front()->GetEntityType();
    }
    PtOnDemandBase* FirstSelectedTarget() override {
        return view.selectionList.empty() ? nullptr : view.selectionList.front()->ObjectRef();
    }
    QZ_DATA_AREA* GetDrawing() override {
        // The contours go into the run's drawing, which every plan view shows.
        FQZData* host = view.parasite ? view.parasite->Host() : nullptr;
        return host ? host->DataArea() : nullptr;
    }
    void ShowContourLayer() override { view.ShowContourLayer(); }
    // Repaints the window without touching shownFilter, unlike ShowContourLayer, which also
    // switches the contours on and the receivers off.
    void RepaintContourLayer() override { view.Invalidate(true); }

private:
    FPlanView& view;
};

namespace {

constexpr int CM_ROADWAY_PROFILE = 59;
constexpr int CM_SKEW_SECTION = 62;
constexpr int CM_RECALCULATE_CONTOURS = 109;
constexpr int CM_LOAD_GRID = 110;
constexpr int CM_DELETE_GRID = 111;
constexpr int CM_SAVE_GRID = 115;
constexpr int CM_REGISTER_DXF_TYPED = 142;
constexpr int CM_REGISTER_PLAN_MATCH = 143;
constexpr int CM_REGISTER_PLAN_EXISTING = 144;
constexpr int CM_REGISTER_PLAN_TYPED = 145;
constexpr int CM_NEW_BARRIER_DESIGN = 226;
constexpr int CM_OPEN_BARRIER_DESIGN = 227;
constexpr int CM_DELETE_BARRIER_DESIGN = 230;
constexpr int CM_LOAD_CONTOUR_SET = 232;
constexpr int CM_DELETE_CONTOUR_SET = 233;
constexpr int CM_SOUND_LEVEL_CONTOUR = 234;
constexpr int CM_NOISE_REDUCTION_CONTOUR = 235;
constexpr int CM_LEVEL_DIFFERENCE_CONTOUR = 236;
constexpr int CM_DELETE_PARALLEL_DESIGN = 257;
constexpr int CM_OPEN_PARALLEL_DESIGN = 260;
constexpr int CM_NEW_PARALLEL_DESIGN = 261;
constexpr int CM_SAVE_CONTOUR_SET = 266;

constexpr unsigned IDS_NEED_RECEIVER_AND_BARRIER = 25001;
constexpr unsigned IDS_NO_OBJECTS_IN_VIEW = 25002;
constexpr unsigned IDS_NOTHING_IN_SECTION = 25004;
constexpr unsigned IDS_ONE_ROADWAY_FOR_PROFILE = 25062;
constexpr unsigned IDS_APPLY_BEFORE_REGISTRATION = 25619;
constexpr unsigned IDS_APPLY_BEFORE_SKEW = 25620;
constexpr unsigned IDS_APPLY_BEFORE_DESIGN = 25621;

// The four states form two consecutive pairs, 3 and 4 for the skew section, 5 and 6 for the
// parallel design. SectionLineClick moves from the first click to the second with ++inputState, so
// each second state must stay one above its first.
constexpr int16 kStateSkewFirst = 3;
constexpr int16 kStateSkewSecond = 4;
constexpr int16 kStateParallelFirst = 5;
constexpr int16 kStateParallelSecond = 6;

std::string Text(unsigned id) {
    FResourceString s(ApplicationModule(), 200);
    return s.Load(id);
}

// Deletes every member of set, each after parts(member) deleted what belongs to it alone; 0 or the first
// database code.
template <class T, class Parts> int16 DeleteMembers(PtLSet<T>& set, Parts parts) {
    // Walks by index while deleting, which reaches each member only as long as Delete leaves the
    // set's count and order alone. The walk stops at the first failure: members already deleted
    // stay deleted and the later ones are not touched.
    for (int32 i = 0; i < set.Count(); ++i) {
        T* member = nullptr;
        if (int16 code = set.Get(member, i, PtFromStart))
            return code;
        int16 code = parts(member);
        if (code == PtOK)
            code = member->Delete();
        // The member goes back to the set before code is tested, so the failure path gives it back
        // as well.
        set.PutBack(member);
        if (code)
            return code;
    }
    return PtOK;
}

// For members that have nothing of their own to delete first, such as points, perturbations and
// lines of sight.
int16 NoParts(PtObject*) {
    return PtOK;
}

// The points of a polyline object are its own.
int16 PointsOf(FPolylineObject* object) {
    return DeleteMembers(*object->GetPointSet(), NoParts);
}

int16 PerturbationsOf(FBarrierWrapper* wrapper) {
    return DeleteMembers(wrapper->perturbations, NoParts);
}

// A wrapper with its perturbation records.
int16 DeleteWrapper(FBarrierWrapper* wrapper) {
    if (int16 code = PerturbationsOf(wrapper))
        return code;
    return wrapper->Delete();
}

// The records that belong to the design alone (its wrappers with their records and its lines of sight),
// then the design. The receivers, roadways and building rows it names are the run's and stay.
int16 DeleteBarrierDesign(FBarrierDesign* design) {
    // The wrappers and lines of sight are reached through the design, so they go before it. When
    // one of these steps fails, the design's own Delete is not called and the first code is
    // returned.
    int16 code = DeleteMembers(design->wrappers, PerturbationsOf);
    if (code == PtOK)
        code = DeleteMembers(design->losLines, NoParts);
    return code ? code : design->Delete(1);
}

// A parallel-barrier design with its section line, receivers, sources and surfaces.
int16 DeleteParallelDesign(EMDesign* design) {
    // The section line's points hang on the design itself; each receiver, source and surface is a
    // polyline with points of its own, deleted just before it. Each step runs only if the one
    // before succeeded, and the design comes last.
    int16 code = PointsOf(design);
    if (code == PtOK)
        code = DeleteMembers(design->receivers, PointsOf);
    if (code == PtOK)
        code = DeleteMembers(design->sources, PointsOf);
    if (code == PtOK)
        code = DeleteMembers(design->surfaces, PointsOf);
    return code ? code : design->Delete(1);
}

// True when a member of set is the target of ref.
template <class T> bool SetHolds(PtLSet<T>& set, const PtOnDemandBase& ref) {
    // Compares references without calling LoadTarget. A reference that cannot be read counts as no
    // match, so false means that no match was found, not that each member was compared. Each
    // reference is put back before the result is used.
    for (int32 i = 0; i < set.Count(); ++i) {
        PtOnDemand<T> member;
        if (set.GetReference(member, i, PtFromStart) != PtOK)
            continue;
        const bool same = member.SameTarget(ref);
        set.PutBackReference(member);
        if (same)
            return true;
    }
    return false;
}

// The design holds barriers only through wrappers, so SetHolds cannot find them; the test has to
// look at the barrier inside each wrapper. A wrapper that cannot be read is passed over.
bool DesignWrapsBarrier(FBarrierDesign& design, const PtOnDemandBase& barrier) {
    for (int32 i = 0; i < design.wrappers.Count(); ++i) {
        FBarrierWrapper* wrapper = nullptr;
        if (design.wrappers.Get(wrapper, i, PtFromStart) != PtOK)
            continue;
        const bool same = wrapper->barrier.SameTarget(barrier);
        design.wrappers.PutBack(wrapper);
        if (same)
            return true;
    }
    return false;
}

// Adds the target of ref to set unless it is there already; 0 or the database code.
template <class T> int16 AddOnce(PtLSet<T>& set, const PtOnDemandBase& ref) {
    // Several selected entities can belong to one object. If three entities of the same roadway
    // are selected, the first is appended and the other two return PtOK here without loading
    // anything.
    if (SetHolds(set, ref))
        return PtOK;
    PtOnDemand<T> target;
    // Copies only the untyped base part of the reference, so nothing here checks that the target
    // really is a T. The caller must have chosen T by the entity type, as the switch in
    // CmNewBarrierDesign does.
    static_cast<PtOnDemandBase&>(target) = ref;
    T* loaded = nullptr;
    if (int16 code = target.LoadTarget(loaded))
        return code;
    return set.Append(loaded);
}

} // namespace

// ---- set-up

void FPlanView::AddAnalysisCommands() {
    // The adapter comes first because the tracker is given its pointer. The members are declared
    // in the same order, so the tracker is destroyed before the adapter it points to.
    contourView = std::make_unique<FPlanContourView>(*this);
    contourTracker = std::make_unique<FContourTracker>(contourView.get());
    // These commands stay enabled whatever is selected; the handlers test the selection and the
    // document themselves and show a message or return.
    const auto always = [](TCommandEnabler& ce) { ce.Enable(true); };
    const struct {
        int id;
        void (FPlanView::*handler)();
    } commands[] = {
        {CM_ROADWAY_PROFILE, &FPlanView::CmRoadwayProfile},
        {CM_SKEW_SECTION, &FPlanView::CmSkewSection},
        {CM_REGISTER_PLAN_MATCH, &FPlanView::CmRegisterPlanMatch},
        {CM_REGISTER_PLAN_EXISTING, &FPlanView::CmRegisterPlanExisting},
        {CM_REGISTER_PLAN_TYPED, &FPlanView::CmRegisterPlanTyped},
        {CM_NEW_BARRIER_DESIGN, &FPlanView::CmNewBarrierDesign},
        {CM_OPEN_BARRIER_DESIGN, &FPlanView::CmOpenBarrierDesign},
        {CM_DELETE_BARRIER_DESIGN, &FPlanView::CmDeleteBarrierDesign},
        {CM_NEW_PARALLEL_DESIGN, &FPlanView::CmNewParallelDesign},
        {CM_OPEN_PARALLEL_DESIGN, &FPlanView::CmOpenParallelDesign},
        {CM_DELETE_PARALLEL_DESIGN, &FPlanView::CmDeleteParallelDesign},
    };
    for (const auto& c : commands) {
        // The handler is copied into the lambda, since the commands table is local and is gone
        // when this method returns.
        SetCommand(c.id, [this, handler = c.handler] { (this->*handler)(); });
        SetEnabler(c.id, always);
    }
    SetCommand(CM_REGISTER_DXF_TYPED, [this] { CmRegisterDxfTyped(); });
    // Registering a DXF needs something imported, either as background or as objects;
    // RegisterWithPickedPoints later tests the same two flags to decide what to transform.
    SetEnabler(CM_REGISTER_DXF_TYPED,
               [this](TCommandEnabler& ce) { ce.Enable(dxfImported != 0 || dxfImportedAsObjects != 0); });

    // The contour calculations wait while any calculation runs.
    const auto idle = [](TCommandEnabler& ce) { ce.Enable(!SoundCalculationBusy()); };
    for (auto [id, type] :
         {std::pair{CM_SOUND_LEVEL_CONTOUR, int16(0)}, std::pair{CM_NOISE_REDUCTION_CONTOUR, int16(1)},
          std::pair{CM_LEVEL_DIFFERENCE_CONTOUR, int16(2)}}) {
        // The type = type capture makes a real copy: a structured binding cannot be captured by
        // plain name before C++20.
        SetCommand(id, [this, type = type] { CalculateContours(*contourView, type); });
        SetEnabler(id, idle);
    }
    SetCommand(CM_RECALCULATE_CONTOURS, [this] { RecalculateContoursFromGrid(*contourView); });
    // This enabler also writes the menu text. If the tracker gives the grid file name as site.grd,
    // the item reads "Recalculate Contours from site.grd..."; with no grid file it is the plain
    // text and disabled.
    SetEnabler(CM_RECALCULATE_CONTOURS, [this](TCommandEnabler& ce) {
        FContourTracker* tracker = contourTracker.get();
        if (tracker && tracker->HasNoGridFile()) {
            ce.SetText("Recalculate Contours...");
            ce.Enable(false);
            return;
        }
        std::string text = "Recalculate Contours from ";
        if (tracker)
            text += tracker->GetGridFileName();
        ce.SetText(text + "...");
        ce.Enable(true);
    });

    // The file commands go to the tracker; without one they say so.
    const struct {
        int id;
        void (FContourTracker::*command)();
        const char* internalError;
    } files[] = {
        {CM_LOAD_GRID, &FContourTracker::AttachGridFile, "Can't attach grid file.\nInternal Error"},
        {CM_SAVE_GRID, &FContourTracker::SaveGridFile, "Can't save grid file.\nInternal Error"},
        {CM_DELETE_GRID, &FContourTracker::DeleteGridFile, "Can't delete grid.\nInternal Error"},
        {CM_LOAD_CONTOUR_SET, &FContourTracker::LoadContourSet, "Can't load contour set.\nInternal Error"},
        {CM_SAVE_CONTOUR_SET, &FContourTracker::SaveContourSet, "Can't save contour set.\nInternal Error"},
        {CM_DELETE_CONTOUR_SET, &FContourTracker::DeleteContourSet, "Can't delete set.\nInternal Error"},
    };
    for (const auto& f : files) {
        SetCommand(f.id, [this, command = f.command, text = f.internalError] {
            if (FContourTracker* tracker = contourTracker.get())
                (tracker->*command)();
            else
                MessageBox(Handle(), text, "Application Error", MB_OK);
        });
        SetEnabler(f.id, always);
    }
    // These two enablers must follow the loop, which has just given the same ids the always
    // enabler. With no tracker they still enable the item, so that choosing it shows the internal
    // error message.
    SetEnabler(CM_SAVE_GRID, [this](TCommandEnabler& ce) {
        ce.Enable(!contourTracker || contourTracker->IsGridUnsaved() != 0);
    });
    SetEnabler(CM_SAVE_CONTOUR_SET, [this](TCommandEnabler& ce) {
        ce.Enable(!contourTracker || contourTracker->HasContourSet() != 0);
    });
}

void FPlanView::ShowContourLayer() {
    // Saved only while nothing is saved yet. With receiver flags 1, 1, 0 the first call stores
    // them and sets all three to 0; a second call would otherwise store 0, 0, 0 and the earlier
    // display could not come back.
    if (!receiversBeforeContours)
        receiversBeforeContours = {shownFilter.ShowReceivers(), shownFilter.ShowReceiverText(),
                                   shownFilter.ShowReceiverNumbers()};
    shownFilter.SetShowContours(1);
    shownFilter.SetShowReceivers(0);
    shownFilter.SetShowReceiverText(0);
    shownFilter.SetShowReceiverNumbers(0);
    ShowFilterIndicators();
    // The layer table is updated from shownFilter, so this comes after the flags are set. It is
    // skipped without drawing data or graphics, but the window is repainted in either case.
    if (FQZData* data = GetDrawingData(); data && HasGraphics())
        data->UpdateLayerTable(shownFilter, this, QZ_MODIFY);
    Invalidate(true);
}

// ---- registration

void FPlanView::CmRegisterPlanTyped() {
    FVEPDocument* doc = GetVEPDocument();
    // An unapplied edit in an input dialog stops the registration here, before its own dialog
    // opens. The other three registration commands begin with the same test.
    if (!doc || doc->FindUnappliedEdit(true, IDS_APPLY_BEFORE_REGISTRATION, nullptr))
        return;
    FRegisterPlanTypedDialog dialog(this, *doc);
    if (dialog.Execute() == IDOK)
        ApplyStoredRegistration();
}

void FPlanView::CmRegisterPlanMatch() {
    FVEPDocument* doc = GetVEPDocument();
    if (!doc || doc->FindUnappliedEdit(true, IDS_APPLY_BEFORE_REGISTRATION, nullptr))
        return;
    FRegisterPlanMatchDialog dialog(this, *doc);
    if (dialog.Execute() == IDOK)
        ApplyStoredRegistration();
}

void FPlanView::CmRegisterPlanExisting() {
    FVEPDocument* doc = GetVEPDocument();
    if (!doc || doc->FindUnappliedEdit(true, IDS_APPLY_BEFORE_REGISTRATION, nullptr))
        return;
    // This only starts the picking of points. RegisterWithPickedPoints carries on from there and
    // chooses its dialog by pickMode: 2 for this command, 3 for CmRegisterDxfTyped.
    BeginReferencePick(2, 184);
}

void FPlanView::CmRegisterDxfTyped() {
    FVEPDocument* doc = GetVEPDocument();
    if (!doc || doc->FindUnappliedEdit(true, IDS_APPLY_BEFORE_REGISTRATION, nullptr))
        return;
    BeginReferencePick(3, 183);
}

// Returns the dialog's answer to the caller, and IDCANCEL when there is no document or pickMode is
// neither 2 nor 3. In mode 2 nothing is transformed here; in mode 3 both transforms can run, since
// the two import flags are tested separately.
int FPlanView::RegisterWithPickedPoints(const FPoint points[3]) {
    FVEPDocument* doc = GetVEPDocument();
    if (!doc)
        return IDCANCEL;
    if (pickMode == 2) {
        FRegisterPlanExistingDialog dialog(this, *doc, points, false);
        return dialog.Execute();
    }
    if (pickMode == 3) {
        FRegisterDXFTypedDialog dialog(this, *doc, points);
        const int answer = dialog.Execute();
        // The imported DXF objects and background follow the new registration.
        if (answer == IDOK) {
            if (dxfImportedAsObjects)
                TransformDxfObjects();
            if (dxfImported)
                TransformDxfBackground(dynamic_cast<FQZData*>(doc->GetDrawingData()));
        }
        return answer;
    }
    return IDCANCEL;
}

// ---- Barrier Analysis

void FPlanView::CmNewBarrierDesign() {
    // Builds the design in one pass over the selection and then ends in one of three ways: a
    // complete design opens in an elevation view, a database failure is reported, or a selection
    // lacking a receiver or barrier is refused. In each case the holds on the wrappers and the
    // design are given up before returning.
    if (!CheckAppliedEdits(IDS_APPLY_BEFORE_DESIGN))
        return;
    FVEPDocument* doc = GetVEPDocument();
    if (!doc)
        return;
    ApplicationWaitCursor wait;
    PtBase* db = doc->GetDatabase();
    const bool bermsFirst = GetPrivateProfileInt("Diagnostics", "bermOrder", 0, "qar.ini") != 0;
    auto* design = new FBarrierDesign;
    // Holds the wrappers this command created, so that each can be released at the end and, if the
    // design is refused, deleted first.
    std::vector<FBarrierWrapper*> made;
    int16 code = PtOK;
    // Remembers the source line of the step in progress, because a failure inside the switch is
    // reported only after the loop.
    int line = 0;
    for (FScreenEntity* e : selectionList) {
        const PtOnDemandBase* ref = e->ObjectRef();
        if (!ref)
            continue;
        switch (e->GetEntityType()) {
        case kEntityReceiver: {
            PtOnDemand<FReceiver> receiver;
            static_cast<PtOnDemandBase&>(receiver) = *ref;
            FReceiver* loaded = nullptr;
            if ((code = receiver.LoadTarget(loaded)) == PtOK)
                code = design->receivers.Append(loaded);
            line = __LINE__;
            break;
        }
        case kEntityBarrier: {
            // A barrier selected through several entities gets one wrapper. This break leaves code
            // at PtOK, so the loop goes on with the next entity.
            if (DesignWrapsBarrier(*design, *ref))
                break;
            PtOnDemand<FBarrier> barrier;
            static_cast<PtOnDemandBase&>(barrier) = *ref;
            FBarrier* loaded = nullptr;
            line = __LINE__;
            if ((code = barrier.LoadTarget(loaded)) != PtOK)
                break;
            auto* wrapper = new FBarrierWrapper(loaded);
            line = __LINE__;
            if ((code = wrapper->AssignToDatabase(db)) == PtOK)
                code = wrapper->Store();
            if (code != PtOK) {
                // This wrapper is not yet in made, so the releases at the end would miss it.
                wrapper->Release();
                break;
            }
            // Entered in made before it goes into the design, so it is still released if the
            // insertion fails.
            made.push_back(wrapper);
            // Walls go to the front and berms to the end, or the other way round under bermOrder.
            const bool wall = loaded->barrierType == 0;
            line = __LINE__;
            // A wall selected without bermOrder gives true and goes to the front. Wall A, berm B,
            // wall C end up as C, A, B, as each wall goes before the earlier ones; under bermOrder
            // the same selection gives B, A, C.
            if (wall != bermsFirst) {
                design->wrappers.Seek(0, PtFromStart);
                code = design->wrappers.Insert(wrapper);
            } else {
                code = design->wrappers.Append(wrapper);
            }
            break;
        }
        case kEntityBuilding:
            line = __LINE__;
            code = AddOnce(design->buildings, *ref);
            break;
        case kEntityRoadway:
            line = __LINE__;
            code = AddOnce(design->roadways, *ref);
            break;
        default:
            break;
        }
        // A break inside the switch leaves only the switch, so this test is what ends the loop
        // after a failure.
        if (code != PtOK)
            break;
    }
    if (code == PtOK)
        if (FPreferences* preferences = doc->GetPreferences()) {
            design->losSubsourceHeight = preferences->subsourceHeight.value;
            preferences->Release();
        }
    // One wrapper and one receiver are the least a design needs; roadways and buildings may be
    // absent.
    const bool complete = code == PtOK && design->wrappers.Count() > 0 && design->receivers.Count() > 0;
    if (complete) {
        if ((code = design->AssignToDatabase(db)) != PtOK) {
            ReportDBError(Handle(), code, kPlanViewSource, __LINE__);
        } else {
            design->name = "unsaved";
            if (auto* view = dynamic_cast<FBarrierElevationView*>(CreateBarrierElevationView(*doc)))
                view->SetDesign(design);
        }
        for (FBarrierWrapper* wrapper : made)
            wrapper->Release();
        // Comes after SetDesign, so the design is still held by this command while the view takes
        // it over.
        design->Forget();
        return;
    }
    if (code != PtOK) {
        // The command ends where the database failed; what it stored stays stored.
        ReportDBError(Handle(), code, kPlanViewSource, line);
    } else {
        MessageBox(Handle(), Text(IDS_NEED_RECEIVER_AND_BARRIER).c_str(), "Barrier Design Error",
                   MB_OK | MB_ICONEXCLAMATION);
        // The refused design takes its stored wrappers with it: nothing else would ever reach them.
        for (FBarrierWrapper* wrapper : made)
            if (int16 deleted = DeleteWrapper(wrapper)) {
                ReportDBError(Handle(), deleted, kPlanViewSource, __LINE__);
                break;
            }
    }
    for (FBarrierWrapper* wrapper : made)
        wrapper->Release();
    design->Release();
}

namespace {

// The design the picker chose on the run; nullptr when none was.
template <class Picker, class Design> Design* PickDesign(QWidget* parent, FVEPDocument& doc) {
    Design* chosen = nullptr;
    Picker picker(parent, &chosen, doc);
    // The picker writes its choice through the address of chosen. Any answer other than IDOK gives
    // nullptr, even if the picker has already filled it in.
    return picker.Execute() == IDOK ? chosen : nullptr;
}

// The design chosen for deletion, unless an input dialog holds edits that must be applied first.
template <class Picker, class Design> Design* PickDesignToDelete(QWidget* parent, FVEPDocument& doc) {
    Design* chosen = PickDesign<Picker, Design>(parent, doc);
    // The edits are checked after the picker, so a user who cancels the picker is not asked about
    // them. The chosen design is released here because the caller receives only nullptr.
    if (chosen && doc.FindUnappliedEdit(true, IDS_APPLY_BEFORE_REGISTRATION, nullptr)) {
        chosen->Release();
        return nullptr;
    }
    return chosen;
}

// The other views hear of the deletion first (notification), then the run deletes the design.
template <class Design>
void DeleteChosenDesign(FPlanView& plan, FVEPDocument& doc, Design* chosen, int notification,
                        int16 (*remove)(Design*)) {
    // The record needs the address of a PtObject pointer, which the address of a Design pointer
    // cannot stand in for. Both locals last only for this call, so a view must use the record
    // during the notification and not keep it.
    PtObject* gone = chosen;
    FDesignRecord record{&gone};
    plan.GetDocument().NotifyViews(notification, reinterpret_cast<std::intptr_t>(&record), &plan);
    if (int16 code = remove(chosen)) {
        ReportDBError(plan.Handle(), code, kPlanViewSource, __LINE__);
        chosen->Release();
        return;
    }
    // Forget returns the links still left. A count other than zero means that something else still
    // holds the deleted design; that gives a warning, and the document is marked changed all the
    // same.
    if (chosen->Forget() != 0)
        ReportDBWarning(plan.Handle(), IDS_LINK_COUNT_NOT_ZERO, 0, kPlanViewSource, __LINE__);
    doc.MarkChanged(false, true);
}

} // namespace

void FPlanView::CmOpenBarrierDesign() {
    FVEPDocument* doc = GetVEPDocument();
    FBarrierDesign* chosen = doc ? PickDesign<FBarrierDesignDialog, FBarrierDesign>(this, *doc) : nullptr;
    if (!chosen)
        return;
    if (auto* view = dynamic_cast<FBarrierElevationView*>(CreateBarrierElevationView(*doc)))
        view->SetDesign(chosen);
    // Runs whether or not an elevation view could be created, so the picked design is not left
    // held by this command.
    chosen->Forget();
}

void FPlanView::CmDeleteBarrierDesign() {
    FVEPDocument* doc = GetVEPDocument();
    if (FBarrierDesign* chosen =
            doc ? PickDesignToDelete<FBarrierDesignDeleteDialog, FBarrierDesign>(this, *doc) : nullptr)
        DeleteChosenDesign(*this, *doc, chosen, vnBarrierDesignDeleted, DeleteBarrierDesign);
}

// ---- Parallel Barriers

void FPlanView::CmOpenParallelDesign() {
    FVEPDocument* doc = GetVEPDocument();
    EMDesign* chosen = doc ? PickDesign<FParallelDesignDialog, EMDesign>(this, *doc) : nullptr;
    if (!chosen)
        return;
    // The view is handled as a plain TView and receives its design through a hook, which is tested
    // because it may be empty.
    if (TView* view = CreateParallelBarrierView(*doc))
        if (PlanAnalysisViews().setParallelDesign)
            PlanAnalysisViews().setParallelDesign(*view, chosen);
    chosen->Forget();
}

void FPlanView::CmDeleteParallelDesign() {
    FVEPDocument* doc = GetVEPDocument();
    EMDesign* chosen = doc ? PickDesignToDelete<FParallelDesignDeleteDialog, EMDesign>(this, *doc) : nullptr;
    if (!chosen)
        return;
    // The notification in DeleteChosenDesign is meant for the other views, so this one first drops
    // its own selection and takes the design out of the drawing. These steps use the live object
    // and must come before the deletion.
    EraseSelection();
    selectionList.clear();
    if (FQZData* data = GetDrawingData())
        data->UpdateObject(chosen, QZ_DELETE, true, false);
    NotifyObject(chosen, nullptr, vnObjectDeleted, 1, false);
    DeleteChosenDesign(*this, *doc, chosen, vnParallelDesignDeleted, DeleteParallelDesign);
}

void FPlanView::CmNewParallelDesign() {
    BeginInput(nullptr, -1);
    FVEPDocument* doc = GetVEPDocument();
    if (FPreferences* preferences = doc ? doc->GetPreferences() : nullptr) {
        if (preferences->popupHelp)
            WinHelp(Handle(), "qar.hlp", HELP_CONTEXTPOPUP, 304);
        preferences->Release();
    }
    // Set after BeginInput, so that the new state is the one in force when the first click
    // arrives. The design itself is built only at the second click, by BuildParallelDesign.
    inputState = kStateParallelFirst;
    ShowSectionLineCursor();
}

// ---- View > New View

void FPlanView::CmRoadwayProfile() {
    FScreenEntity* last = selectionList.empty() ? nullptr : selectionList.front();
    // Several entities pass if they all belong to the same roadway; two different roadways, a
    // mixed selection or an empty one are refused with the message.
    const bool oneRoadway =
        last && last->GetEntityType() == kEntityRoadway && last->ObjectRef() &&
        std::all_of(selectionList.begin(), selectionList.end(), [last](const FScreenEntity* e) {
            return e->GetEntityType() == kEntityRoadway && e->IsSameObject(*last);
        });
    if (!oneRoadway) {
        MessageBox(Handle(), Text(IDS_ONE_ROADWAY_FOR_PROFILE).c_str(), "Arc View Error", MB_OK);
        return;
    }
    FVEPDocument* doc = GetVEPDocument();
    PtOnDemand<FRoadway> ref;
    static_cast<PtOnDemandBase&>(ref) = *last->ObjectRef();
    FRoadway* roadway = nullptr;
    if (int16 code = ref.LoadTarget(roadway)) {
        ReportDBError(Handle(), code, kPlanViewSource, __LINE__);
        return;
    }
    // Keeps the roadway held while the view is created and given it; the matching Release follows
    // whether or not a view was made.
    roadway->Retain();
    if (auto* view = dynamic_cast<FArcView*>(CreateArcView(*doc)))
        view->SetRoadway(roadway);
    roadway->Release();
}

void FPlanView::CmSkewSection() {
    BeginInput(nullptr, -1);
    FVEPDocument* doc = GetVEPDocument();
    if (FPreferences* preferences = doc ? doc->GetPreferences() : nullptr) {
        if (preferences->popupHelp)
            WinHelp(Handle(), "qar.hlp", HELP_CONTEXTPOPUP, 263);
        preferences->Release();
    }
    inputState = kStateSkewFirst;
    ShowSectionLineCursor();
}

void FPlanView::ShowSectionLineCursor() {
    SetWindowCursor(IDC_SECTIONLINE);
}

void FPlanView::SectionLineClick(TPoint click) {
    // On a second click the band is on the screen, and inverting the same line again removes it.
    // This must use the old mouseBandPoint, before snapping changes it.
    if (inputState == kStateSkewSecond || inputState == kStateParallelSecond)
        InvertLine(mouseAnchor, mouseBandPoint);
    // SnapToNearestEnd changes cx and cy in place when it finds an end, so they start as a copy of
    // the click and the original remains for the comparison below.
    int16 cx = int16(click.x), cy = int16(click.y);
    FPoint snappedAt;
    const TPoint at = SnapToNearestEnd(cx, cy, snappedAt) ? TPoint{cx, cy} : click;
    if (at.x != click.x || at.y != click.y) {
        if (inputState == kStateSkewSecond || inputState == kStateParallelSecond)
            mouseBandPoint = at; // the band is gone; the move only sets the status line
        else
            EvMouseMove(0, at);
        PlaceCursor(at);
    }
    if (inputState == kStateSkewFirst || inputState == kStateParallelFirst) {
        // The first click puts both ends of the band on the same point, so the band starts with no
        // length and grows with the mouse. The state goes from 3 to 4 or from 5 to 6.
        mouseAnchor = at;
        mouseBandPoint = at;
        ++inputState;
        return;
    }
    // Which builder to call is read from inputState before it is reset. The state is already idle
    // when the builder runs, so clicks no longer count as part of this line.
    const bool skew = inputState == kStateSkewSecond;
    const TPoint first = mouseAnchor;
    inputState = kInputIdle;
    if (theControlBar)
        theControlBar->ReleaseSnapButton();
    ApplicationWaitCursor wait;
    if (skew)
        BuildSkewSection(first, at);
    else
        BuildParallelDesign(first, at);
    SetWindowCursor(IDC_ARROW);
}

void FPlanView::BuildSkewSection(TPoint firstEnd, TPoint secondEnd) {
    EraseSelection();
    selectionList.clear();
    if (!CheckAppliedEdits(IDS_APPLY_BEFORE_SKEW)) {
        SetWindowCursor(IDC_ARROW);
        return;
    }
    FScreenEntityList shown;
    // Only entities in the client area are collected, so the current zoom and scroll decide which
    // objects the section can contain.
    SelectInClientArea(shown, false, -1);
    if (shown.empty()) {
        MessageBox(Handle(), Text(IDS_NO_OBJECTS_IN_VIEW).c_str(), "Skew Error", MB_OK);
        return;
    }
    FPoint first, second;
    ScreenToWorld(int16(firstEnd.x), int16(firstEnd.y), first);
    ScreenToWorld(int16(secondEnd.x), int16(secondEnd.y), second);
    // The section line is laid out in plan, so both ends get height 0; the crossing test below
    // uses x and y alone.
    first.z.value = second.z.value = 0.0f;
    QZ_LINE_2D line{{first.x.value, first.y.value}, {second.x.value, second.y.value}};
    // The list and its members are on the heap because startSkewSection receives them by pointer.
    // Until then this method owns them, and each exit after this point must call drop.
    auto* crossings = new std::list<FSkewSelectObject*>;
    for (FScreenEntity* e : shown)
        if (FSkewSelectObject* crossing = e->IntersectLine(this, line))
            crossings->push_back(crossing);
    const auto drop = [crossings] {
        for (FSkewSelectObject* c : *crossings)
            delete c;
        delete crossings;
    };
    if (crossings->empty()) {
        MessageBox(Handle(), Text(IDS_NOTHING_IN_SECTION).c_str(), "Skew Error", MB_OK);
        drop();
        return;
    }
    // The hook is tested before the view is created, so no skew view opens that could not be given
    // its section.
    TView* view = PlanAnalysisViews().startSkewSection ? CreateSkewView(*GetVEPDocument()) : nullptr;
    if (!view) {
        drop();
        return;
    }
    // From here the crossings are handed over with the view and drop is not called; deleting them
    // here as well would leave the receiver with dead pointers.
    PlanAnalysisViews().startSkewSection(*view, crossings, first, second, 1);
}
