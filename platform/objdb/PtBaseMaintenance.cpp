// Re-reading one object, and the clean-up and reorganisation of a whole run.
#include "platform/objdb/PtBase.h"
#include "platform/objdb/PtMaintenance.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr const char* kDataFile = "objects.dat";
constexpr const char* kReorganizedFile = "objects.dat.reorganized";

// The stored objects of a database file, and whether SQLite finds it sound; -1 when it cannot be read.
std::int64_t CountIfSound(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    bool sound = false;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sound = text && std::strcmp(text, "ok") == 0;
    }
    sqlite3_finalize(stmt);
    if (!sound)
        return -1;
    std::int64_t count = -1;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM objects", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        count = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return count;
}
} // namespace

int16 PtBase::Reread(PtObject* object) {
    if (state != Open)
        return PtNotOpen;
    if (!object || object->db != this)
        return PtBadArgument;
    if (object->oid >= kPtMemoryOidBase)
        return PtOK; // memory-resident records have no stored state apart from memory
    sqlite3_stmt* stmt = Prepare("SELECT payload FROM objects WHERE oid=?");
    if (!stmt)
        return SqlError(sqlite3_errcode(sql));
    sqlite3_bind_int64(stmt, 1, object->oid);
    ++statements;
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) {
        const int16 code = rc == SQLITE_DONE ? PtObjectDeleted : SqlError(rc);
        sqlite3_reset(stmt);
        return code;
    }
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, 0));
    std::vector<std::uint8_t> bytes(data, data + sqlite3_column_bytes(stmt, 0));
    sqlite3_reset(stmt);
    return ReadInto(object, bytes.data(), int(bytes.size()));
}

int16 PtBase::Cleanup() {
    if (state != Open)
        return PtNotOpen;
    if (!levels.empty())
        return PtTransactionOpen;
    if (CountIfSound(sql) < 0)
        return Damaged("the database file is not sound");
    if (int16 code = Exec("BEGIN"))
        return code;
    // Holders that no longer exist would keep a deleted object's link count above zero.
    for (const char* text : {"DELETE FROM links WHERE src NOT IN (SELECT oid FROM objects)",
                             "DELETE FROM keys WHERE oid NOT IN (SELECT oid FROM objects)"}) {
        if (int16 code = Exec(text)) {
            Exec("ROLLBACK");
            return code;
        }
    }
    if (int16 code = Exec("COMMIT")) {
        Exec("ROLLBACK");
        return code;
    }
    ++generation;
    return PtOK;
}

int16 PtBase::Reorganize(PtDictionary* dictionary) {
    if (state != Open)
        return PtNotOpen;
    if (!dictionary)
        return PtBadArgument;
    if (!levels.empty())
        return PtTransactionOpen;
    const std::string folder = path;
    const fs::path data = fs::path(folder) / kDataFile;
    const fs::path copy = fs::path(folder) / kReorganizedFile;
    std::error_code ec;
    fs::remove(copy, ec);

    const std::int64_t before = CountIfSound(sql);
    if (before < 0)
        return Damaged("the database file is not sound");
    sqlite3_stmt* stmt = nullptr;
    ++statements;
    int rc = sqlite3_prepare_v2(sql, "VACUUM INTO ?", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, copy.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK) {
        const int16 code = SqlError(rc);
        fs::remove(copy, ec);
        return code;
    }

    // The copy replaces the original only when it is sound and holds every object.
    sqlite3* check = nullptr;
    std::int64_t after = -1;
    if (sqlite3_open_v2(copy.c_str(), &check, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        after = CountIfSound(check);
    sqlite3_close(check);
    if (after != before) {
        fs::remove(copy, ec);
        return Damaged("the reorganised copy does not match the run");
    }

    // The folder stays held while the connection is closed for the rename.
    PtRunLock hold;
    if (int16 code = hold.Lock(folder)) {
        fs::remove(copy, ec);
        return code;
    }
    CloseDatabase();
    // A log still there after the close belongs to another connection; applied to the copy it would damage
    // it.
    fs::path log = data;
    log += "-wal";
    std::error_code replaced;
    if (fs::exists(log, ec) && fs::file_size(log, ec) > 0)
        replaced = std::make_error_code(std::errc::device_or_resource_busy);
    else
        fs::rename(copy, data, replaced);
    if (replaced)
        fs::remove(copy, ec);
    const int16 reopened = OpenDatabase(folder.c_str(), 2, dictionary);
    if (reopened != PtOK)
        return reopened;
    return replaced ? PtFileError : PtOK;
}

int16 PtGetBase(const char* server, const char* folder, PtDictionary* dictionary,
                std::unique_ptr<PtBase>& out) {
    out.reset();
    if (!folder || !*folder || !dictionary)
        return PtBadArgument;
    // A run this program has open is never reorganised under its own document.
    if (PtRunLock::HeldInProgram(folder))
        return PtRunInUse;
    auto base = std::make_unique<PtBase>();
    if (int16 code = base->ConnectDatabase(server))
        return code;
    if (int16 code = base->OpenDatabase(folder, 2, dictionary))
        return code;
    out = std::move(base);
    return PtOK;
}

int16 PtReleaseBase(std::unique_ptr<PtBase>& base) {
    int16 code = PtOK;
    if (base) {
        if (base->GetState() == PtBase::Open)
            code = base->CloseDatabase();
        base->DisconnectDatabase();
    }
    base.reset();
    return code;
}
