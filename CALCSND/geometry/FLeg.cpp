/*
 * Copies, fills and stores a leg; a copy shares the segment through its own hold, and alongBase,
 * the sorting position, is persisted through Key.
 */
#include "CALCSND/geometry/FLeg.h"

PT_DEFINE_CLASS(FLeg, FRunTime, kClassLeg, PtMemoryResident);

FLeg::FLeg(const FLeg& other)
    : FRunTime(other), segment(other.segment), alongBase(other.alongBase), fromBase(other.fromBase),
      alongSegment(other.alongSegment) {}

FLeg::FLeg(FSegment* s, float along, float from, float alongSeg)
    : segment(s), alongBase(along), fromBase(from), alongSegment(alongSeg) {}

void FLeg::persist(PtArchive& ar) {
    ar(segment);
    ar.Key("alongBase", alongBase);
    ar(fromBase, alongSegment);
}
