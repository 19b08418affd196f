// A site with every kind of object the calculation meets stores the same bits with any thread count and
// in every run.

#include "StoredResultsFixture.h"

#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FGroundZone.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

class RepeatableRuns : public StoredResults {
protected:
    // Three roadways, a perturbable wall before them and a plain one behind, a ground zone, a building
    // row, and 100 receivers on both sides, some behind the walls, some beside the buildings, some where
    // two roadway segments lie alike about them.
    void BusySite() {
        Ground(4);
        AddRoad({{-700, 0, 0}, {0, 0, 0}, {700, 0, 0}},
                {{kAutos, 1500, 65}, {kMediumTrucks, 80, 60}, {kHeavyTrucks, 120, 60}});
        AddRoad({{700, -48, 0}, {-700, -48, 0}}, {{kAutos, 1400, 65}, {kHeavyTrucks, 150, 60}});
        AddRoad({{-700, -150, 0}, {-450, -90, 0}, {-200, -62, 0}},
                {{kAutos, 400, 45}, {kMediumTrucks, 20, 40}});
        AddBarrier({{-700, 40, 0, 14}, {-150, 40, 0, 14, 2, 1, 0}, {150, 40, 0, 14}, {700, 40, 0, 14}});
        AddBarrier({{-100, -95, 0, 10}, {800, -95, 0, 10}});
        FPreferences* p = doc->GetPreferences();
        FGroundZone* grass = p->NewGroundZone();
        grass->groundType = 5;
        grass->flowResistivity = 150;
        FBuilding* row = p->NewBuilding();
        row->averageHeight.value = 25.0f;
        row->buildingPercentage = 40;
        p->Release();
        Place(grass, {{-700, 60, 0}, {700, 60, 0}, {700, 400, 0}, {-700, 400, 0}});
        Place(row, {{-600, 200, 0}, {600, 200, 0}});
        const float rows[] = {55, 90, 150, 240, 350, -80, -130, -220, -350, -500};
        int n = 0;
        for (float y : rows)
            for (int i = 0; i < 10; ++i, ++n)
                AddReceiverAt("R" + std::to_string(n), -400.0f + 100.0f * float(i), y, 5.0f);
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
    // Recorded from this calculation: a faster evaluation must store the same bits.
    EXPECT_EQ(Fnv(one), 0xe3ed1bd66b5912afull) << one.substr(0, 2000);
    for (int threads : {2, 8, 8}) {
        const std::string again = Calculate(threads);
        EXPECT_EQ(again, one) << threads << " threads: " << Differences(again, one);
    }
}

// The example's three roadways and its wall, with receivers 50 ft behind the wall where the ground line
// from the wall to a receiver passed below the wall's foot and the receiver was lost to an invalid
// operation.
TEST_F(RepeatableRuns, ReceiversBehindTheExamplesWallAreAllCalculated) {
    manager.DeleteDocument(doc);
    const std::string copy = runs / "example";
    std::filesystem::copy(std::string(QAR_TEST_DATA_DIR) + "/../../examples/example-site", copy,
                          std::filesystem::copy_options::recursive);
    files.Answer(copy + "/objects.dat");
    manager.CmFileOpen();
    doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
    ASSERT_NE(doc, nullptr);
    db = doc->GetDatabase();
    for (float x : {-480.0f, -450.0f, -240.0f, 180.0f, 240.0f, 480.0f})
        AddReceiverAt("Y130 " + std::to_string(int(x)), x, 130.0f, 5.0f);
    Save();
    const std::string stored = Calculate(8);
    for (const FRecordedMessageBox& box : boxes.boxes)
        EXPECT_EQ(box.text.find("Floating"), std::string::npos) << box.text;
    EXPECT_EQ(StoredCount(), 26u);
    std::istringstream lines(stored);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.find(":0 "), line.find(':')) << line.substr(0, 60);
}
