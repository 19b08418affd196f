/*
 * Builds and applies 3x3 transforms of the plane. The translate, rotate, reflect and shear
 * builders each fill a local identity matrix with their own terms and let QZ_MAT33MULT append it
 * to the caller's matrix. That matrix must therefore be initialised first, and the steps act on a
 * point in the order they were added.
 */
#include <cmath>
#include <cstring>

#include "cadkit/qz_list.h"
#include "cadkit/qz_plane.h"

void QZ_GETIDMATRIX2D(QZ_MATRIX2D m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = i == j ? 1 : 0;
}

void QZ_MOVEMATRIX2D(const QZ_MATRIX2D source, QZ_MATRIX2D destination) {
    std::memmove(destination, source, sizeof(QZ_MATRIX2D));
}

void QZ_MAT33MULT(const QZ_MATRIX2D t, QZ_MATRIX2D m) {
    double r[3][3];
    // Collected in r because the entries of m are still being read; this also lets t and m be the
    // same matrix.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = m[i][0] * t[0][j] + m[i][1] * t[1][j] + m[i][2] * t[2][j];
    std::memcpy(m, r, sizeof r);
}

void QZ_TRANSLATEMATRIX2D(double dx, double dy, QZ_MATRIX2D m) {
    QZ_MATRIX2D t;
    QZ_GETIDMATRIX2D(t);
    t[2][0] = dx;
    t[2][1] = dy;
    QZ_MAT33MULT(t, m);
}

// Degrees, counterclockwise when positive. The third row keeps the pivot fixed: 90 degrees about
// (1, 0) gives the row (1, -1), so (1, 0) maps to (0 + 1, 1 - 1), itself.
void QZ_ROTATIONMATRIX2D(double angle, const QZ_PNT_2D* pivot, QZ_MATRIX2D m) {
    double a = angle * 0.01745329252, s = std::sin(a), c = std::cos(a);
    QZ_MATRIX2D t;
    QZ_GETIDMATRIX2D(t);
    t[0][0] = c;
    t[0][1] = s;
    t[1][0] = -s;
    t[1][1] = c;
    t[2][0] = pivot->x + s * pivot->y - c * pivot->x;
    t[2][1] = pivot->y - s * pivot->x - c * pivot->y;
    QZ_MAT33MULT(t, m);
}

void QZ_REFLECTMATRIX2D(int16 type, QZ_MATRIX2D m) {
    QZ_MATRIX2D t;
    QZ_GETIDMATRIX2D(t);
    // Only the low byte counts: 1 negates x, 2 both, 3 swaps them, 4 swaps and negates, others
    // negate y.
    switch (type & 0xff) {
    case 1:
        t[0][0] = -1;
        break;
    case 2:
        t[0][0] = t[1][1] = -1;
        break;
    case 3:
        t[0][0] = t[1][1] = 0;
        t[0][1] = t[1][0] = 1;
        break;
    case 4:
        t[0][0] = t[1][1] = 0;
        t[0][1] = t[1][0] = -1;
        break;
    default:
        t[1][1] = -1;
        break;
    }
    QZ_MAT33MULT(t, m);
}

void QZ_SHEARMATRIX2D(int16 type, double value, QZ_MATRIX2D m) {
    QZ_MATRIX2D t;
    QZ_GETIDMATRIX2D(t);
    if ((type & 0xff) == 1)
        t[0][1] = value;
    else
        t[1][0] = value;
    QZ_MAT33MULT(t, m);
}

void QZ_TRANSFORMPNT2D(const QZ_MATRIX2D m, const QZ_PNT_2D* in, QZ_PNT_2D* out) {
    // Both results are formed before either is stored, so in and out may be the same point.
    double x = m[0][0] * in->x + m[1][0] * in->y + m[2][0];
    double y = m[0][1] * in->x + m[1][1] * in->y + m[2][1];
    out->x = x;
    out->y = y;
}

void QZ_ROTATEPNT2D(double angle, const QZ_PNT_2D* pivot, const QZ_PNT_2D* in, QZ_PNT_2D* out) {
    if (std::fabs(angle) <= QZ_TOL) {
        *out = *in;
        return;
    }
    double a = angle * 0.01745329252, s = std::sin(a), c = std::cos(a);
    double x = in->x - pivot->x, y = in->y - pivot->y;
    out->x = pivot->x + x * c - y * s;
    out->y = pivot->y + y * c + x * s;
}
