/*
 * Makes a building row storable and copyable and lets it create its own points. CreatePoint builds
 * a point first, numbers it only when preferences are given and leaves insertion to the caller,
 * while Duplicate leaves making the new row to the preferences.
 */
#include "NOBJECT/FBuilding.h"

#include "NOBJECT/FPreferences.h"
#include "platform/objdb/PtArchive.h"

PT_DEFINE_CLASS(FBuilding, FAttenuator, 106, 0);

// The name, notes and points of the copy start from their defaults.
FBuilding::FBuilding(const FBuilding& s)
    : FAttenuator(s), averageHeight(s.averageHeight), buildingPercentage(s.buildingPercentage) {}

void FBuilding::persist(PtArchive& ar) {
    FAttenuator::persist(ar);
    ar.Key("name", name);
    ar(notes, averageHeight, buildingPercentage, points);
}

FPoint* FBuilding::CreatePoint(FPreferences* preferences, FPoint* templatePoint) {
    FPoint* point = CopyOrDefaultNamedPoint(points, templatePoint);
    if (preferences)
        NumberNewPoint(preferences, preferences->buildingPointCounter, point, 840);
    return point;
}

FPolylineObject* FBuilding::Duplicate(FPreferences* preferences) {
    return preferences ? preferences->NewBuilding(this) : nullptr;
}

void FBuilding::GetNotes(PtString* out) const {
    if (out)
        *out = notes;
}

void FBuilding::GetName(PtString* out) const {
    if (out)
        *out = name;
}
