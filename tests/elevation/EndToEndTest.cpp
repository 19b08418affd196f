// A barrier design perturbed in the elevation view and calculated through Calculate > Sound Levels: the
// level stored for the design's chosen height equals the level of a plain run whose wall stands at that
// height.
#include "ElevationFixture.h"

#include "CALCSND/geometry/FReceiverResults.h"
#include "NOBJECT/FTrafficChoice.h"

#include <cmath>

namespace {

double Db(double energy) {
    return 10.0 * std::log10(energy);
}

class PerturbThenCalculate : public ElevationTest {
protected:
    // A 4000-ft straight roadway with autos and heavy trucks along y = 0, a 12-ft wall along y = 25
    // (2-ft steps, 2 up and 2 down) and a receiver at (0, 100); the design holds the wall and the receiver.
    void MakeRun() {
        files.Answer(runs / "calc");
        Choose(24331);
        doc = app->CurrentRun();
        ASSERT_NE(doc, nullptr);
        for (TView* view : std::vector<TView*>(doc->GetViews()))
            delete view;
        Flush();
        PtBase* db = doc->GetDatabase();
        FPreferences* p = doc->GetPreferences();
        auto* traffic = new FTrafficChoice;
        ASSERT_EQ(traffic->AssignToDatabase(db), PtOK);
        for (auto [type, volume, speed] :
             {std::tuple<int16, int32, float>{kAutos, 1000, 60.0f}, {kHeavyTrucks, 100, 55.0f}}) {
            auto* flow = new FVehicleFlowStruct;
            flow->vehicleType = type;
            flow->volume = volume;
            flow->volumeSpeed.value = speed;
            ASSERT_EQ(flow->AssignToDatabase(db), PtOK);
            ASSERT_EQ(flow->Store(3), PtOK);
            traffic->vehicles.Append(flow);
            flow->Release();
        }
        ASSERT_EQ(traffic->Store(3), PtOK);
        FRoadway* road = p->NewRoadway();
        for (float x : {-2000.0f, 2000.0f}) {
            auto* point = dynamic_cast<FRoadPoint*>(road->CreatePoint(p, nullptr));
            ASSERT_NE(point, nullptr);
            point->x.value = x;
            point->trafficChoice.SetTarget(traffic);
            ASSERT_EQ(point->AssignToDatabase(db), PtOK);
            ASSERT_EQ(point->Store(3), PtOK);
            road->GetPointSet()->Append(point);
            point->Release();
        }
        ASSERT_EQ(road->AssignToDatabase(db), PtOK);
        ASSERT_EQ(road->Store(3), PtOK);
        road->Release();
        traffic->Release();
        wall = p->NewBarrier();
        for (float x : {-2500.0f, 2500.0f}) {
            auto* point = dynamic_cast<FBarrierPoint*>(wall->CreatePoint(p, nullptr));
            ASSERT_NE(point, nullptr);
            point->x.value = x;
            point->y.value = 25.0f;
            point->height.value = 12.0f;
            point->perturbationIncrement.value = 2.0f;
            point->perturbationsUp = 2;
            point->perturbationsDown = 2;
            ASSERT_EQ(point->AssignToDatabase(db), PtOK);
            ASSERT_EQ(point->Store(3), PtOK);
            wall->GetPointSet()->Append(point);
            point->Release();
        }
        ASSERT_EQ(wall->AssignToDatabase(db), PtOK);
        ASSERT_EQ(wall->Store(3), PtOK);
        FReceiver* receiver = p->NewReceiver();
        receiver->SetName("R100");
        FPoint* at = receiver->CreatePoint(p, nullptr);
        at->y.value = 100.0f;
        ASSERT_EQ(at->AssignToDatabase(db), PtOK);
        ASSERT_EQ(at->Store(3), PtOK);
        receiver->GetPointSet()->Append(at);
        at->Release();
        ASSERT_EQ(receiver->AssignToDatabase(db), PtOK);
        ASSERT_EQ(receiver->Store(3), PtOK);
        p->Release();

        design = new FBarrierDesign;
        design->name = "Plan A";
        design->losSubsourceHeight = 2.0f;
        ASSERT_EQ(design->AssignToDatabase(db), PtOK);
        auto* wrapper = new FBarrierWrapper(wall);
        ASSERT_EQ(design->wrappers.Append(wrapper), PtOK);
        wrapper->Release();
        ASSERT_EQ(design->receivers.Append(receiver), PtOK);
        receiver->Release();
        ASSERT_EQ(design->Store(3), PtOK);
        doc->RebuildDrawingData();
    }
    void Save() {
        doc->MarkChanged(true, true);
        ASSERT_TRUE(doc->Commit(false));
    }
    // The receiver's stored results: the energy with the wall at its own height, and the first
    // perturbation record's energy for the design's choices.
    void Results(double& withBarrier, double& designed) {
        FReceiver* r = doc->FindReceiverByName("R100");
        ASSERT_NE(r, nullptr);
        FReceiverResults* results = nullptr;
        ASSERT_TRUE(r->results.HasTarget());
        ASSERT_EQ(r->results.LoadTarget(results), PtOK);
        withBarrier = results->withBarrierEnergy;
        designed = -1.0;
        FPerturbVectorResult* record = nullptr;
        if (results->perturbResults.Get(record, 0, PtFromStart) == PtOK) {
            float level = 0.0f;
            EXPECT_EQ(GetPerturbedResult(design, *record, level), PtOK);
            designed = level;
            results->perturbResults.PutBack(record);
        }
        r->results.UnloadTarget();
        r->Release();
    }
};

} // namespace

TEST_F(PerturbThenCalculate, TheLevelStoredForThePerturbedDesignIsThatOfTheWallAtItsNewHeight) {
    MakeRun();
    ASSERT_NE(design, nullptr);
    FBarrierElevationView* view = OpenView(design);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Segments(*view).size(), 1u);
    Select(*view, {Segments(*view)[0]});
    Choose(248); // Perturb Up: 14 ft
    EXPECT_EQ(Choices(design), (std::vector<int16>{4}));
    Choose(228); // Remember
    Save();
    Choose(137); // Calculate > Sound Levels
    double ownHeight = 0, designed = 0;
    Results(ownHeight, designed);
    ASSERT_GT(designed, 0.0);
    EXPECT_GT(Db(ownHeight) - Db(designed), 0.1) << "the higher wall shields more";

    // The same run built in code with the wall standing at 14 ft and no perturbation.
    FPoint* p = nullptr;
    for (int16 c = wall->GetFirstPoint(p); c == PtOK; c = wall->GetNextPoint(p)) {
        auto* b = static_cast<FBarrierPoint*>(p);
        b->height.value = 14.0f;
        b->perturbationIncrement.value = 0.0f;
        b->perturbationsUp = 0;
        b->perturbationsDown = 0;
        ASSERT_EQ(b->Store(3), PtOK);
        wall->ReleasePoint(p);
    }
    Save();
    boxes.Answer(IDYES); // discard the old results
    Choose(137);
    double plain = 0, unused = 0;
    Results(plain, unused);
    EXPECT_NEAR(Db(designed), Db(plain), 1e-4);
}
