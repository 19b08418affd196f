/*
 * Describes a zone by the segments where the cut enters and leaves it. A 2D zone holds one
 * crossing; a 3D zone adds the second, a name and a closed mark, and the ground and tree zones add
 * one value each. A zone may be created before its end is known and completed later with
 * SetSecondCrossing. Print and ZoneType are not virtual, so the static type of the variable
 * decides which one runs.
 */
#pragma once
// Stretches of the cut between crossings of a ground-zone or tree-zone outline.

#include "ACOUSTIC/HSegment.h"

#include <ostream>
#include <string>

class HVGZone2D {
public:
    HVGZone2D() = default;
    HVGZone2D(const HPoint& first, const HPoint& second, int16 code)
        : zoneCode(code), firstCrossing(first, second) {}
    explicit HVGZone2D(const HSegment& crossing, int16 code) : zoneCode(code), firstCrossing(crossing) {}

    // Replaces the crossing and keeps the zone code.
    HVGZone2D& operator=(const HSegment& crossing) {
        firstCrossing = crossing;
        return *this;
    }
    int16 ZoneType() const { return 0; }
    int16 IsZoneType(int16 type) const { return ZoneType() == type; }
    void Print(std::ostream& os) const;

    int16 zoneCode = 0;
    HSegment firstCrossing;
};

// Looks at the first crossing alone: zones that start alike are equal even if their codes, values
// or second crossings differ.
inline bool operator==(const HVGZone2D& a, const HVGZone2D& b) {
    return a.firstCrossing == b.firstCrossing;
}
inline bool operator!=(const HVGZone2D& a, const HVGZone2D& b) {
    return !(a == b);
}
// Sorts by where a zone starts, which says nothing about where it ends.
inline bool operator<(const HVGZone2D& a, const HVGZone2D& b) {
    return a.firstCrossing.p1 < b.firstCrossing.p1;
}
inline bool operator>(const HVGZone2D& a, const HVGZone2D& b) {
    return a.firstCrossing.p1 > b.firstCrossing.p1;
}
std::ostream& operator<<(std::ostream& os, const HVGZone2D& zone);

class HVGZone3D : public HVGZone2D {
public:
    HVGZone3D(const HSegment& first, const HSegment& second, const std::string& name, int16 code,
              int16 isClosed)
        : HVGZone2D(first, code), secondCrossing(second), closed(isClosed), zoneName(name) {}
    // Leaves the zone unnamed and marked as not closed, although both crossings are given.
    HVGZone3D(const HPoint& a, const HPoint& b, const HPoint& c, const HPoint& d, int16 code)
        : HVGZone2D(a, b, code), secondCrossing(c, d) {}
    HVGZone3D(const HVGZone3D&) = default;

    // Sets the mark along with the crossing; writing secondCrossing directly would leave closed
    // behind.
    void SetSecondCrossing(const HSegment& crossing) {
        secondCrossing = crossing;
        closed = 1;
    }
    int16 IsClosed() const { return closed; }
    const HSegment& FirstCrossing() const { return firstCrossing; }
    const HSegment& SecondCrossing() const { return secondCrossing; }
    const std::string& Name() const { return zoneName; }
    void SetName(const std::string& name) { zoneName = name; }
    void SwapCrossings();
    int16 ContainsX(const HPoint& p) const;
    int16 ContainsY(const HPoint& p) const;
    int16 Contains(const HPoint& p) const { return ContainsX(p) && ContainsY(p) ? 1 : 0; }
    void Print(std::ostream& os) const;

    HSegment secondCrossing;
    int16 closed = 0;
    std::string zoneName;
};

std::ostream& operator<<(std::ostream& os, const HVGZone3D& zone);

// Starts with closed at 0 even though a second segment is passed. HVerticalGeometry skips a ground
// zone whose second crossing still begins at UnsetPoint.
class HVGGroundZone : public HVGZone3D {
public:
    // Flow resistivity in cgs rayls.
    HVGGroundZone(float value, const std::string& name, const HSegment& first, const HSegment& second)
        : HVGZone3D(first, second, name, 1, 0), zoneValue(value) {}
    float FlowResistivity() const { return zoneValue; }

    float zoneValue;
};

// zoneValue also serves as the y of the box top in LengthInside, so it has to be in the same unit
// as the path coordinates.
class HVGTreeZone : public HVGZone3D {
public:
    // Tree height in metres.
    HVGTreeZone(float value, const std::string& name, const HSegment& first, const HSegment& second)
        : HVGZone3D(first, second, name, 1, 0), zoneValue(value) {}
    float Height() const { return zoneValue; }
    // Length of the part of the path segment that runs through the trees.
    long double LengthInside(const HSegment& path) const;

    float zoneValue;
};
