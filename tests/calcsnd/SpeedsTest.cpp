/*
 * Checks the speed curves, the segment geometry, the vehicle type masks and the tracker that
 * carries vehicle speeds from one roadway segment to the next. The curve tests compare single
 * calls with reference figures, and later tests use those curves as their own yardstick, so a
 * wrong curve can show up in several places. The tracker tests feed consecutive segments to one
 * FSpeedTracker, whose end speeds become the start speeds of the next overrides. The order of the
 * calls therefore matters, and a test that needs a fresh state builds a new tracker or calls
 * StartRoadway.
 */
#include "CALCSND/SPEEDS.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

// Expected speeds were computed by tests/data/calcsnd/emission_reference.py from the curve formulas
// written in their closed form (x0 = k (ln(vmax / (vmax - c)))^(1/n)), independently of the code under test.

namespace {

// The volume is fixed at 100 so that flows differ only in type and speed. The speed goes into
// volumeSpeed, which the trackers here read as the cruise speed through SpeedOf(ndLAeq1hVolumes).
FVehicleFlowValues Flow(int16 type, float speed) {
    FVehicleFlowValues flow;
    flow.vehicleType = type;
    flow.volume = 100;
    flow.volumeSpeed = speed;
    return flow;
}

// Device 0 or zero affected vehicles means no control. The constraint is the speed at which
// controlled vehicles start: 0 after a stop, 40 for the signal used further down.
FRoadwayControlValues Control(int16 device, float constraint, int16 affected) {
    FRoadwayControlValues control;
    control.controlDevice = device;
    control.speedConstraint = constraint;
    control.vehiclesAffected = affected;
    return control;
}

// In these masks bit n stands for vehicle type n; a type whose bit is set in the stack mask is
// tracked on upgrades.
constexpr uint16 kHeavyTrucksOnly = 1 << vtHeavyTrucks;

} // namespace

TEST(SpeedCurves, Rows) {
    // Exact comparison is right here because both sides are float constants. Checking single cells
    // of different rows also pins the row order: rows 2 and 3 differ by 5 in a1, so exchanging
    // them fails.
    EXPECT_EQ(130.278f, kAccelerationRows[0].a1);
    EXPECT_EQ(0.482f, kAccelerationRows[4].n);
    EXPECT_EQ(64.427f, kAccelerationRows[2].a1);
    EXPECT_EQ(69.427f, kAccelerationRows[3].a1);
    EXPECT_EQ(1737.23f, kAccelerationRows[1].a2);
    EXPECT_EQ(64.606f, kDecelerationRow.a1);
    EXPECT_EQ(3996.8479f, kDecelerationRow.a2);
    EXPECT_EQ(1.268f, kDecelerationRow.n);
    EXPECT_EQ(75.0f, kDecelerationRow.entrySpeed);
}

TEST(SpeedCurves, AccelerationAndDeceleration) {
    // The arguments after the row are grade in percent, distance in feet and start speed in mph.
    EXPECT_NEAR(52.495020752, AccelerationSpeed(kAccelerationRows[0], 0.0f, 1000.0f, 0.0f), 1e-4);
    EXPECT_NEAR(28.410182044, AccelerationSpeed(kAccelerationRows[2], 3.0f, 800.0f, 20.0f), 1e-4);
    EXPECT_NEAR(29.497552262, CrawlSpeed(4.0f), 1e-5);
    EXPECT_NEAR(40.818666763, DecelerationSpeed(kDecelerationRow, 4.0f, 2000.0f, 60.0f), 1e-4);

    // At or above the terminal speed a vehicle keeps its speed; no distance, no change.
    EXPECT_EQ(70.0, AccelerationSpeed(kAccelerationRows[2], 0.0f, 1000.0f, 70.0f));
    // This start speed is below the terminal speed, so the result passes through the curve and may
    // be off by rounding, unlike the 70 above, which comes back unchanged.
    EXPECT_NEAR(30.0, AccelerationSpeed(kAccelerationRows[0], 0.0f, 0.0f, 30.0f), 1e-9);
    // At or below the crawl speed, or where the crawl speed is above the entry speed, no deceleration.
    EXPECT_EQ(25.0, DecelerationSpeed(kDecelerationRow, 4.0f, 2000.0f, 25.0f));
    EXPECT_EQ(60.0, DecelerationSpeed(kDecelerationRow, -10.0f, 2000.0f, 60.0f));
}

// A start speed one float step above the terminal speed keeps its speed: the curve has no point above
// its limit, and the logarithm of the negative gap would be no number and raise the invalid flag.
TEST(SpeedCurves, AStartSpeedJustAboveTheTerminalSpeedIsKept) {
    for (int16 type : {int16(0), int16(2)})
        for (float grade : {0.0f, 3.0f, -2.0f}) {
            // Types 0 to 4 index the rows directly, so this is the row that
            // AccelerationSpeedForType picks below.
            const FAccelerationRow& row = kAccelerationRows[type];
            const double vmax = ExponentialSpeedCurve({row.a1, row.b1}, grade);
            float vs = static_cast<float>(vmax);
            // The cast to float may round the terminal speed down or up. Stepping until the value,
            // widened back to double, exceeds vmax gives the smallest start speed above the limit
            // whichever way it rounded.
            while (static_cast<double>(vs) <= vmax)
                vs = std::nextafter(vs, 1000.0f);
            // The flags are sticky, so they are cleared right before the call; otherwise an
            // earlier operation could have raised the one tested below.
            std::feclearexcept(FE_ALL_EXCEPT);
            const double v = AccelerationSpeedForType(type, grade, 500.0f, vs);
            EXPECT_FALSE(std::fetestexcept(FE_INVALID)) << type << " " << grade;
            EXPECT_EQ(v, static_cast<double>(vs)) << type << " " << grade;
        }
}

TEST(SpeedCurves, TruckCruisingAboveTheEntrySpeedEntersAtIt) {
    // The curve is defined from 75 mph down; a truck at 80 would give a negative root (not a number). It
    // is taken to enter the upgrade at 75.
    const double v = DecelerationSpeed(kDecelerationRow, 4.0f, 2000.0f, 80.0f);
    EXPECT_FALSE(std::isnan(v));
    EXPECT_NEAR(50.611743915, v, 1e-4);
    EXPECT_EQ(DecelerationSpeed(kDecelerationRow, 4.0f, 2000.0f, 75.0f), v);
    // Even over no distance the result is 75 and not 80, because the entry speed is limited before
    // the curve is used.
    EXPECT_NEAR(75.0, DecelerationSpeed(kDecelerationRow, 4.0f, 0.0f, 80.0f), 1e-9);
}

TEST(SpeedCurves, RowOfEachType) {
    for (int16 t = 0; t <= 8; ++t) {
        // Types 5 to 8 share rows 0 to 3 by position: type 7 takes row 7 - 5 = 2.
        const FAccelerationRow& row = kAccelerationRows[t <= 4 ? t : t - 5];
        EXPECT_EQ(AccelerationSpeed(row, 2.0f, 300.0f, 10.0f),
                  AccelerationSpeedForType(t, 2.0f, 300.0f, 10.0f))
            << t;
    }
    // User 3 takes the heavy-truck row whatever its base type.
    EXPECT_EQ(AccelerationSpeed(kAccelerationRows[vtHeavyTrucks], 0.0f, 500.0f, 0.0f),
              AccelerationSpeedForType(7, 0.0f, 500.0f, 0.0f));
    // A type without a row keeps its start speed whatever the distance.
    EXPECT_EQ(12.0, AccelerationSpeedForType(vtNone, 0.0f, 500.0f, 12.0f));
    EXPECT_EQ(DecelerationSpeed(kDecelerationRow, 3.0f, 100.0f, 60.0f),
              UpgradeDecelerationSpeed(vtAutos, 3.0f, 100.0f, 60.0f));
}

TEST(SpeedCurves, AverageSpeedsOfAnOverride) {
    const FVehicleOverrideValues autos{vtAutos, 0.0f, 0};
    // The last two arguments are fractions of the segment length, so this element runs from 0.2 *
    // 500 = 100 ft to 0.6 * 500 = 300 ft and the result is the mean of the speeds there.
    EXPECT_NEAR(26.516534173, AverageElementalSpeed(autos, 0.0f, 500.0f, 60.0f, 0.2f, 0.6f), 1e-4);
    // Each end speed is limited to the cruise speed.
    EXPECT_EQ(20.0f, AverageElementalSpeed(autos, 0.0f, 500.0f, 20.0f, 0.5f, 1.0f));
    // The autos start at 0 and reach the cruise limit of 20 well within 5000 ft, so the mean of
    // the end speeds is (0 + 20) / 2 = 10.
    EXPECT_EQ(10.0f, AverageSegmentSpeed(autos, 0.0f, 5000.0f, 20.0f));
    // Starting above the crawl speed, vehicles follow the deceleration curve.
    const FVehicleOverrideValues truck{vtHeavyTrucks, 60.0f, 1};
    EXPECT_NEAR((60.0 + 40.818666763) / 2.0, AverageSegmentSpeed(truck, 4.0f, 2000.0f, 60.0f), 1e-4);
}

TEST(SegmentGeometry, GradeAndLength) {
    struct Case {
        FPointValues a, b;
        double grade;
    };
    // Grade is rise over plan length in percent: from (0, 0, 10) to (30, 40, 5) it is -5 / 50, or
    // -10. A rise of 20 over 1 would be 2000 and is held at 1000. Vertical segments have no plan
    // length to divide by, so the sign of the rise picks the limit, and coincident points give 0.
    const Case cases[] = {
        {{0, 0, 0}, {100, 0, 5}, 5.0},     {{0, 0, 10}, {30, 40, 5}, -10.0},
        {{0, 0, 0}, {1, 0, 20}, 1000.0},   // limited
        {{0, 0, 0}, {1, 0, -20}, -1000.0}, // limited
        {{5, 5, 0}, {5, 5, 3}, 1000.0},    // vertical, rising
        {{5, 5, 3}, {5, 5, 0}, -1000.0},   // vertical, falling
        {{5, 5, 3}, {5, 5, 3}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.grade, GradePercent(c.a, c.b), 1e-4) << c.b.x << " " << c.b.z;
    EXPECT_NEAR(13.0, SegmentLength3D({0, 0, 0}, {3, 4, 12}), 1e-6);
    EXPECT_EQ(0.0, SegmentLength3D({1, 2, 3}, {1, 2, 3}));
}

TEST(VehicleTypeMasks, DefinedAndStackTypes) {
    const std::vector<FEmissionElementValues> elements = {{5, vtAutos, 0, 0, 0},
                                                          {6, vtNone, 0, 0, 0},
                                                          {7, vtHeavyTrucks, 0, 0, 0},
                                                          {vtNone, vtHeavyTrucks, 0, 0, 0}};
    // A bit already set must survive, since the function adds to the mask. Types 0 to 4 are added
    // in any case; 5 and 7 come from elements with a base type, while 6 has none and stays out.
    uint16 defined = 0x200;
    GetDefinedVehicleTypes(defined, elements);
    EXPECT_EQ(0x200 | 0x1F | (1 << 5) | (1 << 7), defined);
    // Starting with all bits set shows that this mask is replaced, not added to. Heavy trucks are
    // in it even with no elements, and type 7 joins through its base type.
    uint16 stack = 0xFFFF;
    GetStackVehicleTypes(elements, stack);
    EXPECT_EQ((1 << vtHeavyTrucks) | (1 << 7), stack);

    defined = 0;
    GetDefinedVehicleTypes(defined, {});
    EXPECT_EQ(0x1F, defined);
    GetStackVehicleTypes({}, stack);
    EXPECT_EQ(kHeavyTrucksOnly, stack);
}

TEST(SpeedTracker, NoControlWithoutADeviceOrAffectedVehicles) {
    const std::vector<FVehicleFlowValues> flows = {Flow(vtAutos, 60.0f), Flow(vtHeavyTrucks, 50.0f)};
    // The first control has no device, the second a device that affects no vehicles.
    for (const FRoadwayControlValues& control : {Control(0, 0.0f, 100), Control(1, 0.0f, 0)}) {
        FSpeedTracker tracker(SpeedOf(ndLAeq1hVolumes), kHeavyTrucksOnly);
        FTrafficOverrideValues override;
        EXPECT_FALSE(tracker.MakeTrafficOverride({0, 0, 0}, {500, 0, 0}, control, true, flows, override));
        EXPECT_TRUE(override.overrides.empty());
        EXPECT_FALSE(tracker.MakeTrafficOverride({500, 0, 0}, {1000, 0, 0}, control, true, flows, override));
    }
}

TEST(SpeedTracker, AutosAccelerateFromAStopSegmentBySegment) {
    // Start speeds of the overrides on 200 ft level segments from 0 mph to a cruise of 50.
    const double expected[] = {0.0, 27.533893, 36.768928, 43.227911, 48.294745};
    const std::vector<FVehicleFlowValues> flows = {Flow(vtAutos, 50.0f)};
    const FRoadwayControlValues stop = Control(1, 0.0f, 100);
    FSpeedTracker tracker(SpeedOf(ndLAeq1hVolumes), kHeavyTrucksOnly);
    FTrafficOverrideValues override;
    float x = 0.0f;
    for (double speed : expected) {
        SCOPED_TRACE(speed);
        ASSERT_TRUE(tracker.MakeTrafficOverride({x, 0, 0}, {x + 200.0f, 0, 0}, stop, true, flows, override));
        ASSERT_EQ(1u, override.overrides.size());
        EXPECT_EQ(vtAutos, override.overrides[0].vehicleType);
        EXPECT_EQ(0, override.overrides[0].kind);
        EXPECT_NEAR(speed, override.overrides[0].speed, 1e-4);
        EXPECT_EQ(1 << vtAutos, override.controlMask);
        EXPECT_EQ(0, override.upgradeMask);
        x += 200.0f;
    }
    // At cruise speed now: no more overrides.
    EXPECT_FALSE(tracker.MakeTrafficOverride({x, 0, 0}, {x + 200.0f, 0, 0}, stop, true, flows, override));
    // Each type under control is now also marked done, which is what stops further overrides on
    // this roadway.
    EXPECT_EQ(0, tracker.controlTypes & ~tracker.controlDone);
}

TEST(SpeedTracker, ConstraintAtOrAboveCruiseKeepsTheTypeTracked) {
    const FRoadwayControlValues signal = Control(2, 40.0f, 100);
    FSpeedTracker tracker(SpeedOf(ndLAeq1hVolumes), kHeavyTrucksOnly);
    FTrafficOverrideValues override;
    const std::vector<FVehicleFlowValues> slow = {Flow(vtAutos, 30.0f)};
    // Vehicles cruising at 30 are not slowed by a constraint of 40, so there is no override, but
    // the type must stay tracked: the next segment has a cruise of 60 and there the override
    // starts at 40.
    EXPECT_FALSE(tracker.MakeTrafficOverride({0, 0, 0}, {300, 0, 0}, signal, true, slow, override));
    EXPECT_TRUE(tracker.controlTypes & (1 << vtAutos));
    const std::vector<FVehicleFlowValues> fast = {Flow(vtAutos, 60.0f)};
    ASSERT_TRUE(tracker.MakeTrafficOverride({300, 0, 0}, {600, 0, 0}, signal, true, fast, override));
    ASSERT_EQ(1u, override.overrides.size());
    EXPECT_EQ(40.0f, override.overrides[0].speed);
}

TEST(SpeedTracker, SegmentWithoutTrafficEndsTracking) {
    const FRoadwayControlValues stop = Control(1, 0.0f, 100);
    const std::vector<FVehicleFlowValues> flows = {Flow(vtAutos, 60.0f), Flow(vtHeavyTrucks, 55.0f)};
    FSpeedTracker tracker(SpeedOf(ndLAeq1hVolumes), kHeavyTrucksOnly);
    FTrafficOverrideValues override;
    ASSERT_TRUE(tracker.MakeTrafficOverride({0, 0, 0}, {200, 0, 10}, stop, true, flows, override));
    EXPECT_EQ(1 << vtAutos | 1 << vtHeavyTrucks, override.controlMask);
    // The rise of 10 over 200 is a 5 % grade, so the trucks are tracked for the upgrade as well as
    // for the control; autos have no stack bit and appear only in the control mask.
    EXPECT_EQ(1 << vtHeavyTrucks, override.upgradeMask);
    // The false argument marks a segment without traffic. It drops both kinds of tracking, and the
    // same stop control does not start them again on the following segment.
    EXPECT_FALSE(tracker.MakeTrafficOverride({200, 0, 10}, {400, 0, 10}, stop, false, flows, override));
    EXPECT_FALSE(tracker.MakeTrafficOverride({400, 0, 10}, {600, 0, 10}, stop, true, flows, override));
    EXPECT_EQ(0, tracker.controlTypes);
    EXPECT_EQ(0, tracker.upgradeTypes);
}

TEST(SpeedTracker, UpgradeStartsAboveOnePointFivePercent) {
    const FRoadwayControlValues none = Control(0, 0.0f, 100);
    // User 3 is based on heavy trucks and so has a stack.
    const uint16 stackTypes = kHeavyTrucksOnly | 1 << 7;
    const std::vector<FVehicleFlowValues> flows = {Flow(vtAutos, 60.0f), Flow(vtHeavyTrucks, 55.0f),
                                                   Flow(7, 50.0f)};
    FTrafficOverrideValues override;
    {
        FSpeedTracker tracker(SpeedOf(ndLAeq1hVolumes), stackTypes);
        // A rise of 1.5 over 100 is exactly the threshold and does not count as an upgrade; 1.51
        // below does.
        EXPECT_FALSE(tracker.MakeTrafficOverride({0, 0, 0}, {100, 0, 1.5f}, none, true, flows, override));
    }
    FSpeedTracker tracker(SpeedOf(ndLAeq1hVolumes), stackTypes);
    ASSERT_TRUE(tracker.MakeTrafficOverride({0, 0, 0}, {100, 0, 1.51f}, none, true, flows, override));
    ASSERT_EQ(2u, override.overrides.size());
    EXPECT_EQ(vtHeavyTrucks, override.overrides[0].vehicleType);
    EXPECT_EQ(1, override.overrides[0].kind);
    // An upgrade override starts at the cruise speed of its own flow, 55 here and 50 for type 7.
    EXPECT_EQ(55.0f, override.overrides[0].speed);
    EXPECT_EQ(7, override.overrides[1].vehicleType);
    EXPECT_EQ(50.0f, override.overrides[1].speed);
    EXPECT_EQ(stackTypes, override.upgradeMask);
    EXPECT_EQ(0, override.controlMask);
}

TEST(SpeedTracker, TruckCruisingAboveTheCurveSlowsAndRecovers) {
    const FRoadwayControlValues none = Control(0, 0.0f, 100);
    const std::vector<FVehicleFlowValues> flows = {Flow(vtHeavyTrucks, 80.0f)};
    FSpeedTracker tracker(SpeedOf(ndLAeq1hVolumes), kHeavyTrucksOnly);
    FTrafficOverrideValues override;
    // 4 % upgrade, 2000 ft in plan.
    ASSERT_TRUE(tracker.MakeTrafficOverride({0, 0, 0}, {2000, 0, 80}, none, true, flows, override));
    ASSERT_EQ(1u, override.overrides.size());
    // The override keeps the full cruise speed of 80. Only the curve limits it to 75, which is why
    // the expected end speed below is worked out from 75.
    EXPECT_EQ(80.0f, override.overrides[0].speed);
    const float afterUpgrade = tracker.upgradeSpeeds[vtHeavyTrucks];
    EXPECT_FALSE(std::isnan(afterUpgrade));
    EXPECT_NEAR(
        DecelerationSpeed(kDecelerationRow, 4.0f, float(SegmentLength3D({0, 0, 0}, {2000, 0, 80})), 75.0f),
        afterUpgrade, 1e-4);
    EXPECT_LT(afterUpgrade, 75.0f);
    // 2001.6 is the sloped length, the root of 2000² + 80², and the fractions cover the first half
    // of the segment. An override speed above the curve's entry speed must still give a number
    // here.
    const float average = AverageElementalSpeed(override.overrides[0], 4.0f, 2001.6f, 80.0f, 0.0f, 0.5f);
    EXPECT_FALSE(std::isnan(average));

    // Level again: below the crawl speed, the trucks recover on their acceleration curve.
    ASSERT_TRUE(tracker.MakeTrafficOverride({2000, 0, 80}, {2500, 0, 80}, none, true, flows, override));
    ASSERT_EQ(1u, override.overrides.size());
    EXPECT_EQ(afterUpgrade, override.overrides[0].speed);
    EXPECT_NEAR(AccelerationSpeed(kAccelerationRows[vtHeavyTrucks], 0.0f, 500.0f, afterUpgrade),
                tracker.upgradeSpeeds[vtHeavyTrucks], 1e-4);

    // A new roadway clears the upgrade tracking.
    tracker.StartRoadway();
    EXPECT_FALSE(tracker.MakeTrafficOverride({0, 100, 0}, {500, 100, 0}, none, true, flows, override));
}
