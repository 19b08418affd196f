/*
 * Compares single values with the bounds the calculation takes and lists the values of one object
 * and its points that fall outside. The range tests are plain comparisons with the header's
 * limits; ValueFaults applies them to the object by its type and then to its points. The faults it
 * returns point into the object and its points, so they can be read only while those are still
 * held.
 */
#include "CALCSND/inputcheck/CheckRanges.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FPoint.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTreeZone.h"

#include <cmath>

// Written so that NaN is out of every range.
bool CoordinateInRange(double value) {
    return std::fabs(value) <= kMaxCheckCoordinate;
}

// Both ends are inclusive, so a height or width of 0 passes; a NaN fails both comparisons.
bool LengthInRange(double value) {
    return value >= 0.0 && value <= kMaxCheckLength;
}

bool SpeedInRange(double value) {
    return value >= 0.0 && value <= kMaxCheckSpeed;
}

bool VolumeInRange(int32 value) {
    return value >= 0 && value <= kMaxCheckVolume;
}

std::vector<FValueFault> ValueFaults(const FPolylineObject& object, const std::vector<FPoint*>& points) {
    std::vector<FValueFault> faults;
    // Returns true when it has recorded a fault, which lets the point loop below stop at a point's
    // first one.
    auto length = [&](const FPoint* point, const char* field, const Float32Converter& value) {
        if (LengthInRange(value.value))
            return false;
        faults.push_back({point, field, &value});
        return true;
    };
    if (const auto* receiver = dynamic_cast<const FReceiver*>(&object)) {
        length(nullptr, "height", receiver->heightAboveGround);
    } else if (const auto* road = dynamic_cast<const FRoadway*>(&object)) {
        length(nullptr, "width", road->width);
        if (!SpeedInRange(road->speedConstraint.value))
            faults.push_back({nullptr, "speed constraint", &road->speedConstraint});
    } else if (const auto* barrier = dynamic_cast<const FBarrier*>(&object)) {
        length(nullptr, "minimum height", barrier->minHeight);
        length(nullptr, "maximum height", barrier->maxHeight);
    } else if (const auto* building = dynamic_cast<const FBuilding*>(&object)) {
        length(nullptr, "height", building->averageHeight);
    } else if (const auto* trees = dynamic_cast<const FTreeZone*>(&object)) {
        length(nullptr, "height", trees->averageHeight);
    }
    for (const FPoint* point : points) {
        const struct {
            const char* field;
            const Float32Converter& value;
        } coordinates[] = {{"x", point->x}, {"y", point->y}, {"z", point->z}};
        bool bad = false;
        for (const auto& c : coordinates)
            if (!CoordinateInRange(c.value.value)) {
                faults.push_back({point, c.field, &c.value});
                bad = true;
                break;
            }
        // A barrier point's height is looked at only when its coordinates are good, and its
        // increment only when the height is good too: z = 2e9 with height -1 yields the z fault
        // alone.
        const auto* b = dynamic_cast<const FBarrierPoint*>(point);
        if (b && !bad && !length(point, "height", b->height))
            length(point, "perturbation increment", b->perturbationIncrement);
    }
    return faults;
}
