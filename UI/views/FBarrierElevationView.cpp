/*
 * Shows one barrier design in perspective and lets the analyst change it segment by segment.
 * SetDesign takes hold of the design and builds its drawing, and the next Paint does any pending
 * set-up of the graphics. The selection list feeds the commands: NextSegment and PreviousSegment
 * move it along a barrier, and Perturb stores a new height choice for the selected segments.
 * Because those moves reach the database at once, the map of remembered choices holds what
 * VnRevert and RememberAs must put back, and VnCommit makes the present heights the new baseline.
 * Notifications of changes rebuild the drawing, which makes entity pointers held from before
 * invalid, so the selection is cleared with it.
 */
#include "UI/views/FBarrierElevationView.h"

#include "CALCSND/LOS.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "SCRNENTY/FBarrierDesignScreenEntities.h"
#include "UI/dialogs/FDesignPickers.h"
#include "UI/shell/FViewTemplates.h"
#include "UI/views/FQZDataBarrierDesign.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/base/WaitCursor.h"
#include "platform/docview/TDocManager.h"
#include "platform/objdb/PtCodes.h"

#include <QApplication>

#include <functional>
#include <vector>

namespace {
std::string Text(unsigned id) {
    FResourceString text(ApplicationModule(), 200);
    return text.Load(id);
}

// The range is widened at both ends by the tolerance of that end, so an end point lying on the
// window's edge counts as inside in spite of rounding.
bool Inside(double v, double lo, double hi) {
    return v >= lo - DrawingTolerance(lo) && v <= hi + DrawingTolerance(hi);
}
} // namespace

FBarrierElevationView::FBarrierElevationView(FVEPDocument& document, QWidget* parent)
    : FPerspectiveView(document, parent, 1.0, -1.0, 1.0, 100.0) {
    shownFilter.SetShowBarriers(1);
    shownFilter.SetShowRoadways(1);
    shownFilter.SetShowBuildingRows(1);
    shownFilter.SetShowReceivers(1);
    shownFilter.SetShowAttitudeIndicator(1);
    // Copied after the flags are set, so that what is offered starts out equal to what is shown.
    offeredFilter.CopyFrom(shownFilter);
    AddCommands();
}

FBarrierElevationView::~FBarrierElevationView() {
    // The view lets go of the drawing before it is deleted, so that it never points at freed data.
    // The Forget answers the Remember made in SetDesign.
    SetDrawingData(nullptr);
    delete designData;
    designData = nullptr;
    if (design)
        design->Forget();
    design = nullptr;
}

// Ties each command number to its action and to the test that enables it. Remembering (228) is
// open only while the view is dirty, and three of the table commands only while ResultsExist says
// so; the other commands are open at all times and check for a design or a selection when they
// run.
void FBarrierElevationView::AddCommands() {
    SetCommand(187, [this] { LineOfSight(); });
    SetCommand(228, [this] { VnCommit(false); });
    SetEnabler(228, [this](TCommandEnabler& ce) { ce.Enable(VnIsDirty()); });
    SetCommand(229, [this] { RememberAs(); });
    SetCommand(227, [this] { Open(); });
    SetCommand(246, [this] { NextSegment(); });
    SetCommand(247, [this] { PreviousSegment(); });
    SetCommand(248, [this] { Perturb(true); });
    SetCommand(249, [this] { Perturb(false); });
    for (int id : {187, 229, 227, 246, 247, 248, 249})
        SetEnabler(id, [](TCommandEnabler& ce) { ce.Enable(true); });
    // The tables of the design shown here.
    for (int id : {131, 274, 275}) {
        SetCommand(id, [this, id] { OpenTable(id); });
        SetEnabler(id, [this](TCommandEnabler& ce) { ce.Enable(ResultsExist()); });
    }
    for (int id : {134, 128}) {
        SetCommand(id, [this, id] { OpenTable(id); });
        SetEnabler(id, [](TCommandEnabler& ce) { ce.Enable(true); });
    }
}

// Answers false when there is no document or no preferences object. The state is copied out first
// because the object must not be read after its Release.
bool FBarrierElevationView::ResultsExist() {
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* preferences = doc ? doc->GetPreferences() : nullptr;
    if (!preferences)
        return false;
    const int16 state = preferences->resultsState;
    preferences->Release();
    return state == 1 || state == 2;
}

void FBarrierElevationView::OpenTable(int command) {
    auto* doc = dynamic_cast<FVEPDocument*>(GetDocument().GetDocManager().GetCurrentDoc());
    if (doc)
        OpenTableOfCommand(command, *doc, design);
}

// ---- the design

void FBarrierElevationView::SetDesign(FBarrierDesign* newDesign) {
    // Giving the design already shown is allowed and means "rebuild the drawing": the Forget and
    // Remember pair is skipped and the remembered choices stay as they were. Only a different
    // design starts a new baseline; otherwise a mere redraw would turn unremembered moves into
    // remembered ones. Null is accepted and leaves the view with a drawing that has no design.
    if (newDesign != design && design)
        design->Forget();
    SetDrawingData(nullptr);
    delete designData;
    designData = nullptr;
    if (newDesign != design) {
        design = newDesign;
        if (design)
            design->Remember();
        KeepRememberedChoices();
    }
    designData = new FQZDataBarrierDesign(this, GetVEPDocument(), design);
    SetDrawingData(designData);
    // The list points at entities of the drawing just deleted, so none of them may stay in it.
    // RememberAs copies what it needs from the list before it comes here.
    selectionList.clear();
    SetDocTitle(GetDocument().GetTitle().c_str(), titleIndex);
}

// Walks by index and pairs each Get with a PutBack, so act must not keep the reference it is given
// after it returns. A wrapper that cannot be read ends the whole walk, so a caller may have seen
// only part of the design. Does nothing without a design.
void FBarrierElevationView::ForEachPerturbation(const std::function<void(FPerturb&)>& act) {
    if (!design)
        return;
    const int32 wrappers = design->wrappers.Count();
    for (int32 i = 0; i < wrappers; ++i) {
        FBarrierWrapper* wrapper = nullptr;
        if (int16 code = design->wrappers.Get(wrapper, i, PtFromStart)) {
            ReportDBError(Handle(), code, kBarrierViewSource, 1316);
            return;
        }
        const int32 entries = wrapper->perturbations.Count();
        for (int32 k = 0; k < entries; ++k) {
            FPerturb* entry = nullptr;
            if (int16 code = wrapper->perturbations.Get(entry, k, PtFromStart)) {
                ReportDBError(Handle(), code, kBarrierViewSource, 1428);
                break;
            }
            act(*entry);
            wrapper->perturbations.PutBack(entry);
        }
        // Reached after a failed entry too, since the inner loop is left by break: the wrapper is
        // put back either way.
        design->wrappers.PutBack(wrapper);
    }
}

// Starts the baseline afresh: both halves of each pair take the present choice. A record without
// an object id is left out, because the id is the key by which it is found again.
void FBarrierElevationView::KeepRememberedChoices() {
    rememberedChoices.clear();
    ForEachPerturbation([this](FPerturb& entry) {
        if (entry.ObjectId())
            rememberedChoices[entry.ObjectId()] = {entry.choice, entry.choice};
    });
}

// A record whose choice differs from the one last stored here was changed by the revert, so it
// gets a new baseline. For example, a record remembered at 3 and moved here to 5 is kept as {3,
// 5}. If it now reads 5 the pair stays and a later restore goes back to 3; if it reads 4 the pair
// becomes {4, 4}.
void FBarrierElevationView::KeepRevertedChoices() {
    ForEachPerturbation([this](FPerturb& entry) {
        if (!entry.ObjectId())
            return;
        const auto kept = rememberedChoices.find(entry.ObjectId());
        if (kept == rememberedChoices.end() || kept->second.stored != entry.choice)
            rememberedChoices[entry.ObjectId()] = {entry.choice, entry.choice};
    });
}

// Writes back only the records that are stored and differ from their remembered choice: one kept
// as {3, 5} and standing at 5 is stored as 3 and its pair becomes {3, 3}. It walks the design held
// at that moment, so it has to run before SetDesign switches to another design and refills the
// map.
void FBarrierElevationView::RestoreRememberedChoices() {
    if (rememberedChoices.empty())
        return;
    ForEachPerturbation([this](FPerturb& entry) {
        const auto kept = rememberedChoices.find(entry.ObjectId());
        if (kept == rememberedChoices.end() || kept->second.remembered == entry.choice || !entry.IsStored())
            return;
        const int16 moved = entry.choice;
        entry.choice = kept->second.remembered;
        if (int16 code = entry.Store()) {
            // The store failed, so the record in memory goes back to the moved choice that the
            // database still has. The walk goes on with the next record.
            entry.choice = moved;
            ReportDBError(Handle(), code, kBarrierViewSource, 838);
            return;
        }
        kept->second.stored = entry.choice;
    });
}

const char* FBarrierElevationView::GetViewName() {
    // The text is built in a member because the caller gets a bare pointer to it; a local string
    // would be gone on return. The pointer holds until the next call or the end of the view.
    viewName = "Barrier View";
    if (design) {
        viewName += "-";
        viewName += design->name.c_str();
    }
    return viewName.c_str();
}

void FBarrierElevationView::Paint(TDC& dc, bool erase, const TRect& rect) {
    // Set-up waits for a paint that has a drawing but no graphics yet. The target height is put
    // halfway between the lowest and highest elevation, so extents of 100 and 120 give 110, and
    // then the window is fitted to the whole extent and the view angles applied.
    if (setUpPending && !HasGraphics() && GetDrawingData()) {
        SetupGraphics();
        if (HasGraphics()) {
            FPoint lo, hi;
            GetDrawingExtents(lo, hi);
            viewport->target.z = (lo.z.value + hi.z.value) / 2.0;
            ResetViewport();
            ZoomToWindow(lo, hi);
            SetViewAngles(polarAngle, azimuth);
            // Entities kept by RememberAs are looked up here, when the new drawing's graphics have
            // been set up.
            SelectKeptEntities();
        }
    }
    FObjectView::Paint(dc, erase, rect);
    setUpPending = 0;
}

void FBarrierElevationView::SelectKeptEntities() {
    // The kept entries are taken out of the member at once, so they serve for one attempt only,
    // even when there is no drawing to search. The clear is needed because a vector that was moved
    // from is not guaranteed to be empty.
    std::vector<FKeptEntity> kept = std::move(keptSelection);
    keptSelection.clear();
    FQZData* data = GetDrawingData();
    if (!data || kept.empty())
        return;
    // An entity without a reference matches a kept one without a target, since RememberAs leaves
    // the kept reference at its default in that case.
    const auto same = [](const PtOnDemandBase* a, const PtOnDemandBase& b) {
        return a ? a->SameTarget(b) : !b.HasTarget();
    };
    selectionList.clear();
    // The selection list keeps its order: the entity selected last stays first.
    for (const FKeptEntity& k : kept)
        for (FScreenEntity* e : *data->Entities())
            if (e->GetEntityType() == k.type && same(e->ObjectRef(), k.object) &&
                same(e->StartPointRef(), k.start) && same(e->EndPointRef(), k.end)) {
                selectionList.push_back(e);
                break;
            }
}

// Runs the ordinary pick first and then looks at the entity at the front of the list. The result
// is true when a repaint is wanted, which is so whenever the view was moved to bring the entity
// in.
bool FBarrierElevationView::Pick(const FPoint& point, unsigned keys) {
    // A picked wall that shows whole stays where the analyst sees it; one that does not is brought to the
    // middle as a whole, by its midpoint, not by its first post.
    const bool repaint = FObjectView::Pick(point, keys);
    auto* picked =
        selectionList.empty() ? nullptr : dynamic_cast<FVEPObjectScreenEntity*>(selectionList.front());
    if (!picked || !HasGraphics())
        return repaint;
    const TRect client = GetClientRect();
    // A point shows when it converts to the screen and falls in the client area, whose right and
    // bottom edges are outside it. Both ends have to pass for the view to stay put.
    const auto shows = [&](const QZ_PNT_3D& p) {
        int16 x = 0, y = 0;
        return WorldToScreen(p, x, y) && x >= client.left && x < client.right && y >= client.top &&
               y < client.bottom;
    };
    const QZ_PNT_3D s = picked->StartPoint(), e = picked->EndPoint();
    if (shows(s) && shows(e))
        return repaint;
    // Ends at elevations 10 and 14 centre the view on 12, and x and y are halved in the same way.
    CenterOn(MakeViewPoint(float((s.x + e.x) / 2.0), float((s.y + e.y) / 2.0), float((s.z + e.z) / 2.0)));
    ZoomToWindow(windowMin, windowMax);
    return true;
}

// ---- commands

void FBarrierElevationView::SegmentError(unsigned messageId) {
    // The selection message says how to make the selection it asks for.
    const std::string text = messageId == 25012 ? Text(25012) + "  " + Text(27612) : Text(messageId);
    MessageBox(Handle(), text, "Barrier View Error", MB_OK | MB_ICONEXCLAMATION);
}

// Needs exactly one selected entity, and that a barrier segment. It collects the barrier's points
// in order and sets at to the index of the one the segment starts from. On true the barrier is
// left loaded and the caller must unload it through the entity's object reference; on false there
// is nothing to unload, and a message has been shown.
bool FBarrierElevationView::SegmentNeighbours(std::vector<FPointOnDemand>& points, std::size_t& at,
                                              FPolylineObject*& barrier) {
    if (selectionList.size() != 1 || selectionList.front()->GetEntityType() != kEntityBarrier) {
        SegmentError(25012);
        return false;
    }
    FScreenEntity* entity = selectionList.front();
    FPointOnDemand startRef(*entity->StartPointRef());
    FPoint* start = nullptr;
    if (int16 code = startRef.LoadTarget(start)) {
        ReportDBError(Handle(), code, kBarrierViewSource, __LINE__);
        return false;
    }
    // The start point was loaded just to learn whether it can be read. The search below compares
    // references and does not need the object.
    startRef.UnloadTarget();
    if (int16 code = entity->ObjectRef()->LoadTarget(barrier)) {
        ReportDBError(Handle(), code, kBarrierViewSource, __LINE__);
        return false;
    }
    FPointOnDemand ref;
    int16 code = barrier->GetFirstPointRef(ref);
    // The loop runs until a code other than PtOK comes back. PtEndOfSet is the normal end; any
    // other code means the list of points is incomplete, so it is reported and the barrier
    // unloaded.
    for (; code == PtOK; code = barrier->GetNextPointRef(ref))
        points.push_back(ref);
    barrier->ReleasePointRef(ref);
    if (code != PtEndOfSet) {
        ReportDBError(Handle(), code, kBarrierViewSource, 577);
        entity->ObjectRef()->UnloadTarget();
        return false;
    }
    for (at = 0; at < points.size(); ++at)
        if (points[at].SameTarget(startRef))
            return true;
    ReportDBError(Handle(), PtNotFound, kBarrierViewSource, 583);
    entity->ObjectRef()->UnloadTarget();
    return false;
}

void FBarrierElevationView::NextSegment() {
    std::vector<FPointOnDemand> points;
    std::size_t at = 0;
    FPolylineObject* barrier = nullptr;
    if (!SegmentNeighbours(points, at, barrier))
        return;
    // Taken before SelectSegment, which replaces the front of the selection; the unload must go to
    // the reference the barrier was loaded through.
    FPolylineObjectOnDemand* owner = selectionList.front()->ObjectRef();
    // A segment needs a point after its start. With four points the last segment starts at index
    // 2: from 1 the test is 3 < 4 and points 2 and 3 are selected, from 2 it is 4 < 4 and the
    // selection stays.
    if (at + 2 < points.size())
        SelectSegment(points[at + 1], points[at + 2], barrier);
    owner->UnloadTarget();
}

void FBarrierElevationView::PreviousSegment() {
    std::vector<FPointOnDemand> points;
    std::size_t at = 0;
    FPolylineObject* barrier = nullptr;
    if (!SegmentNeighbours(points, at, barrier))
        return;
    FPolylineObjectOnDemand* owner = selectionList.front()->ObjectRef();
    // The previous segment ends where this one starts. At index 0 there is none, and the selection
    // stays.
    if (at >= 1)
        SelectSegment(points[at - 1], points[at], barrier);
    owner->UnloadTarget();
}

// Finds the drawn entity by comparing with a temporary one made from the same points and barrier.
// If the drawing has no equal entity the selection is left untouched.
void FBarrierElevationView::SelectSegment(const FPointOnDemand& start, const FPointOnDemand& end,
                                          FPolylineObject* barrier) {
    FQZData* data = GetDrawingData();
    if (!data)
        return;
    FBarrierScreenEntity probe(start, end, barrier);
    FScreenEntity* found = nullptr;
    for (FScreenEntity* e : *data->Entities())
        if (e->IsEqual(probe)) {
            found = e;
            break;
        }
    if (!found)
        return;
    selectionList.clear();
    selectionList.push_back(found);
    auto* segment = dynamic_cast<FVEPObjectScreenEntity*>(found);
    const QZ_PNT_3D s = segment->StartPoint(), e = segment->EndPoint();
    const double x0 = windowMin.x.value, x1 = windowMax.x.value;
    const double y0 = windowMin.y.value, y1 = windowMax.y.value;
    // When both ends already lie in the current window a repaint is enough and the analyst's view
    // does not jump. Otherwise the segment is described in a record and handed to CenterOnItem.
    if (Inside(s.x, x0, x1) && Inside(s.y, y0, y1) && Inside(e.x, x0, x1) && Inside(e.y, y0, y1)) {
        Invalidate(true);
        return;
    }
    ViewNotificationStruct record;
    record.viewType = found->GetEntityType();
    record.object.SetTarget(barrier);
    static_cast<PtOnDemandBase&>(record.second) = *found->StartPointRef();
    record.value = 1;
    CenterOnItem(&record);
}

namespace {
constexpr unsigned IDS_ZERO_PERTURBATION_INCREMENT = 25605;
} // namespace

// Moves the choice of each selected barrier segment by one and stores it straight away. Other
// entities in the selection are passed over. The flags gathered on the way decide which message,
// if any, follows at the end.
void FBarrierElevationView::Perturb(bool up) {
    if (selectionList.empty()) {
        SegmentError(25614);
        return;
    }
    if (!design)
        return;
    bool anySegment = false;
    bool changed = false;
    bool heightMoved = false;
    FPreferences* preferences = GetVEPDocument() ? GetVEPDocument()->GetPreferences() : nullptr;
    const int16 units = preferences ? preferences->unitSystem : 0;
    if (preferences)
        preferences->Release();
    {
        FWaitCursorScope wait;
        // Goes over a copy of the list, so that a notification sent from inside the loop can
        // change the selection without breaking the iteration.
        for (FScreenEntity* entity : std::list<FScreenEntity*>(selectionList)) {
            auto* segment = dynamic_cast<FBDBarrierScreenEntity*>(entity);
            if (!segment || entity->GetEntityType() != kEntityBarrier)
                continue;
            anySegment = true;
            // The design's wrapper of the segment's barrier and its entry for the segment; a segment without
            // them is left alone.
            FBarrierWrapper* wrapper = nullptr;
            const int32 wrappers = design->wrappers.Count();
            for (int32 i = 0; i < wrappers && !wrapper; ++i) {
                FBarrierWrapper* w = nullptr;
                if (int16 code = design->wrappers.Get(w, i, PtFromStart)) {
                    ReportDBError(Handle(), code, kBarrierViewSource, 1316);
                    break;
                }
                // The matching wrapper is held on to, and the ones passed over are put back at
                // once. From here each way out of this round must put back the wrapper, and the
                // entry too once it is found.
                if (w->barrier.SameTarget(*entity->ObjectRef()))
                    wrapper = w;
                else
                    design->wrappers.PutBack(w);
            }
            if (!wrapper)
                continue;
            FPerturb* entry = nullptr;
            const int32 entries = wrapper->perturbations.Count();
            for (int32 i = 0; i < entries && !entry; ++i) {
                FPerturb* p = nullptr;
                if (int16 code = wrapper->perturbations.Get(p, i, PtFromStart)) {
                    ReportDBError(Handle(), code, kBarrierViewSource, 1428);
                    break;
                }
                // An entry belongs to the segment that starts at its first point, so the start
                // reference is enough to find it.
                if (p->firstPoint.SameTarget(*entity->StartPointRef()))
                    entry = p;
                else
                    wrapper->perturbations.PutBack(p);
            }
            FBarrierPoint* start = nullptr;
            if (entry && entry->firstPoint.LoadTarget(start) != PtOK)
                start = nullptr;
            if (!entry || !start) {
                if (entry)
                    wrapper->perturbations.PutBack(entry);
                design->wrappers.PutBack(wrapper);
                continue;
            }
            // Choices run from 0 to this maximum. With 2 perturbations up and 1 down it is 2 + 1 +
            // 1 = 4, which leaves choices 1 to 4 for the heights and 0 for no wall. The step
            // values are copied out before the point is unloaded.
            const int16 max = int16(start->perturbationsUp + start->perturbationsDown + 1);
            const bool noStep = start->perturbationIncrement.value == 0.0f;
            entry->firstPoint.UnloadTarget();
            const int16 previous = entry->choice;
            int16 n = previous;
            if (up)
                n = n < max ? int16(n + 1) : max;
            else
                n = n >= 1 ? int16(n - 1) : int16(0);
            // At a limit the choice does not move: with a maximum of 4, up from 4 gives 4 and down
            // from 0 gives 0. Nothing is stored or announced then, and if this holds for all the
            // selected segments the user hears a beep.
            if (n == previous) {
                wrapper->perturbations.PutBack(entry);
                design->wrappers.PutBack(wrapper);
                continue;
            }
            entry->choice = n;
            if (int16 code = entry->Store()) {
                // Memory goes back to what the database has, and the break ends the whole command.
                // Segments moved before this one keep their new choice and are still announced
                // below.
                entry->choice = previous;
                ReportDBError(Handle(), code, kBarrierViewSource, 838);
                wrapper->perturbations.PutBack(entry);
                design->wrappers.PutBack(wrapper);
                break;
            }
            // Only the stored half follows the move. The remembered half stays as the goal of a
            // restore, and the difference lets KeepRevertedChoices tell the view's own moves from
            // those of a revert.
            if (const auto kept = rememberedChoices.find(entry->ObjectId()); kept != rememberedChoices.end())
                kept->second.stored = n;
            // The segment is taken out of the drawing and added again, so that it is drawn at its
            // new choice.
            segment->UpdateDesignDrawing(this, designData->DataArea(), QZ_DELETE, units, false);
            segment->UpdateDesignDrawing(this, designData->DataArea(), QZ_ADD, units, false);
            SetDirty(true, true);
            NotifyPerturbation(design, wrapper, entry, previous, 0, false);
            changed = true;
            // Between two heights a zero increment moves nothing; to or from 0 the walls come and go.
            heightMoved = heightMoved || !noStep || previous == 0 || n == 0;
            wrapper->perturbations.PutBack(entry);
            design->wrappers.PutBack(wrapper);
        }
    }
    // The line-of-sight markers and the finishing notification come once after the loop, not once
    // per segment.
    if (changed) {
        UpdateLineOfSightMarkers();
        NotifyCode(vnPerturbFinished, 1, true);
        Invalidate(true);
        // The step was taken, but the user would see nothing happen without being told why.
        if (!heightMoved)
            SegmentError(IDS_ZERO_PERTURBATION_INCREMENT);
    } else if (anySegment) {
        MessageBeep(0);
    } else {
        SegmentError(25614);
    }
}

// The status is worked out anew for the whole design before the markers are drawn again, as a
// moved wall can change which lines it blocks. Returns early when the design has no lines.
void FBarrierElevationView::UpdateLineOfSightMarkers() {
    if (!design || design->losLines.Count() == 0 || !designData)
        return;
    UpdateLineOfSightStatus(*design, nullptr);
    for (FScreenEntity* e : *designData->Entities())
        if (e->GetEntityType() == kEntityLineOfSight) {
            e->UpdateDrawing(this, designData->DataArea(), QZ_DELETE, false);
            e->UpdateDrawing(this, designData->DataArea(), QZ_ADD, false);
        }
}

void FBarrierElevationView::LineOfSight() {
    FVEPDocument* doc = GetVEPDocument();
    if (!design || !designData || !doc)
        return;
    {
        FWaitCursorScope wait;
        // The selection may point at entities about to be deleted, so it is emptied first.
        // Roadways are taken out together with the old lines, and both are added again after the
        // calculation.
        selectionList.clear();
        FScreenEntityList gone;
        designData->SelectEntitiesOfType(gone, kEntityLineOfSight);
        designData->SelectEntitiesOfType(gone, kEntityRoadway);
        designData->DeleteEntities(gone, false);
    }
    CalculateLineOfSight(Handle(), *design, *doc);
    {
        FWaitCursorScope wait;
        QApplication::processEvents();
        UpdateLineOfSightStatus(*design, nullptr);
        designData->AddLineOfSightEntities();
        designData->AddRoadwayEntities();
        // Events handled by processEvents can include a click that selects something, so the
        // selection is emptied a second time.
        selectionList.clear();
        SetDirty(true, true);
    }
    Invalidate(true);
}

// Returns false only when an unapplied edit stands in the way. A design that fails to store is
// reported, and the view then keeps its dirty state and its old baseline, so the moves can still
// be restored.
bool FBarrierElevationView::VnCommit(bool) {
    FVEPDocument* doc = GetVEPDocument();
    if (doc && doc->FindUnappliedEdit(true, 25619, nullptr))
        return false;
    if (!design)
        return true;
    if (int16 code = design->Store()) {
        ReportDBError(Handle(), code, kBarrierViewSource, 1290);
        return true;
    }
    if (doc)
        doc->MarkChanged(false, true);
    KeepRememberedChoices();
    SetDirty(false, true);
    return true;
}

void FBarrierElevationView::RememberAs() {
    FVEPDocument* doc = GetVEPDocument();
    if (!doc || !design)
        return;
    FBarrierDesign* current = design;
    FBarrierDesignSaveAsDialog picker(this, &current, *doc);
    if (picker.Execute() != IDOK || !picker.Accepted() || picker.AcceptedName().empty())
        return;
    // A design still called "unsaved" is simply given the chosen name. Any other name leads to a
    // copy, so that the design opened stays in the database beside the new one.
    if (design->name == PtString("unsaved")) {
        design->name = picker.AcceptedName().c_str();
    } else {
        auto* copy = new FBarrierDesign(*design);
        copy->name = picker.AcceptedName().c_str();
        if (!copy->DatabaseOf() || !copy->ObjectId())
            if (int16 code = copy->AssignToDatabase(doc->GetDatabase())) {
                ReportDBError(Handle(), code, kBarrierViewSource, 1087);
                copy->Release();
                return;
            }
        // The copy is stored before the old design is touched; if this fails, the view goes on
        // with the old design and its moves intact.
        if (int16 code = copy->Store()) {
            ReportDBError(Handle(), code, kBarrierViewSource, 1091);
            copy->Release();
            return;
        }
        FBarrierDesign* old = design;
        // SetDesign will Forget the old design, and it is still needed for the notification and
        // the Release after that, so a reference of our own keeps it alive.
        old->Retain();
        // The copy took the heights shown; the old design keeps those it was remembered with.
        RestoreRememberedChoices();
        if (int16 code = old->Reread())
            ReportDBError(Handle(), code, kBarrierViewSource, 1101);
        FDesignPairRecord pair{old, copy};
        doc->NotifyViews(vnBarrierDesignReplaced, reinterpret_cast<std::intptr_t>(&pair), this);
        // The copy shows the same barriers: what was selected stays selected once its drawing is built,
        // so that the next Perturb goes on where the analyst was.
        keptSelection.clear();
        for (FScreenEntity* e : selectionList) {
            FKeptEntity k{e->GetEntityType(), {}, {}, {}};
            if (e->ObjectRef())
                k.object = *e->ObjectRef();
            if (e->StartPointRef())
                k.start = *e->StartPointRef();
            if (e->EndPointRef())
                k.end = *e->EndPointRef();
            keptSelection.push_back(std::move(k));
        }
        SetDesign(copy);
        old->Release();
        // Gives up the reference from creating the copy. The view's own hold on it is the Remember
        // in SetDesign.
        copy->Release();
    }
    setUpPending = 1;
    SetDocTitle(doc->GetTitle().c_str(), titleIndex);
    // Stores the design under its new name and makes the heights shown the baseline.
    VnCommit(false);
    Invalidate(true);
}

void FBarrierElevationView::Open() {
    FVEPDocument* doc = GetVEPDocument();
    if (!doc)
        return;
    FBarrierDesign* chosen = nullptr;
    FBarrierDesignDialog picker(this, &chosen, *doc);
    if (picker.Execute() != IDOK || !chosen)
        return;
    // The chosen design goes into a new view, and this one keeps its own. The reference from the
    // dialog is released whether or not a view was made.
    if (auto* view = dynamic_cast<FBarrierElevationView*>(CreateBarrierElevationView(*doc)))
        view->SetDesign(chosen);
    chosen->Release();
}

// ---- notifications

bool FBarrierElevationView::HandleNotification(int code, std::intptr_t item) {
    if (code == vnPerturbFinished)
        return VnAllObjectsChanged(reinterpret_cast<ViewNotificationStruct*>(item));
    return FPerspectiveView::HandleNotification(code, item);
}

bool FBarrierElevationView::VnObjectDeleted(ViewNotificationStruct* record) {
    return VnObjectChanged(record);
}

bool FBarrierElevationView::VnObjectChanged(ViewNotificationStruct* record) {
    if (!record || !record->object.HasTarget() || !designData || !design)
        return true;
    FScreenEntityList found;
    designData->FindEntitiesOfObject(found, record->object);
    if (found.empty())
        return true;
    // The same design is passed back in to rebuild the drawing while the remembered choices stay.
    // Objects that are not drawn here were turned away above, which spares a rebuild.
    SetDesign(design);
    selectionList.clear();
    setUpPending = 1;
    if (record->value != 0)
        Invalidate(true);
    return true;
}

bool FBarrierElevationView::VnUnitsChanged(std::intptr_t) {
    selectionList.clear();
    if (designData)
        designData->AddBarrierEntities(QZ_MODIFY);
    Invalidate(true);
    return true;
}

bool FBarrierElevationView::VnRevert(bool) {
    selectionList.clear();
    // The moves are already in the database, so the remembered choices must be written back before
    // the design is read again; reading alone would bring the moved heights back.
    RestoreRememberedChoices();
    if (design && (!design->DatabaseOf() || !design->ObjectId())) {
        SetDirty(false, true);
        return true;
    }
    FBarrierDesign* reread = design;
    if (design) {
        // This reference keeps the design alive through SetDesign. A design found deleted is
        // replaced by null, and after any other failure the present drawing stays on screen.
        design->Retain();
        const int16 code = design->Reread();
        if (code == PtObjectDeleted) {
            design->Release();
            reread = nullptr;
        } else if (code) {
            design->Release();
            ReportDBError(Handle(), code, kBarrierViewSource, 1239);
            SetDirty(false, true);
            return true;
        }
    }
    SetDesign(reread);
    if (reread)
        reread->Release();
    SetDirty(false, true);
    setUpPending = 1;
    keepWindow = 1;
    Invalidate(true);
    return true;
}

bool FBarrierElevationView::VnRunReverted(std::intptr_t item) {
    FObjectView::VnRunReverted(item);
    // A design that is not stored has nothing to be read again from, but its records may still
    // have been changed, so the baseline is checked all the same.
    if (!design || !design->IsStored()) {
        KeepRevertedChoices();
        return true;
    }
    const int16 code = design->Reread();
    if (code == PtOK)
        KeepRevertedChoices();
    if (code == PtObjectDeleted) {
        // The other views are told while this view still holds the design, so the pointer in the
        // record is good for the length of the call. The drawing is dropped next, and the design
        // itself last.
        PtObject* gone = design;
        FDesignRecord record{&gone};
        GetDocument().NotifyViews(vnBarrierDesignDeleted, reinterpret_cast<std::intptr_t>(&record), this);
        SetDrawingData(nullptr);
        delete designData;
        designData = nullptr;
        design->Forget();
        design = nullptr;
    } else if (code) {
        ReportDBError(Handle(), code, kBarrierViewSource, 1183);
    }
    return true;
}

void FBarrierElevationView::EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) {
    // The Shift key also arrives as a key of its own and is ignored. The high bit of GetKeyState
    // tells that Shift is held: then the arrows step along the barrier or change the height, and
    // without it the key goes to the perspective view.
    if (key == VK_SHIFT)
        return;
    if (!(GetKeyState(VK_SHIFT) & 0x8000)) {
        FPerspectiveView::EvKeyDown(key, repeatCount, flags);
        return;
    }
    if (!design) {
        SegmentError(25012);
        return;
    }
    switch (key) {
    case VK_LEFT:
        PreviousSegment();
        break;
    case VK_RIGHT:
        NextSegment();
        break;
    case VK_UP:
        Perturb(true);
        break;
    case VK_DOWN:
        Perturb(false);
        break;
    default:
        break;
    }
}
