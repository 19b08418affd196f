#pragma once
// Segments of the vertical cut with the equation of their line.

#include "ACOUSTIC/HPoint.h"
#include "platform/base/WinTypes.h"

#include <ostream>

struct HLine {
    HLine() = default;
    HLine(const HPoint& first, const HPoint& second) { Set(first, second); }

    void Set(const HPoint& first, const HPoint& second);
    // Where this line meets other; writes this line's parallel and coincident flags.
    HPoint Intersect(const HLine& other);

    long double slope = 1.0e-30L;
    long double intercept = 1.0e-30L;
    long double xVertical = 0.0L;
    int16 parallel = 0;
    int16 coincident = 0;
    int16 vertical = 0;
};

class HSegment {
public:
    HSegment() : line(p1, p2) {}
    HSegment(const HPoint& first, const HPoint& second) : p1(first.x, first.y), p2(second.x, second.y) {
        line.Set(p1, p2);
    }
    HSegment(const HSegment& other) = default;
    HSegment& operator=(const HSegment& other) = default;
    virtual ~HSegment() = default;

    void Set(const HPoint& first, const HPoint& second);

    const HPoint& First() const { return p1; }
    const HPoint& Second() const { return p2; }
    const HLine& Line() const { return line; }
    HLine& Line() { return line; }
    int16 IsVertical() const { return line.vertical; }

    long double Length() const;
    long double Slope() const;
    float SignedDistance(const HPoint& point) const;
    // 1 when the segments meet; out receives the meeting point (or what the lines gave).
    int16 Intersect(const HSegment& other, HPoint& out);

    void Print(std::ostream& os) const;

    HPoint p1;
    HPoint p2;
    HLine line;
};

std::ostream& operator<<(std::ostream& os, const HSegment& s);

inline bool operator==(const HSegment& a, const HSegment& b) {
    return a.p1 == b.p1 && a.p2 == b.p2;
}
inline bool operator!=(const HSegment& a, const HSegment& b) {
    return !(a == b);
}
inline bool operator<(const HSegment& a, const HSegment& b) {
    return a.p1 < b.p1;
}
inline bool operator>(const HSegment& a, const HSegment& b) {
    return a.p1 > b.p1;
}
