/*
 * Persists a receiver's results and sums energies into float accumulators. Matrix results extend
 * vector results with a second barrier and point, storing the base fields first.
 */
#include "CALCSND/geometry/FReceiverResults.h"

#include <algorithm>

PT_DEFINE_CLASS(FReceiverResults, PtObject, kClassReceiverResults, 0);
PT_DEFINE_CLASS(FPerturbVectorResult, PtObject, kClassPerturbVectorResult, 0);
PT_DEFINE_CLASS(FPerturbMatrixResult, FPerturbVectorResult, kClassPerturbMatrixResult, 0);

void FReceiverResults::persist(PtArchive& ar) {
    ar(invalid, noBarrierEnergy, withBarrierEnergy, unperturbedEnergy, vehicleEnergy, perturbResults);
}

FPerturbVectorResult::FPerturbVectorResult(FBarrier* b, FBarrierPoint* p) {
    // Null arguments leave the reference without a target.
    if (b)
        barrier.SetTarget(b);
    if (p)
        barrierPoint.SetTarget(p);
}

void FPerturbVectorResult::persist(PtArchive& ar) {
    ar(levels, barrier, barrierPoint);
}

FPerturbMatrixResult::FPerturbMatrixResult(FBarrier* b, FBarrierPoint* p, FBarrier* b2, FBarrierPoint* p2)
    : FPerturbVectorResult(b, p) {
    if (b2)
        secondBarrier.SetTarget(b2);
    if (p2)
        secondBarrierPoint.SetTarget(p2);
}

void FPerturbMatrixResult::persist(PtArchive& ar) {
    FPerturbVectorResult::persist(ar);
    ar(secondBarrier, secondBarrierPoint);
}

void AddEnergy(float& accumulator, double e) {
    // The cap lies below the largest float, so the cast cannot give infinity: 3.0e38 plus 1.0e38
    // is stored as 3.37e38.
    accumulator = float(std::min(double(accumulator) + e, 3.37e38));
}

void AddEnergyOrInvalid(float& accumulator, double e) {
    // Invalid is final whatever the order of terms: 2.0 plus -1.0 gives -1.0, and adding 5.0 later
    // leaves -1.0.
    if (accumulator < 0.0f)
        return;
    if (e < 0.0) {
        accumulator = -1.0f;
        return;
    }
    AddEnergy(accumulator, e);
}
