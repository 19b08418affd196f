/*
 * Writes a point as (x,y), with the stream operator going through virtual Print.
 */
#include "ACOUSTIC/HPoint.h"

void HPoint::Print(std::ostream& os) const {
    os << "(" << static_cast<long double>(x) << "," << static_cast<long double>(y) << ")";
}

std::ostream& operator<<(std::ostream& os, const HPoint& p) {
    p.Print(os);
    return os;
}
