/*
 * Declares functions that read and write structs and arrays owned by the caller, and the record
 * that QZ_DEF_ENTITY_COORDSYS fills. Results go through the last pointer, while the int16 values
 * are status codes or counts whose meaning differs: QZ_LINEEQSPACE returns 0 for success,
 * QZ_INTLINEPLANE_PLE returns 1 for a hit. Angles differ too: polygon starts and rotations are in
 * degrees, arcs and spherical coordinates in radians.
 */
#pragma once
// The kit's space geometry: vectors, lines and planes, spherical coordinates, vertex lists, entity
// coordinate systems and 4x4 transforms (row vectors, translation in the last row, M := M x T).

#include "cadkit/qz_types.h"

struct QZ_ENTITY_COORDSYS {
    QZ_PNT_3D origin;
    // Kept as passed in; z_axis holds the same direction at length 1.
    QZ_PNT_3D extrusion;
    QZ_PNT_3D x_axis, y_axis, z_axis;
    // Rotation only: origin is not part of either matrix, so points have to be shifted separately.
    QZ_MATRIX3D reduce;
    // Inverse of reduce.
    QZ_MATRIX3D restore;
};

void QZ_CROSSPRODUCT(const QZ_VECTOR_3D* a, const QZ_VECTOR_3D* b, QZ_VECTOR_3D* out);
void QZ_UNITVECTOR(const QZ_VECTOR_3D* in, QZ_VECTOR_3D* out);
double QZ_DISTANCESPACE(const QZ_PNT_3D* p1, const QZ_PNT_3D* p2);
int16 QZ_SAMEPNT3D(const QZ_PNT_3D* p1, const QZ_PNT_3D* p2);
int16 QZ_LINEEQSPACE(const QZ_PNT_3D* p1, const QZ_PNT_3D* p2, QZ_PLE_3D* out);
void QZ_MPLINESPACE(const QZ_LINE_3D* line, QZ_PNT_3D* out);
void QZ_BOX_LINE3D(const QZ_LINE_3D* in, QZ_LINE_3D* out);
int16 QZ_INTLINEPLANE_PLE(const QZ_PLE_3D* line, const QZ_PLANE* plane, QZ_PNT_3D* out);
int16 QZ_PLANEEQ_3P(const QZ_PNT_3D* p1, const QZ_PNT_3D* p2, const QZ_PNT_3D* p3, QZ_PLANE* out);
int16 XX_PLANECOEFF(const QZ_PNT_3D* p0, double ux, double uy, double uz, double vx, double vy, double vz,
                    QZ_PLANE* out);

void QZ_RECTTOSPHER(const QZ_PNT_3D* in, QZ_PNT_3D* out);
int16 QZ_SPHERTORECT(const QZ_PNT_3D* in, QZ_PNT_3D* out);

// Returns n, or 0 when the radius is zero and a single vertex was added.
int16 QZ_REGPOLYXYZPNTS(const QZ_PNT_3D* centre, double radius, int16 n, int16* counter, double start_angle,
                        LL_LIST_HDR* list);
// Returns 0 in every case; the count goes through out, which may be null.
int16 QZ_CIRCLEPNTS_3D(double cx, double cy, double cz, double radius, int16 n, int16* out,
                       LL_LIST_HDR* list);
int16 QZ_ARCPNTS_3D(double cx, double cy, double cz, double radius, double start, double end, int16 n,
                    LL_LIST_HDR* list);

int16 QZ_DEF_ENTITY_COORDSYS(const QZ_PNT_3D* origin, const QZ_PNT_3D* extrusion, QZ_ENTITY_COORDSYS* out);

void QZ_GETIDMATRIX3D(QZ_MATRIX3D m);
void QZ_MOVEMATRIX3D(const QZ_MATRIX3D source, QZ_MATRIX3D destination);
// Changes m in place to m x t, so it takes the added step first and the accumulated matrix second.
void QZ_MAT44MULT(const QZ_MATRIX3D t, QZ_MATRIX3D m);
void QZ_MAT_MULT(const QZ_MATRIX3D a, const QZ_MATRIX3D b, QZ_MATRIX3D c);
int16 QZ_MULT_VECTOR(const QZ_MATRIX3D m, const double* in, double* out);
void QZ_TRANSFORMPNT3D(const QZ_MATRIX3D m, const QZ_PNT_3D* in, QZ_PNT_3D* out);
void QZ_TRANSLATEMATRIX3D(double dx, double dy, double dz, QZ_MATRIX3D m);
// A null pivot scales about the origin.
int16 QZ_SCALEMATRIX3D(double sx, double sy, double sz, const QZ_PNT_3D* pivot, QZ_MATRIX3D m);
void QZ_REFLECTMATRIX3D(int16 type, QZ_MATRIX3D m);
// Returns 57 for an axis line without length, otherwise 0; axis is read for type 3 only.
int16 QZ_ROTATIONMATRIX3D(int16 type, double angle, const QZ_LINE_3D* axis, QZ_MATRIX3D m);
double QZ_GET_DET22(double a, double b, double c, double d);
double QZ_GET_DET33(double a, double b, double c, double d, double e, double f, double g, double h, double i);
double QZ_GET_DET44(const QZ_MATRIX3D m);
void QZ_GET_ADJOINT_MATRIX3D(const QZ_MATRIX3D m, QZ_MATRIX3D out);
// Returns 1 when the determinant is within tolerance of zero, and out is then no inverse.
int16 QZ_GETINVERSEMATRIX3D(const QZ_MATRIX3D m, QZ_MATRIX3D out);
void QZ_PERSPECTIVE(const QZ_PNT_3D* p, const QZ_PNT_3D* origin, const QZ_MATRIX3D m, QZ_PNT_3D* out);
