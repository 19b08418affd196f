/*
 * Builds and removes the plan drawing of receivers, roadways, barriers, building rows, tree zones
 * and plain segments, and draws their selected state. An add loads the points and the owner,
 * records the world ends, builds kit entities on layers of the object's kind and adds them to the
 * data area; QZ_DELETE paints them over and removes them. Barriers, buildings and tree zones share
 * AddRaised and RemoveRaised for their posts and top line, while the plain segments leave
 * everything to UpdateSegmentEntities. Arrows and bars are worked out from the recorded world
 * ends, so they can be made only after the segment itself.
 */
#include "SCRNENTY/FPlanScreenEntities.h"

#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTreeZone.h"
#include "SCRNENTY/FDataAreaDC.h"
#include "cadkit/draw/qz_draw.h"
#include "cadkit/qz_plane.h"
#include "platform/base/Assert.h"

#include <string>

using namespace screen_entity;

namespace {

// Drops the height, because the kit's angle and distance routines used here work on
// two-dimensional points.
QZ_PNT_2D Plan(const QZ_PNT_3D& p) {
    return {p.x, p.y};
}

// The point at a distance from s in a direction (degrees), at height z.
FPoint Toward(const QZ_PNT_3D& s, double distance, double degrees, double z) {
    // Distance and angle apply in plan only; the height of the result is whatever the caller
    // passes, not that of s.
    QZ_PNT_2D from = Plan(s), out{0, 0};
    QZ_PNTANGLEDIST(0, &from, distance, degrees, &out);
    return PointAt(out.x, out.y, z);
}

// The two lines of the arrow at the end point e of the segment from s: tips 5.0 back along the segment and
// 30 degrees to either side.
void MakeArrow(const QZ_PNT_3D& s, const QZ_PNT_3D& e, int16 color, const char* layer, const char* lineType,
               QZ_ENTITY*& left, QZ_ENTITY*& right) {
    // The caller receives new entities that are not yet in any data area: it has to add them or
    // purge them. Old values of left and right are overwritten.
    QZ_PNT_2D ps = Plan(s), pe = Plan(e);
    // The angle is taken from the end back to the start, so that adding and subtracting 30 degrees
    // puts the tips behind the end. From (0, 0) to (100, 0) it is 180, and the tips lie at about
    // (95.7, 2.5) and (95.7, -2.5).
    const double a = QZ_ARCANGLE(1, &pe, &ps);
    const double d = QZ_DISTANCE(&ps, &pe);
    // The tips take the segment's height 5.0 back from its end: rising from 10 to 20 over a length
    // of 50 gives 20 - 10 * 5 / 50 = 19. A segment shorter than 5.0 uses the start's height, which
    // keeps the value from running past the start and avoids dividing by a zero length.
    const double z = d >= 5.0 ? e.z - (e.z - s.z) * 5.0 / d : s.z;
    const FPoint end = PointAt(e.x, e.y, e.z);
    left = FVEPObjectScreenEntity::CreateLineEntity(Toward(e, 5.0, a - 30.0, z), end, color, layer, lineType);
    right =
        FVEPObjectScreenEntity::CreateLineEntity(Toward(e, 5.0, a + 30.0, z), end, color, layer, lineType);
}

} // namespace

// ---- receivers

FReceiverScreenEntity::FReceiverScreenEntity(FPolylineObject* receiver, const FPointOnDemand& point)
    : FVEPObjectScreenEntity(kEntityReceiver, point, point, receiver) {}

void FReceiverScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                          bool draw) {
    if (uflag == QZ_DELETE) {
        // The entities are painted over while they are still there; the removals below take them
        // out of the data area.
        if (draw)
            PaintOver(window, dataArea, {line, heightLine, numberText, nameText});
        Remove(dataArea, line, linePos);
        Remove(dataArea, nameText, nameTextPos);
        Remove(dataArea, numberText, numberTextPos);
        Remove(dataArea, heightLine, heightLinePos);
        return;
    }
    AssertNotModify(uflag, kRecvEntySource, __LINE__);
    FPoint* point = nullptr;
    if (!Loaded(startPoint->LoadTarget(point), window, kRecvEntySource, __LINE__))
        return;
    // The recorded point is the one on the ground, not the raised one, so the selection marks
    // appear at the foot of the height line.
    SetWorldPoints(*point, *point);
    FPolylineObject* owner = nullptr;
    if (!Loaded(object->LoadTarget(owner), window, kRecvEntySource, __LINE__)) {
        startPoint->UnloadTarget();
        return;
    }
    auto* receiver = dynamic_cast<FReceiver*>(owner);
    // An owner that is no FReceiver is drawn with height 0 and number 0 instead of being refused.
    const float height = receiver ? receiver->heightAboveGround.value : 0.0f;
    const FPoint raised = Raised(*point, height);
    // The height comes from the raised point, so the square and both texts lie at the receiver's
    // level and only the height line reaches down to the ground.
    const float x = point->x.value, y = point->y.value, z = raised.z.value;
    // The square is 4 x 4 around the point: (10, 20) gives corners (8, 18) and (12, 22).
    // IntersectLine later tests against these corners.
    firstCorner = PointAt(x - 2.0f, y - 2.0f, z);
    secondCorner = PointAt(x + 2.0f, y + 2.0f, z);
    line = CreateSolidEntity(firstCorner, secondCorner, kColorBlack, "Recv", "BYLAYER");
    Add(dataArea, line, linePos);
    heightLine = CreateLineEntity(*point, raised, kColorBlack, "Recv", "BYLAYER");
    PtString name;
    if (receiver)
        receiver->GetName(&name);
    // The name stands above the number, both to the right of the square. With the second corner at
    // (12, 22) the name starts at (13, 24) and the number at (13, 10).
    nameText = CreateTextEntity(PointAt(secondCorner.x.value + 1.0f, secondCorner.y.value + 2.0f, z),
                                name.c_str(), kColorBlack, "Recv T", "BYLAYER", 10.0, 0.0, 0.0);
    const std::string number = std::to_string(receiver ? receiver->sequenceNumber : 0);
    numberText = CreateTextEntity(PointAt(secondCorner.x.value + 1.0f, secondCorner.y.value - 12.0f, z),
                                  number.c_str(), kColorBlack, "Recv N", "BYLAYER", 10.0, 0.0, 0.0);
    Add(dataArea, nameText, nameTextPos);
    Add(dataArea, numberText, numberTextPos);
    Add(dataArea, heightLine, heightLinePos);
    // The receiver's name and number and the ground point have all been read by now; neither
    // pointer may be used after this.
    startPoint->UnloadTarget();
    object->UnloadTarget();
    if (draw)
        Draw(window, dataArea, {line, nameText, numberText, heightLine});
}

// The stroke is 4 pixels wide at any zoom, with the square handle around the same pixel. Nothing
// is drawn while the point cannot be converted.
void FReceiverScreenEntity::DrawSelectionMarks(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const {
    int16 x = 0, y = 0;
    if (!window || !window->WorldToScreen(startWorld, x, y))
        return;
    FEntityWindow::MoveTo(lineDC, {x - 2, y});
    FEntityWindow::LineTo(lineDC, {x + 2, y});
    FEntityWindow::DrawMarker(x, y, markDC);
}

// The base class draws the marks and its own entities; the height line is then added on the same
// line context.
void FReceiverScreenEntity::DrawSelected(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const {
    FVEPObjectScreenEntity::DrawSelected(window, lineDC, markDC);
    DrawOn(window, lineDC, {heightLine});
}

// Tests the cutting line against the four edges of the receiver's square in plan. The corners come
// from UpdateDrawing, so a receiver that has not been drawn cannot be hit meaningfully. The result
// is allocated here and passes to the caller, who has to delete it; a miss gives null.
FSkewSelectObject* FReceiverScreenEntity::IntersectLine(const FEntityWindow*, QZ_LINE_2D cut) const {
    const double x1 = firstCorner.x.value, y1 = firstCorner.y.value;
    const double x2 = secondCorner.x.value, y2 = secondCorner.y.value;
    const QZ_LINE_2D edges[] = {
        {{x1, y2}, {x2, y2}}, {{x1, y1}, {x1, y2}}, {{x2, y2}, {x2, y1}}, {{x1, y1}, {x2, y1}}};
    for (const QZ_LINE_2D& edge : edges) {
        QZ_PNT_2D at{0, 0};
        // The first edge hit is enough, as the crossing itself is not reported: whichever edge it
        // was, the result carries the centre of the square at z 0. Corners (8, 18) and (12, 22)
        // give (10, 20, 0).
        if (QZ_INTERSECT_LS(&cut, &edge, &at))
            return new FSkewSelectObject(*this, PointAt((x1 + x2) / 2.0, (y1 + y2) / 2.0, 0.0));
    }
    return nullptr;
}

// ---- roadways

FRoadwayScreenEntity::FRoadwayScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                                           FPolylineObject* roadway, int16 firstSegment)
    : FVEPObjectScreenEntity(kEntityRoadway, start, end, roadway), firstSegment(firstSegment) {}

// The direction marks are separate entities from the segment, so they are drawn after the base
// class has drawn its part.
void FRoadwayScreenEntity::DrawSelected(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const {
    FVEPObjectScreenEntity::DrawSelected(window, lineDC, markDC);
    DrawOn(window, lineDC, {leftArrow, rightArrow, deviceMark});
}

void FRoadwayScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                         bool draw) {
    AssertNotModify(uflag, kRoadEntySource, __LINE__);
    // This call serves adding and deleting alike. On an add it has to come first, because it makes
    // the line that is tested below and the world ends the arrow is built from.
    UpdateSegmentEntities(window, dataArea, kColorBlack, "Road", "Road T", "Road N", "BYLAYER", uflag, draw);
    if (uflag == QZ_DELETE) {
        if (draw)
            PaintOver(window, dataArea, {leftArrow, rightArrow, deviceMark});
        Remove(dataArea, leftArrow, leftArrowPos);
        Remove(dataArea, rightArrow, rightArrowPos);
        Remove(dataArea, deviceMark, deviceMarkPos);
        return;
    }
    // Nothing more without the segment itself.
    if (!line)
        return;
    AddDirectionMarks(window, dataArea, draw);
}

// Makes the arrow at the segment's end and, on a first segment, the mark of the control device at
// its start. The world ends must already be set.
void FRoadwayScreenEntity::AddDirectionMarks(FEntityWindow* window, QZ_DATA_AREA* dataArea, bool draw) {
    MakeArrow(startWorld, endWorld, kColorBlack, "Road", "BYLAYER", leftArrow, rightArrow);
    FPolylineObject* owner = nullptr;
    if (!Loaded(object->LoadTarget(owner), window, kRoadEntySource, __LINE__)) {
        // The arrow lines have been created but not added, so no data area would ever free them.
        // Clearing the pointers keeps a later removal or selection from touching purged entities.
        QZ_PURGE_ENTITY(leftArrow);
        QZ_PURGE_ENTITY(rightArrow);
        leftArrow = rightArrow = nullptr;
        return;
    }
    auto* roadway = dynamic_cast<FRoadway*>(owner);
    const int16 device = roadway ? roadway->controlDevice : 0;
    // The device belongs to the start of the whole roadway, so only the segment flagged as first
    // shows it. Values outside 1 to 4 draw nothing.
    if (firstSegment && device >= 1 && device <= 4) {
        const QZ_PNT_2D s = Plan(startWorld), e = Plan(endWorld);
        // The direction runs from start to end, so turning it 90 degrees each way gives a bar 10.0
        // long, centred on the start and square to the road.
        const double b = QZ_ARCANGLE(1, &s, &e);
        const FPoint p1 = Toward(startWorld, 5.0, b - 90.0, startWorld.z);
        const FPoint p2 = Toward(startWorld, 5.0, b + 90.0, startWorld.z);
        // Device 3 is a "$" placed 5.0 left of and below the start. The others are the bar, told
        // apart by colour alone: 1 red, 2 green, 4 black.
        if (device == 3)
            deviceMark = CreateTextEntity(PointAt(startWorld.x - 5.0, startWorld.y - 5.0, startWorld.z), "$",
                                          kColorBlack, "Road", "BYLAYER", 10.0, 0.0, 0.0);
        else
            deviceMark = CreateLineEntity(p2, p1,
                                          device == 1   ? kColorRed
                                          : device == 2 ? kColorGreen
                                                        : kColorBlack,
                                          "Road", "BYLAYER");
    }
    object->UnloadTarget();
    Add(dataArea, leftArrow, leftArrowPos);
    Add(dataArea, rightArrow, rightArrowPos);
    Add(dataArea, deviceMark, deviceMarkPos);
    if (draw)
        Draw(window, dataArea, {leftArrow, rightArrow, deviceMark});
}

// ---- posts and top lines

void FRaisedSegmentScreenEntity::DrawSelected(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const {
    // The base class draws the ground line and its marks; the raised parts have to be added here
    // or a selected segment would lose its posts and top line.
    FVEPObjectScreenEntity::DrawSelected(window, lineDC, markDC);
    DrawOn(window, lineDC, {startPost, endPost, topLine});
}

// Builds the six entities of a segment that stands up from the ground: the base line, two texts, a
// post at each end and the line joining the tops. start and end are references to loaded points,
// so the caller must keep them loaded until this returns.
bool FRaisedSegmentScreenEntity::AddRaised(FEntityWindow* window, QZ_DATA_AREA* dataArea, const Style& style,
                                           const FPoint& start, const FPoint& end, float startHeight,
                                           float endHeight, bool draw) {
    // The ends are recorded before anything is built, since a barrier makes its arrow and start
    // bar from them afterwards.
    SetWorldPoints(start, end);
    line = CreateLineEntity(start, end, style.color, style.layer, style.lineType);
    Add(dataArea, line, linePos);
    MakeLabels(start, style.color, style.nameLayer, style.numberLayer, style.lineType);
    // Each end is raised by its own height, so the top line slopes against the ground line when
    // the two differ.
    startTop = Raised(start, startHeight);
    endTop = Raised(end, endHeight);
    startPost = CreateLineEntity(start, startTop, style.color, style.layer, style.lineType);
    endPost = CreateLineEntity(end, endTop, style.color, style.layer, style.lineType);
    topLine = CreateLineEntity(startTop, endTop, style.color, style.layer, style.lineType);
    Add(dataArea, nameText, nameTextPos);
    Add(dataArea, numberText, numberTextPos);
    Add(dataArea, startPost, startPostPos);
    Add(dataArea, endPost, endPostPos);
    Add(dataArea, topLine, topLinePos);
    // Every part goes on the screen at once, so a later removal leaves nothing behind.
    if (draw)
        Draw(window, dataArea, {line, nameText, numberText, startPost, endPost, topLine});
    return true;
}

// Undoes AddRaised for the same six entities. An entity added there has to be listed here too,
// both for painting over and for removal, or it stays behind in the drawing.
void FRaisedSegmentScreenEntity::RemoveRaised(FEntityWindow* window, QZ_DATA_AREA* dataArea, bool draw) {
    if (draw)
        PaintOver(window, dataArea, {numberText, line, startPost, endPost, topLine, nameText});
    Remove(dataArea, line, linePos);
    Remove(dataArea, nameText, nameTextPos);
    Remove(dataArea, numberText, numberTextPos);
    Remove(dataArea, startPost, startPostPos);
    Remove(dataArea, endPost, endPostPos);
    Remove(dataArea, topLine, topLinePos);
}

namespace {
// Loads the two points and the owner of a segment; false (reported) when one cannot be loaded, with what
// was loaded given back.
bool LoadSegment(FPointOnDemand& startRef, FPointOnDemand& endRef, FPolylineObjectOnDemand& ownerRef,
                 FPoint*& start, FPoint*& end, FPolylineObject*& owner, const FEntityWindow* window,
                 const char* source) {
    // After true the three pointers stay valid until UnloadSegment is called with the same
    // references, which the caller must do exactly once. After false nothing is left to give back.
    if (!Loaded(startRef.LoadTarget(start), window, source, __LINE__))
        return false;
    if (!Loaded(endRef.LoadTarget(end), window, source, __LINE__)) {
        startRef.UnloadTarget();
        return false;
    }
    if (!Loaded(ownerRef.LoadTarget(owner), window, source, __LINE__)) {
        endRef.UnloadTarget();
        startRef.UnloadTarget();
        return false;
    }
    return true;
}

// Belongs only after a LoadSegment that returned true. Whatever is wanted from the points or the
// owner has to be read before it.
void UnloadSegment(FPointOnDemand& startRef, FPointOnDemand& endRef, FPolylineObjectOnDemand& ownerRef) {
    startRef.UnloadTarget();
    endRef.UnloadTarget();
    ownerRef.UnloadTarget();
}

// The height belongs to the point, so a barrier can change height along its length. A point of
// another type counts as height 0, which leaves its post without length.
float BarrierHeight(const FPoint* point) {
    auto* p = dynamic_cast<const FBarrierPoint*>(point);
    return p ? p->height.value : 0.0f;
}
} // namespace

// ---- barriers

FBarrierScreenEntity::FBarrierScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                                           FPolylineObject* barrier)
    : FRaisedSegmentScreenEntity(kEntityBarrier, start, end, barrier) {}

void FBarrierScreenEntity::DrawSelected(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const {
    FRaisedSegmentScreenEntity::DrawSelected(window, lineDC, markDC);
    DrawOn(window, lineDC, {leftArrow, rightArrow, startBar});
}

void FBarrierScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                         bool draw) {
    // The raised parts and the direction marks are removed by separate routines, matching the two
    // that make them below.
    if (uflag == QZ_DELETE) {
        RemoveRaised(window, dataArea, draw);
        RemoveDirectionMarks(window, dataArea, draw);
        return;
    }
    AssertNotModify(uflag, kBarrEntySource, __LINE__);
    FPoint* start = nullptr;
    FPoint* end = nullptr;
    FPolylineObject* owner = nullptr;
    if (!LoadSegment(*startPoint, *endPoint, *object, start, end, owner, window, kBarrEntySource))
        return;
    static const Style style{kColorRed, "Brrr", "Brrr T", "Brrr N", "BYLAYER", kBarrEntySource};
    // The heights are read from the two points while they are loaded, each end with its own.
    AddRaised(window, dataArea, style, *start, *end, BarrierHeight(start), BarrierHeight(end), draw);
    UnloadSegment(*startPoint, *endPoint, *object);
    // This can follow the unload because it uses only the recorded world ends, not the points.
    AddDirectionMarks(window, dataArea, draw);
}

// Covers just the three entities of AddDirectionMarks; the posts, lines and texts are left to
// RemoveRaised.
void FBarrierScreenEntity::RemoveDirectionMarks(FEntityWindow* window, QZ_DATA_AREA* dataArea, bool draw) {
    if (draw)
        PaintOver(window, dataArea, {leftArrow, rightArrow, startBar});
    Remove(dataArea, leftArrow, leftArrowPos);
    Remove(dataArea, rightArrow, rightArrowPos);
    Remove(dataArea, startBar, startBarPos);
}

// Adds the arrow at the end and a short bar across the start, so that the direction of the barrier
// can be read from the drawing. Nothing from the barrier object is needed, so no load is made.
void FBarrierScreenEntity::AddDirectionMarks(FEntityWindow* window, QZ_DATA_AREA* dataArea, bool draw) {
    MakeArrow(startWorld, endWorld, kColorRed, "Brrr", "BYLAYER", leftArrow, rightArrow);
    const QZ_PNT_2D s = Plan(startWorld), e = Plan(endWorld);
    const double b = QZ_ARCANGLE(1, &s, &e);
    // The bar reaches 2.5 to either side, 5.0 in all, at the start's ground height: for a barrier
    // from (0, 0) to (100, 0) it joins (0, 2.5) and (0, -2.5).
    startBar =
        CreateLineEntity(Toward(startWorld, 2.5, b + 90.0, startWorld.z),
                         Toward(startWorld, 2.5, b - 90.0, startWorld.z), kColorRed, "Brrr", "BYLAYER");
    Add(dataArea, leftArrow, leftArrowPos);
    Add(dataArea, rightArrow, rightArrowPos);
    Add(dataArea, startBar, startBarPos);
    if (draw)
        Draw(window, dataArea, {leftArrow, rightArrow, startBar});
}

// ---- building rows and tree zones

FBuildingScreenEntity::FBuildingScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                                             FPolylineObject* building)
    : FRaisedSegmentScreenEntity(kEntityBuilding, start, end, building) {}

void FBuildingScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                          bool draw) {
    if (uflag == QZ_DELETE) {
        RemoveRaised(window, dataArea, draw);
        return;
    }
    AssertNotModify(uflag, kBldgEntySource, __LINE__);
    FPoint* start = nullptr;
    FPoint* end = nullptr;
    FPolylineObject* owner = nullptr;
    if (!LoadSegment(*startPoint, *endPoint, *object, start, end, owner, window, kBldgEntySource))
        return;
    auto* building = dynamic_cast<FBuilding*>(owner);
    // A building row has one average height for its whole length, used at both ends, so the top
    // line keeps the slope of the ground line. An owner of another type is drawn with height 0.
    const float height = building ? building->averageHeight.value : 0.0f;
    static const Style style{kColorRed, "Bldng", "Bldng T", "Bldng N", "QARDASH", kBldgEntySource};
    AddRaised(window, dataArea, style, *start, *end, height, height, draw);
    // The height was copied above, but the two points are still read inside AddRaised, so the
    // unload has to wait until it is done.
    UnloadSegment(*startPoint, *endPoint, *object);
}

FTreeZoneScreenEntity::FTreeZoneScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                                             FPolylineObject* zone)
    : FRaisedSegmentScreenEntity(kEntityTreeZone, start, end, zone) {}

// Takes the same steps as a building row, with the zone's average height at both ends; only the
// green colour and the layers set the drawing apart.
void FTreeZoneScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                          bool draw) {
    if (uflag == QZ_DELETE) {
        RemoveRaised(window, dataArea, draw);
        return;
    }
    AssertNotModify(uflag, kTreeEntySource, __LINE__);
    FPoint* start = nullptr;
    FPoint* end = nullptr;
    FPolylineObject* owner = nullptr;
    if (!LoadSegment(*startPoint, *endPoint, *object, start, end, owner, window, kTreeEntySource))
        return;
    auto* zone = dynamic_cast<FTreeZone*>(owner);
    // A height of 0, also used when the owner is no FTreeZone, puts the top line level with the
    // ground line.
    const float height = zone ? zone->averageHeight.value : 0.0f;
    static const Style style{kColorGreen, "TZ", "TZ T", "TZ N", "QARDASH", kTreeEntySource};
    AddRaised(window, dataArea, style, *start, *end, height, height, draw);
    UnloadSegment(*startPoint, *endPoint, *object);
}

// ---- plain segments

FElevationLineScreenEntity::FElevationLineScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                                                       FPolylineObject* line)
    : FVEPObjectScreenEntity(kEntityTerrainLine, start, end, line) {}

// Terrain lines have no posts, arrows or other extra entities, so one call with their colour and
// layers is the whole drawing. The flag is passed on as it is, and the shared routine handles
// deleting as well as adding.
void FElevationLineScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                               bool draw) {
    UpdateSegmentEntities(window, dataArea, kColorGreen, "EL", "EL T", "EL N", "BYLAYER", uflag, draw);
}

FGroundZoneScreenEntity::FGroundZoneScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                                                 FPolylineObject* zone)
    : FVEPObjectScreenEntity(kEntityGroundZone, start, end, zone) {}

void FGroundZoneScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                            bool draw) {
    // Ground zones share black with the roadways and receivers; their own GZ layers keep them
    // separate in the drawing.
    UpdateSegmentEntities(window, dataArea, kColorBlack, "GZ", "GZ T", "GZ N", "BYLAYER", uflag, draw);
}

FContourZoneScreenEntity::FContourZoneScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                                                   FPolylineObject* zone)
    : FVEPObjectScreenEntity(kEntityContourZone, start, end, zone) {}

void FContourZoneScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                             bool draw) {
    // The outline, the names and the numbers go on three different layers, as with the other
    // segments, so each group can be handled by its layer.
    UpdateSegmentEntities(window, dataArea, kColorMagenta, "Contr", "Contr T", "Contr N", "BYLAYER", uflag,
                          draw);
}

FDXFScreenEntity::FDXFScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                                   FPolylineObject* dxfObject)
    : FVEPObjectScreenEntity(kEntityDXF, start, end, dxfObject) {}

void FDXFScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) {
    // Imported lines are treated like any other plain segment, including name and number texts on
    // layers of their own.
    UpdateSegmentEntities(window, dataArea, kColorBlack, "DXF", "DXF T", "DXF N", "BYLAYER", uflag, draw);
}
