/*
 * Checks the chain that turns a surface's flow resistivity and a sound frequency into an
 * impedance, then an admittance, and finally a complex reflection coefficient for a given grazing
 * angle and distance. Expected values come from outside calculations, from the formulas written
 * out again here, or from comparing the table-driven classes with the direct ones. The tables are
 * reached through pointers that each thread sets with BuildImpedanceTables and clears with
 * FreeImpedanceTables, so tests that read them run in a fixture that pairs the two calls. Flow
 * resistivities are given to constructors and lookups in cgs units, but DelanyBazley and the
 * stored fields hold them 1000 times larger.
 */
#include "ACOUSTIC/HSurfaceImpedance.h"
#include "ACOUSTIC/AcousticKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Gives each test built tables and takes them down afterwards, so no test depends on pointers left
// behind by an earlier one.
class ImpedanceTables : public ::testing::Test {
protected:
    void SetUp() override { BuildImpedanceTables(); }
    void TearDown() override { FreeImpedanceTables(); }
};

// While it lives, this thread reads a copy of the shared impedance table with one entry changed.
class ChangedEntry {
public:
    // Needs the tables to be built already, since it copies from VFastImpedance. The pointer then
    // leads into this object, so the object must stay where it is and be destroyed before
    // FreeImpedanceTables runs; in a test body that holds, because locals end before TearDown.
    ChangedEntry(int r, int b, Complex value) : shared(VFastImpedance) {
        // The size is taken from the array member; VFastImpedance is only a pointer, and its size
        // would copy a few bytes.
        std::memcpy(copy, VFastImpedance, sizeof copy);
        copy[r][b] = value;
        VFastImpedance = copy;
    }
    // Puts the saved pointer back, so later lookups on this thread read the shared table again.
    ~ChangedEntry() { VFastImpedance = shared; }

private:
    const Complex (*shared)[BandCount];
    Complex copy[FlowResistivityClassCount][BandCount];
};

TEST(DelanyBazley, AgreesWithIndependentReference) {
    // Reference: python3 (mpmath, 30 digits) evaluating Z = 407.1 ((1 + 0.051 r^-0.75) + i 0.077 r^-0.73)
    // with r = f / (sigma_cgs * 1000) rounded to float as the model rounds it. As a check that this is the
    // published Delany-Bazley relation, the same Z from the classic coefficients
    // 407.1 (1 + 9.08 (f/sigma_cgs)^-0.75 + i 11.9 (f/sigma_cgs)^-0.73) agrees within 0.5%.
    struct Case {
        float f, sigmaCgs;
        double re, im;
    };
    // For 1000 Hz and 300 cgs, r = 1000 / 300000 = 0.00333. Then r^-0.75 is about 72.1, and 407.1
    // * (1 + 0.051 * 72.1) gives the real part of about 1904; r^-0.73 is about 64.3, and 407.1 *
    // 0.077 * 64.3 gives the imaginary part of about 2016.
    const Case cases[] = {
        {50, 300, 14561.2801788166, 17957.3498479754},     {250, 300, 4640.18710503665, 5546.18215939153},
        {1000, 300, 1903.72229866237, 2015.99910895188},   {4000, 300, 936.235888129581, 732.801824839565},
        {1000, 20000, 35324.651587847, 43245.7797763327},  {500, 40, 962.478117231205, 768.152614969791},
        {2000, 150, 936.235888129581, 732.801824839565},   {1234.5f, 77, 867.909070703084, 640.533097246843},
        {10000, 0.1f, 407.756555250082, 1.08690560300804},
    };
    for (const auto& c : cases) {
        // The tolerance is relative, because the results run from about 1 to over 40000 and one
        // absolute limit could not suit both ends.
        const Complex Z = DelanyBazley(c.f, c.sigmaCgs * 1000.0f);
        EXPECT_NEAR(Z.re, c.re, std::fabs(c.re) * 1e-9) << c.f << " Hz, " << c.sigmaCgs;
        EXPECT_NEAR(Z.im, c.im, std::fabs(c.im) * 1e-9) << c.f << " Hz, " << c.sigmaCgs;
        const double classicRe = 407.1 * (1 + 9.08 * std::pow(c.f / c.sigmaCgs, -0.75));
        const double classicIm = 407.1 * 11.9 * std::pow(c.f / c.sigmaCgs, -0.73);
        EXPECT_NEAR(Z.re, classicRe, classicRe * 5e-3);
        EXPECT_NEAR(Z.im, classicIm, classicIm * 5e-3);
    }
    // A flow resistivity of zero, or one as tiny as 0.000009, yields a zero impedance instead of a
    // value from the formula, which divides by it.
    EXPECT_EQ(DelanyBazley(1000.0f, 0.0f), ComplexZero);
    EXPECT_EQ(DelanyBazley(1000.0f, 0.000009f), ComplexZero);
}

TEST_F(ImpedanceTables, LookupUsesTheTableOnlyForClassesAndBandCentres) {
    ASSERT_NE(VFastImpedance, nullptr);
    EXPECT_EQ(FlowResistivityClasses[6], 300.0f);
    EXPECT_EQ(VFastImpedance[6][13], DelanyBazley(1000.0f, 300000.0f));
    // Equality here cannot show whether the table was read, since the direct formula gives the
    // same number; the changed entry below settles that.
    EXPECT_EQ(ImpedanceLookup(1000.0f, 300.0f), VFastImpedance[6][13]);
    // Make the table entry distinguishable, in a copy of the shared table, to see which way a lookup went.
    {
        // Row 6 is the class of 300 and column 13 the 1000 Hz band. If either argument is slightly
        // off, 301 or 1001 Hz, the lookup must compute directly and so miss the planted value. The
        // block's end restores the shared table before the full comparison that follows.
        ChangedEntry changed(6, 13, Complex(1.0, 2.0));
        EXPECT_EQ(ImpedanceLookup(1000.0f, 300.0f), Complex(1.0, 2.0));
        EXPECT_EQ(ImpedanceLookup(1000.0f, 301.0f), DelanyBazley(1000.0f, 301000.0f));
        EXPECT_EQ(ImpedanceLookup(1001.0f, 300.0f), DelanyBazley(1001.0f, 300000.0f));
    }
    for (int r = 0; r < FlowResistivityClassCount; ++r)
        for (int b = 0; b < BandCount; ++b)
            EXPECT_EQ(VFastImpedance[r][b],
                      DelanyBazley(BandCentreFrequencies[b], FlowResistivityClasses[r] * 1000.0f));
}

TEST_F(ImpedanceTables, FastSurfacesTakeEveryEntryAndFollowAChangedOne) {
    for (int r = 0; r < FlowResistivityClassCount; ++r)
        for (int b = 0; b < BandCount; ++b) {
            // A new surface for each entry, so no value prepared for an earlier band can make the
            // check pass.
            HGroundSurfaceImpedance z(FlowResistivityClasses[r]);
            const float f = BandCentreFrequencies[b];
            z.Prepare(0.3f, f);
            // Dividing the stored value by 1000 in float must land exactly on the class value
            // again, or the lookup would miss the table.
            const Complex expected = ImpedanceLookup(f, z.flowResistivity / 1000.0f);
            EXPECT_EQ(z.impedance, expected) << r << " " << b;
            EXPECT_EQ(z.admittance, Complex(AirImpedance) / expected) << r << " " << b;
            EXPECT_EQ(z.impedanceMagnitude, Abs(expected)) << r << " " << b;
        }
    // From here to the end of the test, the class 300 at 1000 Hz has a planted impedance. The
    // admittance and magnitude must both follow it, which shows that they are derived from the
    // current table and not from values kept apart from it.
    ChangedEntry changed(6, 13, Complex(800.0, 300.0));
    HGroundSurfaceImpedance lawn(300.0f);
    lawn.Prepare(0.3f, 1000.0f);
    EXPECT_EQ(lawn.admittance, Complex(AirImpedance) / Complex(800.0, 300.0));
    EXPECT_EQ(lawn.impedanceMagnitude, Abs(Complex(800.0, 300.0)));
}

TEST_F(ImpedanceTables, OneSurfaceAskedForAnglesInTurnAnswersAsFreshOnes) {
    // The order of angles matters: 0.2 repeats at once, changes, flips sign, returns and ends at
    // zero. Anything the object keeps from one call must therefore be reused or replaced
    // correctly, and the results must equal those of an unused object exactly.
    HGroundSurfaceImpedance reused(300.0f);
    for (float psi : {0.2f, 0.2f, 0.45f, -0.45f, 0.2f, 0.0f})
        for (float f : {250.0f, 1000.0f}) {
            HGroundSurfaceImpedance fresh(300.0f);
            EXPECT_EQ(reused.ReflectionCoefficient(psi, f, 30.0f), fresh.ReflectionCoefficient(psi, f, 30.0f))
                << psi << " " << f;
            EXPECT_EQ(reused.sinGrazing, fresh.sinGrazing);
        }
}

TEST(BoundaryLossGrid, MagnitudesAndPhases) {
    // The magnitudes form a geometric series with the ratio 1.4641, which is 1.1^4, and pass
    // through 1 at step 27. Step 0 is thus 1.4641^-27, about 3.4e-5, and step 99 is 1.4641^72,
    // about 8.3e11. The phases are evenly spaced instead, 0.08895 rad apart from -0.208 to
    // 1.48205.
    EXPECT_NEAR(BoundaryLossMagnitude(0), 3.4e-5, 0.1e-5);
    EXPECT_DOUBLE_EQ(BoundaryLossMagnitude(27), 1.0);
    EXPECT_NEAR(BoundaryLossMagnitude(28), 1.4641, 1e-12);
    EXPECT_NEAR(BoundaryLossMagnitude(99), 8.3e11, 0.1e11);
    EXPECT_DOUBLE_EQ(BoundaryLossPhase(0), -0.208);
    EXPECT_NEAR(BoundaryLossPhase(19), 1.48205, 1e-12);
}

// F(w) = 1 + i sqrt(pi) w exp(-w^2) erfc(-iw), z = w^2, from mpmath.
struct LossCase {
    Complex z, F;
};
const LossCase lossCases[] = {
    {Complex(0.5, 0.2), Complex(0.254058872034412, 0.591263419697986)},
    {Complex(2.0, 3.0), Complex(-0.02549783874294, 0.144192434026149)},
    {Complex(0.01, 0.05), Complex(0.741248209750201, 0.220005232527099)},
    {Complex(30.0, 40.0), Complex(-0.005901076676354, 0.008292614935179)},
    {Complex(100.0, 300.0), Complex(-0.000493951443136, 0.0015044656197997)},
};

TEST(BoundaryLoss, DirectMethodAgreesWithTheClosedForm) {
    HSurfaceImpedance direct(300.0f);
    for (const auto& c : lossCases) {
        const Complex F = direct.BoundaryLoss(c.z);
        EXPECT_NEAR(F.re, c.F.re, 1e-9) << c.z.re << "," << c.z.im;
        EXPECT_NEAR(F.im, c.F.im, 1e-9) << c.z.re << "," << c.z.im;
    }
    // Beyond the argument limit the phase is dropped.
    EXPECT_EQ(direct.BoundaryLoss(Complex(0.0, 9000.0)), direct.BoundaryLoss(Complex(8000.0, 0.0)));
}

TEST_F(ImpedanceTables, TableMethodInterpolatesTheDirectOne) {
    ASSERT_NE(BoundaryLossTable, nullptr);
    HFastSurfaceImpedance fast(300.0f);
    HSurfaceImpedance direct(300.0f);
    // On a grid node the table gives the node's value.
    const double r = BoundaryLossMagnitude(40), theta = BoundaryLossPhase(5);
    // Built from the grid's own magnitude and phase, so the lookup should fall on a node and need
    // no real interpolation. The table is indexed by phase first, then magnitude.
    const Complex node(r * std::cos(theta), r * std::sin(theta));
    const Complex F = direct.BoundaryLoss(node);
    EXPECT_FLOAT_EQ(BoundaryLossTable[5][40].magnitude, static_cast<float>(Abs(F)));
    EXPECT_FLOAT_EQ(BoundaryLossTable[5][40].phase, static_cast<float>(Arg(F)));
    const Complex G = fast.BoundaryLoss(node);
    // Looser than the direct method's 1e-9, because the table stores magnitude and phase as
    // floats.
    EXPECT_NEAR(G.re, F.re, 1e-5);
    EXPECT_NEAR(G.im, F.im, 1e-5);
    // Between nodes it stays close to the direct value.
    for (const auto& c : lossCases) {
        const Complex H = fast.BoundaryLoss(c.z);
        // The fixed 1e-4 carries the check where F is small: at z = 100 + 300i its magnitude is
        // about 0.0016, so the 5 % share alone would allow only 0.00008.
        EXPECT_NEAR(Abs(H), Abs(c.F), 0.05 * Abs(c.F) + 1e-4) << c.z.re << "," << c.z.im;
    }
    // Beyond the grid: 0.
    EXPECT_EQ(fast.BoundaryLoss(Complex(1e12, 1e11)), ComplexZero);
    // Phases outside the grid use its first or last step; magnitudes below it its first.
    for (const double phase : {-1.0, -0.3, 1.6, 3.0}) {
        // The first two phases lie below the grid's start at -0.208 and the last two above its end
        // at 1.48205. Only finite results are asked for, as an index outside the table could give
        // anything.
        const Complex G2 = fast.BoundaryLoss(Complex(5.0 * std::cos(phase), 5.0 * std::sin(phase)));
        EXPECT_TRUE(std::isfinite(G2.re) && std::isfinite(G2.im)) << phase;
    }
    // 1e-20 is far below the smallest grid magnitude, 3.4e-5, and F tends to 1 as z goes to 0.
    const Complex small = fast.BoundaryLoss(Complex(1e-20, 0.0));
    EXPECT_NEAR(small.re, 1.0, 1e-3);
}

TEST_F(ImpedanceTables, SharedBoundaryLossTableEqualsAFreshBuild) {
    HSurfaceImpedance direct(300.0f);
    for (int p = 0; p < BoundaryLossPhaseSteps; ++p) {
        const double theta = BoundaryLossPhase(p);
        for (int q = 0; q < BoundaryLossMagnitudeSteps; ++q) {
            const double r = BoundaryLossMagnitude(q);
            const Complex F = direct.BoundaryLoss(Complex(r * std::cos(theta), r * std::sin(theta)));
            const float magnitude = static_cast<float>(Abs(F)), phase = static_cast<float>(Arg(F));
            // Compares bits, not values: a float comparison would let 0 and -0 pass as equal.
            EXPECT_EQ(std::memcmp(&BoundaryLossTable[p][q].magnitude, &magnitude, sizeof magnitude), 0)
                << p << " " << q;
            EXPECT_EQ(std::memcmp(&BoundaryLossTable[p][q].phase, &phase, sizeof phase), 0) << p << " " << q;
        }
    }
}

TEST(ImpedanceTablesShared, ThreadsBuildingAtOnceShareOneSetAndAnswerAlike) {
    constexpr int threads = 8;
    // Each worker writes only the elements at its own index, and the main thread reads them after
    // the joins, so these arrays need no lock.
    const Complex* impedance[threads] = {};
    const HBoundaryLossEntry* loss[threads] = {};
    Complex reflection[threads];
    {
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                BuildImpedanceTables();
                impedance[t] = VFastImpedance[0];
                loss[t] = BoundaryLossTable[0];
                // Calculated between this thread's build and free, while its table pointers are
                // set.
                reflection[t] = HGroundSurfaceImpedance(300.0f).ReflectionCoefficient(0.1f, 1000.0f, 50.0f);
                FreeImpedanceTables();
            });
        for (auto& w : workers)
            w.join();
    }
    EXPECT_EQ(VFastImpedance, nullptr) << "each thread has its own view";
    BuildImpedanceTables();
    const Complex here = HGroundSurfaceImpedance(300.0f).ReflectionCoefficient(0.1f, 1000.0f, 50.0f);
    for (int t = 0; t < threads; ++t) {
        // Equal addresses, not just equal contents, show that all threads were given one set, and
        // that it outlived their releases.
        EXPECT_EQ(impedance[t], VFastImpedance[0]) << t;
        EXPECT_EQ(loss[t], BoundaryLossTable[0]) << t;
        EXPECT_EQ(std::memcmp(&reflection[t], &here, sizeof here), 0) << t;
    }
    // Released here, the tables stay for the next calculation.
    const Complex* shared = VFastImpedance[0];
    FreeImpedanceTables();
    EXPECT_EQ(VFastImpedance, nullptr);
    EXPECT_EQ(BoundaryLossTable, nullptr);
    BuildImpedanceTables();
    EXPECT_EQ(VFastImpedance[0], shared);
    FreeImpedanceTables();
}

// Rebuilds the spherical-wave coefficient Q = Rp + (1 - Rp) F(w2) from its parts: the plane-wave
// coefficient Rp, corrected by the boundary loss at the numerical distance w2.
TEST_F(ImpedanceTables, GroundReflectionCoefficient) {
    HGroundSurfaceImpedance ground(300.0f);
    const float psi = 0.1f, f = 1000.0f, R = 50.0f;
    const Complex Q = ground.ReflectionCoefficient(-psi, f, R);
    EXPECT_FLOAT_EQ(ground.sinGrazing, std::sin(psi)) << "the angle's magnitude is used";
    EXPECT_EQ(ground.impedance, VFastImpedance[6][13]);
    const Complex beta = Complex(407.1) / ground.impedance;
    EXPECT_NEAR(ground.admittance.re, beta.re, 1e-15);
    const Complex s(std::sin(psi));
    const Complex Rp = (s - beta) / (s + beta);
    // The 50.0 is R itself, which is below the 1000 m cap and so enters unchanged.
    const Complex w2 = (0.5 * Complex(0, 1) * static_cast<double>(WaveNumber(f)) * 50.0) *
                       ((s + beta) * (s + beta)) / (Complex(1.0) + beta * s.re);
    const Complex expected = Rp + (Complex(1.0) - Rp) * ground.BoundaryLoss(w2);
    EXPECT_NEAR(Q.re, expected.re, 1e-12);
    EXPECT_NEAR(Q.im, expected.im, 1e-12);
    // The numerical distance never uses more than 1000 m.
    EXPECT_EQ(ground.NumericalDistance(f, 5000.0f), ground.NumericalDistance(f, 1000.0f));
    EXPECT_NE(ground.NumericalDistance(f, 999.0f), ground.NumericalDistance(f, 1000.0f));
}

TEST_F(ImpedanceTables, FastClassesTakeOneRaylForNoFlowResistivity) {
    HGroundSurfaceImpedance none;
    // The field itself stays 0; the replacement value of 1 cgs, 1000 in stored units, shows up
    // only in the impedance.
    EXPECT_EQ(none.flowResistivity, 0.0f);
    none.Prepare(0.2f, 500.0f);
    EXPECT_EQ(none.impedance, DelanyBazley(500.0f, 1000.0f));
    // The direct class has no impedance then, and reflects nothing.
    HSurfaceImpedance base;
    base.Prepare(0.2f, 500.0f);
    EXPECT_EQ(base.impedance, ComplexZero);
    // The zero impedance must not be divided into an admittance that spreads infinities or NaN
    // into the coefficient.
    EXPECT_EQ(base.PlaneWaveCoefficient(), ComplexZero);
}

TEST(HBarrierSurfaceImpedance, ClassesChosenFromNRC) {
    // Classes are 0.05 wide and rounded down: 0.04 stays in class 0, 0.05 opens class 1, and 0.97
    // falls in class 19. Values outside 0 to 1, negative ones included, take the last class, 20.
    const struct {
        float nrc;
        int cls;
    } cases[] = {{0.0f, 0},   {0.04f, 0}, {0.05f, 1},  {0.1f, 2},  {0.5f, 10},
                 {0.97f, 19}, {1.0f, 20}, {1.01f, 20}, {-0.1f, 20}};
    for (const auto& c : cases) {
        EXPECT_EQ(FlowResistivityClassOfNRC(c.nrc), c.cls) << c.nrc;
        const HBarrierSurfaceImpedance z = HBarrierSurfaceImpedance::FromNRC(c.nrc);
        EXPECT_EQ(z.flowResistivity, FlowResistivityClasses[c.cls] * 1000.0f) << c.nrc;
        EXPECT_EQ(z.flowResistivityCopy, z.flowResistivity);
    }
    EXPECT_EQ(HBarrierSurfaceImpedance::FromNRC(0.5f).flowResistivity, 102000.0f);
    EXPECT_EQ(HBarrierSurfaceImpedance::FromNRC(2.0f).flowResistivity, 100.0f);
}

TEST_F(ImpedanceTables, BarrierFacesReflectFullyPlaneWaveOrNotAtAll) {
    HBarrierSurfaceImpedance hard = HBarrierSurfaceImpedance::FromNRC(0.0f);
    // The two end classes give exactly 1 and exactly 0, whatever impedance their flow resistivity
    // would yield. Classes between them use the plane-wave coefficient alone, without the
    // boundary-loss term that ground surfaces add.
    EXPECT_EQ(hard.ReflectionCoefficient(0.3f, 1000.0f, 20.0f), Complex(1.0, 0.0));
    HBarrierSurfaceImpedance soft = HBarrierSurfaceImpedance::FromNRC(1.0f);
    EXPECT_EQ(soft.ReflectionCoefficient(0.3f, 1000.0f, 20.0f), ComplexZero);
    HBarrierSurfaceImpedance half = HBarrierSurfaceImpedance::FromNRC(0.5f);
    const Complex Q = half.ReflectionCoefficient(-0.3f, 1000.0f, 20.0f);
    EXPECT_EQ(half.impedance, VFastImpedance[10][13]);
    EXPECT_EQ(Q, half.PlaneWaveCoefficient());
    EXPECT_LT(Abs(Q), 1.0);
}

TEST(HSurfaceImpedance, ConstructionCopyAndPrint) {
    HSurfaceImpedance lawn(300.0f);
    EXPECT_EQ(lawn.flowResistivity, 300000.0f);
    EXPECT_EQ(lawn.flowResistivityCopy, 300000.0f);
    lawn.flowResistivity = 40000.0f;
    // Copying is not memberwise: the new object's flowResistivityCopy comes from the source's
    // current flowResistivity, 40000, although the source was constructed with 300000 in both
    // fields.
    const HSurfaceImpedance copy(lawn);
    EXPECT_EQ(copy.flowResistivity, 40000.0f);
    EXPECT_EQ(copy.flowResistivityCopy, 40000.0f);
    std::ostringstream os;
    os << HSurfaceImpedance(300.0f);
    EXPECT_EQ(os.str(), "300000 mks rayls");
}

} // namespace
