#pragma once
// Plan (x, y) geometry on the run's points and the calculation's segments. Points are read and written in
// single precision; the sums are formed as given for each function, so results match to the last digit.

#include "CALCSND/geometry/PointPosition.h"
#include "platform/base/WinTypes.h"

class FPoint;
struct QZ_DATA_AREA;
class FSegment;

inline constexpr double kCalcEpsilon = 1e-7;
inline constexpr double kParamLow = -1e-7;
inline constexpr double kParamHigh = 1.0 + 1.0 * kCalcEpsilon + kCalcEpsilon;

// A crossing test's result: the ray from a viewpoint P through a point A against a segment.
using CrossingRecord = PointPosition;

// A parameter interval on one segment's scale, low <= high.
struct ParamInterval {
    float low = 0.0f;
    float high = 0.0f;
};

double SafeReciprocal(double x);
double PlanDistance(const FPoint& a, const FPoint& b);
// 0 left of the line first -> second, 1 right, 2 on the line or a degenerate segment.
int16 SideOfSegmentLine(const FSegment& segment, const FPoint& point);
// Turns the point clockwise (y north) about centre by angle radians.
FPoint& RotatePointAbout(FPoint& point, const FPoint& centre, float angle);
// The acute angle between the segments' lines in radians.
float AngleBetweenSegmentLines(const FSegment& segment1, const FSegment& segment2);
// 1 when the segments cross; t along segment 1 (u along segment 2) are written even when they do not.
int16 SegmentCrossingOnFirst(const FSegment& segment1, const FSegment& segment2, float& t);
int16 SegmentCrossing(const FSegment& segment1, const FSegment& segment2, float& t, float& u);
FPoint& PointAtFraction(FPoint& out, const FSegment& segment, float fraction);
FPoint& MirrorPointAcrossSegmentLine(FPoint& out, const FPoint& p, const FSegment& segment);
void ClassifyRayCrossing(CrossingRecord& record, const FPoint& a, const FPoint& viewpoint,
                         const FSegment& segment);
void ClassifyRayCrossingInInterval(CrossingRecord& record, const FPoint& a, const FPoint& viewpoint,
                                   const FSegment& segment, ParamInterval interval);
// 1 when part of the segment lies inside the circle, with that part's interval.
int16 CircleSegmentInterval(const FPoint& centre, float radius, const FSegment& segment, ParamInterval& out);
// 1 when part of b lies behind a as seen from viewpoint, with that part on b and the part of a covering it.
int16 ShadowOverlap(const FPoint& viewpoint, const FSegment& a, const FSegment& b, ParamInterval& onA,
                    ParamInterval& onB);
// The angle at c between a and b.
float ViewingAngle(const FPoint& a, const FPoint& b, const FPoint& c);
// Appends a point entity at the point (angle 0, colour by layer) to the drawing's entities.
void AddPointEntity(QZ_DATA_AREA* drawing, const char* layer, const char* lineType, const FPoint& point);
