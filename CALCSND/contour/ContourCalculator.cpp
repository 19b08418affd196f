/*
 * Adds up the energies that a concrete calculator supplies and turns the sums into decibels, for
 * one design or for the difference of two. For each node the order is Reset, one Accumulate per
 * source element, then GetLevel. Reset does not clear errorFlag, so the evaluation must.
 */
#include "CALCSND/contour/ContourCalculator.h"

#include <cmath>

float ContourCalculator::CheckedEnergy(FBarrierDesign* design) {
    const float energy = SourceEnergy(design);
    if (energy < 0.0f)
        errorFlag = 1;
    return energy;
}

void ContourCalculator::Accumulate() {
    const float energy = CheckedEnergy(firstDesign);
    if (energy < 0.0f)
        return;
    firstSum += energy;
    // Read before a second design is evaluated, since BandEnergy names no design.
    entryEnergy += BandEnergy(kContourEntryBand);
}

float ContourCalculator::GetLevel() const {
    if (firstSum <= 0.0f)
        return 0.0f;
    return static_cast<float>(10.0 * std::log10(firstSum));
}

void DoubleCalculator::Reset() {
    firstSum = 0.0f;
    secondSum = 0.0f;
}

void DoubleCalculator::Accumulate() {
    ContourCalculator::Accumulate();
    // The base call returns nothing, so the flag alone tells that the first design failed.
    if (errorFlag != 0)
        return;
    const float energy = CheckedEnergy(secondDesign);
    if (energy >= 0.0f)
        secondSum += energy;
}

float DoubleCalculator::GetLevel() const {
    // Sums of 1000 and 100 give 30 - 20 = 10 dB. A second sum of 0 subtracts nothing.
    float level = ContourCalculator::GetLevel();
    // Both levels are rounded to single precision before the subtraction, so equal sums give exactly 0.
    if (secondSum > 0.0f)
        level -= static_cast<float>(10.0 * std::log10(secondSum));
    return level;
}
