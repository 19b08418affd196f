/*
 * Handles a barrier's copying, its archive fields and the making of its points. A new point starts
 * from the barrier's default fields unless it is modelled on one of the barrier's own points.
 * Duplicating goes through the preferences object and not straight to the copy constructor.
 */
#include "NOBJECT/FBarrier.h"

#include "NOBJECT/FPreferences.h"
#include "platform/objdb/PtArchive.h"

PT_DEFINE_CLASS(FBarrier, FAttenuator, 105, 0);

// name, notes, the costs and points are not in the list, so they start from their declared
// defaults: the copy is called "Barrier" and has no points.
FBarrier::FBarrier(const FBarrier& s)
    : FAttenuator(s), barrierType(s.barrierType),
      defaultPerturbationIncrement(s.defaultPerturbationIncrement),
      defaultPerturbationsUp(s.defaultPerturbationsUp), defaultPerturbationsDown(s.defaultPerturbationsDown),
      topWidth(s.topWidth), run(s.run), rise(s.rise), defaultNrcLeft(s.defaultNrcLeft),
      defaultNrcRight(s.defaultNrcRight), defaultOnStructure(s.defaultOnStructure),
      defaultReflections(s.defaultReflections), maxHeight(s.maxHeight), minHeight(s.minHeight),
      defaultHeight(s.defaultHeight) {}

void FBarrier::persist(PtArchive& ar) {
    FAttenuator::persist(ar);
    ar.Key("name", name);
    ar(notes, barrierType, defaultPerturbationIncrement, defaultPerturbationsUp, defaultPerturbationsDown,
       topWidth, run, rise, defaultNrcLeft, defaultNrcRight, defaultOnStructure, defaultReflections, wallCost,
       bermCost, additionalCost, maxHeight, minHeight, defaultHeight, points);
}

FPoint* FBarrier::CreatePoint(FPreferences* preferences, FPoint* templatePoint) {
    auto* source = dynamic_cast<FBarrierPoint*>(templatePoint);
    FBarrierPoint* point = nullptr;
    // A null template, one of another class or one from another barrier fails this test and gives
    // a fresh point.
    if (source && points.Contains(source)) {
        point = new FBarrierPoint(*source);
    } else {
        point = new FBarrierPoint();
        // The defaults are copied by value at creation, so changing them later leaves existing
        // points as they are.
        point->perturbationIncrement = defaultPerturbationIncrement;
        point->perturbationsUp = defaultPerturbationsUp;
        point->perturbationsDown = defaultPerturbationsDown;
        point->height = defaultHeight;
        point->nrcLeft = defaultNrcLeft;
        point->nrcRight = defaultNrcRight;
        point->onStructure = defaultOnStructure;
        point->reflections = defaultReflections;
    }
    if (preferences)
        NumberNewPoint(preferences, preferences->barrierPointCounter, point, 782);
    return point;
}

FPolylineObject* FBarrier::Duplicate(FPreferences* preferences) {
    // Without preferences no barrier is made, so callers must be ready for null.
    return preferences ? preferences->NewBarrier(this) : nullptr;
}

void FBarrier::GetNotes(PtString* out) const {
    if (out)
        *out = notes;
}

void FBarrier::GetName(PtString* out) const {
    if (out)
        *out = name;
}
