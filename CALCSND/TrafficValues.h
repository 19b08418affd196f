#pragma once
// Plain copies of the run records that the emission and speed rules read. The calculation fills them from
// the stored objects before it computes, so the rules themselves touch no database.

#include "platform/base/WinTypes.h"

#include <vector>

// Vehicle types; sets of types are masks with bit t for type t (type 9 never has a bit).
enum : int16 {
    vtAutos = 0,
    vtMediumTrucks = 1,
    vtHeavyTrucks = 2,
    vtBuses = 3,
    vtMotorcycles = 4,
    vtUser1 = 5,
    vtUser4 = 8,
    vtNone = 9
};
inline constexpr int kVehicleTypeCount = 9; // types 0 to 8

// Pavement types.
enum : int16 { pavAverage = 0, pavDGAC = 1, pavOGAC = 2, pavPCC = 3 };

// Noise descriptors (the run's traffic entry type).
enum : int16 { ndLAeq1hVolumes = 0, ndLAeq1hPercentages = 1, ndLdn = 2, ndLden = 3 };

// Emission modes.
enum : int16 { emCruise = 0, emFullThrottle = 1 };

// A run point in feet.
struct FPointValues {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// One vehicle type's traffic under every noise descriptor (speeds in mph).
struct FVehicleFlowValues {
    int16 vehicleType = vtNone;
    int32 volume = 0;
    float volumeSpeed = 0.0f;
    int16 percent = 0;
    float percentSpeed = 0.0f;
    int16 ldnDayPercent = 0;
    int16 ldnNightPercent = 0;
    float ldnSpeed = 0.0f;
    int16 ldenDayPercent = 0;
    int16 ldenEveningPercent = 0;
    int16 ldenNightPercent = 0;
    float ldenSpeed = 0.0f;
};

// The totals of a traffic choice that the percentage descriptors refer to.
struct FTrafficChoiceValues {
    int32 hourlyVolume = 0;
    int32 dailyVolumeLdn = 0;
    int32 dailyVolumeLden = 0;
};

// One user-defined vehicle of the run's emission object.
struct FEmissionElementValues {
    int16 vehicleType = vtUser1;
    int16 similarType = 0;
    float slope = 0.0f;          // A
    float referenceLevel = 0.0f; // B
    float minimumLevel = 0.0f;   // C
};

// The traffic-control settings of a roadway.
struct FRoadwayControlValues {
    int16 controlDevice = 0; // 0 None, 1 Stop, 2 Signal, 3 Toll, 4 Onramp
    float speedConstraint = 0.0f;
    int16 vehiclesAffected = 100; // percent
};

// Vehicles of one type that are not at cruise speed on a segment.
struct FVehicleOverrideValues {
    int16 vehicleType = vtNone;
    float speed = 0.0f; // mph at the segment's start
    int16 kind =
        0; // 0 accelerating away from the control device (the affected share), 1 on or after an upgrade
};

// The overrides of one segment.
struct FTrafficOverrideValues {
    int16 controlMask = 0;
    int16 upgradeMask = 0;
    std::vector<FVehicleOverrideValues> overrides;
};
