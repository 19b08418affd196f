#pragma once
// The contours of a drawing's layer as the contour set file holds them.

#include "CALCSND/contourfiles/ContourSetFile.h"

struct QZ_DATA_AREA;

// The points, texts and polylines of the drawing on layer, in the drawing's order; none for a null drawing.
std::vector<ContourSetEntity> ContourSetEntitiesOf(QZ_DATA_AREA* drawing, const char* layer);
