/*
 * Checks how a pair of legs between a source segment and a receiver is turned into packages, the
 * sorted lists of what a leg crosses. CalcLegs first splits the source into leg pairs at barrier
 * ends. CalcIntersects then divides a pair wider than 10 degrees into sub-legs and makes one
 * package for each resulting leg. A crossing's fromBase is 0 at the source and 1 at the receiver,
 * with ground-zone edges found beyond either end. Both classes are stepped with NextPair until
 * their status is no longer PtOK.
 */
#include "GeomFixture.h"

#include "CALCSND/geometry/CalcGeometry.h"
#include "CALCSND/geometry/CalcIntersects.h"
#include "CALCSND/geometry/CalcLegs.h"
#include "CALCSND/geometry/ListUtil.h"
#include "platform/base/FResourceString.h"

#include <cmath>
#include <vector>

// A test calls Start, then BuildLegs, then Packages, because each step uses what the one before it
// left in the members.
class CalcIntersectsTest : public GeomFixture {
protected:
    void Start(std::vector<XY> road, XY receiverAt, FPolylineObject* zone = nullptr) {
        roadway = Roadway(std::move(road));
        receiver = Receiver(receiverAt);
        groundZone = zone;
    }
    // The source segment is made from the first roadway segment once and then reused. A null
    // ground zone is passed on as a count of zero.
    void BuildLegs() {
        if (!source)
            source = SourceSegment(roadway, 0);
        legs.Run(receiver, source, groundZone, groundZone ? 1 : 0, nullptr, 0);
    }
    // The packages of the current leg pair.
    std::vector<FIntersectPackage*> Packages() {
        // Run works on the leg pair that legs stands at and starts a new list, so a test steps
        // legs and calls this again for the next pair.
        calc.Run(receiver, source, &legs);
        std::vector<FIntersectPackage*> out;
        for (int i = 0; i < calc.packages.Count(); ++i)
            out.push_back(calc.packages.At(i));
        return out;
    }
    // Equal neighbours count as sorted; only a step backwards fails.
    static bool Sorted(FIntersectPackage* p) {
        for (int i = 1; i < p->crossings.Count(); ++i)
            if (p->crossings.At(i - 1)->fromBase > p->crossings.At(i)->fromBase)
                return false;
        return true;
    }
    // The crossing of a package on a segment of owner, or nullptr.
    static FIntersect* CrossingOf(FIntersectPackage* p, PtObject* owner) {
        for (int i = 0; i < p->crossings.Count(); ++i)
            if (FIntersect* c = p->crossings.At(i); c->segment && c->segment->owner.Get() == owner)
                return c;
        return nullptr;
    }

    // Declared before legs and calc, which take its address when they are constructed.
    FResourceString strings{ApplicationModule(), 256};
    CalcLegs legs{&db, &strings};
    CalcIntersects calc{&db, &strings};
    FRoadway* roadway = nullptr;
    FReceiver* receiver = nullptr;
    FPolylineObject* groundZone = nullptr;
    FSegment* source = nullptr;
};

// An undivided pair has two legs and so two packages, each holding just the source and the
// receiver.
TEST_F(CalcIntersectsTest, NarrowPairGivesTwoPackagesWithSourceAndReceiverEnds) {
    // 8 degrees seen from the receiver: no subdivision.
    const float x1 = float(100.0 * std::tan(8.0 * M_PI / 180.0));
    Start({{0, 0}, {x1, 0}}, {0, 100, 5});
    BuildLegs();
    ASSERT_EQ(legs.status, PtOK);
    auto packages = Packages();
    ASSERT_EQ(packages.size(), 2u);
    ASSERT_EQ(calc.status, PtOK);
    EXPECT_EQ(calc.pairNumber, 1);
    for (FIntersectPackage* p : packages) {
        ASSERT_EQ(p->crossings.Count(), 2);
        FIntersect* start = p->crossings.At(0);
        FIntersect* end = p->crossings.At(1);
        EXPECT_EQ(start->segment.Get(), source);
        EXPECT_EQ(start->fromBase, 0.0f);
        EXPECT_EQ(end->fromBase, 1.0f);
        EXPECT_EQ(end->segment->owner.Get(), receiver);
        EXPECT_EQ(p->sourceSegment, source);
        EXPECT_EQ(p->reflector.Get(), nullptr);
    }
    // Lengths are measured in plan: the receiver is 5 units up, yet the leg straight above the
    // first source point is exactly 100 long.
    EXPECT_FLOAT_EQ(packages[0]->length, 100.0f);
    EXPECT_FLOAT_EQ(packages[1]->length, float(std::hypot(double(x1), 100.0)));
    EXPECT_EQ(calc.LeftSourceAlong(), 0.0f);
    EXPECT_EQ(calc.RightSourceAlong(), 1.0f);
    EXPECT_NEAR(calc.ElementalAngle(MakePoint(0, 100)), 8.0 * M_PI / 180.0, 1e-6);
    calc.NextPair();
    EXPECT_EQ(calc.status, PtEndOfSet);
}

// The angle is cut at 10 and 20 degrees, leaving parts of 10, 10 and 5. Three parts have four
// bounding legs, since neighbours share one, so there are four packages but three pairs.
TEST_F(CalcIntersectsTest, TwentyFiveDegreesGiveFourPackages) {
    const float x1 = float(100.0 * std::tan(25.0 * M_PI / 180.0));
    Start({{0, 0}, {x1, 0}}, {0, 100});
    BuildLegs();
    auto packages = Packages();
    ASSERT_EQ(packages.size(), 4u);
    // A ray at angle a from the perpendicular meets the source at 100 * tan(a). Divided by the
    // source length, the cuts fall at about 0.378 and 0.781.
    const double expected[] = {0.0, std::tan(10.0 * M_PI / 180.0) * 100.0 / x1,
                               std::tan(20.0 * M_PI / 180.0) * 100.0 / x1, 1.0};
    for (int i = 0; i < 4; ++i) {
        FIntersect* start = CrossingOf(packages[std::size_t(i)], roadway);
        ASSERT_NE(start, nullptr);
        EXPECT_NEAR(start->alongSegment, expected[i], 2e-6) << "package " << i;
        EXPECT_EQ(start->fromBase, 0.0f);
    }
    int pairs = 0;
    for (calc.FirstPair(); calc.status == PtOK; calc.NextPair()) {
        ++pairs;
        EXPECT_LE(calc.ElementalAngle(MakePoint(0, 100)), float(10.0 * M_PI / 180.0) + 1e-6f);
        EXPECT_LT(calc.LeftSourceAlong(), calc.RightSourceAlong());
    }
    EXPECT_EQ(pairs, 3);
}

// The source now starts at 25 degrees, so the first cut is at 15 and not at 10. Measured from the
// reversed start that is 1 - tan(15) / tan(25), about 0.425.
TEST_F(CalcIntersectsTest, SubLegsTurnTheOtherWayForAReversedSource) {
    const float x1 = float(100.0 * std::tan(25.0 * M_PI / 180.0));
    Start({{x1, 0}, {0, 0}}, {0, 100});
    BuildLegs();
    auto packages = Packages();
    ASSERT_EQ(packages.size(), 4u);
    EXPECT_NEAR(CrossingOf(packages[1], roadway)->alongSegment,
                1.0 - std::tan(15.0 * M_PI / 180.0) * 100.0 / x1, 2e-6);
}

// Lines from the receiver through the barrier's ends meet the source at x = 16.67 and x = 75,
// which gives the pair limits 1/6 and 3/4. The ends are 40 and 60 of the 100 units up from the
// source, hence fromBase 0.4 and 0.6.
TEST_F(CalcIntersectsTest, BarrierInsideTheTrianglePackages) {
    Start({{0, 0}, {100, 0}}, {50, 100});
    FBarrier* barrier = Barrier({{30, 40}, {60, 60}});
    BuildLegs();
    // Pair 1 (0 to 1/6): the barrier meets only the right leg, at its end: listed nowhere.
    auto first = Packages();
    ASSERT_EQ(first.size(), 2u);
    for (FIntersectPackage* p : first)
        EXPECT_EQ(CrossingOf(p, barrier), nullptr);
    // Pair 2 (1/6 to 3/4, 32.5 degrees): three sub-legs, the barrier in every package.
    legs.NextPair();
    auto second = Packages();
    // 32.5 degrees take three cuts, at 10, 20 and 30, so with the two outer legs there are five
    // packages.
    ASSERT_EQ(second.size(), 5u);
    float previous = 0.0f;
    for (FIntersectPackage* p : second) {
        FIntersect* c = CrossingOf(p, barrier);
        ASSERT_NE(c, nullptr);
        EXPECT_GE(c->fromBase, 0.4f - 1e-6f);
        EXPECT_LE(c->fromBase, 0.6f + 1e-6f);
        // From the left leg to the right one the crossing must move along the barrier from its
        // first end to its second.
        EXPECT_GE(c->alongSegment, previous);
        previous = c->alongSegment;
        EXPECT_TRUE(Sorted(p));
        EXPECT_EQ(p->crossings.Count(), 3);
    }
    EXPECT_FLOAT_EQ(CrossingOf(second.front(), barrier)->fromBase, 0.4f);
    EXPECT_EQ(CrossingOf(second.front(), barrier)->alongSegment, 0.0f);
    EXPECT_FLOAT_EQ(CrossingOf(second.back(), barrier)->fromBase, 0.6f);
    EXPECT_EQ(CrossingOf(second.back(), barrier)->alongSegment, 1.0f);
    legs.NextPair();
    for (FIntersectPackage* p : Packages())
        EXPECT_EQ(CrossingOf(p, barrier), nullptr);
}

// Extended past the source, a leg meets the edges at y = -200, -300 and -500, but only one
// crossing may be listed for the zone. Past the receiver it meets just the edge at y = 500.
TEST_F(CalcIntersectsTest, ZoneCrossingsOnlyBeyondTheEndsOncePerZone) {
    // A zone with a notch below the source: the extended legs meet three edges behind the source.
    FGroundZone* zone = GroundZone({{-500, -500},
                                    {500, -500},
                                    {500, 500},
                                    {-500, 500},
                                    {-500, -200},
                                    {400, -200},
                                    {400, -300},
                                    {-500, -300}});
    Start({{0, 0}, {100, 0}}, {50, 100}, zone);
    BuildLegs();
    int packagesSeen = 0;
    for (; legs.status == PtOK; legs.NextPair()) {
        for (FIntersectPackage* p : Packages()) {
            ++packagesSeen;
            int behind = 0, beyond = 0;
            for (int i = 0; i < p->crossings.Count(); ++i) {
                FIntersect* c = p->crossings.At(i);
                if (c->fromBase < 0.0f) {
                    ++behind;
                    EXPECT_EQ(c->segment->owner.Get(), zone);
                }
                if (c->fromBase > 1.0f)
                    ++beyond;
            }
            EXPECT_EQ(behind, 1);
            EXPECT_EQ(beyond, 1);
            EXPECT_TRUE(Sorted(p));
            EXPECT_EQ(p->groundZone.Get(), zone);
        }
    }
    EXPECT_GT(packagesSeen, 0);
    // The packages and the legs both have to be cleared before the count, or segments they still
    // hold would be included.
    calc.Clear();
    legs.Clear();
    PtAllSet<FSegment> segments(&db);
    EXPECT_EQ(segments.Count(), 1); // the source segment alone: zone edges went with their crossings
}

// A barrier can be perturbed only if its point has both a nonzero increment and at least one step.
// The second barrier has steps but no increment, the third an increment but no steps.
TEST_F(CalcIntersectsTest, PerturbableBarrierMarks) {
    Start({{0, 0}, {100, 0}}, {50, 100});
    FBarrier* perturbable = Barrier({{-100, 50}, {200, 50}});
    FBarrier* fixed = Barrier({{-100, 30}, {200, 30}});
    FBarrier* noSteps = Barrier({{-100, 70}, {200, 70}});
    auto* p = dynamic_cast<FBarrierPoint*>(PointOf(perturbable, 0));
    p->perturbationIncrement.value = 1.0f;
    p->perturbationsUp = 1;
    auto* f = dynamic_cast<FBarrierPoint*>(PointOf(fixed, 0));
    f->perturbationIncrement.value = 0.0f;
    f->perturbationsUp = 3;
    auto* n = dynamic_cast<FBarrierPoint*>(PointOf(noSteps, 0));
    n->perturbationIncrement.value = 1.0f;
    BuildLegs();
    auto packages = Packages();
    ASSERT_GE(packages.size(), 2u);
    calc.MarkPerturbableBarriers();
    // The mark is in the low three bits, so the mask keeps other flags of the crossing out of the
    // comparison.
    EXPECT_EQ(CrossingOf(packages[0], perturbable)->flags & 7, kIntersectPerturbable);
    EXPECT_EQ(CrossingOf(packages[0], fixed)->flags & 7, kIntersectNotPerturbable);
    EXPECT_EQ(CrossingOf(packages[0], noSteps)->flags & 7, kIntersectNotPerturbable);
    EXPECT_EQ(CrossingOf(packages[1], perturbable)->flags & 7, 0); // only the left package is marked
    EXPECT_FALSE(IsPerturbablePoint(nullptr));
}

TEST_F(CalcIntersectsTest, RepeatedBarrierCrossingIsABreak) {
    Start({{0, 0}, {100, 0}}, {50, 100});
    FBarrier* barrier = Barrier({{-100, 50}, {200, 50}});
    auto* bp = dynamic_cast<FBarrierPoint*>(PointOf(barrier, 0));
    bp->perturbationIncrement.value = 1.0f;
    bp->perturbationsDown = 2;
    // The set holds on to the segment, so wall can still be used after its release below.
    FSegmentIndirectLSet keep(&db);
    auto* wall = new FSegment(barrier, PointOf(barrier, 0), PointOf(barrier, 1));
    ASSERT_EQ(AddSegment(&db, &keep, wall), PtOK);
    wall->Release();
    auto* package = new FIntersectPackage();
    // Two crossings of the same segment, at 0.3 and 0.6, are put into one package by hand. The
    // first is marked as usual and the second as a repeat, with a message box.
    for (float f : {0.3f, 0.6f})
        ASSERT_EQ(AddIntersect(&db, &package->crossings, wall, f, 0.5f, nullptr), PtOK);
    // The package is placed in calc directly, without Run, since marking looks at the left
    // package.
    calc.left = package;
    calc.MarkPerturbableBarriers();
    EXPECT_EQ(package->crossings.At(0)->flags, kIntersectPerturbable);
    EXPECT_EQ(package->crossings.At(1)->flags, kIntersectRepeat);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "Calc break");
    EXPECT_EQ(boxes.Last().text, "Barrier seg intersected more than once\nline 347 of ..\\CALCSND\\INTERSCT");
    boxes.ClearRecord();
    // calc must let go of the package before the test releases it, or it would be left pointing at
    // a freed object.
    calc.left = nullptr;
    package->Release();
}

// A segment owned by a receiver is no source. Run then leaves no packages and no left package, and
// its status is PtEndOfSet, so a loop over pairs would not start.
TEST_F(CalcIntersectsTest, OtherOwnersBuildNothing) {
    Start({{0, 0}, {100, 0}}, {50, 100});
    BuildLegs();
    FSegment other(receiver, PointOf(receiver, 0), PointOf(receiver, 0));
    calc.Run(receiver, &other, &legs);
    EXPECT_EQ(calc.packages.Count(), 0);
    EXPECT_EQ(calc.status, PtEndOfSet);
    EXPECT_EQ(calc.left, nullptr);
}
