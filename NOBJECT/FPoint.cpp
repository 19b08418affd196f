/*
 * Gives points their stored form, copying and names, computes perturbed barrier heights and ties a
 * road portion to an object and one of its points. Copy constructors treat the source as a
 * template: position and settings are taken over, the point number is not, as it is given
 * afterwards. A road point also makes and stores its own traffic record instead of sharing the
 * template's.
 */
#include "NOBJECT/FPoint.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FTrafficChoice.h"
#include "platform/objdb/PtArchive.h"

#include <algorithm>
#include <string>

PT_DEFINE_CLASS(FPoint, PtObject, 120, 0);
PT_DEFINE_CLASS(FNamedPoint, FPoint, 121, 0);
PT_DEFINE_CLASS(FStructurePoint, FNamedPoint, 122, 0);
PT_DEFINE_CLASS(FRoadPoint, FStructurePoint, 123, 0);
PT_DEFINE_CLASS(FBarrierPoint, FStructurePoint, 124, 0);
PT_DEFINE_CLASS(FImageRoadPoint, FPoint, 125, 0);
PT_DEFINE_CLASS(FRoadPortion, PtObject, 126, 0);
PT_DEFINE_CLASS(FRoadAdjustment, FRoadPortion, 127, 0);

// The point number is left out here, while the assignment below does copy it.
FPoint::FPoint(const FPoint& other) : PtObject(other), x(other.x), y(other.y), z(other.z) {}

FPoint& FPoint::operator=(const FPoint& other) {
    PtObject::operator=(other);
    pointNumber = other.pointNumber;
    x = other.x;
    y = other.y;
    z = other.z;
    return *this;
}

void FPoint::persist(PtArchive& ar) {
    PtObject::persist(ar);
    ar.Key("pointNumber", pointNumber);
    ar(x, y, z);
}

void FPoint::GetPointName(PtString* out) const {
    if (out)
        *out = "";
}

FNamedPoint::FNamedPoint(const FNamedPoint& other) : FPoint(other), name(other.name) {}

void FNamedPoint::persist(PtArchive& ar) {
    FPoint::persist(ar);
    ar.Key("name", name);
}

void FNamedPoint::GetPointName(PtString* out) const {
    if (out)
        *out = name;
}

void FStructurePoint::persist(PtArchive& ar) {
    FNamedPoint::persist(ar);
    ar(onStructure);
}

FRoadPoint::FRoadPoint(const FTrafficChoiceOnDemand& traffic, PtBase* db) {
    TakeTrafficCopy(traffic, db, 485, 491);
}

FRoadPoint::FRoadPoint(const FRoadPoint& templatePoint, PtBase* db)
    : FStructurePoint(templatePoint), pavementType(templatePoint.pavementType) {
    // The template's name may already end in its number; starting over from "point" lets the new
    // number stand alone.
    name = "point";
    TakeTrafficCopy(templatePoint.trafficChoice, db, 447, 453);
}

// On failure the copy is released and trafficChoice stays unset. The constructor still finishes,
// so a road point can exist without a traffic record.
void FRoadPoint::TakeTrafficCopy(const FTrafficChoiceOnDemand& traffic, PtBase* db, int assignLine,
                                 int storeLine) {
    auto* copy = new FTrafficChoice(traffic);
    copy->assigned = 1;
    if (int16 code = copy->AssignToDatabase(db)) {
        ReportDBError(nullptr, code, kFObjectFile, assignLine);
        copy->Release();
        return;
    }
    if (int16 code = copy->Store()) {
        ReportDBError(nullptr, code, kFObjectFile, storeLine);
        copy->Release();
        return;
    }
    // Only a stored record is linked, and the reference is set before this method gives up its own
    // hold on the copy.
    trafficChoice.SetTarget(copy);
    copy->Release();
}

void FRoadPoint::persist(PtArchive& ar) {
    FStructurePoint::persist(ar);
    ar(notes, pavementType, trafficChoice, profileElevation);
}

// The notes and the shielded and reflection lists are not taken from the template.
FBarrierPoint::FBarrierPoint(const FBarrierPoint& t)
    : FStructurePoint(t), perturbationIncrement(t.perturbationIncrement), perturbationsUp(t.perturbationsUp),
      perturbationsDown(t.perturbationsDown), height(t.height), nrcLeft(t.nrcLeft), nrcRight(t.nrcRight),
      reflections(t.reflections) {
    name = "point";
}

void FBarrierPoint::persist(PtArchive& ar) {
    FStructurePoint::persist(ar);
    ar(notes, perturbationIncrement, perturbationsUp, perturbationsDown, height, nrcLeft, nrcRight,
       reflections, shieldedList, reflectionList);
}

// Turns a perturbation number from 1 up into steps from the base height, capped at
// perturbationsUp. With 2 steps down and 3 up, 1 gives -2, 3 gives 0, 6 gives 3 and 7 still gives
// 3. Both callers deal with 0 and below first.
int FBarrierPoint::StepOf(int16 n) const {
    return std::min(n - perturbationsDown - 1, int(perturbationsUp));
}

float FBarrierPoint::GetPerturbedHeight(int16 n) const {
    // A removed segment has no height. Otherwise, with height 10, increment 2, 2 steps down and 3
    // up, choice 1 gives 6 and choice 6 gives 16.
    if (n <= 0)
        return 0.0f;
    float change = float(perturbationIncrement.value * StepOf(n));
    return float(height.value + change);
}

float FBarrierPoint::GetHeightChange(int16 n) const {
    // Removal is a change by the full height: a height of 10 gives -10.
    if (n <= 0)
        return -height.value;
    return float(perturbationIncrement.value * StepOf(n));
}

void FImageRoadPoint::persist(PtArchive& ar) {
    FPoint::persist(ar);
    ar(barrierPoint, roadPoint);
}

FRoadPortion::FRoadPortion(FPolylineObject* o, FPoint* p) {
    // Both or neither: if the object or the point is null, the portion stays empty and nothing is
    // loaded.
    if (o && p) {
        object.SetTarget(o);
        point.SetTarget(p);
        Hold();
    }
}

// Keeps both targets loaded so that ReportName, which only calls Get, can find them.
void FRoadPortion::Hold() {
    // A target that can no longer be loaded leaves the portion without it.
    object.LoadTarget();
    point.LoadTarget();
}

// The archive carries just the two references, so an activated portion has to load their targets
// again.
void FRoadPortion::Activate() {
    Hold();
}

void FRoadPortion::persist(PtArchive& ar) {
    PtObject::persist(ar);
    ar(object, point);
}

void FRoadPortion::ReportName(PtString* out) const {
    if (!out)
        return;
    FPolylineObject* o = object.Get();
    FPoint* p = point.Get();
    if (!o || !p) {
        *out = "";
        return;
    }
    // An object named "Main" and its point number 12 give "Main::12".
    PtString name;
    o->ReportName(&name);
    *out = name.str() + "::" + std::to_string(p->pointNumber);
}

void FRoadAdjustment::persist(PtArchive& ar) {
    FRoadPortion::persist(ar);
    ar(adjustment);
}

// The cast gives null for a null or unnamed template, and a template outside the set is not copied
// either; both cases give a default point. A template of a derived class yields a plain
// FNamedPoint with just its name and position.
FNamedPoint* CopyOrDefaultNamedPoint(FPointOnDemandLSet& set, FPoint* templatePoint) {
    auto* source = dynamic_cast<FNamedPoint*>(templatePoint);
    if (source && set.Contains(source))
        return new FNamedPoint(*source);
    return new FNamedPoint();
}
