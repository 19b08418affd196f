#pragma once
// The emission manager of a calculation: for the source segment being evaluated, the energy each vehicle
// type emits per band at the lower (tire) and upper (engine or stack) sub-source, steady at cruise speed
// and accelerating over the current elemental, and the energy that reaches the receiver through the
// attenuation of the current path. Its contents can be dumped as rows of emit.csv.
//
// It works on plain copies of the segment's records (TrafficValues.h); the caller keeps them alive while
// the segment is current.

#include "CALCSND/EMIT.h"
#include "CALCSND/TrafficValues.h"
#include "platform/base/WinTypes.h"

#include <ostream>
#include <span>
#include <string>
#include <vector>

// What the manager reads of a roadway segment.
struct FNoiseSegmentValues {
    FPointValues start; // feet
    FPointValues end;
    int16 pavementType = pavAverage; // of the start point
    FRoadwayControlValues roadway;
    bool hasTraffic = false; // the start point's traffic choice is set
    FTrafficChoiceValues choice;
    std::span<const FVehicleFlowValues> flows; // in stored order
    const FTrafficOverrideValues* trafficOverride = nullptr;
    std::string roadwayName;    // for emit.csv
    std::string startPointName; // for emit.csv
};

class FNoiseManager {
public:
    static constexpr int kSubSources = 2; // 0 lower (tire), 1 upper (engine or stack)
    static constexpr int kHeights = 3;    // attenuation: 0 tire, 1 engine, 2 stack

    // descriptor: the run's noise descriptor; stackTypes from GetStackVehicleTypes; fullThrottle 1 when
    // [Diagnostics] emission is 2.
    FNoiseManager(int16 descriptor, uint16 stackTypes, int16 fullThrottle);
    FNoiseManager(const FNoiseManager&) = delete;
    FNoiseManager& operator=(const FNoiseManager&) = delete;

    void Reset();
    // Makes the segment current (null: none) and computes its steady emissions.
    void SetSegment(const FNoiseSegmentValues* segment);

    // What SetSegment works out for a segment with traffic whose emissions could all be computed: the
    // types present, their volumes and speeds, and the steady energies of the types present.
    struct SteadyEmissions {
        uint16 typesPresent = 0;
        int16 stackSourcesPresent = 0;
        double speed[kVehicleTypeCount] = {};
        double volume[kVehicleTypeCount] = {};
        std::vector<double> energies; // the types present in order, kSubSources x kBandCount each
    };
    // The current segment's, when it has them (traffic and no failed emission).
    bool TakeSteadyEmissions(SteadyEmissions& into) const;
    // SetSegment for a segment whose steady emissions were taken before, with the same bits.
    void SetSegment(const FNoiseSegmentValues* segment, const SteadyEmissions& steady);
    // Accelerating emissions of the elemental from startFraction to endFraction of the segment.
    void AddAcceleratingEmissions(float startFraction, float endFraction);

    // -1.0 when the path or an emission failed.
    double GetTotalEnergy() const;
    double GetVehicleEnergy(int16 vehicleType) const;
    double GetReferenceBandEnergy() const;

    void WriteSegmentRows(std::ostream* os) const;
    void WriteAcceleratingRows(std::ostream* os) const;
    void WriteAttenuationMatrix(std::ostream* os) const;

    const FNoiseSegmentValues* Segment() const { return segment; }
    bool IsStackType(int t) const { return (stackTypes >> t) & 1u; }

    int16 noiseDescriptor = 0;
    int16 stackSourcesPresent = 1;
    uint16 stackTypes = 0;
    uint16 typesPresent = 0;
    FSpeedField speedSelector = nullptr;
    FVolumeRule volumeRoutine = nullptr;
    double receiverAdjustment = 1.0;
    double geometryFactor = 1.0;
    double steadyEnergy[kVehicleTypeCount][kSubSources][kBandCount] = {};
    double acceleratingEnergy[kVehicleTypeCount][kSubSources][kBandCount] = {};
    double speed[kVehicleTypeCount] = {};
    double volume[kVehicleTypeCount] = {};
    float attenuation[kHeights][kBandCount] = {};
    int16 attenuationStatus = 0;
    int16 fullThrottle = 0;
    double controlSpeed[kVehicleTypeCount] = {};
    double upgradeSpeed[kVehicleTypeCount] = {};

    // Nonzero when an emission of the current segment or elemental could not be computed (a band level
    // outside (-300, 300) dB or an accelerating mean speed not above 0): the affected type's energies are
    // left at 0 and GetTotalEnergy gives -1.0, so the driver takes the path as failed.
    int16 emissionStatus = 0;
    // The first such failure of the calculation is shown in the calculation break box; Cancel there sets
    // stopRequested, which the driver treats as a user break.
    int16 emissionReported = 0;
    int16 stopRequested = 0;

private:
    void EmissionFailed(const char* condition, int line);
    // Only the types of the segment's flows are given energies (steady or accelerating); the others' stay
    // at the zeros of Reset, and their terms, exact zeros, would leave an energy sum as it is. Skipping them
    // spares reading their rows, which the path model has pushed out of the cache by then.
    bool MayHaveEnergy(int t) const { return (typesPresent >> t) & 1u; }

    const FNoiseSegmentValues* segment = nullptr;
};

// Pieces of the emit.csv rows.
void WriteEmissionBlock(const FNoiseManager& manager, std::ostream& os,
                        const double (&energy)[kVehicleTypeCount][FNoiseManager::kSubSources][kBandCount]);
std::ostream& WriteQuotedVehicleName(std::ostream& os, int16 vehicleType);
std::ostream& WriteQuotedControlName(std::ostream& os, int16 controlDevice);
