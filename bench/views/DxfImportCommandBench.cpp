// File > Import > Import DXF File given through the main menu, as a user gives it: a site plan of open
// polylines read, stored as DXF objects and shown in the plan view, into a fresh run and over an earlier
// import of the same plan (whose objects are removed first). The argument is the number of segments
// (polylines of 10 segments each); the whole command is timed.
#include "TempDir.h"

#include "NOBJECT/RunDataClasses.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/cadwindow/FQZData.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/newproApp.h"
#include "UI/views/FDxfImportCommands.h"
#include "UI/views/FProgramViews.h"
#include "platform/base/PrivateProfile.h"
#include "platform/base/ScriptedServices.h"
#include "platform/gui/FileDialogs.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kSegmentsEach = 10;
constexpr int kCommandFileNew = 24331;
constexpr int kCommandFileClose = 24339;

// Open polylines side by side, each of 10 segments, on a layer the LAYER table declares.
std::string SitePlan(int segments) {
    std::string text = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nSITE\n70\n0\n62\n3\n6\n"
                       "CONTINUOUS\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int p = 0; p < segments / kSegmentsEach; ++p) {
        text += "0\nPOLYLINE\n8\nSITE\n66\n1\n70\n0\n30\n12.5\n";
        for (int v = 0; v <= kSegmentsEach; ++v)
            text += "0\nVERTEX\n8\nSITE\n10\n" + std::to_string(1000.0 + p * 2.5) + "\n20\n" +
                    std::to_string(2000.0 + v * 7.25) + "\n";
        text += "0\nSEQEND\n";
    }
    return text + "0\nENDSEC\n0\nEOF\n";
}

class Program {
public:
    Program() {
        static int argc = 1;
        static char name[] = "bench_views";
        static char* argv[] = {name, nullptr};
        // The program's windows are made but never put on a screen.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        if (!QApplication::instance())
            new QApplication(argc, argv);
        RegisterRunDataClasses();
        const std::string dic = ini / "qar.dic";
        WriteDictionary(dic.c_str());
        WritePrivateProfileString("QAR", "MasterDictionary", dic.c_str(), "qar.ini");
        WritePrivateProfileString("QAR", "DiskSpaceCheck", "NO", "qar.ini");
        // The import's message file lies with the drawing kit's, in a kit folder of the bench's own.
        std::filesystem::copy(std::string(QAR_RESOURCES_DIR) + "/cadkit/MSG", kit / "MSG");
        setenv("QZLINK", kit.path().c_str(), 1);
        InstallDrawingDataFactory();
        InstallProgramViews();
        app = std::make_unique<newproApp>(false);
        app->Start();
    }
    ~Program() {
        app.reset();
        unsetenv("QZLINK");
    }
    void Choose(int id) {
        QAction* a = app->Frame()->Actions().Find(id);
        app->Frame()->Actions().UpdateAll();
        if (a && a->isEnabled())
            a->trigger();
    }
    FVEPDocument* NewRun(const std::string& name) {
        files.Answer(runs / name);
        Choose(kCommandFileNew);
        return app->CurrentRun();
    }
    void Import(const std::string& path) {
        dxf.Answer(path, false);
        Choose(CM_IMPORT_DXF);
    }
    size_t Segments(FVEPDocument* doc) {
        auto* data = doc ? dynamic_cast<FQZData*>(doc->GetDrawingData()) : nullptr;
        return data ? data->Entities()->size() : 0;
    }

    ScopedIniDir ini;
    TempDir runs;
    TempDir kit;
    ScriptedMessageBox boxes;
    ScriptedWaitCursor cursors;
    ScriptedFileDialog files;
    ScriptedCommonFileDialog dxf;
    ScriptedGauges gauges;
    std::unique_ptr<newproApp> app;
};

void BM_ImportDxfFileCommand(benchmark::State& state) {
    const int segments = int(state.range(0));
    TempDir tmp;
    const std::string path = tmp / "site.dxf";
    std::ofstream(path) << SitePlan(segments);
    Program program;
    int run = 0;
    size_t shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh run each time, so that nothing earlier is removed first.
        FVEPDocument* doc = program.NewRun("run" + std::to_string(run++));
        state.ResumeTiming();
        program.Import(path);
        state.PauseTiming();
        shown = program.Segments(doc);
        program.Choose(kCommandFileClose);
        state.ResumeTiming();
    }
    state.counters["segments shown"] = double(shown);
    state.SetComplexityN(segments);
}
BENCHMARK(BM_ImportDxfFileCommand)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Complexity(benchmark::oN);

// The same plan imported again: the earlier objects leave the drawing and the run before the new come.
void BM_ReimportDxfFileCommand(benchmark::State& state) {
    const int segments = int(state.range(0));
    TempDir tmp;
    const std::string path = tmp / "site.dxf";
    std::ofstream(path) << SitePlan(segments);
    Program program;
    FVEPDocument* doc = program.NewRun("run");
    program.Import(path);
    for (auto _ : state) {
        program.boxes.Answer(IDYES);
        program.Import(path);
    }
    state.counters["segments shown"] = double(program.Segments(doc));
    state.SetComplexityN(segments);
}
BENCHMARK(BM_ReimportDxfFileCommand)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
