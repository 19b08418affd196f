#pragma once
// The values of a run that the calculation can take. The bounds lie beyond anything a site holds and
// anything the input dialogs accept in either unit system, and well inside what single-precision
// arithmetic survives; values are held in English units.

#include "platform/base/WinTypes.h"

#include <vector>

class Float32Converter;
class FPoint;
class FPolylineObject;

// Feet, for x, y and z: every projected coordinate system, and squares far from overflowing a float.
inline constexpr double kMaxCheckCoordinate = 1e9;
// Feet, for heights, limits, increments and widths, none of which may be negative.
inline constexpr double kMaxCheckLength = 1e7;
// Miles per hour. A flow with vehicles must move at kMinCheckSpeed at least: its energy grows as the
// inverse of its speed.
inline constexpr double kMinCheckSpeed = 1.0;
inline constexpr double kMaxCheckSpeed = 200.0;
// Vehicles, hourly or daily.
inline constexpr int32 kMaxCheckVolume = 999999;

bool CoordinateInRange(double value);
bool LengthInRange(double value);
bool SpeedInRange(double value);
bool VolumeInRange(int32 value);

// One value out of range: the point it belongs to (none for the object's own), its name in messages and
// the stored value with its converter.
struct FValueFault {
    const FPoint* point;
    const char* field;
    const Float32Converter* value;
};

// The object's own values first, then the first bad value of each point, in point order.
std::vector<FValueFault> ValueFaults(const FPolylineObject& object, const std::vector<FPoint*>& points);
