#pragma once
// A bounding leg of a source segment: a line from the receiver to a point of the segment (the base),
// placed where something seen from the receiver changes.

#include "CALCSND/geometry/FSegment.h"

class FLeg : public FRunTime {
    PT_DECLARE_CLASS(FLeg)
public:
    FLeg() = default;
    FLeg(const FLeg& other);
    FLeg(FSegment* segment, float alongBase, float fromBase, float alongSegment);

    void persist(PtArchive& ar) override;

    // The object segment that caused the leg; none for the base ends and radial zone legs.
    FHeldRef<FSegment> segment;
    float alongBase = 0.0f;
    float fromBase = 0.0f;
    float alongSegment = 0.0f;
};

using FLegIndirectLSet = FHeldLSet<FLeg>;

inline constexpr const char* kLegsFile = "..\\CALCSND\\LEGS";
