#pragma once
// The barrier perturbation manager: for the (at most two) perturbable barrier segments that shield an
// elemental, every combination of their perturbed heights, written into the crossings of the elemental's
// legs, and the result record in which the receiver's level of each combination accumulates.
//
// It works on plain copies of the crossing records and of the receiver's results; stored objects are
// named by handles that are only compared.

#include "platform/base/WinTypes.h"

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

using FObjectHandle = const void*;

// Object type codes that the heights depend on.
enum : int16 { kCrossReceiver = 1, kCrossBarrier = 3, kCrossBuildingRow = 4, kCrossTreeZone = 7 };

// Crossing flags.
enum : int16 {
    kCrossRepeated = 0x1,
    kCrossNotPerturbable = 0x2,
    kCrossPerturbable = 0x4,
    kCrossOrientation = 0x10
};

// A barrier point's perturbation settings: the step (feet) and the numbers of steps up and down.
struct FPerturbationSteps {
    float increment = 0.0f;
    int16 up = 0;
    int16 down = 0;
    // u + d + 2: removed, d lowered, base, u raised.
    int16 Choices() const { return int16(up + down + 2); }
};

// The first point of a perturbable barrier segment.
struct FPertPointValues {
    FObjectHandle point = nullptr;
    FPerturbationSteps steps;
};

// One crossing of a leg with an input object's segment.
struct FIntersectValues {
    int16 ownerType = 0;                // type code of the crossed object
    FObjectHandle owner = nullptr;      // the crossed object
    FObjectHandle firstPoint = nullptr; // first point of the crossed segment
    float z1 = 0.0f;                    // elevations of the segment's first and second points
    float z2 = 0.0f;
    float h1 = 0.0f; // barrier: heights of its first and second points
    float h2 = 0.0f;
    float objectHeight = 0.0f; // receiver height, building-row or tree-zone height
    FPerturbationSteps steps;  // barrier: the first point's settings
    float fromBase = 0.0f;
    float alongSegment = 0.0f; // position t along the crossed segment, 0 at its first point
    float Zground = 0.0f;
    float Ztop = 0.0f;
    float angle = 0.0f;
    int16 flags = 0;
};

using FIntersectPackageValues = std::span<FIntersectValues>;

// Levels of one perturbable barrier point (vector) or pair of points (matrix), one per combination.
struct FPerturbResultValues {
    FObjectHandle barrier = nullptr;
    FObjectHandle barrierPoint = nullptr;
    FObjectHandle secondBarrier = nullptr;      // matrix only
    FObjectHandle secondBarrierPoint = nullptr; // matrix only
    std::vector<float> levels;
    // 0 until the driver has stored the record with the receiver's results.
    int16 stored = 0;

    FObjectHandle GetSecondBarrierPoint() const { return secondBarrierPoint; }
    FObjectHandle GetSecondBarrier() const { return secondBarrier; }
};

struct FReceiverResultsValues {
    int16 invalid = 0;
    float noBarrierEnergy = 0.0f;
    float withBarrierEnergy = 0.0f;
    float unperturbedEnergy = 0.0f;
    float vehicleEnergy[9] = {};
    std::vector<std::unique_ptr<FPerturbResultValues>> perturbResults;
};

// Sets Zground and Ztop of every crossing of a package.
void ComputeIntersectionHeights(FIntersectPackageValues package);
// Sets Ztop of the crossings of the barrier segment starting at point for a choice (0 removes it).
void ApplyChoiceHeights(FIntersectPackageValues package, FObjectHandle point, int16 choice);
// A design's chosen perturbation number of a barrier segment (barrier, first point): 0 or a database code.
using FDesignPerturbationNumber =
    std::function<int16(FObjectHandle barrier, FObjectHandle point, int16& number)>;
// Sets Ztop of the perturbable barrier crossings from a design's numbers; without a design every
// perturbable segment is removed. Returns 0, or the first code the design gave (the crossings after it
// keep their heights).
int16 ApplyDesignHeights(FIntersectPackageValues package, const FDesignPerturbationNumber* design);

class PertMan {
public:
    struct PertInfo {
        FObjectHandle barrierPoint = nullptr;
        FObjectHandle barrier = nullptr;
        FPerturbationSteps steps;
        int16 choice = 0;
    };

    // The last ten result records used.
    class ResultCache {
    public:
        void Add(FPerturbResultValues* record);
        // With second null: the vector record of first; else the matrix record of the pair in either order.
        FPerturbResultValues* Find(FObjectHandle first, FObjectHandle second) const;

    private:
        std::array<FPerturbResultValues*, 10> entries{};
        int16 ring = 0;
    };

    PertMan() = default;

    // points: the model's selected barrier points (null entries: none); package: the first leg's
    // crossings.
    void Setup(std::array<const FPertPointValues*, 2> points, FIntersectPackageValues package);
    void ApplyCombination(FIntersectPackageValues package) const;
    void NextCombination();
    // The record of the used slots (created and appended to results when there is none yet); null when
    // no slot is used.
    FPerturbResultValues* FindOrCreateResult(FReceiverResultsValues& results);
    // The object of the first crossing of a segment starting at point; null when none.
    static FObjectHandle FindBarrierOfPoint(FObjectHandle point, FIntersectPackageValues package);
    // Exchanges the two slots (for a record stored with the points the other way round).
    void SwapSlots();

    std::array<PertInfo, 2> slots{};
    ResultCache cache;
    int16 barrierCount = 0;
    int16 baseIndex = 0;
    int16 combinationIndex = 0;
    int16 running = 1;
    int16 combinationCount = 0;

private:
    void ComputeBaseIndex();
};
