/*
 * Plain records without constructors, so a local one declared without an initializer holds
 * indeterminate values. Lists are doubly linked: a header points at the first, last and current
 * items, and each item carries an untyped data pointer beside a type code. The geometry records
 * hold doubles, apart from the int16 unit and flag fields.
 */
#pragma once
// The drawing kit's smallest records: lists, points, segments, boxes, arcs, lines and polygon vertices.

#include "platform/base/WinTypes.h"

// List position codes.
inline constexpr int16 LL_HEAD = 0;
inline constexpr int16 LL_TAIL = 1;
inline constexpr int16 LL_NEXT = 2;
inline constexpr int16 LL_PREVIOUS = 3;
inline constexpr int16 LL_CURRENT = 4;

// List data types of records that are not entities or tables.
inline constexpr int16 QZ_DT_BLOCK = 9;
inline constexpr int16 QZ_DT_ATTRIB = 12;
inline constexpr int16 QZ_DT_VERTEX = 14;
inline constexpr int16 QZ_DT_POLY_2D = 62;
inline constexpr int16 QZ_DT_POLY_3D = 63;
inline constexpr int16 QZ_DT_RNUMBER = 81;
inline constexpr int16 QZ_DT_VALUE = 82;
inline constexpr int16 QZ_DT_STRING = 101;

struct LL_LIST_ITEM {
    // Has no type of its own: the cast comes from data_type, or from knowing which list is walked.
    void* data;
    int16 data_type;
    LL_LIST_ITEM* prev;
    LL_LIST_ITEM* next;
};

struct LL_LIST_HDR {
    LL_LIST_ITEM* first;
    LL_LIST_ITEM* last;
    LL_LIST_ITEM* current;
    // Signed 16 bits, so it can count at most 32767 items.
    int16 count;
};

struct QZ_PNT_2D {
    double x, y;
};

struct QZ_PNT_3D {
    double x, y, z;
};

struct QZ_LINE_2D {
    QZ_PNT_2D p1, p2;
};

struct QZ_LINE_3D {
    QZ_PNT_3D p1, p2;
};

struct QZ_RECT_2D {
    double x1, y1, x2, y2;
};

struct QZ_RECT_3D {
    QZ_PNT_3D min, max;
};

struct QZ_ARC_2D {
    double cx, cy, radius;
    int16 unit; // 0 radians, 1 degrees, 2 pseudo-angle
    // Both angles are measured in unit: a half turn is about 3.14159 with unit 0 and 180 with unit
    // 1.
    double start, end;
};

struct QZ_CIRCLE_2D {
    double cx, cy, radius;
};

struct QZ_ILE {
    double a, b, c;
};

struct QZ_PLE {
    double x0, y0, dx, dy;
};

struct QZ_PLE_3D {
    double x0, y0, z0, dx, dy, dz;
};

struct QZ_VECTOR_3D {
    double u, v, x, y, z;
};

struct QZ_PLANE {
    double a, b, c, d;
};

struct QZ_POLY_2D {
    int16 flag;
    double x, y;
};

struct QZ_POLY_3D {
    int16 flag;
    double x, y, z;
};

struct QZ_RNUMBER {
    double value;
};

using QZ_MATRIX3D = double[4][4];
using QZ_MATRIX2D = double[3][3];
