/*
 * Checks the life cycle of the model-wide state: set-up fills global pointers and parameters,
 * release clears the pointers, and both may be repeated. It also checks that concurrent threads
 * get the same Fresnel table. Tests end by resetting the parameters where set-up has overwritten
 * them, since release is not relied on for that.
 */
#include "ACOUSTIC/AcousticModel.h"
#include "ACOUSTIC/AcousticKernels.h"
#include "ACOUSTIC/HFastFresnelLookupTable.h"
#include "ACOUSTIC/HSurfaceImpedance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// 68 F is (68 - 32) / 1.8 + 273.15 = 293.15 K. Type 12 gets the same 300 as type 4.
TEST(AcousticModel, ConversionsOfThePreferences) {
    EXPECT_FLOAT_EQ(ModelTemperatureFromFahrenheit(68), 293.15f);
    EXPECT_FLOAT_EQ(ModelTemperatureFromFahrenheit(32), 273.15f);
    EXPECT_EQ(FlowResistivityOfGroundType(0), 20000.0f);
    EXPECT_EQ(FlowResistivityOfGroundType(1), 20000.0f);
    EXPECT_EQ(FlowResistivityOfGroundType(4), 300.0f);
    EXPECT_EQ(FlowResistivityOfGroundType(7), 10.0f);
    EXPECT_EQ(FlowResistivityOfGroundType(12), 300.0f);
}

TEST(AcousticModel, SetUpBuildsAndReleaseFreesTheModelWideState) {
    std::ostringstream trace;
    SetUpAcousticModel(&trace, 293.15f, 70.0f, 150.0f);
    EXPECT_EQ(AcousticTrace, &trace);
    EXPECT_EQ(ModelTemperature, 293.15f);
    EXPECT_EQ(ModelHumidity, 70.0f);
    EXPECT_EQ(ModelFlowResistivity, 150.0f);
    ASSERT_NE(ModelFresnelTable, nullptr);
    EXPECT_EQ(FresnelTableData, ModelFresnelTable->Entries());
    ASSERT_NE(ModelWaveNumbers, nullptr);
    EXPECT_EQ((*ModelWaveNumbers)[13], WaveNumber(1000.0f));
    ASSERT_NE(ModelAirAbsorption, nullptr);
    EXPECT_EQ(ModelAirAbsorption[0], 0.0f);
    EXPECT_EQ(ModelAirAbsorption[23], 0.0f);
    // Slot 6 is absorbed at 50 Hz, its calculation frequency, over a distance of 1, so the array
    // holds losses per metre.
    EXPECT_EQ(ModelAirAbsorption[6], AirAbsorption(293.15f, 70.0f, 1.0f, 50.0f));
    EXPECT_NEAR(ModelAirAbsorption[13], 0.00497781084721, 1e-7);
    EXPECT_NE(VFastImpedance, nullptr);
    EXPECT_NE(BoundaryLossTable, nullptr);

    // A second set-up keeps the Fresnel table that is still there.
    const HFastFresnelLookupTable* table = ModelFresnelTable;
    // New weather and ground values replace the old ones, but the table pointer must not change.
    SetUpAcousticModel(nullptr, 273.15f, 50.0f, 300.0f);
    EXPECT_EQ(ModelFresnelTable, table);
    EXPECT_EQ(AcousticTrace, nullptr);

    ReleaseAcousticModel();
    EXPECT_EQ(ModelFresnelTable, nullptr);
    EXPECT_EQ(FresnelTableData, nullptr);
    EXPECT_EQ(ModelWaveNumbers, nullptr);
    EXPECT_EQ(ModelAirAbsorption, nullptr);
    EXPECT_EQ(VFastImpedance, nullptr);
    EXPECT_EQ(BoundaryLossTable, nullptr);
    // Releasing with nothing left to free must do no harm.
    ReleaseAcousticModel();
    InitializeModelParameters();
}

TEST(AcousticModel, ThreadsShareOneStandardFresnelTableEqualToAFreshOne) {
    InitializeModelParameters();
    constexpr int threads = 4;
    const HFresnelTableEntry* seen[threads] = {};
    const HFastFresnelLookupTable* model[threads] = {};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            SetUpAcousticModel(nullptr, 293.15f, 70.0f, 300.0f);
            seen[t] = FresnelTableData;
            model[t] = ModelFresnelTable;
            ReleaseAcousticModel();
            // Other threads may still be between set-up and release here, so these null checks
            // hold only if each thread has its own pointers.
            EXPECT_EQ(FresnelTableData, nullptr);
            EXPECT_EQ(ModelFresnelTable, nullptr);
        });
    for (auto& w : workers)
        w.join();
    for (int t = 1; t < threads; ++t) {
        EXPECT_EQ(seen[t], seen[0]);
        EXPECT_EQ(model[t], model[0]);
    }
    // The table is read after every worker has released its state, so release must leave the
    // shared table alive.
    ASSERT_NE(model[0], nullptr);
    ASSERT_EQ(model[0]->Entries(), seen[0]);
    const HFastFresnelLookupTable fresh(0);
    ASSERT_EQ(fresh.Count(), model[0]->Count());
    const std::size_t bytes = sizeof(HFresnelTableEntry) * std::size_t(fresh.Count());
    // This compares raw bytes, so any padding in the entries must match as well.
    EXPECT_EQ(std::memcmp(fresh.Entries(), model[0]->Entries(), bytes), 0);
    InitializeModelParameters();
}

} // namespace
