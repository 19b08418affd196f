#include "CALCSND/CalcThreads.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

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
        std::lock_guard<std::mutex> lock(mutex);
        boxes.swap(held);
    }
    for (const Box& box : boxes)
        shown.Show(box.owner, box.text, box.caption, box.style);
}

namespace {

// A new temporary folder holding the run's two files from the folder from; empty when it failed.
std::string CopyRunFiles(const fs::path& from) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "qarcalc-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data()))
        return std::string();
    for (const char* name : {"objects.dat", "objects.idx"}) {
        fs::copy_file(from / name, fs::path(pattern) / name, ec);
        if (ec) {
            fs::remove_all(pattern, ec);
            return std::string();
        }
    }
    return pattern;
}

} // namespace

RunSnapshot::RunSnapshot(PtBase& db) {
    if (db.GetState() == PtBase::Open && db.TransactionDepth() == 0)
        folder = CopyRunFiles(db.Path());
}

RunSnapshot::RunSnapshot(const std::string& fromFolder) {
    if (!fromFolder.empty())
        folder = CopyRunFiles(fromFolder);
}

RunSnapshot::~RunSnapshot() {
    if (folder.empty())
        return;
    std::error_code ec;
    fs::remove_all(folder, ec);
}

ThreadDatabase::ThreadDatabase(const RunSnapshot& snapshot, PtDictionary* dictionary) : copy(snapshot.Folder()) {
    if (!copy.Made()) {
        status = PtFileError;
        return;
    }
    status = base.ConnectDatabase("LOCAL");
    if (status == PtOK)
        status = base.OpenDatabase(copy.Folder().c_str(), 2, dictionary);
}

ThreadDatabase::~ThreadDatabase() {
    if (base.GetState() == PtBase::Open)
        base.CloseDatabase();
    if (base.GetState() != PtBase::Disconnected)
        base.DisconnectDatabase();
}
