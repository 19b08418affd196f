/*
 * Defines a plain value type of two doubles whose arithmetic is inline and usable in constant
 * expressions, and declares the functions that are too large for that. A real number converts to a
 * Complex by itself, so the two mix freely in formulas. The basic functions return their result,
 * while the trigonometric family writes to a reference and returns a status.
 */
#pragma once
// The complex type of the acoustic model and its elementary functions.

#include "platform/base/WinTypes.h"

struct Complex {
    double re = 0.0;
    double im = 0.0;

    constexpr Complex() = default;
    // Left non-explicit so that a double can stand where a Complex is expected; the imaginary part
    // is then zero.
    constexpr Complex(double real, double imag = 0.0) : re(real), im(imag) {}

    Complex& operator+=(const Complex& b) {
        re += b.re;
        im += b.im;
        return *this;
    }
    Complex& operator-=(const Complex& b) {
        re -= b.re;
        im -= b.im;
        return *this;
    }
};

inline constexpr Complex operator+(const Complex& a, const Complex& b) {
    return {a.re + b.re, a.im + b.im};
}
inline constexpr Complex operator-(const Complex& a, const Complex& b) {
    return {a.re - b.re, a.im - b.im};
}
inline constexpr Complex operator-(const Complex& a) {
    return {-a.re, -a.im};
}
inline constexpr Complex operator*(const Complex& a, const Complex& b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
// Separate overloads for a real factor spare the full complex product.
inline constexpr Complex operator*(double s, const Complex& a) {
    return {s * a.re, s * a.im};
}
inline constexpr Complex operator*(const Complex& a, double s) {
    return {a.re * s, a.im * s};
}
// Multiplies by the conjugate of b and divides by |b|^2, so 1 / i gives -i. A zero divisor is not
// caught and yields infinities or NaN.
inline constexpr Complex operator/(const Complex& a, const Complex& b) {
    const double d = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}
inline constexpr Complex operator/(const Complex& a, double s) {
    return {a.re / s, a.im / s};
}
// Exact comparison without tolerance; a NaN in either part makes the values unequal.
inline constexpr bool operator==(const Complex& a, const Complex& b) {
    return a.re == b.re && a.im == b.im;
}

// |z| as the hypotenuse, arg z, conjugate.
double Abs(const Complex& z);
double Arg(const Complex& z);
inline constexpr Complex Conj(const Complex& z) {
    return {z.re, -z.im};
}

extern const Complex ComplexZero;

Complex ComplexExp(const Complex& z);
// z^p as exp(p log z); 0^p is 0.
Complex ComplexPow(const Complex& z, double p);

double Sign(double v);
// Takes the imaginary part first, in the order of atan2.
double ArcTan2(double a, double b);
Complex ComplexLog(const Complex& z);
Complex ComplexSqrt(const Complex& z);
Complex ComplexFromPolar(double r, double theta);

// These report a status: 0, or 1 for ComplexTan at a zero cosine.
int16 ComplexCosSin(const Complex& z, Complex& cosz, Complex& sinz);
// In this and the functions below, out may be the same object as z, since the result is complete
// before it is assigned.
int16 ComplexSin(const Complex& z, Complex& out);
int16 ComplexCos(const Complex& z, Complex& out);
int16 ComplexTan(const Complex& z, Complex& out);
int16 ComplexCot(const Complex& z, Complex& out);
int16 ComplexSinh(const Complex& z, Complex& out);
int16 ComplexCosh(const Complex& z, Complex& out);
int16 ComplexArcSin(const Complex& z, Complex& out);
int16 ComplexArcCos(const Complex& z, Complex& out);
int16 ComplexArcTan(const Complex& z, Complex& out);
