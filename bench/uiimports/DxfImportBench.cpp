// Importing a site plan of 2,000 polylines: read, filtered and stored as DXF objects in a fresh run.
#include "TempDir.h"

#include "NOBJECT/RunDataClasses.h"
#include "UI/imports/FDXFInput.h"
#include "platform/objdb/PtBase.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

// 2,000 open polylines of 20 vertices each, on a layer that the LAYER table declares.
std::string SitePlan() {
    std::string text = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nSITE\n70\n0\n62\n3\n6\n"
                       "CONTINUOUS\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int p = 0; p < 2000; ++p) {
        text += "0\nPOLYLINE\n8\nSITE\n66\n1\n70\n0\n";
        for (int v = 0; v < 20; ++v)
            text += "0\nVERTEX\n8\nSITE\n10\n" + std::to_string(1000.0 + p * 2.5) + "\n20\n" +
                    std::to_string(2000.0 + v * 7.25) + "\n30\n0.0\n";
        text += "0\nSEQEND\n";
    }
    return text + "0\nENDSEC\n0\nEOF\n";
}

void BM_DxfFileImportOf2000Polylines(benchmark::State& state) {
    RegisterRunDataClasses();
    TempDir tmp;
    const std::string path = tmp / "site.dxf";
    std::ofstream(path) << SitePlan();
    const std::string dictionaryFile = tmp / "qar.dic";
    WriteDictionary(dictionaryFile.c_str());
    PtDictionary* dictionary = OpenDictionary("LOCAL", dictionaryFile.c_str());
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string dir = tmp / ("run" + std::to_string(run++));
        CreateDatabase(dictionary, dir.c_str(), 1);
        PtBase db;
        db.ConnectDatabase("LOCAL");
        db.OpenDatabase(dir.c_str(), 2, dictionary);
        state.ResumeTiming();
        {
            FDXFFileImport import(nullptr, path, &db);
            benchmark::DoNotOptimize(import.Process(nullptr));
        }
        state.PauseTiming();
        db.CloseDatabase();
        db.DisconnectDatabase();
        state.ResumeTiming();
    }
    CloseDictionary(dictionary);
}
BENCHMARK(BM_DxfFileImportOf2000Polylines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
