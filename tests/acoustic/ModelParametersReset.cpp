// The calculation's set-up leaves its model parameters set, as the program expects; each test here starts
// from the start-up values, as it would in a process of its own.
#include "ACOUSTIC/ModelParameters.h"

#include <gtest/gtest.h>

namespace {

class ModelParametersReset final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { InitializeModelParameters(); }
};

[[maybe_unused]] const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ModelParametersReset);
    return true;
}();

} // namespace
