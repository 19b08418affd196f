/*
 * Draws a roadway segment unrolled into a profile of distance and elevation, and maps places in
 * that profile back to the plan. The caller carries one running point along the roadway:
 * UpdateProfileDrawing takes it as the segment's start, advances it by the segment's plan length
 * and hands it on, so segments must be added in roadway order. The add also stores the segment's
 * ends in both coordinate systems, and the queries by abscissa depend on these.
 */
#include "SCRNENTY/FArcViewScreenEntities.h"

#include "cadkit/qz_plane.h"
#include "platform/base/Assert.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"

#include <cmath>
#include <cstdlib>

using namespace screen_entity;

// Only x and y enter the distance, so a slope does not lengthen the profile. From a (0, 0) to b
// (30, 40) at elevation 15, a profile x of 100 becomes 150 and y becomes 15.
void AdvanceProfilePoint(FPoint& profile, const FPoint& a, const FPoint& b) {
    QZ_PNT_2D pa{a.x.value, a.y.value}, pb{b.x.value, b.y.value};
    profile.x.value = float(profile.x.value + QZ_DISTANCE(&pa, &pb));
    profile.y.value = b.z.value;
    profile.z.value = 0.0f;
}

FArcViewRoadwayScreenEntity::FArcViewRoadwayScreenEntity(const FPointOnDemand& start,
                                                         const FPointOnDemand& end, FPolylineObject* roadway,
                                                         int16 firstSegment)
    : FRoadwayScreenEntity(start, end, roadway, firstSegment) {}

void FArcViewRoadwayScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                                bool draw) {
    AssertNotModify(uflag, kRoadEntySource, __LINE__);
    if (uflag == QZ_ADD)
        ReportAssertionFailure("uflag != QZ_ADD", kRoadEntySource, __LINE__);
    // Passes QZ_DELETE instead of uflag: an add needs the running point, which this signature
    // cannot supply.
    FRoadwayScreenEntity::UpdateDrawing(window, dataArea, QZ_DELETE, draw);
}

void FArcViewRoadwayScreenEntity::UpdateProfileDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea,
                                                       FPoint& running, int16 uflag, bool draw) {
    if (uflag == QZ_DELETE) {
        FRoadwayScreenEntity::UpdateDrawing(window, dataArea, QZ_DELETE, draw);
        return;
    }
    AssertNotModify(uflag, kRoadEntySource, __LINE__);
    FPoint* start = nullptr;
    FPoint* end = nullptr;
    FPolylineObject* owner = nullptr;
    if (!Loaded(startPoint->LoadTarget(start), window, kRoadEntySource, __LINE__))
        return;
    // A failed load releases what was loaded before it, and running has not been advanced yet.
    if (!Loaded(endPoint->LoadTarget(end), window, kRoadEntySource, __LINE__)) {
        startPoint->UnloadTarget();
        return;
    }
    if (!Loaded(object->LoadTarget(owner), window, kRoadEntySource, __LINE__)) {
        startPoint->UnloadTarget();
        endPoint->UnloadTarget();
        return;
    }
    // Copies of the plan ends outlive the unload below, so PlanPointAtDistance needs no database
    // access.
    planStart = KitPoint(*start);
    planEnd = KitPoint(*end);
    // The start elevation comes from running, not from the start point, so the caller must seed
    // running with the first point's elevation.
    profileEnd = running;
    profileStart = profileEnd;
    AdvanceProfilePoint(profileEnd, *start, *end);
    profileStart.pointNumber = start->pointNumber;
    profileEnd.pointNumber = end->pointNumber;
    // Handed on after the point number is set, so running also carries the number of the end
    // point.
    running = profileEnd;
    // The hit tests, extents and marks of the base work on these: the profile coordinates.
    SetWorldPoints(profileStart, profileEnd);
    line = CreateLineEntity(profileStart, profileEnd, kColorBlack, "Road", "BYLAYER");
    if (line) {
        Add(dataArea, line, linePos);
        // The labels take the start point's name and number at the profile position.
        const float x = start->x.value, y = start->y.value, z = start->z.value;
        start->x.value = profileStart.x.value;
        start->y.value = profileStart.y.value;
        start->z.value = 0.0f;
        MakeLabels(*start, kColorBlack, "Road T", "Road N", "BYLAYER");
        // The borrowed point gets its plan position back before it is unloaded.
        start->x.value = x;
        start->y.value = y;
        start->z.value = z;
        Add(dataArea, nameText, nameTextPos);
        Add(dataArea, numberText, numberTextPos);
    }
    startPoint->UnloadTarget();
    endPoint->UnloadTarget();
    object->UnloadTarget();
    if (draw)
        Draw(window, dataArea, {line, nameText, numberText});
    AddDirectionMarks(window, dataArea, draw);
}

bool FArcViewRoadwayScreenEntity::SpansScreenX(const FEntityWindow* window, int16 x) const {
    TPoint s, e;
    if (!ScreenEnds(window, s, e))
        return false;
    // The left pixel counts and the right one does not, in either direction: ends at 10 and 20
    // span 10 to 19. Neighbours thus do not both claim their joint, and a segment one pixel wide
    // spans nothing.
    return (s.x <= x && x < e.x) || (e.x <= x && x < s.x);
}

FPointOnDemand* FArcViewRoadwayScreenEntity::EndPointNearScreenX(const FEntityWindow* window, int16 x) const {
    TPoint s, e;
    if (!ScreenEnds(window, s, e))
        return nullptr;
    if (std::abs(x - s.x) < 5)
        return startPoint;
    if (std::abs(x - e.x) <= 4)
        return endPoint;
    return nullptr;
}

bool FArcViewRoadwayScreenEntity::PlanPointAtDistance(const FEntityWindow* window, double abscissa,
                                                      FPoint& out) const {
    // The lower abscissa belongs to the segment and the higher one does not, whichever end it is:
    // 100 to 150 accepts 100 and refuses 150.
    const double sx = profileStart.x.value, ex = profileEnd.x.value;
    // A segment of no plan length holds no abscissa, so nothing divides by its length.
    if ((abscissa < sx || abscissa >= ex) && (abscissa >= sx || abscissa < ex)) {
        FResourceString text(ApplicationModule(), 200);
        MessageBox(window ? window->Handle() : nullptr, text.Load(25064), "Arc View Error",
                   MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // With profile ends 100 and 150, abscissa 120 gives t = 0.4, which on a plan run from (0, 0)
    // to (30, 40) is (12, 16). A length of 1e-7 or less yields the plan end.
    const double t = std::fabs(ex - sx) > 1e-7 ? (abscissa - sx) / (ex - sx) : 1.0;
    out.x.value = float(planStart.x + t * (planEnd.x - planStart.x));
    out.y.value = float(planStart.y + t * (planEnd.y - planStart.y));
    return true;
}
