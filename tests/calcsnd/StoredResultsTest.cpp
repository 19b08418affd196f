// The stored results of whole runs, to the last bit: against figures recorded from the one-thread
// calculation, and between thread counts, after Cancel and after a killed calculation.

#include "CALCSND/CALCSND.h"

#include "CALCSND/geometry/FReceiverResults.h"
#include "RunFixture.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sets QAR_CALC_THREADS for its lifetime.
class ScopedThreads {
public:
    explicit ScopedThreads(int count) { setenv("QAR_CALC_THREADS", std::to_string(count).c_str(), 1); }
    ~ScopedThreads() { unsetenv("QAR_CALC_THREADS"); }
};

std::string Hex(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

std::uint64_t Fnv(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char ch : text)
        h = (h ^ ch) * 1099511628211ull;
    return h;
}

// Every receiver stored in partial is stored as in whole.
void ExpectStoredReceiversWhole(const std::string& partial, const std::string& whole) {
    std::istringstream stored(partial), expected(whole);
    for (std::string line, want; std::getline(stored, line) && std::getline(expected, want);) {
        if (line.find(":none") == std::string::npos) {
            EXPECT_EQ(line, want);
        }
    }
}

class StoredResults : public RunFixture {
protected:
    void TearDown() override { SetAttenuationProbe(nullptr); }

    void Ground(int16 type) {
        FPreferences* p = doc->GetPreferences();
        p->groundTypeDefault = type;
        p->Store(3);
        p->Release();
    }
    void ReceiverAt(const std::string& name, float x, float y, float z) {
        FPreferences* p = doc->GetPreferences();
        FReceiver* r = p->NewReceiver();
        r->SetName(name.c_str());
        FPoint* point = r->CreatePoint(p, nullptr);
        point->x.value = x;
        point->y.value = y;
        point->z.value = z;
        ASSERT_EQ(point->AssignToDatabase(db), PtOK);
        ASSERT_EQ(point->Store(3), PtOK);
        r->GetPointSet()->Append(point);
        point->Release();
        ASSERT_EQ(r->AssignToDatabase(db), PtOK);
        ASSERT_EQ(r->Store(3), PtOK);
        r->Release();
        p->Release();
    }
    void Wall(float step, int16 up, int16 down) {
        if (FBarrier* wall = AddWall(step, up, down))
            wall->Release();
    }
    void Save() {
        doc->MarkChanged(true, true);
        ASSERT_TRUE(doc->Commit(false));
    }
    // A roadway with a perturbable wall and receivers spread behind it on both sides of its middle.
    void WalledRun(int receivers) {
        AddStraightRoad(1000, 100);
        Wall(2.0f, 2, 1);
        for (int i = 0; i < receivers; ++i)
            ReceiverAt("R" + std::to_string(i), float(-600 + 97 * (i % 13)), float(40 + 35 * (i / 13)),
                       float(i % 3) * 2.5f);
    }
    int16 State() {
        FPreferences* p = doc->GetPreferences();
        const int16 s = p->resultsState;
        p->Release();
        return s;
    }

    // Every receiver in stored order with every stored field of its results, floats as exact hex.
    std::string Stored() {
        std::ostringstream out;
        PtAllSet<FReceiver> all(db);
        FReceiver* r = nullptr;
        for (int16 code = all.Get(r, 0, PtFromStart); code == PtOK; code = all.Get(r, 1, PtFromCurrent)) {
            PtString name;
            r->GetName(&name);
            out << name.c_str() << ':';
            FReceiverResults* results = nullptr;
            if (r->results.HasTarget() && r->results.LoadTarget(results) == PtOK && results) {
                out << results->invalid << ' ' << Hex(results->noBarrierEnergy) << ' '
                    << Hex(results->withBarrierEnergy) << ' ' << Hex(results->unperturbedEnergy);
                for (float e : results->vehicleEnergy)
                    out << ' ' << Hex(e);
                FPerturbVectorResult* record = nullptr;
                for (int16 c = results->perturbResults.Get(record, 0, PtFromStart); c == PtOK;
                     c = results->perturbResults.Get(record, 1, PtFromCurrent)) {
                    out << " [" << record->ClassInfo()->id << ' ' << record->barrier.TargetId() << ' '
                        << record->barrierPoint.TargetId();
                    if (FBarrierPointOnDemand* second = record->GetSecondBarrierPoint())
                        out << ' ' << second->TargetId();
                    for (float l : record->levels)
                        out << ' ' << Hex(l);
                    out << ']';
                    results->perturbResults.PutBack(record);
                }
                r->results.UnloadTarget();
            } else {
                out << "none";
            }
            out << '\n';
            all.PutBack(r);
        }
        return out.str();
    }
    std::size_t StoredCount() {
        std::size_t n = 0;
        std::istringstream in(Stored());
        for (std::string line; std::getline(in, line);)
            n += line.find(":none") == std::string::npos;
        return n;
    }
};

} // namespace

struct RecordedRun {
    const char* name;
    int16 ground;
    bool wall;
    int receivers;
    std::uint64_t digest;
};

class RecordedRuns : public StoredResults, public ::testing::WithParamInterface<RecordedRun> {};

// Figures recorded from the one-thread calculation before the receivers were spread over threads.
TEST_P(RecordedRuns, StoreTheRecordedBitsWithAnyThreadCount) {
    const RecordedRun& k = GetParam();
    Ground(k.ground);
    if (k.wall) {
        WalledRun(k.receivers);
    } else {
        AddStraightRoad(1000, 100);
        for (int i = 0; i < k.receivers; ++i)
            ReceiverAt("R" + std::to_string(i), 0.0f, float(50 << i), 0.0f);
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
                                           RecordedRun{"WalledLawn", 4, true, 4, 0xc5e5a2399d26e14eull},
                                           RecordedRun{"Walled60", 0, true, 60, 0x83ee9a041ece7847ull}),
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
