#include "FaultVfs.h"
#include "TestClasses.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

namespace {
TThing* LoadThing(PtBase& db, PtObjectId oid) {
    PtObject* o = nullptr;
    EXPECT_EQ(db.Load(oid, o), PtOK);
    return dynamic_cast<TThing*>(o);
}
} // namespace

TEST_F(RunDatabase, DepthCountsOpenTransactions) {
    EXPECT_EQ(db.TransactionDepth(), 0);
    EXPECT_EQ(db.CommitTransaction(), PtNoTransaction);
    EXPECT_EQ(db.AbortTransaction(), PtNoTransaction);
    ASSERT_EQ(db.BeginTransaction(), PtOK);
    ASSERT_EQ(db.BeginTransaction(), PtOK);
    EXPECT_EQ(db.TransactionDepth(), 2);
    ASSERT_EQ(db.CommitTransaction(), PtOK);
    EXPECT_EQ(db.TransactionDepth(), 1);
    ASSERT_EQ(db.AbortTransaction(), PtOK);
    EXPECT_EQ(db.TransactionDepth(), 0);
}

TEST_F(RunDatabase, CommitAtDepthOneAndTwoPersists) {
    ASSERT_EQ(db.BeginTransaction(), PtOK);
    PtObjectId a = Make<TThing>("outer");
    ASSERT_EQ(db.BeginTransaction(), PtOK);
    PtObjectId b = Make<TThing>("inner");
    ASSERT_EQ(db.CommitTransaction(), PtOK);
    ASSERT_EQ(db.CommitTransaction(), PtOK);
    Reopen();
    PtAllSet<TThing> all(&db);
    EXPECT_EQ(all.Count(), 2);
    TThing* t = LoadThing(db, a);
    EXPECT_STREQ(t->name, "outer");
    t->Release();
    t = LoadThing(db, b);
    EXPECT_STREQ(t->name, "inner");
    t->Release();
}

TEST_F(RunDatabase, AbortAtDepthTwoRestoresInMemoryCopies) {
    PtObjectId a = Make<TThing>("before", 1);
    TThing* t = LoadThing(db, a);
    ASSERT_EQ(db.BeginTransaction(), PtOK);
    t->count = 2;
    ASSERT_EQ(t->Store(), PtOK);
    ASSERT_EQ(db.BeginTransaction(), PtOK); // an edit inside the long transaction
    t->name = "during";
    t->count = 3;
    ASSERT_EQ(t->Store(), PtOK);
    PtObjectId made = Make<TThing>("made in edit");
    ASSERT_EQ(db.AbortTransaction(), PtOK);
    EXPECT_STREQ(t->name, "before") << "back to what the outer transaction stored";
    EXPECT_EQ(t->count, 2);
    PtAllSet<TThing> all(&db);
    EXPECT_EQ(all.Count(), 1);
    PtObject* none = nullptr;
    EXPECT_EQ(db.Load(made, none), PtObjectDeleted);
    ASSERT_EQ(db.AbortTransaction(), PtOK);
    EXPECT_EQ(t->count, 1);
    t->Release();
}

TEST_F(RunDatabase, AnInnerCommitIsUndoneWithTheOuterAbort) {
    // An edit applied in a dialog (inner level committed), then the run reverted (outer level aborted).
    PtObjectId a = Make<TThing>("a stored", 1);
    PtObjectId b = Make<TThing>("b stored", 10);
    TThing* ta = LoadThing(db, a);
    TThing* tb = LoadThing(db, b);
    ASSERT_EQ(db.BeginTransaction(), PtOK);
    ta->count = 2;
    ASSERT_EQ(ta->Store(), PtOK);
    ASSERT_EQ(db.BeginTransaction(), PtOK);
    ta->name = "a in edit";
    ta->count = 3;
    ASSERT_EQ(ta->Store(), PtOK);
    tb->name = "b in edit";
    tb->count = 11;
    ASSERT_EQ(tb->Store(), PtOK);
    PtObjectId made = Make<TThing>("made in edit");
    ASSERT_EQ(db.CommitTransaction(), PtOK);
    EXPECT_EQ(tb->count, 11) << "committed into the outer level";
    ASSERT_EQ(db.AbortTransaction(), PtOK);
    EXPECT_STREQ(ta->name, "a stored");
    EXPECT_EQ(ta->count, 1) << "the value stored before the outer level, not the inner level's start";
    EXPECT_STREQ(tb->name, "b stored") << "changed only in the inner level";
    EXPECT_EQ(tb->count, 10);
    PtObject* none = nullptr;
    EXPECT_EQ(db.Load(made, none), PtObjectDeleted);
    ta->Release();
    tb->Release();
    Reopen();
    TThing* again = LoadThing(db, b);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->count, 10);
    again->Release();
}

TEST_F(RunDatabase, AbortAtDepthOneBringsBackDeletedObjects) {
    PtObjectId a = Make<TThing>("keep");
    TThing* t = LoadThing(db, a);
    ASSERT_EQ(db.BeginTransaction(), PtOK);
    ASSERT_EQ(t->Delete(), PtOK);
    PtAllSet<TThing> all(&db);
    EXPECT_EQ(all.Count(), 0);
    ASSERT_EQ(db.AbortTransaction(), PtOK);
    EXPECT_EQ(all.Count(), 1);
    EXPECT_FALSE(t->IsDeleted());
    TThing* again = LoadThing(db, a);
    EXPECT_EQ(again, t) << "the same instance again";
    again->Release();
    t->Release();
}

TEST_F(RunDatabase, CloseWithAnOpenTransactionCommitsNothing) {
    ASSERT_EQ(db.BeginTransaction(), PtOK);
    Make<TThing>("uncommitted");
    Reopen();
    PtAllSet<TThing> all(&db);
    EXPECT_EQ(all.Count(), 0);
    EXPECT_EQ(db.TransactionDepth(), 0);
}

TEST_F(RunDatabase, StoreWithoutTransactionIsAtomicAndImmediate) {
    PtObjectId a = Make<TThing>("solo");
    // A second connection sees it at once.
    PtBase other;
    other.ConnectDatabase("LOCAL");
    ASSERT_EQ(other.OpenDatabase(runDir.c_str(), 2, dictionary), PtOK);
    PtObject* seen = nullptr;
    ASSERT_EQ(other.Load(a, seen), PtOK);
    seen->Release();
    other.CloseDatabase();
}

// A commit the database throws away itself (the disk is full) is begun again with everything the objects
// in memory hold: new, changed and deleted objects alike, and the identities handed out stay unique.
TEST_F(RunDatabase, ACommitThrownAwayForAFullDiskIsBegunAgainWithEverything) {
    const PtObjectId kept = Make<TThing>("kept");
    const PtObjectId gone = Make<TThing>("gone");
    Reopen();
    FaultVfsScope vfs;
    Reopen(); // through the file layer
    ASSERT_EQ(db.BeginTransaction(), PtOK);
    const PtObjectId added = Make<TThing>("added");
    TThing* t = LoadThing(db, kept);
    t->name = "changed";
    ASSERT_EQ(t->Store(), PtOK);
    t->Release();
    t = LoadThing(db, gone);
    ASSERT_EQ(t->Delete(), PtOK);
    t->Release();

    vfs->FillDisk(runDir);
    EXPECT_EQ(db.CommitTransactionKeepingChanges(), PtSqliteBase - SQLITE_FULL);
    vfs->FillDisk("");
    EXPECT_EQ(db.TransactionDepth(), 1) << "open again, as after a refused commit";
    const PtObjectId later = Make<TThing>("later");
    EXPECT_NE(later, added);
    EXPECT_NE(later, kept);
    ASSERT_EQ(db.CommitTransaction(), PtOK);

    Reopen();
    PtAllSet<TThing> all(&db);
    EXPECT_EQ(all.Count(), 3);
    for (auto [oid, name] :
         {std::pair<PtObjectId, const char*>{kept, "changed"}, {added, "added"}, {later, "later"}}) {
        t = LoadThing(db, oid);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_STREQ(t->name, name);
        t->Release();
    }
    PtObject* none = nullptr;
    EXPECT_NE(db.Load(gone, none), PtOK);
}

// A run whose data file opens for reading only cannot be worked on: refused at the open with its own code.
TEST_F(RunDatabase, ARunThatCanOnlyBeReadIsRefusedAtTheOpen) {
    FaultVfsScope vfs;
    db.CloseDatabase();
    vfs->ReadOnlyFolder(runDir);
    EXPECT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), PtReadOnlyRun);
    EXPECT_EQ(db.GetState(), PtBase::Connected);
    EXPECT_NE(std::string(ErrorText(PtReadOnlyRun)).find("open the copy"), std::string::npos);
    vfs->ReadOnlyFolder("");
    EXPECT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), PtOK);
}

// SQLite opens a data file it cannot open for writing for reading only, whatever kept it from writing: a
// file that may not be written is refused as read-only, any other cause with the system's own text.
TEST_F(RunDatabase, ARunThatCannotBeWrittenIsRefusedWithItsCause) {
    FaultVfsScope vfs;
    db.CloseDatabase();
    struct Case {
        int error;
        int16 code;
        const char* text;
    };
    for (const Case& c :
         {Case{EACCES, PtReadOnlyDataFile, "The run's file objects.dat is read-only here"},
          Case{EROFS, PtReadOnlyRun, "The run's folder is read-only"},
          Case{EIO, PtSystemError(EIO), "The run's files cannot be opened: Input/output error."},
          Case{ENXIO, PtSystemError(ENXIO), "opened: No such device or address."}}) {
        SCOPED_TRACE(c.error);
        vfs->RefuseWriting(std::string(runDir) + "/objects.dat", c.error);
        EXPECT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), c.code);
        EXPECT_EQ(db.GetState(), PtBase::Connected);
        EXPECT_NE(std::string(ErrorText(c.code)).find(c.text), std::string::npos) << ErrorText(c.code);
    }
    vfs->RefuseWriting("", 0);
    EXPECT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), PtOK);
}

// A log and index left beside the data file by another user's killed program, which this user may not
// write: the library would open the run for reading only and fail every store. Such a run is refused with
// a text naming the file; a folder in a file's place with the system's reason, naming the file too.
TEST_F(RunDatabase, ARunWhoseFilesBesideItCannotBeWrittenIsRefusedNamingTheFile) {
    FaultVfsScope vfs;
    db.CloseDatabase();
    // A link at the name, to a file that may be written, is refused as the library refuses it, naming the
    // file: it is never opened through the link.
    enum Kind { File, Folder, Link };
    struct Case {
        const char* file;
        Kind kind; // File: one the system will not open for writing
        int16 code;
        const char* text;
    };
    for (const Case& c : {
             Case{
                 "objects.dat-wal", File, PtReadOnlyRunFile(PtRunFile::Log),
                 "The run's file objects.dat-wal may not be written here, so the run cannot be opened here."},
             Case{"objects.dat-shm", File, PtReadOnlyRunFile(PtRunFile::SharedMemory),
                  "The run's file objects.dat-shm may not be written here"},
             Case{"objects.dat-journal", File, PtReadOnlyRunFile(PtRunFile::Journal),
                  "The run's file objects.dat-journal may not be written here"},
             Case{"objects.dat-wal", Folder, PtSystemError(PtRunFile::Log, EISDIR),
                  "The run's file objects.dat-wal cannot be opened: Is a directory."},
             Case{"objects.dat-shm", Folder, PtSystemError(PtRunFile::SharedMemory, EISDIR),
                  "The run's file objects.dat-shm cannot be opened: Is a directory."},
             Case{"objects.dat-wal", Link, PtSystemError(PtRunFile::Log, ELOOP),
                  "The run's file objects.dat-wal cannot be opened: Too many levels of symbolic links."},
             Case{"objects.dat-shm", Link, PtSystemError(PtRunFile::SharedMemory, ELOOP),
                  "The run's file objects.dat-shm cannot be opened: Too many levels of symbolic links."},
             Case{"objects.dat-journal", Link, PtSystemError(PtRunFile::Journal, ELOOP),
                  "The run's file objects.dat-journal cannot be opened: Too many levels of symbolic links."},
         }) {
        SCOPED_TRACE(std::string(c.file) + (c.kind == Folder ? " folder"
                                            : c.kind == Link ? " link"
                                                             : " file"));
        const std::string beside = runDir + "/" + c.file;
        const std::string outside = runDir + ".outside";
        if (c.kind == Folder) {
            std::filesystem::create_directory(beside);
        } else if (c.kind == Link) {
            std::ofstream(outside) << "the user's own";
            std::filesystem::create_symlink(outside, beside);
        } else {
            std::ofstream(beside).flush();
            vfs->RefuseWriting(beside, EACCES);
        }
        EXPECT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), c.code);
        EXPECT_EQ(db.GetState(), PtBase::Connected);
        EXPECT_NE(std::string(ErrorText(c.code)).find(c.text), std::string::npos) << ErrorText(c.code);
        vfs->RefuseWriting("", 0);
        std::filesystem::remove_all(beside);
        if (c.kind == Link) {
            std::ifstream in(outside);
            std::string text;
            std::getline(in, text);
            EXPECT_EQ(text, "the user's own");
            std::filesystem::remove(outside);
        }
    }
    EXPECT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), PtOK);
}

// A store the database refused inside a transaction is missing from it: the transactions say so until the
// one it happened in ends, or until the same change is made. An inner transaction's commit passes a refusal,
// or the change that made it good, on to the outer one; its abort takes either back with the rest.
TEST_F(RunDatabase, ARefusedChangeCountsUntilItIsMadeOrItsTransactionEnds) {
    const PtObjectId kept = Make<TThing>("kept");
    const PtObjectId other = Make<TThing>("other");
    TThing* t = LoadThing(db, kept);
    TThing* o = LoadThing(db, other);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(o, nullptr);
    // Another connection holding the write lock refuses the change at once.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2((runDir + "/objects.dat").c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    const auto refused = [&](const std::function<int16()>& change) {
        EXPECT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        const int16 code = change();
        EXPECT_EQ(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(code, PtSqliteBase - SQLITE_BUSY);
        return code;
    };
    const int16 busy = PtSqliteBase - SQLITE_BUSY;
    // A new object, given its identity before the write lock is taken.
    auto* fresh = new TThing();
    ASSERT_EQ(fresh->AssignToDatabase(&db), PtOK);
    auto* unheld = new TThing();
    ASSERT_EQ(unheld->AssignToDatabase(&db), PtOK);
    const auto store = [&] { return t->Store(); };

    enum class Then {
        InnerCommits,
        InnerAborts,
        MadeInOuter,
        MadeInInnerCommitted,
        MadeInInnerAborted,
        OtherObjectStored,
        DeletedAfterAll,
        LetGoUnstored,
        StoreAfterRefusedDeletion
    };
    for (Then then : {Then::InnerCommits, Then::InnerAborts, Then::MadeInOuter, Then::MadeInInnerCommitted,
                      Then::MadeInInnerAborted, Then::OtherObjectStored, Then::DeletedAfterAll,
                      Then::LetGoUnstored, Then::StoreAfterRefusedDeletion}) {
        SCOPED_TRACE(int(then));
        ASSERT_EQ(db.BeginTransaction(), PtOK);
        t->name = "refused";
        switch (then) {
        case Then::InnerCommits:
        case Then::InnerAborts:
            ASSERT_EQ(db.BeginTransaction(), PtOK);
            EXPECT_EQ(db.FailedChange(), PtOK);
            refused(store);
            EXPECT_EQ(db.FailedChange(), busy);
            EXPECT_EQ(db.RefusedChange(kept), busy);
            if (then == Then::InnerCommits) {
                ASSERT_EQ(db.CommitTransaction(), PtOK);
                EXPECT_EQ(db.FailedChange(), busy) << "the outer transaction lacks the change as well";
            } else {
                ASSERT_EQ(db.AbortTransaction(), PtOK);
                EXPECT_EQ(db.FailedChange(), PtOK);
            }
            break;
        case Then::MadeInOuter:
            refused(store);
            ASSERT_EQ(t->Store(), PtOK);
            EXPECT_EQ(db.FailedChange(), PtOK) << "the change was made after all";
            EXPECT_EQ(db.RefusedChange(kept), PtOK);
            break;
        case Then::MadeInInnerCommitted:
        case Then::MadeInInnerAborted:
            refused(store);
            ASSERT_EQ(db.BeginTransaction(), PtOK);
            ASSERT_EQ(t->Store(), PtOK);
            EXPECT_EQ(db.FailedChange(), PtOK);
            if (then == Then::MadeInInnerCommitted) {
                ASSERT_EQ(db.CommitTransaction(), PtOK);
                EXPECT_EQ(db.FailedChange(), PtOK);
            } else {
                ASSERT_EQ(db.AbortTransaction(), PtOK);
                EXPECT_EQ(db.FailedChange(), busy) << "the store that made it went with the edit";
            }
            break;
        case Then::OtherObjectStored:
            refused(store);
            ASSERT_EQ(o->Store(), PtOK);
            EXPECT_EQ(db.FailedChange(), busy);
            break;
        case Then::DeletedAfterAll:
            refused([&] { return fresh->Store(); });
            ASSERT_EQ(fresh->Delete(), PtOK);
            EXPECT_EQ(db.FailedChange(), PtOK) << "what was refused is gone";
            break;
        case Then::LetGoUnstored:
            refused([&] { return unheld->Store(); });
            unheld->Release();
            unheld = nullptr;
            EXPECT_EQ(db.FailedChange(), PtOK) << "nothing in memory holds what was refused";
            break;
        case Then::StoreAfterRefusedDeletion:
            refused([&] { return o->Delete(); });
            ASSERT_EQ(o->Store(), PtOK);
            EXPECT_EQ(db.FailedChange(), busy) << "a store does not delete the object";
            ASSERT_EQ(o->Delete(), PtOK);
            EXPECT_EQ(db.FailedChange(), PtOK);
            break;
        }
        ASSERT_EQ(db.AbortTransaction(), PtOK);
        EXPECT_EQ(db.FailedChange(), PtOK);
        EXPECT_EQ(db.RefusedChange(kept), PtOK);
    }
    t->Release();
    o->Release();
    fresh->Release();
    sqlite3_close(writer);
}
