#pragma once
// Line-of-sight links between deflection points, and the deflection points that hold them: the places
// where a propagation path may change direction.

#include "ACOUSTIC/Complex.h"
#include "ACOUSTIC/ModelParameters.h"
#include "ACOUSTIC/VPoint.h"

#include <cstdint>
#include <memory>
#include <vector>

class HVGPoint;

// No vertex at this end of a link.
inline constexpr float NoVertexAngle = -400.0f;

struct LOSlink {
    float buildingAttenuation[BandCount] = {};
    int16 buildingCount = 0;
    Complex factor[BandCount];
    int16 target = 0;
    float length = 0.0f;
    float direction = 0.0f;
    float vertexAngle = 0.0f;
    float arrivalAngle = 0.0f;
    float departureAngle = 0.0f;
};

using ReflectionCoeffArray = Complex[BandCount];

// Deflection points and link tables are sized by the count of the geometry built last.
extern constinit thread_local int16 ModuleDeflectionCount;
extern constinit thread_local int16 ModuleSegmentCount;

class Deflection : public VPoint {
public:
    Deflection();
    explicit Deflection(long double xValue, long double yValue);
    explicit Deflection(HVGPoint* point);
    Deflection(const Deflection& other);
    Deflection& operator=(const Deflection& other);
    ~Deflection();

    void Assign(const VPoint& p);
    void Assign(const HPoint& p);
    void Assign(HVGPoint* point);
    void SetCoordinates(const HPoint& p) { VPoint::operator=(p); }
    void SetCoordinates(const VPoint& p) { VPoint::operator=(p); }
    void SetGeometryPoint(HVGPoint* point) { geometryPoint = point; }
    void SetCoordinatesOnly(const VPoint& p) {
        VPoint::operator=(p);
        geometryPoint = nullptr;
    }

    // Becomes as a newly made point, sized by the current count, keeping the room it has.
    void Renew();
    void ResetLinks();
    void AddLink(int16 target, const LOSlink& link);
    // Position of the link to target in the table, -1 when there is none.
    int16 LinkTo(int16 target) const;
    const LOSlink& Link(int16 position) const { return links[static_cast<std::size_t>(position)]; }
    void SetDepartureAngle(int16 position, float angle) {
        links[static_cast<std::size_t>(position)].departureAngle = angle;
    }
    int16 LinkCount() const { return linkCount; }
    int16 Capacity() const { return capacity; }
    HVGPoint* GeometryPoint() const { return geometryPoint; }
    int16 IsHPP() const { return hpp; }
    void SetHPP(int16 value) { hpp = value; }

private:
    void Allocate();

    std::vector<LOSlink> links;
    int16 capacity = 0;
    int16 linkCount = 0;
    HVGPoint* geometryPoint = nullptr;
    int16 hpp = 0;
    std::unique_ptr<std::uint8_t[]> indexMap;
    // Entries the index map has room for; at least capacity.
    int16 indexRoom = 0;
};
