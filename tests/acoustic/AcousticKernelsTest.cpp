/*
 * Checks the acoustic kernels one at a time against closed formulas, table values and
 * independently computed references. Most tests call a pure function with small geometries or
 * single bands, while a few read the model's global parameters and so need them at their start-up
 * values. Tolerances follow the arithmetic: exact equality for stored constants and sentinels, a
 * few float steps for simple formulas, and explicit bounds for longer calculations.
 */
#include "ACOUSTIC/AcousticKernels.h"
#include "ACOUSTIC/AcousticWarning.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The first checks read the globals as they stand, so a test in the same process that changes one
// must put it back. Two are then spoiled on purpose to show that InitializeModelParameters really
// rewrites them.
TEST(ModelParameters, StartUpValues) {
    EXPECT_EQ(ModelFlowResistivity, 300.0f);
    EXPECT_EQ(FresnelSplitNumber, 0.3f);
    EXPECT_EQ(ReferenceBand, 11);
    EXPECT_EQ(ImpedanceSeriesTerms, 30);
    EXPECT_EQ(ImpedanceAsymptoticTerms, 10);
    EXPECT_EQ(PointMergeDistance, 0.304f);
    EXPECT_EQ(PointMergeHeight, 1.52f);
    EXPECT_EQ(MinimumRegressionSlope, -10.0f);
    EXPECT_FLOAT_EQ(NearPointPathLimit, 0.16428572f);
    EXPECT_FLOAT_EQ(ImpedanceLogStep, 0.16557074f);
    ModelFlowResistivity = 40.0f;
    PathOrderLimit = 9;
    InitializeModelParameters();
    EXPECT_EQ(ModelFlowResistivity, 300.0f);
    EXPECT_EQ(PathOrderLimit, 5);
}

// Slots 0 to 5 and those from 21 up hold zero, which marks them as outside the calculated range.
// Slot 6 is the exception to the copy from the centre frequencies.
TEST(Bands, CalculationFrequenciesCarry50HzInSlotSix) {
    EXPECT_EQ(BandCentreFrequencies[13], 1000.0f);
    EXPECT_EQ(BandCentreFrequencies[23], 10000.0f);
    for (int b = 0; b < BandCount; ++b) {
        if (b < 6 || b > 20)
            EXPECT_EQ(CalculationFrequencies[b], 0.0f) << b;
        else if (b == 6)
            EXPECT_EQ(CalculationFrequencies[b], 50.0f);
        else
            EXPECT_EQ(CalculationFrequencies[b], BandCentreFrequencies[b]) << b;
    }
}

// The factor 0.018212131 is 2 pi / 345, with 345 m/s as the speed of sound. Slots with a zero
// calculation frequency therefore get a zero wave number.
TEST(WaveNumber, ScalarAndPerBand) {
    EXPECT_FLOAT_EQ(WaveNumber(1000.0f), 18.212131f);
    HAFastWaveNumber k;
    EXPECT_EQ(k[0], 0.0f);
    // The product is formed in double and narrowed once; multiplying in float could round
    // differently and fail the exact comparison.
    EXPECT_EQ(k[6], static_cast<float>(50.0f * 0.018212131));
    EXPECT_EQ(k[13], WaveNumber(1000.0f));
    EXPECT_EQ(k[21], 0.0f);
    // The wave is 1000 e^(ix) / x with x = k r, here about 18.212 * 2 = 36.42.
    const Complex w = SphericalWave(k, 13, 2.0f);
    const double x = static_cast<double>(k[13]) * 2.0;
    EXPECT_DOUBLE_EQ(w.re, 1000.0 / x * std::cos(x));
    EXPECT_DOUBLE_EQ(w.im, 1000.0 / x * std::sin(x));
}

// Up to N = 0.5 the result is a tiny positive number, and a plain 0 would fail because the
// comparison counts float steps. The upper end is capped at 25, already reached at N = 15.7.
TEST(EdgeAttenuation, Table) {
    const float cases[][2] = {{0.5f, 1.0e-30f},   {0.0f, 1.0e-30f}, {-3.0f, 1.0e-30f}, {1.0f, 13.617278f},
                              {5.0f, 20.128372f}, {15.7f, 25.0f},   {40.0f, 25.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(EdgeAttenuation(c[0]), c[1]) << "N = " << c[0];
}

// N = 2 * detour * f / 345, so a detour of 0.5 at 345 Hz gives 1, and a nonzero third argument
// flips the sign. A shortfall of about 1e-6 counts as rounding and gives 0, but one of 0.5 is
// refused.
TEST(FresnelNumber, SignsAndLimits) {
    EXPECT_FLOAT_EQ(FresnelNumber(10.5f, 10.0f, 0, 345.0f), 1.0f);
    EXPECT_FLOAT_EQ(FresnelNumber(10.5f, 10.0f, 1, 345.0f), -1.0f);
    EXPECT_EQ(FresnelNumber(10.0f, 10.000001f, 0, 345.0f), 0.0f);
    EXPECT_EQ(FresnelNumber(10.0f, 10.5f, 0, 345.0f), NotApplicable);
    // Edge above the line of sight: shadow; below: bright; outside in x: not applicable.
    EXPECT_NEAR(EdgeFresnelNumber(HPoint(0, 0), HPoint(5, 3), HPoint(10, 0), 1000.0f), 9.6342249f, 1e-5);
    // Mirroring the edge keeps the detour at 2 * sqrt(34) - 10 = 1.6619, so only the sign changes:
    // 2 * 1.6619 * 1000 / 345 = 9.634.
    EXPECT_NEAR(EdgeFresnelNumber(HPoint(0, 0), HPoint(5, -3), HPoint(10, 0), 1000.0f), -9.6342249f, 1e-5);
    EXPECT_EQ(EdgeFresnelNumber(HPoint(0, 0), HPoint(12, 3), HPoint(10, 0), 1000.0f), NotApplicable);
}

// The cases cover level edges, a higher first edge and a higher second edge.
TEST(TwoEdgeAttenuation, AgreesWithIndependentEvaluation) {
    // References worked out in python3 from the two-edge formula with double arithmetic.
    struct Case {
        HPoint p0, p1, p2, p3;
        float f, expected;
    };
    const Case cases[] = {
        {HPoint(0, 0), HPoint(10, 5), HPoint(15, 5), HPoint(30, 0), 500.0f, 20.298231f},
        {HPoint(0, 0), HPoint(10, 6), HPoint(15, 4), HPoint(30, 0), 1000.0f, 24.739022f},
        {HPoint(0, 0), HPoint(10, 3), HPoint(20, 5), HPoint(30, 0), 250.0f, 17.407900f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(TwoEdgeAttenuation(c.p0, c.p1, c.p2, c.p3, c.f), c.expected, 2e-4) << c.f;
    // The first edge lies behind the starting point, so the points are out of order in x.
    EXPECT_EQ(TwoEdgeAttenuation(HPoint(0, 0), HPoint(-1, 5), HPoint(15, 5), HPoint(30, 0), 500.0f),
              NotApplicable);
    // All four points share x = 0, which leaves no horizontal span to work with.
    EXPECT_EQ(TwoEdgeAttenuation(HPoint(0, 0), HPoint(0, 5), HPoint(0, 6), HPoint(0, 0), 500.0f),
              NotApplicable);
}

// The floor is an energy fraction added to what passes the edge, so 0.01 keeps the loss below 20
// dB however high the edge is. In the last check both terms are about 1, and -10 log10(2) is about
// -3 dB before the clamp.
TEST(ShieldedAttenuation, FloorLimitsTheLoss) {
    const HPoint S(0, 0), E(5, 3), R(10, 0);
    const float A = EdgeAttenuation(EdgeFresnelNumber(S, E, R, 1000.0f));
    EXPECT_NEAR(ShieldedAttenuation(S, E, R, 0.0f, 1000.0f), A, 1e-5);
    EXPECT_NEAR(ShieldedAttenuation(S, E, R, 0.01f, 1000.0f),
                -10.0 * std::log10(std::pow(10.0, -A / 10.0) + 0.01), 1e-5);
    // No edge effect and a floor: the result would be negative, so 0.
    EXPECT_EQ(ShieldedAttenuation(S, HPoint(5, -3), R, 1.0f, 1000.0f), 0.0f);
}

// This inverts the Fresnel number formula for N = FresnelSplitNumber: 0.3 * 345 / (2 * 0.1) =
// 517.5 Hz. A path that is not longer than the direct one gives 0 instead of a negative frequency.
TEST(SplitFrequency, Values) {
    EXPECT_FLOAT_EQ(SplitFrequency(10.1f, 10.0f), 0.3f * 345.0f / (2.0f * (10.1f - 10.0f)));
    EXPECT_NEAR(SplitFrequency(1.1f, 1.0f), 517.5f, 1e-3);
    EXPECT_EQ(SplitFrequency(1.0f, 1.000001f), 0.0f);
}

TEST(AirAbsorption, AgreesWithIndependentIsoEvaluation) {
    // References computed in python3 (mpmath) from the ISO 9613-1 pure-tone formulas at the reference
    // pressure: h_m = h 10^C, C = -6.8346 (273.16/T)^1.261 + 4.6151, relaxation frequencies of oxygen and
    // nitrogen, alpha = 8.686 f^2 (...); dB per metre.
    struct Case {
        float T, h, f;
        double alpha;
    };
    const Case cases[] = {
        {293.15f, 70, 1000, 0.00497781084721}, {293.15f, 70, 500, 0.00279108976205},
        {293.15f, 70, 4000, 0.0230857653246},  {293.15f, 70, 50, 5.66921467242e-5},
        {273.15f, 50, 2000, 0.0238869636769},  {303.15f, 20, 5000, 0.0713367709556},
    };
    // The tolerance is relative because the coefficients span several orders of magnitude, from
    // about 6e-5 to 7e-2.
    for (const auto& c : cases)
        EXPECT_NEAR(AirAbsorption(c.T, c.h, 1.0f, c.f), c.alpha, c.alpha * 1e-5)
            << c.T << " " << c.h << " " << c.f;
    // The third argument is a distance, and the loss grows linearly with it: 250 m gives 250 times
    // the coefficient.
    EXPECT_NEAR(AirAbsorption(293.15f, 70, 250.0f, 1000), 250.0 * 0.00497781084721,
                250.0 * 0.00497781084721 * 1e-5);
    EXPECT_EQ(AirAbsorption(293.15f, 70, 1.0f, 0.0f), 0.0f);
    // Temperature is in kelvin and divides in the formula, so zero is refused.
    EXPECT_EQ(AirAbsorption(0.0f, 70, 1.0f, 1000.0f), NotApplicable);
}

// The detour is the third argument less the second: 5 - 3 = 2 is accepted, 5 - 6 = -1 is not. Zero
// lengths are refused too, as are negative lengths even when their difference is positive.
TEST(FresnelZoneParameter, Values) {
    EXPECT_FLOAT_EQ(FresnelZoneParameter(2.0f, 3.0f, 5.0f), std::sqrt(3.2f));
    EXPECT_EQ(FresnelZoneParameter(2.0f, 6.0f, 5.0f), NotApplicable);
    EXPECT_EQ(FresnelZoneParameter(2.0f, 0.0f, 0.0f), NotApplicable);
    EXPECT_EQ(FresnelZoneParameter(2.0f, -3.0f, -1.0f), NotApplicable);
    // With the detour given apart from the two lengths.
    EXPECT_FLOAT_EQ(FresnelZoneParameterOfDetour(2.0f, 3.0f, 5.0f, 2.0), std::sqrt(3.2f));
    EXPECT_EQ(FresnelZoneParameterOfDetour(2.0f, 6.0f, 5.0f, -1.0), NotApplicable);
    EXPECT_EQ(FresnelZoneParameterOfDetour(2.0f, 0.0f, 0.0f, 0.0), NotApplicable);
}

// The first case has a detour of about 2.7 mm on a path of 265 m, where neighbouring floats are
// already 0.03 mm apart. The others give 0, 3 + 4 - 5 = 2, 5 + 4 - 1 = 8 and 0.
TEST(PathDetour, KeepsTheDigitsOfAMillimetreBesideHundredsOfMetres) {
    struct Case {
        HPoint a, c, b;
    };
    // A tire source's reflection off the roadway's edge towards a receiver 265 m out; a straight path;
    // a right angle; a path that turns back; a first leg of no length.
    for (const Case& k :
         {Case{{0, 0.1f}, {2, 0}, {265, 0.4575f}}, Case{{0, 0}, {1, 1}, {2, 2}}, Case{{0, 0}, {3, 0}, {3, 4}},
          Case{{0, 0}, {5, 0}, {1, 0}}, Case{{1, 2}, {1, 2}, {7, 9}}}) {
        // Coordinates are widened before subtracting, so the reference loses nothing to float
        // rounding.
        const auto length = [](const HPoint& p, const HPoint& q) {
            return std::sqrt((static_cast<long double>(p.x) - q.x) * (static_cast<long double>(p.x) - q.x) +
                             (static_cast<long double>(p.y) - q.y) * (static_cast<long double>(p.y) - q.y));
        };
        const long double exact = length(k.a, k.c) + length(k.c, k.b) - length(k.a, k.b);
        EXPECT_NEAR(PathDetour(k.a, k.c, k.b), static_cast<double>(exact), 1e-12 * (1.0 + exact)) << k.c.x;
    }
}

// The columns apply below 10, from 10, from 20 and from 200. The third is a rate per unit of
// distance, the others fixed losses: in band 12, 100 gives 0.06 * 100 = 6, while 250 stays at 12.
// Three consecutive bands share one octave row.
TEST(TreeZoneAttenuation, TableAndColumns) {
    EXPECT_EQ(TreeZoneAttenuation(15.0f, 12), 1.0f);
    EXPECT_FLOAT_EQ(TreeZoneAttenuation(100.0f, 12), 6.0f);
    EXPECT_EQ(TreeZoneAttenuation(250.0f, 12), 12.0f);
    EXPECT_EQ(TreeZoneAttenuation(5.0f, 12), 0.0f);
    EXPECT_EQ(TreeZoneAttenuation(10.0f, 21), 3.0f);
    EXPECT_FLOAT_EQ(TreeZoneAttenuation(20.0f, 0), 0.4f);
    EXPECT_EQ(TreeZoneAttenuation(200.0f, 23), 24.0f);
    const float octaveRows[8][4] = {{0, 0, 0.02f, 4},  {0, 0, 0.03f, 6},  {0, 1, 0.04f, 8},
                                    {0, 1, 0.05f, 10}, {0, 1, 0.06f, 12}, {0, 1, 0.08f, 16},
                                    {0, 2, 0.09f, 18}, {0, 3, 0.12f, 24}};
    for (int b = 0; b < BandCount; ++b)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(TreeZoneTable[b][c], octaveRows[b / 3][c]) << b << "," << c;
    // A band range gives each band's attenuation, at and around every bound of a column.
    for (float d : {0.0f, 9.99f, 10.0f, 15.0f, 19.99f, 20.0f, 100.0f, 199.9f, 200.0f, 250.0f}) {
        float row[BandCount] = {};
        // Entries outside the requested bands must keep the zeros they were given.
        TreeZoneAttenuations(d, 2, 21, row);
        for (int b = 0; b < BandCount; ++b)
            EXPECT_EQ(row[b], b >= 2 && b <= 21 ? TreeZoneAttenuation(d, b) : 0.0f) << d << " " << b;
    }
}

// The bound loosens from 1e-14 at 60! to 1e-9 at 61!, as suits a value taken through LogGamma: an
// absolute error in the logarithm becomes a relative error in the factorial. A negative argument
// gives 1.
TEST(Factorial, CacheAndLogGamma) {
    EXPECT_EQ(Factorial(0), 1.0);
    EXPECT_EQ(Factorial(5), 120.0);
    EXPECT_NEAR(Factorial(29), std::tgamma(30.0), std::tgamma(30.0) * 1e-14);
    EXPECT_NEAR(Factorial(60), std::tgamma(61.0), std::tgamma(61.0) * 1e-14);
    // 61! = 5.075802138772248e83 (mpmath).
    EXPECT_NEAR(Factorial(61), 5.075802138772248e83, 5.075802138772248e83 * 1e-9);
    EXPECT_NEAR(LogGamma(62.0f), 192.7390472878449, 1e-8);
    EXPECT_NEAR(LogGamma(0.5f), std::lgamma(0.5), 1e-9);
    EXPECT_EQ(Factorial(-1), 1.0);
}

// The box's answer must come back as the return value. Style 0x11 combines OK and Cancel buttons
// (1) with the stop icon (0x10).
TEST(AcousticWarning, ShowsTheConditionLineAndFile) {
    ScriptedMessageBox boxes;
    boxes.Answer(IDCANCEL);
    EXPECT_EQ(AcousticWarning(nullptr, " HPP Count Mismatch ", AcdPlaneFile, 374), IDCANCEL);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, " HPP Count Mismatch \nline 374 of ..\\ACOUSTIC\\ACDPLANE");
    EXPECT_EQ(boxes.Last().caption, "Acoustic Warning");
    EXPECT_EQ(boxes.Last().style, 0x11u);
    EXPECT_EQ(boxes.Last().owner, nullptr);
    // An overlong message is cut to the 256-character buffer.
    AcousticWarning(nullptr, std::string(400, 'x').c_str(), LeastSquaresFile, 1);
    // One of the 256 characters is the terminator, which leaves 255 of text.
    EXPECT_EQ(boxes.Last().text.size(), 255u);
}

} // namespace
