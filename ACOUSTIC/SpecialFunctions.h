#pragma once
// Exponential integrals and the error-function companions built on the scaled complex error function.

#include "ACOUSTIC/Complex.h"

double ExponentialIntegralE1(double x);
double ExponentialIntegralEn(double x, int16 n);
double ExponentialIntegralEnFraction(double x, int16 n);
double ExponentialIntegralEi(double x);

// w(z) = exp(-z^2) erfc(-iz).
Complex Faddeeva(const Complex& z, double tolerance = 0.00001);
// erf x; erfc x goes to the out-parameter when one is given.
double ErrorFunction(double x, double* erfc = nullptr);
double DawsonIntegral(double x);
double DawsonEiDifference(double x);
