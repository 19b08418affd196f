#pragma once
// The cut of the terrain between one source and one receiver along one leg: the ordered profile with
// the ground zones and tree zones the leg crosses, built from the leg's package of crossings.

#include "ACOUSTIC/HGroundPointList.h"
#include "ACOUSTIC/HGroundZoneList.h"
#include "platform/base/WinTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class HLegPackage;
class HVGGroundZone;

// Cuts the model could not evaluate, counted over the process since the last call, by cause: 0 a working
// list whose ends were no longer the source and the receiver when it was evaluated; 1 to 7 the step of
// the profile's validation that failed it (1 and 7 its ends, 2 roadway surfaces, 3 berms, 4 structures or
// a berm before them, 5 the pairing of ground-zone crossings).
std::array<std::int64_t, 8> TakeCutRejections();
// Counts one rejection of the given cause.
void CountCutRejection(int cause);

class HVerticalGeometry {
public:
    HVerticalGeometry();
    HVerticalGeometry(const HVerticalGeometry&) = delete;
    HVerticalGeometry& operator=(const HVerticalGeometry&) = delete;
    ~HVerticalGeometry();

    int16 Reset();
    // 0, or the database's code when walking the crossings fails.
    int16 Build(HLegPackage& package);
    int16 Build();
    int16 Validate();
    int16 GetStatus() const { return status; }
    // The step of the validation that failed the last profile (as counted by cause), 0 when none did.
    int16 FailedStep() const { return failedStep; }
    int16 ApplyGroundZones();
    void ComputeTreeFraction(const HPoint& first, const HPoint& last, const HPoint* middle1,
                             const HPoint* middle2);
    float GetTreeFraction() const { return treeFraction; }
    void Print() const;

    HSimpleGroundPointList& GroundPoints() { return *groundPoints; }
    HGroundZoneList& GroundZones() { return *groundZones; }
    HTreeZoneList& TreeZones() { return *treeZones; }
    int16 HasTreeZones() const { return hasTreeZones; }
    int16 HasGroundZones() const { return hasGroundZones; }
    int16 HasReflectingBarrier() const { return hasReflectingBarrier; }

private:
    void ApplyGroundZone(const HVGGroundZone& zone, const std::vector<HVGPoint*>& points);
    int16 EndsAreSourceAndReceiver();

    std::unique_ptr<HSimpleGroundPointList> groundPoints;
    std::unique_ptr<HGroundZoneList> groundZones;
    std::unique_ptr<HTreeZoneList> treeZones;
    int16 hasTreeZones = 0;
    int16 hasGroundZones = 0;
    int16 hasReflectingBarrier = 0;
    float treeFraction = 0.0f;
    // 2 not yet validated, 1 valid, 0 not valid.
    int16 status = 2;
    int16 failedStep = 0;
    // The flow resistivities of the points before the zone being applied, kept for the next zone.
    std::vector<float> before;
};
