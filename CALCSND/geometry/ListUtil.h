#pragma once
// Create, store and append a calculation record, or delete every record of a list and empty it. Each gives
// 0 (the deleting walks -2005 after a complete walk) or the first failing database code.

#include "CALCSND/geometry/FIntersect.h"
#include "CALCSND/geometry/FLeg.h"

class PtBase;
class FReceiver;

int16 AddSegment(PtBase* db, FSegmentIndirectLSet* list, FSegment* segment);
int16 AddLeg(PtBase* db, FLegIndirectLSet* list, FSegment* segment, float alongBase, float fromBase,
             float alongSegment);
// With a leg line: the angle between it and the segment, and the side of the segment the receiver end lies
// on.
int16 AddIntersect(PtBase* db, FIntersectIndirectLSet* list, FSegment* segment, float fromBase,
                   float alongSegment, FSegment* legLine);
// The crossing at the receiver end (fromBase 1) on a one-point segment of the receiver.
int16 AddReceiverEnd(PtBase* db, FIntersectIndirectLSet* list, FReceiver* receiver);
int16 DeleteAllLegs(FLegIndirectLSet* list);
int16 DeleteAllSegments(FSegmentIndirectLSet* list);

inline constexpr const char* kListUtilFile = "..\\CALCSND\\LISTUTIL";
