#pragma once
// What the contour grid asks of a contour calculator: the level of one contour type at a grid node.

#include "platform/base/WinTypes.h"

class ContourCalculator {
public:
    virtual ~ContourCalculator() = default;
    // The level at a node of plan position (x, y) and ground elevation z; GridNoValue when it failed.
    virtual float EvaluatePoint(double x, double y, double z) = 0;
    // 0 sound level, 1 noise reduction, 2 level difference.
    virtual int16 GetContourType() const = 0;
};
