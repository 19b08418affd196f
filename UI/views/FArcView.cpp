/*
 * Shows one roadway as a profile, with distance along the road across and elevation upwards, and
 * lets elevations be entered by mouse or digitizer puck. Both input paths convert the position to
 * world coordinates, snap it to a nearby end and pass it to InputProfilePoint, which changes an
 * existing point or inserts a new one, then interpolates, stores and redraws. The first device
 * used for a point locks out the other through mouseInput and digitizerInput. Points entered by
 * hand carry a profileElevation flag, which interpolation uses as its fixed ends. The view
 * remembers its roadway while showing it and owns profileData, which must be detached from drawing
 * before it is deleted.
 */
#include "UI/views/FArcView.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FRoadway.h"
#include "SCRNENTY/FArcViewScreenEntities.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/views/FQZDataArcView.h"
#include "UI/views/FRegisterDialogs.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/objdb/PtCodes.h"

#include <cmath>
#include <vector>

namespace {

// Distance in plan only; z plays no part. Points 3 apart in x and 4 apart in y give 5, whatever
// their elevations.
double PlanDistance(const FPoint& a, const FPoint& b) {
    return std::hypot(double(b.x.value) - a.x.value, double(b.y.value) - a.y.value);
}

// The roadway's points in order, each held until Release.
struct HeldPoints {
    // Retain comes before ReleasePoint, so the point stays loaded when the walk gives up its own
    // hold. Any code other than PtOK ends the walk.
    explicit HeldPoints(FRoadway* road) : road(road) {
        FPoint* p = nullptr;
        for (int16 c = road->GetFirstPoint(p); c == PtOK; c = road->GetNextPoint(p)) {
            p->Retain();
            points.push_back(p);
            road->ReleasePoint(p);
        }
    }
    ~HeldPoints() {
        for (FPoint* p : points)
            p->Release();
    }
    FRoadway* road;
    std::vector<FPoint*> points;
};

int16 FlagOf(const FPoint* p) {
    // A point that is not an FRoadPoint has no flag and reads as not entered, so interpolation may
    // change its elevation.
    auto* r = dynamic_cast<const FRoadPoint*>(p);
    return r ? r->profileElevation : 0;
}

} // namespace

FArcView::FArcView(FVEPDocument& document, QWidget* parent)
    : FInputObjectView(document, parent, 0.0, 0.0, 1.0, 1000000.0) {
    shownFilter.SetShowRoadways(1);
    shownFilter.SetShowDxfObjects(1);
    shownFilter.SetShowDxfBackground(1);
    // Copied after the three switches are set, so the filter offered starts out with the same
    // types as the one shown.
    offeredFilter.CopyFrom(shownFilter);
    coordinateLabels = 0;
    AddCommands();
}

FArcView::~FArcView() {
    if (theControlBar)
        theControlBar->ReleaseInterpolateButton();
    // Drawing is detached first, so nothing refers to profileData when it is deleted. Forget then
    // balances the Remember made in SetRoadway.
    SetDrawingData(nullptr);
    delete profileData;
    if (roadway)
        roadway->Forget();
}

void FArcView::AddCommands() {
    SetCommand(138, [this] {
        if (!CheckAppliedEdits(25619))
            return;
        BeginReferencePick(2, 184);
    });
    SetEnabler(138, [](TCommandEnabler& ce) { ce.Enable(true); });
    for (int id : {209, 210, 211, 296, 24325, 294, 295})
        DisableCommand(id);
    // Interpolation applies to profile points only, so its command is available just while they
    // are being entered.
    SetEnabler(269, [this](TCommandEnabler& ce) { ce.Enable(inputState == kInputProfile); });
}

void FArcView::SetRoadway(FRoadway* road) {
    // Only a different roadway is forgotten here and remembered below. Passing the one already
    // shown rebuilds the drawing without changing its hold, which VnRevert relies on.
    if (roadway && road != roadway) {
        roadway->Forget();
        roadway = nullptr;
    }
    SetDrawingData(nullptr);
    delete profileData;
    profileData = new FQZDataArcView(this, GetVEPDocument(), road);
    if (road && road != roadway) {
        roadway = road;
        roadway->Remember();
    }
    SetDrawingData(profileData);
    ResetGraphics(false);
    // The selected entities came from the profileData just deleted, so the list must not outlive
    // it.
    selectionList.clear();
}

// ---- profile input

void FArcView::ClearElevationFlags() {
    if (theControlBar)
        theControlBar->ReleaseInterpolateButton();
    if (!roadway)
        return;
    HeldPoints held(roadway);
    for (FPoint* p : held.points)
        if (auto* r = dynamic_cast<FRoadPoint*>(p)) {
            r->profileElevation = 0;
            // Each point is stored on its own. An error stops the loop, with the earlier points
            // already cleared in the database.
            if (int16 code = r->Store(3)) {
                ReportDBError(Handle(), code, kArcViewSource, __LINE__);
                return;
            }
        }
}

void FArcView::SelectRoadway() {
    if (!profileData || !roadway)
        return;
    PtOnDemand<FPolylineObject> ref;
    // Entities are found by the object they draw, so this selects the segments of the whole
    // roadway. It has to be called again after the entities are rebuilt.
    ref.SetTarget(roadway);
    FScreenEntityList found;
    profileData->FindEntitiesOfObject(found, ref);
    selectionList.assign(found.begin(), found.end());
}

void FArcView::ToggleProfileInput() {
    if (!roadway)
        return;
    // A second call while input is active ends it: the cross hair is erased, input goes idle
    // through BeginInput and the flags are cleared.
    if (inputState == kInputProfile) {
        DrawCrossHair({0, 0});
        BeginInput(nullptr, -1);
        ClearElevationFlags();
        return;
    }
    // Flags left from an earlier session would act as fixed ends for interpolation, so they are
    // cleared before input starts.
    ClearElevationFlags();
    BeginInput(nullptr, kInputProfile);
    inputState = kInputProfile;
    // No puck point has been entered yet; this keeps the first one from being taken for a repeat,
    // which would end input.
    lastPuck = {-1, -1};
    SelectRoadway();
    crossHair = {0, 0};
    bandErased = 1;
    Invalidate(true);
}

void FArcView::DrawCrossHair(TPoint point) {
    const QRect r = rect();
    // Inverting the same lines a second time restores the picture, so the old cross hair is
    // removed by drawing it again. That must be skipped when bandErased says a repaint has already
    // removed it, or the lines would reappear. A position with x or y of 0 stands for no cross
    // hair, which is why callers pass {0, 0} to erase it.
    if (!bandErased && crossHair.x != 0 && crossHair.y != 0) {
        InvertLine({0, crossHair.y}, {r.width(), crossHair.y});
        InvertLine({crossHair.x, 0}, {crossHair.x, r.height()});
    }
    if (point.x != 0 && point.y != 0) {
        InvertLine({0, point.y}, {r.width(), point.y});
        InvertLine({point.x, 0}, {point.x, r.height()});
    }
    crossHair = point;
}

void FArcView::EvMouseMove(unsigned keys, TPoint point) {
    if (inputState != kInputProfile) {
        FInputObjectView::EvMouseMove(keys, point);
        return;
    }
    if (digitizerInput)
        return;
    ShowPosition(point);
    DrawCrossHair(point);
    bandErased = 0;
}

void FArcView::EvLButtonDown(unsigned keys, TPoint point) {
    // While points are being entered or picked, the press does nothing and the release does the
    // work. When idle it goes straight to FQZCADWindow, passing over FInputObjectView.
    if (inputState == kInputIdle && pickMode == -1)
        FQZCADWindow::EvLButtonDown(keys, point);
}

void FArcView::EvRButtonDown(unsigned keys, TPoint point) {
    if (inputState != kInputProfile) {
        FInputObjectView::EvRButtonDown(keys, point);
        return;
    }
    if (digitizerInput)
        return;
    // The cross hair is erased while input is still active, before EndInput changes the state.
    DrawCrossHair({0, 0});
    EndInput(true);
}

void FArcView::EvLButtonUp(unsigned keys, TPoint point) {
    if (inputState != kInputProfile) {
        FInputObjectView::EvLButtonUp(keys, point);
        return;
    }
    if (digitizerInput)
        return;
    // Set before the conversion, so even a click that can't be converted makes the digitizer
    // handlers ignore the puck.
    mouseInput = 1;
    FPoint world;
    if (!ScreenToWorld(int16(point.x), int16(point.y), world))
        return;
    int16 cx = int16(point.x), cy = int16(point.y);
    // Snapping updates both the screen position and the world point; the move event then brings
    // the cross hair to the snapped place before the point is entered.
    if (SnapToNearestEnd(cx, cy, world))
        EvMouseMove(keys, {cx, cy});
    InputProfilePoint(world);
}

void FArcView::AddDigitizedPoint(int32 x, int32 y) {
    if (inputState != kInputProfile) {
        FInputObjectView::AddDigitizedPoint(x, y);
        return;
    }
    if (mouseInput)
        return;
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* preferences = doc ? doc->GetPreferences() : nullptr;
    const bool registered = preferences && preferences->profileRegistered != 0;
    if (preferences)
        preferences->Release();
    // Tablet positions can't be converted to the profile without a stored registration, so input
    // ends with a message instead of entering a wrong elevation.
    if (!registered) {
        EndInput(true);
        FResourceString text(ApplicationModule(), 200);
        MessageBox(Handle(), text.Load(25602), "Object Input Error", MB_OK);
        return;
    }
    digitizerInput = 1;
    FPoint world;
    TabletToWorld(MakeViewPoint(double(x), double(y)), world);
    int16 cx = 0, cy = 0;
    WorldPointToScreen(world, cx, cy);
    FPoint snapped, tablet;
    int16 sx = cx, sy = cy;
    // The snapped point is used only if it can also be converted back to the tablet, because the
    // cursor is moved through tablet coordinates. Otherwise the original position stands.
    if (SnapToNearestEnd(sx, sy, snapped) && WorldToTablet(snapped, tablet)) {
        TrackDigitizer(int32(tablet.x.value), int32(tablet.y.value));
        world = snapped;
        cx = sx;
        cy = sy;
    }
    // Pressing twice on one pixel ends input: after a point at {120, 80}, another that lands on
    // {120, 80} adds nothing and finishes.
    if (cx == lastPuck.x && cy == lastPuck.y) {
        EndInput(true);
        MessageBeep(0);
        return;
    }
    InputProfilePoint(world);
    MessageBeep(0);
    lastPuck = {cx, cy};
}

void FArcView::TrackDigitizer(int32 x, int32 y) {
    if (inputState != kInputProfile) {
        FInputObjectView::TrackDigitizer(x, y);
        return;
    }
    if (mouseInput)
        return;
    FPoint world;
    TabletToWorld(MakeViewPoint(double(x), double(y)), world);
    const double wx = world.x.value, wy = world.y.value;
    const double x0 = windowMin.x.value, x1 = windowMax.x.value;
    const double y0 = windowMin.y.value, y1 = windowMax.y.value;
    // A puck beyond the window, by more than the drawing tolerance, pans the view about the window
    // centre; for x from 0 to 1000 that centre is 500. The repaint removes the cross hair, so
    // bandErased is set and nothing is drawn until the next movement.
    if (wx < x0 - DrawingTolerance(x0) || wx > x1 + DrawingTolerance(x1) || wy < y0 - DrawingTolerance(y0) ||
        wy > y1 + DrawingTolerance(y1)) {
        Pan(world, MakeViewPoint((x0 + x1) / 2, (y0 + y1) / 2));
        Invalidate(true);
        bandErased = 1;
        return;
    }
    int16 cx = 0, cy = 0;
    if (!WorldPointToScreen(world, cx, cy))
        return;
    ShowPosition({cx, cy});
    DrawCrossHair({cx, cy});
    bandErased = 0;
    PlaceCursor({cx, cy});
}

void FArcView::FinishInputByPuck(int32, int32) {
    // Ends only input that the puck itself has started; with mouse input the press is ignored.
    if (inputState != kInputIdle && digitizerInput) {
        DrawCrossHair({0, 0});
        EndInput(true);
    }
}

void FArcView::InputProfilePoint(const FPoint& world) {
    FVEPDocument* doc = GetVEPDocument();
    if (!doc || !roadway || !profileData)
        return;
    int16 cx = 0, cy = 0;
    WorldPointToScreen(world, cx, cy);
    DrawCrossHair({0, 0});
    // An edit still open elsewhere could conflict with this change to the roadway, so input ends
    // before anything is modified.
    if (doc->FindUnappliedEdit(true, 25617, nullptr)) {
        EndInput(true);
        Invalidate(true);
        return;
    }
    FPointOnDemand* nearPoint = nullptr;
    FArcViewRoadwayScreenEntity* segment = nullptr;
    for (FScreenEntity* e : *profileData->Entities()) {
        auto* s = dynamic_cast<FArcViewRoadwayScreenEntity*>(e);
        if (!s)
            continue;
        // Only the horizontal position decides the hit. An end point close by is preferred to the
        // segment spanning the same place, so clicking near an existing point changes it instead
        // of adding another beside it.
        if ((nearPoint = s->EndPointNearScreenX(this, cx)))
            break;
        if (s->SpansScreenX(this, cx)) {
            segment = s;
            break;
        }
    }
    // The position lies before the start or past the end of the profile. Input stays active, so
    // another point can be tried.
    if (!nearPoint && !segment) {
        FResourceString text(ApplicationModule(), 200);
        MessageBox(Handle(), text.Load(25063), "Point Input Error", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The edit begins after a target is found and before the first change, so a miss leaves no
    // edit behind.
    doc->BeginEdit(this);
    if (nearPoint) {
        // The point is loaded through a copy of the reference, leaving the one held by the screen
        // entity alone. Each path after a successful load must unload it.
        FPointOnDemand ref(*nearPoint);
        FPoint* loaded = nullptr;
        if (int16 code = ref.LoadTarget(loaded)) {
            ReportDBError(Handle(), code, kArcViewSource, __LINE__);
            return;
        }
        auto* point = dynamic_cast<FRoadPoint*>(loaded);
        // The vertical axis of the profile is elevation, so world y becomes the point's z; its
        // plan position stays the same.
        loaded->z.value = world.y.value;
        if (point)
            point->profileElevation = 1;
        if (int16 code = loaded->Store(3)) {
            ReportDBError(Handle(), code, kArcViewSource, __LINE__);
            ref.UnloadTarget();
            return;
        }
        InterpolateElevations(point);
        ref.UnloadTarget();
    } else {
        FPreferences* preferences = doc->GetPreferences();
        FPoint* created = roadway->CreatePoint(preferences, nullptr);
        if (preferences)
            preferences->Release();
        if (!created)
            return;
        // World x is a distance along the road, which the segment turns into a plan position. If
        // that fails, the new point is released before it reaches the database.
        if (!segment->PlanPointAtDistance(this, world.x.value, *created)) {
            created->Release();
            return;
        }
        created->z.value = world.y.value;
        auto* point = dynamic_cast<FRoadPoint*>(created);
        if (point)
            point->profileElevation = 1;
        // From here each step runs only while code is 0, so the first failure skips the rest and
        // is reported once at the end.
        int16 code = created->AssignToDatabase(doc->GetDatabase());
        if (!code)
            code = created->Store(3);
        // The new point goes before the segment's end point.
        FPointOnDemandLSet* set = roadway->GetPointSet();
        int32 at = -1;
        // Finds the index of the segment's end point. If it is 3, the set is positioned at 3 and
        // the new point goes in there, moving the old end point to 4. Each reference fetched is
        // put back, whether it matches or not.
        for (int32 i = 0; !code && set && i < set->Count() && at < 0; ++i) {
            FPointOnDemand member;
            if ((code = set->GetReference(member, i, PtFromStart)))
                break;
            if (member.SameTarget(*segment->EndPointRef()))
                at = i;
            set->PutBackReference(member);
        }
        if (!code && at < 0)
            code = PtNotFound;
        if (!code)
            code = set->Seek(at, PtFromStart);
        if (!code)
            code = set->Insert(created);
        // The roadway is stored as well because its point set has changed, not just the new point.
        if (!code)
            code = roadway->Store(3);
        if (code) {
            ReportDBError(Handle(), code, kArcViewSource, __LINE__);
            created->Release();
            return;
        }
        // Must come before Release, since point and created are the same object.
        InterpolateElevations(point);
        created->Release();
    }
    // The update may replace the entities, so the selection is emptied first and built again by
    // SelectRoadway afterwards. The run's shared drawing data is updated too, and the other views
    // are then notified.
    selectionList.clear();
    profileData->UpdateObject(roadway, QZ_MODIFY, true, false);
    if (auto* shared = dynamic_cast<FQZData*>(doc->GetDrawingData()))
        shared->UpdateObject(roadway, QZ_MODIFY, true, false);
    NotifyObject(roadway, nullptr, vnObjectChanged, 1, false);
    SelectRoadway();
    bandErased = 1;
    Invalidate(true);
    SetDirty(true, true);
}

// Runs only with the Interpolate button down. The new point is matched by address among the held
// points, so it must still be loaded; a null or unmatched point changes nothing.
void FArcView::InterpolateElevations(FRoadPoint* from) {
    if (!from || !roadway || !theControlBar || !theControlBar->IsInterpolateDown())
        return;
    HeldPoints held(roadway);
    const std::vector<FPoint*>& p = held.points;
    std::size_t at = 0;
    while (at < p.size() && p[at] != from)
        ++at;
    if (at == p.size())
        return;
    // Between two entered points the others follow a straight grade by plan length; two entered points at
    // one plan position leave the points between them alone.
    const auto between = [&](std::size_t a, std::size_t b, double total) {
        if (!(total > 1e-7))
            return;
        double d = 0.0;
        for (std::size_t i = a + 1; i < b; ++i) {
            d += PlanDistance(*p[i - 1], *p[i]);
            if (FlagOf(p[i]))
                continue;
            // With elevations 10 and 20 at the ends, 200 apart, a point 50 from the first gets 10
            // + 10 * 50 / 200 = 12.5.
            p[i]->z.value = float(p[a]->z.value + (p[b]->z.value - p[a]->z.value) * d / total);
            if (int16 code = p[i]->Store(3)) {
                ReportDBError(Handle(), code, kArcViewSource, __LINE__);
                return;
            }
        }
    };
    double total = 0.0;
    // Walks back to the nearest entered point, adding up length on the way. The test before the
    // decrement keeps the unsigned index from wrapping, and a new point at index 0 skips the loop.
    // With no entered point on a side, that side is left alone.
    for (std::size_t i = at; i-- > 0;) {
        total += PlanDistance(*p[i], *p[i + 1]);
        if (FlagOf(p[i])) {
            between(i, at, total);
            break;
        }
    }
    total = 0.0;
    for (std::size_t i = at + 1; i < p.size(); ++i) {
        total += PlanDistance(*p[i - 1], *p[i]);
        if (FlagOf(p[i])) {
            between(at, i, total);
            break;
        }
    }
}

// ---- registration

int FArcView::RegisterWithPickedPoints(const FPoint points[3]) {
    FVEPDocument* doc = GetVEPDocument();
    if (!doc)
        return IDCANCEL;
    FRegisterProfileExistingDialog dialog(this, *doc, points, true);
    const int result = dialog.Execute();
    // Only OK applies the registration, which is read back from the run's preferences; cancelling
    // keeps the current matrix.
    if (result == IDOK)
        ApplyStoredRegistration();
    return result;
}

void FArcView::ApplyStoredRegistration() {
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* preferences = doc ? doc->GetPreferences() : nullptr;
    if (!preferences)
        return;
    SetRegistrationMatrix(preferences->profileRegistration);
    preferences->Release();
}

// ---- notifications

// Deleted and changed: the view's own roadway is redrawn with the flag given.
bool FArcView::UpdateNotifiedRoadway(ViewNotificationStruct* record, int16 uflag) {
    // Notices about other types, hidden types or records without an object are passed over, still
    // returning true.
    if (!record || !roadway || !profileData || record->viewType != kViewRoadway ||
        !shownFilter.IsTypeShown(record->viewType) || !record->object.HasTarget())
        return true;
    PtOnDemand<FObject> mine;
    mine.SetTarget(roadway);
    // Compares the stored objects' identity, so a notice about another roadway leaves this profile
    // alone.
    if (!record->object.SameTarget(mine))
        return true;
    selectionList.clear();
    profileData->UpdateObject(roadway, uflag, true, false);
    // The sender decides whether to repaint at once; the drawing data is updated either way.
    if (record->value) {
        bandErased = 1;
        Invalidate(true);
    }
    return true;
}

bool FArcView::VnObjectDeleted(ViewNotificationStruct* record) {
    return UpdateNotifiedRoadway(record, QZ_DELETE);
}

bool FArcView::VnObjectChanged(ViewNotificationStruct* record) {
    return UpdateNotifiedRoadway(record, QZ_MODIFY);
}

// False means the roadway is gone and the pointer has been cleared; having no roadway to begin
// with counts as success.
bool FArcView::RereadRoadway() {
    if (!roadway)
        return true;
    if (!roadway->DatabaseOf()) {
        roadway = nullptr;
        return false;
    }
    const int16 code = roadway->Reread();
    // Only a deleted object makes the view let go of its roadway. Other errors are reported and
    // the roadway is kept.
    if (code == PtObjectDeleted) {
        roadway->Forget();
        roadway = nullptr;
        return false;
    }
    if (code)
        ReportDBError(Handle(), code, kArcViewSource, __LINE__);
    return true;
}

bool FArcView::VnRunReverted(std::intptr_t item) {
    FInputObjectView::VnRunReverted(item);
    RereadRoadway();
    return true;
}

bool FArcView::VnRevert(bool clear) {
    FInputObjectView::VnRevert(clear);
    SetDirty(false, false);
    selectionList.clear();
    // The old drawing is removed before the roadway is read again, because its entities were built
    // from the state before the revert. SetRoadway then rebuilds it, with no roadway if that was
    // deleted.
    SetDrawingData(nullptr);
    delete profileData;
    profileData = nullptr;
    RereadRoadway();
    FRoadway* road = roadway;
    SetRoadway(road);
    keepWindow = 0;
    Invalidate(true);
    return true;
}
