/*
 * Turns the receivers, surfaces and sources of one design into screen entities. BuildDrawing walks
 * the three sets and hands their members to UpdateObject, which also takes later additions,
 * changes and deletions. UpdateObject makes entities from an object's points and passes them to
 * AddToDrawing, which stores them and widens the shared extents. RemoveObject covers a deletion
 * that has only a reference to go by. The view kind chooses the set, while the type code chooses
 * the entity class.
 */
#include "UI/parallel/FQZDataParallelDesign.h"

#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FDBError.h"
#include "SCRNENTY/FPBScreenEntities.h"
#include "UI/views/FVEPView.h"
#include "platform/base/WaitCursor.h"
#include "platform/objdb/PtCodes.h"

namespace {

// The design's set that holds objects of a view-type code, or none.
PtSetBase* SetOfKind(EMDesign& design, int16 kind) {
    switch (kind) {
    case kViewPBReceiver:
        return &design.receivers;
    case kViewPBSource:
        return &design.sources;
    case kViewPBSurface:
        return &design.surfaces;
    default:
        return nullptr;
    }
}

int SetLine(int16 kind, int receivers, int sources, int surfaces) {
    return kind == kViewPBReceiver ? receivers : kind == kViewPBSource ? sources : surfaces;
}

} // namespace

FQZDataParallelDesign::FQZDataParallelDesign(FVEPDocument* document, FEntityWindow* window, EMDesign* design)
    : FQZData(document, window), drawnDesign(design) {
    if (drawnDesign)
        drawnDesign->Remember();
}

FQZDataParallelDesign::~FQZDataParallelDesign() {
    if (drawnDesign)
        drawnDesign->Forget();
}

HWND FQZDataParallelDesign::Owner() const {
    return window ? window->Handle() : nullptr;
}

void FQZDataParallelDesign::BuildDrawing(FPoint& min, FPoint& max) {
    if (!drawnDesign || !dataArea)
        return;
    FWaitCursorScope wait;
    // A member that cannot be read ends the walk of its own set only; the sets after it are still
    // walked.
    const auto walk = [this](PtSetBase& set, int line) {
        const int32 count = set.Count();
        for (int32 i = 0; i < count; ++i) {
            PtObject* member = nullptr;
            if (int16 code = set.GetObject(member, i, PtFromStart)) {
                ReportDBError(Owner(), code, kParallelDrawingSource, line);
                return;
            }
            // Members already belong to the set, so UpdateObject appends nothing and the count
            // taken above stays right.
            UpdateObject(dynamic_cast<FObject*>(member), QZ_ADD, true, false);
            set.PutBack(member);
        }
    };
    walk(drawnDesign->receivers, 92);
    walk(drawnDesign->surfaces, 119);
    walk(drawnDesign->sources, 146);
    FPoint& lo = *extentsMin;
    FPoint& hi = *extentsMax;
    if (hi.x.value + DrawingTolerance(hi.x.value) < lo.x.value) {
        lo = FPoint();
        hi = FPoint();
        hi.x.value = 640.0f;
        hi.y.value = 480.0f;
    }
    // Keeps the area from having no width: when all points lie at x = 50, it runs from 50 to 60.
    // The height is treated likewise.
    if (hi.x.value - DrawingTolerance(hi.x.value) <= lo.x.value)
        hi.x.value = lo.x.value + 10.0f;
    if (hi.y.value - DrawingTolerance(hi.y.value) <= lo.y.value)
        hi.y.value = lo.y.value + 10.0f;
    if (&min != &lo)
        min = lo;
    if (&max != &hi)
        max = hi;
}

void FQZDataParallelDesign::AddToDrawing(FScreenEntity* entity, bool duplicateCheck, bool draw) {
    // Takes ownership of the entity: one that AddEntity turns down is deleted here, so callers
    // must not use it afterwards.
    if (!AddEntity(*entities, entity, duplicateCheck)) {
        delete entity;
        return;
    }
    entity->UpdateDrawing(window, dataArea, QZ_ADD, draw);
    // The entity is already in the list, so a size of one means it is the first and must set the
    // extents afresh instead of widening old ones.
    if (entities->size() == 1)
        entity->InitExtents(*extentsMin, *extentsMax);
    else
        entity->GrowExtents(*extentsMin, *extentsMax);
}

void FQZDataParallelDesign::UpdateObject(FObject* object, int16 uflag, bool duplicateCheck, bool draw) {
    auto* polyline = dynamic_cast<FPolylineObject*>(object);
    if (!polyline || !dataArea)
        return;
    const int16 kind = polyline->GetKind();
    PtSetBase* set = drawnDesign ? SetOfKind(*drawnDesign, kind) : nullptr;
    if ((uflag == QZ_ADD || uflag == QZ_MODIFY) && set && !set->Contains(polyline))
        if (int16 code = set->Append(polyline))
            ReportDBError(Owner(), code, kParallelDrawingSource, SetLine(kind, 214, 228, 241));
    // A change deletes the old entities and then builds them again as for an addition, so moved or
    // dropped points leave nothing behind.
    if (uflag == QZ_MODIFY || uflag == QZ_DELETE) {
        const FIdentityReference<FPolylineObject> ref(polyline);
        FScreenEntityList found;
        FindEntitiesOfObject(found, ref);
        DeleteEntities(found, draw);
        if (uflag == QZ_DELETE) {
            if (set && set->Contains(polyline))
                if (int16 code = set->Remove(polyline))
                    ReportDBError(Owner(), code, kParallelDrawingSource, SetLine(kind, 290, 309, 328));
            return;
        }
    }
    const int16 type = polyline->GetTypeCode();
    if (type != kTypeEMReceiver && type != kTypeEMSource && type != kTypeEMSurface)
        return;
    FPointOnDemand start, end;
    int16 code = polyline->GetFirstPointRef(start);
    // A surface entity needs two points: A, B and C give the segments AB and BC, and a lone point
    // gives none. Receivers and sources give one entity per point.
    if (type == kTypeEMSurface && code == PtOK)
        code = polyline->GetNextPointRef(end);
    while (code == PtOK) {
        if (type == kTypeEMReceiver)
            AddToDrawing(new FPBReceiverScreenEntity(polyline, start), duplicateCheck, draw);
        else if (type == kTypeEMSource)
            AddToDrawing(new FPBSourceScreenEntity(start, polyline), duplicateCheck, draw);
        else
            AddToDrawing(new FPBSurfaceScreenEntity(start, end, polyline), duplicateCheck, draw);
        if (type == kTypeEMSurface) {
            start = end;
            code = polyline->GetNextPointRef(end);
        } else {
            code = polyline->GetNextPointRef(start);
        }
    }
    polyline->ReleasePointRef(start);
    polyline->ReleasePointRef(end);
    // Running out of points is the normal way out of the loop; other codes are reported.
    if (code != PtEndOfSet)
        ReportDBError(Owner(), code, kParallelDrawingSource, 428);
}

bool FQZDataParallelDesign::RemoveObject(const PtOnDemandBase& object, int16 kind, bool draw) {
    FScreenEntityList found;
    FindEntitiesOfObject(found, object);
    bool known = !found.empty();
    DeleteEntities(found, draw);
    if (PtSetBase* set = drawnDesign ? SetOfKind(*drawnDesign, kind) : nullptr) {
        // Goes from the last index down, so that removing a member does not shift those still to
        // be visited. Only references are compared, since the object itself may not load, and the
        // search goes on after a match to catch further entries.
        for (int32 i = set->Count() - 1; i >= 0; --i) {
            PtOnDemand<PtObject> member;
            if (set->GetReference(member, i, PtFromStart) != PtOK)
                continue;
            const bool same = member.SameTarget(object);
            set->PutBackReference(member);
            if (!same)
                continue;
            known = true;
            int16 code = set->Seek(i, PtFromStart);
            if (code == PtOK)
                code = set->Remove();
            if (code)
                ReportDBError(Owner(), code, kParallelDrawingSource, SetLine(kind, 290, 309, 328));
        }
    }
    return known;
}
