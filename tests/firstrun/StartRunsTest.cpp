// What a start opens (the runs named, else last session's, else the example) and the recent runs that
// File > Open offers.
#include "FirstRunFixture.h"

#include "NOBJECT/document/FPoetDocManager.h"
#include "NOBJECT/document/FRecentRuns.h"
#include "UI/shell/FStartRuns.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> OpenPaths(TDocManager& manager) {
    std::vector<std::string> out;
    for (const TDocument* doc : manager.GetDocuments())
        out.push_back(doc->GetDocPath());
    return out;
}

} // namespace

class StartRuns : public FirstRunTest {
protected:
    // Two runs made with File New and closed again.
    void SetUp() override {
        FirstRunTest::SetUp();
        for (const char* name : {"a", "b"}) {
            files.Answer(runs / name);
            Choose(24331);
            Choose(24339);
        }
        start.example = ExampleRunDir();
        start.exampleCopy = runs / "example";
    }
    FStartRuns start;
};

TEST_F(StartRuns, NamedRunsComeFirstThenLastSessionsThenTheExample) {
    TDocManager& manager = *app->GetDocManager();
    SetLastSessionRuns({runs / "b"});
    start.named = {(fs::path(runs / "a") / "objects.dat").string()};
    EXPECT_EQ(OpenStartRuns(manager, start), 1);
    EXPECT_EQ(OpenPaths(manager), std::vector<std::string>{runs / "a"})
        << "a run's objects.dat names its folder";
    ASSERT_NE(PlanOf(app->CurrentRun()), nullptr);
    Choose(24339);

    start.named.clear();
    EXPECT_EQ(OpenStartRuns(manager, start), 1);
    EXPECT_EQ(OpenPaths(manager), std::vector<std::string>{runs / "b"});
    Choose(24339);
    EXPECT_FALSE(fs::exists(start.exampleCopy));

    // A session that ended with no run open, or whose runs are gone, brings the example.
    SetLastSessionRuns({runs / "gone"});
    EXPECT_EQ(OpenStartRuns(manager, start), 1);
    EXPECT_EQ(OpenPaths(manager), std::vector<std::string>{start.exampleCopy});
    EXPECT_NE(PlanOf(app->CurrentRun()), nullptr);
}

TEST_F(StartRuns, TheSessionIsTheRunsOpenAtTheEnd) {
    TDocManager& manager = *app->GetDocManager();
    start.named = {runs / "a", runs / "b"};
    ASSERT_EQ(OpenStartRuns(manager, start), 2);
    RememberOpenRuns(manager);
    EXPECT_EQ(LastSessionRuns(), (std::vector<std::string>{runs / "a", runs / "b"}));
    Choose(24339);
    Choose(24339);
    RememberOpenRuns(manager);
    EXPECT_TRUE(HasLastSession());
    EXPECT_TRUE(LastSessionRuns().empty());
}

TEST_F(StartRuns, TheUsersCopyOfTheExampleIsKeptAndAMissingExampleOpensNothing) {
    ASSERT_TRUE(CopyExampleRun(start.example, start.exampleCopy));
    const auto written = fs::last_write_time(fs::path(start.exampleCopy) / kRunDataFile);
    ASSERT_TRUE(CopyExampleRun(start.example, start.exampleCopy));
    EXPECT_EQ(fs::last_write_time(fs::path(start.exampleCopy) / kRunDataFile), written) << "not copied again";
    EXPECT_FALSE(fs::exists(start.exampleCopy + ".copying"));

    start.example = runs / "no-such-example";
    start.exampleCopy = runs / "other";
    EXPECT_EQ(OpenStartRuns(*app->GetDocManager(), start), 0);
    EXPECT_EQ(boxes.Count(), 0u);
    // A named run that is not there is reported by the document manager and opens nothing.
    start.named = {runs / "nothing-here"};
    EXPECT_EQ(OpenStartRuns(*app->GetDocManager(), start), 0);
    EXPECT_EQ(app->CurrentRun(), nullptr);
}

TEST_F(StartRuns, FileOpenOffersTheRecentRunsNewestFirst) {
    // File New made a, then b; opening a again puts it first.
    files.Answer((fs::path(runs / "a") / "objects.dat").string());
    Choose(24332);
    ASSERT_NE(app->CurrentRun(), nullptr);
    Choose(24339);
    files.asked.clear();
    Choose(24332); // cancelled
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].request.places, (std::vector<std::string>{runs / "a", runs / "b"}));

    // Runs that are gone are not offered; the list keeps the newest eight.
    fs::remove_all(runs / "b");
    for (int i = 0; i < 9; ++i) {
        fs::create_directories(runs / std::to_string(i));
        std::ofstream(fs::path(runs / std::to_string(i)) / "objects.dat").put('x');
        AddRecentRun(runs / std::to_string(i));
    }
    const std::vector<std::string> recent = RecentRuns();
    ASSERT_EQ(recent.size(), 8u);
    EXPECT_EQ(recent.front(), runs / "8");
    EXPECT_EQ(recent.back(), runs / "1");
}
