#pragma once
// Device pixels are 16-bit. Geometry far outside the screen must be clipped while still wide, or it wraps.

#include "platform/base/WinTypes.h"

// Saturates a wide coordinate to the 16-bit range (NaN gives 0).
int16 SaturateToInt16(double v);

// Clips the segment (x0,y0)-(x1,y1) to the box [lo, hi] in both axes (Liang-Barsky).
// Returns false when nothing of the segment is inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double lo, double hi);

// The box that every device coordinate is clipped to before it is narrowed: well inside int16, so that a
// clipped line keeps its direction on the screen.
inline constexpr double kDeviceCoordinateLimit = 16000.0;
