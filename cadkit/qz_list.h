#pragma once
// Lists, the smallest heap records, the memory-error log and the kit's small numeric functions.

#include "cadkit/qz_types.h"

inline constexpr double QZ_TOL = 1e-7;

LL_LIST_HDR* LL_CREATE_LIST();
void LL_INIT_LIST_HDR(LL_LIST_HDR* list);
int16 LL_ADD_LIST_ITEM(LL_LIST_HDR* list, int16 where, void* data, int16 data_type);
void* LL_DELETE_LIST_ITEM(LL_LIST_HDR* list, int16 which, int16 move);
int16 LL_SET_LIST_CURRPNTR(LL_LIST_HDR* list, int16 how);
void* LL_GET_LIST_DATA(LL_LIST_HDR* list);
int16 LL_GET_DATATYPE(LL_LIST_HDR* list);
int16 LL_GET_LIST_COUNT(LL_LIST_HDR* list);
int16 LL_PURGE_LIST(LL_LIST_HDR* list);

char* QZ_CREATE_CHAR_ARRAY(int16 n);
QZ_POLY_2D* QZ_CREATE_POLY_2D();
QZ_POLY_3D* QZ_CREATE_POLY_3D();
QZ_RNUMBER* QZ_CREATE_RNUMBER();
void QZ_MEMERR(const char* location);
int16 QZ_PURGE_POLYGON(LL_LIST_HDR* list);

double QZ_DEGREES(double x);
double QZ_RADIAN(double x);
double QZ_INVERSE(double x);
double QZ_RMAX(double a, double b);
double QZ_RMIN(double a, double b);
double QZ_SUMSQRDPARMS(double a, double b);
void QZ_SETTOZERO(double* value);
void QZ_INITGEOMETRY();

// A heap copy of a non-empty text (null for null or empty text); the kit's strings are all made so.
char* qz_copy_text(const char* text);
// Replaces an owned string: frees the old one, copies a non-empty new text, leaves none for empty text.
void qz_replace_text(char** field, const char* text);
// tol(r) = 1e-7 + 1e-7 * |r|
double qz_tol(double r);
