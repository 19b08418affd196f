/*
 * Computes the level at a grid node by moving one in-memory receiver there and walking the energy
 * list, the legs and the intersects for it. ContourEvaluation owns these parts and
 * ChainedCalculator wraps it, with calls going both ways: EvaluatePoint enters Evaluate, which
 * calls Accumulate for each elemental pair, which returns through SourceEnergy and BandEnergy to
 * the same evaluation. The receiver, the packages and the noise manager are shared by successive
 * nodes, so a calculator can serve only one node at a time. A calculation thread therefore gets
 * its own calculator through CopyFor.
 */
#include "CALCSND/contour/ContourCalculators.h"

#include "CALCSND/CALCSND.h"
#include "CALCSND/CalcEnergyList.h"
#include "CALCSND/CalcThreads.h"
#include "CALCSND/EMIT.h"
#include "CALCSND/PertManRun.h"
#include "CALCSND/RunEmissionValues.h"
#include "CALCSND/contourfiles/FGridWriter.h"
#include "CALCSND/geometry/CalcIntersects.h"
#include "CALCSND/geometry/CalcLegs.h"
#include "CALCSND/geometry/VEPAcousticTriangle.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/document/FContourScratch.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "platform/base/FResourceString.h"
#include "platform/base/FloatTrap.h"
#include "platform/base/ProgressGauge.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <type_traits>

namespace {

constexpr const char* kContourFile = "..\\CALCSND\\CONTOUR";
// Shared by the evaluations of all threads and read without a lock, so it should change only while
// no node is being evaluated.
void (*attenuationProbe)() = nullptr;

template <class Set> bool HasMembers(Set* set) {
    return set && set->Count() > 0;
}

// The contour receiver and its point live in memory only, in whichever copy of the run evaluates the
// nodes: nothing of them is ever written to the run, so no kill, full disk or failed delete can leave them
// there.
class FContourReceiver final : public FReceiver {
    PT_DECLARE_CLASS(FContourReceiver)
};
class FContourReceiverPoint final : public FPoint {
    PT_DECLARE_CLASS(FContourReceiverPoint)
};
PT_DEFINE_CLASS(FContourReceiver, FReceiver, kClassContourReceiver, PtMemoryResident);
PT_DEFINE_CLASS(FContourReceiverPoint, FPoint, kClassContourReceiverPoint, PtMemoryResident);

} // namespace

void SetContourAttenuationProbe(void (*probe)()) {
    attenuationProbe = probe;
}

// Everything the receiver calculation builds once per run, and the contour receiver moved to each node.
class ContourEvaluation {
public:
    // Over the run's document: the calling thread's evaluation, which loads the user-defined vehicles.
    ContourEvaluation(FVEPDocument& doc, float gridHeight, FPreferences* preferences)
        : ContourEvaluation(doc.GetDatabase(), gridHeight, preferences, HasMembers(doc.TreeZones()),
                            HasMembers(doc.GroundZones()), doc.GetEmission(), true) {}
    // Over a calculation thread's copy of the run, whose emissions it finds; the vehicles are the calling
    // thread's.
    ContourEvaluation(PtBase* db, float gridHeight, FPreferences* preferences, bool treeZones,
                      bool groundZones)
        : ContourEvaluation(db, gridHeight, preferences, treeZones, groundZones, FirstOf<FEmission>(db),
                            false) {}

    // db is not owned and must still be open here, because the receiver, its point and the
    // run-time records are deleted through it. The point goes before the receiver that refers to
    // it.
    ~ContourEvaluation() {
        trap.Remove();
        noise->Manager().Reset();
        energyList->ClearEntries();
        bridge.reset();
        // Both live in memory only: their deletion touches no file.
        if (const int16 code = point->Delete())
            ReportDBError(nullptr, code, kContourFile, 118);
        receiver->ReleasePoint(point);
        if (const int16 code = receiver->Delete())
            ReportDBError(nullptr, code, kContourFile, 120);
        receiver->Release();
        DeleteRunTimeRecords(db);
        ReleaseRunTimeRecords(db);
    }

    ContourEvaluation(const ContourEvaluation&) = delete;
    ContourEvaluation& operator=(const ContourEvaluation&) = delete;

    float Evaluate(ContourCalculator& calc, double x, double y, double z);
    float SourceEnergy(FBarrierDesign* design, int16& exceptionCount);
    // Any band but kReferenceBand answers 0. Accumulate asks for kContourEntryBand, so the two
    // constants must name the same band, or entryEnergy stays 0 and Next has nothing to judge the
    // walk by.
    float BandEnergy(int16 band) const {
        return band == kReferenceBand ? float(noise->Manager().GetReferenceBandEnergy()) : 0.0f;
    }

    IProgressGauge* gauge = nullptr;
    const float gridHeight;
    // Kept as members so that CopyAs can hand them to a thread's evaluation, which has no document
    // to ask.
    const bool treeZones, groundZones;

private:
    ContourEvaluation(PtBase* db, float gridHeight, FPreferences* preferences, bool treeZones,
                      bool groundZones, FEmission* emission, bool loadVehicles)
        : gridHeight(gridHeight), treeZones(treeZones), groundZones(groundZones), db(db),
          strings(ApplicationModule(), 255) {
        energyList = std::make_unique<CalcEnergyList>(db, preferences, emission);
        legs = std::make_unique<CalcLegs>(db, &strings);
        intersects = std::make_unique<CalcIntersects>(db, &strings);
        noise = std::make_unique<FRunNoiseManager>(*energyList, preferences, emission);
        bridge = std::make_unique<VEPAcousticTriangle>(preferences, nullptr, 0);

        receiver = new FContourReceiver;
        receiver->SetName(kContourReceiverName);
        receiver->heightAboveGround.value = gridHeight;
        point = new FContourReceiverPoint;
        if (const int16 code = receiver->AssignToDatabase(db))
            ReportDBError(nullptr, code, kContourFile, 101);
        if (const int16 code = point->AssignToDatabase(db))
            ReportDBError(nullptr, code, kContourFile, 103);
        if (const int16 code = point->Store(3))
            ReportDBError(nullptr, code, kContourFile, 105);
        receiver->GetPointSet()->Append(point);
        if (const int16 code = receiver->Store(3))
            ReportDBError(nullptr, code, kContourFile, 108);
        // User-defined vehicles are loaded once, by the evaluation over the document, so that one
        // has to exist before a thread's evaluation computes.
        if (loadVehicles)
            LoadUserDefinedVehicles(emission);
        // Gives up the reference the public constructors obtained, after the parts that take the
        // emission have been built.
        if (emission)
            emission->Release();
        // A trap already in place (the contour command's) stays; otherwise this one guards the nodes.
        trap.Install();
    }

    void Detail(const std::string& text) {
        if (gauge) {
            gauge->SetDetailText(text);
            gauge->Show(true);
        }
    }
    // The node's value after a database error of the walk: reported, counted, and no value, so that a
    // level the walk could not finish never reaches the grid as a real one.
    static float Failed(ContourCalculator& calc, int16 code, int line) {
        ReportDBError(nullptr, code, kContourFile, line);
        return Unfinished(calc);
    }
    // For a failure already reported: it counts the node without another box. errorFlag stays 0,
    // so the caller has to return this value at once instead of going on with the walk.
    static float Unfinished(ContourCalculator& calc) {
        ++calc.failedNodes;
        return GridNoValue;
    }

    PtBase* db;
    // Members are destroyed in reverse order of declaration. legs and intersects are given the
    // address of strings, and noise is built on *energyList, so both of those must stay declared
    // ahead of their users.
    FResourceString strings;
    std::unique_ptr<CalcEnergyList> energyList;
    std::unique_ptr<CalcLegs> legs;
    std::unique_ptr<CalcIntersects> intersects;
    std::unique_ptr<FRunNoiseManager> noise;
    std::unique_ptr<VEPAcousticTriangle> bridge;
    FFloatExceptionHandler trap;
    FReceiver* receiver = nullptr;
    FPoint* point = nullptr;
};

// Three nested walks: the road segments of the energy list, the leg pairs of each segment, and the
// intersect pairs of each leg pair, where Accumulate adds one energy per design. A database error
// in a walk gives GridNoValue and raises failedNodes. A negative energy sets errorFlag, which ends
// all three walks and gives GridNoValue without that count.
float ContourEvaluation::Evaluate(ContourCalculator& calc, double x, double y, double z) {
    point->x.value = float(x);
    point->y.value = float(y);
    point->z.value = float(z);
    calc.Reset();
    // Left set by a failed node, the flag would stop the walk of every later node before its first
    // segment. exceptionCount and failedNodes are not cleared, as they add up over the grid.
    calc.errorFlag = 0;
    FNoiseManager& manager = noise->Manager();

    FPolylineObject* treeZone = nullptr;
    FPolylineObject* groundZone = nullptr;
    int16 treeFound = 0, groundFound = 0;
    if (treeZones) {
        Detail("Scanning tree zones");
        FindTreeZoneAt(db, point, treeFound, treeZone);
    }
    if (groundZones) {
        Detail("Scanning ground zones");
        FindGroundZoneAt(db, point, groundFound, groundZone);
    }
    // Releases the zones found for this node on whichever return is taken. They must live through
    // the whole walk, since legs->Run receives them for every segment.
    struct ZoneHold {
        FPolylineObject*& tree;
        FPolylineObject*& ground;
        ~ZoneHold() {
            if (tree)
                tree->Release();
            if (ground)
                ground->Release();
        }
    } zones{treeZone, groundZone};

    Detail(strings.Load(26004));
    // Built anew for each node because the receiver's point has moved. If the list comes back at
    // its end, the loop is skipped, the sums stay 0 and GetLevel answers 0.
    energyList->Build(receiver);
    if (energyList->walk.status != PtOK && energyList->walk.status != PtEndOfSet)
        return Failed(calc, energyList->walk.status, 2160);
    energyList->First();
    FPointValues receiverValues;
    receiverValues.x = point->x.value;
    receiverValues.y = point->y.value;
    receiverValues.z = point->z.value;

    while (energyList->walk.status == PtOK && calc.errorFlag == 0) {
        FRoadSegment* segment = energyList->Current();
        calc.entryEnergy = 0.0f;
        const double a = ReceiverAdjustment(receiver, segment);
        // Turns the adjustment from decibels into an energy factor: 3 dB gives about 1.995 and -10
        // dB about 0.1. An adjustment of exactly 0 skips the power and gives 1.
        manager.receiverAdjustment = a == 0.0 ? 1.0 : double(float(std::pow(10.0, a / 10.0)));
        segment->SetUpEmissions(noise.get());
        Detail(strings.Load(26005));
        // Clears the run-time records of the segment before, so that they do not mix with those of
        // this one.
        DeleteRunTimeRecords(db);
        legs->Run(receiver, segment, groundZone, groundFound, treeZone, treeFound);
        legs->FirstPair();
        while (legs->status == PtOK && calc.errorFlag == 0) {
            Detail(strings.Load(26007));
            intersects->Run(receiver, segment, legs.get());
            intersects->FirstPair();
            while (intersects->status == PtOK) {
                const float t1 = intersects->LeftSourceAlong();
                const float t2 = intersects->RightSourceAlong();
                // The emissions and the geometry factor belong to the stretch from t1 to t2 of the
                // segment, so both steps come before Accumulate, which reads the manager's total
                // energy.
                manager.AddAcceleratingEmissions(t1, t2);
                if (const FNoiseSegmentValues* v = manager.Segment())
                    manager.geometryFactor = double(GeometryFactor(v->start, v->end, receiverValues, t1, t2));
                FPackageHeights first, second;
                first.Load(intersects->left);
                second.Load(intersects->right);
                ComputeIntersectionHeights(first.Values());
                ComputeIntersectionHeights(second.Values());
                // SourceEnergy loads the heights from the same two packages again, so the computed
                // ones must be written back before Accumulate runs.
                first.WriteBack();
                second.WriteBack();
                intersects->MarkPerturbableBarriers();
                calc.Accumulate();
                if (calc.errorFlag != 0)
                    break;
                intersects->NextPair();
            }
            if (intersects->status != PtOK && intersects->status != PtEndOfSet) {
                // The code is copied first, because Clear works on the object that holds the
                // status.
                const int16 code = intersects->status;
                intersects->Clear();
                legs->Clear();
                return Failed(calc, code, 2855);
            }
            intersects->Clear();
            if (calc.errorFlag != 0)
                break;
            legs->NextPair();
        }
        if (legs->status != PtOK && legs->status != PtEndOfSet && calc.errorFlag == 0) {
            const int16 code = legs->status;
            legs->Clear();
            // A failed build was reported where it failed.
            return legs->buildFailure ? Unfinished(calc) : Failed(calc, code, 2907);
        }
        legs->Clear();
        if (calc.errorFlag != 0)
            break;
        // By now entryEnergy holds the band energy of all pairs of this segment under the first
        // design, so Next can only be called after both inner walks have ended.
        energyList->Next(calc.entryEnergy);
        calc.entryEnergy = 0.0f;
    }
    // The outer loop also ends on a database error. Without this test the partial sum would be
    // returned as a level.
    if (calc.errorFlag == 0 && energyList->walk.status != PtOK && energyList->walk.status != PtEndOfSet)
        return Failed(calc, energyList->walk.status, 2945);
    DeleteRunTimeRecords(db);
    return calc.errorFlag != 0 ? GridNoValue : calc.GetLevel();
}

// Evaluates the current pair of packages under one design. The design's heights are written into
// the packages themselves, so in a two-design calculator the second call starts from the packages
// as the first left them. A null design also passes through ApplyDesignHeights, which then
// receives nullptr.
float ContourEvaluation::SourceEnergy(FBarrierDesign* design, int16& exceptionCount) {
    FNoiseManager& manager = noise->Manager();
    const FDesignPerturbationNumber numbers = DesignNumbersOf(design);
    for (FIntersectPackage* package : {intersects->left, intersects->right}) {
        FPackageHeights heights;
        heights.Load(package);
        ApplyDesignHeights(heights.Values(), design ? &numbers : nullptr);
        heights.WriteBack();
    }
    bridge->UseLegs(intersects->left, intersects->right, intersects->ElementalAngle(*point),
                    manager.stackSourcesPresent, 0);
    int16 status = 0;
    try {
        // Flags raised by earlier arithmetic are cleared, so that a fault found below belongs to
        // this evaluation.
        FFloatExceptionHandler::ClearFlags();
        status = bridge->CalcAttenuations(&manager.attenuation[0][0]);
        if (attenuationProbe)
            attenuationProbe();
        FFloatExceptionHandler::CheckFlags();
    } catch (const FFloatingPointException&) {
        // The fault ends here instead of ending the grid. The manager is given status 1, and
        // whether the node fails depends on the sign of the energy returned, which CheckedEnergy
        // tests.
        status = 1;
        ++exceptionCount;
    }
    manager.attenuationStatus = status;
    return float(manager.GetTotalEnergy());
}

// The design is stored as a plain pointer and held stays empty, so the caller's reference to it
// must outlast the calculator.
template <class Base>
ChainedCalculator<Base>::ChainedCalculator(FVEPDocument& doc, float gridHeight, FBarrierDesign* design, HWND,
                                           FPreferences* preferences)
    : chain(std::make_unique<ContourEvaluation>(doc, gridHeight, preferences)) {
    this->firstDesign = design;
}

template <class Base>
ChainedCalculator<Base>::ChainedCalculator(PtBase* db, float gridHeight, FBarrierDesign* design,
                                           FPreferences* preferences, bool treeZones, bool groundZones)
    : chain(std::make_unique<ContourEvaluation>(db, gridHeight, preferences, treeZones, groundZones)) {
    this->firstDesign = design;
}

// The chain was built with the preferences that a copy keeps in held, so it is destroyed before
// they are released.
template <class Base> ChainedCalculator<Base>::~ChainedCalculator() {
    chain.reset();
    for (PtObject* object : held)
        object->Release();
}

namespace {
// The object of the copy with the identity of original, held; false when it cannot be loaded as a T.
template <class T> bool LoadSame(PtBase* db, T* original, T*& copy) {
    // A null original is a success with a null copy, which lets a calculator without a design be
    // copied. An object of another type is released again and counts as a failure.
    copy = nullptr;
    if (!original)
        return true;
    PtObject* object = nullptr;
    if (db->Load(original->ObjectId(), object) != PtOK)
        return false;
    copy = dynamic_cast<T*>(object);
    if (!copy)
        object->Release();
    return copy != nullptr;
}
} // namespace

// Builds the same calculator over db from objects loaded there, never from the original's
// pointers, which belong to another copy of the run. If the preferences or a design cannot be
// loaded, the result is nullptr.
template <class Base>
template <class Derived>
std::unique_ptr<ContourCalculator> ChainedCalculator<Base>::CopyAs(PtBase* db) const {
    FPreferences* preferences = FirstOf<FPreferences>(db);
    FBarrierDesign* first = nullptr;
    FBarrierDesign* second = nullptr;
    bool loaded = preferences && LoadSame(db, this->firstDesign, first);
    // Has to be if constexpr: ContourCalculator has no secondDesign, so an ordinary if would not
    // compile for that base.
    if constexpr (std::is_base_of_v<DoubleCalculator, Base>)
        loaded = loaded && LoadSame(db, this->secondDesign, second);
    std::unique_ptr<Derived> copy;
    if (loaded) {
        copy = std::make_unique<Derived>(db, chain->gridHeight, first, preferences, chain->treeZones,
                                         chain->groundZones);
        // A noise reduction has a null first design and carries its only design here.
        if constexpr (std::is_base_of_v<DoubleCalculator, Base>)
            copy->secondDesign = second;
    }
    // Each loaded reference goes to exactly one place: into the copy's held list, released by its
    // destructor, or back at once when no copy was made.
    for (PtObject* object :
         {static_cast<PtObject*>(preferences), static_cast<PtObject*>(first), static_cast<PtObject*>(second)})
        if (object) {
            if (copy)
                copy->held.push_back(object);
            else
                object->Release();
        }
    return copy;
}

// The class is named explicitly so that the copy answers GetContourType as the original does.
std::unique_ptr<ContourCalculator> SoundLevelCalculator::CopyFor(PtBase* db) const {
    return CopyAs<SoundLevelCalculator>(db);
}

std::unique_ptr<ContourCalculator> NoiseReductionCalculator::CopyFor(PtBase* db) const {
    return CopyAs<NoiseReductionCalculator>(db);
}

std::unique_ptr<ContourCalculator> LevelDiffCalculator::CopyFor(PtBase* db) const {
    return CopyAs<LevelDiffCalculator>(db);
}

template <class Base> float ChainedCalculator<Base>::EvaluatePoint(double x, double y, double z) {
    return chain->Evaluate(*this, x, y, z);
}

// The count is passed by reference because it belongs to the calculator, where the grid's caller
// reads it.
template <class Base> float ChainedCalculator<Base>::SourceEnergy(FBarrierDesign* design) {
    return chain->SourceEnergy(design, this->exceptionCount);
}

template <class Base> float ChainedCalculator<Base>::BandEnergy(int16 band) const {
    return chain->BandEnergy(band);
}

// CopyAs does not pass the gauge on, so a thread's evaluation keeps a null gauge and its Detail
// calls do nothing.
template <class Base> void ChainedCalculator<Base>::SetGauge(IProgressGauge* gauge) {
    chain->gauge = gauge;
}

// The member templates are defined only in this source file, and the header declares these two
// instantiations extern. A further base class needs its own line in both places, or it will not
// link.
template class ChainedCalculator<ContourCalculator>;
template class ChainedCalculator<DoubleCalculator>;

// The first design is null, meaning no barriers, and the given one becomes the second. With 65 dB
// without barriers and 58 dB with them, GetLevel gives 7, so a positive value is a reduction.
NoiseReductionCalculator::NoiseReductionCalculator(FVEPDocument& doc, float gridHeight,
                                                   FBarrierDesign* design, HWND owner,
                                                   FPreferences* preferences)
    : ChainedCalculator(doc, gridHeight, nullptr, owner, preferences) {
    secondDesign = design;
}
