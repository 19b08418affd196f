/*
 * Computes the closed-form pieces of outdoor sound propagation: spherical waves, diffraction over
 * one or two edges, air absorption, tree-zone loss and gamma-function helpers. Diffraction runs in
 * stages: point positions give a path-length detour, the detour a Fresnel number, and that number
 * decibels. NotApplicable marks unusable input; being a tiny positive number, it also passes
 * through later sums as practically no attenuation. The only state that changes is the per-thread
 * factorial table.
 */
#include "ACOUSTIC/AcousticKernels.h"

#include "ACOUSTIC/HSegment.h"

#include <cmath>

namespace {
// 2 pi / 345, so it has to change together with the 345 in the Fresnel formulas below.
const double TwoPiOverSpeedOfSound = 0.018212131;

// Valid from index 0 to highestFactorial; being thread-local, the table grows without a lock.
thread_local double factorials[61] = {1.0, 1.0, 2.0, 6.0, 24.0};
thread_local int16 highestFactorial = 4;
} // namespace

// Columns 0, 1 and 3 hold decibels for the whole path, column 2 decibels per metre. Column 3 is
// 200 times column 2, as in 0.02 * 200 = 4, so the loss does not jump at 200 m.
const float TreeZoneTable[BandCount][4] = {
    {0, 0, 0.02f, 4},  {0, 0, 0.02f, 4},  {0, 0, 0.02f, 4},  {0, 0, 0.03f, 6},  {0, 0, 0.03f, 6},
    {0, 0, 0.03f, 6},  {0, 1, 0.04f, 8},  {0, 1, 0.04f, 8},  {0, 1, 0.04f, 8},  {0, 1, 0.05f, 10},
    {0, 1, 0.05f, 10}, {0, 1, 0.05f, 10}, {0, 1, 0.06f, 12}, {0, 1, 0.06f, 12}, {0, 1, 0.06f, 12},
    {0, 1, 0.08f, 16}, {0, 1, 0.08f, 16}, {0, 1, 0.08f, 16}, {0, 2, 0.09f, 18}, {0, 2, 0.09f, 18},
    {0, 2, 0.09f, 18}, {0, 3, 0.12f, 24}, {0, 3, 0.12f, 24}, {0, 3, 0.12f, 24}};

HAFastWaveNumber::HAFastWaveNumber() : waveNumbers(new float[BandCount]) {
    for (int b = 0; b < BandCount; ++b)
        waveNumbers[b] = static_cast<float>(CalculationFrequencies[b] * TwoPiOverSpeedOfSound);
}

HAFastWaveNumber::~HAFastWaveNumber() {
    delete[] waveNumbers;
}

float WaveNumber(float f) {
    return static_cast<float>(f * TwoPiOverSpeedOfSound);
}

// Dividing the frequency by k * r cancels it, which leaves an amplitude of about 54.9 / r in each
// band; only the phase k * r depends on the band. r must not be zero.
Complex SphericalWave(const HAFastWaveNumber& waveNumbers, int band, float r) {
    const double x = static_cast<double>(waveNumbers[band]) * r;
    const double a = CalculationFrequencies[band] / x;
    return Complex(a * std::cos(x), a * std::sin(x));
}

// a is the length over the edge, b the direct one. A detour of 0.345 m at 500 Hz gives 2 * 0.345 *
// 500 / 345 = 1, or -1 when bright is set.
float FresnelNumber(float a, float b, int16 bright, float f) {
    const float d = a - b;
    // Rounding can give nearly equal lengths a tiny difference of either sign, so this test has to
    // come before the negative one.
    if (-1e-5f < d && d < 1e-5f)
        return 0.0f;
    if (d < 0.0f)
        return NotApplicable;
    const double s = bright ? -1.0 : 1.0;
    return static_cast<float>(s * 2.0 * d * f / 345.0);
}

float EdgeFresnelNumber(const HPoint& S, const HPoint& E, const HPoint& R, float f) {
    if (S.x > E.x || E.x > R.x)
        return NotApplicable;
    const HSegment SE(S, E), ER(E, R), SR(S, R);
    const float a = static_cast<float>(SE.Length() + ER.Length());
    const float b = static_cast<float>(SR.Length());
    // A smaller slope to the edge than to R means the edge lies below the direct line, and the
    // number turns negative.
    const int16 bright = SE.Slope() < SR.Slope() ? 1 : 0;
    return FresnelNumber(a, b, bright, f);
}

// Negative numbers and NotApplicable also fall below 1 and give practically no loss. From N = 1
// the loss starts at 10 log10(23) = 13.6 dB, and it reaches 25 dB at 15.7, where the cap takes
// over without a step.
float EdgeAttenuation(float N) {
    if (N < 1.0f)
        return NotApplicable;
    if (N >= 15.7f)
        return 25.0f;
    return static_cast<float>(10.0 * std::log10(3.0 + 20.0 * N));
}

float ShieldedAttenuation(const HPoint& S, const HPoint& E, const HPoint& R, float floor, float f) {
    const HSegment SE(S, E), ER(E, R), SR(S, R);
    // With bright fixed at 0 the edge counts as shielding wherever it lies; the caller decides
    // whether it blocks the path.
    const float N =
        FresnelNumber(static_cast<float>(SE.Length() + ER.Length()), static_cast<float>(SR.Length()), 0, f);
    const float A = EdgeAttenuation(N);
    // floor is a share of energy added to what passes over the edge, so it limits the result: A =
    // 25 with floor = 0.1 gives 0.0032 + 0.1, or 9.9 dB.
    const long double power = std::exp(-A / 10.0L * 2.302585093L);
    const float attenuation = static_cast<float>(-10.0L * std::log10(power + floor));
    return attenuation < 0.0f ? 0.0f : attenuation;
}

float SplitFrequency(float a, float b) {
    return SplitFrequencyOfDetour(a - b);
}

// Solves the Fresnel number formula for the frequency at which this detour reaches
// FresnelSplitNumber.
float SplitFrequencyOfDetour(float d) {
    if (-1e-5f < d && d < 1e-5f)
        return 0.0f;
    return static_cast<float>(static_cast<double>(FresnelSplitNumber) * 345.0 / (2.0 * d));
}

float TwoEdgeAttenuation(const HPoint& P0, const HPoint& P1, const HPoint& P2, const HPoint& P3, float f) {
    const float N1 = EdgeFresnelNumber(P0, P1, P3, f);
    const float N2 = EdgeFresnelNumber(P0, P2, P3, f);
    if (N1 == NotApplicable || N2 == NotApplicable)
        return NotApplicable;
    const float d12 = P2.x - P1.x;
    const float d03 = P3.x - P0.x;
    if (-1e-5f < d03 && d03 < 1e-5f)
        return NotApplicable;
    double A1, A2;
    // The edge with the larger number is the main one and is rated over the whole path; the other
    // is rated only on the stretch between the main edge and the far end.
    if (N1 > N2) {
        A1 = EdgeAttenuation(N1);
        A2 = EdgeAttenuation(EdgeFresnelNumber(P1, P2, P3, f));
    } else {
        A1 = EdgeAttenuation(N2);
        A2 = EdgeAttenuation(EdgeFresnelNumber(P0, P1, P2, f));
    }
    // The correction is 6 dB for edges at the same x and about 1.5 dB when they are half the path
    // apart. The factor with A2 fades it out when the second edge adds nothing.
    const double C = 6.0 * std::exp(-3.0 * d12 / (2.0 * d03)) + 1.3 * (std::exp(-35.0 * d12 / d03) - 1.0);
    return static_cast<float>(A1 + A2 - (1.0 - std::exp(-A2 / 2.0)) * C);
}

float AirAbsorption(float T, float h, float distance, float f) {
    if (-1e-5f < T && T < 1e-5f)
        return NotApplicable;
    const float Tr = T / 293.15f;
    // C is the power of ten that turns relative humidity into the water vapour content hm, from
    // which the oxygen and nitrogen relaxation frequencies frO and frN follow. No pressure enters,
    // so normal air pressure is implied.
    const long double C = -6.8346L * std::pow(273.16L / T, 1.261L) + 4.6151L;
    const float hm = static_cast<float>(h * std::pow(10.0L, C));
    const double frO = 24.0 + 40400.0 * hm * (0.02 + hm) / (0.391 + hm);
    const double frN =
        (9.0 + 280.0 * hm * std::exp(-4.17 * (std::pow(static_cast<double>(Tr), -1.0 / 3.0) - 1.0))) /
        std::sqrt(static_cast<double>(Tr));
    const double f2 = static_cast<double>(f) * f;
    const double alpha =
        8.686 * f2 *
        (1.84e-11 * std::sqrt(static_cast<double>(Tr)) +
         std::pow(static_cast<double>(Tr), -2.5) * (0.01275 * std::exp(-2239.1 / T) / (frO + f2 / frO) +
                                                    0.1068 * std::exp(-3352.0 / T) / (frN + f2 / frN)));
    return static_cast<float>(alpha * distance);
}

float FresnelZoneParameter(float k, float p, float q) {
    if ((-1e-5f < q && q < 1e-5f) || q < p || q < 0.0f)
        return NotApplicable;
    return static_cast<float>(std::sqrt(static_cast<double>(k) * (q - p) * (q + p) / (2.0 * q)));
}

float FresnelZoneParameterOfDetour(float k, float p, float q, double detour) {
    if ((-1e-5f < q && q < 1e-5f) || detour < 0.0 || q < 0.0f)
        return NotApplicable;
    return static_cast<float>(std::sqrt(static_cast<double>(k) * detour * (q + p) / (2.0 * q)));
}

namespace {

int TreeZoneColumn(float d) {
    if (d < 10.0f)
        return 0;
    if (d < 20.0f)
        return 1;
    if (d < 200.0f)
        return 2;
    return 3;
}

} // namespace

float TreeZoneAttenuation(float d, int band) {
    const int c = TreeZoneColumn(d);
    const float v = TreeZoneTable[band][c];
    return c == 2 ? d * v : v;
}

// The column depends on the distance alone and is looked up once; entries of out outside
// first..last are left untouched.
void TreeZoneAttenuations(float d, int first, int last, float* out) {
    const int c = TreeZoneColumn(d);
    for (int band = first; band <= last; ++band) {
        const float v = TreeZoneTable[band][c];
        out[band] = c == 2 ? d * v : v;
    }
}

double Factorial(int16 n) {
    if (n < 0)
        return 1.0;
    // Beyond the table n! is taken as gamma(n + 1), through its logarithm.
    if (n > 60)
        return std::exp(LogGamma(static_cast<float>(n + 1)));
    while (highestFactorial < n) {
        factorials[highestFactorial + 1] = factorials[highestFactorial] * (highestFactorial + 1);
        ++highestFactorial;
    }
    return factorials[n];
}

double LogGamma(float x) {
    // Lanczos coefficients (g = 5, six terms).
    static const double c[6] = {76.18009172947146,  -86.50532032941677,    24.01409824083091,
                                -1.231739572450155, 0.1208650973866179e-2, -0.5395239384953e-5};
    double t = x + 5.5;
    t = t - (x + 0.5) * std::log(t);
    double s = 1.0;
    for (int j = 0; j < 6; ++j)
        s = s + c[j] / (x + j + 1);
    // The series yields gamma(x + 1), hence the division by x, which must be positive; LogGamma(5)
    // is ln 24.
    return std::log(2.506628275 * s / x) - t;
}
