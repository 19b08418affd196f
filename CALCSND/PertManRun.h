#pragma once
// The barrier perturbation manager over the run's records: the perturbation choices of a barrier point,
// and the result records of the manager's slots among a receiver's results. The slots' handles are then
// the FBarrierPoint and FBarrier objects themselves.

#include "CALCSND/PertMan.h"
#include "CALCSND/geometry/FIntersect.h"
#include "CALCSND/geometry/FReceiverResults.h"

#include <array>

class FBarrierDesign;
#include <vector>

// The handle and perturbation settings of a barrier point.
FPertPointValues PertPointOf(const FBarrierPoint* point);

// The last ten result records used, each held while it is here.
class FRunResultCache {
public:
    FRunResultCache() = default;
    FRunResultCache(const FRunResultCache&) = delete;
    FRunResultCache& operator=(const FRunResultCache&) = delete;
    ~FRunResultCache();

    void Add(FPerturbVectorResult* record);
    // With second null: the vector record of first; else the matrix record of the pair in either order.
    FPerturbVectorResult* Find(const FBarrierPoint* first, const FBarrierPoint* second) const;

private:
    std::array<FPerturbVectorResult*, 10> entries{};
    int16 ring = 0;
};

// The record of pertMan's used slots: from the cache, else from the receiver's results (a walk error is
// reported and gives none), else a new record that is neither stored nor in the results' list yet (created
// is set; the driver assigns and appends it after its first elemental). The cache holds what is returned.
// The slots are swapped when the record names their points the other way round. None without a slot.
FPerturbVectorResult* FindOrCreateRunResult(PertMan& pertMan, FRunResultCache& cache,
                                            FReceiverResults* results, bool* created = nullptr);

// The numbers of a barrier design (none: every perturbable segment removed) for ApplyDesignHeights; a
// database error is reported.
FDesignPerturbationNumber DesignNumbersOf(FBarrierDesign* design);

// The crossings of a leg package as PertMan reads them, and their heights written back into the records
// that the acoustic model reads. Barrier crossings name their FBarrier and first FBarrierPoint.
class FPackageHeights {
public:
    // Copies the package's crossings in the set's order (none for a null package).
    void Load(FIntersectPackage* package);
    // Writes Zground and Ztop of every crossing back into its record.
    void WriteBack() const;
    FIntersectPackageValues Values() { return values; }

private:
    std::vector<FIntersect*> records; // not held: the package holds them
    std::vector<FIntersectValues> values;
};
