#pragma once
// Lines of sight of a barrier design: where the line from a design receiver to the traffic on a nearby
// roadway (raised by the subsource height) passes a barrier segment, and whether the barrier at its chosen
// height blocks it.

#include "platform/base/WinTypes.h"

class FBarrierDesign;
class FBarrierPoint;
class FLosLine;
class FPerturb;
class FVEPDocument;
class IProgressGauge;
class PtBase;
template <class T> class PtLSet;

inline constexpr const char* kLosFile = "..\\CALCSND\\LOS";

// Sight-line status values.
enum : int16 { kLosNotEvaluated = 0, kLosClear = 1, kLosBlocked = 2, kLosBelowGround = 4 };

// Replaces the design's sight lines by those of its barriers, receivers and the run's roadways; every
// new line has status 0.
void CalculateLineOfSight(HWND parent, FBarrierDesign& design, FVEPDocument& doc);
// Sets the status of every sight line for the design's chosen heights; 0 or the database code.
int16 UpdateLineOfSightStatus(FBarrierDesign& design, IProgressGauge* gauge);
// b1, b2: the segment's barrier points; n the segment's chosen perturbation number; next the number of
// the following segment of the same barrier, or null for the last segment.
int16 LosStatusAtSegment(int16 n, const int16* next, const FBarrierPoint& b1, const FBarrierPoint& b2,
                         const FLosLine& line);
int16 AddLosLine(PtLSet<FLosLine>& set, FLosLine* line, PtBase* database);
int16 DeleteLosLines(PtLSet<FLosLine>& set);
int16 FlushLineOfSight(FBarrierDesign& design);
