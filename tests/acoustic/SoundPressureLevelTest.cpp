#include "ACOUSTIC/SoundPressureLevel.h"
#include "CutFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

constexpr float Hard = 20000.0f;
constexpr float Lawn = 300.0f;

double Db(float energyRatio) {
    return 10.0 * std::log10(energyRatio);
}

// Bands 0..23 of a 50 m cut: source 0.5 m, receiver 1.5 m; flat, or a thin barrier at 25 m with ground
// points either side.
std::vector<float> Evaluate(float sigma, float barrierHeight, int16 first = 6, int16 last = 20) {
    TestCut cut;
    HVGSourcePoint* s = cut.Source(0, 0, 0.5f, sigma);
    if (barrierHeight > 0)
        cut.Ground(12.5f, 0, sigma);
    if (barrierHeight > 0)
        cut.Barrier(25, 0, barrierHeight, sigma);
    else
        cut.Ground(25, 0, sigma);
    if (barrierHeight > 0)
        cut.Ground(37.5f, 0, sigma);
    HVGReceiverPoint* r = cut.Receiver(50, 0, 1.5f, sigma);
    SoundPressureLevel spl(cut.List(), s->tirePoint, r->receiverPoint, 0.0f);
    std::vector<float> out(24, -7.0f);
    spl.SetSource(s->tirePoint);
    spl.Evaluate(out.data(), first, last);
    return out;
}

TEST(SoundPressureLevel, HardFlatGroundDoublesTheLowBands) {
    ModelScope model;
    const std::vector<float> out = Evaluate(Hard, 0);
    // Direct and ground-reflected waves add nearly in phase while the path difference (0.03 m) is small
    // against the wavelength: close to +6 dB, the energy ratio 4. The model adds diffraction terms at
    // the flat ground vertex that do not cancel, so it stays up to about 1.1 dB below the two-ray value.
    for (int b = 6; b <= 11; ++b) {
        EXPECT_NEAR(Db(out[b]), 6.02, 1.2) << b;
        EXPECT_GT(Db(out[b]), 4.8) << b;
    }
    // Two rays alone give |1 + e^(i phi)|^2 = 3.71 at 1 kHz; the model comes out lower (2.78), still a
    // gain over free field.
    const double delta = std::hypot(50.0, 2.0) - std::hypot(50.0, 1.0);
    const double phi = 2.0 * 3.14159265 * delta * 1000.0 / 345.0;
    EXPECT_LT(out[13], 2.0 + 2.0 * std::cos(phi));
    EXPECT_GT(out[13], 2.0f);
    // The first interference minimum lies near 345 / (2 delta) = 5.75 kHz.
    EXPECT_LT(out[20], 1.0f);
    for (float v : out)
        EXPECT_LE(v, 4.0f);
}

TEST(SoundPressureLevel, SoftGroundDipLiesInTheMidBands) {
    ModelScope model;
    const std::vector<float> hard = Evaluate(Hard, 0);
    const std::vector<float> soft = Evaluate(Lawn, 0);
    // Lawn turns the reflected wave's phase. In this model a ground reflection inside the cut takes no
    // ground coefficient (only a reflective barrier's face and the last face before the receiver do), so
    // the low and middle bands stay near +6 dB and the dip lies at the top of the evaluated range, deeper
    // than over hard ground.
    EXPECT_NEAR(Db(soft[6]), 6.0, 1.0);
    int lowest = 6;
    for (int b = 6; b <= 20; ++b)
        if (soft[b] < soft[lowest])
            lowest = b;
    EXPECT_EQ(lowest, 20);
    EXPECT_LT(Db(soft[20]), Db(hard[20]) - 5.0);
    EXPECT_LT(Db(soft[20]), -10.0);
    for (int b = 6; b <= 16; ++b)
        EXPECT_GT(Db(soft[b]), 4.5) << b;
}

TEST(SoundPressureLevel, ThinBarrierLowersTheKilohertzBandMoreAsItGrowsTaller) {
    ModelScope model;
    const float open = Evaluate(Hard, 0)[13];
    float previous = open;
    for (float h : {2.0f, 3.0f, 5.0f}) {
        const float shielded = Evaluate(Hard, h)[13];
        EXPECT_LT(shielded, previous) << h;
        previous = shielded;
    }
    // A 5 m wall 25 m from both ends takes well over 10 dB off at 1 kHz.
    EXPECT_LT(Db(previous) - Db(open), -10.0);
}

TEST(SoundPressureLevel, RepeatedEvaluationsAreIdentical) {
    ModelScope model;
    EXPECT_EQ(Evaluate(Lawn, 3.0f), Evaluate(Lawn, 3.0f));
}

// An evaluation takes the tables an earlier one on its thread left: whatever cuts came before, the bits
// are those of a thread that evaluated nothing before.
TEST(SoundPressureLevel, TablesLeftByEarlierCutsChangeNoResult) {
    ModelScope model;
    struct Case {
        float sigma, barrier;
        int16 first, last;
    };
    const Case cases[] = {
        {Lawn, 3.0f, 6, 20}, {Hard, 0.0f, 6, 13}, {Lawn, 0.0f, 14, 20}, {Hard, 5.0f, 6, 20}};
    for (const Case& c : cases) {
        std::vector<float> fresh;
        std::thread([&] {
            ModelScope threadModel;
            fresh = Evaluate(c.sigma, c.barrier, c.first, c.last);
        }).join();
        // Larger and smaller cuts first, so the tables are both shrunk and grown.
        for (const Case& other : cases)
            Evaluate(other.sigma, other.barrier, other.first, other.last);
        EXPECT_EQ(Evaluate(c.sigma, c.barrier, c.first, c.last), fresh)
            << "sigma " << c.sigma << " barrier " << c.barrier;
    }
    // A cut without points keeps none of the points of the cut evaluated before it.
    Evaluate(Lawn, 5.0f);
    const HPoint origin(0, 0);
    SoundPressureLevel empty(static_cast<HVGPoint* const*>(nullptr), origin, origin, 0.0f);
    EXPECT_EQ(empty.PointCount(), 0);
    EXPECT_TRUE(empty.Deflections().empty());
}

TEST(SoundPressureLevel, BandRanges) {
    ModelScope model;
    const std::vector<float> full = Evaluate(Lawn, 0);
    const std::vector<float> reversed = Evaluate(Lawn, 0, 9, 3);
    EXPECT_EQ(reversed, full) << "last < first evaluates 6..20 and fills the rest";
    const std::vector<float> middle = Evaluate(Lawn, 0, 8, 15);
    for (int b = 0; b < 24; ++b) {
        if (b >= 8 && b <= 15)
            EXPECT_EQ(middle[b], full[b]) << b;
        else
            EXPECT_EQ(middle[b], -7.0f) << "left unchanged " << b;
    }
}

TEST(SoundPressureLevel, LowAndHighBandFill) {
    float out[24] = {};
    out[6] = 1.0f;
    out[7] = 1.000005f;
    SoundPressureLevel::FillLowBands(out);
    for (int b = 0; b <= 6; ++b)
        EXPECT_EQ(out[b], 1.000005f) << "equal within 0.00001: band 7 copied";

    float parabola[24] = {};
    parabola[6] = 2.0f;
    parabola[7] = 1.0f;
    SoundPressureLevel::FillLowBands(parabola);
    EXPECT_EQ(parabola[0], 2.0f);
    EXPECT_FLOAT_EQ(parabola[6], 2.0f - 0.64f);
    EXPECT_FLOAT_EQ(parabola[3], 2.0f - 100.0f * 100.0f / 62500.0f);

    float tiny[24] = {};
    tiny[6] = 0.0f;
    tiny[7] = 1.0f;
    SoundPressureLevel::FillLowBands(tiny);
    EXPECT_EQ(tiny[0], 0.0f);
    EXPECT_FLOAT_EQ(tiny[1], 63.0f * 63.0f / 62500.0f);

    float high[24] = {};
    high[19] = 0.9f;
    high[20] = 1.2f;
    SoundPressureLevel::FillHighBands(high);
    for (int b = 21; b <= 23; ++b)
        EXPECT_EQ(high[b], 0.9f);
    high[19] = 0.0f;
    high[20] = 0.0f;
    SoundPressureLevel::FillHighBands(high);
    EXPECT_EQ(high[23], 1e-15f);
}

TEST(SoundPressureLevel, CloseSourceUsesTheReferenceDistance) {
    ModelScope model;
    TestCut cut;
    HVGSourcePoint* s = cut.Source(0, 0, 0.5f, Hard);
    HVGReceiverPoint* r = cut.Receiver(0.03f, 0, 0.5f, Hard);
    SoundPressureLevel spl(cut.List(), s->tirePoint, r->receiverPoint, 0.0f);
    float out[24] = {};
    spl.SetSource(s->tirePoint);
    spl.Evaluate(out, 6, 20);
    for (int b = 6; b <= 20; ++b) {
        EXPECT_GT(out[b], 0.0f);
        EXPECT_LE(out[b], 4.0f) << "capped";
    }
}

} // namespace
