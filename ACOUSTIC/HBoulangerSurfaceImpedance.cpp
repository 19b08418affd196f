/*
 * Averages the reflection coefficient of a ground line over the different surfaces that lie inside
 * the Fresnel ellipse of the reflected path. The constructor works out once, for each band, the x
 * range where the ellipse cuts the ground. ReflectionCoefficient clips that range to the segment,
 * shares it out among the patches between the segment's removed points, and sums the coefficients
 * of their surfaces by width. One object serves all bands of a path, so it remembers the surfaces
 * it has looked up.
 */
#include "ACOUSTIC/HBoulangerSurfaceImpedance.h"

#include "ACOUSTIC/AcousticWarning.h"
#include "ACOUSTIC/HVGGroundRegression.h"
#include "ACOUSTIC/HVGPoint.h"

#include <algorithm>
#include <cmath>

FresnelEllipseObject::FresnelEllipseObject(float L, float psi, float s, float px, float py, double cosFace)
    : HPoint(px, py), pathLength(L), grazingAngle(psi), reflectionDistance(s), faceCosine(cosFace) {
    centreOffset = L / 2.0 - s;
    cosGrazing = std::cos(static_cast<double>(psi));
    sinGrazingSquared = std::sin(static_cast<double>(psi)) * std::sin(static_cast<double>(psi));
    const double c0 = centreOffset;
    for (int b = 0; b < BandCount; ++b) {
        const double f = BandCentreFrequencies[b];
        // The ellipse has the path's ends as foci, and a path touching its edge is 2 * delta
        // longer than L. For L = 100 and f = 345, delta is 0.167, the half axis A is 50.17 and B
        // is 4.09, so the zone narrows as the frequency rises.
        const double delta = 0.3333333333 * 345.0 / (2.0 * f);
        const double A = L / 2.0 + delta;
        const double B = std::sqrt(delta * (L + delta));
        semiMajor[b] = A;
        semiMinor[b] = B;
        if (A == 0.0 || B == 0.0) {
            // Equal ends make a zone without width, for which ReflectionCoefficient returns zero.
            extent[b][0] = extent[b][1] = 1.0;
            AcousticWarning(nullptr, "  Error in Boulanger Calculation  ", BoulangerFile, 132);
            continue;
        }
        const double A2 = A * A, B2 = B * B;
        // Put into the ellipse's equation, the ground line at distance t from the reflection gives
        // Q t² - 2 h t + c0² / A² - 1 = 0, whose roots are h / Q -+ W. A reflection at mid-path
        // has c0 = 0 and a range symmetric about px.
        const double Q = cosGrazing * cosGrazing / A2 + sinGrazingSquared / B2;
        const double h = c0 * cosGrazing / A2;
        const double W = std::sqrt(1.0 / Q - c0 * c0 * sinGrazingSquared / (A2 * Q * Q * B2));
        // The ellipse's centre, the middle of the path, lies h / Q beyond the reflection towards the
        // receiver: the ground line meets the ellipse at h / Q -+ W from the reflection, along the face.
        extent[b][0] = px + faceCosine * (h / Q - W);
        extent[b][1] = px + faceCosine * (h / Q + W);
    }
}

double FresnelEllipseObject::FaceCosine(float x1, float y1, float x2, float y2) {
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    // A level face has cosine 1. A vertical one would have 0, which would shrink the range to px,
    // and is given 1 as well. A rise of 4 over a run of 3 gives 0.6.
    if (dy == 0.0 || dx == 0.0)
        return 1.0;
    return std::fabs(dx) / std::sqrt(dx * dx + dy * dy);
}

HBoulangerSurfaceImpedance::HBoulangerSurfaceImpedance(float L, float psi, float s, float x, float y,
                                                       double faceCosine)
    : ellipse(L, psi, s, x, y, faceCosine) {}

float HBoulangerSurfaceImpedance::Overlap(float a, float b, float c, float d) {
    // Intervals that are apart or reversed share nothing; 0 to 10 and 4 to 20 share 6.
    if (b < c || a > d || b < a || d < c)
        return 0.0f;
    const float overlap = std::min(b, d) - std::max(a, c);
    if (overlap < 0.0f) {
        AcousticWarning(nullptr, " Boulanger patch < 0 ", BoulangerFile, 222);
        return 0.0f;
    }
    return overlap;
}

HSurfaceImpedance* HBoulangerSurfaceImpedance::SurfaceOf(std::size_t i, HVGPoint* point) {
    // Every band asks again for the same boundaries.
    if (i < MaxKnownSurfaces && knownPoints[i] == point && point)
        return knownSurfaces[i];
    auto* ground = GroundOf(point);
    HSurfaceImpedance* surface = ground ? &ground->impedance : nullptr;
    if (i < MaxKnownSurfaces) {
        knownPoints[i] = point;
        knownSurfaces[i] = surface;
    }
    return surface;
}

Complex HBoulangerSurfaceImpedance::ReflectionCoefficient(float psi, int band, float R,
                                                          const HRegressionLineSegment& segment, float x1,
                                                          float x2) {
    // The segment may run in either direction, while the zone needs its ends in order.
    segmentLow = std::min(x1, x2);
    segmentHigh = std::max(x1, x2);
    zoneLow = static_cast<float>(ellipse.Low(band));
    zoneHigh = static_cast<float>(ellipse.High(band));
    if (zoneHigh < segmentLow || zoneLow > segmentHigh || zoneHigh < zoneLow || segmentHigh < segmentLow) {
        zoneHigh = zoneLow;
    } else {
        zoneLow = std::max(zoneLow, segmentLow);
        zoneHigh = std::min(zoneHigh, segmentHigh);
    }
    zoneWidth = zoneHigh - zoneLow;
    // Besides skipping bands that miss the segment, this keeps the division by zoneWidth below
    // from a zero divisor.
    if (-1e-5f < zoneWidth && zoneWidth < 1e-5f)
        return ComplexZero;

    patchCount = 0;
    previousBoundary = currentBoundary = nullptr;
    const auto& removed = segment.RemovedPoints();
    for (std::size_t i = 0; i < removed.size(); ++i) {
        // The first point only opens a patch, so n points make n - 1 patches, each with the
        // surface of the point it starts from.
        if (i == 0) {
            previousBoundary = &removed[0];
            continue;
        }
        currentBoundary = &removed[i];
        const float a = x1 + currentBoundary->fraction * (x2 - x1);
        const float c = x1 + previousBoundary->fraction * (x2 - x1);
        patchLow = std::min(a, c);
        patchHigh = std::max(a, c);
        patchOverlap = Overlap(patchLow, patchHigh, zoneLow, zoneHigh);
        if (patchOverlap > 0.0f) {
            HSurfaceImpedance* impedance = SurfaceOf(i - 1, previousBoundary->point);
            const float weight = patchOverlap / zoneWidth;
            const float key = impedance == nullptr || impedance->flowResistivity <= 0.0f
                                  ? 1.0f
                                  : impedance->flowResistivity / 1000.0f;
            // Patches with equal keys are merged, so a surface that occurs twice is evaluated once
            // with the summed weight.
            int16 k = 0;
            while (k < patchCount && patches[k].key != key)
                ++k;
            if (k < patchCount)
                patches[k].weight += weight;
            else if (patchCount < MaxPatches)
                patches[patchCount++] = {weight, impedance, key};
        }
        previousBoundary = currentBoundary;
    }

    Complex result;
    // For a zone from 10 to 30 with a boundary at 15 the weights are 0.25 and 0.75. A patch
    // without a surface adds nothing to the sum.
    for (int16 k = 0; k < patchCount; ++k)
        if (patches[k].weight > 0.0f && patches[k].impedance)
            result += static_cast<double>(patches[k].weight) *
                      patches[k].impedance->ReflectionCoefficient(psi, CalculationFrequencies[band], R);
    return result;
}
