// The calculation's set-up leaves its model parameters and evaluated band range set, as the program
// expects; each test here starts from the start-up values, as it would in a process of its own.
#include "ACOUSTIC/ModelParameters.h"
#include "ACOUSTIC/SoundPressureLevel.h"

#include <gtest/gtest.h>

namespace {

class ModelParametersReset final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        InitializeModelParameters();
        EvaluatedFirstBand = FirstEvaluatedBand;
        EvaluatedLastBand = LastEvaluatedBand;
    }
};

[[maybe_unused]] const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ModelParametersReset);
    return true;
}();

} // namespace
