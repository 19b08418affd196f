#pragma once
// The ground-zone and tree-zone crossings of one leg, paired into zones.

#include "ACOUSTIC/HVGZone3D.h"

#include <memory>
#include <string>
#include <vector>

class HLegCrossing;

class HGroundZoneList {
public:
    using ZoneList = std::vector<std::unique_ptr<HVGGroundZone>>;

    HGroundZoneList() = default;
    HGroundZoneList(const HGroundZoneList&) = delete;
    HGroundZoneList& operator=(const HGroundZoneList&) = delete;
    virtual ~HGroundZoneList() { Flush(); }

    // Reads GROUNDZONE lines of a zone file; 0 when it cannot be opened.
    virtual int16 ReadFile(const std::string& fileName);
    virtual void Print() const;
    // Pairs the crossings from the end of the leg backwards; returns the status.
    virtual int16 Pair();
    virtual int16 Status() const { return status; }

    int16 Flush();
    // legLength in metres.
    void AddGroundZone(const HLegCrossing& crossing, float legLength);
    int16 HasZoneNamed(const std::string& name) const;
    int16 IsReady() const { return 1; }
    const ZoneList& Zones() const { return zones; }

protected:
    void Insert(std::unique_ptr<HVGGroundZone> zone);

    ZoneList zones;
    // False once a zone's first end is NaN: the list is then no longer sorted.
    bool ordered = true;
    // 2 not ready, 1 ready, 0 inconsistent.
    int16 status = 2;
};

class HTreeZoneList {
public:
    using ZoneList = std::vector<std::unique_ptr<HVGTreeZone>>;

    HTreeZoneList() = default;
    HTreeZoneList(const HTreeZoneList&) = delete;
    HTreeZoneList& operator=(const HTreeZoneList&) = delete;
    virtual ~HTreeZoneList() { Flush(); }

    // Reads TREEZONE lines of a zone file; 0 when it cannot be opened.
    virtual int16 ReadFile(const std::string& fileName);
    virtual void Print() const;
    virtual void Pair() {}
    // 1 when every zone is closed, else 2.
    virtual int16 Validate();
    virtual int16 Status() const { return status; }

    int16 Flush();
    void AddTreeZone(const HLegCrossing& crossing, float legLength);
    // Length of the path segment inside tree zones; 0 until the list is validated.
    long double LengthInside(const HSegment& path) const;
    int16 HasZoneNamed(const std::string& name) const;
    HVGTreeZone* LastZone() const { return zones.empty() ? nullptr : zones.back().get(); }
    int16 IsReady() const { return 1; }
    const ZoneList& Zones() const { return zones; }

protected:
    void Insert(std::unique_ptr<HVGTreeZone> zone);

    ZoneList zones;
    bool ordered = true;
    // 2 not ready or not valid, 1 ready.
    int16 status = 2;
};
