/*
 * Provides the shared behaviour of objects with points: the walk over them, their numbering and
 * the printing of names. The four walk methods share the flag wrapped and the set's current
 * position, so two walks on one object would disturb each other. What a walk hands out goes back
 * through the matching Release method.
 */
#include "NOBJECT/FObject.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPoint.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/PointWalk.h"
#include "platform/base/Assert.h"
#include "platform/objdb/PtArchive.h"

#include <cstdio>
#include <string>

PT_DEFINE_CLASS(FObject, PtObject, 100, 0);
PT_DEFINE_CLASS(FPolylineObject, FObject, 101, 0);
PT_DEFINE_CLASS(FAttenuator, FPolylineObject, 102, 0);

void FPolylineObject::persist(PtArchive& ar) {
    FObject::persist(ar);
    ar(wrapped);
}

FPoint* FPolylineObject::CreatePoint(FPreferences*, FPoint*) {
    return nullptr;
}

// Reaching this version is an assertion failure; a class that is to be duplicated must override
// it.
FPolylineObject* FPolylineObject::Duplicate(FPreferences*) {
    ReportAssertionFailure("FALSE", kFObjectFile, 222);
}

void FPolylineObject::GetNotes(PtString* out) const {
    if (out)
        *out = "";
}

void FPolylineObject::GetName(PtString* out) const {
    if (out)
        *out = "";
}

void FPolylineObject::SetName(const PtString&) {}

namespace {
// The current point, on the set's loan.
auto LoanPoint(FPoint*& out) {
    // The walk moves the set's position first; offset 0 then reads the point found there. The
    // caller's variable is captured by reference, so the result must be used while that variable
    // exists.
    return [&out](FPointOnDemandLSet& set) { return set.Get(out, 0, PtFromCurrent); };
}
// A reference to the current point.
auto PointReference(FPointOnDemand& ref) {
    return [&ref](FPointOnDemandLSet& set) { return set.GetReference(ref, 0, PtFromCurrent); };
}
} // namespace

int16 FPolylineObject::GetFirstPoint(FPoint*& out) {
    // Cleared first so that a failed walk leaves null and not a stale pointer.
    out = nullptr;
    return WalkToFirstPoint(*this, wrapped, LoanPoint(out));
}

int16 FPolylineObject::GetNextPoint(FPoint*& out) {
    out = nullptr;
    return WalkToNextPoint(*this, wrapped, LoanPoint(out));
}

int16 FPolylineObject::ReleasePoint(FPoint* point) {
    FPointOnDemandLSet* set = GetPointSet();
    if (!point || !set)
        return PtBadArgument;
    return set->PutBack(point);
}

int16 FPolylineObject::GetFirstPointRef(FPointOnDemand& ref) {
    return WalkToFirstPoint(*this, wrapped, PointReference(ref));
}

int16 FPolylineObject::GetNextPointRef(FPointOnDemand& ref) {
    return WalkToNextPoint(*this, wrapped, PointReference(ref));
}

int16 FPolylineObject::ReleasePointRef(FPointOnDemand& ref) {
    FPointOnDemandLSet* set = GetPointSet();
    if (!set)
        return PtBadArgument;
    return set->PutBackReference(ref);
}

void FPolylineObject::NumberNewPoint(FPreferences* preferences, int16& counter, FPoint* point, int line) {
    if (!preferences || !point)
        return;
    // Counting up comes first: a counter at 4 gives the point number 5 and turns the name "point"
    // into "point5".
    ++counter;
    point->pointNumber = counter;
    // A plain FPoint has no name to extend, so it gets the number only.
    if (auto* named = dynamic_cast<FNamedPoint*>(point))
        named->name.str() += std::to_string(point->pointNumber);
    // Callers pass a counter held in the preferences, so storing them keeps the number from being
    // given again later. After a failed store the point still keeps its number.
    if (int16 code = preferences->Store())
        ReportDBError(nullptr, code, kFObjectFile, line);
}

int16 FAttenuator::IsExcludedAttenuatorSegment(FPoint*, FSegment*) {
    return 0;
}

namespace {
// The 256-character buffer the names pass through.
std::string Cut(const char* text) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", text ? text : "");
    return buffer;
}
} // namespace

std::ostream& operator<<(std::ostream& os, const PtString& text) {
    return os << Cut(text.c_str());
}

std::ostream& operator<<(std::ostream& os, const PtObject* object) {
    if (!object)
        return os << "<<null PtObject>>";
    PtString name;
    object->ReportName(&name);
    return os << Cut(name.c_str());
}
