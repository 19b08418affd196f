/*
 * Checks what happens when several writers or readers use the same run. Separate programs are kept
 * apart by the run's lock, while connections inside this program share it and depend on identities
 * and SQLite's own locking. Child processes run QAR_RUN_WRITER and report through output lines and
 * exit codes. Objects made here go through MakeIn, and StoredNames reads back the names the run
 * holds.
 */
#include "ChildProcess.h"
#include "RollbackJournal.h"
#include "TestClasses.h"

#include <sqlite3.h>

#include <set>
#include <string>

namespace {

// Without kept, the object is stored and released, and just its identity survives. With kept, it
// comes back assigned but not stored, and the caller takes over Store and Release; a test can then
// place another write between the two steps.
PtObjectId MakeIn(PtBase& db, const std::string& name, PtObject** kept = nullptr) {
    auto* thing = new TThing();
    thing->name = name.c_str();
    EXPECT_EQ(thing->AssignToDatabase(&db), PtOK);
    if (kept) {
        *kept = thing;
        return thing->ObjectId();
    }
    EXPECT_EQ(thing->Store(), PtOK);
    PtObjectId oid = thing->ObjectId();
    thing->Release();
    return oid;
}

// Every TThing's name in the run, checking that no name comes twice.
std::set<std::string> StoredNames(PtBase& db) {
    std::set<std::string> names;
    PtAllSet<TThing> all(&db);
    for (int16 code = all.Seek(0, PtFromStart); code == PtOK; code = all.Seek(1, PtFromCurrent)) {
        TThing* thing = nullptr;
        EXPECT_EQ(all.Get(thing, 0, PtFromCurrent), PtOK);
        // A failed Get is only recorded by EXPECT, so stop here rather than use a null pointer.
        if (!thing)
            break;
        EXPECT_TRUE(names.insert(thing->name.c_str()).second) << thing->name.c_str();
        // Each object got from the set is handed back before the next Seek.
        all.PutBack(thing);
    }
    return names;
}

} // namespace

TEST_F(RunDatabase, ASecondProgramIsToldTheRunIsInUseAndACrashLeavesNoLock) {
    ChildProcess probe({QAR_RUN_WRITER, "probe", dictionaryFile, runDir});
    ASSERT_TRUE(probe.Started());
    EXPECT_EQ(probe.ReadLine(), std::to_string(PtRunInUse));
    EXPECT_EQ(probe.Wait(), 1);
    EXPECT_NE(std::string(ErrorText(PtRunInUse)).find("is in use by another program"), std::string::npos);

    // The holder can take the lock only once this program has let go of it.
    ASSERT_EQ(db.CloseDatabase(), PtOK);
    ChildProcess holder({QAR_RUN_WRITER, "lock", runDir});
    // Waiting for this line ensures the lock is taken before the open below tries it.
    ASSERT_EQ(holder.ReadLine(), "held");
    EXPECT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), PtRunInUse);
    EXPECT_EQ(db.GetState(), PtBase::Connected);
    holder.Kill();
    EXPECT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), PtOK) << "the lock went with the program";
}

TEST_F(RunDatabase, TwoProgramsWritingOneRunLoseNothing) {
    ASSERT_EQ(db.CloseDatabase(), PtOK);
    const int rounds = 25, perRound = 8;
    ChildProcess a({QAR_RUN_WRITER, "write", dictionaryFile, runDir, "a", std::to_string(rounds),
                    std::to_string(perRound)});
    ChildProcess b({QAR_RUN_WRITER, "write", dictionaryFile, runDir, "b", std::to_string(rounds),
                    std::to_string(perRound)});
    EXPECT_EQ(a.Wait(), 0) << a.ReadLine(std::chrono::milliseconds(10));
    EXPECT_EQ(b.Wait(), 0) << b.ReadLine(std::chrono::milliseconds(10));

    ASSERT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), PtOK);
    std::set<std::string> names = StoredNames(db);
    // 2 programs x 25 rounds x 8 objects = 400 distinct names.
    EXPECT_EQ(names.size(), std::size_t(2 * rounds * perRound));
    for (const char* tag : {"a", "b"})
        for (int r = 0; r < rounds; ++r)
            for (int i = 0; i < perRound; ++i) {
                std::string name = std::string(tag) + " " + std::to_string(r) + " " + std::to_string(i);
                EXPECT_TRUE(names.count(name)) << name << " was lost";
            }
}

// Two connections of one program share the run's lock: the identities alone must keep them apart.
TEST_F(RunDatabase, TwoWritersPastTheLockNeverShareAnIdentity) {
    PtBase other;
    other.ConnectDatabase("LOCAL");
    ASSERT_EQ(other.OpenDatabase(runDir.c_str(), 2, dictionary), PtOK);
    for (int round = 0; round < 10; ++round) {
        // Both assign before either stores, outside and inside transactions.
        PtObject* first = nullptr;
        // Passing first leaves this object unstored, so the other connection assigns and stores in
        // between.
        MakeIn(db, "db " + std::to_string(round), &first);
        MakeIn(other, "other " + std::to_string(round));
        EXPECT_EQ(first->Store(), PtOK);
        first->Release();
        for (PtBase* writer : {&db, &other}) {
            ASSERT_EQ(writer->BeginTransaction(), PtOK);
            // Three objects a round, numbered round * 10 + i: round 2 gives 20, 21 and 22, so no
            // name repeats across rounds.
            for (int i = 0; i < 3; ++i)
                MakeIn(*writer, (writer == &db ? "db t" : "other t") + std::to_string(round * 10 + i));
            ASSERT_EQ(writer->CommitTransaction(), PtOK);
        }
    }
    other.CloseDatabase();
    Reopen();
    // Each round adds 2 objects outside transactions and 2 x 3 inside them: 10 x 8 = 80.
    EXPECT_EQ(StoredNames(db).size(), 80u);
}

TEST_F(RunDatabase, AStoreNeverReplacesARowItDidNotLoad) {
    PtObject* mine = nullptr;
    PtObjectId first = MakeIn(db, "mine", &mine);
    // A writer that ignores the identity counter puts a row where the next identity would be.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((runDir + "/objects.dat").c_str(), &raw), SQLITE_OK);
    // Uses the identity that mine holds but has not stored, under TEmpty's class number, so the
    // later Load shows by its type whose row survived.
    std::string sql = "INSERT INTO objects VALUES(" + std::to_string(first) + ", 9005, x'')";
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    EXPECT_NE(mine->Store(), PtOK) << "refused, not put over the other writer's row";
    mine->Release();
    Reopen();
    PtObject* theirs = nullptr;
    ASSERT_EQ(db.Load(first, theirs), PtOK);
    EXPECT_NE(dynamic_cast<TEmpty*>(theirs), nullptr);
    theirs->Release();
}

TEST_F(RunDatabase, ACommitRefusedWhileAnotherReadsKeepsTheTransactionForTheNextCommit) {
    // With a rollback journal a reader's shared lock holds up a commit; with a write-ahead log it
    // would not, and the refusal below would not occur.
    ReopenWithRollbackJournal(
        runDir, [&] { db.CloseDatabase(); },
        [&] { ASSERT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), PtOK); });
    ASSERT_EQ(db.BeginTransaction(), PtOK);
    MakeIn(db, "first");
    PtBase reader;
    reader.ConnectDatabase("LOCAL");
    ASSERT_EQ(reader.OpenDatabase(runDir.c_str(), 2, dictionary), PtOK);
    ASSERT_EQ(reader.BeginTransaction(), PtOK);
    PtAllSet<TThing> seen(&reader);
    // Reads inside the reader's open transaction, which keeps the shared lock until the abort. The
    // count is 0 because "first" is not committed yet.
    EXPECT_EQ(seen.Count(), 0);

    EXPECT_NE(db.CommitTransaction(), PtOK);
    EXPECT_EQ(db.TransactionDepth(), 1) << "still open, with what it holds";
    reader.AbortTransaction();
    reader.CloseDatabase();
    // Added after the refusal, so the final set proves both that the old work was kept and that
    // the transaction still takes new work.
    MakeIn(db, "second");
    ASSERT_EQ(db.CommitTransaction(), PtOK);
    Reopen();
    EXPECT_EQ(StoredNames(db), (std::set<std::string>{"first", "second"}));
}
