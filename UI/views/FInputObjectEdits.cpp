// The Edit menu's geometric commands of the input views: add a point within a segment, subdivide it,
// divide an object in two, combine two objects, delete objects or one point of a segment. Each works on
// the view's selection, changes the run inside the view's edit transaction, updates the view's drawing
// and tells the other views.

#include "UI/views/FInputObjectView.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "SCRNENTY/FSkewScreenEntities.h"
#include "UI/dialogs/FSegmentDialogs.h"
#include "UI/dialogs/input/FRoadwaySegmentDialog.h"
#include "cadkit/qz_plane.h"
#include "cadkit/qz_space.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/base/WaitCursor.h"
#include "platform/objdb/PtCodes.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace {

constexpr const char* kSource = kInputViewSource;

// Sum of a relative and an absolute part, so that comparisons work at large coordinates and near
// zero: 1000 gives 0.0001001, 0 gives 1e-7. The argument's sign has no effect.
double Tol(double v) {
    return std::fabs(v) * 1e-7 + 1e-7;
}

// The string is read from the application module's resources on each call. Some of these texts
// serve as printf formats further down, so their placeholders must match the arguments passed
// there.
std::string Text(unsigned id) {
    FResourceString s(ApplicationModule(), 200);
    return s.Load(id);
}

bool IsSkewLine(const FScreenEntity* e) {
    return dynamic_cast<const FSkewViewScreenEntity*>(e) != nullptr;
}

bool TypeIn(const FScreenEntity* e, std::initializer_list<int16> types) {
    for (int16 t : types)
        if (e->GetEntityType() == t)
            return true;
    return false;
}

// Guards each use of ObjectRef() before the command dereferences it: an entity may have no
// reference at all, or a reference without a target, and both give false.
bool HasObject(const FScreenEntity* e) {
    return e->ObjectRef() && e->ObjectRef()->HasTarget();
}

// Accepts null and clears the caller's pointer, so a second Drop of the same variable does
// nothing. The result of Release is ignored here; where a count left above zero must be reported,
// the commands call Release themselves.
void Drop(PtObject*& object) {
    if (object)
        object->Release();
    object = nullptr;
}

// A T*& cannot bind to a PtObject*&, so the pointer goes through a PtObject* copy. For that copy
// the plain overload is preferred to the template, so the call does not recurse. The copy is what
// gets cleared, hence the separate assignment to object.
template <class T> void Drop(T*& object) {
    PtObject* p = object;
    Drop(p);
    object = nullptr;
}

// Loads the target of a reference and keeps a hold of its own; the reference's hold ends at once.
template <class T> int16 LoadHeld(const PtOnDemand<T>* ref, T*& out) {
    out = nullptr;
    if (!ref)
        return PtBadArgument;
    // Loading goes through a copy, so the const reference owned by the screen entity is left as it
    // was, and the load can be ended here with UnloadTarget.
    PtOnDemand<T> copy(*ref);
    T* loaded = nullptr;
    if (int16 code = copy.LoadTarget(loaded))
        return code;
    // A load that succeeds without an object becomes PtNotFound. Callers can therefore rely on out
    // being non-null whenever PtOK comes back, and null on every other code.
    if (!loaded) {
        copy.UnloadTarget();
        return PtNotFound;
    }
    // Retain must come before UnloadTarget: the copy gives up its hold there, and the object could
    // go with it if no other hold existed. The caller must Drop or Release what it receives.
    loaded->Retain();
    copy.UnloadTarget();
    out = loaded;
    return PtOK;
}

// The position of point in the set, or -1.
int32 IndexOf(FPointOnDemandLSet* set, const PtObject* point) {
    if (!set || !point)
        return -1;
    // Points are matched by address, not by coordinates, so two points at the same place stay
    // distinct. Each point fetched is put back before the next one. A failed Get also ends in -1,
    // so callers treat it like a missing point.
    for (int32 i = 0; i < set->Count(); ++i) {
        FPoint* p = nullptr;
        if (set->Get(p, i, PtFromStart) != PtOK)
            return -1;
        const bool same = p == point;
        set->PutBack(p);
        if (same)
            return i;
    }
    return -1;
}

// The point at index of the set, held by the caller.
FPoint* PointAt(FPointOnDemandLSet* set, int32 index) {
    // A null set, a bad index or a failed Get all give null. A point that is returned must be
    // given back with the set's PutBack, as the callers do once they have finished with it.
    FPoint* p = nullptr;
    if (!set || set->Get(p, index, PtFromStart) != PtOK)
        return nullptr;
    return p;
}

// Height is left out on purpose of the comparison: two points one above the other have distance 0.
// Combining uses this to choose the nearest ends; subdividing measures in space instead.
double PlanDistance(const FPoint& a, const FPoint& b) {
    QZ_PNT_2D pa{a.x.value, a.y.value}, pb{b.x.value, b.y.value};
    return QZ_DISTANCE(&pa, &pb);
}

std::string NameOf(const FPolylineObject* object) {
    PtString name;
    object->GetName(&name);
    return name.str();
}

// The object, start point and end point of a selected segment, each held until Release.
struct FHeldSegment {
    FPolylineObject* object = nullptr;
    FPoint* start = nullptr;
    FPoint* end = nullptr;

    // The object once, then its points when asked for.
    int16 Load(const FScreenEntity* e, bool points) {
        // The object is loaded only if it is not yet held, so a caller may first ask for the
        // object alone and later for its points. The points have no such check and must not be
        // held when they are asked for. On an error, whatever was already loaded stays held, so
        // the caller must still call Release.
        if (!object)
            if (int16 code = LoadHeld(e->ObjectRef(), object))
                return code;
        if (!points)
            return PtOK;
        if (int16 code = LoadHeld(e->StartPointRef(), start))
            return code;
        return LoadHeld(e->EndPointRef(), end);
    }
    void ReleasePoints() {
        Drop(start);
        Drop(end);
    }
    // Works after a Load that stopped halfway, because members not loaded are null and Drop skips
    // them. It may also follow ReleasePoints for the same reason.
    void Release() {
        ReleasePoints();
        Drop(object);
    }
};

} // namespace

void FInputObjectView::AddEditCommands() {
    SetCommand(209, [this] { AddPointWithinSegment(); });
    SetCommand(210, [this] { SubdivideSegment(); });
    SetCommand(296, [this] { DivideObject(); });
    SetCommand(211, [this] { CombineObjects(); });
    SetCommand(24325, [this] { DeleteObjects(); });
    SetCommand(294, [this] { DeleteSegmentPoint(true); });
    SetCommand(295, [this] { DeleteSegmentPoint(false); });
    // All seven commands are enabled only while no input is in progress, since each of them
    // replaces or clears the selection and changes objects that an unfinished input could be
    // working on.
    for (int id : {209, 210, 296, 211, 24325, 294, 295})
        SetEnabler(id, [this](TCommandEnabler& ce) { ce.Enable(inputState == kInputIdle); });
}

// ---- Add Point within Segment

FScreenEntity* FInputObjectView::SegmentForNewPoints(const char* selectionCaption) {
    // Shared checks for adding a point and subdividing. Exactly one segment must be selected, and
    // receivers, the three PB types and skew lines are refused with a message.
    if (selectionList.size() != 1) {
        MessageBox(Handle(), Text(25626), selectionCaption, MB_OK);
        return nullptr;
    }
    if (!CheckAppliedEdits(25617))
        return nullptr;
    FScreenEntity* entity = selectionList.front();
    if (TypeIn(entity, {kEntityReceiver, kEntityPBReceiver, kEntityPBSource, kEntityPBDesign}) ||
        IsSkewLine(entity)) {
        MessageBox(Handle(), Text(25629), "Add Point Error", MB_OK);
        return nullptr;
    }
    // An entity without an object gives null with no message, so callers simply stop; the messages
    // for the other refusals have been shown by then.
    return HasObject(entity) ? entity : nullptr;
}

void FInputObjectView::AddPointWithinSegment() {
    FScreenEntity* entity = SegmentForNewPoints("Segment Add Point Error");
    if (!entity)
        return;
    FHeldSegment held;
    if (int16 code = held.Load(entity, true)) {
        held.Release();
        ReportDBError(Handle(), code, kSource, __LINE__);
        return;
    }
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* preferences = doc ? doc->GetPreferences() : nullptr;
    if (!preferences) {
        held.Release();
        return;
    }
    FPolylineObject* object = held.object;
    FPoint* point = object->CreatePoint(preferences, held.start);
    preferences->Release();
    if (!point) {
        held.Release();
        return;
    }
    // The midpoint is summed in double and rounded to float once at the end: x values 10 and 20
    // give 15. Height is averaged as well, so the new point lies on the line between the two ends.
    point->x.value = float((double(held.start->x.value) + held.end->x.value) / 2.0);
    point->y.value = float((double(held.start->y.value) + held.end->y.value) / 2.0);
    point->z.value = float((double(held.start->z.value) + held.end->z.value) / 2.0);
    EraseSelection();
    selectionList.clear();
    doc->BeginEdit(this);
    FPointOnDemandLSet* set = object->GetPointSet();
    // From here each step runs only if the ones before it succeeded, so code keeps the first
    // failure and one report covers them all. The point is put into the database and stored before
    // the set refers to it, and the object is stored last.
    int16 code = point->AssignToDatabase(doc->GetDatabase());
    if (!code)
        code = point->Store(3);
    // The new point is inserted at the index of the segment's end. With the start at 2 and the end
    // at 3, Seek goes to 3 and the new point lands between them. The index must be looked up while
    // held.end is still held.
    const int32 at = code ? -1 : IndexOf(set, held.end);
    if (!code && at < 0)
        code = PtNotFound;
    if (!code)
        code = set->Seek(at, PtFromStart);
    if (!code)
        code = set->Insert(point);
    if (!code)
        code = object->Store(3);
    held.ReleasePoints();
    if (code) {
        ReportDBError(Handle(), code, kSource, __LINE__);
        point->Release();
        held.Release();
        return;
    }
    if (FQZData* data = GetDrawingData())
        data->UpdateObject(object, QZ_MODIFY, true, true);
    NotifyObject(object, nullptr, vnObjectChanged, 1, false);
    point->Release();
    SetDirty(true, object->GetTypeCode() != kTypeContourZone);
    held.Release();
}

// ---- Subdivide Segment

void FInputObjectView::SubdivideSegment() {
    FScreenEntity* entity = SegmentForNewPoints("Segment Subdivide Error");
    if (!entity)
        return;
    FHeldSegment held;
    if (int16 code = held.Load(entity, true)) {
        held.Release();
        ReportDBError(Handle(), code, kSource, __LINE__);
        return;
    }
    FVEPDocument* doc = GetVEPDocument();
    const QZ_PNT_3D a = screen_entity::KitPoint(*held.start);
    const QZ_PNT_3D b = screen_entity::KitPoint(*held.end);
    // Length in space, including height, because the parts are measured along the sloping segment
    // and each point's height is interpolated too.
    const double L = QZ_DISTANCESPACE(&a, &b);
    int16 n = -1;
    double length = -1.0;
    int answer = IDCANCEL;
    {
        // The dialog writes its answers into n and length, which start at -1 for "not given". The
        // block ends its life before any editing begins.
        FSubDivideSegmentDialog dialog(this, *doc, held.object, held.start, L, n, length);
        answer = dialog.Execute();
    }
    if (answer != IDOK) {
        held.Release();
        return;
    }
    FPreferences* preferences = doc->GetPreferences();
    if (!preferences) {
        held.Release();
        return;
    }
    FWaitCursorScope wait;
    EraseSelection();
    selectionList.clear();
    float d = float(length);
    int k = 0;
    // A number of parts above 1 wins over a length. L = 100 with n = 4 gives d = 25 and k = 3 new
    // points. Otherwise a length of 30 gives k = 3, at 30, 60 and 90, with a shorter last part of
    // 10. A length of 1e-7 or less gives k = -1, which avoids the division; a length beyond L
    // gives 0. Neither adds a point.
    if (n > 1) {
        d = float(L / n);
        k = n - 1;
    } else if (d <= 1e-7) {
        k = -1;
    } else {
        k = int(L / d);
    }
    // The edit is opened only when there are points to add, so a length longer than the segment
    // leaves the run unedited although the selection has been cleared.
    if (k >= 1)
        doc->BeginEdit(this);
    FPolylineObject* object = held.object;
    FPointOnDemandLSet* set = object->GetPointSet();
    int16 code = PtOK;
    for (int i = 1; i <= k && !code; ++i) {
        FPoint* point = object->CreatePoint(preferences, held.start);
        if (!point)
            break;
        // Each position is computed from the start rather than from the previous point, so
        // rounding does not build up: for i = 2, d = 30 and L = 100, t is 0.6. The held start and
        // end do not change during the loop.
        const double t = i * double(d) / L;
        point->x.value = float(held.start->x.value + (double(held.end->x.value) - held.start->x.value) * t);
        point->y.value = float(held.start->y.value + (double(held.end->y.value) - held.start->y.value) * t);
        point->z.value = float(held.start->z.value + (double(held.end->z.value) - held.start->z.value) * t);
        // A point within 1.0 of the segment's end on all three axes would nearly double it, so the
        // loop stops there. L = 100 with length 25 gives k = 4, and the fourth point falls on the
        // end and is dropped. It is not yet in the database or the set, so releasing it is enough.
        if (std::fabs(double(point->x.value) - held.end->x.value) < 1.0 &&
            std::fabs(double(point->y.value) - held.end->y.value) < 1.0 &&
            std::fabs(double(point->z.value) - held.end->z.value) < 1.0) {
            point->Release();
            break;
        }
        code = point->AssignToDatabase(doc->GetDatabase());
        if (!code)
            code = point->Store(3);
        // The end's index is looked up again in each pass, because every insertion moves it up by
        // one. Inserting just before the end each time keeps the points in order from start to
        // end.
        const int32 at = code ? -1 : IndexOf(set, held.end);
        if (!code && at < 0)
            code = PtNotFound;
        if (!code)
            code = set->Seek(at, PtFromStart);
        if (!code)
            code = set->Insert(point);
        point->Release();
    }
    preferences->Release();
    // The object is stored once, after all points are in its set, rather than after each
    // insertion.
    if (!code && k > 0)
        code = object->Store(3);
    held.ReleasePoints();
    if (code) {
        ReportDBError(Handle(), code, kSource, __LINE__);
        held.Release();
        return;
    }
    if (k > 0) {
        if (FQZData* data = GetDrawingData())
            data->UpdateObject(object, QZ_MODIFY, true, true);
        NotifyObject(object, nullptr, vnObjectChanged, 1, false);
        SetDirty(true, object->GetTypeCode() != kTypeContourZone);
    }
    held.Release();
}

// ---- Divide an Object in Two

void FInputObjectView::DivideObject() {
    constexpr const char* kCaption = "Divide Object Error";
    if (selectionList.size() != 1) {
        // The count message, with how to select the segment the object is divided at.
        MessageBox(Handle(), Text(25626) + "  " + Text(31423), "Object Divide Error", MB_OK);
        return;
    }
    if (!CheckAppliedEdits(25617))
        return;
    FScreenEntity* entity = selectionList.front();
    if (TypeIn(entity, {kEntityReceiver, kEntityGroundZone, kEntityTreeZone, kEntityContourZone,
                        kEntityPBReceiver, kEntityPBSource, kEntityPBDesign}) ||
        IsSkewLine(entity)) {
        MessageBox(Handle(), Text(25634), kCaption, MB_OK);
        return;
    }
    if (!HasObject(entity))
        return;
    FHeldSegment held;
    // Only the object is loaded at first; its point count decides whether the points are needed at
    // all. The second Load below keeps this object and adds the points.
    if (int16 code = held.Load(entity, false)) {
        held.Release();
        ReportDBError(Handle(), code, kSource, __LINE__);
        return;
    }
    FPolylineObject* object = held.object;
    FPointOnDemandLSet* set = object->GetPointSet();
    // Two points make a single segment, which leaves no inner point to divide at, so at least
    // three are required.
    if (!set || set->Count() <= 2) {
        held.Release();
        MessageBox(Handle(), Text(25636), kCaption, MB_OK);
        return;
    }
    if (int16 code = held.Load(entity, true)) {
        held.Release();
        ReportDBError(Handle(), code, kSource, __LINE__);
        return;
    }
    // Refused before anything is made, so a refusal takes no number from the run's counters.
    const int32 at = IndexOf(set, held.end);
    if (at < 0) {
        held.Release();
        ReportDBError(Handle(), PtNotFound, kSource, __LINE__);
        return;
    }
    EraseSelection();
    selectionList.clear();
    // Index 1 means the first segment is selected, and the old object would keep just one point.
    // The last segment is allowed: the old object keeps two points or more, and the new one gets
    // the copied start and the end.
    if (at == 1) {
        held.Release();
        MessageBox(Handle(), Text(25635) + "  " + Text(27611), kCaption, MB_OK);
        return;
    }
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* preferences = doc->GetPreferences();
    if (!preferences) {
        held.Release();
        return;
    }
    // The dividing point is needed in both objects, so the new object gets its own copy of the
    // segment's start. With points P0 to P4 and segment P2-P3 selected, the old object ends as P0
    // P1 P2 and the new one as copy of P2, P3, P4.
    FPolylineObject* divided = object->Duplicate(preferences);
    FPoint* copy = divided ? divided->CreatePoint(preferences, held.start) : nullptr;
    preferences->Release();
    if (!divided || !copy) {
        Drop(copy);
        Drop(divided);
        held.Release();
        return;
    }
    copy->x = held.start->x;
    copy->y = held.start->y;
    copy->z = held.start->z;
    divided->SetName(PtString(NameOf(object) + "-2"));
    doc->BeginEdit(this);
    int16 code = copy->AssignToDatabase(doc->GetDatabase());
    if (!code)
        code = copy->Store(3);
    if (!code)
        code = divided->AssignToDatabase(doc->GetDatabase());
    // The copy must be appended before the moved points, since it is the new object's first point.
    // An object named R1 is continued by one named R1-2.
    if (!code)
        code = divided->GetPointSet()->Append(copy);
    Drop(copy);
    if (code) {
        ReportDBError(Handle(), code, kSource, __LINE__);
        Drop(divided);
        held.Release();
        return;
    }
    held.ReleasePoints();
    // E and every later point move over to the new object.
    while (set->Count() > at) {
        // The index stays fixed because each removal brings the next point down to it. With five
        // points and at = 3, index 3 is taken twice and the loop ends at a count of 3, with the
        // order kept.
        FPoint* p = PointAt(set, at);
        if (!p) {
            ReportDBError(Handle(), PtNotFound, kSource, __LINE__);
            break;
        }
        code = set->Remove(p);
        if (!code)
            code = divided->GetPointSet()->Append(p);
        // The point is put back only after it has been both removed and appended, so the hold from
        // PointAt keeps p usable between the two sets.
        set->PutBack(p);
        if (code) {
            ReportDBError(Handle(), code, kSource, __LINE__);
            break;
        }
    }
    FQZData* data = GetDrawingData();
    if ((code = object->Store(3)))
        ReportDBError(Handle(), code, kSource, __LINE__);
    if (data)
        data->UpdateObject(object, QZ_MODIFY, true, true);
    // The old object is announced before the new one. The fourth argument is 0 here and 1 on the
    // command's last notification, a pattern the combine command follows too.
    NotifyObject(object, nullptr, vnObjectChanged, 0, false);
    held.Release();
    if ((code = divided->Store(3)))
        ReportDBError(Handle(), code, kSource, __LINE__);
    if (data)
        data->UpdateObject(divided, QZ_ADD, true, true);
    NotifyObject(divided, nullptr, vnObjectAdded, 1, false);
    SetDirty(true, divided->GetTypeCode() != kTypeContourZone);
    Drop(divided);
}

// ---- Combine Two Objects

namespace {

// Moves every point of from into to, forward or backward; merge drops to's last point when the first
// point moved lies within 0.5 of it in x, y and z.
int16 MovePoints(FPolylineObject* from, FPolylineObject* to, bool forward, bool merge, HWND owner) {
    FPointOnDemandLSet* source = from->GetPointSet();
    FPointOnDemandLSet* target = to->GetPointSet();
    bool first = true;
    while (source->Count() > 0) {
        // Taking from one end until the source is empty sets the order: a1 a2 a3 arrives unchanged
        // when forward and as a3 a2 a1 when backward. The source object is left without points.
        FPoint* p = PointAt(source, forward ? 0 : source->Count() - 1);
        if (!p)
            return PtNotFound;
        // Only the first point moved can meet the junction, so later points are not compared. If
        // the target ends at x = 100.0 and the point comes in at 100.3, with y and z equally
        // close, the target's point is removed and deleted and the incoming one takes its place.
        if (first && merge && target->Count() > 0) {
            if (FPoint* q = PointAt(target, target->Count() - 1)) {
                if (std::fabs(double(p->x.value) - q->x.value) < 0.5 &&
                    std::fabs(double(p->y.value) - q->y.value) < 0.5 &&
                    std::fabs(double(p->z.value) - q->z.value) < 0.5) {
                    if (int16 code = target->Remove(q))
                        ReportDBError(owner, code, kSource, __LINE__);
                    else if ((code = q->Delete()))
                        ReportDBError(owner, code, kSource, __LINE__);
                }
                target->PutBack(q);
            }
        }
        first = false;
        int16 code = source->Remove(p);
        if (!code)
            code = target->Append(p);
        source->PutBack(p);
        if (code)
            ReportDBError(owner, code, kSource, __LINE__);
    }
    return PtOK;
}

// The end of a longer object at which its selected segment lies: 1 its start, 2 its end, 0 neither.
int EndOfSelected(FPolylineObject* object, const FPoint* s, const FPoint* e) {
    FPointOnDemandLSet* set = object->GetPointSet();
    FPoint* first = PointAt(set, 0);
    FPoint* last = PointAt(set, set->Count() - 1);
    // Compares by address, like IndexOf. For P0 to P4, selecting P0-P1 gives 1, P3-P4 gives 2 and
    // P1-P2 gives 0, which the caller refuses because a join needs a free end.
    const int end = first == s ? 1 : last == e ? 2 : 0;
    if (first)
        set->PutBack(first);
    if (last)
        set->PutBack(last);
    return end;
}

} // namespace

void FInputObjectView::CombineObjects() {
    constexpr const char* kCombineCaption = "Combine Objects Error";
    constexpr const char* kObjectCaption = "Object Combine Error";
    if (selectionList.size() != 2) {
        MessageBox(Handle(), Text(25632), kObjectCaption, MB_OK);
        return;
    }
    if (!CheckAppliedEdits(25617))
        return;
    FScreenEntity* ea = selectionList.front();
    FScreenEntity* eb = selectionList.back();
    for (FScreenEntity* e : {ea, eb})
        if (TypeIn(e, {kEntityReceiver, kEntityGroundZone, kEntityTreeZone, kEntityContourZone,
                       kEntityPBReceiver, kEntityPBSource, kEntityPBDesign}) ||
            IsSkewLine(e)) {
            MessageBox(Handle(), Text(25630), kCombineCaption, MB_OK);
            return;
        }
    if (ea->GetEntityType() != eb->GetEntityType()) {
        MessageBox(Handle(), Text(25631), kCombineCaption, MB_OK);
        return;
    }
    if (!HasObject(ea) || !HasObject(eb))
        return;
    // Two selected segments of the same object would pass the count check, but an object cannot be
    // joined to itself.
    if (ea->ObjectRef()->SameTarget(*eb->ObjectRef())) {
        MessageBox(Handle(), Text(25632), kObjectCaption, MB_OK);
        return;
    }
    FHeldSegment A, B;
    int16 code = A.Load(ea, true);
    if (!code)
        code = B.Load(eb, true);
    if (code) {
        A.Release();
        B.Release();
        ReportDBError(Handle(), code, kSource, __LINE__);
        return;
    }
    const auto release = [&] {
        A.Release();
        B.Release();
    };
    const int32 countA = A.object->GetPointSet()->Count();
    const int32 countB = B.object->GetPointSet()->Count();
    int endA = 0, endB = 0;
    // With more than two points, the selected segment tells which end is meant. A two-point object
    // has just one segment, which touches both ends, so its end stays 0 here and is chosen by
    // distance below.
    if (countA > 2 && !(endA = EndOfSelected(A.object, A.start, A.end))) {
        release();
        MessageBox(Handle(), Text(25632), kObjectCaption, MB_OK);
        return;
    }
    if (countB > 2 && !(endB = EndOfSelected(B.object, B.start, B.end))) {
        release();
        MessageBox(Handle(), Text(25632), kObjectCaption, MB_OK);
        return;
    }
    // G: A's junction point, H: B's; true for the start of the object.
    bool gStart = endA == 1, hStart = endB == 1;
    // The distances are ordered start-start, start-end, end-start, end-end. If A runs from x = 0
    // to 10 and B from 10 to 20, they are 10, 20, 0 and 10, so pair is 2: A's end joins B's start.
    // A pair is taken when no other is shorter by more than the tolerance, so near ties go to the
    // earlier one.
    if (countA <= 2 && countB <= 2) {
        const double d[4] = {PlanDistance(*A.start, *B.start), PlanDistance(*A.start, *B.end),
                             PlanDistance(*A.end, *B.start), PlanDistance(*A.end, *B.end)};
        const auto taken = [&](int i) {
            for (int j = 0; j < 4; ++j)
                if (j != i && d[j] + Tol(d[j]) < d[i])
                    return false;
            return true;
        };
        int pair = 3;
        for (int i = 0; i < 3 && pair == 3; ++i)
            if (taken(i))
                pair = i;
        gStart = pair < 2;
        hStart = pair % 2 == 0;
    } else if (countA <= 2) {
        // B's end is already fixed by its selection, so only A's nearer end is sought. The end
        // must be closer by more than the tolerance; a tie goes to the start. The next branch does
        // the same with the roles exchanged.
        const FPoint& H = hStart ? *B.start : *B.end;
        const double d2 = PlanDistance(*A.end, H), d1 = PlanDistance(*A.start, H);
        gStart = !(d2 + Tol(d2) < d1);
    } else if (countB <= 2) {
        const FPoint& G = gStart ? *A.start : *A.end;
        const double d2 = PlanDistance(*B.end, G), d1 = PlanDistance(*B.start, G);
        hStart = !(d2 + Tol(d2) < d1);
    }
    const int16 kind = ea->GetEntityType();
    // Joining start to start or end to end would reverse the point order of one object. Roadways
    // and barriers keep their direction, so they may only join an end to a start; other types that
    // got this far may be reversed.
    if ((kind == kEntityRoadway || kind == kEntityBarrier) && gStart == hStart) {
        release();
        MessageBox(Handle(), Text(25633), kObjectCaption, MB_OK);
        return;
    }
    const FPoint& G = gStart ? *A.start : *A.end;
    const FPoint& H = hStart ? *B.start : *B.end;
    const auto near = [](double g, double h) { return std::fabs(g - h) <= Tol(h); };
    // The junction points agree in plan but differ in height, so the user is asked first. Anything
    // but Yes gives up the command before the run has been changed.
    if (near(G.x.value, H.x.value) && near(G.y.value, H.y.value) && !near(G.z.value, H.z.value)) {
        const int answer = MessageBox(Handle(), Text(25668), "Warning", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer != IDYES) {
            release();
            return;
        }
    }
    FPolylineObject* chosen = nullptr;
    std::string name;
    int answer = IDCANCEL;
    {
        FCombineObjectsDialog dialog(this, A.object, B.object, chosen, name);
        answer = dialog.Execute();
    }
    if (answer != IDOK || !chosen) {
        release();
        return;
    }
    EraseSelection();
    selectionList.clear();
    FVEPDocument* doc = GetVEPDocument();
    doc->BeginEdit(this);
    FPreferences* preferences = doc->GetPreferences();
    FPolylineObject* combined = preferences ? chosen->Duplicate(preferences) : nullptr;
    if (preferences)
        preferences->Release();
    if (!combined) {
        release();
        return;
    }
    combined->SetName(PtString(name));
    if ((code = combined->AssignToDatabase(doc->GetDatabase()))) {
        ReportDBError(Handle(), code, kSource, __LINE__);
        Drop(combined);
        release();
        return;
    }
    // The holds on the end points finish before the move, because merging may delete one of them.
    // G and H refer to these points and must not be used after this.
    A.ReleasePoints();
    B.ReleasePoints();
    const HWND owner = Handle();
    // The order and directions put the junction in the middle, and only the second move merges.
    // With A = a1 a2 and B = b1 b2 the four cases give a1 a2 b1 b2, then b1 b2 a1 a2, then a1 a2
    // b2 b1, and last a2 a1 b1 b2.
    if (!gStart && hStart) {
        MovePoints(A.object, combined, true, false, owner);
        MovePoints(B.object, combined, true, true, owner);
    } else if (gStart && !hStart) {
        MovePoints(B.object, combined, true, false, owner);
        MovePoints(A.object, combined, true, true, owner);
    } else if (!gStart && !hStart) {
        MovePoints(A.object, combined, true, false, owner);
        MovePoints(B.object, combined, false, true, owner);
    } else {
        MovePoints(A.object, combined, false, false, owner);
        MovePoints(B.object, combined, true, true, owner);
    }
    FQZData* data = GetDrawingData();
    // The emptied objects are stored before they are deleted, so their points now belong to the
    // combined object alone. The drawing and the other views are told before Delete, while the
    // object can still be examined.
    for (FPolylineObject* gone : {A.object, B.object}) {
        if ((code = gone->Store(3)))
            ReportDBError(owner, code, kSource, __LINE__);
        if (data)
            data->UpdateObject(gone, QZ_DELETE, true, true);
        NotifyObject(gone, nullptr, vnObjectDeleted, 0, false);
        if ((code = gone->Delete()))
            ReportDBError(owner, code, kSource, __LINE__);
    }
    if ((code = combined->Store(3)))
        ReportDBError(owner, code, kSource, __LINE__);
    if (data)
        data->UpdateObject(combined, QZ_ADD, true, true);
    NotifyObject(combined, nullptr, vnObjectAdded, 1, false);
    SetDirty(true, true);
    Drop(combined);
    // Released directly rather than through Drop, because a nonzero result means something still
    // holds a deleted object, and that is reported as a warning.
    for (FPolylineObject** gone : {&A.object, &B.object}) {
        if ((code = (*gone)->Release()))
            ReportDBWarning(owner, IDS_LINK_COUNT_NOT_ZERO, code, kSource, __LINE__);
        *gone = nullptr;
    }
}

// ---- Delete Entire Object(s)

void FInputObjectView::DeleteObjects() {
    if (selectionList.empty()) {
        MessageBox(Handle(), Text(25007), "Object Delete Error", MB_OK);
        return;
    }
    if (!CheckAppliedEdits(25627))
        return;
    // The highlight is erased once while the list is still complete, since the loop below takes
    // entities out of it.
    EraseSelection();
    FVEPDocument* doc = GetVEPDocument();
    bool editing = false;
    bool deleted = false;
    while (!selectionList.empty()) {
        FScreenEntity* entity = selectionList.front();
        selectionList.pop_front();
        if (!HasObject(entity))
            continue;
        // Each object is asked for once, however many of its segments are selected.
        const FPolylineObjectOnDemand ref(*entity->ObjectRef());
        const bool skewLine = IsSkewLine(entity);
        selectionList.remove_if(
            [&](FScreenEntity* e) { return e->ObjectRef() && e->ObjectRef()->SameTarget(ref); });
        FPolylineObject* object = nullptr;
        if (int16 code = LoadHeld(&ref, object)) {
            ReportDBError(Handle(), code, kSource, __LINE__);
            continue;
        }
        if (object->GetKind() == kViewPBDesign) {
            MessageBox(Handle(), Text(25664), "Delete Error", MB_OK);
            Drop(object);
            continue;
        }
        if (skewLine) {
            MessageBox(Handle(), Text(25669), "Delete Error", MB_OK);
            Drop(object);
            continue;
        }
        char text[1024];
        // The resource text is the format and must take exactly one string, the object's name. A
        // result longer than the buffer is cut off.
        std::snprintf(text, sizeof text, Text(25049).c_str(), NameOf(object).c_str());
        const int answer = MessageBox(Handle(), text, "Delete QAR Object", MB_YESNOCANCEL | MB_ICONQUESTION);
        // Cancel ends the whole command and drops the remaining selection, while No skips just
        // this object and goes on to the next.
        if (answer == IDCANCEL) {
            selectionList.clear();
            Drop(object);
            // What was deleted before the Cancel is still announced, so no view keeps showing it.
            if (deleted)
                NotifyCode(vnAllObjectsChanged, 1, true);
            return;
        }
        if (answer != IDYES) {
            Drop(object);
            continue;
        }
        // The edit opens at the first Yes and covers all later deletions in this command, so
        // answering No throughout opens none.
        if (!editing) {
            doc->BeginEdit(this);
            editing = true;
        }
        NotifyObject(object, nullptr, vnObjectDeleted, 0, false);
        if (FQZData* data = GetDrawingData())
            data->UpdateObject(object, QZ_DELETE, true, true);
        deleted = true;
        if (object->IsStored()) {
            // A roadway takes the run's references to its segments with it, in the same edit.
            if (object->GetTypeCode() == kTypeRoadway)
                RemoveRoadwayReferences(Handle(), *doc, object);
            // The object has already left the drawing and been announced as deleted, so on failure
            // all views are told to refresh before the command stops. The rest of the selection is
            // not tried.
            if (int16 code = object->Delete()) {
                ReportDBError(Handle(), code, kSource, __LINE__);
                Drop(object);
                selectionList.clear();
                NotifyCode(vnAllObjectsChanged, 1, true);
                return;
            }
            SetDirty(true, object->GetTypeCode() != kTypeContourZone);
            if (int16 code = object->Release())
                ReportDBWarning(Handle(), IDS_LINK_COUNT_NOT_ZERO, code, kSource, __LINE__);
            object = nullptr;
        } else {
            Drop(object);
        }
    }
    selectionList.clear();
    NotifyCode(vnAllObjectsChanged, 1, true);
}

// ---- Delete Start Point, Delete End Point

void FInputObjectView::DeleteSegmentPoint(bool startPoint) {
    if (selectionList.size() != 1) {
        MessageBox(Handle(), Text(25626), "Point Delete Error", MB_OK);
        return;
    }
    if (!CheckAppliedEdits(25627))
        return;
    FScreenEntity* entity = selectionList.front();
    if (!HasObject(entity))
        return;
    FPolylineObject* object = nullptr;
    if (int16 code = LoadHeld(entity->ObjectRef(), object)) {
        ReportDBError(Handle(), code, kSource, __LINE__);
        return;
    }
    FPointOnDemandLSet* set = object->GetPointSet();
    // Removing a point from a two-point object would leave no segment, so such objects, and the
    // point-like types, are deleted whole. The selection must still be intact here, because
    // DeleteObjects reads it, asks its own question and loads the object again.
    if (TypeIn(entity, {kEntityReceiver, kEntityPBReceiver, kEntityPBSource, kEntityPBDesign}) || !set ||
        set->Count() <= 2) {
        Drop(object);
        DeleteObjects();
        return;
    }
    FPoint* point = nullptr;
    if (int16 code = LoadHeld(startPoint ? entity->StartPointRef() : entity->EndPointRef(), point)) {
        Drop(object);
        ReportDBError(Handle(), code, kSource, __LINE__);
        return;
    }
    char text[1024];
    // The format takes two strings, the object's name and then the point's number, which is turned
    // into text first.
    std::snprintf(text, sizeof text, Text(25628).c_str(), NameOf(object).c_str(),
                  std::to_string(point->pointNumber).c_str());
    const int answer = MessageBox(Handle(), text, "Delete Point", MB_YESNOCANCEL | MB_ICONQUESTION);
    // The selection goes whatever the answer, since after a Yes its segment no longer exists in
    // that form. The point and object stay usable through their own holds.
    EraseSelection();
    selectionList.clear();
    if (answer != IDYES) {
        Drop(point);
        Drop(object);
        return;
    }
    FVEPDocument* doc = GetVEPDocument();
    doc->BeginEdit(this);
    // The point leaves the set before it is deleted, so the set does not refer to a deleted point.
    // The object is stored afterwards, with its shortened set.
    int16 code = set->Remove(point);
    if (!code)
        code = point->Delete();
    if (code) {
        ReportDBError(Handle(), code, kSource, __LINE__);
        Drop(point);
        Drop(object);
        return;
    }
    // As with deleted objects, a count left above zero is reported rather than ignored. The
    // pointer is then cleared, as the point may be gone.
    if ((code = point->Release()))
        ReportDBWarning(Handle(), IDS_LINK_COUNT_NOT_ZERO, code, kSource, __LINE__);
    point = nullptr;
    if ((code = object->Store(3))) {
        ReportDBError(Handle(), code, kSource, __LINE__);
        Drop(object);
        return;
    }
    if (FQZData* data = GetDrawingData())
        data->UpdateObject(object, QZ_MODIFY, true, true);
    NotifyObject(object, nullptr, vnObjectChanged, 1, false);
    SetDirty(true, object->GetTypeCode() != kTypeContourZone);
    Drop(object);
}
