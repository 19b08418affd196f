#pragma once

#include <sqlite3.h>

#include <string>

// Closes the run in folder with close() and opens it again with open(), on its rollback journal: while
// another connection reads the file the switch to the write-ahead log cannot be made. With the journal a
// reader holds off a commit, which is how the tests reach a refused commit.
template <class Close, class Open>
void ReopenWithRollbackJournal(const std::string& folder, Close close, Open open) {
    close();
    sqlite3* raw = nullptr;
    sqlite3_open_v2((folder + "/objects.dat").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(raw, "PRAGMA journal_mode=DELETE; BEGIN; SELECT count(*) FROM objects;", nullptr, nullptr,
                 nullptr);
    open();
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
}
