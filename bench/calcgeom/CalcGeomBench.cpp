// Legs and crossing packages for one receiver among 50 roadway segments and 20 barriers.
#include "TempDir.h"

#include "CALCSND/geometry/CalcIntersects.h"
#include "CALCSND/geometry/CalcLegs.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/RunDataClasses.h"
#include "platform/base/FResourceString.h"
#include "platform/objdb/PtBase.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Holds a stored run for the benchmark. The member order matters: both paths are built from tmp,
// and tmp is destroyed after db, so the directory outlives the database object.
struct Run {
    TempDir tmp;
    std::string dir = tmp / "run";
    std::string dictionaryFile = tmp / "bench.dic";
    PtDictionary* dictionary = nullptr;
    PtBase db;
    FReceiver* receiver = nullptr;
    std::vector<FSegment*> sources;
    std::vector<PtObject*> objects;

    // Stores each point before appending it and the object after its points. The caller's
    // reference to a point is dropped once the set has it; the object's own reference stays in
    // objects until the destructor releases it.
    template <class O> O* Make(O* object, const std::vector<std::pair<float, float>>& points) {
        object->AssignToDatabase(&db);
        for (auto [x, y] : points) {
            FPoint* p =
                dynamic_cast<FRoadway*>(object) ? new FRoadPoint() : object->CreatePoint(nullptr, nullptr);
            p->x.value = x;
            p->y.value = y;
            p->AssignToDatabase(&db);
            p->Store();
            object->GetPointSet()->Append(p);
            p->Release();
        }
        object->Store();
        objects.push_back(object);
        return object;
    }

    // The order is fixed: classes are registered before the dictionary is written, and the
    // dictionary is opened before the database that is created from it. All objects are stored in
    // one transaction.
    Run() {
        RegisterRunDataClasses();
        RegisterCalcGeometryClasses();
        WriteDictionary(dictionaryFile.c_str());
        dictionary = OpenDictionary("LOCAL", dictionaryFile.c_str());
        CreateDatabase(dictionary, dir.c_str(), 1);
        db.ConnectDatabase("LOCAL");
        db.OpenDatabase(dir.c_str(), 2, dictionary);
        db.BeginTransaction();
        // A gently curving roadway of 50 segments, 20 barriers beside it, the receiver behind them.
        std::vector<std::pair<float, float>> road;
        // 51 points make 50 segments, 40 apart in x from -1000 to 1000.
        for (int i = 0; i <= 50; ++i)
            road.push_back({float(-1000 + 40 * i), float(20.0 * std::sin(i * 0.2))});
        FRoadway* roadway = Make(new FRoadway(), road);
        // Each barrier spans 70 in x and leaves a gap of 20: the first runs from -900 to -830, the
        // next starts at -810.
        for (int i = 0; i < 20; ++i)
            Make(new FBarrier(), {{float(-900 + 90 * i), float(60 + 5 * (i % 3))},
                                  {float(-830 + 90 * i), float(62 + 5 * (i % 2))}});
        receiver = Make(new FReceiver(), {{30.0f, 300.0f}});
        FPointOnDemandLSet* points = roadway->GetPointSet();
        // Segment i joins points i and i + 1, so the last takes points 49 and 50. Each point got
        // from the set is put back once the segment is stored.
        for (int i = 0; i < 50; ++i) {
            FPoint *a = nullptr, *b = nullptr;
            points->Get(a, i, PtFromStart);
            points->Get(b, i + 1, PtFromStart);
            auto* s = new FRoadSegment(roadway, a, b);
            s->AssignToDatabase(&db);
            s->Store();
            sources.push_back(s);
            points->PutBack(a);
            points->PutBack(b);
        }
        db.CommitTransaction();
    }
    // Segments go before the roadway they were built on, and all objects before the database and
    // its dictionary close.
    ~Run() {
        for (FSegment* s : sources)
            s->Release();
        for (PtObject* o : objects)
            o->Release();
        db.CloseDatabase();
        CloseDictionary(dictionary);
    }
};

void BM_LegsAndIntersectionsOneReceiver(benchmark::State& state) {
    Run run;
    FResourceString strings(ApplicationModule(), 256);
    CalcLegs legs(&run.db, &strings);
    CalcIntersects calc(&run.db, &strings);
    std::int64_t packages = 0;
    for (auto _ : state) {
        // Each leg pair of a source feeds its own crossing calculation, and a status other than
        // PtOK ends either walk. The legs are cleared before the next source.
        for (FSegment* source : run.sources) {
            legs.Run(run.receiver, source, nullptr, 0, nullptr, 0);
            for (; legs.status == PtOK; legs.NextPair()) {
                calc.Run(run.receiver, source, &legs);
                for (; calc.status == PtOK; calc.NextPair())
                    ++packages;
            }
            legs.Clear();
        }
    }
    calc.Clear();
    // Averaged over the iterations, so the counter shows the packages of one pass over the 50
    // sources, however many passes were timed.
    state.counters["elementals"] = benchmark::Counter(double(packages), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LegsAndIntersectionsOneReceiver)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
