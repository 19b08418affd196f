/*
 * Supplies what a calculation needs to run on several threads: a thread count, a message box
 * service that holds back boxes from other threads, and private copies of the run's files.
 * RunCopies makes the copies as RunSnapshot folders, and a ThreadDatabase opens one of them. A
 * snapshot deletes its folder when destroyed, so it must outlive the database opened on it. When
 * copies fail, OneThreadNote words the reason for the user.
 */
#include "CALCSND/CalcThreads.h"

#include "platform/base/FreshFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

// The variable counts only if its whole text is a positive number: 8 gives 8 and 1000 gives 256,
// while 0, -2, 8x or an empty text fall back to the core count. That count may be reported as 0,
// which becomes 1.
int CalculationThreadCount() {
    if (const char* text = std::getenv("QAR_CALC_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && n > 0)
            return n > 256 ? 256 : int(n);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? int(cores) : 1;
}

HeldMessageBoxes::HeldMessageBoxes() : shown(MessageBoxService()), previous(SetMessageBoxService(this)) {}

HeldMessageBoxes::~HeldMessageBoxes() {
    ShowHeld();
    SetMessageBoxService(previous);
}

int HeldMessageBoxes::Show(HWND owner, std::string_view text, std::string_view caption, unsigned style) {
    if (std::this_thread::get_id() == this->owner)
        return shown.Show(owner, text, caption, style);
    // Another thread does not wait for an answer: it gets the style's default button at once, and
    // the answer given when the box is finally shown is ignored. The texts are copied because the
    // views may not last until then.
    std::lock_guard<std::mutex> lock(mutex);
    held.push_back({owner, std::string(text), std::string(caption), style});
    return DefaultButtonOf(style);
}

void HeldMessageBoxes::Beep(unsigned type) {
    if (std::this_thread::get_id() == owner)
        shown.Beep(type);
}

void HeldMessageBoxes::ShowHeld() {
    std::vector<Box> boxes;
    {
        // The boxes are taken out under the lock but shown without it, so other threads can go on
        // adding boxes while one is open.
        std::lock_guard<std::mutex> lock(mutex);
        boxes.swap(held);
    }
    for (const Box& box : boxes)
        shown.Show(box.owner, box.text, box.caption, box.style);
}

namespace {

constexpr const char* kCopyPrefix = "qarcalc-";

// Copies left by a calculation whose program was killed: their folder names the process, which is gone.
void RemoveOrphanedCopies(const fs::path& temp) {
    std::error_code ec;
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kCopyPrefix, 0) != 0)
            continue;
        const std::string rest = name.substr(std::strlen(kCopyPrefix));
        const std::size_t dash = rest.find('-');
        // For qarcalc-4321-aB3xYz the rest is 4321-aB3xYz: the dash and the first non-digit are
        // both at 4, so the name is accepted with process 4321. With 43x-aB3xYz they are at 3 and
        // 2, and the folder is left alone.
        if (dash == std::string::npos || dash == 0 || rest.find_first_not_of("0123456789") != dash)
            continue;
        const long pid = std::strtol(rest.c_str(), nullptr, 10);
        // Signal 0 only tests whether the process exists. A failure other than ESRCH, such as
        // lacking permission, does not prove it gone, so the folder is kept.
        if (pid <= 0 || pid == long(getpid()) || kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        // A separate code, because an error in ec would end the loop over the remaining folders.
        std::error_code removed;
        fs::remove_all(it->path(), removed);
    }
}

// A new temporary folder holding the run's two files from the folder from; empty when it failed, with
// noRoom set when the folder had no room for them.
std::string CopyRunFiles(const fs::path& from, bool& noRoom) {
    noRoom = false;
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec)
        return std::string();
    RemoveOrphanedCopies(temp);
    std::string pattern = (temp / (kCopyPrefix + std::to_string(getpid()) + "-XXXXXX")).string();
    // mkdtemp replaces the X characters in place, so pattern is the new folder's path from here
    // on.
    if (!mkdtemp(pattern.data())) {
        noRoom = errno == ENOSPC || errno == EDQUOT;
        return std::string();
    }
    int copyError = 0;
    if (!CopyFileAfresh((from / "objects.idx").string(), (fs::path(pattern) / "objects.idx").string(),
                        &copyError))
        ec = std::error_code(copyError ? copyError : EIO, std::generic_category());
    int16 code = PtOK;
    if (ec)
        noRoom = copyError == ENOSPC || copyError == EDQUOT;
    else if ((code = PtCopyCommittedData(from.c_str(), pattern.c_str(), true)) != PtOK)
        noRoom = code == PtDiskFull;
    // A partly filled folder is removed. noRoom is already settled, so ec can be reused.
    if (ec || code != PtOK) {
        fs::remove_all(pattern, ec);
        return std::string();
    }
    return pattern;
}

} // namespace

RunSnapshot::RunSnapshot(PtBase& db) {
    if (db.GetState() == PtBase::Open && db.TransactionDepth() == 0)
        folder = CopyRunFiles(db.Path(), noRoom);
}

RunSnapshot::RunSnapshot(const std::string& fromFolder) {
    if (!fromFolder.empty())
        folder = CopyRunFiles(fromFolder, noRoom);
}

RunSnapshot::~RunSnapshot() {
    if (folder.empty())
        return;
    std::error_code ec;
    fs::remove_all(folder, ec);
}

RunCopies::RunCopies(PtBase& db, int count) {
    // A run in a transaction is not copied at all; that is no trouble of the copies.
    if (db.GetState() != PtBase::Open || db.TransactionDepth() != 0)
        return;
    // The first copy is made from the open run and later ones from that copy, so they share its
    // state. A failure does not end the loop: if one of four fails, three remain and trouble is
    // set.
    for (int i = 0; i < count; ++i) {
        auto copy = copies.empty() ? std::make_unique<RunSnapshot>(db)
                                   : std::make_unique<RunSnapshot>(At(0).Folder());
        if (copy->Made())
            copies.push_back(std::move(copy));
        else
            trouble = copy->NoRoom() ? CopyTrouble::NoRoom : CopyTrouble::NotMade;
    }
}

std::string OneThreadNote(CopyTrouble trouble) {
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    const std::string folder =
        ec ? std::string("temporary folder") : "temporary folder \"" + temp.string() + "\"";
    if (trouble == CopyTrouble::NoRoom)
        return "The " + folder +
               " has no room for the copies of the run that the calculation threads read, " +
               "so the calculation ran on one thread.";
    return std::string("The copies of the run that the calculation threads read could not be ") +
           (trouble == CopyTrouble::NotOpened ? "opened" : "made") + " in the " + folder +
           ", so the calculation ran on one thread.";
}

ThreadDatabase::ThreadDatabase(const RunSnapshot& copy, PtDictionary* dictionary) {
    if (!copy.Made()) {
        status = PtFileError;
        return;
    }
    status = base.ConnectDatabase("LOCAL");
    if (status == PtOK)
        status = base.OpenDatabase(copy.Folder().c_str(), kPtOpenScratch, dictionary);
}

// Undoes only the steps that succeeded, closing before disconnecting, so it also suits a
// constructor that stopped halfway.
ThreadDatabase::~ThreadDatabase() {
    if (base.GetState() == PtBase::Open)
        base.CloseDatabase();
    if (base.GetState() != PtBase::Disconnected)
        base.DisconnectDatabase();
}
