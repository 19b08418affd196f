#include "ACOUSTIC/HBoulangerSurfaceImpedance.h"
#include "ACOUSTIC/HVGGroundRegression.h"
#include "ACOUSTIC/HVGPoint.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

class Boulanger : public ::testing::Test {
protected:
    void SetUp() override { BuildImpedanceTables(); }
    void TearDown() override { FreeImpedanceTables(); }

    // A ground segment from 0 to 30 with boundaries at the given fractions and flow resistivities.
    void Boundaries(const std::vector<std::pair<float, float>>& list) {
        for (const auto& [fraction, sigma] : list) {
            points.push_back(std::make_unique<HVGGroundPoint>(HPoint(fraction * 30.0f, 0), sigma, 2, 0, 0));
            segment.AddRemoved({points.back().get(), fraction * 30.0f, fraction});
        }
    }

    std::vector<std::unique_ptr<HVGGroundPoint>> points;
    HRegressionLineSegment segment;
};

TEST(FresnelEllipseObject, ZoneWidthPerBand) {
    // Reflection in the middle of a 20 m path: c0 = 0, so the zone is x +- A B / sqrt(B^2 cos^2 + A^2 sin^2).
    const float psi = 0.1f;
    FresnelEllipseObject e(20.0f, psi, 10.0f, 10.0f, 0.0f);
    for (int b : {0, 13, 20}) {
        const double f = BandCentreFrequencies[b];
        const double delta = 0.3333333333 * 345.0 / (2.0 * f);
        const double A = 10.0 + delta, B = std::sqrt(delta * (20.0 + delta));
        const double c = std::cos(static_cast<double>(psi)), sn = std::sin(static_cast<double>(psi));
        const double W = A * B / std::sqrt(B * B * c * c + A * A * sn * sn);
        EXPECT_NEAR(e.Low(b), 10.0 - W, 1e-9) << b;
        EXPECT_NEAR(e.High(b), 10.0 + W, 1e-9) << b;
    }
    EXPECT_NEAR(0.3333333333 * 345.0 / (2.0 * 5000.0), 0.0115, 1e-9);
    EXPECT_LT(e.High(20) - e.Low(20), e.High(6) - e.Low(6)) << "higher bands have smaller zones";
}

TEST(FresnelEllipseObject, ZoneLiesAboutTheReflectionTowardsThePathsMiddle) {
    // A tire source 0.1 m up and a receiver 1.525 m up, 160 m apart on flat ground: the image source at
    // (0, -0.1), the reflection at 160 * 0.1 / 1.625 = 9.85 m. The zone's ends are the ground points whose
    // reflected path is delta longer than the path through the reflection: the ellipse about the image
    // source and the receiver, of semi-major axis L / 2 + delta, so 2 delta longer. Most of the zone lies
    // beyond the reflection, towards the receiver.
    const double xr = 160.0 * 0.1 / 1.625;
    const double L = std::hypot(160.0, 1.625);
    const double psi = std::atan2(1.625, 160.0);
    const double s = std::hypot(xr, 0.1);
    FresnelEllipseObject e(static_cast<float>(L), static_cast<float>(psi), static_cast<float>(s),
                           static_cast<float>(xr), 0.0f);
    const auto path = [](double x) { return std::hypot(x, 0.1) + std::hypot(160.0 - x, 1.525); };
    for (int b : {6, 13, 20}) {
        const double delta = 0.3333333333 * 345.0 / (2.0 * BandCentreFrequencies[b]);
        // The single-precision inputs leave the ends a little off the exact ellipse.
        EXPECT_NEAR(path(e.Low(b)) - L, 2.0 * delta, 0.01 * delta) << b;
        EXPECT_NEAR(path(e.High(b)) - L, 2.0 * delta, 0.01 * delta) << b;
        EXPECT_LT(e.Low(b), xr) << b;
        EXPECT_GT(e.High(b) - xr, xr - e.Low(b)) << b;
    }
}

// On a face rising at 15 degrees the zone's ends are the points of the face whose reflected path is 2 delta
// longer than the path through the reflection: found here by bisection along the face, from the image
// source and the receiver, and compared in x.
TEST(FresnelEllipseObject, OnASlopedFaceTheZoneEndsLieOnTheEllipse) {
    const double theta = 15.0 * std::acos(-1.0) / 180.0;
    const double ux = std::cos(theta), uy = std::sin(theta); // the face's direction, through the origin
    const double sx = -2.0, sy = 0.8, rx = 60.0, ry = 60.0 * std::tan(theta) + 1.5;
    // The image source: S mirrored in the face's line.
    const double along = sx * ux + sy * uy;
    const double ix = 2.0 * along * ux - sx, iy = 2.0 * along * uy - sy;
    // The reflection: where the image source's line to the receiver meets the face.
    const double dx = rx - ix, dy = ry - iy;
    const double k = (ix * uy - iy * ux) / (dy * ux - dx * uy);
    const double px = ix + k * dx, py = iy + k * dy;
    const double L = std::hypot(dx, dy);
    const double s = std::hypot(px - ix, py - iy);
    const double psi = std::acos(std::fabs(dx * ux + dy * uy) / L);
    const double t0 = px * ux + py * uy; // the reflection's place along the face
    const auto excess = [&](double t) {
        const double x = (t0 + t) * ux, y = (t0 + t) * uy;
        return std::hypot(x - ix, y - iy) + std::hypot(rx - x, ry - y) - L;
    };
    const auto end = [&](double delta, double sign) {
        double lo = 0.0, hi = 100.0;
        for (int i = 0; i < 200; ++i) {
            const double mid = (lo + hi) / 2.0;
            (excess(sign * mid) < 2.0 * delta ? lo : hi) = mid;
        }
        return px + sign * lo * ux;
    };
    const double cosine = FresnelEllipseObject::FaceCosine(0.0f, 0.0f, static_cast<float>(40.0 * ux),
                                                           static_cast<float>(40.0 * uy));
    EXPECT_NEAR(cosine, ux, 1e-6);
    FresnelEllipseObject e(static_cast<float>(L), static_cast<float>(psi), static_cast<float>(s),
                           static_cast<float>(px), static_cast<float>(py), cosine);
    for (int b : {6, 10, 13, 20}) {
        const double delta = 0.3333333333 * 345.0 / (2.0 * BandCentreFrequencies[b]);
        EXPECT_NEAR(e.Low(b), end(delta, -1.0), 0.05) << b;
        EXPECT_NEAR(e.High(b), end(delta, 1.0), 0.05) << b;
    }
    // A flat face keeps the zone as it was.
    EXPECT_EQ(FresnelEllipseObject::FaceCosine(1.0f, 2.0f, 30.0f, 2.0f), 1.0);
}

TEST_F(Boulanger, OneImpedanceInsideTheSegmentGivesItsCoefficient) {
    Boundaries({{0.0f, 300.0f}, {1.0f, 300.0f}});
    HBoulangerSurfaceImpedance z(20.0f, 0.1f, 10.0f, 15.0f, 0.0f);
    const Complex Q = z.ReflectionCoefficient(0.1f, 13, 20.0f, segment, 0.0f, 30.0f);
    HGroundSurfaceImpedance lawn(300.0f);
    const Complex expected = lawn.ReflectionCoefficient(0.1f, 1000.0f, 20.0f);
    EXPECT_NEAR(Q.re, expected.re, 1e-6);
    EXPECT_NEAR(Q.im, expected.im, 1e-6);
    EXPECT_EQ(z.patchCount, 1);
    EXPECT_FLOAT_EQ(z.patches[0].weight, 1.0f);
}

TEST_F(Boulanger, ZoneOutsideTheSegmentGivesZero) {
    Boundaries({{0.0f, 300.0f}, {1.0f, 300.0f}});
    HBoulangerSurfaceImpedance z(20.0f, 0.1f, 10.0f, 80.0f, 0.0f);
    EXPECT_EQ(z.ReflectionCoefficient(0.1f, 13, 20.0f, segment, 0.0f, 30.0f), ComplexZero);
}

TEST_F(Boulanger, PatchesOfOneImpedanceShareAnEntryAndDifferentOnesWeigh) {
    Boundaries({{0.0f, 300.0f}, {0.5f, 300.0f}, {1.0f, 20000.0f}});
    HBoulangerSurfaceImpedance same(20.0f, 0.1f, 10.0f, 15.0f, 0.0f);
    same.ReflectionCoefficient(0.1f, 13, 20.0f, segment, 0.0f, 30.0f);
    EXPECT_EQ(same.patchCount, 1);
    EXPECT_FLOAT_EQ(same.patches[0].weight, 1.0f);

    segment.removedPoints.clear();
    points.clear();
    Boundaries({{0.0f, 300.0f}, {0.5f, 20000.0f}, {1.0f, 300.0f}});
    HBoulangerSurfaceImpedance mixed(20.0f, 0.1f, 10.0f, 15.0f, 0.0f);
    const Complex Q = mixed.ReflectionCoefficient(0.1f, 13, 20.0f, segment, 0.0f, 30.0f);
    ASSERT_EQ(mixed.patchCount, 2);
    EXPECT_NEAR(mixed.patches[0].weight, 0.5f, 1e-5);
    EXPECT_NEAR(mixed.patches[1].weight, 0.5f, 1e-5);
    HGroundSurfaceImpedance lawn(300.0f), pavement(20000.0f);
    const Complex expected = 0.5 * lawn.ReflectionCoefficient(0.1f, 1000.0f, 20.0f) +
                             0.5 * pavement.ReflectionCoefficient(0.1f, 1000.0f, 20.0f);
    EXPECT_NEAR(Q.re, expected.re, 1e-5);
    EXPECT_NEAR(Q.im, expected.im, 1e-5);
}

TEST_F(Boulanger, TheThirteenthImpedanceIsIgnored) {
    std::vector<std::pair<float, float>> list;
    for (int i = 0; i <= 14; ++i)
        list.push_back({i / 14.0f, 100.0f + i});
    Boundaries(list);
    HBoulangerSurfaceImpedance z(200.0f, 0.01f, 100.0f, 15.0f, 0.0f);
    z.ReflectionCoefficient(0.01f, 6, 200.0f, segment, 0.0f, 30.0f);
    EXPECT_EQ(z.patchCount, 12);
    float total = 0;
    for (const auto& patch : z.patches)
        total += patch.weight;
    EXPECT_NEAR(total, 12.0f / 14.0f, 1e-4);
}

TEST(HBoulangerSurfaceImpedanceOverlap, CasesAndWarning) {
    EXPECT_EQ(HBoulangerSurfaceImpedance::Overlap(0, 1, 2, 3), 0.0f);
    EXPECT_EQ(HBoulangerSurfaceImpedance::Overlap(0, 5, 2, 3), 1.0f);
    EXPECT_EQ(HBoulangerSurfaceImpedance::Overlap(0, 2.5f, 2, 3), 0.5f);
    EXPECT_EQ(HBoulangerSurfaceImpedance::Overlap(3, 1, 2, 3), 0.0f);
}

} // namespace
