#pragma once
// The crossings of one leg (a plan line from a point of a source segment to the receiver) with the run's
// object segments, and the package of one leg's crossings that the acoustic model reads.

#include "CALCSND/geometry/FSegment.h"

class FIntersect : public FRunTime {
    PT_DECLARE_CLASS(FIntersect)
public:
    FIntersect() = default;
    FIntersect(FSegment* segment, const float* fromBase, const float* alongSegment);
    FIntersect(const FIntersect&) = delete;
    FIntersect& operator=(const FIntersect&) = delete;
    // A stored segment that only this crossing still holds goes from the database with it.
    ~FIntersect() override;

    void persist(PtArchive& ar) override;

    FHeldRef<FSegment> segment;
    float fromBase = 0.0f;
    float alongSegment = 0.0f;
    float Zground = 0.0f;
    float Ztop = 0.0f;
    int16 flags = 0;
    float angle = 0.0f;
};

// Flag bits.
enum : int16 {
    kIntersectRepeat = 0x1,
    kIntersectNotPerturbable = 0x2,
    kIntersectPerturbable = 0x4,
    kIntersectReceiverLeft = 0x8,
    kIntersectReceiverRight = 0x10
};

using FIntersectIndirectLSet = FHeldLSet<FIntersect>;

class FIntersectPackage : public FRunTime {
    PT_DECLARE_CLASS(FIntersectPackage)
public:
    FIntersectPackage() = default;
    FIntersectPackage(const FIntersectPackage&) = delete;
    FIntersectPackage& operator=(const FIntersectPackage&) = delete;
    // Deletes every crossing from the database.
    ~FIntersectPackage() override;

    void persist(PtArchive& ar) override;

    FIntersectIndirectLSet crossings;
    float length = 0.0f;
    // The energy-list segment the leg starts on; not held.
    FSegment* sourceSegment = nullptr;
    FHeldRef<FSegment> reflector;
    FHeldRef<FPolylineObject> groundZone;
    FHeldRef<FPolylineObject> treeZone;
};

using FIntersectPackageIndirectLSet = FHeldLSet<FIntersectPackage>;

// Orders a crossing list by fromBase, ascending.
void SortByFromBase(FIntersectIndirectLSet& list);

inline constexpr const char* kIntersectFile = "..\\CALCSND\\INTERSCT";
