/*
 * Passes each call to the test model if there is one, else to the propagation model; with neither,
 * calls give 0 or null. UseLegs comes first, since the attenuations and the barrier choice work on
 * the legs it hands over. For the propagation model it wraps both leg packages in adapters, which
 * take the crossings out of the database set once and hold them by reference count; the test model
 * walks the sets itself on each call. Barrier points given out stay held here until the next
 * selection or destruction.
 */
#include "CALCSND/geometry/VEPAcousticTriangle.h"

#include "ACOUSTIC/HQARAcousticTriangle.h"
#include "CALCSND/geometry/FIntersect.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"

#include <new>

namespace {

// Walks the package's crossings in list order until visit gives true; a failing walk is reported.
template <class Visit> void WalkCrossings(FIntersectPackage* package, int line, Visit visit) {
    if (!package)
        return;
    // Each crossing got from the set is put back before the walk stops or moves on, so a visitor
    // that wants to keep something must retain it. Reaching PtEndOfSet is the normal end and is
    // not reported; a null package is simply not walked.
    FIntersectIndirectLSet& list = package->crossings;
    int16 code = list.Seek(0, PtFromStart);
    while (code == PtOK) {
        FIntersect* crossing = nullptr;
        if ((code = list.Get(crossing, 0, PtFromCurrent)))
            break;
        const bool stop = visit(crossing);
        list.PutBack(crossing);
        if (stop)
            return;
        code = list.Seek(1, PtFromCurrent);
    }
    if (code != PtOK && code != PtEndOfSet)
        ReportDBError(nullptr, code, kInterfaceFile, line);
}

// Null when the crossing has no segment or when the segment's first point is not a barrier point,
// so callers must test the result.
FBarrierPoint* FirstBarrierPoint(FIntersect* crossing) {
    return crossing->segment ? dynamic_cast<FBarrierPoint*>(crossing->segment->firstPoint.Get()) : nullptr;
}

} // namespace

VEPDummyTriangle::VEPDummyTriangle(std::ostream* d) : debug(d) {
    Trace("VEPAcousticTriangle constructed");
}

VEPDummyTriangle::~VEPDummyTriangle() {
    ClearSelected();
    if (first)
        first->Release();
    if (second)
        second->Release();
}

void VEPDummyTriangle::Trace(const char* line) {
    if (debug)
        *debug << line << '\n';
}

void VEPDummyTriangle::ClearSelected() {
    for (FBarrierPoint*& slot : selected) {
        if (slot)
            slot->Release();
        slot = nullptr;
    }
}

// The new packages are retained before the old ones are released. When the same package is handed
// in again, its count therefore never drops to zero in between.
int16 VEPDummyTriangle::UseLegs(FIntersectPackage* a, FIntersectPackage* b) {
    Trace("UseLegs()");
    if (a)
        a->Retain();
    if (b)
        b->Retain();
    if (first)
        first->Release();
    if (second)
        second->Release();
    first = a;
    second = b;
    return 0;
}

// Walks the first leg only, up to its first barrier crossing, and writes one fraction to all 72
// entries. A barrier 5 high gives 1 - 5/20 = 0.75; a leg without a barrier keeps 1.0. A null out
// is accepted and leaves just the trace.
int16 VEPDummyTriangle::CalcAttenuations(float* out) {
    Trace("CalcAttenuations()");
    float fraction = 1.0f;
    WalkCrossings(first, 175, [&](FIntersect* crossing) {
        if (OwnerTypeCode(crossing->segment) != kTypeBarrier)
            return false;
        const float height = crossing->Ztop - crossing->Zground;
        fraction = float(1.0 - height / 20.0);
        if (debug)
            *debug << " - height = " << height << "  fraction-> " << fraction << '\n';
        return true;
    });
    if (out)
        for (int i = 0; i < kAttenuationCount; ++i)
            out[i] = fraction;
    return 0;
}

// Gives the member array itself, so the pointers hold until the next selection. Empty slots are
// null, because ClearSelected runs first.
FBarrierPoint** VEPDummyTriangle::SelectPerturbableBarriers() {
    Trace("SelectPerturbableBarriers()");
    ClearSelected();
    int filled = 0;
    WalkCrossings(first, 227, [&](FIntersect* crossing) {
        if (crossing->flags & kIntersectPerturbable) {
            FBarrierPoint* point = FirstBarrierPoint(crossing);
            if (point) {
                point->Retain();
                selected[filled++] = point;
            }
        }
        // Stopping at two keeps filled within the two slots of selected.
        return filled == 2;
    });
    return selected;
}

// A barrier is taken out by lowering its top to the ground in the shared crossing record. With the
// ground at 100 and the top at 105, CalcAttenuations gives 0.75 before this and 1.0 after it, as
// the height becomes 0.
int16 VEPDummyTriangle::SetSelectedPerturbableBarriers() {
    Trace("SetSelectedPerturbableBarriers()");
    WalkCrossings(first, 280, [&](FIntersect* crossing) {
        if (!(crossing->flags & kIntersectPerturbable))
            return false;
        FBarrierPoint* point = FirstBarrierPoint(crossing);
        if (point != selected[0] && point != selected[1])
            crossing->Ztop = crossing->Zground; // evaluated as removed
        return true;
    });
    return 0;
}

int16 VEPDummyTriangle::SetAllPerturbableBarriers() {
    Trace("SetAllPerturbableBarriers()");
    return 0;
}

// The record must not be null: it is retained without a test.
FLegCrossingAdapter::FLegCrossingAdapter(FIntersect* r) : record(r) {
    record->Retain();
}

FLegCrossingAdapter::~FLegCrossingAdapter() {
    record->Release();
}

float FLegCrossingAdapter::FromBase() const {
    return record->fromBase;
}

float FLegCrossingAdapter::Zground() const {
    return record->Zground;
}

float FLegCrossingAdapter::Ztop() const {
    return record->Ztop;
}

// Writes through to the shared record, so everything else that reads this crossing sees the new
// top.
void FLegCrossingAdapter::SetZtop(float value) {
    record->Ztop = value;
}

float FLegCrossingAdapter::Angle() const {
    return record->angle;
}

int16 FLegCrossingAdapter::Flags() const {
    return record->flags;
}

FObject* FLegCrossingAdapter::CrossedObject() const {
    return record->segment ? record->segment->owner.Get() : nullptr;
}

FPoint* FLegCrossingAdapter::CrossedFirstPoint() const {
    return record->segment ? record->segment->firstPoint.Get() : nullptr;
}

// Takes a snapshot of the crossings in set order. If the walk fails, the crossings read so far
// stay usable and status keeps the code, which Next hands out after the last of them.
FLegPackageAdapter::FLegPackageAdapter(FIntersectPackage* p) : package(p) {
    if (!package)
        return;
    package->Retain();
    FIntersectIndirectLSet& list = package->crossings;
    int16 code = list.Seek(0, PtFromStart);
    while (code == PtOK) {
        FIntersect* crossing = nullptr;
        if ((code = list.Get(crossing, 0, PtFromCurrent)))
            break;
        // The adapter retains the record before PutBack gives it up, so the record outlives the
        // walk.
        crossings.push_back(std::make_unique<FLegCrossingAdapter>(crossing));
        list.PutBack(crossing);
        code = list.Seek(1, PtFromCurrent);
    }
    if (code != PtOK && code != PtEndOfSet) {
        status = code;
        ReportDBError(nullptr, code, kInterfaceFile, 393);
    }
}

FLegPackageAdapter::~FLegPackageAdapter() {
    // Cleared by hand because the vector member would otherwise be destroyed after this body, when
    // the package has already been released.
    crossings.clear();
    if (package)
        package->Release();
}

float FLegPackageAdapter::LegLength() const {
    return package ? package->length : 0.0f;
}

int16 FLegPackageAdapter::First(HLegCrossing*& crossing) {
    next = 0;
    return Next(crossing);
}

// Past the last crossing it gives null and either LegPackageEnd or the code of the failed walk, so
// a shortened list is not taken for a complete one. First runs through here too, so an empty leg
// ends the same way.
int16 FLegPackageAdapter::Next(HLegCrossing*& crossing) {
    if (next >= crossings.size()) {
        crossing = nullptr;
        return status ? status : LegPackageEnd;
    }
    crossing = crossings[next++].get();
    return 0;
}

// The cast needs a crossing made by an FLegPackageAdapter. The test for a null segment keeps a
// crossing without a segment from matching a package that has no source segment.
bool FLegPackageAdapter::IsSourceSegment(const HLegCrossing& crossing) const {
    const auto& c = static_cast<const FLegCrossingAdapter&>(crossing);
    return package && c.record->segment.Get() && c.record->segment.Get() == package->sourceSegment;
}

bool FLegPackageAdapter::IsReflectingSegment(const HLegCrossing& crossing) const {
    const auto& c = static_cast<const FLegCrossingAdapter&>(crossing);
    return package && package->reflector.Get() && c.record->segment.Get() == package->reflector.Get();
}

// A failed allocation leaves the pointer null instead of throwing, and the forwarding methods test
// for that.
VEPAcousticTriangle::VEPAcousticTriangle(FPreferences* preferences, std::ostream* debug, int16 useDummy) {
    if (useDummy)
        dummy = new (std::nothrow) VEPDummyTriangle(debug);
    else if (preferences)
        model = new (std::nothrow) HQARAcousticTriangle(*preferences, debug);
}

VEPAcousticTriangle::~VEPAcousticTriangle() {
    // The model goes before the legs, because its barrier points read crossings that the leg
    // adapters hold.
    ClearSelected();
    delete dummy;
    delete model;
    rightLeg.reset();
    leftLeg.reset();
}

void VEPAcousticTriangle::ClearSelected() {
    for (FBarrierPoint*& slot : selected) {
        if (slot)
            slot->Release();
        slot = nullptr;
    }
}

int16 VEPAcousticTriangle::UseLegs(FIntersectPackage* a, FIntersectPackage* b, float viewingAngle,
                                   int16 stackSourcesPresent, int16 firstCall) {
    if (dummy)
        return dummy->UseLegs(a, b);
    if (!model)
        return 0;
    // The new adapters replace the old ones only after the model has dropped the geometry built on them.
    auto right = a ? std::make_unique<FLegPackageAdapter>(a) : nullptr;
    auto left = b ? std::make_unique<FLegPackageAdapter>(b) : nullptr;
    // The new right leg may be the last left one: the same package, or at the first elemental of a leg pair
    // or of a source segment the package of the same leg built again. The model takes over what the last
    // left plane gave only where the new right package's values are the ones that plane was built from.
    const bool follows = a && leftLeg && !leftLeg->status && !right->status;
    if (follows)
        model->UseFollowingLegs(right.get(), left.get());
    else
        model->UseLegs(right.get(), left.get(), viewingAngle, stackSourcesPresent, firstCall);
    rightLeg = std::move(right);
    leftLeg = std::move(left);
    // A failed walk over either package comes back to the caller, the right leg's code first,
    // although the model has already been given the legs.
    if (rightLeg && rightLeg->status)
        return rightLeg->status;
    return leftLeg ? leftLeg->status : int16(0);
}

int16 VEPAcousticTriangle::CalcAttenuations(float* out) {
    if (dummy)
        return dummy->CalcAttenuations(out);
    return model ? model->CalcAttenuations(out) : int16(0);
}

FBarrierPoint** VEPAcousticTriangle::SelectPerturbableBarriers() {
    if (dummy)
        return dummy->SelectPerturbableBarriers();
    if (!model)
        return nullptr;
    ClearSelected();
    FPoint* const* points = model->SelectPerturbableBarriers();
    // At most two of the three slots are filled, so the array always ends with a null. A point
    // that is not a barrier point leaves its slot null.
    for (int i = 0; i < 2 && points && points[i]; ++i) {
        selected[i] = dynamic_cast<FBarrierPoint*>(points[i]);
        if (selected[i])
            selected[i]->Retain();
    }
    return selected;
}

int16 VEPAcousticTriangle::SetSelectedPerturbableBarriers() {
    if (dummy)
        return dummy->SetSelectedPerturbableBarriers();
    return model ? model->SetSelectedPerturbableBarriers() : int16(0);
}

int16 VEPAcousticTriangle::SetAllPerturbableBarriers() {
    if (dummy)
        return dummy->SetAllPerturbableBarriers();
    return model ? model->SetAllPerturbableBarriers() : int16(0);
}

int16 VEPAcousticTriangle::CheckStatus() {
    if (dummy)
        return dummy->CheckStatus();
    return model ? model->CheckStatus() : int16(0);
}

const char* GetAcousticsVersion() {
    return "2.4";
}
