/*
 * Fills in the top heights of barrier crossings for the combinations of perturbed heights and
 * finds the record in which a combination's levels belong. ComputeIntersectionHeights must come
 * first, as the later height functions build on its Zground. Setup then selects up to two barrier
 * points, ApplyCombination writes the current choices into a package, and NextCombination advances
 * them until running becomes 0. FindOrCreateResult may swap the slots to suit an existing record,
 * so it belongs before the stepping starts.
 */
#include "CALCSND/PertMan.h"

#include <utility>

namespace {

// Top of a barrier crossing for choice c > 0: the base top moved by the choice's steps.
float ChoiceTop(const FIntersectValues& x, int16 c) {
    const float t = x.alongSegment;
    float top = x.Zground + x.h1 + (x.h2 - x.h1) * t;
    const FPerturbationSteps& s = x.steps;
    // Choices run from lowest to highest, with down + 1 as the unchanged height. With 2 down, 2 up
    // and an increment of 1.5, choices 1 to 5 move the top by -3, -1.5, 0, +1.5 and +3. A choice
    // above the range gets the highest top.
    if (s.down >= c)
        top -= s.increment * float(s.down - c + 1);
    else if (s.up + s.down < c)
        top += s.increment * float(s.up);
    else
        top += s.increment * float(c - s.down - 1);
    return top;
}

} // namespace

void ComputeIntersectionHeights(FIntersectPackageValues package) {
    for (FIntersectValues& x : package) {
        const float t = x.alongSegment;
        // A receiver is a single point, so its ground is z1 and the position along the segment is
        // not used.
        x.Zground = x.ownerType == kCrossReceiver ? x.z1 : x.z1 + (x.z2 - x.z1) * t;
        switch (x.ownerType) {
        case kCrossReceiver:
        case kCrossBuildingRow:
        case kCrossTreeZone:
            x.Ztop = x.Zground + x.objectHeight;
            break;
        case kCrossBarrier:
            // The height is interpolated before the ground is added, whereas ChoiceTop adds the
            // ground first; in float arithmetic the two may differ in the last bits for the same
            // barrier.
            x.Ztop = x.h1 + (x.h2 - x.h1) * t;
            x.Ztop = x.Zground + x.Ztop;
            break;
        default:
            x.Ztop = x.Zground;
            break;
        }
    }
}

void ApplyChoiceHeights(FIntersectPackageValues package, FObjectHandle point, int16 choice) {
    for (FIntersectValues& x : package) {
        if (x.firstPoint != point)
            continue;
        // Choice 0 leaves bare ground. Ztop is rebuilt from Zground and the base heights, so
        // applying one choice after another does not accumulate.
        x.Ztop = choice > 0 ? ChoiceTop(x, choice) : x.Zground;
    }
}

int16 ApplyDesignHeights(FIntersectPackageValues package, const FDesignPerturbationNumber* design) {
    for (FIntersectValues& x : package) {
        if (x.ownerType != kCrossBarrier || (x.flags & kCrossNotPerturbable))
            continue;
        // Stays 0, which means removed, when there is no design or its function leaves the number
        // alone.
        int16 n = 0;
        if (design && *design)
            if (const int16 code = (*design)(x.owner, x.firstPoint, n))
                return code;
        x.Ztop = n > 0 ? ChoiceTop(x, n) : x.Zground;
    }
    return 0;
}

void PertMan::ResultCache::Add(FPerturbResultValues* record) {
    if (!record)
        return;
    // Overwrites the oldest entry once the ring is full. The pointers are not owned: the results
    // that hold the records must outlive their use here, and a PertMan that moves on to another
    // receiver's results needs an empty cache, because Find does not look at the results.
    entries[ring] = record;
    ring = int16((ring + 1) % int16(entries.size()));
}

FPerturbResultValues* PertMan::ResultCache::Find(FObjectHandle first, FObjectHandle second) const {
    for (FPerturbResultValues* r : entries) {
        if (!r)
            continue;
        if (!second) {
            if (!r->GetSecondBarrierPoint() && r->barrierPoint == first)
                return r;
        } else if (r->GetSecondBarrierPoint()) {
            // A pair matches in either order, so the caller has to check which point comes first
            // in the record.
            if ((r->barrierPoint == first && r->secondBarrierPoint == second) ||
                (r->barrierPoint == second && r->secondBarrierPoint == first))
                return r;
        }
    }
    return nullptr;
}

FObjectHandle PertMan::FindBarrierOfPoint(FObjectHandle point, FIntersectPackageValues package) {
    for (const FIntersectValues& x : package)
        if (x.firstPoint == point)
            return x.owner;
    return nullptr;
}

// Numbers the combination in which every slot is at its base height, with slot 0 as the leading
// digit. For slots with 1 down, 2 up and 1 down, 1 up, the choices are 5 and 4 and the base is 2
// in both: 2 * 4 + 2 = 10 out of 20.
void PertMan::ComputeBaseIndex() {
    baseIndex = 0;
    for (int k = 0; k < barrierCount; ++k)
        baseIndex = int16(baseIndex * slots[k].steps.Choices() + (slots[k].steps.down + 1));
}

void PertMan::Setup(std::array<const FPertPointValues*, 2> points, FIntersectPackageValues package) {
    barrierCount = 0;
    for (int k = 0; k < 2; ++k) {
        // Points must be filled from the front: a null first entry means no barrier, even if the
        // second is set.
        if (!points[k])
            break;
        ++barrierCount;
        slots[k] =
            PertInfo{points[k]->point, FindBarrierOfPoint(points[k]->point, package), points[k]->steps, 0};
    }
    for (int k = barrierCount; k < 2; ++k)
        slots[k] = PertInfo{};
    ComputeBaseIndex();
    combinationCount = 0;
    if (barrierCount > 0) {
        combinationCount = 1;
        // The product has to fit int16: two slots of 181 choices give 32761, two of 182 would
        // exceed the range.
        for (int k = 0; k < barrierCount; ++k)
            combinationCount = int16(combinationCount * slots[k].steps.Choices());
    }
    combinationIndex = 0;
    // Set even without barriers, so a loop on running makes one pass; NextCombination then clears
    // it at once.
    running = 1;
}

void PertMan::ApplyCombination(FIntersectPackageValues package) const {
    for (int k = 0; k < barrierCount; ++k)
        ApplyChoiceHeights(package, slots[k].barrierPoint, slots[k].choice);
}

void PertMan::NextCombination() {
    ++combinationIndex;
    // Counts like an odometer with the last slot fastest, so combinationIndex equals choice 0
    // times the second slot's Choices() plus choice 1, the same order as baseIndex. After the last
    // combination all choices are back at 0.
    for (int k = barrierCount - 1; k >= 0; --k) {
        ++slots[k].choice;
        if (slots[k].choice <= slots[k].steps.Choices() - 1)
            return;
        slots[k].choice = 0;
    }
    running = 0;
}

void PertMan::SwapSlots() {
    // combinationIndex is not converted, so a swap is only correct while it is still 0.
    std::swap(slots[0], slots[1]);
    // The base combination's index depends on the slot order.
    ComputeBaseIndex();
}

FPerturbResultValues* PertMan::FindOrCreateResult(FReceiverResultsValues& results) {
    if (barrierCount == 0)
        return nullptr;
    const FObjectHandle first = slots[0].barrierPoint;
    const FObjectHandle second = barrierCount > 1 ? slots[1].barrierPoint : nullptr;

    if (FPerturbResultValues* found = cache.Find(first, second)) {
        // The slots take the record's order, so that an index into levels means the same
        // combination for every elemental that uses the record.
        if (found->barrierPoint != first)
            SwapSlots();
        return found;
    }

    for (const std::unique_ptr<FPerturbResultValues>& r : results.perturbResults) {
        if (barrierCount == 1) {
            if (!r->GetSecondBarrierPoint() && r->barrierPoint == first) {
                cache.Add(r.get());
                return r.get();
            }
        } else if (r->GetSecondBarrierPoint()) {
            if (r->barrierPoint == first && r->secondBarrierPoint == second) {
                cache.Add(r.get());
                return r.get();
            }
            if (r->barrierPoint == second && r->secondBarrierPoint == first) {
                SwapSlots();
                cache.Add(r.get());
                return r.get();
            }
        }
    }

    auto record = std::make_unique<FPerturbResultValues>();
    record->barrier = slots[0].barrier;
    record->barrierPoint = slots[0].barrierPoint;
    if (barrierCount > 1) {
        record->secondBarrier = slots[1].barrier;
        record->secondBarrierPoint = slots[1].barrierPoint;
    }
    // The record itself stays in place when the vector grows, so this pointer and the cached one
    // remain valid as long as the results own it.
    FPerturbResultValues* created = record.get();
    results.perturbResults.push_back(std::move(record));
    cache.Add(created);
    return created;
}
