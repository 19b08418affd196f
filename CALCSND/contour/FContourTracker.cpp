/*
 * Carries out the file commands for contour sets and grid files and remembers what is shown,
 * attached and still unsaved. A set travels from the file through the import into the plan
 * drawing, and back from the drawing's contour layer into a file. A grid file is only referred to
 * by its path, with its contour type and zone polygon read from the header. The unsaved marks
 * decide whether a command asks first or refuses, so they change only after the user has confirmed
 * and, when saving, after the file operation has succeeded.
 */
#include "CALCSND/contour/FContourTracker.h"

#include "CALCSND/contour/ContourCommands.h"
#include "CALCSND/contour/ContourDrawingImport.h"
#include "CALCSND/contour/ContourSetDrawing.h"
#include "CALCSND/contourfiles/ContourSetFile.h"
#include "CALCSND/contourfiles/GridReader.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "platform/base/FResourceString.h"
#include "platform/base/FileDialog.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ProgressGauge.h"
#include "platform/base/StringTable.h"
#include "platform/base/WaitCursor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

// LoadContourSet empties this layer before it merges a set, and SaveContourSet collects its
// entities from it, so both must use the same name.
constexpr const char* kContourLayer = "Contr DXF";
constexpr const char* kContourError = "Contour Error";
constexpr const char* kGridFilter = "Noise Map Grid (*.grd)|*.grd|";
constexpr std::uint32_t IDS_UNSAVED_CONTOUR = 26068;
constexpr std::uint32_t IDS_NO_CONTOUR = 26070;
constexpr std::uint32_t IDS_CANNOT_CHANGE_EXTENSION = 26071;
constexpr std::uint32_t IDS_DELETE_FILE = 31564;
constexpr std::uint32_t IDS_NOT_DELETED = 31565;
constexpr std::uint32_t IDS_PLAN_FULL_FOR_SET = 31571;

std::string Text(std::uint32_t id) {
    FResourceString strings(ApplicationModule(), 255);
    return strings.Load(id);
}

// The three kinds at once; the file dialog takes the patterns from the parentheses.
constexpr const char* kEveryContourSetFilter = "Contour Sets (*.slc *.nrc *.ldc)|*.slc;*.nrc;*.ldc|";

// "Description|pattern|..." as the dialog's pairs.
std::vector<std::pair<std::string, std::string>> FilterPairs(const std::string& filter) {
    // Takes description and pattern in turn. For kGridFilter the first bar is at 22 and the
    // closing one at 28, so the pair is "Noise Map Grid (*.grd)" and "*.grd", and at becomes 29,
    // the length, which ends the loop. A last description without a bar is dropped, while a last
    // pattern may lack its closing bar.
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t at = 0;
    while (at < filter.size()) {
        const std::size_t bar = filter.find('|', at);
        if (bar == std::string::npos)
            break;
        std::size_t end = filter.find('|', bar + 1);
        if (end == std::string::npos)
            end = filter.size();
        pairs.emplace_back(filter.substr(at, bar - at), filter.substr(bar + 1, end - bar - 1));
        at = end + 1;
    }
    return pairs;
}

// Every kind of contour set the Save command writes.
std::string AllContourSetFilters() {
    return ContourSetFilter(0) + ContourSetFilter(1) + ContourSetFilter(2);
}

std::string Lower(std::string s) {
    // The character goes through unsigned char because tolower is undefined for negative values,
    // which plain char can give for accented letters.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The extension of the file-name part, without its point; empty when there is none.
std::string ExtensionOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A point in a folder name does not count: "run.v2/set" has its last point before the last
    // slash and so has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

// The common dialog's way with a default extension: a name typed without one gets it.
void AddDefaultExtension(std::string& path, const std::string& extension) {
    // With "grd" as the default, "level" becomes "level.grd" but "level.txt" stays as typed;
    // AskSave then rejects that one.
    if (!path.empty() && ExtensionOf(path).empty())
        path += "." + extension;
}

// The open dialog of the commands; false on Cancel. initialDir empty: the current folder.
bool AskOpen(HWND owner, const char* title, const std::string& filter, const std::string& extension,
             const std::string& initialDir, std::string& chosen, const char* acceptLabel = "") {
    FFileDialogRequest request;
    request.owner = owner;
    request.title = title;
    request.filters = FilterPairs(filter);
    request.initialDir = initialDir;
    request.acceptLabel = acceptLabel;
    // An empty file name counts as Cancel, and chosen keeps its former value in both cases.
    if (!FileDialogService().GetOpenFileName(request) || request.fileName.empty())
        return false;
    chosen = request.fileName;
    AddDefaultExtension(chosen, extension);
    return true;
}

// The save dialog, shown again while the chosen name's extension is not the kind's; false on Cancel.
bool AskSave(HWND owner, const char* title, const std::string& filter, const std::string& extension,
             const std::string& initialDir, const char* extensionCaption, std::string& chosen) {
    for (;;) {
        FFileDialogRequest request;
        request.owner = owner;
        request.title = title;
        request.filters = FilterPairs(filter);
        request.initialDir = initialDir;
        request.overwritePrompt = true;
        if (!FileDialogService().GetSaveFileName(request) || request.fileName.empty())
            return false;
        chosen = request.fileName;
        AddDefaultExtension(chosen, extension);
        // Only the typed extension is lowered, so "Plan.GRD" passes for "grd", but the extension
        // handed in must be lower case already or the dialog would come back for good.
        if (Lower(ExtensionOf(chosen)) == extension)
            return true;
        MessageBox(owner, Text(IDS_CANNOT_CHANGE_EXTENSION).c_str(), extensionCaption, MB_OK);
    }
}

// The contour type a contour set file's extension stands for; -1 for another.
int16 ContourSetTypeOf(const std::string& extension) {
    // Compares with the extensions the Save command uses, so a set loaded from such a file can
    // later be saved again as the same kind.
    for (int16 type = 0; type <= 2; ++type)
        if (Lower(extension) == ContourSetExtension(type))
            return type;
    return -1;
}

std::string Filled(std::string text, const std::string& value) {
    // Replaces the first "%s" by plain text substitution, not by printf, so a percent sign in a
    // file name is not read as a format. A text without "%s" comes back unchanged.
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

std::unique_ptr<IProgressGauge> IdleGauge(HWND owner, const char* caption) {
    std::unique_ptr<IProgressGauge> gauge = CreateProgressGauge(owner, 0, 100, caption);
    // Both buttons are off because the load or save it accompanies is not stopped by the user; the
    // gauge lasts as long as the returned pointer.
    gauge->EnableOkButton(false);
    gauge->EnableCancelButton(false);
    gauge->SetMessageText("");
    gauge->SetDetailText("");
    gauge->Show(true);
    return gauge;
}

} // namespace

void FContourTracker::ClearGridFile() {
    // Forgets the attachment only: the file on disk, the contour type and the zone polygon stay as
    // they are.
    gridUnsaved = 0;
    gridPath.clear();
    gridName.clear();
}

void FContourTracker::SetGridFile(const std::string& path) {
    // A grid file counts as unsaved by default. AttachGridFile and SaveGridFile therefore clear
    // the mark after this call, not before it.
    gridUnsaved = 1;
    gridPath = path;
    // The name is only shown; file names keep their case here, so it is kept as it is.
    const std::size_t slash = path.find_last_of('/');
    gridName = slash == std::string::npos ? path : path.substr(slash + 1);
}

void FContourTracker::SetContourZone(FContourZone* zone) {
    zonePolygon = std::make_unique<PolyWrapLL>(zone);
}

void FContourTracker::SetZonePolygon(int16 count, const float* xs, const float* ys) {
    zonePolygon = std::make_unique<PolyWrapLL>(count, xs, ys);
}

// ---- the file commands

namespace {
HWND OwnerOf(IContourPlanView* view) {
    return view ? view->GetWindow() : nullptr;
}
std::string RunFolderOf(IContourPlanView* view) {
    // Without a view or document the folder is empty, which makes the dialogs open in the current
    // folder.
    FVEPDocument* doc = view ? view->GetVEPDocument() : nullptr;
    return doc ? doc->GetDocPath() : std::string();
}
// Whether two paths name one file (both must exist).
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // Compares the files themselves rather than the spelling, so two different paths to one file
    // match. The error code form keeps a missing file from throwing; it just gives false.
    return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, ec) && !ec;
}

// Asks for a file in the run's folder and, once the user agrees, deletes it; deleted gives the path.
// False when nothing was deleted.
bool DeleteChosen(IContourPlanView* view, const char* title, const std::string& filter,
                  const std::string& extension, std::string& deleted,
                  const std::function<void(const std::string&)>& before) {
    const HWND owner = OwnerOf(view);
    std::string chosen;
    if (!AskOpen(owner, title, filter, extension, RunFolderOf(view), chosen, "Delete"))
        return false;
    const std::string name = std::filesystem::path(chosen).filename().string();
    // No is the default button, so pressing Enter does not delete the file.
    if (MessageBox(owner, Filled(Text(IDS_DELETE_FILE), name).c_str(), title,
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    // Runs while the file still exists, because the callers compare it here with SameFile, which
    // cannot match a file that is gone.
    before(chosen);
    FWaitCursorScope wait;
    if (std::remove(chosen.c_str()) != 0) {
        MessageBox(owner, Filled(Text(IDS_NOT_DELETED), name).c_str(), title, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Set only after the removal succeeded; the callers ignore the return value and test whether
    // this is empty.
    deleted = chosen;
    return true;
}
} // namespace

void FContourTracker::DeleteContourSet() {
    std::string deleted;
    bool shownOnes = false;
    DeleteChosen(view, "Delete Contour Set", AllContourSetFilters(), ContourSetExtension(0), deleted,
                 [&](const std::string& chosen) { shownOnes = SameFile(chosen, shownSetPath); });
    // The contours on screen are kept nowhere else now: they may be saved again.
    if (!deleted.empty() && shownOnes && shownSetType >= 0) {
        // Makes SaveContourSet accept the contours again, with contourType giving the extension it
        // will ask for. A set whose extension is not one of the three has type -1 and is not
        // marked, since no file kind could be chosen for it.
        unsavedContour = 1;
        contourType = shownSetType;
        shownSetPath.clear();
    }
}

void FContourTracker::DeleteGridFile() {
    std::string deleted;
    bool attached = false;
    // The answer is kept in attached because the attachment may be dropped only if the deletion
    // then succeeds.
    DeleteChosen(view, "Delete Grid File", kGridFilter, "grd", deleted,
                 [&](const std::string& chosen) { attached = SameFile(chosen, gridPath); });
    // A grid file that is gone is attached no more.
    if (!deleted.empty() && attached)
        ClearGridFile();
}

void FContourTracker::LoadContourSet() {
    const HWND owner = OwnerOf(view);
    if (unsavedContour && MessageBox(owner, Text(IDS_UNSAVED_CONTOUR).c_str(), kContourError,
                                     MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    // Every kind that Save writes is offered, and the dialog opens listing them all.
    std::string chosen;
    if (!AskOpen(owner, "Load Contour", kEveryContourSetFilter + AllContourSetFilters(),
                 ContourSetExtension(0), RunFolderOf(view), chosen))
        return;
    // Comes after the dialog, so Cancel leaves the unsaved mark and the shown set as they were.
    unsavedContour = 0;
    shownSetPath.clear();
    FWaitCursorScope wait;
    QZ_DATA_AREA* drawing = view ? view->GetDrawing() : nullptr;
    FVEPDocument* doc = view ? view->GetVEPDocument() : nullptr;
    bool changed = false;
    int32 notTaken = 0;
    {
        // The inner block closes the gauge and releases the import before the view is refreshed
        // and any message is shown.
        std::unique_ptr<IProgressGauge> gauge = IdleGauge(owner, "Loading Contour");
        // The old contours go first so that the two sets do not mix on the layer. The result is
        // kept in changed because the view must be refreshed even if the new file then cannot be
        // read.
        changed = drawing && ContourDrawingImport().PurgeLayer(drawing, kContourLayer);
        std::unique_ptr<IContourDrawing> import =
            ContourDrawingImport().Open(owner, chosen, doc ? doc->GetDatabase() : nullptr);
        if (import && drawing && import->Read(gauge.get())) {
            // Counts what the drawing had no room for; with 12 left over the message below names
            // 12, and the set still counts as the one shown.
            notTaken = import->MergeInto(drawing);
            changed = true;
            shownSetPath = chosen;
            shownSetType = ContourSetTypeOf(ExtensionOf(chosen));
        }
    }
    if (changed && view)
        view->ShowContourLayer();
    // A full plan drawing shows part of the set, or none of it: that is said.
    if (notTaken)
        MessageBox(owner, Filled(Text(IDS_PLAN_FULL_FOR_SET), std::to_string(notTaken)).c_str(),
                   kContourError, MB_OK | MB_ICONEXCLAMATION);
}

void FContourTracker::SaveContourSet() {
    const HWND owner = OwnerOf(view);
    // Contours already saved are refused as well, with the same message as when there are none.
    if (!unsavedContour || contourType == -1) {
        MessageBox(owner, Text(IDS_NO_CONTOUR).c_str(), kContourError, MB_OK);
        return;
    }
    const std::string extension = ContourSetExtension(contourType);
    if (extension.empty())
        return;
    std::string chosen;
    if (!AskSave(owner, "Save Contour Set", ContourSetFilter(contourType), extension, RunFolderOf(view),
                 "Contour Save Error", chosen))
        return;
    FWaitCursorScope wait;
    std::unique_ptr<IProgressGauge> gauge = IdleGauge(owner, "Saving Contour");
    // With no view or drawing this list is empty.
    const std::vector<ContourSetEntity> entities =
        ContourSetEntitiesOf(view ? view->GetDrawing() : nullptr, kContourLayer);
    if (!WriteContourSetDXF(&entities, kContourLayer, chosen)) {
        // Reported, and the contours stay unsaved: nothing was written that could be loaded again.
        gauge.reset();
        MessageBox(owner, "Could not save the file", kContourError, MB_OK);
        return;
    }
    unsavedContour = 0;
    // Remembered so that DeleteContourSet can tell when the file behind the shown contours is
    // removed and mark them unsaved again.
    shownSetPath = chosen;
    shownSetType = contourType;
}

void FContourTracker::AttachGridFile() {
    const HWND owner = OwnerOf(view);
    if (gridUnsaved && MessageBox(owner, "An unsaved grid file is attached.Attach anyway?", kContourError,
                                  MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    std::string chosen;
    if (!AskOpen(owner, "Attach Grid", kGridFilter, "grd", RunFolderOf(view), chosen))
        return;
    // Only the header is read here: it gives the contour type and the zone outline.
    QARGridReader reader(chosen);
    reader.ReadHeader();
    contourType = reader.contourType;
    const std::size_t read = std::min(reader.zoneX.size(), reader.zoneY.size());
    // The count must not exceed the coordinates actually read. A header that says 5 points with 4
    // x and 3 y values gives 3, and a negative count gives 0.
    SetZonePolygon(int16(std::min<std::size_t>(std::size_t(std::max<int16>(reader.zonePoints, 0)), read)),
                   reader.zoneX.data(), reader.zoneY.data());
    SetGridFile(chosen);
    // Undoes the mark SetGridFile has just set, as this file already has a name the user chose.
    gridUnsaved = 0;
}

void FContourTracker::SaveGridFile() {
    const HWND owner = OwnerOf(view);
    if (gridPath.empty() || contourType == -1) {
        MessageBox(owner, Text(IDS_NO_CONTOUR).c_str(), kContourError, MB_OK);
        return;
    }
    std::string chosen;
    if (!AskSave(owner, "Save Grid File", kGridFilter, "grd", RunFolderOf(view), "Grid Save Error", chosen))
        return;
    // Moves the grid file instead of copying it, so the old path is no longer valid and
    // SetGridFile must follow. On failure the attachment and its unsaved mark stay untouched, and
    // the command can be repeated.
    if (std::rename(gridPath.c_str(), chosen.c_str()) != 0) {
        MessageBox(owner, "Could not save the file", kContourError, MB_OK);
        return;
    }
    SetGridFile(chosen);
    gridUnsaved = 0;
}
