// What the sound calculation does when the disk takes no more, when another program holds off its commits,
// when the temporary folder has no room for the threads' copies or a copy cannot be opened, and when old
// results cannot be removed: nothing is stored as calculated that was not, nothing valid is thrown away,
// and one cause gives one box.

#include "CALCSND/CALCSND.h"

#include "CALCSND/geometry/FReceiverResults.h"
#include "CALCSND/geometry/FRunTime.h"
#include "ChildProcess.h"
#include "FaultVfs.h"
#include "RollbackJournal.h"
#include "RunFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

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
    void Reopen() {
        manager.DeleteDocument(doc);
        OpenRun();
    }
    void OpenRun() {
        files.Answer(runs / "site/objects.dat");
        manager.CmFileOpen();
        doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
        ASSERT_NE(doc, nullptr);
        db = doc->GetDatabase();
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

// The disk is full from the second or the third receiver on: one box that says so; the receivers before
// it kept, none after it announced, and the run left as a Cancel at that receiver leaves it, with the views
// told; once there is room, the next Calculate completes the run without asking.
struct FullDiskCase {
    const char* threads;
    int fullFrom; // the receiver whose evaluation fills the disk
};

void PrintTo(const FullDiskCase& c, std::ostream* out) {
    *out << c.threads << " threads, full from receiver " << c.fullFrom;
}

class FullDisk : public RunSafety, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDisk, StopsTheCalculationAsACancelWouldWithOneBoxAndTheNextCalculationResumes) {
    Site();
    const std::vector<float> reference = Reference();
    ScopedEnv threads("QAR_CALC_THREADS", GetParam().threads);
    const int fullFrom = GetParam().fullFrom;
    // Only the run's own folder is full: the threads' copies lie elsewhere.
    SetAttenuationProbe([this, fullFrom](int receiver) {
        if (receiver == fullFrom)
            vfs->FillDisk(runs / "site");
    });
    View()->codes.clear();
    CalculateSoundLevels(nullptr, *doc);
    SetAttenuationProbe(nullptr);
    vfs->FillDisk("");

    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find("(-2113)"), std::string::npos) << boxes.Last().text;
    EXPECT_NE(boxes.Last().text.find("The disk is full."), std::string::npos) << boxes.Last().text;
    const std::vector<float> partial = Energies();
    const int stored = Calculated(partial);
    EXPECT_LE(stored, fullFrom) << "the receiver being stored has no results";
    for (std::size_t i = 0; i < partial.size(); ++i) {
        if (int(i) < stored) {
            EXPECT_EQ(partial[i], reference[i]) << kNames[i];
        } else {
            EXPECT_TRUE(std::isnan(partial[i])) << kNames[i] << ": the receivers stored come first";
        }
    }
    // The stop came at the receiver after the last one stored: the state a Cancel there leaves.
    EXPECT_EQ(State(), stored == 0 ? 0 : 1);
    EXPECT_NE(std::find(View()->codes.begin(), View()->codes.end(), vnSoundLevelsCalculated),
              View()->codes.end())
        << "the views are told";
    std::vector<std::string> announced, expected;
    for (const std::string& m : gauges.gauges.back()->messages)
        if (m.rfind("Calculating ", 0) == 0)
            announced.push_back(m);
    for (int i = 0; i <= stored; ++i)
        expected.push_back(std::string("Calculating ") + kNames[i] + " ...");
    EXPECT_EQ(announced, expected) << "no receiver after the stop is announced";

    boxes.ClearRecord();
    CalculateSoundLevels(nullptr, *doc);
    EXPECT_EQ(boxes.Count(), 0u) << "no question: the run was not complete";
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(Energies(), reference);
}

INSTANTIATE_TEST_SUITE_P(Threads, FullDisk,
                         ::testing::Values(FullDiskCase{"1", 1}, FullDiskCase{"3", 1}, FullDiskCase{"1", 2},
                                           FullDiskCase{"3", 2}),
                         [](const auto& info) {
                             return std::string("threads") + info.param.threads + "From" +
                                    std::to_string(info.param.fullFrom);
                         });

// Another program reading the run (on its rollback journal) while a receiver's results commit: the commit
// is refused, and its batch is given up whole: no transaction of it stays open, and nothing of it reaches
// the file, not even with the next save.
TEST_F(RunSafety, AResultsCommitRefusedForAnotherProgramLeavesNoTransactionAndNothingOfItsBatch) {
    Site();
    for (const char* count : {"1", "3"}) {
        SCOPED_TRACE(count);
        ReopenWithRollbackJournal(
            runs / "site", [this] { manager.DeleteDocument(doc); }, [this] { OpenRun(); });
        ScopedEnv threads("QAR_CALC_THREADS", count);
        ChildProcess reader({QAR_RUN_WRITER, "read", runs / "site"});
        ASSERT_TRUE(reader.Started());
        std::atomic<bool> reading{false};
        SetAttenuationProbe([&](int receiver) {
            if (receiver == 0 && !reading.exchange(true)) {
                reader.WriteLine("read");
                EXPECT_EQ(reader.ReadLine(), "reading");
            }
        });
        CalculateSoundLevels(nullptr, *doc);
        SetAttenuationProbe(nullptr);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().caption, "DB Error");
        EXPECT_NE(boxes.Last().text.find("(-2105)"), std::string::npos) << boxes.Last().text;
        EXPECT_EQ(db->TransactionDepth(), 1) << "only the run's own transaction is open";
        EXPECT_EQ(State(), 0);
        reader.CloseInput();
        EXPECT_EQ(reader.Wait(), 0);

        boxes.ClearRecord();
        EXPECT_TRUE(doc->Commit(true));
        EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().text;
        Reopen();
        EXPECT_EQ(Calculated(Energies()), 0);
    }
}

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
// the same, on one thread with a note, or on two threads without one, and its results are the same; no
// copy folder is left there.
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
        EXPECT_TRUE(fs::is_empty(temp.path())) << "no copy folder is left";
        RemoveResults();
    }
    vfs->LimitFolder("", 0);
}

// A temporary folder with room for the files of one, two or three copies and nothing more, as a small file
// system has: the threads that fit calculate, for a copy needs no room beside its files; with one copy the
// calculation runs on one thread with a note.
TEST_F(RunSafety, ATemporaryFolderWithRoomForTheCopiesAndNothingMoreCalculatesOnTheThreadsThatFit) {
    Site();
    const std::vector<float> reference = Reference();
    std::uintmax_t copySize = 0;
    {
        TempDir probe;
        ASSERT_EQ(PtCopyCommittedData((runs / "site").c_str(), probe.path().c_str(), true), PtOK);
        copySize = fs::file_size(probe / "objects.dat") + fs::file_size(runs / "site/objects.idx");
    }
    TempDir temp;
    ScopedEnv folder("TMPDIR", temp.path());
    ScopedEnv threads("QAR_CALC_THREADS", "4");
    for (int copies : {1, 2, 3}) {
        SCOPED_TRACE(copies);
        vfs->LimitFolderSize(temp.path(), std::uintmax_t(copies) * copySize);
        CalculateSoundLevels(nullptr, *doc);
        EXPECT_EQ(State(), 2);
        EXPECT_EQ(Energies(), reference);
        if (copies == 1) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_NE(boxes.Last().text.find("has no room for the copies of the run"), std::string::npos)
                << boxes.Last().text;
        } else {
            EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().text;
        }
        EXPECT_TRUE(fs::is_empty(temp.path()));
        RemoveResults();
    }
}

// Each open of the threads' copies failing in turn, as a failing disk fails one: a copy that cannot be made
// or opened costs one thread, with fewer than two the calculation runs on one thread with a note saying
// which, and nothing else changes: no error, the same results, no copy left.
TEST_F(RunSafety, ACopyThatCannotBeOpenedCostsOneThread) {
    Site();
    const std::vector<float> reference = Reference();
    TempDir temp;
    ScopedEnv folder("TMPDIR", temp.path());
    for (const std::string count : {"2", "3"}) {
        SCOPED_TRACE(count);
        ScopedEnv threads("QAR_CALC_THREADS", count);
        vfs->FailOpen(temp.path(), 0, 0); // counts the opens of a calculation with nothing in the way
        CalculateSoundLevels(nullptr, *doc);
        const int opens = vfs->OpensCounted();
        ASSERT_GE(opens, std::stoi(count) * 2);
        RemoveResults();
        std::set<std::string> notes;
        for (int n = 1; n <= opens; ++n) {
            SCOPED_TRACE(n);
            vfs->FailOpen(temp.path(), n, EIO);
            CalculateSoundLevels(nullptr, *doc);
            EXPECT_EQ(State(), 2);
            EXPECT_EQ(Energies(), reference);
            ASSERT_LE(boxes.Count(), 1u) << boxes.Last().text;
            if (boxes.Count() == 1) {
                EXPECT_NE(boxes.Last().text.find("so the calculation ran on one thread."), std::string::npos)
                    << boxes.Last().text;
                notes.insert(boxes.Last().text.substr(0, boxes.Last().text.find(" the temporary folder")));
            }
            EXPECT_TRUE(fs::is_empty(temp.path()));
            RemoveResults();
        }
        if (count == "2") {
            const std::string copies =
                "The copies of the run that the calculation threads read could not be ";
            EXPECT_EQ(notes, (std::set<std::string>{copies + "made in", copies + "opened in"}))
                << "a copy that could not be made, or one that did not open, left one thread";
        } else {
            EXPECT_TRUE(notes.empty()) << *notes.begin();
        }
    }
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
    Save();
    FPreferences* p = doc->GetPreferences();
    p->resultsState = 2; // still valid, as the user may have kept them
    ASSERT_EQ(p->Store(3), PtOK);
    p->Release();
    doc->SetDirty();
    ASSERT_TRUE(doc->Commit(false));

    boxes.ClearRecord();
    boxes.Answer(IDYES);
    CalculateSoundLevels(nullptr, *doc);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, "Current results are valid.\nDiscard and recalculate?");
    EXPECT_NE(boxes.Last().text.find("Barrier 'Barrier1' point 1"), std::string::npos) << boxes.Last().text;
    EXPECT_EQ(Energies(), before);
    EXPECT_EQ(State(), 2) << "nothing was removed: the results are still valid";
}

// Results made stale by a change, a Calculate that the input check refuses, and the check switched off: the
// next Calculate replaces every stale result, for the refused one left the state that says they are stale.
TEST_F(RunSafety, StaleResultsAreReplacedAfterARefusedCalculate) {
    Site();
    AddReceiver("Twin", 50.0f); // where R50 is: the input check refuses the pair
    Save();
    CalculateSoundLevels(nullptr, *doc);
    ASSERT_EQ(State(), 2);
    const std::vector<PtObjectId> stale = ResultIds();
    FBarrier* wall = dynamic_cast<FBarrier*>(doc->GetObjectAt(doc->Barriers(), 0));
    ASSERT_NE(wall, nullptr);
    FPoint* point = nullptr;
    ASSERT_EQ(wall->GetFirstPoint(point), PtOK);
    point->x.value = -2400.0f;
    ASSERT_EQ(point->Store(3), PtOK);
    wall->ReleasePoint(point);
    wall->Release();
    Save();
    ASSERT_EQ(State(), 0);

    WritePrivateProfileString("Diagnostics", "skipInputCheck", "0", "qar.ini");
    CalculateSoundLevels(nullptr, *doc);
    EXPECT_EQ(boxes.Last().text, "Error(s) found in input data\nFix error(s) and try again");
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(ResultIds(), stale) << "nothing removed";

    WritePrivateProfileString("Diagnostics", "skipInputCheck", "1", "qar.ini");
    boxes.ClearRecord();
    CalculateSoundLevels(nullptr, *doc);
    EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().text;
    EXPECT_EQ(State(), 2);
    const std::vector<PtObjectId> fresh = ResultIds();
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_NE(fresh[i], 0) << kNames[i];
        EXPECT_NE(fresh[i], stale[i]) << kNames[i] << " kept its stale results";
    }
}

// Recalculations leave no intermediate record behind in the database, on one thread as on three: the run's
// run-time records are as many after the tenth as after the first, none.
TEST_F(RunSafety, RecalculationsLeaveNoRunTimeRecordBehind) {
    Site();
    for (const char* count : {"1", "3"}) {
        SCOPED_TRACE(count);
        ScopedEnv threads("QAR_CALC_THREADS", count);
        for (int i = 0; i < 10; ++i) {
            boxes.Answer(IDYES);
            CalculateSoundLevels(nullptr, *doc);
            ASSERT_EQ(State(), 2);
            PtAllSet<FRunTime> records(db);
            EXPECT_EQ(records.Count(), 0) << i;
        }
    }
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
    EXPECT_EQ(boxes.boxes[1].caption, "DB Error") << boxes.boxes[1].text;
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

// A run opened while another program held its write lock for a moment, so that the opening's own store was
// refused, then changed: Calculate's save first stores the change, and the run is calculated.
TEST_F(RunSafety, CalculateOfARunOpenedUnderAPassingLockSavesFirstAndCalculates) {
    Site();
    manager.DeleteDocument(doc);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2((runs / "site/objects.dat").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    OpenRun();
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "DB Error");
    AddReceiver("R500", 500.0f);
    doc->MarkChanged(true, true);

    boxes.ClearRecord();
    boxes.Answer(IDOK);     // save first
    boxes.Answer(IDOK);     // the box of a save that failed
    boxes.Answer(IDCANCEL); // the question asked again
    CalculateSoundLevels(nullptr, *doc);
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              "You must save the changes to this run before Calculating Sound Results.  Save the changes?");
    for (const auto& box : boxes.boxes)
        EXPECT_EQ(box.caption.rfind("DB", 0), std::string::npos) << box.text;
    EXPECT_EQ(State(), 2);
    Reopen();
    FReceiver* late = doc->FindReceiverByName("R500");
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->results.HasTarget());
    late->Release();
    EXPECT_EQ(State(), 2);
}
