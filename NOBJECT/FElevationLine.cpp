/*
 * Stores a terrain line and makes its points and copies. Points are named ones, numbered from the
 * terrain line counter in the preferences, and the caller inserts them in the set.
 */
#include "NOBJECT/FElevationLine.h"

#include "NOBJECT/FPreferences.h"
#include "platform/objdb/PtArchive.h"

PT_DEFINE_CLASS(FElevationLine, FAttenuator, 107, 0);

// Nothing of the line's own is copied: name, notes and points start from their defaults.
FElevationLine::FElevationLine(const FElevationLine& s) : FAttenuator(s) {}

void FElevationLine::persist(PtArchive& ar) {
    FAttenuator::persist(ar);
    ar.Key("name", name);
    ar(notes, points);
}

FPoint* FElevationLine::CreatePoint(FPreferences* preferences, FPoint* templatePoint) {
    FPoint* point = CopyOrDefaultNamedPoint(points, templatePoint);
    if (preferences)
        NumberNewPoint(preferences, preferences->terrainLinePointCounter, point, 890);
    return point;
}

FPolylineObject* FElevationLine::Duplicate(FPreferences* preferences) {
    return preferences ? preferences->NewTerrainLine(this) : nullptr;
}

void FElevationLine::GetNotes(PtString* out) const {
    if (out)
        *out = notes;
}

void FElevationLine::GetName(PtString* out) const {
    if (out)
        *out = name;
}
