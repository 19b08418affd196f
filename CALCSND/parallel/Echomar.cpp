/*
 * Estimates how much sound reflected between two facing edges of a cross section weakens the
 * barriers there, by tracing rays from sources to receivers. Load builds sub-sources, receivers
 * and surface segments, and Prepare then has to fill in their lines and free-field levels before
 * Run. For each ray, ReflectionSearch extends a chain of ray segments, while the strike and
 * diffraction events unfold that chain and add energy to a shared results table. Run ends by
 * turning those energies into levels and totals, from which StoreResults derives one value for
 * each receiver point.
 */
#include "CALCSND/parallel/Echomar.h"

#include "CALCSND/parallel/ParallelEmission.h"
#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FDBError.h"
#include "platform/base/ProgressGauge.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <string>

namespace {

constexpr double kSearchDistance = 10000.0;
// Serves as the smallest usable distance, energy and divisor throughout, so that logarithms and
// divisions stay defined.
constexpr double kFloor = 1e-7;
constexpr double kPathLimit = 10000.0;
constexpr double kDirectHitEnergy = 2.0;
constexpr double kBrightZoneLimit = 0.23;
constexpr double kSmallArgument = 0.0001;
constexpr double kBaseAttenuation = 5.0;
constexpr int kGaugeEvery = 500;
const double kLn10 = std::log(10.0);
// asin(1) is a quarter turn, so four of them make the full circle.
const double kTwoPi = 4.0 * std::asin(1.0);

// 10^(-e/10), as 1 / e^(e ln 10 / 10).
double Attenuate(double e) {
    return 1.0 / std::exp(e * kLn10 / 10.0);
}
// The inverse of taking ten times the logarithm: 20 gives 100. Levels have to pass through it
// before they can be added.
double PowerTenth(double v) {
    return std::exp(v * kLn10 / 10.0);
}

// Walks the members of a design's set; f returns 0 to go on.
template <class O, class F> int16 ForEachMember(PtLSet<O>& set, F f) {
    // The member is put back before the callback's code is looked at, so each successful Get is
    // paired even when the walk ends early. A failed Get has nothing to put back.
    const int32 n = set.Count();
    for (int32 k = 0; k < n; ++k) {
        O* object = nullptr;
        if (int16 code = set.Get(object, k, PtFromStart))
            return code;
        int16 code = f(*object);
        set.PutBack(object);
        if (code)
            return code;
    }
    return PtOK;
}

template <class F> int16 ForEachPoint(FPointOnDemandLSet& points, F f) {
    // The same pairing of Get and PutBack for the points of one member.
    const int32 n = points.Count();
    for (int32 k = 0; k < n; ++k) {
        FPoint* point = nullptr;
        if (int16 code = points.Get(point, k, PtFromStart))
            return code;
        int16 code = f(*point);
        points.PutBack(point);
        if (code)
            return code;
    }
    return PtOK;
}

// A code that a walk's callback gives to stop without an error.
constexpr int16 kStopWalk = 1;

} // namespace

Echomar::Echomar(std::ostream* reportStream) : report(reportStream) {
    // The report prints fixed decimals; the precision is set where the values are written.
    if (report)
        *report << std::fixed;
    Reset();
}

void Echomar::Reset() {
    subSourceCount = receiverCount = segmentCount = 0;
    seed = 0;
    edge1X = edge1Z = edge2X = edge2Z = 0.0;
    pi = 2.0 * std::asin(1.0);
    twoPi = 2.0 * pi;
    halfPi = pi / 2.0;
    maxBarrierAttenuation = 100.0;
    targetRadius = 1.0;
    // The events add to these entries, so they must start from zero. Row and column are the
    // receiver and sub-source numbers, which begin at 1, and column 0 takes the totals.
    for (auto& row : results)
        for (auto& entry : row)
            for (double& v : entry)
                v = 0.0;
    // A factor of 1 leaves the result unadjusted and stays in force when there are no source
    // points.
    growthFactor = 1.0;
    sectionWidth = sectionHeight = 0.0;
    receivers.clear();
    segments.clear();
    subSources.clear();
}

// ---- Loading ----------------------------------------------------------------------------------------------

int16 Echomar::Load(EMDesign& design, int16 descriptor) {
    // Copies the design into plain values, which the second Load then checks and builds from. No
    // database object is held after the copy.
    FEchomarInput input;
    int16 failure = PtOK;
    // Reports the error and keeps its code; the caller's flow then decides when to leave.
    auto fail = [&](int16 code, int line) {
        ReportDBError(nullptr, code, kEchomarFile, line);
        failure = code;
    };
    // Edges: the first and last points of the first surface.
    EMSurface* surface = nullptr;
    if (int16 code = design.surfaces.Seek(0, PtFromStart))
        fail(code, 214);
    else if (int16 code = design.surfaces.Get(surface, 0, PtFromCurrent))
        fail(code, 216);
    if (surface) {
        const int32 n = surface->points.Count();
        // Two points are needed for one surface segment.
        if (n < 2)
            failure = PtBadRecord; // no segment: nothing to calculate
        for (int32 k = 0; k < n && failure == PtOK; ++k) {
            FPoint* point = nullptr;
            if (int16 code = surface->points.Get(point, k, PtFromStart)) {
                fail(code, k == 0 ? 221 : 229);
                break;
            }
            // A point of another kind counts as having no absorption.
            auto* sp = dynamic_cast<EMSurfacePoint*>(point);
            input.surface.push_back({point->x.value, point->y.value, sp ? sp->nrc : 0.0});
            surface->points.PutBack(point);
        }
        // Reached after a failed point as well, so the surface is given back before the function
        // returns.
        design.surfaces.PutBack(surface);
    }
    if (failure)
        return failure;
    // Analysis locations.
    int16 code = ForEachMember(design.receivers, [&](EMReceiver& r) {
        return ForEachPoint(r.points, [&](FPoint& p) {
            // The stop code leaves the point walk and, passed on, the member walk too. It isn't an
            // error: the receivers read so far are kept.
            if (int(input.receivers.size()) >= kEchomarMaxReceivers)
                return kStopWalk;
            input.receivers.push_back({p.x.value, p.y.value});
            return PtOK;
        });
    });
    if (code && code != kStopWalk) {
        fail(code, 267);
        return failure;
    }
    // Sources with the emission of their traffic.
    code = ForEachMember(design.sources, [&](EMSource& s) {
        return ForEachPoint(s.points, [&](FPoint& p) {
            if (int(input.sources.size()) >= kEchomarMaxSources)
                return kStopWalk;
            FEchomarInput::SourcePoint sp{p.x.value, p.y.value, 0.0, 0.0, 0.0};
            // Fills the three emission levels, which the second Load spreads over three
            // sub-sources at different heights.
            CalcParallelSourceEmission(s.trafficChoice, descriptor, s.pavement, sp.lower, sp.upper, sp.stack);
            input.sources.push_back(sp);
            return PtOK;
        });
    });
    if (code && code != kStopWalk) {
        fail(code, 342);
        return failure;
    }
    return Load(input);
}

int16 Echomar::Load(const FEchomarInput& input) {
    // Runs before the test, so a rejected input leaves an empty model and not the previous one.
    Reset();
    if (input.surface.size() < 2)
        return PtBadRecord;
    // Edge 1 is the first surface point and edge 2 the last. Receivers, barrier faces and
    // diffraction all refer to these two.
    edge1X = input.surface.front().x;
    edge1Z = input.surface.front().z;
    edge2X = input.surface.back().x;
    edge2Z = input.surface.back().z;

    for (const auto& p : input.receivers) {
        if (int(receivers.size()) >= kEchomarMaxReceivers)
            break;
        recstruct r;
        r.number = int16(receivers.size() + 1);
        r.x = p.x;
        r.z = p.z;
        r.alpha = 0.5;
        // Assigns the receiver to the nearer edge; at equal distance it goes to edge 2.
        // DiffractionEvent uses this to skip receivers behind the other edge.
        r.side = Distance(r.x, r.z, edge1X, edge1Z) < Distance(r.x, r.z, edge2X, edge2Z) ? 1 : 2;
        receivers.push_back(r);
    }
    receiverCount = int16(receivers.size());

    double heightSum = 0.0;
    int sourcePoints = 0;
    for (const auto& p : input.sources) {
        // The three sub-sources of a point are added together or not at all, so no point is left
        // with only part of its emission.
        if (int(subSources.size()) + 3 > kEchomarMaxSubSources)
            break;
        const double levels[3] = {p.lower, p.upper, p.stack};
        for (int h = 0; h < 3; ++h) {
            soustruct s;
            // Numbered from 1, because the number is also the column in the results table.
            s.number = int16(subSources.size() + 1);
            s.x = p.x;
            s.z = p.z + kEchomarSubSourceHeights[h];
            s.level = levels[h];
            subSources.push_back(s);
        }
        // The mean uses the height of the source point itself, without the sub-source offsets.
        heightSum += p.z;
        ++sourcePoints;
    }
    subSourceCount = int16(subSources.size());

    // Holds the first place for the phantom above edge 1, so the real segments start at index 1.
    // MarkBarrierFaces works out its coordinates.
    surstruct head;
    head.number = 1;
    head.type = emPhantom;
    segments.push_back(head);
    for (std::size_t k = 0; k + 1 < input.surface.size(); ++k) {
        surstruct s;
        s.number = int16(segments.size() + 1);
        s.x1 = input.surface[k].x;
        s.z1 = input.surface[k].z;
        s.x2 = input.surface[k + 1].x;
        s.z2 = input.surface[k + 1].z;
        // A segment takes the absorption of its first point; that of the last point goes to the
        // closing phantom.
        s.absorption = input.surface[k].nrc;
        segments.push_back(s);
    }
    surstruct tail;
    tail.number = int16(segments.size() + 1);
    tail.type = emPhantom;
    tail.absorption = input.surface.back().nrc;
    segments.push_back(tail);
    segmentCount = int16(segments.size());
    MarkBarrierFaces();

    // Without source points there is no mean height, and the growth factor keeps the 1 set by
    // Reset.
    if (sourcePoints > 0) {
        sectionWidth = edge1X - edge2X;
        sectionHeight = (edge1Z + edge2Z) / 2.0 - heightSum / sourcePoints;
        growthFactor = GrowthFactor(sectionWidth, sectionHeight);
    }
    return PtOK;
}

void Echomar::MarkBarrierFaces() {
    // The first and last real segments. There is at least one between the phantoms, because Load
    // refuses fewer than two points.
    const std::size_t first = 1, last = segments.size() - 2;
    const double R = targetRadius;
    surstruct& S = segments[first];
    S.type = emBarrierFace;
    S.edge = 1;
    surstruct& head = segments.front();
    const double lenS = Distance(S.x1, S.z1, S.x2, S.z2);
    // The phantom prolongs the face past its top by the target radius. A face from (0, 10) to (0,
    // 0) with radius 1 has length 10 and factor 0.1, so the phantom runs from (0, 11) to (0, 10).
    // A face without length gets a phantom without length.
    const double fS = lenS > 0.0 ? R / lenS : 0.0;
    head.x1 = S.x1 + (S.x1 - S.x2) * fS;
    head.z1 = S.z1 + (S.z1 - S.z2) * fS;
    head.x2 = S.x1;
    head.z2 = S.z1;
    head.absorption = S.absorption;
    head.type = emPhantom;
    head.edge = 1;

    surstruct& L = segments[last];
    L.type = emBarrierFace;
    L.edge = 2;
    surstruct& tail = segments.back();
    const double lenL = Distance(L.x1, L.z1, L.x2, L.z2);
    const double fL = lenL > 0.0 ? R / lenL : 0.0;
    tail.x1 = L.x2;
    tail.z1 = L.z2;
    tail.x2 = L.x2 + (L.x2 - L.x1) * fL;
    tail.z2 = L.z2 + (L.z2 - L.z1) * fL;
    tail.type = emPhantom;
    tail.edge = 2;

    // A barrier face entered as several collinear segments is one face; "collinear" is a cross product
    // below one square foot.
    for (std::size_t k = first + 1; k < segments.size() - 1 && segments[k].type == emNoBarrier; ++k) {
        surstruct& T = segments[k];
        const double cross = (S.x2 - S.x1) * (T.z2 - S.z1) - (T.x2 - S.x1) * (S.z2 - S.z1);
        // Truncation makes anything between -1 and 1 count as zero. The walk ends at the first
        // segment that bends away, so later segments in the same line aren't taken in.
        if (std::trunc(cross) != 0.0)
            break;
        T.type = emBarrierFace;
        T.edge = 1;
    }
    // The same from the other end. Segments already marked for edge 1 are no longer plain and stop
    // the loop.
    for (std::size_t k = last - 1; k > 0 && segments[k].type == emNoBarrier; --k) {
        surstruct& T = segments[k];
        const double cross = (L.x1 - L.x2) * (T.z1 - L.z2) - (T.x1 - L.x2) * (L.z1 - L.z2);
        if (std::trunc(cross) != 0.0)
            break;
        T.type = emBarrierFace;
        T.edge = 2;
    }
}

double Echomar::GrowthFactor(double w, double h) {
    // Sources at the mean height of the barrier tops leave the ratio undefined: no adjustment.
    if (std::fabs(h) < kFloor)
        return 1.0;
    // The factor falls slowly as the section gets wider for its height. A width of 60 over a
    // height of 10 gives r = 6, x = 2.58 and a factor of about 0.95.
    const double r = w / h;
    const double x = 4.0 * r - 21.42;
    if (x > 700.0) // 1 + e^x is e^x to the last digit; avoid the overflow
        return std::exp(-0.019 * x);
    return std::pow(1.0 + std::exp(x), -0.019);
}

// ---- Report -----------------------------------------------------------------------------------------------

void Echomar::WriteInputReport() {
    if (!report)
        return;
    std::ostream& os = *report;
    using std::setw;
    os << std::setprecision(1);
    os << "Hyperbolic Tangent Barrier Attenuation Formula Used\n";
    os << "Target Radius = " << setw(4) << targetRadius << "\n";
    os << "Max. Barrier Atten. = " << setw(5) << maxBarrierAttenuation << "\n";
    os << "Random Seed = " << setw(4) << seed << "\n";
    os << "\nReceivers\n\nRec.    x       z      alpha  edge\n";
    for (const recstruct& r : receivers)
        os << setw(2) << r.number << "     " << setw(6) << r.x << "  " << setw(6) << r.z << "  " << setw(3)
           << r.alpha << "    " << setw(1) << r.side << "\n";
    os << "\n\nSources\n\nSou.    x       z       Level  Dist.  Barr.  Alpha\n";
    os << "                        @50ft  Term   Term   Term\n";
    for (const soustruct& s : subSources)
        os << setw(2) << s.number << "     " << setw(6) << s.x << "  " << setw(6) << s.z << "   " << setw(4)
           << s.level << "   " << setw(4) << s.distanceTerm << "   " << setw(4) << s.barrierTerm << "   "
           << setw(4) << s.alphaTerm << "\n";
    os << "\n\nSurfaces\n\nSur.    x1      z1      x2      z2     Abs. Co.  Type    Edge\n\n";
    os << "Edge 1 " << setw(6) << edge1X << "  " << setw(6) << edge1Z << "\n";
    os << "Edge 2 " << setw(6) << edge2X << "  " << setw(6) << edge2Z << "\n\n";
    for (const surstruct& s : segments) {
        // Precision stays set on the stream, so it is raised to 2 for the absorption and put back
        // to 1 for the next row.
        os << setw(2) << s.number << "     " << setw(6) << s.x1 << "  " << setw(6) << s.z1 << "  " << setw(6)
           << s.x2 << "  " << setw(6) << s.z2 << "  " << std::setprecision(2) << setw(3) << s.absorption
           << std::setprecision(1) << "      ";
        if (s.type == emBarrierFace)
            os << "Barrier  " << s.edge;
        else if (s.type == emPhantom)
            os << "Phantom  " << s.edge;
        else
            os << "No Barr";
        os << "\n";
    }
    os.flush();
}

// ---- Preparation ------------------------------------------------------------------------------------------

void Echomar::LineThrough(double x1, double z1, double x2, double z2, double& A, double& B, double& C) {
    // Gives the line as A x + B z + C = 0. A vertical one has no slope and becomes x - x1 = 0; the
    // line from (0, 0) to (10, 5) becomes -0.5 x + z = 0.
    if (std::fabs(x2 - x1) < kFloor) {
        A = 1.0;
        B = 0.0;
        C = -x1;
    } else {
        A = -(z2 - z1) / (x2 - x1);
        B = 1.0;
        C = -A * x1 - z1;
    }
}

double Echomar::Normalize(double angle) {
    // Brings the angle into the range from 0 up to but not including a full turn, which PointAt
    // needs to tell the quadrants apart: -90 degrees becomes 270.
    while (angle < 0.0)
        angle += kTwoPi;
    while (angle >= kTwoPi)
        angle -= kTwoPi;
    return angle;
}

double Echomar::Distance(double x1, double z1, double x2, double z2) const {
    const double dx = x2 - x1, dz = z2 - z1;
    return std::sqrt(dx * dx + dz * dz);
}

// Needs a loaded model. It completes the segments for the ray search, sets the free-field levels
// that NormalizeAndTotal scales by, and warns of sources lying on a surface.
void Echomar::Prepare() {
    for (surstruct& s : segments) {
        s.length = Distance(s.x1, s.z1, s.x2, s.z2);
        s.angle = Normalize(std::atan2(s.z2 - s.z1, s.x2 - s.x1));
        LineThrough(s.x1, s.z1, s.x2, s.z2, s.A, s.B, s.C);
        // Segments not marked 1 are given edge 2. For plain surfaces this has no effect on the
        // result, as EdgeAttenuation returns 0 for them.
        if (s.edge == 1) {
            s.edgeX = edge1X;
            s.edgeZ = edge1Z;
        } else {
            s.edgeX = edge2X;
            s.edgeZ = edge2Z;
        }
    }
    for (const soustruct& s : subSources)
        for (const recstruct& r : receivers) {
            const double dx = r.x - s.x, dz = r.z - s.z;
            const double d2 = dx * dx + dz * dz;
            const double d = d2 < kFloor ? 0.0 : std::sqrt(d2);
            // A receiver at the source counts as 1 away, which keeps the logarithm defined.
            const double dPrime = d < kFloor ? 1.0 : d;
            // The level holds at a distance of 50. With a level of 70 and a distance term of 10, a
            // distance of 500 takes off 10 for spreading and 0.5 for the air, leaving 59.5.
            const double F = s.level - s.distanceTerm * std::log10(dPrime / 50.0) - d / 1000.0;
            const double D = std::fabs(s.x - r.x);
            // Ground loss starts where the horizontal distance reaches the alpha term, so it can't
            // become negative. At ten times that distance an alpha of 0.5 gives 5.
            const double g = D >= s.alphaTerm ? 10.0 * r.alpha * std::log10(D / s.alphaTerm) : 0.0;
            double* entry = results[r.number][s.number];
            entry[erFreeField] = F;
            entry[erWithGround] = F - g;
        }
    for (const soustruct& s : subSources)
        for (const surstruct& seg : segments) {
            const double p =
                std::fabs(seg.A * s.x + seg.B * s.z + seg.C) / std::sqrt(seg.A * seg.A + seg.B * seg.B);
            // Only a source practically on the segment's line goes on to the test of its position
            // along it.
            if (!(p < kFloor))
                continue;
            const double d1 = Distance(s.x, s.z, seg.x1, seg.z1);
            const double d2 = Distance(s.x, s.z, seg.x2, seg.z2);
            const double q1 = d1 * d1 - p * p, q2 = d2 * d2 - p * p;
            const double a1 = q1 < kFloor ? 0.0 : std::sqrt(q1);
            const double a2 = q2 < kFloor ? 0.0 : std::sqrt(q2);
            // The distances from the source's foot point to both ends add up to the length only
            // when it lies between them. On a length of 10, a foot at 4 gives 4 + 6 and a warning;
            // one 3 past the end gives 13 + 3 and none.
            if (a1 + a2 - seg.length < kFloor) {
                ++closeWarnings;
                if (report)
                    *report << "Warning - source " << s.number << " is dangerously close to surface "
                            << seg.number << "\n";
            }
        }
    if (report)
        report->flush();
}

// ---- Rays -------------------------------------------------------------------------------------------------

void Echomar::PointAt(double x, double z, double angle, double d, double& outX, double& outZ) const {
    // The tangent has no usable value straight up or down, so these directions are handled alone.
    // The angle is expected between 0 and a full turn.
    if (angle == halfPi || angle == 3.0 * halfPi) {
        outX = x;
        outZ = angle < pi ? z + d : z - d;
        return;
    }
    // The tangent gives only the sizes of the two steps; their signs come from the quadrant of the
    // angle. The max guards against a tiny negative difference from rounding.
    const double t = std::tan(angle);
    const double dx = std::sqrt(d * d / (1.0 + t * t));
    const double dz = std::sqrt(std::max(0.0, d * d - dx * dx));
    outZ = angle < pi ? z + dz : z - dz;
    outX = (angle <= halfPi || angle >= 3.0 * halfPi) ? x + dx : x - dx;
}

void Echomar::SetUpSegment(int i) {
    EchomarRaySegment& s = raySegments[i];
    // Start and angle must be set before this. The end is provisional, at the search distance,
    // until ReflectionSearch moves it to a hit; the line stays valid because the hit lies on it.
    PointAt(s.startX, s.startZ, s.angle, kSearchDistance, s.endX, s.endZ);
    s.length = kSearchDistance;
    LineThrough(s.startX, s.startZ, s.endX, s.endZ, s.A, s.B, s.C);
}

void Echomar::StartRay() {
    const soustruct& source = subSources[std::size_t(currentSubSource)];
    EchomarRaySegment& s = raySegments[0];
    if (ray == 1) {
        // Seeded at the first ray of the first sub-source only, so equal seeds repeat a run and
        // the later sub-sources carry on the same sequence.
        if (source.number == 1)
            random.Seed(std::uint32_t(int32(seed)));
        s.angle = random.Draw() * twoPi / 32767.0;
    } else {
        // Only the first direction is random; the others follow at equal steps around the circle.
        // The previous angle is read from segment 0, so the rays must be started in order.
        s.angle = s.angle + twoPi / kEchomarRays;
        if (s.angle >= twoPi)
            s.angle -= twoPi;
    }
    s.path = 0.0;
    s.startX = source.x;
    s.startZ = source.z;
    s.energy = 1.0;
    s.energyWithoutDegradation = 1.0;
    s.hitType = 0;
    s.orientation = 0;
    SetUpSegment(0);
}

// Finds the nearest surface ahead, ends the current segment there and prepares the reflected one.
// False means the ray leaves the section, and the segment keeps its provisional end.
bool Echomar::ReflectionSearch(int i) {
    EchomarRaySegment& r = raySegments[i];
    double best = kSearchDistance;
    const surstruct* hit = nullptr;
    double hitX = 0.0, hitZ = 0.0;
    for (const surstruct& s : segments) {
        const double det = s.A * r.B - r.A * s.B;
        // Parallel lines have no single intersection.
        if (det == 0.0)
            continue;
        const double x = (s.B * r.C - r.B * s.C) / det;
        const double z = (r.A * s.C - s.A * r.C) / det;
        const double d = Distance(r.startX, r.startZ, x, z);
        // The lower limit keeps a reflected ray from striking again the surface it has just left,
        // at distance 0.
        if (d < kFloor || d > kSearchDistance)
            continue;
        // A point on the line lies between the ends only when it is no farther from either than
        // the segment's length.
        if (Distance(x, z, s.x1, s.z1) > s.length || Distance(x, z, s.x2, s.z2) > s.length)
            continue;
        // Lines run both ways. A point 5 behind the start is 10005 from the provisional end and is
        // dropped here.
        if (Distance(x, z, r.endX, r.endZ) > kSearchDistance)
            continue;
        if (d < best) {
            best = d;
            hit = &s;
            hitX = x;
            hitZ = z;
        }
    }
    if (!hit)
        return false;
    r.endX = hitX;
    r.endZ = hitZ;
    r.length = best;
    r.path = r.path + best;
    r.hitType = hit->type;
    r.orientation = 1;
    r.edgeX = hit->edgeX;
    r.edgeZ = hit->edgeZ;
    // Direction and distance from the hit to the barrier edge, kept so that Unfold can carry the
    // edge along with the path.
    r.edgeAngle = Normalize(std::atan2(r.edgeZ - hitZ, r.edgeX - hitX));
    r.edgeDistance = Distance(hitX, hitZ, r.edgeX, r.edgeZ);
    if (i + 1 < kEchomarMaxRaySegments) {
        EchomarRaySegment& n = raySegments[i + 1];
        const double theta = r.angle, phi = hit->angle;
        const double k = std::sin(theta - phi);
        // Mirrors the direction in the surface by turning round its part across it. A ray falling
        // at 315 degrees on a level surface has k of -0.71 and leaves at 45 degrees.
        n.angle = Normalize(
            std::atan2(std::sin(theta) - 2.0 * std::cos(phi) * k, std::cos(theta) + 2.0 * std::sin(phi) * k));
        n.path = r.path;
        n.startX = hitX;
        n.startZ = hitZ;
        const double keep = 1.0 - hit->absorption;
        n.energy = r.energy * keep;
        // Once a barrier face or phantom is hit, this energy is 0 for the rest of the ray. It so
        // counts only paths without barrier reflections, while the other energy keeps them all.
        n.energyWithoutDegradation = hit->type != emNoBarrier ? 0.0 : r.energyWithoutDegradation * keep;
        n.hitType = 0;
        n.orientation = 0;
        SetUpSegment(i + 1);
    }
    return true;
}

bool Echomar::EdgePass(int k, double px, double pz) const {
    // True when the point lies ahead of the ray segment and within the target radius of its line.
    // It serves for barrier edges and for receivers alike.
    const EchomarRaySegment& s = raySegments[k];
    const double phi = Normalize(std::atan2(pz - s.startZ, px - s.startX));
    double delta = std::fabs(s.angle - phi);
    // Takes the smaller of the two angles between the directions: 350 and 10 degrees are 20 apart,
    // not 340.
    if (delta > pi)
        delta = twoPi - delta;
    if (delta > halfPi)
        return false;
    return std::fabs(s.A * px + s.B * pz + s.C) / std::sqrt(s.A * s.A + s.B * s.B) <= targetRadius;
}

void Echomar::TraceRay() {
    // Done before any surface is looked for, so it records what the receivers get straight from
    // the source as if nothing stood in the way. NormalizeAndTotal scales the other energies by
    // it.
    StrikeEvent(0, true);
    int i = 0;
    for (;;) {
        if (!ReflectionSearch(i)) {
            StrikeEvent(i, false);
            lastRaySegment = i;
            return;
        }
        EchomarRaySegment& s = raySegments[i];
        const int16 type = s.hitType;
        if (type != emNoBarrier) {
            // The ray may come near the edge before the hit or after the reflection. In the last
            // slot there is no reflected segment to ask.
            const bool passes = EdgePass(i, s.edgeX, s.edgeZ) ||
                                (i < kEchomarMaxRaySegments - 1 && EdgePass(i + 1, s.edgeX, s.edgeZ));
            if (passes) {
                // The sign selects the bright side in EdgeAttenuation for this event. It goes back
                // to 1 because later events on the same ray read this segment again.
                s.orientation = -1;
                DiffractionEvent(i);
                s.orientation = 1;
            } else if (type == emPhantom) {
                // Over the barrier top: its own edge adds no attenuation.
                s.hitType = emNoBarrier;
                StrikeEvent(i, false);
                s.hitType = emPhantom;
            }
        }
        ++i;
        // The index is tested first, as the other two conditions read that slot. A ray also ends
        // when its energy is used up or its path too long.
        if (i >= kEchomarMaxRaySegments || raySegments[i].energy < kFloor ||
            raySegments[i].path > kPathLimit) {
            lastRaySegment = i - 1;
            return;
        }
    }
}

int16 Echomar::Run(IProgressGauge* gauge) {
    if (gauge) {
        gauge->SetRange(0, kEchomarRays);
        gauge->EnableCancelButton(true);
    }
    for (currentSubSource = 0; currentSubSource < int(subSources.size()); ++currentSubSource) {
        if (gauge) {
            gauge->SetMessageText("Processing source " + std::to_string(subSources[currentSubSource].number) +
                                  " of " + std::to_string(subSourceCount));
            gauge->Show(true);
        }
        // Counted from 1 because StartRay takes ray 1 as the start of a new sub-source.
        for (ray = 1; ray <= kEchomarRays; ++ray) {
            StartRay();
            TraceRay();
            // An answer of 2 from the gauge abandons the run. The results then still hold raw
            // energies, without totals.
            if (gauge && gauge->Step(ray, kGaugeEvery, false) == 2)
                return 0;
        }
    }
    // Must run once only, after all rays, since it replaces the energies by levels in the same
    // entries.
    NormalizeAndTotal();
    return 1;
}

// ---- Events -----------------------------------------------------------------------------------------------

void Echomar::Unfold(int n) {
    // Lays the reflected path out straight, backwards from segment n, so that a receiver sees one
    // image source at the full path length. The last segment stays in place and is its own image.
    double a = Normalize(raySegments[n].angle - pi);
    double b = pi;
    raySegments[n].imageX = raySegments[n].startX;
    raySegments[n].imageZ = raySegments[n].startZ;
    raySegments[n].imageEdgeX = raySegments[n].edgeX;
    raySegments[n].imageEdgeZ = raySegments[n].edgeZ;
    for (int s = n - 1; s >= 0; --s) {
        EchomarRaySegment& seg = raySegments[s];
        const EchomarRaySegment& next = raySegments[s + 1];
        // Each step goes back by the length of the segment. With 30 behind the start of the last
        // segment, a point 40 along it is 70 from the image source.
        PointAt(next.imageX, next.imageZ, a, seg.length, seg.imageX, seg.imageZ);
        const double t = Normalize((a + b) - next.angle + seg.edgeAngle);
        b = Normalize(pi + b);
        PointAt(next.imageX, next.imageZ, t, seg.edgeDistance, seg.imageEdgeX, seg.imageEdgeZ);
    }
}

double Echomar::ExtraDivergence(double d) const {
    const double term = subSources[std::size_t(currentSubSource)].distanceTerm;
    if (term == 10.0)
        return 0.0;
    // Corrects spreading when the distance term is not 10; it is 0 at 5000. A term of 15 at a
    // distance of 500 gives -5.
    return (term - 10.0) * std::log10(std::max(d, kFloor) / 5000.0);
}

void Echomar::StrikeEvent(int i, bool referenceMode) {
    Unfold(i);
    const EchomarRaySegment& s = raySegments[i];
    const EchomarRaySegment& origin = raySegments[0];
    const int16 column = subSources[std::size_t(currentSubSource)].number;
    for (const recstruct& r : receivers) {
        if (!EdgePass(i, r.x, r.z))
            continue;
        // The straight distance from the image source stands for the whole reflected path.
        const double D = Distance(origin.imageX, origin.imageZ, r.x, r.z);
        double e = D / 1000.0 + ExtraDivergence(D);
        double* entry = results[r.number][column];
        // In reference mode only distance losses count. Otherwise the attenuation of every edge
        // met on the way is added, and both energies are collected with the same factor.
        if (referenceMode) {
            entry[erReference] += kDirectHitEnergy * Attenuate(e);
        } else {
            e += NetAttenuation(0, i, origin.imageX, origin.imageZ, r.x, r.z, 0, 0.0, 0.0, 0.0);
            const double f = Attenuate(e);
            entry[erWithoutDegradation] += s.energyWithoutDegradation * f;
            entry[erWithDegradation] += s.energy * f;
        }
    }
}

void Echomar::DiffractionEvent(int i) {
    Unfold(i);
    const EchomarRaySegment& s = raySegments[i];
    const EchomarRaySegment& origin = raySegments[0];
    // An edge within the target radius of edge 1 belongs to side 1, any other to side 2.
    const int16 side = Distance(edge1X, edge1Z, s.edgeX, s.edgeZ) > targetRadius ? 2 : 1;
    double A, B, C;
    // The line passes one target radius above the edge and separates the receivers that diffracted
    // sound is counted for.
    LineThrough(origin.imageX, origin.imageZ, s.edgeX, s.edgeZ + targetRadius, A, B, C);
    const int16 column = subSources[std::size_t(currentSubSource)].number;
    for (const recstruct& r : receivers) {
        if (r.side != side)
            continue;
        const double p = std::fabs(A * r.x + B * r.z + C) / std::sqrt(A * A + B * B);
        // Height of that line at the receiver. Only a receiver above it and farther off than the
        // target radius is skipped; for a vertical line the height is set equal, so none is.
        const double zL = std::fabs(B) < kFloor ? r.z : -(A * r.x + C) / B;
        if (r.z > zL && p > targetRadius)
            continue;
        const double D = Distance(origin.imageX, origin.imageZ, r.x, r.z);
        // Spreading from the edge onwards: a total of 200 with 100 travelled to the hit costs 3.
        const double div = 10.0 * std::log10(std::max(D, kFloor) / s.path);
        const double e = div + D / 1000.0 + ExtraDivergence(D) +
                         NetAttenuation(0, i, origin.imageX, origin.imageZ, r.x, r.z, 0, 0.0, 0.0, 0.0);
        const double f = Attenuate(e);
        double* entry = results[r.number][column];
        entry[erWithoutDegradation] += s.energyWithoutDegradation * f;
        entry[erWithDegradation] += s.energy * f;
    }
}

double Echomar::EdgeAttenuation(int k, double x1, double z1, double x2, double z2) const {
    const EchomarRaySegment& s = raySegments[k];
    if (s.hitType == emNoBarrier)
        return 0.0;
    const double ex = s.imageEdgeX, ez = s.imageEdgeZ;
    // Height of the sight line at the edge. When both points share one x there is no slope, and
    // the edge's own height is used.
    const double zL = std::fabs(x2 - x1) > kFloor ? z1 + (ex - x1) * (z2 - z1) / (x2 - x1) : ez;
    // The detour over the edge. For points at (0, 0) and (8, 0) and an edge at (4, 3) it is 5 + 5
    // - 8 = 2.
    const double delta = Distance(x1, z1, ex, ez) + Distance(ex, ez, x2, z2) - Distance(x1, z1, x2, z2);
    const double w = delta > kFloor ? std::sqrt(twoPi * delta) : 0.0;
    const double beta = subSources[std::size_t(currentSubSource)].barrierTerm;
    const bool bright = (zL > ez && s.orientation == -1) || (zL < ez && s.orientation == 1);
    if (bright) {
        // In the bright zone a longer detour means no effect. The limit also keeps w below about
        // 1.2, where the tangent is still positive and the logarithm defined.
        if (delta > kBrightZoneLimit)
            return 0.0;
        if (w < kSmallArgument)
            return kBaseAttenuation;
        return kBaseAttenuation + beta * std::log10(w / std::tan(w));
    }
    // Near zero the quotient tends to 1 and its logarithm to 0, so the base value is returned and
    // 0 is not divided by 0.
    if (w < kSmallArgument)
        return kBaseAttenuation;
    return kBaseAttenuation + beta * std::log10(w / std::tanh(w));
}

double Echomar::MultiEdgeCorrection(double best, double g, double h, double l, double ex) {
    const double num = std::fabs(l - ex), den = std::fabs(g - h);
    double s;
    // s compares the distance between two edges with the width of the enclosing path. At 0 the
    // shape is 6, and it falls towards -1.3 as s grows, so the term subtracted by NetAttenuation
    // can also turn into an addition.
    if (den > 0.0)
        s = num / den;
    else
        s = num > 0.0 ? HUGE_VAL : 0.0; // a path without horizontal extent: the limit of the formula
    const double shape = std::isinf(s) ? -1.3 : 6.0 * std::exp(-1.5 * s) + 1.3 * (std::exp(-35.0 * s) - 1.0);
    return (1.0 - std::exp(-0.5 * best)) * shape;
}

double Echomar::NetAttenuation(int lo, int hi, double x1, double z1, double x2, double z2, int depth,
                               double g, double h, double l) const {
    // Takes the strongest edge in the range, then adds what the edges before and after it do to
    // the paths leading to and from it. Both parts leave that edge out, so the recursion ends.
    ++depth;
    double best = 0.0;
    int m = -1;
    for (int k = lo; k <= hi; ++k) {
        const double a = EdgeAttenuation(k, x1, z1, x2, z2);
        // The first edge is always taken; of equal ones the earlier stays.
        if (m < 0 || a > best) {
            best = a;
            m = k;
        }
    }
    if (m < 0 || best <= 0.0)
        return 0.0;
    const double ex = raySegments[m].imageEdgeX, ez = raySegments[m].imageEdgeZ;
    const double left = m > lo ? NetAttenuation(lo, m - 1, x1, z1, ex, ez, depth, x1, x2, ex) : 0.0;
    const double right = m < hi ? NetAttenuation(m + 1, hi, ex, ez, x2, z2, depth, x1, x2, ex) : 0.0;
    // The outermost call has depth 1 and no enclosing edge, so no correction; g, h and l describe
    // the caller's path and its strongest edge.
    const double corr = depth > 1 ? MultiEdgeCorrection(best, g, h, l, ex) : 0.0;
    const double result = best + left + right - corr;
    return result <= 0.0 ? 0.0 : result;
}

// ---- Results ----------------------------------------------------------------------------------------------

void Echomar::NormalizeAndTotal() {
    // Raises a vanishing energy to the floor, so the division and logarithms below are defined,
    // and counts each case.
    auto floorWarn = [&](double& v) {
        if (v < kFloor) {
            v = kFloor;
            ++energyWarnings;
            if (report)
                *report << "Warning - ray energy too small\n";
        }
    };
    for (const soustruct& s : subSources)
        for (const recstruct& r : receivers) {
            double* entry = results[r.number][s.number];
            // Works on a copy, so the stored reference energy stays as collected.
            double e0 = entry[erReference];
            floorWarn(e0);
            // Scales ray energy so that the reference matches the free-field level. At 60 with a
            // reference of 2, a collected energy of 1 becomes about 57.
            const double f = PowerTenth(entry[erFreeField]) / e0;
            floorWarn(entry[erWithoutDegradation]);
            entry[erWithoutDegradation] = 10.0 * std::log10(entry[erWithoutDegradation] * f);
            floorWarn(entry[erWithDegradation]);
            entry[erWithDegradation] = 10.0 * std::log10(entry[erWithDegradation] * f);
        }
    for (const recstruct& r : receivers)
        for (int v : {erFreeField, erWithGround, erWithoutDegradation, erWithDegradation}) {
            double sum = 0.0;
            // Levels are added as energies: two sub-sources at 60 give a total of about 63.
            for (const soustruct& s : subSources)
                sum += PowerTenth(results[r.number][s.number][v]);
            if (sum > 0.0) // without sub-sources the totals stay 0
                results[r.number][0][v] = 10.0 * std::log10(sum);
        }
    if (report)
        report->flush();
}

double Echomar::Degradation(double F, double withGround, double v2, double v3, double maxAttenuation) {
    // Compares the barrier's gain over the ground loss without and with reflections. For 70 free,
    // 65 with ground, 55 and 58, the ground loss is 5, the attenuations 15 and 12, the gains 10
    // and 7, and the result 3.
    const double c = F - withGround;
    const double e2 = std::min(F - v2, maxAttenuation);
    const double e3 = std::min(F - v3, maxAttenuation);
    const double il0 = (c >= kFloor ? std::max(e2, c) : e2) - c;
    const double il1 = (c >= kFloor ? std::max(e3, c) : e3) - c;
    return il0 - il1;
}

double Echomar::AdjustedDegradation(double g, double delta, double heightAboveTops, double distanceFromEdge) {
    // The distance is cut to whole units first. With a factor of 0.95, 3 from Degradation, a
    // height of 5 and a distance of 50.7 the sum is 2.85 + 0.072 + 0.2 - 0.15 = 2.972. A negative
    // sum becomes 0.
    const double x = std::trunc(distanceFromEdge);
    const double v = g * delta + 0.072 + 0.04 * heightAboveTops - 0.003 * x;
    return v <= 0.0 ? 0.0 : v;
}

double Echomar::ReceiverDegradation(int k) const {
    const recstruct& r = receivers[std::size_t(k)];
    // Column 0 holds the totals over the sub-sources, which exist only after a completed Run.
    const double* t = results[r.number][0];
    const double delta = Degradation(t[erFreeField], t[erWithGround], t[erWithoutDegradation],
                                     t[erWithDegradation], maxBarrierAttenuation);
    // Height is measured from the mean of both edges, but distance from the edge on the receiver's
    // own side.
    const double h = r.z - (edge1Z + edge2Z) / 2.0;
    const double x = std::fabs(r.x - (r.side == 1 ? edge1X : edge2X));
    return AdjustedDegradation(growthFactor, delta, h, x);
}

int16 Echomar::StoreResults(EMDesign& design) {
    int16 failure = PtOK;
    // Counts points in the same order as Load did, which is what ties each one to its entry in the
    // receivers list. The design's receivers must not change in between.
    int k = 0;
    int16 code = ForEachMember(design.receivers, [&](EMReceiver& receiver) {
        return ForEachPoint(receiver.points, [&](FPoint&) {
            if (k >= int(receivers.size()))
                return kStopWalk;
            receiver.level = float(ReceiverDegradation(k));
            ++k;
            // A failed store is reported and the walk goes on; the first code is the one returned.
            if (int16 c = receiver.Store(3)) {
                ReportDBError(nullptr, c, kEchomarFile, 597);
                if (!failure)
                    failure = c;
            }
            return PtOK;
        });
    });
    if (code && code != kStopWalk) {
        ReportDBError(nullptr, code, kEchomarFile, 600);
        if (!failure)
            failure = code;
    }
    return failure;
}
