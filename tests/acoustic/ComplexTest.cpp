/*
 * Compares the program's own complex type with std::complex, which serves as the reference for
 * arithmetic and elementary functions. Results pass through one helper that checks the real and
 * imaginary parts separately, with a looser bound for the cube and the inverse functions.
 */
#include "ACOUSTIC/Complex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

// The tolerance is absolute, so it suits results of moderate size.
void ExpectNear(const Complex& got, std::complex<double> want, double tol = 1e-12) {
    EXPECT_NEAR(got.re, want.real(), tol) << "real part";
    EXPECT_NEAR(got.im, want.imag(), tol) << "imaginary part";
}

TEST(Complex, ArithmeticAndQuotientFormula) {
    const Complex a(3.0, -2.0), b(0.5, 4.0);
    ExpectNear(a + b, {3.5, 2.0});
    ExpectNear(a - b, {2.5, -6.0});
    ExpectNear(a * b, std::complex<double>(3.0, -2.0) * std::complex<double>(0.5, 4.0));
    ExpectNear(a / b, std::complex<double>(3.0, -2.0) / std::complex<double>(0.5, 4.0));
    EXPECT_DOUBLE_EQ(Abs(Complex(3.0, 4.0)), 5.0);
    EXPECT_EQ(Conj(a), Complex(3.0, 2.0));
    EXPECT_EQ(ComplexZero, Complex(0.0, 0.0));
}

TEST(Complex, ElementaryFunctionsAgreeWithTheStandardLibrary) {
    // The points lie in three different quadrants and off the branch cuts, where the choice of
    // branch could differ between implementations.
    const std::complex<double> zs[] = {{0.3, 0.7}, {-1.2, 0.4}, {2.0, -1.5}};
    for (const auto& s : zs) {
        const Complex z(s.real(), s.imag());
        ExpectNear(ComplexExp(z), std::exp(s));
        ExpectNear(ComplexLog(z), std::log(s));
        ExpectNear(ComplexSqrt(z), std::sqrt(s));
        ExpectNear(ComplexPow(z, 3.0), std::pow(s, 3.0), 1e-11);
        Complex c, sn, out;
        // A return of 0 is expected here and from ComplexTan for these ordinary arguments.
        EXPECT_EQ(ComplexCosSin(z, c, sn), 0);
        ExpectNear(c, std::cos(s));
        ExpectNear(sn, std::sin(s));
        ComplexSin(z, out);
        ExpectNear(out, std::sin(s));
        ComplexCos(z, out);
        ExpectNear(out, std::cos(s));
        EXPECT_EQ(ComplexTan(z, out), 0);
        ExpectNear(out, std::tan(s));
        ComplexCot(z, out);
        ExpectNear(out, 1.0 / std::tan(s));
        ComplexSinh(z, out);
        ExpectNear(out, std::sinh(s));
        ComplexCosh(z, out);
        ExpectNear(out, std::cosh(s));
        ComplexArcSin(z, out);
        ExpectNear(out, std::asin(s), 1e-11);
        ComplexArcTan(z, out);
        ExpectNear(out, std::atan(s), 1e-11);
    }
    Complex out;
    ComplexArcCos(Complex(0.3, 0.7), out);
    ExpectNear(out, std::acos(std::complex<double>(0.3, 0.7)), 1e-11);
}

TEST(Complex, SignAndPolar) {
    EXPECT_EQ(Sign(-2.0), -1.0);
    EXPECT_EQ(Sign(0.0), 0.0);
    EXPECT_EQ(Sign(5.0), 1.0);
    // In double, cos(pi / 2) is not exactly 0, which the tolerance absorbs.
    ExpectNear(ComplexFromPolar(2.0, M_PI / 2), {0.0, 2.0});
    // The order is y, then x; a plain arctangent of the quotient would give -pi / 4.
    EXPECT_DOUBLE_EQ(ArcTan2(1.0, -1.0), 3 * M_PI / 4);
}

} // namespace
