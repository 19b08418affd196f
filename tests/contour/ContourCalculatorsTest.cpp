// The contour calculators on a run made through the run document and the factory, against the receiver
// calculation of the same run.

#include "CALCSND/contour/ContourCalculators.h"

#include "CALCSND/CALCSND.h"
#include "CALCSND/contourfiles/FGridWriter.h"
#include "CALCSND/geometry/FReceiverResults.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/document/FPoetDocManager.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "RunFixture.h"
#include "platform/base/PrivateProfile.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>
#include <tuple>

namespace {

int faultsToRaise = 0;
void RaiseFault() {
    if (faultsToRaise > 0) {
        --faultsToRaise;
        std::feraiseexcept(FE_DIVBYZERO);
    }
}

class ContourRun : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        if (HasFatalFailure())
            return;
        Road();
        Receiver("R100", 100.0f);
        doc->MarkChanged(true, true);
        ASSERT_TRUE(doc->Commit(false));
        preferences = doc->GetPreferences();
    }
    void TearDown() override {
        SetContourAttenuationProbe(nullptr);
        faultsToRaise = 0;
        if (design)
            design->Release();
        if (preferences)
            preferences->Release();
    }

    void Road() { AddStraightRoad(1000, 100); }
    void Receiver(const char* name, float y) { AddReceiver(name, y); }
    // A 12-ft wall along y = 25 ft, wider than the roadway, that can be lowered in 2-ft steps; and a design
    // holding it at its base height.
    void WallAndDesign() {
        FBarrier* wall = AddWall(2.0f, 0, 2);
        ASSERT_NE(wall, nullptr);
        design = new FBarrierDesign;
        ASSERT_EQ(design->AssignToDatabase(db), PtOK);
        auto* wrapper = new FBarrierWrapper(wall);
        ASSERT_EQ(design->wrappers.Append(wrapper), PtOK);
        wrapper->Release();
        ASSERT_EQ(design->Store(3), PtOK);
        wall->Release();
        doc->MarkChanged(true, true);
        ASSERT_TRUE(doc->Commit(false));
    }
    // The driver's stored level with barriers of a receiver, in decibels.
    double StoredLevel(const char* name, bool withBarrier = true) {
        double level = 0.0;
        FReceiver* r = doc->FindReceiverByName(name);
        EXPECT_NE(r, nullptr) << name;
        if (!r)
            return level;
        FReceiverResults* results = nullptr;
        if (r->results.HasTarget() && r->results.LoadTarget(results) == PtOK && results) {
            EXPECT_EQ(results->invalid, 0);
            level = 10.0 *
                    std::log10(double(withBarrier ? results->withBarrierEnergy : results->noBarrierEnergy));
            r->results.UnloadTarget();
        } else {
            ADD_FAILURE() << "no results for " << name;
        }
        r->Release();
        return level;
    }
    bool HasReceiver(const char* name) {
        FReceiver* r = doc->FindReceiverByName(name);
        if (r)
            r->Release();
        return r != nullptr;
    }

    FPreferences* preferences = nullptr;
    FBarrierDesign* design = nullptr;
};

} // namespace

TEST_F(ContourRun, ANodeWhereAReceiverStandsHasTheReceiversLevelAndFartherNodesAreQuieter) {
    EXPECT_EQ(CalculateSoundLevels(nullptr, *doc), 0);
    const double stored = StoredLevel("R100");
    ASSERT_GT(stored, 40.0);
    const int32 points = PtAllSet<FPoint>(db).Count();
    {
        SoundLevelCalculator calc(*doc, 4.92f, nullptr, nullptr, preferences);
        EXPECT_EQ(calc.GetContourType(), 0);
        // The receiver it places at the nodes is none of the run's.
        EXPECT_FALSE(HasReceiver("Contour Receiver"));
        EXPECT_EQ(PtAllSet<FPoint>(db).Count(), points);
        const float at100 = calc.EvaluatePoint(0.0, 100.0, 0.0);
        // The driver adds each elemental's energy in double before rounding, the calculator takes it in
        // single precision: the sums may part in their last bit, a millionth of a decibel.
        EXPECT_NEAR(at100, stored, 1e-5);
        const float at200 = calc.EvaluatePoint(0.0, 200.0, 0.0);
        const float at400 = calc.EvaluatePoint(0.0, -400.0, 0.0);
        EXPECT_LT(at200, at100 - 1.0f);
        EXPECT_LT(at400, at200 - 1.0f);
        EXPECT_EQ(calc.EvaluatePoint(0.0, 100.0, 0.0), at100) << "a node evaluated again";
        EXPECT_EQ(calc.exceptionCount, 0);
        EXPECT_LT(calc.EvaluatePoint(0.0, 5000.0, 0.0), at400 - 6.0f);
        EXPECT_EQ(calc.errorFlag, 0);
    }
    EXPECT_FALSE(HasReceiver("Contour Receiver"));
    EXPECT_EQ(PtAllSet<FPoint>(db).Count(), points);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ContourRun, TwoEqualDesignsDifferByExactlyNothingAtEveryNode) {
    WallAndDesign();
    ASSERT_NE(design, nullptr);
    LevelDiffCalculator diff(*doc, 4.92f, design, nullptr, preferences);
    diff.secondDesign = design;
    NoiseReductionCalculator reduction(*doc, 4.92f, nullptr, nullptr, preferences);
    EXPECT_EQ(diff.GetContourType(), 2);
    EXPECT_EQ(reduction.GetContourType(), 1);
    // Nodes on both sides of the wall, behind it, beside the road's end and far off.
    int nodes = 0;
    for (double x = -600.0; x <= 600.0; x += 150.0)
        for (double y = -300.0; y <= 700.0; y += 125.0) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const float level = diff.EvaluatePoint(x, y, 0.0);
            ASSERT_GT(diff.firstSum, 0.0f);
            EXPECT_EQ(diff.firstSum, diff.secondSum);
            EXPECT_EQ(level, 0.0f);
            ++nodes;
        }
    EXPECT_EQ(nodes, 81);
    for (double y : {50.0, 150.0, 600.0})
        EXPECT_EQ(reduction.EvaluatePoint(0.0, y, 0.0), 0.0f) << "no barriers to take away at " << y;
}

TEST_F(ContourRun, AFloatingPointFaultMarksItsNodeAndTheContourGoesOn) {
    SoundLevelCalculator calc(*doc, 4.92f, nullptr, nullptr, preferences);
    const float clean = calc.EvaluatePoint(0.0, 100.0, 0.0);
    ASSERT_GT(clean, 40.0f);
    SetContourAttenuationProbe(RaiseFault);
    faultsToRaise = 1;
    EXPECT_EQ(calc.EvaluatePoint(0.0, 100.0, 0.0), GridNoValue);
    EXPECT_EQ(calc.errorFlag, 1);
    EXPECT_EQ(calc.exceptionCount, 1) << "the walk stops at the failed element";
    EXPECT_EQ(calc.EvaluatePoint(0.0, 100.0, 0.0), clean) << "the next node is whole again";
    EXPECT_EQ(calc.errorFlag, 0);
    faultsToRaise = 2;
    EXPECT_EQ(calc.EvaluatePoint(0.0, 300.0, 0.0), GridNoValue);
    EXPECT_EQ(calc.exceptionCount, 2);
    EXPECT_EQ(boxes.Count(), 0u) << "the count is the contour command's to report";
}

TEST_F(ContourRun, TheNoiseReductionOfADesignIsTheWallsLossAtTheReceiver) {
    EXPECT_EQ(CalculateSoundLevels(nullptr, *doc), 0);
    const double open = StoredLevel("R100");
    WallAndDesign();
    boxes.Answer(IDYES); // recalculate every receiver
    EXPECT_EQ(CalculateSoundLevels(nullptr, *doc), 0);
    const double shielded = StoredLevel("R100");
    ASSERT_GT(open - shielded, 3.0) << "a 12-ft wall 25 ft from the road";

    NoiseReductionCalculator reduction(*doc, 4.92f, design, nullptr, preferences);
    EXPECT_EQ(reduction.firstDesign, nullptr);
    EXPECT_EQ(reduction.secondDesign, design);
    EXPECT_NEAR(reduction.EvaluatePoint(0.0, 100.0, 0.0), open - shielded, 1e-4);
    // Without a design the perturbable wall is left out; with it, it stands at its base height.
    SoundLevelCalculator without(*doc, 4.92f, nullptr, nullptr, preferences);
    SoundLevelCalculator with(*doc, 4.92f, design, nullptr, preferences);
    EXPECT_NEAR(without.EvaluatePoint(0.0, 100.0, 0.0), open, 1e-5);
    EXPECT_NEAR(with.EvaluatePoint(0.0, 100.0, 0.0), shielded, 1e-5);
    // The second design of a level difference is set after construction.
    LevelDiffCalculator diff(*doc, 4.92f, nullptr, nullptr, preferences);
    diff.secondDesign = design;
    EXPECT_NEAR(diff.EvaluatePoint(0.0, 100.0, 0.0), open - shielded, 1e-4);
}

TEST_F(ContourRun, ANodeWhoseWalkMeetsADatabaseErrorGetsNoValue) {
    SoundLevelCalculator calc(*doc, 4.92f, nullptr, nullptr, preferences);
    ASSERT_GT(calc.EvaluatePoint(0.0, 100.0, 0.0), 40.0f);
    // A point of the roadway goes from the database under the calculator: the next node's energy list
    // cannot be built.
    FRoadway* road = doc->FindRoadwayByName("Roadway1");
    ASSERT_NE(road, nullptr);
    DeleteSecondPointAndRelease(road);
    EXPECT_EQ(calc.EvaluatePoint(0.0, 100.0, 0.0), GridNoValue) << "not a level of 0 dB";
    EXPECT_EQ(calc.failedNodes, 1) << "counted as a node that could not be evaluated";
    ASSERT_GE(boxes.Count(), 1u) << "the error is reported";
    for (const auto& box : boxes.boxes)
        EXPECT_EQ(box.caption.substr(0, 3), "DB ") << box.text;
}

// A wall point gone from the database under the calculator: the leg walk cannot finish, so the node has no
// value rather than the level of a site without the rest of the wall, and the one box says where.
TEST_F(ContourRun, ANodeWhoseLegWalkMeetsADatabaseErrorGetsNoValueAndOneBox) {
    FBarrier* wall = AddWall(0.0f, 0, 0);
    ASSERT_NE(wall, nullptr);
    doc->MarkChanged(true, true);
    ASSERT_TRUE(doc->Commit(false));
    SoundLevelCalculator calc(*doc, 4.92f, nullptr, nullptr, preferences);
    ASSERT_GT(calc.EvaluatePoint(0.0, 100.0, 0.0), 40.0f);
    ASSERT_EQ(boxes.Count(), 0u);
    DeleteSecondPointAndRelease(wall);
    EXPECT_EQ(calc.EvaluatePoint(0.0, 100.0, 0.0), GridNoValue);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "DB Error");
    EXPECT_NE(boxes.Last().text.find("LEGS"), std::string::npos) << boxes.Last().text;
}
