#include "CALCSND/contour/ContourCommands.h"

#include "CALCSND/CALCSND.h"
#include "CALCSND/contour/ContourCalculators.h"
#include "CALCSND/contour/ContourDrawingImport.h"
#include "CALCSND/contour/ContourGrid.h"
#include "CALCSND/contour/ContourSetDrawing.h"
#include "CALCSND/contour/ContourThreads.h"
#include "CALCSND/contour/FContourTracker.h"
#include "CALCSND/contourfiles/FNMPlotCondition.h"
#include "CALCSND/contourfiles/FNMPlotInterface.h"
#include "CALCSND/contourfiles/FNMPlotProcess.h"
#include "CALCSND/contourfiles/GridFile.h"
#include "CALCSND/inputcheck/CalculationInput.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "platform/base/FResourceString.h"
#include "platform/base/FloatTrap.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ProgressGauge.h"
#include "platform/base/StringTable.h"
#include "platform/base/WaitCursor.h"
#include "platform/objdb/PtOnDemand.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace {

constexpr const char* kContourCommandFile = "CALCSND/contour/ContourCommands.cpp";
constexpr const char* kContourLayer = "Contr DXF";
constexpr const char* kContourError = "Contour Error";
constexpr std::uint32_t IDS_SELECT_CONTOUR_ZONE = 26059;
constexpr std::uint32_t IDS_ZERO_PRECISION = 26060;
constexpr std::uint32_t IDS_READING_CONTOURS = 26065;
constexpr std::uint32_t IDS_READ_SUCCESSFUL = 26066;
constexpr std::uint32_t IDS_TRIMMING_CONTOURS = 26067;
constexpr std::uint32_t IDS_UNSAVED_CONTOUR = 26068;
constexpr std::uint32_t IDS_NODE_NOT_EVALUATED = 31560;
constexpr std::uint32_t IDS_NO_CONTOUR_LINE = 31561;
constexpr std::uint32_t IDS_GRID_LEVELS = 31562;
constexpr std::uint32_t IDS_GRID_WITHOUT_LEVELS = 31563;
constexpr std::uint32_t IDS_GRID_FLAT = 31566;
constexpr std::uint32_t IDS_PLAN_FULL = 31570;
constexpr std::uint32_t IDS_GRID_NOT_IN_PLACE = 31591;

int pollInterval = 2000;

class NoContourLaunch final : public IContourLaunchService {
public:
    int LaunchContour(HWND, int16, FContourZone*, FBarrierDesign*&, FVEPDocument&) override {
        return IDCANCEL;
    }
    int LaunchMultiContour(HWND, int16, FContourZone*, FBarrierDesign*&, FBarrierDesign*&,
                           FVEPDocument&) override {
        return IDCANCEL;
    }
};

NoContourLaunch noLaunch;
IContourLaunchService* launchService = &noLaunch;

std::string Text(std::uint32_t id) {
    FResourceString strings(ApplicationModule(), 255);
    return strings.Load(id);
}

// While a grid is computed, the database boxes of its nodes (from whichever thread evaluates them) are
// kept back: a damaged object under the grid would give one per node. Other boxes pass on.
class NodeDatabaseBoxes final : public IMessageBoxService {
public:
    NodeDatabaseBoxes() : previous(SetMessageBoxService(this)) {}
    ~NodeDatabaseBoxes() override { SetMessageBoxService(previous); }
    NodeDatabaseBoxes(const NodeDatabaseBoxes&) = delete;
    NodeDatabaseBoxes& operator=(const NodeDatabaseBoxes&) = delete;

    int Show(HWND owner, std::string_view text, std::string_view caption, unsigned style) override {
        if (caption.rfind("DB ", 0) != 0 && caption.rfind("QAR DB ", 0) != 0)
            return previous->Show(owner, text, caption, style);
        std::lock_guard<std::mutex> lock(mutex);
        if (!first) {
            first.emplace();
            first->owner = owner;
            first->text = text;
            first->caption = caption;
            first->style = style;
        }
        return DefaultButtonOf(style);
    }
    void Beep(unsigned type) override { previous->Beep(type); }

    // The first box kept back, none when there was none.
    struct Box {
        HWND owner = nullptr;
        std::string text, caption;
        unsigned style = 0;
    };
    std::optional<Box> First() {
        std::lock_guard<std::mutex> lock(mutex);
        return first;
    }
    IMessageBoxService& Previous() { return *previous; }

private:
    IMessageBoxService* previous;
    std::mutex mutex;
    std::optional<Box> first;
};

// Holds objects retained for the command and releases them on every way out.
class Held {
public:
    Held() = default;
    ~Held() {
        for (PtObject* object : objects)
            if (object)
                object->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    void Add(PtObject* object) { objects.push_back(object); }

private:
    std::vector<PtObject*> objects;
};

// Asks before unsaved contours are thrown away; false when the user keeps them. They go only when new
// contours take their place.
bool MayDropContourSet(HWND window, FContourTracker& tracker) {
    if (!tracker.HasContourSet())
        return true;
    return MessageBox(window, Text(IDS_UNSAVED_CONTOUR).c_str(), kContourError, MB_YESNO | MB_DEFBUTTON2) ==
           IDYES;
}

// The name a file of a new contour is made under beside the one it replaces: "temp.grd" gives
// "temp.new.grd".
std::string SideName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".new";
    return path.substr(0, dot) + ".new" + path.substr(dot);
}

// The file set with its configuration written from the run's contour levels of the type; false after
// the reason was shown.
bool PrepareNMPlotFiles(HWND window, FVEPDocument& doc, int16 type, FNMPlotInterface& files,
                        FContourLevelDef& levels) {
    // A program a cancelled wait left running would still write its drawing and read its configuration:
    // it is ended before this contour's files are made, so nothing it writes is read as this contour's.
    ContourProgramProcess().End();
    // The file set's status is the string-table id of its reason.
    auto refuse = [&] {
        MessageBox(window, Text(static_cast<std::uint32_t>(files.status)).c_str(), "Error",
                   MB_OK | MB_ICONSTOP);
        return false;
    };
    if (files.status != 0)
        return refuse();
    FPreferences* preferences = doc.GetPreferences();
    if (preferences == nullptr)
        return false; // the database error was reported
    levels = type == 1 || type == 2 ? preferences->levelDifferenceContours : preferences->soundLevelContours;
    preferences->Release();
    if (!WriteNMPlotConfig(files, levels))
        return refuse();
    std::remove(files.outputPath.c_str());
    std::remove(files.readBackPath.c_str());
    return true;
}

// A contour command computes beside what is shown: the contours on the layer, the grid attached, the
// zone's outline and the files the contours came from stay as they were until a new contour draws its
// lines. Until then the guard puts back whatever the command changed: the layer is emptied of what the
// command put there and the contours of before are read back in the contour set's own file form.
class ContourRollback {
public:
    ContourRollback(IContourPlanView& view, FContourTracker& tracker)
        : view(view), tracker(tracker), shown(ContourSetEntitiesOf(view.GetDrawing(), kContourLayer)) {}
    ~ContourRollback() {
        for (const std::string& side : sideFiles) {
            std::error_code ec;
            std::filesystem::remove(side, ec);
        }
        if (kept)
            return;
        if (zoneTaken)
            tracker.PutZonePolygon(std::move(zone));
        QZ_DATA_AREA* drawing = view.GetDrawing();
        if (!purged || drawing == nullptr)
            return;
        ContourDrawingImport().PurgeLayer(drawing, kContourLayer);
        if (!shown.empty())
            ReadBack(drawing);
        view.RepaintContourLayer();
    }
    ContourRollback(const ContourRollback&) = delete;
    ContourRollback& operator=(const ContourRollback&) = delete;

    // Empties the layer for the new contour; the contours of before are kept to be put back.
    void Purge() {
        if (QZ_DATA_AREA* drawing = view.GetDrawing())
            ContourDrawingImport().PurgeLayer(drawing, kContourLayer);
        purged = true;
    }
    // The zone's outline of before, kept while the command sets the new zone's.
    void KeepZone() {
        zone = tracker.TakeZonePolygon();
        zoneTaken = true;
    }
    // A file made beside its final name: removed on every way out (one kept is renamed away first).
    void Side(const std::string& path) { sideFiles.push_back(path); }
    void Unside(const std::string& path) { std::erase(sideFiles, path); }
    // The new contour stands: what was there before is let go.
    void Keep() { kept = true; }

private:
    void ReadBack(QZ_DATA_AREA* drawing) {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "qar-contours-XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            return;
        close(fd);
        const char* name = pattern.c_str();
        FVEPDocument* doc = view.GetVEPDocument();
        if (WriteContourSetDXF(&shown, kContourLayer, name))
            if (std::unique_ptr<IContourDrawing> import =
                    ContourDrawingImport().Open(view.GetWindow(), name, doc ? doc->GetDatabase() : nullptr);
                import && import->Read(nullptr))
                import->MergeInto(drawing);
        std::remove(name);
    }

    IContourPlanView& view;
    FContourTracker& tracker;
    const std::vector<ContourSetEntity> shown;
    std::unique_ptr<PolyWrapLL> zone;
    std::vector<std::string> sideFiles;
    bool zoneTaken = false;
    bool purged = false;
    bool kept = false;
};

// Renames a side file over its final name (a link found there is replaced, never followed); false, the
// final file as it was, when it cannot, with the system's reason.
bool PutInPlace(const std::string& side, const std::string& target, std::string* why = nullptr) {
    std::error_code ec;
    std::filesystem::rename(side, target, ec);
    if (ec && why)
        *why = ec.message();
    return !ec;
}

// Whether two paths name one file: the same name, or one file under two names.
bool SamePlace(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    return a == b || (std::filesystem::equivalent(a, b, ec) && !ec);
}

// The file a new contour's grid is computed in, beside the grid it is to replace: never the file that
// holds the grid attached (one that could not take the final name stays attached under its side name),
// which a contour that fails would take away.
std::string WorkGridPath(const std::string& finalPath, const std::string& attached) {
    std::string work = SideName(finalPath);
    if (SamePlace(work, attached))
        work = SideName(work);
    return work;
}

std::unique_ptr<IProgressGauge> ContourGauge(HWND window) {
    return CreateProgressGauge(window, 0, 100, "Contour Calculation");
}

void ShowIdleGauge(IProgressGauge& gauge) {
    gauge.EnableOkButton(false);
    gauge.EnableCancelButton(false);
    gauge.SetMessageText("");
    gauge.SetDetailText("");
    gauge.Show(true);
}

// "60.00": levels as the contour levels dialog shows them.
std::string LevelText(double level, const char* format = "%.2f") {
    char text[64];
    std::snprintf(text, sizeof text, format, level);
    return text;
}

// Fills %s in order.
std::string Filled(std::string text, std::initializer_list<std::string> values) {
    std::size_t at = 0;
    for (const std::string& value : values) {
        at = text.find("%s", at);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        at += value.size();
    }
    return text;
}

// Why a contour drew no line: the levels asked for and the levels the grid holds.
std::string NoLineText(const std::string& gridPath, const FContourLevelDef& levels, int16 type) {
    const std::string unit = type == 1 || type == 2 ? "dB" : "dBA";
    std::string text = Filled(Text(IDS_NO_CONTOUR_LINE),
                              {LevelText(levels.low), LevelText(levels.high), unit, LevelText(levels.step)});
    GridFileData grid;
    std::string error;
    bool any = false;
    double low = 0.0, high = 0.0;
    const auto take = [&](double v) {
        if (v == double(GridNoValue) || !std::isfinite(v))
            return;
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    };
    if (ReadGridFile(gridPath, grid, error)) {
        for (double v : grid.grid)
            take(v);
        for (const GridFileSubgrid& sub : grid.subgrids)
            for (double v : sub.values)
                take(v);
    }
    text += "\n";
    if (!any)
        text += Text(IDS_GRID_WITHOUT_LEVELS);
    else if (low == high) // a flat level surface has no line at any level
        text += Filled(Text(IDS_GRID_FLAT), {LevelText(low, "%.1f"), unit});
    else
        text += Filled(Text(IDS_GRID_LEVELS), {LevelText(low, "%.1f"), LevelText(high, "%.1f"), unit});
    return text;
}

bool HasContourLines(QZ_DATA_AREA* drawing) {
    for (const ContourSetEntity& e : ContourSetEntitiesOf(drawing, kContourLayer))
        if (e.type == ContourSetPolyline)
            return true;
    return false;
}

// What reading the program's drawing back gave.
enum class ReadBack { Failed, NoLine, Drawn };

// Reads the program's drawing back, clipped to the zone, into the plan drawing. A drawing without a line
// inside the zone is said so, and leaves nothing drawn and no contour set.
ReadBack ReadContours(IContourPlanView& view, FContourTracker& tracker, const FNMPlotInterface& files,
                      IProgressGauge& gauge, int16 type, const FContourLevelDef& levels) {
    gauge.SetMessageText(Text(IDS_READING_CONTOURS));
    FVEPDocument* doc = view.GetVEPDocument();
    QZ_DATA_AREA* drawing = view.GetDrawing();
    std::unique_ptr<IContourDrawing> import =
        ContourDrawingImport().Open(view.GetWindow(), files.readBackPath, doc ? doc->GetDatabase() : nullptr);
    if (!import || !import->Read(&gauge) || drawing == nullptr)
        return ReadBack::Failed;
    gauge.SetMessageText(Text(IDS_READ_SUCCESSFUL));
    gauge.SetDetailText(Text(IDS_TRIMMING_CONTOURS));
    import->ClipToZone(tracker.GetZonePolygon());
    // A full plan drawing is said as such: its lines were not taken, not missing.
    if (const int32 left = import->MergeInto(drawing)) {
        const std::string text =
            Filled(Text(IDS_PLAN_FULL), {std::to_string(left), std::to_string(INT16_MAX)});
        MessageBox(view.GetWindow(), text.c_str(), kContourError, MB_OK | MB_ICONEXCLAMATION);
        if (!HasContourLines(drawing)) {
            ContourDrawingImport().PurgeLayer(drawing, kContourLayer);
            return ReadBack::NoLine;
        }
    }
    if (!HasContourLines(drawing)) {
        // Not the grid's nodes either: a contour set of points alone is none.
        ContourDrawingImport().PurgeLayer(drawing, kContourLayer);
        MessageBox(view.GetWindow(), NoLineText(files.gridPath, levels, type).c_str(), kContourError,
                   MB_OK | MB_ICONINFORMATION);
        return ReadBack::NoLine;
    }
    tracker.SetContourSet(type);
    return ReadBack::Drawn;
}

// Starts the contouring program, waits for its drawing under the gauge and reads it back.
ReadBack RunContouringProgram(IContourPlanView& view, FContourTracker& tracker, const FNMPlotInterface& files,
                              IProgressGauge& gauge, int16 type, const FContourLevelDef& levels) {
    const HWND window = view.GetWindow();
    std::string reason;
    if (!StartNMPlot(files, reason)) {
        const std::string text =
            "The contouring program could not be started.\n" + files.executable + ": " + reason;
        MessageBox(window, text.c_str(), "Error Starting NMPlot", MB_OK | MB_ICONSTOP);
        return ReadBack::Failed;
    }
    gauge.SetMessageText(Text(IDS_NMPLOT_CALCULATING));
    gauge.EnableCancelButton(true);
    gauge.Show(true);
    FNMPlotCondition drawing(files.outputPath, files.readBackPath);
    FNMPlotWatch watch(drawing, &ContourProgramProcess());
    gauge.SetPollObject(&watch);
    gauge.StartTimer(pollInterval);
    // Messages keep running while the timer waits, so that Cancel and repainting work; a Cancel pressed
    // meanwhile wins over a drawing finished at the same poll.
    while (gauge.Step(0, 10, false) != 2 && gauge.IsTimerRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool done = gauge.IsTimerDone();
    gauge.SetPollObject(nullptr); // the watch goes out of scope here
    if (!done)
        return ReadBack::Failed; // cancelled: the program is left running
    if (watch.Failed()) {
        // "The contouring program ended (exit code 3) without writing its drawing."
        std::string text = watch.Failure() + ".";
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        MessageBox(window, text.c_str(), kContourError, MB_OK | MB_ICONSTOP);
        return ReadBack::Failed;
    }
    return ReadContours(view, tracker, files, gauge, type, levels);
}

template <class Calculator>
std::unique_ptr<Calculator> Chained(FVEPDocument& doc, float gridHeight, FBarrierDesign* first, HWND window,
                                    FPreferences* preferences, IProgressGauge* gauge) {
    auto calculator = std::make_unique<Calculator>(doc, gridHeight, first, window, preferences);
    calculator->SetGauge(gauge);
    return calculator;
}

// The calculator of the type over the run; the designs are the launch dialog's.
std::unique_ptr<ContourCalculator> MakeCalculator(int16 type, FVEPDocument& doc, float gridHeight,
                                                  FBarrierDesign* first, FBarrierDesign* second, HWND window,
                                                  FPreferences* preferences, IProgressGauge* gauge) {
    if (type == 0)
        return Chained<SoundLevelCalculator>(doc, gridHeight, first, window, preferences, gauge);
    if (type == 1)
        return Chained<NoiseReductionCalculator>(doc, gridHeight, first, window, preferences, gauge);
    auto calculator = Chained<LevelDiffCalculator>(doc, gridHeight, first, window, preferences, gauge);
    calculator->secondDesign = second;
    return calculator;
}

} // namespace

IContourLaunchService& ContourLaunchService() {
    return *launchService;
}

IContourLaunchService* SetContourLaunchService(IContourLaunchService* service) {
    IContourLaunchService* previous = launchService == &noLaunch ? nullptr : launchService;
    launchService = service ? service : &noLaunch;
    return previous;
}

int ContourPollInterval() {
    return pollInterval;
}

void SetContourPollInterval(int ms) {
    pollInterval = ms > 0 ? ms : 2000;
}

bool CalculateContourGrid(FContourZone* zone, PtBase* database, const std::string& gridPath,
                          ContourCalculator* calculator, IProgressGauge* gauge, QZ_DATA_AREA* drawing,
                          PtDictionary* dictionary, std::string* why) {
    if (why)
        why->clear();
    if (calculator == nullptr)
        return false;
    FFloatExceptionHandler trap;
    trap.Install();
    bool ok = false;
    bool nodeFailed = false;
    HeldMessageBoxes boxes;
    NodeDatabaseBoxes nodeBoxes;
    std::optional<ContourNodeThreads> threads;
    if (dictionary && database && database->TransactionDepth() == 0)
        threads.emplace(*database, dictionary, *calculator, CalculationThreadCount());
    const CopyTrouble trouble = threads ? threads->Trouble() : CopyTrouble::None;
    // The faults the threads counted join the calculator's, and their held boxes are shown, however the
    // grid ends.
    struct Finish {
        std::optional<ContourNodeThreads>& threads;
        ContourCalculator& calculator;
        HeldMessageBoxes& boxes;
        ~Finish() {
            if (threads)
                calculator.exceptionCount = int16(calculator.exceptionCount + threads->Finish());
            threads.reset();
            boxes.ShowHeld();
        }
    };
    try {
        Finish finish{threads, *calculator, boxes};
        FAbstractGrid::GridCommon common;
        common.calculator = calculator;
        if (threads && threads->Running())
            common.threads = &*threads;
        AttachGauge(common, gauge);
        ok = BuildGridFile(zone, database, gridPath, common, drawing);
        nodeFailed = common.failed != 0;
    } catch (const FFloatingPointException& e) {
        MessageBox(nullptr, e.Name(), "Calculate Contour", MB_OK);
        throw;
    } catch (const std::exception& e) {
        MessageBox(nullptr, e.what(), "Calculate Contour", MB_OK);
        throw;
    }
    trap.Remove();
    // One box for the grid's database failures: in the command's own report when a node failed, else
    // the first as it was raised.
    if (const std::optional<NodeDatabaseBoxes::Box> first = nodeBoxes.First()) {
        if (nodeFailed && why)
            *why = first->text;
        else
            nodeBoxes.Previous().Show(first->owner, first->text, first->caption, first->style);
    }
    if (const int count = calculator->exceptionCount; count > 0) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "Floating point exceptions during calculation.\nCaught %d exception%s.", count,
                      count > 1 ? "s" : "");
        MessageBox(nullptr, text, "Calculate Contour", MB_OK);
    }
    if (ok && trouble != CopyTrouble::None)
        MessageBox(nullptr, OneThreadNote(trouble).c_str(), "Calculate Contour", MB_OK | MB_ICONINFORMATION);
    return ok;
}

void CalculateContours(IContourPlanView& view, int16 type) {
    const HWND window = view.GetWindow();
    FContourTracker* tracker = view.GetContourTracker();
    FVEPDocument* doc = view.GetVEPDocument();
    if (tracker == nullptr || doc == nullptr || type < 0 || type > 2) {
        MessageBox(window, "Can't calculate.\nInternal Error", "Application Error", MB_OK);
        return;
    }
    FCalculationBusy busy;
    if (!busy.Acquired())
        return;
    PtOnDemandBase* target =
        view.FirstSelectedEntityType() == kContourZoneEntity ? view.FirstSelectedTarget() : nullptr;
    if (target == nullptr) {
        MessageBox(window, Text(IDS_SELECT_CONTOUR_ZONE).c_str(), "Contour error", MB_OK);
        return;
    }
    if (tracker->IsGridUnsaved() && MessageBox(window, "This will overwrite the unsaved grid file. Continue?",
                                               kContourError, MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    if (!MayDropContourSet(window, *tracker))
        return;

    Held held;
    if (const int16 code = target->LoadTarget()) {
        ReportDBError(window, code, kContourCommandFile, __LINE__);
        return;
    }
    auto* zone = dynamic_cast<FContourZone*>(target->Loaded());
    if (zone == nullptr) {
        MessageBox(window, Text(IDS_SELECT_CONTOUR_ZONE).c_str(), "Contour error", MB_OK);
        return;
    }
    zone->Retain();
    held.Add(zone);
    if (zone->contourTolerance == 0) {
        MessageBox(window, Text(IDS_ZERO_PRECISION).c_str(), "Contour error", MB_OK);
        return;
    }

    FBarrierDesign* first = nullptr;
    FBarrierDesign* second = nullptr;
    const int answer =
        type == 2 ? ContourLaunchService().LaunchMultiContour(window, type, zone, first, second, *doc)
                  : ContourLaunchService().LaunchContour(window, type, zone, first, *doc);
    held.Add(first);
    held.Add(second);
    if (answer != IDOK)
        return;
    // Before anything of the last contours is let go.
    if (!InputIsCalculable(window, doc->GetDatabase(), "Calculate Contour"))
        return;
    ContourRollback rollback(view, *tracker);
    rollback.KeepZone();
    tracker->SetContourZone(zone);

    // The grid and the program's drawing are made beside the files of the contours shown.
    const FNMPlotInterface shown(doc->GetDocPath());
    FNMPlotInterface files(doc->GetDocPath(), WorkGridPath(shown.gridPath, tracker->GetGridFilePath()));
    files.readBackPath = SideName(shown.readBackPath);
    rollback.Side(files.gridPath);
    rollback.Side(files.readBackPath);
    FContourLevelDef levels;
    if (!PrepareNMPlotFiles(window, *doc, type, files, levels))
        return;
    rollback.Purge();
    FWaitCursorScope waitCursor;
    std::unique_ptr<IProgressGauge> gauge = ContourGauge(window);
    Transactor transactor(*doc, 25655, 25651);
    if (!transactor.Begun())
        return;
    ShowIdleGauge(*gauge);

    bool ok = false;
    std::string why;
    try {
        FPreferences* preferences = doc->GetPreferences();
        if (preferences == nullptr)
            return;
        std::unique_ptr<ContourCalculator> calculator = MakeCalculator(
            type, *doc, zone->gridHeight.value, first, second, window, preferences, gauge.get());
        preferences->Release();
        std::unique_ptr<PtDictionary, void (*)(PtDictionary*)> dictionary(
            doc->OpenMasterDictionary(), [](PtDictionary* d) { CloseDictionary(d); });
        ok = CalculateContourGrid(zone, doc->GetDatabase(), files.gridPath, calculator.get(), gauge.get(),
                                  view.GetDrawing(), dictionary.get(), &why);
    } catch (...) {
        // Already shown by the grid computation; the command ends here.
        return;
    }
    if (!ok) {
        std::string text = "Could not generate contour data";
        if (!why.empty())
            text += "\n" + Text(IDS_NODE_NOT_EVALUATED) + "\n" + why;
        MessageBox(window, text.c_str(), kContourError, MB_OK);
        return;
    }
    if (RunContouringProgram(view, *tracker, files, *gauge, type, levels) != ReadBack::Drawn)
        return;
    gauge.reset();
    rollback.Keep();
    // A grid that cannot take the place of the one before stays attached under its own name, and the user
    // is told where it is.
    std::string notInPlace;
    const bool inPlace = PutInPlace(files.gridPath, shown.gridPath, &notInPlace);
    if (!inPlace)
        rollback.Unside(files.gridPath);
    PutInPlace(files.readBackPath, shown.readBackPath);
    tracker->SetGridFile(inPlace ? shown.gridPath : files.gridPath);
    if (!inPlace)
        MessageBox(window,
                   Filled(Text(IDS_GRID_NOT_IN_PLACE), {shown.gridPath, notInPlace, files.gridPath}).c_str(),
                   kContourError, MB_OK | MB_ICONEXCLAMATION);
    // The grid's kind, for a contour from it again.
    tracker->SetContourType(type);
    view.ShowContourLayer();
}

void RecalculateContoursFromGrid(IContourPlanView& view) {
    const HWND window = view.GetWindow();
    FContourTracker* tracker = view.GetContourTracker();
    FVEPDocument* doc = view.GetVEPDocument();
    if (tracker == nullptr || doc == nullptr) {
        MessageBox(window, "Can't recalculate.\nInternal Error", "Application Error", MB_OK);
        return;
    }
    if (tracker->HasNoGridFile()) {
        MessageBox(window, "No grid file attached", kContourError, MB_OK);
        return;
    }
    if (!MayDropContourSet(window, *tracker))
        return;
    const int16 type = tracker->GetContourType();
    // The program's drawing is made beside the one of the contours shown; the grid is the attached one.
    FNMPlotInterface files(doc->GetDocPath(), tracker->GetGridFilePath());
    const std::string shownDrawing = files.readBackPath;
    files.readBackPath = SideName(shownDrawing);
    ContourRollback rollback(view, *tracker);
    rollback.Side(files.readBackPath);
    FContourLevelDef levels;
    if (!PrepareNMPlotFiles(window, *doc, type, files, levels))
        return;
    rollback.Purge();
    std::unique_ptr<IProgressGauge> gauge = ContourGauge(window);
    ShowIdleGauge(*gauge);
    if (RunContouringProgram(view, *tracker, files, *gauge, type, levels) != ReadBack::Drawn)
        return;
    gauge.reset();
    rollback.Keep();
    PutInPlace(files.readBackPath, shownDrawing);
    view.ShowContourLayer();
}
