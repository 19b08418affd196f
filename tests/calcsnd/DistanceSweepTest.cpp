// Calculate > Sound Levels for receivers one foot apart beside a long straight roadway: the level falls
// smoothly with distance, except over soft ground where the tire source's ground reflection leaves the
// pavement.

#include "CALCSND/CALCSND.h"

#include "CALCSND/geometry/FReceiverResults.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "RunFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Sweep {
    float width;  // roadway width, ft
    int first;    // nearest receiver, ft from the roadway's axis
    int last;     // farthest receiver
    int lastHard; // the last receiver whose tire reflection still lies on the pavement
};

class DistanceSweep : public RunFixture, public ::testing::WithParamInterface<Sweep> {
protected:
    void Widen(float width) {
        FRoadwayAllSet roads(db);
        FRoadway* road = nullptr;
        ASSERT_EQ(roads.Get(road, 0, PtFromStart), PtOK);
        road->width.value = width;
        ASSERT_EQ(road->Store(3), PtOK);
        roads.PutBack(road);
    }
    void Ground(int16 type) {
        FPreferences* p = doc->GetPreferences();
        p->groundTypeDefault = type;
        ASSERT_EQ(p->Store(3), PtOK);
        p->Release();
    }
    // Levels in dB, one per receiver from the first to the last.
    std::vector<double> Calculate(int16 ground) {
        Ground(ground);
        doc->MarkChanged(true, true);
        EXPECT_TRUE(doc->Commit(false));
        EXPECT_EQ(CalculateSoundLevels(nullptr, *doc), 0);
        std::vector<double> out;
        for (int d = GetParam().first; d <= GetParam().last; ++d) {
            FReceiver* r = doc->FindReceiverByName(Name(d).c_str());
            EXPECT_NE(r, nullptr) << d;
            FReceiverResults* results = nullptr;
            double energy = -1.0;
            if (r && r->results.HasTarget() && r->results.LoadTarget(results) == PtOK && results) {
                EXPECT_EQ(results->invalid, 0) << d;
                energy = results->withBarrierEnergy;
                r->results.UnloadTarget();
            }
            if (r)
                r->Release();
            EXPECT_GT(energy, 0.0) << d;
            out.push_back(10.0 * std::log10(energy));
        }
        return out;
    }
    static std::string Name(int d) { return "R" + std::to_string(d); }
};

TEST_P(DistanceSweep, TheLevelStepsOnlyWhereTheTireReflectionLeavesThePavement) {
    const Sweep s = GetParam();
    AddStraightRoad(1000, 100);
    Widen(s.width);
    for (int d = s.first; d <= s.last; ++d)
        AddReceiver(Name(d).c_str(), static_cast<float>(d));

    const std::vector<double> hard = Calculate(0);
    for (std::size_t i = 1; i < hard.size(); ++i)
        EXPECT_NEAR(hard[i], hard[i - 1], 0.5) << "pavement, " << s.first + int(i) << " ft";

    // The second calculation replaces the first results.
    boxes.Answer(IDYES);
    const std::vector<double> lawn = Calculate(4);
    // The tire source (0.1 m) is reflected towards a 1.5 m receiver at 0.1 / 1.6006 of a leg's length,
    // whatever the leg's angle, so every leg of a receiver 16.006 half-widths out passes the pavement edge
    // at once. The edge is the near point of the path and the ground line is split there, so no Fresnel
    // zone spans both surfaces: inside the edge the reflection is taken as hard, beyond it as lawn.
    for (std::size_t i = 1; i < lawn.size(); ++i) {
        const int d = s.first + static_cast<int>(i);
        if (d == s.lastHard + 1)
            EXPECT_LT(lawn[i] - lawn[i - 1], -5.0) << "lawn, the step at " << d << " ft";
        else
            EXPECT_NEAR(lawn[i], lawn[i - 1], 0.5) << "lawn, " << d << " ft";
    }
    const std::size_t onPavement = static_cast<std::size_t>(s.lastHard - s.first);
    EXPECT_NEAR(lawn[onPavement], hard[onPavement], 0.5) << "inside the edge lawn reads nearly as pavement";
}

INSTANTIATE_TEST_SUITE_P(Roadways, DistanceSweep,
                         ::testing::Values(Sweep{12.0f, 80, 120, 96}, Sweep{24.0f, 180, 205, 192}));

} // namespace
