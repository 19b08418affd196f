/*
 * Answers plan questions for the input check: whether points lie on segments, how segments meet,
 * how far a point is from a segment, and whether an outline touches itself. Heights play no part
 * in the crossing tests. Most pair tests deal with zero-length segments first, then let Parameters
 * find where the two lines cross and judge the two positions with Within and StrictlyInside.
 * MeetsOutline runs such a test over a whole outline.
 */
#include "CALCSND/inputcheck/CheckGeometry.h"

#include "CALCSND/geometry/PolyWrapLL.h"
#include "CALCSND/inputcheck/FCheck.h"
#include "NOBJECT/FPoint.h"
#include "cadkit/qz_plane.h"

#include <algorithm>
#include <cmath>

namespace {

QZ_PNT_2D Plan(const FPoint& p) {
    return {p.x.value, p.y.value};
}

QZ_POLY_3D Vertex(const FPoint& p) {
    return {0, p.x.value, p.y.value, p.z.value};
}

bool Degenerate(double dx, double dy) {
    return std::fabs(dx) <= kCheckTolerance && std::fabs(dy) <= kCheckTolerance;
}

// Both limits are widened slightly, so a segment's ends count as on it. StrictlyInside narrows
// them instead: t = 1 passes here and fails there.
bool Within(float t) {
    return t >= -1e-7f && t <= 1.0f + 2e-7f;
}

bool StrictlyInside(float t) {
    return t > 1e-7f && t < 1.0f - 2e-7f;
}

struct Crossing {
    bool parallel = false;
    float u = 0.0f; // along q
    float v = 0.0f; // along p
};

// Solves p0 + v * d1 = q0 + u * d2 by cross products. For p from (0,0) to (10,0) and q from (4,-5)
// to (4,5), cross is 100, u = 50/100 = 0.5 and v = 40/100 = 0.4, which is the point (4,0).
Crossing Parameters(const FPoint& p0, const FPoint& p1, const FPoint& q0, const FPoint& q1) {
    const double d1x = double(p1.x.value) - p0.x.value, d1y = double(p1.y.value) - p0.y.value;
    const double d2x = double(q1.x.value) - q0.x.value, d2y = double(q1.y.value) - q0.y.value;
    const double wx = double(p0.x.value) - q0.x.value, wy = double(p0.y.value) - q0.y.value;
    const double cross = d1x * d2y - d1y * d2x;
    Crossing c;
    if (std::fabs(cross) <= kCheckTolerance) {
        c.parallel = true;
        return c;
    }
    c.u = float((d1x * wy - d1y * wx) / cross);
    c.v = float((d2x * wy - d2y * wx) / cross);
    return c;
}

bool DegenerateSegment(const FPoint& a, const FPoint& b) {
    return Degenerate(double(b.x.value) - a.x.value, double(b.y.value) - a.y.value);
}

template <class Test>
bool MeetsOutline(const FCheckOutline& outline, const FPoint& s0, const FPoint& s1, Test test) {
    const int32 n = outline.SegmentCount();
    for (int32 k = 0; k < n; ++k) {
        const FPoint& t0 = outline.Start(k);
        const FPoint& t1 = outline.End(k);
        // The segment is recognised by the addresses of its points, so s0 and s1 must be the
        // outline's own points and not copies.
        if (&t0 == &s0 && &t1 == &s1)
            continue;
        bool meets;
        // Neighbours always meet at their shared point, so for them only doubling back counts.
        if (&t1 == &s0)
            meets = FoldsBack(t0, s0, s1);
        else if (&t0 == &s1)
            meets = FoldsBack(s0, s1, t1);
        else
            meets = test(s0, s1, t0, t1);
        if (meets)
            return true;
    }
    return false;
}

} // namespace

int16 PointOnSegment(const FPoint& point, const FPoint& a, const FPoint& b) {
    const QZ_LINE_2D line{Plan(a), Plan(b)};
    const QZ_PNT_2D p = Plan(point);
    if (!QZ_POINTONLINE(&line, &p))
        return 0;
    // Tells the places apart: 1 at a, 2 at b, 3 on the line but at neither end.
    if (SamePlanPlace(point, a))
        return 1;
    if (SamePlanPlace(point, b))
        return 2;
    return 3;
}

bool SegmentsIntersect(const FPoint& p0, const FPoint& p1, const FPoint& q0, const FPoint& q1) {
    if (DegenerateSegment(p0, p1))
        return DegenerateSegment(q0, q1) ? SamePlanPlace(p0, q0) : PointOnSegment(p0, q0, q1) != 0;
    if (DegenerateSegment(q0, q1))
        return PointOnSegment(q0, p0, p1) != 0;
    const Crossing c = Parameters(p0, p1, q0, q1);
    // Parallel segments give false even where they overlap.
    return !c.parallel && Within(c.u) && Within(c.v);
}

// Not symmetric: q may touch with its end, but must meet p between p's ends. A q that ends halfway
// along p counts; a p that ends halfway along q does not.
bool SegmentsCrossInside(const FPoint& p0, const FPoint& p1, const FPoint& q0, const FPoint& q1) {
    if (DegenerateSegment(p0, p1))
        return false;
    if (DegenerateSegment(q0, q1))
        return PointOnSegment(q0, p0, p1) == 3;
    const Crossing c = Parameters(p0, p1, q0, q1);
    return !c.parallel && Within(c.u) && StrictlyInside(c.v);
}

bool SegmentsCrossOrOverlap(const FPoint& p0, const FPoint& p1, const FPoint& q0, const FPoint& q1) {
    if (DegenerateSegment(p0, p1) || DegenerateSegment(q0, q1))
        return false;
    const Crossing c = Parameters(p0, p1, q0, q1);
    // One of the two must be met between its ends, so segments that only share an end do not
    // count.
    if (!c.parallel)
        return (StrictlyInside(c.v) && Within(c.u)) || (StrictlyInside(c.u) && Within(c.v));
    return PointOnSegment(q0, p0, p1) == 3 || PointOnSegment(q1, p0, p1) == 3 ||
           PointOnSegment(p0, q0, q1) == 3;
}

bool FoldsBack(const FPoint& a, const FPoint& b, const FPoint& c) {
    const QZ_PNT_2D pa = Plan(a), pb = Plan(b), pc = Plan(c);
    double t1 = QZ_ARCANGLE(2, &pa, &pb);
    double t2 = QZ_ARCANGLE(2, &pb, &pc);
    // Equal angles mean the path runs straight on. After angles from pi up are reduced by pi,
    // equality means opposite directions: 0.5 and 0.5 + pi both become 0.5.
    if (CheckEqual(t1, t2))
        return false;
    if (t1 >= QZ_PI - kCheckTolerance)
        t1 -= QZ_PI;
    if (t2 >= QZ_PI - kCheckTolerance)
        t2 -= QZ_PI;
    return CheckEqual(t1, t2);
}

double PlanDistanceToSegment(const FPoint& point, const FPoint& a, const FPoint& b) {
    const QZ_POLY_3D p = Vertex(point), va = Vertex(a), vb = Vertex(b);
    QZ_POLY_3D foot{};
    FootOfPerpendicular(&foot, &p, &va, &vb);
    // If the foot lies beyond the segment, the nearer end counts. For a (0,0), b (10,0) and the
    // point (13,4), the foot (13,0) is outside and the distance to b is 5.
    if (PointWithinSegmentBox(&foot, &va, &vb))
        return QZPointPlanDistance(&p, &foot);
    return std::min(QZPointPlanDistance(&p, &va), QZPointPlanDistance(&p, &vb));
}

// Four points give four segments when closed and three when open.
int32 FCheckOutline::SegmentCount() const {
    const int32 n = int32(points.size());
    if (n < 2)
        return 0;
    return closed ? n : n - 1;
}

const FPoint& FCheckOutline::End(int32 k) const {
    // The last segment of a closed outline ends at the first point again.
    const std::size_t next = std::size_t(k) + 1;
    return *points[next < points.size() ? next : 0];
}

bool SelfTouches(const FCheckOutline& outline, const FPoint& s0, const FPoint& s1) {
    return MeetsOutline(outline, s0, s1, SegmentsIntersect);
}

// The tested segment is passed as p, so an outline that only touches its ends is not a crossing.
bool SelfCrossesInside(const FCheckOutline& outline, const FPoint& s0, const FPoint& s1) {
    return MeetsOutline(outline, s0, s1, SegmentsCrossInside);
}
