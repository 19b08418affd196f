/*
 * Builds plane arcs from three points or from a chord and a bulge, then measures them, turns them
 * into points, boxes them and cuts them with segments. An arc runs counter-clockwise from start to
 * end, and its unit tells how the angles are held: 0 for radians, 1 for degrees, 2 for a form that
 * QZ_ANGLEPARMTAN converts. The builders write 0 or 1, and a reader has to look at unit before
 * using the angles. Cutting an arc goes from a box test through the full circle to an angle test,
 * so the box and circle routines also serve QZ_INTARCLINE_LS.
 */
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "cadkit/qz_list.h"
#include "cadkit/qz_plane.h"
#include "cadkit/qz_prim.h"

namespace {

constexpr double eps = QZ_TOL;

double tol(double r) {
    return qz_tol(r);
}

} // namespace

// The centre is where the perpendicular bisectors meet, solved with p1 moved to the origin. det is
// twice the signed area of the triangle, so collinear or coincident points return 5 and leave arc
// untouched. For (1,0), (0,1) and (-1,0) det is 2, and the centre comes out at (0,0) with radius
// 1.
int16 QZ_ARC_3PNTS(const QZ_PNT_2D* p1, const QZ_PNT_2D* p2, const QZ_PNT_2D* p3, QZ_ARC_2D* arc) {
    double ax = p2->x - p1->x, ay = p2->y - p1->y;
    double bx = p3->x - p1->x, by = p3->y - p1->y;
    double det = by * ax - bx * ay;
    if (std::fabs(det) <= eps)
        return 5;
    double k = QZ_INVERSE(2 * det);
    double A = ax * ax + ay * ay, B = bx * bx + by * by;
    double cx = (A * by - B * ay) * k, cy = (B * ax - A * bx) * k;
    arc->radius = std::sqrt(cx * cx + cy * cy);
    arc->cx = cx + p1->x;
    arc->cy = cy + p1->y;
    QZ_PNT_2D c{arc->cx, arc->cy};
    double s1 = QZ_ARCANGLE(2, &c, p1), s2 = QZ_ARCANGLE(2, &c, p2), s3 = QZ_ARCANGLE(2, &c, p3);
    // The counter-clockwise path from p1 to p3 is kept unless it misses p2, in which case the ends
    // are swapped. With s1 at 270 degrees and s3 at 90 the path passes through 0, so p2 at 180
    // swaps the ends and p2 at 0 does not.
    bool reverse = false;
    if (s3 > s1 + tol(s3))
        reverse = s2 > s3 + tol(s3) || s2 < s1 - tol(s1);
    else if (s3 < s1 - tol(s3))
        reverse = s3 - tol(s3) <= s2 && s2 <= s1 + tol(s1);
    arc->start = reverse ? s3 : s1;
    arc->end = reverse ? s1 : s3;
    arc->unit = 0;
    return 0;
}

void QZ_ARC_SEB(const QZ_PNT_2D* start, const QZ_PNT_2D* end, double bulge, QZ_ARC_2D* arc) {
    double c = QZ_DISTANCE(start, end);
    double alpha = QZ_ARCANGLE(1, start, end);
    QZ_MATRIX2D m;
    QZ_GETIDMATRIX2D(m);
    QZ_PNT_2D origin{0, 0};
    QZ_ROTATIONMATRIX2D(alpha, &origin, m);
    QZ_TRANSLATEMATRIX2D(start->x, start->y, m);
    // A bulge is the tangent of a quarter of the included angle. g is the angle between the chord
    // and the radius at its end, which makes h the distance from chord to centre. Bulge 0.41421
    // gives 90 degrees, g 45 and h half the chord, so from (0,0) to (2,0) the centre is (1,1).
    double theta = 4 * std::atan(std::fabs(bulge));
    double thetaD = theta * 57.2957795131;
    double g = thetaD <= 180 + tol(180) ? 90 - thetaD * 0.5 : (thetaD - 180) / 2;
    double h = std::tan(g * 0.01745329252) * c * 0.5;
    // A positive bulge turns counter-clockwise, which puts the centre left of the chord below a
    // half turn and right of it above; a negative bulge mirrors both. At exactly a half turn g is
    // 0 and the centre is the chord's midpoint.
    if (thetaD < 180 - tol(180)) {
        if (bulge <= eps)
            h = -h;
    } else if (bulge >= -eps) {
        h = -h;
    }
    QZ_PNT_2D local{c / 2, h}, centre;
    QZ_TRANSFORMPNT2D(m, &local, &centre);
    arc->cx = centre.x;
    arc->cy = centre.y;
    // The stored arc is counter-clockwise in either case, so a negative bulge swaps the ends and
    // the direction of travel is not kept in arc.
    if (bulge > eps) {
        arc->start = QZ_ARCANGLE(1, &centre, start);
        arc->end = QZ_ARCANGLE(1, &centre, end);
    } else {
        arc->start = QZ_ARCANGLE(1, &centre, end);
        arc->end = QZ_ARCANGLE(1, &centre, start);
    }
    arc->unit = 1;
    arc->radius = QZ_DISTANCE(&centre, start);
}

// Looks for the arc that leaves segment tangentially and reaches end, and falls back to QZ_ARC_SEB
// when there is none or when it disagrees with the bulge. The construction begins at segment->p2,
// so start has to lie there.
void QZ_ARC_LSEB(const QZ_LINE_2D* segment, const QZ_PNT_2D* start, const QZ_PNT_2D* end, double bulge,
                 QZ_ARC_2D* arc) {
    if (QZ_SAMEPNT(&segment->p1, &segment->p2)) {
        QZ_ARC_SEB(start, end, bulge, arc);
        return;
    }
    // The frame is moved until segment->p2 is the origin and the segment lies along the x axis. A
    // centre on the y axis makes the arc tangent, and one on the bisector is equally far from both
    // ends. For segment (0,0) to (1,0) and end (2,1) the two lines meet at (0,1), which is (1,1)
    // in the drawing.
    double beta = QZ_ARCANGLE(1, &segment->p1, &segment->p2);
    QZ_PNT_2D origin{0, 0};
    QZ_MATRIX2D m;
    QZ_GETIDMATRIX2D(m);
    QZ_TRANSLATEMATRIX2D(-segment->p1.x, -segment->p1.y, m);
    QZ_ROTATIONMATRIX2D(-beta, &origin, m);
    QZ_PNT_2D p2img;
    QZ_TRANSFORMPNT2D(m, &segment->p2, &p2img);
    QZ_TRANSLATEMATRIX2D(-p2img.x, -p2img.y, m);
    QZ_PNT_2D e;
    QZ_TRANSFORMPNT2D(m, end, &e);
    QZ_ILE bisector, yAxis;
    QZ_PNT_2D up{0, 1}, local;
    // An end in line with the segment makes the bisector parallel to the y axis, so no tangent
    // centre exists.
    if (QZ_LINEBISECTOR(&origin, &e, &bisector) != 0 || QZ_LINEEQ_ILE(&origin, &up, &yAxis) != 0 ||
        !QZ_INTERSECT_ILE(&bisector, &yAxis, &local)) {
        QZ_ARC_SEB(start, end, bulge, arc);
        return;
    }
    // Undoes the three moves above in reverse order; any other order would put the centre
    // elsewhere.
    QZ_MATRIX2D back;
    QZ_GETIDMATRIX2D(back);
    QZ_TRANSLATEMATRIX2D(p2img.x, p2img.y, back);
    QZ_ROTATIONMATRIX2D(beta, &origin, back);
    QZ_TRANSLATEMATRIX2D(segment->p1.x, segment->p1.y, back);
    QZ_PNT_2D centre;
    QZ_TRANSFORMPNT2D(back, &local, &centre);
    double thetaD = 4 * std::atan(std::fabs(bulge)) * 57.2957795131;
    double s, en;
    if (bulge > eps) {
        s = QZ_ARCANGLE(1, &centre, start);
        en = QZ_ARCANGLE(1, &centre, end);
    } else {
        s = QZ_ARCANGLE(1, &centre, end);
        en = QZ_ARCANGLE(1, &centre, start);
    }
    // The tangent arc is kept only if its sweep is within about one degree of the angle the bulge
    // asks for.
    if (std::fabs(QZ_ANGLE_DIFF(s, en) - thetaD) < 1 - tol(1)) {
        arc->cx = centre.x;
        arc->cy = centre.y;
        arc->start = s;
        arc->end = en;
        arc->unit = 1;
        arc->radius = QZ_DISTANCE(&centre, start);
        return;
    }
    QZ_ARC_SEB(start, end, bulge, arc);
}

double QZ_ARCLENGTH(const QZ_ARC_2D* arc) {
    if (arc->unit == 2)
        return 0;
    double s = arc->start, e = arc->end;
    if (arc->unit == 1) {
        s = QZ_RADIAN(s);
        e = QZ_RADIAN(e);
    }
    // An end below the start means the arc passes angle 0, so a turn is added: 350 to 10 degrees
    // sweeps 20. Equal angles give length 0, so a full circle has to be held as 0 to 360.
    double sweep = e + tol(e) >= s ? e - s : e + QZ_2PI - s;
    return sweep / QZ_2PI * (arc->radius * QZ_2PI);
}

void QZ_ARC_END_PNTS(const QZ_ARC_2D* arc, QZ_PNT_2D* start, QZ_PNT_2D* end) {
    // QZ_PNTANGLEDIST takes 0 for degrees and 1 for radians, the reverse of the arc's own unit.
    int16 unit = arc->unit == 1 ? 0 : arc->unit == 2 ? 2 : 1;
    QZ_PNT_2D c{arc->cx, arc->cy};
    QZ_PNTANGLEDIST(unit, &c, arc->radius, arc->start, start);
    QZ_PNTANGLEDIST(unit, &c, arc->radius, arc->end, end);
}

// Appends n + 1 points, both ends included, to whatever the list already holds. The result and
// count are the length of the whole list, not the number added. An n of 0 is taken as 1, and a
// negative n adds nothing.
int16 QZ_ARCPNTS(const QZ_ARC_2D* arc, int16 n, LL_LIST_HDR* list, int16* count) {
    if (count)
        *count = 0;
    if (!list)
        return 0;
    if (n == 0)
        n = 1;
    if (n > 0) {
        double s = arc->start, e = arc->end;
        if (arc->unit == 1) {
            s *= 0.01745329252;
            e *= 0.01745329252;
        } else if (arc->unit == 2) {
            s = QZ_ANGLEPARMTAN(1, s);
            e = QZ_ANGLEPARMTAN(1, e);
        }
        while (s > QZ_2PI + tol(QZ_2PI))
            s -= QZ_2PI;
        while (e > QZ_2PI + tol(QZ_2PI))
            e -= QZ_2PI;
        double sweep = e + tol(e) >= s ? e - s : e + QZ_2PI - s;
        // From 3pi/2 to pi/2 with n = 2 the sweep is pi and the step pi/2. The angles are 3pi/2,
        // 2pi and 5pi/2, and the last is brought back to pi/2 in the loop.
        double step = sweep / n;
        const double cx = arc->cx, cy = arc->cy, r = arc->radius;
        for (int16 i = 0; i <= n; ++i) {
            double a = s + i * step;
            if (a > QZ_2PI + tol(QZ_2PI))
                a -= QZ_2PI;
            QZ_PNT_2D p;
            // Points on the axes are set straight from the radius, so they do not pick up rounding
            // from the general calculation.
            if (std::fabs(a - QZ_2PI) <= tol(QZ_2PI) || std::fabs(a) <= eps) {
                p = {cx + r, cy};
            } else if (std::fabs(a - QZ_PI_2) <= tol(QZ_PI_2)) {
                p = {cx, cy + r};
            } else if (std::fabs(a - QZ_PI) <= tol(QZ_PI)) {
                p = {cx - r, cy};
            } else if (std::fabs(a - QZ_3PI_2) <= tol(QZ_3PI_2)) {
                p = {cx, cy - r};
            } else {
                QZ_PNT_2D origin{0, 0}, off;
                QZ_PNTANGLEDIST(1, &origin, r, a, &off);
                p = {cx + off.x, cy + off.y};
            }
            QZ_POLY_2D* v = QZ_CREATE_POLY_2D();
            if (!v)
                break;
            v->flag = i;
            v->x = p.x;
            v->y = p.y;
            // The list takes over v once it is added; a failed add leaves it to be freed here.
            // Points added before a failure stay in the list.
            if (!LL_ADD_LIST_ITEM(list, LL_TAIL, v, QZ_DT_POLY_2D)) {
                std::free(v);
                break;
            }
        }
    }
    int16 total = LL_GET_LIST_COUNT(list);
    if (count)
        *count = total;
    return total;
}

namespace {

void boxOfPoints(const QZ_PNT_2D* s, const QZ_PNT_2D* e, QZ_RECT_2D* rect) {
    double x1 = QZ_RMIN(s->x, e->x), y1 = QZ_RMIN(s->y, e->y);
    double x2 = QZ_RMAX(s->x, e->x), y2 = QZ_RMAX(s->y, e->y);
    rect->x1 = x1;
    rect->y1 = y1;
    rect->x2 = x2;
    rect->y2 = y2;
}

} // namespace

void QZ_SAMEQUADRANT(QZ_RECT_2D* rect, const QZ_PNT_2D* start, const QZ_PNT_2D* end, int16 quadrant,
                     const QZ_CIRCLE_2D* circle) {
    // Ends in one quadrant mean either a short arc or one that goes nearly all the way round.
    // Counter-clockwise travel lowers x in quadrants 1 and 2 and raises it in 3 and 4, so x moving
    // the other way, or not at all, means the arc meets all four axis directions.
    bool wraps = quadrant == 1 || quadrant == 2 ? end->x + tol(end->x) >= start->x
                                                : start->x + tol(start->x) >= end->x;
    if (wraps) {
        rect->x1 = circle->cx - circle->radius;
        rect->y1 = circle->cy - circle->radius;
        rect->x2 = circle->cx + circle->radius;
        rect->y2 = circle->cy + circle->radius;
    } else {
        boxOfPoints(start, end, rect);
    }
}

void QZ_ARCRECTANGLE(const QZ_CIRCLE_2D* circle, const QZ_PNT_2D* start, const QZ_PNT_2D* end,
                     QZ_RECT_2D* rect) {
    QZ_PNT_2D ds{start->x - circle->cx, start->y - circle->cy};
    QZ_PNT_2D de{end->x - circle->cx, end->y - circle->cy};
    int16 qs = QZ_QUADRANT(0, 0, &ds), qe = QZ_QUADRANT(0, 0, &de);
    if (qs == qe) {
        QZ_SAMEQUADRANT(rect, start, end, qs, circle);
        return;
    }
    QZ_RECT_2D r;
    boxOfPoints(start, end, &r);
    // Starts from the box of the two ends and pushes out one side per axis passed. An arc from 45
    // to 200 degrees leaves quadrants 1 and 2, so the top and left sides move out to the circle.
    // The loop ends only if both quadrants are 1 to 4.
    for (int16 q = qs; q != qe; q = int16(q % 4 + 1)) {
        switch (q) { // the axis direction passed on leaving quadrant q
        case 1:
            r.y2 = circle->cy + circle->radius;
            break;
        case 2:
            r.x1 = circle->cx - circle->radius;
            break;
        case 3:
            r.y1 = circle->cy - circle->radius;
            break;
        default:
            r.x2 = circle->cx + circle->radius;
            break;
        }
    }
    *rect = r;
}

void QZ_ARC_RECT(const QZ_CIRCLE_2D* circle, const QZ_PNT_2D* start, const QZ_PNT_2D* end, QZ_RECT_2D* rect) {
    QZ_RECT_2D r;
    QZ_ARCRECTANGLE(circle, start, end, &r);
    QZ_SET_RECT_2D(r.x1, r.y1, r.x2, r.y2, rect);
}

int16 QZ_INTCIRCLELN_LS(const QZ_CIRCLE_2D* circle, const QZ_LINE_2D* segment, QZ_PNT_2D* p1, QZ_PNT_2D* p2,
                        int16* count) {
    *count = 0;
    QZ_PLE ple;
    if (QZ_LINEEQ_PLE(&segment->p1, &segment->p2, &ple) != 0)
        return 0;
    if (QZ_NORMAL_PLE(&ple) != 0) {
        // A segment too short for the normal form is normalised by its exact length all the same.
        double l = std::sqrt(ple.dx * ple.dx + ple.dy * ple.dy);
        ple.dx /= l;
        ple.dy /= l;
    }
    double wx = circle->cx - ple.x0, wy = circle->cy - ple.y0;
    double a = ple.dx * wy - ple.dy * wx;
    double D = circle->radius * circle->radius - a * a;
    if (D < -eps)
        return 0;
    double t0 = ple.dx * wx + ple.dy * wy;
    if (std::fabs(D) <= eps) {
        p1->x = ple.x0 + t0 * ple.dx;
        p1->y = ple.y0 + t0 * ple.dy;
        if (QZ_INBETWEEN(segment, p1))
            *count = 1;
        return *count > 0 ? 1 : 0;
    }
    double s = std::sqrt(D);
    p1->x = ple.x0 + (t0 - s) * ple.dx;
    p1->y = ple.y0 + (t0 - s) * ple.dy;
    p2->x = ple.x0 + (t0 + s) * ple.dx;
    p2->y = ple.y0 + (t0 + s) * ple.dy;
    bool in1 = QZ_INBETWEEN(segment, p1), in2 = QZ_INBETWEEN(segment, p2);
    *count = int16(in1) + int16(in2);
    // A single hit is handed back in p1, even when it was the second one found.
    if (in2 && !in1)
        *p1 = *p2;
    return *count > 0 ? 1 : 0;
}

int16 QZ_INTARCLINE_LS(const QZ_ARC_2D* arc, const QZ_LINE_2D* segment, QZ_PNT_2D* p1, QZ_PNT_2D* p2,
                       int16* count) {
    *count = 0;
    QZ_PNT_2D s, e;
    QZ_ARC_END_PNTS(arc, &s, &e);
    QZ_CIRCLE_2D circle{arc->cx, arc->cy, arc->radius};
    QZ_RECT_2D arcRect, segRect;
    QZ_ARC_RECT(&circle, &s, &e, &arcRect);
    QZ_LINE_RECT(segment, &segRect);
    QZ_PNT_2D corners[4] = {{arcRect.x1, arcRect.y1},
                            {arcRect.x2, arcRect.y2},
                            {arcRect.x1, arcRect.y2},
                            {arcRect.x2, arcRect.y1}};
    // The two mixed points complete the corners of the segment's box. If neither box holds a
    // corner of the other, they can still overlap as a cross.
    QZ_PNT_2D mixed1{segment->p1.x, segment->p2.y}, mixed2{segment->p2.x, segment->p1.y};
    bool near = QZ_IN_RECTANGLE(&arcRect, &segment->p1) || QZ_IN_RECTANGLE(&arcRect, &segment->p2) ||
                QZ_IN_RECTANGLE(&arcRect, &mixed1) || QZ_IN_RECTANGLE(&arcRect, &mixed2);
    for (const QZ_PNT_2D& c : corners)
        near = near || QZ_IN_RECTANGLE(&segRect, &c);
    if (!near) {
        // In such a cross the segment spans the arc's box from side to side, so it must cut the
        // diagonal.
        QZ_LINE_2D diagonal{{arcRect.x1, arcRect.y1}, {arcRect.x2, arcRect.y2}};
        near = QZ_LINELOC(&diagonal, segment) == 1;
    }
    if (!near)
        return 0;
    QZ_PNT_2D c1{0, 0}, c2{0, 0};
    int16 n = 0;
    QZ_INTCIRCLELN_LS(&circle, segment, &c1, &c2, &n);
    if (n == 0)
        return 0;
    double start = arc->start, end = arc->end;
    if (arc->unit == 0) {
        start = QZ_DEGREES(start);
        end = QZ_DEGREES(end);
    } else if (arc->unit == 2) {
        start = QZ_ANGLEPARMTAN(0, start);
        end = QZ_ANGLEPARMTAN(0, end);
    }
    QZ_PNT_2D centre{arc->cx, arc->cy};
    // Angles are in degrees here. Equal start and end count as a full circle, and a start above
    // the end means the arc passes 0: from 350 to 10, the angles 355 and 5 are on it and 180 is
    // not.
    auto onArc = [&](const QZ_PNT_2D& p) {
        if (std::fabs(end - start) <= tol(start))
            return true;
        double a = QZ_ARCANGLE(1, &centre, &p);
        if (start - tol(start) > end)
            return a <= end + tol(end) || a >= start - tol(start);
        return start - tol(start) <= a && a <= end + tol(end);
    };
    if (n == 1) {
        if (QZ_IN_RECTANGLE(&arcRect, &c1) && onArc(c1)) {
            *count = 1;
            *p1 = c1;
        }
        return *count > 0 ? 1 : 0;
    }
    QZ_PNT_2D* out[2] = {p1, p2};
    // Hits fill p1 first, so a lone hit on the arc is in p1 whichever circle hit it was.
    for (const QZ_PNT_2D& c : {c1, c2})
        if (onArc(c))
            *out[(*count)++] = c;
    return *count > 0 ? 1 : 0;
}
