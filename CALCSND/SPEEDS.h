#pragma once
// Speeds of vehicles leaving a traffic-control device or slowing on an upgrade: distance-based speed
// curves, segment grade and length, the vehicle-type masks, and the tracker that follows each roadway
// segment by segment and says which vehicles are not at cruise speed on a segment.

#include "CALCSND/EMIT.h"
#include "CALCSND/TrafficValues.h"
#include "platform/base/WinTypes.h"

#include <span>

// {a, b}: a exp(-b g) for a grade g in percent.
struct FSpeedCurve {
    float a;
    float b;
};

// Terminal speed {a1, b1}, distance scale {a2, b2} and shape exponent n.
struct FAccelerationRow {
    float a1;
    float b1;
    float a2;
    float b2;
    float n;
};

// Crawl speed {a1, b1}, distance scale {a2, b2}, shape exponent n and the entry speed of the curve.
struct FDecelerationRow {
    float a1;
    float b1;
    float a2;
    float b2;
    float n;
    float entrySpeed;
};

extern const FAccelerationRow kAccelerationRows[5]; // one per standard type
extern const FDecelerationRow kDecelerationRow;

double ExponentialSpeedCurve(FSpeedCurve curve, float grade);
// Speed after x feet of acceleration from vs on the grade.
double AccelerationSpeed(const FAccelerationRow& row, float grade, float x, float vs);
// Speed after x feet on the grade of a vehicle slowing from vs towards the crawl speed. A start speed above
// the curve's entry speed starts at the entry speed.
double DecelerationSpeed(const FDecelerationRow& row, float grade, float x, float vs);
// Standard types use their own row, user type k (5 to 8) row k - 5; a type outside 0 to 8 keeps vs.
double AccelerationSpeedForType(int16 vehicleType, float grade, float x, float vs);
double UpgradeDecelerationSpeed(int16 vehicleType, float grade, float x, float vs);
double CrawlSpeed(float grade);

// Grade in percent from start to end, limited to -1000 ... 1000.
double GradePercent(const FPointValues& start, const FPointValues& end);
double SegmentLength3D(const FPointValues& start, const FPointValues& end);

// ORs into mask (cleared by the caller) bits 0 to 4 and the bit of every user-defined vehicle whose base
// type is a standard type.
void GetDefinedVehicleTypes(uint16& mask, std::span<const FEmissionElementValues> elements);
// Bit 2 (heavy trucks) and the bit of every user-defined vehicle whose base type is 2.
void GetStackVehicleTypes(std::span<const FEmissionElementValues> elements, uint16& mask);

// Follows the roadways of a run in order while the energy list is built.
class FSpeedTracker {
public:
    // speedSelector: the flow speed of the run's noise descriptor (SpeedOf); stackTypes from
    // GetStackVehicleTypes.
    FSpeedTracker(FSpeedField speedSelector, uint16 stackTypes);

    // The next segment is the first of a roadway.
    void StartRoadway() { newRoadway = 1; }

    // Updates the tracker for one segment of the current roadway and fills the segment's override.
    // hasTraffic is false when the start point has no traffic choice (flows are then not read). Returns
    // true when the segment needs the override.
    bool MakeTrafficOverride(const FPointValues& start, const FPointValues& end,
                             const FRoadwayControlValues& roadway, bool hasTraffic,
                             std::span<const FVehicleFlowValues> flows,
                             FTrafficOverrideValues& trafficOverride);

    FSpeedField speedSelector;
    int16 newRoadway = 1;
    uint16 controlTypes = 0;
    uint16 controlDone = 0;
    uint16 upgradeTypes = 0;
    uint16 upgradeDone = 0;
    uint16 stackTypes = 0;
    float controlSpeeds[kVehicleTypeCount] = {};
    float upgradeSpeeds[kVehicleTypeCount] = {};
};
