/*
 * Evaluates exponential integrals, choosing a polynomial, rational, recurrence, continued-fraction
 * or asymptotic form by the size of the argument. Ei hands arguments at or below zero to E1, and
 * En either climbs from E1 or goes over to the fraction. The error function and the Dawson
 * integral come from ScaledFaddeeva, whose result R is i sqrt(pi) w(z), by picking a part and
 * rescaling it.
 */
#include "ACOUSTIC/SpecialFunctions.h"

#include "ACOUSTIC/HFastFresnelLookupTable.h"

#include <cmath>

namespace {

// Coefficients for JFraction: this pair serves Ei on 6 < x <= 12, the High pair on 12 < x <= 20.
const double EiAlpha[8] = {5.73116705744508,  4.181024225628566,  5.886582407532811,  -19.41329675144307,
                           7.894722092944572, 23.273023383903915, -36.77831134783115, -2.4694098344836126};
const double EiBeta[8] = {1.1462525324910162, -199.14960023123515, 341.3652125243755, 52.31655687345586,
                          317.2794892543693,  -8.38767084118964,   965.4052174292804, 2.6398300731802458};
const double EiAlphaHigh[8] = {-2.073093182550626, 66.81633520851786,   -61.88111458372674,
                               13.615334713984657, -32.460770029937464, -8.716373559396336,
                               -17.80831160369978, -4.088838379362197};
const double EiBetaHigh[8] = {0.9990538535346275, 0.9965526423107192, 4267.581599350395, 11.526405585745174,
                              688.2735064668918,  27.549295584621895, 77.69769314015107, 50.69391282057973};
const double EiP[10] = {-208290406668.02496, 12177698136.199594,  -25301823984.59902, 319843542.3523774,
                        -353778096.9443113,  -313986.60864247265, -1429984.157209161, -14287.072500197006,
                        -1283.1220659262067, -12.96370260247483};
const double EiQ[10] = {-89673749185.75505,  98900934262.48175, -28986272696.554497, 5422961798.447295,
                        -701085687.7421595,  64698830.95657643, -4264843.481217716,  194184.6944075988,
                        -5564.8470543369085, 76.88671875};

double JFraction(double x, const double* alpha, const double* beta) {
    double tail = 0.0;
    for (int k = 7; k >= 0; --k)
        tail = beta[k] / (alpha[k] + x + tail);
    return tail;
}

// Clenshaw's recurrence for the sum of c[k] T_k(t). c[0] enters whole, not halved, so the tables
// must be in that form.
double Chebyshev(double t, const double* c) {
    double b1 = 0.0, b2 = 0.0;
    for (int k = 9; k >= 1; --k) {
        const double b = c[k] + 2.0 * t * b1 - b2;
        b2 = b1;
        b1 = b;
    }
    return c[0] + t * b1 - b2;
}

} // namespace

// A negative argument yields the sentinel -1e60; zero yields plus infinity through the logarithm.
double ExponentialIntegralE1(double x) {
    if (x < 0.0)
        return -1e60;
    if (x < 1.0)
        return x * (x * (x * (x * (x * 0.00107857 - 0.00976004) + 0.05519968) - 0.24991055) + 0.99999193) -
               0.5772156649015329 - std::log(x);
    const double x2 = x * x, x3 = x2 * x, x4 = x3 * x;
    return std::exp(-x) * (x4 + 8.5733287401 * x3 + 18.059016973 * x2 + 8.6347608925 * x + 0.2677737343) /
           (x * (x4 + 9.5733223454 * x3 + 25.6329561486 * x2 + 21.0996530827 * x + 3.9584969228));
}

double ExponentialIntegralEn(double x, int16 n) {
    if (n == 0)
        return std::exp(-x) / x;
    if (n == 1)
        return ExponentialIntegralE1(x);
    // Each pass turns E_i into E_(i+1), so n = 3 takes two passes from E1. Climbing magnifies
    // rounding as x grows, hence the fraction for larger x.
    if (x <= 1.0 || n <= 2) {
        double E = ExponentialIntegralE1(x);
        for (int i = 1; i <= n - 1; ++i)
            E = (std::exp(-x) - x * E) / i;
        return E;
    }
    return ExponentialIntegralEnFraction(x, n);
}

double ExponentialIntegralEnFraction(double x, int16 n) {
    const double tiny = 1e-20;
    if (x == 0.0)
        return n != 1 ? 1.0 / (n - 1) : -1.0;
    // Lentz's method, two levels of the fraction a pass: c is the inverted denominator ratio, d
    // the numerator ratio, and tiny replaces zero divisors. With x = 2 and n = 3 the first pass
    // gives f = 1 / (x + n) = 0.2.
    double f = tiny, d = tiny, c = 0.0;
    int i = 0;
    while (i < 50) {
        const double m = i == 0 ? 1.0 : static_cast<double>(i);
        double o = x + c * m;
        double r = x + m / d;
        if (o == 0.0)
            o = tiny;
        if (r == 0.0)
            r = tiny;
        const double t = i + n;
        const double u = 1.0 / o;
        double v = t * u + 1.0;
        const double w = f * u * r;
        d = t / r + 1.0;
        if (v == 0.0)
            v = tiny;
        if (d == 0.0)
            d = tiny;
        c = 1.0 / v;
        const double delta = c * d;
        f = delta * w;
        ++i;
        if (std::fabs(delta - 1.0) < 1e-7)
            break;
    }
    return std::exp(-x) * f;
}

double ExponentialIntegralEi(double x) {
    if (x <= 0.0)
        return -ExponentialIntegralE1(-x);
    if (x > 20.0) {
        double sum = 0.0;
        double previous = 1.0;
        // The terms k! / x^k shrink and later grow without limit, so the sum ends before the first
        // growing or negligible one.
        for (int k = 1; k < 40; ++k) {
            sum += previous;
            const double term = previous * k / x;
            if (std::fabs(term) > std::fabs(previous) || std::fabs(term) < 1e-6 * std::fabs(sum))
                break;
            previous = term;
        }
        return std::exp(x) / x * sum;
    }
    if (x > 12.0)
        return std::exp(x) / x * (JFraction(x, EiAlphaHigh, EiBetaHigh) + 1.0000051738331117);
    if (x > 6.0)
        return std::exp(x) / x * (JFraction(x, EiAlpha, EiBeta) + 0.9989576665116552);
    // x0 is the zero of Ei. The logarithm is that of x / x0 and the rest has x - x0 as a factor,
    // so both parts vanish there.
    const double x0 = 0.3725074107813666;
    // Maps 0 to 6 onto -1 to 1; x = 3 gives t = 0.
    const double t = 2.0 * (x / 6.0) - 1.0;
    return std::log((x - x0) / x0 + 1.0) + (x - x0) * Chebyshev(t, EiP) / Chebyshev(t, EiQ);
}

Complex Faddeeva(const Complex& z, double tolerance) {
    const Complex R = ScaledFaddeeva(z, tolerance, 20);
    return Complex(R.im, -R.re) * (1.0 / std::sqrt(3.141592653589793));
}

double ErrorFunction(double x, double* erfc) {
    const Complex R = ScaledFaddeeva(Complex(0.0, x), 0.00001, 40);
    // At z = ix, w is exp(x^2) erfc x and v is its negative, so the next line amounts to 1 - erfc
    // x.
    const Complex v = Complex(0.0, 0.5641895835) * R;
    const double erf = std::exp(-x * x) * v.re + 1.0;
    if (erfc)
        *erfc = 1.0 - erf;
    return erf;
}

double DawsonIntegral(double x) {
    // For real x, w = exp(-x^2) + 2i D(x) / sqrt(pi), which makes the real part of R equal to -2
    // D(x).
    return -0.5 * ScaledFaddeeva(Complex(x, 0.0), 0.00001, 30).re;
}

double DawsonEiDifference(double x) {
    return std::sqrt(3.141592653589793) * DawsonIntegral(x) -
           std::exp(-x * x) * ExponentialIntegralEi(x * x) * 0.5;
}
