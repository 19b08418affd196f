#pragma once
// Window clipping of plane segments and point-in-polygon tests over kit vertex lists.

#include "cadkit/qz_types.h"

int16 QZ_CLIP_REGION_CODE(const QZ_RECT_2D* window, const QZ_PNT_2D* point);
void QZ_CLIPWINDOW(const QZ_RECT_2D* window, const QZ_LINE_2D* segment, int16 mode, QZ_LINE_2D* out1,
                   QZ_LINE_2D* out2);

int16 QZ_INPOLYGONL(const QZ_PNT_2D* point, LL_LIST_HDR* polygon);
int16 QZ_ONPOLYGONL(const QZ_PNT_2D* point, LL_LIST_HDR* polygon);
int16 XX_INSIDE(LL_LIST_HDR* polygon, const QZ_PNT_2D* point, const QZ_LINE_2D* ray);
