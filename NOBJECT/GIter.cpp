/*
 * Walks the points or segments of one polyline object, of the objects in an all-set or a reference
 * set, or of a design's barriers. First starts a walk and Next or NextObject moves it on; status
 * then holds the result and newObject marks a change of object. Set cursors are shared with other
 * code, so several walks record their position and return to it before the next step. What an
 * iterator holds is either retained, and later released, or on loan, and later given back to its
 * set.
 */
#include "NOBJECT/GIter.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/PointWalk.h"

#include <utility>

namespace {
// A null object or one without a point set counts as having no points.
int32 PointCount(FPolylineObject* object) {
    FPointOnDemandLSet* set = object ? object->GetPointSet() : nullptr;
    return set ? set->Count() : 0;
}

// Gets the set's current member as a polyline object, held by the caller (retained, the set's loan ended).
int16 TakeCurrent(PtSetBase* set, FPolylineObject*& out) {
    out = nullptr;
    PtObject* member = nullptr;
    if (int16 code = set->GetObject(member, 0, PtFromCurrent))
        return code;
    out = dynamic_cast<FPolylineObject*>(member);
    // Retaining before PutBack keeps the object alive once the set's loan ends.
    if (out)
        out->Retain();
    set->PutBack(member);
    // A member that is no polyline object gives PtBadRecord and leaves out null.
    return out ? PtOK : PtBadRecord;
}

// Moves a reference set on: from the recorded position when other code has moved its cursor.
int16 SeekNextMember(PtSetBase* set, int32 recorded) {
    // With 3 recorded and the cursor moved to 7, the walk goes on at 4 instead of 8.
    if (set->Position() != recorded)
        return set->Seek(recorded + 1, PtFromStart);
    return set->Seek(1, PtFromCurrent);
}

// Records where the object's point walk stands, so that a move by other code can be undone.
void NotePosition(FPolylineObject* object, int32& position) {
    if (FPointOnDemandLSet* set = object->GetPointSet())
        position = set->Position();
}

// Gives the object's current point back and gets its next one.
int16 NextPoint(FPolylineObject* object, FPoint*& point) {
    // The old point goes back first, so at most one point is on loan, and point is null whenever
    // the walk has ended.
    if (point)
        object->ReleasePoint(point);
    point = nullptr;
    return object->GetNextPoint(point);
}

// Takes the members of a reference set in turn, from where the seek that gave code left it, until
// deliver says it is done with one (delivered it, or put an error in the status); pass lets go of a member
// that is skipped. A code that ends the walk becomes the status.
template <class Deliver, class Pass>
void TakeMembers(PtSetBase* set, int16 code, FPolylineObject*& object, int32& setPosition, int16& status,
                 Deliver deliver, Pass pass) {
    for (;;) {
        if (code || (code = TakeCurrent(set, object))) {
            status = code;
            return;
        }
        // Recorded before deliver runs, so that a later NextObject starts from this member even if
        // other code moves the cursor in between.
        setPosition = set->Position();
        if (deliver())
            return;
        pass();
        code = set->Seek(1, PtFromCurrent);
    }
}

void Let(FPolylineObject*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}
} // namespace

// The private point walk.

namespace {
// The current point, held by the iterator (retained, the set's loan ended).
auto HeldPoint(FPoint*& out) {
    // The returned callback writes to out by reference, so out must outlive the point walk. On
    // failure out keeps the null that the caller gave it.
    return [&out](FPointOnDemandLSet& set) {
        FPoint* point = nullptr;
        if (int16 code = set.Get(point, 0, PtFromCurrent))
            return code;
        point->Retain();
        set.PutBack(point);
        out = point;
        return int16(PtOK);
    };
}
} // namespace

// The wrapped member is shared with WalkNext, so a walk has to start here before WalkNext
// continues it.
int16 GWrapIter::WalkFirst(FPolylineObject* object, FPoint*& out) {
    out = nullptr;
    return WalkToFirstPoint(*object, wrapped, HeldPoint(out));
}

int16 GWrapIter::WalkNext(FPolylineObject* object, FPoint*& out) {
    out = nullptr;
    return WalkToNextPoint(*object, wrapped, HeldPoint(out));
}

// When the object has just one point, first may stay held although the code is not PtOK; the
// caller has to drop it.
int16 GWrapIter::WalkFirstSegment(FPolylineObject* object, FPoint*& first, FPoint*& second) {
    int16 code = WalkFirst(object, first);
    if (code == PtOK)
        code = WalkNext(object, second);
    return code;
}

// Moves the segment on by one point: from A-B it becomes B-C. The hold on B passes from second to
// first without another Retain, so only A is released. At the end of the walk second is null and
// first still holds the last point.
int16 GWrapIter::ShiftSegment(FPolylineObject* object, FPoint*& first, FPoint*& second) {
    Drop(first);
    first = second;
    second = nullptr;
    return WalkNext(object, second);
}

void GIter::Drop(FPoint*& point) {
    if (point) {
        point->Release();
        point = nullptr;
    }
}

// Puts the object's cursor back where NotePosition saw it. Without this, code that walks the same
// points between two calls of Next would make the iterator skip or repeat segments.
int16 GWrapIter::Protect(FPolylineObject* object, int32 position) {
    FPointOnDemandLSet* set = object->GetPointSet();
    if (set && set->Position() != position)
        return set->Seek(position, PtFromStart);
    return PtOK;
}

// One object.

GSSSegIter::~GSSSegIter() {
    Drop(firstPoint);
    Drop(secondPoint);
}

void GSSSegIter::First() {
    newObject = 1;
    Drop(firstPoint);
    Drop(secondPoint);
    if (!object)
        return;
    if ((status = WalkFirst(object, firstPoint)))
        return;
    status = WalkNext(object, secondPoint);
    NotePosition(object, position);
}

void GSSSegIter::Next() {
    // Once status is anything but PtOK, further calls do nothing until First starts the walk
    // again.
    if (!object || status != PtOK)
        return;
    if (int16 code = Protect(object, position)) {
        status = code;
        return;
    }
    status = ShiftSegment(object, firstPoint, secondPoint);
    // There is no further object to go to, so the end of the points is what sets newObject again.
    newObject = status == PtEndOfSet ? 1 : 0;
    NotePosition(object, position);
}

// Every object of an all-set.

GASSegIter::~GASSegIter() {
    ReleaseAll();
}

void GASSegIter::ReleaseAll() {
    Drop(firstPoint);
    Drop(secondPoint);
    Let(object);
}

void GASSegIter::ReleasePoints() {
    Drop(firstPoint);
    Drop(secondPoint);
}

void GASSegIter::RecordCounts() {
    if (!object)
        return;
    int32 n = PointCount(object);
    // A closed outline has one segment more than an open line: four points make four segments when
    // closed and three when open.
    segmentCount = object->IsClosed() ? n : n - 1;
    NotePosition(object, position);
}

int16 GASSegIter::TakeObject() {
    return TakeCurrent(allSet, object);
}

// Starts at the first object. If that object has too few points for a segment, skipShort set to 1
// moves on to the next one; otherwise the object is delivered with status PtOK, and the caller
// must be ready for a null secondPoint.
void GASSegIter::First() {
    newObject = 1;
    segmentCount = 0;
    position = 0;
    ReleaseAll();
    if (!allSet)
        return;
    if ((status = allSet->Seek(0, PtFromStart)) || (status = TakeObject()))
        return;
    status = WalkFirstSegment(object, firstPoint, secondPoint);
    if (status == PtEndOfSet) {
        if (skipShort == 1) {
            NextObject();
            return;
        }
        status = PtOK;
    }
    RecordCounts();
}

// Lets go of the current object and looks for the next one to deliver. The end of the all-set or
// an error leaves the loop through status, with segmentCount unchanged.
void GASSegIter::NextObject() {
    newObject = 1;
    if (!allSet)
        return;
    for (;;) {
        ReleaseAll();
        if ((status = allSet->Seek(1, PtFromCurrent)) || (status = TakeObject()))
            return;
        int32 count = PointCount(object);
        if (count > 1) {
            status = WalkFirstSegment(object, firstPoint, secondPoint);
            if (status == PtOK)
                break;
            if (status != PtEndOfSet)
                return;
            // Enough points were counted but the walk found no segment, so the object is passed
            // over whatever skipShort says.
            continue;
        }
        if (skipShort == 1)
            continue;
        // A single point is still handed out as firstPoint, with no secondPoint.
        if (count == 1)
            WalkFirst(object, firstPoint);
        status = PtOK;
        break;
    }
    RecordCounts();
}

void GASSegIter::Next() {
    if (!allSet || !object)
        return;
    if (int16 code = Protect(object, position)) {
        status = code;
        return;
    }
    // At the end of an object this leaves its last point in firstPoint; NextObject then releases
    // it along with the object.
    status = ShiftSegment(object, firstPoint, secondPoint);
    newObject = 0;
    NotePosition(object, position);
    if (status != PtEndOfSet)
        return;
    NextObject();
}

// Moves this iterator to the place where the other one stands, while keeping its own all-set. The
// other's object must belong to that all-set; if not, status becomes PtNotFound and the objects
// held so far stay.
GASSegIter& GASSegIter::operator=(const GASSegIter& other) {
    if (this == &other)
        return *this;
    if (!allSet || !other.object || !allSet->Contains(other.object)) {
        status = PtNotFound;
        return *this;
    }
    ReleaseAll();
    object = other.object;
    // Both iterators release what they hold, so each shared object and point needs a hold of its
    // own.
    object->Retain();
    firstPoint = other.firstPoint;
    if (firstPoint)
        firstPoint->Retain();
    secondPoint = other.secondPoint;
    if (secondPoint)
        secondPoint->Retain();
    // The cursor position is taken over only between all-sets of the same class, since a position
    // in one class means nothing in another.
    if (other.allSet && other.allSet->Class() == allSet->Class())
        allSet->Seek(other.allSet->Position(), PtFromStart);
    status = other.status;
    newObject = other.newObject;
    wrapped = other.wrapped;
    segmentCount = other.segmentCount;
    position = other.position;
    return *this;
}

// The points of every object of an all-set.

GASPntIter::~GASPntIter() {
    // Loans have to go back before the all-set, which this iterator owns, is deleted.
    ReleaseAll();
    delete allSet;
}

// The point is on loan from the object and the object from the all-set, so they go back in that
// order.
void GASPntIter::ReleaseAll() {
    if (object) {
        if (point)
            object->ReleasePoint(point);
        allSet->PutBack(object);
    }
    object = nullptr;
    point = nullptr;
}

void GASPntIter::TakeFirstPoint() {
    PtObject* member = nullptr;
    if ((status = allSet->GetObject(member, 0, PtFromCurrent)))
        return;
    object = dynamic_cast<FPolylineObject*>(member);
    if (!object) {
        // The failed cast leaves object null, so ReleaseAll could not give this member back later.
        allSet->PutBack(member);
        status = PtBadRecord;
        return;
    }
    status = object->GetFirstPoint(point);
}

void GASPntIter::First() {
    newObject = 1;
    ReleaseAll();
    if (!allSet)
        return;
    if ((status = allSet->Seek(0, PtFromStart)))
        return;
    TakeFirstPoint();
}

void GASPntIter::Next() {
    if (!object)
        return;
    status = NextPoint(object, point);
    newObject = 0;
    if (status != PtEndOfSet)
        return;
    // NextPoint has already given the last point back, so the object's own loan can end here.
    allSet->PutBack(object);
    object = nullptr;
    newObject = 1;
    if ((status = allSet->Seek(1, PtFromCurrent)))
        return;
    TakeFirstPoint();
}

// The points of every object of a set of references.

GMSPntIter::~GMSPntIter() {
    ReleaseAll();
}

// Here the object is retained but the point is only on loan, so the point must go back while the
// object is still held.
void GMSPntIter::ReleaseAll() {
    if (object && point)
        object->ReleasePoint(point);
    point = nullptr;
    Let(object);
}

void GMSPntIter::First() {
    newObject = 1;
    ReleaseAll();
    if (!set)
        return;
    if ((status = set->Seek(0, PtFromStart)) || (status = TakeCurrent(set, object)))
        return;
    setPosition = set->Position();
    status = object->GetFirstPoint(point);
}

void GMSPntIter::Next() {
    if (!object)
        return;
    status = NextPoint(object, point);
    newObject = 0;
    if (status != PtEndOfSet)
        return;
    newObject = 1;
    for (;;) {
        Let(object);
        if ((status = SeekNextMember(set, setPosition)) || (status = TakeCurrent(set, object)))
            return;
        // Noted before the check for points, so that skipping an empty object also moves on from
        // the right place.
        setPosition = set->Position();
        if (PointCount(object) == 0)
            continue;
        status = object->GetFirstPoint(point);
        return;
    }
}

// The first point of every object of a set of references.

GMSSPntIter::~GMSSPntIter() {
    ReleaseAll();
}

void GMSSPntIter::ReleaseAll() {
    Drop(point);
    Let(object);
}

void GMSSPntIter::First() {
    newObject = 1;
    ReleaseAll();
    if (!set)
        return;
    Deliver(set->Seek(0, PtFromStart));
}

void GMSSPntIter::NextObject() {
    newObject = 1;
    ReleaseAll();
    if (!set)
        return;
    Deliver(SeekNextMember(set, setPosition));
}

// Delivers the first point of the next object that has any. An object without points is let go and
// passed over; a failing GetFirstPoint still ends the search, with its code in status.
void GMSSPntIter::Deliver(int16 code) {
    TakeMembers(
        set, code, object, setPosition, status,
        [this] {
            if (PointCount(object) == 0)
                return false;
            FPoint* first = nullptr;
            status = object->GetFirstPoint(first);
            if (first) {
                // Retained before the loan ends, so the point stays valid while the caller uses
                // it.
                first->Retain();
                object->ReleasePoint(first);
                point = first;
            }
            return true;
        },
        [this] { Let(object); });
}

// The segments of every object of a set of references.

GMSSegIter::~GMSSegIter() {
    ReleaseAll();
}

void GMSSegIter::ReleaseAll() {
    Drop(firstPoint);
    Drop(secondPoint);
    Let(object);
}

void GMSSegIter::First() {
    newObject = 1;
    ReleaseAll();
    if (!set)
        return;
    Advance(set->Seek(0, PtFromStart));
}

void GMSSegIter::NextObject() {
    newObject = 1;
    ReleaseAll();
    if (!set)
        return;
    Advance(SeekNextMember(set, setPosition));
}

// Finds the next member that yields a segment. Those with fewer than two points are skipped before
// a walk is tried, and ReleaseAll also drops a first point left over from a walk that came up
// short.
void GMSSegIter::Advance(int16 code) {
    TakeMembers(
        set, code, object, setPosition, status,
        [this] {
            if (PointCount(object) < 2)
                return false;
            status = WalkFirstSegment(object, firstPoint, secondPoint);
            if (status == PtOK)
                NotePosition(object, position);
            // A short walk passes on to the next member; anything else ends here.
            return status != PtEndOfSet;
        },
        [this] { ReleaseAll(); });
}

void GMSSegIter::Next() {
    if (!object)
        return;
    if (int16 code = Protect(object, position)) {
        status = code;
        return;
    }
    status = ShiftSegment(object, firstPoint, secondPoint);
    if (status != PtOK && status != PtEndOfSet)
        return;
    // NextObject sets this to 1 again when the object has run out of segments.
    newObject = 0;
    NotePosition(object, position);
    if (status == PtEndOfSet)
        NextObject();
}

// The barriers of a design.

FBarrierWrapSetSegIter::FBarrierWrapSetSegIter(PtLSet<FBarrierWrapper>* wrapperSet,
                                               SegmentRecord segmentRecord)
    : wrappers(wrapperSet), record(std::move(segmentRecord)) {
    // The first segment is ready, and already recorded, when construction ends.
    First();
}

FBarrierWrapSetSegIter::~FBarrierWrapSetSegIter() {
    ReleaseAll();
}

// Gives loans back from the inside out: points to the barrier, then the loaded barrier to its
// wrapper, then the wrapper to the set. Each step needs the next owner to be still there.
void FBarrierWrapSetSegIter::ReleaseAll() {
    if (barrier) {
        if (firstPoint)
            barrier->ReleasePoint(firstPoint);
        if (secondPoint)
            barrier->ReleasePoint(secondPoint);
    }
    firstPoint = secondPoint = nullptr;
    barrier = nullptr;
    if (wrapper) {
        wrapper->barrier.UnloadTarget();
        wrappers->PutBack(wrapper);
        wrapper = nullptr;
    }
}

void FBarrierWrapSetSegIter::First() {
    newObject = 1;
    ReleaseAll();
    if (!wrappers)
        return;
    Take(wrappers->Seek(0, PtFromStart));
}

void FBarrierWrapSetSegIter::NextWrapper() {
    newObject = 1;
    ReleaseAll();
    if (!wrappers)
        return;
    Take(wrappers->Seek(1, PtFromCurrent));
}

// Finds the next wrapper whose barrier loads and has two barrier points to start with. Barriers
// that fail to load, are too short or start with points of another type are skipped; an error
// while reading points ends the search.
void FBarrierWrapSetSegIter::Take(int16 code) {
    for (;;) {
        if (code || (code = wrappers->Get(wrapper, 0, PtFromCurrent))) {
            wrapper = nullptr;
            status = code;
            return;
        }
        if (wrapper->barrier.LoadTarget(barrier) == PtOK && barrier && PointCount(barrier) >= 2) {
            FPoint* p1 = nullptr;
            FPoint* p2 = nullptr;
            code = barrier->GetFirstPoint(p1);
            if (code == PtOK)
                code = barrier->GetNextPoint(p2);
            firstPoint = dynamic_cast<FBarrierPoint*>(p1);
            secondPoint = dynamic_cast<FBarrierPoint*>(p2);
            if (code == PtOK && firstPoint && secondPoint) {
                status = PtOK;
                Record(secondPoint);
                return;
            }
            // Goes through p1 and p2 because the members are null after a failed cast, and the
            // loans would be lost.
            if (p1)
                barrier->ReleasePoint(p1);
            if (p2)
                barrier->ReleasePoint(p2);
            // Cleared so that ReleaseAll does not give the same points back twice.
            firstPoint = secondPoint = nullptr;
            if (code != PtOK && code != PtEndOfSet) {
                ReleaseAll();
                status = code;
                return;
            }
        }
        ReleaseAll();
        code = wrappers->Seek(1, PtFromCurrent);
    }
}

// Steps through the barrier's points without closing the line. For points A, B and C, Record
// receives B from Take, then C, then null once the barrier is finished, before the next wrapper is
// taken.
void FBarrierWrapSetSegIter::Next() {
    if (!barrier)
        return;
    barrier->ReleasePoint(firstPoint);
    firstPoint = secondPoint;
    secondPoint = nullptr;
    FPoint* next = nullptr;
    int16 code = barrier->GetNextPoint(next);
    secondPoint = dynamic_cast<FBarrierPoint*>(next);
    if (code == PtOK && !secondPoint) {
        // A point of another type is given back here, as secondPoint is null and cannot do it
        // later.
        barrier->ReleasePoint(next);
        code = PtBadRecord;
    }
    if (code == PtOK) {
        newObject = 0;
        status = PtOK;
        Record(secondPoint);
        return;
    }
    if (code != PtEndOfSet) {
        status = code;
        return;
    }
    Record(nullptr);
    NextWrapper();
}
