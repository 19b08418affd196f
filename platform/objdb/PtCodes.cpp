/*
 * Turns a result code into an English sentence. ErrorText first tries the codes with a sentence of
 * their own, then SQLite's range at PtSqliteBase, then the system errors below PtSystemErrorBase,
 * which it splits into a file and an errno; what is left gets a general text. The pointers
 * returned are to lasting storage that callers must not free; system texts are built on first use,
 * under a lock.
 */
#include "platform/objdb/PtCodes.h"

#include <sqlite3.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

// The header spells SQLITE_FULL as 13 and so needs no sqlite3.h; a mismatch stops the build here.
static_assert(PtDiskFull == PtSqliteBase - SQLITE_FULL);

namespace {

// The text of a system error at a run's file, made once for each code and kept for the life of the program.
const char* SystemErrorText(int code) {
    // Undoes PtSystemError(file, e): -2613 gives offset 213, so file 1 (the log) and errno 13.
    // ErrorText has checked the range, which keeps file within PtRunFile and e above 0.
    const int offset = PtSystemErrorBase - code;
    const auto file = PtRunFile(offset / kPtSystemErrorSpan);
    const int e = offset % kPtSystemErrorSpan;
    static std::mutex mutex;
    static std::map<int, std::string> texts;
    // Held across lookup and insertion. The pointer stays good after the unlock because map nodes
    // do not move and no entry is erased.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = texts.find(code);
    if (it == texts.end()) {
        char buffer[128];
        // The GNU form of strerror_r may return a fixed string and leave buffer untouched, so the
        // text is taken from the result.
        const char* system = strerror_r(e, buffer, sizeof buffer);
        const std::string what = file == PtRunFile::Data
                                     ? std::string("The run's files")
                                     : std::string("The run's file ") + PtRunFileName(file);
        it = texts.emplace(code, what + " cannot be opened: " + system + ".").first;
    }
    return it->second.c_str();
}

constexpr const char* kReadOnlyFileRest =
    " may not be written here, so the run cannot be opened here. Copy the run's folder to a place where you "
    "may write, and open the copy.";

// The text of a run whose file beside its data file may not be written.
const char* ReadOnlyFileText(PtRunFile file) {
    // Indexed by the number of PtRunFile, so the order must follow the enum; the first entry holds
    // the place of Data.
    static const std::string texts[] = {
        {},
        std::string("The run's file objects.dat-wal") + kReadOnlyFileRest,
        std::string("The run's file objects.dat-shm") + kReadOnlyFileRest,
        std::string("The run's file objects.dat-journal") + kReadOnlyFileRest,
    };
    return texts[int(file)].c_str();
}

} // namespace

const char* PtRunFileName(PtRunFile file) {
    switch (file) {
    case PtRunFile::Data:
        return "objects.dat";
    case PtRunFile::Log:
        return "objects.dat-wal";
    case PtRunFile::SharedMemory:
        return "objects.dat-shm";
    case PtRunFile::Journal:
        return "objects.dat-journal";
    }
    return "objects.dat";
}

const char* ErrorText(int code) {
    switch (code) {
    case PtOK:
        return "No error.";
    case PtNotConnected:
        return "The database is not connected.";
    case PtNotOpen:
        return "The database is not open.";
    case PtAlreadyOpen:
        return "The database is already open.";
    case PtFileError:
        return "The database files cannot be read or written.";
    case PtEndOfSet:
        return "End of set.";
    case PtNoTransaction:
        return "No transaction is open.";
    case PtBadArgument:
        return "Invalid argument.";
    case PtNotAssigned:
        return "The object is not assigned to a database.";
    case PtUnknownClass:
        return "The database holds an object of a class this program does not know.";
    case PtLinkCountNotZero:
        return "The object was deleted while links to it remain.";
    case PtNotADatabase:
        return "The file is not a run database or it is damaged.";
    case PtWrongDictionary:
        return "The database was made with a different dictionary.";
    case PtDictionaryNotFound:
        return "The dictionary cannot be found or read.";
    case PtExists:
        return "A database already exists at that place.";
    case PtBadRecord:
        return "A stored object is damaged and cannot be read.";
    case PtOtherDatabase:
        return "The object belongs to another database.";
    case PtObjectDeleted:
        return "The object has been deleted.";
    case PtNotFound:
        return "The object cannot be found.";
    case PtNotARun:
        return "The folder does not hold a run: objects.dat is missing.";
    case PtRunInUse:
        return "The run is in use by another program. Close it there, then open it here again.";
    case PtUnfinishedCopy:
        return "A folder whose name ends in .saving holds an unfinished copy of a run; it is not a run.";
    case PtTransactionOpen:
        return "A transaction is still open.";
    case PtReadOnlyRun:
        return "The run's folder is read-only, so the run cannot be opened here. Copy the run's folder to a "
               "place where you may write, and open the copy.";
    case PtReadOnlyDataFile:
        return "The run's file objects.dat is read-only here, so the run cannot be opened here. Make the "
               "file writable (or ask its owner to), then open the run again.";
    // PtReadOnlyRunFile is constexpr, so it can label a case: Log is -2024, SharedMemory -2025,
    // Journal -2026. Data would give -2023, already taken by PtReadOnlyRun.
    case PtReadOnlyRunFile(PtRunFile::Log):
        return ReadOnlyFileText(PtRunFile::Log);
    case PtReadOnlyRunFile(PtRunFile::SharedMemory):
        return ReadOnlyFileText(PtRunFile::SharedMemory);
    case PtReadOnlyRunFile(PtRunFile::Journal):
        return ReadOnlyFileText(PtRunFile::Journal);
    case PtDiskFull:
        return "The disk is full. What was stored before is kept; free some space on the disk and try again.";
    case PtSqliteBase - SQLITE_IOERR:
        return "The database file could not be written (disk I/O error): the disk may be full, or the file "
               "larger than this system allows.";
    case PtSqliteBase - SQLITE_READONLY:
        return "The database file is read-only: the run cannot be changed here.";
    default:
        break;
    }
    // Takes -2100 to -2355 as SQLite's codes 0 to 255, so -2105 becomes 5, SQLITE_BUSY. The codes
    // with a sentence above have already returned.
    if (code <= PtSqliteBase && code > PtSqliteBase - 256)
        return sqlite3_errstr(PtSqliteBase - code);
    // Takes -2401 to -3199 without the multiples of the span: -2600 would mean errno 0 at the log,
    // which is no error, and gets the unknown text.
    if (code < PtSystemErrorBase && code > PtSystemErrorBase - 4 * kPtSystemErrorSpan &&
        (PtSystemErrorBase - code) % kPtSystemErrorSpan != 0)
        return SystemErrorText(code);
    return "Unknown database error.";
}
