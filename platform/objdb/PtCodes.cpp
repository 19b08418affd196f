#include "platform/objdb/PtCodes.h"

#include <sqlite3.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

static_assert(PtDiskFull == PtSqliteBase - SQLITE_FULL);

namespace {

// The text of a system error, made once for each error and kept for the life of the program.
const char* SystemErrorText(int e) {
    static std::mutex mutex;
    static std::map<int, std::string> texts;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = texts.find(e);
    if (it == texts.end()) {
        char buffer[128];
        const char* system = strerror_r(e, buffer, sizeof buffer);
        it = texts.emplace(e, std::string("The run's files cannot be opened: ") + system + ".").first;
    }
    return it->second.c_str();
}

} // namespace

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
    if (code <= PtSqliteBase && code > PtSqliteBase - 256)
        return sqlite3_errstr(PtSqliteBase - code);
    if (code < PtSystemErrorBase && code > PtSystemErrorBase - 1000)
        return SystemErrorText(PtSystemErrorBase - code);
    return "Unknown database error.";
}
