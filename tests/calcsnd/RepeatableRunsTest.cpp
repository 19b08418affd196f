// A site with every kind of object the calculation meets stores the same bits with any thread count and
// in every run.

#include "StoredResultsFixture.h"

#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FGroundZone.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

class RepeatableRuns : public StoredResults {
protected:
    // Three roadways, a perturbable wall before them and a plain one behind, a ground zone, a building
    // row, and 100 receivers on both sides, some behind the walls, some beside the buildings.
    void BusySite() {
        Ground(4);
        AddRoad({{-2000, 0, 0}, {0, 0, 0}, {2000, 0, 0}},
                {{kAutos, 1500, 65}, {kMediumTrucks, 80, 60}, {kHeavyTrucks, 120, 60}});
        AddRoad({{2000, -48, 0}, {0, -48, 0}, {-2000, -48, 0}}, {{kAutos, 1400, 65}, {kHeavyTrucks, 150, 60}});
        AddRoad({{-1500, -170, 0}, {-800, -100, 0}, {-300, -62, 0}}, {{kAutos, 400, 45}, {kMediumTrucks, 20, 40}});
        AddBarrier({{-1200, 40, 0, 14, 2, 1, 1}, {0, 40, 0, 14}, {1200, 40, 0, 14}});
        AddBarrier({{-200, -95, 0, 10}, {1200, -95, 0, 10}});
        FPreferences* p = doc->GetPreferences();
        FGroundZone* grass = p->NewGroundZone();
        grass->groundType = 5;
        grass->flowResistivity = 150;
        FBuilding* row = p->NewBuilding();
        row->averageHeight.value = 25.0f;
        row->buildingPercentage = 40;
        p->Release();
        Place(grass, {{-1100, 60, 0}, {1100, 60, 0}, {1100, 600, 0}, {-1100, 600, 0}});
        Place(row, {{-1000, 300, 0}, {0, 300, 0}, {1000, 300, 0}});
        const float rows[] = {55, 90, 150, 240, 350, 480, -130, -220, -350, -500};
        int n = 0;
        for (float y : rows)
            for (int i = 0; i < 10; ++i, ++n)
                AddReceiverAt("R" + std::to_string(n), -870.0f + 190.0f * float(i) + 7.0f * float(n % 3), y,
                              5.0f);
        Save();
    }
    std::string Calculate(int threads) {
        ScopedThreads count(threads);
        if (State() == 2)
            boxes.Answer(IDYES); // replace the results of the run before
        CalculateSoundLevels(nullptr, *doc);
        EXPECT_EQ(State(), 2);
        return Stored();
    }
};

// Receivers whose stored lines differ, by name.
std::string Differences(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string out;
    for (std::string l, m; std::getline(x, l) && std::getline(y, m);)
        if (l != m)
            out += l.substr(0, l.find(':')) + ' ';
    return out;
}

} // namespace

TEST_F(RepeatableRuns, EveryStoredFieldIsTheSameWithAnyThreadCountAndInEveryRun) {
    BusySite();
    const std::string one = Calculate(1);
    EXPECT_EQ(StoredCount(), 100u);
    EXPECT_EQ(one.find(":1 "), std::string::npos) << "no receiver invalidated";
    for (const FRecordedMessageBox& box : boxes.boxes)
        EXPECT_EQ(box.text.find("Floating"), std::string::npos) << box.text;
    for (int threads : {2, 8, 8}) {
        const std::string again = Calculate(threads);
        EXPECT_EQ(again, one) << threads << " threads: " << Differences(again, one);
    }
}

