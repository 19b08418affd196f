#pragma once
// Fresnel integrals through the scaled complex error function, and the shared table of the
// scaled complementary Fresnel integral that the wedge diffraction interpolates in.

#include "ACOUSTIC/Complex.h"

// Iteration limit of the error-function evaluations; a call with a positive limit replaces it.
extern constinit thread_local int16 FaddeevaTermLimit;

// i sqrt(pi) w(z), with w(z) = exp(-z^2) erfc(-iz).
Complex ScaledFaddeeva(Complex z, double tolerance, int16 limit);

// C(x) + i S(x) = integral from 0 to x of exp(i pi t^2 / 2) dt.
void FresnelIntegrals(double x, double& C, double& S);

struct HFresnelTableEntry {
    float re;
    float im;
};

class HFastFresnelLookupTable {
public:
    static constexpr int16 StandardCount = 1002;
    static constexpr double Step = 0.02;

    // count <= 0 builds the standard 1002 entries.
    explicit HFastFresnelLookupTable(int16 count);
    ~HFastFresnelLookupTable();
    HFastFresnelLookupTable(const HFastFresnelLookupTable&) = delete;
    HFastFresnelLookupTable& operator=(const HFastFresnelLookupTable&) = delete;

    const HFresnelTableEntry* Entries() const { return entries; }
    int16 Count() const { return count; }

private:
    HFresnelTableEntry* entries = nullptr;
    int16 count = 0;
};

// Entries of the table built last; null when none is built or a table was destroyed since.
extern constinit thread_local HFresnelTableEntry* FresnelTableData;
