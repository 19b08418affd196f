/*
 * Chooses the run folders to open at the start and opens them through the first visible template.
 * The named runs, the last session and the example are tried in that order, each only when the
 * ones before gave no folder. RememberOpenRuns writes the list that the next start reads as the
 * last session.
 */
#include "UI/shell/FStartRuns.h"

#include "NOBJECT/document/FPoetDocManager.h"
#include "NOBJECT/document/FRecentRuns.h"
#include "platform/docview/TDocManager.h"
#include "platform/docview/TDocTemplate.h"
#include "platform/docview/TDocument.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TDocTemplate* RunTemplate(TDocManager& manager) {
    for (const auto& t : manager.GetTemplates())
        if (t->IsVisible())
            return t.get();
    return nullptr;
}

// Goes by the file name alone and does not look at the disk.
std::string RunFolderOf(const std::string& path) {
    const fs::path p(path);
    return p.filename() == kRunDataFile ? p.parent_path().string() : path;
}

} // namespace

bool CopyExampleRun(const std::string& example, const std::string& copy) {
    if (IsRunFolder(copy))
        return true;
    if (!IsRunFolder(example))
        return false;
    // Made beside its place and renamed when complete, so an interrupted copy is never taken for a run.
    std::error_code ec;
    const fs::path target(copy);
    fs::path staging = target;
    staging += ".copying";
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    for (const char* file : {kRunDataFile, kRunIndexFile})
        if (!ec && fs::exists(fs::path(example) / file))
            fs::copy_file(fs::path(example) / file, staging / file, ec);
    if (!ec) {
        fs::remove(target, ec); // an empty folder only
        // A target that could not be removed is no failure yet; the rename decides.
        ec.clear();
        fs::rename(staging, target, ec);
    }
    if (ec)
        fs::remove_all(staging, ec);
    return IsRunFolder(copy);
}

int OpenStartRuns(TDocManager& manager, const FStartRuns& start) {
    TDocTemplate* tmpl = RunTemplate(manager);
    if (!tmpl)
        return 0;
    std::vector<std::string> folders;
    for (const std::string& path : start.named)
        folders.push_back(RunFolderOf(path));
    if (folders.empty())
        folders = LastSessionRuns();
    if (folders.empty() && !start.example.empty() && CopyExampleRun(start.example, start.exampleCopy))
        folders.push_back(start.exampleCopy);
    int opened = 0;
    for (const std::string& folder : folders)
        if (manager.CreateDoc(*tmpl, folder.c_str(), nullptr, 0))
            ++opened;
    return opened;
}

void RememberOpenRuns(const TDocManager& manager) {
    std::vector<std::string> folders;
    for (const TDocument* doc : manager.GetDocuments())
        if (!doc->GetDocPath().empty())
            folders.push_back(doc->GetDocPath());
    SetLastSessionRuns(folders);
}
