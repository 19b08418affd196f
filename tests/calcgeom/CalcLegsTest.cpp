/*
 * Checks which legs CalcLegs finds in the triangle between one receiver and one source segment. A
 * test calls Build, adds any barriers or zones and then runs the calculation; these obstacles are
 * not arguments of Run, so they must be stored before it. Legs copies the resulting positions out
 * for comparison, while CountPairs steps through the pairs of neighbouring legs and uses them up.
 * The expected numbers come from extending the line from the receiver through a point until it
 * meets the source.
 */
#include "GeomFixture.h"

#include "CALCSND/geometry/CalcLegs.h"
#include "platform/base/FResourceString.h"

#include <vector>

namespace {

struct LegValues {
    bool hasSegment;
    // All three are fractions. The barrier end (30, 40) is seen from (50, 100) on a line that
    // meets the source at x = 16.67, so alongBase is 1/6. It lies 40 of the 100 units up from the
    // source, so fromBase is 0.4. As the first point of its segment it has alongSegment 0.
    float alongBase, fromBase, alongSegment;
};

} // namespace

class CalcLegsTest : public GeomFixture {
protected:
    // Source (0,0)-(100,0), receiver (50,100): the triangle every case is drawn in.
    void Build() {
        road = Roadway({{0, 0}, {100, 0}});
        receiver = Receiver({50, 100});
    }
    void Run() {
        source = SourceSegment(road, 0);
        legs.Run(receiver, source, nullptr, 0, nullptr, 0);
    }
    std::vector<LegValues> Legs() {
        std::vector<LegValues> out;
        for (int i = 0; i < legs.legs.Count(); ++i) {
            FLeg* l = legs.legs.At(i);
            out.push_back({l->segment.Get() != nullptr, l->alongBase, l->fromBase, l->alongSegment});
        }
        return out;
    }
    // Works once after a run, since it steps to the last pair and leaves status at PtEndOfSet and
    // leftLeg null. The strict comparison demands that two legs at one position never form a pair.
    int CountPairs() {
        int pairs = 0;
        for (; legs.status == PtOK; legs.NextPair()) {
            EXPECT_EQ(legs.pairNumber, pairs + 1);
            EXPECT_LT(legs.leftLeg->alongBase, legs.rightLeg->alongBase);
            ++pairs;
        }
        EXPECT_EQ(legs.status, PtEndOfSet);
        EXPECT_EQ(legs.leftLeg, nullptr);
        return pairs;
    }

    FResourceString strings{ApplicationModule(), 256};
    // Takes the address of strings, which is therefore declared first and destroyed after legs.
    CalcLegs legs{&db, &strings};
    FRoadway* road = nullptr;
    FReceiver* receiver = nullptr;
    FSegment* source = nullptr;
};

TEST_F(CalcLegsTest, OneSegmentRoadwayGivesTheBaseEndsAndOnePair) {
    Build();
    Run();
    auto l = Legs();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_FALSE(l[0].hasSegment);
    EXPECT_EQ(l[0].alongBase, 0.0f);
    EXPECT_EQ(l[0].alongSegment, 0.0f);
    EXPECT_EQ(l[1].alongBase, 1.0f);
    EXPECT_EQ(l[1].alongSegment, 1.0f);
    EXPECT_EQ(legs.nearSegments.Count(), 0);
    ASSERT_EQ(legs.status, PtOK);
    EXPECT_EQ(legs.leftLeg->alongBase, 0.0f);
    EXPECT_EQ(legs.rightLeg->alongBase, 1.0f);
    EXPECT_EQ(CountPairs(), 1);
}

TEST_F(CalcLegsTest, BarrierInsideTheTriangleGivesLegsThroughItsEnds) {
    Build();
    FBarrier* barrier = Barrier({{30, 40}, {60, 60}});
    Run();
    auto l = Legs();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0].alongBase, 0.0f);
    EXPECT_TRUE(l[1].hasSegment);
    EXPECT_FLOAT_EQ(l[1].alongBase, 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(l[1].fromBase, 0.4f);
    EXPECT_EQ(l[1].alongSegment, 0.0f);
    EXPECT_FLOAT_EQ(l[2].alongBase, 0.75f);
    EXPECT_FLOAT_EQ(l[2].fromBase, 0.6f);
    EXPECT_EQ(l[2].alongSegment, 1.0f);
    EXPECT_EQ(l[3].alongBase, 1.0f);
    ASSERT_EQ(legs.nearSegments.Count(), 1);
    EXPECT_EQ(legs.nearSegments.At(0)->owner.Get(), barrier);
    EXPECT_EQ(legs.legs.At(1)->segment.Get(), legs.nearSegments.At(0));
    EXPECT_EQ(CountPairs(), 3);
}

TEST_F(CalcLegsTest, BarrierCrossingTheSourceGivesALegAtTheCrossing) {
    Build();
    Barrier({{30, -20}, {30, 20}});
    Run();
    auto l = Legs();
    ASSERT_EQ(l.size(), 4u);
    // The end (30, 20) is seen at x = 25, left of the crossing at x = 30, so its leg comes first.
    // The end at y = -20 lies beyond the source and gets no leg.
    EXPECT_FLOAT_EQ(l[1].alongBase, 0.25f); // the inner end
    EXPECT_FLOAT_EQ(l[1].fromBase, 0.2f);
    EXPECT_EQ(l[1].alongSegment, 1.0f);
    EXPECT_FLOAT_EQ(l[2].alongBase, 0.3f); // the crossing of the base
    EXPECT_EQ(l[2].fromBase, 0.0f);
    // The base is crossed halfway between y = -20 and y = 20.
    EXPECT_FLOAT_EQ(l[2].alongSegment, 0.5f);
    EXPECT_EQ(legs.nearSegments.Count(), 1);
}

TEST_F(CalcLegsTest, RadialBarrierAndTouchingSegmentsGiveNothing) {
    Build();
    // The lines from (50, 100) through (45, 50) and (42, 20) both meet the source at x = 40, so
    // this barrier covers no width.
    Barrier({{45, 50}, {42, 20}});   // both ends on one ray from the receiver
    Barrier({{0, 100}, {100, 100}}); // passes through the receiver only
    Run();
    EXPECT_EQ(Legs().size(), 2u);
    EXPECT_EQ(legs.nearSegments.Count(), 0);
    EXPECT_EQ(CountPairs(), 1);
}

TEST_F(CalcLegsTest, ZoneBoundaryFromTheReceiverGivesARadialLeg) {
    Build();
    // Only the first edge matters: it runs from the receiver straight down and cuts the source at
    // x = 50. The others stay outside the triangle or touch it at the receiver.
    GroundZone({{50, 100}, {50, -50}, {200, -50}, {200, 100}});
    Run();
    auto l = Legs();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_FALSE(l[1].hasSegment);
    EXPECT_FLOAT_EQ(l[1].alongBase, 0.5f);
    EXPECT_EQ(l[1].fromBase, 0.0f);
    EXPECT_EQ(CountPairs(), 2);
}

TEST_F(CalcLegsTest, EqualPositionsFormNoPairAndOneBlock) {
    Build();
    // The first barrier's ends are seen at 0.5 and 0.214, the second's at 0.5 and 0.786. With the
    // base ends that makes six legs at five different positions, hence four pairs.
    FBarrier* first = Barrier({{50, 50}, {30, 30}});
    FBarrier* second = Barrier({{50, 20}, {70, 30}});
    Run();
    auto l = Legs();
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[2].alongBase, 0.5f);
    EXPECT_EQ(l[3].alongBase, 0.5f);
    FLeg* blockStart = legs.legs.At(2);
    int visited = 0;
    {
        FLegBlockIter it(&legs.legs, blockStart);
        for (; it.status == PtOK; it.Next())
            ++visited;
        EXPECT_EQ(it.status, PtEndOfSet);
    }
    EXPECT_EQ(visited, 2);
    FSegment* secondSegment = legs.legs.At(3)->segment;
    ASSERT_NE(secondSegment, nullptr);
    EXPECT_EQ(secondSegment->owner.Get(), second);
    // A leg that is found comes back with a hold that the caller must release.
    FLeg* found = FindLegOfSegment(&legs, blockStart, secondSegment);
    ASSERT_EQ(found, legs.legs.At(3));
    found->Release();
    EXPECT_EQ(FindLegOfSegmentFrom(&legs, blockStart, secondSegment, 0.5f, 1),
              nullptr); // its fromBase is 0.2
    found = FindLegOfSegmentFrom(&legs, blockStart, secondSegment, 0.5f, 0);
    ASSERT_NE(found, nullptr);
    found->Release();
    // Leg 1 stands alone at 0.214, so a search started there stays in that block and does not
    // reach the leg at 0.5.
    EXPECT_EQ(FindLegOfSegment(&legs, legs.legs.At(1), secondSegment), nullptr);
    EXPECT_EQ(legs.legs.At(2)->segment->owner.Get(), first);
    EXPECT_EQ(CountPairs(), 4);
}

TEST_F(CalcLegsTest, ClearEmptiesEverythingAndRunsAgain) {
    Build();
    Barrier({{30, 40}, {60, 60}});
    Run();
    legs.Clear();
    EXPECT_EQ(legs.legs.Count(), 0);
    EXPECT_EQ(legs.nearSegments.Count(), 0);
    EXPECT_EQ(legs.leftLeg, nullptr);
    PtAllSet<FLeg> stored(&db);
    EXPECT_EQ(stored.Count(), 0);
    legs.Run(receiver, source, nullptr, 0, nullptr, 0);
    EXPECT_EQ(legs.legs.Count(), 4);
    // A segment of another kind of owner builds nothing.
    FSegment other(receiver, PointOf(receiver, 0), PointOf(receiver, 0));
    // Legs left by the run before must go as well, even though this run builds none.
    legs.Run(receiver, &other, nullptr, 0, nullptr, 0);
    EXPECT_EQ(legs.legs.Count(), 0);
    EXPECT_EQ(legs.status, PtEndOfSet);
}

TEST_F(CalcLegsTest, ZoneQueries) {
    Build();
    FGroundZone* zone = GroundZone({{-500, -500}, {500, -500}, {500, 500}});
    source = SourceSegment(road, 0);
    // The zone's long side follows y = x, so the receiver at (50, 100) is outside it. The answers
    // below follow from the codes 1 and 2 passed here, not from the geometry.
    legs.Run(receiver, source, zone, 1, zone, 2);
    EXPECT_EQ(legs.ReceiverGroundZone(), zone);
    EXPECT_EQ(legs.ReceiverTreeZone(), nullptr); // on the boundary, the flag clear
    legs.treeOnBoundary = 1;
    EXPECT_EQ(legs.ReceiverTreeZone(), zone);
    legs.ClearZoneFlags();
    EXPECT_EQ(legs.ReceiverTreeZone(), nullptr);
}

TEST_F(CalcLegsTest, RunTimeRecordsCostNoStatements) {
    Build();
    Barrier({{30, 40}, {60, 60}});
    Run();
    legs.Clear();
    // The attenuators are read once for a calculation; the records live in memory only.
    const auto before = db.StatementCount();
    for (int i = 0; i < 10; ++i) {
        legs.Run(receiver, source, nullptr, 0, nullptr, 0);
        legs.Clear();
    }
    EXPECT_EQ(db.StatementCount() - before, 0u);
}
