/*
 * Keeps for each deflection point a table of links and a byte map from target index to position in
 * that table. Both are sized by this thread's ModuleDeflectionCount at construction or renewal, so
 * the count has to be set before points are made. Resetting only empties the map and the counter;
 * AddLink then overwrites old slots before it appends new ones. The geometry point is referred to,
 * not owned.
 */
#include "ACOUSTIC/Deflection.h"

#include "ACOUSTIC/HVGPoint.h"

#include <algorithm>

constinit thread_local int16 ModuleDeflectionCount = 0;
constinit thread_local int16 ModuleSegmentCount = 0;

void Deflection::Allocate() {
    capacity = ModuleDeflectionCount > 0 ? ModuleDeflectionCount : 0;
    // Room without construction: a slot is written whole before it is read.
    links.clear();
    links.reserve(static_cast<std::size_t>(capacity));
    indexMap = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(capacity));
    indexRoom = capacity;
    ResetLinks();
}

void Deflection::Renew() {
    VPoint::operator=(VPoint());
    geometryPoint = nullptr;
    hpp = 0;
    capacity = ModuleDeflectionCount > 0 ? ModuleDeflectionCount : 0;
    links.clear();
    links.reserve(static_cast<std::size_t>(capacity));
    // The map is replaced only when it is too small, which lets a point be renewed again and again
    // without allocating.
    if (indexRoom < capacity) {
        indexMap = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(capacity));
        indexRoom = capacity;
    }
    ResetLinks();
}

Deflection::Deflection() {
    Allocate();
}

Deflection::Deflection(long double xValue, long double yValue) : VPoint(xValue, yValue) {
    Allocate();
}

Deflection::Deflection(HVGPoint* point) : geometryPoint(point) {
    if (point)
        VPoint::operator=(HPoint(point->x, point->y));
    Allocate();
}

// The copy is sized by the current count rather than by the other point, so links beyond that
// capacity are dropped.
Deflection::Deflection(const Deflection& other) : VPoint(other) {
    Allocate();
    const int16 used = std::min(other.linkCount, capacity);
    links.assign(other.links.begin(), other.links.begin() + used);
    std::copy(other.indexMap.get(), other.indexMap.get() + std::min(other.capacity, capacity),
              indexMap.get());
    linkCount = used;
    geometryPoint = other.geometryPoint;
    hpp = other.hpp;
}

Deflection& Deflection::operator=(const Deflection& other) {
    // Needed because assigning a vector from its own range is not allowed.
    if (this == &other)
        return *this;
    const int16 used = std::min(other.linkCount, capacity);
    links.assign(other.links.begin(), other.links.begin() + used);
    std::copy(other.indexMap.get(), other.indexMap.get() + std::min(other.capacity, capacity),
              indexMap.get());
    linkCount = used;
    VPoint::operator=(other);
    geometryPoint = other.geometryPoint;
    hpp = other.hpp;
    return *this;
}

Deflection::~Deflection() = default;

// The old links do not fit the new place and are dropped, while geometryPoint and hpp keep their
// values.
void Deflection::Assign(const VPoint& p) {
    ResetLinks();
    VPoint::operator=(p);
}

void Deflection::Assign(const HPoint& p) {
    ResetLinks();
    VPoint::operator=(p);
}

void Deflection::Assign(HVGPoint* point) {
    ResetLinks();
    if (point)
        VPoint::operator=(point->Position(0));
    geometryPoint = point;
    hpp = 0;
}

void Deflection::ResetLinks() {
    linkCount = 0;
    // 255 marks no link, since LinkTo reads the byte as signed and so returns -1.
    std::fill(indexMap.get(), indexMap.get() + capacity, std::uint8_t{255});
}

void Deflection::AddLink(int16 target, const LOSlink& link) {
    // A table holds one link per point; a target outside it cannot be mapped.
    if (linkCount >= capacity || target < 0 || target >= capacity)
        return;
    // After a reset the vector still holds its old elements, so slots below its size are reused.
    if (static_cast<std::size_t>(linkCount) < links.size())
        links[static_cast<std::size_t>(linkCount)] = link;
    else
        links.push_back(link);
    // Set after the copy, so the argument wins over the target stored in link. A second link to
    // one target takes a new slot, and the map points to the newer.
    links[static_cast<std::size_t>(linkCount)].target = target;
    indexMap[target] = static_cast<std::uint8_t>(linkCount);
    ++linkCount;
}

int16 Deflection::LinkTo(int16 target) const {
    if (target < 0 || target >= capacity)
        return -1;
    return static_cast<int16>(static_cast<std::int8_t>(indexMap[target]));
}
