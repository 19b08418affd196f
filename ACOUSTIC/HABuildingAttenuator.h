#pragma once
// The building rows that a regression-line segment of the cut carries, and the attenuation a straight
// link gets from the ones it crosses.

#include "ACOUSTIC/ModelParameters.h"
#include "ACOUSTIC/VPoint.h"

#include <vector>

class HRegressionLineSegment;
class HVGBuildingPoint;
class VSegment;

class HABuildingObject {
public:
    HABuildingObject() = default;
    explicit HABuildingObject(HVGBuildingPoint* point);
    void Set(const VPoint& topValue, const VPoint& mirroredValue, const VPoint& groundValue, float value);
    void Mirror(const VSegment& face);

    HVGBuildingPoint* buildingPoint = nullptr;
    // The building stands in the plane as the vertical line from its top to the top mirrored in the
    // ground, so a link through its ground image meets it too.
    VPoint top;
    VPoint mirroredTop;
    VPoint ground;
    float gapFraction = 0.0f;
};

class HABuildingAttenuator {
public:
    explicit HABuildingAttenuator(HRegressionLineSegment* segment = nullptr);
    HABuildingAttenuator(const HABuildingAttenuator& other) = default;
    HABuildingAttenuator& operator=(const HABuildingAttenuator& other) = default;
    ~HABuildingAttenuator() { Clear(); }

    void Fill(HRegressionLineSegment* segment);
    void Mirror(const VSegment& face);
    // dB per band of the crossed building with the largest attenuation at the reference band.
    void Attenuate(const VSegment& link, int16& count, float out[BandCount]) const;
    void Clear();
    int16 Count() const { return count; }
    const std::vector<HABuildingObject>& Buildings() const { return buildings; }
    void Append(const HABuildingObject& object);

private:
    std::vector<HABuildingObject> buildings;
    int16 count = 0;
};
