/*
 * Copies roadways and creates their points so that traffic is not shared: a copied roadway stores
 * its own traffic choice, and a new point is built with a copy of its template's or the roadway's.
 * Duplicate reaches the copy constructor through the preferences' factory, which adds the number.
 */
#include "NOBJECT/FRoadway.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FTrafficChoice.h"
#include "platform/objdb/PtArchive.h"

PT_DEFINE_CLASS(FRoadway, FAttenuator, 104, 0);

FRoadway::FRoadway(const FRoadway& s)
    : FAttenuator(s), defaultPavementType(s.defaultPavementType), defaultOnStructure(s.defaultOnStructure),
      speedConstraint(s.speedConstraint), controlDevice(s.controlDevice),
      vehiclesAffected(s.vehiclesAffected), width(s.width) {
    auto* copy = new FTrafficChoice(s.trafficChoice);
    // The new roadway has no database yet, so the source's is used. On a failure here or in the
    // store, the error is reported and the roadway is left without a traffic choice.
    if (int16 code = copy->AssignToDatabase(s.DatabaseOf())) {
        ReportDBError(nullptr, code, kFObjectFile, 604);
        copy->Release();
        return;
    }
    if (int16 code = copy->Store()) {
        ReportDBError(nullptr, code, kFObjectFile, 610);
        copy->Release();
        return;
    }
    trafficChoice.SetTarget(copy);
    copy->Release();
}

void FRoadway::persist(PtArchive& ar) {
    FAttenuator::persist(ar);
    ar.Key("name", name);
    ar(notes, defaultPavementType, defaultOnStructure, speedConstraint, controlDevice, vehiclesAffected,
       width, points, trafficChoice);
}

FPoint* FRoadway::CreatePoint(FPreferences* preferences, FPoint* templatePoint) {
    PtBase* db = preferences ? preferences->DatabaseOf() : nullptr;
    auto* source = dynamic_cast<FRoadPoint*>(templatePoint);
    FRoadPoint* point = nullptr;
    // Only a point of this roadway serves as a template. One from another roadway, or of another
    // type, leads to a point with this roadway's traffic, pavement and structure defaults.
    if (source && points.Contains(source)) {
        point = new FRoadPoint(*source, db);
    } else {
        point = new FRoadPoint(trafficChoice, db);
        point->pavementType = defaultPavementType;
        point->onStructure = defaultOnStructure;
    }
    if (preferences)
        NumberNewPoint(preferences, preferences->roadwayPointCounter, point, 646);
    return point;
}

FPolylineObject* FRoadway::Duplicate(FPreferences* preferences) {
    return preferences ? preferences->NewRoadway(this) : nullptr;
}

void FRoadway::GetNotes(PtString* out) const {
    if (out)
        *out = notes;
}

void FRoadway::GetName(PtString* out) const {
    if (out)
        *out = name;
}

// Gives 3 for a segment on a structure and 0 otherwise, also for a null point or one without a
// structure flag. The first point decides, as it carries the segment's attributes.
int16 FRoadway::IsExcludedAttenuatorSegment(FPoint* firstPoint, FSegment*) {
    auto* point = dynamic_cast<FStructurePoint*>(firstPoint);
    return point && point->onStructure == 1 ? 3 : 0;
}
