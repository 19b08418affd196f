/*
 * Brings wide coordinates into a range fit for 16-bit pixels, by clamping single values or by
 * cutting a segment to a square box.
 */
#include "platform/gdi/DeviceCoordinates.h"

#include <cmath>

int16 SaturateToInt16(double v) {
    if (std::isnan(v))
        return 0;
    // Limits are tested before the cast, which is undefined for values out of range. Within them
    // the fraction is dropped, so -3.7 gives -3.
    if (v >= 32767.0)
        return 32767;
    if (v <= -32768.0)
        return -32768;
    return static_cast<int16>(v);
}

bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double lo, double hi) {
    if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1))
        return false;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - lo, hi - x0, y0 - lo, hi - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        // Entering edges raise t0, leaving edges lower t1. From x -10 to 10 with lo 0, r is -10 /
        // -20 = 0.5, so the start moves to x 0.
        const double r = q[i] / p[i];
        if (p[i] < 0.0) {
            if (r > t1)
                return false;
            if (r > t0)
                t0 = r;
        } else {
            if (r < t0)
                return false;
            if (r < t1)
                t1 = r;
        }
    }
    const double nx0 = x0 + t0 * dx;
    const double ny0 = y0 + t0 * dy;
    const double nx1 = x0 + t1 * dx;
    const double ny1 = y0 + t1 * dy;
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
    return true;
}
