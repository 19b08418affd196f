#pragma once
// A point of the path model's vertical plane, in extended precision so that image points made by
// repeated mirroring keep their accuracy.

#include "ACOUSTIC/HPoint.h"
#include "platform/base/WinTypes.h"

inline constexpr long double VUnsetCoordinate = -123456.789L;

class VPoint {
public:
    VPoint() = default;
    VPoint(long double xValue, long double yValue) : x(xValue), y(yValue) {}
    explicit VPoint(const HPoint& p) : x(p.x), y(p.y) {}
    VPoint(const VPoint&) = default;
    VPoint& operator=(const VPoint&) = default;
    VPoint& operator=(const HPoint& p) {
        x = p.x;
        y = p.y;
        return *this;
    }

    long double Distance(const VPoint& other) const;
    int16 Equals(const VPoint& other) const;
    int16 Differs(const VPoint& other) const { return Equals(other) ? 0 : 1; }
    void ToHPoint(HPoint& out) const {
        out.x = static_cast<float>(x);
        out.y = static_cast<float>(y);
    }
    HPoint ToHPoint() const { return HPoint(static_cast<float>(x), static_cast<float>(y)); }

    long double x = VUnsetCoordinate;
    long double y = VUnsetCoordinate;
};
