/*
 * Draws dimension entities as lines, arcs, arrowheads and text worked out from their definition
 * points. QZ_DRAW_DIM_ENTITY draws a ready block if the dimension has one, and otherwise picks the
 * function for its type. These functions share one path: begin sets layer and colour, vars reads
 * the sizes, placedBox lays the text box on the drawing, and the line or arc is opened where it
 * crosses that box in those types that break it. Drawer carries lines and arrowheads into the
 * entity's coordinate system, and the text is drawn last.
 */
#include <cmath>
#include <vector>

#include "cadkit/draw/qz_draw.h"
#include "cadkit/qz_list.h"
#include "cadkit/qz_plane.h"

namespace {

// Sizes in drawing units, used as they stand when the data area has no header. asz is the arrow
// length, cen half the centre mark, exe the overshoot past the dimension line, exo the gap at the
// measured point, gap the margin round the text and txt its height. With tad 1 a straight
// dimension line stays whole behind the text.
struct DimVars {
    double asz = 0.18, cen = 0.09, exe = 0.18, exo = 0.0625, gap = 0.09, txt = 0.18;
    int16 tad = 0;
};

DimVars vars(const QZ_SCRN_GLB* sg) {
    DimVars v;
    if (sg->data_area && sg->data_area->header) {
        const QZ_HEADER* h = sg->data_area->header;
        // The values are matched by position, so this list must keep the order of the fields in
        // DimVars.
        v = {h->DIMASZ, h->DIMCEN, h->DIMEXE, h->DIMEXO, h->DIMGAP, h->DIMTXT, h->DIMTAD};
    }
    return v;
}

// Anything within QZ_TOL counts as zero, so an almost vertical line is not pushed sideways by
// rounding noise in its dx.
double sgn(double v) {
    return std::fabs(v) <= QZ_TOL ? 0 : (v > 0 ? 1 : -1);
}

// p moved by e along the direction (dx, dy), coordinate by coordinate.
QZ_PNT_2D moved(const QZ_PNT_2D& p, double dx, double dy, double e) {
    return {p.x + sgn(dx) * e, p.y + sgn(dy) * e};
}

QZ_PNT_2D xy(const QZ_PNT_3D& p) {
    return {p.x, p.y};
}
QZ_PNT_3D at(const QZ_PNT_2D& p, double z) {
    return {p.x, p.y, z};
}

// Lives for one dimension and owns neither pointer. cs is filled only when the extrusion has an x
// or y part, so it may be read only while ecs is true.
struct Drawer {
    QZ_SCRN_GLB* sg;
    QZ_ENTITY* e;
    bool ecs;
    QZ_ENTITY_COORDSYS cs;

    Drawer(QZ_SCRN_GLB* sg, QZ_ENTITY* e) : sg(sg), e(e) {
        ecs = std::fabs(e->extrusion.x) > QZ_TOL || std::fabs(e->extrusion.y) > QZ_TOL;
        if (ecs) {
            QZ_PNT_3D origin{0, 0, 0};
            QZ_DEF_ENTITY_COORDSYS(&origin, &e->extrusion, &cs);
        }
    }
    // The points are passed by value, so transforming them here leaves the caller's definition
    // points alone.
    void line(QZ_PNT_3D a, QZ_PNT_3D b) {
        if (ecs) {
            QZ_PNT_3D ta, tb;
            QZ_TRANSFORMPNT3D(cs.reduce, &a, &ta);
            QZ_TRANSFORMPNT3D(cs.reduce, &b, &tb);
            a = ta;
            b = tb;
        }
        QZ_DRAW_LINE_SOLID(sg, &a, &b);
    }
    // Takes the angle in radians and draws the outline of a closed triangle; the tip points along
    // the angle.
    void arrow(double angle, double size, const QZ_PNT_3D& tip) {
        QZ_PNT_3D b1, b2;
        QZ_GET_ARROW_HEAD(angle, size, &tip, &b1, &b2);
        line(tip, b1);
        line(b1, b2);
        line(b2, tip);
    }
};

// The text box mapped onto the drawing: four corners and the text's start point.
void placedBox(QZ_SCRN_GLB* sg, const QZ_DIM_ENT* d, double angle, QZ_PNT_2D box[5]) {
    // The angle is in degrees. text_mid becomes the middle of the text's baseline, because the
    // local box is centred on x = 0 and has its baseline at y = 0. A null text is measured as an
    // empty one.
    DimVars v = vars(sg);
    double l = QZ_TEXT_ULEN(sg, d->text ? d->text : "");
    QZ_PNT_2D local[5];
    QZ_BOX_TEXT(l, v.gap, v.txt, local);
    QZ_MATRIX2D m;
    QZ_PNT_2D p = xy(d->text_mid);
    QZ_POSITION_TEXT_BOX(&p, angle, m);
    for (int i = 0; i < 5; ++i)
        QZ_TRANSFORMPNT2D(m, &local[i], &box[i]);
}

// Nearest crossing to a reference point: the first of equal distances stays.
void nearest(const QZ_PNT_2D& x, const QZ_PNT_2D& ref, double& best, QZ_PNT_2D& out) {
    double d = QZ_DISTANCE(&x, &ref);
    if (d < best - qz_tol(best)) {
        best = d;
        out = x;
    }
}

// Crossings of the segment A-B with the box sides; false when there are none.
bool breakLine(const QZ_PNT_2D box[5], const QZ_PNT_2D& A, const QZ_PNT_2D& B, QZ_PNT_2D& hA, QZ_PNT_2D& hB) {
    // The start value is larger than a real drawing distance, so the first crossing found is taken
    // for both ends. With no crossing hA and hB keep what the caller put in them. For A (0, 0), B
    // (10, 0) and a box from x 4 to 6, hA becomes (4, 0) and hB (6, 0).
    double bestA = 1.7e200, bestB = 1.7e200;
    QZ_LINE_2D ab{A, B};
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        QZ_LINE_2D side{box[i], box[(i + 1) % 4]};
        QZ_PNT_2D x;
        if (QZ_INTERSECT_LS(&ab, &side, &x)) {
            any = true;
            nearest(x, A, bestA, hA);
            nearest(x, B, bestB, hB);
        }
    }
    return any;
}

// Works like breakLine, but a side can cut the arc twice, and n tells how many of p1 and p2 are
// valid. Nearness is the straight distance to each end, not the length along the arc.
bool breakArc(const QZ_PNT_2D box[5], const QZ_ARC_2D& arc, const QZ_PNT_2D& A, const QZ_PNT_2D& B,
              QZ_PNT_2D& hA, QZ_PNT_2D& hB) {
    double bestA = 1.7e200, bestB = 1.7e200;
    std::vector<QZ_PNT_2D> xs;
    for (int i = 0; i < 4 && xs.size() < 8; ++i) {
        QZ_LINE_2D side{box[i], box[(i + 1) % 4]};
        QZ_PNT_2D p1, p2;
        int16 n = 0;
        QZ_INTARCLINE_LS(&arc, &side, &p1, &p2, &n);
        if (n >= 1)
            xs.push_back(p1);
        if (n >= 2 && xs.size() < 8)
            xs.push_back(p2);
    }
    for (const QZ_PNT_2D& x : xs) {
        nearest(x, A, bestA, hA);
        nearest(x, B, bestB, hB);
    }
    return !xs.empty();
}

// Draws the arc in one piece, or from a1 to hA and from hB to a2, leaving the text's place open.
// hA must therefore be the crossing nearest the a1 end. Angles are in degrees.
void drawArcPieces(QZ_SCRN_GLB* sg, QZ_ENTITY* e, const QZ_PNT_2D& c, double R, double z, double a1,
                   double a2, bool broken, const QZ_PNT_2D& hA, const QZ_PNT_2D& hB) {
    QZ_ARC_ENT arc;
    if (!broken) {
        QZ_SET_ARC_ENT(c.x, c.y, z, R, a1, a2, &arc);
        QZ_DRAW_ARC_SOLID(sg, &arc, &e->extrusion);
        return;
    }
    QZ_SET_ARC_ENT(c.x, c.y, z, R, a1, QZ_ARCANGLE(1, &c, &hA), &arc);
    QZ_DRAW_ARC_SOLID(sg, &arc, &e->extrusion);
    QZ_SET_ARC_ENT(c.x, c.y, z, R, QZ_ARCANGLE(1, &c, &hB), a2, &arc);
    QZ_DRAW_ARC_SOLID(sg, &arc, &e->extrusion);
}

// The data pointer is cast without looking at the entity's kind, so callers must pass a dimension.
QZ_DIM_ENT* dimOf(QZ_ENTITY* e) {
    return e ? static_cast<QZ_DIM_ENT*>(QZ_GET_ENTITY_DATA(e)) : nullptr;
}

// Has to succeed before the rest of a draw function runs, because the later code uses the record
// without testing it again.
bool begin(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    if (!sg || !e || !dimOf(e))
        return false;
    QZ_SET_CURRENT_LAYER(sg, e->layer);
    QZ_SET_CURRENT_COLOR(sg, e->color);
    return true;
}

} // namespace

void QZ_GET_ARROW_HEAD(double angle, double size, const QZ_PNT_3D* tip, QZ_PNT_3D* base1, QZ_PNT_3D* base2) {
    // Built for a tip at the origin pointing along +x, then turned and moved to the tip. The half
    // width is 0.17633 of the length, about 10 degrees to each side: size 0.18 puts the base at x
    // -0.18 and y 0.0317 above and below.
    QZ_PNT_2D o{0, 0}, a{-size, 0.17633 * size}, b{-size, -0.17633 * size}, ra, rb;
    double deg = angle * 57.2957795131;
    QZ_ROTATEPNT2D(deg, &o, &a, &ra);
    QZ_ROTATEPNT2D(deg, &o, &b, &rb);
    *base1 = {tip->x + ra.x, tip->y + ra.y, tip->z};
    *base2 = {tip->x + rb.x, tip->y + rb.y, tip->z};
}

// Corners run anticlockwise from the lower left, and box[4] is the text's start point. With l 2, g
// 0.09 and h 0.18 the box spans x -1.09 to 1.09 and y -0.09 to 0.27, and the text starts at (-1,
// 0).
void QZ_BOX_TEXT(double l, double g, double h, QZ_PNT_2D* box) {
    box[0] = {-l / 2 - g, -g};
    box[1] = {l / 2 + g, -g};
    box[2] = {l / 2 + g, h + g};
    box[3] = {-l / 2 - g, h + g};
    box[4] = {-l / 2, 0};
}

// The move comes first and the turn is made about the same point, so the box rotates in place
// instead of swinging round the drawing's origin.
void QZ_POSITION_TEXT_BOX(const QZ_PNT_2D* point, double angle, QZ_MATRIX2D m) {
    QZ_GETIDMATRIX2D(m);
    QZ_TRANSLATEMATRIX2D(point->x, point->y, m);
    QZ_ROTATIONMATRIX2D(angle, point, m);
}

void QZ_DRAW_DIM_TXT(QZ_SCRN_GLB* sg, QZ_ENTITY* e, const QZ_PNT_3D* point, double angle, double height) {
    QZ_DIM_ENT* d = dimOf(e);
    if (!sg || !d || !point)
        return;
    // The text is drawn through a temporary entity that takes the screen's current colour and the
    // dimension's extrusion. It is purged again on the way out, also when no text record can be
    // made.
    QZ_ENTITY* t = QZ_CREATE_ENTITY();
    if (!t)
        return;
    QZ_TEXT_ENT* rec = QZ_CREATE_TEXT_ENT();
    if (!rec) {
        QZ_PURGE_ENTITY(t);
        return;
    }
    // The temporary record holds its own copy of the text, so the dimension keeps its own.
    QZ_SET_TEXT_ENT(point, height, d->text ? d->text : "", angle, 1, 0, "STANDARD", 0, 0, 0, point, rec);
    QZ_SET_ENTITY(QZ_TEXT, "", "0", "BYLAYER", 0, 0, sg->curr_color, 0, e->extrusion.x, e->extrusion.y,
                  e->extrusion.z, &e->extents, nullptr, rec, t);
    QZ_DRAW_TEXT_ENTITY(sg, t);
    QZ_PURGE_ENTITY(t);
}

void QZ_DRAW_LINEAR_DIM(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    if (!begin(sg, e))
        return;
    QZ_DIM_ENT* d = dimOf(e);
    DimVars v = vars(sg);
    Drawer dr(sg, e);
    QZ_PNT_2D p10 = xy(d->def_pnt), p13 = xy(d->def_pnt2), p14 = xy(d->def_pnt3);
    double z10 = d->def_pnt.z, z14 = d->def_pnt3.z;
    QZ_PLE L2{};
    QZ_LINEEQ_PLE(&p14, &p10, &L2);
    QZ_PNT_2D e2a = moved(p14, L2.dx, L2.dy, v.exo), e2b = moved(p10, L2.dx, L2.dy, v.exe);
    // Q is the far end of the dimension line, found by going from p10 at a right angle to the
    // extension line p14-p10. For p14 (10, 0), p10 (10, 5) and p13 (0, 0), dist is 10 and the
    // direction is 90 + 90 = 180 degrees, so Q is (0, 5).
    double dist = std::fabs(QZ_DISTPNTLN_PLE(&p13, &L2));
    QZ_PNT_2D Q;
    QZ_PNTANGLEDIST(1, &p10, dist, QZ_ARCANGLE(2, &p14, &p10) + 1.5707963268, &Q);
    QZ_PLE L1{};
    QZ_LINEEQ_PLE(&p13, &Q, &L1);
    QZ_PNT_2D e1a = moved(p13, L1.dx, L1.dy, v.exo), e1b = moved(Q, L1.dx, L1.dy, v.exe);
    double angle = d->rotation + d->text_angle;
    QZ_PNT_2D box[5];
    placedBox(sg, d, angle, box);
    QZ_PNT_2D hA = p10, hB = Q;
    bool broken = breakLine(box, p10, Q, hA, hB);
    dr.line(at(e2a, z14), at(e2b, z14));
    dr.line(at(e1a, z14), at(e1b, z14));
    // The line stays whole with tad 1 or when the box does not touch it. Otherwise tad 0 draws a
    // piece on each side of the text: for Q (0, 5), p10 (10, 5) and a box from x 3.91 to 6.09,
    // these run from 0 to 3.91 and from 6.09 to 10.
    if (v.tad == 1 || !broken) {
        dr.line(at(Q, z10), at(p10, z10));
    } else {
        dr.line(at(hB, z10), at(Q, z10));
        if (v.tad == 0)
            dr.line(at(hA, z10), at(p10, z10));
    }
    // rotation is in degrees and arrow wants radians. The two heads point away from each other,
    // out towards the extension lines.
    double a = d->rotation * 0.01745329252;
    dr.arrow(a + 3.1415926536, v.asz, at(Q, z10));
    dr.arrow(a, v.asz, at(p10, z10));
    QZ_PNT_3D tp = at(box[4], z10);
    QZ_DRAW_DIM_TXT(sg, e, &tp, angle, v.txt);
}

void QZ_DRAW_DIAMETER_DIM(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    if (!begin(sg, e))
        return;
    QZ_DIM_ENT* d = dimOf(e);
    DimVars v = vars(sg);
    Drawer dr(sg, e);
    QZ_PNT_2D p10 = xy(d->def_pnt), p15 = xy(d->def_pnt4);
    double z10 = d->def_pnt.z;
    double angle = d->rotation + d->text_angle;
    QZ_PNT_2D box[5];
    placedBox(sg, d, angle, box);
    QZ_PNT_2D hA = p15, hB = p10;
    bool broken = breakLine(box, p15, p10, hA, hB);
    // With 2 as its first argument QZ_ARCANGLE is used here for radians, so alpha goes to arrow
    // unconverted; the calls with 1 are used for degrees. It runs from p15 to p10, so the head at
    // p10 points outwards and the other is turned by half a circle.
    double alpha = QZ_ARCANGLE(2, &p15, &p10);
    if (v.tad == 1 || !broken) {
        dr.line(d->def_pnt, d->def_pnt4);
    } else {
        dr.line(at(hB, z10), d->def_pnt);
        if (v.tad == 0)
            dr.line(at(hA, z10), d->def_pnt4);
    }
    dr.arrow(alpha, v.asz, d->def_pnt);
    dr.arrow(alpha + 3.1415926536, v.asz, d->def_pnt4);
    QZ_PNT_3D tp = at(box[4], z10);
    QZ_DRAW_DIM_TXT(sg, e, &tp, angle, v.txt);
}

void QZ_DRAW_RADIUS_DIM(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    if (!begin(sg, e))
        return;
    QZ_DIM_ENT* d = dimOf(e);
    DimVars v = vars(sg);
    Drawer dr(sg, e);
    QZ_PNT_2D p10 = xy(d->def_pnt), p15 = xy(d->def_pnt4);
    double z10 = d->def_pnt.z, z15 = d->def_pnt4.z;
    double angle = d->rotation + d->text_angle;
    QZ_PNT_2D box[5];
    placedBox(sg, d, angle, box);
    QZ_PLE L{};
    QZ_LINEEQ_PLE(&p10, &p15, &L);
    // E continues the line from the centre p10 past the arc point p15 by the leader length.
    QZ_PNT_2D E = moved(p15, L.dx, L.dy, d->leader_length);
    double a = QZ_ARCANGLE(1, &p10, &p15);
    auto between = [](double x, double lo, double hi) { return lo + qz_tol(lo) < x && x < hi - qz_tol(hi); };
    // A slanting leader gets a short level piece at its end, to the right for 1 and to the left
    // for -1. The limits themselves are excluded: 45 degrees gives 1, 120 gives -1, and 15, 90 or
    // 180 give none.
    int shoulder = 0;
    if (between(a, 15, 75) || between(a, 285, 345))
        shoulder = 1;
    else if (between(a, 105, 165) || between(a, 195, 255))
        shoulder = -1;
    dr.line(d->def_pnt, d->def_pnt4);
    // The centre mark is a cross reaching cen to each side of p10, so its strokes are twice cen
    // long.
    dr.line({p10.x - v.cen, p10.y, z10}, {p10.x + v.cen, p10.y, z10});
    dr.line({p10.x, p10.y + v.cen, z10}, {p10.x, p10.y - v.cen, z10});
    dr.line(d->def_pnt4, at(E, z15));
    if (shoulder)
        dr.line(at(E, z15), {E.x + shoulder * v.asz, E.y, z15});
    dr.arrow(a * 0.01745329252, v.asz, d->def_pnt4);
    QZ_PNT_3D tp = at(box[4], z10);
    QZ_DRAW_DIM_TXT(sg, e, &tp, angle, v.txt);
}

void QZ_DRAW_ANGULAR_DIM(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    if (!begin(sg, e))
        return;
    QZ_DIM_ENT* d = dimOf(e);
    DimVars v = vars(sg);
    Drawer dr(sg, e);
    QZ_PNT_2D p10 = xy(d->def_pnt), p13 = xy(d->def_pnt2), p14 = xy(d->def_pnt3), p15 = xy(d->def_pnt4),
              p16 = xy(d->arc_pnt);
    double z10 = d->def_pnt.z, z14 = d->def_pnt3.z;
    QZ_PLE la{}, lb{};
    QZ_LINEEQ_PLE(&p15, &p10, &la);
    QZ_LINEEQ_PLE(&p14, &p13, &lb);
    QZ_PNT_2D C;
    dr.line(d->def_pnt3, d->def_pnt2);
    dr.line(d->def_pnt4, d->def_pnt);
    // Parallel lines have no vertex: only the two lines are drawn.
    if (QZ_INTERSECT_PLE(&la, &lb, &C) != 1)
        return;
    // C is set only when the two lines meet, so nothing may use it before the test above. The arc
    // runs round C from the direction of p13 to that of p10, in degrees.
    double a1 = QZ_ARCANGLE(1, &C, &p13), a2 = QZ_ARCANGLE(1, &C, &p10);
    // p16 fixes the radius and serves as the arc's first end; T is the end on the other line, at
    // angle a2.
    double R = QZ_DISTANCE(&C, &p16);
    QZ_PNT_2D T;
    QZ_PNTANGLEDIST(0, &C, R, a2, &T);
    double angle = d->rotation + d->text_angle;
    QZ_PNT_2D box[5];
    placedBox(sg, d, angle, box);
    QZ_ARC_2D arc{C.x, C.y, R, 1, a1, a2};
    QZ_PNT_2D hA = p16, hB = T;
    bool broken = breakArc(box, arc, p16, T, hA, hB);
    // The heads lie along the tangent and point out of the arc. With a1 0 and a2 60, the one at T
    // points to 150 degrees and the one at p16 to -90.
    dr.arrow((a2 + 90) * 0.01745329252, v.asz, at(T, z10));
    dr.arrow((a1 - 90) * 0.01745329252, v.asz, at(p16, z10));
    drawArcPieces(sg, e, C, R, z14, a1, a2, broken, hA, hB);
    QZ_PNT_3D tp = at(box[4], z10);
    QZ_DRAW_DIM_TXT(sg, e, &tp, angle, v.txt);
}

void QZ_DRAW_ANGLE3P_DIM(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    if (!begin(sg, e))
        return;
    QZ_DIM_ENT* d = dimOf(e);
    DimVars v = vars(sg);
    Drawer dr(sg, e);
    QZ_PNT_2D p13 = xy(d->def_pnt2), p14 = xy(d->def_pnt3), p15 = xy(d->def_pnt4);
    double z13 = d->def_pnt2.z, z15 = d->def_pnt4.z;
    double a1 = QZ_ARCANGLE(1, &p15, &p13), a2 = QZ_ARCANGLE(1, &p15, &p14);
    // The radius is the distance in space from the vertex to def_pnt, so a difference in z between
    // the two makes it longer.
    double R = QZ_DISTANCESPACE(&d->def_pnt4, &d->def_pnt);
    // The A points are the arc's ends, and the X points lie exe further out, where the extension
    // lines stop. With R 3 and exe 0.18 those lines end 3.18 from the vertex.
    QZ_PNT_2D A1, X1, A2, X2;
    QZ_PNTANGLEDIST(0, &p15, R, a1, &A1);
    QZ_PNTANGLEDIST(0, &p15, R + v.exe, a1, &X1);
    QZ_PNTANGLEDIST(0, &p15, R, a2, &A2);
    QZ_PNTANGLEDIST(0, &p15, R + v.exe, a2, &X2);
    double angle = d->rotation + d->text_angle;
    QZ_PNT_2D box[5];
    placedBox(sg, d, angle, box);
    QZ_ARC_2D arc{p15.x, p15.y, R, 1, a1, a2};
    QZ_PNT_2D hA = A1, hB = A2;
    bool broken = breakArc(box, arc, A1, A2, hA, hB);
    dr.line(d->def_pnt2, at(X1, z13));
    dr.line(d->def_pnt3, at(X2, z13));
    dr.arrow((a2 + 90) * 0.01745329252, v.asz, at(A2, z13));
    dr.arrow((a1 - 90) * 0.01745329252, v.asz, at(A1, z13));
    drawArcPieces(sg, e, p15, R, z13, a1, a2, broken, hA, hB);
    QZ_PNT_3D tp = at(box[4], z15);
    QZ_DRAW_DIM_TXT(sg, e, &tp, angle, v.txt);
}

void QZ_DRAW_ORDINATE_DIM(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    if (!begin(sg, e))
        return;
    QZ_DIM_ENT* d = dimOf(e);
    DimVars v = vars(sg);
    Drawer dr(sg, e);
    // Types 70 and 198 turn the text upright and leave the exo gap in y; the other ordinate types
    // keep it level and leave the gap in x.
    bool xType = d->dim_type == 70 || d->dim_type == 198;
    double angle = xType ? 90 : 0;
    // A copy, so adding the gap does not move the point stored in the dimension.
    QZ_PNT_3D start = d->def_pnt2;
    if (xType)
        start.y += v.exo;
    else
        start.x += v.exo;
    QZ_PNT_2D box[5];
    placedBox(sg, d, angle, box);
    dr.line(start, d->def_pnt3);
    QZ_PNT_3D tp = at(box[4], d->def_pnt2.z);
    QZ_DRAW_DIM_TXT(sg, e, &tp, angle, v.txt);
}

int16 QZ_DRAW_DIM_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    // Results are 2 for a missing argument, 3 for an entity without a record and 0 otherwise. A
    // dimension whose layer is not thawed also gives 0, though nothing is drawn.
    if (!sg || !e)
        return 2;
    if (QZ_LAYER_THAWED(sg, e) != 1)
        return 0;
    QZ_DIM_ENT* d = dimOf(e);
    if (!d)
        return 3;
    // A dimension with its own block is drawn from that block, so the header's sizes and the
    // functions above play no part.
    if (d->block) {
        QZ_DRAW_PSUEDO_BLOCK(sg, d->block, e);
        return 0;
    }
    // Each type is listed together with its value plus 128, and both are drawn alike.
    switch (d->dim_type) {
    case 2:
    case 130:
        QZ_DRAW_ANGULAR_DIM(sg, e);
        break;
    case 3:
    case 131:
        QZ_DRAW_DIAMETER_DIM(sg, e);
        break;
    case 4:
    case 132:
        QZ_DRAW_RADIUS_DIM(sg, e);
        break;
    case 5:
    case 133:
        QZ_DRAW_ANGLE3P_DIM(sg, e);
        break;
    case 6:
    case 134:
    case 70:
    case 198:
        QZ_DRAW_ORDINATE_DIM(sg, e);
        break;
    // Type numbers not listed above are drawn as linear dimensions and are not reported as errors.
    default:
        QZ_DRAW_LINEAR_DIM(sg, e);
        break;
    }
    return 0;
}
