/*
 * Builds and maintains the drawing of a barrier design: its barriers, receivers, buildings and
 * roadways. Barriers come through their wrappers and UpdateBarrier, because each segment is drawn
 * with its entry from the wrapper's perturbation set; the other objects go through UpdateObject.
 * Both paths end in AddToDrawing, which takes over the entity, draws it and widens the shared
 * extents. BuildDrawing fits those extents last, once everything has been added.
 */
#include "UI/views/FQZDataBarrierDesign.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "SCRNENTY/FBarrierDesignScreenEntities.h"
#include "platform/base/Assert.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/base/WaitCursor.h"
#include "platform/objdb/PtCodes.h"

#include <cmath>

namespace {
std::string Text(unsigned id) {
    FResourceString text(ApplicationModule(), 200);
    return text.Load(id);
}
} // namespace

FQZDataBarrierDesign::FQZDataBarrierDesign(FEntityWindow* window, FVEPDocument* document,
                                           FBarrierDesign* barrierDesign)
    : FQZData(document, window), design(barrierDesign) {
    // Balanced by Forget in the destructor. A null design is accepted and leaves BuildDrawing with
    // nothing to add.
    if (design)
        design->Remember();
}

FQZDataBarrierDesign::~FQZDataBarrierDesign() {
    if (design)
        design->Forget();
}

HWND FQZDataBarrierDesign::Owner() const {
    return window ? window->Handle() : nullptr;
}

void FQZDataBarrierDesign::BuildDrawing(FPoint& min, FPoint& max) {
    // Cleared for each build, so the warning about deleted members appears at most once per build,
    // however many there are and whichever set they are in.
    deletedWarningShown = 0;
    if (!design || !dataArea)
        return;
    // Written as a negated comparison so that a NaN height also brings up the warning, along with
    // zero. The build carries on afterwards.
    if (!(std::fabs(design->losSubsourceHeight) > 1e-7))
        MessageBox(Owner(), Text(25034), "Warning", MB_OK);
    {
        FWaitCursorScope wait;
        AddBarrierEntities(QZ_ADD);
        AddMembers(design->receivers);
        AddMembers(design->buildings);
        AddRoadwayEntities();
        CreateAttitudeIndicator();
        FPoint& lo = *extentsMin;
        FPoint& hi = *extentsMax;
        // Only reversed extents, with the low x above the high x, count as empty here. A single x
        // position passes this test and is widened below instead: 50 to 50 becomes 50 to 60.
        if (hi.x.value + DrawingTolerance(hi.x.value) < lo.x.value) {
            lo = FPoint();
            hi = FPoint();
            hi.x.value = 640.0f;
            hi.y.value = 480.0f;
        }
        if (hi.x.value - DrawingTolerance(hi.x.value) <= lo.x.value)
            hi.x.value = lo.x.value + 10.0f;
        if (hi.y.value - DrawingTolerance(hi.y.value) <= lo.y.value)
            hi.y.value = lo.y.value + 10.0f;
        if (&min != &lo)
            min = lo;
        if (&max != &hi)
            max = hi;
    }
}

template <class T> void FQZDataBarrierDesign::AddMembers(PtLSet<T>& set) {
    const int32 count = set.Count();
    for (int32 i = 0; i < count; ++i) {
        T* member = nullptr;
        const int16 code = set.Get(member, i, PtFromStart);
        // A deleted member can show up in two ways: Get refuses it, or Get succeeds and the object
        // is marked deleted. Only the second has handed out a member that must be put back.
        if (code == PtObjectDeleted || (code == PtOK && member && member->IsDeleted())) {
            if (code == PtOK)
                set.PutBack(member);
            if (!deletedWarningShown)
                MessageBox(Owner(), Text(25615), "Warning", MB_OK);
            deletedWarningShown = 1;
            continue;
        }
        // Any other failure ends this set, but the members already added stay in the drawing.
        if (code != PtOK) {
            ReportDBError(Owner(), code, kDesignDrawingSource, __LINE__);
            return;
        }
        UpdateObject(member, QZ_ADD, true, false);
        set.PutBack(member);
    }
}

void FQZDataBarrierDesign::AddRoadwayEntities() {
    if (design)
        AddMembers(design->roadways);
}

void FQZDataBarrierDesign::AddBarrierEntities(int16 uflag) {
    if (!design)
        return;
    const int32 count = design->wrappers.Count();
    for (int32 i = 0; i < count; ++i) {
        FBarrierWrapper* wrapper = nullptr;
        if (int16 code = design->wrappers.Get(wrapper, i, PtFromStart)) {
            ReportDBError(Owner(), code, kDesignDrawingSource, __LINE__);
            return;
        }
        UpdateBarrier(wrapper, uflag, false);
        design->wrappers.PutBack(wrapper);
    }
}

// Answers 1 when the wrapper's barrier could be loaded and handled, and 0 for a null wrapper or a
// failed load. Every path after a successful load must unload the barrier again.
int16 FQZDataBarrierDesign::UpdateBarrier(FBarrierWrapper* wrapper, int16 uflag, bool draw) {
    if (!wrapper)
        return 0;
    FBarrier* barrier = nullptr;
    if (int16 code = wrapper->barrier.LoadTarget(barrier)) {
        ReportDBError(Owner(), code, kDesignDrawingSource, __LINE__);
        return 0;
    }
    if (uflag == QZ_DELETE || uflag == QZ_MODIFY) {
        // Passing QZ_DELETE even for a modification makes this call only remove entities; the
        // redraw waits until the perturbation set has been checked below.
        UpdateBarrierSegments(barrier, wrapper->perturbations, QZ_DELETE, draw);
        if (uflag == QZ_DELETE) {
            wrapper->barrier.UnloadTarget();
            return 1;
        }
        uflag = QZ_ADD;
    }
    const int32 points = barrier->GetPointSet() ? barrier->GetPointSet()->Count() : 0;
    // There is one perturbation entry per segment, so a barrier of 5 points needs 4. On a mismatch
    // the set is synchronised and the wrapper stored before drawing, and the user is told.
    if (wrapper->perturbations.Count() != points - 1) {
        SyncPerturbSet(wrapper->perturbations, barrier);
        if (int16 code = wrapper->Store())
            ReportDBError(Owner(), code, kDesignDrawingSource, 411);
        MessageBox(Owner(), Text(25671), "Error", MB_OK);
    }
    UpdateBarrierSegments(barrier, wrapper->perturbations, uflag, draw);
    wrapper->barrier.UnloadTarget();
    return 1;
}

void FQZDataBarrierDesign::UpdateBarrierSegments(FBarrier* barrier, FPerturbOnDemandLSet& perturbSet,
                                                 int16 uflag, bool draw) {
    if (uflag == QZ_DELETE || uflag == QZ_MODIFY) {
        PtOnDemand<FPolylineObject> ref;
        ref.SetTarget(barrier);
        FScreenEntityList found;
        FindEntitiesOfObject(found, ref);
        DeleteEntities(found, draw);
        if (uflag == QZ_DELETE)
            return;
    }
    FPointOnDemand start, end;
    int16 code = barrier->GetFirstPointRef(start);
    if (code == PtOK)
        code = barrier->GetNextPointRef(end);
    int32 segment = 0;
    const int32 entries = perturbSet.Count();
    while (code == PtOK) {
        FPerturb* perturb = nullptr;
        bool usable = true;
        // A segment past the end of the set is still drawn, with a null perturbation. One whose
        // entry cannot be read is skipped, while the walk goes on to the next.
        if (segment < entries) {
            if (int16 got = perturbSet.Get(perturb, segment, PtFromStart)) {
                ReportDBError(Owner(), got, kDesignDrawingSource, 497);
                usable = false;
            }
        }
        if (usable) {
            AddToDrawing(new FBDBarrierScreenEntity(start, end, barrier, perturb), true, uflag, draw);
            // Put back only after AddToDrawing, since the entity was built with this pointer and
            // is drawn during that call.
            if (perturb)
                perturbSet.PutBack(perturb);
        }
        ++segment;
        start = end;
        code = barrier->GetNextPointRef(end);
    }
    barrier->ReleasePointRef(start);
    barrier->ReleasePointRef(end);
    if (code != PtEndOfSet)
        ReportDBError(Owner(), code, kDesignDrawingSource, 542);
}

// Takes ownership of the entity. A refused one is deleted at once, so callers must not touch the
// pointer afterwards.
void FQZDataBarrierDesign::AddToDrawing(FScreenEntity* entity, bool duplicateCheck, int16 uflag, bool draw) {
    if (!AddEntity(*entities, entity, duplicateCheck)) {
        delete entity;
        return;
    }
    if (auto* designed = dynamic_cast<FBDBarrierScreenEntity*>(entity)) {
        FPreferences* preferences = document ? document->GetPreferences() : nullptr;
        // Unit system 0 is used when there is no document or no preferences object.
        const int16 units = preferences ? preferences->unitSystem : 0;
        if (preferences)
            preferences->Release();
        designed->UpdateDesignDrawing(window, dataArea, uflag, units, draw);
    } else {
        entity->UpdateDrawing(window, dataArea, uflag, draw);
    }
    // The entity is already in the list at this point, so a size of 1 means it is the first, and
    // it sets the extents instead of growing them from old values.
    if (entities->size() == 1)
        entity->InitExtents(*extentsMin, *extentsMax);
    else
        entity->GrowExtents(*extentsMin, *extentsMax);
}

void FQZDataBarrierDesign::UpdateObject(FObject* object, int16 uflag, bool duplicateCheck, bool draw) {
    auto* polyline = dynamic_cast<FPolylineObject*>(object);
    if (!polyline || !dataArea)
        return;
    if (uflag == QZ_MODIFY || uflag == QZ_DELETE) {
        PtOnDemand<FPolylineObject> ref;
        ref.SetTarget(polyline);
        FScreenEntityList found;
        FindEntitiesOfObject(found, ref);
        DeleteEntities(found, draw);
        if (uflag == QZ_DELETE)
            return;
        uflag = QZ_ADD;
    }
    const int16 type = polyline->GetTypeCode();
    // Barriers belong in UpdateBarrier, which has the wrapper's perturbations. One that arrives
    // here is reported and gets no entity.
    if (type == kTypeBarrier)
        ReportAssertionFailure("FALSE", kDesignDrawingSource, 630);
    const bool receiver = type == kTypeReceiver;
    FPointOnDemand start, end;
    int16 code = polyline->GetFirstPointRef(start);
    // Receivers are drawn one entity per point and need no end point. The other types are drawn
    // per segment, so 3 points give 3 receiver entities but 2 roadway segments.
    if (code == PtOK && !receiver)
        code = polyline->GetNextPointRef(end);
    int16 first = 1;
    while (code == PtOK) {
        FScreenEntity* entity = nullptr;
        if (type == kTypeReceiver)
            entity = new FBDReceiverScreenEntity(polyline, start);
        else if (type == kTypeRoadway)
            entity = new FBDRoadwayScreenEntity(start, end, polyline, design, first);
        else if (type == kTypeBuilding)
            entity = new FBDBuildingScreenEntity(start, end, polyline);
        if (entity)
            AddToDrawing(entity, duplicateCheck, uflag, draw);
        // Only the first segment of a roadway is built with this flag set.
        first = 0;
        if (receiver) {
            code = polyline->GetNextPointRef(start);
        } else {
            start = end;
            code = polyline->GetNextPointRef(end);
        }
    }
    polyline->ReleasePointRef(start);
    polyline->ReleasePointRef(end);
    if (code != PtEndOfSet)
        ReportDBError(Owner(), code, kDesignDrawingSource, 681);
}

// Adds a marker for each stored line of sight without drawing it at once. The markers bypass
// AddToDrawing, so this method does not widen the extents for them.
void FQZDataBarrierDesign::AddLineOfSightEntities() {
    if (!design || !dataArea)
        return;
    const int32 count = design->losLines.Count();
    for (int32 i = 0; i < count; ++i) {
        FLosLine* line = nullptr;
        if (int16 code = design->losLines.Get(line, i, PtFromStart)) {
            ReportDBError(Owner(), code, kDesignDrawingSource, 314);
            return;
        }
        auto* marker = new FLOSScreenEntity(line);
        design->losLines.PutBack(line);
        if (AddEntity(*entities, marker, true))
            marker->UpdateDrawing(window, dataArea, QZ_ADD, false);
        else
            delete marker;
    }
}
