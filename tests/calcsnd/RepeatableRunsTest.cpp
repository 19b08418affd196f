// A site with every kind of object the calculation meets stores the same bits with any thread count and
// in every run.

#include "StoredResultsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

class RepeatableRuns : public StoredResults {};

} // namespace

TEST_F(RepeatableRuns, EveryStoredFieldIsTheSameWithAnyThreadCountAndInEveryRun) {
    BusySite();
    const std::string one = Calculate(1);
    EXPECT_EQ(StoredCount(), 100u);
    EXPECT_EQ(one.find(":1 "), std::string::npos) << "no receiver invalidated";
    for (const FRecordedMessageBox& box : boxes.boxes)
        EXPECT_EQ(box.text.find("Floating"), std::string::npos) << box.text;
    // Recorded from this calculation: a faster evaluation must store the same bits.
    EXPECT_EQ(Fnv(one), 0xab2a719e9f26df41ull) << one.substr(0, 2000);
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

// Two roadways behind a perturbable wall and 100 receivers in ten rows 5 ft apart; one of them, 65 ft
// behind the wall, was lost to an invalid operation where a second-order image of the source fell 2.5 mm
// from it.
TEST_F(RepeatableRuns, EveryReceiverOfAnOrdinarySiteIsCalculatedAlikeOnOneAndEightThreads) {
    AddRoad({{-2000, -40, 0}, {-1000, -40, 0}, {0, -40, 0}, {1000, -40, 0}, {2000, -40, 0}},
            {{kAutos, 1000, 60}, {kHeavyTrucks, 100, 55}});
    AddRoad({{-2000, -70, 0}, {-1000, -70, 0}, {0, -70, 0}, {1000, -70, 0}, {2000, -70, 0}},
            {{kAutos, 1050, 60}, {kHeavyTrucks, 105, 55}});
    Wall(2.0f, 1, 1);
    for (int i = 0; i < 100; ++i)
        AddReceiverAt("R" + std::to_string(i), -1000.0f + 200.0f * float(i % 10),
                      50.0f + 5.0f * float(i / 10), 0.0f);
    Save();
    const std::string one = Calculate(1);
    for (const FRecordedMessageBox& box : boxes.boxes)
        EXPECT_EQ(box.text.find("Floating"), std::string::npos) << box.text;
    EXPECT_EQ(Calculate(8), one);
    // Every receiver valid; with the wall its level lies within half a decibel of its neighbours' in its
    // row and in its column, and so does its level without the wall along its row.
    double with[10][10], without[10][10];
    std::istringstream lines(one);
    int i = 0;
    for (std::string line; std::getline(lines, line); ++i) {
        ASSERT_LT(i, 100);
        const std::size_t colon = line.find(':');
        ASSERT_EQ(line.substr(colon + 1, 2), "0 ") << line.substr(0, 60);
        std::istringstream fields(line.substr(colon + 3));
        std::string noBarrier, withBarrier;
        fields >> noBarrier >> withBarrier;
        const int n = std::stoi(line.substr(1, colon - 1));
        with[n / 10][n % 10] = 10.0 * std::log10(std::strtod(withBarrier.c_str(), nullptr));
        without[n / 10][n % 10] = 10.0 * std::log10(std::strtod(noBarrier.c_str(), nullptr));
    }
    EXPECT_EQ(i, 100);
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 10; ++col) {
            const std::string name = "R" + std::to_string(10 * row + col);
            if (col > 0) {
                EXPECT_NEAR(with[row][col], with[row][col - 1], 0.5) << name;
                EXPECT_NEAR(without[row][col], without[row][col - 1], 0.5) << name;
            }
            if (row > 0) {
                EXPECT_NEAR(with[row][col], with[row - 1][col], 0.5) << name;
            }
        }
}
