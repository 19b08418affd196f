#include "CALCSND/geometry/VEPAcousticTriangle.h"

#include "CALCSND/geometry/FIntersect.h"
#include "NOBJECT/FDBError.h"

#include <new>

namespace {

// Walks the package's crossings in list order until visit gives true; a failing walk is reported.
template <class Visit> void WalkCrossings(FIntersectPackage* package, int line, Visit visit) {
    if (!package)
        return;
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
        return filled == 2;
    });
    return selected;
}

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

VEPAcousticTriangle::VEPAcousticTriangle(FPreferences*, std::ostream* debug, int16 useDummy) {
    // The propagation model joins here once the acoustic library offers it; until then only the test
    // model answers, and every forward without a model gives 0.
    if (useDummy)
        dummy = new (std::nothrow) VEPDummyTriangle(debug);
}

VEPAcousticTriangle::~VEPAcousticTriangle() {
    delete dummy;
}

int16 VEPAcousticTriangle::UseLegs(FIntersectPackage* a, FIntersectPackage* b, float, int16, int16) {
    return dummy ? dummy->UseLegs(a, b) : 0;
}

int16 VEPAcousticTriangle::CalcAttenuations(float* out) {
    return dummy ? dummy->CalcAttenuations(out) : 0;
}

FBarrierPoint** VEPAcousticTriangle::SelectPerturbableBarriers() {
    return dummy ? dummy->SelectPerturbableBarriers() : nullptr;
}

int16 VEPAcousticTriangle::SetSelectedPerturbableBarriers() {
    return dummy ? dummy->SetSelectedPerturbableBarriers() : 0;
}

int16 VEPAcousticTriangle::SetAllPerturbableBarriers() {
    return dummy ? dummy->SetAllPerturbableBarriers() : 0;
}

int16 VEPAcousticTriangle::CheckStatus() {
    return dummy ? dummy->CheckStatus() : 0;
}

const char* GetAcousticsVersion() {
    return "2.4";
}
