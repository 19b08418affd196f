#pragma once
// Traffic per roadway and per roadway segment, and the run's user-defined vehicle types.

#include "NOBJECT/Float32Converter.h"
#include "platform/objdb/PtSet.h"

// Vehicle types.
enum : int16 {
    kAutos = 0,
    kMediumTrucks = 1,
    kHeavyTrucks = 2,
    kBuses = 3,
    kMotorcycles = 4,
    kUser1 = 5,
    kUser4 = 8,
    kNoVehicleType = 9
};

// Traffic entry types (noise descriptors).
enum : int16 { kLAeq1hVolumes = 0, kLAeq1hPercentages = 1, kLdn = 2, kLden = 3 };

// One vehicle type's traffic under every entry type.
class FVehicleFlowStruct : public PtObject {
    PT_DECLARE_CLASS(FVehicleFlowStruct)
public:
    FVehicleFlowStruct() = default;
    FVehicleFlowStruct(const FVehicleFlowStruct&) = default;
    void persist(PtArchive& ar) override;

    int16 vehicleType = kNoVehicleType;
    int32 volume = 0;
    Float32KilometersMilesPerHour volumeSpeed;
    int16 percent = 0;
    Float32KilometersMilesPerHour percentSpeed;
    int16 ldnDayPercent = 0;
    int16 ldnNightPercent = 0;
    Float32KilometersMilesPerHour ldnSpeed;
    int16 ldenDayPercent = 0;
    int16 ldenEveningPercent = 0;
    int16 ldenNightPercent = 0;
    Float32KilometersMilesPerHour ldenSpeed;
};

using FVehicleFlowStructOnDemandLSet = PtLSet<FVehicleFlowStruct>;

class FTrafficChoice : public PtObject {
    PT_DECLARE_CLASS(FTrafficChoice)
public:
    FTrafficChoice() = default;
    // Deep copies: new stored vehicle records in the source records' database; the name starts again.
    FTrafficChoice(const FTrafficChoice& source);
    explicit FTrafficChoice(const PtOnDemand<FTrafficChoice>& source);
    FTrafficChoice& operator=(const FTrafficChoice&) = delete;

    void persist(PtArchive& ar) override;
    void ReportName(PtString* out) const override;

    // 1 for a choice made for a roadway, a roadway segment or a parallel-barrier source.
    int16 assigned = 0;
    PtString name = "traffic";
    PtString notes;
    FVehicleFlowStructOnDemandLSet vehicles;
    int32 hourlyVolume = 0;
    int32 dailyVolumeLdn = 0;
    int32 dailyVolumeLden = 0;

private:
    void CopyFrom(const FTrafficChoice& source);
};

// The emission formula of a user type: similar standard type and A, B, C.
struct FEmissionStruct {
    void persist(PtArchive& ar);

    int16 similarType = 0;
    float slope = 0.0f;
    float referenceLevel = 0.0f;
    float minimumLevel = 0.0f;
};

// One user-defined vehicle type.
class FEmissionElementStruct : public PtObject, public FEmissionStruct {
    PT_DECLARE_CLASS(FEmissionElementStruct)
public:
    FEmissionElementStruct() = default;
    FEmissionElementStruct(const FEmissionElementStruct&) = default;
    void persist(PtArchive& ar) override;
    // Defined when the type is a user type and it resembles a standard type.
    bool IsDefined() const;

    int16 vehicleType = kUser1;
};

// Part of the stored schema; nothing makes it.
class FUserDefinedVehicleStruct : public PtObject, public FEmissionStruct {
    PT_DECLARE_CLASS(FUserDefinedVehicleStruct)
public:
    FUserDefinedVehicleStruct() = default;
    FUserDefinedVehicleStruct(const FUserDefinedVehicleStruct&) = default;
    void persist(PtArchive& ar) override;

    int16 vehicleType = kUser1;
};

using FEmissionElementStructOnDemandLSet = PtLSet<FEmissionElementStruct>;

// The run's one emission object.
class FEmission : public PtObject {
    PT_DECLARE_CLASS(FEmission)
public:
    FEmission() = default;
    FEmission(const FEmission& source);
    FEmission& operator=(const FEmission&) = delete;

    void persist(PtArchive& ar) override;
    void ReportName(PtString* out) const override;

    PtString name = "emission";
    PtString notes;
    FEmissionElementStructOnDemandLSet elements;
};

using FTrafficChoiceAllSet = PtAllSet<FTrafficChoice>;
using FTrafficChoiceQuery = PtQuery;
using FEmissionAllSet = PtAllSet<FEmission>;
using FEmissionOnDemand = PtOnDemand<FEmission>;
using FVehicleFlowStructOnDemand = PtOnDemand<FVehicleFlowStruct>;
using FEmissionElementStructOnDemand = PtOnDemand<FEmissionElementStruct>;
