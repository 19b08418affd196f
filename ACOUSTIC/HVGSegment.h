/*
 * Joins two points of the cut and borrows the first point's impedance, so that point must outlive
 * the segment. The pointer stays null when the first point is plain or a receiver.
 */
#pragma once
// A segment between two vertical-geometry points that remembers the ground under its start.

#include "ACOUSTIC/HSegment.h"

class HVGPoint;
class HGroundSurfaceImpedance;

class HVGSegment : public HSegment {
public:
    HVGSegment() = default;
    HVGSegment(const HVGPoint& first, const HVGPoint& second);
    HVGSegment(const HVGSegment&) = default;
    HVGSegment& operator=(const HVGSegment&) = default;

    virtual int16 SegmentType() const { return 0; }
    int16 IsSegmentType(int16 type) const { return SegmentType() == type; }
    HGroundSurfaceImpedance* Impedance() const { return impedance; }
    void SetImpedance(HGroundSurfaceImpedance* value) { impedance = value; }

    // Shared with the point, not a copy: a later change to the point's ground shows here.
    HGroundSurfaceImpedance* impedance = nullptr;
};
