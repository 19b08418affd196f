/*
 * Ties the perturbation manager's slots to the run's barrier points and result records, and turns
 * a leg package's crossings into plain values and back. The record for the current slots is sought
 * in a ring of recent ones, then in the receiver's results, and is created when neither has it.
 * For heights, Load copies the crossings, the copies can be changed, and WriteBack puts ground and
 * top heights into the same records, so the package must stay alive from Load to WriteBack.
 */
#include "CALCSND/PertManRun.h"

#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FTreeZone.h"

namespace {

const FBarrierPoint* PointOf(FObjectHandle handle) {
    return static_cast<const FBarrierPoint*>(handle);
}

bool Refers(FBarrierPointOnDemand* ref, const FBarrierPoint* point) {
    return ref && ref->RefersTo(point);
}

// 1: the record is the pair's as (first, second); 2: as (second, first); 0: not the pair's.
int PairMatch(FPerturbVectorResult* record, const FBarrierPoint* first, const FBarrierPoint* second) {
    FBarrierPointOnDemand* other = record->GetSecondBarrierPoint();
    // A record without a second point is a vector record and cannot stand for a pair.
    if (!other)
        return 0;
    if (record->barrierPoint.RefersTo(first) && Refers(other, second))
        return 1;
    if (record->barrierPoint.RefersTo(second) && Refers(other, first))
        return 2;
    return 0;
}

} // namespace

FPertPointValues PertPointOf(const FBarrierPoint* point) {
    if (!point)
        return {};
    return {point, {point->perturbationIncrement.value, point->perturbationsUp, point->perturbationsDown}};
}

FRunResultCache::~FRunResultCache() {
    for (FPerturbVectorResult*& record : entries)
        if (record) {
            record->Release();
            record = nullptr;
        }
}

void FRunResultCache::Add(FPerturbVectorResult* record) {
    if (!record)
        return;
    // Retained before the old entry is released, so adding the record that already sits in this
    // place cannot drop its last reference.
    record->Retain();
    if (FPerturbVectorResult* old = entries[ring])
        old->Release();
    entries[ring] = record;
    // The index wraps from 9 to 0, so an entry is overwritten, and its hold given up, by the tenth
    // Add after its own.
    ring = int16((ring + 1) % int16(entries.size()));
}

FPerturbVectorResult* FRunResultCache::Find(const FBarrierPoint* first, const FBarrierPoint* second) const {
    for (FPerturbVectorResult* record : entries) {
        if (!record)
            continue;
        if (!second) {
            // The test for no second point keeps out a matrix record that merely has the same
            // first point.
            if (!record->GetSecondBarrierPoint() && record->barrierPoint.RefersTo(first))
                return record;
        } else if (PairMatch(record, first, second)) {
            return record;
        }
    }
    return nullptr;
}

FPerturbVectorResult* FindOrCreateRunResult(PertMan& pertMan, FRunResultCache& cache,
                                            FReceiverResults* results, bool* created) {
    if (created)
        *created = false;
    if (pertMan.barrierCount == 0)
        return nullptr;
    const FBarrierPoint* first = PointOf(pertMan.slots[0].barrierPoint);
    const FBarrierPoint* second = pertMan.barrierCount > 1 ? PointOf(pertMan.slots[1].barrierPoint) : nullptr;

    if (FPerturbVectorResult* found = cache.Find(first, second)) {
        // Find accepts a pair in either order. With slots (A, B) and a record of (B, A), the swap
        // makes slot 0 match the record's first point again.
        if (!found->barrierPoint.RefersTo(first))
            pertMan.SwapSlots();
        return found;
    }

    if (results) {
        PtLSet<FPerturbVectorResult>& list = results->perturbResults;
        int16 code = list.Seek(0, PtFromStart);
        for (; code == PtOK; code = list.Seek(1, PtFromCurrent)) {
            FPerturbVectorResult* record = nullptr;
            // A failed Get leaves the loop with its own code, which the test after the loop tells
            // apart from a normal end of the set.
            if ((code = list.Get(record, 0, PtFromCurrent)))
                break;
            int match = 0;
            if (!second)
                match = !record->GetSecondBarrierPoint() && record->barrierPoint.RefersTo(first) ? 1 : 0;
            else
                match = PairMatch(record, first, second);
            if (match) {
                if (match == 2)
                    pertMan.SwapSlots();
                // The cache takes its hold before the list gets the record back, so the returned
                // pointer stays held.
                cache.Add(record);
                list.PutBack(record);
                return record;
            }
            list.PutBack(record);
        }
        // Without a match the walk should end in PtEndOfSet. Any other code returns no record,
        // since creating one could duplicate a record the walk did not reach.
        if (code != PtEndOfSet) {
            ReportDBError(nullptr, code, kCalcSndFile, 1315);
            return nullptr;
        }
    }

    auto* barrier0 = static_cast<FBarrier*>(const_cast<void*>(pertMan.slots[0].barrier));
    auto* point0 = const_cast<FBarrierPoint*>(first);
    FPerturbVectorResult* record = nullptr;
    if (second) {
        auto* barrier1 = static_cast<FBarrier*>(const_cast<void*>(pertMan.slots[1].barrier));
        // The barriers and points are passed in slot order, so a new record needs no swap.
        record = new FPerturbMatrixResult(barrier0, point0, barrier1, const_cast<FBarrierPoint*>(second));
    } else {
        record = new FPerturbVectorResult(barrier0, point0);
    }
    cache.Add(record);
    // Gives up the creator's reference, leaving the cache's hold to keep the record alive. A
    // caller that needs it for longer than the cache does must take its own.
    record->Release();
    if (created)
        *created = true;
    return record;
}

void FPackageHeights::Load(FIntersectPackage* package) {
    records.clear();
    values.clear();
    if (!package)
        return;
    // The first null crossing ends the copy. A crossing without a segment still gets an entry,
    // with default owner and point values, so the order and count match the package.
    for (int32 i = 0; FIntersect* x = package->crossings.At(i); ++i) {
        FIntersectValues v;
        v.fromBase = x->fromBase;
        v.alongSegment = x->alongSegment;
        v.Zground = x->Zground;
        v.Ztop = x->Ztop;
        v.angle = x->angle;
        v.flags = x->flags;
        if (const FSegment* segment = x->segment.Get()) {
            FPolylineObject* owner = segment->owner.Get();
            FPoint* p1 = segment->firstPoint.Get();
            FPoint* p2 = segment->secondPoint.Get();
            v.ownerType = owner ? owner->GetTypeCode() : int16(0);
            v.owner = owner;
            v.firstPoint = p1;
            v.z1 = p1 ? p1->z.value : 0.0f;
            v.z2 = p2 ? p2->z.value : 0.0f;
            // Each of these kinds has a type code of its own, which its subclasses keep: only the cast to
            // the kind the code names can succeed, so the others are not tried.
            switch (v.ownerType) {
            case kTypeBarrier:
                if (auto* barrier = dynamic_cast<FBarrier*>(owner)) {
                    // The handle is an untyped pointer that is later cast straight back to
                    // FBarrier, so it must be stored from an FBarrier pointer and not from its
                    // base. The first point is stored as FBarrierPoint for the same reason.
                    v.owner = barrier;
                    if (auto* b1 = dynamic_cast<FBarrierPoint*>(p1)) {
                        v.firstPoint = b1;
                        v.h1 = b1->height.value;
                        // The perturbation steps come from the segment's first point alone; the
                        // second point gives only its height.
                        v.steps = PertPointOf(b1).steps;
                    }
                    if (auto* b2 = dynamic_cast<FBarrierPoint*>(p2))
                        v.h2 = b2->height.value;
                }
                break;
            case kTypeReceiver:
                if (auto* receiver = dynamic_cast<FReceiver*>(owner))
                    v.objectHeight = receiver->heightAboveGround.value;
                break;
            case kTypeBuilding:
                if (auto* building = dynamic_cast<FBuilding*>(owner))
                    v.objectHeight = building->averageHeight.value;
                break;
            case kTypeTreeZone:
                if (auto* trees = dynamic_cast<FTreeZone*>(owner))
                    v.objectHeight = trees->averageHeight.value;
                break;
            default:
                break;
            }
        }
        // Both vectors grow together, so index i names the same crossing in each; WriteBack relies
        // on this.
        records.push_back(x);
        values.push_back(v);
    }
}

void FPackageHeights::WriteBack() const {
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i]->Zground = values[i].Zground;
        records[i]->Ztop = values[i].Ztop;
    }
}

FDesignPerturbationNumber DesignNumbersOf(FBarrierDesign* design) {
    if (!design)
        return {};
    // The function keeps the bare design pointer, so the design must outlive it. Each call wraps
    // the two handles in temporary references for the lookup and hands any database code back to
    // the caller as well as reporting it.
    return [design](FObjectHandle barrier, FObjectHandle point, int16& number) -> int16 {
        FBarrierOnDemand barrierRef;
        FBarrierPointOnDemand pointRef;
        barrierRef.SetTarget(static_cast<FBarrier*>(const_cast<void*>(barrier)));
        pointRef.SetTarget(const_cast<FBarrierPoint*>(PointOf(point)));
        number = 0;
        const int16 code = GetPerturbationNumber(design, &barrierRef, pointRef, number);
        if (code)
            ReportDBError(nullptr, code, kCalcSndFile, 3150);
        return code;
    };
}
