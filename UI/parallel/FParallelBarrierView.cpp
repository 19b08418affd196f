/*
 * Shows one parallel barrier design in a cross-section view and runs its commands: entering
 * roadways, cross sections and analysis locations, remembering, copying, opening and calculating.
 * SetDesign is the one place where a new design enters the view; it swaps the view's hold on the
 * design and rebuilds the drawing data from it. Entered objects are made through the document's
 * preferences, and add, change and delete notices come back through UpdateFromRecord, which brings
 * the drawing data up to date and marks the view dirty. Edits stay pending until VnCommit stores
 * the design, and VnRevert reads the stored state back. Calculate runs on a remembered design
 * only, and one at a time for all views.
 */
#include "UI/parallel/FParallelBarrierView.h"

#include "CALCSND/parallel/ParallelCalculation.h"
#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "SCRNENTY/FPBScreenEntities.h"
#include "UI/dialogs/FDesignPickers.h"
#include "UI/dialogs/FDialogDatabase.h"
#include "UI/parallel/FParallelDialogs.h"
#include "UI/parallel/FQZDataParallelDesign.h"
#include "UI/shell/FViewTemplates.h"
#include "UI/views/FPlanAnalysisViews.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/objdb/PtCodes.h"

#include <QCloseEvent>

#include <map>
#include <vector>

namespace {

// "The copy of the parallel barrier design could not be made completely: nothing was remembered."
constexpr unsigned IDS_COPY_NOT_MADE = 31340;
// Why Calculate is not available: a calculation runs; no design; no location and no roadway; no
// location; no roadway.
constexpr unsigned IDS_CALCULATE_RUNNING = 31470;
constexpr unsigned IDS_CALCULATE_NO_DESIGN = 31471;
constexpr unsigned IDS_CALCULATE_NO_PARTS = 31472;
constexpr unsigned IDS_CALCULATE_NO_LOCATION = 31473;
constexpr unsigned IDS_CALCULATE_NO_ROADWAY = 31474;

// Shared by all views of this kind, so a calculation started in one view greys Calculate in the
// others too.
bool calculating = false;

// A design deleted from the run was stored once: it is read again, and found gone.
bool NeverStored(const EMDesign& design) {
    return !design.DatabaseOf() || (!design.IsStored() && !design.IsDeleted());
}

// The map is made on the first call, so an opener can be installed at any point of the program's
// start, whatever the order of static initialisation.
std::map<int, FParallelTableOpener>& TableOpeners() {
    static std::map<int, FParallelTableOpener> openers;
    return openers;
}

std::string Text(unsigned id) {
    FResourceString text(ApplicationModule(), 200);
    return text.Load(id);
}

// Gives the address of the reference inside the object, so it holds only while the object stays
// loaded. Null for an object that is no receiver, source or surface.
EMDesignOnDemand* DesignRefOf(FObject* object) {
    if (auto* r = dynamic_cast<EMReceiver*>(object))
        return &r->design;
    if (auto* s = dynamic_cast<EMSource*>(object))
        return &s->design;
    if (auto* s = dynamic_cast<EMSurface*>(object))
        return &s->design;
    return nullptr;
}

} // namespace

// Installing a second opener for the same command replaces the first. Views look the opener up
// when the command is enabled or run, so it may also be installed after a view was made.
void InstallParallelTableOpener(int command, FParallelTableOpener opener) {
    TableOpeners()[command] = std::move(opener);
}

FParallelBarrierView::FParallelBarrierView(FVEPDocument& document, QWidget* parent)
    : FInputObjectView(document, parent, 0.0, 0.0, 1.0, 1000000.0) {
    coordinateLabels = 0;
    // Everything is switched off first, so that just the kinds named below are shown; the offered
    // filter is copied after that and starts with the same set.
    shownFilter.SetAllObjects(0);
    shownFilter.SetShowBarriers(1);
    shownFilter.SetShowRoadways(1);
    shownFilter.SetShowReceivers(1);
    shownFilter.SetParallelMode(1);
    offeredFilter.CopyFrom(shownFilter);
    offeredFilter.SetParallelMode(1);
    AddCommands();
}

FParallelBarrierView::~FParallelBarrierView() {
    // The base view lets go of the drawing data before it is deleted, so it is never left with a
    // freed pointer. Forget then gives up the hold that SetDesign took with Remember.
    SetDrawingData(nullptr);
    delete designData;
    designData = nullptr;
    if (currentDesign)
        currentDesign->Forget();
    currentDesign = nullptr;
}

bool FParallelBarrierView::Calculating() {
    return calculating;
}

void FParallelBarrierView::AddCommands() {
    const auto withDesign = [this](TCommandEnabler& ce) { ce.Enable(currentDesign != nullptr); };
    SetCommand(CM_PB_REMEMBER, [this] { VnCommit(false); });
    SetEnabler(CM_PB_REMEMBER, [this](TCommandEnabler& ce) { ce.Enable(VnIsDirty()); });
    SetCommand(CM_PB_REMEMBER_AS, [this] { RememberAs(); });
    SetEnabler(CM_PB_REMEMBER_AS, withDesign);
    SetCommand(CM_PB_OPEN, [this] { Open(); });
    SetEnabler(CM_PB_OPEN, withDesign);
    SetCommand(CM_PB_CALCULATE, [this] { Calculate(); });
    // The reasons are tested in order, a running calculation first. With 2 locations and 0
    // roadways, locations is true and roadways false, so the tests fall through to the last one
    // and the hint names the missing roadway.
    SetEnabler(CM_PB_CALCULATE, [this](TCommandEnabler& ce) {
        const bool locations = currentDesign && currentDesign->receivers.Count() > 0;
        const bool roadways = currentDesign && currentDesign->sources.Count() > 0;
        ce.Enable(!calculating && locations && roadways);
        if (ce.enabled)
            return;
        // The status bar says why, under the pointer on the greyed item.
        ce.SetHint(Text(calculating               ? IDS_CALCULATE_RUNNING
                        : !currentDesign          ? IDS_CALCULATE_NO_DESIGN
                        : !locations && !roadways ? IDS_CALCULATE_NO_PARTS
                        : !locations              ? IDS_CALCULATE_NO_LOCATION
                                                  : IDS_CALCULATE_NO_ROADWAY));
    });
    SetCommand(CM_PB_LOCATIONS,
               [this] { OpenDialog(&OpenParallelAnalysisLocationInputDialog, kEntityPBReceiver); });
    SetCommand(CM_PB_ROADWAYS, [this] { OpenDialog(&OpenParallelRoadwaysInputDialog, kEntityPBSource); });
    SetCommand(CM_PB_CROSS_SECTION,
               [this] { OpenDialog(&OpenParallelCrossSectionInputDialog, kEntityPBSurface); });
    for (int id : {CM_PB_LOCATIONS, CM_PB_ROADWAYS, CM_PB_CROSS_SECTION})
        SetEnabler(id, withDesign);
    // One handler serves all the table commands. Each captures its own id by value, and a command
    // without an installed opener stays greyed.
    for (int id : {CM_PB_TABLE_ROADWAYS, CM_PB_TABLE_USER_ROADWAYS, CM_PB_TABLE_CROSS_SECTION,
                   CM_PB_TABLE_LOCATIONS}) {
        SetCommand(id, [this, id] {
            auto it = TableOpeners().find(id);
            if (FVEPDocument* doc = GetVEPDocument(); doc && it != TableOpeners().end())
                it->second(*doc, currentDesign);
        });
        SetEnabler(id, [this, id](TCommandEnabler& ce) {
            ce.Enable(currentDesign != nullptr && TableOpeners().count(id) != 0);
        });
    }
    const std::pair<int, int16> creators[] = {{CM_PB_NEW_ROADWAY, kTypeEMSource},
                                              {CM_PB_NEW_CROSS_SECTION, kTypeEMSurface},
                                              {CM_PB_NEW_LOCATION, kTypeEMReceiver}};
    for (auto [id, type] : creators) {
        // The init-capture copies the type into the lambda, because a structured binding cannot be
        // captured by name before C++20.
        SetCommand(id, [this, type = type] { CreateParallelObject(type); });
        const int16 entity = type == kTypeEMSource    ? kEntityPBSource
                             : type == kTypeEMSurface ? kEntityPBSurface
                                                      : kEntityPBReceiver;
        // These commands depend on whether the kind is shown, not on a design being there. The
        // check mark stays on while an object of that type is being entered, and choosing the
        // command again then ends the input.
        SetEnabler(id, [this, entity, type = type](TCommandEnabler& ce) {
            ce.Enable(shownFilter.IsTypeShown(entity) != 0);
            ce.SetCheck(inputObject && inputObject->GetTypeCode() == type);
        });
    }
    // The run's own objects are not made in a cross section.
    for (int id : {179, 180, 181})
        SetEnabler(id, [](TCommandEnabler& ce) { ce.Enable(false); });
}

// ---- the design

void FParallelBarrierView::SetDesign(EMDesign* design) {
    // A design passed in again keeps its hold: Forget and Remember run only when the design
    // changes. The drawing data is rebuilt in both cases, which VnRevert relies on after rereading
    // the same design. A null design is allowed and leaves the view without one.
    if (design != currentDesign && currentDesign)
        currentDesign->Forget();
    SetDrawingData(nullptr);
    delete designData;
    designData = nullptr;
    if (design != currentDesign) {
        currentDesign = design;
        if (currentDesign)
            currentDesign->Remember();
    }
    designData = new FQZDataParallelDesign(GetVEPDocument(), this, currentDesign);
    SetDrawingData(designData);
    selectionList.clear();
    // The title is set again because the view's name contains the design's name.
    SetDocTitle(GetDocument().GetTitle().c_str(), titleIndex);
}

const char* FParallelBarrierView::GetViewName() {
    // The text is built in a member so that the returned pointer outlives the call; it holds until
    // the next call. For a design named "A" the name is the view description followed by "-A".
    viewName = kParallelViewDescription;
    if (currentDesign) {
        viewName += "-";
        viewName += currentDesign->name.c_str();
    }
    return viewName.c_str();
}

void FParallelBarrierView::SetDirty(bool isDirty, bool flag) {
    // Editing the design changes the run only when it is remembered.
    FVEPView::SetDirty(isDirty, flag);
}

// ---- input

int16 FParallelBarrierView::AddInputPoint(const FPoint& given) {
    FPoint point;
    point = given;
    point.x.value = given.x.value;
    point.y.value = given.y.value;
    point.z.value = given.z.value;
    // Only a roadway point is fitted to the cross section; points of other objects keep the height
    // at which they were entered.
    if (inputObject && inputObject->GetKind() == kViewPBSource && designData) {
        int16 cx = 0, cy = 0;
        const FPBSurfaceScreenEntity* spanning = nullptr;
        FPointOnDemand* near = nullptr;
        // The first surface in drawing order that matches ends the search, and for each surface a
        // near end point goes before its span. Since near is assigned anew for each surface, it is
        // null whenever spanning is set.
        if (WorldPointToScreen(point, cx, cy))
            for (FScreenEntity* e : *designData->Entities()) {
                if (e->GetEntityType() != kEntityPBSurface)
                    continue;
                const auto* surface = static_cast<const FPBSurfaceScreenEntity*>(e);
                if ((near = surface->EndPointNearScreenX(this, cx)) != nullptr)
                    break;
                if (surface->SpansScreenX(this, cx)) {
                    spanning = surface;
                    break;
                }
            }
        if (near) {
            // A copy of the reference is loaded and unloaded, so the one held by the screen entity
            // is left as it was. When the load fails, the point is not added at all.
            FPointOnDemand ref(*near);
            FPoint* surfacePoint = nullptr;
            if (int16 code = ref.LoadTarget(surfacePoint)) {
                ReportDBError(Handle(), code, kParallelViewSource, 777);
                return 0;
            }
            // The roadway is put 0.1 above the surface's end point: an end point at a height of
            // 12.0 gives 12.1, whatever height was entered.
            point.y.value = float(double(surfacePoint->y.value) + 0.1);
            ref.UnloadTarget();
        } else if (spanning) {
            // HeightAtX is given the entered height plus 0.1 as its starting value, so 5.0 goes in
            // as 5.1; the point takes whatever the variable holds after the call.
            double height = double(point.y.value) + 0.1;
            spanning->HeightAtX(this, point.x.value, height);
            point.y.value = float(height);
        }
    }
    const int16 answer = FInputObjectView::AddInputPoint(point);
    // Once a location has all its points, the next one is started at once, so several can be
    // placed in a row. Input has to end first, because CreateParallelObject called while a
    // location is still being entered would only cancel it.
    if (answer == 1 && inputObject && pointsEntered >= inputObject->GetMaxPoints() &&
        inputObject->GetKind() == kViewPBReceiver) {
        EndInput(false);
        CreateParallelObject(kTypeEMReceiver);
    }
    return answer;
}

void FParallelBarrierView::CreateParallelObject(int16 typeCode) {
    // Asking for the type that is already being entered switches input off, so the same command
    // starts and stops it.
    if (inputObject && inputObject->GetTypeCode() == typeCode) {
        BeginInput(nullptr, -1);
        return;
    }
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* preferences = doc ? doc->GetPreferences() : nullptr;
    if (!preferences)
        return;
    FPolylineObject* object = nullptr;
    // A type that is neither source nor surface makes a receiver. The new object is made for the
    // current design, which may be null here.
    if (typeCode == kTypeEMSource)
        object = preferences->NewEMSource(currentDesign);
    else if (typeCode == kTypeEMSurface)
        object = preferences->NewEMSurface(currentDesign);
    else
        object = preferences->NewEMReceiver(currentDesign);
    // Gives back the preferences obtained above; this has to happen before either way out below.
    preferences->Release();
    if (!object) {
        BeginInput(nullptr, -1);
        return;
    }
    BeginInput(object, 1);
}

// ---- the dialogs

void FParallelBarrierView::OpenDialog(TView* (*open)(FVEPDocument&), int16 entityType) {
    FVEPDocument* doc = GetVEPDocument();
    if (!doc || !currentDesign)
        return;
    // A view that is not a parallel object dialog is left alone. The dialog is bound to the design
    // first, so that the selection is shown against the right one.
    auto* dialog = dynamic_cast<FParallelObjectDialog*>(open(*doc));
    if (!dialog)
        return;
    dialog->SetDesign(currentDesign);
    ShowSelectionInDialog(dialog, entityType);
}

void FParallelBarrierView::closeEvent(QCloseEvent* event) {
    // The base class decides first whether the view may close; if it refuses, the design's dialogs
    // stay open.
    FObjectView::closeEvent(event);
    if (event->isAccepted())
        CloseDesignDialogs();
}

void FParallelBarrierView::CloseDesignDialogs() {
    FVEPDocument* doc = GetVEPDocument();
    if (!doc || !currentDesign)
        return;
    EMDesignOnDemand shown;
    shown.SetTarget(currentDesign);
    std::vector<FParallelObjectDialog*> bound;
    for (TView* v : doc->GetViews()) {
        // Another view still showing the same design keeps the dialogs open, so the function
        // leaves without closing any.
        if (auto* other = dynamic_cast<FParallelBarrierView*>(v); other && other != this &&
                                                                  other->GetDesign() == currentDesign)
            return;
        if (auto* dialog = dynamic_cast<FParallelObjectDialog*>(v))
            if (dialog->BoundDesign().HasTarget() && dialog->BoundDesign().SameTarget(shown))
                bound.push_back(dialog);
    }
    // The dialogs are gathered first and closed afterwards, so that the document's views are not
    // walked while closing may change them.
    for (FParallelObjectDialog* dialog : bound)
        dialog->CloseDialog();
}

// ---- Remember, Discard, Remember As, Open

bool FParallelBarrierView::VnCommit(bool) {
    // An unapplied edit that the document finds stops the commit with false. Without a design
    // there is nothing to store, and the answer is true.
    FVEPDocument* doc = GetVEPDocument();
    if (doc && doc->FindUnappliedEdit(true, 25619, nullptr))
        return false;
    if (!currentDesign)
        return true;
    // Set before Store, so that the mark is already in the design when it is written. A design
    // that has no database yet is assigned to the document's first, and Store runs only if that
    // worked.
    currentDesign->remembered = 1;
    int16 code = PtOK;
    if (!currentDesign->DatabaseOf() && doc)
        code = currentDesign->AssignToDatabase(doc->GetDatabase());
    if (code == PtOK)
        code = currentDesign->Store(3);
    if (code) {
        ReportDBError(Handle(), code, kParallelViewSource, 323);
        return false;
    }
    if (doc)
        doc->MarkChanged(false, true);
    SetDirty(false, true);
    return true;
}

bool FParallelBarrierView::VnRevert(bool) {
    selectionList.clear();
    // A design that was never stored has no earlier state to read back, so only the selection and
    // the dirty mark are cleared.
    if (currentDesign && NeverStored(*currentDesign)) {
        SetDirty(false, true);
        return true;
    }
    EMDesign* reread = currentDesign;
    if (currentDesign) {
        // This extra hold keeps the object alive to the end of the function, since SetDesign may
        // forget it. Each way out from here has to release it.
        currentDesign->Retain();
        const int16 code = currentDesign->Reread();
        if (code == PtObjectDeleted) {
            NotifyObject(currentDesign, nullptr, vnObjectDeleted, 1, false);
            // The record points to a local variable, so a view that is notified can use it only
            // during the call.
            PtObject* gone = currentDesign;
            FDesignRecord record{&gone};
            GetDocument().NotifyViews(vnParallelDesignDeleted, reinterpret_cast<std::intptr_t>(&record),
                                      this);
            // With a null design, the SetDesign below drops the deleted one and leaves the view
            // empty.
            reread = nullptr;
        } else if (code) {
            currentDesign->Release();
            ReportDBError(Handle(), code, kParallelViewSource, 258);
            SetDirty(false, true);
            return true;
        }
    }
    // Kept apart because SetDesign may set currentDesign to null, while the hold taken above must
    // still be released.
    EMDesign* held = currentDesign;
    SetDesign(reread);
    if (held)
        held->Release();
    SetDirty(false, true);
    keepWindow = 0;
    Invalidate(true);
    return true;
}

bool FParallelBarrierView::SameParts(EMDesign& copy) {
    // The copy constructor returns no code, so a partial copy is recognised by its counts: with 3
    // receivers here and 2 in the copy the answer is false. Only the numbers are compared, not the
    // contents.
    return copy.DatabaseOf() && copy.points.Count() == currentDesign->points.Count() &&
           copy.receivers.Count() == currentDesign->receivers.Count() &&
           copy.sources.Count() == currentDesign->sources.Count() &&
           copy.surfaces.Count() == currentDesign->surfaces.Count();
}

void FParallelBarrierView::RememberAs() {
    FVEPDocument* doc = GetVEPDocument();
    if (!doc || !currentDesign)
        return;
    EMDesign* shown = currentDesign;
    FParallelDesignSaveAsDialog picker(this, &shown, *doc);
    if (picker.Execute() != IDOK || !picker.Accepted() || picker.AcceptedName().empty())
        return;
    // A design still named "unsaved" is simply given the chosen name, and VnCommit below stores
    // it. Any other design is copied and the original is kept.
    if (currentDesign->name == PtString("unsaved")) {
        currentDesign->name = picker.AcceptedName().c_str();
    } else {
        // The copy lands in a transaction of its own, never inside a dialog's unapplied edit.
        if (doc->FindUnappliedEdit(true, 25619, nullptr))
            return;
        PtBase* db = currentDesign->DatabaseOf() ? currentDesign->DatabaseOf() : doc->GetDatabase();
        const int16 level = BeginNestedTransaction(db);
        // A negative level is the error code itself; no transaction is open then, so there is
        // nothing to abort.
        if (level < 0) {
            ReportDBError(Handle(), level, kParallelViewSource, 397);
            return;
        }
        auto* copy = new EMDesign(*currentDesign);
        copy->name = picker.AcceptedName().c_str();
        // Each step runs only if the one before it succeeded, so any failure ends in the single
        // abort below.
        bool made = SameParts(*copy);
        if (made && (!copy->DatabaseOf() || !copy->ObjectId()))
            if (int16 code = copy->AssignToDatabase(db)) {
                ReportDBError(Handle(), code, kParallelViewSource, 397);
                made = false;
            }
        if (made)
            if (int16 code = copy->Store(3)) {
                ReportDBError(Handle(), code, kParallelViewSource, 401);
                made = false;
            }
        if (!made) {
            // Half a copy is no copy: what was stored of it goes with the transaction.
            if (int16 code = AbortNestedTransaction(db))
                ReportDBError(Handle(), code, kParallelViewSource, __LINE__);
            copy->Release();
            MessageBox(Handle(), Text(IDS_COPY_NOT_MADE), kParallelDesignCaption, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (int16 code = CommitNestedTransaction(db))
            ReportDBError(Handle(), code, kParallelViewSource, __LINE__);
        EMDesign* old = currentDesign;
        // The edits go on in the copy, while the old design is read back to its stored state. It
        // is retained because SetDesign gives up the view's hold on it, and the other views are
        // told of the pair while both still exist.
        old->Retain();
        if (int16 code = old->Reread())
            ReportDBError(Handle(), code, kParallelViewSource, 406);
        FDesignPairRecord pair{old, copy};
        doc->NotifyViews(vnParallelDesignReplaced, reinterpret_cast<std::intptr_t>(&pair), this);
        SetDesign(copy);
        old->Release();
        // Gives back the hold from making the copy; the view now has its own through SetDesign.
        copy->Release();
    }
    // Needed for the design that was only renamed, as that path does not go through SetDesign.
    SetDocTitle(doc->GetTitle().c_str(), titleIndex);
    selectionList.clear();
    VnCommit(false);
    Invalidate(true);
}

void FParallelBarrierView::Open() {
    FVEPDocument* doc = GetVEPDocument();
    if (!doc)
        return;
    EMDesign* chosen = nullptr;
    FParallelDesignDialog picker(this, &chosen, *doc);
    if (picker.Execute() != IDOK || !chosen)
        return;
    // The chosen design appears in a new view, and this one keeps its own. The picker's hold is
    // released below whether or not the view was made.
    if (auto* view = dynamic_cast<FParallelBarrierView*>(CreateParallelBarrierView(*doc)))
        view->SetDesign(chosen);
    chosen->Release();
}

// ---- Calculate

void FParallelBarrierView::Calculate() {
    FVEPDocument* doc = GetVEPDocument();
    // The model lets waiting messages through: a second Calculate waits for the first.
    if (!doc || !currentDesign || calculating)
        return;
    // A design is always calculated as remembered: the user may remember it here and go on.
    if (VnIsDirty()) {
        // Answering No, or a commit that fails, leaves without calculating.
        if (MessageBox(Handle(), "Current data has not been remembered.\nRemember it now and calculate?",
                       kParallelDesignCaption, MB_YESNO | MB_ICONQUESTION) != IDYES ||
            !VnCommit(false))
            return;
    }
    // The local pointer and its own hold keep the design valid to the end, because messages
    // handled during the calculation may give this view another design.
    EMDesign* design = currentDesign;
    design->Retain();
    calculating = true;
    const int16 outcome = CalculateParallelDesign(Handle(), *doc, *design);
    calculating = false;
    // When the calculation ran, the other views showing the design are notified and this view
    // becomes dirty, so the design has to be remembered again.
    if (outcome != pcNotRun) {
        PtObject* calculated = design;
        FDesignRecord record{&calculated};
        doc->NotifyViews(vnParallelDesignCalculated, reinterpret_cast<std::intptr_t>(&record), this);
        SetDirty(true, true);
    }
    design->Release();
}

// ---- notifications

bool FParallelBarrierView::BelongsToDesign(const PtOnDemandBase& reference) {
    if (!reference.HasTarget() || !currentDesign)
        return false;
    PtOnDemand<FObject> ref;
    // Only the base part of the reference is copied, which lets an object of any kind be loaded
    // through the common FObject type.
    static_cast<PtOnDemandBase&>(ref) = reference;
    FObject* object = nullptr;
    if (int16 code = ref.LoadTarget(object)) {
        ReportDBError(Handle(), code, kParallelViewSource, 865);
        return false;
    }
    const EMDesignOnDemand* design = DesignRefOf(object);
    // Compared before the unload, because the design reference lies inside the loaded object. An
    // object that cannot be loaded is reported and counts as not belonging.
    const bool belongs = design && design->HasTarget() && design->RefersTo(currentDesign);
    ref.UnloadTarget();
    return belongs;
}

bool FParallelBarrierView::UpdateFromRecord(ViewNotificationStruct* record, int16 uflag, int line) {
    // Handles all three notices; uflag tells them apart and line is only passed on to the error
    // report. The answer is true in every case, also for records that do not concern this view.
    if (!record || !record->object.HasTarget() || !designData)
        return true;
    const int16 kind = record->viewType;
    if (kind != kViewPBReceiver && kind != kViewPBSource && kind != kViewPBSurface)
        return true;
    // A kind that is filtered out is still updated in the drawing data, but without drawing or
    // repainting.
    const bool draw = shownFilter.IsTypeShown(kind) != 0 && record->value != 0;
    if (uflag == QZ_DELETE) {
        // A deleted object cannot be read again: what the drawing holds of it goes by reference.
        PtOnDemand<FObject> probe;
        static_cast<PtOnDemandBase&>(probe) = record->object;
        FObject* object = nullptr;
        // The load only finds out whether the object still exists. If it can still be loaded, the
        // deletion goes on below like the other changes, including the test that it belongs to
        // this design.
        const int16 code = probe.LoadTarget(object);
        probe.UnloadTarget();
        if (code == PtObjectDeleted || code == PtNotFound) {
            EraseSelection();
            selectionList.clear();
            // The view becomes dirty only if the drawing really held the object. This is also what
            // keeps out deletions from other designs, whose reference to their design can no
            // longer be read.
            if (designData->RemoveObject(record->object, kind, draw)) {
                SetDirty(true, true);
                if (draw)
                    Invalidate(true);
            }
            return true;
        }
    }
    if (!BelongsToDesign(record->object))
        return true;
    // The selection is erased before its list is emptied and before the drawing data changes
    // beneath it.
    EraseSelection();
    selectionList.clear();
    PtOnDemand<FObject> ref;
    static_cast<PtOnDemandBase&>(ref) = record->object;
    FObject* object = nullptr;
    if (int16 code = ref.LoadTarget(object)) {
        ReportDBError(Handle(), code, kParallelViewSource, line);
        return true;
    }
    designData->UpdateObject(object, uflag, true, draw);
    ref.UnloadTarget();
    SetDirty(true, true);
    if (draw)
        Invalidate(true);
    return true;
}

bool FParallelBarrierView::VnObjectAdded(ViewNotificationStruct* record) {
    return UpdateFromRecord(record, QZ_ADD, 1038);
}

bool FParallelBarrierView::VnObjectDeleted(ViewNotificationStruct* record) {
    return UpdateFromRecord(record, QZ_DELETE, 1098);
}

bool FParallelBarrierView::VnObjectChanged(ViewNotificationStruct* record) {
    return UpdateFromRecord(record, QZ_MODIFY, 976);
}

bool FParallelBarrierView::VnRunReverted(std::intptr_t item) {
    FObjectView::VnRunReverted(item);
    // A design that was never stored is not touched by a reverted run and stays in the view as it
    // is.
    if (!currentDesign || NeverStored(*currentDesign))
        return true;
    const int16 code = currentDesign->Reread();
    if (code == PtObjectDeleted) {
        // The drawing keeps its own hold until the view is given a design again.
        currentDesign->Forget();
        // With no current design, the commands that need one are greyed and notices about single
        // objects are no longer matched to this view.
        currentDesign = nullptr;
    } else if (code) {
        ReportDBError(Handle(), code, kParallelViewSource, 211);
    }
    return true;
}

void InstallParallelBarrierViews() {
    // Registers the view and its three input dialogs under their names, so that the program can
    // make them by name. The view's entry uses the same description with which GetViewName begins.
    InstallProgramViewClasses({{kParallelViewDescription, ViewClassOf<FParallelBarrierView>()},
                               {"Parallel Roadways Input", ViewClassOf<FParallelSourceDialog>()},
                               {"Parallel Cross Section Input", ViewClassOf<FParallelSurfaceDialog>()},
                               {"Parallel Analysis Location Input", ViewClassOf<FParallelReceiverDialog>()}});
    // The plan view's Parallel Barriers commands show their design in a new view of this kind.
    PlanAnalysisViews().setParallelDesign = [](TView& view, EMDesign* design) {
        if (auto* parallel = dynamic_cast<FParallelBarrierView*>(&view))
            parallel->SetDesign(design);
    };
}
