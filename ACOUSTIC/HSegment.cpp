/*
 * Turns pairs of points into line equations and uses them to find where two segments meet and how
 * far a point lies from a line. A segment's line is worked out from its ends when it is set, so
 * writing an end directly leaves the line as it was. Intersecting lines leaves the verdict in the
 * flags of the line it was called on, which the segment test reads right after the call.
 */
#include "ACOUSTIC/HSegment.h"

#include <cmath>

void HLine::Set(const HPoint& first, const HPoint& second) {
    parallel = 0;
    coincident = 0;
    const long double dx = static_cast<long double>(second.x) - first.x;
    const long double dy = static_cast<long double>(second.y) - first.y;
    // A run under 1e-5 either way, a single point included, counts as vertical, which keeps dy /
    // dx from dividing by zero; slope and intercept then hold only tiny fillers.
    if (-1.0e-5L < dx && dx < 1.0e-5L) {
        vertical = 1;
        xVertical = second.x;
        slope = 1.0e-30L;
        intercept = 1.0e-30L;
    } else {
        vertical = 0;
        slope = dy / dx;
        intercept = first.y - slope * first.x;
    }
}

HPoint HLine::Intersect(const HLine& other) {
    HPoint result;
    parallel = 0;
    coincident = 0;
    long double x, y;
    if (vertical && other.vertical) {
        parallel = 1;
        return result;
    } else if (vertical) {
        x = xVertical;
        y = x * other.slope + other.intercept;
    } else if (other.vertical) {
        x = other.xVertical;
        y = x * slope + intercept;
    } else if (slope == other.slope) {
        if (intercept == other.intercept)
            coincident = 1;
        else
            parallel = 1;
        return result;
    } else {
        x = (other.intercept - intercept) / (slope - other.slope);
        y = slope * x + intercept;
    }
    result.Set(static_cast<float>(x), static_cast<float>(y));
    return result;
}

void HSegment::Set(const HPoint& first, const HPoint& second) {
    p1.Set(first.x, first.y);
    p2.Set(second.x, second.y);
    line.Set(p1, p2);
}

long double HSegment::Length() const {
    const long double dx = static_cast<long double>(p1.x) - p2.x;
    const long double dy = static_cast<long double>(p1.y) - p2.y;
    return std::sqrt(dx * dx + dy * dy);
}

long double HSegment::Slope() const {
    if (p1 == p2)
        return 0.0L;
    if (line.vertical)
        return p1.y < p2.y ? 1.0e30L : -1.0e30L;
    return line.slope;
}

float HSegment::SignedDistance(const HPoint& point) const {
    const float m = static_cast<float>(line.slope);
    const float b = static_cast<float>(line.intercept);
    // The sign depends on the intercept as well as the side: for y = 2 the point (0, 5) gives 3,
    // while for y = -2 it gives -7.
    const long double c = b > -1.0e-5f ? -1.0L : 1.0L;
    const long double mm = m;
    return static_cast<float>((mm * point.x - point.y + b) * c / std::sqrt(mm * mm + 1.0L));
}

namespace {
bool Between(float v, float a, float b) {
    return a <= b ? (a <= v && v <= b) : (b <= v && v <= a);
}
} // namespace

int16 HSegment::Intersect(const HSegment& other, HPoint& out) {
    // Shared ends are settled before any line arithmetic, so rounding cannot lose them and
    // collinear segments that touch end to end still count as meeting.
    if (p2 == other.p2 || p2 == other.p1) {
        out = p2;
        return 1;
    }
    if (p1 == other.p2 || p1 == other.p1) {
        out = p1;
        return 1;
    }
    const HPoint P = line.Intersect(other.line);
    out = P;
    if (line.coincident) {
        out = p2;
        return 0;
    }
    if (line.parallel)
        return 0;
    // Both axes are tested because a vertical or horizontal segment is bounded by only one of
    // them; the ends count as inside.
    if (Between(P.x, p1.x, p2.x) && Between(P.y, p1.y, p2.y) && Between(P.x, other.p1.x, other.p2.x) &&
        Between(P.y, other.p1.y, other.p2.y))
        return 1;
    return 0;
}

void HSegment::Print(std::ostream& os) const {
    p1.Print(os);
    os << "->";
    p2.Print(os);
}

std::ostream& operator<<(std::ostream& os, const HSegment& s) {
    s.Print(os);
    return os;
}
