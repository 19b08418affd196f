#pragma once
// A run's object database: objects.dat (SQLite) and objects.idx (format and class dictionary) in one folder.

#include "platform/objdb/PtArchive.h"
#include "platform/objdb/PtObject.h"
#include "platform/objdb/PtRunLock.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Identities from here up belong to memory-resident records; stored objects stay below.
inline constexpr PtObjectId kPtMemoryOidBase = PtObjectId(1) << 48;
// Save As copies a run into "<target>.saving" first; such a folder is never opened as a run.
inline constexpr const char* kPtCopySuffix = ".saving";
bool PtIsUnfinishedCopy(const std::string& folder);
// Writes the committed state of the run in fromFolder as the data file of the folder toFolder, also while the
// run is open; its index file is not copied.
// A scratch copy is written without synchronising it to disk, for a copy that is thrown away after use, and
// keeps no journal: opening it takes no room beside it.
int16 PtCopyCommittedData(const char* fromFolder, const char* toFolder, bool scratch = false);
// The open mode of a scratch copy: read and written like a run, but nothing of it is synchronised to disk
// and it keeps no log beside it, as it is thrown away after use.
inline constexpr int16 kPtOpenScratch = 4;

// The schema: which persistent classes a database may hold.
class PtDictionary {
public:
    const std::string& Name() const { return name; }
    const std::vector<const PtClassInfo*>& Classes() const { return classes; }

private:
    friend PtDictionary* OpenDictionary(const char*, const char*, int16*);
    std::string name;
    std::vector<const PtClassInfo*> classes;
};

// location must be "LOCAL"; name is the dictionary file. On failure gives nullptr and sets *code.
PtDictionary* OpenDictionary(const char* location, const char* name, int16* code = nullptr);
int16 CloseDictionary(PtDictionary* dictionary);
// Writes the dictionary file of the classes this program registers.
int16 WriteDictionary(const char* path);

class PtBase;
// Makes an empty database, and its folder, at path. The schema comes from a dictionary or an open database.
int16 CreateDatabase(PtDictionary* dictionary, const char* path, int16 flag);
int16 CreateDatabase(PtBase* schemaSource, const char* path, int16 flag);

class PtBase {
public:
    enum State : int16 { Disconnected = 0, Connected = 1, Open = 2 };

    PtBase();
    ~PtBase();
    PtBase(const PtBase&) = delete;
    PtBase& operator=(const PtBase&) = delete;

    int16 ConnectDatabase(const char* location = "LOCAL");
    int16 DisconnectDatabase();
    // path is the run's folder; mode 2 opens for reading and writing, kPtOpenScratch a scratch copy. One
    // program at a time holds a run (PtRunInUse for the others); a run whose identities, classes or keys are
    // not sound is refused as damaged, one whose folder or file may not be written here as PtReadOnlyRun,
    // and one that cannot be written for another cause with the system's error (PtSystemError).
    int16 OpenDatabase(const char* path, int16 mode, PtDictionary* dictionary);
    int16 CloseDatabase();
    State GetState() const { return state; }
    const std::string& Path() const { return path; }
    void SetOptionWord(int16 value) { optionWord = value; }

    // Nested: the outermost is a database transaction, inner ones are savepoints. Abort also brings the
    // in-memory copies that the aborted transaction stored or deleted back to their stored state. A commit
    // refused with the transaction open (the database is busy) leaves it open.
    int16 BeginTransaction();
    int16 CommitTransaction();
    // As CommitTransaction, but an outermost transaction the database threw away itself (a full disk) is
    // begun again with what the objects in memory hold, so that nothing is lost and the caller may commit
    // it later or abort it; the code of the refusal is returned.
    int16 CommitTransactionKeepingChanges();
    int16 AbortTransaction();
    int16 TransactionDepth() const { return int16(levels.size()); }
    // The code of the first store, deletion or identity reservation the database refused in the open
    // transactions that has not been made since (PtOK when none): committing them would not store
    // everything that was asked of them. A refusal counts until the same change is made successfully (a
    // store by a store or a deletion of the object, a deletion by a deletion, a reservation by the next
    // one), and goes with the transaction it happened in when that is aborted, or with the one its change
    // was made in. A new object whose first store was refused takes its refusal with it when it is let go
    // unstored.
    int16 FailedChange() const;
    // The code of the refused change of the object oid that counts now, PtOK when there is none.
    int16 RefusedChange(PtObjectId oid) const;

    // Brings the object with identity oid into memory (the one instance for that identity) and holds it.
    int16 Load(PtObjectId oid, PtObject*& out);
    // The in-memory instance of oid, if there is one (not held).
    PtObject* Resident(PtObjectId oid) const;
    // Reads the stored members of cls with identities first..last that are not in memory yet.
    int16 Prefetch(const PtClassInfo* cls, PtObjectId first, PtObjectId last);
    // Links from stored objects to oid.
    int32 LinkCount(PtObjectId oid);

    // SQL statements run so far.
    std::uint64_t StatementCount() const { return statements; }
    // Counts stores and deletes, so all-sets know when to look again.
    std::uint64_t Generation() const { return generation; }
    // Whether objects of cls (or of a class derived from it) may have been added or taken away since
    // the generation given: storing the results of one class does not make the all-sets of every other
    // class look again.
    bool ExtentChangedSince(const PtClassInfo* cls, std::uint64_t since) const;
    // The same for memory-resident objects, counted apart so the calculation's records do not make the
    // stored all-sets look again.
    std::uint64_t MemoryGeneration() const { return memoryGeneration; }
    // The detail of the last SQLite failure.
    const std::string& LastErrorDetail() const { return lastDetail; }

    // Stored members of a class and its subclasses, in identity order.
    int16 Extent(const PtClassInfo* cls, std::vector<PtObjectId>& out);
    // The keys of each stored member of the extent, in identity order.
    struct KeyedMember {
        PtObjectId oid;
        std::vector<PtKey> keys;
    };
    int16 KeyedExtent(const PtClassInfo* cls, const std::vector<std::string>& names,
                      std::vector<KeyedMember>& out);

    // Brings the stored state of object back into memory, discarding its unstored changes; -2017 when the
    // object is no longer stored.
    int16 Reread(PtObject* object);
    // Maintenance of a run that no one else holds. Cleanup removes the link and key rows left of objects
    // that are gone; Reorganize writes a compacted copy beside the data file, checks it, and renames it
    // over the original, so a complete database is on disk at every moment; the objects in memory are let
    // go, as at a close. Neither runs inside a transaction.
    int16 Cleanup();
    int16 Reorganize(PtDictionary* dictionary);

private:
    friend class PtObject;
    struct Statement;
    // The latest outcome, in one transaction, of a change the database refused: its code, or PtOK once
    // the change was made since.
    struct Refusal {
        int16 code = 0;
        bool deletion = false;
        std::uint64_t order = 0; // when it was refused
    };
    struct Level {
        std::unordered_set<PtObjectId> touched;
        // By object identity; kReservation stands for the reservation of identities.
        std::unordered_map<PtObjectId, Refusal> refused;
    };
    static constexpr PtObjectId kReservation = 0;

    int16 Assign(PtObject* object);
    int16 Commit(bool keep);
    // Stores again, in a new transaction, what a transaction the database threw away had stored or
    // deleted; false (nothing open) when that failed too.
    bool Reapply(const Level& lost);
    int16 DeleteRows(PtObjectId oid);
    int16 ReserveIdentities();
    // Identities reserved by a transaction that did not commit may go to another writer.
    void DropIdentityBlock() { blockEnd = nextOid; }
    // Opens the connection to the data file in dir and checks it; passing tells a failure that may be
    // gone when tried again.
    int16 Connect(const std::filesystem::path& dir, bool& passing);
    int16 CheckContents();
    int16 Damaged(const char* detail);
    // Ends a savepoint of a single store whose statement failed; nothing of it stays.
    void UndoOwnSavepoint(const char* name);
    int16 StoreObject(PtObject* object, std::vector<PtObject*>& storing);
    int16 DeleteObject(PtObject* object);
    void ObjectReleased(PtObject* object);
    void Forget(PtObject* object);
    int16 ReadInto(PtObject* object, const void* data, int size);
    int16 Materialize(PtObjectId oid, int classId, const void* data, int size, PtObject*& out);
    int16 Exec(const char* sql);
    sqlite3_stmt* Prepare(const char* sql);
    int16 SqlError(int rc);
    void Touch(PtObjectId oid);
    // Records a change of key the database refused inside the open transactions; gives code.
    int16 ChangeFailed(PtObjectId key, int16 code, bool deletion = false);
    // A change of key was made: a refusal of it that counts now is made good.
    void ChangeMade(PtObjectId key, bool deletion = false);
    // The outcome of the changes of key that counts now: that of the innermost transaction with one.
    const Refusal* LatestRefusal(PtObjectId key) const;
    void RestoreTouched(const Level& level);
    bool ClassInDatabase(const PtClassInfo* cls) const;
    void FreeCachedObjects();

    State state = Disconnected;
    std::string path;
    sqlite3* sql = nullptr;
    std::map<std::string, sqlite3_stmt*> statementCache;
    int16 optionWord = 0;
    std::vector<Level> levels;
    PtRunLock runLock;
    // Identities come from a counter in the database, a block at a time inside the write transaction, so
    // two writers never get the same one.
    PtObjectId nextOid = 0;
    PtObjectId blockEnd = 0;
    PtObjectId highWater = 0; // the largest identity given out since the open
    PtObjectId nextMemoryOid = kPtMemoryOidBase;
    std::unordered_map<PtObjectId, PtObject*> identity;     // loaded or assigned objects
    std::unordered_map<PtObjectId, PtObject*> deletedAlive; // deleted objects still held
    std::set<PtObjectId> memoryResident;                    // stored memory-resident objects
    std::set<int> knownClassIds;
    std::uint64_t statements = 0;
    std::uint64_t generation = 0;
    std::uint64_t memoryGeneration = 0;
    std::uint64_t refusals = 0;
    // The generation of the last insert or delete of each class, and of the last change that may touch
    // every extent (open, close, a rollback).
    std::unordered_map<const PtClassInfo*, std::uint64_t> extentChanges;
    std::uint64_t everyExtentChanged = 0;
    std::string lastDetail;
    std::vector<std::uint8_t> buffer;
};
