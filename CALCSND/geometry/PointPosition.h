#pragma once
// Where a point lies against the acoustic triangle of a receiver R (the apex) and a base B0-B1, and the
// class word of an object segment from the positions of its two ends.

#include "platform/base/WinTypes.h"

// Position of a point: flags (low three bits a region code, the others single bits), the parameter on the
// base line where the ray from R through the point meets it, and the point's place on that ray measured
// from the base (0) to R (1).
struct PointPosition {
    uint16 flags = 0x8000;
    float alongBase = 0.0f;
    float fromBase = 0.0f;
};

// Flag bits.
enum : uint16 {
    kPosRegionMask = 0x0007,
    kPosReceiver = 0x0008,
    kPosAtB0 = 0x0010,
    kPosAtB1 = 0x0020,
    kPosBehindOnLeg0 = 0x0040,
    kPosBeyondOnLeg0 = 0x0080,
    kPosOnLeg0 = 0x00C0,
    kPosBehindOnLeg1 = 0x0100,
    kPosBeyondOnLeg1 = 0x0200,
    kPosOnLeg1 = 0x0300,
    kPosBeforeB0 = 0x0400,
    kPosAfterB1 = 0x0800,
    kPosOnBase = 0x0C00,
    kPosParallel = 0x1000,
    kPosUnclassified = 0x8000
};

// Segment class bits.
enum : uint16 {
    kSegInTriangle = 0x0001,
    kSegLegAtA = 0x0002,
    kSegLegAtB = 0x0004,
    kSegCrossesBase = 0x0008,
    kSegMayCrossLegs = 0x0010,
    kSegBaseLegAtA = 0x0020,
    kSegBaseLegAtB = 0x0040,
    kSegOnBaseLine = 0x0080,
    kSegRadial = 0x0100
};

void SetPointPosition(PointPosition& position, float alongBase, float fromBase);
// The same against the base range [lo, hi].
void SetPointPositionInRange(PointPosition& position, float alongBase, float fromBase, float lo, float hi);
// A point whose ray from the receiver is parallel to the base; value is the ray's signed projection on
// the base direction.
void SetParallelPosition(PointPosition& position, float value);

void ClassifySegment(uint16& result, const PointPosition& a, const PointPosition& b);
// Reduces word by the class word of the same segment against a second triangle.
void MaskSegmentClass(uint16& word, uint16 other);
// 1 - 1/(1 - fromBase), or 0 when fromBase is within 2e-7 of 1.
float OneMinusBaseRayRatio(const PointPosition& position);
