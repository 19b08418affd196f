/*
 * Puts calculation records into the database and into held lists, and deletes them again. The
 * adding functions assign and store a record first and append it only when that succeeded, so a
 * list gains no record that failed to store. Records made here start with the creator's hold,
 * which is released once the list has taken its own. A null database or list adds nothing and
 * still counts as success.
 */
#include "CALCSND/geometry/ListUtil.h"

#include "CALCSND/geometry/CalcGeometry.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FReceiver.h"

namespace {

int16 Keep(PtBase* db, PtObject* record) {
    // A record already in a database stays there, and a stored one is not stored again.
    if (!record->DatabaseOf())
        if (int16 code = record->AssignToDatabase(db))
            return code;
    if (!record->IsStored())
        return record->Store();
    return PtOK;
}

// Stores the new record and appends it; the list's hold is then the only one.
template <class T> int16 KeepAndAppend(PtBase* db, FHeldLSet<T>* list, T* record) {
    int16 code = Keep(db, record);
    if (code == PtOK)
        code = list->Append(record);
    // After a failure this gives up the creator's hold while the list has none.
    record->Release();
    return code;
}

template <class T> int16 DeleteAll(FHeldLSet<T>* list, int getLine, int deleteLine, int seekLine) {
    if (!list)
        return PtEndOfSet;
    int16 code = list->Seek(0, PtFromStart);
    while (code == PtOK) {
        T* record = nullptr;
        int16 get = list->Get(record, 0, PtFromCurrent);
        if (get == PtObjectDeleted) { // a record listed twice, or in two lists, is gone already
            code = list->Seek(1, PtFromCurrent);
            continue;
        }
        if (get) {
            ReportDBError(nullptr, get, kListUtilFile, getLine);
            return get;
        }
        // Deleted while Get's hold lasts, then given back even when the delete failed.
        int16 del = record->Delete();
        list->PutBack(record);
        if (del) {
            ReportDBError(nullptr, del, kListUtilFile, deleteLine);
            return del;
        }
        code = list->Seek(1, PtFromCurrent);
    }
    if (code != PtEndOfSet) {
        ReportDBError(nullptr, code, kListUtilFile, seekLine);
        return code;
    }
    // Reached only after a walk to the end; an early return leaves the members in the list.
    list->Clear();
    return code;
}

} // namespace

int16 AddSegment(PtBase* db, FSegmentIndirectLSet* list, FSegment* segment) {
    if (!db || !segment || !list)
        return PtOK;
    if (int16 code = Keep(db, segment))
        return code;
    // The caller's hold is left alone here, unlike in KeepAndAppend.
    return list->Append(segment);
}

int16 AddLeg(PtBase* db, FLegIndirectLSet* list, FSegment* segment, float alongBase, float fromBase,
             float alongSegment) {
    if (!db || !list)
        return PtOK;
    return KeepAndAppend(db, list, new FLeg(segment, alongBase, fromBase, alongSegment));
}

int16 AddIntersect(PtBase* db, FIntersectIndirectLSet* list, FSegment* segment, float fromBase,
                   float alongSegment, FSegment* legLine) {
    if (!db || !list)
        return PtOK;
    auto* crossing = new FIntersect(segment, &fromBase, &alongSegment);
    // The leg line's second point serves as the receiver end for the side flag. Without a leg
    // line, angle and flags stay as constructed.
    if (legLine && segment) {
        crossing->angle = AngleBetweenSegmentLines(*legLine, *segment);
        crossing->flags |= SideOfSegmentLine(*segment, *legLine->secondPoint.Get()) == 1
                               ? kIntersectReceiverRight
                               : kIntersectReceiverLeft;
    }
    return KeepAndAppend(db, list, crossing);
}

int16 AddReceiverEnd(PtBase* db, FIntersectIndirectLSet* list, FReceiver* receiver) {
    if (!db || !list || !receiver)
        return PtOK;
    FPoint* point = nullptr;
    if (int16 code = receiver->GetFirstPoint(point))
        return code;
    auto* end = new FSegment(receiver, point, point);
    // The segment has its own hold by now, so the point obtained from the receiver can go back.
    receiver->ReleasePoint(point);
    int16 code = Keep(db, end);
    if (code == PtOK) {
        const float one = 1.0f, zero = 0.0f;
        code = KeepAndAppend(db, list, new FIntersect(end, &one, &zero));
    }
    end->Release();
    return code;
}

int16 DeleteAllLegs(FLegIndirectLSet* list) {
    return DeleteAll(list, 100, 109, 119);
}

int16 DeleteAllSegments(FSegmentIndirectLSet* list) {
    return DeleteAll(list, 139, 148, 157);
}
