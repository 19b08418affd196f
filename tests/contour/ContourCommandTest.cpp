// The contour commands on a run beside one straight roadway, with the real contouring program.

#include "CALCSND/contour/ContourCalculators.h"
#include "CALCSND/contour/ContourCommands.h"

#include "CALCSND/CALCSND.h"
#include "CALCSND/contour/ContourCalculator.h"
#include "CALCSND/contour/ContourSetDrawing.h"
#include "CALCSND/contour/FContourTracker.h"
#include "CALCSND/contourfiles/FGridWriter.h"
#include "CALCSND/contourfiles/FNMPlotProcess.h"
#include "CALCSND/contourfiles/GridFile.h"
#include "CALCSND/geometry/CalcGeometry.h"
#include "CALCSND/geometry/FReceiverResults.h"
#include "CALCSND/geometry/FRunTime.h"
#include "ChildProcess.h"
#include "FaultVfs.h"
#include "LabelledLines.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/FDBError.h"
#include "RunFixture.h"
#include "UI/imports/FDXFContourDrawingImport.h"
#include "cadkit/qz_database.h"
#include "cadkit/qz_entity.h"
#include "cadkit/qz_list.h"
#include "platform/objdb/PtOnDemand.h"
#include "platform/objdb/PtSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kReading = "Reading contour file...";
constexpr const char* kWaiting = "Calculating Contours using NMPlot.";

// The plan view as the commands see it: a selection, a drawing and a count of display refreshes.
class PlanView final : public IContourPlanView {
public:
    HWND GetWindow() override { return reinterpret_cast<HWND>(0x77); }
    FVEPDocument* GetVEPDocument() override { return doc; }
    FContourTracker* GetContourTracker() override { return withTracker ? &tracker : nullptr; }
    int16 FirstSelectedEntityType() override { return selectedType; }
    PtOnDemandBase* FirstSelectedTarget() override { return &selected; }
    QZ_DATA_AREA* GetDrawing() override { return drawing; }
    void ShowContourLayer() override { ++refreshes; }

    FVEPDocument* doc = nullptr;
    FContourTracker tracker{this};
    bool withTracker = true;
    int16 selectedType = kContourZoneEntity;
    PtOnDemand<FContourZone> selected;
    QZ_DATA_AREA* drawing = QZ_CREATE_DATA_AREA();
    int refreshes = 0;
};

// The launch dialogs: OK with the given designs, or the given answer.
class Launch final : public IContourLaunchService {
public:
    Launch() { previous = SetContourLaunchService(this); }
    ~Launch() override { SetContourLaunchService(previous); }
    int LaunchContour(HWND, int16 type, FContourZone*, FBarrierDesign*& design, FVEPDocument&) override {
        types.push_back(type);
        if (answer == IDOK)
            design = Hold(first);
        return answer;
    }
    int LaunchMultiContour(HWND, int16 type, FContourZone*, FBarrierDesign*& a, FBarrierDesign*& b,
                           FVEPDocument&) override {
        types.push_back(type);
        if (answer == IDOK) {
            a = Hold(first);
            b = Hold(second);
        }
        return answer;
    }
    static FBarrierDesign* Hold(FBarrierDesign* design) {
        if (design)
            design->Retain();
        return design;
    }

    int answer = IDOK;
    FBarrierDesign* first = nullptr;
    FBarrierDesign* second = nullptr;
    std::vector<int16> types;

private:
    IContourLaunchService* previous;
};

// A gauge that presses Cancel once its message line shows a chosen text.
struct GaugeRecord {
    std::vector<std::string> messages;
    bool cancelEnabled = false;
    bool destroyed = false;
};
class CancellingGauge final : public IProgressGauge {
public:
    CancellingGauge(std::shared_ptr<GaugeRecord> record, std::string cancelOn)
        : record(std::move(record)), cancelOn(std::move(cancelOn)) {}
    ~CancellingGauge() override { record->destroyed = true; }
    void SetMessageText(const std::string& text) override {
        record->messages.push_back(text);
        if (!cancelOn.empty() && text == cancelOn)
            armed = true;
    }
    void SetDetailText(const std::string&) override {}
    void SetRange(int, int) override {}
    void EnableOkButton(bool) override {}
    void EnableCancelButton(bool enable) override { record->cancelEnabled = enable; }
    void Show(bool) override {}
    int Step(int, int every, bool refreshOnly) override {
        (void)every;
        if (armed && !refreshOnly)
            result = 2;
        return refreshOnly ? 0 : result;
    }
    int Result() const override { return result; }

private:
    std::shared_ptr<GaugeRecord> record;
    std::string cancelOn;
    bool armed = false;
    int result = 0;
};
class Gauges final : public IProgressGaugeFactory {
public:
    Gauges() { previous = SetProgressGaugeFactory(this); }
    ~Gauges() override { SetProgressGaugeFactory(previous); }
    std::unique_ptr<IProgressGauge> Create(HWND, int, int, const std::string& caption) override {
        captions.push_back(caption);
        records.push_back(std::make_shared<GaugeRecord>());
        return std::make_unique<CancellingGauge>(records.back(), cancelOn);
    }
    std::string cancelOn;
    std::vector<std::string> captions;
    std::vector<std::shared_ptr<GaugeRecord>> records;

private:
    IProgressGaugeFactory* previous;
};

// The polylines of a drawing's layer, as lists of (x, y, z).
std::vector<std::vector<QZ_PNT_3D>> Polylines(QZ_DATA_AREA* drawing, const char* layer) {
    std::vector<std::vector<QZ_PNT_3D>> lines;
    if (drawing->entity_list == nullptr)
        return lines;
    for (LL_LIST_ITEM* item = drawing->entity_list->first; item; item = item->next) {
        auto* entity = static_cast<QZ_ENTITY*>(item->data);
        if (entity->type != 13 || std::string(entity->layer) != layer)
            continue;
        auto* polyline = static_cast<QZ_POLYLINE_ENT*>(QZ_GET_ENTITY_DATA(entity));
        std::vector<QZ_PNT_3D> points;
        if (polyline && polyline->vertices)
            for (LL_LIST_ITEM* v = polyline->vertices->first; v; v = v->next) {
                auto* vertex = static_cast<QZ_ENTITY*>(v->data);
                points.push_back(static_cast<QZ_VERTEX_ENT*>(QZ_GET_ENTITY_DATA(vertex))->location);
            }
        lines.push_back(points);
    }
    return lines;
}

class ContourCommand : public RunFixture {
protected:
    void SetUp() override {
        // Before the run opens, so that a test can fill its disk.
        FaultVfs::Installed().Clear();
        RunFixture::SetUp();
        if (HasFatalFailure())
            return;
        SetContourPollInterval(20);
        InstallContourDrawingImport();
        // The configuration goes beside the program, so each test runs a copy of its own.
        const fs::path program = programs / "qarcontour";
        fs::copy_file(QARCONTOUR_PATH, program);
        WritePrivateProfileString("NMPLOT", "NMPlotExecutable", program.c_str(), "qar.ini");
        AddStraightRoad(1000, 100);
        zone = AddZone({{-300, 100}, {300, 100}, {300, 700}, {-300, 700}});
        view.doc = doc;
        view.selected.SetTarget(zone);
        design = new FBarrierDesign;
        ASSERT_EQ(design->AssignToDatabase(db), PtOK);
        ASSERT_EQ(design->Store(3), PtOK);
        launch.first = launch.second = design;
        doc->MarkChanged(true, true);
        ASSERT_TRUE(doc->Commit(false));
    }
    void TearDown() override {
        SetContourPollInterval(2000);
        ContourProgramProcess().End();
        view.selected.SetTarget(nullptr);
        if (design)
            design->Release();
        if (zone)
            zone->Release();
        QZ_PURGE_DATA_AREA(view.drawing);
    }

    FContourZone* AddZone(std::initializer_list<std::pair<float, float>> corners) {
        FPreferences* p = doc->GetPreferences();
        FContourZone* z = p->NewContourZone();
        for (auto [x, y] : corners) {
            FPoint* point = z->CreatePoint(p, nullptr);
            point->x.value = x;
            point->y.value = y;
            EXPECT_EQ(point->AssignToDatabase(db), PtOK);
            EXPECT_EQ(point->Store(3), PtOK);
            z->GetPointSet()->Append(point);
            point->Release();
        }
        EXPECT_EQ(z->AssignToDatabase(db), PtOK);
        EXPECT_EQ(z->Store(3), PtOK);
        p->Release();
        return z;
    }
    std::string Run(const char* name) const { return fs::path(runs / "site") / name; }
    // Starts the contouring program through a script that keeps a copy of the grid it is given, and gives
    // the copy's path: a contour that draws nothing keeps no grid in the run.
    std::string KeepGrids() {
        const std::string seen = programs / "seen.grd";
        const std::string script = programs / "keeps-grid.sh";
        std::ofstream(script) << "#!/bin/sh\ncp \"$5\" '" << seen << "'\nexec '" << (programs / "qarcontour")
                              << "' \"$@\"\n";
        chmod(script.c_str(), 0755);
        WritePrivateProfileString("NMPLOT", "NMPlotExecutable", script.c_str(), "qar.ini");
        return seen;
    }
    // A receiver as an earlier program's contour stored it: that name, number 0, one point numbered 0 at
    // (x, y), both stored; the receiver's height its default unless given. The caller lets go of both.
    void StoreLeftContourReceiver(float x, float y, FReceiver*& left, FPoint*& point,
                                  std::optional<float> height = std::nullopt) {
        left = new FReceiver;
        left->SetName("Contour Receiver");
        if (height)
            left->heightAboveGround.value = *height;
        point = new FPoint;
        point->x.value = x;
        point->y.value = y;
        ASSERT_EQ(left->AssignToDatabase(db), PtOK);
        ASSERT_EQ(point->AssignToDatabase(db), PtOK);
        ASSERT_EQ(point->Store(3), PtOK);
        left->GetPointSet()->Append(point);
        ASSERT_EQ(left->Store(3), PtOK);
    }
    // Closes the run, letting go of what the fixture holds of it.
    void CloseRun() {
        view.selected.SetTarget(nullptr);
        for (FContourZone** held : {&zone})
            if (*held) {
                (*held)->Release();
                *held = nullptr;
            }
        if (design) {
            design->Release();
            design = nullptr;
        }
        launch.first = launch.second = nullptr;
        manager.CmFileClose();
        doc = nullptr;
        db = nullptr;
        view.doc = nullptr;
    }
    // Opens the run again, as File > Open does.
    void OpenRun() {
        files.Answer(Run("objects.dat"));
        manager.CmFileOpen();
        doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
        ASSERT_NE(doc, nullptr);
        db = doc->GetDatabase();
        view.doc = doc;
    }
    // The names of the run's receivers, with whether each has results stored.
    std::vector<std::pair<std::string, bool>> Receivers() {
        std::vector<std::pair<std::string, bool>> out;
        PtAllSetBase* all = doc->Receivers();
        for (int32 i = 0; all && i < all->Count(); ++i)
            if (auto* r = dynamic_cast<FReceiver*>(doc->GetObjectAt(all, i))) {
                out.emplace_back(r->name.str(), r->results.HasTarget());
                r->Release();
            }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string FileText(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        for (const auto& box : boxes.boxes)
            out.push_back(box.caption + ": " + box.text);
        return out;
    }

    TempDir programs;
    PlanView view;
    Launch launch;
    Gauges progress;
    FContourZone* zone = nullptr;
    FBarrierDesign* design = nullptr;
};

TEST_F(ContourCommand, SoundLevelContoursBesideARoadwayRunParallelToIt) {
    CalculateContours(view, 0);

    EXPECT_EQ(Captions(), std::vector<std::string>{});
    EXPECT_EQ(launch.types, std::vector<int16>{0});
    EXPECT_TRUE(view.tracker.HasContourSet());
    EXPECT_EQ(view.tracker.GetContourType(), 0);
    EXPECT_TRUE(view.tracker.IsGridUnsaved());
    EXPECT_EQ(view.tracker.GetGridFilePath(), Run("temp.grd"));
    EXPECT_EQ(view.tracker.GetGridFileName(), "temp.grd");
    ASSERT_NE(view.tracker.GetZonePolygon(), nullptr);
    EXPECT_EQ(view.refreshes, 1);
    EXPECT_TRUE(fs::exists(Run("qar.dxf")));
    EXPECT_FALSE(SoundCalculationBusy());
    ASSERT_EQ(progress.captions, std::vector<std::string>{"Contour Calculation"});
    const std::vector<std::string>& messages = progress.records[0]->messages;
    for (const char* text : {kWaiting, kReading, "File read successful"})
        EXPECT_NE(std::find(messages.begin(), messages.end(), text), messages.end()) << text;
    EXPECT_TRUE(progress.records[0]->destroyed);

    GridFileData grid;
    std::string error;
    ASSERT_TRUE(ReadGridFile(Run("temp.grd"), grid, error)) << error;
    EXPECT_EQ(grid.texts[0], "QAR=SoundLevel");

    // Each level is one line at a fixed distance from the roadway; higher levels lie nearer to it.
    std::map<double, double> distanceOfLevel;
    const auto lines = Polylines(view.drawing, "Contr DXF");
    ASSERT_GE(lines.size(), 3u);
    // A level's line is broken where its label stands: its pieces together run across the zone.
    std::map<double, std::pair<double, double>> across;
    for (const auto& line : lines) {
        ASSERT_GE(line.size(), 2u);
        double low = 1e9, high = -1e9;
        auto& [left, right] = across.try_emplace(line.front().z, 1e9, -1e9).first->second;
        for (const QZ_PNT_3D& p : line) {
            EXPECT_EQ(p.z, line.front().z);
            EXPECT_GT(p.y, 100.0 - 1e-6);
            EXPECT_LT(p.y, 700.0 + 1e-6);
            low = std::min(low, p.y);
            high = std::max(high, p.y);
            left = std::min(left, p.x);
            right = std::max(right, p.x);
        }
        EXPECT_LT(high - low, 3.0) << "level " << line.front().z;
        distanceOfLevel[line.front().z] = (low + high) / 2;
    }
    for (const auto& [level, extent] : across)
        EXPECT_GT(extent.second - extent.first, 500.0) << "level " << level;
    for (auto it = distanceOfLevel.begin(); std::next(it) != distanceOfLevel.end(); ++it)
        EXPECT_GT(it->second, std::next(it)->second) << it->first;
    // Each line says its level, on it and inside the zone.
    EXPECT_EQ(ExpectEveryLineLabelled(ContourSetEntitiesOf(view.drawing, "Contr DXF"),
                                      *view.tracker.GetZonePolygon(), "dBA"),
              lines.size());
    // Every level is a whole multiple of the default step of 5 dBA.
    for (const auto& [level, y] : distanceOfLevel)
        EXPECT_EQ(std::fmod(level, 5.0), 0.0) << level;

    // Running the program again on the attached grid gives the same contours, once the user agrees to
    // drop the unsaved ones.
    boxes.Answer(IDYES);
    RecalculateContoursFromGrid(view);
    ASSERT_EQ(Captions(),
              std::vector<std::string>{"Contour Error: An unsaved contour is present.\nProceeding with "
                                       "this operation will destroy it.\nProceed?"});
    EXPECT_EQ(boxes.Last().style & MB_DEFBUTTON2, unsigned(MB_DEFBUTTON2));
    EXPECT_TRUE(view.tracker.HasContourSet());
    EXPECT_EQ(Polylines(view.drawing, "Contr DXF").size(), lines.size());
    EXPECT_EQ(view.refreshes, 2);
}

// Links planted at the names a contour writes in the run's folder (the grid, the drawing, the configuration,
// and the names each is written under first): the files they name
// keep their bytes, and the contour is drawn as ever, from files of its own.
TEST_F(ContourCommand, LinksAtTheNamesAContourWritesAreNeverWrittenThrough) {
    TempDir outside;
    // A new contour is made beside the one it replaces, then renamed over it.
    const std::vector<std::string> linked{Run("temp.new.grd.part"),
                                          Run("temp.new.grd"),
                                          Run("temp.grd"),
                                          Run("qar.new.dxf"),
                                          Run("qar.dxf"),
                                          Run("nmplot.dxf.part"),
                                          Run("nmplot.dxf"),
                                          Run("qar.cfg.part"),
                                          Run("qar.cfg")};
    for (std::size_t k = 0; k < linked.size(); ++k) {
        const std::string victim = outside / ("victim" + std::to_string(k));
        std::ofstream(victim) << "the user's own " << k;
        fs::create_symlink(victim, linked[k]);
    }
    CalculateContours(view, 0);
    EXPECT_EQ(Captions(), std::vector<std::string>{});
    EXPECT_TRUE(view.tracker.HasContourSet());
    EXPECT_GE(Polylines(view.drawing, "Contr DXF").size(), 3u);
    for (std::size_t k = 0; k < linked.size(); ++k) {
        SCOPED_TRACE(linked[k]);
        EXPECT_EQ(FileText(outside / ("victim" + std::to_string(k))), "the user's own " + std::to_string(k));
        EXPECT_FALSE(fs::is_symlink(linked[k]));
    }
    GridFileData grid;
    std::string error;
    EXPECT_TRUE(ReadGridFile(Run("temp.grd"), grid, error)) << error;
}

TEST_F(ContourCommand, LevelDifferenceUsesTwoDesignsAndItsLevels) {
    FPreferences* p = doc->GetPreferences();
    p->levelDifferenceContours = {-1.0f, 1.0f, 1.0f};
    ASSERT_EQ(p->Store(3), PtOK);
    p->Release();
    const std::string seen = KeepGrids();
    CalculateContours(view, 2);
    // The same design twice: the difference is nil everywhere, a level surface without any line.
    EXPECT_EQ(Captions(),
              std::vector<std::string>{
                  "Contour Error: No contour line lies within the contour zone.\nThe levels asked for "
                  "run from -1.00 to 1.00 dB in steps of 1.00.\nThe grid's level is 0.0 dB at every "
                  "node."});
    EXPECT_EQ(launch.types, std::vector<int16>{2});
    EXPECT_FALSE(view.tracker.HasContourSet());
    EXPECT_TRUE(view.tracker.HasNoGridFile());
    EXPECT_FALSE(fs::exists(Run("temp.grd")));
    GridFileData grid;
    std::string error;
    ASSERT_TRUE(ReadGridFile(seen, grid, error)) << error;
    EXPECT_EQ(grid.texts[0], "QAR=LevelDifference");
    // The same design twice: no difference anywhere but the rounding of the first level to single
    // precision.
    for (float value : grid.grid)
        EXPECT_NEAR(value, 0.0f, 1e-5f);
}

TEST_F(ContourCommand, RefusalsLeaveTheStateAsItWas) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> boxes;
    };
    const std::vector<Case> cases = {
        {"no contour state",
         [this] { view.withTracker = false; },
         {"Application Error: Can't calculate.\nInternal Error"}},
        {"nothing selected",
         [this] { view.selectedType = -1; },
         {"Contour error: Please select a contour zone"}},
        {"another entity selected",
         [this] { view.selectedType = 3; },
         {"Contour error: Please select a contour zone"}},
        {"zero precision",
         [this] {
             zone->contourTolerance = 0;
             ASSERT_EQ(zone->Store(3), PtOK);
         },
         {"Contour error: Precision must be greater than 0"}},
        {"keep the unsaved grid",
         [this] {
             view.tracker.SetGridFile("/elsewhere/old.grd");
             boxes.Answer(IDNO);
         },
         {"Contour Error: This will overwrite the unsaved grid file. Continue?"}},
        {"keep the unsaved contours",
         [this] {
             view.tracker.SetContourSet(1);
             boxes.Answer(IDNO);
         },
         {"Contour Error: An unsaved contour is present.\nProceeding with this operation will destroy "
          "it.\nProceed?"}},
        {"launch cancelled", [this] { launch.answer = IDCANCEL; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.withTracker = true;
        view.selectedType = kContourZoneEntity;
        view.tracker.ClearContourSet();
        view.tracker.ClearGridFile();
        view.tracker.ClearZonePolygon();
        zone->contourTolerance = 1;
        ASSERT_EQ(zone->Store(3), PtOK);
        launch.types.clear();
        launch.answer = IDOK;
        boxes.ClearRecord();
        c.arrange();
        const bool hadContours = view.tracker.HasContourSet();
        const std::string grid = view.tracker.GetGridFilePath();

        CalculateContours(view, 1);

        EXPECT_EQ(Captions(), c.boxes);
        EXPECT_EQ(view.tracker.HasContourSet(), hadContours);
        EXPECT_EQ(view.tracker.GetGridFilePath(), grid);
        EXPECT_EQ(view.tracker.GetZonePolygon(), nullptr);
        EXPECT_TRUE(progress.captions.empty());
        EXPECT_FALSE(SoundCalculationBusy());
        EXPECT_FALSE(fs::exists(Run("temp.grd")));
        if (c.boxes.size() == 1 && c.boxes[0].find("Precision") != std::string::npos) {
            EXPECT_TRUE(launch.types.empty()); // refused before any dialog opens
        }
    }
}

TEST_F(ContourCommand, NothingStartsWhileACalculationRuns) {
    FCalculationBusy other;
    ASSERT_TRUE(other.Acquired());
    CalculateContours(view, 0);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(launch.types.empty());
    EXPECT_TRUE(SoundCalculationBusy());
}

// A cancelled wait, a drawing that cannot be read back: the contours of before stay, with their grid and
// files, and the view is not refreshed as for new contours.
TEST_F(ContourCommand, ACancelledWaitLeavesTheGridAndTheFilesOfBeforeAndImportsNothing) {
    progress.cancelOn = kWaiting;
    CalculateContours(view, 0);
    EXPECT_EQ(Captions(), std::vector<std::string>{});
    EXPECT_FALSE(view.tracker.HasContourSet());
    EXPECT_TRUE(view.tracker.HasNoGridFile());
    EXPECT_FALSE(fs::exists(Run("temp.grd")));
    EXPECT_FALSE(fs::exists(Run("temp.new.grd")));
    EXPECT_TRUE(Polylines(view.drawing, "Contr DXF").empty());
    const auto& messages = progress.records.at(0)->messages;
    EXPECT_EQ(std::find(messages.begin(), messages.end(), kReading), messages.end());
    EXPECT_EQ(view.refreshes, 0);
}

TEST_F(ContourCommand, AFailedReadBackKeepsTheContoursOfBefore) {
    // A contour from before, which the command would replace.
    FPoint old;
    old.x.value = 1.0f;
    AddPointEntity(view.drawing, "Contr DXF", "BYLAYER", old);
    view.tracker.SetContourSet(0);
    const std::vector<ContourSetEntity> before = ContourSetEntitiesOf(view.drawing, "Contr DXF");
    boxes.Answer(IDYES);
    progress.cancelOn = "Compressing Layers...";
    CalculateContours(view, 0);
    EXPECT_TRUE(view.tracker.HasContourSet());
    EXPECT_TRUE(view.tracker.HasNoGridFile());
    const std::vector<ContourSetEntity> after = ContourSetEntitiesOf(view.drawing, "Contr DXF");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0].type, before[0].type);
    EXPECT_EQ(after[0].position.x, 1.0);
    EXPECT_EQ(view.refreshes, 0);
    EXPECT_FALSE(fs::exists(Run("qar.new.dxf")));
    EXPECT_FALSE(fs::exists(Run("temp.new.grd")));
}

// A folder at the grid's name: the new grid cannot take it. The grid is kept and attached under the name it
// was made under, the box says so, and Recalculate from Grid draws from it. A contour that fails after it
// leaves that grid attached and whole.
TEST_F(ContourCommand, AGridThatCannotTakeTheOldNameStaysAttachedThroughAContourThatFails) {
    fs::create_directory(Run("temp.grd"));
    CalculateContours(view, 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "Contour Error");
    EXPECT_EQ(boxes.Last().text, "The new grid could not take the place of " + Run("temp.grd") +
                                     ": Is a directory.\nIt is kept as " + Run("temp.new.grd") +
                                     " and attached to the contours; choose Contours > Save Grid File to "
                                     "keep it under a name of your own.");
    EXPECT_TRUE(view.tracker.HasContourSet());
    ASSERT_EQ(view.tracker.GetGridFilePath(), Run("temp.new.grd"));
    const std::string grid = FileText(Run("temp.new.grd"));
    ASSERT_FALSE(grid.empty());

    const std::string seen = KeepGrids();
    boxes.ClearRecord();
    boxes.Answer(IDYES); // the contours shown may go
    RecalculateContoursFromGrid(view);
    EXPECT_EQ(Captions(),
              std::vector<std::string>{"Contour Error: An unsaved contour is present.\nProceeding "
                                       "with this operation will destroy it.\nProceed?"});
    EXPECT_TRUE(view.tracker.HasContourSet());
    EXPECT_GE(Polylines(view.drawing, "Contr DXF").size(), 3u);
    EXPECT_EQ(FileText(seen), grid) << "the program was given the attached grid";

    // The next contour's wait is cancelled.
    WritePrivateProfileString("NMPLOT", "NMPlotExecutable", (programs / "qarcontour").c_str(), "qar.ini");
    boxes.ClearRecord();
    boxes.Answer(IDYES); // the unsaved grid
    boxes.Answer(IDYES); // the unsaved contours
    progress.cancelOn = kWaiting;
    CalculateContours(view, 0);
    EXPECT_EQ(view.tracker.GetGridFilePath(), Run("temp.new.grd"));
    EXPECT_EQ(FileText(Run("temp.new.grd")), grid);
    GridFileData read;
    std::string error;
    EXPECT_TRUE(ReadGridFile(view.tracker.GetGridFilePath(), read, error)) << error;
}

// Delete Grid File of the attached grid leaves no grid attached, so nothing is drawn from a file that is
// gone; deleting another grid file keeps the attached one.
TEST_F(ContourCommand, DeleteGridFileDetachesTheAttachedGridAlone) {
    CalculateContours(view, 0);
    ASSERT_EQ(view.tracker.GetGridFilePath(), Run("temp.grd"));
    std::ofstream(Run("other.grd")) << "a grid of the user's";
    for (auto [chosen, detached] :
         {std::pair<std::string, bool>{Run("other.grd"), false}, {Run("temp.grd"), true}}) {
        SCOPED_TRACE(chosen);
        files.Answer(chosen);
        boxes.Answer(IDYES);
        view.tracker.DeleteGridFile();
        EXPECT_FALSE(fs::exists(chosen));
        EXPECT_EQ(view.tracker.HasNoGridFile(), detached);
    }
    boxes.ClearRecord();
    RecalculateContoursFromGrid(view);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Contour Error: No grid file attached"});
}

// A Cancel in the wait leaves the contouring program running; the next contour ends it before it makes its
// own files, so a drawing the old one writes later is never taken for the new contour's.
TEST_F(ContourCommand, AProgramACancelLeftRunningIsEndedBeforeTheNextContoursFiles) {
    const std::string script = programs / "slow.sh";
    std::ofstream(script) << "#!/bin/sh\nexec sleep 60\n";
    chmod(script.c_str(), 0755);
    WritePrivateProfileString("NMPLOT", "NMPlotExecutable", script.c_str(), "qar.ini");
    progress.cancelOn = kWaiting;
    CalculateContours(view, 0);
    const pid_t left = ContourProgramProcess().Pid();
    ASSERT_TRUE(ContourProgramProcess().IsRunning());

    // A contour that ends at its grid, before any program of its own starts.
    FContourZone* flat = AddZone({{0, 100}, {0, 200}, {0, 300}});
    view.selected.SetTarget(flat);
    progress.cancelOn.clear();
    CalculateContours(view, 0);
    flat->Release();
    EXPECT_EQ(Captions(), std::vector<std::string>{"Contour Error: Could not generate contour data"});
    EXPECT_NE(kill(left, 0), 0) << "the program left running was ended";
}

// A killed contour leaves its unfinished grid beside the run's files; the next contour takes it away, and
// it is never read as a grid.
TEST_F(ContourCommand, AnUnfinishedGridLeftByAKilledContourGoesWithTheNext) {
    std::ofstream(Run("temp.new.grd.part")) << "QAR grid cut short";
    CalculateContours(view, 0);
    EXPECT_EQ(Captions(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(Run("temp.new.grd.part")));
    EXPECT_EQ(view.tracker.GetGridFilePath(), Run("temp.grd"));
    GridFileData read;
    std::string error;
    EXPECT_TRUE(ReadGridFile(Run("temp.grd"), read, error)) << error;
}

TEST_F(ContourCommand, AProgramThatCannotStartIsReportedAsSuch) {
    WritePrivateProfileString("NMPLOT", "NMPlotExecutable", (runs / "no such program").c_str(), "qar.ini");
    CalculateContours(view, 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "Error Starting NMPlot");
    EXPECT_NE(boxes.Last().text.find("no such program"), std::string::npos) << boxes.Last().text;
    EXPECT_NE(boxes.Last().style & MB_ICONSTOP, 0u);
    EXPECT_TRUE(view.tracker.HasNoGridFile());
    EXPECT_FALSE(view.tracker.HasContourSet());
}

TEST_F(ContourCommand, AProgramThatEndsWithoutADrawingIsReported) {
    const std::string script = runs / "fails.sh";
    std::ofstream(script) << "#!/bin/sh\nexit 3\n";
    chmod(script.c_str(), 0755);
    WritePrivateProfileString("NMPLOT", "NMPlotExecutable", script.c_str(), "qar.ini");
    CalculateContours(view, 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "Contour Error");
    EXPECT_NE(boxes.Last().text.find("exit code 3"), std::string::npos) << boxes.Last().text;
    EXPECT_TRUE(view.tracker.HasNoGridFile());
    EXPECT_FALSE(fs::exists(Run("temp.grd")));
}

TEST_F(ContourCommand, AZoneTooSmallForAGridIsReported) {
    FContourZone* flat = AddZone({{0, 100}, {0, 200}, {0, 300}});
    view.selected.SetTarget(flat);
    CalculateContours(view, 0);
    flat->Release();
    EXPECT_EQ(Captions(), std::vector<std::string>{"Contour Error: Could not generate contour data"});
    EXPECT_TRUE(view.tracker.HasNoGridFile());
    EXPECT_FALSE(SoundCalculationBusy());
}

TEST_F(ContourCommand, RecalculateNeedsAnAttachedGrid) {
    RecalculateContoursFromGrid(view);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Contour Error: No grid file attached"});
    EXPECT_TRUE(progress.captions.empty());
    view.withTracker = false;
    RecalculateContoursFromGrid(view);
    EXPECT_EQ(boxes.Last().text, "Can't recalculate.\nInternal Error");
}

// Counts a fault at every node it is asked for.
class FaultyCalculator final : public ContourCalculator {
public:
    explicit FaultyCalculator(int faults) : faults(faults) {}
    float EvaluatePoint(double, double, double) override {
        if (faults > 0) {
            --faults;
            ++exceptionCount;
            return GridNoValue;
        }
        return 60.0f;
    }
    int16 GetContourType() const override { return 0; }
    int faults;
};

TEST_F(ContourCommand, FaultsDuringTheGridAreCountedInOneBox) {
    for (auto [faults, text] : {std::pair<int, const char*>{0, nullptr},
                                {1, "Floating point exceptions during calculation.\nCaught 1 exception."},
                                {2, "Floating point exceptions during calculation.\nCaught 2 exceptions."}}) {
        SCOPED_TRACE(faults);
        boxes.ClearRecord();
        FaultyCalculator calculator(faults);
        EXPECT_TRUE(CalculateContourGrid(zone, db, Run("faults.grd"), &calculator, nullptr, nullptr));
        if (text == nullptr) {
            EXPECT_EQ(boxes.Count(), 0u);
            continue;
        }
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, text);
        EXPECT_EQ(boxes.Last().caption, "Calculate Contour");
        EXPECT_EQ(boxes.Last().owner, nullptr);
    }
}

TEST(ContourTracker, StartsEmptyAndNamesItsGridFile) {
    FContourTracker tracker(nullptr);
    EXPECT_TRUE(tracker.HasNoGridFile());
    EXPECT_EQ(tracker.GetContourType(), -1);
    EXPECT_FALSE(tracker.IsGridUnsaved());
    EXPECT_FALSE(tracker.HasContourSet());
    EXPECT_EQ(tracker.GetZonePolygon(), nullptr);

    for (auto [path, name] : {std::pair<const char*, const char*>{"/runs/My Site/Temp.grd", "Temp.grd"},
                              {"plain.grd", "plain.grd"}}) {
        tracker.SetGridFile(path);
        EXPECT_EQ(tracker.GetGridFileName(), name);
        EXPECT_EQ(tracker.GetGridFilePath(), path);
        EXPECT_TRUE(tracker.IsGridUnsaved());
        tracker.ClearGridFile();
        EXPECT_TRUE(tracker.HasNoGridFile());
        EXPECT_FALSE(tracker.IsGridUnsaved());
        EXPECT_EQ(tracker.GetGridFileName(), "");
    }

    tracker.SetContourSet(2);
    EXPECT_TRUE(tracker.HasContourSet());
    tracker.ClearContourSet();
    EXPECT_FALSE(tracker.HasContourSet());
    EXPECT_EQ(tracker.GetContourType(), 2); // the type stays until the next contour

    const float xs[] = {0, 10, 10, 0}, ys[] = {0, 0, 10, 10};
    tracker.SetZonePolygon(4, xs, ys);
    ASSERT_NE(tracker.GetZonePolygon(), nullptr);
    EXPECT_TRUE(tracker.GetZonePolygon()->Contains(5, 5));
    tracker.ClearZonePolygon();
    EXPECT_EQ(tracker.GetZonePolygon(), nullptr);
}

} // namespace

// A wall with a coordinate that is not a number: every kind of contour stops before its grid with the one
// box of the read check, and the contours of before are kept.
TEST_F(ContourCommand, AWallThatCannotBeReadStopsEveryKindBeforeItsGrid) {
    FBarrier* wall = AddWall(0.0f, 0, 0);
    ASSERT_NE(wall, nullptr);
    FPoint* point = nullptr;
    ASSERT_EQ(wall->GetFirstPoint(point), PtOK);
    point->x.value = std::numeric_limits<float>::quiet_NaN();
    ASSERT_EQ(point->Store(3), PtOK);
    wall->ReleasePoint(point);
    wall->Release();
    doc->MarkChanged(true, true);
    ASSERT_TRUE(doc->Commit(false));
    for (int16 type : {int16(0), int16(1), int16(2)}) {
        SCOPED_TRACE(type);
        boxes.ClearRecord();
        CalculateContours(view, type);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().caption, "Calculate Contour");
        EXPECT_NE(boxes.Last().text.find("the x coordinate of Barrier 'Barrier1' point 1 is nan"),
                  std::string::npos)
            << boxes.Last().text;
        EXPECT_FALSE(fs::exists(Run("temp.grd")));
        EXPECT_TRUE(view.tracker.HasNoGridFile());
        EXPECT_FALSE(SoundCalculationBusy());
    }
}

// Without a temporary folder for the threads' copies of the run the grid is made on one thread, the same
// grid, and the user is told why it took longer.
TEST_F(ContourCommand, NoCopiesForTheThreadsGiveTheSameGridOnOneThreadWithANote) {
    const auto grid = [&] {
        std::ifstream in(Run("temp.grd"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    setenv("QAR_CALC_THREADS", "4", 1);
    CalculateContours(view, 0);
    const std::string threaded = grid();
    ASSERT_FALSE(threaded.empty());
    const char* temp = std::getenv("TMPDIR");
    const std::string saved = temp ? temp : "";
    setenv("TMPDIR", (programs / "no such folder").c_str(), 1);
    view.tracker.ClearGridFile();
    fs::remove(Run("temp.grd"));
    boxes.ClearRecord();
    boxes.Answer(IDYES);
    CalculateContours(view, 0);
    temp ? setenv("TMPDIR", saved.c_str(), 1) : unsetenv("TMPDIR");
    unsetenv("QAR_CALC_THREADS");
    EXPECT_EQ(grid(), threaded);
    const auto note = std::find_if(boxes.boxes.begin(), boxes.boxes.end(), [](const auto& box) {
        return box.text.find(
                   "The copies of the run that the calculation threads read could not be made in") !=
               std::string::npos;
    });
    ASSERT_NE(note, boxes.boxes.end()) << boxes.Count();
    EXPECT_EQ(note->caption, "Calculate Contour");
    EXPECT_NE(note->text.find("ran on one thread"), std::string::npos);
}

// A copy of the run that cannot be made or opened costs its thread, as for Calculate Sound Levels: the grid
// is the same whichever open fails, and only when fewer than two threads are left is the user told, with
// the trouble it was.
TEST_F(ContourCommand, ACopyThatCannotBeOpenedCostsOneThread) {
    const auto grid = [&] {
        std::ifstream in(Run("temp.grd"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const fs::path temp = programs / "tmp";
    fs::create_directories(temp);
    const char* saved = std::getenv("TMPDIR");
    const std::string savedFolder = saved ? saved : "";
    setenv("TMPDIR", temp.c_str(), 1);
    FaultVfs& vfs = FaultVfs::Installed();
    bool first = true;
    const auto calculate = [&] {
        view.tracker.ClearGridFile();
        fs::remove(Run("temp.grd"));
        boxes.ClearRecord();
        if (!first)
            boxes.Answer(IDYES);
        first = false;
        CalculateContours(view, 0);
    };
    for (const char* count : {"2", "3"}) {
        SCOPED_TRACE(count);
        setenv("QAR_CALC_THREADS", count, 1);
        vfs.FailOpen(temp.string(), 0, 0); // counts the opens with nothing in the way
        calculate();
        const std::string reference = grid();
        ASSERT_FALSE(reference.empty());
        const int opens = vfs.OpensCounted();
        ASSERT_GE(opens, std::atoi(count) * 2);
        std::set<std::string> notes;
        for (int n = 1; n <= opens; ++n) {
            SCOPED_TRACE(n);
            vfs.FailOpen(temp.string(), n, EIO);
            calculate();
            EXPECT_EQ(grid(), reference);
            for (const auto& box : boxes.boxes)
                if (box.text.find("so the calculation ran on one thread.") != std::string::npos)
                    notes.insert(box.text.substr(0, box.text.find(" the temporary folder")));
            EXPECT_TRUE(fs::is_empty(temp));
        }
        if (std::string(count) == "2") {
            const std::string copies =
                "The copies of the run that the calculation threads read could not be ";
            EXPECT_EQ(notes, (std::set<std::string>{copies + "made in", copies + "opened in"}));
        } else {
            EXPECT_TRUE(notes.empty()) << *notes.begin();
        }
    }
    vfs.Clear();
    unsetenv("QAR_CALC_THREADS");
    saved ? setenv("TMPDIR", savedFolder.c_str(), 1) : unsetenv("TMPDIR");
}

// Each contour command lets go of the intermediate records its evaluations kept in memory.
TEST_F(ContourCommand, ContoursLeaveNoRunTimeRecordBehind) {
    for (const char* threads : {"1", "3"}) {
        SCOPED_TRACE(threads);
        setenv("QAR_CALC_THREADS", threads, 1);
        for (int i = 0; i < 3; ++i) {
            view.tracker.ClearGridFile();
            if (i > 0 || std::string(threads) != "1")
                boxes.Answer(IDYES);
            CalculateContours(view, 0);
            PtAllSet<FRunTime> records(db);
            EXPECT_EQ(records.Count(), 0) << i;
        }
    }
    unsetenv("QAR_CALC_THREADS");
}

// The grid file of a contour command, byte for byte, against the one recorded from one thread, with the
// chord of a straight path allowed its rounding: sound levels and noise reductions.
TEST_F(ContourCommand, TheGridFileIsTheRecordedOneWithAnyThreadCount) {
    // A reduction nil everywhere draws no line and keeps no grid in the run: the grid as the program got it.
    const std::string seen = KeepGrids();
    const auto digest = [&] {
        std::ifstream in(seen, std::ios::binary);
        std::uint64_t h = 14695981039346656037ull;
        for (char ch; in.get(ch);)
            h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
        return h;
    };
    // The noise reduction subtracts two levels each rounded to single precision. The levels recorded with the
    // detours of paths worked out apart from their lengths.
    for (auto [type, recorded] :
         {std::pair<int16, std::uint64_t>{0, 0x93c6846a6c055d0full}, {1, 0x6dcb2b5f2c45b11full}}) {
        for (const char* threads : {"1", "8"}) {
            SCOPED_TRACE(std::to_string(type) + ", " + threads);
            view.tracker.ClearGridFile();
            fs::remove(seen);
            setenv("QAR_CALC_THREADS", threads, 1);
            boxes.Answer(IDYES);
            CalculateContours(view, type);
            unsetenv("QAR_CALC_THREADS");
            ASSERT_TRUE(fs::exists(seen));
            EXPECT_EQ(digest(), recorded);
        }
    }
}

// A zone refined two levels deep across the road: the threads work on the subgrids of several parents at
// once, and the grid file still has its subgrids depth first, named in that order, byte for byte as on one
// thread.
TEST_F(ContourCommand, SubgridsOfSubgridsOnThreadsAreWrittenAsOnOneThread) {
    const std::string seen = KeepGrids();
    // Spacing 50 across the road: subgrids of 25 and 12.5 ft.
    FContourZone* near = AddZone({{-150, -150}, {150, -150}, {150, 150}, {-150, 150}});
    near->minimumGridSpacing.value = 12.0f;
    ASSERT_EQ(near->Store(3), PtOK);
    view.selected.SetTarget(near);
    near->Release();
    doc->MarkChanged(false, true);
    ASSERT_TRUE(doc->Commit(false));
    const auto grid = [&](const char* threads) {
        view.tracker.ClearGridFile();
        fs::remove(seen);
        setenv("QAR_CALC_THREADS", threads, 1);
        boxes.Answer(IDYES);
        CalculateContours(view, 0);
        unsetenv("QAR_CALC_THREADS");
        std::ifstream in(seen, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string one = grid("1");
    GridFileData data;
    std::string error;
    ASSERT_TRUE(ReadGridFile(seen, data, error)) << error;
    // Depth first: each subgrid's parent is the grid written last on the way down to it.
    std::vector<std::string> path{"GRID"};
    bool deeper = false, depthFirst = true;
    for (const GridFileSubgrid& sub : data.subgrids) {
        while (!path.empty() && path.back() != sub.parent)
            path.pop_back();
        depthFirst = depthFirst && !path.empty();
        deeper = deeper || sub.parent != "GRID";
        path.push_back(sub.name);
    }
    ASSERT_TRUE(deeper) << data.subgrids.size();
    ASSERT_TRUE(depthFirst);
    for (const char* threads : {"3", "8"}) {
        SCOPED_TRACE(threads);
        EXPECT_TRUE(grid(threads) == one);
    }
}

// Faults raised on the calculation threads are counted as on one thread, and Cancel in the middle of the
// primary grid stops the threads and writes no grid.
TEST_F(ContourCommand, FaultsAndCancelOnThreadsAreThoseOfOneThread) {
    const auto run = [&](const char* threads) {
        view.tracker.ClearGridFile();
        boxes.ClearRecord();
        boxes.answers.clear();
        boxes.Answer(IDYES);
        setenv("QAR_CALC_THREADS", threads, 1);
        CalculateContours(view, 0);
        unsetenv("QAR_CALC_THREADS");
    };
    const auto faultReport = [&] {
        for (const FRecordedMessageBox& box : boxes.boxes)
            if (box.text.rfind("Floating point exceptions during calculation.\nCaught ", 0) == 0)
                return box.text;
        return std::string();
    };
    SetContourAttenuationProbe([] { std::feraiseexcept(FE_DIVBYZERO); });
    run("1");
    const std::string one = faultReport();
    run("8");
    const std::string eight = faultReport();
    SetContourAttenuationProbe(nullptr);
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(one, eight);

    progress.cancelOn = "Calculating primary grid surface";
    run("8");
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.Last().text, "Could not generate contour data");
    EXPECT_TRUE(view.tracker.HasNoGridFile());
}

// The labels of the contours go into a contour set with the lines and come back with them.
TEST_F(ContourCommand, TheLabelsGoIntoTheContourSetAndComeBackWithIt) {
    CalculateContours(view, 0);
    ASSERT_TRUE(view.tracker.HasContourSet());
    const std::vector<ContourSetEntity> shown = ContourSetEntitiesOf(view.drawing, "Contr DXF");
    ASSERT_GT(ExpectEveryLineLabelled(shown, *view.tracker.GetZonePolygon(), "dBA"), 2u);
    files.Answer(Run("north.slc"));
    view.tracker.SaveContourSet();
    ASSERT_FALSE(view.tracker.HasContourSet()) << Captions().size();
    files.Answer(Run("north.slc"));
    view.tracker.LoadContourSet();
    const std::vector<ContourSetEntity> loaded = ContourSetEntitiesOf(view.drawing, "Contr DXF");
    ASSERT_EQ(loaded.size(), shown.size());
    for (std::size_t k = 0; k < shown.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(loaded[k].type, shown[k].type);
        EXPECT_EQ(loaded[k].text, shown[k].text);
        EXPECT_EQ(loaded[k].height, shown[k].height);
        EXPECT_EQ(loaded[k].justification, shown[k].justification);
        EXPECT_EQ(loaded[k].position.x, shown[k].position.x);
        EXPECT_EQ(loaded[k].position.y, shown[k].position.y);
        EXPECT_EQ(loaded[k].alignX, shown[k].alignX);
        EXPECT_EQ(loaded[k].alignY, shown[k].alignY);
        EXPECT_EQ(loaded[k].vertices.size(), shown[k].vertices.size());
    }
    EXPECT_EQ(Captions(), std::vector<std::string>{});
}

// Levels that lie outside the grid's levels draw no line: the user is told which levels were asked for
// and which the grid holds, nothing is drawn, no grid is attached and no file of the contour is left, and
// the next command asks about no unsaved contour.
TEST_F(ContourCommand, LevelsOutsideTheGridsRangeAreSaidAndDrawNothing) {
    const std::string seen = KeepGrids();
    struct Case {
        int16 type;
        FContourLevelDef levels;
        const char* asked;
        const char* unit;
    } cases[] = {
        {0, {150.0f, 160.0f, 5.0f}, "150.00 to 160.00 dBA in steps of 5.00", "dBA"},
        // No barrier anywhere: the reduction is nil over the whole grid, which has no line at any level.
        {1, {5.0f, 10.0f, 2.5f}, "5.00 to 10.00 dB in steps of 2.50", "dB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        FPreferences* p = doc->GetPreferences();
        (c.type == 0 ? p->soundLevelContours : p->levelDifferenceContours) = c.levels;
        ASSERT_EQ(p->Store(3), PtOK);
        p->Release();
        doc->MarkChanged(false, true);
        ASSERT_TRUE(doc->Commit(false));
        view.tracker.ClearGridFile();
        boxes.ClearRecord();
        const int refreshes = view.refreshes;

        CalculateContours(view, c.type);

        GridFileData grid;
        std::string error;
        ASSERT_TRUE(ReadGridFile(seen, grid, error)) << error;
        double low = 1e9, high = -1e9;
        for (double v : grid.grid)
            if (v != GridNoValue) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        ASSERT_LE(low, high);
        char range[160];
        if (low < high)
            std::snprintf(range, sizeof range,
                          "The grid's levels lie between %.1f and %.1f %s.\nChoose levels in that range in "
                          "Contours > Define Contour Levels.",
                          low, high, c.unit);
        else
            std::snprintf(range, sizeof range, "The grid's level is %.1f %s at every node.", low, c.unit);
        const std::string said =
            std::string("No contour line lies within the contour zone.\nThe levels asked for run from ") +
            c.asked + ".\n" + range;
        EXPECT_EQ(Captions(), std::vector<std::string>{"Contour Error: " + said});
        EXPECT_TRUE(ContourSetEntitiesOf(view.drawing, "Contr DXF").empty()) << "nothing drawn";
        EXPECT_FALSE(view.tracker.HasContourSet());
        EXPECT_TRUE(view.tracker.HasNoGridFile());
        EXPECT_EQ(view.refreshes, refreshes);
        for (const char* file : {"temp.grd", "qar.dxf", "temp.new.grd", "qar.new.dxf"})
            EXPECT_FALSE(fs::exists(Run(file))) << file;

        // The next command asks about no unsaved contour, and says the same.
        boxes.ClearRecord();
        CalculateContours(view, c.type);
        EXPECT_EQ(Captions(), std::vector<std::string>{"Contour Error: " + said});
    }
}

namespace {
// Stored objects of a class in the run's file, as another program reads it.
int StoredObjects(const std::string& run, int classId) {
    sqlite3* raw = nullptr;
    int count = -1;
    if (sqlite3_open_v2((run + "/objects.dat").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(raw, "SELECT COUNT(*) FROM objects WHERE class = ?", -1, &s, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_int(s, 1, classId);
            if (sqlite3_step(s) == SQLITE_ROW)
                count = sqlite3_column_int(s, 0);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(raw);
    return count;
}

// Stored receivers of any kind in the run's file.
int StoredReceivers(const std::string& run) {
    int count = 0;
    for (const PtClassInfo* c : PtRegisteredClasses())
        if (c->DerivesFrom(&FReceiver::classInfo))
            count += StoredObjects(run, c->id);
    return count;
}

// Each receiver's stored energies with and without barriers.
std::map<std::string, std::pair<float, float>> StoredEnergies(FVEPDocument& doc) {
    std::map<std::string, std::pair<float, float>> out;
    PtAllSetBase* all = doc.Receivers();
    for (int32 i = 0; all && i < all->Count(); ++i)
        if (auto* r = dynamic_cast<FReceiver*>(doc.GetObjectAt(all, i))) {
            FReceiverResults* results = nullptr;
            if (r->results.HasTarget() && r->results.LoadTarget(results) == PtOK && results) {
                out[r->name.str()] = {results->withBarrierEnergy, results->noBarrierEnergy};
                r->results.UnloadTarget();
            }
            r->Release();
        }
    return out;
}
} // namespace

// The receiver a contour places at its grid nodes never reaches the run: not when the disk fills from the
// first node on, and not when the program is killed during the grid. The run opened again holds only the
// user's receivers, and Calculate stores results for them alone. A killed grid leaves the grid file of
// before as it was.
TEST_F(ContourCommand, TheContourReceiverNeverReachesTheRun) {
    AddReceiver("R1", 150.0f);
    AddReceiver("R2", 400.0f);
    doc->MarkChanged(true, true);
    ASSERT_TRUE(doc->Commit(false));
    EXPECT_EQ(CalculateSoundLevels(nullptr, *doc), 0);
    ASSERT_TRUE(doc->Commit(true));
    // The grid of before, whole.
    CalculateContours(view, 0);
    ASSERT_TRUE(view.tracker.HasContourSet());
    const std::string before = FileText(Run("temp.grd"));
    ASSERT_FALSE(before.empty());
    static std::string full;
    full = runs / "site";

    struct Case {
        const char* name;
        std::function<void()> interrupt;
        bool gridKept;
    } cases[] = {
        {"disk full from the first node",
         [this] {
             SetContourAttenuationProbe([] { FaultVfs::Installed().FillDisk(full); });
             boxes.Answer(IDYES); // the unsaved grid and contours of before may go
             boxes.Answer(IDYES);
             CalculateContours(view, 0);
             SetContourAttenuationProbe(nullptr);
             FaultVfs::Installed().FillDisk("");
             CloseRun();
         },
         false},
        {"killed during the grid",
         [this] {
             CloseRun();
             setenv("QAR_CALC_THREADS", "1", 1);
             ChildProcess child({CONTOUR_CHILD_PATH, Run("")});
             unsetenv("QAR_CALC_THREADS");
             ASSERT_TRUE(child.Started());
             ASSERT_EQ(child.ReadLine(), "grid");
             child.Kill();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.interrupt();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(StoredReceivers(Run("")), 2) << "the run's file holds the user's receivers alone";
        ASSERT_NO_FATAL_FAILURE(OpenRun());
        EXPECT_EQ(Receivers(), (std::vector<std::pair<std::string, bool>>{{"R1", true}, {"R2", true}}));
        if (c.gridKept) {
            EXPECT_TRUE(FileText(Run("temp.grd")) == before) << "the grid file of before is as it was";
        }
        boxes.ClearRecord();
        boxes.Answer(IDYES); // discard the valid results and calculate again
        EXPECT_EQ(CalculateSoundLevels(nullptr, *doc), 0);
        EXPECT_EQ(Receivers(), (std::vector<std::pair<std::string, bool>>{{"R1", true}, {"R2", true}}));
        for (const auto& box : boxes.boxes)
            EXPECT_EQ(box.caption.rfind("DB", 0), std::string::npos) << box.text;
        ASSERT_TRUE(doc->Commit(true));
        // Contours again on the run opened anew.
        zone = dynamic_cast<FContourZone*>(doc->GetObjectAt(doc->ContourZones(), 0));
        ASSERT_NE(zone, nullptr);
        view.selected.SetTarget(zone);
        PtAllSet<FBarrierDesign> designs(db);
        ASSERT_EQ(designs.Get(design, 0, PtFromStart), PtOK);
        design->Retain();
        designs.PutBack(design);
        launch.first = launch.second = design;
    }
}

// Every stored object, key and link of the run, as the file holds them.
std::string StoredRows(const std::string& run) {
    std::string rows;
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2((run + "/objects.dat").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        for (const char* text : {"SELECT oid, class, hex(payload) FROM objects ORDER BY oid",
                                 "SELECT oid, name, quote(value) FROM keys ORDER BY oid, name",
                                 "SELECT src, target FROM links ORDER BY src, target"}) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(raw, text, -1, &s, nullptr) == SQLITE_OK)
                while (sqlite3_step(s) == SQLITE_ROW) {
                    for (int c = 0; c < sqlite3_column_count(s); ++c) {
                        const unsigned char* v = sqlite3_column_text(s, c);
                        rows += v ? reinterpret_cast<const char*>(v) : "NULL";
                        rows += ' ';
                    }
                    rows += '\n';
                }
            sqlite3_finalize(s);
        }
    sqlite3_close(raw);
    return rows;
}

// A run in which an earlier program's contour left its receiver (stored, calculated with the run's own
// receivers, and perhaps with its point deleted already) beside a receiver of the user's that is named
// "Contour Receiver" too, with a number of its own. Opening writes nothing: the left receiver is out of what
// the program shows, and opening and closing the run leaves its file as it was. It goes from the file, with
// its point and results, with the next save; the user's receiver stays, the run's results stay valid, and
// Calculate works.
TEST_F(ContourCommand, AContourReceiverLeftByAnEarlierProgramIsLeftOutAndGoesWithTheNextSave) {
    AddReceiver("R1", 150.0f);
    AddReceiver("R2", 400.0f);
    {
        // The user's, numbered as every receiver the user makes; its point numbered 0, as an imported
        // run's may be: its own number alone tells it from the scratch receiver.
        FPreferences* p = doc->GetPreferences();
        FReceiver* mine = p->NewReceiver();
        mine->SetName("Contour Receiver");
        FPoint* point = mine->CreatePoint(p, nullptr);
        point->y.value = 250.0f;
        point->pointNumber = 0;
        ASSERT_EQ(point->AssignToDatabase(db), PtOK);
        ASSERT_EQ(point->Store(3), PtOK);
        mine->GetPointSet()->Append(point);
        point->Release();
        ASSERT_NE(mine->sequenceNumber, 0);
        ASSERT_EQ(mine->AssignToDatabase(db), PtOK);
        ASSERT_EQ(mine->Store(3), PtOK);
        mine->Release();
        p->Release();
    }
    const std::vector<std::pair<std::string, bool>> own{
        {"Contour Receiver", true}, {"R1", true}, {"R2", true}};
    for (bool pointDeleted : {false, true}) {
        SCOPED_TRACE(pointDeleted ? "its point deleted" : "whole");
        FReceiver* left = nullptr;
        FPoint* point = nullptr;
        ASSERT_NO_FATAL_FAILURE(StoreLeftContourReceiver(50.0f, 300.0f, left, point, 5.0f));
        doc->MarkChanged(true, true);
        ASSERT_TRUE(doc->Commit(false));
        CalculateSoundLevels(nullptr, *doc);
        ASSERT_EQ(StoredReceivers(Run("")), 4);
        if (pointDeleted) {
            ASSERT_EQ(point->Delete(), PtOK);
        }
        left->ReleasePoint(point);
        left->Release();
        ASSERT_TRUE(doc->Commit(true));
        FPreferences* p = doc->GetPreferences();
        const int16 state = p->resultsState;
        p->Release();
        ASSERT_NE(state, 0);
        CloseRun();
        const std::string stored = StoredRows(Run(""));

        boxes.ClearRecord();
        ASSERT_NO_FATAL_FAILURE(OpenRun());
        EXPECT_EQ(Receivers(), own);
        const std::map<std::string, std::pair<float, float>> energies = StoredEnergies(*doc);
        EXPECT_FALSE(doc->IsDirty());
        CloseRun();
        EXPECT_EQ(Captions(), std::vector<std::string>{}) << "neither the open nor the close asks anything";
        EXPECT_TRUE(StoredRows(Run("")) == stored) << "opening and closing the run changes nothing in it";

        ASSERT_NO_FATAL_FAILURE(OpenRun());
        EXPECT_EQ(Receivers(), own);
        doc->SetDirty(); // a change of the user's, saved
        manager.CmFileSave();
        EXPECT_EQ(StoredReceivers(Run("")), 3) << "gone from the file with the save";
        EXPECT_EQ(StoredEnergies(*doc), energies);
        p = doc->GetPreferences();
        EXPECT_EQ(p->resultsState, state) << "the results stay valid";
        p->Release();
        EXPECT_EQ(Captions(), std::vector<std::string>{});

        CloseRun();
        ASSERT_NO_FATAL_FAILURE(OpenRun());
        EXPECT_EQ(Receivers(), own) << "the user's own receiver of that name survives the reopening";
        boxes.Answer(IDYES);
        CalculateSoundLevels(nullptr, *doc);
        EXPECT_EQ(Captions(),
                  std::vector<std::string>{"Calculate Sound: Current results are valid.\nDiscard and "
                                           "recalculate?"});
        EXPECT_EQ(Receivers(), own);
        boxes.ClearRecord();
    }
}

// An operation that commits on its own (Calculate) on a run opened with such a receiver in it: the receiver
// is not calculated, and goes from the file before the operation writes.
TEST_F(ContourCommand, ACalculationOfARunWithALeftContourReceiverLeavesItOut) {
    AddReceiver("R1", 150.0f);
    FReceiver* left = nullptr;
    FPoint* point = nullptr;
    ASSERT_NO_FATAL_FAILURE(StoreLeftContourReceiver(0.0f, 300.0f, left, point));
    left->ReleasePoint(point);
    left->Release();
    doc->MarkChanged(true, true);
    ASSERT_TRUE(doc->Commit(false));
    CloseRun();
    ASSERT_NO_FATAL_FAILURE(OpenRun());
    EXPECT_EQ(StoredReceivers(Run("")), 2);
    EXPECT_EQ(CalculateSoundLevels(nullptr, *doc), 0);
    EXPECT_EQ(Receivers(), (std::vector<std::pair<std::string, bool>>{{"R1", true}}));
    EXPECT_EQ(StoredReceivers(Run("")), 1);
    for (const auto& box : boxes.boxes)
        EXPECT_EQ(box.caption.rfind("DB", 0), std::string::npos) << box.text;
}

namespace {
// The identity of the barrier's second point.
PtObjectId SecondPointOf(FBarrier* wall) {
    FPoint* first = nullptr;
    if (wall->GetFirstPoint(first) != PtOK)
        return 0;
    FPoint* point = first;
    const PtObjectId id = wall->GetNextPoint(point) == PtOK ? point->ObjectId() : 0;
    wall->ReleasePoint(first);
    if (id)
        wall->ReleasePoint(point);
    return id;
}
FBarrier* damagedPartWay = nullptr;
} // namespace

// A wall under the grid that cannot be read at the nodes (its point damaged in the file, which the threads'
// copies of the run read; or deleted part-way through a grid on one thread): one box for the whole contour,
// saying why, and no grid: the contouring program is not started, and the grid and contours of before
// stay attached and shown, their file as it was.
TEST_F(ContourCommand, ADamagedObjectUnderTheGridGivesOneBoxAndNoGrid) {
    FBarrier* fromFile = AddWall(0.0f, 0, 0);
    ASSERT_NE(fromFile, nullptr);
    AddBarrier({{-2500.0f, 50.0f, 0.0f, 12.0f}, {2500.0f, 50.0f, 0.0f, 12.0f}});
    FBarrier* partWay = doc->FindBarrierByName("Barrier2");
    ASSERT_NE(partWay, nullptr);
    doc->MarkChanged(true, true);
    ASSERT_TRUE(doc->Commit(false));
    CalculateContours(view, 0);
    ASSERT_TRUE(view.tracker.HasContourSet());
    const std::string before = FileText(Run("temp.grd"));
    const PtObjectId lost = SecondPointOf(fromFile);
    ASSERT_NE(lost, 0);

    struct Case {
        const char* name;
        const char* threads;
        std::function<void()> damage;
    } cases[] = {
        {"its point damaged in the file", "4",
         [&] {
             sqlite3* raw = nullptr;
             ASSERT_EQ(sqlite3_open(Run("objects.dat").c_str(), &raw), SQLITE_OK);
             const std::string sql = "UPDATE objects SET payload = x'01' WHERE oid = " + std::to_string(lost);
             EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(raw);
         }},
        {"its point deleted part-way", "1",
         [&] {
             damagedPartWay = partWay;
             SetContourAttenuationProbe([] {
                 if (FBarrier* wall = std::exchange(damagedPartWay, nullptr)) {
                     wall->Retain();
                     DeleteSecondPointAndRelease(wall);
                 }
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        boxes.ClearRecord();
        boxes.Answer(IDYES); // the grid and contours of before may go
        boxes.Answer(IDYES);
        progress.records.clear();
        setenv("QAR_CALC_THREADS", c.threads, 1);
        CalculateContours(view, 0);
        unsetenv("QAR_CALC_THREADS");
        SetContourAttenuationProbe(nullptr);
        std::vector<std::string> shown = Captions();
        shown.erase(shown.begin(), shown.begin() + std::min<std::size_t>(2, shown.size())); // the questions
        ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "" : shown.back());
        EXPECT_EQ(shown[0].rfind("Contour Error: Could not generate contour data\nA grid node could not be "
                                 "evaluated:\n",
                                 0),
                  0u)
            << shown[0];
        EXPECT_NE(shown[0].find("\n\nDB Error ("), std::string::npos) << shown[0];
        // The grid and the contours of before stay attached and shown.
        EXPECT_EQ(view.tracker.GetGridFilePath(), Run("temp.grd"));
        EXPECT_TRUE(view.tracker.HasContourSet());
        ASSERT_FALSE(progress.records.empty());
        const auto& messages = progress.records.back()->messages;
        EXPECT_EQ(std::find(messages.begin(), messages.end(), kWaiting), messages.end()) << "not started";
        EXPECT_TRUE(FileText(Run("temp.grd")) == before);
        for (const char* side : {"temp.grd.part", "temp.new.grd", "temp.new.grd.part", "qar.new.dxf"})
            EXPECT_FALSE(fs::exists(Run(side))) << side;
        // The next contour asks about nothing of this one.
        view.tracker.SetGridFile(Run("temp.grd"));
        view.tracker.SetContourSet(0);
    }
    fromFile->Release();
    partWay->Release();
}

// A plan drawing whose list is full takes none of the contours: that is said, with what to do, and never
// that no line lies within the zone; so for a contour set loaded into it.
TEST_F(ContourCommand, AFullPlanIsSaidAsSuchNotAsALevelWithoutLines) {
    CalculateContours(view, 0);
    ASSERT_TRUE(view.tracker.HasContourSet());
    files.Answer(Run("north.slc"));
    view.tracker.SaveContourSet();
    ASSERT_FALSE(view.tracker.HasContourSet());
    ContourDrawingImport().PurgeLayer(view.drawing, "Contr DXF");
    view.tracker.ClearGridFile();
    boxes.ClearRecord();
    for (int32 i = LL_GET_LIST_COUNT(view.drawing->entity_list); i < INT16_MAX; ++i) {
        QZ_ENTITY* point = QZ_CREATE_ENTITY();
        point->type = QZ_POINT;
        point->data = QZ_CREATE_PNT_ENT();
        ASSERT_TRUE(LL_ADD_LIST_ITEM(view.drawing->entity_list, LL_TAIL, point, QZ_POINT));
    }
    CalculateContours(view, 0);
    const std::vector<std::string> shown = Captions();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Contour Error: The plan's drawing is full: ", 0), 0u) << shown[0];
    EXPECT_NE(
        shown[0].find(" entities of the contours could not be added to it, as a drawing holds at most "
                      "32767 entities.\nDelete the DXF objects that the run does not need, or import the "
                      "DXF drawing as a background or with fewer layers, and contour again."),
        std::string::npos)
        << shown[0];
    EXPECT_EQ(shown[0].find("No contour line"), std::string::npos);
    EXPECT_FALSE(view.tracker.HasContourSet());
    EXPECT_EQ(LL_GET_LIST_COUNT(view.drawing->entity_list), INT16_MAX);

    boxes.ClearRecord();
    files.Answer(Run("north.slc"));
    view.tracker.LoadContourSet();
    const std::vector<std::string> loaded = Captions();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].rfind("Contour Error: The plan's drawing is full: ", 0), 0u) << loaded[0];
    EXPECT_NE(loaded[0].find(" entities of the contour set could not be added to it.\nDelete the DXF objects "
                             "that the run does not need, or import the DXF drawing as a background or with "
                             "fewer layers, and load the set again."),
              std::string::npos)
        << loaded[0];
}

// A database warning met at the grid's nodes is shown once for the command, not once for each node.
TEST_F(ContourCommand, DatabaseWarningsAtTheNodesGiveOneBox) {
    setenv("QAR_CALC_THREADS", "1", 1);
    SetContourAttenuationProbe([] { ReportDBWarning(nullptr, IDS_LINK_COUNT_NOT_ZERO, -2010, "NODE", 1); });
    CalculateContours(view, 0);
    SetContourAttenuationProbe(nullptr);
    unsetenv("QAR_CALC_THREADS");
    EXPECT_EQ(Captions(),
              std::vector<std::string>{"QAR DB Warning: QAR DB Warning (25622, -2010) at line 1 of NODE"});
    EXPECT_TRUE(view.tracker.HasContourSet()) << "a warning leaves the grid and its contours";
}
