/*
 * Keeps a journal of the folders that run copies are being written into, one path to a line, and
 * clears up those left unfinished. A copy is recorded before it starts and its entry dropped when
 * it ends; an entry still there at a later start is a candidate for removal. Each change to the
 * journal is a read, edit and rewrite under one file lock.
 */
#include "NOBJECT/document/FRunCopies.h"

#include "platform/base/PrivateProfile.h"
#include "platform/objdb/PtBase.h"
#include "platform/objdb/PtRunLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kJournal = "saveas.lst";

// Reads the journal's folders, lets change edit them, and writes them back, under the journal's own lock
// (several programs may start or save at once).
void EditJournal(bool create, const std::function<void(std::vector<std::string>&)>& change) {
    std::string file = ProfileFilePath(kJournal);
    std::error_code ec;
    if (create)
        fs::create_directories(fs::path(file).parent_path(), ec);
    // Without create, a missing journal simply means there is nothing to edit, and change is not
    // called.
    int fd = open(file.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd < 0)
        return;
    // Waits while another program holds the lock; a signal can interrupt the wait, which is then
    // taken up again.
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    std::string text;
    char block[4096];
    for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;)
        text.append(block, std::size_t(n));
    std::vector<std::string> folders;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            folders.push_back(line);
    std::vector<std::string> before = folders;
    change(folders);
    if (folders != before) {
        std::string out;
        for (const std::string& f : folders)
            out += f + '\n';
        // The file is rewritten in place because the lock belongs to this very file: one renamed
        // over it would not be the file others are waiting on.
        if (ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0) {
            std::size_t done = 0;
            while (done < out.size()) {
                ssize_t n = write(fd, out.data() + done, out.size() - done);
                if (n <= 0)
                    break;
                done += std::size_t(n);
            }
        }
    }
    close(fd); // ends the lock
}

// Recording and ending must produce the same text for an entry to be found again, and a relative
// path would mean another folder at a start from elsewhere.
std::string Absolute(const std::string& folder) {
    std::error_code ec;
    fs::path p = fs::absolute(folder, ec);
    return (ec ? fs::path(folder) : p).lexically_normal().string();
}

} // namespace

void RecordRunCopy(const std::string& folder) {
    std::string entry = Absolute(folder);
    EditJournal(true, [&](std::vector<std::string>& folders) {
        if (std::find(folders.begin(), folders.end(), entry) == folders.end())
            folders.push_back(entry);
    });
}

void EndRunCopy(const std::string& folder) {
    std::string entry = Absolute(folder);
    EditJournal(false, [&](std::vector<std::string>& folders) { std::erase(folders, entry); });
}

bool RemoveUnfinishedCopy(const std::string& folder) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (PtIsUnfinishedCopy(folder) && fs::is_symlink(status)) {
        // No copy of ours: the link itself goes, never anything it names.
        fs::remove(folder, ec);
        return !fs::exists(fs::symlink_status(folder, ec));
    }
    // A folder already gone gives true, so its entry can be dropped. Anything present that is not
    // an unfinished copy is left alone and gives false.
    if (!PtIsUnfinishedCopy(folder) || !fs::is_directory(status))
        return !fs::exists(status);
    PtRunLock lock;
    if (lock.Lock(folder) != PtOK)
        return false; // another program is copying into it
    // Only what a copy writes: a folder the user put anything else in is left alone.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && entry.path().filename().string().rfind("objects.", 0) == 0)
            fs::remove(entry.path(), ec);
    // This removes the folder only if it is empty; with other files in it, it stays and the result
    // is false.
    fs::remove(folder, ec);
    return !fs::exists(folder, ec);
}

void RemoveUnfinishedCopies() {
    // The journal stays locked during all the removals, so a program about to record a copy waits
    // until they are done. Entries whose folder could not be removed are kept for the next start.
    EditJournal(false, [](std::vector<std::string>& folders) {
        std::erase_if(folders, [](const std::string& f) { return RemoveUnfinishedCopy(f); });
    });
}
