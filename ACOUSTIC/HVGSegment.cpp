#include "ACOUSTIC/HVGSegment.h"

#include "ACOUSTIC/HVGPoint.h"

HVGSegment::HVGSegment(const HVGPoint& first, const HVGPoint& second)
    : HSegment(HPoint(first.x, first.y), HPoint(second.x, second.y)) {
    // Plain points and the receiver carry no ground for the segment.
    const int16 kind = first.Kind();
    if (kind != PlainPointKind && kind != ReceiverPointKind)
        if (auto* ground = GroundOf(const_cast<HVGPoint*>(&first)))
            impedance = &ground->impedance;
}
