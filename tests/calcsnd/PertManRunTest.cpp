/*
 * Checks how barrier heights are varied step by step and how the results for those variations are
 * found or created. PertMan.Setup takes one or two perturbable points and the crossings of a path,
 * and works out the slots and the index of the unchanged heights. FindOrCreateRunResult then looks
 * for a matching record in the cache and in the receiver's results, and makes a new one if there
 * is none. The remaining tests follow heights through FPackageHeights into the crossing records,
 * and from a stored barrier design into the crossing values.
 */
#include "CALCSND/PertManRun.h"

#include "TempRunDatabase.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/RunDataClasses.h"
#include "platform/base/ScriptedServices.h"
#include "platform/objdb/PtBase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two stored barriers A and B, one perturbable point each.
class StoredBarriers : public ::testing::Test, protected TempRunDatabase {
protected:
    // The classes must be registered before the database is opened and objects are stored. Point A
    // can go one step up and point B one step down, so both have three choices but different base
    // choices.
    void SetUp() override {
        ASSERT_EQ(RegisterRunDataClasses(), PtOK);
        ASSERT_EQ(RegisterCalcGeometryClasses(), PtOK);
        ASSERT_NO_FATAL_FAILURE(OpenRunDatabase());
        barrierA = Keep(new FBarrier);
        barrierB = Keep(new FBarrier);
        pointA = Keep(new FBarrierPoint);
        pointA->perturbationIncrement.value = 1.0f;
        pointA->perturbationsUp = 1;
        pointB = Keep(new FBarrierPoint);
        pointB->perturbationIncrement.value = 1.0f;
        pointB->perturbationsDown = 1;
        results = Keep(new FReceiverResults);

        // Each crossing ties a point to the barrier that owns it, which is how a slot for point A
        // ends up with barrier A.
        FIntersectValues a, b;
        a.ownerType = b.ownerType = kCrossBarrier;
        a.owner = barrierA;
        a.firstPoint = pointA;
        b.owner = barrierB;
        b.firstPoint = pointB;
        package = {a, b};
    }
    // Objects are released newest first and before the database closes. The last check fails any
    // test that raised a message box it did not expect.
    void TearDown() override {
        for (auto it = kept.rbegin(); it != kept.rend(); ++it)
            (*it)->Release();
        CloseRunDatabase();
        EXPECT_EQ(0u, boxes.Count()) << (boxes.Count() ? boxes.Last().text : "");
    }
    // An object has to belong to the database before it can be stored. Keep also records it for
    // TearDown, so a test must not release it itself.
    template <class T> T* Keep(T* object) {
        EXPECT_EQ(object->AssignToDatabase(&db), PtOK);
        EXPECT_EQ(object->Store(), PtOK);
        kept.push_back(object);
        return object;
    }

    ScriptedMessageBox boxes;
    std::vector<PtObject*> kept;
    FBarrier* barrierA = nullptr;
    FBarrier* barrierB = nullptr;
    FBarrierPoint* pointA = nullptr;
    FBarrierPoint* pointB = nullptr;
    FReceiverResults* results = nullptr;
    std::vector<FIntersectValues> package;
};

} // namespace

TEST_F(StoredBarriers, PerturbationSettingsOfABarrierPoint) {
    const FPertPointValues a = PertPointOf(pointA);
    EXPECT_EQ(pointA, a.point);
    EXPECT_EQ(1.0f, a.steps.increment);
    // Choices are zero height, the steps down, the base height and the steps up: 1 + 0 + 1 + 1 =
    // 3.
    EXPECT_EQ(3, a.steps.Choices());
    EXPECT_EQ(nullptr, PertPointOf(nullptr).point);
}

TEST_F(StoredBarriers, AStoredPairRecordIsFoundTheOtherWayRound) {
    // Stored earlier for (B, A).
    auto* stored = new FPerturbMatrixResult(barrierB, pointB, barrierA, pointA);
    // One level for each combination of the two points' choices, 3 x 3 = 9.
    stored->levels = std::vector<float>(9, 1.0f);
    ASSERT_EQ(stored->AssignToDatabase(&db), PtOK);
    ASSERT_EQ(stored->Store(), PtOK);
    ASSERT_EQ(results->perturbResults.Append(stored), PtOK);
    ASSERT_EQ(results->Store(), PtOK);
    stored->Release();

    const FPertPointValues a = PertPointOf(pointA), b = PertPointOf(pointB);
    FRunResultCache cache;
    for (int pass = 0; pass < 2; ++pass) { // from the results' list, then from the cache
        PertMan pertMan;
        pertMan.Setup({&a, &b}, package);
        // The index is the first point's base choice times the second's number of choices, plus
        // the second's base choice. A has base choice 1, and B has 2 because its step down comes
        // before the base.
        EXPECT_EQ(1 * 3 + 2, pertMan.baseIndex);
        bool created = true;
        FPerturbVectorResult* found = FindOrCreateRunResult(pertMan, cache, results, &created);
        ASSERT_NE(nullptr, found) << pass;
        EXPECT_FALSE(created);
        EXPECT_TRUE(found->barrierPoint.RefersTo(pointB));
        EXPECT_EQ(9u, found->levels.size());
        // The levels are laid out in the record's order, so finding it as (B, A) swaps the slots
        // too. The base index changes from 5 to 7 with them; keeping the old one would read the
        // wrong level.
        EXPECT_EQ(pointB, pertMan.slots[0].barrierPoint);
        EXPECT_EQ(barrierB, pertMan.slots[0].barrier);
        EXPECT_EQ(2 * 3 + 1, pertMan.baseIndex);
    }
}

TEST_F(StoredBarriers, NewRecordsForOnePointAndForAPair) {
    const FPertPointValues a = PertPointOf(pointA), b = PertPointOf(pointB);
    FRunResultCache cache;
    PertMan pertMan;
    pertMan.Setup({&a, nullptr}, package);
    bool created = false;
    FPerturbVectorResult* vector = FindOrCreateRunResult(pertMan, cache, results, &created);
    ASSERT_NE(nullptr, vector);
    EXPECT_TRUE(created);
    EXPECT_EQ(nullptr, vector->GetSecondBarrierPoint());
    EXPECT_TRUE(vector->barrier.RefersTo(barrierA));
    EXPECT_FALSE(vector->IsStored());
    // The record is neither stored nor in the results' list, so this second lookup can only get it
    // from the cache.
    EXPECT_EQ(vector, FindOrCreateRunResult(pertMan, cache, results, &created));
    EXPECT_FALSE(created);

    pertMan.Setup({&a, &b}, package);
    FPerturbVectorResult* matrix = FindOrCreateRunResult(pertMan, cache, results, &created);
    ASSERT_NE(nullptr, matrix);
    EXPECT_TRUE(created);
    ASSERT_NE(nullptr, matrix->GetSecondBarrierPoint());
    EXPECT_TRUE(matrix->GetSecondBarrierPoint()->RefersTo(pointB));
    EXPECT_TRUE(matrix->GetSecondBarrier()->RefersTo(barrierB));
    EXPECT_EQ(0, results->perturbResults.Count()); // the driver appends it

    // With no point to perturb there is nothing to record, and the lookup returns null.
    pertMan.Setup({nullptr, nullptr}, package);
    EXPECT_EQ(nullptr, FindOrCreateRunResult(pertMan, cache, results, &created));
}

TEST(PackageHeights, CombinationsReachTheCrossingRecords) {
    auto* barrier = new FBarrier;
    auto* b1 = new FBarrierPoint;
    b1->z.value = 100.0f;
    b1->height.value = 10.0f;
    b1->perturbationIncrement.value = 2.0f;
    b1->perturbationsUp = 2;
    b1->perturbationsDown = 1;
    auto* b2 = new FBarrierPoint;
    b2->z.value = 104.0f;
    b2->height.value = 14.0f;
    auto* receiver = new FReceiver;
    receiver->heightAboveGround.value = 5.0f;
    auto* r1 = new FPoint;
    r1->z.value = 50.0f;
    auto* barrierSegment = new FSegment(barrier, b1, b2);
    auto* receiverSegment = new FSegment(receiver, r1, r1);
    auto* package = new FIntersectPackage;
    const float half = 0.5f, one = 1.0f, zero = 0.0f;
    // Halfway along the segment the ground is (100 + 104) / 2 = 102 and the barrier height (10 +
    // 14) / 2 = 12, which gives a top of 114.
    auto* crossing = new FIntersect(barrierSegment, &half, &half);
    auto* atReceiver = new FIntersect(receiverSegment, &one, &zero);
    ASSERT_EQ(PtOK, package->crossings.Append(crossing));
    ASSERT_EQ(PtOK, package->crossings.Append(atReceiver));

    FPackageHeights heights;
    heights.Load(package);
    ASSERT_EQ(2u, heights.Values().size());
    EXPECT_EQ(kCrossBarrier, heights.Values()[0].ownerType);
    // The steps come from the segment's first point, b1: two up and one down.
    EXPECT_EQ(3, heights.Values()[0].steps.up + heights.Values()[0].steps.down);
    ComputeIntersectionHeights(heights.Values());
    // The computation changes only the loaded values; the crossing records see the heights after
    // WriteBack.
    heights.WriteBack();
    EXPECT_EQ(102.0f, crossing->Zground);
    EXPECT_EQ(114.0f, crossing->Ztop);
    EXPECT_EQ(50.0f, atReceiver->Zground);
    EXPECT_EQ(55.0f, atReceiver->Ztop);

    const FPertPointValues point = PertPointOf(b1);
    PertMan pertMan;
    pertMan.Setup({&point, nullptr}, heights.Values());
    EXPECT_EQ(barrier, pertMan.slots[0].barrier);
    // Ground 102 plus heights of 0, 10, 12, 14 and 16: no barrier, one step down, the base height,
    // then one and two steps up.
    const float tops[5] = {102.0f, 112.0f, 114.0f, 116.0f, 118.0f};
    for (int c = 0; pertMan.running; ++c, pertMan.NextCombination()) {
        pertMan.ApplyCombination(heights.Values());
        heights.WriteBack();
        EXPECT_EQ(tops[c], crossing->Ztop) << c;
        EXPECT_EQ(55.0f, atReceiver->Ztop);
    }

    // Each object created above gets one Release, with crossings first, then the package and
    // segments, and the points and their owners last.
    crossing->Release();
    atReceiver->Release();
    package->Release();
    barrierSegment->Release();
    receiverSegment->Release();
    r1->Release();
    receiver->Release();
    b2->Release();
    b1->Release();
    barrier->Release();
}

TEST_F(StoredBarriers, DesignHeightsFromAStoredDesign) {
    auto* barrier = Keep(new FBarrier);
    std::vector<FBarrierPoint*> points;
    for (int i = 0; i < 3; ++i) {
        auto* p = new FBarrierPoint;
        p->pointNumber = int16(i + 1);
        p->x.value = float(i);
        p->height.value = 10.0f;
        p->perturbationIncrement.value = 2.0f;
        p->perturbationsUp = 2;
        p->perturbationsDown = 1;
        ASSERT_EQ(p->AssignToDatabase(&db), PtOK);
        ASSERT_EQ(p->Store(), PtOK);
        ASSERT_EQ(barrier->points.Append(p), PtOK);
        points.push_back(p);
    }
    ASSERT_EQ(barrier->Store(), PtOK);
    auto* design = new FBarrierDesign;
    // The wrapper is built after the barrier has its three points, since nothing else here fills
    // its perturbations.
    auto* wrapper = new FBarrierWrapper(barrier);
    ASSERT_EQ(PtOK, design->wrappers.Append(wrapper));
    Keep(design);
    FPerturb* r = nullptr;
    ASSERT_EQ(wrapper->perturbations.Get(r, 1, PtFromStart), PtOK); // the segment from the second point
    // With one step down, choice 2 is the base height, so choice 4 gives 10 + 2 x 2 = 14 and a top
    // of 114 over ground 100.
    r->choice = 4;                                                  // raised by 2 steps
    wrapper->perturbations.PutBack(r);
    wrapper->Release();

    std::vector<FIntersectValues> crossings(2);
    for (int k = 0; k < 2; ++k) {
        crossings[k].ownerType = kCrossBarrier;
        crossings[k].owner = barrier;
        crossings[k].firstPoint = points[std::size_t(k)];
        // Equal heights at both ends make the result independent of where the crossing lies on the
        // segment.
        crossings[k].h1 = crossings[k].h2 = 10.0f;
        crossings[k].steps = PertPointOf(points[std::size_t(k)]).steps;
        crossings[k].Zground = 100.0f;
    }
    const FDesignPerturbationNumber numbers = DesignNumbersOf(design);
    EXPECT_EQ(0, ApplyDesignHeights(crossings, &numbers));
    EXPECT_EQ(110.0f, crossings[0].Ztop); // the first segment keeps the base choice
    EXPECT_EQ(114.0f, crossings[1].Ztop);
    // Without a design the barrier gets no height at all, so its top falls to the ground at 100
    // instead of staying at the base height.
    const FDesignPerturbationNumber none = DesignNumbersOf(nullptr);
    EXPECT_EQ(0, ApplyDesignHeights(crossings, &none));
    EXPECT_EQ(100.0f, crossings[1].Ztop);
    // These points did not go through Keep, so TearDown would not release them.
    for (FBarrierPoint* p : points)
        p->Release();
}
