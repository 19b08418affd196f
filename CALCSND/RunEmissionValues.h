#pragma once
// Copies of the run's traffic, emission and roadway records into the plain values that the emission
// rules and the noise manager read, made before the receiver loop so that the loop touches no database.

#include "CALCSND/FNoiseManager.h"
#include "CALCSND/TrafficValues.h"

#include <memory>
#include <vector>

class FEmission;
class FPoint;
class FPreferences;
class FRoadPoint;
class FRoadway;
class FTrafficChoice;

// The flows of a traffic choice in stored order and its totals. Returns 0, or the database code of a
// failed walk (reported), in which case flows holds what was read before it.
int16 CopyTrafficChoice(FTrafficChoice* choice, FTrafficChoiceValues& totals,
                        std::vector<FVehicleFlowValues>& flows);
// The user-defined vehicles of the run's emission object (none without one). Returns 0 or the database
// code of a failed walk (reported).
int16 CopyEmissionElements(FEmission* emission, std::vector<FEmissionElementValues>& elements);

// Fills the user-defined vehicle slots from the run's emission object; every slot is undefined without one.
void LoadUserDefinedVehicles(FEmission* emission);

// The noise manager of a calculation: the preferences' noise descriptor (0 without preferences), the stack
// types of the run's emission object and the full-throttle switch of [Diagnostics] emission = 2.
std::unique_ptr<FNoiseManager> NewNoiseManager(FPreferences* preferences, FEmission* emission);

// One roadway segment's values with the storage of its flows.
// The values point into the record's own storage, so a record is not copied.
struct FNoiseSegmentRecord {
    FNoiseSegmentRecord() = default;
    FNoiseSegmentRecord(const FNoiseSegmentRecord&) = delete;
    FNoiseSegmentRecord& operator=(const FNoiseSegmentRecord&) = delete;

    FNoiseSegmentValues values;
    std::vector<FVehicleFlowValues> flows;
    FTrafficOverrideValues trafficOverride;
};

// The segment of roadway from start to end, with its override (null: none). Returns 0 or the database
// code of loading the start point's traffic (reported); the segment then has no traffic.
int16 LoadNoiseSegment(FRoadway* roadway, FRoadPoint* start, FPoint* end,
                       const FTrafficOverrideValues* trafficOverride, FNoiseSegmentRecord& record);
