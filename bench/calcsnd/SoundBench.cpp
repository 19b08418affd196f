// A whole sound calculation: one receiver, and a small run of four receivers behind a wall, each made
// through the run document and the factory and recalculated every iteration; and a contour grid.

#include "ACOUSTIC/HQARAcousticTriangle.h"
#include "CALCSND/CALCSND.h"
#include "CALCSND/contour/ContourCalculators.h"
#include "CALCSND/contour/ContourCommands.h"

#include "ACOUSTIC/SoundPressureLevel.h"
#include "ACOUSTIC/ValueReuse.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/document/FPoetDocManager.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "TempDir.h"
#include "calcsnd/StoredResultsText.h"
#include "platform/base/PrivateProfile.h"
#include "platform/base/ScriptedServices.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

class RunView : public TView {
public:
    explicit RunView(FVEPDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Plan View"; }
    bool HandleNotification(int code, std::intptr_t) override { return code == vnCommit || code == vnRevert; }
};

template <class Point>
Point* AddPoint(FPolylineObject* object, FPreferences* p, PtBase* db, float x, float y) {
    auto* point = dynamic_cast<Point*>(object->CreatePoint(p, nullptr));
    point->x.value = x;
    point->y.value = y;
    point->z.value = 0.0f;
    point->AssignToDatabase(db);
    return point;
}

template <class Point> void Finish(FPolylineObject* object, Point* point) {
    point->Store(3);
    object->GetPointSet()->Append(point);
    point->Release();
}

class Run {
public:
    // receivers along y, doubling their distance, or with spread set, on a grid of 20 a row beside the
    // roadway of roadPoints points; with roads 2, a second roadway of as many points runs parallel to the
    // first, 50 ft further from the receivers.
    Run(int receivers, bool wall, bool spread = false, int roadPoints = 3, int roads = 1) {
        std::string dic = ini / "qar.dic";
        WriteDictionary(dic.c_str());
        WritePrivateProfileString("QAR", "MasterDictionary", dic.c_str(), "qar.ini");
        WritePrivateProfileString("QAR", "DiskSpaceCheck", "NO", "qar.ini");
        WritePrivateProfileString("Diagnostics", "skipInputCheck", "1", "qar.ini");
        manager.AddTemplate(
            std::make_unique<TDocTemplateT<FVEPDocument, RunView>>("Plan View", "Runs", "", "", 0));
        files.Answer(runs / "site");
        manager.CmFileNew();
        doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
        PtBase* db = doc->GetDatabase();
        FPreferences* p = doc->GetPreferences();

        auto* traffic = new FTrafficChoice;
        traffic->AssignToDatabase(db);
        for (auto [type, volume, speed] :
             {std::tuple<int16, int32, float>{kAutos, 1000, 60.0f}, {kHeavyTrucks, 100, 55.0f}}) {
            auto* flow = new FVehicleFlowStruct;
            flow->vehicleType = type;
            flow->volume = volume;
            flow->volumeSpeed.value = speed;
            flow->AssignToDatabase(db);
            flow->Store(3);
            traffic->vehicles.Append(flow);
            flow->Release();
        }
        traffic->Store(3);
        for (int r = 0; r < roads; ++r) {
            FRoadway* road = p->NewRoadway();
            for (int k = 0; k < roadPoints; ++k) {
                const float x = -2000.0f + 4000.0f * float(k) / float(roadPoints - 1);
                auto* point = AddPoint<FRoadPoint>(road, p, db, x, -50.0f * float(r));
                point->trafficChoice.SetTarget(traffic);
                Finish(road, point);
            }
            road->AssignToDatabase(db);
            road->Store(3);
            road->Release();
        }
        traffic->Release();
        if (wall) {
            FBarrier* barrier = p->NewBarrier();
            for (float x : {-2500.0f, 2500.0f}) {
                auto* point = AddPoint<FBarrierPoint>(barrier, p, db, x, 25.0f);
                point->height.value = 12.0f;
                point->perturbationIncrement.value = 2.0f;
                point->perturbationsUp = point->perturbationsDown = 1;
                Finish(barrier, point);
            }
            barrier->AssignToDatabase(db);
            barrier->Store(3);
            barrier->Release();
        }
        float y = 50.0f;
        for (int i = 0; i < receivers; ++i, y *= 2.0f) {
            FReceiver* r = p->NewReceiver();
            if (spread)
                Finish(r,
                       AddPoint<FPoint>(r, p, db, float(-1900 + 200 * (i % 20)), float(40 + 30 * (i / 20))));
            else
                Finish(r, AddPoint<FPoint>(r, p, db, 0.0f, y));
            r->AssignToDatabase(db);
            r->Store(3);
            r->Release();
        }
        p->Release();
        doc->MarkChanged(true, true);
        doc->Commit(false);
    }

    ScopedIniDir ini;
    TempDir runs;
    ScriptedMessageBox boxes; // the question before a recalculation takes its default, Yes
    ScriptedFileDialog files;
    FPoetDocManager manager{dmMDI};
    FVEPDocument* doc = nullptr;
};

void BM_WholeReceiver(benchmark::State& state) {
    Run run(1, false);
    for (auto _ : state)
        CalculateSoundLevels(nullptr, *run.doc);
}
BENCHMARK(BM_WholeReceiver)->Unit(benchmark::kMillisecond);
// Fixed counts, so that the synchronisations of one recalculation can be counted from outside: the
// difference of the two runs' counts over 50.
BENCHMARK(BM_WholeReceiver)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeReceiver)->Iterations(60)->Unit(benchmark::kMillisecond);

// Four receivers beside a roadway of four segments recalculated on one thread after as many recalculations
// as given, with the time of a receiver: it does not grow with the recalculations made before.
void BM_RecalculationAfterMany(benchmark::State& state) {
    Run run(4, false, true, 5);
    setenv("QAR_CALC_THREADS", "1", 1);
    for (std::int64_t i = 0; i < state.range(0); ++i)
        CalculateSoundLevels(nullptr, *run.doc);
    for (auto _ : state)
        CalculateSoundLevels(nullptr, *run.doc);
    unsetenv("QAR_CALC_THREADS");
    state.counters["per_receiver"] = benchmark::Counter(
        double(state.iterations()) * 4.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecalculationAfterMany)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SmallRunBehindAWall(benchmark::State& state) {
    Run run(4, true);
    for (auto _ : state)
        CalculateSoundLevels(nullptr, *run.doc);
}
BENCHMARK(BM_SmallRunBehindAWall)->Unit(benchmark::kMillisecond);

// A whole run of receivers behind a wall along a roadway of four segments, on the given number of threads,
// with the most room a thread's tables of kept values took (in KiB; counted over the whole process).
void BM_CalculateRun(benchmark::State& state) {
    Run run(int(state.range(0)), true, true, 5);
    setenv("QAR_CALC_THREADS", std::to_string(state.range(1)).c_str(), 1);
    for (auto _ : state)
        CalculateSoundLevels(nullptr, *run.doc);
    unsetenv("QAR_CALC_THREADS");
    state.counters["reuse_room_kib"] = double(MostReusedValuesRoom()) / 1024.0;
}
BENCHMARK(BM_CalculateRun)->Args({400, 1})->Args({400, 8})->Unit(benchmark::kMillisecond);
// Fixed counts of a threaded recalculation, so that its synchronisations can be counted from outside: the
// difference of the two runs' counts over 10.
BENCHMARK(BM_CalculateRun)->Args({40, 8})->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculateRun)->Args({40, 8})->Iterations(12)->Unit(benchmark::kMillisecond);

// Ten receivers behind a wall beside 200 roadway segments, on one thread: one roadway of 200 segments (0),
// or two parallel roadways of 100 segments each (1). The counter is the time per receiver.
void BM_ManySegments(benchmark::State& state) {
    const bool parallel = state.range(0) != 0;
    Run run(10, true, true, parallel ? 101 : 201, parallel ? 2 : 1);
    setenv("QAR_CALC_THREADS", "1", 1);
    for (auto _ : state)
        CalculateSoundLevels(nullptr, *run.doc);
    unsetenv("QAR_CALC_THREADS");
    state.counters["per_receiver"] =
        benchmark::Counter(10, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ManySegments)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Plane evaluations of one receiver behind a wall beside a roadway of the given number of segments,
// counted, not timed: the planes asked for (two for each evaluation of an elemental's attenuations) and
// those the model evaluated rather than took over.
void BM_PlaneEvaluations(benchmark::State& state) {
    Run run(1, true, true, int(state.range(0)) + 1);
    std::atomic<std::int64_t> evaluations{0};
    SetAttenuationProbe([&evaluations](int) { evaluations.fetch_add(1, std::memory_order_relaxed); });
    std::int64_t runs = 0;
    const std::int64_t before = PlaneEvaluationCount();
    for (auto _ : state) {
        CalculateSoundLevels(nullptr, *run.doc);
        ++runs;
    }
    const std::int64_t evaluated = PlaneEvaluationCount() - before;
    SetAttenuationProbe(nullptr);
    state.counters["planes_per_receiver"] = double(2 * evaluations.load()) / double(runs);
    state.counters["planes_evaluated_per_receiver"] = double(evaluated) / double(runs);
}
BENCHMARK(BM_PlaneEvaluations)->Arg(4)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

// The sound-level contour grid, with its subgrids, of a 1800 by 1200 ft zone beside the walled roadway, on
// the given number of threads.
void BM_ContourGrid(benchmark::State& state) {
    Run run(0, true);
    PtBase* db = run.doc->GetDatabase();
    FPreferences* p = run.doc->GetPreferences();
    FContourZone* zone = p->NewContourZone();
    for (auto [x, y] : {std::pair<float, float>{-900, 40}, {900, 40}, {900, 1240}, {-900, 1240}})
        Finish(zone, AddPoint<FPoint>(zone, p, db, x, y));
    zone->minimumGridSpacing.value = 10.0f; // refined down to 10 ft where the levels bend
    zone->AssignToDatabase(db);
    zone->Store(3);
    run.doc->MarkChanged(true, true);
    run.doc->Commit(false);
    setenv("QAR_CALC_THREADS", std::to_string(state.range(0)).c_str(), 1);
    {
        Transactor exclusive(*run.doc, 25655, 25651);
        SoundLevelCalculator calculator(*run.doc, zone->gridHeight.value, nullptr, nullptr, p);
        const std::string grid = run.runs / "bench.grd";
        PtDictionary* dictionary = run.doc->OpenMasterDictionary();
        for (auto _ : state)
            CalculateContourGrid(zone, db, grid, &calculator, nullptr, nullptr, dictionary);
        CloseDictionary(dictionary);
    }
    unsetenv("QAR_CALC_THREADS");
    zone->Release();
    p->Release();
}
BENCHMARK(BM_ContourGrid)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// The links between deflection points made, and kept from the cut linked before, for one receiver behind a
// wall beside a roadway of the given number of segments: counted, not timed. The second argument turns the
// reuse off (0) or on (1).
void BM_LinkReuse(benchmark::State& state) {
    Run run(1, true, true, int(state.range(0)) + 1);
    SetLinkReuse(state.range(1) != 0);
    SetLinkReuseCounting(true);
    TakeLinkReuseCounts();
    std::int64_t runs = 0;
    for (auto _ : state) {
        CalculateSoundLevels(nullptr, *run.doc);
        ++runs;
    }
    const LinkReuseCounts c = TakeLinkReuseCounts();
    SetLinkReuseCounting(false);
    SetLinkReuse(true);
    const double all = double(c.made + c.reused);
    state.counters["links_made"] = double(c.made) / double(runs);
    state.counters["links_reused"] = double(c.reused) / double(runs);
    state.counters["reused_share"] = all > 0 ? double(c.reused) / all : 0.0;
    state.counters["reused_share_off_source"] =
        all > double(c.sourceLinks) ? double(c.reused) / (all - double(c.sourceLinks)) : 0.0;
    state.counters["rows_reused_share"] =
        c.madeRows + c.reusedRows > 0 ? double(c.reusedRows) / double(c.madeRows + c.reusedRows) : 0.0;
}
BENCHMARK(BM_LinkReuse)
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The calculation whose instructions are counted: valgrind --tool=callgrind
// --toggle-collect='*MeasuredCalculation*' counts it alone, without the run's making or the checks after.
[[gnu::noinline]] void MeasuredCalculation(FVEPDocument& doc) {
    CalculateSoundLevels(nullptr, doc);
}

// Receivers behind a wall beside a roadway of the given number of segments, calculated on one thread from
// empty tables of kept values: the whole evaluations of cuts taken over (and all values taken over), and
// whether the stored results are the bits of the reuse turned off and the reuse check found no difference.
void BM_KeptEvaluations(benchmark::State& state) {
    Run run(int(state.range(0)), true, true, int(state.range(1)) + 1);
    setenv("QAR_CALC_THREADS", "1", 1);
    for (auto _ : state) {
        ForgetReusedValues();
        MeasuredCalculation(*run.doc);
    }
    const auto stored = [&run] {
        ForgetReusedValues();
        CalculateSoundLevels(nullptr, *run.doc);
        return StoredResultsText(run.doc->GetDatabase());
    };
    SetValueReuseCounting(true);
    TakeValueReuseCounts();
    const std::string reused = stored();
    const ValueReuseCounts counts = TakeValueReuseCounts();
    SetValueReuseCheck(true);
    const std::string checked = stored();
    const ValueReuseCounts check = TakeValueReuseCounts();
    SetValueReuseCheck(false);
    SetValueReuseCounting(false);
    SetValueReuse(false);
    const std::string fresh = stored();
    SetValueReuse(true);
    unsetenv("QAR_CALC_THREADS");
    state.counters["evaluations_taken"] = double(counts.evaluations);
    state.counters["evaluations_looked_up"] = double(counts.evaluationsLookedUp);
    state.counters["values_taken"] = double(counts.taken);
    state.counters["check_mismatches"] = double(check.mismatches);
    state.counters["same_bits"] =
        reused == fresh && checked == fresh && fresh.find(":none") == std::string::npos;
}
BENCHMARK(BM_KeptEvaluations)
    ->Args({1, 4})
    ->Args({10, 4})
    ->Args({50, 4})
    ->Args({400, 4})
    ->Args({10, 200})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
