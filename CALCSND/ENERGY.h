#pragma once
// The energy list of one receiver: every roadway segment with its free-field energy at the receiver, in
// order of falling energy, and the walk over it that ends early once the segments not yet evaluated can
// add little to what has been accumulated.
//
// The list works on plain entries (a segment handle and its energy); the run's segment records are kept
// by the caller and named by the handle.

#include "platform/base/WinTypes.h"

#include <functional>
#include <vector>

inline constexpr int16 kEnergyListEnd = -2005; // the object database's end of set

struct FFreeEnergyValues {
    int32 segment = -1; // the caller's handle of the source segment; negative: none
    float energy = 0.0f;
};

class FEnergyListWalk {
public:
    // The free-field energy of a segment at the current receiver.
    using FEnergyOfSegment = std::function<float(int32 segment)>;

    FEnergyListWalk() = default;
    explicit FEnergyListWalk(std::vector<FFreeEnergyValues> entries) : entries(std::move(entries)) {}

    void Append(int32 segment) { entries.push_back({segment, 0.0f}); }

    // Computes every entry's energy, sorts from the largest to the smallest (entries of equal energy keep
    // their order), totals them and stands on the first entry. An entry without a segment raises the
    // calculation break box (message 26030); Cancel there leaves the status at kCalcBreakStop.
    void Build(const FEnergyOfSegment& energyOf);
    // Stands on the first entry without changing energies.
    void First();
    // Adds the energy the current entry gave; ends the walk early or moves to the next entry.
    void Next(float value);
    // Moves to the next entry without accumulating.
    void Advance();
    void ClearEntries();

    const FFreeEnergyValues* Current() const;
    const std::vector<FFreeEnergyValues>& Entries() const { return entries; }

    float totalEnergy = 0.0f;
    float remainingEnergy = 0.0f;
    float accumulatedEnergy = 0.0f;
    // 0 while the walk stands on an entry, kEnergyListEnd after the last one or an early end, else the
    // code that stopped the list.
    int16 status = kEnergyListEnd;

private:
    void StandOn(std::size_t index);

    std::vector<FFreeEnergyValues> entries;
    std::size_t current = 0;
};
