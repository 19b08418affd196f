/*
 * Implements storing, copying and point creation for a tree zone, using FPreferences for the point
 * counter and for making duplicates.
 */
#include "NOBJECT/FTreeZone.h"

#include "NOBJECT/FPreferences.h"
#include "platform/objdb/PtArchive.h"

PT_DEFINE_CLASS(FTreeZone, FAttenuator, 109, 0);

// The name, notes and points are not copied, so the new zone starts with an empty point set.
FTreeZone::FTreeZone(const FTreeZone& s) : FAttenuator(s), averageHeight(s.averageHeight) {}

void FTreeZone::persist(PtArchive& ar) {
    FAttenuator::persist(ar);
    ar.Key("name", name);
    ar(notes, averageHeight, points);
}

FPoint* FTreeZone::CreatePoint(FPreferences* preferences, FPoint* templatePoint) {
    FPoint* point = CopyOrDefaultNamedPoint(points, templatePoint);
    // The counter lives in the preferences; without them the point goes back unnumbered.
    if (preferences)
        NumberNewPoint(preferences, preferences->treeZonePointCounter, point, 999);
    return point;
}

FPolylineObject* FTreeZone::Duplicate(FPreferences* preferences) {
    return preferences ? preferences->NewTreeZone(this) : nullptr;
}

void FTreeZone::GetNotes(PtString* out) const {
    if (out)
        *out = notes;
}

void FTreeZone::GetName(PtString* out) const {
    if (out)
        *out = name;
}
