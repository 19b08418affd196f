#pragma once
// The calculation's energy list over the run: one road segment, with its traffic override, for every
// segment of every roadway, built once per calculation with everything the emission rules read copied
// into memory; per receiver, the free-field energies, their order and the walk with its early end
// (FEnergyListWalk).

#include "CALCSND/ENERGY.h"
#include "CALCSND/FNoiseManager.h"
#include "CALCSND/RunEmissionValues.h"
#include "CALCSND/geometry/FSegment.h"

#include <memory>
#include <unordered_map>
#include <vector>

class FEmission;
class FPreferences;
class FReceiver;
class PtBase;

class CalcEnergyList {
public:
    // Walks the roadways of database in order, following each one's traffic-control and upgrade speeds.
    CalcEnergyList(PtBase* database, FPreferences* preferences, FEmission* emission);
    CalcEnergyList(const CalcEnergyList&) = delete;
    CalcEnergyList& operator=(const CalcEnergyList&) = delete;
    ~CalcEnergyList();

    // Free-field energies at the receiver's point, sorted from the largest; the walk stands on the first.
    void Build(FReceiver* receiver);
    void First() { walk.First(); }
    void Next(float value) { walk.Next(value); }
    void ClearEntries();

    // The segment of the current entry (not held for the caller); null between walks.
    FRoadSegment* Current() const;
    // What the emission rules read of a segment of this list; null for any other segment.
    const FNoiseSegmentRecord* RecordOf(const FSegment* segment) const;
    std::size_t Size() const { return segments.size(); }
    // The segment of an entry's handle (not held for the caller); null for none.
    FRoadSegment* SegmentAt(int32 handle) const {
        return handle >= 0 && std::size_t(handle) < segments.size()
                   ? segments[std::size_t(handle)].segment.Get()
                   : nullptr;
    }

    int16 descriptor = 0;
    FEnergyListWalk walk;
    // 0, or the code that stopped building the segments.
    int16 status = 0;

private:
    struct Entry {
        FHeldRef<FRoadSegment> segment;
        std::unique_ptr<FNoiseSegmentRecord> record;
    };
    float EnergyAt(const Entry& entry, FReceiver* receiver, const FPointValues& point);

    std::vector<Entry> segments;
    std::unordered_map<const FSegment*, std::size_t> indexOf;
    int16 emissionReported = 0;
};

// The noise manager as the road segments reach it: a road segment of the list installs its own values.
class FRunNoiseManager : public FSegmentEmissionManager {
public:
    FRunNoiseManager(const CalcEnergyList& list, FPreferences* preferences, FEmission* emission);

    // Makes the segment current; a segment the list does not know clears the manager. A segment's steady
    // emissions depend on its record alone, which lives as long as the list: they are worked out the first
    // time it is made current and taken over every time after.
    void SetUpEmissions(FSegment* segment) override;

    FNoiseManager& Manager() { return *manager; }

private:
    const CalcEnergyList& list;
    std::unique_ptr<FNoiseManager> manager;
    std::unordered_map<const FNoiseSegmentRecord*, FNoiseManager::SteadyEmissions> steady;
};
