/*
 * Stores a contour zone and makes its points and copies. New points are plain ones, numbered from
 * the zone counter in the preferences but without a name, and the caller inserts them.
 */
#include "NOBJECT/FContourZone.h"

#include "NOBJECT/FPreferences.h"
#include "platform/objdb/PtArchive.h"

PT_DEFINE_CLASS(FContourZone, FPolylineObject, 111, 0);

// The grid settings carry over; name, notes and points start from their defaults.
FContourZone::FContourZone(const FContourZone& s)
    : FPolylineObject(s), contourTolerance(s.contourTolerance), minimumGridSpacing(s.minimumGridSpacing),
      gridHeight(s.gridHeight) {}

void FContourZone::persist(PtArchive& ar) {
    FPolylineObject::persist(ar);
    ar.Key("name", name);
    ar(notes, contourTolerance, minimumGridSpacing, gridHeight, points);
}

FPoint* FContourZone::CreatePoint(FPreferences* preferences, FPoint* templatePoint) {
    // A template counts only when it is already in this zone's set; a null or foreign one gives a
    // default point.
    FPoint* point =
        templatePoint && points.Contains(templatePoint) ? new FPoint(*templatePoint) : new FPoint();
    if (preferences)
        NumberNewPoint(preferences, preferences->contourZonePointCounter, point, 1058);
    return point;
}

FPolylineObject* FContourZone::Duplicate(FPreferences* preferences) {
    return preferences ? preferences->NewContourZone(this) : nullptr;
}

void FContourZone::GetNotes(PtString* out) const {
    if (out)
        *out = notes;
}

void FContourZone::GetName(PtString* out) const {
    if (out)
        *out = name;
}
