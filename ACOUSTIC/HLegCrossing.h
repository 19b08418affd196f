#pragma once
// What the acoustic model reads of one crossing of a leg with an input object. The calculation's
// intersection record answers it, so the model does not depend on the layer that builds legs.

#include "platform/base/WinTypes.h"

#include <string>

class FObject;
class FPoint;

class HLegCrossing {
public:
    virtual ~HLegCrossing() = default;
    // Position along the leg as a fraction: 0 at the source end, 1 at the receiver.
    virtual float FromBase() const = 0;
    // Ground and top elevation at the crossing, feet.
    virtual float Zground() const = 0;
    virtual float Ztop() const = 0;
    // The model moves the top of a crossing it does not use to the ground, in memory only.
    virtual void SetZtop(float value) = 0;
    // Angle between the leg and the crossed segment, radians.
    virtual float Angle() const = 0;
    virtual int16 Flags() const = 0;
    // The crossed segment's owner object and the point that begins the segment; none when unknown.
    virtual FObject* CrossedObject() const = 0;
    virtual FPoint* CrossedFirstPoint() const = 0;
};

// The one bit of a crossing's flags the model reads: the crossed barrier's sides face the other way.
inline constexpr int16 CrossingSidesSwapped = 0x10;

// Type code of the crossed object, 0 when there is none.
int16 CrossedTypeCode(const HLegCrossing& crossing);
// Name of the crossed object; empty when it has none.
std::string CrossedObjectName(const HLegCrossing& crossing);

// Feet to metres inside the acoustic model.
inline constexpr float FeetToMetres = 0.305f;
