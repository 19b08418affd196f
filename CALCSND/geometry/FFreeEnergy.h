#pragma once
// A stored energy-list entry: a source segment and its free-field energy at the current receiver, and the
// walk that deletes a list of such entries with their segments and the segments' traffic overrides.

#include "CALCSND/geometry/FSegment.h"

// Outside the calculation's main class list: only lists of stored entries use it.
inline constexpr int kClassFreeEnergy = 406;

class FFreeEnergy : public FRunTime {
    PT_DECLARE_CLASS(FFreeEnergy)
public:
    FFreeEnergy() = default;
    FFreeEnergy(const FFreeEnergy& other);
    explicit FFreeEnergy(FSegment* segment, float energy = 0.0f);

    void persist(PtArchive& ar) override;

    FHeldRef<FSegment> segment;
    float energy = 0.0f; // at 1000 Hz
};

using FFreeEnergyIndirectLSet = FHeldLSet<FFreeEnergy>;

// Deletes every entry with its segment (and a road segment's traffic override, let go as well), then
// empties the list. Gives -2005 after a complete walk; a failing get or delete is reported and its code
// given at once, the list left as it is; a failing seek empties the list and gives its code unreported.
int16 PurgeEnergyList(FFreeEnergyIndirectLSet* list);
