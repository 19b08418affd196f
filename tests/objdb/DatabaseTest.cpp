/*
 * Tests the object database through small test classes: storing and loading, holds and references,
 * deletion, identities, and the refusal of damaged runs. Most tests store through the open run,
 * release what they made, call Reopen and load by identity, so that what they see comes from the
 * file and not from memory. Each successful Load adds a hold that the test gives back with
 * Release. The later tests close the run, change its files from outside and look at the code that
 * opening returns.
 */
#include "TestClasses.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

TEST_F(RunDatabase, CreateMakesTheFolderAndItsTwoFiles) {
    EXPECT_TRUE(fs::is_regular_file(runDir + "/objects.dat"));
    EXPECT_TRUE(fs::is_regular_file(runDir + "/objects.idx"));
    // Creating over an existing run is refused instead of emptying it.
    EXPECT_EQ(CreateDatabase(dictionary, runDir.c_str(), 1), PtExists);
    // The ending .saving is refused with a code of its own, and no folder may be left behind by
    // the attempt.
    EXPECT_EQ(CreateDatabase(dictionary, (tmp / "site.saving").c_str(), 1), PtUnfinishedCopy);
    EXPECT_FALSE(fs::exists(tmp / "site.saving"));
}

TEST_F(RunDatabase, StoredFieldsSurviveReopen) {
    auto* thing = new TThing();
    thing->name = "B1";
    thing->count = -3;
    thing->value = 12.5;
    thing->matrix[3][0] = 1.25f;
    ASSERT_EQ(thing->AssignToDatabase(&db), PtOK);
    ASSERT_EQ(thing->Store(), PtOK); // no transaction open: persists at once
    PtObjectId oid = thing->ObjectId();
    thing->Release();
    Reopen();

    PtObject* loaded = nullptr;
    ASSERT_EQ(db.Load(oid, loaded), PtOK);
    // Load hands back the common base type, so the cast also proves that the right class was
    // created.
    auto* t = dynamic_cast<TThing*>(loaded);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, "B1");
    EXPECT_EQ(t->count, -3);
    EXPECT_EQ(t->value, 12.5);
    EXPECT_EQ(t->matrix[3][0], 1.25f);
    EXPECT_EQ(t->activations, 1) << "the activation hook runs when the object is brought in";
    t->Release();
}

// An object must exist once in memory no matter how it is reached. Here the child comes in through
// a set, a reference and the extent of all objects, and the three pointers have to be equal;
// otherwise a change made through one path would be missed by the others.
TEST_F(RunDatabase, OneInstanceThroughTwoPaths) {
    auto* parent = new TThing();
    auto* child = new TThing();
    child->name = "child";
    parent->children.Append(child);
    parent->partner.SetTarget(child);
    ASSERT_EQ(parent->AssignToDatabase(&db), PtOK);
    ASSERT_EQ(parent->Store(), PtOK);
    // Only the parent was assigned and stored by hand. The child had no database when it was
    // appended.
    EXPECT_TRUE(child->IsStored()) << "new members are stored with their owner";
    PtObjectId parentId = parent->ObjectId();
    parent->Release();
    child->Release();
    Reopen();

    PtObject* p = nullptr;
    ASSERT_EQ(db.Load(parentId, p), PtOK);
    auto* owner = static_cast<TThing*>(p);
    TThing* viaSet = nullptr;
    ASSERT_EQ(owner->children.Get(viaSet, 0, PtFromStart), PtOK);
    TThing* viaRef = nullptr;
    ASSERT_EQ(owner->partner.LoadTarget(viaRef), PtOK);
    PtAllSet<TBase> all(&db);
    TBase* viaExtent = nullptr;
    // Offset 1 is the second object of the extent. The parent was given its identity first, so
    // this is the child.
    ASSERT_EQ(all.Get(viaExtent, 1, PtFromStart), PtOK);
    EXPECT_EQ(viaSet, viaRef);
    EXPECT_EQ(viaSet, viaExtent);
    EXPECT_STREQ(viaSet->name, "child");
    // Three ways in, but only one activation: the later two found the instance that was already
    // loaded.
    EXPECT_EQ(viaSet->activations, 1);
    // Each way of getting the child took its own hold, so each is undone by its own call, and the
    // owner goes last.
    all.PutBack(viaExtent);
    owner->partner.UnloadTarget();
    owner->children.PutBack(viaSet);
    owner->Release();
}

TEST_F(RunDatabase, AssignedButUnstoredMembersAreHeldUntilTheirOwnerIsStored) {
    auto* owner = new TThing();
    owner->AssignToDatabase(&db);
    auto* child = new TThing();
    child->name = "assigned first";
    // Differs from the test before in that the child already has an identity when it is appended,
    // but nothing has been written for it yet.
    ASSERT_EQ(child->AssignToDatabase(&db), PtOK);
    owner->children.Append(child);
    owner->partner.SetTarget(child);
    child->Release(); // the set and the reference still hold it
    // Storing the owner must write the child too, or the owner would refer to an identity that the
    // file does not know.
    ASSERT_EQ(owner->Store(), PtOK);
    PtObjectId ownerId = owner->ObjectId();
    owner->Release();
    Reopen();
    PtObject* o = nullptr;
    ASSERT_EQ(db.Load(ownerId, o), PtOK);
    auto* t = static_cast<TThing*>(o);
    TThing* c = nullptr;
    ASSERT_EQ(t->children.Get(c, 0, PtFromStart), PtOK);
    EXPECT_STREQ(c->name, "assigned first");
    t->children.PutBack(c);
    ASSERT_EQ(t->partner.LoadTarget(c), PtOK);
    t->partner.UnloadTarget();
    t->Release();
}

// Reread answers differently by state: not assigned, assigned but never stored, stored, and
// deleted. Only in the stored state does it change the fields.
TEST_F(RunDatabase, RereadDiscardsChangesInMemoryAndForgetCountsTheHoldsLeft) {
    auto* thing = new TThing();
    thing->name = "B1";
    thing->value = 1.5;
    EXPECT_EQ(thing->Reread(), PtNotAssigned);
    ASSERT_EQ(thing->AssignToDatabase(&db), PtOK);
    EXPECT_EQ(thing->Reread(), PtObjectDeleted) << "an object never stored has nothing to go back to";
    ASSERT_EQ(thing->Store(), PtOK);
    thing->name = "changed";
    thing->value = 7.0;
    ASSERT_EQ(thing->Reread(), PtOK);
    EXPECT_STREQ(thing->name, "B1");
    EXPECT_EQ(thing->value, 1.5);

    thing->Remember();
    // One hold from new and one from Remember.
    EXPECT_EQ(thing->HoldCount(), 2);
    ASSERT_EQ(thing->Delete(), PtOK);
    EXPECT_EQ(thing->Reread(), PtObjectDeleted);
    // Forget returns the holds that are left, first 1 and then 0. After the second call the object
    // must not be touched.
    EXPECT_EQ(thing->Forget(), 1);
    EXPECT_EQ(thing->Forget(), 0) << "nothing holds a deleted object once its last holder forgets it";
}

TEST_F(RunDatabase, RereadOfAnObjectNeverStoredAnswersDeletedAlsoForMemoryRecords) {
    // A record kept in memory only and an ordinary object, both assigned but never stored.
    std::vector<PtObject*> objects = {new TRunTime(), new TThing()};
    for (PtObject* o : objects) {
        SCOPED_TRACE(o->ClassInfo()->name);
        ASSERT_EQ(o->AssignToDatabase(&db), PtOK);
        EXPECT_EQ(o->Reread(), PtObjectDeleted);
        // Storing succeeds for a memory record too, and from then on Reread has something to
        // return to, although the record is not written to the file.
        ASSERT_EQ(o->Store(), PtOK);
        EXPECT_EQ(o->Reread(), PtOK) << "once stored it has a state to go back to";
        o->Release();
    }
    auto* record = new TRunTime();
    ASSERT_EQ(record->AssignToDatabase(&db), PtOK);
    // Memory records draw their identities from a range of their own, which starts at this base,
    // so they cannot meet those of stored objects.
    EXPECT_GE(record->ObjectId(), kPtMemoryOidBase);
    record->energy = 3.0f;
    EXPECT_EQ(record->Reread(), PtObjectDeleted);
    EXPECT_EQ(record->energy, 3.0f) << "nothing is read over it";
    record->Release();
}

// Its payload has no bytes at all. Loading must tell that apart from an object that is missing.
TEST_F(RunDatabase, AnObjectWithoutFieldsIsStored) {
    auto* e = new TEmpty();
    e->AssignToDatabase(&db);
    EXPECT_EQ(e->Store(), PtOK);
    PtObjectId oid = e->ObjectId();
    e->Release();
    Reopen();
    PtObject* back = nullptr;
    ASSERT_EQ(db.Load(oid, back), PtOK);
    EXPECT_NE(dynamic_cast<TEmpty*>(back), nullptr);
    back->Release();
}

TEST_F(RunDatabase, AReferenceCanComeInWithItsOwner) {
    PtObjectId target = Make<TThing>("target");
    PtObject* t = nullptr;
    ASSERT_EQ(db.Load(target, t), PtOK);
    auto* holder = new TWithRef();
    holder->target.SetTarget(t);
    // The reference has taken down its target, so the test's own hold is no longer needed before
    // the holder is stored.
    t->Release();
    holder->AssignToDatabase(&db);
    ASSERT_EQ(holder->Store(), PtOK);
    PtObjectId holderId = holder->ObjectId();
    holder->Release();
    Reopen();
    PtObject* h = nullptr;
    ASSERT_EQ(db.Load(holderId, h), PtOK);
    auto* w = static_cast<TWithRef*>(h);
    // TWithRef loads its target together with itself, unlike the on-demand references below, which
    // stay unloaded until LoadTarget is called.
    ASSERT_TRUE(w->target.IsLoaded());
    EXPECT_STREQ(w->target->name, "target");
    w->Release();
}

TEST_F(RunDatabase, ClosingFreesCachedOwnersAndWhatTheirSetsHeld) {
    PtObjectId ownerId = Make<TThing>("owner");
    PtObject* o = nullptr;
    ASSERT_EQ(db.Load(ownerId, o), PtOK);
    auto* owner = static_cast<TThing*>(o);
    auto* pending = new TThing(); // appended, never stored
    owner->children.Append(pending);
    pending->Release();
    // The owner stays in the cache although nobody holds it, and its set still holds an object
    // that was never written. Closing has to free both and still report success.
    owner->Release(); // cached, unheld, holding pending through its set
    EXPECT_EQ(db.CloseDatabase(), PtOK);
    // The same database object can be opened again after such a close.
    ASSERT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), PtOK);
}

TEST_F(RunDatabase, OnDemandReferences) {
    PtObjectId a = Make<TThing>("a");
    PtObjectId b = Make<TThing>("b");
    PtObject* pa = nullptr;
    PtObject* pb = nullptr;
    ASSERT_EQ(db.Load(a, pa), PtOK);
    ASSERT_EQ(db.Load(b, pb), PtOK);
    PtOnDemand<TThing> r1, r2;
    // Two references without a target count as equal.
    EXPECT_TRUE(r1.SameTarget(r2)) << "two empty references";
    // SetTarget only notes which object is meant. RefersTo and SameTarget work from that alone,
    // and IsLoaded stays false until LoadTarget.
    r1.SetTarget(pa);
    r2.SetTarget(pa);
    EXPECT_TRUE(r1.RefersTo(pa));
    EXPECT_FALSE(r1.RefersTo(pb));
    EXPECT_TRUE(r1.SameTarget(r2));
    r2.SetTarget(pb);
    EXPECT_FALSE(r1.SameTarget(r2));
    EXPECT_FALSE(r1.IsLoaded());
    ASSERT_EQ(r1.LoadTarget(), PtOK);
    EXPECT_EQ(r1.Get(), pa);
    r1.UnloadTarget();
    // Unloading drops the pointer but not the target: the reference can be loaded again later.
    EXPECT_EQ(r1.Get(), nullptr);
    pb->Release();
    // Deletes the object itself, not just the link. The reference is empty afterwards and the
    // identity can no longer be loaded.
    ASSERT_EQ(r2.DeleteTarget(), PtOK);
    EXPECT_FALSE(r2.HasTarget());
    PtObject* gone = nullptr;
    EXPECT_EQ(db.Load(b, gone), PtObjectDeleted);
    pa->Release();
}

TEST_F(RunDatabase, ReleaseOfAnUnstoredObjectIsSafe) {
    auto* fresh = new TThing();
    fresh->Release(); // never assigned: freed
    auto* assigned = new TThing();
    ASSERT_EQ(assigned->AssignToDatabase(&db), PtOK);
    PtObjectId oid = assigned->ObjectId();
    assigned->Release(); // assigned, never stored: freed too
    PtObject* none = nullptr;
    // The identity had been handed out, but nothing was stored under it, and the answer is the
    // same as for a deleted object.
    EXPECT_EQ(db.Load(oid, none), PtObjectDeleted);
}

TEST_F(RunDatabase, DeepCopyIsANewObjectWithTheSameFields) {
    auto* thing = new TThing();
    thing->name = "orig";
    thing->value = 3.5;
    thing->AssignToDatabase(&db);
    thing->Store();
    PtObject* copy = PtDeepCopy(*thing);
    auto* t = dynamic_cast<TThing*>(copy);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, "orig");
    EXPECT_EQ(t->value, 3.5);
    // The copy starts outside any database with identity 0, so changing or storing it cannot touch
    // the original.
    EXPECT_EQ(t->ObjectId(), 0);
    EXPECT_EQ(t->DatabaseOf(), nullptr);
    copy->Release();
    thing->Release();
}

namespace {

struct DamagedCase {
    const char* name;
    void (*damage)(const std::string& file);
};

void Truncate(const std::string& file) {
    // Keeps the first third, so the start of the file is still intact and the loss may show only
    // when later parts are read.
    fs::resize_file(file, fs::file_size(file) / 3);
}
void Empty(const std::string& file) {
    std::ofstream(file, std::ios::trunc);
}
void Random(const std::string& file) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 gen(42);
    std::ofstream out(file, std::ios::trunc | std::ios::binary);
    for (int i = 0; i < 8192; ++i)
        out.put(char(gen() & 0xff));
}
void Scribble(const std::string& file) {
    // Opening for both reading and writing keeps the rest of the file. Only the first 100 bytes
    // are overwritten and the length does not change.
    std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
    io.seekp(0);
    for (int i = 0; i < 100; ++i)
        io.put(char(0xA5));
}

} // namespace

// Damage may be noticed at open or only during the walk over the objects. Both are accepted, as
// long as some code other than PtOK comes out and ErrorText has a message of its own for it.
TEST_F(RunDatabase, DamagedFilesGiveACodeAndTextNeverACrash) {
    for (int i = 0; i < 300; ++i)
        Make<TThing>(("object " + std::to_string(i)).c_str());
    // Closed before copying, so that the good copy is complete. Each case starts again from that
    // copy.
    ASSERT_EQ(db.CloseDatabase(), PtOK);
    std::string good = tmp / "good.dat";
    fs::copy_file(runDir + "/objects.dat", good);

    const DamagedCase cases[] = {
        {"truncated", Truncate}, {"empty", Empty}, {"random", Random}, {"scribbled", Scribble}};
    for (const auto& c : cases) {
        fs::copy_file(good, runDir + "/objects.dat", fs::copy_options::overwrite_existing);
        c.damage(runDir + "/objects.dat");
        int16 code = db.OpenDatabase(runDir.c_str(), 2, dictionary);
        if (code == PtOK) {
            // The damage may only show when the objects are read.
            PtAllSet<TBase> all(&db);
            // Counted before the walk, so that it can be compared with the 300 objects made above.
            int32 n = all.Count();
            int16 walk = all.Seek(0, PtFromStart);
            while (walk == PtOK) {
                PtObject* o = nullptr;
                code = all.GetObject(o, 0, PtFromCurrent);
                // An object may have been handed out, and then it has to go back before the
                // database is closed.
                if (o)
                    all.PutBack(o);
                if (code != PtOK)
                    break;
                walk = all.Seek(1, PtFromCurrent);
            }
            // Reading went well so far, so the reason the walk stopped decides. PtEndOfSet after
            // 300 objects means that nothing was noticed; the code stays PtOK and the test fails.
            // Any other reason becomes the code.
            if (code == PtOK && n == 300)
                code = walk == PtEndOfSet ? PtOK : walk;
            db.CloseDatabase();
        }
        EXPECT_NE(code, PtOK) << c.name;
        EXPECT_STRNE(ErrorText(code), "Unknown database error.") << c.name << " " << code;
    }
}

// Rows a crafted or damaged file may hold: each would lose objects or collide with identities in use, so the
// run is refused at open.
TEST_F(RunDatabase, CraftedIdentitiesUnknownClassesAndLostKeysAreRefusedAtOpen) {
    for (int i = 0; i < 3; ++i)
        Make<TThing>(("object " + std::to_string(i)).c_str());
    ASSERT_EQ(db.CloseDatabase(), PtOK);
    std::string good = tmp / "good.dat";
    fs::copy_file(runDir + "/objects.dat", good);

    // Each statement breaks one rule of a sound run. The largest identity, for example, is the
    // highest 64-bit number, after which no further one could be given out. The last two cases
    // leave objects and their keys out of step, one from each side.
    const std::pair<const char*, const char*> cases[] = {
        {"largest identity", "INSERT INTO objects VALUES(9223372036854775807, 9005, x'')"},
        {"identity of the memory records", "INSERT INTO objects VALUES(281474976710661, 9005, x'')"},
        {"negative identity", "INSERT INTO objects VALUES(-1, 9005, x'')"},
        {"counter at the largest identity",
         "INSERT OR REPLACE INTO meta VALUES('nextoid', '9223372036854775807')"},
        {"counter not a number", "INSERT OR REPLACE INTO meta VALUES('nextoid', '12abc')"},
        {"unknown class", "INSERT INTO objects VALUES(500, 4242, x'')"},
        {"abstract class", "INSERT INTO objects VALUES(500, 0, x'')"},
        {"memory-resident class", "INSERT INTO objects VALUES(500, 9004, x'')"},
        {"lost name key", "DELETE FROM keys WHERE name = 'name' AND oid = (SELECT MIN(oid) FROM objects)"},
        {"keys of a vanished object", "DELETE FROM objects WHERE oid = (SELECT MIN(oid) FROM objects)"},
    };
    for (const auto& [name, sql] : cases) {
        // Restores the sound file, so that every case sees only its own damage.
        fs::copy_file(good, runDir + "/objects.dat", fs::copy_options::overwrite_existing);
        sqlite3* raw = nullptr;
        // Goes to the file through SQLite directly, past the checks that the object database makes
        // when it stores.
        ASSERT_EQ(sqlite3_open((runDir + "/objects.dat").c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << name;
        // Closed before the object database opens the same file, so the change is complete and no
        // lock is left.
        sqlite3_close(raw);
        EXPECT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), PtNotADatabase) << name;
        // A refused open falls back to connected, neither open nor disconnected, which is what
        // lets the next case try again with the same object.
        EXPECT_EQ(db.GetState(), PtBase::Connected) << name;
        EXPECT_NE(std::string(ErrorText(PtNotADatabase)).find("damaged"), std::string::npos);
    }
    fs::copy_file(good, runDir + "/objects.dat", fs::copy_options::overwrite_existing);
    EXPECT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), PtOK) << "the sound run still opens";
}

TEST_F(RunDatabase, IdentitiesGoOnAfterTheLargestStoredOneAcrossReopens) {
    PtObjectId a = Make<TThing>("a");
    Reopen();
    PtObjectId b = Make<TThing>("b");
    EXPECT_GT(b, a);
    ASSERT_EQ(db.BeginTransaction(), PtOK);
    // Takes an identity inside a transaction that is then dropped. The object is gone, but its
    // number is not used again, so an identity kept from before the abort cannot come to mean
    // another object.
    PtObjectId dropped = Make<TThing>("aborted");
    ASSERT_EQ(db.AbortTransaction(), PtOK);
    PtObjectId c = Make<TThing>("c");
    EXPECT_GT(c, dropped) << "never one handed out before";
}

TEST_F(RunDatabase, MissingOrForeignIndexIsRefused) {
    ASSERT_EQ(db.CloseDatabase(), PtOK);
    fs::remove(runDir + "/objects.idx");
    EXPECT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), PtFileError);
    // A readable index whose class list does not fit the dictionary gives a different code from a
    // missing index.
    std::ofstream(runDir + "/objects.idx") << "KOLMQAR-OBJECTS 1\n9002 SomethingElse 0\n";
    EXPECT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), PtWrongDictionary);
    EXPECT_EQ(db.OpenDatabase((tmp / "nowhere").c_str(), 2, dictionary), PtFileError);
    // The folder exists but holds no run files of its own, which is told apart from the missing
    // folder one line above.
    EXPECT_EQ(db.OpenDatabase(tmp.path().c_str(), 2, dictionary), PtNotARun) << "a folder that is not a run";
}

TEST(Dictionary, MissingFileOrLocationIsAnError) {
    int16 code = 0;
    EXPECT_EQ(OpenDictionary("LOCAL", "/nonexistent/qar.dic", &code), nullptr);
    EXPECT_EQ(code, PtDictionaryNotFound);
    // LOCAL is the location accepted here; with another one the file name does not matter.
    EXPECT_EQ(OpenDictionary("REMOTE", "x", &code), nullptr);
    EXPECT_EQ(code, PtBadArgument);
    EXPECT_EQ(OpenDictionary("LOCAL", "", &code), nullptr);
}

TEST(Database, StateFollowsConnectOpenClose) {
    PtBase db;
    EXPECT_EQ(db.GetState(), PtBase::Disconnected);
    // Transactions need an open run, and here the database is not even connected.
    EXPECT_EQ(db.BeginTransaction(), PtNotOpen);
    // Connecting and opening are separate steps: after this call the state is Connected although
    // no run has been opened.
    EXPECT_EQ(db.ConnectDatabase("LOCAL"), PtOK);
    EXPECT_EQ(db.GetState(), PtBase::Connected);
    EXPECT_EQ(db.DisconnectDatabase(), PtOK);
    EXPECT_EQ(db.GetState(), PtBase::Disconnected);
}
