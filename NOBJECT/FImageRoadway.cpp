/*
 * Stores an image roadway with its references to the barrier and the roadway, and makes default
 * points and objects: templates and preferences are ignored, so nothing is copied or numbered.
 */
#include "NOBJECT/FImageRoadway.h"

#include "platform/objdb/PtArchive.h"

PT_DEFINE_CLASS(FImageRoadway, FPolylineObject, 110, 0);

void FImageRoadway::persist(PtArchive& ar) {
    FPolylineObject::persist(ar);
    ar.Key("name", name);
    ar(barrier, roadway, points);
}

void FImageRoadway::ReportName(PtString* out) const {
    if (out)
        *out = name;
}

FPoint* FImageRoadway::CreatePoint(FPreferences*, FPoint*) {
    return new FImageRoadPoint();
}

FPolylineObject* FImageRoadway::Duplicate(FPreferences*) {
    return new FImageRoadway();
}
