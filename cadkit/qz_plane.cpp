/*
 * Works out directions, quadrants, line equations, point tests and intersections in the plane.
 * Directions pass through a pseudo-angle that runs from 0 to 4, one unit per quadrant, whose
 * fraction is the tangent of half the angle inside the quadrant; this needs no trigonometry until
 * degrees or radians are asked for. Lines are held either as a*x + b*y + c = 0 or as a point with
 * a direction, and the segment tests build on both. Comparisons use a fixed 1e-7 for differences
 * near zero and a tolerance that grows with the magnitude for coordinates and angles.
 */
#include "cadkit/qz_plane.h"

#include <cmath>

#include "cadkit/qz_list.h"

namespace {

constexpr double eps = QZ_TOL;

double tol(double r) {
    return qz_tol(r);
}

// The tolerance scales with r alone, so the reference value goes second: near 2 it is 3e-7.
bool within(double a, double r) {
    return std::fabs(a - r) <= tol(r);
}

} // namespace

// Compares each axis separately with a fixed tolerance, whatever the size of the coordinates.
int16 QZ_SAMEPNT(const QZ_PNT_2D* p1, const QZ_PNT_2D* p2) {
    return std::fabs(p1->x - p2->x) <= eps && std::fabs(p1->y - p2->y) <= eps ? 1 : 0;
}

double QZ_DISTANCE(const QZ_PNT_2D* p1, const QZ_PNT_2D* p2) {
    double dx = p1->x - p2->x, dy = p1->y - p2->y;
    return std::sqrt(dx * dx + dy * dy);
}

// Expects x1 <= x2 and y1 <= y2, as QZ_LINE_RECT delivers them; the edges count as inside. A
// rectangle shrunk to a point matches only that point.
int16 QZ_IN_RECTANGLE(const QZ_RECT_2D* rect, const QZ_PNT_2D* point) {
    QZ_PNT_2D c1{rect->x1, rect->y1}, c2{rect->x2, rect->y2};
    if (QZ_SAMEPNT(&c1, &c2))
        return QZ_SAMEPNT(point, &c1);
    return point->x <= rect->x2 + tol(rect->x2) && point->y <= rect->y2 + tol(rect->y2) &&
                   point->x >= rect->x1 - tol(rect->x1) && point->y >= rect->y1 - tol(rect->y1)
               ? 1
               : 0;
}

// Gets tan(a/2) from t = tan(a) by (sqrt(t*t + 1) - 1) / t, so t = 1 gives 0.41421356. Near zero
// the division is skipped and the result is 0.
double QZ_TANHALFANGLE(const double* t) {
    if (std::fabs(*t) <= eps)
        return 0;
    return (std::sqrt(*t * *t + 1) - 1) / *t;
}

// Direction from p1 to p2 as a pseudo-angle (unit 0), degrees (1) or radians (2). From (0, 0) to
// (-1, 1) the quadrant is 2 and the ratio 1, giving 1.41421356, or 135 degrees. Coincident points
// and unknown units give 0.
double QZ_ARCANGLE(int16 unit, const QZ_PNT_2D* p1, const QZ_PNT_2D* p2) {
    double dx = p2->x - p1->x, dy = p2->y - p1->y;
    if (std::fabs(dx) <= eps && std::fabs(dy) <= eps)
        return 0;
    QZ_PNT_2D d{dx, dy};
    double r = 0, t = 0;
    // Each ratio is formed only once its divisor is known to be clear of zero, so that a direction along
    // an axis raises no floating-point flag.
    switch (QZ_QUADRANT_PNT(&d)) {
    case 1:
        r = dx > eps ? (t = dy / dx, QZ_TANHALFANGLE(&t)) : 1;
        break;
    case 2:
        r = dy > eps ? (t = -dx / dy, 1 + QZ_TANHALFANGLE(&t)) : 2;
        break;
    case 3:
        r = dx < -eps ? (t = dy / dx, 2 + QZ_TANHALFANGLE(&t)) : 3;
        break;
    default:
        r = dy < -eps ? (t = -dx / dy, 3 + QZ_TANHALFANGLE(&t)) : 0;
        break;
    }
    switch (unit) {
    case 0:
        return r;
    case 1:
        return QZ_ANGLEPARMTAN(0, r);
    case 2:
        return QZ_ANGLEPARMTAN(1, r);
    default:
        return 0;
    }
}

// Turns a pseudo-angle into radians (flag 1) or degrees (any other flag) as the quadrant's base
// plus 2 * atan(fraction). Zero and negative input gives 0.
double QZ_ANGLEPARMTAN(int16 flag, double p) {
    const bool radians = flag == 1;
    const double axes[4] = {0, radians ? QZ_PI_2 : 90.0, radians ? QZ_PI : 180.0, radians ? QZ_3PI_2 : 270.0};
    if (p <= eps)
        return 0;
    // Axis directions come from the table, so they are exact and free of atan rounding.
    for (int k = 1; k <= 3; ++k)
        if (within(p, k))
            return axes[k];
    while (p >= 4 - tol(4))
        p -= 4;
    double f = p - std::trunc(p);
    double a = 2 * std::atan(f);
    // The axes are tested again because whole turns have now been taken off: 5 has become 1 and
    // must give 90 degrees.
    if (std::fabs(f) <= eps) {
        for (int k = 1; k <= 3; ++k)
            if (within(p, k))
                return axes[k];
        return 0;
    }
    double base;
    if (p < 1 - tol(1))
        base = axes[0];
    else if (p < 2 - tol(2))
        base = axes[1];
    else if (p < 3 - tol(3))
        base = axes[2];
    else
        base = axes[3];
    return radians ? base + a : base + a * 57.2957795131;
}

// Moves point by distance along angle. Unit 0 means degrees, 2 a pseudo-angle and anything else
// radians, which is not the coding of QZ_ARCANGLE. A negative distance reverses the direction for
// degrees and radians, but loses its sign for a pseudo-angle.
void QZ_PNTANGLEDIST(int16 unit, const QZ_PNT_2D* point, double distance, double angle, QZ_PNT_2D* out) {
    double ox, oy;
    if (unit == 2) {
        double r = angle;
        // A huge angle from a file would take forever to bring round a turn at a time.
        if (!(std::fabs(r) < 1e6))
            r = std::fmod(r, 4.0);
        while (r < -eps)
            r += 4;
        while (r >= 4 - tol(4))
            r -= 4;
        double d = std::fabs(distance);
        if (within(r, 1)) {
            ox = 0;
            oy = d;
        } else if (within(r, 2)) {
            ox = -d;
            oy = 0;
        } else if (within(r, 3)) {
            ox = 0;
            oy = -d;
        } else {
            // With f = tan(a/2), cos(a) = (1 - f*f) / (1 + f*f) and sin(a) = 2*f / (1 + f*f). For
            // r = 0.5 and d = 5, g is 4 and the offset (3, 4); r = 1.5 turns it a quarter to (-4,
            // 3).
            double f = r - std::trunc(r);
            double g = d / (1 + f * f);
            double X = (1 - f * f) * g, Y = 2 * f * g;
            if (r < 1) {
                ox = X;
                oy = Y;
            } else if (r < 2) {
                ox = -Y;
                oy = X;
            } else if (r < 3) {
                ox = -X;
                oy = -Y;
            } else {
                ox = Y;
                oy = -X;
            }
        }
    } else {
        double t = unit == 0 ? angle * 0.01745329252 : angle;
        // The negated test also catches NaN and infinity; fmod then yields NaN, on which both
        // loops below stop at once.
        if (!(std::fabs(t) < 1e6))
            t = std::fmod(t, QZ_2PI);
        while (t < -eps)
            t += QZ_2PI;
        while (t >= QZ_2PI - tol(QZ_2PI))
            t -= QZ_2PI;
        double d = distance;
        // The angle is reduced to its first-quadrant part, and the signs and the swap of sine and
        // cosine restore the quadrant.
        if (t > QZ_3PI_2 + tol(QZ_3PI_2)) {
            t -= QZ_3PI_2;
            ox = d * std::sin(t);
            oy = -d * std::cos(t);
        } else if (t > QZ_PI + tol(QZ_PI)) {
            t -= QZ_PI;
            ox = -d * std::cos(t);
            oy = -d * std::sin(t);
        } else if (t > QZ_PI_2 + tol(QZ_PI_2)) {
            t -= QZ_PI_2;
            ox = -d * std::sin(t);
            oy = d * std::cos(t);
        } else {
            ox = d * std::cos(t);
            oy = d * std::sin(t);
        }
    }
    out->x = point->x + ox;
    out->y = point->y + oy;
    QZ_SETTOZERO(&out->x);
    QZ_SETTOZERO(&out->y);
}

// Components within 1e-7 of zero count as positive, so the zero vector is in quadrant 1 and
// straight down is in 4.
int16 QZ_QUADRANT_PNT(const QZ_PNT_2D* v) {
    bool xPos = v->x >= -eps, yPos = v->y >= -eps;
    if (xPos && yPos)
        return 1;
    if (!xPos && yPos)
        return 2;
    if (!xPos && !yPos)
        return 3;
    return 4;
}

namespace {

// Brings the angle into one turn, then gives each axis to the quadrant that ends there: 90 is in 1
// and 270 in 3. QZ_QUADRANT_PNT differs here, putting the same downward direction in 4.
int16 quadrantOf(double a, double full, double q1, double q2, double q3) {
    while (a < -eps)
        a += full;
    while (a >= full - tol(full))
        a -= full;
    if (a >= -eps && a <= q1 + tol(q1))
        return 1;
    if (a > q1 + tol(q1) && a <= q2 + tol(q2))
        return 2;
    if (a > q2 + tol(q2) && a <= q3 + tol(q3))
        return 3;
    return 4;
}

} // namespace

int16 QZ_QUADRANT_DEG(double degrees) {
    return quadrantOf(degrees, 360, 90, 180, 270);
}
int16 QZ_QUADRANT_RAD(double radians) {
    return quadrantOf(radians, QZ_2PI, QZ_PI_2, QZ_PI, QZ_3PI_2);
}

// Type 0 reads only vector and the others only value: 1 is a pseudo-angle, 2 degrees, anything
// else radians.
int16 QZ_QUADRANT(int16 type, double value, const QZ_PNT_2D* vector) {
    switch (type) {
    case 0:
        return QZ_QUADRANT_PNT(vector);
    case 1:
        return quadrantOf(value, 4, 1, 2, 3);
    case 2:
        return QZ_QUADRANT_DEG(value);
    default:
        return QZ_QUADRANT_RAD(value);
    }
}

// Counterclockwise sweep from a to b in degrees: 350 to 10 gives 10 + (360 - 350) = 20. Equal
// angles give 0, not a full turn.
double QZ_ANGLE_DIFF(double a, double b) {
    return b + tol(b) >= a ? b - a : b + (360 - a);
}

// The left-hand side is positive to the left of the direction p1 to p2. Coincident points return 2
// and leave ile unchanged.
int16 QZ_LINEEQ_ILE(const QZ_PNT_2D* p1, const QZ_PNT_2D* p2, QZ_ILE* ile) {
    if (std::fabs(p2->x - p1->x) <= eps && std::fabs(p2->y - p1->y) <= eps)
        return 2;
    ile->a = -(p2->y - p1->y);
    ile->b = p2->x - p1->x;
    ile->c = p2->y * p1->x - p2->x * p1->y;
    return 0;
}

int16 QZ_LINEEQ_PLE(const QZ_PNT_2D* p1, const QZ_PNT_2D* p2, QZ_PLE* ple) {
    if (std::fabs(p2->x - p1->x) <= eps && std::fabs(p2->y - p1->y) <= eps)
        return 2;
    ple->x0 = p1->x;
    ple->y0 = p1->y;
    ple->dx = p2->x - p1->x;
    ple->dy = p2->y - p1->y;
    return 0;
}

namespace {

// Scales (a, b) to unit length and picks the sign that makes c negative, or b positive when c is
// about zero. 3x + 4y + 10 becomes -0.6x - 0.8y - 2. The caller must make sure s is not zero.
void normalise(QZ_ILE* ile, double s) {
    double k = 1 / std::sqrt(s);
    if (ile->c > eps)
        k = -k;
    else if (std::fabs(ile->c) <= eps && ile->b < -eps)
        k = -k;
    ile->a *= k;
    ile->b *= k;
    ile->c *= k;
}

} // namespace

int16 QZ_NORMAL_ILE(QZ_ILE* ile) {
    double s = ile->a * ile->a + ile->b * ile->b;
    // The limit applies to the squared length, so coefficients shorter than about 0.0003 are
    // refused and left as they are.
    if (s <= eps)
        return 3;
    normalise(ile, s);
    return 0;
}

int16 QZ_NORMAL_PLE(QZ_PLE* ple) {
    double s = ple->dx * ple->dx + ple->dy * ple->dy;
    if (s <= eps)
        return 4;
    double l = std::sqrt(s);
    ple->dx /= l;
    ple->dy /= l;
    return 0;
}

// Perpendicular bisector, not normalised. For (0, 0) and (4, 0) it yields -4x + 8 = 0, the line x
// = 2.
int16 QZ_LINEBISECTOR(const QZ_PNT_2D* p1, const QZ_PNT_2D* p2, QZ_ILE* ile) {
    if (std::fabs(p2->x - p1->x) <= eps && std::fabs(p2->y - p1->y) <= eps)
        return 2;
    ile->a = p1->x - p2->x;
    ile->b = p1->y - p2->y;
    ile->c = -0.5 * ((p1->x * p1->x + p1->y * p1->y) - (p2->x * p2->x + p2->y * p2->y));
    return 0;
}

void QZ_LINE_RECT(const QZ_LINE_2D* s, QZ_RECT_2D* rect) {
    double x1 = QZ_RMIN(s->p1.x, s->p2.x), y1 = QZ_RMIN(s->p1.y, s->p2.y);
    double x2 = QZ_RMAX(s->p1.x, s->p2.x), y2 = QZ_RMAX(s->p1.y, s->p2.y);
    rect->x1 = x1;
    rect->y1 = y1;
    rect->x2 = x2;
    rect->y2 = y2;
}

// Signed distance to the infinite line through the segment, not to its ends. The normal form makes
// it negative on the origin's side: for the line y = 2, (5, 5) gives 3 and (0, 0) gives -2. A
// segment of no length gives the plain distance to p1.
double QZ_DISTPNTLN_LS(const QZ_PNT_2D* point, const QZ_LINE_2D* segment) {
    if (std::fabs(segment->p2.x - segment->p1.x) <= eps && std::fabs(segment->p2.y - segment->p1.y) <= eps)
        return QZ_DISTANCE(point, &segment->p1);
    QZ_ILE ile;
    QZ_LINEEQ_ILE(&segment->p1, &segment->p2, &ile);
    double s = ile.a * ile.a + ile.b * ile.b;
    // A segment too short for the normal form is normalised by its exact length all the same.
    if (QZ_NORMAL_ILE(&ile) != 0)
        normalise(&ile, s);
    return ile.a * point->x + ile.b * point->y + ile.c;
}

// Unsigned distance, from the perpendicular offset's two components; the direction need not have
// unit length. A direction too short to use gives 0, the same as a point on the line.
double QZ_DISTPNTLN_PLE(const QZ_PNT_2D* point, const QZ_PLE* ple) {
    double s = ple->dx * ple->dx + ple->dy * ple->dy;
    if (s <= eps)
        return 0;
    double u = point->x - ple->x0, v = point->y - ple->y0, m = ple->dx * ple->dy;
    double A = ple->dy * ple->dy * u - m * v;
    double B = ple->dx * ple->dx * v - m * u;
    return std::sqrt(A * A + B * B) / s;
}

// Angle between the undirected lines, from 0 to a right angle. Copies are normalised so the
// caller's equations stay intact; a line that can't be normalised gives 0, like parallel lines.
double QZ_ANGLE_LINES_RAD(const QZ_ILE* ile1, const QZ_ILE* ile2) {
    QZ_ILE l1 = *ile1, l2 = *ile2;
    if (QZ_NORMAL_ILE(&l1) != 0 || QZ_NORMAL_ILE(&l2) != 0)
        return 0;
    double d = l1.a * l2.a + l1.b * l2.b;
    if (d < -eps)
        d = -d;
    // Rounding may push the product just above 1, where acos would return NaN.
    if (std::fabs(d) > eps)
        return std::acos(d > 1 ? 1 : d);
    return QZ_PI_2;
}

// Tests the bounding box only: (1, 9) passes for the segment (0, 0) to (10, 10). Callers check
// separately that the point is on the line.
int16 QZ_INBETWEEN(const QZ_LINE_2D* segment, const QZ_PNT_2D* point) {
    QZ_RECT_2D box;
    QZ_LINE_RECT(segment, &box);
    return point->x >= box.x1 - tol(box.x1) && point->x <= box.x2 + tol(box.x2) &&
                   point->y >= box.y1 - tol(box.y1) && point->y <= box.y2 + tol(box.y2)
               ? 1
               : 0;
}

namespace {

bool between(double v, double e1, double e2) {
    return (e1 - tol(e1) <= v && v <= e2 + tol(e2)) || (e2 - tol(e2) <= v && v <= e1 + tol(e1));
}

} // namespace

int16 QZ_POINTONLINE(const QZ_LINE_2D* s, const QZ_PNT_2D* p) {
    double dx = s->p2.x - s->p1.x, dy = s->p2.y - s->p1.y;
    bool noDx = std::fabs(dx) <= eps, noDy = std::fabs(dy) <= eps;
    if (noDx && noDy)
        return std::fabs(s->p1.x - p->x) <= tol(p->x) && std::fabs(s->p1.y - p->y) <= tol(p->y) ? 1 : 0;
    if (noDx)
        return between(p->y, s->p1.y, s->p2.y) && std::fabs(p->x - s->p1.x) <= tol(s->p1.x) ? 1 : 0;
    if (noDy)
        return between(p->x, s->p1.x, s->p2.x) && std::fabs(p->y - s->p1.y) <= tol(s->p1.y) ? 1 : 0;
    if (!QZ_INBETWEEN(s, p))
        return 0;
    if (QZ_SAMEPNT(p, &s->p1) || QZ_SAMEPNT(p, &s->p2))
        return 1;
    // The segment isn't vertical and the ends were ruled out, so a point level with p1 in x is off
    // it; returning here also keeps the slope below from dividing by zero.
    if (std::fabs(p->x - s->p1.x) <= eps)
        return 0;
    double m1 = dy / dx, m2 = (p->y - s->p1.y) / (p->x - s->p1.x);
    return std::fabs(m1 - m2) <= tol(m2) ? 1 : 0;
}

int16 QZ_INTERSECT_ILE(const QZ_ILE* l1, const QZ_ILE* l2, QZ_PNT_2D* point) {
    if (std::fabs(l1->a - l2->a) <= eps && std::fabs(l1->b - l2->b) <= eps && std::fabs(l1->c - l2->c) <= eps)
        return 0;
    // Cramer's rule. A determinant near zero means parallel or identical lines, for which point is
    // left alone.
    double det = l1->a * l2->b - l2->a * l1->b;
    if (std::fabs(det) <= eps)
        return 0;
    double k = QZ_INVERSE(det);
    point->x = (l1->b * l2->c - l2->b * l1->c) * k;
    point->y = (l1->c * l2->a - l2->c * l1->a) * k;
    return 1;
}

int16 QZ_INTERSECT_PLE(const QZ_PLE* l1, const QZ_PLE* l2, QZ_PNT_2D* point) {
    double det = l2->dx * l1->dy - l1->dx * l2->dy;
    if (std::fabs(det) <= eps)
        return 0;
    double wx = l2->x0 - l1->x0, wy = l2->y0 - l1->y0;
    // t is the position along l1 in multiples of its direction, which therefore need not be a unit
    // vector.
    double t = (l2->dx * wy - l2->dy * wx) / det;
    point->x = l1->x0 + t * l1->dx;
    point->y = l1->y0 + t * l1->dy;
    QZ_SETTOZERO(&point->x);
    QZ_SETTOZERO(&point->y);
    return 1;
}

int16 QZ_INTERSECT_ILS(const QZ_ILE* ile, const QZ_LINE_2D* segment, QZ_PNT_2D* point) {
    QZ_ILE seg;
    if (QZ_LINEEQ_ILE(&segment->p1, &segment->p2, &seg) == 2) {
        if (ile->a * segment->p1.x + ile->b * segment->p1.y == -ile->c) {
            *point = segment->p1;
            return 1;
        }
        return 0;
    }
    // point receives the crossing with the segment's whole line before the range is tested, so it
    // may have changed even when the result is 0.
    return QZ_INTERSECT_ILE(&seg, ile, point) && QZ_INBETWEEN(segment, point) ? 1 : 0;
}

// Solves for t along a and u along b, both 0 to 1 within a segment. Status 0 is a crossing, 1
// parallel (overlapping collinear segments included) and 2 a crossing beyond an end. point is
// written only for 0, and status may be null.
int16 QZ_INTERSECTLS(const QZ_LINE_2D* a, const QZ_LINE_2D* b, QZ_PNT_2D* point, unsigned char* status) {
    double dAx = a->p2.x - a->p1.x, dAy = a->p2.y - a->p1.y;
    double dBx = b->p2.x - b->p1.x, dBy = b->p2.y - b->p1.y;
    double wx = b->p1.x - a->p1.x, wy = b->p1.y - a->p1.y;
    double det = dBx * dAy - dBy * dAx;
    unsigned char st;
    if (std::fabs(det) <= eps) {
        st = 1;
    } else {
        double k = QZ_INVERSE(det);
        double t = (dBx * wy - dBy * wx) * k;
        double u = (dAx * wy - dAy * wx) * k;
        if (t < -eps || t > 1 + tol(1) || u < -eps || u > 1 + tol(1)) {
            st = 2;
        } else {
            st = 0;
            point->x = a->p1.x + t * dAx;
            point->y = a->p1.y + t * dAy;
            QZ_SETTOZERO(&point->x);
            QZ_SETTOZERO(&point->y);
        }
    }
    if (status)
        *status = st;
    return st == 0 ? 1 : 0;
}

int16 QZ_INTERSECT_LS(const QZ_LINE_2D* seg1, const QZ_LINE_2D* seg2, QZ_PNT_2D* point) {
    return QZ_INTERSECTLS(seg1, seg2, point, nullptr);
}

// Classifies s against r. 1 and 2 mean the ends of s lie on opposite sides or the same side of r's
// infinite line. 3, 4 and 5 put both ends, p1 or p2 of s on r; 6, 8 and 9 put both ends, p1 or p2
// of r on s. 7 and 10 put p1 or p2 of s on r's line but off r, and 0 is what remains.
int16 QZ_LINELOC(const QZ_LINE_2D* s, const QZ_LINE_2D* r) {
    double dx = r->p2.x - r->p1.x, dy = r->p2.y - r->p1.y;
    double c1 = dx * (s->p1.y - r->p1.y) - dy * (s->p1.x - r->p1.x);
    double c2 = dx * (s->p2.y - r->p2.y) - dy * (s->p2.x - r->p2.x);
    double P = c1 * c2;
    if (P > eps)
        return 2;
    if (P < -eps)
        return 1;
    // An end of s is now close to r's line. The order decides ties: identical segments give 3,
    // never 6.
    bool s1 = QZ_POINTONLINE(r, &s->p1), s2 = QZ_POINTONLINE(r, &s->p2);
    if (s1 && s2)
        return 3;
    if (s1)
        return 4;
    if (s2)
        return 5;
    bool r1 = QZ_POINTONLINE(s, &r->p1), r2 = QZ_POINTONLINE(s, &r->p2);
    if (r1 && r2)
        return 6;
    if (r1)
        return 8;
    if (r2)
        return 9;
    QZ_ILE ile;
    QZ_PNT_2D x;
    // For r from (0, 0) to (4, 0) and s from (6, 0) to (6, 3), the crossing (6, 0) is p1 of s, so
    // the result is 7.
    if (QZ_LINEEQ_ILE(&r->p1, &r->p2, &ile) == 0 && QZ_INTERSECT_ILS(&ile, s, &x)) {
        if (QZ_SAMEPNT(&x, &s->p1))
            return 7;
        if (QZ_SAMEPNT(&x, &s->p2))
            return 10;
    }
    return 0;
}
