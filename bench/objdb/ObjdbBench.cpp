// Storing, reopening and walking many small objects.
#include "TempDir.h"

#include "platform/objdb/PtBase.h"
#include "platform/objdb/PtSet.h"

#include <benchmark/benchmark.h>

namespace {

class BPoint : public PtObject {
    PT_DECLARE_CLASS(BPoint)
public:
    // The four members go to the archive in one fixed order; number comes first and is the value
    // Walk adds up.
    void persist(PtArchive& ar) override { ar(number, x, y, z); }
    int32 number = 0;
    float x = 0, y = 0, z = 0;
};
PT_DEFINE_CLASS(BPoint, PtObject, 9501, 0);

constexpr int kObjects = 100000;

// tmp is declared first because the two paths are built from it, and it is destroyed last, after
// db.
struct Run {
    TempDir tmp;
    std::string dir = tmp / "run";
    std::string dictionaryFile = tmp / "bench.dic";
    PtDictionary* dictionary = nullptr;
    PtBase db;

    Run() {
        WriteDictionary(dictionaryFile.c_str());
        dictionary = OpenDictionary("LOCAL", dictionaryFile.c_str());
        CreateDatabase(dictionary, dir.c_str(), 1);
        db.ConnectDatabase("LOCAL");
        db.OpenDatabase(dir.c_str(), 2, dictionary);
    }
    // The database closes before the dictionary it was opened with.
    ~Run() {
        db.CloseDatabase();
        CloseDictionary(dictionary);
    }
    void Fill() {
        db.BeginTransaction();
        for (int i = 0; i < kObjects; ++i) {
            auto* p = new BPoint();
            p->number = i;
            p->x = float(i);
            p->AssignToDatabase(&db);
            p->Store();
            p->Release();
        }
        db.CommitTransaction();
    }
    // The first Get takes offset 0 from the start, later ones step 1 from the current object, and
    // any code but PtOK ends the walk. Each object is put back before the next Get. Numbers 0 to
    // 99,999 add up to 4,999,950,000, which needs the 64-bit sum.
    std::int64_t Walk() {
        PtAllSet<BPoint> all(&db);
        std::int64_t sum = 0;
        BPoint* p = nullptr;
        for (int16 c = all.Get(p, 0, PtFromStart); c == PtOK; c = all.Get(p, 1, PtFromCurrent)) {
            sum += p->number;
            all.PutBack(p);
        }
        return sum;
    }
};

void BM_Store100k(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Run run;
        state.ResumeTiming();
        run.Fill();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_Store100k)->Unit(benchmark::kMillisecond);

// Closing and reopening are timed with the walk, while the statement counter covers the walk alone
// and keeps the last iteration's figure.
void BM_ReopenAndFirstWalk(benchmark::State& state) {
    Run run;
    run.Fill();
    std::uint64_t statements = 0;
    for (auto _ : state) {
        run.db.CloseDatabase();
        run.db.OpenDatabase(run.dir.c_str(), 2, run.dictionary);
        std::uint64_t before = run.db.StatementCount();
        benchmark::DoNotOptimize(run.Walk());
        statements = run.db.StatementCount() - before;
    }
    state.counters["statements"] = double(statements);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ReopenAndFirstWalk)->Unit(benchmark::kMillisecond);

void BM_WalkLoaded(benchmark::State& state) {
    Run run;
    run.Fill();
    // One walk goes before the timed loop, so the timed walks repeat it on a database that stays
    // open.
    run.Walk();
    std::uint64_t statements = 0;
    for (auto _ : state) {
        std::uint64_t before = run.db.StatementCount();
        benchmark::DoNotOptimize(run.Walk());
        statements = run.db.StatementCount() - before;
    }
    state.counters["statements"] = double(statements);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_WalkLoaded)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
