/*
 * Draws a single roadway as a profile, turning each pair of neighbouring points into one screen
 * entity. BuildDrawing runs the roadway through UpdateObject and then makes the extents usable.
 * UpdateObject also serves later edits, and carries one running point from segment to segment, so
 * the segments must be visited in road order.
 */
#include "UI/views/FQZDataArcView.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FRoadway.h"
#include "SCRNENTY/FArcViewScreenEntities.h"
#include "UI/views/FQZDataBarrierDesign.h"
#include "platform/base/WaitCursor.h"
#include "platform/objdb/PtCodes.h"

FQZDataArcView::FQZDataArcView(FEntityWindow* window, FVEPDocument* document, FRoadway* road)
    : FQZData(document, window), roadway(road) {
    if (roadway)
        roadway->Remember();
}

FQZDataArcView::~FQZDataArcView() {
    if (roadway)
        roadway->Forget();
}

void FQZDataArcView::ProfilePoint(FPoint& profile, const FPoint& a, const FPoint& b) {
    AdvanceProfilePoint(profile, a, b);
}

void FQZDataArcView::UpdateObject(FObject* object, int16 uflag, bool duplicateCheck, bool draw) {
    auto* polyline = dynamic_cast<FPolylineObject*>(object);
    if (!polyline || !dataArea)
        return;
    // A modification is a removal followed by a fresh add, so every entity of the object is
    // rebuilt from its current points.
    if (uflag == QZ_DELETE || uflag == QZ_MODIFY) {
        PtOnDemand<FPolylineObject> ref;
        ref.SetTarget(polyline);
        FScreenEntityList found;
        FindEntitiesOfObject(found, ref);
        DeleteEntities(found, draw);
        if (uflag == QZ_DELETE)
            return;
        uflag = QZ_ADD;
    }
    FPointOnDemand start, end;
    int16 code = polyline->GetFirstPointRef(start);
    FPoint running;
    if (code == PtOK) {
        FPoint* first = nullptr;
        if (start.LoadTarget(first) == PtOK) {
            // The profile starts at the first point's x, with its elevation as the vertical
            // coordinate: a point at x 100, y 50, z 12 starts it at (100, 12).
            running.x = first->x;
            running.y.value = first->z.value;
            running.pointNumber = first->pointNumber;
            start.UnloadTarget();
        }
        code = polyline->GetNextPointRef(end);
    }
    int16 firstSegment = 1;
    while (code == PtOK) {
        if (polyline->GetTypeCode() == kTypeRoadway) {
            auto* entity = new FArcViewRoadwayScreenEntity(start, end, polyline, firstSegment);
            if (AddEntity(*entities, entity, duplicateCheck)) {
                entity->UpdateProfileDrawing(window, dataArea, running, uflag, draw);
                entity->GrowExtents(*extentsMin, *extentsMax);
            } else {
                delete entity;
            }
        }
        firstSegment = 0;
        // The end of one segment starts the next, so points A, B, C give AB and then BC.
        start = end;
        code = polyline->GetNextPointRef(end);
    }
    polyline->ReleasePointRef(start);
    polyline->ReleasePointRef(end);
    // Running out of points is the normal way to leave the loop; any other code is reported.
    if (code != PtEndOfSet)
        ReportDBError(window ? window->Handle() : nullptr, code, kDesignDrawingSource, __LINE__);
}

void FQZDataArcView::BuildDrawing(FPoint& min, FPoint& max) {
    if (!dataArea)
        return;
    FWaitCursorScope wait;
    if (roadway)
        UpdateObject(roadway, QZ_ADD, true, false);
    FPoint& lo = *extentsMin;
    FPoint& hi = *extentsMax;
    // Extents with no real width, as when nothing was drawn, fall back to an upper corner of 640
    // by 480.
    if (hi.x.value - DrawingTolerance(hi.x.value) <= lo.x.value) {
        lo = FPoint();
        hi = FPoint();
        hi.x.value = 640.0f;
        hi.y.value = 480.0f;
    }
    if (hi.x.value - DrawingTolerance(hi.x.value) <= lo.x.value)
        hi.x.value = lo.x.value + 10.0f;
    // A level road has no height, so with both y limits at 20 the upper one becomes 30.
    if (hi.y.value - DrawingTolerance(hi.y.value) <= lo.y.value)
        hi.y.value = lo.y.value + 10.0f;
    if (&min != &lo)
        min = lo;
    if (&max != &hi)
        max = hi;
}
