/*
 * Computes plan crossings, sides, distances and shadow overlaps for points stored in single
 * precision, forming most products in double before narrowing the result. Positions on a segment
 * are fractions, 0 at its first point and 1 at its second. ClassifyRay turns a ray and a segment
 * into a crossing record, and ShadowOverlap combines four such records with SegmentCrossing to
 * find the covered parts. Both end points of a segment must be set before it is passed in, as they
 * are dereferenced directly.
 */
#include "CALCSND/geometry/CalcGeometry.h"

#include "CALCSND/geometry/FSegment.h"
#include "cadkit/qz_database.h"
#include "cadkit/qz_entity.h"
#include "cadkit/qz_plane.h"
#include "cadkit/qz_prim.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kEps = kCalcEpsilon;

const FPoint& First(const FSegment& s) {
    return *s.firstPoint.Get();
}
const FPoint& Second(const FSegment& s) {
    return *s.secondPoint.Get();
}
double X(const FPoint& p) {
    return p.x.value;
}
double Y(const FPoint& p) {
    return p.y.value;
}

ParamInterval Ordered(float a, float b) {
    return a <= b ? ParamInterval{a, b} : ParamInterval{b, a};
}

// Intersects the line from viewpoint p through a with the segment's line. mu is the fraction along
// the segment, and s is 1 - 1/k, where k is the fraction of the way from p to a at which the lines
// meet. So s is negative when the segment's line lies between them, 0 when a is on it, and between
// 0 and 1 when a comes first. With p (0,0), a (2,4) and segment (0,2)-(4,2), den is 16 and num is
// 8, giving mu 0.25 and s -1.
void ClassifyRay(CrossingRecord& record, const FPoint& a, const FPoint& p, const FSegment& segment,
                 const ParamInterval* interval) {
    const double dx = X(Second(segment)) - X(First(segment));
    const double dy = Y(Second(segment)) - Y(First(segment));
    if (std::fabs(dx) <= kEps && std::fabs(dy) <= kEps) {
        record.flags = kPosUnclassified;
        return;
    }
    const double wx = X(a) - X(p), wy = Y(a) - Y(p);
    const double ex = X(First(segment)) - X(p), ey = Y(First(segment)) - Y(p);
    const double den = dx * wy - dy * wx;
    if (std::fabs(den) > kEps) {
        const float num = float(dx * ey - dy * ex);
        float s = 0.0f;
        // When p itself lies on the segment's line there is no usable reciprocal, and s stays 0.
        if (std::fabs(num) > kEps) {
            const float r = float(SafeReciprocal(num));
            s = float(1.0 - double(r) * den);
        }
        const float mu = float((wx * ey - wy * ex) * SafeReciprocal(den));
        if (interval)
            SetPointPositionInRange(record, mu, s, interval->low, interval->high);
        else
            SetPointPosition(record, mu, s);
        return;
    }
    // Parallel, or a coincides with p. The sign of v tells whether the ray runs with the segment
    // or against it; y decides only when the ray has no x extent, and v stays 0 when a and p
    // coincide.
    double v = 0.0;
    if (std::fabs(wx) > kEps)
        v = wx * dx;
    else if (std::fabs(wy) > kEps)
        v = wy * dy;
    SetParallelPosition(record, float(v));
}

} // namespace

// Giving 0 for a tiny x turns a quotient into 0 instead of infinity or a huge number.
double SafeReciprocal(double x) {
    return std::fabs(x) > kEps ? 1.0 / x : 0.0;
}

double PlanDistance(const FPoint& a, const FPoint& b) {
    const float dx = a.x.value - b.x.value;
    const float dy = a.y.value - b.y.value;
    return std::sqrt(double(dx) * dx + double(dy) * dy);
}

int16 SideOfSegmentLine(const FSegment& segment, const FPoint& p) {
    const FPoint& f = First(segment);
    const float dx = Second(segment).x.value - f.x.value;
    const float dy = Second(segment).y.value - f.y.value;
    if (dx == 0.0f && dy == 0.0f)
        return 2;
    if (dx != 0.0f) {
        // o is the height of p above the line at p's x. For a line running to larger x, above
        // means left; the comparison with dx swaps the sides when it runs the other way. The tests
        // are for exact zero, without the kEps tolerance used elsewhere.
        const float o = float(Y(p) - (Y(f) + (X(p) - X(f)) * (double(dy) / double(dx))));
        if (o == 0.0f)
            return 2;
        return (o <= 0.0f) != (dx <= 0.0f) ? 1 : 0;
    }
    const float o = p.x.value - f.x.value;
    if (o == 0.0f)
        return 2;
    return (o <= 0.0f) == (dy <= 0.0f) ? 1 : 0;
}

FPoint& RotatePointAbout(FPoint& p, const FPoint& centre, float angle) {
    const float c = float(std::cos(double(angle)));
    const float s = float(std::sin(double(angle)));
    // Both offsets are taken before p is overwritten, since the new y still needs the old x.
    const float dx = p.x.value - centre.x.value;
    const float dy = p.y.value - centre.y.value;
    p.x.value = float(X(centre) + (double(c) * dx + double(s) * dy));
    p.y.value = float(Y(centre) + (double(c) * dy - double(s) * dx));
    return p;
}

float AngleBetweenSegmentLines(const FSegment& s1, const FSegment& s2) {
    QZ_PNT_2D a1, a2, b1, b2;
    QZ_SET_PNT_2D(X(First(s1)), Y(First(s1)), &a1);
    QZ_SET_PNT_2D(X(Second(s1)), Y(Second(s1)), &a2);
    QZ_SET_PNT_2D(X(First(s2)), Y(First(s2)), &b1);
    QZ_SET_PNT_2D(X(Second(s2)), Y(Second(s2)), &b2);
    QZ_ILE line1{0.0, 0.0, 0.0}, line2{0.0, 0.0, 0.0}; // a degenerate segment keeps the empty equation
    QZ_LINEEQ_ILE(&a1, &a2, &line1);
    QZ_LINEEQ_ILE(&b1, &b2, &line2);
    return float(QZ_ANGLE_LINES_RAD(&line1, &line2));
}

// Solves for both fractions by cross products. For (0,0)-(4,0) and (1,-1)-(1,1), den is 8, t is
// 2/8 = 0.25 and u is 4/8 = 0.5. When the first segment is degenerate or the two are nearly
// parallel, it returns before writing, so t and u keep the caller's values.
int16 SegmentCrossing(const FSegment& s1, const FSegment& s2, float& t, float& u) {
    const double d1x = X(Second(s1)) - X(First(s1)), d1y = Y(Second(s1)) - Y(First(s1));
    const double d2x = X(Second(s2)) - X(First(s2)), d2y = Y(Second(s2)) - Y(First(s2));
    const double ex = X(First(s1)) - X(First(s2)), ey = Y(First(s1)) - Y(First(s2));
    if (std::fabs(d1x) <= kEps && std::fabs(d1y) <= kEps)
        return 0;
    const double den = d1x * d2y - d1y * d2x;
    if (std::fabs(den) <= kEps)
        return 0;
    const double r = SafeReciprocal(den);
    const double uu = (d1x * ey - d1y * ex) * r;
    const double tt = (d2x * ey - d2y * ex) * r;
    u = float(uu);
    t = float(tt);
    // The range is slightly wider than 0 to 1, so segments that just touch at an end count as
    // crossing and the returned fractions can lie a hair outside.
    return uu >= kParamLow && uu <= kParamHigh && tt >= kParamLow && tt <= kParamHigh ? 1 : 0;
}

int16 SegmentCrossingOnFirst(const FSegment& s1, const FSegment& s2, float& t) {
    float u = 0.0f;
    float tt = t;
    int16 result = SegmentCrossing(s1, s2, tt, u);
    t = tt;
    return result;
}

// The fraction is not limited to 0..1, so other values extend the line. Each coordinate is read
// before it is written, so out may be one of the segment's own end points.
FPoint& PointAtFraction(FPoint& out, const FSegment& segment, float f) {
    const FPoint& a = First(segment);
    const FPoint& b = Second(segment);
    const float dx = b.x.value - a.x.value;
    const float dy = b.y.value - a.y.value;
    const float dz = b.z.value - a.z.value;
    out.x.value = a.x.value + dx * f;
    out.y.value = a.y.value + dy * f;
    out.z.value = a.z.value + dz * f;
    return out;
}

FPoint& MirrorPointAcrossSegmentLine(FPoint& out, const FPoint& p, const FSegment& segment) {
    const double dx = X(Second(segment)) - X(First(segment));
    const double dy = Y(Second(segment)) - Y(First(segment));
    const double l = dx * dx + dy * dy;
    // k stays 0 for a degenerate segment, and the point is then copied unchanged. For segment
    // (0,0)-(4,0) and p (1,3), k is 12 * 2 / 16 = 1.5, which gives (1,-3).
    double k = 0.0;
    if (std::fabs(l) > kEps)
        k = ((Y(p) - Y(Second(segment))) * dx - (X(p) - X(Second(segment))) * dy) * 2.0 / l;
    const float z = p.z.value;
    // Both results are complete before out is written, so out may be p itself.
    const float x = float(X(p) + k * dy);
    const float y = float(Y(p) - k * dx);
    out.x.value = x;
    out.y.value = y;
    out.z.value = z;
    return out;
}

void ClassifyRayCrossing(CrossingRecord& record, const FPoint& a, const FPoint& viewpoint,
                         const FSegment& segment) {
    ClassifyRay(record, a, viewpoint, segment, nullptr);
}

void ClassifyRayCrossingInInterval(CrossingRecord& record, const FPoint& a, const FPoint& viewpoint,
                                   const FSegment& segment, ParamInterval interval) {
    ClassifyRay(record, a, viewpoint, segment, &interval);
}

int16 CircleSegmentInterval(const FPoint& c, float radius, const FSegment& segment, ParamInterval& out) {
    const double r2 = double(radius) * radius;
    const double hx = X(c) - X(First(segment)), hy = Y(c) - Y(First(segment));
    const double gx = X(c) - X(Second(segment)), gy = Y(c) - Y(Second(segment));
    // With both ends inside the circle, everything between them is inside too.
    if (hx * hx + hy * hy < r2 && gx * gx + gy * gy < r2) {
        out = {0.0f, 1.0f};
        return 1;
    }
    const double dx = X(Second(segment)) - X(First(segment)), dy = Y(Second(segment)) - Y(First(segment));
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length <= kEps) // no direction: nothing of it is inside
        return 0;
    const double t = 1.0 / length;
    const double ox = dx * t, oy = dy * t;
    // q is the centre's distance from the line and m its projection along it, so the chord runs
    // from m - root to m + root. For centre (5,3), radius 5 and segment (0,0)-(10,0), q is 3, root
    // 4 and m 5, giving 0.1 to 0.9. A line that only touches the circle counts as outside.
    const double q = hy * ox - hx * oy;
    const double v = r2 - q * q;
    if (v <= 0.0)
        return 0;
    const double m = hx * ox + hy * oy;
    const double root = std::sqrt(v);
    double low = t * (m - root), high = t * (m + root);
    if (low > high)
        std::swap(low, high);
    // The chord lies wholly before the first point or beyond the second; out is left unwritten.
    if ((low <= 0.0 && high <= 0.0) || (low >= 1.0 && high >= 1.0))
        return 0;
    out.low = float(std::clamp(low, 0.0, 1.0));
    out.high = float(std::clamp(high, 0.0, 1.0));
    return 1;
}

int16 ShadowOverlap(const FPoint& p, const FSegment& a, const FSegment& b, ParamInterval& onA,
                    ParamInterval& onB) {
    CrossingRecord b0, b1, a0, a1;
    b0.flags = b1.flags = a0.flags = a1.flags = kPosUnclassified;
    ClassifyRayCrossing(b0, First(b), p, a);
    ClassifyRayCrossing(b1, Second(b), p, a);
    // Equal fractions mean that b has no width as seen against a, so there is no interval to
    // report.
    if (b0.alongBase == b1.alongBase)
        return 0;
    auto lineBetween = [](const CrossingRecord& r) { return (r.flags & 0x4) && !(r.flags & 0xC30); };
    if (!lineBetween(b0) && !lineBetween(b1))
        return 0;
    ClassifyRayCrossing(a0, First(a), p, b);
    ClassifyRayCrossing(a1, Second(a), p, b);
    const bool bFirstHidden = (b0.flags & 7) == 4;
    const bool bSecondHidden = (b1.flags & 7) == 4;
    const bool aFirstShadows = (a0.flags & 7) == 0;
    const bool aSecondShadows = (a1.flags & 7) == 0;
    const float mu0 = b0.alongBase, mu1 = b1.alongBase;
    const float nu0 = a0.alongBase, nu1 = a1.alongBase;
    // The crossing's return value is not needed: t and u are used only in the cases below where
    // the covered part starts or ends at the crossing. They start at 0 because a nearly parallel
    // pair leaves them unwritten.
    float t = 0.0f, u = 0.0f;
    SegmentCrossing(a, b, t, u);

    // All of b is covered, and the rays to its ends bound the part of a that covers it. Ordered
    // keeps low <= high when b runs the other way: 0.5 and 0.25 give 0.25 to 0.5.
    if (bFirstHidden && bSecondHidden) {
        onA = Ordered(mu0, mu1);
        onB = Ordered(0.0f, 1.0f);
    } else if (!bFirstHidden && !bSecondHidden) {
        // Neither end of b is hidden, so a covers at most a middle part of it, bounded by the rays
        // through a's ends. If only one end of a shadows b, the crossing point is the other bound.
        if (aFirstShadows && aSecondShadows) {
            onA = Ordered(0.0f, 1.0f);
            onB = Ordered(nu0, nu1);
        } else if (aSecondShadows) {
            onA = Ordered(t, 1.0f);
            onB = Ordered(u, nu1);
        } else if (aFirstShadows) {
            onA = Ordered(0.0f, t);
            onB = Ordered(u, nu0);
        } else {
            return 0;
        }
    } else if (bSecondHidden) {
        // Only b's second end is hidden, so the covered part of b ends at 1. It starts at the ray
        // through whichever end of a shadows b, or at the crossing when neither does.
        if (aFirstShadows) {
            onA = Ordered(0.0f, mu1);
            onB = Ordered(nu0, 1.0f);
        } else if (!aSecondShadows) {
            onA = Ordered(t, mu1);
            onB = Ordered(u, 1.0f);
        } else {
            onA = Ordered(mu1, 1.0f);
            onB = Ordered(nu1, 1.0f);
        }
    } else {
        // The mirror case: only b's first end is hidden, so the covered part of b starts at 0.
        if (aFirstShadows) {
            onA = Ordered(0.0f, mu0);
            onB = Ordered(0.0f, nu0);
        } else if (!aSecondShadows) {
            onA = Ordered(t, mu0);
            onB = Ordered(0.0f, u);
        } else {
            onA = Ordered(mu0, 1.0f);
            onB = Ordered(0.0f, nu1);
        }
    }
    return 1;
}

float ViewingAngle(const FPoint& a, const FPoint& b, const FPoint& c) {
    const double ca = PlanDistance(c, a), cb = PlanDistance(c, b), ab = PlanDistance(a, b);
    if (ca == 0.0 || cb == 0.0) // no angle at a point that coincides with an end
        return 0.0f;
    // Law of cosines: sides 3 and 4 at c with 5 opposite give cosine 0, a right angle. Rounding
    // can push the value just past 1 or -1, where acos has no result, so those cases return early.
    const double cosine = (ca * ca + cb * cb - ab * ab) / (2.0 * ca * cb);
    if (cosine <= -1.0)
        return 3.1415927f;
    if (cosine >= 1.0)
        return 0.0f;
    return float(std::acos(cosine));
}

void AddPointEntity(QZ_DATA_AREA* drawing, const char* layer, const char* lineType, const FPoint& point) {
    if (!drawing)
        return;
    QZ_PNT_ENT* record = QZ_CREATE_PNT_ENT();
    QZ_ENTITY* entity = QZ_CREATE_ENTITY();
    if (!record || !entity) {
        std::free(record);
        QZ_PURGE_ENTITY(entity);
        return;
    }
    QZ_SET_PNT_ENT(point.x.value, point.y.value, point.z.value, 0.0, record);
    // The record is attached to the entity here, so a refused entity is purged below without
    // freeing the record separately.
    QZ_SET_ENTITY(1, "", layer, lineType, 0.0, 0.0, 256, 0, 0.0, 0.0, 1.0, nullptr, nullptr, record, entity);
    if (QZ_UPDATE_ENTITY_LIST(drawing, QZ_ADD, 0, entity) <= 0)
        QZ_PURGE_ENTITY(entity); // no entity list to take it
}
