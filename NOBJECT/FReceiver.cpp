/*
 * Copies, persists and duplicates receivers and creates their point. Duplicate hands the receiver
 * to the preferences' factory, which calls the copy constructor and then gives the copy its own
 * number and name.
 */
#include "NOBJECT/FReceiver.h"

#include "NOBJECT/FPreferences.h"
#include "platform/objdb/PtArchive.h"

PT_DEFINE_CLASS(FReceiver, FPolylineObject, 103, 0);

FReceiver::FReceiver(const FReceiver& s)
    : FPolylineObject(s), heightAboveGround(s.heightAboveGround), dwellingUnits(s.dwellingUnits),
      adjustmentFactor(s.adjustmentFactor), noiseReductionGoal(s.noiseReductionGoal),
      existingLevel(s.existingLevel), impactCriterion(s.impactCriterion),
      substantialIncrease(s.substantialIncrease) {}

void FReceiver::persist(PtArchive& ar) {
    FPolylineObject::persist(ar);
    ar.Key("name", name);
    ar(notes);
    ar.Key("sequenceNumber", sequenceNumber);
    ar(heightAboveGround, dwellingUnits, adjustmentFactor, noiseReductionGoal, existingLevel, impactCriterion,
       substantialIncrease, adjustments, points, results);
}

// The template is ignored, so the new point starts with default coordinates. Without preferences
// it is not numbered and keeps number 0.
FPoint* FReceiver::CreatePoint(FPreferences* preferences, FPoint*) {
    auto* point = new FPoint();
    if (preferences)
        NumberNewPoint(preferences, preferences->receiverPointCounter, point, 380);
    return point;
}

// Null without preferences, since only they can supply the next number.
FPolylineObject* FReceiver::Duplicate(FPreferences* preferences) {
    return preferences ? preferences->NewReceiver(this) : nullptr;
}

void FReceiver::GetNotes(PtString* out) const {
    if (out)
        *out = notes;
}

void FReceiver::GetName(PtString* out) const {
    if (out)
        *out = name;
}
