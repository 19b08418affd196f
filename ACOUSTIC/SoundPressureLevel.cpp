#include "ACOUSTIC/SoundPressureLevel.h"

#include "ACOUSTIC/AcousticKernels.h"
#include "ACOUSTIC/AcousticModel.h"
#include "ACOUSTIC/AcousticWarning.h"
#include "ACOUSTIC/HABuildingAttenuator.h"
#include "ACOUSTIC/HBoulangerSurfaceImpedance.h"
#include "ACOUSTIC/HFastFresnelLookupTable.h"
#include "ACOUSTIC/HSurfaceImpedance.h"
#include "ACOUSTIC/HVGGroundRegression.h"
#include "ACOUSTIC/HVGPoint.h"
#include "ACOUSTIC/ValueReuse.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>

constinit thread_local int16 EvaluatedFirstBand = FirstEvaluatedBand;
constinit thread_local int16 EvaluatedLastBand = LastEvaluatedBand;

const float BuildingAttenuationLimit[BandCount] = {
    5.3f,  5.43f,  5.59f,  5.77f,  5.99f,  6.28f,  6.59f, 6.94f,  7.37f,  7.86f,  8.38f,  8.98f,
    9.65f, 10.33f, 11.05f, 11.89f, 12.69f, 13.52f, 14.4f, 15.33f, 16.23f, 17.17f, 18.15f, 19.08f};

namespace {

constexpr int16 SameOrder = -12345;
// Relative rounding of a path's chord against its length: about eight float steps, enough for the chord's
// few single-precision operations and the running sums of its two arms.
constexpr float ChordRoundingTolerance = 1e-6f;

// Segment indices of the faces the link under test must cross, in increasing order.
thread_local std::vector<int16> LevelChangeList;
// The direction of each link of the cut being linked in full precision: row i's at i * pointCount + its
// position in the row. One cut is linked at a time on a thread.
thread_local std::vector<long double> LinkDirections;

// A value for each band, left unset: zeroing them would cost more than the loops that fill them.
struct BandScratch {
    BandScratch() {}
    union {
        Complex v[BandCount];
    };
};

long double Normalised(long double x) {
    long double r = RemainderOfTwoPi(x);
    if (r <= 0.0L)
        r += VTwoPi;
    return r;
}

// Angle between a link of the given direction and the face f that ends at the link's end point.
float ArrivalAngle(const VSegment& f, long double direction) {
    long double phi = f.BackDirection();
    if (phi <= 0.0L)
        phi += VTwoPi;
    const long double psi = Normalised(direction + VPi);
    if (std::fabs(psi - phi) <= 1e-6L)
        return 0.0f;
    // A mirrored face turns its sense with its reversed flag, not with its distances.
    long double arrival = !f.reversed ? Normalised(VPi - direction + phi) : Normalised(direction + VPi - phi);
    if (arrival > VPi)
        arrival = VTwoPi - arrival;
    return static_cast<float>(arrival);
}

// Angle between a link and the face f that ends at the link's start point.
float DepartureAngle(const VSegment& f, long double direction) {
    const long double phi = f.BackDirection();
    return static_cast<float>(!f.reversed ? Normalised(VTwoPi - direction + phi)
                                          : Normalised(direction - phi));
}

// The factors a ground face of patches gives a link, by band: by the link's length and grazing angle, where
// it meets the face's line, the face's ends (their slope lays the zone along the face), the band range and
// each bound of a patch with its surface. The link to the receiver over the last face is the same for every
// source height and image that sees it.
constexpr std::size_t MostKeyedBounds = 6;
using PatchKey = std::array<std::uint32_t, 11 + 3 * MostKeyedBounds>;
thread_local ExactValueTable<std::tuple_size_v<PatchKey>, EvaluatedBandValues, 5> PatchReflections;

// False where the face has more bounds than a key holds, or a surface that is not known by its kind.
bool PutPatchKey(float linkLength, float grazing, float r, float px, float py, float x1, float y1, float x2,
                 float y2, const HRegressionLineSegment& regression, int16 first, int16 last, PatchKey& key) {
    const auto& bounds = regression.RemovedPoints();
    if (bounds.size() > MostKeyedBounds)
        return false;
    key.fill(0);
    std::size_t w = 0;
    for (const float v : {linkLength, grazing, r, px, py, x1, y1, x2, y2})
        key[w++] = KeyWord(v);
    key[w++] = BandRangeWord(first, last);
    key[w++] = static_cast<std::uint32_t>(bounds.size());
    for (const HRegressRemovedPoint& bound : bounds) {
        key[w++] = KeyWord(bound.fraction);
        const HVGGroundPoint* ground = GroundOf(bound.point);
        if (!ground) {
            key[w++] = ~std::uint32_t{0};
            ++w;
            continue;
        }
        const std::uint32_t kind = ReflectingSurfaceKind(ground->impedance);
        if (!kind)
            return false;
        key[w++] = kind;
        key[w++] = KeyWord(ground->impedance.flowResistivity);
    }
    return true;
}

void MultiplyByReflection(const VSegment& face, const VSegment& s, float linkLength, LOSlink& link) {
    long double delta = std::fabs(face.direction - s.direction);
    if (delta > VHalfPi)
        delta = VPi - delta;
    const float grazing = static_cast<float>(delta);
    auto* ground = GroundOf(face.geometryPoint);
    HRegressionLineSegment* regression = ground ? ground->RegressionSegment() : nullptr;
    const bool patches = face.surfaceKind != 4 && face.surfaceKind != 5 && regression &&
                         regression->RemovedCount() > 1;
    // The patches are weighed about the point where the link meets the face; a link that meets the face's
    // line only beyond its ends (a short ground face of a cut) has no such point.
    const VPoint p = patches ? VSegment::IntersectionPoint(s, face) : VPoint();
    if (!patches || p.x == VUnsetCoordinate) {
        // A face without its ground line has no patches to weigh: its own surface answers.
        if (!face.impedance)
            return;
        for (int b = EvaluatedFirstBand; b <= EvaluatedLastBand; ++b)
            link.factor[b] = link.factor[b] * face.impedance->ReflectionCoefficient(
                                                  grazing, CalculationFrequencies[b], linkLength);
        return;
    }
    const float r = static_cast<float>(s.start.Distance(p));
    const float px = static_cast<float>(p.x);
    const float py = static_cast<float>(p.y);
    const float x1 = static_cast<float>(face.start.x);
    const float x2 = static_cast<float>(face.end.x);
    const float y1 = static_cast<float>(face.start.y);
    const float y2 = static_cast<float>(face.end.y);
    const int16 first = EvaluatedFirstBand;
    const int16 last = EvaluatedLastBand;
    const auto make = [&](Complex* into) {
        HBoulangerSurfaceImpedance boulanger(linkLength, grazing, r, px, py,
                                             FresnelEllipseObject::FaceCosine(x1, y1, x2, y2));
        for (int b = first; b <= last; ++b)
            into[b] = boulanger.ReflectionCoefficient(grazing, b, linkLength, *regression, x1, x2);
    };
    BandScratch factors;
    PatchKey key;
    if (PutPatchKey(linkLength, grazing, r, px, py, x1, y1, x2, y2, *regression, first, last, key))
        ReuseBandValues(PatchReflections, key, first, last, factors.v, make);
    else
        make(factors.v);
    for (int b = first; b <= last; ++b)
        link.factor[b] = link.factor[b] * factors.v[b];
}

void AddBuildings(const VSegment& carrier, const VSegment& s, LOSlink& link) {
    if (!carrier.attenuator)
        return;
    float temporary[BandCount];
    int16 c = 0;
    carrier.attenuator->Attenuate(s, c, temporary);
    if (c <= 0)
        return;
    link.buildingCount = static_cast<int16>(link.buildingCount + c);
    if (temporary[ReferenceBand] > link.buildingAttenuation[ReferenceBand])
        std::copy(temporary, temporary + BandCount, link.buildingAttenuation);
}

std::atomic<bool> LinkReuseOn{true};
std::atomic<bool> LinkReuseChecked{false};
std::atomic<bool> LinkReuseCounted{false};

struct SharedLinkCounts {
    std::atomic<std::int64_t> made{0};
    std::atomic<std::int64_t> reused{0};
    std::atomic<std::int64_t> madeRows{0};
    std::atomic<std::int64_t> reusedRows{0};
    std::atomic<std::int64_t> sourceLinks{0};
    std::atomic<std::int64_t> mismatches{0};
};
SharedLinkCounts LinkCounts;

bool SameBytes(const void* a, const void* b, std::size_t n) {
    return std::memcmp(a, b, n) == 0;
}

// Field by field, so that padding is never compared; the factors only in the bands evaluated, the only
// ones a link is given.
bool SameLink(const LOSlink& a, const LOSlink& b) {
    const std::size_t bands = static_cast<std::size_t>(EvaluatedLastBand - EvaluatedFirstBand + 1);
    return SameBytes(a.buildingAttenuation, b.buildingAttenuation, sizeof a.buildingAttenuation) &&
           SameBytes(&a.buildingCount, &b.buildingCount, sizeof a.buildingCount) &&
           SameBytes(&a.target, &b.target, sizeof a.target) &&
           SameBytes(&a.length, &b.length, sizeof a.length) &&
           SameBytes(&a.direction, &b.direction, sizeof a.direction) &&
           SameBytes(&a.vertexAngle, &b.vertexAngle, sizeof a.vertexAngle) &&
           SameBytes(&a.arrivalAngle, &b.arrivalAngle, sizeof a.arrivalAngle) &&
           SameBytes(&a.departureAngle, &b.departureAngle, sizeof a.departureAngle) &&
           SameBytes(a.factor + EvaluatedFirstBand, b.factor + EvaluatedFirstBand, sizeof(Complex) * bands);
}

// A factor of one in every band, copied where a link starts rather than written band by band.
struct FactorOfOne {
    Complex v[BandCount];
    constexpr FactorOfOne() {
        for (Complex& c : v)
            c = Complex(1.0, 0.0);
    }
};
constexpr FactorOfOne Ones;

void ResetFactor(LOSlink& link) {
    const int16 first = EvaluatedFirstBand;
    const int16 last = EvaluatedLastBand;
    if (first <= last)
        std::memcpy(link.factor + first, Ones.v + first,
                    sizeof(Complex) * static_cast<std::size_t>(last - first + 1));
    std::memset(link.buildingAttenuation, 0, sizeof link.buildingAttenuation);
    link.buildingCount = 0;
}

} // namespace

void MakeLink(const ReflectGeometry& g, int16 i, int16 e, const VSegment& s, const std::vector<int16>& faces,
              LOSlink& link) {
    const int16 n = static_cast<int16>(g.SegmentCount() + 1);
    link.direction = static_cast<float>(s.direction);
    link.length = static_cast<float>(s.length);
    ResetFactor(link);
    if (e >= n - 2) {
        link.vertexAngle = NoVertexAngle;
        link.arrivalAngle = NoVertexAngle;
    } else {
        link.vertexAngle = g.VertexAngle(e);
        link.arrivalAngle = ArrivalAngle(g.Segment(e), s.direction);
        if (std::find(faces.begin(), faces.end(), e) != faces.end())
            link.arrivalAngle = -link.arrivalAngle;
    }
    link.departureAngle =
        i > 0 ? DepartureAngle(g.Segment(static_cast<int16>(i - 1)), s.direction) : NoVertexAngle;
    // The faces the link crosses: a reflective barrier's, and the last ground face before the receiver.
    for (int16 k : faces) {
        const VSegment& f = g.Segment(k);
        if ((f.geometryPoint && f.geometryPoint->Kind() == ReflectiveBarrierPointKind) ||
            (k == e && e >= n - 2))
            MultiplyByReflection(f, s, link.length, link);
    }
    for (int16 k = i; k <= e; ++k)
        AddBuildings(g.Segment(k), s, link);
}

void MakeAdjacentLink(const ReflectGeometry& g, int16 i, LOSlink& link, long double* direction) {
    const int16 n = static_cast<int16>(g.SegmentCount() + 1);
    ResetFactor(link);
    std::optional<VSegment> made;
    const VSegment* s = nullptr;
    bool reflected = false;
    if (n > 2 && i < n - 2) {
        if (i > 0) {
            s = &g.Segment(i);
        } else {
            made.emplace(g.Source(), g.Segment(0).end, g.ImageOrder(), 0);
            made->ComputeLength();
            s = &*made;
        }
    } else if (n > 2) {
        made.emplace(g.Segment(i).start, g.Receiver(), g.Segment(i).imageOrder, 0);
        made->ComputeLength();
        s = &*made;
    } else {
        made.emplace(g.Source(), g.Receiver(), g.ImageOrder(), 0);
        made->ComputeLength();
        s = &*made;
        reflected = g.ImageOrder() > 0;
    }
    link.direction = static_cast<float>(s->direction);
    link.length = static_cast<float>(s->length);
    if (direction)
        *direction = s->direction;
    if (i < n - 2) {
        link.vertexAngle = g.VertexAngle(i);
        link.arrivalAngle = ArrivalAngle(g.Segment(i), s->direction);
        const int16 here = g.Segment(i).imageOrder;
        const int16 next = g.Segment(static_cast<int16>(i + 1)).imageOrder;
        if (here > next || (i == 0 && next < g.ImageOrder()))
            link.arrivalAngle = -link.arrivalAngle;
    } else {
        link.vertexAngle = NoVertexAngle;
        link.arrivalAngle = NoVertexAngle;
    }
    link.departureAngle =
        i > 0 ? DepartureAngle(g.Segment(static_cast<int16>(i - 1)), s->direction) : NoVertexAngle;
    if (i < n - 2) {
        const VSegment& f = g.Segment(static_cast<int16>(i + 1));
        if (f.geometryPoint && f.geometryPoint->Kind() == ReflectiveBarrierPointKind)
            MultiplyByReflection(f, *s, link.length, link);
    } else if (reflected && g.SegmentCount() > 0) {
        MultiplyByReflection(g.Segment(0), *s, link.length, link);
    }
    if (g.SegmentCount() > 0)
        AddBuildings(g.Segment(std::min<int16>(i, static_cast<int16>(g.SegmentCount() - 1))), *s, link);
}

int16 TestLineOfSight(const VPoint& a, const VPoint& b, const ReflectGeometry& g, int16 i, int16 j,
                      const int16* mask, LOSlink& link, long double* linkDirection) {
    const int16 n = static_cast<int16>(g.SegmentCount() + 1);
    const int16 first = i == 0 ? int16{0} : static_cast<int16>(i + 1);
    const int16 last = j == n - 1 ? static_cast<int16>(n - 2) : j;
    const int16 order = i == 0 ? g.ImageOrder() : g.Segment(i).imageOrder;
    // Most candidates fail on the crossings alone, which need only the end points: the direction waits
    // until a test asks for it, and the segment of the link until the link is made.
    long double direction = 0.0L;
    long double normal = 0.0L;
    bool angled = false;
    const auto opposes = [&](const VSegment& f) {
        if (!angled) {
            VSegment::Angles(a, b, direction, normal);
            angled = true;
        }
        return VSegment::Opposes(f, direction);
    };
    LevelChangeList.clear();
    for (int16 k = first; k <= last; ++k)
        if (mask[k] != SameOrder)
            LevelChangeList.push_back(k);
    int16 ok = 1;
    for (int16 k : LevelChangeList) {
        const VSegment& f = g.Segment(k);
        if (!VSegment::Intersects(f, a, b)) {
            ok = 0;
            break;
        }
        if (opposes(f) && b.Differs(f.start)) {
            ok = 0;
            break;
        }
    }
    if (ok) {
        for (int16 k = first; k < j; ++k) {
            if (std::find(LevelChangeList.begin(), LevelChangeList.end(), k) != LevelChangeList.end())
                continue;
            const VSegment& f = g.Segment(k);
            if (VSegment::Intersects(f, a, b) && f.start.Differs(a)) {
                ok = k == j - 1 && opposes(f) ? 1 : 0;
                if (!ok)
                    break;
            }
        }
    }
    if (ok) {
        VSegment s;
        s.start = a;
        s.end = b;
        s.imageOrder = order;
        s.reversed = b.x < a.x ? 1 : 0;
        if (angled) {
            s.direction = direction;
            s.normal = normal;
        } else {
            s.ComputeAngles();
        }
        s.ComputeLength();
        MakeLink(g, i, static_cast<int16>(j - 1), s, LevelChangeList, link);
        if (linkDirection)
            *linkDirection = s.direction;
    }
    return ok;
}

WedgeFresnel::WedgeFresnel(float r2Value, float r1Value, float dValue, float departureValue,
                           float arrivalValue, float vertexAngleValue)
    : WedgeFresnel(r2Value, r1Value, dValue, departureValue, arrivalValue, vertexAngleValue,
                   static_cast<double>(r1Value + r2Value - dValue)) {}

WedgeFresnel::WedgeFresnel(float r2Value, float r1Value, float dValue, float departureValue,
                           float arrivalValue, float vertexAngleValue, double detourValue)
    : r1(r1Value), r2(r2Value), d(dValue), departure(departureValue), arrival(arrivalValue),
      vertexAngle(vertexAngleValue), sum(r1Value + r2Value), detour(detourValue) {
    degenerate = (-0.00001f < sum && sum < 0.00001f) ||
                 (-0.00001 < 6.283185397 - vertexAngle && 6.283185397 - vertexAngle < 0.00001);
}

float WedgeFresnel::Argument(float k) const {
    if (degenerate)
        return 1e-30f;
    const float x0 = FresnelZoneParameterOfDetour(k, d, sum, detour);
    if (vertexAngle <= 0.5f || vertexAngle >= 2.9f)
        return x0;
    if (!shaped) {
        const float clipped = vertexAngle > 2.0f ? 2.0f : vertexAngle;
        const float nu = static_cast<float>((6.283185397 - clipped) / 3.141592654);
        float s = static_cast<float>(std::sin(3.141592654 / nu));
        if (-1e-15f < s && s < 1e-15f)
            s = 1e-15f;
        shape = static_cast<float>(
            std::fabs((std::cos(3.141592654 / nu) - std::cos((departure - arrival) / nu)) / (s / nu)));
        shaped = true;
    }
    const float y = static_cast<float>(shape * std::sqrt(static_cast<double>(k) * r1 * r2 / (2.0 * sum)));
    if (vertexAngle > 0.5f && vertexAngle <= 1.0f) {
        const float w = (vertexAngle - 0.5f) / 0.5f;
        return (1.0f - w) * x0 + w * y;
    }
    if (vertexAngle >= 2.0f && vertexAngle < 2.9f) {
        const float w = (vertexAngle - 2.0f) / 0.9f;
        return (1.0f - w) * y + w * x0;
    }
    return y;
}

float WedgeFresnelArgument(float k, float r2, float r1, float d, float departure, float arrival,
                           float vertexAngle) {
    return WedgeFresnel(r2, r1, d, departure, arrival, vertexAngle).Argument(k);
}

namespace {

const float C0 = static_cast<float>(0.3183099 * 2.50662827 / 2);
const float C1 = static_cast<float>(0.0968 * 2.50662827 / 2);
const float C2 = static_cast<float>(0.10132 * 2.50662827 / 2);
const float C3 = static_cast<float>(0.154 * 2.50662827 / 2);
const Complex KFactor = Complex(std::cos(-0.7853981635), std::sin(-0.7853981635)) / std::sqrt(3.141592654);

} // namespace

Complex DiffractionCoefficient(float k, float d, float L, float X) {
    return DiffractionCoefficient(k, d, L, X, static_cast<double>(L - d));
}

float Chord(float r1, float r2, float departure, float arrival) {
    const float square = r1 * r1 + r2 * r2 - 2.0f * r1 * r2 * std::cos(departure - arrival);
    if (square >= (r1 * r1 + r2 * r2) * 1e-3f)
        return std::sqrt(square);
    // The arms fold back on each other: the difference has lost its digits and can come out below zero.
    // (r1 - r2)^2 + 4 r1 r2 sin^2(turn / 2) is the same square without the cancellation.
    const double arms = static_cast<double>(r1) - r2;
    const double s = std::sin(0.5 * static_cast<double>(departure - arrival));
    return static_cast<float>(std::sqrt(arms * arms + 4.0 * r1 * r2 * s * s));
}

double TurnDetour(float r1, float r2, float d, float departure, float arrival) {
    const double c = std::cos(0.5 * static_cast<double>(departure - arrival));
    return 4.0 * r1 * r2 * c * c / (static_cast<double>(r1) + r2 + d);
}

Complex DiffractionCoefficient(float k, float d, float L, float X, double detour) {
    if (X > 1000000.0f || (-0.00001f < L && L < 0.00001f))
        return Complex(0.0, 0.0);
    const double ratio = static_cast<double>(d) / L;
    Complex F(0.0, 0.0);
    if (X >= 0.0f) {
        const float u = X * 0.797884561f;
        if (u > 20.0f) {
            const float u2 = u * u;
            const float phi = static_cast<float>(u2 * VHalfPi);
            const float u3 = u2 * u;
            const float u4 = u3 * u;
            const float f = C0 - C1 / u4;
            const float g = C2 - C3 / u4;
            F = Complex(-f * std::sin(phi) / u + g * std::cos(phi) / u3,
                        f * std::cos(phi) / u + g * std::sin(phi) / u3);
        } else if (ModelFresnelTable) {
            const HFresnelTableEntry* T = ModelFresnelTable->Entries();
            // u is not negative here, so truncation is the floor.
            const int m = static_cast<int>(50.0f * u + 0.001f);
            if (m <= 0) {
                F = Complex(T[0].re, T[0].im);
            } else {
                const int top = ModelFresnelTable->Count() - 2;
                const int at = std::min(m, top);
                const float w = (u - static_cast<float>(at) / 50.0f) / 0.02f;
                F = Complex(T[at].re + (T[at + 1].re - T[at].re) * w,
                            T[at].im + (T[at + 1].im - T[at].im) * w);
            }
        }
    }
    const double phase = static_cast<double>(static_cast<float>(detour) * k - X * X);
    const Complex E(std::cos(phase), std::sin(phase));
    return KFactor * (F * E) * ratio;
}

namespace {

// A path's pressure before its vertices, by band range and the bits of its source distance, its length and
// its length in trees.
thread_local ExactValueTable<4, EvaluatedBandValues, 6> PathStarts;
// A vertex's diffraction coefficients before its sign, by band range and the bits of the lengths and angles
// they are worked out from.
thread_local ExactValueTable<7, EvaluatedBandValues, 7> VertexCoefficients;

// The free spherical waves over a distance, by band range and the distance's bits: images of a source in
// ground lines that fold onto one another lie at the same distances.
thread_local ExactValueTable<2, EvaluatedBandValues, 6> Waves;

void FreeWaves(float distance, int16 first, int16 last, Complex* out) {
    ReuseBandValues(Waves, {BandRangeWord(first, last), KeyWord(distance)}, first, last, out,
                    [&](Complex* into) {
                        for (int i = first; i <= last; ++i)
                            into[i] = SphericalWave(*ModelWaveNumbers, i, distance);
                    });
}

// The chord of the vertex's arms and its detour are worked out from the arms, the angles and the path's
// length: a vertex is keyed by those alone, and one taken over needs neither.
void VertexDiffraction(float r1, float r2, float totalLength, float departure, float arrival,
                       float vertexAngle, int16 first, int16 last, Complex* out) {
    float distance = Chord(r1, r2, departure, arrival);
    // The chord of a straight path comes out of single precision a few parts in 10^7 longer than the path;
    // only an overshoot beyond that rounding means the angles broke the path.
    double detour;
    if (distance > totalLength * (1.0f + ChordRoundingTolerance)) {
        distance = totalLength / 20.0f;
        detour = static_cast<double>(totalLength) - distance;
    } else {
        // Not the difference of the path and its chord: near an interference minimum the rounding of two
        // lengths of hundreds of metres would decide the level.
        detour = TurnDetour(r1, r2, distance, departure, arrival);
    }
    const WedgeFresnel wedge(r2, r1, distance, departure, arrival, vertexAngle, detour);
    for (int i = first; i <= last; ++i) {
        const float k = (*ModelWaveNumbers)[i];
        const float X = wedge.Argument(k);
        out[i] = DiffractionCoefficient(k, distance, totalLength, X, detour);
    }
}

} // namespace

namespace {

// The tables of a finished evaluation, kept for the next one on the same thread so that a plane's
// evaluations do not allocate them again. Only their room is kept: every one is filled afresh.
struct SpareRoom {
    std::unique_ptr<ReflectGeometry> geometry;
    std::unique_ptr<Pathmaker> paths;
    std::vector<int16> levelChange;
    std::vector<Deflection> deflections;
    std::vector<std::unique_ptr<ReflectGeometry>> images;
    std::vector<LOSlink> keptRow;
};
// Enough for the evaluations one thread has alive at a time.
constexpr std::size_t SpareRoomsKept = 4;
thread_local std::vector<SpareRoom> SpareRooms;

} // namespace

void SoundPressureLevel::TakeRoom() {
    if (SpareRooms.empty())
        return;
    SpareRoom& r = SpareRooms.back();
    geometry = std::move(r.geometry);
    paths = std::move(r.paths);
    levelChange = std::move(r.levelChange);
    deflections = std::move(r.deflections);
    images = std::move(r.images);
    keptRow = std::move(r.keptRow);
    SpareRooms.pop_back();
}

SoundPressureLevel::SoundPressureLevel(HVGPoint* const* points, const HPoint& source, const HPoint& receiver,
                                       float fraction)
    : treeFraction(fraction) {
    TakeRoom();
    if (geometry && points)
        geometry->BuildFromPoints(points, source, receiver, deflections);
    else
        NewGeometry(std::make_unique<ReflectGeometry>(points, source, receiver, deflections), points);
    Prepare();
}

SoundPressureLevel::SoundPressureLevel(HRegressionLineSegment* const* elements, const HPoint& source,
                                       const HPoint& receiver, HVGPoint* receiverPoint, float fraction)
    : treeFraction(fraction) {
    TakeRoom();
    if (geometry && elements)
        geometry->BuildFromRegression(elements, source, receiver, receiverPoint, deflections);
    else
        NewGeometry(std::make_unique<ReflectGeometry>(elements, source, receiver, receiverPoint, deflections),
                    elements);
    Prepare();
}

void SoundPressureLevel::NewGeometry(std::unique_ptr<ReflectGeometry> made, const void* input) {
    // An empty cut builds no points: none may be left from the room's last cut.
    if (!input)
        deflections.clear();
    geometry = std::move(made);
}

SoundPressureLevel::~SoundPressureLevel() {
    if (SpareRooms.size() >= SpareRoomsKept || !geometry)
        return;
    // The segments go now: their building attenuators belong to this evaluation's cut.
    geometry->segments.clear();
    for (auto& image : images)
        if (image)
            image->segments.clear();
    SpareRooms.push_back(SpareRoom{std::move(geometry), std::move(paths), std::move(levelChange),
                                   std::move(deflections), std::move(images), std::move(keptRow)});
}

void SoundPressureLevel::Prepare() {
    pointCount = static_cast<int16>(deflections.size());
    segmentCount = static_cast<int16>(pointCount - 1);
    levelChange.assign(static_cast<std::size_t>(std::max<int16>(pointCount, 1)), 0);
    LevelChangeList.reserve(static_cast<std::size_t>(std::max<int16>(segmentCount, 1)));
    if (paths)
        paths->Reshape(pointCount);
    else
        paths = std::make_unique<Pathmaker>(pointCount);
    const std::size_t directions =
        static_cast<std::size_t>(pointCount) * static_cast<std::size_t>(pointCount);
    if (LinkDirections.size() < directions)
        LinkDirections.resize(directions);
}

void SoundPressureLevel::SetSource(const HPoint& source) {
    geometry->SetSource(VPoint(source));
    if (!deflections.empty())
        deflections[0].SetCoordinates(source);
}

void SoundPressureLevel::ConfineBands(int16& first, int16& last) {
    if (last < first) {
        first = FirstEvaluatedBand;
        last = LastEvaluatedBand;
    } else {
        if (first <= FirstEvaluatedBand)
            first = FirstEvaluatedBand;
        if (last >= LastEvaluatedBand)
            last = LastEvaluatedBand;
    }
}

namespace {

// What an evaluation read, and the bands it gave.
struct KeptEvaluation {
    std::vector<std::uint32_t> key;
    std::uint32_t epoch = 0;
    // When it was last kept or taken over, on the table's clock.
    std::uint64_t used = 0;
    // The evaluated bands, the first evaluated band first.
    float bands[LastEvaluatedBand - FirstEvaluatedBand + 1] = {};
};

// The evaluations of one thread by what they read. Like the tables of values, it starts small and doubles,
// up to 2^MostBits slots, while a quarter of its slots hold evaluations of this epoch. Every evaluation is
// looked up and kept: many cuts come again only after the evaluations of a whole receiver, which lookups
// that rested after a run of misses would neither have kept nor taken over. A key may lie in either slot of
// its pair, so that two evaluations asked for in turn whose keys share a slot do not push each other out: a
// new one takes the pair's empty slot, else the one used longer ago.
class KeptEvaluations {
public:
    static constexpr unsigned MostBits = 10;
    static constexpr unsigned FewestBits = 4;

    KeptEvaluations() = default;
    KeptEvaluations(const KeptEvaluations&) = delete;
    KeptEvaluations& operator=(const KeptEvaluations&) = delete;
    ~KeptEvaluations() { NoteReusedValuesRoom(-static_cast<std::ptrdiff_t>(room)); }

    // The slot holding key, of this hash, or the one to keep it in; the table grown where a quarter of it is
    // filled.
    struct Found {
        KeptEvaluation* slot;
        bool held;
    };
    Found Find(std::uint64_t hash, const std::vector<std::uint32_t>& key) {
        if (filledEpoch != ReusedValuesEpoch) {
            filledEpoch = ReusedValuesEpoch;
            filled = 0;
        }
        if (4 * filled >= slots.size() && (slots.empty() || bits < MostBits))
            Grow();
        KeptEvaluation* pair = PairOf(hash, bits);
        for (int k = 0; k < 2; ++k)
            if (pair[k].epoch == ReusedValuesEpoch && pair[k].key == key) {
                pair[k].used = ++clock;
                return {&pair[k], true};
            }
        return {&Room(pair), false};
    }
    // Keeps key and the bands in slot, for this epoch.
    void Keep(KeptEvaluation& slot, const std::vector<std::uint32_t>& key, const float* bands, int16 first,
              int16 last) {
        const std::size_t before = slot.key.capacity();
        slot.key = key;
        Note(static_cast<std::ptrdiff_t>((slot.key.capacity() - before) * sizeof(std::uint32_t)));
        if (slot.epoch != ReusedValuesEpoch)
            ++filled;
        slot.epoch = ReusedValuesEpoch;
        slot.used = ++clock;
        std::memcpy(slot.bands + (first - FirstEvaluatedBand), bands + first,
                    sizeof(float) * static_cast<std::size_t>(last - first + 1));
    }

private:
    KeptEvaluation* PairOf(std::uint64_t hash, unsigned tableBits) {
        return &slots[static_cast<std::size_t>(hash >> (64 - tableBits)) & ~std::size_t{1}];
    }
    // The slot of a pair a new evaluation goes to.
    static KeptEvaluation& Room(KeptEvaluation* pair) {
        if (pair[0].epoch != ReusedValuesEpoch)
            return pair[0];
        if (pair[1].epoch != ReusedValuesEpoch)
            return pair[1];
        return pair[0].used <= pair[1].used ? pair[0] : pair[1];
    }
    void Note(std::ptrdiff_t bytes) {
        room += static_cast<std::size_t>(bytes);
        NoteReusedValuesRoom(bytes);
    }
    void Grow() {
        const unsigned newBits = slots.empty() ? FewestBits : bits + 1;
        std::vector<KeptEvaluation> grown(std::size_t{1} << newBits);
        std::size_t moved = 0;
        std::size_t keys = 0;
        for (KeptEvaluation& s : slots) {
            if (s.epoch != ReusedValuesEpoch)
                continue;
            KeptEvaluation* pair =
                &grown[static_cast<std::size_t>(HashKeyWords(s.key.data(), s.key.size()) >> (64 - newBits)) &
                       ~std::size_t{1}];
            KeptEvaluation& to = Room(pair);
            if (to.epoch != ReusedValuesEpoch)
                ++moved;
            else
                keys -= to.key.capacity();
            keys += s.key.capacity();
            to = std::move(s);
        }
        slots = std::move(grown);
        bits = newBits;
        filled = moved;
        const std::size_t now = slots.size() * sizeof(KeptEvaluation) + keys * sizeof(std::uint32_t);
        Note(static_cast<std::ptrdiff_t>(now) - static_cast<std::ptrdiff_t>(room));
    }
    std::vector<KeptEvaluation> slots;
    unsigned bits = 0;
    std::size_t filled = 0;
    std::uint32_t filledEpoch = 0;
    std::uint64_t clock = 0;
    // The bytes of the slots and of their keys.
    std::size_t room = 0;
};
thread_local KeptEvaluations Kept;
thread_local KeyWriter EvaluationKeyWords;

bool PutSurface(const HSurfaceImpedance* surface, KeyWriter& key) {
    if (!surface) {
        key.Put(std::uint32_t{0});
        return true;
    }
    const std::uint32_t kind = ReflectingSurfaceKind(*surface);
    key.Put(kind);
    key.Put(surface->flowResistivity);
    return kind != 0;
}

void PutPoint(const VPoint& p, KeyWriter& key) {
    key.Put(p.x, p.y);
}

bool SameBits(const VPoint& a, const VPoint& b) {
    std::uint32_t wa[2 * LongDoubleKeyWords], wb[2 * LongDoubleKeyWords];
    PutLongDouble(a.x, wa);
    PutLongDouble(a.y, wa + LongDoubleKeyWords);
    PutLongDouble(b.x, wb);
    PutLongDouble(b.y, wb + LongDoubleKeyWords);
    return std::memcmp(wa, wb, sizeof wa) == 0;
}

// What the links read of a face's point: its kind and, for a ground point, the patches of its regression
// line (where they lie and what they are made of).
bool PutGeometryPoint(const HVGPoint* p, KeyWriter& key) {
    if (!p) {
        key.Put(int16{-1});
        return true;
    }
    key.Put(p->Kind());
    const HVGGroundPoint* ground = GroundOf(p);
    const HRegressionLineSegment* regression = ground ? ground->RegressionSegment() : nullptr;
    key.Put(regression ? regression->RemovedCount() : int16{-1});
    if (!regression)
        return true;
    for (const HRegressRemovedPoint& removed : regression->RemovedPoints()) {
        key.Put(removed.fraction);
        const HVGGroundPoint* patch = GroundOf(removed.point);
        if (!PutSurface(patch ? &patch->impedance : nullptr, key))
            return false;
    }
    return true;
}

void PutAttenuator(const HABuildingAttenuator* a, KeyWriter& key) {
    key.Put(a ? a->Count() : int16{-1});
    if (!a)
        return;
    key.Put(static_cast<std::uint32_t>(a->Buildings().size()));
    for (const HABuildingObject& o : a->Buildings()) {
        PutPoint(o.top, key);
        PutPoint(o.mirroredTop, key);
        PutPoint(o.ground, key);
        key.Put(o.gapFraction);
    }
}

} // namespace

bool SoundPressureLevel::EvaluationKey(int16 first, int16 last, KeyWriter& key) const {
    key.Clear();
    key.Put(first);
    key.Put(last);
    key.Put(treeFraction);
    key.Put(pointCount);
    // The key is kept as long as its evaluation: small numbers go two to a word, and a segment that starts
    // where the one before it ended says so in one word.
    for (std::size_t i = 0; i < deflections.size(); i += 2)
        key.Put(deflections[i].IsHPP(), i + 1 < deflections.size() ? deflections[i + 1].IsHPP() : int16{0});
    const ReflectGeometry& g = *geometry;
    PutPoint(g.source, key);
    PutPoint(g.receiver, key);
    key.Put(g.imageOrder, g.reflectingFace);
    key.Put(g.segmentCount, g.breakCount);
    for (int16 b : g.breaks)
        key.Put(b);
    key.Put(static_cast<std::uint32_t>(g.vertexAngles.size()));
    for (float a : g.vertexAngles)
        key.Put(a);
    key.Put(static_cast<std::uint32_t>(g.segments.size()));
    const VPoint* end = nullptr;
    for (const VSegment& s : g.segments) {
        const bool joined = end && SameBits(s.start, *end);
        key.Put(static_cast<std::uint32_t>(joined));
        if (!joined)
            PutPoint(s.start, key);
        PutPoint(s.end, key);
        end = &s.end;
        key.Put(s.direction, s.normal);
        key.Put(s.length);
        key.Put(s.imageOrder, s.behind);
        key.Put(s.reversed, s.surfaceKind);
        key.Put(s.flip);
        if (!PutSurface(s.impedance, key) || !PutGeometryPoint(s.geometryPoint, key))
            return false;
        PutAttenuator(s.attenuator, key);
    }
    return true;
}

void SoundPressureLevel::EvaluateReusing(float* out, int16 first, int16 last) {
    ConfineBands(first, last);
    KeepReusedValuesCurrent();
    KeyWriter& key = EvaluationKeyWords;
    // A trace shows every evaluation, and an evaluation without wave numbers has nothing to keep.
    if (!ValueReuseOn() || AcousticTrace || !ModelWaveNumbers || !geometry ||
        !EvaluationKey(first, last, key)) {
        EvaluateBands(out, first, last);
        if (first == FirstEvaluatedBand)
            FillLowBands(out);
        if (last == LastEvaluatedBand)
            FillHighBands(out);
        return;
    }
    NoteEvaluationLookedUp();
    const std::vector<std::uint32_t>& words = key.Words();
    const KeptEvaluations::Found found = Kept.Find(HashKeyWords(words.data(), words.size()), words);
    KeptEvaluation& slot = *found.slot;
    if (found.held) {
        const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(last - first + 1);
        const bool checked = ValueReuseChecked();
        bool matched = true;
        if (checked) {
            float fresh[BandCount];
            EvaluateBands(fresh, first, last);
            matched = std::memcmp(fresh + first, slot.bands + (first - FirstEvaluatedBand), bytes) == 0;
        }
        EvaluatedFirstBand = first;
        EvaluatedLastBand = last;
        std::memcpy(out + first, slot.bands + (first - FirstEvaluatedBand), bytes);
        NoteValueTaken(checked, matched, true);
    } else {
        // An evaluation that warned is not kept: the same inputs must warn again.
        const int warnings = AcousticWarningCount();
        EvaluateBands(out, first, last);
        if (AcousticWarningCount() == warnings)
            Kept.Keep(slot, words, out, first, last);
    }
    if (first == FirstEvaluatedBand)
        FillLowBands(out);
    if (last == LastEvaluatedBand)
        FillHighBands(out);
}

void SoundPressureLevel::Evaluate(float* out, int16 first, int16 last) {
    ConfineBands(first, last);
    KeepReusedValuesCurrent();
    EvaluateBands(out, first, last);
    if (first == FirstEvaluatedBand)
        FillLowBands(out);
    if (last == LastEvaluatedBand)
        FillHighBands(out);
}

void SoundPressureLevel::EvaluateBands(float* out, int16 first, int16 last) {
    EvaluatedFirstBand = first;
    EvaluatedLastBand = last;
    float d = static_cast<float>(geometry->Source().Distance(geometry->Receiver()));
    if (d < 0.1f)
        d = 0.1f;
    for (Complex& p : bandPressure)
        p = Complex(0.0, 0.0);
    // A cut with fewer than two real points has no path.
    linksToRedo = pointCount;
    rowsHeld = false;
    sourceWaveDistance = d;
    if (ModelWaveNumbers)
        FreeWaves(d, first, last, sourceWave);
    if (pointCount >= 2 && ModelWaveNumbers)
        Recurse(static_cast<int16>(segmentCount - 1), *geometry);
    for (int i = first; i <= last; ++i) {
        const Complex p0 = ModelWaveNumbers ? sourceWave[i] : Complex(1.0, 0.0);
        const double n0 = p0.re * p0.re + p0.im * p0.im;
        const double n = bandPressure[i].re * bandPressure[i].re + bandPressure[i].im * bandPressure[i].im;
        out[i] = static_cast<float>(n / n0);
        if (out[i] > 4.0f)
            out[i] = 4.0f;
    }
}

void SoundPressureLevel::FillLowBands(float* out) {
    const float a = out[6];
    const float b = out[7];
    if (-0.00001f < b - a && b - a < 0.00001f) {
        for (int i = 0; i <= 6; ++i)
            out[i] = b;
        return;
    }
    out[0] = a;
    for (int i = 1; i <= 6; ++i) {
        const float f = BandCentreFrequencies[i];
        out[i] = a + f * f * (b - a) / 62500.0f;
        if (-0.00001f < out[i] && out[i] < 0.00001f)
            out[i] = 0.00001f;
    }
}

void SoundPressureLevel::FillHighBands(float* out) {
    for (int i = 21; i <= 23; ++i) {
        out[i] = std::fabs(out[20] - 1.0f) <= std::fabs(out[19] - 1.0f) ? out[20] : out[19];
        if (-1e-15f < out[i] && out[i] < 1e-15f)
            out[i] = 1e-15f;
    }
}

void SoundPressureLevel::Recurse(int16 a, const ReflectGeometry& g) {
    if (g.ImageOrder() > PathOrderLimit)
        return;
    if (a == -1) {
        BuildLinks(g);
        paths->Build(deflections);
        SumPaths(g);
        return;
    }
    Recurse(static_cast<int16>(a - 1), g);
    // One image per depth of the recursion at a time: its room is kept for the next image at that depth.
    if (images.size() <= static_cast<std::size_t>(a))
        images.resize(static_cast<std::size_t>(a) + 1);
    if (!images[static_cast<std::size_t>(a)])
        images[static_cast<std::size_t>(a)] = std::make_unique<ReflectGeometry>();
    ReflectGeometry& image = *images[static_cast<std::size_t>(a)];
    image.CopyFrom(g);
    if (image.Reflect(a)) {
        // Links leaving points after the mirror see the same segments in the image.
        linksToRedo = std::max(linksToRedo, static_cast<int16>(a + 1));
        Recurse(static_cast<int16>(a - 1), image);
    }
}

void SoundPressureLevel::BuildLinks(const ReflectGeometry& g) {
    const int16 n = pointCount;
    const int16 redo = std::min(linksToRedo, n);
    // Since the cut linked last, images moved only segments before the point redo - 1, the mirror of the
    // latest: the links leaving that point cross the same segments as they did, and of the segment before
    // the point read only the angle they leave at, which is made again. The source's links, and all links
    // of an evaluation's first cut, are always made.
    const bool checked = LinkReuseChecked.load(std::memory_order_relaxed);
    const int16 kept = rowsHeld && redo >= 2 && redo <= n - 1 && LinkReuseOn.load(std::memory_order_relaxed)
                           ? static_cast<int16>(redo - 1)
                           : int16{-1};
    for (int16 i = 0; i < redo; ++i)
        if (i != kept)
            deflections[i].ResetLinks();
    deflections[0].SetCoordinates(g.Source());
    deflections[0].SetHPP(1);
    deflections[static_cast<std::size_t>(n - 1)].SetCoordinates(g.Receiver());
    deflections[static_cast<std::size_t>(n - 1)].SetHPP(1);
    if (n >= 2)
        levelChange[0] = g.ImageOrder() == g.Segment(0).imageOrder ? SameOrder : g.Segment(0).imageOrder;
    for (int16 i = 1; i <= n - 2; ++i) {
        deflections[i].SetCoordinates(g.Segment(i).start);
        if ((g.BreakCount() > 2 && g.Break(1) == i) || (g.BreakCount() > 3 && g.Break(2) == i))
            deflections[i].SetHPP(1);
        levelChange[i] = g.Segment(i).imageOrder == g.Segment(static_cast<int16>(i - 1)).imageOrder
                             ? SameOrder
                             : g.Segment(i).imageOrder;
    }
    LOSlink link;
    for (int16 i = 0; i < redo; ++i)
        if (i != kept)
            MakeRow(g, i, link);
    std::int64_t mismatches = 0;
    if (kept >= 0)
        mismatches = KeepRow(g, kept, checked, link);
    if (mismatches > 0)
        ReuseCheckFailed("link");
    if (checked || LinkReuseCounted.load(std::memory_order_relaxed)) {
        std::int64_t made = 0;
        for (int16 i = 0; i < redo; ++i)
            if (i != kept)
                made += deflections[i].LinkCount();
        const int16 madeRows = static_cast<int16>(kept >= 0 ? redo - 1 : redo);
        LinkCounts.made.fetch_add(made, std::memory_order_relaxed);
        LinkCounts.madeRows.fetch_add(madeRows, std::memory_order_relaxed);
        if (redo > 0)
            LinkCounts.sourceLinks.fetch_add(deflections[0].LinkCount(), std::memory_order_relaxed);
        if (kept >= 0) {
            LinkCounts.reused.fetch_add(deflections[kept].LinkCount(), std::memory_order_relaxed);
            LinkCounts.reusedRows.fetch_add(1, std::memory_order_relaxed);
            LinkCounts.mismatches.fetch_add(mismatches, std::memory_order_relaxed);
        }
    }
    rowsHeld = true;
    linksToRedo = 0;
}

void SoundPressureLevel::MakeRow(const ReflectGeometry& g, int16 i, LOSlink& link) {
    const int16 n = pointCount;
    Deflection& from = deflections[i];
    // The source's row is never kept: its directions are not wanted.
    long double* directions =
        i > 0 ? LinkDirections.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(n) : nullptr;
    long double direction = 0.0L;
    long double* wanted = directions ? &direction : nullptr;
    for (int16 j = static_cast<int16>(i + 1); j < n; ++j) {
        if (j == i + 1)
            MakeAdjacentLink(g, i, link, wanted);
        else if (!TestLineOfSight(from, deflections[j], g, i, j, levelChange.data(), link, wanted))
            continue;
        // A row holds fewer links than the cut has points.
        if (directions && from.LinkCount() < n)
            directions[from.LinkCount()] = direction;
        from.AddLink(j, link);
    }
}

std::int64_t SoundPressureLevel::KeepRow(const ReflectGeometry& g, int16 i, bool checked, LOSlink& link) {
    Deflection& from = deflections[i];
    const VSegment& before = g.Segment(static_cast<int16>(i - 1));
    const long double* directions =
        LinkDirections.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(pointCount);
    if (!checked) {
        for (int16 k = 0; k < from.LinkCount(); ++k)
            from.SetDepartureAngle(k, DepartureAngle(before, directions[k]));
        return 0;
    }
    keptRow.clear();
    for (int16 k = 0; k < from.LinkCount(); ++k) {
        keptRow.push_back(from.Link(k));
        keptRow.back().departureAngle = DepartureAngle(before, directions[k]);
    }
    from.ResetLinks();
    MakeRow(g, i, link);
    const std::size_t count = static_cast<std::size_t>(from.LinkCount());
    if (count != keptRow.size())
        return static_cast<std::int64_t>(std::max(count, keptRow.size()));
    std::int64_t differing = 0;
    for (std::size_t k = 0; k < count; ++k)
        if (!SameLink(from.Link(static_cast<int16>(k)), keptRow[k]))
            ++differing;
    return differing;
}

void SetLinkReuse(bool on) {
    LinkReuseOn.store(on);
}

void SetLinkReuseCheck(bool on) {
    LinkReuseChecked.store(on || ReuseCheckForced());
}

void SetLinkReuseCounting(bool on) {
    LinkReuseCounted.store(on || ReuseCheckForced());
}

LinkReuseCounts TakeLinkReuseCounts() {
    LinkReuseCounts c;
    c.made = LinkCounts.made.exchange(0);
    c.reused = LinkCounts.reused.exchange(0);
    c.madeRows = LinkCounts.madeRows.exchange(0);
    c.reusedRows = LinkCounts.reusedRows.exchange(0);
    c.sourceLinks = LinkCounts.sourceLinks.exchange(0);
    c.mismatches = LinkCounts.mismatches.exchange(0);
    ReuseTally t;
    t.linksReused = c.reused;
    t.linkMismatches = c.mismatches;
    AddToReuseTally(t);
    return c;
}

void SoundPressureLevel::SumPaths(const ReflectGeometry& g) {
    const int16 first = EvaluatedFirstBand;
    const int16 last = EvaluatedLastBand;
    // Each band of these is written before it is read.
    BandScratch imageWave, coefficient, reflection;
    const Complex* direct = nullptr;
    float sourceDistance = static_cast<float>(g.Source().Distance(g.Receiver()));
    if (sourceDistance < 0.1f)
        sourceDistance = 0.1f;
    for (int16 p = 0; p < paths->Used(); ++p) {
        const Path& path = paths->PathAt(p);
        if (!path.IsValid() || path.Count() < 2)
            continue;
        int16 buildingCount = 0;
        float r1 = 0.0f;
        const float totalLength = path.Length();
        float r2 = totalLength;
        const float distance = sourceDistance;
        const float treeLength = totalLength * treeFraction;
        const auto start = [&](Complex* out) {
            // The free wave over the source's distance is the same for every path of this geometry, and
            // the same as the whole cut's while the source is not an image.
            if (!direct) {
                if (std::memcmp(&distance, &sourceWaveDistance, sizeof distance) == 0) {
                    direct = sourceWave;
                } else {
                    FreeWaves(distance, first, last, imageWave.v);
                    direct = imageWave.v;
                }
            }
            float trees[BandCount];
            TreeZoneAttenuations(treeLength, first, last, trees);
            const float* air = ModelAirAbsorption;
            for (int i = first; i <= last; ++i) {
                out[i] = direct[i];
                const float attenuation = trees[i] + (air ? air[i] : 0.0f) * totalLength;
                if (attenuation > 0.0f) {
                    const double divisor = std::exp(attenuation / 20.0 * 2.30258509299405);
                    out[i] = Complex(out[i].re / divisor, out[i].im / divisor);
                }
            }
        };
        ReuseBandValues(
            PathStarts,
            {BandRangeWord(first, last), KeyWord(distance), KeyWord(totalLength), KeyWord(treeLength)}, first,
            last, pathPressure, start);
        int16 a = path.Index(0);
        int16 b = path.Index(1);
        const LOSlink* ab = &deflections[a].Link(deflections[a].LinkTo(b));
        buildingCount = ab->buildingCount;
        const LOSlink* strongest = ab;
        for (int16 m = 0; m + 2 < path.Count(); ++m) {
            a = path.Index(m);
            b = path.Index(static_cast<int16>(m + 1));
            const int16 c = path.Index(static_cast<int16>(m + 2));
            const LOSlink* bc = &deflections[b].Link(deflections[b].LinkTo(c));
            const int16 acAt = deflections[a].LinkTo(c);
            buildingCount = static_cast<int16>(buildingCount + bc->buildingCount);
            if (bc->buildingAttenuation[ReferenceBand] > strongest->buildingAttenuation[ReferenceBand])
                strongest = bc;
            HSurfaceImpedance* faceA = nullptr;
            HSurfaceImpedance* faceB = nullptr;
            if (g.Segment(a).imageOrder == g.Segment(b).imageOrder)
                faceA = g.Segment(a).impedance;
            else
                faceB = g.Segment(b).impedance;
            r1 += ab->length;
            r2 -= ab->length;
            const float angleA = static_cast<float>(std::fabs(VPi - bc->departureAngle));
            const float angleB = static_cast<float>(std::fabs(VTwoPi - ab->vertexAngle - bc->departureAngle));
            const bool reflectA = faceA && angleA >= 0.0f && angleA <= static_cast<float>(VHalfPi);
            const bool reflectB = faceB && angleB >= 0.0f && angleB <= static_cast<float>(VHalfPi);
            double w;
            if (acAt >= 0)
                w = -PathScaleA;
            else if (deflections[b].IsHPP() || (deflections[a].IsHPP() && deflections[c].IsHPP()))
                w = PathScaleA;
            else
                w = PathScaleB;
            const Complex sign(w, 0.0);
            const float departure = bc->departureAngle;
            const float arrival = ab->arrivalAngle;
            const float vertexAngle = ab->vertexAngle;
            ReuseBandValues(VertexCoefficients,
                            {BandRangeWord(first, last), KeyWord(r1), KeyWord(r2), KeyWord(totalLength),
                             KeyWord(departure), KeyWord(arrival), KeyWord(vertexAngle)},
                            first, last, coefficient.v, [&](Complex* out) {
                                VertexDiffraction(r1, r2, totalLength, departure, arrival, vertexAngle, first,
                                                  last, out);
                            });
            if (reflectA)
                ReflectionCoefficients(*faceA, angleA, ab->length + bc->length, first, last, reflection.v);
            else if (reflectB)
                ReflectionCoefficients(*faceB, angleB, ab->length + bc->length, first, last, reflection.v);
            for (int i = first; i <= last; ++i) {
                const Complex vertex = coefficient.v[i] * sign;
                pathPressure[i] = pathPressure[i] * vertex * ab->factor[i];
                if (reflectA || reflectB)
                    pathPressure[i] = pathPressure[i] * reflection.v[i];
            }
            ab = bc;
        }
        for (int i = first; i <= last; ++i) {
            pathPressure[i] = pathPressure[i] * ab->factor[i];
            if (buildingCount > 0) {
                float B = strongest->buildingAttenuation[i] + static_cast<float>(buildingCount - 1) * 1.5f;
                if (B > BuildingAttenuationLimit[i])
                    B = BuildingAttenuationLimit[i];
                const double divisor = std::pow(10.0, B / 20.0);
                if (divisor > 1.0)
                    pathPressure[i] = Complex(pathPressure[i].re / divisor, pathPressure[i].im / divisor);
            }
            bandPressure[i] += pathPressure[i];
        }
    }
}
