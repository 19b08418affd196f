/*
 * Copies the run's road segments into memory once, then gives each receiver their free-field
 * energies through the walk. A segment's position in the vector is its handle: the walk stores it,
 * SegmentAt resolves it, and indexOf leads back to it from a segment pointer. The constructor
 * fills all three together, and Build can then be called for one receiver after another.
 * FRunNoiseManager looks up its values in the same list, which must therefore outlive it.
 */
#include "CALCSND/CalcEnergyList.h"

#include "CALCSND/geometry/CalcBreak.h"
#include "CALCSND/SPEEDS.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/GIter.h"

namespace {

constexpr const char* kEnergyFile = "..\\CALCSND\\ENERGY";

} // namespace

CalcEnergyList::CalcEnergyList(PtBase* database, FPreferences* preferences, FEmission* emission)
    : descriptor(preferences ? preferences->trafficEntryType : int16(0)) {
    std::vector<FEmissionElementValues> elements;
    CopyEmissionElements(emission, elements);
    uint16 stackTypes = 0;
    GetStackVehicleTypes(elements, stackTypes);
    FSpeedTracker tracker(SpeedOf(descriptor), stackTypes);

    FRoadwayAllSet roadways(database);
    GASSegIter it(&roadways);
    for (it.First(); it.status == PtOK; it.Next()) {
        // The tracker carries speeds from one segment to the next, so it is reset before the
        // checks below; a roadway whose first segment is skipped still starts afresh.
        if (it.newObject)
            tracker.StartRoadway();
        auto* roadway = dynamic_cast<FRoadway*>(it.object);
        auto* start = dynamic_cast<FRoadPoint*>(it.firstPoint);
        if (!roadway || !start || !it.secondPoint)
            continue;
        Entry entry;
        auto* segment = new FRoadSegment(roadway, start, it.secondPoint);
        entry.segment.Set(segment);
        // Drops the reference held since creation. The entry's own reference keeps the segment
        // alive, so the raw pointer can still serve as the key in indexOf.
        segment->Release();
        // Allocated separately so that its address stays the same when the vector grows:
        // values.trafficOverride may point into the record itself, and FRunNoiseManager uses the
        // address as a key.
        entry.record = std::make_unique<FNoiseSegmentRecord>();
        // The segments loaded so far stay in the list, so a nonzero status is the only sign that
        // it is incomplete.
        if (const int16 code = LoadNoiseSegment(roadway, start, it.secondPoint, nullptr, *entry.record)) {
            status = code;
            break;
        }
        FNoiseSegmentRecord& record = *entry.record;
        if (tracker.MakeTrafficOverride(record.values.start, record.values.end, record.values.roadway,
                                        record.values.hasTraffic, record.flows, record.trafficOverride))
            record.values.trafficOverride = &record.trafficOverride;
        // The index is taken before push_back, so it equals the position the entry is about to
        // get: the third segment gets 2 in both the map and the walk.
        indexOf.emplace(segment, segments.size());
        walk.Append(int32(segments.size()));
        segments.push_back(std::move(entry));
    }
    if (it.status != PtOK && it.status != PtEndOfSet) {
        status = it.status;
        ReportDBError(nullptr, status, kEnergyFile, 527);
    }
}

CalcEnergyList::~CalcEnergyList() {
    ClearEntries();
}

float CalcEnergyList::EnergyAt(const Entry& entry, FReceiver* receiver, const FPointValues& point) {
    const FNoiseSegmentValues& v = entry.record->values;
    if (!v.hasTraffic)
        return 0.0f;
    FSegmentEmissionValues emission;
    emission.pavementType = v.pavementType;
    emission.vehiclesAffected = v.roadway.vehiclesAffected;
    emission.grade = float(GradePercent(v.start, v.end));
    emission.length3D = float(SegmentLength3D(v.start, v.end));
    emission.trafficOverride = v.trafficOverride;
    float atReference = 0.0f;
    if (const int16 problem = FreeEnergyAtReference(v.flows, v.choice, descriptor, emission, atReference)) {
        // The segment's emission cannot be computed; the emission manager invalidates the receivers it
        // reaches. The first such segment of a calculation is shown, and Cancel stops the list.
        if (!emissionReported) {
            // Not reset between receivers, so one list shows at most one such message.
            emissionReported = 1;
            const int line = problem == emitLevelTooLow ? 593 : 594;
            if (CalcBreakStops(CalcBreak(nullptr, EmissionStatusText(problem), "..\\CALCSND\\EMIT", line)))
                walk.status = kCalcBreakStop;
        }
        return 0.0f;
    }
    const double adjustment = ReceiverAdjustment(receiver, entry.segment.Get());
    return FreeEnergy(atReference, SegmentGeometryFactor(v.start, v.end, point), adjustment);
}

void CalcEnergyList::Build(FReceiver* receiver) {
    FPoint* first = nullptr;
    if (!receiver) {
        walk.status = PtEndOfSet;
        return;
    }
    if (const int16 code = receiver->GetFirstPoint(first)) {
        walk.status = code;
        ReportDBError(nullptr, code, kEnergyFile, 595);
        return;
    }
    // The coordinates are copied so that the point can be released before the energies are worked
    // out.
    const FPointValues point{first->x.value, first->y.value, first->z.value};
    receiver->ReleasePoint(first);
    walk.Build([&](int32 index) {
        // A stop chosen during an earlier segment cannot leave the walk's Build from here, so the
        // remaining segments get 0 without being evaluated.
        if (walk.status == kCalcBreakStop)
            return 0.0f;
        return EnergyAt(segments[std::size_t(index)], receiver, point);
    });
}

// Frees the records too, so pointers obtained from RecordOf or Current must not be used
// afterwards.
void CalcEnergyList::ClearEntries() {
    walk.ClearEntries();
    indexOf.clear();
    segments.clear();
}

FRoadSegment* CalcEnergyList::Current() const {
    const FFreeEnergyValues* entry = walk.Current();
    return entry && entry->segment >= 0 ? segments[std::size_t(entry->segment)].segment.Get() : nullptr;
}

const FNoiseSegmentRecord* CalcEnergyList::RecordOf(const FSegment* segment) const {
    const auto found = indexOf.find(segment);
    return found == indexOf.end() ? nullptr : segments[found->second].record.get();
}

FRunNoiseManager::FRunNoiseManager(const CalcEnergyList& energyList, FPreferences* preferences,
                                   FEmission* emission)
    : list(energyList), manager(NewNoiseManager(preferences, emission)) {}

void FRunNoiseManager::SetUpEmissions(FSegment* segment) {
    const FNoiseSegmentRecord* record = list.RecordOf(segment);
    if (!record) {
        manager->SetSegment(nullptr);
        return;
    }
    if (const auto kept = steady.find(record); kept != steady.end()) {
        manager->SetSegment(&record->values, kept->second);
        return;
    }
    manager->SetSegment(&record->values);
    // A segment whose emissions failed is worked out again each time, so that it fails again.
    FNoiseManager::SteadyEmissions emissions;
    if (manager->TakeSteadyEmissions(emissions))
        steady.emplace(record, std::move(emissions));
}
