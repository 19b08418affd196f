// One facade evaluation (72 energy transmissions of an elemental's two legs) for three kinds of cut, each
// from cold: no value an earlier iteration worked out is taken over. The two legs are alike, as the legs of
// an elemental of a straight roadway over level ground are; the Unlike variants raise the left leg's
// receiver by half a foot, so that neither leg's evaluations are the other's.

#include "ACOUSTIC/HQARAcousticTriangle.h"
#include "ACOUSTIC/ValueReuse.h"
#include "acoustic/CutObjects.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using Objects = CutObjects;

FakeLegPackage Cut(Objects& o, int kind, float receiverRise = 0.0f) {
    SourceCut p(o);
    if (kind == 1)
        p.Add(&o.wall, &o.wallPoint, 0.5f, 0, 12.0f);
    if (kind == 2) {
        p.Add(&o.terrain, nullptr, 0.2f, 1.0f, 1.0f);
        p.Add(&o.terrain, nullptr, 0.35f, 3.0f, 3.0f);
        p.Add(&o.row, nullptr, 0.5f, 3.0f, 30.0f);
        p.Add(&o.terrain, nullptr, 0.65f, 2.0f, 2.0f);
        p.Add(&o.terrain, nullptr, 0.8f, 4.0f, 4.0f);
    }
    p.Add(&o.receiver, nullptr, 1.0f, kind == 2 ? 4.0f : 0.0f, (kind == 2 ? 9.0f : 5.0f) + receiverRise);
    return p;
}

void Evaluation(benchmark::State& state, int kind, float leftRise = 0.0f) {
    Objects o;
    FakeLegPackage right = Cut(o, kind);
    FakeLegPackage left = Cut(o, kind, leftRise);
    HQARAcousticTriangle facade(50, 68, 4, nullptr);
    facade.UseLegs(&right, &left);
    facade.SelectPerturbableBarriers();
    std::vector<float> out(72);
    for (auto _ : state) {
        ForgetReusedValues();
        facade.SetSelectedPerturbableBarriers();
        benchmark::DoNotOptimize(facade.CalcAttenuations(out.data()));
        benchmark::ClobberMemory();
    }
}

void BM_FacadeFlatCut(benchmark::State& state) {
    Evaluation(state, 0);
}
void BM_FacadeBarrierCut(benchmark::State& state) {
    Evaluation(state, 1);
}
void BM_FacadeTerrainAndBuildingRow(benchmark::State& state) {
    Evaluation(state, 2);
}

void BM_FacadeFlatCutUnlikeLegs(benchmark::State& state) {
    Evaluation(state, 0, 0.5f);
}
void BM_FacadeBarrierCutUnlikeLegs(benchmark::State& state) {
    Evaluation(state, 1, 0.5f);
}
void BM_FacadeTerrainAndBuildingRowUnlikeLegs(benchmark::State& state) {
    Evaluation(state, 2, 0.5f);
}

BENCHMARK(BM_FacadeFlatCut);
BENCHMARK(BM_FacadeBarrierCut);
BENCHMARK(BM_FacadeTerrainAndBuildingRow);
BENCHMARK(BM_FacadeFlatCutUnlikeLegs);
BENCHMARK(BM_FacadeBarrierCutUnlikeLegs);
BENCHMARK(BM_FacadeTerrainAndBuildingRowUnlikeLegs);

} // namespace

BENCHMARK_MAIN();
