/*
 * Turns one segment of an input object into drawing-kit entities in a data area and answers
 * picking, extents and selection questions about it. UpdateSegmentEntities loads the two end
 * points, caches them as world coordinates, builds the line and its labels and adds them to the
 * entity list. Hit tests, box growth and line cuts then work from the cached coordinates without
 * loading the points again, so they are meaningful only after a successful add. The helpers in
 * screen_entity keep each entity pointer and its list position in step, and a null pointer means
 * that nothing is drawn.
 */
#include "SCRNENTY/FScreenEntity.h"

#include "CALCSND/geometry/PolyWrapLL.h"
#include "NOBJECT/FDBError.h"
#include "SCRNENTY/FDataAreaDC.h"
#include "cadkit/draw/qz_draw.h"
#include "cadkit/qz_plane.h"
#include "cadkit/qz_prim.h"
#include "platform/base/Assert.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

// Allowed error for comparing a coordinate, growing with its size: at v = 1000 it is about
// 0.0001001. The constant term keeps it above zero at v = 0.
double DrawingTolerance(double v) {
    return 1e-7 * std::fabs(v) + 1e-7;
}

// The edges count as inside, widened by the tolerance of each limit. Needs xmin <= xmax and ymin
// <= ymax; with swapped limits practically no point passes.
bool IsPointInRect(const QZ_PNT_2D& p, double xmin, double ymin, double xmax, double ymax) {
    return p.x >= xmin - DrawingTolerance(xmin) && p.x <= xmax + DrawingTolerance(xmax) &&
           p.y >= ymin - DrawingTolerance(ymin) && p.y <= ymax + DrawingTolerance(ymax);
}

namespace {
bool IsFinite(const QZ_PNT_3D& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

// A point with a NaN or infinite coordinate is skipped whole, so that one bad value cannot spoil
// the box.
void ExtendExtentsByPoint(FPoint& min, FPoint& max, const QZ_PNT_3D& p) {
    if (!IsFinite(p))
        return;
    // The two tests are independent, not else-if: on an inverted start box (lo at the largest
    // float, hi at its negative) the first point has to set both limits.
    auto widen = [](FCoordinate& lo, FCoordinate& hi, double v) {
        if (v < lo.value)
            lo.value = float(v);
        if (v > hi.value)
            hi.value = float(v);
    };
    widen(min.x, max.x, p.x);
    widen(min.y, max.y, p.y);
    widen(min.z, max.z, p.z);
}

// ---- FSkewSelectObject

FSkewSelectObject::FSkewSelectObject(PtObject* start, PtObject* end, PtObject* owner,
                                     const FPoint& crossing) {
    Set(start, end, owner, crossing);
}

// Copies the references of the entity; one that the entity lacks leaves the matching member as
// constructed.
FSkewSelectObject::FSkewSelectObject(const FScreenEntity& entity, const FPoint& crossing) {
    if (entity.StartPointRef())
        startPoint = *entity.StartPointRef();
    if (entity.EndPointRef())
        endPoint = *entity.EndPointRef();
    if (entity.ObjectRef())
        object = *entity.ObjectRef();
    point = crossing;
}

void FSkewSelectObject::Set(PtObject* start, PtObject* end, PtObject* owner, const FPoint& crossing) {
    startPoint.SetTarget(start);
    endPoint.SetTarget(end);
    object.SetTarget(owner);
    point = crossing;
}

// Coordinates are compared exactly, without tolerance, so two crossings of the same segment that
// differ by rounding are unequal.
bool FSkewSelectObject::operator==(const FSkewSelectObject& other) const {
    return point.x.value == other.point.x.value && point.y.value == other.point.y.value &&
           point.z.value == other.point.z.value && startPoint.SameTarget(other.startPoint) &&
           endPoint.SameTarget(other.endPoint) && object.SameTarget(other.object);
}

// ---- helpers

namespace screen_entity {

// On success position holds the place in the list, which Remove passes back later. On failure the
// entity is purged and the caller's pointer cleared, so later calls to Draw and Remove skip it. A
// null entity, such as the text of an unnamed point, is accepted and ignored.
void Add(QZ_DATA_AREA* dataArea, QZ_ENTITY*& entity, int16& position) {
    if (!entity)
        return;
    int16 at = QZ_UPDATE_ENTITY_LIST(dataArea, QZ_ADD, 0, entity);
    if (at < 0 || !dataArea) {
        QZ_PURGE_ENTITY(entity);
        entity = nullptr;
        position = 0;
        return;
    }
    position = at;
}

// Resets pointer and position even when there was nothing to delete, so a repeated call is
// harmless.
void Remove(QZ_DATA_AREA* dataArea, QZ_ENTITY*& entity, int16& position) {
    if (entity)
        QZ_UPDATE_ENTITY_LIST(dataArea, QZ_DELETE, position, entity);
    entity = nullptr;
    position = 0;
}

// The attachment is tested before dataArea is dereferenced. Null entries are skipped, so callers
// can pass optional entities without checking them.
void Draw(FEntityWindow* window, QZ_DATA_AREA* dataArea, std::initializer_list<QZ_ENTITY*> entities) {
    FDataAreaDC dc(window, dataArea);
    if (!dc.Attached())
        return;
    for (QZ_ENTITY* e : entities)
        if (e)
            QZ_DRAW_ENTITY(dataArea->scrn_glb, e);
}

// Same as Draw, but onto a device context supplied by the caller, with the data area taken from
// the window's screen globals. Does nothing without a window or globals.
void DrawOn(const FEntityWindow* window, TDC& dc, std::initializer_list<QZ_ENTITY*> entities) {
    QZ_SCRN_GLB* sg = window ? window->ScreenGlobals() : nullptr;
    if (!sg)
        return;
    FDataAreaDC attached(dc, sg->data_area);
    if (!attached.Attached())
        return;
    for (QZ_ENTITY* e : entities)
        if (e)
            QZ_DRAW_ENTITY(sg, e);
}

// Recolours the entities themselves, not just this one drawing of them, so it suits entities about
// to be removed. It has to run before Remove, which clears the pointers.
void PaintOver(FEntityWindow* window, QZ_DATA_AREA* dataArea, std::initializer_list<QZ_ENTITY*> entities) {
    for (QZ_ENTITY* e : entities)
        if (e)
            e->color = kColorWhite;
    Draw(window, dataArea, entities);
}

// Passes the result of a load through as a bool and reports a failure. The source and line are
// those of the caller, so that the report points at the failed load.
bool Loaded(int16 code, const FEntityWindow* window, const char* source, int line) {
    if (code == PtOK)
        return true;
    ReportDBError(window ? window->Handle() : nullptr, code, source, line);
    return false;
}

// Works on a copy; the given point keeps its height. A point at z = 5 raised by 3 gives z = 8.
FPoint Raised(const FPoint& point, float dz) {
    FPoint r;
    r = point;
    r.z.value = point.z.value + dz;
    return r;
}

QZ_PNT_3D KitPoint(const FPoint& point) {
    return {double(point.x.value), double(point.y.value), double(point.z.value)};
}

FPoint PointAt(double x, double y, double z) {
    FPoint p;
    p.x.value = float(x);
    p.y.value = float(y);
    p.z.value = float(z);
    return p;
}

void AssertNotModify(int16 uflag, const char* source, int line) {
    if (uflag == QZ_MODIFY)
        ReportAssertionFailure("uflag != QZ_MODIFY", source, line);
}

} // namespace screen_entity

using namespace screen_entity;

// ---- FVEPObjectScreenEntity

FVEPObjectScreenEntity::FVEPObjectScreenEntity(int16 type) : FScreenEntity(type) {
    // The three references are owned by this object and are allocated here for both constructors;
    // the methods below dereference them without a null check.
    startPoint = new FPointOnDemand;
    endPoint = new FPointOnDemand;
    object = new FPolylineObjectOnDemand;
}

FVEPObjectScreenEntity::FVEPObjectScreenEntity(int16 type, const FPointOnDemand& start,
                                               const FPointOnDemand& end, FPolylineObject* owner)
    : FVEPObjectScreenEntity(type) {
    *startPoint = start;
    *endPoint = end;
    // Assigning through the pointers is possible because the delegated constructor has already
    // allocated them.
    object->SetTarget(owner);
}

FVEPObjectScreenEntity::~FVEPObjectScreenEntity() {
    delete startPoint;
    delete endPoint;
    delete object;
}

namespace {
// Two missing references are equal; a missing one never equals a present one.
bool SameRef(const PtOnDemandBase* a, const PtOnDemandBase* b) {
    if (!a || !b)
        return a == b;
    return a->SameTarget(*b);
}
} // namespace

// The direction matters: the segment from A to B is not equal to the one from B to A, even on the
// same object.
bool FVEPObjectScreenEntity::IsEqual(const FScreenEntity& other) const {
    return entityType == other.GetEntityType() && SameRef(object, other.ObjectRef()) &&
           SameRef(endPoint, other.EndPointRef()) && SameRef(startPoint, other.StartPointRef());
}

// Takes over the references only. The cached world points and the drawn entities stay as they were
// until the drawing is updated, and a reference missing in other leaves the present one unchanged.
FScreenEntity& FVEPObjectScreenEntity::Assign(const FScreenEntity& other) {
    if (GetEntityType() != other.GetEntityType())
        ReportAssertionFailure("this->GetEntityType() == other.GetEntityType()", kScrnEntySource, __LINE__);
    if (other.ObjectRef())
        *object = *other.ObjectRef();
    if (other.EndPointRef())
        *endPoint = *other.EndPointRef();
    if (other.StartPointRef())
        *startPoint = *other.StartPointRef();
    return *this;
}

// Gives both ends in pixels, or false when there is no window or either end cannot be converted.
// On false s and e are not written, so callers must leave at once.
bool FVEPObjectScreenEntity::ScreenEnds(const FEntityWindow* window, TPoint& s, TPoint& e) const {
    int16 sx = 0, sy = 0, ex = 0, ey = 0;
    if (!window || !window->WorldToScreen(startWorld, sx, sy) || !window->WorldToScreen(endWorld, ex, ey))
        return false;
    s = {sx, sy};
    e = {ex, ey};
    return true;
}

namespace {
QZ_POLY_3D Pixel(TPoint p) {
    return {0, double(p.x), double(p.y), 0.0};
}
double PixelDistance(TPoint a, TPoint b) {
    QZ_POLY_3D pa = Pixel(a), pb = Pixel(b);
    return QZPointPlanDistance(&pa, &pb);
}
} // namespace

// Distance in pixels from the cursor to the segment, not to its endless line. With ends (0,0) and
// (10,0), the point (4,3) has its foot at (4,0) inside the segment and gives 3; the point (13,4)
// has its foot beyond the end and gives 5, the distance to (10,0).
double FVEPObjectScreenEntity::DistanceToSegment(const FEntityWindow* window, int16 x, int16 y) const {
    TPoint s, e;
    // The huge value stands for "no distance", so a search for the nearest entity passes over a
    // segment that cannot be placed on the screen.
    if (!ScreenEnds(window, s, e))
        return 1.7e200;
    QZ_POLY_3D p = Pixel({x, y}), a = Pixel(s), b = Pixel(e), foot{};
    FootOfPerpendicular(&foot, &p, &a, &b);
    if (PointWithinSegmentBox(&foot, &a, &b))
        return QZPointPlanDistance(&p, &foot);
    return std::min(QZPointPlanDistance(&p, &a), QZPointPlanDistance(&p, &b));
}

double FVEPObjectScreenEntity::DistanceToNearestEnd(const FEntityWindow* window, int16 x, int16 y) const {
    TPoint s, e;
    if (!ScreenEnds(window, s, e))
        return 1.7e200;
    return std::min(PixelDistance({x, y}, s), PixelDistance({x, y}, e));
}

// Tests the two ends only. With inside set both must lie in the rectangle, otherwise both must lie
// outside it, so a segment with one end in and one out fails either way. A segment crossing the
// rectangle with both ends outside counts as outside.
bool FVEPObjectScreenEntity::IsInRect(const FEntityWindow* window, int16 left, int16 top, int16 right,
                                      int16 bottom, bool inside) const {
    TPoint s, e;
    if (!ScreenEnds(window, s, e))
        return false;
    bool si = IsPointInRect({double(s.x), double(s.y)}, left, top, right, bottom);
    bool ei = IsPointInRect({double(e.x), double(e.y)}, left, top, right, bottom);
    return inside ? si && ei : !si && !ei;
}

void FVEPObjectScreenEntity::GrowExtents(FPoint& min, FPoint& max) const {
    ExtendExtentsByPoint(min, max, startWorld);
    ExtendExtentsByPoint(min, max, endWorld);
}

// Starts a new box at the start point and widens it by the end point. GrowExtents, in contrast,
// needs a box already begun.
void FVEPObjectScreenEntity::InitExtents(FPoint& min, FPoint& max) const {
    if (IsFinite(startWorld)) {
        min.x.value = float(startWorld.x);
        min.y.value = float(startWorld.y);
        min.z.value = float(startWorld.z);
        max = min;
    } else {
        // Without a usable start the box begins inverted, so that the end point alone can set its
        // limits. If that is not finite either, the box stays inverted, with min above max.
        min.x.value = min.y.value = min.z.value = std::numeric_limits<float>::max();
        max.x.value = max.y.value = max.z.value = -std::numeric_limits<float>::max();
    }
    ExtendExtentsByPoint(min, max, endWorld);
}

// The connecting line goes to one context and the end markers to the other, so the caller can give
// each its own pen or drawing mode.
void FVEPObjectScreenEntity::DrawSelectionMarks(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const {
    TPoint s, e;
    if (!ScreenEnds(window, s, e))
        return;
    FEntityWindow::MoveTo(lineDC, s);
    FEntityWindow::LineTo(lineDC, e);
    FEntityWindow::DrawMarker(int16(s.x), int16(s.y), markDC);
    FEntityWindow::DrawMarker(int16(e.x), int16(e.y), markDC);
}

void FVEPObjectScreenEntity::DrawSelected(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const {
    DrawSelectionMarks(window, lineDC, markDC);
    screen_entity::DrawOn(window, lineDC, {line, nameText, numberText});
}

// In world units, not pixels, and in plan only; the window is not used.
void FVEPObjectScreenEntity::Midpoint(const FEntityWindow*, float& x, float& y) const {
    x = float((startWorld.x + endWorld.x) / 2.0);
    y = float((startWorld.y + endWorld.y) / 2.0);
}

bool FVEPObjectScreenEntity::IsSameObject(const FScreenEntity& other) const {
    return other.ObjectRef() && object->SameTarget(*other.ObjectRef());
}

// Cuts the segment in plan. The caller owns the returned object; null means no crossing. Only x
// and y of the crossing are computed here, and its height is not interpolated along the segment.
FSkewSelectObject* FVEPObjectScreenEntity::IntersectLine(const FEntityWindow*, QZ_LINE_2D cut) const {
    QZ_LINE_2D segment;
    QZ_SET_LINE_2D(startWorld.x, startWorld.y, endWorld.x, endWorld.y, &segment);
    QZ_PNT_2D at{0, 0};
    if (!QZ_INTERSECT_LS(&cut, &segment, &at))
        return nullptr;
    FPoint crossing;
    crossing.x.value = float(at.x);
    crossing.y.value = float(at.y);
    return new FSkewSelectObject(*this, crossing);
}

// Converts just the start, so it can still give a distance when the other end cannot be placed on
// the screen.
double FVEPObjectScreenEntity::DistanceToStart(const FEntityWindow* window, int16 x, int16 y) const {
    int16 sx = 0, sy = 0;
    if (!window || !window->WorldToScreen(StartPoint(), sx, sy))
        return 1.7e200;
    return PixelDistance({x, y}, {sx, sy});
}

double FVEPObjectScreenEntity::DistanceToEnd(const FEntityWindow* window, int16 x, int16 y) const {
    int16 ex = 0, ey = 0;
    if (!window || !window->WorldToScreen(EndPoint(), ex, ey))
        return 1.7e200;
    return PixelDistance({x, y}, {ex, ey});
}

// ---- creators

namespace {
// Wraps a finished geometry record in a general entity of the given type. The record must match
// that type, because it is passed on untyped.
QZ_ENTITY* Header(int16 type, const char* layer, const char* lineType, int16 color, const QZ_RECT_3D& box,
                  void* record) {
    QZ_ENTITY* entity = QZ_CREATE_ENTITY();
    if (!entity)
        ReportAssertionFailure("entity != NULL", kScrnEntySource, __LINE__);
    QZ_SET_ENTITY(type, "", layer, lineType, 0.0, 0.0, color, 0, 0.0, 0.0, 1.0, &box, nullptr, record,
                  entity);
    return entity;
}
} // namespace

QZ_ENTITY* FVEPObjectScreenEntity::CreateLineEntity(const FPoint& p1, const FPoint& p2, int16 color,
                                                    const char* layer, const char* lineType) {
    QZ_LINE_ENT* ln = QZ_CREATE_LINE_ENT();
    if (!ln)
        ReportAssertionFailure("ln != NULL", kScrnEntySource, __LINE__);
    QZ_PNT_3D a = KitPoint(p1), b = KitPoint(p2);
    QZ_SET_LINE_ENT(a.x, a.y, a.z, b.x, b.y, b.z, ln);
    QZ_RECT_3D box;
    // The minimum and maximum are taken per axis, since a segment may run in any direction: from
    // (5,2,0) to (1,8,3) the box is (1,2,0) to (5,8,3).
    QZ_SET_RECT_3D(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z), std::max(a.x, b.x),
                   std::max(a.y, b.y), std::max(a.z, b.z), &box);
    return Header(QZ_LINE, layer, lineType, color, box, ln);
}

QZ_ENTITY* FVEPObjectScreenEntity::CreateTextEntity(const FPoint& point, const char* text, int16 color,
                                                    const char* layer, const char* lineType, double height,
                                                    double oblique, double rotation) {
    QZ_TEXT_ENT* textEnt = QZ_CREATE_TEXT_ENT();
    if (!textEnt)
        ReportAssertionFailure("textEnt != NULL", kScrnEntySource, __LINE__);
    QZ_PNT_3D at = KitPoint(point);
    // Width factor, flags, justification and alignment are read back from the new record and set
    // again, so they keep their defaults. The alignment is copied first because the same record is
    // being written.
    QZ_PNT_3D align = textEnt->align;
    QZ_SET_TEXT_ENT(&at, height, text, rotation, textEnt->width_factor, oblique, "STANDARD",
                    textEnt->gen_flags, textEnt->h_just, textEnt->v_just, &align, textEnt);
    // The box of a text is not wanted anywhere; the insertion point stands for it.
    QZ_RECT_3D box{at, at};
    return Header(QZ_TEXT, layer, lineType, color, box, textEnt);
}

QZ_ENTITY* FVEPObjectScreenEntity::CreateSolidEntity(const FPoint& c1, const FPoint& c2, int16 color,
                                                     const char* layer, const char* lineType) {
    QZ_SOLID_ENT* solid = QZ_CREATE_SOLID_ENT();
    if (!solid)
        ReportAssertionFailure("solid != NULL", kScrnEntySource, __LINE__);
    QZ_PNT_3D a = KitPoint(c1), b = KitPoint(c2);
    // The corners go row by row, not around the outline: for (0,0) and (4,4) they are (0,0),
    // (4,0), (0,4), (4,4). Both corners at the x of c1 take its height, and the other two that of
    // c2.
    QZ_PNT_3D q1{a.x, a.y, a.z}, q2{b.x, a.y, b.z}, q3{a.x, b.y, a.z}, q4{b.x, b.y, b.z};
    QZ_SET_SOLID_ENT(&q1, &q2, &q3, &q4, solid);
    QZ_RECT_3D box{{0, 0, 0}, {1, 1, 1}};
    return Header(QZ_SOLID, layer, lineType, color, box, solid);
}

QZ_ENTITY* FVEPObjectScreenEntity::CreateCircleEntity(const FPoint& centre, int16 radius, int16 color,
                                                      const char* layer, const char* lineType) {
    QZ_CIRCLE_ENT* circ = QZ_CREATE_CIRCLE_ENT();
    if (!circ)
        ReportAssertionFailure("circ != NULL", kScrnEntySource, __LINE__);
    QZ_PNT_3D c = KitPoint(centre);
    QZ_SET_CIRCLE_ENT(c.x, c.y, c.z, double(radius), circ);
    QZ_RECT_3D box{{0, 0, 0}, {1, 1, 1}};
    return Header(QZ_CIRCLE, layer, lineType, color, box, circ);
}

// ---- the shared segment drawing

void FVEPObjectScreenEntity::SetWorldPoints(const FPoint& start, const FPoint& end) {
    QZ_SET_PNT_3D(start.x.value, start.y.value, start.z.value, &startWorld);
    QZ_SET_PNT_3D(end.x.value, end.y.value, end.z.value, &endWorld);
}

// Places the texts beside the start point: for a start at (100,50) the name goes to (101,52) and
// the number to (101,38). The step of 14 clears the text height of 10 and leaves 4 between the
// lines. Without a name no name text is made, but the number keeps its place. The texts are only
// created here; the caller adds them to the list.
void FVEPObjectScreenEntity::MakeLabels(const FPoint& start, int16 color, const char* nameLayer,
                                        const char* numberLayer, const char* lineType) {
    FPoint work;
    work = start;
    PtString name;
    start.GetPointName(&name);
    work.x.value = start.x.value + 1.0f;
    work.y.value = start.y.value + 2.0f;
    if (name.Length() != 0)
        nameText = CreateTextEntity(work, name.c_str(), color, nameLayer, lineType, 10.0, 0.0, 0.0);
    work.y.value = work.y.value - 14.0f;
    numberText = CreateTextEntity(work, std::to_string(start.pointNumber).c_str(), color, numberLayer,
                                  lineType, 10.0, 0.0, 0.0);
}

// Deletes the drawing for QZ_DELETE and builds it for the other flags. Building overwrites the
// entity pointers without removing what they held, so a drawn segment must be deleted before it is
// added again.
void FVEPObjectScreenEntity::UpdateSegmentEntities(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 color,
                                                   const char* layer, const char* nameLayer,
                                                   const char* numberLayer, const char* lineType, int16 uflag,
                                                   bool draw) {
    if (uflag == QZ_DELETE) {
        // Painting over comes first, while the pointers still lead to the entities. Deleting loads
        // no points, so it does not depend on the database.
        if (draw)
            PaintOver(window, dataArea, {line, nameText, numberText});
        Remove(dataArea, line, linePos);
        Remove(dataArea, nameText, nameTextPos);
        Remove(dataArea, numberText, numberTextPos);
        return;
    }
    if (uflag == QZ_MODIFY)
        ReportAssertionFailure("uflag != QZ_MODIFY", kScrnEntySource, __LINE__);
    FPoint* start = nullptr;
    FPoint* end = nullptr;
    if (!Loaded(startPoint->LoadTarget(start), window, kScrnEntySource, __LINE__))
        return;
    // The start is already loaded at this point and must be released before leaving, to keep loads
    // and unloads paired. After either failed load nothing has been created and the cached
    // coordinates are unchanged.
    if (!Loaded(endPoint->LoadTarget(end), window, kScrnEntySource, __LINE__)) {
        startPoint->UnloadTarget();
        return;
    }
    SetWorldPoints(*start, *end);
    line = CreateLineEntity(*start, *end, color, layer, lineType);
    Add(dataArea, line, linePos);
    MakeLabels(*start, color, nameLayer, numberLayer, lineType);
    Add(dataArea, nameText, nameTextPos);
    Add(dataArea, numberText, numberTextPos);
    // The points are released only after the labels are made, since these read the name and number
    // from the start point. The drawing below needs the entities alone.
    endPoint->UnloadTarget();
    startPoint->UnloadTarget();
    if (draw)
        Draw(window, dataArea, {line, nameText, numberText});
}
