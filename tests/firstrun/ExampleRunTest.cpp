// The example run shipped in examples/: it is the run its input file makes, a first start opens it in its
// plan view, and Calculate Sound Levels gives the levels checked in beside it. With QAR_WRITE_EXAMPLES=1
// the tests write the run, its levels and the README's pictures into examples/ in place of comparing.
#include "FirstRunFixture.h"

#include "ImageCompare.h"
#include "PdfText.h"
#include "PrintDialogAnswer.h"
#include "contour/LabelledLines.h"

#include "CALCSND/contour/ContourCommands.h"
#include "CALCSND/contour/ContourSetDrawing.h"
#include "CALCSND/contour/FContourTracker.h"
#include "CALCSND/contourfiles/FNMPlotProcess.h"
#include "CALCSND/geometry/FReceiverResults.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/QarSettings.h"
#include "NOBJECT/document/FPoetDocManager.h"
#include "NOBJECT/document/FRecentRuns.h"
#include "TABLES/results/FSoundResultsByReceiverTable.h"
#include "UI/dialogs/FContourLaunchDialogs.h"
#include "UI/dialogs/FDesignPickers.h"
#include "UI/shell/FStartRuns.h"
#include "UI/views/FBarrierElevationView.h"
#include "platform/gui/FileDialogs.h"

#include <QDialogButtonBox>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Every row of every table of the run's database, as text; blobs in hex.
std::string DumpRun(const std::string& folder) {
    sqlite3* db = nullptr;
    std::ostringstream out;
    if (sqlite3_open_v2((folder + "/" + kRunDataFile).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open " + folder;
    }
    std::vector<std::string> tables;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &s,
                       nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    for (const std::string& table : tables) {
        out << "[" << table << "]\n";
        const std::string sql = "SELECT * FROM \"" + table + "\" ORDER BY 1, 2";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
            out << "unreadable\n";
            continue;
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                if (sqlite3_column_type(s, c) == SQLITE_BLOB) {
                    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s, c));
                    char hex[3];
                    for (int i = 0; i < sqlite3_column_bytes(s, c); ++i) {
                        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
                        out << hex;
                    }
                } else if (const unsigned char* text = sqlite3_column_text(s, c)) {
                    out << text;
                }
                out << '|';
            }
            out << '\n';
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    std::ifstream index(folder + "/" + kRunIndexFile, std::ios::binary);
    out << "[" << kRunIndexFile << "]\n" << index.rdbuf();
    return out.str();
}

// The lines where two dumps differ, at most a few.
std::string FirstDifferences(const std::string& got, const std::string& want) {
    std::istringstream a(got), b(want);
    std::string la, lb, out;
    int shown = 0;
    for (int line = 1; shown < 5 && (std::getline(a, la) ? 1 : 0) + (std::getline(b, lb) ? 1 : 0); ++line) {
        if (la != lb) {
            out += "line " + std::to_string(line) + "\n  made:    " + la.substr(0, 120) +
                   "\n  shipped: " + lb.substr(0, 120) + "\n";
            ++shown;
        }
        la.clear();
        lb.clear();
    }
    return out;
}

void ReplaceExampleRun(const std::string& made) {
    const fs::path target = ExampleRunDir();
    fs::create_directories(target);
    for (const char* file : {kRunDataFile, kRunIndexFile})
        fs::copy_file(fs::path(made) / file, target / file, fs::copy_options::overwrite_existing);
}

double Db(double energy) {
    return 10.0 * std::log10(energy);
}

// Each receiver's stored LAeq1h with and without the barriers, "name<TAB>with<TAB>without" in dB.
std::vector<std::string> StoredLevels(FVEPDocument& run) {
    std::vector<std::string> out;
    PtAllSetBase* receivers = run.Receivers();
    for (int32 i = 0; receivers && i < receivers->Count(); ++i) {
        auto* r = dynamic_cast<FReceiver*>(run.GetObjectAt(receivers, i));
        if (!r)
            continue;
        PtString name;
        r->GetName(&name);
        FReceiverResults* results = nullptr;
        char line[128];
        if (r->results.HasTarget() && r->results.LoadTarget(results) == PtOK && results) {
            std::snprintf(line, sizeof line, "%s\t%.2f\t%.2f", name.c_str(), Db(results->withBarrierEnergy),
                          Db(results->noBarrierEnergy));
            r->results.UnloadTarget();
        } else {
            std::snprintf(line, sizeof line, "%s\tnone\tnone", name.c_str());
        }
        out.emplace_back(line);
        r->Release();
    }
    std::sort(out.begin(), out.end());
    return out;
}

constexpr const char* kLevelsHeader =
    "# The example run's LAeq1h at each receiver after Calculate Sound Levels: receiver, with the barriers, "
    "without them (dB).";

std::vector<std::string> CheckedInLevels() {
    std::vector<std::string> out;
    std::ifstream in(ExamplesDir() + "/example-site-levels.txt");
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            out.push_back(line);
    return out;
}

// The differences between two level lists, each with the change in dB.
std::string LevelDifferences(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    std::ostringstream out;
    for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        const std::string g = i < got.size() ? got[i] : "(missing)";
        const std::string w = i < want.size() ? want[i] : "(missing)";
        if (g == w)
            continue;
        out << "  calculated " << g << "\n  checked in " << w;
        char name[64];
        double g1 = 0, g2 = 0, w1 = 0, w2 = 0;
        if (std::sscanf(g.c_str(), "%63s %lf %lf", name, &g1, &g2) == 3 &&
            std::sscanf(w.c_str(), "%63s %lf %lf", name, &w1, &w2) == 3) {
            char diff[96];
            std::snprintf(diff, sizeof diff, "   (difference %+.2f, %+.2f dB)", g1 - w1, g2 - w2);
            out << diff;
        }
        out << "\n";
    }
    return out.str();
}

} // namespace

// The lines of the reports the program shows in its list windows (the input check's).
std::string FirstRunTest::ReportsShown() {
    std::string out;
    for (QListWidget* list : app->Frame()->findChildren<QListWidget*>())
        for (int i = 0; i < list->count(); ++i)
            out += "\n" + list->item(i)->text().toStdString();
    return out;
}

// The README's pictures: compared with the ones shown there, or written there.
static void CheckScreenshot(const QImage& picture, const std::string& name) {
    const std::string file = ExamplesDir() + "/screenshots/" + name + ".png";
    if (WritingExamples()) {
        fs::create_directories(ExamplesDir() + "/screenshots");
        ASSERT_TRUE(picture.save(QString::fromStdString(file)));
        return;
    }
    // Up to 2% of the pixels may differ: text is drawn with whatever fonts the machine has.
    EXPECT_TRUE(MatchesReference(picture, file, 0.02, name));
}

TEST_F(FirstRunTest, TheShippedExampleIsTheRunItsInputFileMakes) {
    const std::string made = runs / "made";
    ASSERT_NO_FATAL_FAILURE(MakeExampleRun(made));
    EXPECT_EQ(boxes.Count(), 0u) << "no message while the example is made";
    const std::string dump = DumpRun(made);
    if (WritingExamples()) {
        ReplaceExampleRun(made);
        return;
    }
    ASSERT_TRUE(IsRunFolder(ExampleRunDir())) << "no example run in " << ExampleRunDir();
    // Read from a copy: opening a database leaves files of its own beside it.
    const fs::path copy = runs / "shipped";
    fs::create_directories(copy);
    for (const char* file : {kRunDataFile, kRunIndexFile})
        fs::copy_file(fs::path(ExampleRunDir()) / file, copy / file);
    const std::string shipped = DumpRun(copy.string());
    EXPECT_TRUE(dump == shipped) << "The example run in examples/ is not the run its input file makes now.\n"
                                 << FirstDifferences(dump, shipped)
                                 << "Make it again with QAR_WRITE_EXAMPLES=1 ./build/default/tests/firstrun/"
                                    "test_firstrun, and check the levels it then writes.";
}

TEST_F(FirstRunTest, AFirstStartOpensTheExampleInItsPlanViewAndItsLevelsAreTheCheckedInOnes) {
    FVEPDocument* run = OpenTheStartRuns();
    ASSERT_NE(run, nullptr);
    const std::string copy = ProgramStartRuns({}, ExamplesDir()).exampleCopy;
    EXPECT_EQ(copy.rfind(home.path(), 0), 0u) << copy << ": in the user's own folder";
    EXPECT_EQ(fs::path(run->GetDocPath()), fs::path(copy)) << "the user's copy, not the shipped run";
    FPlanView* plan = PlanOf(run);
    ASSERT_NE(plan, nullptr) << "the example opens in its plan view";
    PaintPlan(plan);
    EXPECT_EQ(RecentRuns().front(), copy) << "File > Open offers it";
    Actions().UpdateAll();
    EXPECT_FALSE(Actions().Find(288)->isEnabled()) << "Important Reflections has no command behind it";
    CheckScreenshot(app->Frame()->grab().toImage(), "plan-view");

    // Calculate > Sound Levels, through the command router.
    Choose(137);
    QApplication::processEvents();
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().caption + ": " + boxes.Last().text : "")
                                 << ReportsShown();
    const std::vector<std::string> levels = StoredLevels(*run);
    ASSERT_EQ(levels.size(), 20u);
    for (const std::string& l : levels)
        EXPECT_EQ(l.find("none"), std::string::npos) << l;
    if (WritingExamples()) {
        std::ofstream out(ExamplesDir() + "/example-site-levels.txt");
        out << kLevelsHeader << "\n";
        for (const std::string& l : levels)
            out << l << "\n";
        return;
    }
    const std::vector<std::string> want = CheckedInLevels();
    EXPECT_TRUE(levels == want) << "The calculation moved the example's levels:\n"
                                << LevelDifferences(levels, want);
}

// Only the eastbound lanes carrying traffic (the others one vehicle of a kind an hour): the receivers 300 ft
// north of them stay below the ones at 120 ft, with the wall and without it, as the westbound lanes' pavement
// between lies on a strip of its own.
TEST_F(FirstRunTest, FromTheEastboundLanesAloneTheFartherReceiversAreTheQuieter) {
    FVEPDocument* run = OpenTheStartRuns();
    ASSERT_NE(run, nullptr);
    for (const char* name : {"WESTBOUND LANES", "ON-RAMP"}) {
        FRoadway* road = run->FindRoadwayByName(name);
        ASSERT_NE(road, nullptr) << name;
        FPoint* point = nullptr;
        for (int16 c = road->GetFirstPoint(point); c == PtOK; c = road->GetNextPoint(point)) {
            auto* roadPoint = dynamic_cast<FRoadPoint*>(point);
            FTrafficChoice* traffic = nullptr;
            if (roadPoint && roadPoint->trafficChoice.HasTarget() &&
                roadPoint->trafficChoice.LoadTarget(traffic) == PtOK && traffic) {
                FVehicleFlowStruct* flow = nullptr;
                for (int16 f = traffic->vehicles.Get(flow, 0, PtFromStart); f == PtOK;
                     f = traffic->vehicles.Get(flow, 1, PtFromCurrent)) {
                    flow->volume = 1; // none at all is refused; one vehicle an hour adds nothing to see
                    ASSERT_EQ(flow->Store(3), PtOK);
                    traffic->vehicles.PutBack(flow);
                }
                roadPoint->trafficChoice.UnloadTarget();
            }
            road->ReleasePoint(point);
        }
        road->Release();
    }
    run->MarkChanged(true, true);
    ASSERT_TRUE(run->Commit(false));
    boxes.Answer(IDYES); // replace the results the example was shipped with, if any
    Choose(137);
    QApplication::processEvents();
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
    std::map<std::string, std::pair<double, double>> level;
    for (const std::string& l : StoredLevels(*run)) {
        std::istringstream in(l);
        std::string name;
        double with = 0, without = 0;
        in >> name >> with >> without;
        level[name] = {with, without};
    }
    ASSERT_EQ(level.size(), 20u);
    double nearWith = 1e9, nearWithout = 1e9;
    for (const char* r : {"R01", "R02", "R03", "R04", "R05", "R06", "R07"}) {
        nearWith = std::min(nearWith, level[r].first);
        nearWithout = std::min(nearWithout, level[r].second);
    }
    for (const char* r : {"R08", "R09", "R10", "R11"}) {
        EXPECT_LT(level[r].first, nearWith) << r << " with the wall";
        EXPECT_LT(level[r].second, nearWithout) << r << " without it";
    }
}

// Barrier Analysis > Open on the example's design: it opens in its barrier view without a warning, with
// the wall, the receivers right behind it in order and the line-of-sight subsource height of Setup, as a
// design the program makes.
TEST_F(FirstRunTest, TheExamplesDesignOpensAsTheProgramMadeIt) {
    FVEPDocument* run = OpenTheStartRuns();
    ASSERT_NE(run, nullptr);
    FPlanView* plan = PlanOf(run);
    ASSERT_NE(plan, nullptr);
    PaintPlan(plan);
    WithModal<TDialog>(227, [](TDialog& dialog) {
        auto* list = dialog.ControlAs<QListWidget>(IDC_DESIGN_LIST);
        for (QListWidgetItem* item : list->findItems("Wall Heights", Qt::MatchExactly))
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        QTest::mouseClick(dialog.ControlAs<QPushButton>(IDOK), Qt::LeftButton);
    });
    FBarrierElevationView* view = nullptr;
    for (TView* v : run->GetViews())
        if (auto* b = dynamic_cast<FBarrierElevationView*>(v))
            view = b;
    ASSERT_NE(view, nullptr);
    QApplication::processEvents();
    view->UpdateWindow();
    QApplication::processEvents();
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().caption + ": " + boxes.Last().text : "");
    FBarrierDesign* design = view->GetDesign();
    ASSERT_NE(design, nullptr);
    EXPECT_STREQ(design->name.c_str(), "Wall Heights");
    FPreferences* preferences = run->GetPreferences();
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(design->losSubsourceHeight, preferences->subsourceHeight.value);
    preferences->Release();
    EXPECT_EQ(design->wrappers.Count(), 1);
    std::vector<std::string> names;
    for (int32 i = 0; i < design->receivers.Count(); ++i) {
        FReceiver* r = nullptr;
        ASSERT_EQ(design->receivers.Get(r, i, PtFromStart), PtOK);
        names.push_back(r->name.str());
        design->receivers.PutBack(r);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"R01", "R02", "R03", "R04", "R05", "R06", "R07"}));
}

namespace {

// A receiver's level as the Sound Levels table shows it, worked out here from the stored energy.
std::string TableLevel(double energy) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ", std::trunc((10.0 * std::log10(energy) + 0.0501) * 10.0) / 10.0);
    return text;
}

std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(FirstRunTest, TheExamplesSoundLevelsTableItsExportAndItsContours) {
    FVEPDocument* run = OpenTheStartRuns();
    ASSERT_NE(run, nullptr);
    FPlanView* plan = PlanOf(run);
    ASSERT_NE(plan, nullptr);
    PaintPlan(plan);
    Choose(137);
    ASSERT_EQ(boxes.Count(), 0u) << ReportsShown();

    // Tables > Sound-level Results > Sound Levels: a row per receiver with the stored levels.
    Choose(131);
    FSoundResultsByReceiverTable* table = nullptr;
    for (TView* v : run->GetViews())
        if (auto* t = dynamic_cast<FSoundResultsByReceiverTable*>(v))
            table = t;
    ASSERT_NE(table, nullptr);
    constexpr int kFirstRow = 20; // after the table's heading
    PtAllSetBase* receivers = run->Receivers();
    ASSERT_EQ(receivers->Count(), 20);
    for (int32 i = 0; i < receivers->Count(); ++i) {
        auto* r = dynamic_cast<FReceiver*>(run->GetObjectAt(receivers, i));
        ASSERT_NE(r, nullptr);
        FReceiverResults* results = nullptr;
        ASSERT_EQ(r->results.LoadTarget(results), PtOK);
        const int row = kFirstRow + i;
        SCOPED_TRACE(r->name.str());
        EXPECT_EQ(table->Sheet().GetCellText(1, row), " " + r->name.str());
        EXPECT_EQ(table->Sheet().GetCellText(5, row), TableLevel(results->noBarrierEnergy));
        EXPECT_EQ(table->Sheet().GetCellText(10, row), TableLevel(results->withBarrierEnergy));
        r->results.UnloadTarget();
        r->Release();
    }
    QApplication::processEvents();
    Actions().UpdateAll();
    CheckScreenshot(app->Frame()->grab().toImage(), "sound-levels");

    // Tables > Export: the CSV file, against the one checked in beside the example.
    const std::string csv = runs / "sound-levels.csv";
    {
        ScriptedCommonFileDialog saveAs;
        saveAs.Answer(csv);
        Choose(127);
    }
    const std::string exported = ReadText(csv);
    ASSERT_NE(exported.find("\"R01\""), std::string::npos) << exported;
    const std::string checkedIn = ExamplesDir() + "/example-site-sound-levels.csv";
    if (WritingExamples())
        std::ofstream(checkedIn, std::ios::binary) << exported;
    else
        EXPECT_TRUE(exported == ReadText(checkedIn))
            << "The exported Sound Levels table differs from " << checkedIn << ":\n"
            << FirstDifferences(exported, ReadText(checkedIn));
    // Ctrl+F4 closes the table's window, the active one; the window active before it, the input check's
    // report, is active again, and a second Ctrl+F4 closes that too.
    QTest::keyClick(app->Frame(), Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    QMdiSubWindow* back = app->Frame()->GetClientWindow()->activeSubWindow();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->windowTitle().toStdString().rfind("Input Errors", 0), 0u)
        << back->windowTitle().toStdString();
    QTest::keyClick(app->Frame(), Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();

    // Contours > Calculate Sound Level Contour on the contour zone, picked in the plan view. qar.ini names no
    // contouring program, as after a first start: the one the build placed beside the program is taken.
    SetContourPollInterval(20);
    char entry[256] = {0};
    ASSERT_EQ(ReadNMPlotExecutable(entry, sizeof entry), 0);
    ASSERT_EQ(app->Frame()->GetClientWindow()->activeSubWindow(), plan->parentWidget())
        << "the plan view is active again, not "
        << app->Frame()->GetClientWindow()->activeSubWindow()->windowTitle().toStdString();
    PaintPlan(plan);
    int16 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(plan->WorldPointToScreen(MakeViewPoint(-1000.0f, 350.0f), x0, y0));
    ASSERT_TRUE(plan->WorldPointToScreen(MakeViewPoint(-1000.0f, 360.0f), x1, y1));
    const QPoint west(x0, (y0 + y1) / 2); // the zone's west edge, away from the park's
    QTest::mouseClick(plan, Qt::LeftButton, {}, west);
    clock.Advance(300);
    {
        FContourLaunchDialogs launch;
        std::string zone;
        AnswerContourLaunch("Wall Heights", zone);
        Choose(234);
        EXPECT_EQ(zone, "North Side");
    }
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().caption + ": " + boxes.Last().text : "");
    EXPECT_TRUE(plan->GetContourTracker()->HasContourSet());
    // Every line says its level, inside the zone.
    QZ_DATA_AREA* drawing = dynamic_cast<FQZData*>(run->GetDrawingData())->DataArea();
    const std::vector<ContourSetEntity> drawn = ContourSetEntitiesOf(drawing, "Contr DXF");
    EXPECT_GE(ExpectEveryLineLabelled(drawn, *plan->GetContourTracker()->GetZonePolygon(), "dBA"), 2u);

    PaintPlan(plan);
    Actions().UpdateAll();
    CheckScreenshot(app->Frame()->grab().toImage(), "contours");
    SetContourPollInterval(2000);
    ContourProgramProcess().End();

    // Contours > Save Contour Set, then the plan printed with them, with the lines alone (a set of them
    // loaded) and with the saved set loaded again: the labels come back with the set and are printed.
    const std::string saved = runs / "north.slc";
    files.Answer(saved);
    Choose(266);
    std::vector<ContourSetEntity> linesOnly;
    for (const ContourSetEntity& e : drawn)
        if (e.type != ContourSetText)
            linesOnly.push_back(e);
    const std::string lines = runs / "lines.slc";
    ASSERT_TRUE(WriteContourSetDXF(&linesOnly, "Contr DXF", lines));
    const auto printed = [&](const std::string& name) {
        const std::string pdf = runs / (name + ".pdf");
        app->GetPrinter().SetOutputFile(pdf);
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
                dialog->accept();
        });
        Choose(24337);
        QProcess render;
        const std::string png = runs / name;
        render.start("pdftoppm", {"-f", "1", "-l", "1", "-r", "100", "-png", "-singlefile",
                                  QString::fromStdString(pdf), QString::fromStdString(png)});
        EXPECT_TRUE(render.waitForFinished(30000));
        return QImage(QString::fromStdString(png + ".png"));
    };
    const QImage withLabels = printed("labelled");
    files.Answer(lines);
    Choose(232);
    const QImage withoutLabels = printed("lines");
    files.Answer(saved);
    Choose(232);
    const std::vector<ContourSetEntity> loaded = ContourSetEntitiesOf(drawing, "Contr DXF");
    ASSERT_EQ(loaded.size(), drawn.size());
    for (std::size_t k = 0; k < drawn.size(); ++k)
        EXPECT_TRUE(loaded[k].type == drawn[k].type && loaded[k].text == drawn[k].text &&
                    loaded[k].position.x == drawn[k].position.x &&
                    loaded[k].position.y == drawn[k].position.y)
            << k << ": " << loaded[k].text << " loaded, " << drawn[k].text << " saved";
    const QImage again = printed("loaded");
    ASSERT_FALSE(withLabels.isNull());
    const int labelPixels = DifferingPixels(withLabels, withoutLabels);
    EXPECT_GT(labelPixels, 150) << "the printed plan shows the labels";
    EXPECT_LT(DifferingPixels(again, withLabels), labelPixels / 20) << "and shows them again once loaded";
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().caption + ": " + boxes.Last().text : "");
}

TEST_F(FirstRunTest, TheExamplesPlanPrintsToAPdfFile) {
    FPlanView* plan = PlanOf(OpenTheStartRuns());
    ASSERT_NE(plan, nullptr);
    PaintPlan(plan);
    const std::string pdf = runs / "plan.pdf";
    app->GetPrinter().SetOutputFile(pdf);
    // File > Print, every page the print dialog proposes.
    EXPECT_TRUE(PrintAcceptingTheDialog([&] { Choose(24337); }));
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
    EXPECT_GT(app->GetPrinter().PagesPrinted(), 0);
    EXPECT_EQ(ReadText(pdf).substr(0, 5), "%PDF-");
}

namespace {

// File > Print answered in the real print dialog: its Print button pressed, and the question whether the
// file it names may be replaced answered with replace (or not). Returns the question's text, "" when
// none was asked; a dialog left open by a refusal is cancelled.
std::string PrintWithDialogButton(const std::function<void()>& choose, bool replace) {
    std::string question;
    bool asked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        asked = true;
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QPushButton* print = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
        if (!print) {
            dialog->reject();
            return;
        }
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                question = box->text().toStdString();
                box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            }
        });
        print->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    choose();
    EXPECT_TRUE(asked) << "no print dialog";
    return question;
}

std::string Trimmed(const std::string& s) {
    return QString::fromStdString(s).trimmed().toStdString();
}

} // namespace

TEST_F(FirstRunTest, TheSoundLevelsTablePrintsWholeToAFileNamedAfterTheRunAndAsksBeforeReplacingIt) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    FStartRuns start;
    start.example = ExampleRunDir();
    start.exampleCopy = runs / "example-site";
    ASSERT_EQ(OpenStartRuns(*app->GetDocManager(), start), 1);
    FVEPDocument* run = app->CurrentRun();
    FPlanView* plan = PlanOf(run);
    ASSERT_NE(plan, nullptr);
    PaintPlan(plan);
    Choose(137);
    ASSERT_EQ(boxes.Count(), 0u) << ReportsShown();

    // The plan to plan.pdf.
    const std::string pdf = runs / "plan.pdf";
    app->GetPrinter().SetOutputFile(pdf);
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    Choose(24337);
    const std::string planBytes = ReadText(pdf);
    ASSERT_EQ(planBytes.substr(0, 5), "%PDF-");

    // Tables > Sound Levels, File > Print: the dialog proposes a file of its own, named after the run and the
    // table in the run's folder, so the plan's file stays as it was.
    Choose(131);
    FSoundResultsByReceiverTable* table = nullptr;
    for (TView* v : run->GetViews())
        if (auto* t = dynamic_cast<FSoundResultsByReceiverTable*>(v))
            table = t;
    ASSERT_NE(table, nullptr);
    const auto print = [this] { Choose(24337); };
    const std::string proposed = (std::filesystem::path(run->GetDocPath()) / "example-site Sound Levels.pdf");
    EXPECT_EQ(PrintWithDialogButton(print, false), "") << "a new file: nothing to ask";
    EXPECT_EQ(app->GetPrinter().OutputFile(), proposed);
    EXPECT_TRUE(ReadText(pdf) == planBytes) << "the plan's file stays as it was";
    const std::string tableBytes = ReadText(proposed);
    ASSERT_EQ(tableBytes.substr(0, 5), "%PDF-");
    EXPECT_EQ(boxes.Count(), 0u) << ReportsShown();

    // Printed again: the same name, and it is replaced only when the user says so.
    const std::string question = PrintWithDialogButton(print, false);
    EXPECT_NE(question.find("example-site Sound Levels.pdf"), std::string::npos) << question;
    EXPECT_NE(question.find("already exists"), std::string::npos) << question;
    EXPECT_TRUE(ReadText(proposed) == tableBytes) << "refused: the file stays as it was";
    EXPECT_FALSE(PrintWithDialogButton(print, true).empty());
    EXPECT_EQ(boxes.Count(), 0u) << ReportsShown();
    EXPECT_GT(app->GetPrinter().PagesPrinted(), 0);
    const std::string text = PdfText(proposed);
    // The first heading whole, and each receiver's row with its name, its level without barriers and its
    // level with them, the table's last filled column.
    std::string heading;
    for (int row = 1; row < 20 && heading.empty(); ++row)
        for (int col = 1; col <= 3 && heading.empty(); ++col)
            heading = Trimmed(table->Sheet().GetCellText(col, row));
    ASSERT_FALSE(heading.empty());
    EXPECT_NE(text.find(heading), std::string::npos) << heading << "\n" << text;
    constexpr int kFirstRow = 20;
    PtAllSetBase* receivers = run->Receivers();
    ASSERT_EQ(receivers->Count(), 20);
    for (int row = kFirstRow; row < kFirstRow + 20; ++row) {
        const std::string name = Trimmed(table->Sheet().GetCellText(1, row));
        SCOPED_TRACE(name);
        const std::size_t at = text.find("\n" + name + " ");
        ASSERT_NE(at, std::string::npos) << text;
        const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
        const std::size_t open = line.find(" " + Trimmed(table->Sheet().GetCellText(5, row)) + " ");
        const std::size_t with = line.find(" " + Trimmed(table->Sheet().GetCellText(10, row)), open + 1);
        EXPECT_NE(open, std::string::npos) << line;
        EXPECT_NE(with, std::string::npos) << line;
    }
}
