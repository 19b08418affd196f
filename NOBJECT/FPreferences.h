#pragma once
// The run's one preferences object: the settings that belong to the run, the templates and counters of new
// objects, and the factory that makes every new input object, traffic choice and parallel-barrier object.

#include "NOBJECT/Float32Converter.h"
#include "platform/objdb/PtSet.h"

class FReceiver;
class FBarrier;
class FRoadway;
class FTreeZone;
class FGroundZone;
class FElevationLine;
class FBuilding;
class FContourZone;
class FTrafficChoice;
class FEmission;
class FPoint;
class FRoadPoint;
class EMDesign;
class EMReceiver;
class EMSource;
class EMSurface;

// The settings of a run that its sound levels are calculated with: stored levels stand for these only.
struct FLevelSettings {
    int16 trafficEntryType = 0;
    int16 relativeHumidity = 0;
    int16 temperature = 0;
    int16 groundTypeDefault = 0;
    bool operator==(const FLevelSettings&) const = default;
};

struct FContourLevelDef {
    void persist(PtArchive& ar);

    float low = 0.0f;
    float high = 0.0f;
    float step = 0.0f;
};

class FPreferences : public PtObject {
    PT_DECLARE_CLASS(FPreferences)
public:
    FPreferences();
    FPreferences(const FPreferences&) = delete;
    FPreferences& operator=(const FPreferences&) = delete;

    void persist(PtArchive& ar) override;

    void ResetContourLevels();
    FLevelSettings LevelSettings() const;
    // 1 when every contour level lies in range and both steps are above 0.
    int16 CheckContourLevels() const;

    // The factory: a copy of source, else of the type's template, else a default object; the counter is
    // incremented, the preferences stored and the counter appended to the class's default name. The new
    // object is in memory only, not assigned.
    FReceiver* NewReceiver(const FReceiver* source = nullptr);
    FBarrier* NewBarrier(const FBarrier* source = nullptr);
    FRoadway* NewRoadway(const FRoadway* source = nullptr);
    FTreeZone* NewTreeZone(const FTreeZone* source = nullptr);
    FGroundZone* NewGroundZone(const FGroundZone* source = nullptr);
    FElevationLine* NewTerrainLine(const FElevationLine* source = nullptr);
    FBuilding* NewBuilding(const FBuilding* source = nullptr);
    FContourZone* NewContourZone(const FContourZone* source = nullptr);
    // The counter that numbers new objects of an object type code (none for other codes).
    int16* ObjectCounter(int16 typeCode);
    // An object that never went into the run gives its number back while no later object has taken one,
    // so that the next new object of its type gets it.
    void TakeBackNumber(int16 typeCode, int16 number);
    FTrafficChoice* NewTrafficChoice(const FTrafficChoice* source = nullptr);
    FEmission* NewEmission(const FEmission* source = nullptr);
    EMSurface* NewEMSurface(EMDesign* design = nullptr, const EMSurface* source = nullptr);
    EMReceiver* NewEMReceiver(EMDesign* design = nullptr, const EMReceiver* source = nullptr);
    EMSource* NewEMSource(EMDesign* design = nullptr, const EMSource* source = nullptr);
    EMReceiver* NewEMReceiverFromReceiver(EMDesign* design, FReceiver* receiver, FPoint* point);
    EMSource* NewEMSourceFromRoadway(EMDesign* design, FRoadway* roadway, FRoadPoint* roadPoint);
    // The two points are assigned to the preferences' database, appended to the design's points and stored.
    EMDesign* NewEMDesign(FPoint* firstPoint, FPoint* secondPoint, const EMDesign* source = nullptr);

    Float32MetersFeet subsourceHeight{11.48f};
    Float32MetersFeet distanceLimit{492.13f};
    // 0 "LAeq1h Volumes", 1 "LAeq1h Percentages", 2 "Ldn", 3 "Lden".
    int16 trafficEntryType = 0;
    // 0 English, 1 metric.
    int16 unitSystem = 1;
    int16 relativeHumidity = 50;
    Int16DegreesCtoF temperature{68};
    int16 groundTypeDefault = 4;

    PtOnDemand<FReceiver> receiverTemplate;
    PtOnDemand<FBarrier> barrierTemplate;
    PtOnDemand<FRoadway> roadwayTemplate;
    PtOnDemand<FTreeZone> treeZoneTemplate;
    PtOnDemand<FGroundZone> groundZoneTemplate;
    PtOnDemand<FElevationLine> terrainLineTemplate;
    PtOnDemand<FBuilding> buildingTemplate;
    PtOnDemand<FContourZone> contourZoneTemplate;
    PtOnDemand<FTrafficChoice> trafficChoiceTemplate;

    // The last number given to a new object of each type; they only grow.
    int16 receiverCounter = 0;
    int16 barrierCounter = 0;
    int16 roadwayCounter = 0;
    int16 treeZoneCounter = 0;
    int16 groundZoneCounter = 0;
    int16 terrainLineCounter = 0;
    int16 buildingCounter = 0;
    int16 contourZoneCounter = 0;
    int16 trafficChoiceCounter = 0;
    int16 emSourceCounter = 0;
    int16 emReceiverCounter = 0;
    int16 emSurfaceCounter = 0;
    int16 emDesignCounter = 0;

    // The last number given to a point of each type.
    int16 receiverPointCounter = 0;
    int16 barrierPointCounter = 0;
    int16 roadwayPointCounter = 0;
    int16 treeZonePointCounter = 0;
    int16 groundZonePointCounter = 0;
    int16 terrainLinePointCounter = 0;
    int16 buildingPointCounter = 0;
    int16 contourZonePointCounter = 0;
    int16 emSourcePointCounter = 0;
    int16 emReceiverPointCounter = 0;
    int16 emSurfacePointCounter = 0;

    int16 popupHelp = 1;
    PtString organization;
    PtString projectContract;
    PtString analysisBy;
    PtString runTitle;
    double planRegistration[4][4];
    double profileRegistration[4][4];
    double dxfRegistration[4][4];
    float registrationRotation = 0.0f;
    // No scale before the first two-point registration.
    float registrationScale = 1.0f;
    int16 planRegistered = 0;
    int16 profileRegistered = 0;
    int16 fitToPage = 1;
    Float32MetersFeet printScale{100.0f};
    float paperUnitFactor = 1.0f;
    // 0 none, 1 part of the receivers, 2 all receivers, -1 while a calculation runs.
    int16 resultsState = 0;
    FContourLevelDef soundLevelContours;
    FContourLevelDef levelDifferenceContours;

private:
    // Counts, stores the preferences (a failure is reported with line) and gives the counter.
    int16 Count(int16& counter, int line);
    // A copy of source, else of the template, else a new object, named with the next number of its kind.
    template <class T>
    T* NewNumbered(const T* source, const PtOnDemand<T>& templateRef, int16& counter, int line);
};

using FPreferencesAllSet = PtAllSet<FPreferences>;
using FPreferencesOnDemand = PtOnDemand<FPreferences>;
