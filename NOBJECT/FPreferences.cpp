/*
 * Restores and stores the run's settings and builds new input objects with running numbers. Most
 * factory methods take the same path: CopyOf or MakeFrom picks the source, the template or a
 * default, Count raises the type's counter and stores the preferences, and AppendNumber finishes
 * the name. A default roadway, traffic choice or parallel-barrier source first gets its dependent
 * traffic data, and a failure there returns null before the object's own number is taken. A failed
 * store of the preferences is only reported, and the object is still returned.
 */
#include "NOBJECT/FPreferences.h"

#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/FTreeZone.h"
#include "platform/objdb/PtArchive.h"

#include <string>

PT_DEFINE_CLASS(FPreferences, PtObject, 150, 0);

namespace {
constexpr const char* kPreferFile = "..\\NOBJECT\\PREFER";

// Ones on the diagonal and zeros elsewhere, so a registration that was never made leaves
// coordinates unchanged.
void Identity(double m[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0 : 0.0;
}

// A copy of source, else of the template the reference names, else none.
template <class T> T* CopyOf(const T* source, const PtOnDemand<T>& templateRef) {
    // An explicit source wins over the template, which is then not loaded at all.
    if (source)
        return new T(*source);
    if (!templateRef.HasTarget())
        return nullptr;
    // templateRef is const, so loading and unloading go through a local reference.
    PtOnDemand<T> ref = templateRef;
    T* model = nullptr;
    // A template that can no longer be loaded leaves the defaults.
    if (ref.LoadTarget(model) != PtOK || !model)
        return nullptr;
    T* copy = new T(*model);
    // Balances the load above. It comes after the copy, because the model must stay in memory
    // while it is read.
    ref.UnloadTarget();
    return copy;
}

// Gives a plain default object where CopyOf gives null. Callers whose default object needs more
// set up, such as NewRoadway and NewTrafficChoice, call CopyOf themselves.
template <class T> T* MakeFrom(const T* source, const PtOnDemand<T>& templateRef) {
    T* copy = CopyOf(source, templateRef);
    return copy ? copy : new T();
}

// Changes the name in place: "Receiver" with 7 becomes "Receiver7", and with the separator "-" it
// would become "Receiver-7".
void AppendNumber(PtString& name, int16 n, const char* separator = "") {
    name.str() += separator + std::to_string(n);
}

// A NaN fails both comparisons and so counts as out of range.
bool InRange(float v, double low, double high) {
    return v >= low && v <= high;
}
// A step of 0 or below would make the contour levels endless.
bool StepInRange(float v) {
    return v > 0.0f && v <= 999.9;
}
} // namespace

void FContourLevelDef::persist(PtArchive& ar) {
    ar(low, high, step);
}

// The three matrices have no initial values in the class, so they must be filled here before
// anything reads or stores them.
FPreferences::FPreferences() {
    Identity(planRegistration);
    Identity(profileRegistration);
    Identity(dxfRegistration);
    ResetContourLevels();
}

void FPreferences::persist(PtArchive& ar) {
    PtObject::persist(ar);
    ar(subsourceHeight, distanceLimit, trafficEntryType, unitSystem, relativeHumidity, temperature,
       groundTypeDefault);
    ar(receiverTemplate, barrierTemplate, roadwayTemplate, treeZoneTemplate, groundZoneTemplate,
       terrainLineTemplate, buildingTemplate, contourZoneTemplate, trafficChoiceTemplate);
    // The counters are kept with the settings, so numbering goes on from the stored values and
    // does not start again at 1.
    ar(receiverCounter, barrierCounter, roadwayCounter, treeZoneCounter, groundZoneCounter,
       terrainLineCounter, buildingCounter, contourZoneCounter, trafficChoiceCounter, emSourceCounter,
       emReceiverCounter, emSurfaceCounter, emDesignCounter);
    ar(receiverPointCounter, barrierPointCounter, roadwayPointCounter, treeZonePointCounter,
       groundZonePointCounter, terrainLinePointCounter, buildingPointCounter, contourZonePointCounter,
       emSourcePointCounter, emReceiverPointCounter, emSurfacePointCounter);
    ar(popupHelp, organization, projectContract, analysisBy, runTitle, planRegistration, profileRegistration,
       dxfRegistration, registrationRotation, registrationScale, planRegistered, profileRegistered, fitToPage,
       printScale, paperUnitFactor, resultsState, soundLevelContours, levelDifferenceContours);
}

// The values must stand in the order in which FLevelSettings declares its members. They are all
// small integers, so two swapped ones would go unnoticed by the compiler and spoil comparisons
// with stored settings.
FLevelSettings FPreferences::LevelSettings() const {
    return {trafficEntryType, relativeHumidity, temperature.value, groundTypeDefault};
}

// Sound levels run from 0 to 150 in steps of 5, differences from -30 to 30 in steps of 1. Both
// sets pass CheckContourLevels.
void FPreferences::ResetContourLevels() {
    soundLevelContours = {0.0f, 150.0f, 5.0f};
    levelDifferenceContours = {-30.0f, 30.0f, 1.0f};
}

// Differences may be negative, sound levels may not: a low of -5 is accepted for the difference
// contours but makes the result 0 for the sound level contours.
int16 FPreferences::CheckContourLevels() const {
    const FContourLevelDef& s = soundLevelContours;
    const FContourLevelDef& d = levelDifferenceContours;
    bool ok = InRange(s.low, 0.0, 999.9) && InRange(s.high, 0.0, 999.9) && StepInRange(s.step) &&
              InRange(d.low, -999.9, 999.9) && InRange(d.high, -999.9, 999.9) && StepInRange(d.step);
    return ok ? 1 : 0;
}

// The counter is raised before the store, so the stored preferences already include the number
// handed out. If the store fails, the number still counts as used in memory, and the next object
// gets a different one.
int16 FPreferences::Count(int16& counter, int line) {
    ++counter;
    if (int16 code = Store())
        ReportDBError(nullptr, code, kPreferFile, line);
    return counter;
}

// The pointer leads to the member itself, so a caller can change the counter in place. Traffic
// choices and parallel-barrier designs have counters but no case here.
int16* FPreferences::ObjectCounter(int16 typeCode) {
    switch (typeCode) {
    case kTypeReceiver:
        return &receiverCounter;
    case kTypeRoadway:
        return &roadwayCounter;
    case kTypeBarrier:
        return &barrierCounter;
    case kTypeBuilding:
        return &buildingCounter;
    case kTypeElevationLine:
        return &terrainLineCounter;
    case kTypeGroundZone:
        return &groundZoneCounter;
    case kTypeTreeZone:
        return &treeZoneCounter;
    case kTypeContourZone:
        return &contourZoneCounter;
    case kTypeEMReceiver:
        return &emReceiverCounter;
    case kTypeEMSource:
        return &emSourceCounter;
    case kTypeEMSurface:
        return &emSurfaceCounter;
    default:
        return nullptr;
    }
}

// Only the latest number can go back. With the counter at 7, number 7 lowers it to 6 and the next
// object becomes 7 again; with the counter at 8, number 7 changes nothing, since lowering it would
// hand out 8 twice.
void FPreferences::TakeBackNumber(int16 typeCode, int16 number) {
    int16* counter = ObjectCounter(typeCode);
    if (!counter || number <= 0 || *counter != number)
        return;
    --*counter;
    if (int16 code = Store())
        ReportDBError(nullptr, code, kPreferFile, __LINE__);
}

// The shared path for types that need nothing beyond a numbered name. The line argument serves
// only the error report of Count.
template <class T>
T* FPreferences::NewNumbered(const T* source, const PtOnDemand<T>& templateRef, int16& counter, int line) {
    T* object = MakeFrom(source, templateRef);
    AppendNumber(object->name, Count(counter, line));
    return object;
}

// Does not use NewNumbered because the number is needed twice: with the counter at 4, the receiver
// becomes "Receiver5" with sequenceNumber 5. The copy constructor leaves the name at its default,
// so a copy of "Receiver2" does not become "Receiver25".
FReceiver* FPreferences::NewReceiver(const FReceiver* source) {
    FReceiver* receiver = MakeFrom(source, receiverTemplate);
    int16 n = Count(receiverCounter, 246);
    AppendNumber(receiver->name, n);
    receiver->sequenceNumber = n;
    return receiver;
}

FBarrier* FPreferences::NewBarrier(const FBarrier* source) {
    return NewNumbered(source, barrierTemplate, barrierCounter, 272);
}

FRoadway* FPreferences::NewRoadway(const FRoadway* source) {
    // Null here means neither a source nor a loadable template. A copied roadway gets its traffic
    // in the FRoadway copy constructor, so only a default one needs the block below.
    FRoadway* roadway = CopyOf(source, roadwayTemplate);
    if (!roadway) {
        roadway = new FRoadway();
        FTrafficChoice* traffic = NewTrafficChoice(nullptr);
        if (!traffic) {
            roadway->Release();
            return nullptr;
        }
        // Set before the store, so that the flag is saved with the traffic choice.
        traffic->assigned = 1;
        if (int16 code = traffic->AssignToDatabase(DatabaseOf())) {
            ReportDBError(nullptr, code, kPreferFile, 299);
            traffic->Release();
            roadway->Release();
            return nullptr;
        }
        if (int16 code = traffic->Store()) {
            ReportDBError(nullptr, code, kPreferFile, 305);
            traffic->Release();
            roadway->Release();
            return nullptr;
        }
        // The roadway refers to the traffic choice only once it is stored; after that the local
        // reference can be given up.
        roadway->trafficChoice.SetTarget(traffic);
        traffic->Release();
    }
    AppendNumber(roadway->name, Count(roadwayCounter, 318));
    return roadway;
}

FTreeZone* FPreferences::NewTreeZone(const FTreeZone* source) {
    return NewNumbered(source, treeZoneTemplate, treeZoneCounter, 342);
}

FGroundZone* FPreferences::NewGroundZone(const FGroundZone* source) {
    return NewNumbered(source, groundZoneTemplate, groundZoneCounter, 366);
}

FElevationLine* FPreferences::NewTerrainLine(const FElevationLine* source) {
    return NewNumbered(source, terrainLineTemplate, terrainLineCounter, 391);
}

FBuilding* FPreferences::NewBuilding(const FBuilding* source) {
    return NewNumbered(source, buildingTemplate, buildingCounter, 415);
}

FContourZone* FPreferences::NewContourZone(const FContourZone* source) {
    return NewNumbered(source, contourZoneTemplate, contourZoneCounter, 439);
}

// A default choice gets one flow for each vehicle type from kAutos to kMotorcycles, both included.
// If any flow fails, the whole choice is released and no traffic choice number is used.
FTrafficChoice* FPreferences::NewTrafficChoice(const FTrafficChoice* source) {
    FTrafficChoice* choice = CopyOf(source, trafficChoiceTemplate);
    if (!choice) {
        choice = new FTrafficChoice();
        for (int16 type = kAutos; type <= kMotorcycles; ++type) {
            auto* flow = new FVehicleFlowStruct();
            flow->vehicleType = type;
            int16 code = flow->AssignToDatabase(DatabaseOf());
            int line = 511;
            // Each step runs only if the one before succeeded, and line remembers which step
            // failed for the report.
            if (code == PtOK && (code = flow->Store()) != PtOK)
                line = 518;
            if (code == PtOK && (code = choice->vehicles.Append(flow)) != PtOK)
                line = 525;
            // The local reference is given up on success and failure alike, so this must stand
            // before the error exit.
            flow->Release();
            if (code) {
                ReportDBError(nullptr, code, kPreferFile, line);
                choice->Release();
                return nullptr;
            }
        }
    }
    AppendNumber(choice->name, Count(trafficChoiceCounter, 535));
    return choice;
}

// An emission has no counter and gets no number, but the preferences are stored all the same.
FEmission* FPreferences::NewEmission(const FEmission* source) {
    FEmission* emission = source ? new FEmission(*source) : new FEmission();
    if (int16 code = Store())
        ReportDBError(nullptr, code, kPreferFile, 561);
    return emission;
}

EMSurface* FPreferences::NewEMSurface(EMDesign* design, const EMSurface* source) {
    EMSurface* surface = source ? new EMSurface(*source) : new EMSurface();
    AppendNumber(surface->name, Count(emSurfaceCounter, 587));
    // Without a design, the reference stays as the constructor left it.
    if (design)
        surface->design.SetTarget(design);
    return surface;
}

EMReceiver* FPreferences::NewEMReceiver(EMDesign* design, const EMReceiver* source) {
    EMReceiver* receiver = source ? new EMReceiver(*source) : new EMReceiver();
    int16 n = Count(emReceiverCounter, 616);
    AppendNumber(receiver->name, n);
    receiver->number = n;
    if (design)
        receiver->design.SetTarget(design);
    return receiver;
}

EMSource* FPreferences::NewEMSource(EMDesign* design, const EMSource* source) {
    EMSource* emSource = nullptr;
    if (source) {
        emSource = new EMSource(*source);
    } else {
        emSource = new EMSource();
        // Unlike in NewRoadway, the traffic choice is neither assigned nor stored here. If it
        // cannot be made, null is returned before a source number is taken.
        FTrafficChoice* traffic = NewTrafficChoice(nullptr);
        if (!traffic) {
            emSource->Release();
            return nullptr;
        }
        traffic->assigned = 1;
        // The source holds its traffic until both are stored together.
        emSource->trafficChoice.SetTarget(traffic);
        traffic->Release();
    }
    int16 n = Count(emSourceCounter, 661);
    AppendNumber(emSource->name, n);
    emSource->number = n;
    if (design)
        emSource->design.SetTarget(design);
    return emSource;
}

// The receiver is used only when a point is given too; otherwise a default object results. Numbers
// come from the counter that NewEMReceiver uses, but a "-" precedes them here.
EMReceiver* FPreferences::NewEMReceiverFromReceiver(EMDesign* design, FReceiver* receiver, FPoint* point) {
    EMReceiver* emReceiver = receiver && point ? new EMReceiver(*receiver) : new EMReceiver();
    int16 n = Count(emReceiverCounter, 691);
    AppendNumber(emReceiver->name, n, "-");
    emReceiver->number = n;
    if (design)
        emReceiver->design.SetTarget(design);
    return emReceiver;
}

// Needs both the roadway and its point to take over their data; with either missing, the source is
// a default one, without the traffic choice that NewEMSource would make.
EMSource* FPreferences::NewEMSourceFromRoadway(EMDesign* design, FRoadway* roadway, FRoadPoint* roadPoint) {
    EMSource* emSource = roadway && roadPoint ? new EMSource(*roadway, *roadPoint) : new EMSource();
    int16 n = Count(emSourceCounter, 722);
    AppendNumber(emSource->name, n, "-");
    emSource->number = n;
    if (design)
        emSource->design.SetTarget(design);
    return emSource;
}

EMDesign* FPreferences::NewEMDesign(FPoint* firstPoint, FPoint* secondPoint, const EMDesign* source) {
    EMDesign* design = source ? new EMDesign(*source) : new EMDesign();
    AppendNumber(design->name, Count(emDesignCounter, 754));
    // Each point is handled on its own: a null one is skipped, and a failure is reported without
    // stopping the other. The design is returned in every case, possibly with fewer than two
    // points added.
    for (FPoint* point : {firstPoint, secondPoint}) {
        if (!point)
            continue;
        if (int16 code = point->AssignToDatabase(DatabaseOf())) {
            ReportDBError(nullptr, code, kPreferFile, 772);
            continue;
        }
        if (int16 code = design->points.Append(point)) {
            ReportDBError(nullptr, code, kPreferFile, 777);
            continue;
        }
        // Stored last, so a point that could not be assigned or appended is not written here.
        if (int16 code = point->Store())
            ReportDBError(nullptr, code, kPreferFile, 782);
    }
    return design;
}
