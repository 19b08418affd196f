// Re-reading an object, and the clean-up and reorganisation of a run through the base manager.
#include "TestClasses.h"

#include "platform/objdb/PtMaintenance.h"

#include <sqlite3.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
// The count is read over a separate read-only connection, so it reflects the file and not what a
// manager holds in memory. A failed open, prepare or step leaves -1, which no COUNT(*) can return.
// SQLite accepts a null statement in finalize and a null handle in close, so the calls need no
// guards.
std::int64_t Rows(const std::string& folder, const char* sql) {
    sqlite3* db = nullptr;
    std::int64_t n = -1;
    if (sqlite3_open_v2((folder + "/objects.dat").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            n = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return n;
}

// ASSERT_EQ returns from this helper only, so after a failed open the calling test still carries
// on. The statement bypasses the object manager, and the test closes the run before using it.
void Exec(const std::string& folder, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((folder + "/objects.dat").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}
} // namespace

TEST_F(RunDatabase, RereadDiscardsChangesInMemoryAndKnowsDeletedObjects) {
    PtObjectId oid = Make<TThing>("W1", 4);
    PtObject* loaded = nullptr;
    ASSERT_EQ(db.Load(oid, loaded), PtOK);
    auto* thing = static_cast<TThing*>(loaded);
    thing->count = 99;
    thing->name = "changed";
    EXPECT_EQ(db.Reread(thing), PtOK);
    EXPECT_EQ(thing->count, 4);
    EXPECT_STREQ(thing->name, "W1");
    ASSERT_EQ(thing->Delete(), PtOK);
    // Delete removes the stored object while this reference keeps the one in memory, so the
    // pointer stays usable for Reread until Release.
    EXPECT_EQ(db.Reread(thing), PtObjectDeleted);
    thing->Release();
    EXPECT_EQ(db.Reread(nullptr), PtBadArgument);
}

TEST_F(RunDatabase, CleanupAndReorganizeKeepEveryObjectAndDropStaleLinks) {
    std::vector<PtObjectId> kept;
    // Each count equals its index, so after the reorganisation kept[7] must load with count 7; a
    // mixed-up id would show.
    for (int i = 0; i < 20; ++i)
        kept.push_back(Make<TThing>(("T" + std::to_string(i)).c_str(), int16(i)));
    PtObjectId gone = Make<TThing>("gone");
    for (int i = 0; i < 200; ++i)
        Make<TOther>("scratch");
    CloseRunDatabase();
    // A holder that no longer exists, and free pages for the reorganisation to give back.
    Exec(runDir, ("INSERT INTO links(src, target) VALUES(987654, " + std::to_string(gone) + ")").c_str());
    // The scratch objects were made last, so the highest oid belongs to one of them and the
    // subquery yields their class: all 200 go, while the 21 TThing rows stay.
    Exec(runDir, "DELETE FROM objects WHERE class = (SELECT class FROM objects ORDER BY oid DESC LIMIT 1)");
    Exec(runDir, "DELETE FROM keys WHERE oid NOT IN (SELECT oid FROM objects)");
    // Measured after the deletes, because SQLite normally keeps freed pages in the file; the later
    // size check then counts only what the manager gives back.
    const auto sizeBefore = fs::file_size(runDir + "/objects.dat");

    int16 code = 0;
    dictionary = OpenDictionary("LOCAL", dictionaryFile.c_str(), &code);
    ASSERT_NE(dictionary, nullptr);
    std::unique_ptr<PtBase> base;
    ASSERT_EQ(PtGetBase("LOCAL", runDir.c_str(), dictionary, base), PtOK);
    EXPECT_EQ(base->LinkCount(gone), 1);
    EXPECT_EQ(base->Cleanup(), PtOK);
    EXPECT_EQ(base->LinkCount(gone), 0);
    EXPECT_EQ(base->Reorganize(dictionary), PtOK);
    EXPECT_EQ(base->GetState(), PtBase::Open);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        PtObject* object = nullptr;
        ASSERT_EQ(base->Load(kept[i], object), PtOK);
        EXPECT_EQ(static_cast<TThing*>(object)->count, int16(i));
        object->Release();
    }
    EXPECT_EQ(PtReleaseBase(base), PtOK);
    EXPECT_FALSE(fs::exists(runDir + "/objects.dat.reorganized"));
    EXPECT_LT(fs::file_size(runDir + "/objects.dat"), sizeBefore);
    // The 20 kept objects plus gone make 21: Cleanup dropped the stale link to gone but not the
    // object itself.
    EXPECT_EQ(Rows(runDir, "SELECT COUNT(*) FROM objects"), 21);
}

// Another connection's log would be applied to the reorganised file: the reorganisation is refused and the
// run keeps every commit.
TEST_F(RunDatabase, ReorganizeIsRefusedWhileAnotherConnectionHoldsALog) {
    for (int i = 0; i < 5; ++i)
        Make<TThing>(("T" + std::to_string(i)).c_str(), int16(i));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((runDir + "/objects.dat").c_str(), &other), SQLITE_OK);
    // SQLite opens a file lazily, so sqlite3_open alone would not touch the database; the query
    // makes this connection read it and, in write-ahead mode, join the log.
    ASSERT_EQ(sqlite3_exec(other, "SELECT COUNT(*) FROM objects", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(db.Reorganize(dictionary), PtFileError);
    EXPECT_EQ(db.GetState(), PtBase::Open);
    EXPECT_FALSE(fs::exists(runDir + "/objects.dat.reorganized"));
    sqlite3_close(other);
    Reopen();
    PtAllSet<TThing> things(&db);
    EXPECT_EQ(things.Count(), 5);
}

TEST_F(RunDatabase, TheBaseManagerRefusesARunThisProgramHoldsAndFoldersWithoutARun) {
    std::unique_ptr<PtBase> base;
    EXPECT_EQ(PtGetBase("LOCAL", runDir.c_str(), dictionary, base), PtRunInUse);
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(PtGetBase("LOCAL", tmp.path().c_str(), dictionary, base), PtNotARun);
    EXPECT_EQ(PtGetBase("LOCAL", runDir.c_str(), nullptr, base), PtBadArgument);
    // Releasing is accepted even though each request above was refused.
    EXPECT_EQ(PtReleaseBase(base), PtOK);
    // Inside a transaction neither operation runs.
    ASSERT_EQ(db.BeginTransaction(), PtOK);
    EXPECT_EQ(db.Cleanup(), PtTransactionOpen);
    EXPECT_EQ(db.Reorganize(dictionary), PtTransactionOpen);
    EXPECT_EQ(db.AbortTransaction(), PtOK);
}
