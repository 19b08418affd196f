/*
 * Builds directed segments, mirrors them into image segments and tests how they cross or face one
 * another. Constructors given end points derive direction and normal through Angles, which can
 * keep results in a table of the thread's own, keyed by the exact bits of both points. Mirror
 * combines MirrorPoint, such a constructor and Flip, so the normal, the flip flag and the front
 * side must stay in step. A segment owns its attenuator but not its impedance or geometry point.
 * Code that moves an end point must call ComputeAngles again.
 */
#include "ACOUSTIC/VSegment.h"

#include "ACOUSTIC/Deflection.h"
#include "ACOUSTIC/HABuildingAttenuator.h"
#include "ACOUSTIC/HVGPoint.h"
#include "ACOUSTIC/ValueReuse.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

// The surfaces of a point as a segment sees it: a barrier-like point has two faces.
HSurfaceImpedance* LeftSurface(HVGPoint* p) {
    if (auto* b = BarrierOf(p))
        return &b->leftImpedance;
    if (auto* g = GroundOf(p))
        return &g->impedance;
    return nullptr;
}

HSurfaceImpedance* RightSurface(HVGPoint* p) {
    if (auto* b = BarrierOf(p))
        return &b->rightImpedance;
    if (auto* g = GroundOf(p))
        return &g->impedance;
    return nullptr;
}

HSurfaceImpedance* OwnSurface(HVGPoint* p) {
    if (auto* g = GroundOf(p))
        return &g->impedance;
    return nullptr;
}

int16 SurfaceKindOf(const HVGPoint* p) {
    const int16 kind = p->Kind();
    return kind == BarrierPointKind ? int16{1} : kind;
}

} // namespace

// Leaves direction and normal at zero, whereas ComputeAngles would give this zero-length segment a
// normal of VPi.
VSegment::VSegment() : VSegmentFields(VPoint(0.0L, 0.0L), VPoint(0.0L, 0.0L)) {}

VSegment::VSegment(const VPoint& startPoint, const VPoint& endPoint, int16 order, int16 kind)
    : VSegmentFields(startPoint, endPoint) {
    imageOrder = order;
    surfaceKind = kind;
    ComputeAngles();
    reversed = end.x < start.x ? 1 : 0;
}

// With geometry at both points the segment takes the surface of a. With geometry at one, that
// point supplies it, the left surface if it is a and the right if it is b, and reversed is
// cleared. With neither, the default kind stands and impedance stays null.
VSegment::VSegment(const Deflection& a, const Deflection& b, int16 order, int16 defaultKind)
    : VSegment(static_cast<const VPoint&>(a), static_cast<const VPoint&>(b), order, defaultKind) {
    HVGPoint* pa = a.GeometryPoint();
    HVGPoint* pb = b.GeometryPoint();
    if (pa && pb) {
        geometryPoint = pa;
        surfaceKind = SurfaceKindOf(pa);
        impedance = OwnSurface(pa);
    } else if (pa) {
        geometryPoint = pa;
        surfaceKind = SurfaceKindOf(pa);
        impedance = LeftSurface(pa);
        reversed = 0;
    } else if (pb) {
        geometryPoint = pb;
        surfaceKind = SurfaceKindOf(pb);
        impedance = RightSurface(pb);
        reversed = 0;
    }
}

VSegment::VSegment(const VSegment& other)
    : VSegmentFields(other),
      attenuator(other.attenuator ? new HABuildingAttenuator(*other.attenuator) : nullptr) {}

VSegment::~VSegment() {
    delete attenuator;
}

// The attenuator changes hands; everything else is copied.
VSegment::VSegment(VSegment&& other) noexcept
    : VSegmentFields(other), attenuator(std::exchange(other.attenuator, nullptr)) {}

VSegment& VSegment::operator=(VSegment&& other) noexcept {
    if (this == &other)
        return *this;
    // The attenuator changes hands; everything else is copied.
    std::swap(attenuator, other.attenuator);
    // Copies the base fields alone, so the swap stands; this segment's former attenuator now
    // belongs to other, which will delete it.
    CopyFields(other);
    return *this;
}

VSegment& VSegment::Assign(const VSegment& other) {
    if (this == &other)
        return *this;
    // Without the self-test above, the attenuator would be deleted before being cloned.
    delete attenuator;
    attenuator = other.attenuator ? new HABuildingAttenuator(*other.attenuator) : nullptr;
    CopyFields(other);
    return *this;
}

long double VSegment::BackDirection() const {
    // direction is a public field, so the kept value counts only while backOf matches it. A
    // direction of VThreeHalfPi gives a sum of about 7.854, reduced to 1.571.
    if (!backKnown || backOf != direction) {
        back = RemainderOfTwoPi(direction + VPi);
        backOf = direction;
        backKnown = true;
    }
    return back;
}

void VSegment::SetAttenuator(HABuildingAttenuator* value) {
    // Setting the same pointer again must not delete it; null drops the present attenuator.
    if (value == attenuator)
        return;
    delete attenuator;
    attenuator = value;
}

void VSegment::ComputeAngles() {
    Angles(start, end, direction, normal);
}

namespace {

// A sloping segment's normal lies between 0 and pi whichever way it runs: (0,0) to (1,1) gives
// direction 0.785 and normal 2.356, the reverse 3.927 and again 2.356.
void WorkAngles(const VPoint& start, const VPoint& end, long double& direction, long double& normal) {
    const long double dx = end.x - start.x;
    const long double dy = end.y - start.y;
    // Handled first because the slope would divide by zero. Here the normal does depend on the
    // sense: VPi going up, 0 going down.
    if (dx == 0.0L) {
        direction = dy > 0.0L ? VHalfPi : (dy < 0.0L ? VThreeHalfPi : 0.0L);
        normal = dy >= 0.0L ? VPi : 0.0L;
    } else if (dy == 0.0L) {
        direction = dx > 0.0L ? 0.0L : VPi;
        normal = VHalfPi;
    } else {
        const long double a = std::atan(dy / dx);
        direction = dx > 0.0L ? a : a + VPi;
        normal = a + VHalfPi;
    }
    if (normal < 0.0L)
        normal += VTwoPi;
}

struct SegmentAngles {
    long double direction = 0.0L;
    long double normal = 0.0L;
};
// The bits of a segment's end points: on x87 the four 64-bit significands and the four 16-bit signs and
// exponents, read from the values' storage straight (the rest of it is padding); elsewhere all their bytes.
struct EndBits {
    std::uint64_t significands[4];
    std::uint64_t exponents;
};
using EndWords = std::array<std::uint32_t, 4 * LongDoubleKeyWords>;
using AngleKey = std::conditional_t<ExtendedLongDouble, EndBits, EndWords>;

// The products do not wait on one another; the slot is taken from the top bits, which each product's
// every bit reaches.
[[maybe_unused]] std::uint64_t HashOfKey(const EndBits& k) {
    return k.significands[0] * 0x9E3779B97F4A7C15ull + k.significands[1] * 0xC2B2AE3D27D4EB4Full +
           k.significands[2] * 0x165667B19E3779F9ull + k.significands[3] * 0xD6E8FEB86659FD93ull +
           k.exponents * 0xFF51AFD7ED558CCDull;
}
// Compares bits, so 0.0 and -0.0 make different keys, which costs no more than a fresh
// calculation.
[[maybe_unused]] bool SameKey(const EndBits& a, const EndBits& b) {
    return ((a.significands[0] ^ b.significands[0]) | (a.significands[1] ^ b.significands[1]) |
            (a.significands[2] ^ b.significands[2]) | (a.significands[3] ^ b.significands[3]) |
            (a.exponents ^ b.exponents)) == 0;
}

// The significand of a value, and its sign and exponent.
[[maybe_unused]] std::uint64_t Significand(const long double& value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
[[maybe_unused]] std::uint64_t Exponent(const long double& value) {
    std::uint16_t bits = 0;
    std::memcpy(&bits, reinterpret_cast<const unsigned char*>(&value) + 8, sizeof bits);
    return bits;
}
[[maybe_unused]] void PutEnds(const VPoint& start, const VPoint& end, EndBits& key) {
    key.significands[0] = Significand(start.x);
    key.significands[1] = Significand(start.y);
    key.significands[2] = Significand(end.x);
    key.significands[3] = Significand(end.y);
    // Exponent returns 64 bits so that these shifts lose nothing: start.x fills bits 0 to 15,
    // end.y bits 48 to 63.
    key.exponents =
        Exponent(start.x) | Exponent(start.y) << 16 | Exponent(end.x) << 32 | Exponent(end.y) << 48;
}
[[maybe_unused]] void PutEnds(const VPoint& start, const VPoint& end, EndWords& key) {
    PutLongDouble(start.x, key.data());
    PutLongDouble(start.y, key.data() + LongDoubleKeyWords);
    PutLongDouble(end.x, key.data() + 2 * LongDoubleKeyWords);
    PutLongDouble(end.y, key.data() + 3 * LongDoubleKeyWords);
}
// The angles of a segment by the bits of its end points: the segments of a cut's images and the lines of
// its links meet the same end points again and again.
thread_local ExactTable<AngleKey, SegmentAngles, 8> KeptAngles;

bool SameValue(long double a, long double b) {
    std::uint32_t wa[LongDoubleKeyWords] = {};
    std::uint32_t wb[LongDoubleKeyWords] = {};
    PutLongDouble(a, wa);
    PutLongDouble(b, wb);
    return std::memcmp(wa, wb, sizeof wa) == 0;
}

} // namespace

void VSegment::Angles(const VPoint& start, const VPoint& end, long double& direction, long double& normal) {
    if (!ValueReuseOn()) {
        WorkAngles(start, end, direction, normal);
        return;
    }
    AngleKey key;
    PutEnds(start, end, key);
    const auto place = KeptAngles.Find(key);
    if (SegmentAngles* kept = place.Kept()) {
        // In checking mode the angles are worked out afresh for comparison, yet the kept ones are
        // still returned, so both modes give the same result.
        const bool checked = ValueReuseChecked();
        bool matched = true;
        if (checked) {
            WorkAngles(start, end, direction, normal);
            matched = SameValue(direction, kept->direction) && SameValue(normal, kept->normal);
        }
        direction = kept->direction;
        normal = kept->normal;
        NoteValueTaken(checked, matched);
        return;
    }
    WorkAngles(start, end, direction, normal);
    SegmentAngles& keep = place.Keep();
    keep.direction = direction;
    keep.normal = normal;
}

namespace {

// Parameters of the meeting of a and b: s along b, t along a; false when they cannot meet.
bool MeetingParameters(const VSegment& a, const VPoint& bStart, const VPoint& bEnd, float& s, float& t) {
    // Solves a.start + t da = bStart + s db by cross products. For a from (0,0) to (4,0) and b
    // from (1,-1) to (1,3), det = 16 and s = t = 4 / 16 = 0.25, the point (1,0).
    const double dax = static_cast<double>(a.end.x - a.start.x);
    const double day = static_cast<double>(a.end.y - a.start.y);
    if (std::fabs(dax) <= 1e-7 && std::fabs(day) <= 1e-7)
        return false;
    const double dbx = static_cast<double>(bEnd.x - bStart.x);
    const double dby = static_cast<double>(bEnd.y - bStart.y);
    const double wx = static_cast<double>(a.start.x - bStart.x);
    const double wy = static_cast<double>(a.start.y - bStart.y);
    const double det = dax * dby - day * dbx;
    // Parallel lines, overlapping ones included, and a b without length end here.
    if (std::fabs(det) <= 1e-7)
        return false;
    const double inv = 1.0 / det;
    s = static_cast<float>((dax * wy - day * wx) * inv);
    t = static_cast<float>((dbx * wy - dby * wx) * inv);
    return true;
}

// The slack lets segments that just touch at an end point still meet despite rounding.
bool Within(float v) {
    return v >= -1e-7f && v <= 1.0f + 2e-7f;
}

} // namespace

int16 VSegment::Intersects(const VSegment& a, const VSegment& b) {
    return Intersects(a, b.start, b.end);
}

int16 VSegment::Intersects(const VSegment& a, const VPoint& bStart, const VPoint& bEnd) {
    float s = 0, t = 0;
    if (!MeetingParameters(a, bStart, bEnd, s, t))
        return 0;
    return Within(s) && Within(t) ? 1 : 0;
}

VPoint VSegment::IntersectionPoint(const VSegment& a, const VSegment& b) {
    float s = 0, t = 0;
    if (!MeetingParameters(a, b.start, b.end, s, t) || !Within(s) || !Within(t))
        return VPoint();
    return VPoint(b.start.x + s * (b.end.x - b.start.x), b.start.y + s * (b.end.y - b.start.y));
}

VPoint VSegment::MirrorPoint(const VSegment& m, const VPoint& p, int16& behind) {
    // On this return behind keeps the caller's value, so the caller must initialise it.
    if (p.Equals(m.end) || p.Equals(m.start))
        return p;
    const long double dx = m.end.x - m.start.x;
    const long double dy = m.end.y - m.start.y;
    const long double wx = p.x - m.start.x;
    const long double wy = p.y - m.start.y;
    // The front is the side the normal points to: above a sloping mirror whichever way it runs,
    // hence the swap for dx < 0, and the opposite side once flip is set.
    const long double cross = dx * wy - wx * dy;
    behind = cross <= 0.0L ? 1 : 0;
    if (dx < 0.0L)
        behind = behind ? 0 : 1;
    if (m.flip)
        behind = behind ? 0 : 1;
    // A mirror shorter than about 3e-4 leaves t at zero and the point in place. Otherwise, a
    // mirror from (0,0) to (2,0) and p = (1,3) give t = 2 * 6 / 4 = 3 and the image (1,-3).
    long double t = 0.0L;
    const long double dd = dx * dx + dy * dy;
    if (std::fabs(dd) > 1e-7L)
        t = 2.0L * ((p.y - m.end.y) * dx - (p.x - m.end.x) * dy) / dd;
    return VPoint(p.x + t * dy, p.y - t * dx);
}

VSegment VSegment::Mirror(const VSegment& m, const VSegment& s) {
    int16 fa = 0;
    int16 fb = 0;
    const VPoint a = MirrorPoint(m, s.start, fa);
    const VPoint b = MirrorPoint(m, s.end, fb);
    // The constructor works out the angles anew from the image points. The length can be carried
    // over because reflection preserves it.
    VSegment r(a, b, static_cast<int16>(s.imageOrder + 1), 0);
    r.length = s.length;
    r.impedance = s.impedance;
    r.surfaceKind = s.surfaceKind;
    r.geometryPoint = s.geometryPoint;
    if (s.attenuator) {
        auto* mirrored = new HABuildingAttenuator(*s.attenuator);
        mirrored->Mirror(m);
        r.SetAttenuator(mirrored);
    }
    // A segment that touches the mirror is judged by its other end alone: the touching end is left
    // unjudged by MirrorPoint.
    if (a.Equals(m.start))
        r.behind = fa;
    else if (b.Equals(m.start))
        r.behind = fa;
    else
        r.behind = fa == 1 && fb == 1 ? 1 : 0;
    r.reversed = s.reversed ? 0 : 1;
    // The new normal takes no account of the reflection. An unflipped segment running right above
    // a level mirror has an image that also runs right, so the image is flipped to face down; in
    // an upright mirror the image runs left and needs no flip.
    const int16 same = RunsForward(s) == RunsForward(r) ? 1 : 0;
    if (s.flip != same)
        Flip(r);
    return r;
}

int16 VSegment::Opposes(const VSegment& a, const VSegment& b) {
    return Opposes(a, b.direction);
}

// Past VThreeHalfPi the two angles are within a quarter turn again, going round. A level surface
// with normal 1.571 and a downward direction of 4.712 differ by 3.142 and so oppose.
int16 VSegment::Opposes(const VSegment& a, long double direction) {
    const long double d = std::fabs(a.normal - direction);
    return d > VHalfPi && d < VThreeHalfPi ? 1 : 0;
}

// The flag and the normal must turn together, because MirrorPoint reads the first and Opposes the
// second.
void VSegment::Flip(VSegment& s) {
    s.flip = s.flip ? 0 : 1;
    s.normal += VPi;
    if (s.normal > VTwoPi)
        s.normal -= VTwoPi;
}

// Compares end points alone, within VPoint's tolerance; start and end are not interchangeable, and
// surface, attenuator and image order are ignored.
bool operator==(const VSegment& a, const VSegment& b) {
    return a.start.Equals(b.start) && a.end.Equals(b.end);
}
