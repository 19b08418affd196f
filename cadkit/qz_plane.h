/*
 * Declares plane functions that take caller-owned records by pointer and write results through the
 * last pointers. Angles come in three forms, degrees, radians and a pseudo-angle of one unit per
 * quadrant, and the code that selects the form differs between functions. The line functions take
 * implicit equations, point-and-direction equations or segments; equations are made from two
 * points first and can then be normalised or intersected.
 */
#pragma once
// The kit's plane geometry: directions and pseudo-angles, quadrants, lines and their intersections, arcs
// and circles, and the 3x3 transforms of the plane.

#include "cadkit/qz_types.h"

// Rounded to ten decimals, far finer than the 1e-7 tolerance, and exact multiples of each other,
// so quadrant limits and full turns agree.
inline constexpr double QZ_PI_2 = 1.5707963268;
inline constexpr double QZ_PI = 3.1415926536;
inline constexpr double QZ_3PI_2 = 4.7123889804;
inline constexpr double QZ_2PI = 6.2831853072;

// Angles, quadrants and distances.
int16 QZ_SAMEPNT(const QZ_PNT_2D* p1, const QZ_PNT_2D* p2);
double QZ_DISTANCE(const QZ_PNT_2D* p1, const QZ_PNT_2D* p2);
int16 QZ_IN_RECTANGLE(const QZ_RECT_2D* rect, const QZ_PNT_2D* point);
double QZ_TANHALFANGLE(const double* t);
// unit: 0 pseudo-angle, 1 degrees, 2 radians.
double QZ_ARCANGLE(int16 unit, const QZ_PNT_2D* p1, const QZ_PNT_2D* p2);
// flag 1 gives radians, any other value degrees.
double QZ_ANGLEPARMTAN(int16 flag, double p);
// unit: 0 degrees, 2 pseudo-angle, otherwise radians.
void QZ_PNTANGLEDIST(int16 unit, const QZ_PNT_2D* point, double distance, double angle, QZ_PNT_2D* out);
int16 QZ_QUADRANT_PNT(const QZ_PNT_2D* vector);
int16 QZ_QUADRANT_DEG(double degrees);
int16 QZ_QUADRANT_RAD(double radians);
int16 QZ_QUADRANT(int16 type, double value, const QZ_PNT_2D* vector);
// Degrees only, and both angles should already lie within one turn, since at most one turn is
// added.
double QZ_ANGLE_DIFF(double a, double b);

// Lines, point tests and intersections.
int16 QZ_LINEEQ_ILE(const QZ_PNT_2D* p1, const QZ_PNT_2D* p2, QZ_ILE* ile);
// Like QZ_LINEEQ_ILE, returns 0 on success and 2 for coincident points, so success is the false
// value here.
int16 QZ_LINEEQ_PLE(const QZ_PNT_2D* p1, const QZ_PNT_2D* p2, QZ_PLE* ple);
// Normalises in place; returns 0, or 3 if a and b are too small.
int16 QZ_NORMAL_ILE(QZ_ILE* ile);
// Returns 0, or 4 if the direction is too short. Only the direction is scaled; the base point
// stays.
int16 QZ_NORMAL_PLE(QZ_PLE* ple);
int16 QZ_LINEBISECTOR(const QZ_PNT_2D* p1, const QZ_PNT_2D* p2, QZ_ILE* ile);
void QZ_LINE_RECT(const QZ_LINE_2D* segment, QZ_RECT_2D* rect);
double QZ_DISTPNTLN_LS(const QZ_PNT_2D* point, const QZ_LINE_2D* segment);
double QZ_DISTPNTLN_PLE(const QZ_PNT_2D* point, const QZ_PLE* ple);
double QZ_ANGLE_LINES_RAD(const QZ_ILE* ile1, const QZ_ILE* ile2);
int16 QZ_INBETWEEN(const QZ_LINE_2D* segment, const QZ_PNT_2D* point);
int16 QZ_POINTONLINE(const QZ_LINE_2D* segment, const QZ_PNT_2D* point);
// The intersection functions, unlike the equation makers above, return 1 when a point is found and
// 0 otherwise.
int16 QZ_INTERSECT_ILE(const QZ_ILE* ile1, const QZ_ILE* ile2, QZ_PNT_2D* point);
int16 QZ_INTERSECT_PLE(const QZ_PLE* ple1, const QZ_PLE* ple2, QZ_PNT_2D* point);
int16 QZ_INTERSECT_ILS(const QZ_ILE* ile, const QZ_LINE_2D* segment, QZ_PNT_2D* point);
int16 QZ_INTERSECT_LS(const QZ_LINE_2D* seg1, const QZ_LINE_2D* seg2, QZ_PNT_2D* point);
// The form that also reports why there is no crossing; QZ_INTERSECT_LS is the same test without
// status.
int16 QZ_INTERSECTLS(const QZ_LINE_2D* seg1, const QZ_LINE_2D* seg2, QZ_PNT_2D* point, unsigned char* status);
int16 QZ_LINELOC(const QZ_LINE_2D* s, const QZ_LINE_2D* r);

// Arcs and circles.
int16 QZ_ARC_3PNTS(const QZ_PNT_2D* p1, const QZ_PNT_2D* p2, const QZ_PNT_2D* p3, QZ_ARC_2D* arc);
void QZ_ARC_SEB(const QZ_PNT_2D* start, const QZ_PNT_2D* end, double bulge, QZ_ARC_2D* arc);
void QZ_ARC_LSEB(const QZ_LINE_2D* segment, const QZ_PNT_2D* start, const QZ_PNT_2D* end, double bulge,
                 QZ_ARC_2D* arc);
double QZ_ARCLENGTH(const QZ_ARC_2D* arc);
void QZ_ARC_END_PNTS(const QZ_ARC_2D* arc, QZ_PNT_2D* start, QZ_PNT_2D* end);
int16 QZ_ARCPNTS(const QZ_ARC_2D* arc, int16 n, LL_LIST_HDR* list, int16* count);
void QZ_ARCRECTANGLE(const QZ_CIRCLE_2D* circle, const QZ_PNT_2D* start, const QZ_PNT_2D* end,
                     QZ_RECT_2D* rect);
void QZ_ARC_RECT(const QZ_CIRCLE_2D* circle, const QZ_PNT_2D* start, const QZ_PNT_2D* end, QZ_RECT_2D* rect);
void QZ_SAMEQUADRANT(QZ_RECT_2D* rect, const QZ_PNT_2D* start, const QZ_PNT_2D* end, int16 quadrant,
                     const QZ_CIRCLE_2D* circle);
int16 QZ_INTCIRCLELN_LS(const QZ_CIRCLE_2D* circle, const QZ_LINE_2D* segment, QZ_PNT_2D* p1, QZ_PNT_2D* p2,
                        int16* count);
int16 QZ_INTARCLINE_LS(const QZ_ARC_2D* arc, const QZ_LINE_2D* segment, QZ_PNT_2D* p1, QZ_PNT_2D* p2,
                       int16* count);

// 3x3 matrices: points are row vectors (x, y, 1) multiplying from the left; M := M x T.
void QZ_GETIDMATRIX2D(QZ_MATRIX2D m);
// Allows source and destination to overlap.
void QZ_MOVEMATRIX2D(const QZ_MATRIX2D source, QZ_MATRIX2D destination);
// The second argument is both the left factor and the result.
void QZ_MAT33MULT(const QZ_MATRIX2D t, QZ_MATRIX2D m);
void QZ_TRANSLATEMATRIX2D(double dx, double dy, QZ_MATRIX2D m);
void QZ_ROTATIONMATRIX2D(double angle, const QZ_PNT_2D* pivot, QZ_MATRIX2D m);
void QZ_REFLECTMATRIX2D(int16 type, QZ_MATRIX2D m);
void QZ_SHEARMATRIX2D(int16 type, double value, QZ_MATRIX2D m);
// Uses only the first two columns of m and does no division, so the third column is taken to be
// (0, 0, 1).
void QZ_TRANSFORMPNT2D(const QZ_MATRIX2D m, const QZ_PNT_2D* in, QZ_PNT_2D* out);
// Rotates one point directly, in degrees, without a matrix.
void QZ_ROTATEPNT2D(double angle, const QZ_PNT_2D* pivot, const QZ_PNT_2D* in, QZ_PNT_2D* out);
