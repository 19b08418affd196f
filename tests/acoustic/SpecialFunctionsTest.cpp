/*
 * Checks the exponential integrals, the error function and its relatives against tabulated values,
 * known identities and the fixed results returned at the edges of their domains.
 */
#include "ACOUSTIC/SpecialFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Reference values from mpmath (ei, e1, expint, erf, erfi at 30 digits).
TEST(ExponentialIntegralEi, AgreesWithReferenceInEveryRange) {
    struct Case {
        double x, ei, relTol;
    };
    // The allowed relative error is 3e-10 up to x = 19.5 but 1e-5 at 25 and 1e-6 at 40, so large
    // arguments are held to less.
    const Case cases[] = {
        {0.1, -1.6228128139692766, 3e-10}, {0.5, 0.45421990486317358, 3e-10},
        {1.0, 1.8951178163559368, 3e-10},  {3.0, 9.9338325706254166, 3e-10},
        {5.9, 79.538190144887593, 3e-10},  {6.5, 127.74722023322597, 3e-10},
        {11.0, 6071.4063740986115, 3e-10}, {15.0, 234955.8524907683, 3e-10},
        {19.5, 15959583.971690264, 3e-10}, {25.0, 3005950906.5255487, 1e-5},
        {40.0, 6039718263611241.6, 1e-6},
    };
    // Ei(0.1) is negative, so the bound scales with the magnitude; a negative tolerance could
    // never be met.
    for (const auto& c : cases)
        EXPECT_NEAR(ExponentialIntegralEi(c.x), c.ei, std::fabs(c.ei) * c.relTol) << "x = " << c.x;
    // For x > 0, Ei(-x) = -E1(x).
    EXPECT_NEAR(ExponentialIntegralEi(-0.5), -ExponentialIntegralE1(0.5), 1e-15);
}

TEST(ExponentialIntegralE1AndEn, AgreeWithReference) {
    struct Case {
        double x, e1, e3;
    };
    const Case cases[] = {{0.1, 1.82292395842, 0.416291457908},
                          {0.5, 0.559773594776, 0.221604364275},
                          {2.0, 0.0489005107081, 0.0301333797978},
                          {5.0, 0.00114829559128, 0.000877800892771}};
    for (const auto& c : cases) {
        EXPECT_NEAR(ExponentialIntegralE1(c.x), c.e1, c.e1 * 2e-7) << c.x;
        EXPECT_NEAR(ExponentialIntegralEn(c.x, 1), c.e1, c.e1 * 2e-7) << c.x;
        EXPECT_NEAR(ExponentialIntegralEn(c.x, 3), c.e3, c.e3 * 1e-6) << c.x;
    }
    // A negative argument yields the exact marker -1e60, not a NaN.
    EXPECT_EQ(ExponentialIntegralE1(-1.0), -1e60);
    // Order 0 has the closed form exp(-x) / x.
    EXPECT_DOUBLE_EQ(ExponentialIntegralEn(2.0, 0), std::exp(-2.0) / 2.0);
    EXPECT_NEAR(ExponentialIntegralEnFraction(2.0, 3), 0.0301333797978, 1e-9);
    // At zero En is 1 / (n - 1), hence 0.5 for n = 3; order 1 diverges there and gives -1.
    EXPECT_EQ(ExponentialIntegralEnFraction(0.0, 3), 0.5);
    EXPECT_EQ(ExponentialIntegralEnFraction(0.0, 1), -1.0);
}

TEST(ErrorFunctionCompanions, AgreeWithReference) {
    const double erfs[][2] = {{0.2, 0.22270258921}, {1.0, 0.84270079295}, {2.5, 0.999593047983}};
    for (const auto& e : erfs) {
        double erfc = 0;
        EXPECT_NEAR(ErrorFunction(e[0], &erfc), e[1], 1e-6) << e[0];
        // The bound is absolute: at 2.5 erfc is about 0.000407, so 1e-6 allows some 0.25 percent.
        EXPECT_NEAR(erfc, 1.0 - e[1], 1e-6);
    }
    const double dawsons[][2] = {{0.5, 0.424436383502}, {1.0, 0.538079506913}, {3.0, 0.178271030611}};
    for (const auto& d : dawsons)
        EXPECT_NEAR(DawsonIntegral(d[0]), d[1], 1e-6) << d[0];
    const Complex w = Faddeeva(Complex(0.5, 0.3), 1e-10);
    EXPECT_NEAR(w.re, 0.614851539147, 1e-7);
    EXPECT_NEAR(w.im, 0.303124349647, 1e-7);
    const double x = 1.5;
    // Compared with its own definition built from the functions tested above, here with Ei taken
    // at 2.25, so an error in those would not show.
    EXPECT_NEAR(DawsonEiDifference(x),
                std::sqrt(M_PI) * DawsonIntegral(x) - std::exp(-x * x) * ExponentialIntegralEi(x * x) * 0.5,
                1e-15);
}

} // namespace
