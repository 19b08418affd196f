// What the sound calculation does when the disk takes no more, when the temporary folder has no room for
// the threads' copies, and when old results cannot be removed: nothing is stored as calculated that was
// not, nothing valid is thrown away, and one cause gives one box.

#include "CALCSND/CALCSND.h"

#include "CALCSND/geometry/FReceiverResults.h"
#include "FaultVfs.h"
#include "RunFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name(name) {
        if (const char* old = std::getenv(name))
            saved = old, had = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { had ? setenv(name, saved.c_str(), 1) : unsetenv(name); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name;
    std::string saved;
    bool had = false;
};

const char* const kNames[] = {"R50", "R100", "R150", "R200", "R300", "R400"};

class RunSafety : public RunFixture {
protected:
    void TearDown() override { SetAttenuationProbe(nullptr); }

    void Site() {
        AddStraightRoad(1000, 100);
        float y = 50.0f;
        for (const char* name : kNames) {
            AddReceiver(name, y);
            y += 60.0f;
        }
        if (FBarrier* wall = AddWall(0.0f, 0, 0))
            wall->Release();
        Save();
    }
    void Save() {
        doc->MarkChanged(true, true);
        ASSERT_TRUE(doc->Commit(false));
    }
    int16 State() {
        FPreferences* p = doc->GetPreferences();
        const int16 s = p->resultsState;
        p->Release();
        return s;
    }
    // The stored energy with barriers of every receiver, NaN where there are no results.
    std::vector<float> Energies() {
        std::vector<float> out;
        for (const char* name : kNames) {
            FReceiver* r = doc->FindReceiverByName(name);
            float e = std::numeric_limits<float>::quiet_NaN();
            FReceiverResults* results = nullptr;
            if (r && r->results.HasTarget() && r->results.LoadTarget(results) == PtOK && results) {
                e = results->withBarrierEnergy;
                r->results.UnloadTarget();
            }
            if (r)
                r->Release();
            out.push_back(e);
        }
        return out;
    }
    // The identities of every receiver's results.
    std::vector<PtObjectId> ResultIds() {
        std::vector<PtObjectId> out;
        for (const char* name : kNames) {
            FReceiver* r = doc->FindReceiverByName(name);
            out.push_back(r ? r->results.TargetId() : 0);
            if (r)
                r->Release();
        }
        return out;
    }
    static int Calculated(const std::vector<float>& energies) {
        int n = 0;
        for (float e : energies)
            n += !std::isnan(e);
        return n;
    }
    // The results of a calculation on one thread with nothing in the way, to compare with.
    std::vector<float> Reference() {
        ScopedEnv threads("QAR_CALC_THREADS", "1");
        CalculateSoundLevels(nullptr, *doc);
        EXPECT_EQ(State(), 2);
        std::vector<float> out = Energies();
        EXPECT_EQ(Calculated(out), 6);
        RemoveResults();
        return out;
    }
    void RemoveResults() {
        FPreferences* p = doc->GetPreferences();
        p->resultsState = 0;
        ASSERT_EQ(p->Store(3), PtOK);
        p->Release();
        std::unique_ptr<IProgressGauge> gauge = CreateProgressGauge(nullptr, 0, 100, "");
        ASSERT_EQ(RemovePreviousResults(*doc, gauge.get()), PtOK);
        Save();
        boxes.ClearRecord();
    }

    FaultVfsScope vfs;
};

// The disk is full from the third receiver on: one box that says so, the run not marked calculated, the
// receivers before it kept; once there is room, the next Calculate completes the run without asking.
class FullDisk : public RunSafety, public ::testing::WithParamInterface<const char*> {};

TEST_P(FullDisk, StopsTheCalculationWithOneBoxAndTheNextCalculationResumes) {
    Site();
    const std::vector<float> reference = Reference();
    ScopedEnv threads("QAR_CALC_THREADS", GetParam());
    // Only the run's own folder is full: the threads' copies lie elsewhere.
    SetAttenuationProbe([this](int receiver) {
        if (receiver == 2)
            vfs->FillDisk(runs / "site");
    });
    CalculateSoundLevels(nullptr, *doc);
    SetAttenuationProbe(nullptr);
    vfs->FillDisk("");

    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find("(-2113)"), std::string::npos) << boxes.Last().text;
    EXPECT_NE(boxes.Last().text.find("The disk is full."), std::string::npos) << boxes.Last().text;
    EXPECT_NE(State(), 2);
    const std::vector<float> partial = Energies();
    EXPECT_LT(Calculated(partial), 6);
    EXPECT_TRUE(std::isnan(partial[2])) << "the receiver being stored has no results";
    for (std::size_t i = 0; i < partial.size(); ++i) {
        if (!std::isnan(partial[i])) {
            EXPECT_EQ(partial[i], reference[i]) << kNames[i];
        }
    }

    boxes.ClearRecord();
    CalculateSoundLevels(nullptr, *doc);
    EXPECT_EQ(boxes.Count(), 0u) << "no question: the run was not complete";
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(Energies(), reference);
}

INSTANTIATE_TEST_SUITE_P(Threads, FullDisk, ::testing::Values("1", "3"),
                         [](const auto& info) { return std::string("threads") + info.param; });

TEST_F(RunSafety, ADiskFullFromTheStartStopsBeforeAnythingIsCalculated) {
    Site();
    vfs->FillDisk(runs / "site");
    CalculateSoundLevels(nullptr, *doc);
    vfs->FillDisk("");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find("The disk is full."), std::string::npos) << boxes.Last().text;
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Calculated(Energies()), 0);
}

// A temporary folder with room for no copy, or for two of the four asked for: the calculation is made all
// the same, on one thread with a note, or on two threads without one, and its results are the same.
TEST_F(RunSafety, ATemporaryFolderWithoutRoomForTheCopiesCostsOnlyThreads) {
    Site();
    const std::vector<float> reference = Reference();
    TempDir temp;
    ScopedEnv folder("TMPDIR", temp.path());
    ScopedEnv threads("QAR_CALC_THREADS", "4");
    for (int room : {0, 1, 2}) {
        SCOPED_TRACE(room);
        vfs->LimitFolder(temp.path(), room);
        CalculateSoundLevels(nullptr, *doc);
        EXPECT_EQ(State(), 2);
        EXPECT_EQ(Energies(), reference);
        if (room < 2) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_NE(boxes.Last().text.find("has no room for the copies of the run"), std::string::npos)
                << boxes.Last().text;
            EXPECT_NE(boxes.Last().text.find("ran on one thread"), std::string::npos);
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
        }
        RemoveResults();
    }
    vfs->LimitFolder("", 0);
}

// The threads' copies are thrown away after the calculation, so they are never synchronised to disk; the
// run's own commits wait for no disk either.
TEST_F(RunSafety, AThreadedRecalculationSynchronisesAtMostTwice) {
    Site();
    ScopedEnv threads("QAR_CALC_THREADS", "4");
    CalculateSoundLevels(nullptr, *doc);
    ASSERT_EQ(State(), 2);
    const int before = vfs->Syncs();
    boxes.Answer(IDYES);
    CalculateSoundLevels(nullptr, *doc);
    EXPECT_EQ(State(), 2);
    EXPECT_LE(vfs->Syncs() - before, 2);
}

// Old valid results stay when the read check refuses the run, however the user answered the question.
TEST_F(RunSafety, OldResultsStayWhenTheReadCheckRefusesTheRun) {
    Site();
    CalculateSoundLevels(nullptr, *doc);
    const std::vector<float> before = Energies();
    ASSERT_EQ(Calculated(before), 6);
    FBarrier* wall = dynamic_cast<FBarrier*>(doc->GetObjectAt(doc->Barriers(), 0));
    ASSERT_NE(wall, nullptr);
    FPoint* point = nullptr;
    ASSERT_EQ(wall->GetFirstPoint(point), PtOK);
    point->x.value = std::numeric_limits<float>::quiet_NaN();
    ASSERT_EQ(point->Store(3), PtOK);
    wall->ReleasePoint(point);
    wall->Release();
    FPreferences* p = doc->GetPreferences();
    p->resultsState = 2; // still valid, as the user may have kept them
    ASSERT_EQ(p->Store(3), PtOK);
    p->Release();
    Save();

    boxes.Answer(IDYES);
    CalculateSoundLevels(nullptr, *doc);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_NE(boxes.Last().text.find("Barrier 'Barrier1' point 1"), std::string::npos) << boxes.Last().text;
    EXPECT_EQ(Energies(), before);
}

// A wall point gone from the database while the third receiver is calculated: its leg walk cannot finish,
// so the calculation stops with one box as for any database error, and no level is stored without the
// wall.
TEST_F(RunSafety, ADatabaseErrorInTheLegWalkStopsTheCalculationWithOneBox) {
    Site();
    const std::vector<float> reference = Reference();
    ScopedEnv threads("QAR_CALC_THREADS", "1");
    bool deleted = false;
    SetAttenuationProbe([this, &deleted](int receiver) {
        if (receiver != 2 || deleted)
            return;
        deleted = true;
        FBarrier* wall = dynamic_cast<FBarrier*>(doc->GetObjectAt(doc->Barriers(), 0));
        ASSERT_NE(wall, nullptr);
        DeleteSecondPointAndRelease(wall);
    });
    CalculateSoundLevels(nullptr, *doc);
    SetAttenuationProbe(nullptr);

    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "DB Error");
    EXPECT_NE(boxes.Last().text.find("LEGS"), std::string::npos) << boxes.Last().text;
    EXPECT_NE(State(), 2);
    const std::vector<float> partial = Energies();
    EXPECT_TRUE(std::isnan(partial[2])) << partial[2];
    for (std::size_t i = 0; i < partial.size(); ++i) {
        if (!std::isnan(partial[i])) {
            EXPECT_EQ(partial[i], reference[i]) << kNames[i];
        }
    }
}

// A receiver whose old results cannot be removed: one box, nothing removed, nothing calculated.
TEST_F(RunSafety, AnErrorWhileRemovingOldResultsStopsAtOnceAndKeepsThemAll) {
    Site();
    CalculateSoundLevels(nullptr, *doc);
    const std::vector<float> before = Energies();
    ASSERT_EQ(Calculated(before), 6);
    const std::vector<PtObjectId> ids = ResultIds();
    FReceiver* r = doc->FindReceiverByName("R150");
    const PtObjectId lost = r->results.TargetId();
    r->Release();
    manager.DeleteDocument(doc);
    {
        sqlite3* sql = nullptr;
        ASSERT_EQ(sqlite3_open((runs / "site/objects.dat").c_str(), &sql), SQLITE_OK);
        const std::string text = "DELETE FROM objects WHERE oid = " + std::to_string(lost) + ";" +
                                 "DELETE FROM keys WHERE oid = " + std::to_string(lost) + ";";
        ASSERT_EQ(sqlite3_exec(sql, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(sql);
    }
    files.Answer(runs / "site/objects.dat");
    manager.CmFileOpen();
    doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
    ASSERT_NE(doc, nullptr);
    db = doc->GetDatabase();

    boxes.Answer(IDYES);
    CalculateSoundLevels(nullptr, *doc);
    ASSERT_EQ(boxes.Count(), 2u) << "the question and one error";
    EXPECT_EQ(boxes.boxes[1].text.rfind("DB Error (", 0), 0u) << boxes.boxes[1].text;
    EXPECT_EQ(State(), 2) << "the old state is back with the old results";
    EXPECT_EQ(ResultIds(), ids) << "no result removed, none calculated again";
    std::vector<float> after = Energies();
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i != 2) {
            EXPECT_EQ(after[i], before[i]) << kNames[i];
        }
    }
}

} // namespace
