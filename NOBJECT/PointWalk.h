#pragma once
// The walk over a polyline object's points: from the first point to the last and, on a closed object, once
// more to the first. The objects walk with it, and so do the iterators that keep a walk of their own; each
// keeps its own wrapped flag (1 once the walk has come back to the first point) and says how the set's
// current member is taken.

#include "NOBJECT/FObject.h"
#include "NOBJECT/FPoint.h"

template <class Take> int16 WalkToFirstPoint(FPolylineObject& object, int16& wrapped, Take take) {
    wrapped = 0;
    FPointOnDemandLSet* set = object.GetPointSet();
    if (!set)
        return PtEndOfSet;
    if (int16 code = set->Seek(0, PtFromStart))
        return code;
    return take(*set);
}

template <class Take> int16 WalkToNextPoint(FPolylineObject& object, int16& wrapped, Take take) {
    if (wrapped == 1)
        return PtEndOfSet;
    FPointOnDemandLSet* set = object.GetPointSet();
    if (!set)
        return PtEndOfSet;
    int16 code = set->Seek(1, PtFromCurrent);
    if (code == PtEndOfSet) {
        if (!object.IsClosed())
            return PtEndOfSet;
        code = WalkToFirstPoint(object, wrapped, take);
        wrapped = 1;
        return code;
    }
    if (code != PtOK)
        return code;
    return take(*set);
}
