/*
 * Covers segments, which refer to two points and an owner, and the services that read roadway,
 * barrier, receiver and image data through them. The first tests fix the holding rules: a segment
 * holds its points and owner, and once it is stored its references can no longer be changed. Later
 * tests check traffic handling, exclusion of shielded barriers, receiver adjustments and the way
 * from an image segment back to its real road and barrier. The final tests cover the energy sums
 * with their limit and invalid mark, and the initial state of the results records.
 */
#include "GeomFixture.h"

#include "CALCSND/geometry/FReceiverResults.h"
#include "NOBJECT/FImageRoadway.h"
#include "platform/base/Assert.h"

#include <stdexcept>

using SegmentTest = GeomFixture;

TEST_F(SegmentTest, HoldsItsPointsAndOwnerWhileItHoldsThem) {
    FRoadway* road = Roadway({{0, 0}, {100, 0}, {200, 0}});
    FPoint* p0 = PointOf(road, 0);
    FPoint* p1 = PointOf(road, 1);
    // The roadway already holds its points, so the counts are compared with this starting value
    // and not with fixed numbers.
    const int before = p0->HoldCount();
    auto* s = new FSegment(road, p0, p1);
    EXPECT_EQ(p0->HoldCount(), before + 1);
    // A copy takes holds of its own. Sharing them with the original would release the points twice
    // when both go.
    auto* copy = new FSegment(*s);
    EXPECT_EQ(p0->HoldCount(), before + 2);
    EXPECT_EQ(copy->owner.Get(), road);
    copy->Release();
    s->Release();
    EXPECT_EQ(p0->HoldCount(), before);
    EXPECT_EQ(p1->HoldCount(), before);
}

TEST_F(SegmentTest, StoredSegmentKeepsItsPoints) {
    FRoadway* road = Roadway({{0, 0}, {100, 0}, {200, 0}});
    FPoint* p0 = PointOf(road, 0);
    FPoint* p1 = PointOf(road, 1);
    FPoint* p2 = PointOf(road, 2);
    FSegment work;
    // Here 0 means the change was made. A stored segment answers 1 and keeps its old points, so
    // callers must look at the result.
    EXPECT_EQ(work.Set(road, p0, p1), 0);
    EXPECT_EQ(work.SetPoints(p1, p2), 0);
    EXPECT_EQ(work.firstPoint.Get(), p1);
    FSegment* stored = SourceSegment(road, 0);
    EXPECT_TRUE(stored->IsStored());
    // Identities of memory-resident objects start at 2 to the power 48, which keeps them apart
    // from the lower ones.
    EXPECT_GE(stored->ObjectId(), PtObjectId(1) << 48); // memory-resident identity
    EXPECT_EQ(stored->Set(road, p1, p2), 1);
    EXPECT_EQ(stored->SetPoints(p1, p2), 1);
    EXPECT_EQ(stored->firstPoint.Get(), p0);
    EXPECT_EQ(stored->secondPoint.Get(), p1);
}

TEST_F(SegmentTest, StoringCostsNoStatement) {
    FRoadway* road = Roadway({{0, 0}, {100, 0}});
    // Segments are created in large numbers during a calculation, so storing and deleting them
    // must stay in memory. One hundred rounds may not add a single database statement.
    const auto statements = db.StatementCount();
    for (int i = 0; i < 100; ++i) {
        auto* s = new FRoadSegment(road, PointOf(road, 0), PointOf(road, 1));
        ASSERT_EQ(s->AssignToDatabase(&db), PtOK);
        ASSERT_EQ(s->Store(), PtOK);
        ASSERT_EQ(s->Delete(), PtOK);
        // Delete removes the object from the database, but the creator's hold remains and has to
        // be released separately.
        s->Release();
    }
    EXPECT_EQ(db.StatementCount(), statements);
}

TEST_F(SegmentTest, DeepCopyKeepsTheReferences) {
    FRoadway* road = Roadway({{0, 0}, {100, 0}});
    FSegment* s = SourceSegment(road, 0);
    // The copy is deep for the segment itself but stops at its references: points and owner are
    // the same objects, not duplicates. The dynamic type is kept too, as the cast below shows.
    PtObject* copy = PtDeepCopy(*s);
    auto* c = dynamic_cast<FRoadSegment*>(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->firstPoint.Get(), s->firstPoint.Get());
    EXPECT_EQ(c->secondPoint.Get(), s->secondPoint.Get());
    EXPECT_EQ(c->owner.Get(), road);
    copy->Release();
}

TEST_F(SegmentTest, RoadSegmentKindsAndTraffic) {
    FRoadway* road = Roadway({{0, 0}, {100, 0}});
    FSegment* s = SourceSegment(road, 0);
    EXPECT_TRUE(s->ClassInfo()->DerivesFrom(&FRoadSegment::classInfo));
    EXPECT_EQ(OwnerTypeCode(s), kTypeRoadway);
    EXPECT_EQ(s->GetTrafficOverride(), nullptr);
    EXPECT_EQ(s->GetTrafficChoice(), nullptr); // the point's choice is not set
    // With no arguments to work from, the energy is 0 and the null pointers are not an error.
    EXPECT_EQ(s->FreeEnergy(nullptr, nullptr, 0), 0.0);

    struct Taker : FSegmentEmissionManager {
        FSegment* got = nullptr;
        void SetUpEmissions(FSegment* segment) override { got = segment; }
    } taker;
    s->SetUpEmissions(&taker);
    EXPECT_EQ(taker.got, s);
    // A null manager is accepted and nothing is called.
    s->SetUpEmissions(nullptr);

    // Throwing from the assertion action leaves the failing call at once and lets the test inspect
    // the text. The action returned here must be put back afterwards, or later assertions would
    // throw as well.
    auto previous = SetAssertionAction([](const char* text) { throw std::runtime_error(text); });
    FSegment plain(PointOf(road, 0), PointOf(road, 1));
    try {
        plain.SetUpEmissions(&taker);
        ADD_FAILURE() << "a plain segment took traffic";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Assertion failed: 0"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("887"), std::string::npos) << e.what();
    }
    SetAssertionAction(previous);
    // If a message box was recorded, it must carry the same text. Clearing the record keeps it
    // from being taken for an unexpected box.
    if (boxes.Count()) { // the report may also be shown
        EXPECT_NE(boxes.Last().text.find("887"), std::string::npos);
        boxes.ClearRecord();
    }
}

TEST_F(SegmentTest, BarrierOnStructureShieldsOnlyItsListedSegments) {
    FRoadway* road = Roadway({{0, 0}, {100, 0}, {200, 0}});
    FBarrier* barrier = Barrier({{50, 20}, {150, 20}});
    FSegment* first = SourceSegment(road, 0);
    FSegment* second = SourceSegment(road, 1);
    auto* bp = dynamic_cast<FBarrierPoint*>(PointOf(barrier, 0));
    ASSERT_NE(bp, nullptr);

    // Not on a structure: the list is not consulted.
    EXPECT_EQ(IsExcludedAttenuatorSegment(barrier, bp, first), 0);

    // From here on the list decides. The portion names the roadway and its point 0, where the
    // first segment starts, so that segment is still shielded (0), while the second starts at
    // point 1 and gives the exclusion code 2.
    bp->onStructure = 1;
    auto* portion = new FRoadPortion(road, PointOf(road, 0));
    ASSERT_EQ(portion->AssignToDatabase(&db), PtOK);
    ASSERT_EQ(portion->Store(), PtOK);
    ASSERT_EQ(bp->shieldedList.Append(portion), PtOK);
    portion->Release();
    EXPECT_EQ(IsExcludedAttenuatorSegment(barrier, bp, first), 0);
    EXPECT_EQ(IsExcludedAttenuatorSegment(barrier, bp, second), 2);

    // Roadways on a structure never block; other attenuators use their own rule.
    auto* rp = dynamic_cast<FRoadPoint*>(PointOf(road, 1));
    rp->onStructure = 1;
    // Roadways have a code of their own, 3, which depends on the flag of the point alone and not
    // on a list.
    EXPECT_EQ(IsExcludedAttenuatorSegment(road, rp, first), 3);
    rp->onStructure = 0;
    EXPECT_EQ(IsExcludedAttenuatorSegment(road, rp, first), 0);
    // No attenuator means nothing to exclude, so the answer is 0.
    EXPECT_EQ(IsExcludedAttenuatorSegment(nullptr, rp, first), 0);
}

TEST_F(SegmentTest, ReceiverAdjustmentUsesTheFirstMatch) {
    FRoadway* road = Roadway({{0, 0}, {100, 0}, {200, 0}});
    FReceiver* receiver = Receiver({50, 50});
    FSegment* first = SourceSegment(road, 0);
    FSegment* second = SourceSegment(road, 1);
    // Both adjustments name the same road point, so the result depends on list order: 250
    // hundredths come first and give 2.5. A sum would give 6.5.
    for (int32 hundredths : {250, 400}) {
        auto* adjustment = new FRoadAdjustment(road, PointOf(road, 0), hundredths);
        ASSERT_EQ(adjustment->AssignToDatabase(&db), PtOK);
        ASSERT_EQ(adjustment->Store(), PtOK);
        ASSERT_EQ(receiver->adjustments.Append(adjustment), PtOK);
        adjustment->Release();
    }
    EXPECT_DOUBLE_EQ(ReceiverAdjustment(receiver, first), 2.5);
    // The second segment starts at point 1, which no adjustment names, so it gets 0.
    EXPECT_DOUBLE_EQ(ReceiverAdjustment(receiver, second), 0.0);
    EXPECT_DOUBLE_EQ(ReceiverAdjustment(nullptr, first), 0.0);
}

TEST_F(SegmentTest, ImageSegmentServices) {
    FRoadway* road = Roadway({{0, 0}, {100, 0}});
    FBarrier* barrier = Barrier({{0, 50}, {100, 50}});
    auto* image = new FImageRoadway();
    ASSERT_EQ(image->AssignToDatabase(&db), PtOK);
    image->roadway.SetTarget(road);
    image->barrier.SetTarget(barrier);
    for (int i = 0; i < 2; ++i) {
        auto* ip = new FImageRoadPoint();
        ip->x.value = float(100 * i);
        // The road at y = 0 mirrored in the barrier at y = 50 lies at y = 100.
        ip->y.value = 100.0f;
        // Each image point refers to the road point and the barrier point with its own index. The
        // services below rely on these references to find the real segments.
        ip->roadPoint.SetTarget(PointOf(road, i));
        ip->barrierPoint.SetTarget(PointOf(barrier, i));
        ASSERT_EQ(ip->AssignToDatabase(&db), PtOK);
        ASSERT_EQ(ip->Store(), PtOK);
        ASSERT_EQ(image->points.Append(ip), PtOK);
        ip->Release();
    }
    ASSERT_EQ(image->Store(), PtOK);
    held.push_back(image);

    FSegment imageSegment(image, PointOf(image, 0), PointOf(image, 1));
    // The result is built from the roadPoint references of the two image points and the image's
    // roadway. The caller owns a hold on it and must release it.
    FSegment* real = MirroredRoadSegment(&imageSegment);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->owner.Get(), road);
    EXPECT_EQ(real->firstPoint.Get(), PointOf(road, 0));
    EXPECT_EQ(real->secondPoint.Get(), PointOf(road, 1));
    real->Release();
    // The same path through the barrierPoint references gives the reflecting barrier segment,
    // again with a hold to release.
    FSegment* reflector = ReflectingBarrierSegment(&imageSegment);
    ASSERT_NE(reflector, nullptr);
    EXPECT_EQ(reflector->owner.Get(), barrier);
    EXPECT_EQ(reflector->secondPoint.Get(), PointOf(barrier, 1));
    reflector->Release();

    FSegment* direct = SourceSegment(road, 0);
    // A segment owned by a real roadway mirrors nothing, so both services return null and callers
    // have to check for it.
    EXPECT_EQ(MirroredRoadSegment(direct), nullptr);
    EXPECT_EQ(ReflectingBarrierSegment(direct), nullptr);

    // The adjustment of an image segment is that of the road point it mirrors.
    FReceiver* receiver = Receiver({50, 50});
    auto* adjustment = new FRoadAdjustment(road, PointOf(road, 0), -150);
    ASSERT_EQ(adjustment->AssignToDatabase(&db), PtOK);
    ASSERT_EQ(adjustment->Store(), PtOK);
    ASSERT_EQ(receiver->adjustments.Append(adjustment), PtOK);
    adjustment->Release();
    // The lookup goes from the image segment's first point to road point 0 and finds -150
    // hundredths there, which is -1.5. Negative adjustments keep their sign.
    EXPECT_DOUBLE_EQ(ReceiverAdjustment(receiver, &imageSegment), -1.5);
}

TEST(EnergyAccumulators, AddEnergyLimitsTheSum) {
    float a = 3.0e38f;
    AddEnergy(a, 1.0e38);
    // The true sum, 4.0e38, is beyond the largest float, about 3.4e38, and would become infinite.
    // The sum stops at 3.37e38 instead.
    EXPECT_EQ(a, 3.37e38f);
    float b = 5.0f;
    AddEnergy(b, 2.0);
    EXPECT_EQ(b, 7.0f);
}

TEST(EnergyAccumulators, AddEnergyOrInvalid) {
    // A value of -1 marks an invalid energy, and the mark wins on either side of the addition.
    // Plain addition would turn -1 and 5 into 4, which looks like a valid energy.
    float a = -1.0f;
    AddEnergyOrInvalid(a, 5.0);
    EXPECT_EQ(a, -1.0f);
    float b = 5.0f;
    AddEnergyOrInvalid(b, -1.0);
    EXPECT_EQ(b, -1.0f);
    float c = 5.0f;
    AddEnergyOrInvalid(c, 2.0);
    EXPECT_EQ(c, 7.0f);
}

TEST_F(SegmentTest, ResultsRecordsStartEmptyAndKeepTheirReferences) {
    FBarrier* barrier = Barrier({{0, 50}, {100, 50}});
    auto* bp = dynamic_cast<FBarrierPoint*>(PointOf(barrier, 0));
    FReceiverResults results;
    EXPECT_EQ(results.invalid, 0);
    EXPECT_EQ(results.vehicleEnergy[8], 0.0f);
    EXPECT_EQ(results.perturbResults.Count(), 0);
    // The point may be null: the reference then simply has no target. A vector result concerns a
    // single barrier, so its accessors for a second one return null.
    FPerturbVectorResult vector(barrier, nullptr);
    EXPECT_TRUE(vector.barrier.RefersTo(barrier));
    EXPECT_FALSE(vector.barrierPoint.HasTarget());
    EXPECT_EQ(vector.GetSecondBarrier(), nullptr);
    EXPECT_EQ(vector.GetSecondBarrierPoint(), nullptr);
    // A matrix result describes a pair, and the same barrier and point may stand on both sides of
    // it.
    FPerturbMatrixResult matrix(barrier, bp, barrier, bp);
    ASSERT_NE(matrix.GetSecondBarrierPoint(), nullptr);
    EXPECT_TRUE(matrix.GetSecondBarrierPoint()->RefersTo(bp));
    EXPECT_TRUE(matrix.GetSecondBarrier()->RefersTo(barrier));
}
