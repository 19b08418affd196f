#include "CALCSND/CALCSND.h"

#include "CALCSND/CalcEnergyList.h"
#include "CALCSND/PertManRun.h"
#include "CALCSND/RunEmissionValues.h"
#include "CALCSND/geometry/CalcBreak.h"
#include "CALCSND/geometry/CalcIntersects.h"
#include "CALCSND/geometry/CalcLegs.h"
#include "CALCSND/geometry/FReceiverResults.h"
#include "CALCSND/geometry/PolyWrapLL.h"
#include "CALCSND/geometry/VEPAcousticTriangle.h"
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

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kCaption = "Calculate Sound";
constexpr double kEnergyCap = 3.37e38;

bool busy = false;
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

FCalculationBusy::FCalculationBusy() : acquired(!busy) {
    busy = true;
}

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

void RemovePreviousResults(FVEPDocument& doc, IProgressGauge* gauge) {
    ReceiverWalk walk(doc.GetDatabase());
    gauge->SetMessageText("Removing previous results");
    gauge->SetRange(0, walk.Count() - 1);
    gauge->Show(true);
    int i = 0;
    for (walk.First(); walk.status == PtOK; walk.Next(), ++i) {
        FReceiver* r = walk.receiver;
        if (r->results.HasTarget()) {
            if (const int16 code = r->results.DeleteTarget())
                ReportDBError(nullptr, code, kCalcSndFile, 761);
            if (const int16 code = r->results.SetTarget(nullptr))
                ReportDBError(nullptr, code, kCalcSndFile, 767);
            if (const int16 code = r->Store(3))
                ReportDBError(nullptr, code, kCalcSndFile, 771);
        }
        if (r->results.HasTarget())
            CalcBreak(nullptr, "ondemand to receiver results not cleared", kCalcSndFile, 777);
        gauge->Step(i, 1, false);
    }
}

void RunSoundCalculation(HWND window, FVEPDocument& doc, int16& invalidCount) {
    invalidCount = 0;
    Transactor transactor(doc, 25655, 25651);
    if (!transactor.Begun())
        return;
    if (!HasEnoughRoadwaysAndReceivers(doc)) {
        MessageBox(window,
                   "There are no longer enough\nroadways and receivers to allow\na calculation to proceed",
                   kCaption, MB_OK);
        return;
    }
    FResourceString strings(ApplicationModule(), 255);
    PtBase* db = doc.GetDatabase();
    int16 oldState = 0;
    {
        FPreferences* p = doc.GetPreferences();
        if (!p)
            return;
        oldState = p->resultsState;
        p->resultsState = -1;
        if (const int16 code = p->Store(3))
            ReportDBError(nullptr, code, kCalcSndFile, 2040);
        p->Release();
    }

    FWaitCursorScope wait;
    std::unique_ptr<IProgressGauge> gauge = CreateProgressGauge(window, 0, 100, "Calculate Sound Levels");
    gauge->EnableOkButton(false);
    gauge->EnableCancelButton(false);

    {
        bool some = false, none = false;
        ReceiverWalk scan(db);
        for (scan.First(); scan.status == PtOK && !(some && none); scan.Next())
            (scan.receiver->results.HasTarget() ? some : none) = true;
        if (some && !none) {
            if (oldState == 0) {
                RemovePreviousResults(doc, gauge.get());
            } else if (oldState == 2) {
                if (MessageBox(window, strings.Load(26072), kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES) {
                    RemovePreviousResults(doc, gauge.get());
                } else {
                    StoreResultsState(doc, oldState, 2080);
                    return;
                }
            }
        } else if (some && none && oldState == 0) {
            RemovePreviousResults(doc, gauge.get());
        }
    }

    if (ReadSkipInputCheck()) {
        gauge->SetMessageText(strings.Load(26073));
        gauge->SetDetailText(strings.Load(26074));
        gauge->Show(true);
        gauge->Step(0, 1, false);
    } else if (CheckInput(window, doc) == 0) {
        gauge->Show(false);
        MessageBox(window, strings.Load(26077), kCaption, MB_OK);
        return;
    }

    std::unique_ptr<std::ofstream> horz, vert, emit;
    if (ReadDiagnosticsHorizontal())
        horz = std::make_unique<std::ofstream>("horzdbg.txt", std::ios::out | std::ios::trunc);
    if (ReadDiagnosticsVertical())
        vert = std::make_unique<std::ofstream>("vertdbg.txt", std::ios::out | std::ios::trunc);
    if (ReadDiagnosticsEmission())
        emit = std::make_unique<std::ofstream>("emit.csv", std::ios::out | std::ios::trunc);

    gauge->SetMessageText("Preparing for calculation");
    gauge->SetDetailText("");
    gauge->Show(true);
    FEmission* emission = doc.GetEmission();
    LoadUserDefinedVehicles(emission);
    FPreferences* preferences = doc.GetPreferences();
    auto energyList = std::make_unique<CalcEnergyList>(db, preferences, emission);
    auto legs = std::make_unique<CalcLegs>(db, &strings);
    auto intersects = std::make_unique<CalcIntersects>(db, &strings);
    auto bridge = std::make_unique<VEPAcousticTriangle>(preferences, vert.get(), 0);
    auto noise = std::make_unique<FRunNoiseManager>(*energyList, preferences, emission);
    if (preferences)
        preferences->Release();
    if (emission)
        emission->Release();
    FNoiseManager& manager = noise->Manager();

    ReceiverWalk walk(db);
    const int32 receiverCount = walk.Count();
    if (receiverCount <= 0) {
        MessageBox(window, "No receivers to evaluate", "Calc break", MB_OK);
        return;
    }
    gauge->SetMessageText(strings.Load(26003));
    gauge->SetRange(0, receiverCount);
    gauge->EnableCancelButton(true);
    gauge->Show(true);
    int32 position = -1;
    bool stop = false;
    int receiverIndex = -1;

    auto fail = [&](int16 code, int line) { ReportDBError(window, code, kCalcSndFile, line); };

    for (walk.First(); walk.status == PtOK; walk.Next()) {
        FReceiver* receiver = walk.receiver;
        FPoint* receiverPoint = walk.point;
        ++receiverIndex;
        bool invalid = false, cancelled = false;
        {
            char text[100];
            Compose(text, sizeof text, "Calculating " + NameOf(receiver) + " ...");
            gauge->SetMessageText(text);
            gauge->SetDetailText("");
            ++position;
            if (gauge->Step(position, 1, false) == 2)
                break;
        }
        if (receiver->results.HasTarget())
            continue;

        PertMan pertMan;
        FRunResultCache resultCache;
        FPolylineObject* treeZone = nullptr;
        FPolylineObject* groundZone = nullptr;
        int16 treeFound = 0, groundFound = 0;
        if (doc.TreeZones() && doc.TreeZones()->Count() > 0) {
            gauge->SetDetailText("Scanning tree zones");
            gauge->Show(true);
            FindZoneAt<FTreeZone>(db, receiverPoint, treeFound, treeZone, 817);
        }
        if (doc.GroundZones() && doc.GroundZones()->Count() > 0) {
            gauge->SetDetailText("Scanning ground zones");
            gauge->Show(true);
            FindZoneAt<FGroundZone>(db, receiverPoint, groundFound, groundZone, 856);
        }
        auto releaseZones = [&] {
            if (treeZone)
                treeZone->Release();
            if (groundZone)
                groundZone->Release();
            treeZone = groundZone = nullptr;
        };

        gauge->SetDetailText(strings.Load(26004));
        gauge->Show(true);
        energyList->Build(receiver);
        if (energyList->walk.status != PtOK && energyList->walk.status != PtEndOfSet) {
            fail(energyList->walk.status, 2160);
            releaseZones();
            return;
        }
        auto* results = new FReceiverResults;
        energyList->First();
        const FPointValues receiverValues = ValuesOf(*receiverPoint);

        while (energyList->walk.status == PtOK) {
            FRoadSegment* segment = energyList->Current();
            float segmentEnergy = 0.0f;
            const double a = ReceiverAdjustment(receiver, segment);
            manager.receiverAdjustment = a == 0.0 ? 1.0 : double(float(std::pow(10.0, a / 10.0)));
            segment->SetUpEmissions(noise.get());
            if (emit) {
                *emit << "\"Receiver:\"," << receiverPoint->x.value << ',' << receiverPoint->y.value << ','
                      << receiverPoint->z.value << ",\"" << NameOf(receiver) << "\"\n";
                manager.WriteSegmentRows(emit.get());
            }
            const int16 firstNumber = segment->firstPoint ? segment->firstPoint->pointNumber : int16(0);
            const std::string label = NameOf(segment->owner.Get()) + " " + std::to_string(firstNumber);
            gauge->SetDetailText(strings.Load(26005));
            gauge->Show(true);
            DeleteRunTimeRecords(db);

            legs->Run(receiver, segment, groundZone, groundFound, treeZone, treeFound);
            legs->FirstPair();
            while (legs->status == PtOK) {
                {
                    char text[120];
                    Compose(text, sizeof text,
                            "Subdividing elementals, seg " + std::to_string(firstNumber) + " of \n     " +
                                label);
                    gauge->SetDetailText(text);
                    gauge->Show(true);
                }
                intersects->Run(receiver, segment, legs.get());
                int16 notFirst = 0;
                intersects->FirstPair();
                while (intersects->status == PtOK) {
                    FPackageHeights first, second;
                    first.Load(intersects->left);
                    second.Load(intersects->right);
                    ComputeIntersectionHeights(first.Values());
                    ComputeIntersectionHeights(second.Values());
                    first.WriteBack();
                    second.WriteBack();

                    const float t1 = intersects->LeftSourceAlong();
                    const float t2 = intersects->RightSourceAlong();
                    manager.AddAcceleratingEmissions(t1, t2);
                    if (const FNoiseSegmentValues* v = manager.Segment())
                        manager.geometryFactor =
                            double(GeometryFactor(v->start, v->end, receiverValues, t1, t2));
                    if (emit) {
                        *emit << "\"Subdivision " << legs->pairNumber << '.' << intersects->pairNumber
                              << "\"," << t1 << ',' << t2 << '\n';
                        manager.WriteAcceleratingRows(emit.get());
                        *emit << '\n';
                    }
                    intersects->MarkPerturbableBarriers();
                    first.Load(intersects->left);
                    bridge->UseLegs(intersects->left, intersects->right, 0.0f, manager.stackSourcesPresent,
                                    notFirst);
                    notFirst = 1;

                    FBarrierPoint** chosen = bridge->SelectPerturbableBarriers();
                    FPertPointValues chosenValues[2];
                    std::array<const FPertPointValues*, 2> points{nullptr, nullptr};
                    for (int k = 0; k < 2; ++k)
                        if (chosen && chosen[k]) {
                            chosenValues[k] = PertPointOf(chosen[k]);
                            points[std::size_t(k)] = &chosenValues[k];
                        }
                    pertMan.Setup(points, first.Values());
                    bool created = false;
                    FPerturbVectorResult* record =
                        FindOrCreateRunResult(pertMan, resultCache, results, &created);
                    std::size_t level = 0;

                    float least = 0.0f;
                    bool firstLeast = true;
                    bool userBreak = false;
                    while (pertMan.running) {
                        char text[120];
                        Compose(text, sizeof text,
                                "Evaluating segment " + std::to_string(firstNumber) + " - " +
                                    std::to_string(legs->pairNumber) + "." +
                                    std::to_string(intersects->pairNumber) + "." +
                                    std::to_string(pertMan.combinationIndex) + " (" +
                                    std::to_string(pertMan.combinationCount) + ") \n     " + label);
                        if (gauge->Step(position, 1, false) == 2) {
                            userBreak = true;
                            break;
                        }
                        pertMan.ApplyCombination(first.Values());
                        first.WriteBack();
                        bridge->SetSelectedPerturbableBarriers();
                        AppendIfRoom(text, sizeof text, ".");
                        gauge->SetDetailText(text);
                        gauge->Show(true);

                        int16 status = 0;
                        try {
                            FFloatExceptionHandler::ClearFlags();
                            status = bridge->CalcAttenuations(&manager.attenuation[0][0]);
                            if (attenuationProbe)
                                attenuationProbe(receiverIndex);
                            FFloatExceptionHandler::CheckFlags();
                        } catch (const FFloatingPointException&) {
                            status = 1;
                            invalid = true;
                            ++invalidCount;
                        }
                        manager.attenuationStatus = status;
                        AppendIfRoom(text, sizeof text, ".");
                        gauge->SetDetailText(text);
                        gauge->Show(true);
                        if (emit)
                            manager.WriteAttenuationMatrix(emit.get());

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
                        if (invalid)
                            break;
                        pertMan.NextCombination();
                    }
                    if (userBreak || gauge->Result() == 2 || manager.stopRequested) {
                        cancelled = stop = true;
                        break;
                    }
                    if (firstLeast)
                        invalid = true;
                    else
                        AddEnergy(segmentEnergy, least);
                    if (invalid) {
                        results->invalid = 1;
                        break;
                    }
                    if (record && created) {
                        if (const int16 code = record->AssignToDatabase(db))
                            ReportDBError(nullptr, code, kCalcSndFile, 2841);
                        if (const int16 code = results->perturbResults.Append(record))
                            ReportDBError(nullptr, code, kCalcSndFile, 2843);
                    }
                    if (horz)
                        *horz << '\n';
                    intersects->NextPair();
                }
                if (intersects->status != PtOK && intersects->status != PtEndOfSet) {
                    fail(intersects->status, 2855);
                    intersects->Clear();
                    legs->Clear();
                    results->Release();
                    releaseZones();
                    return;
                }
                intersects->Clear();
                if (gauge->Result() == 2 || invalid || stop)
                    break;
                legs->NextPair();
            }
            if (legs->status != PtOK && legs->status != PtEndOfSet && !invalid && !stop) {
                fail(legs->status, 2907);
                legs->Clear();
                results->Release();
                releaseZones();
                return;
            }
            legs->Clear();
            if (invalid || stop || gauge->Result() == 2)
                break;
            energyList->Next(segmentEnergy);
        }
        if (energyList->walk.status != PtOK && energyList->walk.status != PtEndOfSet) {
            fail(energyList->walk.status, 2945);
            results->Release();
            releaseZones();
            return;
        }
        if (cancelled) {
            results->Release();
        } else {
            if (const int16 code = results->AssignToDatabase(db))
                ReportDBError(nullptr, code, kCalcSndFile, 2970);
            if (const int16 code = receiver->results.SetTarget(results))
                ReportDBError(nullptr, code, kCalcSndFile, 2973);
            if (const int16 code = receiver->Store(3))
                ReportDBError(nullptr, code, kCalcSndFile, 2976);
            receiver->results.UnloadTarget();
            results->Release();
        }
        releaseZones();
        if (stop || gauge->Result() == 2)
            break;
    }
    if (walk.status != PtOK && walk.status != PtEndOfSet && !stop && gauge->Result() != 2) {
        fail(walk.status, 3015);
        return;
    }

    bridge.reset();
    manager.Reset();
    energyList->ClearEntries();
    int16 state = 2;
    if (gauge->Result() == 2 || stop)
        state = position <= 0 ? 0 : receiverCount > position ? 1 : 2;
    StoreResultsState(doc, state, 3060);
    doc.NotifyViews(vnSoundLevelsCalculated);
    DeleteRunTimeRecords(db);
}

int16 CalculateSoundLevels(HWND window, FVEPDocument& doc) {
    FCalculationBusy scope;
    if (!scope.Acquired())
        return 0;
    FFloatExceptionHandler trap;
    trap.Install();
    int16 count = 0;
    try {
        RunSoundCalculation(window, doc, count);
        if (count > 0) {
            char text[128];
            std::snprintf(text, sizeof text,
                          "Floating Point Exceptions during calculation:\n %d receiver%s invalidated.",
                          int(count), count > 1 ? "s" : "");
            MessageBox(window, text, kCaption, MB_OK);
        }
    } catch (const FFloatingPointException& e) {
        MessageBox(window, e.Name(), kCaption, MB_OK);
    }
    trap.Remove();
    return 0;
}
