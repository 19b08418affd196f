/*
 * Builds the kit entities of the parallel-barrier objects and answers where a surface segment lies
 * on the screen. Each UpdateDrawing has two paths: QZ_DELETE paints over and removes the entities,
 * while another flag loads the points and the owner, builds the entities, adds them to the data
 * area and gives the loads back. SetWorldPoints records the ends on the way, and the screen tests,
 * HeightAtX and the selection marks work from those ends, so they need an earlier successful
 * drawing. DrawSelected puts the marks down first and then lets the kit draw the entities over
 * them on the same line context.
 */
#include "SCRNENTY/FPBScreenEntities.h"

#include "NOBJECT/EMDesign.h"
#include "SCRNENTY/FDataAreaDC.h"
#include "cadkit/draw/qz_draw.h"

#include <cmath>
#include <string>

using namespace screen_entity;

namespace {

// Has the kit draw finished entities on a context the caller owns, as part of a selection. Null
// entities are passed over, and without a window or its screen globals nothing is drawn.
void DrawKit(const FEntityWindow* window, TDC& lineDC, std::initializer_list<QZ_ENTITY*> entities) {
    QZ_SCRN_GLB* sg = window ? window->ScreenGlobals() : nullptr;
    if (!sg)
        return;
    // The attachment has to last through the loop, because the kit draws on whatever device the
    // screen globals hold. Its destructor puts back the former device and the raster operation
    // lineDC came with.
    FDataAreaDC dc(lineDC, sg->data_area);
    for (QZ_ENTITY* e : entities)
        if (e)
            QZ_DRAW_ENTITY(sg, e);
}

// Only the horizontal pixel matters to the callers, so y is dropped. On false x means nothing and
// must not be used.
bool ScreenX(const FEntityWindow* window, const QZ_PNT_3D& p, int16& x) {
    int16 y = 0;
    return window && window->WorldToScreen(p, x, y);
}

} // namespace

// ---- surface segments

FPBSurfaceScreenEntity::FPBSurfaceScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                                               FPolylineObject* surface)
    : FVEPObjectScreenEntity(kEntityPBSurface, start, end, surface) {}

void FPBSurfaceScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                           bool draw) {
    // There is no path that alters entities in place: a changed segment is drawn anew by a delete
    // followed by an add.
    AssertNotModify(uflag, kPBarEntySource, __LINE__);
    if (uflag == QZ_DELETE) {
        // Painting over comes before the removals because it needs the entities that are about to
        // go.
        if (draw)
            PaintOver(window, dataArea, {line, nameText, numberText});
        Remove(dataArea, line, linePos);
        Remove(dataArea, nameText, nameTextPos);
        Remove(dataArea, numberText, numberTextPos);
        return;
    }
    FPoint* start = nullptr;
    FPoint* end = nullptr;
    FPolylineObject* owner = nullptr;
    if (!Loaded(startPoint->LoadTarget(start), window, kPBarEntySource, __LINE__))
        return;
    // Each failure gives back just what was loaded before it, so that every successful load is
    // matched by one unload.
    if (!Loaded(endPoint->LoadTarget(end), window, kPBarEntySource, __LINE__)) {
        startPoint->UnloadTarget();
        return;
    }
    if (!Loaded(object->LoadTarget(owner), window, kPBarEntySource, __LINE__)) {
        startPoint->UnloadTarget();
        endPoint->UnloadTarget();
        return;
    }
    SetWorldPoints(*start, *end);
    // The start point alone decides the line type of the whole segment. An nrc of 0.5 there gives
    // ABSDASH; an nrc of 0, or a point that is no EMSurfacePoint, gives BYLAYER. The texts stay
    // BYLAYER either way.
    const auto* surfacePoint = dynamic_cast<const EMSurfacePoint*>(start);
    const char* lineType = surfacePoint && surfacePoint->nrc > 1e-7 ? "ABSDASH" : "BYLAYER";
    // The pointer is overwritten without a look at its old value, so a segment already drawn must
    // go through QZ_DELETE first.
    line = CreateLineEntity(*start, *end, kColorRed, "Brrr", lineType);
    Add(dataArea, line, linePos);
    MakeLabels(*start, kColorRed, "Brrr T", "Brrr N", "BYLAYER");
    Add(dataArea, nameText, nameTextPos);
    Add(dataArea, numberText, numberTextPos);
    // The start point is still read by MakeLabels, so the loads can be given back only from here
    // on.
    object->UnloadTarget();
    endPoint->UnloadTarget();
    startPoint->UnloadTarget();
    if (draw)
        Draw(window, dataArea, {line, nameText, numberText});
}

// The range is half open, so two segments that meet at one pixel and run the same way do not both
// claim it. The larger pixel is the one left out: with ends at 10 and 20, in either order, x from
// 10 to 19 is inside and 20 is not. A segment whose ends share a pixel column spans nothing.
bool FPBSurfaceScreenEntity::SpansScreenX(const FEntityWindow* window, int16 x) const {
    int16 sx = 0, ex = 0;
    if (!ScreenX(window, startWorld, sx) || !ScreenX(window, endWorld, ex))
        return false;
    return (sx <= x && x < ex) || (ex <= x && x < sx);
}

FPointOnDemand* FPBSurfaceScreenEntity::EndPointNearScreenX(const FEntityWindow* window, int16 x) const {
    int16 sx = 0, ex = 0;
    if (!ScreenX(window, startWorld, sx) || !ScreenX(window, endWorld, ex))
        return nullptr;
    // For whole pixels, below 5 is the same as at most 4: a start at 100 takes x from 96 to 104.
    // The start is tested first and so wins on a short segment where both ends are near. The
    // caller gets the entity's own reference, not a copy.
    if (std::abs(x - sx) < 5)
        return startPoint;
    if (std::abs(x - ex) <= 4)
        return endPoint;
    return nullptr;
}

// Interpolates the height linearly between the ends. Outside the segment height keeps the value it
// came with, so a caller must set it beforehand or it cannot tell a miss from a hit. From (0, 10)
// to (20, 30), x = 5 gives t = 0.25 and height 15.
void FPBSurfaceScreenEntity::HeightAtX(const FEntityWindow*, double x, double& height) const {
    const double x1 = startWorld.x, x2 = endWorld.x;
    if (!((x1 <= x && x < x2) || (x2 <= x && x < x1)))
        return;
    // The range test has already turned away equal ends; the limit catches ends less than 1e-7
    // apart, where the division would be unsteady, and takes the end's height instead.
    const double t = std::fabs(x2 - x1) > 1e-7 ? (x - x1) / (x2 - x1) : 1.0;
    height = startWorld.y + (endWorld.y - startWorld.y) * t;
}

// ---- analysis locations

FPBReceiverScreenEntity::FPBReceiverScreenEntity(FPolylineObject* receiver, const FPointOnDemand& point)
    : FVEPObjectScreenEntity(kEntityPBReceiver, point, point, receiver) {}

void FPBReceiverScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                            bool draw) {
    AssertNotModify(uflag, kPBarEntySource, __LINE__);
    if (uflag == QZ_DELETE) {
        if (draw)
            PaintOver(window, dataArea, {line, numberText});
        Remove(dataArea, line, linePos);
        Remove(dataArea, numberText, numberTextPos);
        return;
    }
    FPoint* point = nullptr;
    FPolylineObject* owner = nullptr;
    if (!Loaded(startPoint->LoadTarget(point), window, kPBarEntySource, __LINE__))
        return;
    // A location has one point, so both world ends are the same.
    SetWorldPoints(*point, *point);
    if (!Loaded(object->LoadTarget(owner), window, kPBarEntySource, __LINE__)) {
        startPoint->UnloadTarget();
        return;
    }
    // The coordinates are copied out here, since point must not be used once it is unloaded below.
    const float x = point->x.value, y = point->y.value, z = point->z.value;
    // The corners lie 1.0 either side of the point: (10, 20) gives (9, 19) and (11, 21).
    firstCorner = PointAt(x - 1.0f, y - 1.0f, z);
    secondCorner = PointAt(x + 1.0f, y + 1.0f, z);
    const auto* receiver = dynamic_cast<const EMReceiver*>(owner);
    // An owner that is no EMReceiver is labelled 0.
    const std::string number = std::to_string(receiver ? receiver->number : 0);
    startPoint->UnloadTarget();
    object->UnloadTarget();
    line = CreateSolidEntity(firstCorner, secondCorner, kColorBlack, "Recv", "BYLAYER");
    Add(dataArea, line, linePos);
    // The text goes to the right of the square and below it. For a point at (10, 20) the second
    // corner is (11, 21), so the text starts at (12, 9).
    numberText =
        CreateTextEntity(PointAt(secondCorner.x.value + 1.0f, secondCorner.y.value + 2.0f - 14.0f, z),
                         number.c_str(), kColorBlack, "Recv N", "BYLAYER", 10.0, 0.0, 0.0);
    Add(dataArea, numberText, numberTextPos);
    if (draw)
        Draw(window, dataArea, {line, numberText});
}

// The stroke and the marker are sized in pixels, so they stay the same at any zoom. They are
// centred on the point recorded by the last drawing.
void FPBReceiverScreenEntity::DrawSelectionMarks(const FEntityWindow* window, TDC& lineDC,
                                                 TDC& markDC) const {
    int16 x = 0, y = 0;
    if (!window || !window->WorldToScreen(startWorld, x, y))
        return;
    FEntityWindow::MoveTo(lineDC, {x - 1, y});
    FEntityWindow::LineTo(lineDC, {x + 1, y});
    FEntityWindow::DrawMarker(x, y, markDC);
}

void FPBReceiverScreenEntity::DrawSelected(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const {
    DrawSelectionMarks(window, lineDC, markDC);
    DrawKit(window, lineDC, {line, numberText});
}

// ---- parallel roadways

FPBSourceScreenEntity::FPBSourceScreenEntity(const FPointOnDemand& point, FPolylineObject* source)
    : FVEPObjectScreenEntity(kEntityPBSource, point, point, source) {}

void FPBSourceScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                          bool draw) {
    AssertNotModify(uflag, kPBarEntySource, __LINE__);
    if (uflag == QZ_DELETE) {
        if (draw)
            PaintOver(window, dataArea, {line, nameText, numberText, circles[0], circles[1], circles[2]});
        Remove(dataArea, line, linePos);
        Remove(dataArea, nameText, nameTextPos);
        Remove(dataArea, numberText, numberTextPos);
        for (int k = 0; k < 3; ++k)
            Remove(dataArea, circles[k], circlePos[k]);
        return;
    }
    FPoint* point = nullptr;
    FPolylineObject* owner = nullptr;
    if (!Loaded(startPoint->LoadTarget(point), window, kPBarEntySource, __LINE__))
        return;
    if (!Loaded(object->LoadTarget(owner), window, kPBarEntySource, __LINE__)) {
        startPoint->UnloadTarget();
        return;
    }
    // The point is copied so that both loads can be given back before anything is built.
    const FPoint at = *point;
    startPoint->UnloadTarget();
    object->UnloadTarget();
    // The world ends span the full height above the point: a point at height 3 gives ends at 3 and
    // 15.
    SetWorldPoints(at, PointAt(at.x.value, at.y.value + kHeights[2], at.z.value));
    line = CreateLineEntity(at, at, kColorBlack, "Road", "BYLAYER");
    // The texts and circles depend on the base line; when it could not be made, none of them is.
    if (line) {
        Add(dataArea, line, linePos);
        MakeLabels(at, kColorBlack, "Road T", "Road N", "BYLAYER");
        Add(dataArea, nameText, nameTextPos);
        Add(dataArea, numberText, numberTextPos);
        // The circles stand at the offsets in kHeights: for a point at height 3 they are at 3, 8
        // and 15.
        for (int k = 0; k < 3; ++k) {
            circles[k] = CreateCircleEntity(PointAt(at.x.value, at.y.value + kHeights[k], at.z.value), 1,
                                            kColorBlack, "Road", "BYLAYER");
            Add(dataArea, circles[k], circlePos[k]);
        }
    }
    if (draw)
        Draw(window, dataArea, {line, nameText, numberText, circles[0], circles[1], circles[2]});
}

void FPBSourceScreenEntity::GrowExtents(FPoint& min, FPoint& max) const {
    FVEPObjectScreenEntity::GrowExtents(min, max);
}

void FPBSourceScreenEntity::InitExtents(FPoint& min, FPoint& max) const {
    FVEPObjectScreenEntity::InitExtents(min, max);
}

// A single stroke between the two screen ends marks the stick; no end handles are drawn, so the
// mark context is left alone.
void FPBSourceScreenEntity::DrawSelectionMarks(const FEntityWindow* window, TDC& lineDC, TDC&) const {
    TPoint s, e;
    if (!ScreenEnds(window, s, e))
        return;
    FEntityWindow::MoveTo(lineDC, s);
    FEntityWindow::LineTo(lineDC, e);
}

void FPBSourceScreenEntity::DrawSelected(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const {
    DrawSelectionMarks(window, lineDC, markDC);
    DrawKit(window, lineDC, {line, nameText, numberText});
}

// ---- parallel-barrier designs in plan

FPBDesignScreenEntity::FPBDesignScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                                             FPolylineObject* design)
    : FVEPObjectScreenEntity(kEntityPBDesign, start, end, design) {}

void FPBDesignScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                          bool draw) {
    AssertNotModify(uflag, kPBarEntySource, __LINE__);
    if (uflag == QZ_DELETE) {
        if (draw)
            PaintOver(window, dataArea, {line, secondLine});
        Remove(dataArea, line, linePos);
        Remove(dataArea, secondLine, secondLinePos);
        return;
    }
    FPoint* start = nullptr;
    FPoint* end = nullptr;
    FPolylineObject* owner = nullptr;
    if (!Loaded(startPoint->LoadTarget(start), window, kPBarEntySource, __LINE__))
        return;
    if (!Loaded(endPoint->LoadTarget(end), window, kPBarEntySource, __LINE__)) {
        startPoint->UnloadTarget();
        return;
    }
    if (!Loaded(object->LoadTarget(owner), window, kPBarEntySource, __LINE__)) {
        startPoint->UnloadTarget();
        endPoint->UnloadTarget();
        return;
    }
    SetWorldPoints(*start, *end);
    // The copies outlive the unloads, which lets both lines be built afterwards.
    const FPoint a = *start, b = *end;
    object->UnloadTarget();
    endPoint->UnloadTarget();
    startPoint->UnloadTarget();
    line = CreateLineEntity(a, b, kColorBlack, "Brrr", "BYLAYER");
    Add(dataArea, line, linePos);
    // The second line is the first one shifted by 1.0 in x and in y, at the same z: (0, 0) to (10,
    // 0) is joined by (1, 1) to (11, 1).
    secondLine = CreateLineEntity(PointAt(a.x.value + 1.0f, a.y.value + 1.0f, a.z.value),
                                  PointAt(b.x.value + 1.0f, b.y.value + 1.0f, b.z.value), kColorBlack, "Brrr",
                                  "BYLAYER");
    Add(dataArea, secondLine, secondLinePos);
    if (draw)
        Draw(window, dataArea, {line, secondLine});
}

void FPBDesignScreenEntity::GrowExtents(FPoint& min, FPoint& max) const {
    FVEPObjectScreenEntity::GrowExtents(min, max);
}

void FPBDesignScreenEntity::InitExtents(FPoint& min, FPoint& max) const {
    FVEPObjectScreenEntity::InitExtents(min, max);
}

void FPBDesignScreenEntity::DrawSelectionMarks(const FEntityWindow* window, TDC& lineDC, TDC&) const {
    TPoint s, e;
    if (!ScreenEnds(window, s, e))
        return;
    FEntityWindow::MoveTo(lineDC, s);
    FEntityWindow::LineTo(lineDC, e);
    // The shift repeats the one in UpdateDrawing, and the two must change together or the mark
    // leaves the second line. The use of window without a test relies on ScreenEnds having
    // succeeded.
    const QZ_PNT_3D s1{startWorld.x + 1.0, startWorld.y + 1.0, startWorld.z};
    const QZ_PNT_3D e1{endWorld.x + 1.0, endWorld.y + 1.0, endWorld.z};
    int16 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!window->WorldToScreen(s1, x1, y1) || !window->WorldToScreen(e1, x2, y2))
        return;
    FEntityWindow::MoveTo(lineDC, {x1, y1});
    FEntityWindow::LineTo(lineDC, {x2, y2});
}

void FPBDesignScreenEntity::DrawSelected(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const {
    DrawSelectionMarks(window, lineDC, markDC);
    DrawKit(window, lineDC, {line, secondLine});
}
