// The stored results of whole runs, to the last bit: against figures recorded from the one-thread
// calculation, and between thread counts, after Cancel and after a killed calculation.

#include "StoredResultsFixture.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct RecordedRun {
    const char* name;
    int16 ground;
    bool wall;
    int receivers;
    std::uint64_t digest;
};

class RecordedRuns : public StoredResults, public ::testing::WithParamInterface<RecordedRun> {};

// Figures recorded from the one-thread calculation (the chord of a straight path allowed its rounding, the
// detours of paths worked out apart from their lengths).
TEST_P(RecordedRuns, StoreTheRecordedBitsWithAnyThreadCount) {
    const RecordedRun& k = GetParam();
    Ground(k.ground);
    if (k.wall) {
        WalledRun(k.receivers);
    } else {
        AddStraightRoad(1000, 100);
        for (int i = 0; i < k.receivers; ++i)
            AddReceiverAt("R" + std::to_string(i), 0.0f, float(50 << i), 0.0f);
    }
    Save();
    for (int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        ScopedThreads count(threads);
        boxes.Answer(IDYES);
        CalculateSoundLevels(nullptr, *doc);
        EXPECT_EQ(State(), 2);
        const std::string text = Stored();
        EXPECT_EQ(Fnv(text), k.digest) << text.substr(0, 3000);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RecordedRuns,
                         ::testing::Values(RecordedRun{"OpenHardGround", 0, false, 4, 0xeb160a92e5b8edd4ull},
                                           RecordedRun{"WalledLawn", 4, true, 4, 0x65f3bc549ae08114ull},
                                           RecordedRun{"Walled60", 0, true, 60, 0xa9e1bb227d9574feull}),
                         [](const auto& info) { return std::string(info.param.name); });
// Cancel half way with eight threads keeps the receivers stored before it, each whole; the next Calculate
// resumes and ends where an uninterrupted run ends.
TEST_F(StoredResults, CancelHalfWayOnThreadsKeepsWholeReceiversAndResumes) {
    WalledRun(60);
    Save();
    ScopedThreads eight(8);
    gauges.CancelAt(30);
    CalculateSoundLevels(nullptr, *doc);
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(StoredCount(), 30u) << "the receivers before the one Cancel stopped";
    const std::string cancelled = Stored();

    gauges.CancelAt(-1);
    CalculateSoundLevels(nullptr, *doc);
    EXPECT_EQ(State(), 2);
    const std::string resumed = Stored();

    boxes.Answer(IDYES);
    CalculateSoundLevels(nullptr, *doc);
    const std::string whole = Stored();
    EXPECT_EQ(resumed, whole);
    ExpectStoredReceiversWhole(cancelled, whole);
}

// A calculation killed outright leaves a run that opens, whose stored receivers are whole; the next
// Calculate completes it as an uninterrupted run would.
TEST_F(StoredResults, AKilledCalculationLeavesWholeReceiversAndTheNextOneCompletesIt) {
    WalledRun(60);
    Save();
    ScopedThreads eight(8);
    CalculateSoundLevels(nullptr, *doc);
    const std::string whole = Stored();
    const std::string site = runs / "site/objects.dat";
    manager.DeleteDocument(doc);
    doc = nullptr;

    // The killed child cannot remove its copy of the run; it makes it here, and the next calculation that
    // copies the run removes it.
    TempDir scratch;
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("TMPDIR", scratch.path().c_str(), 1);
        files.Answer(site);
        manager.CmFileOpen();
        auto* run = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
        boxes.Answer(IDYES); // discard the old results
        SetAttenuationProbe([](int receiver) {
            if (receiver == 45)
                raise(SIGKILL);
        });
        if (run)
            CalculateSoundLevels(nullptr, *run);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    files.Answer(site);
    manager.CmFileOpen();
    doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
    ASSERT_NE(doc, nullptr);
    db = doc->GetDatabase();
    EXPECT_EQ(State(), -1) << "the run says a calculation did not end";
    const std::size_t kept = StoredCount();
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, 60u);
    ExpectStoredReceiversWhole(Stored(), whole);
    const auto copies = [&] {
        std::size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
            n += entry.path().filename().string().rfind("qarcalc-", 0) == 0;
        return n;
    };
    ASSERT_GT(copies(), 0u);
    const std::string live = scratch.path() + "/qarcalc-" + std::to_string(getppid()) + "-kept";
    std::filesystem::create_directory(live);

    const char* temp = std::getenv("TMPDIR");
    const std::string saved = temp ? temp : "";
    setenv("TMPDIR", scratch.path().c_str(), 1);
    CalculateSoundLevels(nullptr, *doc);
    temp ? setenv("TMPDIR", saved.c_str(), 1) : unsetenv("TMPDIR");
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(Stored(), whole);
    EXPECT_EQ(copies(), 1u) << "the killed program's copy is gone, a live program's stays";
    EXPECT_TRUE(std::filesystem::exists(live));
}
