/*
 * Steps barrier tops through their perturbed heights and checks the heights, the order of
 * combinations and the result records. ComputeIntersectionHeights first gives a package of
 * crossings its ground and top; Setup then takes up to two barrier points with that package, and a
 * loop on running alternates ApplyCombination, which rewrites Ztop, with NextCombination. A point
 * with u steps up and d down has u + d + 2 choices, where 0 removes the barrier and d + 1 is the
 * designed height. Records are looked up by their points, in a list and in a small cache.
 */
#include "CALCSND/PertMan.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Handles of the objects of a small run.
int objects[6];
// Only the addresses matter: they are distinct, so each can stand for one object and be compared
// with the handle a call returns.
const FObjectHandle barrierA = &objects[0], barrierB = &objects[1];
const FObjectHandle pointA = &objects[2], pointB = &objects[3], pointC = &objects[4], other = &objects[5];

// With the default t the ground is 100 + 0.5 x 4 = 102 and the wall 10 + 0.5 x 4 = 12 high, so the
// designed top is 114, the figure most tests start from. Zground and Ztop are not filled in here;
// ComputeIntersectionHeights has to run before they are compared.
FIntersectValues BarrierCrossing(FObjectHandle barrier, FObjectHandle point, FPerturbationSteps steps,
                                 float t = 0.5f) {
    FIntersectValues x;
    x.ownerType = kCrossBarrier;
    x.owner = barrier;
    x.firstPoint = point;
    x.z1 = 100.0f;
    x.z2 = 104.0f;
    x.h1 = 10.0f;
    x.h2 = 14.0f;
    x.steps = steps;
    x.alongSegment = t;
    return x;
}

} // namespace

TEST(PertMan, OneBarrierPointWithFiveCombinations) {
    const FPerturbationSteps steps{2.0f, 2, 1}; // u = 2, d = 1
    std::vector<FIntersectValues> package = {BarrierCrossing(barrierA, pointA, steps)};
    ComputeIntersectionHeights(package);
    // Exact comparison of floats works here because the heights, fractions and steps used are all
    // sums of powers of two.
    EXPECT_EQ(102.0f, package[0].Zground);
    EXPECT_EQ(114.0f, package[0].Ztop);

    const FPertPointValues a{pointA, steps};
    PertMan pertMan;
    pertMan.Setup({&a, nullptr}, package);
    EXPECT_EQ(1, pertMan.barrierCount);
    EXPECT_EQ(barrierA, pertMan.slots[0].barrier);
    EXPECT_EQ(5, pertMan.combinationCount);
    // The base is choice d + 1 = 2, since removal and the one lowered height come before it.
    EXPECT_EQ(2, pertMan.baseIndex);

    // Removed, lowered by i, base, raised by i, raised by 2i.
    const float tops[5] = {102.0f, 112.0f, 114.0f, 116.0f, 118.0f};
    int combinations = 0;
    while (pertMan.running) {
        // Ends the test if running is not cleared after the fifth combination, which would also
        // read past tops.
        ASSERT_LT(combinations, 5);
        EXPECT_EQ(combinations, pertMan.combinationIndex);
        // Each top is worked out from the designed height, not from the Ztop left by the
        // combination before: after removal leaves 102, choice 1 gives 114 - 2 = 112.
        pertMan.ApplyCombination(package);
        EXPECT_EQ(tops[combinations], package[0].Ztop) << combinations;
        pertMan.NextCombination();
        ++combinations;
    }
    EXPECT_EQ(5, combinations);
    // The step past the last combination wraps the choice back to 0 as it clears running.
    EXPECT_EQ(0, pertMan.slots[0].choice);
}

TEST(PertMan, TwoBarrierPointsWithNineCombinations) {
    const FPerturbationSteps stepsA{1.0f, 1, 0}, stepsB{1.0f, 0, 1};
    std::vector<FIntersectValues> package = {BarrierCrossing(barrierA, pointA, stepsA),
                                             BarrierCrossing(barrierB, pointB, stepsB)};
    ComputeIntersectionHeights(package);
    const FPertPointValues a{pointA, stepsA}, b{pointB, stepsB};
    PertMan pertMan;
    pertMan.Setup({&a, &b}, package);
    EXPECT_EQ(9, pertMan.combinationCount);
    // A has d = 0 and so its base at choice 1, B has d = 1 and its base at 2; each has 3 choices,
    // and A's counts in threes.
    EXPECT_EQ(1 * 3 + 2, pertMan.baseIndex);

    std::vector<std::pair<int16, int16>> order;
    while (pertMan.running) {
        EXPECT_EQ(int16(order.size()), pertMan.combinationIndex);
        order.emplace_back(pertMan.slots[0].choice, pertMan.slots[1].choice);
        if (pertMan.combinationIndex == pertMan.baseIndex) {
            pertMan.ApplyCombination(package);
            EXPECT_EQ(114.0f, package[0].Ztop); // both at their designed heights
            EXPECT_EQ(114.0f, package[1].Ztop);
        }
        pertMan.NextCombination();
    }
    ASSERT_EQ(9u, order.size());
    for (int index = 0; index < 9; ++index) { // the last slot varies fastest
        EXPECT_EQ(index / 3, order[index].first);
        EXPECT_EQ(index % 3, order[index].second);
    }
}

// A count of 0 still means one pass: running is set after Setup, so a caller's loop handles the
// unperturbed case without a branch of its own. No record exists to store into, and callers must
// expect the null.
TEST(PertMan, NoBarrierPointGivesOneCombinationAndNoRecord) {
    std::vector<FIntersectValues> package;
    PertMan pertMan;
    pertMan.Setup({nullptr, nullptr}, package);
    EXPECT_EQ(0, pertMan.combinationCount);
    EXPECT_EQ(0, pertMan.baseIndex);
    FReceiverResultsValues results;
    EXPECT_EQ(nullptr, pertMan.FindOrCreateResult(results));
    int combinations = 0;
    for (; pertMan.running; pertMan.NextCombination())
        ++combinations;
    EXPECT_EQ(1, combinations);
}

// A pair's record serves both orders of its points. When it is found reversed, the slots follow
// the record, so that a combination index means the same heights as when the record was made; the
// base index therefore moves from 1 x 3 + 2 = 5 to 7.
TEST(PertMan, AMatrixRecordFoundInTheOtherOrderSwapsTheSlots) {
    const FPerturbationSteps stepsA{1.0f, 1, 0}, stepsB{1.0f, 0, 1};
    std::vector<FIntersectValues> package = {BarrierCrossing(barrierA, pointA, stepsA),
                                             BarrierCrossing(barrierB, pointB, stepsB)};
    ComputeIntersectionHeights(package);
    const FPertPointValues a{pointA, stepsA}, b{pointB, stepsB};

    // The record was made for the pair (B, A) at an earlier receiver walk.
    FReceiverResultsValues results;
    {
        PertMan first;
        first.Setup({&b, &a}, package);
        FPerturbResultValues* record = first.FindOrCreateResult(results);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(pointB, record->barrierPoint);
        EXPECT_EQ(pointA, record->GetSecondBarrierPoint());
        EXPECT_EQ(barrierA, record->GetSecondBarrier());
        record->stored = 1;
    }
    ASSERT_EQ(1u, results.perturbResults.size());

    // Found from the list, and later from the cache, as (A, B).
    for (int pass = 0; pass < 2; ++pass) {
        PertMan pertMan;
        pertMan.Setup({&a, &b}, package);
        if (pass == 1) {
            // This PertMan is new and its cache empty, so the first lookup goes through the list
            // and fills the cache. The Setup after it puts the slots back to (A, B) but keeps the
            // cache, so the swap has to happen again on a cache hit.
            ASSERT_EQ(results.perturbResults[0].get(), pertMan.FindOrCreateResult(results));
            pertMan.Setup({&a, &b}, package); // the cache now answers
        }
        FPerturbResultValues* found = pertMan.FindOrCreateResult(results);
        EXPECT_EQ(results.perturbResults[0].get(), found);
        EXPECT_EQ(1u, results.perturbResults.size());
        EXPECT_EQ(pointB, pertMan.slots[0].barrierPoint);
        EXPECT_EQ(barrierB, pertMan.slots[0].barrier);
        EXPECT_EQ(pointA, pertMan.slots[1].barrierPoint);
        // index = c(B) x choices(A) + c(A); the base has B at d + 1 = 2 and A at 1.
        EXPECT_EQ(2 * 3 + 1, pertMan.baseIndex);
        while (pertMan.running && pertMan.combinationIndex != pertMan.baseIndex)
            pertMan.NextCombination();
        EXPECT_EQ(2, pertMan.slots[0].choice);
        EXPECT_EQ(1, pertMan.slots[1].choice);
        // The package still lists A's crossing first while slot 0 now holds B. Giving B's choice 2
        // to A's crossing would raise it one step to 115, so choices must reach crossings by their
        // point.
        pertMan.ApplyCombination(package);
        EXPECT_EQ(114.0f, package[0].Ztop);
        EXPECT_EQ(114.0f, package[1].Ztop);
    }
}

TEST(PertMan, TheEleventhRecordReplacesTheOldestCacheEntry) {
    std::vector<FPerturbResultValues> records(11);
    std::vector<int> points(11);
    for (int k = 0; k < 11; ++k)
        records[k].barrierPoint = &points[k];
    PertMan::ResultCache cache;
    for (int k = 0; k < 10; ++k)
        cache.Add(&records[k]);
    // The cache is full at this point, so a null that took a place would push out the first
    // record, which the next line still finds.
    cache.Add(nullptr); // nothing
    EXPECT_EQ(&records[0], cache.Find(&points[0], nullptr));
    cache.Add(&records[10]);
    // The lookup just before did not renew the entry: age counts from when a record was added, not
    // from its last use.
    EXPECT_EQ(nullptr, cache.Find(&points[0], nullptr));
    EXPECT_EQ(&records[1], cache.Find(&points[1], nullptr));
    EXPECT_EQ(&records[10], cache.Find(&points[10], nullptr));
    // A vector record is not a pair's record.
    EXPECT_EQ(nullptr, cache.Find(&points[1], &points[2]));
}

// The crossing heights are not computed here, as finding or making a record needs only the
// handles. The barrier comes from the crossing whose first point matches, and a repeated call must
// not append a second record.
TEST(PertMan, VectorRecordIsCreatedOnceAndFoundAgain) {
    const FPerturbationSteps steps{2.0f, 2, 1};
    std::vector<FIntersectValues> package = {BarrierCrossing(barrierA, pointA, steps)};
    const FPertPointValues a{pointA, steps};
    FReceiverResultsValues results;
    PertMan pertMan;
    pertMan.Setup({&a, nullptr}, package);
    FPerturbResultValues* created = pertMan.FindOrCreateResult(results);
    ASSERT_NE(nullptr, created);
    EXPECT_EQ(0, created->stored);
    EXPECT_EQ(barrierA, created->barrier);
    EXPECT_EQ(nullptr, created->GetSecondBarrierPoint());
    EXPECT_EQ(created, pertMan.FindOrCreateResult(results));
    EXPECT_EQ(1u, results.perturbResults.size());
}

TEST(PertManHeights, CrossingHeightsByObjectType) {
    std::vector<FIntersectValues> package(4);
    package[0].ownerType = kCrossReceiver;
    package[0].z1 = 50.0f;
    package[0].z2 = 70.0f;
    package[0].objectHeight = 5.0f;
    package[1].ownerType = kCrossBuildingRow;
    package[1].z1 = 10.0f;
    package[1].z2 = 20.0f;
    package[1].alongSegment = 0.5f;
    package[1].objectHeight = 30.0f;
    package[2].ownerType = 5; // terrain line
    package[2].z1 = 10.0f;
    package[2].z2 = 30.0f;
    package[2].alongSegment = 0.25f;
    package[3] = BarrierCrossing(barrierA, pointA, {}, 0.25f);
    ComputeIntersectionHeights(package);
    // The 70 in z2 plays no part for a receiver, while the other types interpolate between z1 and
    // z2.
    EXPECT_EQ(50.0f, package[0].Zground); // a receiver's ground is its point's
    EXPECT_EQ(55.0f, package[0].Ztop);
    EXPECT_EQ(15.0f, package[1].Zground);
    EXPECT_EQ(45.0f, package[1].Ztop);
    // A terrain line has no height of its own, so its top is its ground: 10 + 0.25 x 20 = 15.
    EXPECT_EQ(15.0f, package[2].Ztop);
    EXPECT_EQ(101.0f, package[3].Zground);
    // Ground and wall height are interpolated separately and then added: 101 + (10 + 0.25 x 4) =
    // 112.
    EXPECT_EQ(112.0f, package[3].Ztop);
}

TEST(PertManHeights, DesignHeights) {
    const FPerturbationSteps steps{1.5f, 2, 1};
    std::vector<FIntersectValues> package = {BarrierCrossing(barrierA, pointA, steps),
                                             BarrierCrossing(barrierA, pointC, steps),
                                             BarrierCrossing(barrierB, pointB, steps)};
    package[2].flags = kCrossNotPerturbable;
    ComputeIntersectionHeights(package);

    // Without a design every perturbable barrier segment is removed.
    EXPECT_EQ(0, ApplyDesignHeights(package, nullptr));
    EXPECT_EQ(102.0f, package[0].Ztop);
    EXPECT_EQ(102.0f, package[1].Ztop);
    EXPECT_EQ(114.0f, package[2].Ztop); // not perturbable: untouched

    // Numbers above d + u + 1 are limited to u steps up.
    const FDesignPerturbationNumber design = [&](FObjectHandle, FObjectHandle point, int16& n) -> int16 {
        // Number 1 is one step below the base d + 1 = 2, giving 114 - 1.5 = 112.5. Number 9 is cut
        // to 4, giving 114 + 2 x 1.5 = 117. Both start from the designed top although the call
        // before left 102.
        n = point == pointA ? 1 : 9;
        return 0;
    };
    EXPECT_EQ(0, ApplyDesignHeights(package, &design));
    EXPECT_EQ(112.5f, package[0].Ztop);
    EXPECT_EQ(117.0f, package[1].Ztop);

    // A failing design stops at the crossing it failed on.
    const FDesignPerturbationNumber failing = [&](FObjectHandle, FObjectHandle point, int16& n) -> int16 {
        // The number is filled in even when the call fails, so the return code alone decides
        // whether it is used.
        n = 2;
        return point == pointC ? int16(-2017) : int16(0);
    };
    EXPECT_EQ(-2017, ApplyDesignHeights(package, &failing));
    // Crossings before the failure keep their new heights, here the base 114 for number 2; the
    // failed one still has the 117 of the previous call. The code is handed back unchanged, and
    // nothing is rolled back.
    EXPECT_EQ(114.0f, package[0].Ztop);
    EXPECT_EQ(117.0f, package[1].Ztop);
    EXPECT_EQ(nullptr, PertMan::FindBarrierOfPoint(other, package));
    // The lookup goes by the crossing's first point and also finds a barrier flagged as not
    // perturbable; a point outside the package gives null.
    EXPECT_EQ(barrierB, PertMan::FindBarrierOfPoint(pointB, package));
}
