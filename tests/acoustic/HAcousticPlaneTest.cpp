#include "ACOUSTIC/HAcousticPlane.h"
#include "ACOUSTIC/AcousticModel.h"
#include "ACOUSTIC/HVGPoint.h"
#include "FakeLegPackage.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(HSimpleNHPPAcousPlane, SplitBandFromThePathLengthDifference) {
    struct Case {
        float delta;
        int16 band;
        float frequency;
    };
    for (const Case& c : {Case{0.1f, 11, 517.5f}, Case{0.5f, 4, 103.5f}, Case{-1.0f, 23, 10000.0f},
                          Case{5e-6f, 23, 10000.0f}, Case{0.004f, 22, 12937.5f}}) {
        int16 band = -1;
        float frequency = 0;
        HSimpleNHPPAcousPlane::SplitFromDelta(c.delta, band, frequency);
        EXPECT_EQ(band, c.band) << c.delta;
        EXPECT_FLOAT_EQ(frequency, c.frequency) << c.delta;
    }
    EXPECT_NEAR(NearPointPathLimit, 0.16428572f, 1e-7f);
}

class PlaneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpAcousticModel(nullptr, 293.15f, 50.0f, 20000.0f);
        roadway.width.value = 12.0f;
        package.legLength = 200.0f;
        package.sourceObject = &roadway;
        package.sourcePoint = &roadPoint;
        package.Add(&roadway, &roadPoint, 0.0f, 0, 0);
    }
    void TearDown() override {
        ReleaseAcousticModel();
        InitializeModelParameters();
    }
    void Receiver(float height = 5.0f) { package.Add(&receiver, nullptr, 1.0f, 0, height); }
    void Prepare() {
        plane.Build(&package);
        plane.Restore();
        plane.PrepareHeight(0);
    }

    ScriptedMessageBox boxes;
    FRoadway roadway;
    FRoadPoint roadPoint;
    FReceiver receiver;
    FElevationLine terrain;
    FBarrier walls[3];
    FBarrierPoint wallPoints[3];
    FakeLegPackage package;
    HSimpleAcousticDesignPlane plane;
};

TEST_F(PlaneFixture, NearPointBelowTheLineOfSight) {
    // A 30 ft receiver; a knoll 11.5 ft high midway stays below the line of sight.
    package.Add(&terrain, nullptr, 0.5f, 11.5f, 11.5f);
    Receiver(30.0f);
    Prepare();
    EXPECT_EQ(plane.HppCount(), 0);
    ASSERT_NE(plane.NearPoint(), nullptr);
    EXPECT_FLOAT_EQ(plane.NearPoint()->x, 100.0f * 0.305f);
    const HPoint S(0, 0.1f), K(30.5f, 11.5f * 0.305f), R(61.0f, 30.0f * 0.305f);
    const float delta = static_cast<float>(HSegment(S, K).Length() + HSegment(K, R).Length()) -
                        static_cast<float>(HSegment(S, R).Length());
    int16 band = 0;
    float frequency = 0;
    HSimpleNHPPAcousPlane::SplitFromDelta(delta, band, frequency);
    EXPECT_EQ(plane.SplitBand(), band);
    EXPECT_GE(band, 6);
    EXPECT_LE(band, 20) << "both band ranges are evaluated";
    EXPECT_EQ(plane.CalculateAttenuations(0), 1);
    EXPECT_EQ(plane.Status(), 0);
    ASSERT_NE(plane.Attenuation(), nullptr);
    for (int b = 0; b < 24; ++b)
        EXPECT_GT(plane.Attenuation()[0][b], 0.0f) << b;
}

TEST_F(PlaneFixture, TwoBarriersOnTheHullHaveNoNearPoint) {
    package.Add(&walls[0], &wallPoints[0], 0.3f, 0, 12.0f);
    package.Add(&walls[1], &wallPoints[1], 0.7f, 0, 12.0f);
    Receiver();
    Prepare();
    EXPECT_EQ(plane.HppCount(), 2);
    EXPECT_EQ(plane.NearPoint(), nullptr);
    EXPECT_EQ(plane.SplitBand(), 23);
    ASSERT_EQ(plane.HppPairs().size(), 2u);
    EXPECT_EQ(plane.HppPairs()[1].first, nullptr) << "the terminating pair";
}

TEST_F(PlaneFixture, ThreeHullPointsKeepTheDominantPair) {
    package.Add(&walls[0], &wallPoints[0], 0.25f, 0, 10.0f);
    package.Add(&walls[1], &wallPoints[1], 0.5f, 0, 16.0f);
    package.Add(&walls[2], &wallPoints[2], 0.75f, 0, 14.0f);
    Receiver();
    Prepare();
    EXPECT_EQ(plane.HppCount(), 3);
    ASSERT_EQ(plane.HppPairs().size(), 4u);
    const HPointPair& kept = plane.HppPairs()[static_cast<std::size_t>(plane.SelectedPair())];
    int barriers = 0;
    for (const HVGPoint* p : plane.Geometry().GroundPoints().GetWorkingList()) {
        if (p->Kind() == BarrierPointKind) {
            ++barriers;
            EXPECT_TRUE(p == kept.first || p == kept.second) << "the others are pruned";
        }
    }
    EXPECT_EQ(barriers, 2);
    // The pair with the middle, tallest wall shields most at 500 Hz.
    EXPECT_TRUE(kept.first->x == 100.0f * 0.305f || kept.second->x == 100.0f * 0.305f);
}

TEST_F(PlaneFixture, InvalidGeometryComputesNothing) {
    Prepare();
    EXPECT_EQ(plane.Geometry().GetStatus(), 0);
    EXPECT_EQ(plane.CalculateAttenuations(0), 0);
    EXPECT_EQ(plane.RawAttenuation()[0][13], AttenuationFailure);
    plane.SelectPerturbablePair();
    EXPECT_EQ(plane.PerturbableCount(), 0);
    EXPECT_EQ(plane.SelectedPerturbablePoint(0), nullptr);
    plane.SetSelectedPerturbablePair(5);
    EXPECT_EQ(plane.SelectedPerturbablePoint(0), nullptr) << "an index beyond the list is not read";
}

// Flat cuts over powder snow from a 12 ft roadway.
class NearPointFixture : public PlaneFixture {
protected:
    void SetUp() override {
        PlaneFixture::SetUp();
        SetUpAcousticModel(nullptr, 293.15f, 50.0f, 10.0f);
    }
    // A leg of the given length (ft) from the 12 ft roadway to a receiver at the given height (ft).
    void Cut(float length, float height) {
        package.legLength = length;
        package.crossings.resize(1);
        for (auto [at, z] : terrainAt)
            package.Add(&terrain, nullptr, at / length, z, z);
        if (zoneTo > 0) {
            package.Add(&zone, nullptr, zoneFrom / length, 0, 0);
            package.Add(&zone, nullptr, zoneTo / length, 0, 0);
        }
        Receiver(height);
        Prepare();
    }
    // Terrain crossings: distance and elevation (ft).
    std::vector<std::pair<float, float>> terrainAt;
    float zoneFrom = 0, zoneTo = 0;
    FGroundZone zone;
};

TEST_F(NearPointFixture, TheEndsOfAGroundZoneAreNotTheNearPointAndItsSurfaceStaysOnIt) {
    // A pavement strip 40 to 80 ft out, alone and with a hollow inside it (a terrain point 3 ft down, which
    // the thinning keeps): the near point stays the roadway's edge, the strip's surface stays on the strip,
    // and beyond it the ground is the run's.
    zone.flowResistivity = 20000;
    zoneFrom = 40.0f;
    zoneTo = 80.0f;
    struct Case {
        float length, height;
        std::vector<std::pair<float, float>> terrain;
    };
    for (const Case& c : {Case{733.0f, 15.0f, {}}, Case{95.91f, 1.5f, {}}, Case{447.16f, 1.5f, {}},
                          Case{733.0f, 15.0f, {{60.0f, -3.0f}}}}) {
        terrainAt = c.terrain;
        Cut(c.length, c.height);
        const std::string at = std::to_string(c.length) + " ft";
        ASSERT_NE(plane.NearPoint(), nullptr) << at;
        EXPECT_FLOAT_EQ(plane.NearPoint()->x, 6.0f * 0.305f) << at << ": the roadway's edge";
        // A ground point's surface holds from it to the next point: each stretch past the roadway's edge is
        // the strip's when it lies on the strip, else the run's ground.
        const std::vector<HVGPoint*> points = plane.Geometry().GroundPoints().GetWorkingList().Snapshot();
        for (std::size_t k = 0; k + 2 < points.size(); ++k) {
            const float from = points[k]->x / 0.305f, to = points[k + 1]->x / 0.305f;
            if (from < 6.1f)
                continue;
            const bool onTheStrip = from >= 39.99f && to <= 80.01f;
            EXPECT_EQ(points[k]->AsGround()->FlowResistivity(), onTheStrip ? 20000.0f : 10.0f)
                << at << ", from " << from << " to " << to << " ft";
        }
    }
}

// Flat cuts over lawn from a 12 ft roadway, with a second 12 ft roadway beside it.
class SecondRoadwayFixture : public PlaneFixture {
protected:
    void SetUp() override {
        PlaneFixture::SetUp();
        SetUpAcousticModel(nullptr, 293.15f, 50.0f, 300.0f);
        second.width.value = 12.0f;
    }
    // The tire source's energy over bands 6 to 20 of a leg of the given length (ft), a terrain point at
    // 90 ft, and the second roadway's axis at the given distance (ft; none when 0).
    double TireEnergy(float length, float secondAt) {
        package.legLength = length;
        package.crossings.resize(1);
        if (secondAt > 0)
            package.Add(&second, &secondPoint, secondAt / length, 0, 0);
        package.Add(&terrain, nullptr, 90.0f / length, 0, 0);
        Receiver(5.0f);
        plane.Build(&package);
        plane.Restore();
        plane.PrepareHeight(0);
        EXPECT_EQ(plane.CalculateAttenuations(0), 1);
        double sum = 0;
        for (int b = 6; b <= 20; ++b)
            sum += plane.RawAttenuation()[0][b];
        return sum;
    }
    FRoadway second;
    FRoadPoint secondPoint;
};

// Its edges are not the near point, which would give pavement to the ground on both sides of it; over the
// Fresnel zone its strip weighs little.
TEST_F(SecondRoadwayFixture, ASecondRoadwaysPavementChangesTheGroundOnlyWhereItLies) {
    for (float length : {230.0f, 330.0f, 530.0f, 730.0f}) {
        const double alone = TireEnergy(length, 0);
        const double beside = TireEnergy(length, 60.0f);
        EXPECT_NEAR(10.0 * std::log10(beside / alone), 0.0, 0.5) << length << " ft";
    }
}

// A 12 ft roadway lying wholly inside a 48 ft source roadway, its axis 12 ft out: its edges open and close a
// surface inside the source's own, which still ends at the source roadway's outer edge, the near point.
TEST_F(SecondRoadwayFixture, ARoadwayInsideTheSourcesWidthLeavesTheNearPointAtItsOuterEdge) {
    roadway.width.value = 48.0f;
    for (float length : {230.0f, 530.0f}) {
        const double alone = TireEnergy(length, 0);
        ASSERT_NE(plane.NearPoint(), nullptr) << length << " ft";
        EXPECT_FLOAT_EQ(plane.NearPoint()->x, 24.0f * 0.305f) << length << " ft, alone";
        const double inside = TireEnergy(length, 12.0f);
        ASSERT_NE(plane.NearPoint(), nullptr) << length << " ft";
        EXPECT_FLOAT_EQ(plane.NearPoint()->x, 24.0f * 0.305f) << length << " ft, with the inner roadway";
        EXPECT_NEAR(10.0 * std::log10(inside / alone), 0.0, 0.5) << length << " ft";
    }
}

} // namespace
