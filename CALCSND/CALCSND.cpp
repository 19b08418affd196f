#include "CALCSND/CALCSND.h"

#include "ACOUSTIC/HQARAcousticTriangle.h"
#include "CALCSND/CalcEnergyList.h"
#include "CALCSND/CalcThreads.h"
#include "CALCSND/PertManRun.h"
#include "CALCSND/RunEmissionValues.h"
#include "CALCSND/geometry/CalcBreak.h"
#include "CALCSND/geometry/CalcIntersects.h"
#include "CALCSND/geometry/CalcLegs.h"
#include "CALCSND/geometry/FReceiverResults.h"
#include "CALCSND/geometry/FRunTime.h"
#include "CALCSND/geometry/PolyWrapLL.h"
#include "CALCSND/geometry/VEPAcousticTriangle.h"
#include "CALCSND/inputcheck/CalculationInput.h"
#include "CALCSND/inputcheck/FCheckInput.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/FTreeZone.h"
#include "NOBJECT/QarSettings.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "platform/base/FResourceString.h"
#include "platform/base/FloatTrap.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ProgressGauge.h"
#include "platform/base/StringTable.h"
#include "platform/base/WaitCursor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr const char* kCaption = "Calculate Sound";
constexpr double kEnergyCap = 3.37e38;

std::atomic<bool> busy{false};
std::function<void(int)> attenuationProbe;

double Capped(double e) {
    return e > kEnergyCap ? kEnergyCap : e;
}

// Copies text into a fixed buffer, cut to fit with its terminator.
void Compose(char* buffer, int size, const std::string& text) {
    std::snprintf(buffer, std::size_t(size), "%s", text.c_str());
}

std::string NameOf(const PtObject* p) {
    const auto* object = dynamic_cast<const FPolylineObject*>(p);
    if (!object)
        return std::string();
    PtString name;
    object->GetName(&name);
    return name.c_str();
}

FPointValues ValuesOf(const FPoint& p) {
    FPointValues v;
    v.x = p.x.value;
    v.y = p.y.value;
    v.z = p.z.value;
    return v;
}

// The first zone of the set whose outline holds the point (found 1) or has it on its edge (found 2); the
// zone is held for the caller.
template <class Zone>
void FindZoneAt(PtBase* db, const FPoint* point, int16& found, FPolylineObject*& zone, int line) {
    found = 0;
    zone = nullptr;
    PtAllSet<Zone> zones(db);
    if (zones.Count() <= 0)
        return;
    Zone* z = nullptr;
    int16 code = zones.Get(z, 0, PtFromStart);
    while (code == PtOK) {
        PolyWrapLL outline(z);
        const int16 inside = outline.ContainsPoint(point) ? 1 : outline.OnBoundary(point) ? 2 : 0;
        if (inside) {
            found = inside;
            zone = z; // the walk's hold passes to the caller
            return;
        }
        zones.PutBack(z);
        code = zones.Get(z, 1, PtFromCurrent);
    }
    if (code != PtEndOfSet)
        ReportDBError(nullptr, code, kCalcSndFile, line);
}

// Every receiver of the run in stored order, each with its first point.
class ReceiverWalk {
public:
    explicit ReceiverWalk(PtBase* db) : all(db) {}
    ~ReceiverWalk() { Drop(); }
    ReceiverWalk(const ReceiverWalk&) = delete;
    ReceiverWalk& operator=(const ReceiverWalk&) = delete;

    void First() { Load(all.Get(receiver, 0, PtFromStart)); }
    void Next() {
        Drop();
        Load(all.Get(receiver, 1, PtFromCurrent));
    }
    int32 Count() { return all.Count(); }

    int16 status = PtEndOfSet;
    FReceiver* receiver = nullptr;
    FPoint* point = nullptr;

private:
    void Load(int16 code) {
        status = code;
        if (code != PtOK) {
            receiver = nullptr;
            return;
        }
        if (const int16 c = receiver->GetFirstPoint(point)) {
            point = nullptr;
            status = c;
        }
    }
    void Drop() {
        if (receiver) {
            if (point)
                receiver->ReleasePoint(point);
            all.PutBack(receiver);
        }
        receiver = nullptr;
        point = nullptr;
    }
    PtAllSet<FReceiver> all;
};

// A database code and the line it is reported with; none when code is 0.
struct StoreFault {
    int16 code = 0;
    int line = 0;
    explicit operator bool() const { return code != 0; }
};

// Stores made between Open and Commit go to the file in one transaction, so that they are kept whole or
// not at all. A batch still open when it goes is given up: the caller commits what it means to keep.
class StoreBatch {
public:
    explicit StoreBatch(PtBase* db) : db(db) {}
    ~StoreBatch() { Abort(); }
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;
    StoreFault Open() {
        if (open)
            return {};
        if (const int16 code = db->BeginTransaction())
            return {code, 2965};
        open = true;
        return {};
    }
    // A refused commit leaves none of the batch's stores in the file.
    StoreFault Commit() {
        if (!open)
            return {};
        open = false;
        if (const int16 code = db->CommitTransaction()) {
            if (db->TransactionDepth() > 0)
                db->AbortTransaction();
            return {code, 2978};
        }
        return {};
    }
    void Abort() {
        if (open)
            db->AbortTransaction();
        open = false;
    }

private:
    PtBase* db;
    bool open = false;
};

// Releases the run's intermediate records when the calculation ends, however it ends.
class RunTimeRecordsRelease {
public:
    explicit RunTimeRecordsRelease(PtBase* db) : db(db) {}
    ~RunTimeRecordsRelease() { ReleaseRunTimeRecords(db); }
    RunTimeRecordsRelease(const RunTimeRecordsRelease&) = delete;
    RunTimeRecordsRelease& operator=(const RunTimeRecordsRelease&) = delete;

private:
    PtBase* db;
};

void StoreResultsState(FVEPDocument& doc, int16 state, int line) {
    FPreferences* p = doc.GetPreferences();
    if (!p)
        return;
    p->resultsState = state;
    if (const int16 code = p->Store(3))
        ReportDBError(nullptr, code, kCalcSndFile, line);
    p->Release();
}

} // namespace

void FindTreeZoneAt(PtBase* database, const FPoint* point, int16& found, FPolylineObject*& zone) {
    FindZoneAt<FTreeZone>(database, point, found, zone, 817);
}

void FindGroundZoneAt(PtBase* database, const FPoint* point, int16& found, FPolylineObject*& zone) {
    FindZoneAt<FGroundZone>(database, point, found, zone, 856);
}

bool SoundCalculationBusy() {
    return busy;
}

FCalculationBusy::FCalculationBusy() : acquired(!busy.exchange(true)) {}

FCalculationBusy::~FCalculationBusy() {
    if (acquired)
        busy = false;
}

void SetAttenuationProbe(std::function<void(int)> probe) {
    attenuationProbe = std::move(probe);
}

void AppendIfRoom(char* buffer, int size, const char* text) {
    if (int(std::strlen(buffer) + std::strlen(text) + 1) < size)
        std::strcat(buffer, text);
}

int16 HasEnoughRoadwaysAndReceivers(FVEPDocument& doc) {
    return doc.Receivers() && doc.Roadways() && doc.Receivers()->Count() > 0 && doc.Roadways()->Count() > 0;
}

int16 DeleteRunTimeRecords(PtBase* database) {
    // Intermediate records are kept in memory and go with their last holder; only those written to the
    // database file are deleted here, so the records the calculation still holds stay whole.
    PtAllSet<FRunTime> all(database);
    std::vector<FRunTime*> stored;
    FRunTime* record = nullptr;
    int16 code = all.Get(record, 0, PtFromStart);
    while (code == PtOK) {
        if (!record->ClassInfo()->IsMemoryResident()) {
            record->Retain();
            stored.push_back(record);
        }
        all.PutBack(record);
        code = all.Get(record, 1, PtFromCurrent);
    }
    for (FRunTime* r : stored) {
        const int16 deleted = r->Delete();
        r->Release();
        if (deleted && code == PtEndOfSet)
            code = deleted;
    }
    if (code == PtEndOfSet)
        return PtOK;
    ReportDBError(nullptr, code, kCalcSndFile, 1373);
    return code;
}

void ReleaseRunTimeRecords(PtBase* db) {
    for (bool deleted = true; deleted && db && db->GetState() == PtBase::Open;) {
        deleted = false;
        std::vector<PtObjectId> records;
        if (db->Extent(&FRunTime::classInfo, records) != PtOK)
            return;
        for (PtObjectId oid : records) {
            PtObject* record = db->Resident(oid);
            if (record && record->HoldCount() == 0 && record->Delete() == PtOK)
                deleted = true;
        }
    }
}

int16 RemovePreviousResults(FVEPDocument& doc, IProgressGauge* gauge) {
    ReceiverWalk walk(doc.GetDatabase());
    StoreBatch batch(doc.GetDatabase());
    StoreFault fault = batch.Open();
    gauge->SetMessageText("Removing previous results");
    gauge->SetRange(0, walk.Count() - 1);
    gauge->Show(true);
    int i = 0;
    // The first error ends the removal and gives it up whole: a receiver whose old results could not be
    // removed must not be calculated as if it had none.
    for (walk.First(); !fault && walk.status == PtOK; walk.Next(), ++i) {
        FReceiver* r = walk.receiver;
        if (r->results.HasTarget()) {
            if (const int16 code = r->results.DeleteTarget())
                fault = {code, 761};
            else if (const int16 code = r->results.SetTarget(nullptr))
                fault = {code, 767};
            else if (const int16 code = r->Store(3))
                fault = {code, 771};
        }
        if (!fault && r->results.HasTarget())
            CalcBreak(nullptr, "ondemand to receiver results not cleared", kCalcSndFile, 777);
        gauge->Step(i, 1, false);
    }
    if (!fault && walk.status != PtOK && walk.status != PtEndOfSet)
        fault = {walk.status, 761};
    if (!fault)
        fault = batch.Commit();
    if (!fault)
        return PtOK;
    batch.Abort();
    ReportDBError(nullptr, fault.code, kCalcSndFile, fault.line);
    return fault.code;
}

namespace {

// The run's resultsState before the calculation; the calculation runs with -1. False without preferences
// or when the state cannot be stored (reported).
bool MarkCalculationRunning(FVEPDocument& doc, int16& oldState) {
    FPreferences* p = doc.GetPreferences();
    if (!p)
        return false;
    oldState = p->resultsState;
    p->resultsState = -1;
    const int16 code = p->Store(3);
    if (code) {
        // Nothing is calculated that could not be recorded as begun.
        p->resultsState = oldState;
        ReportDBError(nullptr, code, kCalcSndFile, 2040);
    }
    p->Release();
    return code == PtOK;
}

// Whether old results are to be removed, where the old state says they are stale, or asking when they
// are valid. False when the user keeps them (the old state is put back).
bool DecideOldResults(HWND window, FVEPDocument& doc, FResourceString& strings, int16 oldState,
                      bool& remove) {
    remove = false;
    bool some = false, none = false;
    ReceiverWalk scan(doc.GetDatabase());
    for (scan.First(); scan.status == PtOK && !(some && none); scan.Next())
        (scan.receiver->results.HasTarget() ? some : none) = true;
    if (some && !none) {
        if (oldState == 0) {
            remove = true;
        } else if (oldState == 2) {
            if (MessageBox(window, strings.Load(26072), kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
                StoreResultsState(doc, oldState, 2080);
                return false;
            }
            remove = true;
        }
    } else if (some && none && oldState == 0) {
        remove = true;
    }
    return true;
}

// False when the input check found errors (the user has been told).
bool PassInputCheck(HWND window, FVEPDocument& doc, IProgressGauge& gauge, FResourceString& strings) {
    if (ReadSkipInputCheck()) {
        gauge.SetMessageText(strings.Load(26073));
        gauge.SetDetailText(strings.Load(26074));
        gauge.Show(true);
        gauge.Step(0, 1, false);
        return true;
    }
    if (CheckInput(window, doc) == 0) {
        gauge.Show(false);
        MessageBox(window, strings.Load(26077), kCaption, MB_OK);
        return false;
    }
    return true;
}

// False when an object the calculation needs cannot be read or holds a value it cannot compute with (the
// user has been told); nothing is calculated then.
bool InputIsCalculable(HWND window, FVEPDocument& doc, IProgressGauge& gauge) {
    const FCalculationInputFault fault = FindCalculationInputFault(doc.GetDatabase());
    if (!fault.Found())
        return true;
    gauge.Show(false);
    MessageBox(window, fault.text.c_str(), kCaption, MB_OK | MB_ICONHAND);
    return false;
}

// The diagnostic files of one calculation, each open only when switched on.
struct DiagnosticStreams {
    DiagnosticStreams() {
        if (ReadDiagnosticsHorizontal())
            horz = std::make_unique<std::ofstream>("horzdbg.txt", std::ios::out | std::ios::trunc);
        if (ReadDiagnosticsVertical())
            vert = std::make_unique<std::ofstream>("vertdbg.txt", std::ios::out | std::ios::trunc);
        if (ReadDiagnosticsEmission())
            emit = std::make_unique<std::ofstream>("emit.csv", std::ios::out | std::ios::trunc);
    }
    bool Any() const { return horz || vert || emit; }
    std::unique_ptr<std::ofstream> horz, vert, emit;
};

// What one calculation builds before its receiver loop: the run's emissions and road segments, the leg
// and elemental calculators and the acoustic model. Every calculation thread builds its own over its own
// database; the user-defined vehicle table is shared, so only the calling thread loads it.
class CalculationModel {
public:
    CalculationModel(PtBase* db, FPreferences* preferences, FEmission* emission, FResourceString& strings,
                     std::ostream* vert, bool loadVehicles) {
        if (loadVehicles)
            LoadUserDefinedVehicles(emission);
        energyList = std::make_unique<CalcEnergyList>(db, preferences, emission);
        legs = std::make_unique<CalcLegs>(db, &strings);
        intersects = std::make_unique<CalcIntersects>(db, &strings);
        bridge = std::make_unique<VEPAcousticTriangle>(preferences, vert, 0);
        noise = std::make_unique<FRunNoiseManager>(*energyList, preferences, emission);
    }
    FNoiseManager& Manager() { return noise->Manager(); }

    std::unique_ptr<CalcEnergyList> energyList;
    std::unique_ptr<CalcLegs> legs;
    std::unique_ptr<CalcIntersects> intersects;
    std::unique_ptr<VEPAcousticTriangle> bridge;
    std::unique_ptr<FRunNoiseManager> noise;
};

// The calling thread's model, over the document.
std::unique_ptr<CalculationModel> BuildModel(FVEPDocument& doc, FResourceString& strings,
                                             std::ostream* vert) {
    FEmission* emission = doc.GetEmission();
    FPreferences* preferences = doc.GetPreferences();
    auto model =
        std::make_unique<CalculationModel>(doc.GetDatabase(), preferences, emission, strings, vert, true);
    if (preferences)
        preferences->Release();
    if (emission)
        emission->Release();
    return model;
}

// Everything a receiver's evaluation works with; none of it belongs to one receiver.
struct CalculationContext {
    PtBase* db;
    FResourceString& strings;
    IProgressGauge& gauge;
    CalculationModel& model;
    std::ostream* horz;
    std::ostream* emit;
    bool treeZones;   // the run has tree zones
    bool groundZones; // the run has ground zones
    // The calling thread's list of invalidated receivers with their faults; none on the other threads.
    std::vector<std::string>* invalidated = nullptr;
    // The same for receivers a cut that could not be evaluated invalidated.
    std::vector<std::string>* uncut = nullptr;
};

// Why a cut of an elemental could not be evaluated, whatever the barrier heights, by the status
// CalcAttenuations gave; null otherwise (a berm that fails at some heights fails those alone).
const char* CutFailure(int16 status) {
    switch (status) {
    case CutZonesUnpaired:
        return "its cut crosses ground zones that overlap";
    case CutProfileInvalid:
        return "a cut to it could not be built";
    default:
        return nullptr;
    }
}

// One receiver to evaluate: its object and point, its place in the walk and the gauge position.
struct ReceiverInput {
    FReceiver* receiver = nullptr;
    FPoint* point = nullptr;
    int index = 0;
    int32 position = 0;
};

// What the evaluation of one receiver gives.
struct ReceiverOutcome {
    // The new results, held for the caller; none after a database error. results->invalid is set when a
    // floating-point fault or a failed model made them unusable.
    FReceiverResults* results = nullptr;
    // Cancel was pressed (or the emissions asked to stop): the results are to be discarded.
    bool cancelled = false;
    // Floating-point faults caught in the attenuation evaluation (0 or 1), and the name of the fault.
    int16 faults = 0;
    const char* fault = nullptr;
    // Why a cut of the receiver could not be evaluated, which invalidated it; null when all were.
    const char* uncut = nullptr;
    // A database error that ends the calculation, and where it arose.
    int16 errorCode = 0;
    int errorLine = 0;
    // The error was shown where it arose.
    bool reported = false;
};

// The evaluation of one receiver: every entry of its energy list, every leg pair and elemental of it and
// every height combination of the perturbable barriers shielding the elemental.
class ReceiverEvaluation {
public:
    ReceiverEvaluation(CalculationContext& c, const ReceiverInput& in)
        : c(c), model(c.model), manager(c.model.Manager()), in(in) {}
    ~ReceiverEvaluation() {
        if (treeZone)
            treeZone->Release();
        if (groundZone)
            groundZone->Release();
    }
    ReceiverEvaluation(const ReceiverEvaluation&) = delete;
    ReceiverEvaluation& operator=(const ReceiverEvaluation&) = delete;

    void Run();
    ReceiverOutcome outcome;

private:
    void ScanZones();
    // Each false after a database error, which has been recorded in the outcome.
    bool EvaluateEntry(FRoadSegment* segment);
    bool EvaluateLegPair(FRoadSegment* segment, int16 firstNumber, const std::string& label);
    // False when the elemental loop is to be left: cancelled or invalid.
    bool EvaluateElemental(int16 firstNumber, const std::string& label, int16& notFirst);
    // The energies of the current combination, added to the results and the result record.
    void AccumulateCombination(FPerturbVectorResult* record, bool created, std::size_t& level, float& least,
                               bool& firstLeast);
    void Fail(int16 code, int line) {
        outcome.errorCode = code;
        outcome.errorLine = line;
        if (outcome.results)
            outcome.results->Release();
        outcome.results = nullptr;
    }
    void Detail(const std::string& text) {
        c.gauge.SetDetailText(text);
        c.gauge.Show(true);
    }

    CalculationContext& c;
    CalculationModel& model;
    FNoiseManager& manager;
    ReceiverInput in;
    PertMan pertMan;
    FRunResultCache resultCache;
    FPolylineObject* treeZone = nullptr;
    FPolylineObject* groundZone = nullptr;
    int16 treeFound = 0, groundFound = 0;
    FPointValues receiverValues;
    float segmentEnergy = 0.0f;
    bool invalid = false;
};

void ReceiverEvaluation::ScanZones() {
    if (c.treeZones) {
        Detail("Scanning tree zones");
        FindZoneAt<FTreeZone>(c.db, in.point, treeFound, treeZone, 817);
    }
    if (c.groundZones) {
        Detail("Scanning ground zones");
        FindZoneAt<FGroundZone>(c.db, in.point, groundFound, groundZone, 856);
    }
}

void ReceiverEvaluation::Run() {
    ScanZones();
    CalcEnergyList& energyList = *model.energyList;
    Detail(c.strings.Load(26004));
    energyList.Build(in.receiver);
    if (energyList.walk.status != PtOK && energyList.walk.status != PtEndOfSet)
        return Fail(energyList.walk.status, 2160);
    outcome.results = new FReceiverResults;
    energyList.First();
    receiverValues = ValuesOf(*in.point);
    while (energyList.walk.status == PtOK) {
        if (!EvaluateEntry(energyList.Current()))
            return;
        if (invalid || outcome.cancelled || c.gauge.Result() == 2)
            break;
        energyList.Next(segmentEnergy);
    }
    if (energyList.walk.status != PtOK && energyList.walk.status != PtEndOfSet)
        return Fail(energyList.walk.status, 2945);
}

bool ReceiverEvaluation::EvaluateEntry(FRoadSegment* segment) {
    segmentEnergy = 0.0f;
    const double a = ReceiverAdjustment(in.receiver, segment);
    manager.receiverAdjustment = a == 0.0 ? 1.0 : double(float(std::pow(10.0, a / 10.0)));
    segment->SetUpEmissions(model.noise.get());
    if (c.emit) {
        *c.emit << "\"Receiver:\"," << in.point->x.value << ',' << in.point->y.value << ','
                << in.point->z.value << ",\"" << NameOf(in.receiver) << "\"\n";
        manager.WriteSegmentRows(c.emit);
    }
    const int16 firstNumber = segment->firstPoint ? segment->firstPoint->pointNumber : int16(0);
    const std::string label = NameOf(segment->owner.Get()) + " " + std::to_string(firstNumber);
    Detail(c.strings.Load(26005));
    DeleteRunTimeRecords(c.db);

    CalcLegs& legs = *model.legs;
    legs.Run(in.receiver, segment, groundZone, groundFound, treeZone, treeFound);
    legs.FirstPair();
    while (legs.status == PtOK) {
        if (!EvaluateLegPair(segment, firstNumber, label))
            return false;
        if (c.gauge.Result() == 2 || invalid || outcome.cancelled)
            break;
        legs.NextPair();
    }
    if (legs.status != PtOK && legs.status != PtEndOfSet && !invalid && !outcome.cancelled) {
        const int16 code = legs.status;
        legs.Clear();
        Fail(code, 2907);
        outcome.reported = legs.buildFailure != 0;
        return false;
    }
    legs.Clear();
    return true;
}

bool ReceiverEvaluation::EvaluateLegPair(FRoadSegment* segment, int16 firstNumber, const std::string& label) {
    {
        char text[120];
        Compose(text, sizeof text,
                "Subdividing elementals, seg " + std::to_string(firstNumber) + " of \n     " + label);
        Detail(text);
    }
    CalcIntersects& intersects = *model.intersects;
    intersects.Run(in.receiver, segment, model.legs.get());
    int16 notFirst = 0;
    intersects.FirstPair();
    while (intersects.status == PtOK) {
        if (!EvaluateElemental(firstNumber, label, notFirst))
            break;
        if (c.horz)
            *c.horz << '\n';
        intersects.NextPair();
    }
    if (intersects.status != PtOK && intersects.status != PtEndOfSet) {
        const int16 code = intersects.status;
        intersects.Clear();
        model.legs->Clear();
        Fail(code, 2855);
        return false;
    }
    intersects.Clear();
    if (outcome.errorCode) {
        model.legs->Clear();
        return false;
    }
    return true;
}

bool ReceiverEvaluation::EvaluateElemental(int16 firstNumber, const std::string& label, int16& notFirst) {
    CalcIntersects& intersects = *model.intersects;
    VEPAcousticTriangle& bridge = *model.bridge;
    FPackageHeights first, second;
    first.Load(intersects.left);
    second.Load(intersects.right);
    ComputeIntersectionHeights(first.Values());
    ComputeIntersectionHeights(second.Values());
    first.WriteBack();
    second.WriteBack();

    const float t1 = intersects.LeftSourceAlong();
    const float t2 = intersects.RightSourceAlong();
    manager.AddAcceleratingEmissions(t1, t2);
    if (const FNoiseSegmentValues* v = manager.Segment())
        manager.geometryFactor = double(GeometryFactor(v->start, v->end, receiverValues, t1, t2));
    if (c.emit) {
        *c.emit << "\"Subdivision " << model.legs->pairNumber << '.' << intersects.pairNumber << "\"," << t1
                << ',' << t2 << '\n';
        manager.WriteAcceleratingRows(c.emit);
        *c.emit << '\n';
    }
    intersects.MarkPerturbableBarriers();
    first.Load(intersects.left);
    second.Load(intersects.right);
    bridge.UseLegs(intersects.left, intersects.right, 0.0f, manager.stackSourcesPresent, notFirst);
    notFirst = 1;

    FBarrierPoint** chosen = bridge.SelectPerturbableBarriers();
    FPertPointValues chosenValues[2];
    std::array<const FPertPointValues*, 2> points{nullptr, nullptr};
    for (int k = 0; k < 2; ++k)
        if (chosen && chosen[k]) {
            chosenValues[k] = PertPointOf(chosen[k]);
            points[std::size_t(k)] = &chosenValues[k];
        }
    pertMan.Setup(points, first.Values());
    bool created = false;
    FPerturbVectorResult* record = FindOrCreateRunResult(pertMan, resultCache, outcome.results, &created);
    std::size_t level = 0;

    float least = 0.0f;
    bool firstLeast = true;
    bool userBreak = false;
    while (pertMan.running) {
        char text[120];
        Compose(text, sizeof text,
                "Evaluating segment " + std::to_string(firstNumber) + " - " +
                    std::to_string(model.legs->pairNumber) + "." + std::to_string(intersects.pairNumber) +
                    "." + std::to_string(pertMan.combinationIndex) + " (" +
                    std::to_string(pertMan.combinationCount) + ") \n     " + label);
        if (c.gauge.Step(in.position, 1, false) == 2) {
            userBreak = true;
            break;
        }
        // Both legs of the elemental see the combination's heights.
        pertMan.ApplyCombination(first.Values());
        pertMan.ApplyCombination(second.Values());
        first.WriteBack();
        second.WriteBack();
        bridge.SetSelectedPerturbableBarriers();
        AppendIfRoom(text, sizeof text, ".");
        Detail(text);

        int16 status = 0;
        try {
            FFloatExceptionHandler::ClearFlags();
            status = bridge.CalcAttenuations(&manager.attenuation[0][0]);
            if (attenuationProbe)
                attenuationProbe(in.index);
            FFloatExceptionHandler::CheckFlags();
        } catch (const FFloatingPointException& e) {
            status = 1;
            invalid = true;
            ++outcome.faults;
            outcome.fault = e.Name();
        }
        manager.attenuationStatus = status;
        if (const char* reason = CutFailure(status)) {
            invalid = true;
            outcome.uncut = reason;
        }
        AppendIfRoom(text, sizeof text, ".");
        Detail(text);
        if (c.emit)
            manager.WriteAttenuationMatrix(c.emit);

        AccumulateCombination(record, created, level, least, firstLeast);
        if (invalid)
            break;
        pertMan.NextCombination();
    }
    if (userBreak || c.gauge.Result() == 2 || manager.stopRequested) {
        outcome.cancelled = true;
        return false;
    }
    if (firstLeast)
        invalid = true;
    else
        AddEnergy(segmentEnergy, least);
    if (invalid) {
        outcome.results->invalid = 1;
        return false;
    }
    // A record that cannot be stored ends the calculation: every later one would fail for the same cause.
    if (record && created) {
        if (const int16 code = record->AssignToDatabase(c.db)) {
            Fail(code, 2841);
            return false;
        }
        if (const int16 code = outcome.results->perturbResults.Append(record)) {
            Fail(code, 2843);
            return false;
        }
    }
    return true;
}

void ReceiverEvaluation::AccumulateCombination(FPerturbVectorResult* record, bool created, std::size_t& level,
                                               float& least, bool& firstLeast) {
    FReceiverResults* results = outcome.results;
    const double L = Capped(manager.GetTotalEnergy());
    if (L >= 0.0) {
        const double Y = Capped(manager.GetReferenceBandEnergy());
        if (firstLeast || Y < least) {
            least = float(Y);
            firstLeast = false;
        }
    }
    const double Lc = L >= 0.0 ? L : 0.0;
    if (pertMan.combinationIndex == 0)
        AddEnergy(results->noBarrierEnergy, Lc);
    if (pertMan.combinationIndex == pertMan.baseIndex) {
        for (int16 v = 0; v < 9; ++v)
            AddEnergy(results->vehicleEnergy[v], Capped(manager.GetVehicleEnergy(v)));
        AddEnergy(results->withBarrierEnergy, Lc);
        if (pertMan.barrierCount == 0)
            AddEnergy(results->unperturbedEnergy, Lc);
    }
    if (record) {
        if (created)
            record->levels.push_back(float(L));
        else if (level < record->levels.size())
            AddEnergyOrInvalid(record->levels[level++], L);
    }
}

// Evaluates one receiver. The caller stores or discards outcome.results.
ReceiverOutcome EvaluateReceiver(CalculationContext& c, const ReceiverInput& in) {
    ReceiverEvaluation evaluation(c, in);
    evaluation.Run();
    return evaluation.outcome;
}

// Gives the receiver its new results and stores it; the first failure ends it (the caller gives up the
// batch).
StoreFault AttachResults(PtBase* db, FReceiver* receiver, FReceiverResults* results) {
    StoreFault fault;
    if (const int16 code = results->AssignToDatabase(db))
        fault = {code, 2970};
    else if (const int16 code = receiver->results.SetTarget(results))
        fault = {code, 2973};
    else if (const int16 code = receiver->Store(3))
        fault = {code, 2976};
    receiver->results.UnloadTarget();
    results->Release();
    return fault;
}

// Stores the receiver's results with it, or discards them when the receiver was cancelled.
StoreFault StoreReceiverResults(PtBase* db, FReceiver* receiver, const ReceiverOutcome& outcome) {
    FReceiverResults* results = outcome.results;
    if (outcome.cancelled) {
        results->Release();
        return {};
    }
    StoreBatch batch(db);
    if (StoreFault fault = batch.Open()) {
        results->Release();
        return fault;
    }
    if (StoreFault fault = AttachResults(db, receiver, results))
        return fault;
    return batch.Commit();
}

// How the receiver loop ended.
struct ReceiverLoopEnd {
    bool failed = false;   // a database error ended the calculation (reported)
    bool unstored = false; // with failed: results could not be stored
    bool stopped = false;  // a receiver was cancelled
    int32 position = -1;   // the gauge position reached
};

// Shows the receiver on the gauge and steps it; false when Cancel was pressed.
bool AnnounceReceiver(IProgressGauge& gauge, FReceiver* receiver, int32 position) {
    char text[100];
    Compose(text, sizeof text, "Calculating " + NameOf(receiver) + " ...");
    gauge.SetMessageText(text);
    gauge.SetDetailText("");
    return gauge.Step(position, 1, false) != 2;
}

// Adds the receiver to the list of invalidated ones when a fault invalidated it, and to the list of those
// with a cut that could not be evaluated.
void NoteInvalidated(CalculationContext& c, FReceiver* receiver, const char* fault, const char* uncut) {
    if (fault && c.invalidated)
        c.invalidated->push_back(NameOf(receiver) + ": " + fault);
    if (uncut && c.uncut)
        c.uncut->push_back(NameOf(receiver) + ": " + uncut);
}

// Evaluates and stores every receiver of the walk that has no results yet, until the walk ends or the user
// cancels.
ReceiverLoopEnd RunReceiverLoop(HWND window, CalculationContext& c, ReceiverWalk& walk, int16& invalidCount) {
    ReceiverLoopEnd end;
    int receiverIndex = -1;
    for (walk.First(); walk.status == PtOK; walk.Next()) {
        ++receiverIndex;
        if (!AnnounceReceiver(c.gauge, walk.receiver, ++end.position))
            break;
        if (walk.receiver->results.HasTarget())
            continue;
        const ReceiverOutcome outcome =
            EvaluateReceiver(c, {walk.receiver, walk.point, receiverIndex, end.position});
        invalidCount = int16(invalidCount + outcome.faults);
        NoteInvalidated(c, walk.receiver, outcome.fault, outcome.uncut);
        if (outcome.errorCode) {
            if (!outcome.reported)
                ReportDBError(window, outcome.errorCode, kCalcSndFile, outcome.errorLine);
            end.failed = true;
            return end;
        }
        if (const StoreFault fault = StoreReceiverResults(c.db, walk.receiver, outcome)) {
            ReportDBError(window, fault.code, kCalcSndFile, fault.line);
            end.failed = end.unstored = true;
            return end;
        }
        end.stopped = outcome.cancelled;
        if (end.stopped || c.gauge.Result() == 2)
            break;
    }
    if (walk.status != PtOK && walk.status != PtEndOfSet && !end.stopped && c.gauge.Result() != 2) {
        ReportDBError(window, walk.status, kCalcSndFile, 3015);
        end.failed = true;
    }
    return end;
}

// A receiver's results as a calculation thread hands them to the calling thread: values and the
// identities of the barrier objects, since the objects are the thread's own.
struct ComputedRecord {
    const PtClassInfo* cls = nullptr;
    PtObjectId barrier = 0, barrierPoint = 0, secondBarrier = 0, secondBarrierPoint = 0;
    std::vector<float> levels;
};

struct ComputedReceiver {
    bool ready = false;
    bool cancelled = false;
    int16 faults = 0;
    const char* fault = nullptr;
    const char* uncut = nullptr;
    int16 errorCode = 0;
    int errorLine = 0;
    bool reported = false;
    std::exception_ptr exception; // what ended the thread's evaluation, to be raised on the calling thread
    std::string lastDetail;       // the gauge detail line the evaluation ended with
    bool hasResults = false;
    int16 invalid = 0;
    float noBarrierEnergy = 0.0f, withBarrierEnergy = 0.0f, unperturbedEnergy = 0.0f;
    float vehicleEnergy[9] = {};
    std::vector<ComputedRecord> records;
};

void CopyOutcome(const ReceiverOutcome& outcome, ComputedReceiver& out) {
    out.cancelled = outcome.cancelled;
    out.faults = outcome.faults;
    out.fault = outcome.fault;
    out.uncut = outcome.uncut;
    out.errorCode = outcome.errorCode;
    out.errorLine = outcome.errorLine;
    out.reported = outcome.reported;
    FReceiverResults* results = outcome.results;
    if (!results)
        return;
    out.hasResults = true;
    out.invalid = results->invalid;
    out.noBarrierEnergy = results->noBarrierEnergy;
    out.withBarrierEnergy = results->withBarrierEnergy;
    out.unperturbedEnergy = results->unperturbedEnergy;
    std::copy(std::begin(results->vehicleEnergy), std::end(results->vehicleEnergy), out.vehicleEnergy);
    FPerturbVectorResult* record = nullptr;
    int16 code = results->perturbResults.Get(record, 0, PtFromStart);
    for (; code == PtOK; code = results->perturbResults.Get(record, 1, PtFromCurrent)) {
        ComputedRecord r;
        r.cls = record->ClassInfo();
        r.barrier = record->barrier.TargetId();
        r.barrierPoint = record->barrierPoint.TargetId();
        if (FBarrierOnDemand* second = record->GetSecondBarrier())
            r.secondBarrier = second->TargetId();
        if (FBarrierPointOnDemand* second = record->GetSecondBarrierPoint())
            r.secondBarrierPoint = second->TargetId();
        r.levels = record->levels;
        out.records.push_back(std::move(r));
        results->perturbResults.PutBack(record);
    }
    if (code != PtEndOfSet && !out.errorCode) {
        out.errorCode = code;
        out.errorLine = 2843;
    }
    results->Release();
}

// Points ref at the object of the calling thread's database with that identity.
int16 Refer(PtBase* db, PtOnDemandBase& ref, PtObjectId oid) {
    if (oid == 0)
        return PtOK;
    PtObject* object = nullptr;
    if (const int16 code = db->Load(oid, object))
        return code;
    const int16 code = ref.SetTarget(object);
    object->Release();
    return code;
}

// The receiver's results made again in the calling thread's database, in the order the evaluation made
// them: the records first, then the results that hold them.
FReceiverResults* RebuildResults(PtBase* db, const ComputedReceiver& computed, StoreFault& fault) {
    auto* results = new FReceiverResults;
    results->invalid = computed.invalid;
    results->noBarrierEnergy = computed.noBarrierEnergy;
    results->withBarrierEnergy = computed.withBarrierEnergy;
    results->unperturbedEnergy = computed.unperturbedEnergy;
    std::copy(std::begin(computed.vehicleEnergy), std::end(computed.vehicleEnergy), results->vehicleEnergy);
    for (const ComputedRecord& r : computed.records) {
        auto* record =
            dynamic_cast<FPerturbVectorResult*>(r.cls && r.cls->create ? r.cls->create() : nullptr);
        if (!record) {
            fault = {PtBadArgument, 2841};
            break;
        }
        record->levels = r.levels;
        int16 code = Refer(db, record->barrier, r.barrier);
        if (!code)
            code = Refer(db, record->barrierPoint, r.barrierPoint);
        if (!code && record->GetSecondBarrier())
            code = Refer(db, *record->GetSecondBarrier(), r.secondBarrier);
        if (!code && record->GetSecondBarrierPoint())
            code = Refer(db, *record->GetSecondBarrierPoint(), r.secondBarrierPoint);
        if (!code)
            code = record->AssignToDatabase(db);
        if (code)
            fault = {code, 2841};
        else if (const int16 c = results->perturbResults.Append(record))
            fault = {c, 2843};
        record->Release();
        if (fault)
            break;
    }
    return results;
}

// The receivers without results, in walk order, shared out to the calculation threads one at a time.
struct ParallelRun {
    struct Pending {
        PtObjectId oid;
        int index;
        int32 position;
    };
    std::vector<Pending> pending;
    std::vector<ComputedReceiver> computed;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable ready;
    bool treeZones = false, groundZones = false;
    std::vector<WorkerDetail> details; // one a thread
};

// One calculation thread: its own trap, database (opened by the calling thread), strings, model and gauge;
// evaluates receivers until none is left or the calling thread stops it.
void EvaluateReceiversOnThread(ParallelRun& run, WorkerDetail& detail, ThreadDatabase& database) {
    FFloatExceptionHandler trap;
    trap.Install();
    PtBase* db = database.Get();
    std::unique_ptr<CalculationModel> model;
    FResourceString strings(ApplicationModule(), 255);
    WorkerGauge gauge(run.stop, detail);
    std::exception_ptr failure;
    try {
        FEmission* emission = FirstOf<FEmission>(db);
        FPreferences* preferences = FirstOf<FPreferences>(db);
        model = std::make_unique<CalculationModel>(db, preferences, emission, strings, nullptr, false);
        if (preferences)
            preferences->Release();
        if (emission)
            emission->Release();
    } catch (...) {
        failure = std::current_exception();
    }
    while (!run.stop.load()) {
        const std::size_t k = run.next.fetch_add(1);
        if (k >= run.pending.size())
            break;
        detail.work = k;
        const ParallelRun::Pending& p = run.pending[k];
        ComputedReceiver out;
        if (failure) {
            out.exception = failure;
        } else {
            try {
                PtObject* object = nullptr;
                FReceiver* receiver = nullptr;
                FPoint* point = nullptr;
                int16 code = db->Load(p.oid, object);
                if (!code && !(receiver = dynamic_cast<FReceiver*>(object)))
                    code = PtBadArgument;
                if (!code)
                    code = receiver->GetFirstPoint(point);
                if (code) {
                    out.errorCode = code;
                    out.errorLine = 3015;
                } else {
                    CalculationContext c{db,      strings, gauge,         *model,
                                         nullptr, nullptr, run.treeZones, run.groundZones};
                    CopyOutcome(EvaluateReceiver(c, {receiver, point, p.index, p.position}), out);
                }
                if (receiver && point)
                    receiver->ReleasePoint(point);
                if (object)
                    object->Release();
            } catch (...) {
                out.exception = std::current_exception();
            }
        }
        out.lastDetail = detail.Get();
        out.ready = true;
        {
            std::lock_guard<std::mutex> lock(run.mutex);
            run.computed[k] = std::move(out);
        }
        run.ready.notify_all();
    }
    model.reset(); // the copy and what it holds are thrown away
}

// Shows on the gauge the detail line of the thread evaluating receiver k, when it changed.
void ShowDetailOf(ParallelRun& run, std::size_t k, IProgressGauge& gauge, std::string& shown) {
    for (WorkerDetail& d : run.details) {
        if (d.work.load() != k)
            continue;
        std::string text = d.Get();
        if (text != shown) {
            gauge.SetDetailText(text);
            gauge.Show(true);
            shown = std::move(text);
        }
        return;
    }
}

// The receiver loop with the receivers evaluated on threads and stored here, in walk order, as in the
// one-thread loop. False (nothing done) when the run cannot be shared out; the caller runs the one-thread
// loop then.
bool RunReceiverLoopOnThreads(HWND window, FVEPDocument& doc, CalculationContext& c, int threads,
                              ReceiverLoopEnd& end, int16& invalidCount, std::string& note) {
    ParallelRun run;
    {
        ReceiverWalk scan(c.db);
        int index = -1;
        for (scan.First(); scan.status == PtOK; scan.Next()) {
            ++index;
            if (!scan.receiver->results.HasTarget())
                run.pending.push_back({scan.receiver->ObjectId(), index, int32(index)});
        }
        if (scan.status != PtEndOfSet)
            return false;
    }
    threads = std::min(threads, int(run.pending.size()));
    if (threads < 2)
        return false;
    const RunCopies copies(*c.db, threads);
    if (copies.Count() < 2) {
        if (copies.Short())
            note = OneThreadNote(copies.Trouble());
        return false;
    }
    PtDictionary* dictionary = doc.OpenMasterDictionary();
    if (!dictionary)
        return false;
    // Each thread works on a copy that opened; a copy that does not open costs one thread.
    std::vector<std::unique_ptr<ThreadDatabase>> databases;
    for (int i = 0; i < copies.Count(); ++i) {
        auto database = std::make_unique<ThreadDatabase>(copies.At(i), dictionary);
        if (database->Status() == PtOK)
            databases.push_back(std::move(database));
    }
    if (databases.size() < 2) {
        databases.clear();
        CloseDictionary(dictionary);
        note = OneThreadNote(CopyTrouble::NotOpened);
        return false;
    }
    threads = int(databases.size());
    run.computed.resize(run.pending.size());
    run.treeZones = c.treeZones;
    run.groundZones = c.groundZones;
    run.details = std::vector<WorkerDetail>(std::size_t(threads));

    HeldMessageBoxes boxes;
    std::exception_ptr raised;
    {
        WorkerThreads workers(threads, [&](int i) {
            EvaluateReceiversOnThread(run, run.details[std::size_t(i)], *databases[std::size_t(i)]);
        });
        ReceiverWalk walk(c.db);
        // Each receiver's results go to the file before the next receiver is announced, as on one thread.
        StoreBatch batch(c.db);
        std::size_t k = 0;
        StoreFault unstored;
        for (walk.First(); walk.status == PtOK; walk.Next()) {
            if (!AnnounceReceiver(c.gauge, walk.receiver, ++end.position))
                break;
            if (walk.receiver->results.HasTarget())
                continue;
            if (k >= run.pending.size() || run.pending[k].oid != walk.receiver->ObjectId()) {
                end.failed = true; // the receivers changed under the calculation
                ReportDBError(window, PtBadArgument, kCalcSndFile, 3015);
                break;
            }
            ComputedReceiver computed;
            bool cancelled = false;
            std::string shownDetail;
            {
                std::unique_lock<std::mutex> lock(run.mutex);
                while (!run.computed[k].ready) {
                    lock.unlock();
                    boxes.ShowHeld();
                    ShowDetailOf(run, k, c.gauge, shownDetail);
                    cancelled = c.gauge.Step(end.position, 1, false) == 2;
                    lock.lock();
                    if (cancelled)
                        break;
                    if (!run.computed[k].ready)
                        run.ready.wait_for(lock, std::chrono::milliseconds(25));
                }
                if (!cancelled)
                    computed = std::move(run.computed[k]);
            }
            // The evaluation's last detail line, as the one-thread loop leaves it on the gauge.
            if (!cancelled && !computed.lastDetail.empty() && computed.lastDetail != shownDetail) {
                c.gauge.SetDetailText(computed.lastDetail);
                c.gauge.Show(true);
                cancelled = c.gauge.Step(end.position, 1, false) == 2;
            }
            if (cancelled) {
                end.stopped = true;
                break;
            }
            ++k;
            boxes.ShowHeld();
            invalidCount = int16(invalidCount + computed.faults);
            NoteInvalidated(c, walk.receiver, computed.fault, computed.uncut);
            if (computed.exception) {
                raised = computed.exception;
                break;
            }
            if (computed.errorCode) {
                if (!computed.reported)
                    ReportDBError(window, computed.errorCode, kCalcSndFile, computed.errorLine);
                end.failed = true;
                break;
            }
            if (computed.cancelled) {
                end.stopped = true;
                break;
            }
            if (computed.hasResults) {
                FReceiver* receiver = walk.receiver;
                if (!(unstored = batch.Open())) {
                    FReceiverResults* results = RebuildResults(c.db, computed, unstored);
                    if (unstored)
                        results->Release();
                    else
                        unstored = AttachResults(c.db, receiver, results);
                }
                if (!unstored)
                    unstored = batch.Commit();
                if (unstored)
                    break;
            }
            if (c.gauge.Result() == 2)
                break;
        }
        // The receivers evaluated so far are kept however the loop ended, unless they could not be stored.
        if (unstored)
            batch.Abort();
        else
            unstored = batch.Commit();
        run.stop = true;
        if (unstored) {
            ReportDBError(window, unstored.code, kCalcSndFile, unstored.line);
            end.failed = end.unstored = true;
            raised = nullptr;
        } else if (!end.failed && !raised && walk.status != PtOK && walk.status != PtEndOfSet &&
                   !end.stopped && c.gauge.Result() != 2) {
            ReportDBError(window, walk.status, kCalcSndFile, 3015);
            end.failed = true;
        }
        workers.Join();
    }
    boxes.ShowHeld();
    databases.clear();
    CloseDictionary(dictionary);
    if (raised)
        std::rethrow_exception(raised);
    return true;
}

// Not reported: after a failed store this store can only fail for the cause already shown.
void StoreStateUnreported(FVEPDocument& doc, int16 state) {
    if (FPreferences* p = doc.GetPreferences()) {
        p->resultsState = state;
        p->Store(3);
        p->Release();
    }
}

// After results could not be stored: the state a Cancel would leave, so that the next calculation resumes
// with the receivers that have none. Its store is not reported, as it fails for the cause already shown.
void EndUnstored(FVEPDocument& doc, const ReceiverLoopEnd& end) {
    StoreStateUnreported(doc, end.position <= 0 ? 0 : 1);
    doc.NotifyViews(vnSoundLevelsCalculated);
}

// The normal end: the model is taken down, the run's resultsState says how far the calculation came and
// the views are told.
void FinishCalculation(FVEPDocument& doc, CalculationModel& model, IProgressGauge& gauge,
                       const ReceiverLoopEnd& end, int32 receiverCount) {
    model.bridge.reset();
    model.Manager().Reset();
    model.energyList->ClearEntries();
    int16 state = 2;
    if (gauge.Result() == 2 || end.stopped)
        state = end.position <= 0 ? 0 : receiverCount > end.position ? 1 : 2;
    StoreResultsState(doc, state, 3060);
    doc.NotifyViews(vnSoundLevelsCalculated);
    DeleteRunTimeRecords(doc.GetDatabase());
}

// The invalidated receivers with their faults, a line each, the first ten of them.
std::string InvalidatedLines(const std::vector<std::string>& invalidated) {
    constexpr std::size_t shown = 10;
    std::string text;
    for (std::size_t i = 0; i < invalidated.size() && i < shown; ++i)
        text += "\n " + invalidated[i];
    if (invalidated.size() > shown)
        text += "\n and " + std::to_string(invalidated.size() - shown) + " more.";
    return text;
}

} // namespace

void RunSoundCalculation(HWND window, FVEPDocument& doc, int16& invalidCount,
                         std::vector<std::string>* invalidated, std::vector<std::string>* uncut) {
    invalidCount = 0;
    Transactor transactor(doc, 25655, 25651);
    if (!transactor.Begun())
        return;
    const RunTimeRecordsRelease records(doc.GetDatabase());
    if (!HasEnoughRoadwaysAndReceivers(doc)) {
        MessageBox(window,
                   "There are no longer enough\nroadways and receivers to allow\na calculation to proceed",
                   kCaption, MB_OK);
        return;
    }
    FResourceString strings(ApplicationModule(), 255);
    int16 oldState = 0;
    if (!MarkCalculationRunning(doc, oldState))
        return;

    FWaitCursorScope wait;
    std::unique_ptr<IProgressGauge> gauge = CreateProgressGauge(window, 0, 100, "Calculate Sound Levels");
    gauge->EnableOkButton(false);
    gauge->EnableCancelButton(false);
    bool removeOld = false;
    if (!DecideOldResults(window, doc, strings, oldState, removeOld))
        return;
    // Old results go only once the run is known to be calculable; a refused run keeps them valid.
    if (!PassInputCheck(window, doc, *gauge, strings)) {
        StoreResultsState(doc, oldState, 2080);
        return;
    }
    gauge->SetMessageText("Preparing for calculation");
    gauge->SetDetailText("");
    gauge->Show(true);
    if (!InputIsCalculable(window, doc, *gauge)) {
        StoreResultsState(doc, oldState, 2080);
        return;
    }
    if (removeOld) {
        if (RemovePreviousResults(doc, gauge.get()) != PtOK) {
            StoreStateUnreported(doc, oldState);
            return;
        }
        gauge->SetMessageText("Preparing for calculation");
        gauge->SetDetailText("");
        gauge->Show(true);
    }
    DiagnosticStreams streams;
    std::unique_ptr<CalculationModel> built = BuildModel(doc, strings, streams.vert.get());
    CalculationModel& model = *built;

    ReceiverWalk walk(doc.GetDatabase());
    const int32 receiverCount = walk.Count();
    if (receiverCount <= 0) {
        MessageBox(window, "No receivers to evaluate", "Calc break", MB_OK);
        return;
    }
    gauge->SetMessageText(strings.Load(26003));
    gauge->SetRange(0, receiverCount);
    gauge->EnableCancelButton(true);
    gauge->Show(true);

    CalculationContext context{doc.GetDatabase(),
                               strings,
                               *gauge,
                               model,
                               streams.horz.get(),
                               streams.emit.get(),
                               doc.TreeZones() && doc.TreeZones()->Count() > 0,
                               doc.GroundZones() && doc.GroundZones()->Count() > 0,
                               invalidated,
                               uncut};
    // The diagnostic files keep the one-thread order.
    const int threads = streams.Any() ? 1 : CalculationThreadCount();
    ReceiverLoopEnd end;
    std::string note;
    if (threads < 2 || !RunReceiverLoopOnThreads(window, doc, context, threads, end, invalidCount, note))
        end = RunReceiverLoop(window, context, walk, invalidCount);
    if (!note.empty() && !end.failed)
        MessageBox(window, note.c_str(), kCaption, MB_OK | MB_ICONINFORMATION);
    if (end.unstored)
        EndUnstored(doc, end);
    if (end.failed)
        return;
    FinishCalculation(doc, model, *gauge, end, receiverCount);
}

int16 CalculateSoundLevels(HWND window, FVEPDocument& doc) {
    FCalculationBusy scope;
    if (!scope.Acquired())
        return 0;
    FFloatExceptionHandler trap;
    trap.Install();
    int16 count = 0;
    std::vector<std::string> invalidated, uncut;
    try {
        RunSoundCalculation(window, doc, count, &invalidated, &uncut);
        if (!uncut.empty()) {
            char text[128];
            std::snprintf(text, sizeof text, "A cut could not be evaluated:\n %d receiver%s invalidated.",
                          int(uncut.size()), uncut.size() > 1 ? "s" : "");
            MessageBox(window, text + InvalidatedLines(uncut), kCaption, MB_OK);
        }
        if (count > 0) {
            char text[128];
            std::snprintf(text, sizeof text,
                          "Floating Point Exceptions during calculation:\n %d receiver%s invalidated.",
                          int(count), count > 1 ? "s" : "");
            MessageBox(window, text + InvalidatedLines(invalidated), kCaption, MB_OK);
        }
    } catch (const FFloatingPointException& e) {
        MessageBox(window, e.Name(), kCaption, MB_OK);
    }
    trap.Remove();
    return 0;
}
