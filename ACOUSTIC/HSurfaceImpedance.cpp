/*
 * Works out how a surface reflects sound: flow resistivity and frequency give an impedance, the
 * grazing angle then gives a plane-wave coefficient, and a boundary-loss term corrects it for
 * distance. Preparing a surface stores the impedance, admittance and sine that the later steps
 * read, so it comes first. The fast variant takes impedances and boundary losses from tables
 * shared by the process, which a thread sees only between building and freeing them. Barrier
 * surfaces use the plane-wave part alone.
 */
#include "ACOUSTIC/HSurfaceImpedance.h"

#include "ACOUSTIC/AcousticKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// In thousands of the mks unit used by flowResistivity, hence the factors of 1000 elsewhere. The
// order must stay falling, since ImpedanceEntry searches it by bisection and
// FlowResistivityClassOfNRC uses the position as its result.
const float FlowResistivityClasses[FlowResistivityClassCount] = {
    20000, 5000, 1570, 865, 500, 385, 300, 214, 150, 129, 102, 81, 64, 50, 40, 30, 22, 16, 10, 5.5f, 0.1f};

constinit thread_local const Complex (*VFastImpedance)[BandCount] = nullptr;
constinit thread_local const HBoundaryLossEntry (*BoundaryLossTable)[BoundaryLossMagnitudeSteps] = nullptr;

namespace {
// What each impedance table entry gives every reflection: its admittance and magnitude, with the
// entry they were worked out from, so a changed entry is worked out again.
struct DerivedImpedance {
    Complex from;
    Complex admittance;
    double magnitude;
};

// The tables depend on constants only: built once per process, then read by every thread.
struct ImpedanceTableSet {
    ImpedanceTableSet();
    Complex impedance[FlowResistivityClassCount][BandCount];
    DerivedImpedance derived[FlowResistivityClassCount][BandCount];
    // The boundary-loss magnitude grid, kept beside the table so a lookup does not work it out again.
    double magnitudes[BoundaryLossMagnitudeSteps];
    HBoundaryLossEntry boundaryLoss[BoundaryLossPhaseSteps][BoundaryLossMagnitudeSteps];
};

// The first caller builds the tables; the language makes other threads wait for that
// initialization, and afterwards the set is only read.
const ImpedanceTableSet& SharedTables() {
    static const ImpedanceTableSet tables;
    return tables;
}

// This thread's view of the shared tables: null outside a calculation.
thread_local const ImpedanceTableSet* Tables = nullptr;

// The classes fall and the band centres rise strictly, so an entry equal to a value is its only one.
const Complex* ImpedanceEntry(float f, float sigmaCgs, int& row, int& band) {
    if (!VFastImpedance)
        return nullptr;
    // A band loop asks for the entries of one class band after band: the hints are the row and band
    // asked for last.
    if (row >= 0 && row < FlowResistivityClassCount && FlowResistivityClasses[row] == sigmaCgs) {
        // Only the following band is tried here: after row 6, band 3 a request for row 6, band 4
        // skips both searches. Hints of -1 always go to the searches.
        const int next = band + 1;
        if (next >= 0 && next < BandCount && BandCentreFrequencies[next] == f) {
            band = next;
            return &VFastImpedance[row][band];
        }
    }
    // Quiet comparisons, as the equality tests are: a NaN raises no flag here.
    const auto greater = [](float a, float b) { return std::isgreater(a, b); };
    const auto less = [](float a, float b) { return std::isless(a, b); };
    const float* classes = FlowResistivityClasses;
    const float* r = std::lower_bound(classes, classes + FlowResistivityClassCount, sigmaCgs, greater);
    // Only an exact class counts: 301 lands on 300, differs from it and gives null, which sends
    // the caller to the formula.
    if (r == classes + FlowResistivityClassCount || *r != sigmaCgs)
        return nullptr;
    const float* b = std::lower_bound(BandCentreFrequencies, BandCentreFrequencies + BandCount, f, less);
    if (b == BandCentreFrequencies + BandCount || *b != f)
        return nullptr;
    // The hints change only once both searches have succeeded, so a miss leaves the last good pair
    // in place.
    row = static_cast<int>(r - classes);
    band = static_cast<int>(b - BandCentreFrequencies);
    return &VFastImpedance[row][band];
}

bool SameBits(const Complex& a, const Complex& b) {
    return std::memcmp(&a.re, &b.re, sizeof a.re) == 0 && std::memcmp(&a.im, &b.im, sizeof a.im) == 0;
}
} // namespace

namespace {
const double Pi = 3.141592653589793;
const Complex I(0.0, 1.0);

// The direct evaluation of F(w) for z = w^2.
Complex DirectBoundaryLoss(Complex z) {
    // Beyond the limit the phase is dropped as well as the excess magnitude, leaving a real
    // argument.
    if (Abs(z) > BoundaryLossArgumentLimit)
        z = Complex(BoundaryLossArgumentLimit, 0.0);
    // Small arguments use a power series whose terms begin z, z^2 / 3; at z = 0 the sum vanishes
    // and the result is 1.
    if (Abs(z) < BoundaryLossSeriesLimit) {
        Complex S;
        for (int n = 1; n <= ImpedanceSeriesTerms; ++n)
            S += ComplexPow(z, n) / (Factorial(static_cast<int16>(n - 1)) * (2.0 * n - 1.0));
        return Complex(1.0) + (I * ComplexSqrt(Pi * z) - 2.0 * S) * ComplexExp(-z);
    }
    Complex F;
    // Larger arguments use the asymptotic expansion, whose terms begin -1 / (2z), -3 / (4z^2), so
    // the loss fades as the argument grows.
    for (int n = 1; n <= ImpedanceAsymptoticTerms; ++n)
        F -= Complex(Factorial(static_cast<int16>(2 * n)) /
                     (std::pow(2.0, n) * Factorial(static_cast<int16>(n)))) /
             ComplexPow(2.0 * z, n);
    return F;
}

Complex Admittance(const Complex& impedance) {
    // A zero impedance has no admittance; the plane-wave coefficient treats it as zero anyway.
    if (impedance.re == 0.0 && impedance.im == 0.0)
        return ComplexZero;
    return Complex(AirImpedance) / impedance;
}
} // namespace

// Takes sigma in mks units and returns zero for a vanishing one instead of dividing by it. For f =
// 1000 and sigma = 300000, f / sigma is 1/300 and the result is about 4.68 + 4.95i times the
// impedance of air.
Complex DelanyBazley(float f, float sigma) {
    if (-1e-5f < sigma && sigma < 1e-5f)
        return ComplexZero;
    const float r = f / sigma;
    return AirImpedance * Complex(1.0 + 0.051 * std::pow(static_cast<double>(r), -0.75),
                                  0.077 * std::pow(static_cast<double>(r), -0.73));
}

Complex ImpedanceLookup(float f, float sigmaCgs) {
    // Starting at -1 turns the band hint off, as nothing is remembered between these calls.
    int r = -1, b = -1;
    if (const Complex* z = ImpedanceEntry(f, sigmaCgs, r, b))
        return *z;
    return DelanyBazley(f, sigmaCgs * 1000.0f);
}

// A geometric grid with ratio 1.1^4 = 1.4641: q = 27 gives 1, q = 28 gives 1.4641.
// HFastSurfaceImpedance::BoundaryLoss inverts it with the same 27 and ImpedanceLogStep, so these
// must change together.
double BoundaryLossMagnitude(int q) {
    return std::exp((q - 27) * 4.0 * std::log(1.1));
}
// An even grid in radians, from -0.208 at p = 0 to 1.571 at p = 20; the phase index in the fast
// lookup is its inverse.
double BoundaryLossPhase(int p) {
    return p * 1.779 / 20.0 - 0.208;
}

Complex HSurfaceImpedance::BoundaryLoss(const Complex& z) {
    return DirectBoundaryLoss(z);
}

// PlaneWaveCoefficient and NumericalDistance read what is stored here, so they hold for the angle
// and frequency of the last call.
void HSurfaceImpedance::Prepare(float psi, float f) {
    impedance = DelanyBazley(f, flowResistivity);
    admittance = Admittance(impedance);
    impedanceMagnitude = Abs(impedance);
    SetGrazing(psi);
}

void HSurfaceImpedance::SetGrazing(float psi) {
    // Band loops ask for one angle band after band; the sine of the last angle is kept.
    if (!sineKnown || std::memcmp(&psi, &sinePsi, sizeof psi) != 0) {
        sineKnown = true;
        sinePsi = psi;
        sinePsiValue = static_cast<float>(std::sin(static_cast<double>(psi)));
    }
    sinGrazing = sinePsiValue;
}

// Gives zero where the impedance or the denominator vanishes. A zero admittance with a nonzero
// sine gives 1, full reflection; a zero sine with a nonzero admittance gives -1.
Complex HSurfaceImpedance::PlaneWaveCoefficient() const {
    if (impedanceMagnitude < 1e-15)
        return ComplexZero;
    const Complex s = Complex(sinGrazing) + admittance;
    if (Abs(s) < 1e-5)
        return ComplexZero;
    return (Complex(sinGrazing) - admittance) / s;
}

// The result is already the squared quantity z that BoundaryLoss expects, so no root is taken. R
// is capped, so z stops growing with distance beyond ImpedanceMaxDistance.
Complex HSurfaceImpedance::NumericalDistance(float f, float R) const {
    const float Rp = R < ImpedanceMaxDistance ? R : ImpedanceMaxDistance;
    const float k = WaveNumber(f);
    const Complex sum = Complex(sinGrazing) + admittance;
    return (0.5 * I * static_cast<double>(k) * static_cast<double>(Rp)) * (sum * sum) /
           (Complex(1.0) + admittance * static_cast<double>(sinGrazing));
}

Complex HSurfaceImpedance::ReflectionCoefficient(float psi, float f, float R) {
    Prepare(std::fabs(psi), f);
    const Complex Rp = PlaneWaveCoefficient();
    const Complex F = BoundaryLoss(NumericalDistance(f, R));
    // F blends between the plane-wave value and full reflection: with Rp = -1, F = 0 leaves -1, F
    // = 0.5 gives 0 and F = 1 gives 1.
    return Rp + (Complex(1.0) - Rp) * F;
}

void HSurfaceImpedance::Print(std::ostream& os) const {
    os << static_cast<long double>(flowResistivity) << " mks rayls";
}

std::ostream& operator<<(std::ostream& os, const HSurfaceImpedance& z) {
    z.Print(os);
    return os;
}

Complex HFastSurfaceImpedance::BoundaryLoss(const Complex& z) {
    const float m = static_cast<float>(Abs(z));
    const float phi = static_cast<float>(Arg(z));
    int q = 0;
    if (m >= 1e-15f)
        q = static_cast<int>(std::log10(static_cast<double>(m)) / ImpedanceLogStep + 27.0);
    // The cell index is clamped but t and u below are not, so a value outside the grid is
    // extrapolated from the edge cell.
    if (q < 0)
        q = 0;
    if (q > BoundaryLossMagnitudeSteps - 1)
        q = BoundaryLossMagnitudeSteps - 1;
    // At the last magnitude step the loss is taken as zero, which also keeps q + 1 inside the
    // table. Without tables it is zero too, leaving the plane-wave coefficient alone.
    if (q == BoundaryLossMagnitudeSteps - 1 || !BoundaryLossTable || !Tables)
        return ComplexZero;
    const int q1 = q + 1;
    int p = static_cast<int>((phi + 0.208) * 20.0 / 1.779);
    if (p < 0)
        p = 0;
    if (p > BoundaryLossPhaseSteps - 1)
        p = BoundaryLossPhaseSteps - 1;
    // One short of the last row, because p + 1 is read as well.
    if (p > BoundaryLossPhaseSteps - 2)
        p = BoundaryLossPhaseSteps - 2;
    const int p1 = p + 1;
    const double rq = Tables->magnitudes[q], rq1 = Tables->magnitudes[q1];
    const double tp = BoundaryLossPhase(p), tp1 = BoundaryLossPhase(p1);
    const double t = (m - rq) / (rq1 - rq);
    const double u = (phi - tp) / (tp1 - tp);
    const HBoundaryLossEntry* row = BoundaryLossTable[p];
    const HBoundaryLossEntry* row1 = BoundaryLossTable[p1];
    // Bilinear weights that sum to 1: at the middle of a cell, t = u = 0.5, each corner counts
    // 0.25. Magnitude and phase are interpolated separately and joined again at the return.
    const double A = (1 - t) * (1 - u) * row[q].magnitude + t * (1 - u) * row[q1].magnitude +
                     t * u * row1[q1].magnitude + (1 - t) * u * row1[q].magnitude;
    const double B = (1 - t) * (1 - u) * row[q].phase + t * (1 - u) * row[q1].phase + t * u * row1[q1].phase +
                     (1 - t) * u * row1[q].phase;
    return Complex(A * std::cos(B), A * std::sin(B));
}

void HFastSurfaceImpedance::Prepare(float psi, float f) {
    // A resistivity of zero or less is treated as 1, which is no class, so it goes to the formula
    // with 1000.
    const float sigmaCgs = flowResistivity <= 0.0f ? 1.0f : flowResistivity / 1000.0f;
    int& r = lastRow;
    int& b = lastBand;
    const Complex* entry = ImpedanceEntry(f, sigmaCgs, r, b);
    impedance = entry ? *entry : DelanyBazley(f, sigmaCgs * 1000.0f);
    // The entry is tested first, because r and b belong to this request only after a hit.
    if (entry && Tables && SameBits(Tables->derived[r][b].from, impedance)) {
        admittance = Tables->derived[r][b].admittance;
        impedanceMagnitude = Tables->derived[r][b].magnitude;
    } else {
        admittance = Admittance(impedance);
        impedanceMagnitude = Abs(impedance);
    }
    SetGrazing(psi);
}

// One class per 0.05 of nrc, rounded down: 0 gives the hardest class, 0.52 gives 10.4 and so index
// 10 (102), 1 gives index 20 (0.1). Values outside 0..1 get the last, softest class.
int FlowResistivityClassOfNRC(float nrc) {
    if (nrc > 1.0f || nrc < 0.0f)
        return FlowResistivityClassCount - 1;
    return static_cast<int>(std::floor(static_cast<double>(nrc) * 100.0 / 5.0));
}

HBarrierSurfaceImpedance HBarrierSurfaceImpedance::FromNRC(float nrc) {
    HBarrierSurfaceImpedance z;
    z.flowResistivity = FlowResistivityClasses[FlowResistivityClassOfNRC(nrc)] * 1000.0f;
    z.flowResistivityCopy = z.flowResistivity;
    return z;
}

// Distance plays no part. The hardest class, 20000 * 1000, reflects fully, with a narrow band
// around it to absorb rounding; the softest, 0.1 * 1000 = 100, falls below the 200 threshold and
// reflects nothing; those between give the plane-wave coefficient.
Complex HBarrierSurfaceImpedance::ReflectionCoefficient(float psi, float f, float /*R*/) {
    if (19999999.999999 <= flowResistivity && flowResistivity <= 20000000.000001)
        return Complex(1.0, 0.0);
    if (flowResistivity > 200.0f) {
        Prepare(std::fabs(psi), f);
        return PlaneWaveCoefficient();
    }
    return ComplexZero;
}

namespace {
ImpedanceTableSet::ImpedanceTableSet() {
    for (int r = 0; r < FlowResistivityClassCount; ++r)
        for (int b = 0; b < BandCount; ++b)
            impedance[r][b] = DelanyBazley(BandCentreFrequencies[b], FlowResistivityClasses[r] * 1000.0f);
    // Runs after the impedances are filled, since it reads them, and keeps each source value so
    // that Prepare can compare it with the entry it was given.
    for (int r = 0; r < FlowResistivityClassCount; ++r)
        for (int b = 0; b < BandCount; ++b) {
            const Complex& z = impedance[r][b];
            derived[r][b] = {z, Admittance(z), Abs(z)};
        }
    for (int p = 0; p < BoundaryLossPhaseSteps; ++p) {
        const double theta = BoundaryLossPhase(p);
        for (int q = 0; q < BoundaryLossMagnitudeSteps; ++q) {
            const double r = BoundaryLossMagnitude(q);
            magnitudes[q] = r;
            // Stored as magnitude and phase because the lookup interpolates those two, not the
            // real and imaginary parts.
            const Complex F = DirectBoundaryLoss(Complex(r * std::cos(theta), r * std::sin(theta)));
            boundaryLoss[p][q].magnitude = static_cast<float>(Abs(F));
            boundaryLoss[p][q].phase = static_cast<float>(Arg(F));
        }
    }
}
} // namespace

// Sets the calling thread's pointers only, so each thread that wants the tables calls it; just the
// first call in the process pays for the build.
void BuildImpedanceTables() {
    Tables = &SharedTables();
    VFastImpedance = Tables->impedance;
    BoundaryLossTable = Tables->boundaryLoss;
}

// Releases no memory: the shared set stays for other threads, and a later BuildImpedanceTables
// merely points at it again.
void FreeImpedanceTables() {
    Tables = nullptr;
    VFastImpedance = nullptr;
    BoundaryLossTable = nullptr;
}
