#include "NOBJECT/document/FPoetDocManager.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/QarSettings.h"
#include "NOBJECT/document/FPoetDocument.h"
#include "NOBJECT/document/FRecentRuns.h"
#include "NOBJECT/document/FRunCopies.h"
#include "platform/base/FResourceString.h"
#include "platform/base/FileDialog.h"
#include "platform/base/FreshFile.h"
#include "platform/base/MessageBox.h"
#include "platform/base/SystemTimer.h"
#include "platform/base/WaitCursor.h"
#include "platform/objdb/PtBase.h"
#include "platform/objdb/PtRunLock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
constexpr const char* kSource = "..\\UI\\POETDOC";

std::string Text(unsigned id) {
    FResourceString s(ApplicationModule(), 200);
    return s.Load(id);
}

// A database code's cause in the system's words where it is the system's: "No space left on device".
std::string CauseOf(int16 code) {
    if (code == PtDiskFull)
        return std::strerror(ENOSPC);
    if (const int e = PtSystemErrorNumber(code))
        return std::strerror(e);
    return ErrorText(code);
}

// The Save As failure box, with what kept the copy at target from being made where that is known.
void SaveAsFailed(const fs::path& target, const std::string& cause) {
    std::string text = Text(25612);
    if (!cause.empty()) {
        std::string detail = Text(31590);
        for (const std::string& value : {target.string(), cause})
            if (const std::size_t at = detail.find("%s"); at != std::string::npos)
                detail.replace(at, 2, value);
        text += "\n" + detail;
    }
    MessageBox(nullptr, text, "Error", MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

FPoetDocManager::FPoetDocManager(int mode)
    : TDocManager(mode), savePromptId(32508), savePromptButtons(uint16_t(MB_YESNOCANCEL)) {
    InitDatabaseLibrary({});
    RemoveUnfinishedCopies();
}

FPoetDocManager::~FPoetDocManager() {
    if (timerId)
        KillSystemTimer(timerId);
    ExitDatabaseLibrary();
}

int FPoetDocManager::PostDocError(TDocument& doc, unsigned id, unsigned style) {
    return MessageBox(nullptr, Text(id), doc.GetTitle(), style);
}

bool FPoetDocManager::FlushDoc(TDocument& doc) {
    while (doc.IsDirty()) {
        int answer = PostDocError(doc, savePromptId, savePromptButtons | MB_ICONQUESTION);
        if (answer == IDYES || answer == IDOK) {
            if (doc.GetDocPath().empty()) {
                TDocTemplate* only[] = {doc.GetTemplate()};
                char path[256] = "";
                if (!only[0] || SelectDocPath(only, 1, path, int(sizeof path), 0, true) == 0)
                    continue; // ask again
                doc.SetDocPath(path);
            }
            // A save that failed has been reported: asking again would ask for the same failure.
            return doc.Commit(false);
        } else if (answer == IDNO) {
            if (MessageBox(nullptr, Text(25670), doc.GetTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES)
                return doc.Revert(true);
            return false;
        } else {
            return false;
        }
    }
    return true;
}

void FPoetDocManager::CmFileNew() {
    saveCaption = "New Run";
    TDocManager::CmFileNew();
    saveCaption = "Save Run As";
    if (IsDiskSpaceCheckOn())
        CheckDiskSpace(timerId);
}

void FPoetDocManager::CmFileOpen() {
    TDocManager::CmFileOpen();
    if (IsDiskSpaceCheckOn())
        CheckDiskSpace(timerId);
}

void FPoetDocManager::CmFileSave() {
    TDocument* doc = GetCurrentDoc();
    if (!doc)
        return;
    {
        FWaitCursorScope wait;
        for (TView* view : std::vector<TView*>(doc->GetViews()))
            if (doc->HasView(view) && !view->CanClose())
                return;
    }
    TDocManager::CmFileSave();
}

void FPoetDocManager::CmFileSaveAs() {
    auto* doc = dynamic_cast<FPoetDocument*>(GetCurrentDoc());
    if (!doc)
        return;
    if (doc->IsDirty()) {
        if (MessageBox(nullptr, Text(25609), "Save Changes", MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
            return;
        if (!doc->Commit(false))
            return; // the copy would lack the changes; the failure has been shown
    }
    TDocTemplate* tmpl = doc->GetTemplate();
    TDocTemplate* only[] = {tmpl};
    char path[256] = "";
    if (!tmpl || SelectDocPath(only, 1, path, int(sizeof path), 0, true) == 0)
        return;

    FWaitCursorScope wait;
    fs::path target(path);
    std::error_code ec;
    if (PtIsUnfinishedCopy(target.string())) {
        ReportDBError(nullptr, PtUnfinishedCopy, kSource, __LINE__);
        return;
    }
    if (fs::exists(target / kRunDataFile, ec)) {
        ReportDBError(nullptr, PtExists, kSource, __LINE__); // never over another run
        return;
    }
    // The copy is made in a folder of its own beside the target and takes the target's name only when it is
    // complete, so a failed copy leaves neither a half run behind nor the open run closed. The folder is held
    // while it is written and recorded, so a copy left by a killed program is removed later.
    fs::path staging = target;
    staging += kPtCopySuffix;
    if (!RemoveUnfinishedCopy(staging.string())) {
        SaveAsFailed(target, {});
        return;
    }
    RecordRunCopy(staging.string());
    // The work folder is made afresh: nothing of the copy is written through a link found at its name.
    // A failure names the copy and the system's reason for it: the run it is made from is not at fault.
    int made = 0;
    if (!MakeFolderAfresh(staging.string(), &made)) {
        SaveAsFailed(target, std::strerror(made));
        EndRunCopy(staging.string());
        return;
    }
    if (int16 code = CreateDatabase(doc->GetDatabase(), staging.c_str(), 1)) {
        SaveAsFailed(target, CauseOf(code));
        RemoveUnfinishedCopy(staging.string());
        EndRunCopy(staging.string());
        return;
    }
    PtRunLock writing;
    std::string cause;
    fs::path from = doc->GetDocPath();
    int16 code = writing.Lock(staging.string());
    if (code == PtOK)
        code = PtCopyCommittedData(from.c_str(), staging.c_str());
    if (code != PtOK)
        cause = CauseOf(code);
    int copyError = 0;
    if (code == PtOK &&
        !CopyFileAfresh((from / kRunIndexFile).string(), (staging / kRunIndexFile).string(), &copyError))
        cause = std::strerror(copyError);
    if (cause.empty()) {
        fs::rename(staging, target, ec); // an empty folder at the target is replaced
        if (ec)
            cause = ec.message();
    }
    const bool copied = cause.empty();
    writing.Unlock();
    if (!copied)
        RemoveUnfinishedCopy(staging.string());
    EndRunCopy(staging.string());
    if (!copied) {
        SaveAsFailed(target, cause);
        return;
    }
    // The copy is opened before the run closes: a copy that cannot be opened (the failure has been shown)
    // leaves the run open, and the copy whole in its folder.
    const bool closing = doc->CanClose();
    TDocument* copy = CreateDoc(*tmpl, target.c_str(), nullptr, dtNoAutoView);
    if (!copy)
        return;
    if (closing && doc->Close())
        DeleteDocument(doc);
    CreateView(*copy);
    if (IsDiskSpaceCheckOn())
        CheckDiskSpace(timerId);
}

int FPoetDocManager::SelectDocPath(TDocTemplate** templates, int count, char* path, int buflen, long,
                                   bool save) {
    if (!path || buflen <= 0)
        return 0;
    FFileDialogRequest request;
    // The Save dialog names a run's folder: it is captioned for what it does, and a template without a
    // file pattern offers no filter (an empty one would read "Plan View ()").
    if (save)
        request.title = saveCaption;
    // Open lists every template, so that the chosen filter still names its template; one without a pattern
    // shows every file of a run's folder.
    for (int i = 0; i < count; ++i)
        if (!templates[i]->GetFileFilter().empty())
            request.filters.emplace_back(templates[i]->GetDescription(), templates[i]->GetFileFilter());
        else if (!save)
            request.filters.emplace_back(templates[i]->GetDescription(), "*");
    const bool allFilters = request.filters.size() == std::size_t(std::max(count, 0));
    request.fileName = save ? "" : kRunDataFile;
    request.opensRun = !save;
    if (!save)
        request.places = RecentRuns();
    if (count > 0)
        request.initialDir = templates[0]->GetDirectory();
    bool chosen =
        save ? FileDialogService().GetSaveFileName(request) : FileDialogService().GetOpenFileName(request);
    if (!chosen)
        return 0;
    std::string picked = request.fileName;
    if (!save) {
        // Any file picked in a run's folder opens that folder.
        std::size_t cut = picked.find_last_of('/');
        picked = cut == std::string::npos ? std::string() : picked.substr(0, cut);
    }
    if (picked.empty())
        return 0;
    std::snprintf(path, std::size_t(buflen), "%s", picked.c_str());
    if (count == 0)
        return 0;
    const int index =
        allFilters && request.filterIndex >= 1 && request.filterIndex <= count ? request.filterIndex : 1;
    TDocTemplate* tmpl = templates[index - 1];
    if (tmpl->IsFlagSet(dtUpdateDir))
        tmpl->SetDirectory(fs::path(path).parent_path().string());
    return index;
}

void FPoetDocManager::DocumentCreated(TDocument& doc) {
    AddRecentRun(doc.GetDocPath());
}

int FPoetDocManager::SelectViewType(TDocTemplate** templates, int count) {
    for (int i = 0; i < count; ++i)
        if (templates[i]->GetDescription() == "Plan View")
            return i + 1;
    return 0;
}

bool FPoetDocManager::CanSave() const {
    TDocument* doc = GetCurrentDoc();
    return doc && (doc->IsDirty() || (GetMode() & dmSaveEnable));
}

void FPoetDocManager::CheckDiskSpace(unsigned id) {
    if (id != timerId)
        return;
    if (timerId) {
        KillSystemTimer(timerId);
        timerId = 0;
    }
    auto* doc = dynamic_cast<FPoetDocument*>(GetCurrentDoc());
    if (!doc)
        return;
    std::int64_t freeBytes = 0;
    std::string mount;
    if (!doc->CheckFreeSpace(kDiskSpaceThreshold, freeBytes, mount)) {
        char text[512];
        std::snprintf(text, sizeof text, Text(25610).c_str(),
                      static_cast<unsigned long>(kDiskSpaceThreshold / 1024000), mount.c_str());
        MessageBox(nullptr, text, "Disk Space Low", MB_OK | MB_ICONHAND);
    }
    timerId = SetSystemTimer(kDiskSpaceTimerMs, [this](unsigned tick) { CheckDiskSpace(tick); });
}
