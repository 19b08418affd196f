#pragma once
// The stored results of a receiver, with the levels of every perturbation combination of the perturbable
// barrier segments met at that receiver, and the energy accumulators that fill them.

#include "CALCSND/geometry/FRunTime.h"
#include "NOBJECT/FBarrier.h"

#include <vector>

class FPerturbVectorResult;

class FReceiverResults : public PtObject {
    PT_DECLARE_CLASS(FReceiverResults)
public:
    void persist(PtArchive& ar) override;

    int16 invalid = 0;
    float noBarrierEnergy = 0.0f;
    float withBarrierEnergy = 0.0f;
    float unperturbedEnergy = 0.0f;
    float vehicleEnergy[9] = {};
    PtLSet<FPerturbVectorResult> perturbResults;
};

class FPerturbVectorResult : public PtObject {
    PT_DECLARE_CLASS(FPerturbVectorResult)
public:
    FPerturbVectorResult() = default;
    FPerturbVectorResult(FBarrier* barrier, FBarrierPoint* barrierPoint);

    void persist(PtArchive& ar) override;
    virtual FBarrierPointOnDemand* GetSecondBarrierPoint() { return nullptr; }
    virtual FBarrierOnDemand* GetSecondBarrier() { return nullptr; }

    // One energy per combination; -1.0 marks an invalid one.
    std::vector<float> levels;
    FBarrierOnDemand barrier;
    FBarrierPointOnDemand barrierPoint;
};

class FPerturbMatrixResult : public FPerturbVectorResult {
    PT_DECLARE_CLASS(FPerturbMatrixResult)
public:
    FPerturbMatrixResult() = default;
    FPerturbMatrixResult(FBarrier* barrier, FBarrierPoint* barrierPoint, FBarrier* secondBarrier,
                         FBarrierPoint* secondBarrierPoint);

    void persist(PtArchive& ar) override;
    FBarrierPointOnDemand* GetSecondBarrierPoint() override { return &secondBarrierPoint; }
    FBarrierOnDemand* GetSecondBarrier() override { return &secondBarrier; }

    FBarrierOnDemand secondBarrier;
    FBarrierPointOnDemand secondBarrierPoint;
};

// accumulator = min(accumulator + e, 3.37e38), summed in double.
void AddEnergy(float& accumulator, double e);
// A negative accumulator stays; a negative e makes it -1.0; otherwise AddEnergy.
void AddEnergyOrInvalid(float& accumulator, double e);
