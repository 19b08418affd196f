/*
 * Turns a wide segment into one MoveTo and one LineTo; when ClipSegment returns false, the pen
 * position stays as it was.
 */
#include "platform/gdi/TDC.h"

#include "platform/gdi/DeviceCoordinates.h"

#include <cmath>

void DrawClippedLine(TDC& dc, double x0, double y0, double x1, double y1) {
    if (!ClipSegment(x0, y0, x1, y1, -kDeviceCoordinateLimit, kDeviceCoordinateLimit))
        return;
    dc.MoveTo(SaturateToInt16(std::lround(x0)), SaturateToInt16(std::lround(y0)));
    dc.LineTo(SaturateToInt16(std::lround(x1)), SaturateToInt16(std::lround(y1)));
}
