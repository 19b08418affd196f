/*
 * Prints zones, tests whether a point lies between a zone's two crossings, and measures how much
 * of a sound path runs through a tree zone.
 */
#include "ACOUSTIC/HVGZone3D.h"

#include <utility>

void HVGZone2D::Print(std::ostream& os) const {
    os << "Two Dimensional Zone " << std::endl << "  through " << firstCrossing;
}

std::ostream& operator<<(std::ostream& os, const HVGZone2D& zone) {
    zone.Print(os);
    return os;
}

void HVGZone3D::SwapCrossings() {
    std::swap(firstCrossing, secondCrossing);
    closed = 1;
}

// Uses the first end of both crossings and counts the edges as inside. The crossings must be in
// increasing x: a reversed pair contains nothing until SwapCrossings is called.
int16 HVGZone3D::ContainsX(const HPoint& p) const {
    return firstCrossing.p1.x <= p.x && p.x <= secondCrossing.p1.x ? 1 : 0;
}

int16 HVGZone3D::ContainsY(const HPoint& p) const {
    return firstCrossing.p1.y <= p.y && p.y <= secondCrossing.p1.y ? 1 : 0;
}

void HVGZone3D::Print(std::ostream& os) const {
    os << "Three Dimensional Zone " << std::endl
       << "  through " << firstCrossing << std::endl
       << "  and     " << secondCrossing << std::endl
       << "  Name " << zoneName;
}

std::ostream& operator<<(std::ostream& os, const HVGZone3D& zone) {
    zone.Print(os);
    return os;
}

// Treats the zone as a box whose sides are the two crossings and whose top is level at zoneValue,
// and picks the length by which of them the path cuts. The path is taken to run from the first
// side towards the second.
long double HVGTreeZone::LengthInside(const HSegment& pathSegment) const {
    HSegment C1(firstCrossing), C2(secondCrossing), P(pathSegment);
    HSegment E(HPoint(C1.p1.x, zoneValue), HPoint(C2.p1.x, zoneValue));
    HPoint q, r, s;
    const int16 a = C1.Intersect(P, q);
    const int16 b = C2.Intersect(P, r);
    const int16 m = E.Intersect(P, s);
    auto length = [](const HPoint& u, const HPoint& v) { return HSegment(u, v).Length(); };
    if (!a && !b && !m)
        return 0.0L;
    // In one side and out the other: sides at x = 10 and 20 cut by a level path give 10.
    if (a && b)
        return length(q, r);
    if (b && m)
        return length(r, s);
    if (a && m)
        return length(q, s);
    // With a single cut one end of the path is inside, so the length runs from the cut to that
    // end.
    if (a)
        return length(q, P.p2);
    if (b)
        return length(P.p1, r);
    // Only the top is cut. A falling path enters there and ends among the trees; a rising one
    // starts among them and leaves.
    if (P.Slope() < E.Slope())
        return length(s, P.p2);
    return length(P.p1, s);
}
