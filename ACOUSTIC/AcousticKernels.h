#pragma once
// The small numerical kernels shared by the whole acoustic model. Lengths in metres, frequencies in
// hertz, attenuations in decibels; 1.0e-30 is the not-applicable result.

#include "ACOUSTIC/Complex.h"
#include "ACOUSTIC/HPoint.h"
#include "ACOUSTIC/ModelParameters.h"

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
float TwoEdgeAttenuation(const HPoint& P0, const HPoint& P1, const HPoint& P2, const HPoint& P3, float f);
// Absorption in dB over the distance at temperature T (kelvin) and relative humidity h (percent).
float AirAbsorption(float T, float h, float distance, float f);
float FresnelZoneParameter(float k, float p, float q);
float TreeZoneAttenuation(float d, int band);
double Factorial(int16 n);
double LogGamma(float x);
