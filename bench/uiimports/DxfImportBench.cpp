// Importing a site plan of 2,000 polylines: read, filtered and stored as DXF objects in a fresh run; and a
// drawing of 20,000 points imported over an earlier one, whose objects and points are deleted first, as the
// import command does it.
#include "TempDir.h"

#include "NOBJECT/RunDataClasses.h"
#include "UI/imports/FDXFInput.h"
#include "platform/objdb/PtBase.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

// Open polylines of 20 vertices each (2,000 of them unless told), on a layer the LAYER table declares.
std::string SitePlan(int polylines = 2000) {
    std::string text = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nSITE\n70\n0\n62\n3\n6\n"
                       "CONTINUOUS\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int p = 0; p < polylines; ++p) {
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

// 1,000 polylines of 20 points: the earlier drawing's objects and points are dropped and the new one stored,
// all in one transaction; the counters give the SQL statements each took.
void BM_DxfReimportOf20000Points(benchmark::State& state) {
    RegisterRunDataClasses();
    TempDir tmp;
    const std::string path = tmp / "points.dxf";
    std::ofstream(path) << SitePlan(1000);
    const std::string dictionaryFile = tmp / "qar.dic";
    WriteDictionary(dictionaryFile.c_str());
    PtDictionary* dictionary = OpenDictionary("LOCAL", dictionaryFile.c_str());
    const std::string dir = tmp / "run";
    CreateDatabase(dictionary, dir.c_str(), 1);
    PtBase db;
    db.ConnectDatabase("LOCAL");
    db.OpenDatabase(dir.c_str(), 2, dictionary);
    {
        FDXFFileImport first(nullptr, path, &db);
        first.Process(nullptr);
    }
    std::uint64_t deleting = 0, importing = 0;
    for (auto _ : state) {
        const std::uint64_t start = db.StatementCount();
        db.BeginTransaction();
        DeleteDxfObjects(&db, nullptr);
        const std::uint64_t deleted = db.StatementCount();
        {
            FDXFFileImport import(nullptr, path, &db);
            benchmark::DoNotOptimize(import.Process(nullptr));
        }
        db.CommitTransaction();
        deleting = deleted - start;
        importing = db.StatementCount() - deleted;
    }
    state.counters["delete statements"] = double(deleting);
    state.counters["import statements"] = double(importing);
    db.CloseDatabase();
    db.DisconnectDatabase();
    CloseDictionary(dictionary);
}
BENCHMARK(BM_DxfReimportOf20000Points)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
