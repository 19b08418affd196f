/*
 * Compares the Fresnel integrals, the scaled Faddeeva function and the lookup table's entries with
 * independently computed values. The tests also pin down two globals: FaddeevaTermLimit outlives
 * the call that set it, and FresnelTableData follows the latest table built until a table is
 * destroyed.
 */
#include "ACOUSTIC/HFastFresnelLookupTable.h"

#include <gtest/gtest.h>

namespace {

// Reference values from mpmath (fresnelc, fresnels at 30 digits).
struct FresnelCase {
    double x, C, S;
};
const FresnelCase fresnelCases[] = {
    {0.5, 0.492344225871, 0.06473243286},   {1.0, 0.779893400377, 0.43825914739},
    {1.13, 0.752623638618, 0.564320778628}, {2.0, 0.488253406075, 0.343415678364},
    {5.0, 0.563631188704, 0.499191381917},  {20.0, 0.499987334972, 0.484084535926},
};

TEST(FresnelIntegrals, AgreeWithReferenceOnBothSidesOfTheSeriesLimit) {
    for (const auto& c : fresnelCases) {
        double C, S;
        FresnelIntegrals(c.x, C, S);
        EXPECT_NEAR(C, c.C, 2e-6) << "x = " << c.x;
        EXPECT_NEAR(S, c.S, 2e-6) << "x = " << c.x;
        double Cm, Sm;
        FresnelIntegrals(-c.x, Cm, Sm);
        // Both integrals are odd, so this compares with the value just computed for +x, not the
        // reference, and can use a tighter tolerance.
        EXPECT_NEAR(Cm, -C, 1e-7);
        EXPECT_NEAR(Sm, -S, 1e-7);
    }
    double C, S;
    FresnelIntegrals(0.0, C, S);
    EXPECT_EQ(C, 0.0);
    EXPECT_EQ(S, 0.0);
}

TEST(ScaledFaddeeva, MatchesReferenceAndKeepsTheLastLimit) {
    // i sqrt(pi) w(z) with w from mpmath: w(0.5+0.3i) = 0.614851539147 + 0.303124349647i,
    // w(-2-1.5i) = 0.183289715319 - 0.073260876796i.
    const double rootPi = 1.7724538509055159;
    // Starting from 20 shows that the 30 seen below was stored by the call.
    FaddeevaTermLimit = 20;
    Complex R = ScaledFaddeeva(Complex(0.5, 0.3), 1e-10, 30);
    EXPECT_EQ(FaddeevaTermLimit, 30);
    // Multiplying w = a + bi by i gives -b + ai, so the real part comes from w's imaginary part:
    // -1.77245 * 0.303124 = -0.53727.
    EXPECT_NEAR(R.re, -rootPi * 0.303124349647, 1e-7);
    EXPECT_NEAR(R.im, rootPi * 0.614851539147, 1e-7);
    R = ScaledFaddeeva(Complex(-2.0, -1.5), 1e-10, 0);
    EXPECT_EQ(FaddeevaTermLimit, 30) << "a limit of 0 keeps the previous one";
    EXPECT_NEAR(R.re, -rootPi * -0.073260876796, 1e-6);
    EXPECT_NEAR(R.im, rootPi * 0.183289715319, 1e-6);
    ScaledFaddeeva(Complex(0.1, 0.1), 1e-5, 20);
    EXPECT_EQ(FaddeevaTermLimit, 20);
}

TEST(HFastFresnelLookupTable, StandardTableEntries) {
    {
        HFastFresnelLookupTable table(0);
        ASSERT_EQ(table.Count(), 1002);
        ASSERT_EQ(FresnelTableData, table.Entries());
        const HFresnelTableEntry* e = table.Entries();
        EXPECT_FLOAT_EQ(e[0].re, 0.62665707f);
        EXPECT_FLOAT_EQ(e[0].im, 0.62665707f);
        // Reference: sqrt(pi/2) ((1/2 - C) + i (1/2 - S)) from mpmath.
        EXPECT_NEAR(e[50].re, -0.3507943, 2e-6);
        EXPECT_NEAR(e[50].im, 0.0773807, 2e-6);
        EXPECT_NEAR(e[100].re, 0.0147222, 2e-6);
        EXPECT_NEAR(e[100].im, 0.1962493, 2e-6);
        EXPECT_NEAR(e[1000].re, 1.58716e-05, 2e-6);
        EXPECT_NEAR(e[1000].im, 0.0199471, 2e-6);
        EXPECT_NEAR(e[1001].re, -0.0189508, 2e-6);
    }
    EXPECT_EQ(FresnelTableData, nullptr);
}

TEST(HFastFresnelLookupTable, CountsAndDestructionClearTheSharedPointer) {
    HFastFresnelLookupTable negative(-5);
    EXPECT_EQ(negative.Count(), 1002);
    {
        // The newer table takes over the shared pointer while the first is still alive.
        HFastFresnelLookupTable small(10);
        EXPECT_EQ(small.Count(), 10);
        EXPECT_EQ(FresnelTableData, small.Entries());
    }
    EXPECT_EQ(FresnelTableData, nullptr) << "even though another table still exists";
}

} // namespace
