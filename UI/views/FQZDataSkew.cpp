/*
 * Turns the crossings of a section line into one drawing. BuildDrawing loads each crossing's
 * object and segment ends, AddCrossing makes the skew entity for its type, and the entities both
 * fill the shared terrain profile and widen the drawing's extents. Ground zones are only created
 * in that pass: their sections are built afterwards, because they need the final height.
 * AddTerrainProfile then draws the ground lines, and last the extents are repaired where they are
 * inverted or flat and handed to the caller.
 */
#include "UI/views/FQZDataSkew.h"

#include "NOBJECT/FDBError.h"
#include "platform/base/Assert.h"
#include "platform/base/WaitCursor.h"
#include "platform/objdb/PtCodes.h"

#include <type_traits>

// Only the pointer to the crossings is kept, and a null list is allowed: BuildDrawing then returns
// without touching min and max.
FQZDataSkew::FQZDataSkew(FEntityWindow* window, FVEPDocument* document, const FSkewCrossingList* list,
                         const FPoint& start, const FPoint& end)
    : FQZData(document, window), crossings(list) {
    sectionStart = start;
    sectionEnd = end;
}

FQZDataSkew::~FQZDataSkew() = default;

// A call is reported as an assertion failure and draws nothing, since entities here come from
// whole crossings and not from single objects.
void FQZDataSkew::UpdateObject(FObject*, int16, bool, bool) {
    ReportAssertionFailure("FALSE", kSkewDrawingSource, 989);
}

void FQZDataSkew::BuildDrawing(FPoint& min, FPoint& max) {
    if (!crossings || crossings->empty() || !dataArea)
        return;
    FWaitCursorScope wait;
    const HWND owner = window ? window->Handle() : nullptr;
    FSkewProfile profile;
    // Cleared so that the first crossing with a box sets the extents afresh instead of widening
    // whatever they held.
    extentsStarted = false;
    for (const auto& record : *crossings) {
        FPolylineObjectOnDemand objectRef(record->object);
        FPointOnDemand startRef(record->startPoint), endRef(record->endPoint);
        FPolylineObject* object = nullptr;
        FPoint* start = nullptr;
        FPoint* end = nullptr;
        int16 code = objectRef.LoadTarget(object);
        // The number goes with the error report and tells which of the three loads failed: object,
        // start or end. A failed load skips the ones after it.
        int line = 743;
        if (!code) {
            line = 750;
            code = startRef.LoadTarget(start);
        }
        if (!code) {
            line = 758;
            code = endRef.LoadTarget(end);
        }
        if (!code)
            AddCrossing(object, start, end, record->point, profile, QZ_ADD, true);
        else if (code != PtObjectDeleted)
            ReportDBError(owner, code, kSkewDrawingSource, line);
        // The pointers start as null, so after a failure partway only the targets that were
        // obtained are unloaded, in the reverse order of loading.
        if (end)
            endRef.UnloadTarget();
        if (start)
            startRef.UnloadTarget();
        if (object)
            objectRef.UnloadTarget();
    }
    FPoint& lo = *extentsMin;
    FPoint& hi = *extentsMax;
    if (!entities->empty()) {
        if (extentsStarted) {
            // A margin of a tenth of the height goes above and below: elevations from 100 to 120
            // become 98 to 122. Only y is widened.
            const double d = (double(hi.y.value) - lo.y.value) * 0.1;
            hi.y.value = float(hi.y.value + d);
            lo.y.value = float(lo.y.value - d);
        } else {
            // Only ground zones: they have no height of their own and span the default extents.
            lo = screen_entity::PointAt(0, 0, 0);
            hi = screen_entity::PointAt(640, 480, 0);
        }
        // This has to follow the margin step, because ground zones are built to the lo and hi
        // passed here and would otherwise miss the margin.
        for (FScreenEntity* e : *entities)
            if (e->GetEntityType() == kEntityGroundZone)
                if (auto* zone = dynamic_cast<FSkewGroundZoneScreenEntity*>(e))
                    zone->BuildSection(window, *this, QZ_ADD, lo, hi);
    }
    AddTerrainProfile(profile);
    profile.Clear();
    // Right of the section lies left of its start, so no usable width was found and the default
    // area is taken.
    if (hi.x.value + DrawingTolerance(hi.x.value) < lo.x.value) {
        lo = screen_entity::PointAt(0, 0, 0);
        hi = screen_entity::PointAt(640, 480, 0);
    }
    // A single crossing, or several at one distance, gives no width. Ten units are added so the
    // view has an area to scale to: x from 50 to 50 becomes 50 to 60. The same is done for y
    // below.
    if (hi.x.value - DrawingTolerance(hi.x.value) <= lo.x.value)
        hi.x.value = lo.x.value + 10.0f;
    if (hi.y.value - DrawingTolerance(hi.y.value) <= lo.y.value)
        hi.y.value = lo.y.value + 10.0f;
    // The caller may pass the drawing's own extents, in which case they are already up to date and
    // the copy is skipped.
    if (&min != &lo)
        min = lo;
    if (&max != &hi)
        max = hi;
}

void FQZDataSkew::AddCrossing(FPolylineObject* object, FPoint* start, FPoint* end, const FPoint& crossing,
                              FSkewProfile& profile, int16 uflag, bool duplicateCheck) {
    FPointOnDemand startRef, endRef;
    startRef.SetTarget(start);
    endRef.SetTarget(end);
    if (!object || uflag == QZ_MODIFY || uflag == QZ_DELETE)
        return;
    FScreenEntity* entity = nullptr;
    FSkewEntityParts* parts = nullptr;
    // Each kind's entity, built at once (ground zones wait for the final height of the drawing).
    const auto build = [&](auto* e, bool now) {
        // The test must be made at compile time: a ground zone's BuildSection takes the low and
        // high extents in place of the profile, so this call would not fit its type.
        if constexpr (!std::is_same_v<decltype(e), FSkewGroundZoneScreenEntity*>)
            if (now)
                e->BuildSection(window, *this, uflag, profile);
        entity = e;
        parts = e;
    };
    switch (object->GetTypeCode()) {
    case kTypeReceiver:
        build(new FSkewReceiverScreenEntity(object, startRef, crossing), true);
        break;
    case kTypeRoadway:
        build(new FSkewRoadwayScreenEntity(startRef, endRef, object, crossing), true);
        break;
    case kTypeBarrier:
        build(new FSkewBarrierScreenEntity(startRef, endRef, object, crossing), true);
        break;
    case kTypeBuilding:
        build(new FSkewBuildingScreenEntity(startRef, endRef, object, crossing), true);
        break;
    case kTypeElevationLine:
        build(new FSkewElevationLineScreenEntity(startRef, endRef, object, crossing), true);
        break;
    case kTypeGroundZone:
        build(new FSkewGroundZoneScreenEntity(startRef, endRef, object, crossing), false);
        break;
    case kTypeTreeZone:
        build(new FSkewTreeZoneScreenEntity(startRef, endRef, object, crossing), true);
        break;
    default:
        break;
    }
    if (!entity)
        return;
    // An entity that is not accepted, as with a duplicate, stays owned here and has to be deleted.
    if (!AddEntity(*entities, entity, duplicateCheck)) {
        delete entity;
        return;
    }
    // A crossing that could not be built has no box: it leaves the extents alone.
    if (!parts->HasBox())
        return;
    if (!extentsStarted)
        entity->InitExtents(*extentsMin, *extentsMax);
    else
        entity->GrowExtents(*extentsMin, *extentsMax);
    extentsStarted = true;
}

// With five points p0 to p4 the lines are p1-p2 and p3-p4; with four, p3 has no partner and is
// left out. The result is 1 for any profile that is not empty, even when a lone point gives no
// line.
int16 FQZDataSkew::AddTerrainProfile(const FSkewProfile& profile) {
    if (profile.IsEmpty())
        return 0;
    const auto& points = profile.Points();
    auto it = std::next(points.begin());
    while (it != points.end()) {
        const FSortedSkewPoint& a = **it;
        if (++it == points.end())
            break;
        const FSortedSkewPoint& b = **it;
        ++it;
        QZ_ENTITY* line = CreateLineEntity(a, b, kColorGreen, "EL", "BYLAYER");
        int16 position = 0;
        screen_entity::Add(dataArea, line, position);
    }
    return 1;
}
