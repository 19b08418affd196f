/*
 * Implements the complex functions on top of a few real ones. Logarithm and exponential carry the
 * powers and inverse functions, while ComplexCosSin serves tangent, cotangent and the hyperbolic
 * pair. Angles come from atan2, so multivalued functions return the principal branch with its cut
 * along the negative real axis of the logarithm's argument.
 */
#include "ACOUSTIC/Complex.h"

#include <cmath>

const Complex ComplexZero(0.0, 0.0);

double Abs(const Complex& z) {
    return std::hypot(z.re, z.im);
}
double Arg(const Complex& z) {
    return std::atan2(z.im, z.re);
}

Complex ComplexExp(const Complex& z) {
    const double e = std::exp(z.re);
    return {e * std::cos(z.im), e * std::sin(z.im)};
}

Complex ComplexPow(const Complex& z, double p) {
    // Log of zero would be minus infinity; this test also makes 0^0 zero.
    if (z.re == 0.0 && z.im == 0.0)
        return ComplexZero;
    const Complex l = ComplexLog(z);
    return ComplexExp(Complex(p * l.re, p * l.im));
}

double Sign(double v) {
    if (v < 0.0)
        return -1.0;
    if (v == 0.0)
        return 0.0;
    return 1.0;
}

double ArcTan2(double a, double b) {
    return std::atan2(a, b);
}

Complex ComplexLog(const Complex& z) {
    return {std::log(std::sqrt(z.re * z.re + z.im * z.im)), ArcTan2(z.im, z.re)};
}

// Halving the angle keeps the root in the right half plane: -4 has angle pi and gives 2i.
Complex ComplexSqrt(const Complex& z) {
    return ComplexFromPolar(std::sqrt(std::sqrt(z.re * z.re + z.im * z.im)), 0.5 * ArcTan2(z.im, z.re));
}

Complex ComplexFromPolar(double r, double theta) {
    return {r * std::cos(theta), r * std::sin(theta)};
}

int16 ComplexCosSin(const Complex& z, Complex& cosz, Complex& sinz) {
    const double e = std::exp(z.im);
    const double ch = (e + 1.0 / e) * 0.5;
    const double sh = 0.5 * (e - 1.0 / e);
    // cosz is written while z is still needed for sinz, so cosz must not be the same object as z.
    cosz = Complex(std::cos(z.re) * ch, -std::sin(z.re) * sh);
    sinz = Complex(std::sin(z.re) * ch, std::cos(z.re) * sh);
    return 0;
}

int16 ComplexSin(const Complex& z, Complex& out) {
    out = Complex(std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im));
    return 0;
}

int16 ComplexCos(const Complex& z, Complex& out) {
    out = Complex(std::cos(z.re) * std::cosh(z.im), -std::sin(z.re) * std::sinh(z.im));
    return 0;
}

int16 ComplexTan(const Complex& z, Complex& out) {
    Complex c, s;
    ComplexCosSin(z, c, s);
    // Only an exactly zero cosine counts as a pole; out then gets a huge negative marker instead
    // of a quotient.
    if (Abs(c) == 0.0) {
        out = Complex(-1e60, -1e60);
        return 1;
    }
    out = s / c;
    return 0;
}

int16 ComplexCot(const Complex& z, Complex& out) {
    Complex c, s;
    ComplexCosSin(z, c, s);
    out = c / s;
    return 0;
}

int16 ComplexSinh(const Complex& z, Complex& out) {
    const Complex iz = Complex(0.0, 1.0) * z;
    Complex c, s;
    ComplexCosSin(iz, c, s);
    // Uses sinh z = -i sin(iz).
    out = -1.0 * (Complex(0.0, 1.0) * s);
    return 0;
}

int16 ComplexCosh(const Complex& z, Complex& out) {
    const Complex iz = Complex(0.0, 1.0) * z;
    Complex c, s;
    ComplexCosSin(iz, c, s);
    out = c;
    return 0;
}

// Uses arcsin z = -i log(iz + sqrt(1 - z^2)); z = 1 gives -i log(i) = pi / 2.
int16 ComplexArcSin(const Complex& z, Complex& out) {
    const Complex r = ComplexExp(0.5 * ComplexLog(Complex(1.0) - z * z));
    out = Complex(0.0, -1.0) * ComplexLog(Complex(0.0, 1.0) * z + r);
    return 0;
}

int16 ComplexArcCos(const Complex& z, Complex& out) {
    const Complex r = ComplexExp(0.5 * ComplexLog(z * z - Complex(1.0)));
    out = Complex(0.0, -1.0) * ComplexLog(z + r);
    return 0;
}

// For z = 1 the quotient is -i, its logarithm -i pi / 2, and the result pi / 4.
int16 ComplexArcTan(const Complex& z, Complex& out) {
    const Complex i(0.0, 1.0);
    out = Complex(0.0, 0.5) * ComplexLog((z + i) / (i - z));
    return 0;
}
