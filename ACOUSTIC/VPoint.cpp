/*
 * Measures the distance between two points and compares them, treating coordinates within 1e-10 on
 * both axes as equal.
 */
#include "ACOUSTIC/VPoint.h"

#include <cmath>

long double VPoint::Distance(const VPoint& other) const {
    const long double dx = x - other.x;
    const long double dy = y - other.y;
    return std::sqrt(dx * dx + dy * dy);
}

int16 VPoint::Equals(const VPoint& other) const {
    return std::fabs(x - other.x) < 1e-10L && std::fabs(y - other.y) < 1e-10L ? 1 : 0;
}
