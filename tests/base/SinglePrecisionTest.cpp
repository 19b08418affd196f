// The build must keep every rounding to single precision: some optimisers drop it for neighbouring
// fields, which would change results in their last digits without a trace.

#include "SinglePrecisionRounding.h"

#include <gtest/gtest.h>

TEST(SinglePrecision, NeighbouringFieldsAreEachRounded) {
    const DoubleTriple from{600.2, 7.7, 0.1};
    DoubleTriple to{};
    RoundToSingle(from, to);
    EXPECT_EQ(to.x, double(600.2f));
    EXPECT_EQ(to.y, double(7.7f));
    EXPECT_EQ(to.z, double(0.1f));
    DoubleTriple pair{};
    RoundPairToSingle(from, pair);
    EXPECT_EQ(pair.x, double(600.2f));
    EXPECT_EQ(pair.y, double(7.7f));
}
