/*
 * Ties the lifetime of crossings and their segments to the package of one leg. The package's
 * destructor deletes its crossings, and a crossing's destructor deletes a stored segment that
 * nothing else holds. Sorting only reorders a list by distance.
 */
#include "CALCSND/geometry/FIntersect.h"

#include "NOBJECT/FDBError.h"
#include "platform/objdb/PtBase.h"

PT_DEFINE_CLASS(FIntersect, FRunTime, kClassIntersect, PtMemoryResident);
PT_DEFINE_CLASS(FIntersectPackage, FRunTime, kClassIntersectPackage, PtMemoryResident);

FIntersect::FIntersect(FSegment* s, const float* from, const float* along)
    : segment(s), fromBase(*from), alongSegment(*along) {}

FIntersect::~FIntersect() {
    // A count of 1 is this crossing's own hold, so a segment shared with another holder stays.
    FSegment* s = segment.Get();
    // The database must still know the segment: while it closes, it frees its records itself.
    if (s && s->HoldCount() == 1 && s->IsStored() && s->DatabaseOf() &&
        s->DatabaseOf()->Resident(s->ObjectId()) == s) {
        if (int16 code = s->Delete())
            ReportDBError(nullptr, code, kIntersectFile, 99);
    }
}

void FIntersect::persist(PtArchive& ar) {
    ar(segment);
    ar.Key("fromBase", fromBase);
    ar(alongSegment, Zground, Ztop, flags, angle);
}

FIntersectPackage::~FIntersectPackage() {
    reflector.Set(nullptr);
    groundZone.Set(nullptr);
    treeZone.Set(nullptr);
    int16 code = crossings.Seek(0, PtFromStart);
    while (code == PtOK) {
        FIntersect* crossing = nullptr;
        if ((code = crossings.Get(crossing, 0, PtFromCurrent))) {
            ReportDBError(nullptr, code, kIntersectFile, 125);
            break;
        }
        // The crossing is put back whether or not the delete worked; a failure ends the walk, yet
        // the list is still cleared below.
        code = crossing->Delete();
        crossings.PutBack(crossing);
        if (code) {
            ReportDBError(nullptr, code, kIntersectFile, 130);
            break;
        }
        code = crossings.Seek(1, PtFromCurrent);
        if (code != PtOK && code != PtEndOfSet)
            ReportDBError(nullptr, code, kIntersectFile, 136);
    }
    crossings.Clear();
}

void FIntersectPackage::persist(PtArchive& ar) {
    ar(crossings, length);
    PtObject* source = PersistHeldReference(ar, sourceSegment);
    // The reference arrives with a hold, given up at once because sourceSegment is a plain
    // pointer; with no source the field keeps its value.
    if (source) {
        sourceSegment = dynamic_cast<FSegment*>(source);
        source->Release(); // not held
    }
    ar(reflector, groundZone, treeZone);
}

void SortByFromBase(FIntersectIndirectLSet& list) {
    // Crossings at equal distance keep their order: 5, 2, 5 becomes 2, 5, 5 with the first 5 still
    // ahead.
    list.StableSort([](const FIntersect* a, const FIntersect* b) { return a->fromBase < b->fromBase; });
}
