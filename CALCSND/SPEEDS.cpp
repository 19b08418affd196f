/*
 * Computes vehicle speeds along distance-based curves and carries them from segment to segment of
 * a roadway. Each curve function finds the place on its curve that matches the start speed, moves
 * on by the segment length and reads off the new speed. The tracker keeps one speed per vehicle
 * type for leaving a control device and one for upgrades, each being the speed at the start of the
 * next segment. Segments must therefore be given in driving order, with StartRoadway called before
 * the first of each roadway.
 */
#include "CALCSND/SPEEDS.h"

#include <cmath>

const FAccelerationRow kAccelerationRows[5] = {
    {130.278f, 0.119f, 3950.05f, 0.208f, 0.482f}, // automobiles
    {69.427f, 0.16f, 1737.23f, 0.281f, 0.5f},     // medium trucks
    {64.427f, 0.16f, 1737.23f, 0.281f, 0.5f},     // heavy trucks
    {69.427f, 0.16f, 1737.23f, 0.281f, 0.5f},     // buses
    {130.278f, 0.119f, 3950.05f, 0.208f, 0.482f}, // motorcycles
};

const FDecelerationRow kDecelerationRow = {64.606f, 0.196f, 3996.8479f, 0.121f, 1.268f, 75.0f};

namespace {

bool TrackedType(int16 type) {
    return type >= 0 && type < kVehicleTypeCount;
}

} // namespace

double ExponentialSpeedCurve(FSpeedCurve curve, float grade) {
    // A steeper upgrade lowers the value and a downgrade raises it. Heavy truck terminal speed is
    // 64.427 on the level and about 28.9 at 5 percent.
    return double(curve.a) * std::exp(-double(curve.b) * grade);
}

double AccelerationSpeed(const FAccelerationRow& row, float grade, float x, float vs) {
    const double vmax = ExponentialSpeedCurve({row.a1, row.b1}, grade);
    // At or above the terminal speed the curve has no matching place, and the logarithm below
    // would have no finite value.
    if (vs >= vmax)
        return vs;
    const double k = ExponentialSpeedCurve({row.a2, row.b2}, grade);
    // A start speed below 0 would leave the curve (a negative root); it starts at 0 instead.
    double lnRatio = std::log(vmax) - std::log(vmax - vs);
    if (lnRatio < 0.0)
        lnRatio = 0.0;
    const double s0 = std::pow(lnRatio, 1.0 / row.n);
    // Equals s0 + x / k, the start position plus the distance in units of k. For automobiles on
    // the level, starting at 0 and going 3950.05 feet gives e = 1 and a speed of about 0.632 *
    // 130.278 = 82.4.
    const double e = (s0 * k + x) / k;
    return (1.0 - std::exp(-std::pow(e, double(row.n)))) * vmax;
}

double DecelerationSpeed(const FDecelerationRow& row, float grade, float x, float vs) {
    const double vc = ExponentialSpeedCurve({row.a1, row.b1}, grade);
    // At or below the crawl speed there is nothing to slow down to, so the speed is kept.
    if (!(vs > vc))
        return vs;
    const double ve = row.entrySpeed;
    // The crawl speed reaches the entry speed of 75 on a downgrade of about 0.76 percent; from
    // there on the curve would have no range.
    if (!(vc < ve))
        return vs;
    const double k = ExponentialSpeedCurve({row.a2, row.b2}, grade);
    // The curve starts at its entry speed; a vehicle cruising faster than that would give a negative root
    // (not a number), so it is taken to enter the upgrade at the entry speed.
    double lnRatio = std::log(ve - vc) - std::log(vs - vc);
    if (lnRatio < 0.0)
        lnRatio = 0.0;
    const double s0 = std::pow(lnRatio, 1.0 / row.n);
    const double e = (s0 * k + x) / k;
    // The excess over the crawl speed decays with distance. On the level, starting at 75 and going
    // 3996.8479 feet gives 64.606 + 0.368 * 10.394, about 68.4.
    return vc + std::exp(-std::pow(e, double(row.n))) * (ve - vc);
}

double AccelerationSpeedForType(int16 vehicleType, float grade, float x, float vs) {
    // The slot number decides a user type's row, not its base type.
    if (vehicleType >= 0 && vehicleType <= 4)
        return AccelerationSpeed(kAccelerationRows[vehicleType], grade, x, vs);
    if (vehicleType >= 5 && vehicleType <= 8)
        return AccelerationSpeed(kAccelerationRows[vehicleType - 5], grade, x, vs);
    return vs;
}

double UpgradeDecelerationSpeed(int16, float grade, float x, float vs) {
    return DecelerationSpeed(kDecelerationRow, grade, x, vs);
}

double CrawlSpeed(float grade) {
    return ExponentialSpeedCurve({kDecelerationRow.a1, kDecelerationRow.b1}, grade);
}

double GradePercent(const FPointValues& start, const FPointValues& end) {
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const float h2 = dx * dx + dy * dy;
    if (h2 > 0.0f) {
        // Rise over horizontal distance, not over the sloping length: 3 up over 100 across is 3
        // percent.
        float grade = (end.z - start.z) * 100.0f / std::sqrt(h2);
        if (grade > 1000.0f)
            grade = 1000.0f;
        if (grade < -1000.0f)
            grade = -1000.0f;
        return grade;
    }
    // With no horizontal distance the division is impossible, so a vertical step takes the limit
    // of its sign and coincident points count as level.
    if (end.z == start.z)
        return 0.0;
    return end.z > start.z ? 1000.0 : -1000.0;
}

double SegmentLength3D(const FPointValues& start, const FPointValues& end) {
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const float dz = end.z - start.z;
    const float sum = dx * dx + dy * dy + dz * dz;
    return std::sqrt(double(sum));
}

void GetDefinedVehicleTypes(uint16& mask, std::span<const FEmissionElementValues> elements) {
    mask |= 0x1F;
    for (const FEmissionElementValues& element : elements)
        if (IsUserVehicleType(element.vehicleType) && IsStandardVehicleType(element.similarType))
            mask |= uint16(1u << element.vehicleType);
}

void GetStackVehicleTypes(std::span<const FEmissionElementValues> elements, uint16& mask) {
    // Assigned, not ORed as in GetDefinedVehicleTypes, so earlier bits of the caller are dropped.
    mask = uint16(1u << vtHeavyTrucks);
    for (const FEmissionElementValues& element : elements)
        if (IsUserVehicleType(element.vehicleType) && element.similarType == vtHeavyTrucks)
            mask |= uint16(1u << element.vehicleType);
}

FSpeedTracker::FSpeedTracker(FSpeedField selector, uint16 stack)
    : speedSelector(selector), stackTypes(stack) {}

bool FSpeedTracker::MakeTrafficOverride(const FPointValues& start, const FPointValues& end,
                                        const FRoadwayControlValues& roadway, bool hasTraffic,
                                        std::span<const FVehicleFlowValues> flows,
                                        FTrafficOverrideValues& trafficOverride) {
    trafficOverride = {};
    // The stages below still run with no flows. They then meet no types, which ends the tracking
    // of vehicles still under way.
    if (!hasTraffic)
        flows = {};

    const float g = float(GradePercent(start, end));
    const float length = float(SegmentLength3D(start, end));

    // Walks the flows once: each type 0 to 8 counts with its first flow only. Returns the types met.
    auto walk = [&](auto&& visit) {
        uint16 seen = 0;
        for (const FVehicleFlowValues& flow : flows) {
            const int16 t = flow.vehicleType;
            if (!TrackedType(t))
                continue;
            const uint16 bit = uint16(1u << t);
            // A second flow of the same type would advance that type's stored speed twice over one
            // segment.
            if (seen & bit)
                continue;
            seen |= bit;
            visit(t, bit, speedSelector ? flow.*speedSelector : 0.0f);
        }
        return seen;
    };

    // Speeds and masks of the previous roadway must not carry over. With an active control device
    // every type starts at the constraint speed, and the flows later decide which types matter.
    if (newRoadway == 1) {
        newRoadway = 0;
        controlDone = 0;
        upgradeTypes = 0;
        upgradeDone = 0;
        if (roadway.controlDevice != 0 && roadway.vehiclesAffected > 0) {
            for (float& speed : controlSpeeds)
                speed = roadway.speedConstraint;
            controlTypes = 0xFFFF;
        } else {
            controlTypes = 0;
        }
    }

    // Vehicles accelerating away from the control device.
    if (controlTypes & ~controlDone) {
        controlTypes &= uint16(~controlDone);
        controlDone = 0;
        const uint16 seen = walk([&](int16 t, uint16 bit, float cruise) {
            if (!(controlTypes & bit))
                return;
            const float v = controlSpeeds[t];
            // A type already at cruise speed needs no override here but keeps its bit, so a later
            // segment with a higher cruise speed can still use it.
            if (!(v < cruise))
                return;
            trafficOverride.overrides.push_back({t, v, 0});
            // The override above holds the speed at the segment's start; this stores the speed at
            // its end for the next segment.
            controlSpeeds[t] = float(AccelerationSpeedForType(t, g, length, v));
            // The done bit is separate, so the type stays in controlTypes and the mask returned
            // for this segment still names it.
            if (controlSpeeds[t] >= cruise)
                controlDone |= bit;
        });
        controlTypes &= seen;
        // Types absent from this segment are also marked done and are not followed further from
        // the control device on this roadway.
        controlDone |= uint16(~seen);
    }

    // Stack vehicles entering an upgrade.
    if (g > 1.5f) {
        upgradeTypes &= uint16(~upgradeDone);
        upgradeDone = 0;
        const uint16 seen = walk([&](int16 t, uint16 bit, float cruise) {
            // Only a type not yet tracked starts at cruise speed. One already slowed on the
            // preceding segment keeps its reduced speed.
            if ((stackTypes & bit) && !(upgradeTypes & bit)) {
                upgradeSpeeds[t] = cruise;
                upgradeTypes |= bit;
            }
        });
        upgradeDone = 0;
        upgradeTypes &= seen;
    }

    // Stack vehicles slowing on the upgrade or recovering after it.
    if (upgradeTypes & ~upgradeDone) {
        upgradeTypes &= uint16(~upgradeDone);
        upgradeDone = 0;
        const double vc = CrawlSpeed(g);
        const uint16 seen = walk([&](int16 t, uint16 bit, float cruise) {
            if (!(upgradeTypes & bit))
                return;
            if (upgradeSpeeds[t] >= cruise) {
                // At 5 percent the crawl speed is about 24.2. A cruise speed of 55 starts slowing
                // from 55, while one of 20 is not slowed by the grade and the type is dropped
                // without an override.
                if (cruise > vc) {
                    upgradeSpeeds[t] = cruise;
                } else {
                    upgradeTypes &= uint16(~bit);
                    return;
                }
            }
            const float v = upgradeSpeeds[t];
            // The last value is 1 for upgrades and 0 for control devices; a type can get one entry
            // of each kind on the same segment.
            trafficOverride.overrides.push_back({t, v, 1});
            // Above the crawl speed of this grade the vehicle slows towards it; at or below it,
            // the vehicle speeds up again.
            if (v > vc)
                upgradeSpeeds[t] = float(UpgradeDecelerationSpeed(t, g, length, v));
            else
                upgradeSpeeds[t] = float(AccelerationSpeedForType(t, g, length, v));
            if (upgradeSpeeds[t] >= cruise)
                upgradeDone |= bit;
        });
        upgradeTypes &= seen;
        upgradeDone |= uint16(~seen);
    }

    // The masks then stay at their reset values, as they are filled in only along with overrides.
    if (trafficOverride.overrides.empty())
        return false;
    trafficOverride.controlMask = int16(controlTypes);
    trafficOverride.upgradeMask = int16(upgradeTypes);
    return true;
}
