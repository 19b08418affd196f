#pragma once
// What the acoustic model reads of one leg's package of crossings: the crossings in order of increasing
// distance from the source end, the leg's plan length, and which crossed segments are the leg's own
// source segment and the barrier segment that reflects an image source's leg. The calculation's
// package answers it, so the model does not depend on the layer that builds legs.

#include "platform/base/WinTypes.h"

class HLegCrossing;

// The walk ended: no further crossing.
inline constexpr int16 LegPackageEnd = -2005;

class HLegPackage {
public:
    virtual ~HLegPackage() = default;
    // Plan distance between the leg's two end points, feet.
    virtual float LegLength() const = 0;
    // The first crossing (out set), then each following one: 0, LegPackageEnd at the end, or the
    // database's code when reading a crossing fails.
    virtual int16 First(HLegCrossing*& crossing) = 0;
    virtual int16 Next(HLegCrossing*& crossing) = 0;
    // Hands a crossing back after its use; 0 or the database's code.
    virtual int16 PutBack(HLegCrossing& crossing) = 0;
    // True when the crossing lies on the leg's source segment (the same segment record).
    virtual bool IsSourceSegment(const HLegCrossing& crossing) const = 0;
    // True when the crossing lies on the barrier segment that reflects this image leg; false for a
    // direct leg.
    virtual bool IsReflectingSegment(const HLegCrossing& crossing) const = 0;
};
