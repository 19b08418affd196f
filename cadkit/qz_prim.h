/*
 * Declares setters that write into records the caller has already allocated; nothing is created or
 * kept.
 */
#pragma once
// Setters of the kit's primitive records: plain stores, values first, record last.

#include "cadkit/qz_types.h"

void QZ_SET_PNT_2D(double x, double y, QZ_PNT_2D* p);
void QZ_SET_PNT_3D(double x, double y, double z, QZ_PNT_3D* p);
void QZ_SET_LINE_2D(double x1, double y1, double x2, double y2, QZ_LINE_2D* l);
void QZ_SET_LINE_3D(double x1, double y1, double z1, double x2, double y2, double z2, QZ_LINE_3D* l);
void QZ_SET_RECT_2D(double x1, double y1, double x2, double y2, QZ_RECT_2D* r);
// The first three values go to min and the next three to max, unsorted.
void QZ_SET_RECT_3D(double x1, double y1, double z1, double x2, double y2, double z2, QZ_RECT_3D* r);
// unit is stored unchecked beside the angles, which aren't converted to match it.
int16 QZ_SET_ARC_2D(double cx, double cy, double radius, int16 unit, double start, double end, QZ_ARC_2D* a);
void QZ_SET_CIRCLE_2D(double cx, double cy, double radius, QZ_CIRCLE_2D* c);
void QZ_SET_CIRCLE(double cx, double cy, double radius, QZ_CIRCLE_2D* c);
// Mind the order: base and direction alternate axis by axis, here and in the 3D forms.
void QZ_SET_PLE(double x0, double dx, double y0, double dy, QZ_PLE* l);
void QZ_SET_PLE_3D(double x0, double dx, double y0, double dy, double z0, double dz, QZ_PLE_3D* l);
void QZ_SET_PLES(double x0, double dx, double y0, double dy, double z0, double dz, QZ_PLE_3D* l);
void QZ_SET_VECTOR_3D(double x, double y, double z, double u, double v, QZ_VECTOR_3D* vec);
int16 QZ_SET_POLY_3D(double x, double y, double z, int16 flag, QZ_POLY_3D* p);
