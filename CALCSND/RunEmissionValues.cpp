/*
 * Walks the database sets of traffic flows and emission elements and copies each item into plain
 * values, handing it back to the set once copied. Reaching the end of a set counts as success,
 * while another code is reported and returned with the items read so far kept. The emission copies
 * then fill the user vehicle slots or set up a noise manager, and the traffic copies become part
 * of a segment record that refers to its own storage.
 */
#include "CALCSND/RunEmissionValues.h"

#include "CALCSND/SPEEDS.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/QarSettings.h"

namespace {

constexpr const char* kNoiseFile = "..\\CALCSND\\NOISEMAN";
constexpr const char* kEmitFile = "..\\CALCSND\\EMIT";

FPointValues PointValuesOf(const FPoint& point) {
    return {point.x.value, point.y.value, point.z.value};
}

} // namespace

int16 CopyTrafficChoice(FTrafficChoice* choice, FTrafficChoiceValues& totals,
                        std::vector<FVehicleFlowValues>& flows) {
    // Cleared before the null test, so a missing choice gives zero totals and no flows instead of
    // leftovers from an earlier call.
    flows.clear();
    totals = {};
    if (!choice)
        return 0;
    totals.hourlyVolume = choice->hourlyVolume;
    totals.dailyVolumeLdn = choice->dailyVolumeLdn;
    totals.dailyVolumeLden = choice->dailyVolumeLden;
    FVehicleFlowStructOnDemandLSet& set = choice->vehicles;
    int16 code = set.Seek(0, PtFromStart);
    for (; code == PtOK; code = set.Seek(1, PtFromCurrent)) {
        FVehicleFlowStruct* flow = nullptr;
        // Nothing was obtained, so there is nothing to put back; the code is judged after the
        // loop.
        if ((code = set.Get(flow, 0, PtFromCurrent)))
            break;
        FVehicleFlowValues v;
        v.vehicleType = flow->vehicleType;
        v.volume = flow->volume;
        v.volumeSpeed = flow->volumeSpeed.value;
        v.percent = flow->percent;
        v.percentSpeed = flow->percentSpeed.value;
        v.ldnDayPercent = flow->ldnDayPercent;
        v.ldnNightPercent = flow->ldnNightPercent;
        v.ldnSpeed = flow->ldnSpeed.value;
        v.ldenDayPercent = flow->ldenDayPercent;
        v.ldenEveningPercent = flow->ldenEveningPercent;
        v.ldenNightPercent = flow->ldenNightPercent;
        v.ldenSpeed = flow->ldenSpeed.value;
        flows.push_back(v);
        set.PutBack(flow);
    }
    if (code == PtEndOfSet)
        return 0;
    ReportDBError(nullptr, code, kNoiseFile, 407);
    return code;
}

int16 CopyEmissionElements(FEmission* emission, std::vector<FEmissionElementValues>& elements) {
    elements.clear();
    if (!emission)
        return 0;
    FEmissionElementStructOnDemandLSet& set = emission->elements;
    int16 code = set.Seek(0, PtFromStart);
    for (; code == PtOK; code = set.Seek(1, PtFromCurrent)) {
        FEmissionElementStruct* element = nullptr;
        if ((code = set.Get(element, 0, PtFromCurrent)))
            break;
        elements.push_back({element->vehicleType, element->similarType, element->slope,
                            element->referenceLevel, element->minimumLevel});
        set.PutBack(element);
    }
    if (code == PtEndOfSet)
        return 0;
    ReportDBError(nullptr, code, kEmitFile, 120);
    return code;
}

void LoadUserDefinedVehicles(FEmission* emission) {
    std::vector<FEmissionElementValues> elements;
    // A failed walk has already been reported, and the slots are then filled from the elements
    // read before it.
    CopyEmissionElements(emission, elements);
    LoadUserDefinedVehicleSlots(elements);
}

std::unique_ptr<FNoiseManager> NewNoiseManager(FPreferences* preferences, FEmission* emission) {
    const int16 descriptor = preferences ? preferences->trafficEntryType : int16(0);
    std::vector<FEmissionElementValues> elements;
    CopyEmissionElements(emission, elements);
    uint16 stackTypes = 0;
    // Without elements this gives 4, the heavy truck bit. A user type 6 based on heavy trucks adds
    // 64, which makes 68.
    GetStackVehicleTypes(elements, stackTypes);
    return std::make_unique<FNoiseManager>(descriptor, stackTypes, int16(ReadDiagnosticsEmission() == 2));
}

int16 LoadNoiseSegment(FRoadway* roadway, FRoadPoint* start, FPoint* end,
                       const FTrafficOverrideValues* trafficOverride, FNoiseSegmentRecord& record) {
    // Flows and values are reset first, so one record can serve segment after segment.
    record.flows.clear();
    FNoiseSegmentValues& v = record.values;
    v = FNoiseSegmentValues{};
    if (trafficOverride) {
        record.trafficOverride = *trafficOverride;
        // Points at the record's own copy, so the caller's override need not outlive this call.
        v.trafficOverride = &record.trafficOverride;
    }
    if (!roadway || !start || !end)
        return 0;
    v.start = PointValuesOf(*start);
    v.end = PointValuesOf(*end);
    v.pavementType = start->pavementType;
    v.roadway = {roadway->controlDevice, roadway->speedConstraint.value, roadway->vehiclesAffected};
    v.roadwayName = roadway->name.str();
    PtString pointName;
    start->GetPointName(&pointName);
    v.startPointName = pointName.str();

    if (!start->trafficChoice.HasTarget())
        return 0;
    // Loading and unloading go through a copy of the reference, which leaves the start point's own
    // reference as it was.
    FTrafficChoiceOnDemand ref = start->trafficChoice;
    FTrafficChoice* choice = nullptr;
    if (const int16 code = ref.LoadTarget(choice)) {
        ReportDBError(nullptr, code, kNoiseFile, 407);
        return code;
    }
    const int16 code = CopyTrafficChoice(choice, v.choice, record.flows);
    ref.UnloadTarget();
    // Set only once the choice has loaded. If the walk over its flows then fails, the flows read
    // so far still count as traffic and the code is returned.
    v.hasTraffic = true;
    // Assigned after the copy is complete, because adding flows can move the vector's storage.
    v.flows = record.flows;
    return code;
}
