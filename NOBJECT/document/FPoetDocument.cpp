/*
 * Binds a document to one run's database through three stages: the constructor connects, Open
 * opens the run with the master dictionary and begins a transaction that stays open while the user
 * works, and Close or the destructor undoes this. InitDoc serves a new run: it asks for a folder,
 * creates the database there and then goes through Open itself. Database errors are reported where
 * they occur, and callers see only true or false.
 */
#include "NOBJECT/document/FPoetDocument.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/QarSettings.h"
#include "NOBJECT/document/FPoetDocManager.h"
#include "platform/base/DiskSpace.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/base/WaitCursor.h"
#include "platform/docview/TDocTemplate.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace {
constexpr const char* kSource = "..\\UI\\POETDOC";

std::string Text(unsigned id) {
    FResourceString s(ApplicationModule(), 200);
    return s.Load(id);
}

// The dictionary name as typed in qar.ini, without surrounding blanks.
std::string Normalised(const char* name) {
    // Blanks inside the name stay: "  my dict " gives "my dict", and a name of blanks alone gives
    // an empty string. The casts matter because isspace is undefined for negative char values.
    std::string s(name);
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// Climbs from the path as long as the parent lies on the same device; the last folder reached is
// the mount point. If /data is a file system of its own, /data/runs/a climbs to /data and stops
// there, since / has another device number. A path that cannot be examined is returned as it is.
std::string MountPointOf(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    struct stat st {};
    if (stat(p.c_str(), &st) != 0)
        return p.string();
    dev_t device = st.st_dev;
    while (p.has_parent_path() && p.parent_path() != p) {
        struct stat up {};
        if (stat(p.parent_path().c_str(), &up) != 0 || up.st_dev != device)
            break;
        p = p.parent_path();
    }
    return p.string();
}
} // namespace

// A null location means "LOCAL", and a longer one is cut to 99 characters. A failed connection is
// reported, but the document is still constructed.
FPoetDocument::FPoetDocument(TDocManager& manager, TDocument* parent, const char* loc)
    : TDocument(manager, parent), location(loc ? std::string(loc).substr(0, 99) : "LOCAL"),
      database(std::make_unique<PtBase>()) {
    if (int16 code = database->ConnectDatabase(location.c_str()))
        ReportDBError(nullptr, code, kSource, __LINE__);
    SetDirty(false);
}

// The order matters: the database is closed before its connection ends, and the dictionary it was
// opened with goes last. The state is read again after the close, so a database just closed is
// disconnected too.
FPoetDocument::~FPoetDocument() {
    if (database->GetState() == PtBase::Open)
        database->CloseDatabase();
    if (database->GetState() == PtBase::Connected)
        if (int16 code = database->DisconnectDatabase())
            ReportDBError(nullptr, code, kSource, __LINE__);
    if (dictionary)
        CloseDictionary(dictionary);
}

// The caller owns the dictionary returned and must close it or keep it.
PtDictionary* FPoetDocument::OpenMasterDictionary() {
    char name[100];
    if (ReadMasterDictionary(name, sizeof name) == 0) {
        MessageBox(nullptr, Text(25606), "Create Error", MB_OK | MB_ICONHAND);
        return nullptr;
    }
    int16 code = 0;
    PtDictionary* dict = OpenDictionary("LOCAL", Normalised(name).c_str(), &code);
    // A dictionary may come back together with a negative code; it then counts as failed and is
    // closed here.
    if (!dict || code < 0) {
        ReportDBError(nullptr, code, kSource, __LINE__);
        MessageBox(nullptr, Text(25607), "Create Error", MB_OK | MB_ICONHAND);
        if (dict)
            CloseDictionary(dict);
        return nullptr;
    }
    return dict;
}

// A document that already has a path returns true at once without being opened here.
bool FPoetDocument::InitDoc() {
    if (!GetDocPath().empty())
        return true;
    TDocTemplate* tmpl = GetTemplate();
    if (!tmpl)
        return false;
    char path[256] = "";
    TDocTemplate* only[] = {tmpl};
    if (GetDocManager().SelectDocPath(only, 1, path, int(sizeof path), 0, true) == 0)
        return false;
    FWaitCursorScope wait;
    PtDictionary* dict = OpenMasterDictionary();
    if (!dict)
        return false;
    if (int16 code = CreateDatabase(dict, path, 1)) {
        ReportDBError(nullptr, code, kSource, __LINE__);
        char text[400];
        std::snprintf(text, sizeof text, Text(25608).c_str(), path);
        MessageBox(nullptr, text, "Create Error", MB_OK | MB_ICONHAND);
        CloseDictionary(dict);
        return false;
    }
    // Open fetches a dictionary of its own, so this one is needed only for the creation. The path
    // must be set before the call, because Open with a null path takes it from the document.
    CloseDictionary(dict);
    SetDocPath(path);
    return Open(3, nullptr);
}

bool FPoetDocument::Open(int mode, const char* path) {
    std::string where = path ? path : GetDocPath();
    if (where.empty())
        return false;
    FWaitCursorScope wait;
    PtDictionary* dict = OpenMasterDictionary();
    if (!dict)
        return false;
    if (int16 code = database->OpenDatabase(where.c_str(), 2, dict)) {
        ReportDBError(nullptr, code, kSource, __LINE__);
        CloseDictionary(dict);
        return false;
    }
    // The former dictionary is given up only once the database has opened with the new one, so a
    // failed opening leaves the member unchanged.
    if (dictionary)
        CloseDictionary(dictionary);
    dictionary = dict;
    database->SetOptionWord(1);
    TDocument::Open(mode, path);
    if (path)
        SetDocPath(path);
    SetDirty(false);
    // This is the outer transaction, depth 1, that FVEPDocument later commits, aborts and begins
    // again; its edits nest inside it at depth 2.
    if (int16 code = database->BeginTransaction())
        ReportDBError(nullptr, code, kSource, __LINE__);
    return true;
}

bool FPoetDocument::Close() {
    // Only a Yes whose commit fails keeps the run open. A No goes on to close without committing.
    if (IsDirty()) {
        FResourceString text(ApplicationModule(), 200);
        if (MessageBox(nullptr, text.Load(32508), GetTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES &&
            !Commit(false))
            return false; // closing would throw the changes away
    }
    TDocument::Close();
    // The dictionary and the connection outlast the close: the next Open replaces the dictionary,
    // and the destructor releases both.
    if (database->GetState() == PtBase::Open)
        if (int16 code = database->CloseDatabase())
            ReportDBError(nullptr, code, kSource, __LINE__);
    return true;
}

bool FPoetDocument::IsDirty() {
    return DirtyFlag() || TDocument::IsDirty();
}

bool FPoetDocument::CanClose() {
    // Asking a view may remove views from the document, so the loop runs over a copy of the list
    // and skips those that are gone.
    for (TView* view : std::vector<TView*>(GetViews()))
        if (HasView(view) && !view->CanClose())
            return false;
    return TDocument::CanClose();
}

// Both outputs are filled whatever the result. With 10240000 bytes needed, 10240000 free gives
// true and 10239999 gives false.
bool FPoetDocument::CheckFreeSpace(std::int64_t bytesNeeded, std::int64_t& freeBytes,
                                   std::string& mountPoint) {
    mountPoint = MountPointOf(GetDocPath());
    freeBytes = FreeDiskSpace(GetDocPath());
    return freeBytes < 0 || freeBytes >= bytesNeeded; // an unknown amount is not reported as low
}
