/*
 * Checks how FNoiseManager turns the traffic of one road segment into sound energy, and which text
 * rows it writes on the way. The fixture builds a small segment with mixed flows, and tests adjust
 * it before SetSegment computes the steady emissions from it. Accelerating emissions are then
 * added for a part of the segment, attenuation factors are filled in by hand, and the getters sum
 * energy times attenuation. User-defined vehicle slots outlive a manager, so the fixture resets
 * them before and after each test.
 */
#include "CALCSND/FNoiseManager.h"
#include "CALCSND/SPEEDS.h"

#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

// The expected values and the golden emit.csv were worked out by
// tests/data/calcsnd/noise_manager_reference.py from the model's formulas and tables, independently of the
// code under test. The case below must stay in step with that script.

namespace {

constexpr double kTotal = 6672096.9925491866;
constexpr double kReferenceBandEnergy = 349389.44759091077;
// Indexed by vehicle type, with autos, medium trucks and heavy trucks first. These three add up to
// kTotal within rounding. User 1 has a flow in the fixture but stays at 0 because its slot is
// undefined.
constexpr double kByType[9] = {3093623.4971445315, 588063.12027058273, 2990410.3751340751, 0, 0, 0, 0, 0, 0};
constexpr double kAutosTire1k = 674907.21175187;
constexpr double kMTrucksEngine200 = 7546.0137329077525;
constexpr double kHTrucksAccelStack200 = 442058.95217566338;
// The autos' speed lies just above the 20 of their override and the heavy trucks' just below their
// 55: one type is speeding up, the other slowing on the grade.
constexpr double kControlSpeedAutos = 22.6748505;
constexpr double kUpgradeSpeedHTrucks = 54.828598;

// The tolerance scales with the expected value: at 1e-6, an expected 2990410 allows a difference
// of about 3. An expected 0 allows none, so the zero entries of kByType must match exactly.
void ExpectRelativeNear(double expected, double actual, double relative = 1e-12) {
    EXPECT_NEAR(expected, actual, std::fabs(expected) * relative)
        << "expected " << expected << ", got " << actual << ", difference " << actual - expected;
}

FVehicleFlowValues Flow(int16 type, int32 volume, float speed) {
    FVehicleFlowValues flow;
    flow.vehicleType = type;
    flow.volume = volume;
    flow.volumeSpeed = speed;
    return flow;
}

class SmallSegment : public ::testing::Test {
protected:
    void SetUp() override {
        ResetUserDefinedVehicleSlots();
        // Autos appear twice and the first entry counts: volume stays 1000 rather than 1005, and
        // speed 60 rather than 30.
        flows = {Flow(vtAutos, 1000, 60.0f), Flow(vtHeavyTrucks, 100, 55.0f), Flow(vtAutos, 5, 30.0f),
                 Flow(vtMediumTrucks, 50, 50.0f), Flow(vtUser1, 10, 50.0f)};
        // Each mask has one bit per vehicle type: 0x1 is bit 0, the autos held by the control
        // device, and 0x4 is bit 2, the heavy trucks on the upgrade.
        trafficOverride.controlMask = 0x1;
        trafficOverride.upgradeMask = 0x4;
        trafficOverride.overrides = {{vtAutos, 20.0f, 0}, {vtHeavyTrucks, 55.0f, 1}};
        segment.start = {0.0f, 0.0f, 0.0f};
        segment.end = {100.0f, 0.0f, 2.0f};
        segment.pavementType = pavAverage;
        // The 40 is the percentage of autos affected by the control device, so 600 of the 1000
        // remain in the steady emissions.
        segment.roadway = {1, 15.5f, 40};
        segment.hasTraffic = true;
        segment.flows = flows;
        segment.trafficOverride = &trafficOverride;
        segment.roadwayName = "Main St";
        segment.startPointName = "p1";
    }
    void TearDown() override { ResetUserDefinedVehicleSlots(); }

    // The driver's calling order for one elemental.
    void Evaluate(FNoiseManager& manager, std::ostream* os) {
        // SetSegment has to come first, since the rows and the accelerating part below build on
        // the volumes and steady energies it sets.
        manager.SetSegment(&segment);
        manager.receiverAdjustment = std::pow(10.0, 2.0 / 10.0);
        manager.WriteSegmentRows(os);
        manager.AddAcceleratingEmissions(0.25f, 0.5f);
        manager.geometryFactor = 0.75;
        manager.WriteAcceleratingRows(os);
        // The factors are powers of two, from 1 in band 0 of row 0 down to 1/64 in band 4 of row
        // 2. Float holds them exactly, so they bring no rounding error into the sums.
        for (int h = 0; h < 3; ++h)
            for (int i = 0; i < kBandCount; ++i)
                manager.attenuation[h][i] = float(std::ldexp(1.0, -((i % 5) + h)));
        manager.attenuationStatus = 0;
        manager.WriteAttenuationMatrix(os);
    }

    std::vector<FVehicleFlowValues> flows;
    FTrafficOverrideValues trafficOverride;
    FNoiseSegmentValues segment;
};

std::string ReadFile(const std::string& path) {
    // Binary mode keeps the line ends as stored, so the golden comparison is byte for byte. A file
    // that cannot be opened yields an empty string, which fails that comparison.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(SmallSegment, SumsSteadyAndAcceleratingEmissionsThroughTheAttenuation) {
    FNoiseManager manager(ndLAeq1hVolumes, 0x4, 0);
    Evaluate(manager, nullptr);

    // Steady: autos at 60 % (the rest accelerate from the stop), heavy trucks wholly on the upgrade, the
    // second autos flow ignored, the undefined user vehicle recorded but silent.
    ExpectRelativeNear(kAutosTire1k, manager.steadyEnergy[vtAutos][0][13]);
    // The second index is 0 for tire energy and 1 for engine or stack energy; the third is the
    // band.
    ExpectRelativeNear(kMTrucksEngine200, manager.steadyEnergy[vtMediumTrucks][1][6]);
    // Heavy trucks have their bit in upgradeMask, which moves their energy to the accelerating
    // side. Medium trucks are in neither mask and get no accelerating energy.
    for (int i = 0; i < kBandCount; ++i) {
        EXPECT_EQ(0.0, manager.steadyEnergy[vtHeavyTrucks][0][i]);
        EXPECT_EQ(0.0, manager.steadyEnergy[vtUser1][0][i]);
        EXPECT_EQ(0.0, manager.acceleratingEnergy[vtMediumTrucks][1][i]);
    }
    EXPECT_EQ(1000.0, manager.volume[vtAutos]);
    EXPECT_EQ(60.0, manager.speed[vtAutos]);
    EXPECT_EQ(10.0, manager.volume[vtUser1]);
    EXPECT_EQ(0x27, manager.typesPresent); // autos, both trucks, user 1
    // Only types that are both present and in the constructor's stack mask count: 0x27 and 0x4
    // share just bit 2.
    EXPECT_EQ(0x4, manager.stackSourcesPresent);

    // Accelerating: mean speeds over the elemental from 25 % to 50 % of the segment.
    EXPECT_FLOAT_EQ(float(kControlSpeedAutos), float(manager.controlSpeed[vtAutos]));
    EXPECT_FLOAT_EQ(float(kUpgradeSpeedHTrucks), float(manager.upgradeSpeed[vtHeavyTrucks]));
    ExpectRelativeNear(kHTrucksAccelStack200, manager.acceleratingEnergy[vtHeavyTrucks][1][6], 1e-6);

    ExpectRelativeNear(kTotal, manager.GetTotalEnergy(), 1e-6);
    ExpectRelativeNear(kReferenceBandEnergy, manager.GetReferenceBandEnergy(), 1e-6);
    for (int16 t = 0; t < kVehicleTypeCount; ++t)
        ExpectRelativeNear(kByType[t], manager.GetVehicleEnergy(t), 1e-6);
}

TEST_F(SmallSegment, WritesTheGoldenEmissionRows) {
    FNoiseManager manager(ndLAeq1hVolumes, 0x4, 0);
    std::ostringstream rows;
    Evaluate(manager, &rows);
    EXPECT_EQ(ReadFile(std::string(QAR_TEST_DATA_DIR) + "/calcsnd/emit.csv"), rows.str());
}

TEST_F(SmallSegment, WithoutOverrideAnElementalWritesOnlyItsGeometryFactor) {
    segment.trafficOverride = nullptr;
    segment.roadway.controlDevice = 0;
    FNoiseManager manager(ndLAeq1hVolumes, 0x4, 0);
    manager.SetSegment(&segment);
    std::ostringstream rows;
    manager.WriteSegmentRows(&rows);
    const std::string text = rows.str();
    EXPECT_NE(std::string::npos, text.find("\"Traffic Control:\",\"None\",15.5,40\n"));
    EXPECT_NE(std::string::npos, text.find("\"override:\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\n"));

    // Without override every type is steady at its full volume, heavy trucks too.
    EXPECT_GT(manager.steadyEnergy[vtHeavyTrucks][1][6], 0.0);
    // Even an elemental covering the whole segment adds no accelerating rows when there is no
    // override.
    manager.AddAcceleratingEmissions(0.0f, 1.0f);
    manager.geometryFactor = 0.5;
    std::ostringstream elemental;
    manager.WriteAcceleratingRows(&elemental);
    EXPECT_EQ("\"Geometry factor\",0.5\n", elemental.str());
}

TEST_F(SmallSegment, StackAndEngineRowsOfTheEmissionBlock) {
    segment.trafficOverride = nullptr;
    FNoiseManager manager(ndLAeq1hVolumes, 0x4, 0);
    manager.SetSegment(&segment);
    std::ostringstream block;
    WriteEmissionBlock(manager, block, manager.steadyEnergy);
    std::vector<std::string> lines;
    std::istringstream in(block.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(27u, lines.size());
    const std::string zeros = [] {
        std::string z;
        for (int i = 0; i < kBandCount; ++i)
            z += "0,";
        return z;
    }();
    EXPECT_EQ("\"\",\"stack\"," + zeros, lines[2]); // autos: no stack
    EXPECT_NE("\"\",\"engine\"," + zeros, lines[1]);
    EXPECT_EQ("\"\",\"engine\"," + zeros, lines[7]); // heavy trucks: no engine
    EXPECT_NE("\"\",\"stack\"," + zeros, lines[8]);
    EXPECT_EQ(0u, lines[6].rfind("\"HTrucks\",\"tire\",", 0));
}

TEST_F(SmallSegment, FullThrottleSwitchAndFailedPath) {
    segment.trafficOverride = nullptr;
    FNoiseManager normal(ndLAeq1hVolumes, 0x4, 0);
    FNoiseManager full(ndLAeq1hVolumes, 0x4, 1);
    normal.SetSegment(&segment);
    full.SetSegment(&segment);
    // Full-throttle rows of medium trucks differ from their cruise rows.
    EXPECT_NE(normal.steadyEnergy[vtMediumTrucks][1][6], full.steadyEnergy[vtMediumTrucks][1][6]);
    std::ostringstream rows;
    full.WriteSegmentRows(&rows);
    EXPECT_NE(std::string::npos, rows.str().find("\"Steady emissions\",\"Throttle Full Open\"\n"));

    full.attenuationStatus = 3;
    EXPECT_EQ(-1.0, full.GetTotalEnergy());
    EXPECT_GT(full.GetReferenceBandEnergy(), -1.0); // ignores the path's status
}

TEST_F(SmallSegment, WithoutTrafficEverythingIsZero) {
    segment.hasTraffic = false;
    FNoiseManager manager(ndLAeq1hVolumes, 0x4, 0);
    manager.SetSegment(&segment);
    // Factors of 1 would let any emission through, so a total of 0 can only come from missing
    // traffic.
    for (int h = 0; h < 3; ++h)
        for (int i = 0; i < kBandCount; ++i)
            manager.attenuation[h][i] = 1.0f;
    EXPECT_EQ(0.0, manager.GetTotalEnergy());
    EXPECT_EQ(0.0, manager.volume[vtAutos]);
    // The status is checked even when there is no energy: an invalid path gives -1, not 0.
    manager.attenuationStatus = 1;
    EXPECT_EQ(-1.0, manager.GetTotalEnergy());
}

TEST_F(SmallSegment, UserVehicleBasedOnHeavyTrucksMeetsTheStackAttenuation) {
    const FEmissionElementValues element{vtUser1, vtHeavyTrucks, 35.87985f, 21.019665f, 74.298135f};
    LoadUserDefinedVehicleSlots(std::span(&element, 1));
    uint16 stack = 0;
    GetStackVehicleTypes(std::span(&element, 1), stack);
    segment.trafficOverride = nullptr;
    FNoiseManager manager(ndLAeq1hVolumes, stack, 0);
    manager.SetSegment(&segment);
    // Only row 2, the one for stacks, passes energy. The vehicle's result therefore equals its
    // plain upper sum only if its upper energy is sent to that row and its tire energy to row 0.
    for (int i = 0; i < kBandCount; ++i) {
        manager.attenuation[0][i] = 0.0f;
        manager.attenuation[1][i] = 0.0f;
        manager.attenuation[2][i] = 1.0f;
    }
    double upper = 0.0;
    for (int i = 0; i < kBandCount; ++i)
        upper += manager.steadyEnergy[vtUser1][1][i];
    EXPECT_GT(upper, 0.0);
    EXPECT_DOUBLE_EQ(upper, manager.GetVehicleEnergy(vtUser1));
    // Bit 2 for the heavy trucks plus bit 5 for user 1, which inherits the stack from its base
    // type.
    EXPECT_EQ(0x24, manager.stackSourcesPresent);
}

TEST_F(SmallSegment, AnEmissionLevelOutOfRangeInvalidatesThePathAndKeepsGoing) {
    // A user vehicle whose coefficients put its band levels above 300 dB.
    const FEmissionElementValues element{vtUser1, vtAutos, 41.74087f, 400.0f, 50.0f};
    LoadUserDefinedVehicleSlots(std::span(&element, 1));
    segment.trafficOverride = nullptr;
    // The answer has to be queued before SetSegment, because the box is raised from inside that
    // call.
    ScriptedMessageBox boxes;
    boxes.Answer(IDOK);
    FNoiseManager manager(ndLAeq1hVolumes, 0x4, 0);
    manager.SetSegment(&segment);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("Calc break", boxes.Last().caption);
    EXPECT_EQ("Lemis < 300.0\nline 407 of ..\\CALCSND\\NOISEMAN", boxes.Last().text);
    EXPECT_EQ(1, manager.emissionStatus);
    EXPECT_EQ(0, manager.stopRequested);
    EXPECT_EQ(-1.0, manager.GetTotalEnergy());
    EXPECT_EQ(0.0, manager.GetVehicleEnergy(vtUser1));
    EXPECT_GT(manager.steadyEnergy[vtAutos][0][13], 0.0); // the other types are kept

    // The next segment is fine again; a second failure is not shown again.
    manager.SetSegment(&segment);
    // The same coefficients fail again here, yet the count stays at 1.
    EXPECT_EQ(1u, boxes.Count());
    // Without its slot the user vehicle is silent again, and SetSegment starts over with a status
    // of 0.
    ResetUserDefinedVehicleSlots();
    manager.SetSegment(&segment);
    EXPECT_EQ(0, manager.emissionStatus);
}

TEST_F(SmallSegment, CancelOnAnEmissionFailureAsksTheCalculationToStop) {
    // These coefficients push the levels below the lower limit of -300, the opposite end from the
    // test above.
    const FEmissionElementValues element{vtUser1, vtAutos, 41.74087f, -700.0f, -700.0f};
    LoadUserDefinedVehicleSlots(std::span(&element, 1));
    segment.trafficOverride = nullptr;
    ScriptedMessageBox boxes;
    boxes.Answer(IDCANCEL);
    FNoiseManager manager(ndLAeq1hVolumes, 0x4, 0);
    manager.SetSegment(&segment);
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("Lemis > -300.0\nline 407 of ..\\CALCSND\\NOISEMAN", boxes.Last().text);
    EXPECT_EQ(1, manager.stopRequested);
}
