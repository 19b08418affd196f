/*
 * Evaluates the scaled complex error function, turns it into the Fresnel integrals C and S, and
 * fills a table with them at even steps of x. The argument is folded into the right half-plane, a
 * series near the real axis or a continued fraction further out gives the value, and symmetry
 * undoes the fold. The table's array is published through a thread-local pointer, so other threads
 * do not see it.
 */
#include "ACOUSTIC/HFastFresnelLookupTable.h"

#include <cmath>
#include <new>

constinit thread_local int16 FaddeevaTermLimit = 20;
constinit thread_local HFresnelTableEntry* FresnelTableData = nullptr;

namespace {

const Complex I(0.0, 1.0);

// K = 1F1(1; 3/2; -q) as the ratio of two recurrences; good near the origin.
Complex FaddeevaSeries(const Complex& z, const Complex& q, double h, double tolerance, int16 limit) {
    Complex Am(1.0), Bm(1.0);
    Complex B = Complex(1.0) + q / 2.5;
    Complex A = B - 0.6666666666 * q;
    double u = 2.5;
    double n = 1.0;
    const Complex q2 = q * q;
    Complex K;
    for (int k = 1;; ++k) {
        const double w = 0.5 / (u * u + 2.0 * u);
        const Complex P = Complex(1.0) + w * q;
        const Complex Qk = (n * (n + 0.5) / (u * u * (u * u - 1.0))) * q2;
        const Complex Ap = Qk * Am + P * A;
        const Complex Bp = Qk * Bm + P * B;
        const Complex delta = Ap / Bp - A / B;
        if (Abs(delta) < tolerance || k > limit) {
            K = Ap / Bp;
            break;
        }
        Am = A;
        Bm = B;
        A = Ap;
        B = Bp;
        u += 2.0;
        n += 1.0;
    }
    // q was formed from the argument folded into the upper half-plane, so for h = -1 the conjugate
    // of K belongs to z itself.
    K = Complex(K.re, h * K.im);
    return I * 1.772453851 * ComplexExp(-(z * z)) - 2.0 * z * K;
}

Complex FaddeevaContinuedFraction(const Complex& z, const Complex& q, double h, double tolerance,
                                  int16 limit) {
    Complex t = Complex(-0.5) / (Complex(2.5) - q);
    Complex S = t;
    Complex Dm(1.0);
    for (int k = 1;; ++k) {
        const double g = -(k + 1.0) * (k + 0.5);
        const Complex a = Complex(2.0 * k + 0.5) - q;
        const Complex b = a + Complex(2.0);
        const Complex p = a * b;
        const Complex D = p / (g * Dm + p);
        t = t * (D - Complex(1.0));
        S = S + t;
        if (Abs(t) < tolerance || k > limit)
            break;
        Dm = D;
    }
    Complex V = S - q + Complex(0.5);
    V = Complex(V.re, h * V.im);
    // For h = 1 both the factor and the exponent vanish, so a large exp(-z^2) cannot spoil the
    // sum; for h = -1 the term is 2i sqrt(pi) exp(-z^2).
    return z / V + (1.0 - h) * I * 1.772453851 * ComplexExp(-0.5 * (1.0 - h) * (z * z));
}

} // namespace

Complex ScaledFaddeeva(Complex z, double tolerance, int16 limit) {
    if (limit > 0)
        FaddeevaTermLimit = limit;
    const int16 L = FaddeevaTermLimit;
    double s = 1.0;
    if (z.re < 0.0) {
        s = -1.0;
        z = Complex(-z.re, z.im);
    }
    const double h = z.im < 0.0 ? -1.0 : 1.0;
    const Complex zu(z.re, h * z.im);
    const Complex q = zu * zu;
    Complex R;
    if (std::fabs(z.im) >= 1.0 || Abs(z) > 10.0)
        R = FaddeevaContinuedFraction(z, q, h, tolerance, L);
    else
        R = FaddeevaSeries(z, q, h, tolerance, L);
    if (s == -1.0)
        R = Complex(-R.re, R.im);
    return R;
}

void FresnelIntegrals(double x, double& C, double& S) {
    const double a = 0.8862269255;
    // z^2 is i pi x^2 / 2, so E cancels the scaling and Q becomes a erfc(-iz) - a. At x = 0 that
    // is 0.886 - 0.886, which gives C = S = 0.
    const Complex z(a * x, a * x);
    const Complex R = ScaledFaddeeva(z, 0.00001, 20);
    const Complex E = ComplexExp(Complex(0.0, 1.570796327 * x * x));
    Complex Q = (E * R) * I * (-0.5);
    Q.re = Q.re - a;
    const double c = -0.5641895835;
    C = c * (Q.re - Q.im);
    S = c * (Q.re + Q.im);
}

HFastFresnelLookupTable::HFastFresnelLookupTable(int16 requested) {
    const int16 n = requested <= 0 ? StandardCount : requested;
    entries = new (std::nothrow) HFresnelTableEntry[n];
    if (!entries)
        return;
    count = n;
    FresnelTableData = entries;
    double x = 0.0;
    for (int16 j = 0; j < n; ++j) {
        double C, S;
        FresnelIntegrals(x, C, S);
        // This is sqrt(2 pi) / 2 times (0.5 - C): 0.6267 in entry 0, tending to zero as C nears
        // 0.5. The standard 1002 entries reach x = 1001 * 0.02 = 20.02.
        entries[j].re = static_cast<float>(2.50662827 / 4.0f - 2.50662827 * C / 2.0f);
        entries[j].im = static_cast<float>(2.50662827 / 4.0f - 2.50662827 * S / 2.0f);
        x = x + Step;
    }
}

HFastFresnelLookupTable::~HFastFresnelLookupTable() {
    delete[] entries;
    FresnelTableData = nullptr;
}
