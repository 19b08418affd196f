#pragma once
// Reflection on a ground segment whose impedance changes along it: the coefficients of the ground
// patches inside the Fresnel zone of the reflection, weighted by the share of the zone each covers.

#include "ACOUSTIC/Complex.h"
#include "ACOUSTIC/HPoint.h"
#include "ACOUSTIC/HSurfaceImpedance.h"
#include "ACOUSTIC/ModelParameters.h"

#include <memory>

class HRegressionLineSegment;
class HVGPoint;
struct HRegressRemovedPoint;

// The Fresnel ellipse around a reflection point (the point itself), per band. The zone's ends lie along the
// face, whose cosine of inclination turns them into x.
class FresnelEllipseObject : public HPoint {
public:
    FresnelEllipseObject(float pathLength, float grazingAngle, float reflectionDistance, float x, float y,
                         double faceCosine = 1.0);

    // The cosine of the inclination of the face from x1, y1 to x2, y2; 1 for a vertical one, which has
    // no extent in x to scale.
    static double FaceCosine(float x1, float y1, float x2, float y2);

    double Low(int band) const { return extent[band][0]; }
    double High(int band) const { return extent[band][1]; }
    double SemiMajor(int band) const { return semiMajor[band]; }
    double SemiMinor(int band) const { return semiMinor[band]; }

    float pathLength;
    float grazingAngle;
    float reflectionDistance;
    double faceCosine;
    double semiMajor[BandCount];
    double semiMinor[BandCount];
    double centreOffset;
    double extent[BandCount][2];
    double cosGrazing;
    double sinGrazingSquared;
};

class HBoulangerSurfaceImpedance {
public:
    static constexpr int MaxPatches = 12;

    HBoulangerSurfaceImpedance(float pathLength, float grazingAngle, float reflectionDistance, float x,
                               float y, double faceCosine = 1.0);

    // psi grazing angle, b band, R path length; the segment's removed points delimit the patches.
    Complex ReflectionCoefficient(float psi, int band, float R, const HRegressionLineSegment& segment,
                                  float x1, float x2);

    // Overlap of [a, b] with [c, d].
    static float Overlap(float a, float b, float c, float d);

    struct Patch {
        float weight = 0.0f;
        HSurfaceImpedance* impedance = nullptr;
        float key = 0.0f;
    };

    float segmentLow = 0, segmentHigh = 0;
    float zoneLow = 0, zoneHigh = 0;
    float zoneWidth = 0;
    float patchOverlap = 0;
    float patchLow = 0, patchHigh = 0;
    const HRegressRemovedPoint* previousBoundary = nullptr;
    const HRegressRemovedPoint* currentBoundary = nullptr;
    FresnelEllipseObject ellipse;
    Patch patches[MaxPatches];
    int16 patchCount = 0;

private:
    static constexpr std::size_t MaxKnownSurfaces = 16;
    // The ground surface of the boundary point at index i of the segment's removed points.
    HSurfaceImpedance* SurfaceOf(std::size_t i, HVGPoint* point);

    HVGPoint* knownPoints[MaxKnownSurfaces] = {};
    HSurfaceImpedance* knownSurfaces[MaxKnownSurfaces] = {};
};
