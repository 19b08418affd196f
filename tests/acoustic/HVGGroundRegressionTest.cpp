#include "ACOUSTIC/HVGGroundRegression.h"
#include "ACOUSTIC/HBoulangerSurfaceImpedance.h"
#include "ACOUSTIC/HSurfaceImpedance.h"
#include "ACOUSTIC/HVGPoint.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct Profile {
    std::vector<std::unique_ptr<HVGPoint>> owned;
    std::vector<HVGPoint*> points;

    HVGGroundPoint& Ground(float x, float y, int16 hpp = 0, float sigma = 300.0f) {
        auto p = std::make_unique<HVGGroundPoint>(HPoint(x, y), sigma, 2, 0, 0);
        p->topIsHPP = hpp;
        return Add(std::move(p));
    }
    HVGGroundPoint& Source(float x, float y) {
        return Add(std::make_unique<HVGSourcePoint>(HVGGroundPoint(HPoint(x, y), 20000.0f, 1, 0, 0),
                                                    HPoint(x, y + 0.1f), HPoint(x, y + 1.525f),
                                                    HPoint(x, y + 3.66f), 1));
    }
    HVGGroundPoint& Barrier(float x, float y, float height) {
        auto& b = Add(std::make_unique<HVGBarrierPoint>(
            HVGGroundPoint(HPoint(x, y), 300.0f, 1, 0, 0), HPoint(x, y + height), height, 0.0f, 0, 0,
            HBarrierSurfaceImpedance::FromNRC(0.05f), HBarrierSurfaceImpedance::FromNRC(0.05f), nullptr, 1));
        b.topIsHPP = 1;
        return b;
    }
    HVGGroundPoint& Receiver(float x, float y, float height) {
        return Add(std::make_unique<HVGReceiverPoint>(HVGGroundPoint(HPoint(x, y), 300.0f, 2, 0, 0),
                                                      HPoint(x, y + height)));
    }
    template <class T> T& Add(std::unique_ptr<T> p) {
        T& ref = *p;
        points.push_back(p.get());
        owned.push_back(std::move(p));
        return ref;
    }
    int16 Count() const { return static_cast<int16>(points.size()); }
};

TEST(LinearRegression, FitsSmallPointSets) {
    Profile p;
    p.Ground(0, 0);
    p.Ground(1, 1);
    p.Ground(2, 1);
    p.Ground(3, 3);
    LinearRegression r;
    float m = 9, b = 9;
    // By hand: n = 4, Sx = 6, Sy = 5, Sxy = 12, Sxx = 14: sxy = 4.5, sxx = 5.
    EXPECT_EQ(r.Fit(p.points.data(), 0, 3, m, b), 0);
    EXPECT_FLOAT_EQ(m, 0.9f);
    EXPECT_NEAR(b, -0.1f, 1e-6);
    EXPECT_EQ(r.Fit(p.points.data(), p.Count(), m, b), 0);
    EXPECT_FLOAT_EQ(m, 0.9f);
    // Through (0, y0): slope = Sum(y x) / Sum(x^2) = 12 / 14.
    EXPECT_EQ(r.FitFixedIntercept(p.points.data(), 0, 3, m, b), 0);
    EXPECT_FLOAT_EQ(m, 12.0f / 14.0f);
    EXPECT_EQ(b, 0.0f);
    // Through (1, 1) over points 1..3: slope 4 / 5.
    EXPECT_EQ(r.FitThroughFirst(p.points.data(), 1, 3, m, b), 0);
    EXPECT_FLOAT_EQ(m, 0.8f);
    EXPECT_FLOAT_EQ(b, 0.2f);
    // Through (3, 3) over all: slope 15 / 14.
    EXPECT_EQ(r.FitThroughLast(p.points.data(), 0, 3, m, b), 0);
    EXPECT_FLOAT_EQ(m, 15.0f / 14.0f);
    EXPECT_FLOAT_EQ(b, 3.0f - 3.0f * 15.0f / 14.0f);
}

TEST(LinearRegression, ErrorCodes) {
    Profile p;
    p.Ground(2, 0);
    p.Ground(2, 1);
    p.Ground(2, 5);
    LinearRegression r;
    float m = 9, b = 9;
    EXPECT_EQ(r.Fit(p.points.data(), 0, 2, m, b), -3);
    EXPECT_EQ(m, 0.0f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(r.FitThroughFirst(p.points.data(), 0, 2, m, b), -4);
    EXPECT_EQ(r.FitThroughLast(p.points.data(), 0, 2, m, b), -4);
    EXPECT_EQ(r.Fit(p.points.data(), 1, 1, m, b), -1);
    EXPECT_EQ(r.Fit(nullptr, 0, 2, m, b), -2);
    Profile origin;
    origin.Ground(0, 0);
    origin.Ground(0, 2);
    EXPECT_EQ(r.FitFixedIntercept(origin.points.data(), 0, 1, m, b), -4);
}

TEST(HRegressionLineSegment, RemovedPointsSortedAndBuildingsCounted) {
    HRegressionLineSegment s;
    HVGGroundPoint g(HPoint(0, 0), 300.0f, 2, 0, 0);
    HVGBuildingPoint building(g, HPoint(0, 5), 0.5f);
    s.AddRemoved({&g, 2.0f, 0.2f});
    s.AddRemoved({&building, 1.0f, 0.1f});
    s.AddRemoved({&g, 2.0f, 0.2f});
    ASSERT_EQ(s.RemovedCount(), 3);
    EXPECT_EQ(s.RemovedPoints()[0].point, &building);
    EXPECT_EQ(s.BuildingCount(), 1);
    ScriptedMessageBox boxes;
    s.SetParent(&g);
    EXPECT_EQ(boxes.Count(), 0u);
    s.SetParent(&g);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, " Parent already set  \nline 869 of ..\\ACOUSTIC\\LSQUARES");
}

TEST(HVGGroundRegression, ImportantPointsKeepTheReceiverLast) {
    Profile p;
    p.Source(0, 0);
    p.Ground(5, 3, 1);
    p.Ground(10, 4, 1);
    p.Ground(15, 2, 1);
    p.Receiver(20, 0, 1.5f);
    HVGGroundRegression r(p.points.data(), p.Count(), 0, 0);
    EXPECT_EQ(r.Important(0).index, 0);
    EXPECT_EQ(r.Important(1).index, 1);
    EXPECT_EQ(r.Important(2).index, 2);
    EXPECT_EQ(r.Important(3).index, 4) << "the third HPP point gives way to the receiver";
    EXPECT_EQ(r.Important(4).point, nullptr);
    EXPECT_EQ(r.Important(4).index, -1);
}

TEST(HVGGroundRegression, SourceToReceiverFitsThroughTheStartHeight) {
    Profile p;
    p.Source(0, 0);
    p.Ground(10, 1);
    p.Ground(20, 2);
    p.Receiver(30, 3, 1.5f);
    HVGGroundRegression r(p.points.data(), p.Count(), 0, 0);
    r.Start();
    HSegment out;
    ASSERT_EQ(r.Next(out), 1);
    EXPECT_EQ(r.LineType(), 24);
    EXPECT_EQ(out.p1, HPoint(0, 0));
    EXPECT_FLOAT_EQ(out.p2.x, 30.0f);
    EXPECT_FLOAT_EQ(out.p2.y, 3.0f);
    HRegressionLineSegment *first, *second;
    EXPECT_EQ(r.FitPair(first, second), 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(first->Parent(), p.points[0]);
    EXPECT_EQ(static_cast<HVGGroundPoint*>(p.points[0])->RegressionSegment(), first);
    EXPECT_EQ(first->StartsAtParent(), 1);
    ASSERT_EQ(first->RemovedCount(), 4);
    // Along x, where the reflection lays the patches out, not along the slanted line.
    EXPECT_FLOAT_EQ(first->RemovedPoints()[1].fraction, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(first->RemovedPoints()[1].offset, 10.0f);
    EXPECT_FLOAT_EQ(first->RemovedPoints()[3].fraction, 1.0f);
    r.Advance();
    EXPECT_EQ(r.Next(out), -1);
}

TEST(HVGGroundRegression, FreeStartAndAdjacentPairs) {
    Profile p;
    p.Source(0, 0);
    p.Ground(10, 2, 1);
    p.Receiver(20, 0, 1.5f);
    HVGGroundRegression r(p.points.data(), p.Count(), 1, 0);
    r.Start();
    HSegment out;
    EXPECT_EQ(r.Next(out), 2) << "the source carries no hull flag";
    EXPECT_EQ(r.LineType(), 136);
    const HSegment *a, *b;
    EXPECT_EQ(r.Split(a, b), 136);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(*a, r.Line());
}

TEST(HVGGroundRegression, GroundToGroundPairSplitsAtTheLastGroundSegment) {
    // Worked by hand: through (10, 5) over points 1..4, slope -90 / 350; the line meets the ground
    // segment (20, 0) -> (25, 4) at x = 23.5714 / 1.0571 = 22.297.
    Profile p;
    p.Source(0, 0);
    p.Ground(10, 5, 1);
    p.Ground(15, 0);
    p.Ground(20, 0);
    p.Ground(25, 4, 1);
    p.Receiver(40, 0, 1.5f);
    HVGGroundRegression r(p.points.data(), p.Count(), 0, 0);
    r.Start();
    HSegment out;
    ASSERT_EQ(r.Next(out), 1);
    HRegressionLineSegment *first, *second;
    r.FitPair(first, second);
    r.Advance();
    ASSERT_EQ(r.Next(out), 6);
    EXPECT_EQ(r.LineType(), 34);
    EXPECT_FLOAT_EQ(out.p2.y, 5.0f - 15.0f * 90.0f / 350.0f);
    ASSERT_EQ(r.FitPair(first, second), 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const float hitX = 22.297297f;
    EXPECT_NEAR(first->Segment().p2.x, hitX, 1e-3);
    EXPECT_NEAR(second->Segment().p1.x, hitX, 1e-3);
    EXPECT_EQ(second->Segment().p2, HPoint(25, 4));
    EXPECT_EQ(first->Parent(), p.points[1]);
    EXPECT_EQ(second->Parent(), p.points[3]);
    EXPECT_EQ(second->StartsAtParent(), 0);
    // The first piece ends short of (25, 4): its last patch, from (20, 0), runs to its end.
    ASSERT_EQ(first->RemovedCount(), 4);
    EXPECT_EQ(first->RemovedPoints()[3].fraction, 1.0f);
    EXPECT_EQ(first->RemovedPoints()[3].bound, 1);
    EXPECT_EQ(second->RemovedCount(), 2);
}

// Behind a wall on flat ground a receiver stands on ground 1.525 m up: the free line from the wall to the
// receiver passes 0.2 m below the wall's foot and misses the wall's vertical. The pair keeps its whole
// line; without it the cut lost its ground behind the wall and the reflection off the ground before the
// wall looked for its point beyond that ground's end.
TEST(HVGGroundRegression, ALinePassingBelowTheWallsFootKeepsItsPartOfTheGround) {
    Profile p;
    p.Source(0, 0);
    p.Ground(2.70307f, 0);
    HVGGroundPoint& wall = p.Barrier(18.0204f, 0, 3.66f);
    p.Ground(59.4621f, 0);
    p.Receiver(157.679f, 1.525f, 1.5f);
    HVGGroundRegression r(p.points.data(), p.Count(), 1, 0);
    r.Start();
    HSegment out;
    HRegressionLineSegment *first, *second;
    ASSERT_EQ(r.Next(out), 2);
    r.FitPair(first, second);
    r.Advance();
    ASSERT_EQ(r.Next(out), 2);
    EXPECT_EQ(r.LineType(), 72);
    EXPECT_LT(out.p1.y, -0.1f) << "the line passes below the foot";
    ASSERT_EQ(r.FitPair(first, second), 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(first->Parent(), &wall);
    EXPECT_EQ(first->Segment(), r.Line());
    EXPECT_EQ(first->RemovedCount(), 3);
}

// Behind a berm 8 ft high on pavement (top from 11.285 m, foot at 17.995 m) the line from the berm's top to
// a receiver 21.2585 m out meets the back slope at 12.94 m: that piece belongs to the foot, beyond its start.
// Its patches are the slope's ground from its start to the foot, then the foot's to its end, so the weights
// of a face of one surface all along add up to 1 for every band.
TEST(HVGGroundRegression, APieceThatStartsBeforeItsParentHasPatchesFromEndToEnd) {
    BuildImpedanceTables();
    constexpr float kPavement = 20000000.0f;
    Profile p;
    p.Source(0, 0);
    p.Ground(6.405f, 0, 0, kPavement);
    HVGGroundPoint& top = p.Ground(11.285f, 2.44f, 1, kPavement);
    HVGGroundPoint& foot = p.Ground(17.995f, 0, 0, kPavement);
    p.Receiver(21.2585f, 0, 0.4575f);
    HVGGroundRegression r(p.points.data(), p.Count(), 0, 1);
    r.Start();
    HSegment out;
    HRegressionLineSegment *first, *second;
    ASSERT_NE(r.Next(out), -1);
    r.FitPair(first, second);
    r.Advance();
    ASSERT_EQ(r.Next(out), 2);
    EXPECT_EQ(r.LineType(), 40);
    ASSERT_EQ(r.FitPair(first, second), 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Parent(), &foot);
    const HSegment face = second->Segment();
    EXPECT_NEAR(face.p1.x, 12.94f, 0.01f);
    EXPECT_FLOAT_EQ(face.p2.x, 21.2585f);
    const auto& bounds = second->RemovedPoints();
    ASSERT_EQ(bounds.size(), 3u);
    EXPECT_EQ(bounds[0].point, &top) << "the slope's ground holds at the piece's start";
    EXPECT_EQ(bounds[0].fraction, 0.0f);
    EXPECT_NEAR(bounds[1].fraction, (17.995f - face.p1.x) / (21.2585f - face.p1.x), 1e-6);
    EXPECT_FLOAT_EQ(bounds[2].fraction, 1.0f);
    // A reflection on the face as the path model finds it for that receiver.
    HBoulangerSurfaceImpedance z(
        10.1963f, 0.0921f, 1.7635f, 12.9424f, 1.8375f,
        FresnelEllipseObject::FaceCosine(face.p1.x, face.p1.y, face.p2.x, face.p2.y));
    for (int b = 6; b <= 20; ++b) {
        z.ReflectionCoefficient(0.0921f, b, 10.1963f, *second, face.p1.x, face.p2.x);
        float total = 0;
        for (int16 k = 0; k < z.patchCount; ++k)
            total += z.patches[k].weight;
        EXPECT_NEAR(total, 1.0f, 1e-5f) << "band " << b;
    }
    FreeImpedanceTables();
}

} // namespace
