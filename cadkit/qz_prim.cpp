/*
 * Fills the kit's primitive records from plain numbers. The line setters and the 3D box setter go
 * through the point setters, and two functions are second names that forward to another setter.
 * Values are stored as given, with no sorting, range check or normalising, so the caller is
 * answerable for their order.
 */
#include "cadkit/qz_prim.h"

void QZ_SET_PNT_2D(double x, double y, QZ_PNT_2D* p) {
    p->x = x;
    p->y = y;
}

void QZ_SET_PNT_3D(double x, double y, double z, QZ_PNT_3D* p) {
    p->x = x;
    p->y = y;
    p->z = z;
}

void QZ_SET_LINE_2D(double x1, double y1, double x2, double y2, QZ_LINE_2D* l) {
    QZ_SET_PNT_2D(x1, y1, &l->p1);
    QZ_SET_PNT_2D(x2, y2, &l->p2);
}

void QZ_SET_LINE_3D(double x1, double y1, double z1, double x2, double y2, double z2, QZ_LINE_3D* l) {
    QZ_SET_PNT_3D(x1, y1, z1, &l->p1);
    QZ_SET_PNT_3D(x2, y2, z2, &l->p2);
}

// The corners aren't sorted. QZ_IN_RECTANGLE needs the smaller x and y first, so swapped corners
// make it reject points that lie inside.
void QZ_SET_RECT_2D(double x1, double y1, double x2, double y2, QZ_RECT_2D* r) {
    r->x1 = x1;
    r->y1 = y1;
    r->x2 = x2;
    r->y2 = y2;
}

void QZ_SET_RECT_3D(double x1, double y1, double z1, double x2, double y2, double z2, QZ_RECT_3D* r) {
    QZ_SET_PNT_3D(x1, y1, z1, &r->min);
    QZ_SET_PNT_3D(x2, y2, z2, &r->max);
}

// Accepts a null record, unlike the other setters, and returns unit either way.
int16 QZ_SET_ARC_2D(double cx, double cy, double radius, int16 unit, double start, double end, QZ_ARC_2D* a) {
    if (a) {
        a->cx = cx;
        a->cy = cy;
        a->radius = radius;
        a->unit = unit;
        a->start = start;
        a->end = end;
    }
    return unit;
}

void QZ_SET_CIRCLE_2D(double cx, double cy, double radius, QZ_CIRCLE_2D* c) {
    c->cx = cx;
    c->cy = cy;
    c->radius = radius;
}

void QZ_SET_CIRCLE(double cx, double cy, double radius, QZ_CIRCLE_2D* c) {
    QZ_SET_CIRCLE_2D(cx, cy, radius, c);
}

// Arguments pair each base coordinate with its direction, x0, dx, y0, dy; passing the point first
// and then the direction would swap dx and y0 unnoticed.
void QZ_SET_PLE(double x0, double dx, double y0, double dy, QZ_PLE* l) {
    l->x0 = x0;
    l->dx = dx;
    l->y0 = y0;
    l->dy = dy;
}

void QZ_SET_PLE_3D(double x0, double dx, double y0, double dy, double z0, double dz, QZ_PLE_3D* l) {
    l->x0 = x0;
    l->dx = dx;
    l->y0 = y0;
    l->dy = dy;
    l->z0 = z0;
    l->dz = dz;
}

void QZ_SET_PLES(double x0, double dx, double y0, double dy, double z0, double dz, QZ_PLE_3D* l) {
    QZ_SET_PLE_3D(x0, dx, y0, dy, z0, dz, l);
}

void QZ_SET_VECTOR_3D(double x, double y, double z, double u, double v, QZ_VECTOR_3D* vec) {
    vec->x = x;
    vec->y = y;
    vec->z = z;
    vec->u = u;
    vec->v = v;
}

// Hands flag back, but needs a valid record.
int16 QZ_SET_POLY_3D(double x, double y, double z, int16 flag, QZ_POLY_3D* p) {
    p->x = x;
    p->y = y;
    p->z = z;
    p->flag = flag;
    return flag;
}
