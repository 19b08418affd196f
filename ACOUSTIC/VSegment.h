#pragma once
// A directed segment of the path model's vertical plane: a piece of ground or barrier face, or the
// straight line of a candidate link, with the operations that image sources need.

#include "ACOUSTIC/VPoint.h"
#include "platform/base/WinTypes.h"

#include <cmath>

class Deflection;
class HABuildingAttenuator;
class HSurfaceImpedance;
class HVGPoint;

inline constexpr long double VPi = 3.1415926536L;
inline constexpr long double VHalfPi = 1.570796327L;
inline constexpr long double VThreeHalfPi = VPi + VHalfPi;
inline constexpr long double VTwoPi = 6.283185308L;

// std::fmod(x, VTwoPi). Within two turns either way the remainder is x itself or one subtraction or
// addition of VTwoPi, which is exact there (the operands are within a factor of two of each other), as is
// fmod itself; only beyond that, or for a value that is not finite, the library is asked.
inline long double RemainderOfTwoPi(long double x) {
    if (x >= 0.0L) {
        if (x < VTwoPi)
            return x;
        if (x < 2.0L * VTwoPi)
            return x - VTwoPi;
    } else if (x > -VTwoPi) {
        return x;
    } else if (x == -VTwoPi) {
        // fmod keeps the sign of x.
        return -0.0L;
    } else if (x > -2.0L * VTwoPi) {
        return x + VTwoPi;
    }
    return std::fmod(x, VTwoPi);
}

// The fields of a segment but its attenuator, together so that a copy moves them as one block.
class VSegmentFields {
public:
    VSegmentFields() = default;
    VSegmentFields(const VPoint& startPoint, const VPoint& endPoint) : start(startPoint), end(endPoint) {}

    VPoint start;
    VPoint end;
    long double direction = 0.0L;
    long double normal = 0.0L;
    long double length = -1.0L;
    int16 imageOrder = 0;
    int16 behind = 0;
    int16 reversed = 0;
    int16 surfaceKind = 0;
    HSurfaceImpedance* impedance = nullptr;
    HVGPoint* geometryPoint = nullptr;
    int16 flip = 0;

protected:
    mutable long double back = 0.0L;
    mutable long double backOf = 0.0L;
    mutable bool backKnown = false;
};

class VSegment : public VSegmentFields {
public:
    VSegment();
    VSegment(const VPoint& startPoint, const VPoint& endPoint, int16 order, int16 kind);
    VSegment(const Deflection& a, const Deflection& b, int16 order, int16 defaultKind);
    VSegment(const VSegment& other);
    VSegment(VSegment&& other) noexcept;
    VSegment& operator=(const VSegment& other) { return Assign(other); }
    VSegment& operator=(VSegment&& other) noexcept;
    ~VSegment();

    VSegment& Assign(const VSegment& other);
    void ComputeAngles();
    // The direction and normal ComputeAngles gives a segment from start to end.
    static void Angles(const VPoint& start, const VPoint& end, long double& direction, long double& normal);
    void ComputeLength() { length = start.Distance(end); }
    // The reverse direction, fmod(direction + pi, 2 pi), worked out once for a direction.
    long double BackDirection() const;

    static int16 Intersects(const VSegment& a, const VSegment& b);
    // As Intersects, with b given by its end points.
    static int16 Intersects(const VSegment& a, const VPoint& bStart, const VPoint& bEnd);
    // The meeting point on b, or the unset point.
    static VPoint IntersectionPoint(const VSegment& a, const VSegment& b);
    static VPoint MirrorPoint(const VSegment& m, const VPoint& p, int16& behind);
    static VSegment Mirror(const VSegment& m, const VSegment& s);
    static int16 Opposes(const VSegment& a, const VSegment& b);
    static int16 Opposes(const VSegment& a, long double direction);
    static int16 RunsForward(const VSegment& s) { return s.end.x < s.start.x ? 0 : 1; }
    static void Flip(VSegment& s);

    // Takes ownership.
    void SetAttenuator(HABuildingAttenuator* value);
    HABuildingAttenuator* Attenuator() const { return attenuator; }

    HABuildingAttenuator* attenuator = nullptr;

private:
    void CopyFields(const VSegment& other) { VSegmentFields::operator=(other); }
};

bool operator==(const VSegment& a, const VSegment& b);
