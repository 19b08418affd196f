/*
 * Carries out two maintenance commands on runs. Renumbering works on an open run: once the user
 * agrees and no other view or edit is in the way, it goes through the object sets one after
 * another, stores the points with their new numbers and keeps the last number of each set in the
 * preferences, which are stored at the end. Cleanup works on a folder that the document manager
 * does not have open: it opens the database for itself, cleans it, reorganises it and gives one
 * sentence as the result. Both commands tell the user the outcome in message boxes and return
 * nothing to the caller.
 */
#include "UI/shell/FRunMaintenance.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FObject.h"
#include "NOBJECT/FPoint.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/QarSettings.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ProgressGauge.h"
#include "platform/base/WaitCursor.h"
#include "platform/docview/TDocManager.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/QtServices.h"
#include "platform/objdb/PtMaintenance.h"

#include <cctype>
#include <filesystem>
#include <memory>

namespace {
constexpr const char* kSource = "..\\UI\\NEWPRAPP";
constexpr const char* kRenumberCaption = "Re-Number Points";
constexpr const char* kCleanupCaption = "Cleanup Run";
constexpr const char* kPlanView = "Plan View";

std::string Text(unsigned id) {
    FResourceString s(ApplicationModule(), 200);
    return s.Load(id);
}

// Whether a view of the run but its plan views is open, or any view holds edits not applied: new numbers
// would not reach them, and their edits would be stored over the new numbers.
bool OtherViewsOpen(FVEPDocument& run) {
    if (run.GetEditOwner())
        return true;
    for (TView* view : run.GetViews())
        if (std::string(view->GetViewName()) != kPlanView)
            return true;
    // A non-null answer to the query counts as edits not applied. The query goes by address and
    // lives on this stack, so it is valid only during the call.
    ObjectEditQueryStruct query;
    query.messageId = 25619;
    query.ask = 0;
    return run.QueryViews(vnObjectEditQuery, reinterpret_cast<std::intptr_t>(&query)) != nullptr;
}

// Numbers the points of every object of set from 1 on; gives the last number handed out.
int16 RenumberSet(HWND owner, PtAllSetBase* set, IProgressGauge& gauge, int& progress) {
    int16 counter = 0;
    if (!set)
        return counter;
    const int32 count = set->Count();
    for (int32 i = 0; i < count; ++i) {
        PtObject* loaded = nullptr;
        if (int16 code = set->GetObject(loaded, i, PtFromStart)) {
            ReportDBError(owner, code, kSource, __LINE__);
            return counter;
        }
        auto* object = dynamic_cast<FPolylineObject*>(loaded);
        PtString name;
        // An object of another type has no name and no points here, but it still goes back to the
        // set below.
        if (object)
            object->GetName(&name);
        gauge.SetDetailText(name.c_str());
        FPointOnDemandLSet* points = object ? object->GetPointSet() : nullptr;
        const int32 pointCount = points ? points->Count() : 0;
        for (int32 n = 0; n < pointCount; ++n) {
            PtObject* pointObject = nullptr;
            if (int16 code = points->GetObject(pointObject, n, PtFromStart)) {
                ReportDBError(owner, code, kSource, __LINE__);
                // Leaves only this object; the outer loop goes on with the next one and the same
                // count.
                break;
            }
            auto* point = dynamic_cast<FPoint*>(pointObject);
            // The number is used up before the store, so a point that fails to store does not give
            // its number to the next one.
            ++counter;
            if (point)
                point->pointNumber = counter;
            const int16 stored = point ? point->Store(3) : int16(PtBadRecord);
            // Comes before the check of the result, so the point goes back on both paths.
            points->PutBack(pointObject);
            if (stored) {
                ReportDBError(owner, stored, kSource, __LINE__);
                break;
            }
            // The progress belongs to the caller and grows across all sets, as one gauge serves
            // them all.
            gauge.Step(++progress, 5, true);
        }
        set->PutBack(loaded);
    }
    return counter;
}

// Compares what the paths lead to on disk, not their spelling, so two ways of writing one folder
// match. With the error code, a path that cannot be looked up counts as different instead of
// throwing.
bool IsOpenRun(TDocManager* manager, const std::string& folder) {
    if (!manager)
        return false;
    std::error_code ec;
    for (TDocument* doc : manager->GetDocuments())
        if (!doc->GetDocPath().empty() && std::filesystem::equivalent(doc->GetDocPath(), folder, ec))
            return true;
    return false;
}

std::string CleanUp(const std::string& folder) {
    char name[256] = "";
    ReadMasterDictionary(name, sizeof name);
    std::string file(name);
    // The cast is needed because isspace is undefined for negative char values.
    while (!file.empty() && std::isspace(static_cast<unsigned char>(file.back())))
        file.pop_back();
    while (!file.empty() && std::isspace(static_cast<unsigned char>(file.front())))
        file.erase(file.begin());
    int16 code = 0;
    // An empty name leaves the dictionary null, which ends in the "GetBase" failure below.
    PtDictionary* dictionary = file.empty() ? nullptr : OpenDictionary("LOCAL", file.c_str(), &code);
    std::unique_ptr<PtBase> base;
    std::string result;
    // Each step runs only if the one before succeeded, so a base that could not be cleaned is not
    // reorganised. Negative codes are failures.
    if (!dictionary || PtGetBase("LOCAL", folder.c_str(), dictionary, base) < 0)
        result = "Failure with GetBase";
    else if (base->Cleanup() < 0)
        result = "Failure cleaning the run";
    else if (base->Reorganize(dictionary) < 0)
        result = "Failure reorganizing the run";
    else
        result = "Run Cleaned";
    // The base goes first, since it was opened with the dictionary closed below.
    PtReleaseBase(base);
    if (dictionary)
        CloseDictionary(dictionary);
    return result;
}
} // namespace

void RenumberPoints(QWidget* mainWindow, FVEPDocument* run) {
    HWND owner = HandleOf(mainWindow);
    if (MessageBox(owner, Text(25094), kRenumberCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!run)
        return;
    if (OtherViewsOpen(*run)) {
        MessageBox(owner,
                   "Points can not be re-numbered while other views or input dialogs of this run are open. "
                   "Close them, leaving only a Plan View, and try again.",
                   kRenumberCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    FPreferences* p = run->GetPreferences();
    if (!p)
        return;
    // Eleven 16-bit counters add up beyond 16 bits.
    const int total = int(p->receiverPointCounter) + p->barrierPointCounter + p->roadwayPointCounter +
                      p->treeZonePointCounter + p->groundZonePointCounter + p->terrainLinePointCounter +
                      p->buildingPointCounter + p->contourZonePointCounter + p->emSourcePointCounter +
                      p->emReceiverPointCounter + p->emSurfacePointCounter;
    // The counters from before the renumbering set the range of the gauge.
    std::unique_ptr<IProgressGauge> gauge = CreateProgressGauge(owner, 0, total, "Re-numbering Points");
    gauge->Show(true);
    gauge->SetMessageText("");
    gauge->SetDetailText("");
    // With both buttons off, the user cannot stop halfway and leave old and new numbers mixed.
    gauge->EnableOkButton(false);
    gauge->EnableCancelButton(false);
    run->MarkChanged(false, true);

    // Ties the text on the gauge to an object set and to the preference that receives its last
    // number. The counters point into p, which must stay valid until the loop ends.
    struct Type {
        const char* text;
        PtAllSetBase* set;
        int16* counter;
    };
    const Type types[] = {
        {"Receivers ...", run->Receivers(), &p->receiverPointCounter},
        {"Barriers ...", run->Barriers(), &p->barrierPointCounter},
        {"Roadways ...", run->Roadways(), &p->roadwayPointCounter},
        {"Tree Zones ...", run->TreeZones(), &p->treeZonePointCounter},
        {"Ground Zones ...", run->GroundZones(), &p->groundZonePointCounter},
        {"Elevation Lines ...", run->ElevationLines(), &p->terrainLinePointCounter},
        {"Buildings ...", run->Buildings(), &p->buildingPointCounter},
        {"Contour Zones ...", run->ContourZones(), &p->contourZonePointCounter},
    };
    int progress = 0;
    for (const Type& type : types) {
        gauge->SetMessageText(type.text);
        *type.counter = RenumberSet(owner, type.set, *gauge, progress);
    }
    gauge.reset();
    MessageBox(owner, Text(25095), "Point Re-Numbering Completed", MB_OK);
    if (int16 code = p->Store(3))
        ReportDBError(owner, code, kSource, __LINE__);
    // Must stay last: the store above and the counter pointers in the table still need p.
    p->Release();
}

std::string CleanupDirectoryOf(const std::string& path) {
    // For example "C:/runs/a/x.x" gives "C:/runs/a", "D:x.x" gives "D:" and "x.x" gives an empty
    // string. The test comes before the decrement, so an empty path ends the loop at once.
    for (std::size_t i = path.size(); i-- > 0;) {
        if (path[i] == '/' || path[i] == '\\')
            return path.substr(0, i);
        if (path[i] == ':')
            return path.substr(0, i + 1);
    }
    return {};
}

void CleanupRun(QWidget* mainWindow, TDocManager* manager) {
    HWND owner = HandleOf(mainWindow);
    if (MessageBox(
            owner,
            "Use only to fix runs which have many DB warnings.\nBefore cleaning any run you should:\n 1) "
            "Close the run, and\n 2) Make a backup copy of the run.\n",
            kCleanupCaption, MB_OKCANCEL) == IDCANCEL)
        return;
    TOpenFileRequest request;
    request.kind = TOpenFileRequest::Directory;
    request.owner = owner;
    request.title = kCleanupCaption;
    request.fileName = "x.x";
    const TOpenFileResult chosen = CommonFileDialogService().Run(request);
    if (!chosen.ok) {
        // Without an error code the user has just cancelled, and nothing is shown.
        if (chosen.error)
            MessageBox(owner, "Failure finding the directory", kCleanupCaption, MB_OK);
        return;
    }
    // The folder itself, or the folder of a file path.
    std::error_code ec;
    const std::string folder = std::filesystem::is_directory(chosen.path, ec) && !chosen.path.empty()
                                   ? chosen.path
                                   : CleanupDirectoryOf(chosen.path);
    if (folder.empty()) {
        MessageBox(owner, "Failure finding the directory", kCleanupCaption, MB_OK);
        return;
    }
    // Checked before CleanUp, which opens the base apart from any document and would change it
    // under an open one.
    if (IsOpenRun(manager, folder)) {
        MessageBox(owner, "This run is open. Close it before cleaning it up.", kCleanupCaption,
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::string result;
    {
        // The scope ends before the message box, so the wait cursor does not stay while the user
        // reads the result.
        FWaitCursorScope wait;
        result = CleanUp(folder);
    }
    MessageBox(owner, result, kCleanupCaption, MB_OK);
}
