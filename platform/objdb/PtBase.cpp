#include "platform/objdb/PtBase.h"

#include "platform/base/FreshFile.h"
#include "platform/objdb/PtSet.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDictionaryHeader = "KOLMQAR-DICTIONARY 1";
constexpr const char* kIndexHeader = "KOLMQAR-OBJECTS 1";
constexpr const char* kFormat = "1";
constexpr const char* kDataFile = "objects.dat";
constexpr const char* kIndexFile = "objects.idx";

const char* kSchema =
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE objects(oid INTEGER PRIMARY KEY, class INTEGER NOT NULL, payload BLOB NOT NULL);"
    "CREATE INDEX objects_class ON objects(class, oid);"
    "CREATE TABLE keys(oid INTEGER NOT NULL, name TEXT NOT NULL, value,"
    " PRIMARY KEY(oid, name)) WITHOUT ROWID;"
    "CREATE TABLE links(src INTEGER NOT NULL, target INTEGER NOT NULL);"
    "CREATE INDEX links_src ON links(src);"
    "CREATE INDEX links_target ON links(target);";

struct ClassLine {
    int id;
    std::string name;
    int base;
};

// "header\nid name base\n...": the class lines of a dictionary or index file.
int16 ReadClassFile(const fs::path& file, const char* header, std::vector<ClassLine>& out) {
    std::ifstream in(file);
    if (!in)
        return PtFileError;
    std::string line;
    if (!std::getline(in, line) || line != header)
        return PtNotADatabase;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        std::istringstream fields(line);
        ClassLine c{};
        if (!(fields >> c.id >> c.name >> c.base))
            return PtNotADatabase;
        out.push_back(c);
    }
    return PtOK;
}

// Written afresh and renamed into place: a reader finds the old file or the whole new one, and a link
// found in the run's folder is never written through.
std::string ClassFileText(const char* header, const std::vector<const PtClassInfo*>& classes) {
    std::ostringstream out;
    out << header << '\n';
    for (const PtClassInfo* c : classes)
        out << c->id << ' ' << c->name << ' ' << (c->base ? c->base->id : -1) << '\n';
    return out.str();
}
int16 WriteClassFile(const fs::path& file, const char* header,
                     const std::vector<const PtClassInfo*>& classes) {
    return WriteFileAfresh(file.string(), ClassFileText(header, classes)) ? PtOK : PtFileError;
}

// The registered class for each line, or an error when a line names another class than ours.
int16 MatchClasses(const std::vector<ClassLine>& lines) {
    for (const ClassLine& c : lines) {
        const PtClassInfo* info = PtFindClass(c.id);
        if (info && c.name != info->name)
            return PtWrongDictionary;
    }
    return PtOK;
}

std::string ClassListJson(const PtClassInfo* cls) {
    std::string json = "[";
    for (const PtClassInfo* c : PtRegisteredClasses())
        if (c->DerivesFrom(cls)) {
            if (json.size() > 1)
                json += ',';
            json += std::to_string(c->id);
        }
    return json + "]";
}

int16 CodeOf(int rc) {
    int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        return PtNotADatabase;
    if (primary == SQLITE_CANTOPEN)
        return PtFileError;
    return int16(PtSqliteBase - primary);
}

using OpenCall = int (*)(const char*, int, int);

// The system call the database library opens files with, so that an answer asked with it is the one the
// library met.
OpenCall LibraryOpen() {
    if (sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr); vfs && vfs->iVersion >= 3 && vfs->xGetSystemCall)
        return reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
    return nullptr;
}

// The system's error where the file does not open with flags, 0 where it does (and is closed again).
int OpenError(const char* file, int flags, int mode = 0) {
    const OpenCall call = LibraryOpen();
    errno = 0;
    const int fd = call ? call(file, flags | O_CLOEXEC, mode) : open(file, flags | O_CLOEXEC, mode);
    if (fd >= 0) {
        close(fd);
        return 0;
    }
    return errno ? errno : EIO;
}

// The code of the system's error e, or otherwise where there is none the codes can carry.
int16 SystemCode(int e, int16 otherwise) {
    return e > 0 && e < kPtSystemErrorSpan ? PtSystemError(e) : otherwise;
}

} // namespace

PtDictionary* OpenDictionary(const char* location, const char* name, int16* code) {
    int16 dummy;
    int16& result = code ? *code : dummy;
    if (!location || std::strcmp(location, "LOCAL") != 0 || !name || !*name) {
        result = PtBadArgument;
        return nullptr;
    }
    std::vector<ClassLine> lines;
    result = ReadClassFile(name, kDictionaryHeader, lines);
    if (result == PtFileError || result == PtNotADatabase) {
        result = PtDictionaryNotFound;
        return nullptr;
    }
    if ((result = MatchClasses(lines)) != PtOK)
        return nullptr;
    auto* dictionary = new PtDictionary();
    dictionary->name = name;
    dictionary->classes = PtRegisteredClasses();
    return dictionary;
}

int16 CloseDictionary(PtDictionary* dictionary) {
    delete dictionary;
    return PtOK;
}

int16 WriteDictionary(const char* path) {
    if (!path || !*path)
        return PtBadArgument;
    return WriteClassFile(path, kDictionaryHeader, PtRegisteredClasses());
}

namespace {
int16 CreateAt(const char* path, const std::vector<const PtClassInfo*>& classes) {
    if (!path || !*path)
        return PtBadArgument;
    fs::path dir(path);
    std::error_code ec;
    if (fs::exists(dir / kDataFile, ec))
        return PtExists;
    // Where the system refused something, its own reason is given (a folder that may not be written, a full
    // disk), not the library's of what it did next.
    fs::create_directories(dir, ec);
    if (ec)
        return SystemCode(ec.value(), PtFileError);
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2((dir / kDataFile).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        std::string meta = std::string("INSERT INTO meta VALUES('format','") + kFormat + "');";
        rc = sqlite3_exec(db, meta.c_str(), nullptr, nullptr, nullptr);
    }
    int e = rc != SQLITE_OK && db ? sqlite3_system_errno(db) : 0;
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        // The library falls back to reading a file it could not make or write, and its last error is that
        // of the fallback: the system is asked why the file cannot be written.
        const fs::path data = dir / kDataFile;
        if ((rc & 0xff) != SQLITE_FULL) {
            const bool there = fs::exists(fs::symlink_status(data, ec));
            const int why = there ? OpenError(data.c_str(), O_RDWR | O_NOFOLLOW)
                                  : OpenError(data.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
            if (why)
                e = why;
        }
        fs::remove(data, ec);
        return (rc & 0xff) == SQLITE_FULL ? CodeOf(rc) : SystemCode(e, CodeOf(rc));
    }
    int written = 0;
    if (!WriteFileAfresh((dir / kIndexFile).string(), ClassFileText(kIndexHeader, classes), &written)) {
        fs::remove(dir / kDataFile, ec);
        return SystemCode(written, PtFileError);
    }
    return PtOK;
}
} // namespace

int16 CreateDatabase(PtDictionary* dictionary, const char* path, int16) {
    if (!dictionary)
        return PtBadArgument;
    if (path && PtIsUnfinishedCopy(path))
        return PtUnfinishedCopy; // a new run there could never be opened
    return CreateAt(path, dictionary->Classes());
}

int16 CreateDatabase(PtBase* schemaSource, const char* path, int16) {
    if (!schemaSource || schemaSource->GetState() != PtBase::Open)
        return PtNotOpen;
    return CreateAt(path, PtRegisteredClasses());
}

PtBase::PtBase() = default;

PtBase::~PtBase() {
    if (state == Open)
        CloseDatabase();
}

int16 PtBase::ConnectDatabase(const char* location) {
    if (!location || std::strcmp(location, "LOCAL") != 0)
        return PtBadArgument;
    if (state == Disconnected)
        state = Connected;
    return PtOK;
}

int16 PtBase::DisconnectDatabase() {
    if (state == Open)
        CloseDatabase();
    state = Disconnected;
    return PtOK;
}

int16 PtBase::SqlError(int rc) {
    lastDetail = sql ? sqlite3_errmsg(sql) : sqlite3_errstr(rc);
    // A file the library could not open (the log or its index, opened at the first read) has the system's
    // own reason, where the library kept it.
    if ((rc & 0xff) == SQLITE_CANTOPEN && sql)
        if (const int e = sqlite3_system_errno(sql); e > 0 && e < kPtSystemErrorSpan)
            return PtSystemError(e);
    return CodeOf(rc);
}

int16 PtBase::Exec(const char* text) {
    ++statements;
    int rc = sqlite3_exec(sql, text, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? PtOK : SqlError(rc);
}

sqlite3_stmt* PtBase::Prepare(const char* text) {
    auto it = statementCache.find(text);
    if (it != statementCache.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(sql, text, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        SqlError(rc);
        return nullptr;
    }
    statementCache.emplace(text, stmt);
    return stmt;
}

namespace {

// A copy of a run keeps the run's write-ahead log mode, so every opening of it would need the log and its
// shared-memory index beside it. A scratch copy is switched to no journal at all, so it takes no room
// beyond its own size: held alone, the connection keeps the log's index in its own memory, and the empty
// log goes with the switch.
int LeaveWriteAheadLog(const fs::path& file) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    std::string mode;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(
            db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=OFF;",
            [](void* out, int columns, char** values, char**) {
                if (columns == 1 && values[0])
                    *static_cast<std::string*>(out) = values[0];
                return 0;
            },
            &mode, nullptr);
    sqlite3_close(db);
    if (rc == SQLITE_OK && mode != "off")
        rc = SQLITE_CANTOPEN;
    return rc;
}

} // namespace

int16 PtCopyCommittedData(const char* fromFolder, const char* toFolder, bool scratch) {
    if (!fromFolder || !toFolder)
        return PtBadArgument;
    // A connection of its own sees only what is committed, whatever transaction the run's owner holds open.
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    int rc =
        sqlite3_open_v2((fs::path(fromFolder) / kDataFile).c_str(), &from, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_open_v2((fs::path(toFolder) / kDataFile).c_str(), &to,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc == SQLITE_OK && scratch)
        rc = sqlite3_exec(to, "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(from, 2000);
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
        if (!backup) {
            rc = sqlite3_errcode(to);
        } else {
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finished : rc;
        }
    }
    sqlite3_close(to);
    sqlite3_close(from);
    if (rc == SQLITE_OK && scratch)
        rc = LeaveWriteAheadLog(fs::path(toFolder) / kDataFile);
    return rc == SQLITE_OK ? PtOK : CodeOf(rc);
}

namespace {

// The system's error where the file does not open for writing, 0 where it does. A file beside the data
// file is asked without following a link found at its name (ELOOP then), as the library opens it.
int WriteOpenError(const char* file, bool followLink = true) {
    return OpenError(file, O_RDWR | (followLink ? 0 : O_NOFOLLOW));
}

// Whether a new file may be made in the folder: a file made there afresh and removed at once.
bool FolderTakesFiles(const fs::path& dir) {
    const fs::path probe = dir / ".qar-write-probe";
    const int e = OpenError(probe.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (e == 0)
        unlink(probe.c_str());
    return e == 0 || e == EEXIST;
}

// Why a run cannot be written here: PtReadOnlyRun where its folder or data file may not be written, a code
// naming the file where its log, shared-memory index or journal left beside it may not be, the system's own
// error where something else kept them from it, PtOK when nothing does. The library falls back to reading a
// file it cannot open for writing, whatever the cause, and to a read-only log and index left by another
// user's program, where every store then fails: so the cause is asked again, of each file.
int16 WhyNotWritable(const fs::path& dir, bool openedReadOnly) {
    const auto refusal = [](PtRunFile file, int e) {
        if (e == EACCES || e == EPERM || e == EROFS)
            return file == PtRunFile::Data ? PtReadOnlyRun : PtReadOnlyRunFile(file);
        return file == PtRunFile::Data ? PtSystemError(e) : PtSystemError(file, e);
    };
    if (openedReadOnly) {
        const int e = WriteOpenError((dir / kDataFile).c_str());
        if (!e)
            return PtFileError; // what kept the library from it has gone since
        // The file alone, in a folder that may be written, is said as such.
        const int16 code = refusal(PtRunFile::Data, e);
        return code == PtReadOnlyRun && e != EROFS && FolderTakesFiles(dir) ? PtReadOnlyDataFile : code;
    }
    if (access(dir.c_str(), W_OK) != 0)
        return refusal(PtRunFile::Data, errno ? errno : EIO);
    for (PtRunFile file : {PtRunFile::Log, PtRunFile::SharedMemory, PtRunFile::Journal}) {
        const fs::path beside = dir / PtRunFileName(file);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(beside, ec)))
            continue; // made afresh when needed, in a folder that may be written
        if (const int e = WriteOpenError(beside.c_str(), false))
            return refusal(file, e);
    }
    return PtOK;
}

// Why the log or its index cannot be opened for writing beside the data file: a code naming the file, or
// PtOK where both can. A missing one is made to ask, and removed again.
int16 WhyNoLog(const fs::path& dir) {
    for (PtRunFile file : {PtRunFile::Log, PtRunFile::SharedMemory}) {
        const fs::path beside = dir / PtRunFileName(file);
        int e = OpenError(beside.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
        if (e == 0)
            unlink(beside.c_str());
        else if (e == EEXIST)
            e = WriteOpenError(beside.c_str(), false);
        if (e == EACCES || e == EPERM || e == EROFS)
            return PtReadOnlyRunFile(file);
        if (e)
            return PtSystemError(file, e);
    }
    return PtOK;
}

} // namespace

bool PtIsUnfinishedCopy(const std::string& folder) {
    std::string name = fs::path(folder).lexically_normal().filename().string();
    if (name.empty()) // "run/" names the folder "run"
        name = fs::path(folder).lexically_normal().parent_path().filename().string();
    std::size_t n = std::strlen(kPtCopySuffix);
    return name.size() > n && name.compare(name.size() - n, n, kPtCopySuffix) == 0;
}

int16 PtBase::Connect(const fs::path& dir, bool& passing) {
    passing = false;
    int rc = sqlite3_open_v2((dir / kDataFile).c_str(), &sql, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const int16 code = SqlError(rc);
        sqlite3_close(sql);
        sql = nullptr;
        return code;
    }
    sqlite3_extended_result_codes(sql, 0);
    // A run is written from its first store on, and its log lives beside it: where that cannot be done the
    // user is told so at once, not with the first failed store.
    int16 code = WhyNotWritable(dir, sqlite3_db_readonly(sql, "main") == 1);
    if (code != PtOK) {
        sqlite3_close(sql);
        sql = nullptr;
        return code;
    }
    // A damaged, empty or foreign file fails here, before anything else reads it.
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(sql, "SELECT value FROM meta WHERE key='format'", -1, &stmt, nullptr);
    bool formatOk = false;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        formatOk = rc == SQLITE_ROW && sqlite3_column_text(stmt, 0) &&
                   std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), kFormat) == 0;
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK)
        code = SqlError(rc);
    else if (!formatOk)
        code = Damaged("not a run database");
    else
        code = CheckContents();
    if (code == PtOK)
        return PtOK;
    sqlite3_close(sql);
    sql = nullptr;
    if ((rc & 0xff) == SQLITE_CANTOPEN) {
        // The log and its index are opened at the first read, and opened for reading when they cannot be
        // for writing, so the library's error is that of its second try: the cause is asked of each.
        if (const int16 why = WhyNoLog(dir))
            return why;
        passing = true;
    }
    return code;
}

int16 PtBase::OpenDatabase(const char* folder, int16 mode, PtDictionary* dictionary) {
    if (state == Disconnected)
        return PtNotConnected;
    if (state == Open)
        return PtAlreadyOpen;
    if (!folder || !dictionary)
        return PtBadArgument;
    if (PtIsUnfinishedCopy(folder))
        return PtUnfinishedCopy;
    fs::path dir(folder);
    std::error_code ec;
    if (!fs::is_regular_file(dir / kDataFile, ec))
        return fs::is_directory(dir, ec) ? PtNotARun : PtFileError;

    std::vector<ClassLine> lines;
    int16 code = ReadClassFile(dir / kIndexFile, kIndexHeader, lines);
    if (code != PtOK)
        return code;
    if ((code = MatchClasses(lines)) != PtOK)
        return code;
    if ((code = runLock.Lock(folder)) != PtOK)
        return code;

    lastDetail.clear();
    // A log or index that could not be opened at the first read but opens when asked about it met a fault
    // that has passed: the run is opened once more, and then opens after all.
    bool passing = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if ((code = Connect(dir, passing)) == PtOK)
            break;
        if (!passing || attempt == 1) {
            runLock.Unlock();
            return code;
        }
    }
    // Classes this program added since the run was made join its index.
    bool grown = false;
    for (const PtClassInfo* c : PtRegisteredClasses())
        grown |= std::none_of(lines.begin(), lines.end(), [&](const ClassLine& l) { return l.id == c->id; });
    if (grown)
        WriteClassFile(dir / kIndexFile, kIndexHeader, PtRegisteredClasses());

    // A commit appends to the write-ahead log without waiting for the disk; the log is synchronised when it
    // is folded into the file. A killed program loses nothing committed, and a power cut at worst the last
    // commits, never the file's soundness. Where the log cannot be used the run keeps its rollback journal.
    // A scratch copy is thrown away after use: nothing of it needs to reach the disk.
    sqlite3_exec(sql,
                 mode == kPtOpenScratch ? "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;"
                                        : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;",
                 nullptr, nullptr, nullptr);

    path = folder;
    nextOid = blockEnd = highWater = 0;
    state = Open;
    ++generation;
    ++memoryGeneration;
    everyExtentChanged = generation;
    return PtOK;
}

int16 PtBase::Damaged(const char* detail) {
    lastDetail = detail;
    return PtNotADatabase;
}

namespace {
// The key names every stored object of a class carries.
std::set<std::string> KeyNamesOf(const PtClassInfo* cls) {
    std::set<std::string> names;
    PtObject* sample = cls->create();
    PtArchive keys;
    sample->persist(keys);
    for (const PtKey& k : keys.CollectedKeys())
        names.insert(k.name);
    sample->Release();
    return names;
}
} // namespace

// The cheap checks of a run at open: an object of a class this program cannot read would be missing from
// every set, one without its keys from every query, and a crafted identity would collide with the counter or
// with the memory-resident records.
int16 PtBase::CheckContents() {
    sqlite3_stmt* stmt = nullptr;
    auto run = [&](const char* text) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
        return sqlite3_prepare_v2(sql, text, -1, &stmt, nullptr);
    };
    auto finish = [&](int16 code) {
        sqlite3_finalize(stmt);
        return code;
    };

    int rc = run("SELECT MIN(oid), MAX(oid) FROM objects");
    if (rc != SQLITE_OK || (rc = sqlite3_step(stmt)) != SQLITE_ROW)
        return finish(SqlError(rc));
    if (sqlite3_column_type(stmt, 0) != SQLITE_NULL &&
        (sqlite3_column_int64(stmt, 0) <= 0 || sqlite3_column_int64(stmt, 1) >= kPtMemoryOidBase))
        return finish(Damaged("an object identity is out of range"));

    if ((rc = run("SELECT value FROM meta WHERE key='nextoid'")) != SQLITE_OK)
        return finish(SqlError(rc));
    if ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const char* column = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        std::string text = column ? column : "";
        std::int64_t next = 0;
        auto [at, err] = std::from_chars(text.data(), text.data() + text.size(), next);
        if (err != std::errc() || at != text.data() + text.size() || next <= 0 || next > kPtMemoryOidBase)
            return finish(Damaged("the identity counter is out of range"));
    } else if (rc != SQLITE_DONE) {
        return finish(SqlError(rc));
    }

    std::map<int, std::int64_t> perClass;
    if ((rc = run("SELECT class, COUNT(*) FROM objects GROUP BY class")) != SQLITE_OK)
        return finish(SqlError(rc));
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::int64_t id = sqlite3_column_int64(stmt, 0);
        const PtClassInfo* cls =
            sqlite3_column_type(stmt, 0) == SQLITE_INTEGER && id >= INT32_MIN && id <= INT32_MAX
                ? PtFindClass(int(id))
                : nullptr;
        if (!cls || !cls->create || cls->IsMemoryResident())
            return finish(Damaged("an object is of a class this program does not know"));
        perClass[int(id)] = sqlite3_column_int64(stmt, 1);
    }
    if (rc != SQLITE_DONE)
        return finish(SqlError(rc));

    std::map<std::pair<int, std::string>, std::int64_t> keyed;
    if ((rc = run("SELECT o.class, k.name, COUNT(*) FROM keys k LEFT JOIN objects o ON o.oid = k.oid"
                  " GROUP BY o.class, k.name")) != SQLITE_OK)
        return finish(SqlError(rc));
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) == SQLITE_NULL)
            return finish(Damaged("keys are left of objects that are gone"));
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        keyed[{sqlite3_column_int(stmt, 0), name ? name : ""}] = sqlite3_column_int64(stmt, 2);
    }
    if (rc != SQLITE_DONE)
        return finish(SqlError(rc));
    for (const auto& [id, count] : perClass)
        for (const std::string& name : KeyNamesOf(PtFindClass(id))) {
            auto it = keyed.find({id, name});
            if (it == keyed.end() || it->second != count)
                return finish(Damaged("the keys do not match the objects"));
        }
    return finish(PtOK);
}

void PtBase::FreeCachedObjects() {
    // Everything is detached first. Only objects nobody holds are freed here; freeing one may end the holds
    // of others (the members its sets held), which then free themselves, so none is touched afterwards.
    std::vector<PtObject*> unheld;
    for (auto* objects : {&identity, &deletedAlive}) {
        for (auto& [oid, object] : *objects) {
            object->db = nullptr;
            object->oid = 0;
            object->stored = false;
            if (object->holds == 0)
                unheld.push_back(object);
        }
        objects->clear();
    }
    memoryResident.clear();
    for (PtObject* object : unheld)
        delete object;
}

int16 PtBase::CloseDatabase() {
    if (state != Open)
        return PtNotOpen;
    int16 code = PtOK;
    if (!levels.empty()) {
        // Nothing uncommitted is committed by closing.
        code = Exec("ROLLBACK");
        levels.clear();
    }
    FreeCachedObjects();
    for (auto& [text, stmt] : statementCache)
        sqlite3_finalize(stmt);
    statementCache.clear();
    int rc = sqlite3_close(sql);
    sql = nullptr;
    runLock.Unlock();
    state = Connected;
    path.clear();
    nextOid = blockEnd = highWater = 0;
    ++generation;
    ++memoryGeneration;
    everyExtentChanged = generation;
    return rc == SQLITE_OK ? code : CodeOf(rc);
}

int16 PtBase::BeginTransaction() {
    if (state != Open)
        return PtNotOpen;
    std::string text = levels.empty() ? "BEGIN" : "SAVEPOINT pt" + std::to_string(levels.size());
    if (int16 code = Exec(text.c_str()))
        return code;
    levels.emplace_back();
    return PtOK;
}

int16 PtBase::CommitTransaction() {
    return Commit(false);
}

int16 PtBase::CommitTransactionKeepingChanges() {
    return Commit(true);
}

int16 PtBase::Commit(bool keep) {
    if (state != Open)
        return PtNotOpen;
    if (levels.empty())
        return PtNoTransaction;
    std::size_t depth = levels.size();
    std::string text = depth == 1 ? "COMMIT" : "RELEASE pt" + std::to_string(depth - 1);
    int16 code = Exec(text.c_str());
    if (code != PtOK) {
        if (depth == 1 && sqlite3_get_autocommit(sql)) {
            // The database rolled the transaction back itself. The objects in memory still hold its changes,
            // which may be put into a new transaction; when they are not, they are given up.
            Level lost = std::move(levels.back());
            levels.pop_back();
            DropIdentityBlock();
            if (!keep || !Reapply(lost))
                RestoreTouched(lost);
        }
        // Otherwise (the database is busy) the transaction stays open with everything in it.
        return code;
    }
    Level done = std::move(levels.back());
    levels.pop_back();
    if (!levels.empty()) {
        levels.back().touched.insert(done.touched.begin(), done.touched.end());
        // What happened inside came after what the outer transaction holds.
        for (const auto& [key, refusal] : done.refused)
            levels.back().refused[key] = refusal;
    }
    return PtOK;
}

bool PtBase::Reapply(const Level& lost) {
    const std::string detail = lastDetail;
    if (Exec("BEGIN") != PtOK) {
        lastDetail = detail;
        return false;
    }
    levels.emplace_back();
    // The refusals of the lost transaction were never made: they count in the new one.
    levels.back().refused = lost.refused;
    bool ok = true;
    for (PtObjectId oid : lost.touched) {
        if (oid >= kPtMemoryOidBase)
            continue;
        auto it = identity.find(oid);
        if (it != identity.end() && it->second->stored) {
            std::vector<PtObject*> storing;
            ok = StoreObject(it->second, storing) == PtOK;
        } else {
            // Deleted in the lost transaction (and perhaps no longer held).
            ok = DeleteRows(oid) == PtOK;
            Touch(oid);
        }
        if (!ok)
            break;
    }
    lastDetail = detail;
    if (ok)
        return true;
    Level partial = std::move(levels.back());
    levels.pop_back();
    Exec("ROLLBACK");
    lastDetail = detail;
    RestoreTouched(partial);
    return false;
}

int16 PtBase::AbortTransaction() {
    if (state != Open)
        return PtNotOpen;
    if (levels.empty())
        return PtNoTransaction;
    std::size_t depth = levels.size();
    int16 code;
    if (depth == 1) {
        code = Exec("ROLLBACK");
    } else {
        std::string name = "pt" + std::to_string(depth - 1);
        code = Exec(("ROLLBACK TO " + name).c_str());
        if (code == PtOK)
            code = Exec(("RELEASE " + name).c_str());
    }
    Level aborted = std::move(levels.back());
    levels.pop_back();
    DropIdentityBlock();
    RestoreTouched(aborted);
    return code;
}

void PtBase::Touch(PtObjectId oid) {
    if (!levels.empty())
        levels.back().touched.insert(oid);
}

int16 PtBase::ChangeFailed(PtObjectId key, int16 code, bool deletion) {
    if (!levels.empty())
        levels.back().refused[key] = Refusal{code, deletion, ++refusals};
    return code;
}

const PtBase::Refusal* PtBase::LatestRefusal(PtObjectId key) const {
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        if (auto it = level->refused.find(key); it != level->refused.end())
            return &it->second;
    return nullptr;
}

void PtBase::ChangeMade(PtObjectId key, bool deletion) {
    if (levels.empty())
        return;
    const Refusal* latest = LatestRefusal(key);
    if (!latest || latest->code == PtOK)
        return;
    // A store does not make a refused deletion: the object the user deleted would stay.
    if (latest->deletion && !deletion)
        return;
    levels.back().refused[key] = Refusal{};
}

int16 PtBase::RefusedChange(PtObjectId oid) const {
    const Refusal* latest = LatestRefusal(oid);
    return latest ? latest->code : PtOK;
}

int16 PtBase::FailedChange() const {
    int16 code = PtOK;
    std::uint64_t first = 0;
    std::unordered_set<PtObjectId> seen;
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        for (const auto& [key, refusal] : level->refused)
            if (seen.insert(key).second && refusal.code != PtOK && (code == PtOK || refusal.order < first)) {
                code = refusal.code;
                first = refusal.order;
            }
    return code;
}

void PtBase::RestoreTouched(const Level& level) {
    for (PtObjectId oid : level.touched) {
        if (oid >= kPtMemoryOidBase)
            continue; // memory-resident records are not transactional
        PtObject* object = nullptr;
        bool wasDeleted = false;
        if (auto it = identity.find(oid); it != identity.end())
            object = it->second;
        else if (auto d = deletedAlive.find(oid); d != deletedAlive.end()) {
            object = d->second;
            wasDeleted = true;
        }
        if (!object)
            continue;
        sqlite3_stmt* stmt = Prepare("SELECT payload FROM objects WHERE oid=?");
        if (!stmt)
            continue;
        sqlite3_bind_int64(stmt, 1, oid);
        ++statements;
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, 0)),
                                            static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, 0)) +
                                                sqlite3_column_bytes(stmt, 0));
            sqlite3_reset(stmt);
            ReadInto(object, bytes.data(), int(bytes.size()));
            object->stored = true;
        } else {
            sqlite3_reset(stmt);
            // Made in the aborted transaction: an assigned, unstored object again, or gone when unheld.
            object->stored = false;
            if (object->holds == 0) {
                identity.erase(oid);
                deletedAlive.erase(oid);
                object->db = nullptr;
                delete object;
                continue;
            }
        }
        object->deleted = false;
        if (wasDeleted) {
            deletedAlive.erase(oid);
            identity[oid] = object;
        }
    }
    ++generation;
    everyExtentChanged = generation;
}

int16 PtBase::Assign(PtObject* object) {
    if (state != Open)
        return PtNotOpen;
    if (object->ClassInfo()->IsMemoryResident()) {
        object->oid = nextMemoryOid++;
    } else {
        if (nextOid >= blockEnd)
            if (int16 code = ReserveIdentities())
                return ChangeFailed(kReservation, code);
        ChangeMade(kReservation);
        object->oid = nextOid++;
        highWater = std::max(highWater, object->oid);
    }
    object->db = this;
    identity[object->oid] = object;
    return PtOK;
}

void PtBase::UndoOwnSavepoint(const char* name) {
    Exec((std::string("ROLLBACK TO ") + name).c_str());
    Exec((std::string("RELEASE ") + name).c_str());
    if (!sqlite3_get_autocommit(sql)) // the release was refused: no transaction may stay open
        Exec("ROLLBACK");
}

int16 PtBase::ReserveIdentities() {
    constexpr PtObjectId kBlock = 64;
    bool own = levels.empty();
    if (own && Exec("SAVEPOINT ptassign") != PtOK)
        return CodeOf(sqlite3_errcode(sql));
    // Never below the stored objects, nor below what this connection has given out (a block dropped with an
    // aborted transaction may still name objects in memory).
    sqlite3_stmt* stmt =
        Prepare("INSERT INTO meta(key, value) SELECT 'nextoid', MAX(COALESCE(MAX(oid), 0) + 1, ?1) + ?2"
                " FROM objects WHERE 1 ON CONFLICT(key) DO UPDATE"
                " SET value = MAX(CAST(value AS INTEGER), CAST(excluded.value AS INTEGER) - ?2) + ?2"
                " RETURNING CAST(value AS INTEGER)");
    int rc = stmt ? SQLITE_OK : sqlite3_errcode(sql);
    PtObjectId end = 0;
    if (stmt) {
        sqlite3_bind_int64(stmt, 1, highWater + 1);
        sqlite3_bind_int64(stmt, 2, kBlock);
        ++statements;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            end = sqlite3_column_int64(stmt, 0);
        sqlite3_reset(stmt);
    }
    int16 code = rc == SQLITE_DONE ? PtOK : SqlError(rc);
    if (code == PtOK && (end - kBlock <= highWater || end > kPtMemoryOidBase))
        code = Damaged("no identities are left");
    if (own) {
        if (code == PtOK && Exec("RELEASE ptassign") != PtOK)
            code = CodeOf(sqlite3_errcode(sql));
        if (code != PtOK)
            UndoOwnSavepoint("ptassign");
    }
    if (code != PtOK)
        return code;
    nextOid = end - kBlock;
    blockEnd = end;
    return PtOK;
}

PtObject* PtBase::Resident(PtObjectId oid) const {
    auto it = identity.find(oid);
    return it == identity.end() ? nullptr : it->second;
}

int16 PtBase::ReadInto(PtObject* object, const void* data, int size) {
    PtArchive reader(static_cast<const std::uint8_t*>(data), std::size_t(size < 0 ? 0 : size), this);
    object->persist(reader);
    if (reader.Failed() || !reader.AtEnd())
        return PtBadRecord;
    object->Activate();
    return PtOK;
}

int16 PtBase::Load(PtObjectId oid, PtObject*& out) {
    out = nullptr;
    if (state != Open)
        return PtNotOpen;
    if (auto it = identity.find(oid); it != identity.end()) {
        if (!it->second->stored && it->second->oid >= kPtMemoryOidBase)
            return PtObjectDeleted;
        it->second->Retain();
        out = it->second;
        return PtOK;
    }
    if (oid <= 0 || oid >= kPtMemoryOidBase)
        return PtObjectDeleted;
    sqlite3_stmt* stmt = Prepare("SELECT class, payload FROM objects WHERE oid=?");
    if (!stmt)
        return CodeOf(sqlite3_errcode(sql));
    sqlite3_bind_int64(stmt, 1, oid);
    ++statements;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) {
        sqlite3_reset(stmt);
        return PtObjectDeleted;
    }
    if (rc != SQLITE_ROW) {
        int16 code = SqlError(rc);
        sqlite3_reset(stmt);
        return code;
    }
    int classId = sqlite3_column_int(stmt, 0);
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, 1));
    std::vector<std::uint8_t> bytes(data, data + sqlite3_column_bytes(stmt, 1));
    sqlite3_reset(stmt);
    if (int16 code = Materialize(oid, classId, bytes.data(), int(bytes.size()), out))
        return code;
    out->Retain();
    return PtOK;
}

int16 PtBase::Materialize(PtObjectId oid, int classId, const void* data, int size, PtObject*& out) {
    const PtClassInfo* cls = PtFindClass(classId);
    if (!cls || !cls->create)
        return PtUnknownClass;
    PtObject* object = cls->create();
    object->db = this;
    object->oid = oid;
    object->stored = true;
    object->holds = 0;
    identity[oid] = object; // before reading, so references back to it find this instance
    if (int16 code = ReadInto(object, data, size)) {
        identity.erase(oid);
        object->db = nullptr;
        delete object;
        return code;
    }
    out = object;
    return PtOK;
}

int16 PtBase::Prefetch(const PtClassInfo* cls, PtObjectId first, PtObjectId last) {
    if (state != Open || cls->IsMemoryResident())
        return PtOK;
    sqlite3_stmt* stmt = Prepare("SELECT oid, class, payload FROM objects WHERE oid BETWEEN ? AND ?"
                                 " AND class IN (SELECT value FROM json_each(?)) ORDER BY oid");
    if (!stmt)
        return CodeOf(sqlite3_errcode(sql));
    std::string classes = ClassListJson(cls);
    sqlite3_bind_int64(stmt, 1, first);
    sqlite3_bind_int64(stmt, 2, last);
    sqlite3_bind_text(stmt, 3, classes.c_str(), -1, SQLITE_TRANSIENT);
    ++statements;
    struct Row {
        PtObjectId oid;
        int classId;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Row> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        PtObjectId oid = sqlite3_column_int64(stmt, 0);
        if (identity.count(oid))
            continue;
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, 2));
        rows.push_back({oid, sqlite3_column_int(stmt, 1), {data, data + sqlite3_column_bytes(stmt, 2)}});
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        return SqlError(rc);
    // A damaged member is left for its own Load to report.
    for (Row& row : rows)
        if (!identity.count(row.oid)) {
            PtObject* object = nullptr;
            Materialize(row.oid, row.classId, row.bytes.data(), int(row.bytes.size()), object);
        }
    return PtOK;
}

int16 PtBase::StoreObject(PtObject* object, std::vector<PtObject*>& storing) {
    if (state != Open)
        return PtNotOpen;
    if (object->db != this)
        return PtOtherDatabase;
    if (object->deleted)
        return PtObjectDeleted;
    if (std::find(storing.begin(), storing.end(), object) != storing.end())
        return PtOK; // already on its way, through a cycle of references
    storing.push_back(object);

    // New objects that this one names are given identities and stored first.
    PtArchive scan;
    object->persist(scan);
    // A refused target is a refused store of this object as well: it is made when this one is stored.
    for (PtObject* target : scan.NewTargets()) {
        if (!target->db)
            if (int16 code = target->AssignToDatabase(this))
                return ChangeFailed(object->oid, code);
    }
    for (PtObject* target : scan.NewTargets())
        if (int16 code = StoreObject(target, storing))
            return ChangeFailed(object->oid, code);

    bool wasStored = object->stored;
    if (object->ClassInfo()->IsMemoryResident()) {
        if (!wasStored) {
            memoryResident.insert(object->oid);
            ++memoryGeneration;
        }
        object->stored = true;
        ChangeMade(object->oid);
        return PtOK;
    }

    PtArchive writer(buffer);
    object->persist(writer);

    bool own = levels.empty();
    if (own && Exec("SAVEPOINT ptstore") != PtOK)
        return CodeOf(sqlite3_errcode(sql));
    auto fail = [&](int rc) {
        int16 code = SqlError(rc);
        if (own)
            UndoOwnSavepoint("ptstore");
        return ChangeFailed(object->oid, code);
    };

    // A new object's row is inserted, never put over one that is there: its identity was reserved for it.
    // A loaded object updates its own row (and puts it back should it be gone).
    auto put = [&](const char* text) {
        sqlite3_stmt* stmt = Prepare(text);
        if (!stmt)
            return sqlite3_errcode(sql);
        sqlite3_bind_int64(stmt, 1, object->oid);
        sqlite3_bind_int(stmt, 2, object->ClassInfo()->id);
        // An object without fields still has a (zero-length) record.
        sqlite3_bind_blob(stmt, 3, buffer.empty() ? static_cast<const void*>("") : buffer.data(),
                          int(buffer.size()), SQLITE_STATIC);
        ++statements;
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc;
    };
    const char* insert = "INSERT INTO objects(oid, class, payload) VALUES(?1, ?2, ?3)";
    int rc = put(wasStored ? "UPDATE objects SET class = ?2, payload = ?3 WHERE oid = ?1" : insert);
    if (rc == SQLITE_DONE && wasStored && sqlite3_changes(sql) == 0)
        rc = put(insert);
    if (rc != SQLITE_DONE)
        return fail(rc);

    if (wasStored) {
        for (const char* text : {"DELETE FROM keys WHERE oid=?", "DELETE FROM links WHERE src=?"}) {
            sqlite3_stmt* del = Prepare(text);
            if (!del)
                return fail(sqlite3_errcode(sql));
            sqlite3_bind_int64(del, 1, object->oid);
            ++statements;
            rc = sqlite3_step(del);
            sqlite3_reset(del);
            if (rc != SQLITE_DONE)
                return fail(rc);
        }
    }
    if (!writer.CollectedKeys().empty()) {
        sqlite3_stmt* key = Prepare("INSERT OR REPLACE INTO keys(oid, name, value) VALUES(?, ?, ?)");
        if (!key)
            return fail(sqlite3_errcode(sql));
        for (const PtKey& k : writer.CollectedKeys()) {
            sqlite3_bind_int64(key, 1, object->oid);
            sqlite3_bind_text(key, 2, k.name, -1, SQLITE_STATIC);
            if (auto* i = std::get_if<std::int64_t>(&k.value))
                sqlite3_bind_int64(key, 3, *i);
            else if (auto* d = std::get_if<double>(&k.value))
                sqlite3_bind_double(key, 3, *d);
            else
                sqlite3_bind_text(key, 3, std::get<std::string>(k.value).c_str(), -1, SQLITE_TRANSIENT);
            ++statements;
            rc = sqlite3_step(key);
            sqlite3_reset(key);
            if (rc != SQLITE_DONE)
                return fail(rc);
        }
    }
    if (!writer.CollectedLinks().empty()) {
        sqlite3_stmt* link = Prepare("INSERT INTO links(src, target) VALUES(?, ?)");
        if (!link)
            return fail(sqlite3_errcode(sql));
        for (PtObjectId target : writer.CollectedLinks()) {
            sqlite3_bind_int64(link, 1, object->oid);
            sqlite3_bind_int64(link, 2, target);
            ++statements;
            rc = sqlite3_step(link);
            sqlite3_reset(link);
            if (rc != SQLITE_DONE)
                return fail(rc);
        }
    }
    if (own && Exec("RELEASE ptstore") != PtOK)
        return fail(sqlite3_errcode(sql));

    Touch(object->oid);
    object->stored = true;
    ChangeMade(object->oid);
    if (!wasStored)
        extentChanges[object->ClassInfo()] = ++generation;
    return PtOK;
}

int16 PtBase::DeleteObject(PtObject* object) {
    if (state != Open)
        return PtNotOpen;
    if (object->deleted)
        return PtObjectDeleted;
    PtObjectId oid = object->oid;
    if (object->stored && !object->ClassInfo()->IsMemoryResident()) {
        bool own = levels.empty();
        if (own && Exec("SAVEPOINT ptdelete") != PtOK)
            return CodeOf(sqlite3_errcode(sql));
        if (int16 code = DeleteRows(oid)) {
            if (own)
                UndoOwnSavepoint("ptdelete");
            return ChangeFailed(oid, code, true);
        }
        if (own && Exec("RELEASE ptdelete") != PtOK) {
            int16 code = CodeOf(sqlite3_errcode(sql));
            UndoOwnSavepoint("ptdelete");
            return code;
        }
        Touch(oid);
    }
    ChangeMade(oid, true);
    bool memory = memoryResident.erase(oid) != 0;
    identity.erase(oid);
    object->deleted = true;
    object->stored = false;
    if (memory)
        ++memoryGeneration;
    else
        extentChanges[object->ClassInfo()] = ++generation;
    if (object->holds == 0 && object->ClassInfo()->IsMemoryResident()) {
        object->db = nullptr;
        delete object;
    } else {
        deletedAlive[oid] = object;
    }
    return PtOK;
}

int16 PtBase::DeleteRows(PtObjectId oid) {
    for (const char* text : {"DELETE FROM objects WHERE oid=?", "DELETE FROM keys WHERE oid=?",
                             "DELETE FROM links WHERE src=?"}) {
        sqlite3_stmt* del = Prepare(text);
        int rc = del ? SQLITE_OK : sqlite3_errcode(sql);
        if (del) {
            sqlite3_bind_int64(del, 1, oid);
            ++statements;
            rc = sqlite3_step(del);
            sqlite3_reset(del);
        }
        if (rc != SQLITE_DONE && rc != SQLITE_OK)
            return SqlError(rc);
    }
    return PtOK;
}

void PtBase::ObjectReleased(PtObject* object) {
    if (object->deleted) {
        deletedAlive.erase(object->oid);
        object->db = nullptr;
        delete object;
        return;
    }
    if (!object->stored) {
        // Assigned but never stored and no longer held: nothing keeps it, and a store of it that was refused
        // can no longer be made; the run in memory is without it, as the stored run is.
        for (Level& level : levels)
            level.refused.erase(object->oid);
        identity.erase(object->oid);
        object->db = nullptr;
        delete object;
    }
    // Stored objects stay in memory for the next Load.
}

void PtBase::Forget(PtObject* object) {
    if (auto it = identity.find(object->oid); it != identity.end() && it->second == object)
        identity.erase(it);
    if (auto it = deletedAlive.find(object->oid); it != deletedAlive.end() && it->second == object)
        deletedAlive.erase(it);
    memoryResident.erase(object->oid);
}

int32 PtBase::LinkCount(PtObjectId oid) {
    if (state != Open || oid >= kPtMemoryOidBase)
        return 0;
    sqlite3_stmt* stmt = Prepare("SELECT COUNT(*) FROM links WHERE target=?");
    if (!stmt)
        return 0;
    sqlite3_bind_int64(stmt, 1, oid);
    ++statements;
    int32 count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
    sqlite3_reset(stmt);
    return count;
}

bool PtBase::ExtentChangedSince(const PtClassInfo* cls, std::uint64_t since) const {
    if (since >= generation)
        return false;
    if (everyExtentChanged > since)
        return true;
    for (const auto& [changed, when] : extentChanges)
        if (when > since && changed->DerivesFrom(cls))
            return true;
    return false;
}

int16 PtBase::Extent(const PtClassInfo* cls, std::vector<PtObjectId>& out) {
    out.clear();
    if (state != Open)
        return PtNotOpen;
    if (cls->IsMemoryResident()) {
        for (PtObjectId oid : memoryResident)
            if (auto it = identity.find(oid);
                it != identity.end() && it->second->ClassInfo()->DerivesFrom(cls))
                out.push_back(oid);
        return PtOK;
    }
    sqlite3_stmt* stmt =
        Prepare("SELECT oid FROM objects WHERE class IN (SELECT value FROM json_each(?)) ORDER BY oid");
    if (!stmt)
        return CodeOf(sqlite3_errcode(sql));
    std::string classes = ClassListJson(cls);
    sqlite3_bind_text(stmt, 1, classes.c_str(), -1, SQLITE_TRANSIENT);
    ++statements;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        out.push_back(sqlite3_column_int64(stmt, 0));
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE ? PtOK : SqlError(rc);
}

int16 PtBase::KeyedExtent(const PtClassInfo* cls, const std::vector<std::string>& names,
                          std::vector<KeyedMember>& out) {
    out.clear();
    if (state != Open)
        return PtNotOpen;
    if (cls->IsMemoryResident()) {
        std::vector<PtObjectId> oids;
        Extent(cls, oids);
        for (PtObjectId oid : oids) {
            PtArchive keys;
            identity[oid]->persist(keys);
            out.push_back({oid, keys.CollectedKeys()});
        }
        return PtOK;
    }
    std::vector<PtObjectId> oids;
    if (int16 code = Extent(cls, oids))
        return code;
    out.reserve(oids.size());
    for (PtObjectId oid : oids)
        out.push_back({oid, {}});
    if (names.empty() || oids.empty())
        return PtOK;
    // Key values come from the table, names matched against the names asked for: no SQL is made from data.
    sqlite3_stmt* stmt = Prepare("SELECT k.oid, k.name, k.value FROM keys k JOIN objects o ON o.oid = k.oid"
                                 " WHERE o.class IN (SELECT value FROM json_each(?)) ORDER BY k.oid");
    if (!stmt)
        return CodeOf(sqlite3_errcode(sql));
    std::string classes = ClassListJson(cls);
    sqlite3_bind_text(stmt, 1, classes.c_str(), -1, SQLITE_TRANSIENT);
    ++statements;
    std::size_t at = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        PtObjectId oid = sqlite3_column_int64(stmt, 0);
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        auto wanted = std::find(names.begin(), names.end(), name ? name : "");
        if (wanted == names.end())
            continue;
        while (at < out.size() && out[at].oid < oid)
            ++at;
        if (at == out.size() || out[at].oid != oid)
            continue;
        PtKey key{wanted->c_str(), std::int64_t(0)};
        switch (sqlite3_column_type(stmt, 2)) {
        case SQLITE_INTEGER:
            key.value = std::int64_t(sqlite3_column_int64(stmt, 2));
            break;
        case SQLITE_FLOAT:
            key.value = sqlite3_column_double(stmt, 2);
            break;
        default: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
            key.value = std::string(text ? text : "");
        }
        }
        out[at].keys.push_back(std::move(key));
    }
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE ? PtOK : SqlError(rc);
}
