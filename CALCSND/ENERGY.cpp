#include "CALCSND/ENERGY.h"

#include "CALCSND/geometry/CalcBreak.h"
#include "platform/base/FResourceString.h"

#include <algorithm>

void FEnergyListWalk::StandOn(std::size_t index) {
    current = index;
    status = current < entries.size() ? int16(0) : kEnergyListEnd;
}

const FFreeEnergyValues* FEnergyListWalk::Current() const {
    return status == 0 ? &entries[current] : nullptr;
}

void FEnergyListWalk::First() {
    StandOn(0);
    if (status == 0) {
        remainingEnergy = totalEnergy - entries[current].energy;
        accumulatedEnergy = 0.0f;
    }
}

void FEnergyListWalk::Advance() {
    if (current < entries.size())
        StandOn(current + 1);
}

void FEnergyListWalk::Next(float value) {
    accumulatedEnergy = accumulatedEnergy + value;
    if (remainingEnergy * 10.0 < accumulatedEnergy) {
        status = kEnergyListEnd;
        return;
    }
    Advance();
    if (status == 0)
        remainingEnergy = remainingEnergy - entries[current].energy;
}

void FEnergyListWalk::Build(const FEnergyOfSegment& energyOf) {
    for (First(); status == 0; Advance()) {
        FFreeEnergyValues& entry = entries[current];
        if (entry.segment >= 0) {
            entry.energy = energyOf(entry.segment);
            // The energy function may have stopped the list.
            if (status != 0)
                return;
        } else {
            FResourceString strings(ApplicationModule(), 255);
            if (CalcBreakStops(CalcBreak(nullptr, strings.Load(26030), "..\\CALCSND\\ENERGY", 639))) {
                status = kCalcBreakStop;
                return;
            }
        }
    }
    // Equal energies (segments placed alike about the receiver) keep the order the segments were made in,
    // not the one the previous receiver's sort left, so a receiver's sums never depend on the receivers
    // before it.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const FFreeEnergyValues& a, const FFreeEnergyValues& b) {
                         return a.energy > b.energy || (a.energy == b.energy && a.segment < b.segment);
                     });
    totalEnergy = 0.0f;
    for (StandOn(0); status == 0; Advance())
        totalEnergy = totalEnergy + entries[current].energy;
    First();
}

void FEnergyListWalk::ClearEntries() {
    entries.clear();
    StandOn(0);
}
