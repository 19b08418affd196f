/*
 * Draws a barrier design in space with exaggerated elevations: barrier segments at their chosen
 * height, buildings, receivers, roadways with a raised subsource line, and crosses for lines of
 * sight. The drawing methods handle removal first and return before loading anything here. An add
 * loads the database objects, scales elevations and heights by the same factor so that they stay
 * in proportion, creates and adds the entities, and releases what it loaded. Remove an entity
 * before adding it again, because an add replaces the entity pointers that removal works from.
 */
#include "SCRNENTY/FBarrierDesignScreenEntities.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "platform/base/Assert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using namespace screen_entity;

namespace {

constexpr const char* kLosEntySource = "SCRNENTY/LOSENTY";

// The point with its z exaggerated; name and number kept for the labels.
FPoint Exaggerated(const FPoint& point) {
    // Works on a copy, since the argument is a loaded database point whose elevation must stay
    // unscaled.
    FPoint p = point;
    p.z.value = kVerticalExaggeration * point.z.value;
    return p;
}

} // namespace

// ---- designed barrier segments

FBDBarrierScreenEntity::FBDBarrierScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                                               FPolylineObject* barrier, FPerturb* perturbation)
    : FBarrierScreenEntity(start, end, barrier) {
    // Without a perturbation the reference stays empty, which UpdateDesignDrawing tests before it
    // loads.
    if (perturbation)
        perturb.SetTarget(perturbation);
}

FBDBarrierScreenEntity::~FBDBarrierScreenEntity() = default;

void FBDBarrierScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                           bool draw) {
    // This signature carries no unit system, so the height label is written in system 0; a caller
    // that wants another one uses UpdateDesignDrawing directly.
    UpdateDesignDrawing(window, dataArea, uflag, 0, draw);
}

namespace {
// Projects the pixel onto the segment and clamps t, so a pixel past an end is measured to that
// end. For (0, 0) to (10, 0) and pixel (13, 4), t is 1.3, clamped to 1, and the distance is 5.
// Note that length holds the squared length; when it is 0, the distance to the single point
// results.
double PixelToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double length = dx * dx + dy * dy;
    const double t = length > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length, 0.0, 1.0) : 0.0;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}
} // namespace

// Makes the whole raised face a target: 0 inside it, otherwise the smallest distance to one of its
// edges or to what the base class measures. Without a window or a top line, or when a corner
// cannot be projected, the base result stands alone.
double FBDBarrierScreenEntity::DistanceToSegment(const FEntityWindow* window, int16 x, int16 y) const {
    const double base = FBarrierScreenEntity::DistanceToSegment(window, x, y);
    if (!window || !topLine)
        return base;
    // The face: base start, base end, top end, top start, on the screen.
    const QZ_PNT_3D corners[4] = {startWorld, endWorld, {endTop.x.value, endTop.y.value, endTop.z.value},
                                  {startTop.x.value, startTop.y.value, startTop.z.value}};
    double sx[4], sy[4];
    for (int i = 0; i < 4; ++i) {
        int16 cx = 0, cy = 0;
        if (!window->WorldToScreen(corners[i], cx, cy))
            return base;
        sx[i] = cx;
        sy[i] = cy;
    }
    double best = base;
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        best = std::min(best, PixelToSegment(x, y, sx[i], sy[i], sx[j], sy[j]));
        // The sign tells on which side of the edge the pixel lies, and a pixel inside lies on the
        // same side of all four. Counting both signs makes the test work whichever way round the
        // face appears on the screen. For a square from (0, 0) to (10, 10), pixel (5, 5) gives 50
        // four times and so distance 0; pixel (15, 5) gives -50 at the right edge and keeps its
        // edge distance of 5.
        const double cross = (sx[j] - sx[i]) * (y - sy[i]) - (sy[j] - sy[i]) * (x - sx[i]);
        positive += cross > 0;
        negative += cross < 0;
    }
    return positive == 0 || negative == 0 ? 0.0 : best;
}

void FBDBarrierScreenEntity::UpdateDesignDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                                 int16 unitSystem, bool draw) {
    if (uflag == QZ_DELETE) {
        // Removal mirrors the add: the raised parts, the label made here, then the direction
        // marks. The label is painted over while its entity is still in the data area.
        RemoveRaised(window, dataArea, draw);
        if (draw)
            PaintOver(window, dataArea, {heightLabel});
        Remove(dataArea, heightLabel, heightLabelHandle);
        RemoveDirectionMarks(window, dataArea, draw);
        return;
    }
    AssertNotModify(uflag, kBarrEntySource, 1073);
    FPoint* startRaw = nullptr;
    FPoint* endRaw = nullptr;
    if (!Loaded(startPoint->LoadTarget(startRaw), window, kBarrEntySource, __LINE__))
        return;
    if (!Loaded(endPoint->LoadTarget(endRaw), window, kBarrEntySource, __LINE__)) {
        startPoint->UnloadTarget();
        return;
    }
    // A segment without a perturbation entry is drawn at its baseline.
    FPerturb* entry = nullptr;
    // An empty reference is a valid case; only a failed load of an existing target ends the
    // drawing.
    if (perturb.HasTarget() && !Loaded(perturb.LoadTarget(entry), window, kBarrEntySource, __LINE__)) {
        startPoint->UnloadTarget();
        endPoint->UnloadTarget();
        return;
    }
    // A point of another type leaves a null pointer here, and the segment then has height 0 and no
    // height change.
    auto* start = dynamic_cast<FBarrierPoint*>(startRaw);
    auto* end = dynamic_cast<FBarrierPoint*>(endRaw);
    const FPoint s = Exaggerated(*startRaw), e = Exaggerated(*endRaw);
    const float h1 = start ? start->height.value : 0.0f;
    const float h2 = end ? end->height.value : 0.0f;
    // Choice 0 means a removed segment and the baseline follows the downward perturbations: with
    // perturbationsDown at 2, the baseline is choice 3.
    const int16 n = entry ? entry->choice : int16(start ? start->perturbationsDown + 1 : 1);
    // These two values hold for a removed segment, whose label reads 0.00 below its base line; the
    // raised branch replaces them.
    float shown = 0.0f;
    float labelZ = s.z.value - 14.0f;
    if (n != 0) {
        const float d = start ? start->GetHeightChange(n) : 0.0f;
        const float k = kVerticalExaggeration;
        // The height change is read at the start point and applied to both ends: heights 4 and 5
        // with a change of 1 give tops 5 and 6 above the base, times the factor. Drawing is put
        // off with false so that the label is drawn together with the rest.
        AddRaised(window, dataArea, {kColorRed, "Brrr", "Brrr T", "Brrr N", "BYLAYER", kBarrEntySource}, s, e,
                  k * h1 + k * d, k * h2 + k * d, false);
        // Taken back from the top that was really drawn, with the exaggeration divided out: a base
        // at 10k and a top at 15k show 5.
        shown = (startTop.z.value - s.z.value) / k;
        labelZ = startTop.z.value - 14.0f;
    } else {
        // A removed segment keeps its base line and texts only.
        SetWorldPoints(s, e);
        line = CreateLineEntity(s, e, kColorRed, "Brrr", "BYLAYER");
        Add(dataArea, line, linePos);
        MakeLabels(s, kColorRed, "Brrr T", "Brrr N", "BYLAYER");
        Add(dataArea, nameText, nameTextPos);
        Add(dataArea, numberText, numberTextPos);
    }
    // The height keeps its stored unit up to here; only the label text is converted.
    Float32MetersFeet height(shown);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", height.GetInUnits(unitSystem));
    heightLabel = CreateTextEntity(PointAt(s.x.value + 1.0f, s.y.value - 12.0f, labelZ), text, kColorRed,
                                   "Brrr", "BYLAYER", 10.0, 0.0, 0.0);
    Add(dataArea, heightLabel, heightLabelHandle);
    startPoint->UnloadTarget();
    endPoint->UnloadTarget();
    // Without a perturbation nothing was loaded, so there is nothing to release.
    if (entry)
        perturb.UnloadTarget();
    if (draw)
        Draw(window, dataArea, {line, nameText, numberText, startPost, endPost, topLine, heightLabel});
    AddDirectionMarks(window, dataArea, draw);
}

// ---- building rows

void FBDBuildingScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                            bool draw) {
    // RemoveRaised is enough, as everything this class adds comes from AddRaised.
    if (uflag == QZ_DELETE) {
        RemoveRaised(window, dataArea, draw);
        return;
    }
    AssertNotModify(uflag, kBldgEntySource, 566);
    FPoint* start = nullptr;
    FPoint* end = nullptr;
    FPolylineObject* owner = nullptr;
    if (!Loaded(startPoint->LoadTarget(start), window, kBldgEntySource, __LINE__))
        return;
    if (!Loaded(endPoint->LoadTarget(end), window, kBldgEntySource, __LINE__)) {
        startPoint->UnloadTarget();
        return;
    }
    if (!Loaded(object->LoadTarget(owner), window, kBldgEntySource, __LINE__)) {
        startPoint->UnloadTarget();
        endPoint->UnloadTarget();
        return;
    }
    auto* building = dynamic_cast<FBuilding*>(owner);
    // One average height serves both ends, so the top runs parallel to the base: bases at 10 and
    // 12 with height 6 give tops at 16 and 18 before scaling. An owner that is not a building
    // gives height 0.
    const float h = kVerticalExaggeration * (building ? building->averageHeight.value : 0.0f);
    AddRaised(window, dataArea, {kColorRed, "Bldng", "Bldng T", "Bldng N", "QARDASH", kBldgEntySource},
              Exaggerated(*start), Exaggerated(*end), h, h, draw);
    startPoint->UnloadTarget();
    endPoint->UnloadTarget();
    object->UnloadTarget();
}

// ---- receivers

void FBDReceiverScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                            bool draw) {
    if (uflag == QZ_DELETE) {
        FReceiverScreenEntity::UpdateDrawing(window, dataArea, uflag, draw);
        return;
    }
    AssertNotModify(uflag, kRecvEntySource, 612);
    FPoint* point = nullptr;
    if (!Loaded(startPoint->LoadTarget(point), window, kRecvEntySource, __LINE__))
        return;
    FPolylineObject* owner = nullptr;
    if (!Loaded(object->LoadTarget(owner), window, kRecvEntySource, __LINE__)) {
        startPoint->UnloadTarget();
        return;
    }
    auto* receiver = dynamic_cast<FReceiver*>(owner);
    const FPoint p = Exaggerated(*point);
    // A receiver is a single place, so both world points are the same, and they lie on the ground,
    // not at the raised square.
    SetWorldPoints(p, p);
    const float x = p.x.value, y = p.y.value;
    // Ground elevation and height are scaled alike: elevation 10 and height 1.5 give a top at 11.5
    // times the factor.
    const float top =
        p.z.value + kVerticalExaggeration * (receiver ? receiver->heightAboveGround.value : 0.0f);
    // The corners share one z, giving a flat square 4 units wide, centred over the receiver at its
    // height; the height line ties it to the ground.
    firstCorner = PointAt(x - 2.0f, y - 2.0f, top);
    secondCorner = PointAt(x + 2.0f, y + 2.0f, top);
    line = CreateSolidEntity(firstCorner, secondCorner, kColorBlack, "Recv", "BYLAYER");
    heightLine = CreateLineEntity(p, PointAt(x, y, top), kColorBlack, "Recv", "BYLAYER");
    PtString name;
    // Name and number come from the receiver, not from its point; an owner of another type leaves
    // the name empty and the number 0.
    if (receiver)
        receiver->GetName(&name);
    nameText = CreateTextEntity(PointAt(x + 3.0f, y + 4.0f, top), name.c_str(), kColorBlack, "Recv T",
                                "BYLAYER", 10.0, 0.0, 0.0);
    const std::string number = std::to_string(receiver ? receiver->sequenceNumber : 0);
    numberText = CreateTextEntity(PointAt(x + 3.0f, y - 10.0f, top), number.c_str(), kColorBlack, "Recv N",
                                  "BYLAYER", 10.0, 0.0, 0.0);
    Add(dataArea, line, linePos);
    Add(dataArea, nameText, nameTextPos);
    Add(dataArea, numberText, numberTextPos);
    Add(dataArea, heightLine, heightLinePos);
    startPoint->UnloadTarget();
    object->UnloadTarget();
    if (draw)
        Draw(window, dataArea, {line, nameText, numberText, heightLine});
}

// ---- roadways

FBDRoadwayScreenEntity::FBDRoadwayScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                                               FPolylineObject* roadway, FBarrierDesign* barrierDesign,
                                               int16 firstSegment)
    : FRoadwayScreenEntity(start, end, roadway, firstSegment) {
    if (barrierDesign)
        design.SetTarget(barrierDesign);
}

FBDRoadwayScreenEntity::~FBDRoadwayScreenEntity() = default;

void FBDRoadwayScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                           bool draw) {
    // The base class removes the line, the labels and the marks; the two risers and the subsource
    // line exist only here and must be taken out separately.
    if (uflag == QZ_DELETE) {
        FRoadwayScreenEntity::UpdateDrawing(window, dataArea, uflag, draw);
        if (draw)
            PaintOver(window, dataArea, {startRiser, endRiser, subsourceLine});
        Remove(dataArea, startRiser, startRiserPos);
        Remove(dataArea, endRiser, endRiserPos);
        Remove(dataArea, subsourceLine, subsourceLinePos);
        return;
    }
    AssertNotModify(uflag, kRoadEntySource, 714);
    FPoint* startRaw = nullptr;
    FPoint* endRaw = nullptr;
    if (!Loaded(startPoint->LoadTarget(startRaw), window, kRoadEntySource, __LINE__))
        return;
    if (!Loaded(endPoint->LoadTarget(endRaw), window, kRoadEntySource, __LINE__)) {
        startPoint->UnloadTarget();
        return;
    }
    float subsource = 0.0f;
    FBarrierDesign* owner = nullptr;
    // Unlike a missing point, a design that is not set or fails to load does not stop the drawing:
    // the height stays 0 and the subsource line falls onto the road. The unload runs only after a
    // successful load.
    if (design.HasTarget() && Loaded(design.LoadTarget(owner), window, kRoadEntySource, __LINE__)) {
        subsource = owner->losSubsourceHeight;
        design.UnloadTarget();
    }
    const FPoint s = Exaggerated(*startRaw), e = Exaggerated(*endRaw);
    SetWorldPoints(s, e);
    line = CreateLineEntity(s, e, kColorBlack, "Road", "BYLAYER");
    Add(dataArea, line, linePos);
    MakeLabels(s, kColorBlack, "Road T", "Road N", "BYLAYER");
    Add(dataArea, nameText, nameTextPos);
    Add(dataArea, numberText, numberTextPos);
    // A road at elevation 10 with a subsource height of 3.5 gets its upper line at 13.5 times the
    // factor. The risers then join both ends of the road to that line.
    startSubsource = Raised(s, kVerticalExaggeration * subsource);
    endSubsource = Raised(e, kVerticalExaggeration * subsource);
    startRiser = CreateLineEntity(s, startSubsource, kColorBlack, "Road", "BYLAYER");
    endRiser = CreateLineEntity(e, endSubsource, kColorBlack, "Road", "BYLAYER");
    subsourceLine = CreateLineEntity(startSubsource, endSubsource, kColorBlack, "Road", "BYLAYER");
    Add(dataArea, startRiser, startRiserPos);
    Add(dataArea, endRiser, endRiserPos);
    Add(dataArea, subsourceLine, subsourceLinePos);
    startPoint->UnloadTarget();
    endPoint->UnloadTarget();
    if (draw)
        Draw(window, dataArea, {line, nameText, numberText, startRiser, endRiser, subsourceLine});
    AddDirectionMarks(window, dataArea, draw);
}

// ---- line-of-sight markers

FLOSScreenEntity::FLOSScreenEntity(FLosLine* line) : FScreenEntity(kEntityLineOfSight) {
    if (line)
        losLine.SetTarget(line);
}

FLOSScreenEntity::~FLOSScreenEntity() = default;

// Two markers are equal when they refer to the same line object; its status and position play no
// part.
bool FLOSScreenEntity::IsEqual(const FScreenEntity& other) const {
    auto* marker = dynamic_cast<const FLOSScreenEntity*>(&other);
    return marker && other.GetEntityType() == GetEntityType() && marker->losLine.SameTarget(losLine);
}

FScreenEntity& FLOSScreenEntity::Assign(const FScreenEntity& other) {
    if (GetEntityType() != other.GetEntityType())
        ReportAssertionFailure("this->GetEntityType() == other.GetEntityType()", kLosEntySource, 263);
    // Only the reference is taken over. The arms and their handles stay with the marker that added
    // them, so the target needs a redraw to show the new line.
    if (auto* marker = dynamic_cast<const FLOSScreenEntity*>(&other))
        losLine = marker->losLine;
    return *this;
}

// Bits 2 and 4 take precedence over bit 1: status 3 is green, status 1 red, and a status with none
// of the three gets colour 2.
int16 FLOSScreenEntity::ColorOf(int16 status) {
    if (status & (2 | 4))
        return kColorGreen;
    if (status & 1)
        return kColorRed;
    return 2;
}

void FLOSScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag, bool draw) {
    if (uflag == QZ_DELETE) {
        if (draw)
            PaintOver(window, dataArea, {xArm, zArm, yArm});
        Remove(dataArea, xArm, xArmPos);
        Remove(dataArea, zArm, zArmPos);
        Remove(dataArea, yArm, yArmPos);
        return;
    }
    AssertNotModify(uflag, kLosEntySource, 115);
    FLosLine* line = nullptr;
    if (!Loaded(losLine.LoadTarget(line), window, kLosEntySource, 120))
        return;
    // Position and status are copied out first, so the line can be released before the arms are
    // made.
    const double x = line->startPoint.x.value, y = line->startPoint.y.value;
    const double z = kVerticalExaggeration * line->startPoint.z.value;
    const int16 color = ColorOf(line->status);
    losLine.UnloadTarget();
    using E = FVEPObjectScreenEntity;
    // Three arms of 10 units cross at the line's start point, one along each axis, so the marker
    // shows from any viewing direction. The 5 units are added after scaling, which keeps the
    // vertical arm as long as the others.
    xArm = E::CreateLineEntity(PointAt(x - 5, y, z), PointAt(x + 5, y, z), color, "Brrr", "BYLAYER");
    zArm = E::CreateLineEntity(PointAt(x, y, z - 5), PointAt(x, y, z + 5), color, "Brrr", "BYLAYER");
    yArm = E::CreateLineEntity(PointAt(x, y - 5, z), PointAt(x, y + 5, z), color, "Brrr", "BYLAYER");
    Add(dataArea, xArm, xArmPos);
    Add(dataArea, zArm, zArmPos);
    Add(dataArea, yArm, yArmPos);
    if (draw)
        Draw(window, dataArea, {xArm, zArm, yArm});
}

// Gives the plan position of the line's start point, where the cross is centred. When the load
// fails, x and y keep their values, so the caller should set them beforehand.
void FLOSScreenEntity::Midpoint(const FEntityWindow* window, float& x, float& y) const {
    // Loading goes through a local copy, which leaves the member untouched in this const method.
    FLosLineOnDemand ref = losLine;
    FLosLine* line = nullptr;
    if (!Loaded(ref.LoadTarget(line), window, kLosEntySource, 215))
        return;
    x = line->startPoint.x.value;
    y = line->startPoint.y.value;
    ref.UnloadTarget();
}
