/*
 * Stores a ground zone and makes its points and copies. A point is made first, then numbered when
 * preferences are given, and inserting it is left to the caller; without preferences Duplicate
 * gives null.
 */
#include "NOBJECT/FGroundZone.h"

#include "NOBJECT/FPreferences.h"
#include "platform/objdb/PtArchive.h"

PT_DEFINE_CLASS(FGroundZone, FAttenuator, 108, 0);

// The two ground values carry over; name, notes and points do not.
FGroundZone::FGroundZone(const FGroundZone& s)
    : FAttenuator(s), groundType(s.groundType), flowResistivity(s.flowResistivity) {}

void FGroundZone::persist(PtArchive& ar) {
    FAttenuator::persist(ar);
    ar.Key("name", name);
    ar(notes, groundType, flowResistivity, points);
}

FPoint* FGroundZone::CreatePoint(FPreferences* preferences, FPoint* templatePoint) {
    FPoint* point = CopyOrDefaultNamedPoint(points, templatePoint);
    if (preferences)
        NumberNewPoint(preferences, preferences->groundZonePointCounter, point, 945);
    return point;
}

FPolylineObject* FGroundZone::Duplicate(FPreferences* preferences) {
    return preferences ? preferences->NewGroundZone(this) : nullptr;
}

void FGroundZone::GetNotes(PtString* out) const {
    if (out)
        *out = notes;
}

void FGroundZone::GetName(PtString* out) const {
    if (out)
        *out = name;
}
