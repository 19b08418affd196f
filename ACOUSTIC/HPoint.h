#pragma once
// A point of the vertical cut: x along the cut, y elevation, in metres.

#include <ostream>

// The value of a coordinate that is not set yet; it behaves as zero in arithmetic.
inline constexpr float UnsetCoordinate = 1.0e-30f;

class HPoint {
public:
    HPoint() = default;
    HPoint(float xValue, float yValue) : x(xValue), y(yValue) {}
    HPoint(const HPoint&) = default;
    HPoint& operator=(const HPoint&) = default;
    virtual ~HPoint() = default;

    void Set(float xValue, float yValue) {
        x = xValue;
        y = yValue;
    }
    void SetX(float value) { x = value; }
    void SetY(float value) { y = value; }
    float X() const { return x; }
    float Y() const { return y; }

    virtual void Print(std::ostream& os) const;

    float x = UnsetCoordinate;
    float y = UnsetCoordinate;
};

std::ostream& operator<<(std::ostream& os, const HPoint& p);

inline bool operator==(const HPoint& a, const HPoint& b) {
    return a.x == b.x && a.y == b.y;
}
inline bool operator!=(const HPoint& a, const HPoint& b) {
    return !(a == b);
}
inline bool operator<(const HPoint& a, const HPoint& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}
inline bool operator>(const HPoint& a, const HPoint& b) {
    return !(a == b) && !(a < b);
}
inline bool operator<=(const HPoint& a, const HPoint& b) {
    return a == b || a < b;
}
inline bool operator>=(const HPoint& a, const HPoint& b) {
    return a == b || a > b;
}

// The point whose coordinates are both unset.
inline HPoint UnsetPoint() {
    return HPoint();
}
