/*
 * Copies preferences, traffic flows and emission elements out of the database objects into plain
 * values, which the input check and the emission calculation then work on. Each object is held
 * only while its fields are read, then put back or released, so the copies stay usable afterwards.
 * The emission function here loads a source's traffic and hands the copied values to the overload
 * that does the arithmetic.
 */
#include "CALCSND/parallel/ParallelEmission.h"

#include "CALCSND/EMIT.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/document/FVEPDocument.h"

namespace {
constexpr const char* kEmitFile = "..\\CALCSND\\EMIT";
}

// Without preferences the hourly volumes apply. The result lies between ndLAeq1hVolumes and
// ndLden, so callers need not expect another value.
int16 RunNoiseDescriptor(FVEPDocument& doc) {
    int16 descriptor = ndLAeq1hVolumes;
    if (FPreferences* preferences = doc.GetPreferences()) {
        descriptor = preferences->trafficEntryType;
        preferences->Release();
    }
    // As the source dialog shows it: an unknown descriptor gets the hourly page.
    return descriptor >= ndLAeq1hVolumes && descriptor <= ndLden ? descriptor : int16(ndLAeq1hVolumes);
}

// Replaces what flows held. On a failure it returns the database code and leaves the flows read
// before it in place.
int16 VehicleFlowValuesOf(FTrafficChoice& traffic, std::vector<FVehicleFlowValues>& flows) {
    flows.clear();
    const int32 n = traffic.vehicles.Count();
    for (int32 k = 0; k < n; ++k) {
        FVehicleFlowStruct* f = nullptr;
        if (int16 code = traffic.vehicles.Get(f, k, PtFromStart))
            return code;
        FVehicleFlowValues v;
        v.vehicleType = f->vehicleType;
        v.volume = f->volume;
        v.volumeSpeed = f->volumeSpeed.value;
        v.percent = f->percent;
        v.percentSpeed = f->percentSpeed.value;
        v.ldnDayPercent = f->ldnDayPercent;
        v.ldnNightPercent = f->ldnNightPercent;
        v.ldnSpeed = f->ldnSpeed.value;
        v.ldenDayPercent = f->ldenDayPercent;
        v.ldenEveningPercent = f->ldenEveningPercent;
        v.ldenNightPercent = f->ldenNightPercent;
        v.ldenSpeed = f->ldenSpeed.value;
        flows.push_back(v);
        traffic.vehicles.PutBack(f);
    }
    return PtOK;
}

void CalcParallelSourceEmission(FTrafficChoiceOnDemand& traffic, int16 descriptor, int16 pavement, double& lower,
                                double& upper, double& stack) {
    // Set first, so every early return leaves all three at zero.
    lower = upper = stack = 0.0;
    if (!traffic.HasTarget())
        return;
    FTrafficChoice* choice = nullptr;
    if (int16 code = traffic.LoadTarget(choice)) {
        ReportDBError(nullptr, code, kEmitFile, 756);
        return;
    }
    // Totals and flows must both be copied before the target is unloaded, since choice is not used
    // after that.
    const FTrafficChoiceValues totals{choice->hourlyVolume, choice->dailyVolumeLdn, choice->dailyVolumeLden};
    std::vector<FVehicleFlowValues> flows;
    int16 code = VehicleFlowValuesOf(*choice, flows);
    traffic.UnloadTarget();
    // Reaching the end of the set before its count is no failure here: the flows read so far are
    // used.
    if (code && code != PtEndOfSet) {
        ReportDBError(nullptr, code, kEmitFile, 756);
        return;
    }
    CalcParallelSourceEmission(flows, totals, descriptor, pavement, lower, upper, stack);
}

// Null gives an empty vector. The caller keeps its reference to the emission and releases it
// itself.
std::vector<FEmissionElementValues> EmissionElementValuesOf(FEmission* emission) {
    std::vector<FEmissionElementValues> values;
    if (!emission)
        return values;
    const int32 n = emission->elements.Count();
    for (int32 k = 0; k < n; ++k) {
        FEmissionElementStruct* e = nullptr;
        // A failed read ends the list without a report; the elements before it are still returned.
        if (emission->elements.Get(e, k, PtFromStart))
            break;
        FEmissionElementValues v;
        v.vehicleType = e->vehicleType;
        v.similarType = e->similarType;
        v.slope = e->slope;
        v.referenceLevel = e->referenceLevel;
        v.minimumLevel = e->minimumLevel;
        values.push_back(v);
        emission->elements.PutBack(e);
    }
    return values;
}
