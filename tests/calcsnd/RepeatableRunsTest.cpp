// A site with every kind of object the calculation meets stores the same bits with any thread count and
// in every run.

#include "StoredResultsFixture.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(Fnv(one), 0xb43535968d0b0409ull) << one.substr(0, 2000);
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
