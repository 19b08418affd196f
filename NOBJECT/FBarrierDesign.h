#pragma once
// Barrier designs: a named selection of barriers, receivers, building rows and roadways on which the
// calculation tries every combination of perturbed barrier-segment heights, and its lines of sight.

#include "NOBJECT/FPoint.h"

#include <cstddef>

class FBarrier;
class FBuilding;
class FReceiver;
class FRoadway;

// The perturbation record of one barrier segment.
class FPerturb : public PtObject {
    PT_DECLARE_CLASS(FPerturb)
public:
    FPerturb() = default;
    FPerturb(FBarrierPoint* firstPoint, FBarrierPoint* secondPoint, int16 choice);
    FPerturb(const FPerturb&) = delete;
    FPerturb& operator=(const FPerturb&) = delete;

    void persist(PtArchive& ar) override;

    FBarrierPointOnDemand firstPoint;
    FBarrierPointOnDemand secondPoint;
    // 0 removes the segment; D + 1 is the base height.
    int16 choice = 0;
};

using FPerturbOnDemandLSet = PtLSet<FPerturb>;

// One barrier of a design, with one perturbation record per segment in segment order.
class FBarrierWrapper : public PtObject {
    PT_DECLARE_CLASS(FBarrierWrapper)
public:
    FBarrierWrapper() = default;
    explicit FBarrierWrapper(const PtOnDemand<FBarrier>& barrier);
    explicit FBarrierWrapper(FBarrier* barrier);
    FBarrierWrapper(const FBarrierWrapper&) = delete;
    FBarrierWrapper& operator=(const FBarrierWrapper&) = delete;

    void persist(PtArchive& ar) override;
    // One stored record per segment of the barrier, each at its base choice.
    void BuildPerturbations(const PtOnDemand<FBarrier>& barrier);

    PtOnDemand<FBarrier> barrier;
    FPerturbOnDemandLSet perturbations;
};

// One line of sight of a design.
class FLosLine : public PtObject {
    PT_DECLARE_CLASS(FLosLine)
public:
    FLosLine() = default;
    FLosLine(const FPoint& startPoint, const FPoint& endPoint, FRoadway* roadway, FRoadPoint* roadPoint,
             FBarrier* barrier, FBarrierPoint* barrierPoint, FReceiver* receiver);
    FLosLine(const FLosLine&) = delete;
    FLosLine& operator=(const FLosLine&) = delete;

    void persist(PtArchive& ar) override;

    FPoint startPoint;
    PtOnDemand<FBarrier> barrier;
    FBarrierPointOnDemand barrierPoint;
    FPoint endPoint;
    PtOnDemand<FRoadway> roadway;
    FRoadPointOnDemand roadPoint;
    PtOnDemand<FReceiver> receiver;
    // 0 not determined, 1 clear above the barrier top, 2 broken by the barrier, 4 below the barrier's base.
    int16 status = 0;
};

using FBarrierWrapperOnDemandLSet = PtLSet<FBarrierWrapper>;
using FLosLineOnDemandLSet = PtLSet<FLosLine>;

class FBarrierDesign : public PtObject {
    PT_DECLARE_CLASS(FBarrierDesign)
public:
    FBarrierDesign() = default;
    // New wrappers, records and lines of sight; the same receivers, building rows and roadways. The copy is
    // in memory; its new parts are assigned and stored with it.
    FBarrierDesign(const FBarrierDesign& source);
    FBarrierDesign& operator=(const FBarrierDesign&) = delete;

    void persist(PtArchive& ar) override;
    void ReportName(PtString* out) const override;

    PtString name;
    FBarrierWrapperOnDemandLSet wrappers;
    PtLSet<FReceiver> receivers;
    PtLSet<FBuilding> buildings;
    PtLSet<FRoadway> roadways;
    FLosLineOnDemandLSet losLines;
    // Feet.
    float losSubsourceHeight = 0.0f;
};

// Brings a wrapper's records in line with the barrier's current segments, each reset to its base choice;
// surplus records are deleted. Gives 0 or the database code.
int16 SyncPerturbSet(FPerturbOnDemandLSet& set, FBarrier* barrier);

// The chosen perturbation number of the segment that begins at barrierPoint; 0 when no record matches. With
// a barrier reference only that barrier's wrapper is searched.
int16 GetPerturbationNumber(FBarrierDesign* design, const PtOnDemandBase* barrier,
                            const PtOnDemandBase& barrierPoint, int16& number);

void ReportPerturbedResultError(int16 code, int line);

// The stored level of result for the design's current choices. R is a perturbation result record: `levels`
// (one value per combination), `barrier` and `barrierPoint` of its segment, and GetSecondBarrier and
// GetSecondBarrierPoint (none for a one-segment result). Two segments index na * (Ub + Db + 2) + nb, with
// Ub and Db the second segment's steps.
template <class R> int16 GetPerturbedResult(FBarrierDesign* design, R& result, float& level) {
    level = 0.0f;
    int16 na = 0;
    if (int16 code = GetPerturbationNumber(design, &result.barrier, result.barrierPoint, na))
        return code;
    std::size_t index = std::size_t(na < 0 ? 0 : na);
    if (FBarrierPointOnDemand* second = result.GetSecondBarrierPoint()) {
        int16 nb = 0;
        if (int16 code = GetPerturbationNumber(design, result.GetSecondBarrier(), *second, nb))
            return code;
        FBarrierPointOnDemand ref = *second;
        FBarrierPoint* point = nullptr;
        if (int16 code = ref.LoadTarget(point)) {
            ReportPerturbedResultError(code, 581);
            return code;
        }
        int choices = point->perturbationsUp + point->perturbationsDown + 2;
        ref.UnloadTarget();
        if (choices <= 0 || nb < 0 || nb >= choices) {
            ReportPerturbedResultError(PtNotFound, 596);
            return PtNotFound;
        }
        index = index * std::size_t(choices) + std::size_t(nb);
    }
    if (index >= result.levels.size()) {
        ReportPerturbedResultError(PtNotFound, 596);
        return PtNotFound;
    }
    level = result.levels[index];
    return PtOK;
}

using FBarrierDesignAllSet = PtAllSet<FBarrierDesign>;
using FBarrierDesignOnDemand = PtOnDemand<FBarrierDesign>;
using FBarrierDesignQuery = PtQuery;
using FLosLineOnDemand = PtOnDemand<FLosLine>;
using FPerturbOnDemand = PtOnDemand<FPerturb>;
using FBarrierWrapperOnDemand = PtOnDemand<FBarrierWrapper>;
