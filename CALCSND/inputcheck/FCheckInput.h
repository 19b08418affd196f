#pragma once
// The input check of a run: receivers, ground zones, tree zones, then every other object with its traffic.
// Each finding is one line of the run's "Input Errors" list; the check stops at 50 errors or on Cancel.

#include "CALCSND/inputcheck/CheckGeometry.h"
#include "CALCSND/inputcheck/CheckRanges.h"
#include "CALCSND/inputcheck/FCheck.h"

#include <memory>
#include <vector>

class FPolylineObject;
class PtAllSetBase;
class PtBase;
class PolyWrapLL;

inline constexpr const char* kInputErrorsTitle = "Input Errors";

// One object of the run as the check walks it, with its points held in memory.
struct FCheckedObject {
    FPolylineObject* object = nullptr;
    int16 type = 0;
    int16 flags = 0;
    FCheckOutline outline;
    std::unique_ptr<PolyWrapLL> polygon; // zones only
    // Values out of range: the object is reported in its own pass and takes part in no other test.
    std::vector<FValueFault> faults;

    FCheckedObject() = default;
    FCheckedObject(const FCheckedObject&) = delete;
    FCheckedObject& operator=(const FCheckedObject&) = delete;
    FCheckedObject(FCheckedObject&&) noexcept;
    FCheckedObject& operator=(FCheckedObject&&) = delete;
    ~FCheckedObject();

    bool Usable() const { return faults.empty(); }
    int16 MinimumPoints() const { return (flags & 0x2) ? 3 : 2; }
    bool Short() const { return int32(outline.points.size()) < MinimumPoints(); }
    bool LastSegment(int32 k) const { return k == outline.SegmentCount() - 1; }
    // Roadways and barriers: the segment's start point is on structure.
    bool StartsOnStructure(int32 k) const;
    // Its own and its predecessor's structure flags are set (the first point: its own).
    bool ArrivingOnStructure(int32 k) const;
};

class FCheckInput : public FCheck {
public:
    FCheckInput(HWND parent, FVEPDocument& doc);
    ~FCheckInput() override;

    int16 Run() override;

    void CheckReceivers();
    void CheckGroundZones();
    void CheckTreeZones();
    void CheckObjects();

    PtBase* database;
    uint16 definedVehicles = 0;
    int16 receiverPhase = 0;
    int16 groundZonePhase = 0;
    int16 treeZonePhase = 0;
    // The run's noise descriptor, and whether a roadway segment was met and one carries its traffic.
    int16 descriptor = 0;
    bool roadwayMet = false;
    bool descriptorTraffic = false;

private:
    // The objects of an all-set in its order; false after a reported database failure.
    bool Load(PtAllSetBase* set, std::vector<FCheckedObject>& out, int line);
    // The attenuators, loaded once.
    bool LoadAttenuators();
    void CheckReceiver(const FCheckedObject& r, std::size_t index, const std::vector<FCheckedObject>& all);
    // Steps 1 to 3 of the zone checks over one set of zones; false when the zone is degenerate.
    bool CheckZones(std::vector<FCheckedObject>& zones, std::size_t index);
    void CheckTreeZoneAgainstObjects(const FCheckedObject& zone);
    void CheckObjectSegment(std::size_t o, int32 k, bool badLimits);
    void CheckSegmentPairs(std::size_t o, int32 k, bool roadway, double margin, const double box[4]);
    // Reports each value out of range; false when there was none.
    bool ReportValueFaults(const FCheckedObject& o);
    // False when the test failed (and was reported).
    bool CheckSharedPoint(const FCheckedObject& o, const FPoint& p, const FCheckedObject& o2,
                          const FPoint& q);
    void CheckBarrierHeights(const FCheckedObject& b, int32 k);
    void CheckTraffic(const FCheckedObject& road, const FPoint& point);
    // After the objects: a run whose roadways carry no traffic under its noise descriptor gets levels of
    // nothing, so it is refused, saying what to enter.
    void CheckDescriptorTraffic();

    std::vector<FCheckedObject> receivers;
    std::vector<FCheckedObject> attenuators;
    bool attenuatorsLoaded = false;
    bool attenuatorsFailed = false;
};

// Input > Input Check, and the calculation's check: asks to apply dialog changes and to save the run, then
// checks it. Nonzero when the input passed.
int16 CheckInput(HWND parent, FVEPDocument& doc);
