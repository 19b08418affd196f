#include "CALCSND/parallel/Echomar.h"

#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

const double kPi = 2.0 * std::asin(1.0);

// Two vertical walls of height 15 ft, w apart, drawn from the right wall's top down, across the ground and
// up the left wall; two roadways between them and an analysis location 25 ft behind each wall.
FEchomarInput TwoWalls(double w, double nrc) {
    FEchomarInput in;
    const double h = w / 2.0;
    in.surface = {{h, 15.0, nrc}, {h, 0.0, nrc}, {-h, 0.0, nrc}, {-h, 15.0, nrc}};
    in.sources = {{10.0, 0.0, 70.0, 65.0, 60.0}, {-10.0, 0.0, 70.0, 65.0, 60.0}};
    in.receivers = {{h + 25.0, 15.0}, {-h - 25.0, 15.0}};
    return in;
}

double Degradations(const FEchomarInput& in, double& right) {
    Echomar e;
    EXPECT_EQ(e.Load(in), 0);
    e.Prepare();
    EXPECT_EQ(e.Run(), 1);
    right = e.ReceiverDegradation(0);
    return e.ReceiverDegradation(1);
}

// A model with one sub-source column ready for the edge formulas.
struct EdgeModel : ::testing::Test {
    void SetUp() override {
        FEchomarInput in = TwoWalls(100.0, 0.0);
        ASSERT_EQ(e.Load(in), 0);
        e.Prepare();
        e.currentSubSource = 0;
    }
    void Edge(int k, double x, double z, int16 orientation, int16 type = emBarrierFace) {
        e.raySegments[k].hitType = type;
        e.raySegments[k].orientation = orientation;
        e.raySegments[k].imageEdgeX = x;
        e.raySegments[k].imageEdgeZ = z;
    }
    Echomar e;
};

} // namespace

TEST(EchomarRandom, FirstDrawsFromSeedZero) {
    EchomarRandom r;
    r.Seed(0);
    const int expected[] = {0, 346, 130, 10982, 1090};
    for (int v : expected)
        EXPECT_EQ(r.Draw(), v);
}

TEST(EchomarRays, FanStartsAtZeroAndStepsAroundTheCircle) {
    Echomar e;
    ASSERT_EQ(e.Load(TwoWalls(100.0, 0.0)), 0);
    e.Prepare();
    e.currentSubSource = 0;
    e.ray = 1;
    e.StartRay();
    EXPECT_EQ(e.raySegments[0].angle, 0.0);
    EXPECT_EQ(e.raySegments[0].energy, 1.0);
    // Horizontally towards +x, 10,000 ft ahead.
    EXPECT_NEAR(e.raySegments[0].endX, 10.0 + 10000.0, 1e-9);
    EXPECT_NEAR(e.raySegments[0].endZ, 0.0, 1e-9);
    e.ray = 2;
    e.StartRay();
    EXPECT_NEAR(e.raySegments[0].angle, 2.0 * kPi / 10000.0, 1e-15);
    // The second sub-source starts where the generator's second draw points.
    e.currentSubSource = 1;
    e.ray = 1;
    e.StartRay();
    EXPECT_NEAR(e.raySegments[0].angle, 346 * 2.0 * kPi / 32767.0, 1e-15);
}

TEST(EchomarRays, ReflectionSearchFindsTheNearestSegmentAhead) {
    Echomar e;
    ASSERT_EQ(e.Load(TwoWalls(100.0, 0.25)), 0);
    e.Prepare();
    e.currentSubSource = 1; // 5 ft above (10, 0)
    e.ray = 1;
    e.StartRay();
    e.raySegments[0].angle = 0.0;
    e.SetUpSegment(0);
    ASSERT_TRUE(e.ReflectionSearch(0));
    const EchomarRaySegment& s = e.raySegments[0];
    EXPECT_NEAR(s.endX, 50.0, 1e-9);
    EXPECT_NEAR(s.endZ, 5.0, 1e-9);
    EXPECT_NEAR(s.length, 40.0, 1e-9);
    EXPECT_EQ(s.hitType, emBarrierFace);
    EXPECT_NEAR(s.edgeDistance, 10.0, 1e-9);
    // Mirrored back towards -x, with the wall's absorption taken off; a barrier face removes the energy
    // without degradation.
    const EchomarRaySegment& n = e.raySegments[1];
    EXPECT_NEAR(n.angle, kPi, 1e-12);
    EXPECT_NEAR(n.energy, 0.75, 1e-15);
    EXPECT_EQ(n.energyWithoutDegradation, 0.0);
    // Starting on the wall, the next hit is the other wall, not the wall it starts on.
    ASSERT_TRUE(e.ReflectionSearch(1));
    EXPECT_NEAR(e.raySegments[1].endX, -50.0, 1e-9);
    EXPECT_NEAR(e.raySegments[1].path, 140.0, 1e-9);
}

TEST(EchomarRays, RayThatMeetsNothingEscapes) {
    Echomar e;
    ASSERT_EQ(e.Load(TwoWalls(100.0, 0.0)), 0);
    e.Prepare();
    e.currentSubSource = 2; // 12 ft above (10, 0)
    e.ray = 1;
    e.StartRay();
    e.raySegments[0].angle = kPi / 4.0; // leaves the section over the right wall's top
    e.SetUpSegment(0);
    EXPECT_FALSE(e.ReflectionSearch(0));
}

TEST_F(EdgeModel, SingleEdgeShadowAndBrightZones) {
    struct Case {
        double ex, ez;
        int16 orientation;
        double expected;
    } cases[] = {
        {50.0, 5.0, -1, 9.098439803143442},  // shadow: 5 + 15 log10(w / tanh w)
        {50.0, -0.1, -1, 4.997270449627724}, // bright, path difference below 0.23 ft
        {50.0, -5.0, -1, 0.0},               // bright, path difference above 0.23 ft
        {50.0, 5.0, 1, 0.0},                 // a reflection's edge is bright below the path
        {50.0, 0.0, -1, 5.0},                // on the path: no path difference
    };
    for (const Case& c : cases) {
        Edge(0, c.ex, c.ez, c.orientation);
        EXPECT_NEAR(e.EdgeAttenuation(0, 0.0, 0.0, 100.0, 0.0), c.expected, 1e-12) << c.ex << " " << c.ez;
    }
    Edge(0, 50.0, 5.0, -1, emNoBarrier);
    EXPECT_EQ(e.EdgeAttenuation(0, 0.0, 0.0, 100.0, 0.0), 0.0);
}

TEST_F(EdgeModel, TwoEdgesCombineWithTheCorrection) {
    Edge(0, 30.0, 5.0, -1);
    Edge(1, 70.0, 5.0, -1);
    // Equal attenuations: the first edge dominates; the second is heard from it with the correction.
    EXPECT_NEAR(e.NetAttenuation(0, 1, 0.0, 0.0, 100.0, 0.0, 0, 0.0, 0.0, 0.0), 15.033344565707452, 1e-12);
    EXPECT_NEAR(e.NetAttenuation(0, 0, 0.0, 0.0, 100.0, 0.0, 0, 0.0, 0.0, 0.0), 9.554765215285652, 1e-12);
    EXPECT_NEAR(Echomar::MultiEdgeCorrection(7.422736400106588, 0.0, 100.0, 30.0, 70.0), 1.9441570496847906,
                1e-12);
}

TEST(EchomarFormulas, MultiEdgeCorrectionOfAPathWithoutWidthIsFinite) {
    const double b = 8.0, k = 1.0 - std::exp(-0.5 * b);
    EXPECT_DOUBLE_EQ(Echomar::MultiEdgeCorrection(b, 10.0, 10.0, 30.0, 70.0), -1.3 * k);
    EXPECT_DOUBLE_EQ(Echomar::MultiEdgeCorrection(b, 10.0, 10.0, 30.0, 30.0), 6.0 * k);
}

TEST(EchomarFormulas, GrowthFactor) {
    EXPECT_NEAR(Echomar::GrowthFactor(100.0, 15.0), 0.9050306757609132, 1e-15);
    EXPECT_NEAR(Echomar::GrowthFactor(200.0, 15.0), 0.5453359057608357, 1e-15);
    EXPECT_NEAR(Echomar::GrowthFactor(21.42 / 4.0 * 15.0, 15.0), std::pow(2.0, -0.019), 1e-15);
    EXPECT_DOUBLE_EQ(Echomar::GrowthFactor(-100.0, 15.0), 1.0);
    // Sources at the barrier tops' mean height: no adjustment instead of a division by zero.
    EXPECT_EQ(Echomar::GrowthFactor(100.0, 0.0), 1.0);
    // Very wide sections stay finite.
    EXPECT_GE(Echomar::GrowthFactor(1e6, 1.0), 0.0);

    Echomar e;
    FEchomarInput in = TwoWalls(100.0, 0.0);
    ASSERT_EQ(e.Load(in), 0);
    EXPECT_NEAR(e.growthFactor, 0.9050306757609132, 1e-15);
    in.sources.clear();
    ASSERT_EQ(e.Load(in), 0);
    EXPECT_EQ(e.growthFactor, 1.0);
    in = TwoWalls(100.0, 0.0);
    for (auto& s : in.sources)
        s.z = 15.0;
    ASSERT_EQ(e.Load(in), 0);
    EXPECT_EQ(e.growthFactor, 1.0);
}

TEST(EchomarFormulas, DegradationAndItsAdjustment) {
    // Capped at 100 dB; a ground effect raises the attenuation to it before it is taken off.
    EXPECT_DOUBLE_EQ(Echomar::Degradation(60.0, 60.0, 50.0, 52.0), 2.0);
    EXPECT_DOUBLE_EQ(Echomar::Degradation(60.0, 60.0, -80.0, -50.0), 0.0);
    EXPECT_DOUBLE_EQ(Echomar::Degradation(60.0, 57.0, 50.0, 58.0), 7.0);
    EXPECT_DOUBLE_EQ(Echomar::Degradation(60.0, 61.0, 50.0, 52.0), 2.0);
    // 0.9 * 2 + 0.072 + 0.04 * -1 - 0.003 * 40: a location 40.9 ft from its edge counts 40 ft.
    EXPECT_DOUBLE_EQ(Echomar::AdjustedDegradation(0.9, 2.0, -1.0, 40.9), 1.7120000000000002);
    EXPECT_EQ(Echomar::AdjustedDegradation(0.9, 0.0, -5.0, 100.0), 0.0);
}

TEST(EchomarLoad, SidesPhantomsAndCollinearFaces) {
    FEchomarInput in;
    // The right wall's face entered as two segments, 0.5 square feet off a line.
    in.surface = {
        {50.0, 15.0, 0.1}, {50.0, 7.0, 0.2}, {50.05, 0.0, 0.3}, {-50.0, 0.0, 0.4}, {-50.0, 15.0, 0.5}};
    in.receivers = {{75.0, 15.0}, {0.0, 30.0}, {-75.0, 15.0}};
    in.sources = {{0.0, 0.0, 70.0, 60.0, 50.0}};
    Echomar e;
    ASSERT_EQ(e.Load(in), 0);
    e.Prepare();
    EXPECT_EQ(e.receivers[0].side, 1);
    EXPECT_EQ(e.receivers[1].side, 2); // halfway
    EXPECT_EQ(e.receivers[2].side, 2);
    ASSERT_EQ(e.segmentCount, 6);
    const int16 types[] = {emPhantom, emBarrierFace, emBarrierFace, emNoBarrier, emBarrierFace, emPhantom};
    const int16 edges[] = {1, 1, 1, 0, 2, 2};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(e.segments[k].type, types[k]) << k;
        EXPECT_EQ(e.segments[k].edge, edges[k]) << k;
    }
    // The phantoms extend the end faces by the target radius beyond the tops.
    EXPECT_NEAR(e.segments[0].z1, 16.0, 1e-12);
    EXPECT_NEAR(e.segments[0].length, 1.0, 1e-12);
    EXPECT_NEAR(e.segments[5].z2, 16.0, 1e-12);
    EXPECT_EQ(e.segments[0].absorption, 0.1);
    EXPECT_EQ(e.segments[5].absorption, 0.5);
    ASSERT_EQ(e.subSourceCount, 3);
    EXPECT_EQ(e.subSources[1].z, 5.0);
    EXPECT_EQ(e.subSources[2].z, 12.0);
    EXPECT_EQ(e.subSources[2].level, 50.0);
    // Free field and ground: 70 - 10 log10(sqrt(75^2 + 15^2) / 50) - d / 1000; ground 5 log10(75 / 29).
    const double d = std::sqrt(75.0 * 75.0 + 15.0 * 15.0);
    const double F = 70.0 - 10.0 * std::log10(d / 50.0) - d / 1000.0;
    EXPECT_NEAR(e.results[1][1][erFreeField], F, 1e-12);
    EXPECT_NEAR(e.results[1][1][erWithGround], F - 5.0 * std::log10(75.0 / 29.0), 1e-12);
}

TEST(EchomarLoad, EveryAdmittedSourceFitsTheTable) {
    FEchomarInput in = TwoWalls(100.0, 0.0);
    in.sources.clear();
    in.receivers.clear();
    for (int k = 0; k < 25; ++k) {
        in.sources.push_back({-40.0 + 3.0 * k, 0.0, 70.0, 65.0, 60.0});
        in.receivers.push_back({60.0 + k, 10.0});
    }
    Echomar e;
    ASSERT_EQ(e.Load(in), 0);
    e.Prepare();
    EXPECT_EQ(e.subSourceCount, 75);
    EXPECT_EQ(e.receiverCount, 25);
    EXPECT_NE(e.results[25][75][erFreeField], 0.0);
    // More than the check admits is not loaded.
    in.sources.push_back({0.0, 0.0, 1.0, 1.0, 1.0});
    ASSERT_EQ(e.Load(in), 0);
    EXPECT_EQ(e.subSourceCount, 75);
}

TEST(EchomarRun, ReflectiveWallsDegradeLessWhenAbsorptiveOrFartherApart) {
    double right = 0.0;
    const double hard = Degradations(TwoWalls(100.0, 0.0), right);
    EXPECT_GT(hard, 0.0);
    EXPECT_NEAR(right, hard, 1e-9 + 0.05 * hard); // a symmetric section
    double rightSoft = 0.0, rightFar = 0.0;
    const double soft = Degradations(TwoWalls(100.0, 0.8), rightSoft);
    const double far = Degradations(TwoWalls(200.0, 0.0), rightFar);
    EXPECT_LT(soft, hard);
    EXPECT_LT(rightSoft, right);
    EXPECT_LT(far, hard);
    EXPECT_LT(rightFar, right);
}

TEST(EchomarRun, CancelStopsAtTheGaugeStepWithoutNormalising) {
    ScriptedGauges gauges;
    auto gauge = gauges.Create(nullptr, 0, 100, "Echomar Calculation");
    gauges.CancelAt(1500);
    auto cancelling = gauges.Create(nullptr, 0, 100, "Echomar Calculation");
    Echomar e;
    ASSERT_EQ(e.Load(TwoWalls(100.0, 0.0)), 0);
    e.Prepare();
    EXPECT_EQ(e.Run(cancelling.get()), 0);
    const FRecordedGauge& g = *gauges.gauges.back();
    EXPECT_EQ(g.maximum, 10000);
    EXPECT_TRUE(g.cancelEnabled);
    ASSERT_FALSE(g.messages.empty());
    EXPECT_EQ(g.messages.back(), "Processing source 1 of 6");
    EXPECT_EQ(e.ray, 1500);
    EXPECT_EQ(e.results[1][0][erFreeField], 0.0);
}

TEST(EchomarRays, BouncingRaysEndAtTheSegmentLimitTheEnergyFloorOrThePathLimit) {
    struct Case {
        double width, nrc;
        int lastSegment;
    } cases[] = {
        {100.0, 0.0, 20}, // 21 segments: 50 + 20 x 100 ft, lossless
        {100.0, 0.9, 6},  // 0.1^7 of the energy is below 1e-7 after the 7th reflection
        {1200.0, 0.0, 8}, // 600 + 8 x 1200 ft passes 10,000 ft
    };
    for (const Case& c : cases) {
        FEchomarInput in = TwoWalls(c.width, c.nrc);
        for (auto& p : in.surface)
            if (p.z > 0.0)
                p.z = 1000.0; // walls too high to pass over
        Echomar e;
        ASSERT_EQ(e.Load(in), 0);
        e.Prepare();
        e.currentSubSource = 1;
        e.ray = 1;
        e.StartRay();
        e.raySegments[0].startX = 0.0;
        e.raySegments[0].angle = 0.0;
        e.SetUpSegment(0);
        e.TraceRay();
        EXPECT_EQ(e.lastRaySegment, c.lastSegment) << c.width << " " << c.nrc;
    }
}

TEST(EchomarResults, UnreachedLocationsAreFlooredToTheFreeField) {
    std::ostringstream report;
    Echomar e(&report);
    ASSERT_EQ(e.Load(TwoWalls(100.0, 0.0)), 0);
    e.Prepare();
    e.NormalizeAndTotal(); // as if no ray reached any location
    // Reference and both barrier energies floored: three warnings per entry.
    EXPECT_EQ(e.energyWarnings, 3 * 6 * 2);
    std::size_t lines = 0;
    for (std::size_t at = report.str().find("Warning - ray energy too small\n"); at != std::string::npos;
         at = report.str().find("Warning - ray energy too small\n", at + 1))
        ++lines;
    EXPECT_EQ(lines, 36u);
    for (int r = 1; r <= 2; ++r)
        for (int s = 0; s <= 6; ++s) {
            EXPECT_NEAR(e.results[r][s][erWithoutDegradation], e.results[r][s][erFreeField], 1e-9);
            EXPECT_NEAR(e.results[r][s][erWithDegradation], e.results[r][s][erFreeField], 1e-9);
        }
    // Both barrier levels at the free field: no attenuation, no degradation.
    EXPECT_DOUBLE_EQ(e.ReceiverDegradation(0), Echomar::AdjustedDegradation(e.growthFactor, 0.0, 0.0, 25.0));
}
