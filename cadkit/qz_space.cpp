/*
 * Computes with points, lines, planes and 4x4 transforms, and appends the vertices of polygons and
 * arcs to lists. Nearly every test for zero or equality uses a tolerance, so nearly degenerate
 * input takes the same branch as exactly degenerate input. The transform builders each make one
 * elementary matrix and multiply it onto the right of the caller's matrix, so a matrix has to
 * start as the identity and its steps act in the order of the calls. QZ_DEF_ENTITY_COORDSYS chains
 * these parts: axes from cross products, angles from spherical coordinates, then rotations.
 */
#include "cadkit/qz_space.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cadkit/qz_file.h"
#include "cadkit/qz_list.h"
#include "cadkit/qz_plane.h"

namespace {

constexpr double eps = QZ_TOL;

double tol(double r) {
    return qz_tol(r);
}

// An absolute limit, the same for large and small coordinates.
bool zero(double v) {
    return std::fabs(v) <= eps;
}

// Angle of (x, y) from the x axis, from 0 up to a full turn. Directions along an axis get exact
// constants; others come from atan2 with negative results raised by a turn, so (-1, -1) gives
// -2.356 + 6.283 = 3.927. The point (0, 0) gives a quarter turn, so callers sort it out first.
double azimuth(double x, double y) {
    if (zero(x))
        return y >= -eps ? QZ_PI_2 : QZ_3PI_2;
    if (zero(y))
        return x >= -eps ? 0 : QZ_PI;
    double t = std::atan2(y, x);
    if (t < -eps)
        t += QZ_2PI;
    return t;
}

} // namespace

void QZ_CROSSPRODUCT(const QZ_VECTOR_3D* a, const QZ_VECTOR_3D* b, QZ_VECTOR_3D* out) {
    // Locals hold the result until all inputs are read, so out may be a or b.
    double x = a->y * b->z - a->z * b->y;
    double y = a->z * b->x - a->x * b->z;
    double z = a->x * b->y - a->y * b->x;
    out->x = x;
    out->y = y;
    out->z = z;
}

// Scales to length 1, so {3, 4, 0} has s = 25 and becomes {0.6, 0.8, 0}. The limit applies to the
// squared length, and a vector at or below it becomes zero instead of being divided. in and out
// may be the same.
void QZ_UNITVECTOR(const QZ_VECTOR_3D* in, QZ_VECTOR_3D* out) {
    double s = in->x * in->x + in->y * in->y + in->z * in->z;
    if (s > eps) {
        double k = QZ_INVERSE(std::sqrt(s));
        out->x = in->x * k;
        out->y = in->y * k;
        out->z = in->z * k;
    } else {
        out->x = out->y = out->z = 0;
    }
}

double QZ_DISTANCESPACE(const QZ_PNT_3D* p1, const QZ_PNT_3D* p2) {
    double dx = p2->x - p1->x, dy = p2->y - p1->y, dz = p2->z - p1->z;
    if (zero(dx) && zero(dy) && zero(dz))
        return 0;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int16 QZ_SAMEPNT3D(const QZ_PNT_3D* p1, const QZ_PNT_3D* p2) {
    return zero(p1->x - p2->x) && zero(p1->y - p2->y) && zero(p1->z - p2->z) ? 1 : 0;
}

// Point and direction form: parameter 0 is p1 and 1 is p2, as the direction is not normalised.
// Coincident points give 2 and leave out untouched.
int16 QZ_LINEEQSPACE(const QZ_PNT_3D* p1, const QZ_PNT_3D* p2, QZ_PLE_3D* out) {
    if (QZ_SAMEPNT3D(p1, p2))
        return 2;
    *out = {p1->x, p1->y, p1->z, p2->x - p1->x, p2->y - p1->y, p2->z - p1->z};
    return 0;
}

void QZ_MPLINESPACE(const QZ_LINE_3D* line, QZ_PNT_3D* out) {
    const QZ_PNT_3D &s = line->p1, &e = line->p2;
    if (QZ_SAMEPNT3D(&s, &e)) {
        *out = s;
        return;
    }
    // Moves half the distance from a towards b: 2 and 6 give 2 + 2 = 4, and 6 and 2 give 6 - 2 =
    // 4.
    auto mid = [](double a, double b) {
        double h = std::fabs(b - a) / 2;
        return b - tol(b) > a ? a + h : a - h;
    };
    *out = {mid(s.x, e.x), mid(s.y, e.y), mid(s.z, e.z)};
}

void QZ_BOX_LINE3D(const QZ_LINE_3D* in, QZ_LINE_3D* out) {
    // Sorts one coordinate so that p1 ends as the low corner and p2 as the high one. Values that
    // differ by less than the tolerance keep their order.
    auto order = [](double a, double b, double& lo, double& hi) {
        if (b < a - tol(b)) {
            lo = b;
            hi = a;
        } else {
            lo = a;
            hi = b;
        }
    };
    QZ_LINE_3D r;
    order(in->p1.x, in->p2.x, r.p1.x, r.p2.x);
    order(in->p1.y, in->p2.y, r.p1.y, r.p2.y);
    order(in->p1.z, in->p2.z, r.p1.z, r.p2.z);
    *out = r;
}

// Returns 1 and the point, or 0 with out untouched when the line runs parallel to the plane, which
// includes lying in it. The line is unbounded, so the hit may be outside the two points it was
// made from.
int16 QZ_INTLINEPLANE_PLE(const QZ_PLE_3D* l, const QZ_PLANE* p, QZ_PNT_3D* out) {
    double nd = p->a * l->dx + p->b * l->dy + p->c * l->dz;
    if (zero(nd))
        return 0;
    // For a line from (0, 0, 5) along (0, 0, -1) and the plane z - 2 = 0, nd is -1 and t is 3,
    // which lands on z = 2.
    double t = -(p->a * l->x0 + p->b * l->y0 + p->c * l->z0 + p->d) / nd;
    *out = {l->x0 + l->dx * t, l->y0 + l->dy * t, l->z0 + l->dz * t};
    return 1;
}

// The normal is the cross product of u and v, not scaled to length 1, and d is chosen so that p0
// satisfies the equation. Parallel vectors give 25, but the coefficients are written all the same.
int16 XX_PLANECOEFF(const QZ_PNT_3D* p0, double ux, double uy, double uz, double vx, double vy, double vz,
                    QZ_PLANE* out) {
    double a = uy * vz - uz * vy, b = uz * vx - ux * vz, c = ux * vy - uy * vx;
    out->a = a;
    out->b = b;
    out->c = c;
    out->d = -(a * p0->x + b * p0->y + c * p0->z);
    return zero(a) && zero(b) && zero(c) ? 25 : 0;
}

// Returns 24 when two of the points coincide, with out untouched, and 25 from the helper when
// three distinct points lie on one line.
int16 QZ_PLANEEQ_3P(const QZ_PNT_3D* p1, const QZ_PNT_3D* p2, const QZ_PNT_3D* p3, QZ_PLANE* out) {
    if (QZ_SAMEPNT3D(p1, p2) || QZ_SAMEPNT3D(p1, p3) || QZ_SAMEPNT3D(p2, p3))
        return 24;
    return XX_PLANECOEFF(p2, p2->x - p1->x, p2->y - p1->y, p2->z - p1->z, p3->x - p1->x, p3->y - p1->y,
                         p3->z - p1->z, out);
}

// Writes rho, theta and phi into x, y and z, in radians: theta is the azimuth in the xy plane and
// phi the angle down from +z, 0 to pi. Points on an axis or in the xy plane are handled apart so
// that their angles are exact; (0, 0, -2) gives {2, 0, pi}.
void QZ_RECTTOSPHER(const QZ_PNT_3D* in, QZ_PNT_3D* out) {
    double x = in->x, y = in->y, z = in->z;
    double rho, theta, phi;
    if (zero(x) && zero(y) && zero(z)) {
        rho = theta = phi = 0;
    } else if (zero(z)) {
        phi = QZ_PI_2;
        theta = azimuth(x, y);
        if (zero(x))
            rho = std::fabs(y);
        else if (zero(y))
            rho = std::fabs(x);
        else
            rho = std::sqrt(x * x + y * y + z * z);
    } else if (zero(x) && zero(y)) {
        theta = 0;
        if (z >= -eps) {
            rho = z;
            phi = 0;
        } else {
            rho = -z;
            phi = QZ_PI;
        }
    } else {
        rho = std::sqrt(x * x + y * y + z * z);
        double c = zero(rho) ? 1 : z / rho;
        phi = zero(rho) ? 0 : std::acos(c > 1 ? 1 : c < -1 ? -1 : c); // rounding may leave |c| just above 1
        theta = azimuth(x, y);
    }
    *out = {rho, theta, phi};
}

// Reverses QZ_RECTTOSPHER. Negative angles return 59 and a phi beyond pi returns 60, each with a
// message and out untouched.
int16 QZ_SPHERTORECT(const QZ_PNT_3D* in, QZ_PNT_3D* out) {
    double rho = in->x, theta = in->y, phi = in->z;
    // Tested before the angles, so a radius of zero or less gives the origin even with angles that
    // would be refused.
    if (rho <= eps) {
        *out = {0, 0, 0};
        return 0;
    }
    if (theta < -eps || phi < -eps) {
        QZ_DISPLAY_MSG("SPHRTHETA", 59, "qz_sphertorect");
        return 59;
    }
    // Extra full turns of theta are harmless and removed; phi has no such wrap and is refused
    // below.
    while (theta > QZ_2PI + tol(QZ_2PI))
        theta -= QZ_2PI;
    if (phi > QZ_PI + tol(QZ_PI)) {
        QZ_DISPLAY_MSG("SPHRPHI", 60, "qz_sphertorect");
        return 60;
    }
    *out = {rho * std::sin(phi) * std::cos(theta), rho * std::sin(phi) * std::sin(theta),
            rho * std::cos(phi)};
    return 0;
}

namespace {

// Stores the vertex number in flag. A vertex that cannot be created or added is dropped without
// notice to the caller.
void appendVertex(LL_LIST_HDR* list, double x, double y, double z, int16 number) {
    QZ_POLY_3D* v = QZ_CREATE_POLY_3D();
    if (!v)
        return;
    v->x = x;
    v->y = y;
    v->z = z;
    v->flag = number;
    if (!LL_ADD_LIST_ITEM(list, LL_TAIL, v, QZ_DT_POLY_3D))
        std::free(v);
}

} // namespace

// Appends the corners of a regular polygon, with start_angle in degrees and n raised to at least
// 3. Numbers continue from *counter, which moves on so that several polygons can share one list: a
// square with radius 2 at the origin and a counter of 0 gives (2, 0), (0, 2), (-2, 0), (0, -2),
// numbered 1 to 4.
int16 QZ_REGPOLYXYZPNTS(const QZ_PNT_3D* c, double radius, int16 n, int16* counter, double start_angle,
                        LL_LIST_HDR* list) {
    if (n < 3)
        n = 3;
    if (!list || !counter)
        return 0;
    double step = (360.0 / n) * QZ_PI / 180;
    double start = start_angle * QZ_PI / 180;
    if (std::fabs(radius) > eps) {
        for (int16 i = 0; i < n; ++i) {
            double a = i * step + start;
            double x = c->x + radius * std::cos(a), y = c->y + radius * std::sin(a);
            // Sine and cosine of quarter turns come out as tiny values instead of zero.
            QZ_SETTOZERO(&x);
            QZ_SETTOZERO(&y);
            appendVertex(list, x, y, c->z, int16(i + *counter + 1));
        }
        *counter = int16(*counter + n);
        return n;
    }
    // A radius of zero shrinks to one vertex at the centre; the counter moves by one, but the
    // result is 0.
    appendVertex(list, c->x, c->y, c->z, int16(*counter + 1));
    *counter = int16(*counter + 1);
    return 0;
}

int16 QZ_CIRCLEPNTS_3D(double cx, double cy, double cz, double radius, int16 n, int16* out,
                       LL_LIST_HDR* list) {
    // A fresh counter makes each circle number its vertices from 1, whatever the list already
    // holds.
    int16 counter = 0;
    QZ_PNT_3D c{cx, cy, cz};
    QZ_REGPOLYXYZPNTS(&c, radius, n, &counter, 0, list);
    if (out)
        *out = n;
    return 0;
}

// Appends n + 1 vertices, both ends included, running counter-clockwise from start to end in
// radians. Returns the item count of the whole list, not just of the new vertices.
int16 QZ_ARCPNTS_3D(double cx, double cy, double cz, double r, double start, double end, int16 n,
                    LL_LIST_HDR* list) {
    if (!list)
        return 0;
    // Numbering continues after a vertex at the end of the list, so a last flag of 4 makes the
    // first new one 5; otherwise it starts at 0.
    int16 first = 0;
    if (list->last && list->last->data && list->last->data_type == QZ_DT_POLY_3D)
        first = int16(static_cast<QZ_POLY_3D*>(list->last->data)->flag + 1);
    // A full turn itself is kept, so 0 to 2 pi remains a whole circle instead of shrinking to
    // nothing.
    while (start > QZ_2PI + tol(QZ_2PI))
        start -= QZ_2PI;
    while (end > QZ_2PI + tol(QZ_2PI))
        end -= QZ_2PI;
    // An end before the start means the arc crosses angle 0: from 3 pi/2 to pi/2 the sweep is pi,
    // and with n = 2 the vertices lie at 3 pi/2, 2 pi and pi/2.
    double sweep = end + tol(end) >= start ? end - start : end + QZ_2PI - start;
    if (n <= 0)
        return LL_GET_LIST_COUNT(list); // no division by a count of zero
    double step = sweep / n;
    for (int16 i = 0; i <= n; ++i) {
        double a = start + i * step;
        if (a > QZ_2PI + tol(QZ_2PI))
            a -= QZ_2PI;
        double x, y;
        // The quarter points are set without sine or cosine, so they lie exactly on the centre
        // lines.
        if (std::fabs(a - QZ_2PI) <= tol(QZ_2PI) || zero(a)) {
            x = cx + r;
            y = cy;
        } else if (std::fabs(a - QZ_PI_2) <= tol(QZ_PI_2)) {
            x = cx;
            y = cy + r;
        } else if (std::fabs(a - QZ_PI) <= tol(QZ_PI)) {
            x = cx - r;
            y = cy;
        } else if (std::fabs(a - QZ_3PI_2) <= tol(QZ_3PI_2)) {
            x = cx;
            y = cy - r;
        } else {
            x = cx + r * std::cos(a);
            y = cy + r * std::sin(a);
            QZ_SETTOZERO(&x);
            QZ_SETTOZERO(&y);
        }
        appendVertex(list, x, y, cz, int16(first + i));
    }
    return LL_GET_LIST_COUNT(list);
}

void QZ_GETIDMATRIX3D(QZ_MATRIX3D m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i == j ? 1 : 0;
}

void QZ_MOVEMATRIX3D(const QZ_MATRIX3D source, QZ_MATRIX3D destination) {
    // Size of the matrix type, because the parameters themselves are only pointers.
    std::memmove(destination, source, sizeof(QZ_MATRIX3D));
}

void QZ_MAT_MULT(const QZ_MATRIX3D a, const QZ_MATRIX3D b, QZ_MATRIX3D c) {
    // The product is built aside, so c may be a or b.
    double r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    std::memcpy(c, r, sizeof r);
}

// Puts t on the right of m, so for row vectors t acts after everything m already does.
void QZ_MAT44MULT(const QZ_MATRIX3D t, QZ_MATRIX3D m) {
    double copy[4][4];
    std::memcpy(copy, m, sizeof copy);
    QZ_MAT_MULT(copy, t, m);
}

// Multiplies a row vector of four values by m; in and out may be the same array. The result is the
// number of values written.
int16 QZ_MULT_VECTOR(const QZ_MATRIX3D m, const double* in, double* out) {
    double r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = in[0] * m[0][j] + in[1] * m[1][j] + in[2] * m[2][j] + in[3] * m[3][j];
    std::memcpy(out, r, sizeof r);
    return 4;
}

// Takes the fourth coordinate as 1, so the last row is added as translation. The last column is
// ignored and nothing is divided by it.
void QZ_TRANSFORMPNT3D(const QZ_MATRIX3D m, const QZ_PNT_3D* in, QZ_PNT_3D* out) {
    double x = m[0][0] * in->x + m[1][0] * in->y + m[2][0] * in->z + m[3][0];
    double y = m[0][1] * in->x + m[1][1] * in->y + m[2][1] * in->z + m[3][1];
    double z = m[0][2] * in->x + m[1][2] * in->y + m[2][2] * in->z + m[3][2];
    *out = {x, y, z};
}

void QZ_TRANSLATEMATRIX3D(double dx, double dy, double dz, QZ_MATRIX3D m) {
    QZ_MATRIX3D t;
    QZ_GETIDMATRIX3D(t);
    t[3][0] = dx;
    t[3][1] = dy;
    t[3][2] = dz;
    QZ_MAT44MULT(t, m);
}

int16 QZ_SCALEMATRIX3D(double sx, double sy, double sz, const QZ_PNT_3D* pivot, QZ_MATRIX3D m) {
    // Factors of zero or less are taken as 1, so this cannot flatten or mirror; mirroring has its
    // own function.
    if (sx <= eps)
        sx = 1;
    if (sy <= eps)
        sy = 1;
    if (sz <= eps)
        sz = 1;
    QZ_MATRIX3D t;
    QZ_GETIDMATRIX3D(t);
    t[0][0] = sx;
    t[1][1] = sy;
    t[2][2] = sz;
    QZ_PNT_3D p = pivot ? *pivot : QZ_PNT_3D{0, 0, 0};
    // Keeps the pivot in place: with sx = 2 and p.x = 3 the shift is -3, so x = 3 stays 3 and x =
    // 5 becomes 7.
    t[3][0] = (1 - sx) * p.x;
    t[3][1] = (1 - sy) * p.y;
    t[3][2] = (1 - sz) * p.z;
    QZ_MAT44MULT(t, m);
    return 0;
}

void QZ_REFLECTMATRIX3D(int16 type, QZ_MATRIX3D m) {
    QZ_MATRIX3D t;
    QZ_GETIDMATRIX3D(t);
    // Only the low byte selects: 1 flips y, 2 flips z and anything else flips x.
    switch (type & 0xff) {
    case 1:
        t[1][1] = -1;
        break;
    case 2:
        t[2][2] = -1;
        break;
    default:
        t[0][0] = -1;
        break;
    }
    QZ_MAT44MULT(t, m);
}

namespace {

// Axis 1 is y, 2 is z and any other value is x. The sines are placed for row vectors, so about z
// the point (1, 0, 0) becomes (c, s, 0).
void multiplyRotation(int axis, double s, double c, QZ_MATRIX3D m) {
    QZ_MATRIX3D t;
    QZ_GETIDMATRIX3D(t);
    if (axis == 1) {
        t[0][0] = c;
        t[0][2] = -s;
        t[2][0] = s;
        t[2][2] = c;
    } else if (axis == 2) {
        t[0][0] = c;
        t[0][1] = s;
        t[1][0] = -s;
        t[1][1] = c;
    } else {
        t[1][1] = c;
        t[1][2] = s;
        t[2][1] = -s;
        t[2][2] = c;
    }
    QZ_MAT44MULT(t, m);
}

} // namespace

// Takes degrees. Type 3 with a line turns about that line; type 3 without one falls back to the x
// axis, like any type other than 1 and 2.
int16 QZ_ROTATIONMATRIX3D(int16 type, double angle, const QZ_LINE_3D* axis, QZ_MATRIX3D m) {
    double a = angle * 0.01745329252, s = std::sin(a), c = std::cos(a);
    int t = type & 0xff;
    if (t == 1 || t == 2) {
        multiplyRotation(t, s, c, m);
        return 0;
    }
    if (t != 3 || !axis) {
        multiplyRotation(0, s, c, m);
        return 0;
    }
    double dx = axis->p2.x - axis->p1.x, dy = axis->p2.y - axis->p1.y, dz = axis->p2.z - axis->p1.z;
    double L = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Leaves before m is touched, since a line without length has no direction.
    if (zero(L))
        return 57;
    double ax = dx / L, bx = dy / L, cx = dz / L;
    // Length of the unit direction's shadow in the yz plane.
    double e = std::sqrt(bx * bx + cx * cx);
    // The turns below pass through the origin, so the line is moved there first and back at the
    // end.
    QZ_TRANSLATEMATRIX3D(-axis->p1.x, -axis->p1.y, -axis->p1.z, m);
    // A line along x has e = 0, which the divisions below could not take, and it needs no tilting
    // to turn about x.
    if (e > eps) {
        QZ_MATRIX3D t1;
        // Turns about x until the line lies in the xz plane, taking (ax, bx, cx) to (ax, 0, e).
        QZ_GETIDMATRIX3D(t1);
        t1[1][1] = cx / e;
        t1[1][2] = bx / e;
        t1[2][1] = -bx / e;
        t1[2][2] = cx / e;
        QZ_MAT44MULT(t1, m);
        QZ_MATRIX3D t2;
        // Turns about y until the line coincides with z, taking (ax, 0, e) to (0, 0, 1).
        QZ_GETIDMATRIX3D(t2);
        t2[0][0] = e;
        t2[0][2] = ax;
        t2[2][0] = -ax;
        t2[2][2] = e;
        QZ_MAT44MULT(t2, m);
        multiplyRotation(2, s, c, m);
        QZ_MATRIX3D t3;
        // Undoes the second tilt, then t4 the first; the reverse order is what brings the line
        // back to its own direction.
        QZ_GETIDMATRIX3D(t3);
        t3[0][0] = e;
        t3[0][2] = -ax;
        t3[2][0] = ax;
        t3[2][2] = e;
        QZ_MAT44MULT(t3, m);
        QZ_MATRIX3D t4;
        QZ_GETIDMATRIX3D(t4);
        t4[1][1] = cx / e;
        t4[1][2] = -bx / e;
        t4[2][1] = bx / e;
        t4[2][2] = cx / e;
        QZ_MAT44MULT(t4, m);
    } else {
        multiplyRotation(0, s, c, m);
    }
    QZ_TRANSLATEMATRIX3D(axis->p1.x, axis->p1.y, axis->p1.z, m);
    return 0;
}

double QZ_GET_DET22(double a, double b, double c, double d) {
    return a * d - b * c;
}

// The values fill the matrix column by column: a, b, c are the first column.
double QZ_GET_DET33(double a, double b, double c, double d, double e, double f, double g, double h,
                    double i) {
    return a * (e * i - f * h) - d * (b * i - c * h) + g * (b * f - c * e);
}

namespace {

// Determinant of what is left of m without the given row and column. It carries no sign; callers
// apply the alternating one.
double minor3(const QZ_MATRIX3D m, int row, int col) {
    double v[9];
    int k = 0;
    // Column by column, as the 3x3 determinant takes its values.
    for (int j = 0; j < 4; ++j) {
        if (j == col)
            continue;
        for (int i = 0; i < 4; ++i)
            if (i != row)
                v[k++] = m[i][j];
    }
    return QZ_GET_DET33(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

} // namespace

// Expands along the first row with signs + - + -.
double QZ_GET_DET44(const QZ_MATRIX3D m) {
    double det = 0;
    for (int j = 0; j < 4; ++j)
        det += (j % 2 == 0 ? 1 : -1) * m[0][j] * minor3(m, 0, j);
    return det;
}

void QZ_GET_ADJOINT_MATRIX3D(const QZ_MATRIX3D m, QZ_MATRIX3D out) {
    double r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[j][i] = ((i + j) % 2 == 0 ? 1 : -1) * minor3(m, i, j);
    std::memcpy(out, r, sizeof r);
}

int16 QZ_GETINVERSEMATRIX3D(const QZ_MATRIX3D m, QZ_MATRIX3D out) {
    // Taken before the adjoint is written, since out may be m itself.
    double det = QZ_GET_DET44(m);
    QZ_GET_ADJOINT_MATRIX3D(m, out);
    // A singular matrix returns 1 and leaves the undivided adjoint in out.
    if (zero(det))
        return 1;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i][j] /= det;
    return 0;
}

// Shifts to the origin, transforms, then divides x and y by depth and keeps the depth in z: (4, 2,
// 2) becomes (2, 1, 2). The transformed z must not be zero.
void QZ_PERSPECTIVE(const QZ_PNT_3D* p, const QZ_PNT_3D* origin, const QZ_MATRIX3D m, QZ_PNT_3D* out) {
    QZ_PNT_3D d{p->x - origin->x, p->y - origin->y, p->z - origin->z}, q;
    QZ_TRANSFORMPNT3D(m, &d, &q);
    *out = {q.x / q.z, q.y / q.z, q.z};
}

// Derives three axes from the extrusion alone and builds a pair of rotation matrices. A zero
// extrusion yields zero axes and leaves both matrices as identities.
int16 QZ_DEF_ENTITY_COORDSYS(const QZ_PNT_3D* origin, const QZ_PNT_3D* extrusion, QZ_ENTITY_COORDSYS* out) {
    QZ_VECTOR_3D ext{0, 0, extrusion->x, extrusion->y, extrusion->z}, n, ax, ay, w;
    QZ_UNITVECTOR(&ext, &n);
    // Within 1/64 of the z axis a cross product with world z would be too short to give a steady
    // direction, so world y is used there.
    const double limit = 0.015625 - tol(0.015625);
    if (std::fabs(n.x) < limit && std::fabs(n.y) < limit)
        w = {0, 0, 0, 1, 0};
    else
        w = {0, 0, 0, 0, 1};
    // For the extrusion (0, 0, 1) this is y cross z = x, and the next product z cross x = y, so
    // the axes equal the world's.
    QZ_CROSSPRODUCT(&w, &n, &ax);
    QZ_UNITVECTOR(&ax, &ax);
    QZ_CROSSPRODUCT(&n, &ax, &ay);
    QZ_UNITVECTOR(&ay, &ay);
    out->origin = *origin;
    out->extrusion = *extrusion;
    out->x_axis = {ax.x, ax.y, ax.z};
    out->y_axis = {ay.x, ay.y, ay.z};
    out->z_axis = {n.x, n.y, n.z};
    QZ_GETIDMATRIX3D(out->reduce);
    QZ_GETIDMATRIX3D(out->restore);
    QZ_PNT_3D sph;
    QZ_RECTTOSPHER(&out->z_axis, &sph);
    double thetaD = sph.y * 57.2957795131, phiD = sph.z * 57.2957795131;
    QZ_ROTATIONMATRIX3D(2, -thetaD, nullptr, out->reduce);
    QZ_ROTATIONMATRIX3D(1, phiD, nullptr, out->reduce);
    QZ_PNT_3D axr;
    // Carries the x axis through the two turns made so far; the third turn needs its angle after
    // them, so this cannot move up or down.
    QZ_TRANSFORMPNT3D(out->reduce, &out->x_axis, &axr);
    QZ_PNT_3D axs;
    QZ_RECTTOSPHER(&axr, &axs);
    double alphaD = axs.y * 57.2957795131;
    QZ_ROTATIONMATRIX3D(2, -alphaD, nullptr, out->reduce);
    // The same three turns with opposite signs and in reverse order, which makes restore the
    // inverse of reduce.
    QZ_ROTATIONMATRIX3D(2, alphaD, nullptr, out->restore);
    QZ_ROTATIONMATRIX3D(1, -phiD, nullptr, out->restore);
    return QZ_ROTATIONMATRIX3D(2, thetaD, nullptr, out->restore);
}
