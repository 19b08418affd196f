/*
 * Stores an energy-list entry and takes down a whole list of them. The purge moves the list's own
 * cursor from the start, deleting an entry's segment first, then a road segment's traffic
 * override, then the entry, which is the only path to the other two. Records that are already
 * deleted count as done.
 */
#include "CALCSND/geometry/FFreeEnergy.h"

#include "CALCSND/geometry/ListUtil.h"
#include "NOBJECT/FDBError.h"

PT_DEFINE_CLASS(FFreeEnergy, FRunTime, kClassFreeEnergy, PtMemoryResident);

FFreeEnergy::FFreeEnergy(const FFreeEnergy& other)
    : FRunTime(other), segment(other.segment), energy(other.energy) {}

FFreeEnergy::FFreeEnergy(FSegment* s, float e) : segment(s), energy(e) {}

void FFreeEnergy::persist(PtArchive& ar) {
    ar(segment, energy);
}

namespace {

// The calculation also deletes every run-time record at fixed points, so an entry or segment may be gone
// already; that is not a failure here.
int16 DeleteOnce(PtObject* record) {
    if (record->IsDeleted())
        return PtOK;
    const int16 code = record->Delete();
    return code == PtObjectDeleted ? PtOK : code;
}

} // namespace

int16 PurgeEnergyList(FFreeEnergyIndirectLSet* list) {
    // A null list gives the same code as a complete walk.
    if (!list)
        return PtEndOfSet;
    int16 code = list->Seek(0, PtFromStart);
    while (code == PtOK) {
        FFreeEnergy* entry = nullptr;
        const int16 get = list->Get(entry, 0, PtFromCurrent);
        // An entry deleted earlier is stepped over; without this seek the loop would get the same
        // position again.
        if (get == PtObjectDeleted) {
            code = list->Seek(1, PtFromCurrent);
            continue;
        }
        if (get) {
            ReportDBError(nullptr, get, kListUtilFile, 35);
            return get;
        }
        if (FSegment* segment = entry->segment.Get()) {
            if (const int16 del = DeleteOnce(segment)) {
                list->PutBack(entry);
                ReportDBError(nullptr, del, kListUtilFile, 47);
                return del;
            }
            if (auto* road = dynamic_cast<FRoadSegment*>(segment); road && road->trafficOverride) {
                DeleteOnce(road->trafficOverride.Get());
                road->trafficOverride.Set(nullptr);
            }
        }
        // Deleted while the hold from Get still keeps the entry usable, and put back before the
        // code is checked, so a failure returns the hold too.
        const int16 del = DeleteOnce(entry);
        list->PutBack(entry);
        if (del) {
            ReportDBError(nullptr, del, kListUtilFile, 76);
            return del;
        }
        code = list->Seek(1, PtFromCurrent);
    }
    list->Clear();
    return code;
}
