/*
 * Exercises the helpers that append segments, legs and crossings to indirect lists and delete them
 * again. The add calls follow one path: create or take an object, store it in the fixture's
 * database if it is not stored yet, then append it so that the list holds it. A barrier segment is
 * kept in a separate list while crossings refer to it, so the tests can tell a shared segment from
 * one that exists only for its crossing. The last test checks the order that sorting by fromBase
 * gives.
 */
#include "GeomFixture.h"

#include "CALCSND/geometry/ListUtil.h"

#include <cmath>

using ListUtilTest = GeomFixture;

TEST_F(ListUtilTest, AddSegmentStoresOnceAndTheListHoldsIt) {
    FRoadway* road = Roadway({{0, 0}, {100, 0}});
    FSegmentIndirectLSet list(&db);
    // The creator starts with its own hold on the segment. It gives that hold up at the Release
    // below, after which the list entries alone keep the object alive.
    auto* s = new FSegment(road, PointOf(road, 0), PointOf(road, 1));
    ASSERT_EQ(AddSegment(&db, &list, s), PtOK);
    EXPECT_TRUE(s->IsStored());
    const PtObjectId id = s->ObjectId();
    ASSERT_EQ(AddSegment(&db, &list, s), PtOK); // already stored: appended again, not stored again
    EXPECT_EQ(s->ObjectId(), id);
    EXPECT_EQ(list.Count(), 2);
    s->Release(); // the list keeps it
    EXPECT_EQ(list.At(0), s);
    EXPECT_FALSE(s->IsDeleted());
    // A missing database or segment counts as nothing to do: the call reports PtOK and appends
    // nothing, so the count stays at 2.
    EXPECT_EQ(AddSegment(nullptr, &list, s), PtOK);
    EXPECT_EQ(AddSegment(&db, &list, nullptr), PtOK);
    EXPECT_EQ(list.Count(), 2);
    // PtEndOfSet is the normal result of a completed walk, not an error. The same segment sits in
    // the list twice here, so the walk must also get past the entry whose object the other entry
    // has already deleted.
    EXPECT_EQ(DeleteAllSegments(&list), PtEndOfSet);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(ListUtilTest, DeletingWalksOnEmptyListsEndTheWalk) {
    FLegIndirectLSet legs(&db);
    FSegmentIndirectLSet segments(&db);
    EXPECT_EQ(DeleteAllLegs(&legs), PtEndOfSet);
    EXPECT_EQ(DeleteAllSegments(&segments), PtEndOfSet);
}

TEST_F(ListUtilTest, LegsAreStoredAppendedAndDeleted) {
    FLegIndirectLSet legs(&db);
    EXPECT_EQ(AddLeg(nullptr, &legs, nullptr, 0, 0, 0), PtOK);
    EXPECT_EQ(legs.Count(), 0);
    ASSERT_EQ(AddLeg(&db, &legs, nullptr, 0.25f, 0.5f, 0.75f), PtOK);
    FLeg* leg = legs.At(0);
    ASSERT_NE(leg, nullptr);
    EXPECT_TRUE(leg->IsStored());
    EXPECT_EQ(leg->HoldCount(), 1); // the list's hold only
    EXPECT_EQ(leg->alongBase, 0.25f);
    EXPECT_EQ(leg->fromBase, 0.5f);
    EXPECT_EQ(leg->alongSegment, 0.75f);
    // The set reflects what is stored at the moment of the call: the same object counts 1 before
    // the deletion and 0 after it.
    PtAllSet<FRunTime> all(&db);
    EXPECT_EQ(all.Count(), 1);
    EXPECT_EQ(DeleteAllLegs(&legs), PtEndOfSet);
    EXPECT_EQ(all.Count(), 0);
}

TEST_F(ListUtilTest, CrossingsCarryTheAngleAndTheReceiverSide) {
    FBarrier* barrier = Barrier({{0, 50}, {100, 50}});
    FSegment* wall = new FSegment(barrier, PointOf(barrier, 0), PointOf(barrier, 1));
    // This list holds the wall for the whole test, so the local pointer can be released while the
    // crossings still use it.
    FSegmentIndirectLSet keep(&db);
    ASSERT_EQ(AddSegment(&db, &keep, wall), PtOK);
    wall->Release();
    FIntersectIndirectLSet list(&db);
    // Without a crossing segment there is no direction to compare, so the angle and the side flags
    // stay zero.
    ASSERT_EQ(AddIntersect(&db, &list, wall, 0.5f, 0.25f, nullptr), PtOK);
    LocalSegment up({25, 0}, {25, 100});   // receiver end left of the wall's direction
    LocalSegment down({25, 100}, {75, 0}); // receiver end right of it
    ASSERT_EQ(AddIntersect(&db, &list, wall, 0.5f, 0.25f, up.segment), PtOK);
    ASSERT_EQ(AddIntersect(&db, &list, wall, 0.5f, 0.5f, down.segment), PtOK);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.At(0)->flags, 0);
    EXPECT_EQ(list.At(0)->angle, 0.0f);
    EXPECT_EQ(list.At(1)->flags, kIntersectReceiverLeft);
    // The wall runs along +x and this segment along +y, which gives a right angle, pi/2.
    EXPECT_FLOAT_EQ(list.At(1)->angle, 1.5707963268f);
    EXPECT_EQ(list.At(2)->flags, kIntersectReceiverRight);
    // The direction is (50, -100), so the acute angle to the wall is atan(100 / 50) = atan(2),
    // about 1.107.
    EXPECT_NEAR(list.At(2)->angle, std::atan(2.0), 1e-6);
    EXPECT_EQ(list.At(2)->fromBase, 0.5f);
    EXPECT_EQ(list.At(2)->alongSegment, 0.5f);
}

TEST_F(ListUtilTest, ReceiverEndAndTheLastHolderOfASegment) {
    FReceiver* receiver = Receiver({10, 20, 3});
    FBarrier* barrier = Barrier({{0, 50}, {100, 50}});
    FSegmentIndirectLSet keep(&db);
    FSegment* wall = new FSegment(barrier, PointOf(barrier, 0), PointOf(barrier, 1));
    ASSERT_EQ(AddSegment(&db, &keep, wall), PtOK);
    wall->Release();
    {
        // The inner scope makes the package end before the counts below are taken.
        FIntersectIndirectLSet list(&db);
        ASSERT_EQ(AddReceiverEnd(&db, &list, receiver), PtOK);
        ASSERT_EQ(list.Count(), 1);
        FIntersect* end = list.At(0);
        EXPECT_EQ(end->fromBase, 1.0f);
        EXPECT_EQ(end->alongSegment, 0.0f);
        EXPECT_EQ(end->flags, 0);
        FSegment* endSegment = end->segment;
        EXPECT_EQ(endSegment->owner.Get(), receiver);
        // The receiver end is a segment of zero length: both ends refer to the same point, and its
        // owner is the receiver.
        EXPECT_EQ(endSegment->firstPoint.Get(), endSegment->secondPoint.Get());
        EXPECT_EQ(endSegment->firstPoint->x.value, 10.0f);
        EXPECT_TRUE(endSegment->IsStored());
        ASSERT_EQ(AddIntersect(&db, &list, wall, 0.5f, 0.5f, nullptr), PtOK);
        PtAllSet<FSegment> segments(&db);
        EXPECT_EQ(segments.Count(), 2);
        // Deleting the crossings: the receiver's segment goes with its last crossing, the wall stays.
        FIntersectPackage package;
        for (int i = 0; i < list.Count(); ++i)
            ASSERT_EQ(package.crossings.Append(list.At(i)), PtOK);
        // Clearing drops the list's entries, which leaves the package as the remaining holder of
        // the crossings when the scope closes.
        list.Clear();
    }
    PtAllSet<FSegment> segments(&db);
    EXPECT_EQ(segments.Count(), 1);
    EXPECT_TRUE(segments.Contains(wall));
    PtAllSet<FIntersect> crossings(&db);
    EXPECT_EQ(crossings.Count(), 0);
    EXPECT_EQ(AddReceiverEnd(&db, nullptr, receiver), PtOK);
}

TEST_F(ListUtilTest, EmptyPackageReleasesItsReferences) {
    FGroundZone* zone = GroundZone({{0, 0}, {10, 0}, {10, 10}});
    const int before = zone->HoldCount();
    {
        FIntersectPackage package;
        package.groundZone.Set(zone);
        EXPECT_EQ(zone->HoldCount(), before + 1);
    }
    EXPECT_EQ(zone->HoldCount(), before);
}

TEST_F(ListUtilTest, CrossingListsSortByFromBase) {
    FIntersectIndirectLSet list(&db);
    // The value 0.5 is appended twice, first and last, so that the sort has a tie to resolve.
    for (float f : {0.5f, -0.25f, 1.0f, 0.0f, 0.5f})
        ASSERT_EQ(AddIntersect(&db, &list, nullptr, f, f, nullptr), PtOK);
    FIntersect* firstHalf = list.At(0);
    SortByFromBase(list);
    const float expected[] = {-0.25f, 0.0f, 0.5f, 0.5f, 1.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.At(i)->fromBase, expected[i]);
    // The entry appended first has to land at index 2 and the one appended last at index 3. An
    // unstable sort could swap them.
    EXPECT_EQ(list.At(2), firstHalf); // equal keys keep their order
    FIntersect* got = nullptr;
    // Positions count from zero: 1 from the start is the second entry, 0.0. PutBack hands back
    // what Get obtained.
    ASSERT_EQ(list.Get(got, 1, PtFromStart), PtOK);
    EXPECT_EQ(got->fromBase, 0.0f);
    list.PutBack(got);
}
