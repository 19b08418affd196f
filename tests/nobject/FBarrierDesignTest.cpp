/*
 * Checks how barrier heights are varied in steps, how a design records one choice for each barrier
 * segment, and how those choices index calculated levels. A wrapper ties a barrier to a set of
 * records, one per pair of neighbouring points, each identified by the segment's first point.
 * SyncPerturbSet must run after the barrier's points change, to bring the set back in line.
 * GetPerturbationNumber then finds a point's current choice, and GetPerturbedResult uses such
 * choices to pick a level from a flat array.
 */
#include "RunFixture.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"

#include <vector>

namespace {
class Design : public RunFixture {
protected:
    // A stored barrier with n points, each with D = down steps.
    FBarrier* MakeBarrier(int n, int16 down = 1) {
        auto* barrier = new FBarrier();
        for (int i = 0; i < n; ++i)
            AddBarrierPoint(barrier, down);
        return barrier;
    }
    // Number and x both come from the count before the point is added: the third point gets number
    // 3 and x = 2.
    void AddBarrierPoint(FBarrier* barrier, int16 down) {
        auto* p = new FBarrierPoint();
        p->pointNumber = int16(barrier->points.Count() + 1);
        p->perturbationsDown = down;
        p->perturbationsUp = 2;
        AddPoint(barrier, p, float(barrier->points.Count()), 0.0f);
    }
    // Reads the choices in set order. Seek moves the cursor and Get reads at offset 0 from it; the
    // first Seek that does not answer PtOK ends the walk, so an empty set gives an empty vector.
    // Each record is put back before the cursor moves on.
    std::vector<int16> Choices(FPerturbOnDemandLSet& set) {
        std::vector<int16> out;
        for (int16 c = set.Seek(0, PtFromStart); c == PtOK; c = set.Seek(1, PtFromCurrent)) {
            FPerturb* r = nullptr;
            EXPECT_EQ(set.Get(r, 0, PtFromCurrent), PtOK);
            out.push_back(r->choice);
            set.PutBack(r);
        }
        return out;
    }
};
} // namespace

TEST(BarrierPoint, PerturbedHeightsAndChanges) {
    FBarrierPoint p;
    p.height.value = 10;
    p.perturbationIncrement.value = 2;
    p.perturbationsUp = 2;
    p.perturbationsDown = 1;
    struct {
        int16 n;
        float height;
        float change;
    } cases[] = {{-1, 0, -10}, {0, 0, -10}, {1, 8, -2}, {2, 10, 0},
                 {3, 12, 2},   {4, 14, 4},  {5, 14, 4}, {9, 14, 4}};
    // Choice 0 or below means height 0. Otherwise the height is base + (n - 1 - down) * increment,
    // with n capped at down + up + 1. Here n = 3 gives 10 + (3 - 1 - 1) * 2 = 12, and 5 or 9 act
    // like the cap, 4. The change is that height minus the base, so choice 0 gives -10.
    for (const auto& c : cases) {
        EXPECT_EQ(p.GetPerturbedHeight(c.n), c.height) << c.n;
        EXPECT_EQ(p.GetHeightChange(c.n), c.change) << c.n;
    }
    FBarrierPoint flat;
    flat.height.value = 6;
    EXPECT_EQ(flat.GetPerturbedHeight(0), 0.0f);
    // With no steps set, choice 1 is already the base height, and higher choices stay there.
    EXPECT_EQ(flat.GetPerturbedHeight(1), 6.0f);
    EXPECT_EQ(flat.GetPerturbedHeight(2), 6.0f);
}

TEST(BarrierPoint, CopyStartsAgainFromPoint) {
    FBarrierPoint p;
    p.name = "point7";
    p.notes = "gate";
    p.height.value = 3;
    p.nrcLeft = 0.5f;
    p.reflections = 1;
    p.onStructure = 1;
    p.pointNumber = 7;
    FBarrierPoint c(p);
    // The copy loses the digit in its name, its notes and its number, so it can be numbered
    // afresh; height, surface values and flags carry over.
    EXPECT_EQ(c.name.str(), "point");
    EXPECT_EQ(c.notes.str(), "");
    EXPECT_EQ(c.height.value, 3.0f);
    EXPECT_EQ(c.nrcLeft, 0.5f);
    EXPECT_EQ(c.reflections, 1);
    EXPECT_EQ(c.onStructure, 1);
    EXPECT_EQ(c.pointNumber, 0);
    EXPECT_EQ(c.shieldedList.Count(), 0);
}

TEST_F(Design, WrapperFollowsTheBarrierItWraps) {
    FBarrier* barrier = MakeBarrier(4);
    auto* wrapper = new FBarrierWrapper(barrier);
    // Four points make three segments. Each record starts at down + 1 = 2, the choice that leaves
    // the height unchanged.
    EXPECT_EQ(Choices(wrapper->perturbations), (std::vector<int16>{2, 2, 2}));
    EXPECT_TRUE(wrapper->barrier.RefersTo(barrier));

    // Change a choice, add a fifth point: every record is back at the base and one is added.
    FPerturb* r = nullptr;
    ASSERT_EQ(wrapper->perturbations.Get(r, 1, PtFromStart), PtOK);
    r->choice = 4;
    wrapper->perturbations.PutBack(r);
    // The new point's 3 steps down do not show in the result: the added segment starts at the
    // fourth point, whose single step down gives 2. The fifth point only ends it.
    AddBarrierPoint(barrier, 3);
    ASSERT_EQ(SyncPerturbSet(wrapper->perturbations, barrier), PtOK);
    EXPECT_EQ(Choices(wrapper->perturbations), (std::vector<int16>{2, 2, 2, 2}));

    // Cut back to 2 points: one record left, the others deleted from the run.
    std::vector<PtObjectId> surplus;
    // The ids must be collected before the sync, since these records can no longer be reached
    // through the set afterwards.
    for (int i = 1; i < 4; ++i) {
        FPerturb* extra = nullptr;
        ASSERT_EQ(wrapper->perturbations.Get(extra, i, PtFromStart), PtOK);
        surplus.push_back(extra->ObjectId());
        wrapper->perturbations.PutBack(extra);
    }
    // Each removal moves the later points down, so index 2 is removed three times, taking five
    // points to two.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(barrier->points.Seek(2, PtFromStart), PtOK);
        ASSERT_EQ(barrier->points.Remove(), PtOK);
    }
    ASSERT_EQ(barrier->points.Count(), 2);
    ASSERT_EQ(SyncPerturbSet(wrapper->perturbations, barrier), PtOK);
    EXPECT_EQ(Choices(wrapper->perturbations), (std::vector<int16>{2}));
    for (PtObjectId oid : surplus) {
        PtObject* gone = nullptr;
        EXPECT_EQ(db.Load(oid, gone), PtObjectDeleted);
    }
    Keep(wrapper);
    barrier->Release();
}

TEST_F(Design, PerturbationNumbersAndCopies) {
    // Two steps down make the base choice 3 here; the other barrier has none, so its base choice
    // is 1.
    FBarrier* barrier = MakeBarrier(3, 2);
    FBarrier* other = MakeBarrier(2, 0);
    auto* design = new FBarrierDesign();
    design->name = "alt";
    auto* w1 = new FBarrierWrapper(barrier);
    auto* w2 = new FBarrierWrapper(other);
    design->wrappers.Append(w1);
    design->wrappers.Append(w2);
    auto* receiver = new FReceiver();
    Keep(receiver);
    design->receivers.Append(receiver);
    PtObjectId did = Keep(design);
    // The design's set still holds the wrappers, so w1 stays usable below.
    w1->Release();
    w2->Release();

    FPerturb* r = nullptr;
    ASSERT_EQ(w1->perturbations.Get(r, 1, PtFromStart), PtOK);
    // The highest choice for this segment: 2 down + 2 up + 1.
    r->choice = 5;
    FBarrierPointOnDemand point = r->firstPoint;
    w1->perturbations.PutBack(r);
    FBarrierOnDemand byBarrier;
    byBarrier.SetTarget(barrier);
    FBarrierOnDemand wrongBarrier;
    wrongBarrier.SetTarget(other);

    // Starts at a value no lookup here should give, so a call that failed to write n would show.
    int16 n = -1;
    EXPECT_EQ(GetPerturbationNumber(design, nullptr, point, n), PtOK);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(GetPerturbationNumber(design, &byBarrier, point, n), PtOK);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(GetPerturbationNumber(design, &wrongBarrier, point, n), PtOK);
    EXPECT_EQ(n, 0) << "only the given barrier's wrapper is searched";
    FBarrierPointOnDemand nowhere;
    auto* loosePoint = new FBarrierPoint();
    nowhere.SetTarget(loosePoint);
    loosePoint->Release();
    // A point without a record is not an error: the answer is PtOK with number 0, the same number
    // as the choice for zero height.
    EXPECT_EQ(GetPerturbationNumber(design, nullptr, nowhere, n), PtOK);
    EXPECT_EQ(n, 0);

    // Wrappers and their records are duplicated so that the copy's choices can change on their
    // own, but each new wrapper still refers to the same barrier.
    auto* copy = new FBarrierDesign(*design);
    EXPECT_EQ(copy->name.str(), "alt");
    EXPECT_EQ(copy->wrappers.Count(), 2);
    EXPECT_EQ(copy->receivers.Count(), 1);
    FReceiver* shared = nullptr;
    ASSERT_EQ(copy->receivers.Get(shared, 0, PtFromStart), PtOK);
    EXPECT_EQ(shared, receiver) << "receivers are shared, not copied";
    copy->receivers.PutBack(shared);
    FBarrierWrapper* cw = nullptr;
    ASSERT_EQ(copy->wrappers.Get(cw, 0, PtFromStart), PtOK);
    EXPECT_NE(cw, w1);
    EXPECT_TRUE(cw->barrier.SameTarget(w1->barrier));
    EXPECT_EQ(Choices(cw->perturbations), (std::vector<int16>{3, 5}));
    copy->wrappers.PutBack(cw);
    PtObjectId cid = Keep(copy);

    // After the reopen the design is loaded by id, so the choices compared are the stored ones.
    Reopen();
    auto* storedCopy = Load<FBarrierDesign>(cid);
    ASSERT_EQ(storedCopy->wrappers.Get(cw, 0, PtFromStart), PtOK);
    EXPECT_EQ(Choices(cw->perturbations), (std::vector<int16>{3, 5}))
        << "the new parts were stored with the copy";
    storedCopy->wrappers.PutBack(cw);
    storedCopy->Release();
    (void)did;
    barrier->Release();
    other->Release();
}

namespace {
// The shape of the calculation's perturbation results.
struct VectorResult {
    // The null answers mark a result that depends on one segment. MatrixResult overrides both
    // functions with its own members, which gives the lookup a second index.
    virtual ~VectorResult() = default;
    virtual FBarrierPointOnDemand* GetSecondBarrierPoint() { return nullptr; }
    virtual FBarrierOnDemand* GetSecondBarrier() { return nullptr; }
    std::vector<float> levels;
    FBarrierOnDemand barrier;
    FBarrierPointOnDemand barrierPoint;
};
struct MatrixResult : VectorResult {
    FBarrierPointOnDemand* GetSecondBarrierPoint() override { return &secondBarrierPoint; }
    FBarrierOnDemand* GetSecondBarrier() override { return &secondBarrier; }
    FBarrierOnDemand secondBarrier;
    FBarrierPointOnDemand secondBarrierPoint;
};
} // namespace

TEST_F(Design, PerturbedResultsAreIndexedByTheCurrentChoices) {
    FBarrier* first = MakeBarrier(2, 1);  // U = 2, D = 1: 5 choices
    FBarrier* second = MakeBarrier(2, 1); // second point's U = 2, D = 1 as well
    FBarrierPoint* secondStart = nullptr;
    {
        FPoint* p = nullptr;
        ASSERT_EQ(second->points.Get(p, 0, PtFromStart), PtOK);
        secondStart = dynamic_cast<FBarrierPoint*>(p);
        // Only the first point matters, as the segment's record belongs to it. The number of
        // choices is up + down + 2, counting height 0 and the base.
        secondStart->perturbationsUp = 1; // Ub = 1, Db = 1: 4 choices
        second->points.PutBack(p);
    }
    auto* design = new FBarrierDesign();
    for (FBarrier* b : {first, second}) {
        auto* w = new FBarrierWrapper(b);
        design->wrappers.Append(w);
        w->Release();
    }
    // Current choices: 3 on the first barrier's segment, 1 on the second's.
    FBarrierWrapper* w = nullptr;
    FPerturb* r = nullptr;
    ASSERT_EQ(design->wrappers.Get(w, 0, PtFromStart), PtOK);
    ASSERT_EQ(w->perturbations.Get(r, 0, PtFromStart), PtOK);
    r->choice = 3;
    MatrixResult matrix;
    // The lookup finds the current choice through these references, so they are copied from the
    // live wrapper and record rather than built anew.
    matrix.barrier = w->barrier;
    matrix.barrierPoint = r->firstPoint;
    w->perturbations.PutBack(r);
    design->wrappers.PutBack(w);
    ASSERT_EQ(design->wrappers.Get(w, 1, PtFromStart), PtOK);
    ASSERT_EQ(w->perturbations.Get(r, 0, PtFromStart), PtOK);
    r->choice = 1;
    matrix.secondBarrier = w->barrier;
    matrix.secondBarrierPoint = r->firstPoint;
    w->perturbations.PutBack(r);
    design->wrappers.PutBack(w);

    VectorResult vector;
    vector.barrier = matrix.barrier;
    vector.barrierPoint = matrix.barrierPoint;
    vector.levels = {10, 11, 12, 13, 14};
    float level = -1;
    EXPECT_EQ(GetPerturbedResult(design, vector, level), PtOK);
    EXPECT_EQ(level, 13.0f);

    // 5 choices times 4 choices fill 20 entries, row by row: the pair (3, 1) lands at 3 * 4 + 1 =
    // 13, so the level is 113.
    for (int i = 0; i < 20; ++i)
        matrix.levels.push_back(float(100 + i));
    EXPECT_EQ(GetPerturbedResult(design, matrix, level), PtOK);
    EXPECT_EQ(level, 100.0f + 3 * 4 + 1) << "na * (Ub + Db + 2) + nb";

    // Index 13 now lies past the end. The lookup answers PtNotFound, sets the level to 0 and shows
    // one message box.
    matrix.levels.resize(5);
    EXPECT_EQ(GetPerturbedResult(design, matrix, level), PtNotFound);
    EXPECT_EQ(level, 0.0f);
    ASSERT_EQ(boxes.Count(), 1u);
    boxes.ClearRecord();
    Keep(design);
    first->Release();
    second->Release();
}
