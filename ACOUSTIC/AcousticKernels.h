#pragma once
// The small numerical kernels shared by the whole acoustic model. Lengths in metres, frequencies in
// hertz, attenuations in decibels; 1.0e-30 is the not-applicable result.

#include "ACOUSTIC/Complex.h"
#include "ACOUSTIC/HPoint.h"
#include "ACOUSTIC/ModelParameters.h"

#include <cmath>

inline constexpr float NotApplicable = 1.0e-30f;
inline constexpr float SpeedOfSound = 345.0f;

// Wave number of each band at its calculation frequency; the facade makes one.
class HAFastWaveNumber {
public:
    HAFastWaveNumber();
    ~HAFastWaveNumber();
    HAFastWaveNumber(const HAFastWaveNumber&) = delete;
    HAFastWaveNumber& operator=(const HAFastWaveNumber&) = delete;

    float operator[](int band) const { return waveNumbers[band]; }
    const float* Values() const { return waveNumbers; }

private:
    float* waveNumbers;
};

extern const float TreeZoneTable[BandCount][4];

float WaveNumber(float f);
Complex SphericalWave(const HAFastWaveNumber& waveNumbers, int band, float r);
float FresnelNumber(float a, float b, int16 bright, float f);
float EdgeFresnelNumber(const HPoint& S, const HPoint& E, const HPoint& R, float f);
float EdgeAttenuation(float N);
float ShieldedAttenuation(const HPoint& S, const HPoint& E, const HPoint& R, float floor, float f);
float SplitFrequency(float a, float b);
// The same for the path-length difference a - b given as d.
float SplitFrequencyOfDetour(float d);
float TwoEdgeAttenuation(const HPoint& P0, const HPoint& P1, const HPoint& P2, const HPoint& P3, float f);
// Absorption in dB over the distance at temperature T (kelvin) and relative humidity h (percent).
float AirAbsorption(float T, float h, float distance, float f);
float FresnelZoneParameter(float k, float p, float q);
// The same with q - p given as the detour of the path, worked out apart from the two lengths.
float FresnelZoneParameterOfDetour(float k, float p, float q, double detour);
float TreeZoneAttenuation(float d, int band);
// TreeZoneAttenuation(d, band) in out[band] for the bands first..last.
void TreeZoneAttenuations(float d, int first, int last, float* out);
double Factorial(int16 n);

// |ac| + |cb| - |ab| for the path from a over c to b, given as p = c - a and q = b - c. As the difference
// of single-precision lengths a detour of millimetres beside lengths of hundreds of metres keeps hardly a
// digit; as ((|p| + |q|)^2 - |p + q|^2) / (|p| + |q| + |p + q|), with |p|^2 |q|^2 - (p.q)^2 the square of
// p x q, it keeps them all.
template <class T> T PathDetour(T px, T py, T qx, T qy) {
    const T u = std::sqrt(px * px + py * py);
    const T v = std::sqrt(qx * qx + qy * qy);
    const T wx = px + qx;
    const T wy = py + qy;
    const T sum = u + v + std::sqrt(wx * wx + wy * wy);
    if (!(sum > T(0)))
        return T(0);
    const T dot = px * qx + py * qy;
    if (dot > T(0)) {
        const T cross = px * qy - py * qx;
        return T(2) * cross * cross / ((u * v + dot) * sum);
    }
    return T(2) * (u * v - dot) / sum;
}
inline double PathDetour(const HPoint& a, const HPoint& c, const HPoint& b) {
    return PathDetour<double>(double(c.x) - a.x, double(c.y) - a.y, double(b.x) - c.x, double(b.y) - c.y);
}
double LogGamma(float x);
