// Reading a zone file of many ground-zone or tree-zone lines, with the pairing that ends the read.

#include "ACOUSTIC/HGroundZoneList.h"
#include "TempDir.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

std::string ZoneFile(const TempDir& dir, const char* keyword, int64_t lines) {
    const std::string name = dir / (std::string(keyword) + std::to_string(lines) + ".txt");
    std::ofstream out(name);
    out << "// zones\n";
    for (int64_t i = 0; i < lines; ++i)
        out << keyword << ' ' << i << ".0 " << i + 1 << ".0 " << 150 + i % 20000 << '\n';
    return name;
}

template <class List> void ReadZoneFile(benchmark::State& state, const char* keyword) {
    const TempDir dir;
    const std::string name = ZoneFile(dir, keyword, state.range(0));
    for (auto _ : state) {
        // A new list for each pass, so every read starts empty; its destruction is timed too.
        List list;
        benchmark::DoNotOptimize(list.ReadFile(name));
        benchmark::DoNotOptimize(list.Zones().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GroundZoneFile(benchmark::State& state) {
    ReadZoneFile<HGroundZoneList>(state, "GROUNDZONE");
}
void BM_TreeZoneFile(benchmark::State& state) {
    ReadZoneFile<HTreeZoneList>(state, "TREEZONE");
}

} // namespace

BENCHMARK(BM_GroundZoneFile)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeZoneFile)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
