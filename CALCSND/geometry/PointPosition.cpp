/*
 * Turns a point's place against the triangle into a flag word and combines two of them into a
 * class for the segment between. A setter must fill both positions first, since ClassifySegment
 * works from their flags and alongBase; MaskSegmentClass can then narrow the class by that of a
 * second triangle. Comparisons use small tolerances, so a point very near a line counts as on it.
 */
#include "CALCSND/geometry/PointPosition.h"

#include <cmath>

namespace {

constexpr double kEps = 1e-7;
constexpr double kUpper = 1.0 + 1.0 * kEps + kEps;

// The tolerance grows with the bound: 1e-7 at 0 and 2e-7 at 1.
double Tol(double a) {
    return kEps * (1.0 + std::fabs(a));
}

// Region code and line bits of (t, u) against the base range [lo, hi].
uint16 PositionFlags(double t, double u, double lo, double hi) {
    const double tolLo = Tol(lo);
    const double tolHi = Tol(hi);
    uint16 flags = 0;
    // Codes 1 and 2 swap above kUpper because the two legs cross at the receiver: t = 2 gives 2 at
    // u = 0.5 but 1 at u = 2.
    if (u > kUpper)
        flags = t > hi + tolHi ? 1 : t < lo - tolLo ? 2 : 3;
    else if (u > kEps)
        flags = t >= hi - tolHi ? 2 : t <= lo + tolLo ? 1 : 0;
    else
        flags = t >= hi - tolHi ? 6 : t > lo + tolLo ? 4 : 5;

    auto ladder = [&](uint16 behind, uint16 beyond, uint16 at, uint16 on) {
        return u > kUpper ? behind : u < -kEps ? beyond : std::fabs(u) <= kEps ? at : on;
    };
    // The upper bound is tested first and wins if both are within tolerance. At t = 1, u = 0 the
    // result is 6 | 0x20 = 0x26; at t = 0.5, u = 0 it is 4 | 0xC00 = 0xC04.
    if (std::fabs(t - hi) <= tolHi)
        flags |= ladder(0x100, 0x200, 0x20, 0x300);
    else if (std::fabs(t - lo) <= tolLo)
        flags |= ladder(0x40, 0x80, 0x10, 0xC0);
    else if (std::fabs(u) <= kEps)
        flags |= t < lo - tolLo ? 0x400 : t <= hi + tolHi ? 0xC00 : 0x800;
    return flags;
}

int Region(const PointPosition& p) {
    return p.flags & kPosRegionMask;
}

bool OnBaseSegment(const PointPosition& p) {
    return (p.flags & kPosOnBase) == kPosOnBase;
}

} // namespace

void SetPointPosition(PointPosition& position, float alongBase, float fromBase) {
    position.flags = 0;
    position.alongBase = alongBase;
    position.fromBase = fromBase;
    position.flags = PositionFlags(alongBase, fromBase, 0.0, 1.0);
}

void SetPointPositionInRange(PointPosition& position, float alongBase, float fromBase, float lo, float hi) {
    position.flags = 0;
    position.alongBase = alongBase;
    position.fromBase = fromBase;
    position.flags = PositionFlags(alongBase, fromBase, lo, hi);
}

void SetParallelPosition(PointPosition& position, float value) {
    position.flags = kPosParallel;
    position.alongBase = value;
    position.fromBase = 1.0f;
    if (value > kEps)
        position.flags |= 2;
    else if (value >= -kEps)
        position.flags |= 0x0B;
    else
        position.flags |= 1;
}

void ClassifySegment(uint16& result, const PointPosition& a, const PointPosition& b) {
    result = 0;
    const double tA = a.alongBase;
    const double tB = b.alongBase;
    const bool oneRay = std::fabs(tA - tB) <= Tol(tB);
    const int rA = Region(a);
    const int rB = Region(b);

    if (a.flags & kPosReceiver) {
        if (OnBaseSegment(b) || rB == 4)
            result = kSegRadial;
        return;
    }
    if (b.flags & kPosReceiver) {
        if (OnBaseSegment(a) || rA == 4)
            result = kSegRadial;
        return;
    }
    if (rA == 0) {
        if (rB == 0) {
            result = oneRay ? 0 : 7;
        } else if (!(b.flags & kPosParallel) && oneRay) {
            // A parallel end keeps a projection in alongBase, not a base parameter, so it is left
            // out of the one-ray test.
            result = kSegRadial;
        } else {
            // From (0.5, 0.5) to (0.6, -0.5) beyond the base gives 0x0B; an end on the base line
            // gives 3.
            result = (rB & 0x4) && !(b.flags & 0xC30) ? 0x0B : 3;
        }
        return;
    }
    if (rB == 0) {
        if (!(a.flags & kPosParallel) && oneRay)
            result = kSegRadial;
        else
            result = (rA & 0x4) && !(a.flags & 0xC30) ? 0x0D : 5;
        return;
    }
    if (oneRay) {
        // One end lies straight behind the receiver and the other on or beyond the base, so the
        // segment passes through the receiver.
        if ((rA & 0x3) == 0x3 && !(a.flags & 0x148) && (rB == 4 || OnBaseSegment(b))) {
            result = kSegRadial;
            return;
        }
        if ((rB & 0x3) == 0x3 && !(b.flags & 0x148) && (rA == 4 || OnBaseSegment(a))) {
            result = kSegRadial;
            return;
        }
    }
    // A shared region bit puts both ends outside the same line. Codes 1 and 2 share none and give
    // 0x18; 5 and 4 share one and go on.
    if ((rA & rB) == 0) {
        result = 0x18;
        return;
    }
    if ((a.flags & 0xC30) && (b.flags & 0xC30) &&
        ((rA & 0x3) != (rB & 0x3) || OnBaseSegment(a) || OnBaseSegment(b))) {
        result = 0x81;
        if (OnBaseSegment(a))
            result |= 0x20;
        if (OnBaseSegment(b))
            result |= 0x40;
    }
}

void MaskSegmentClass(uint16& word, uint16 other) {
    if (other == 0 || word == 0 || word == kSegRadial || (word & kSegOnBaseLine))
        return;
    if ((other & kSegOnBaseLine) || !((word | other) & kSegCrossesBase)) {
        word = 0;
        return;
    }
    if ((other & kSegMayCrossLegs) && (other & kSegCrossesBase))
        return;
    // Word 0x0B against 0x03 becomes 0x09: the shared leg bit is dropped.
    word &= uint16(~(other & 0x66));
}

float OneMinusBaseRayRatio(const PointPosition& position) {
    double u = position.fromBase;
    // Guards the division, which has no finite value at the receiver; fromBase 0.5 gives -1.
    if (std::fabs(u - 1.0) <= 2e-7)
        return 0.0f;
    return float(1.0 - 1.0 / (1.0 - u));
}
