/*
 * Turns the places where a section line crosses input objects into a side view, in which x is the
 * distance along the section from its start and y is the elevation. A BuildSection call loads the
 * segment's points and object, converts the crossing to section coordinates, creates kit entities
 * in the section's data area and releases what it loaded. Most kinds also put two ground points
 * into a shared profile sorted by x; ground zones instead need the finished extents. In the
 * section entities UpdateDrawing merely reports a failure, while the section line itself, with its
 * arrow head, is drawn in the plan through UpdateDrawing.
 */
#include "SCRNENTY/FSkewScreenEntities.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTreeZone.h"
#include "SCRNENTY/FDataAreaDC.h"
#include "cadkit/draw/qz_draw.h"
#include "cadkit/qz_plane.h"
#include "cadkit/qz_space.h"
#include "platform/base/Assert.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/objdb/PtCodes.h"

#include <cmath>
#include <iterator>
#include <string>

using namespace screen_entity;

namespace {

double Tol(double v) {
    return DrawingTolerance(v);
}

// Section drawings are flat, so z is 0 and the pair is distance along the section and elevation.
// Callers compute in double and the result is rounded to single precision here.
FPoint At(double x, double y) {
    return PointAt(x, y, 0.0);
}

// A kit entity the data area keeps without the entity remembering where.
void AddUnkept(QZ_DATA_AREA* dataArea, QZ_ENTITY* entity) {
    // Add writes the list position into this local, and a pointer cleared on failure is just the
    // by-value parameter, so the caller learns neither. Use this for entities that will not have
    // to be removed one by one through Remove.
    int16 position = 0;
    Add(dataArea, entity, position);
}

void AddLine(QZ_DATA_AREA* dataArea, const FPoint& a, const FPoint& b, int16 color, const char* layer,
             const char* lineType) {
    AddUnkept(dataArea, FVEPObjectScreenEntity::CreateLineEntity(a, b, color, layer, lineType));
}

// Reports a wrong flag but hands nothing back, so the caller has no result to branch on and its
// building code follows regardless.
void AssertAdd(int16 uflag, const char* source, int line) {
    if (uflag != QZ_ADD)
        ReportAssertionFailure("uflag == QZ_ADD", source, line);
}

void Unsupported(const char* source, int line) {
    ReportAssertionFailure("FALSE", source, line);
}

// The segment's start and end points and its object, loaded through the entity's references, or a
// reported failure and nothing held.
struct FSegmentLoad {
    // A null pointer here means "not held", which is how Unload knows what to release. There is no
    // destructor that releases, so a caller whose Load returned true must call Unload itself once
    // it has finished with the points and the object.
    FPoint* start = nullptr;
    FPoint* end = nullptr;
    FPolylineObject* owner = nullptr;
    FPointOnDemand* startRef;
    FPointOnDemand* endRef;
    FPolylineObjectOnDemand* objectRef;

    FSegmentLoad(FPointOnDemand* s, FPointOnDemand* e, FPolylineObjectOnDemand* o)
        : startRef(s), endRef(e), objectRef(o) {}
    // Loads start, end and object in that order and undoes the earlier loads when a later one
    // fails, so after false the caller just returns. A null start or object reference gives false
    // without a report. A null end reference is allowed and leaves end null, which the receiver
    // relies on. The line arguments are only passed on to the failure report.
    bool Load(const FEntityWindow* window, const char* source, int startLine, int endLine, int objectLine) {
        if (!startRef || !objectRef || !Loaded(startRef->LoadTarget(start), window, source, startLine))
            return false;
        if (endRef && !Loaded(endRef->LoadTarget(end), window, source, endLine)) {
            startRef->UnloadTarget();
            start = nullptr;
            return false;
        }
        if (!Loaded(objectRef->LoadTarget(owner), window, source, objectLine)) {
            Unload();
            return false;
        }
        return true;
    }
    // Releases what is held and clears the pointers, so a second call does nothing. It also serves
    // the half-loaded state in which the object failed after the points had succeeded.
    void Unload() {
        if (start)
            startRef->UnloadTarget();
        if (end)
            endRef->UnloadTarget();
        if (owner)
            objectRef->UnloadTarget();
        start = end = nullptr;
        owner = nullptr;
    }
};

// The start point's name (when it has one) and number, from the label point L = (x + 1.0, y + 2.0) and
// 14.0 below it.
void SkewLabels(const FPoint& at, const FPoint& start, int16 color, const char* nameLayer,
                const char* numberLayer, const char* lineType, QZ_ENTITY*& nameText, QZ_ENTITY*& numberText) {
    PtString name;
    start.GetPointName(&name);
    // With at = (20, 10) the name goes to (21, 12) and the number to (21, -2). The number keeps
    // that place when the point has no name.
    const double lx = at.x.value + 1.0, ly = at.y.value + 2.0;
    if (name.Length() != 0)
        nameText = FVEPObjectScreenEntity::CreateTextEntity(At(lx, ly), name.c_str(), color, nameLayer,
                                                            lineType, 10.0, 0.0, 0.0);
    numberText =
        FVEPObjectScreenEntity::CreateTextEntity(At(lx, ly - 14.0), std::to_string(start.pointNumber).c_str(),
                                                 color, numberLayer, lineType, 10.0, 0.0, 0.0);
}

} // namespace

// ---- profile points

FSortedSkewPoint::FSortedSkewPoint(const FPoint& at, int16 code) : FPoint(at), typeCode(code) {
    // The copied point brings its object's point number along; a profile point does not keep it.
    pointNumber = 0;
}

void FSkewProfile::Add(const FPoint& at, int16 typeCode, int16 faceValue) {
    auto point = std::make_unique<FSortedSkewPoint>(at, typeCode);
    point->faceValue = faceValue;
    Add(std::move(point));
}

// Keeps the list ordered by x, and by face value among points whose x agrees within the tolerance.
// The first loop passes points clearly to the left, the second those at the same x with a smaller
// face value. With face values 0 and 2 at x = 10, a new 1 lands between them, and a new 0 goes in
// front of the old 0.
void FSkewProfile::Add(std::unique_ptr<FSortedSkewPoint> q) {
    const double qx = q->x.value, t = Tol(qx);
    auto it = points.begin();
    while (it != points.end() && (*it)->x.value < qx - t)
        ++it;
    while (it != points.end() && std::fabs((*it)->x.value - qx) <= t && (*it)->faceValue < q->faceValue)
        ++it;
    points.insert(it, std::move(q));
}

// Drops points from both ends until the end point is strictly higher than its inner neighbour;
// equal heights are dropped too. Heights 3, 5, 4, 6, 6 become 5, 4, 6. A profile that only rises,
// such as 1, 2, 3, loses its front points until one is left.
void FSkewProfile::TrimToHighEnds() {
    while (points.size() >= 2 && !(points.front()->y.value > (*std::next(points.begin()))->y.value))
        points.pop_front();
    // The limit is 2 here and not 1 as above, so trimming the back leaves at least two points when
    // the front loop left that many.
    while (points.size() > 2 && !(points.back()->y.value > (*std::next(points.rbegin()))->y.value))
        points.pop_back();
}

// ---- section geometry

void SkewSectionPoint(FEntityWindow* window, const FPoint& sectionStart, const FPoint& sectionEnd, FPoint& P,
                      const FPoint& A, const FPoint& B) {
    // P comes in as the crossing in the plan and goes out as a section point, so its plan
    // coordinates are saved before x is overwritten. Calling this twice on the same point would
    // treat section coordinates as plan ones; callers start from a fresh copy of the crossing.
    const double px = P.x.value, py = P.y.value;
    QZ_PNT_2D p{px, py}, s{sectionStart.x.value, sectionStart.y.value};
    P.x.value = float(QZ_DISTANCE(&p, &s));
    P.z.value = 0.0f;
    // Equal ends define no line to intersect. This is the case of a single point passed as both A
    // and B, whose own z is then the elevation.
    if (A.x.value == B.x.value && A.y.value == B.y.value && A.z.value == B.z.value) {
        P.y.value = A.z.value;
        return;
    }
    // The elevation is where the line A-B pierces the upright plane through the section line. That
    // plane is fixed by the two section ends at z = 0 and a point at z = 10 over the crossing; the
    // 10 only has to differ from 0. For a section along y = 0, A = (30, -10, 2) and B = (30, 10,
    // 6), the crossing (30, 0) gets elevation 4.
    const QZ_PNT_3D a = KitPoint(A), b = KitPoint(B);
    const QZ_PNT_3D top{px, py, 10.0}, s3{sectionStart.x.value, sectionStart.y.value, 0.0},
        e3{sectionEnd.x.value, sectionEnd.y.value, 0.0};
    QZ_PLE_3D line{};
    QZ_PLANE plane{};
    QZ_PNT_3D hit{0, 0, 0};
    if (QZ_LINEEQSPACE(&a, &b, &line) == 0 && QZ_PLANEEQ_3P(&top, &s3, &e3, &plane) == 0 &&
        QZ_INTLINEPLANE_PLE(&line, &plane, &hit)) {
        P.y.value = float(hit.z);
        return;
    }
    // When the kit finds no line, plane or crossing, the elevation falls back to A's and the user
    // is warned. P still holds a usable section point, so the caller carries on.
    P.y.value = A.z.value;
    FResourceString text(ApplicationModule(), 200);
    MessageBox(window ? window->Handle() : nullptr, text.Load(25037), "Warning", MB_OK);
}

float SectionWidth(const FPoint& sectionStart, const FPoint& sectionEnd, const FPoint& A, const FPoint& B,
                   float w) {
    // A strip of width w measured square to A-B covers w / sin(angle) along the section, where the
    // angle lies between the two lines in the plan. At 90 degrees 6 stays 6; at 30 degrees it
    // becomes 12.
    QZ_PNT_2D a{A.x.value, A.y.value}, b{B.x.value, B.y.value};
    QZ_PNT_2D s{sectionStart.x.value, sectionStart.y.value}, e{sectionEnd.x.value, sectionEnd.y.value};
    QZ_ILE segment{0, 0, 0}, section{0, 0, 0};
    const bool lines = QZ_LINEEQ_ILE(&a, &b, &segment) == 0 && QZ_LINEEQ_ILE(&s, &e, &section) == 0;
    const double angle = lines ? QZ_ANGLE_LINES_RAD(&segment, &section) : 0.0;
    const double sine = std::sin(angle);
    // Parallel lines, or a failed line equation (angle 0), would divide by zero, so w is returned
    // unchanged.
    if (std::fabs(sine) > Tol(0.0))
        return float(w / sine);
    return w;
}

// ---- the parts every skew entity shares

void FSkewEntityParts::Grow(FPoint& min, FPoint& max) const {
    ExtendExtentsByPoint(min, max, KitPoint(boxMin));
    ExtendExtentsByPoint(min, max, KitPoint(boxMax));
}

// Starts from a box of one point and widens it by the other corner, which gives a proper min and
// max whichever way round the two corners lie.
void FSkewEntityParts::Init(FPoint& min, FPoint& max) const {
    min = boxMin;
    max = boxMin;
    ExtendExtentsByPoint(min, max, KitPoint(boxMax));
}

// Widens the box from its present corners, so the box must have been set to a real point first, as
// the barrier does with its ground point.
void FSkewEntityParts::WidenBox(const FPoint& p) {
    ExtendExtentsByPoint(boxMin, boxMax, KitPoint(p));
}

// ---- barriers

FSkewBarrierScreenEntity::FSkewBarrierScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                                                   FPolylineObject* barrier, const FPoint& crossing)
    : FBarrierScreenEntity(start, end, barrier), FSkewEntityParts(crossing) {}

// A section entity needs the section geometry and the profile, which this signature cannot carry,
// so calling it is reported as an error and draws nothing. BuildSection does the drawing.
void FSkewBarrierScreenEntity::UpdateDrawing(FEntityWindow*, QZ_DATA_AREA*, int16, bool) {
    Unsupported(kBarrEntySource, 940);
}

void FSkewBarrierScreenEntity::BuildSection(FEntityWindow* window, const FSkewSectionDrawing& drawing,
                                            int16 uflag, FSkewProfile& profile) {
    AssertAdd(uflag, kBarrEntySource, 521);
    FSegmentLoad load(startPoint, endPoint, object);
    if (!load.Load(window, kBarrEntySource, 525, 532, 549))
        return;
    QZ_DATA_AREA* dataArea = drawing.SkewDataArea();
    auto* startBP = dynamic_cast<FBarrierPoint*>(load.start);
    auto* endBP = dynamic_cast<FBarrierPoint*>(load.end);
    auto* barrier = dynamic_cast<FBarrier*>(load.owner);
    // A point that is not a barrier point counts as having height 0, and its segment may then be
    // treated as flat.
    const float startHeight = startBP ? startBP->height.value : 0.0f;
    const float endHeight = endBP ? endBP->height.value : 0.0f;
    SetWorldPoints(*load.start, *load.end);
    groundPoint = crossing;
    drawing.SectionPoint(groundPoint, *load.start, *load.end);
    // The box has to start at the ground point before the WidenBox calls below, which extend it
    // upwards.
    boxMin = boxMax = groundPoint;
    boxSet = true;
    const int16 type = load.owner->GetTypeCode();
    // A barrier with height at either end stands on one spot and gives that spot twice. One
    // without height gives two points 5.0 apart instead; the profile sorts them, so their order
    // here does not matter.
    if (std::fabs(startHeight) > Tol(0.0) || std::fabs(endHeight) > Tol(0.0)) {
        profile.Add(groundPoint, type);
        profile.Add(groundPoint, type);
    } else {
        profile.Add(At(groundPoint.x.value + 2.5, groundPoint.y.value), type);
        profile.Add(At(groundPoint.x.value - 2.5, groundPoint.y.value), type);
    }
    // Starts again from the crossing, since groundPoint already holds section coordinates. Raising
    // both ends first makes the height follow the segment: heights 4 and 8 crossed halfway put the
    // top 6 above the ground point.
    topPoint = crossing;
    drawing.SectionPoint(topPoint, Raised(*load.start, startHeight), Raised(*load.end, endHeight));
    // One step for each perturbation up or down plus one more, counted from 1. The counts and the
    // height changes come from the start point alone, and each change is added to the top at the
    // crossing.
    const int16 steps = startBP ? int16(startBP->perturbationsUp + startBP->perturbationsDown + 1) : 1;
    // An object that is not a barrier gets -1, so neither branch below draws a shape and just the
    // labels appear.
    const int16 barrierType = barrier ? barrier->barrierType : -1;
    // A run of 0 would divide by zero; the slope 0 used instead makes DrawBerm draw upright sides.
    const float slope = barrier && barrier->run != 0.0f ? barrier->rise / barrier->run : 0.0f;
    const auto stepPoint = [&](int16 i) {
        return At(topPoint.x.value,
                  double(topPoint.y.value) + (startBP ? startBP->GetHeightChange(i) : 0.0f));
    };
    // A wall is a vertical line with a cross mark 10 wide at its top and marks 6 wide at the
    // steps. With the top at x = 30 these reach from 25 to 35 and from 27 to 33.
    if (barrierType == 0) {
        for (int16 i = 1; i <= steps; ++i) {
            const FPoint P = stepPoint(i);
            WidenBox(P);
            AddLine(dataArea, At(P.x.value - 3.0, P.y.value), At(P.x.value + 3.0, P.y.value), kColorRed,
                    "Brrr", "BYLAYER");
        }
        line = CreateLineEntity(groundPoint, topPoint, kColorRed, "Brrr", "BYLAYER");
        Add(dataArea, line, linePos);
        WidenBox(topPoint);
        AddLine(dataArea, At(topPoint.x.value - 5.0, topPoint.y.value),
                At(topPoint.x.value + 5.0, topPoint.y.value), kColorRed, "Brrr", "BYLAYER");
    } else if (barrierType == 1) {
        // barrier cannot be null here, because barrierType is 1 only when the cast succeeded.
        const float topWidth = barrier->topWidth.value;
        for (int16 i = 1; i <= steps; ++i) {
            const FPoint P = stepPoint(i);
            WidenBox(P);
            DrawBerm(topWidth, slope, groundPoint, P, *load.start, *load.end, drawing, kColorRed, "Brrr",
                     "BYLAYER", uflag, false);
        }
        WidenBox(topPoint);
        // A berm with neither top width nor height would shrink to a point. It gets a top width of
        // 5.0, so that something can be seen, 2.5 on each side where the section crosses at a
        // right angle.
        const bool flat = std::fabs(topWidth) <= Tol(0.0) && std::fabs(startHeight) <= Tol(0.0) &&
                          std::fabs(endHeight) <= Tol(0.0);
        DrawBerm(flat ? 5.0f : topWidth, slope, groundPoint, topPoint, *load.start, *load.end, drawing,
                 kColorRed, "Brrr", "BYLAYER", uflag, true);
    }
    SkewLabels(groundPoint, *load.start, kColorRed, "Brrr T", "Brrr N", "BYLAYER", nameText, numberText);
    Add(dataArea, nameText, nameTextPos);
    Add(dataArea, numberText, numberTextPos);
    // Has to come last, as the berms and the labels still read the loaded start and end points.
    load.Unload();
}

// Draws the berm's outline around the top T, with its feet at the elevation of G: the top edge,
// the two sides and, if asked, a centre line. Its lines go in unkept, so their positions are not
// remembered in the entity.
void FSkewBarrierScreenEntity::DrawBerm(float topWidth, float slope, const FPoint& G, const FPoint& T,
                                        const FPoint& start, const FPoint& end,
                                        const FSkewSectionDrawing& drawing, int16 color, const char* layer,
                                        const char* lineType, int16, bool withCentreLine) {
    QZ_DATA_AREA* dataArea = drawing.SkewDataArea();
    const double h = drawing.SectionWidth(start, end, topWidth / 2.0f);
    const FPoint left = At(T.x.value - h, T.y.value), right = At(T.x.value + h, T.y.value);
    AddLine(dataArea, left, right, color, layer, lineType);
    // With the top below the ground by more than the tolerance there are no sides to draw, and
    // just the top edge remains.
    if (G.y.value - Tol(T.y.value) > T.y.value)
        return;
    const double s = std::fabs(slope);
    FPoint leftFoot, rightFoot;
    // Slopes near 0 would push the feet out without limit, and those from about 1000 up are as
    // good as vertical; both get upright sides directly under the top edge.
    if (s - Tol(0.0) > 0.0 && s + Tol(1000.0) < 1000.0) {
        // The foot lies half the top width plus height / slope from the centre, and the whole sum
        // is stretched by the crossing angle so that the sides match the top. Top width 4, height
        // 3 and slope 0.5 give 2 + 6 = 8 at a right angle, and 16 at 30 degrees, where the top's
        // half is 4.
        const double b =
            drawing.SectionWidth(start, end, float(topWidth / 2.0 + (double(T.y.value) - G.y.value) / s));
        leftFoot = At(G.x.value - b, G.y.value);
        rightFoot = At(G.x.value + b, G.y.value);
    } else {
        leftFoot = At(T.x.value - h, G.y.value);
        rightFoot = At(T.x.value + h, G.y.value);
    }
    AddLine(dataArea, left, leftFoot, color, layer, lineType);
    AddLine(dataArea, right, rightFoot, color, layer, lineType);
    if (withCentreLine)
        AddLine(dataArea, G, T, color, layer, lineType);
}

// ---- building rows and tree zones

namespace {

// What differs between the two kinds that share BuildDashed: colour, layers and the source name
// and lines used in reports.
struct FDashedStyle {
    int16 color;
    const char* layer;
    const char* nameLayer;
    const char* numberLayer;
    const char* source;
    int lines[3]; // of the start point's, the end point's and the object's load failures
};

// A dashed line from the ground up by the height, or a flat mark 5.0 long where there is no height.
template <class Owner, class Entity>
bool BuildDashed(Entity& entity, FEntityWindow* window, const FSkewSectionDrawing& drawing,
                 FSkewProfile& profile, const FDashedStyle& style, FPointOnDemand* startRef,
                 FPointOnDemand* endRef, FPolylineObjectOnDemand* objectRef, FPoint& G, FPoint& T,
                 QZ_ENTITY*& line, QZ_ENTITY*& nameText, QZ_ENTITY*& numberText, const FPoint& crossing) {
    // The entity's fields come in by reference because they are protected and this is a free
    // function. G and T are the caller's boxMin and boxMax, so they set its box as well. The kit
    // entities are created here but not yet listed; the caller must add them after true is
    // returned.
    FSegmentLoad load(startRef, endRef, objectRef);
    if (!load.Load(window, style.source, style.lines[0], style.lines[1], style.lines[2]))
        return false;
    auto* owner = dynamic_cast<Owner*>(load.owner);
    // An owner of another kind counts as having no height and gets the flat mark.
    const float height = owner ? owner->averageHeight.value : 0.0f;
    const int16 type = load.owner->GetTypeCode();
    entity.SetPlanPoints(*load.start, *load.end);
    G = crossing;
    drawing.SectionPoint(G, *load.start, *load.end);
    T = At(G.x.value, double(G.y.value) + height);
    if (std::fabs(height) > Tol(0.0)) {
        profile.Add(G, type);
        profile.Add(G, type);
    } else {
        // Both ends are measured from the unshifted point, so it is copied before G moves. A
        // crossing at x = 40 gives G at 42.5 and T at 37.5, and the labels, which hang from G,
        // then start at 43.5.
        const FPoint unshifted = G;
        G = At(unshifted.x.value + 2.5, unshifted.y.value);
        profile.Add(G, type);
        T = At(unshifted.x.value - 2.5, unshifted.y.value);
        profile.Add(T, type);
    }
    line = FVEPObjectScreenEntity::CreateLineEntity(G, T, style.color, style.layer, "QARDASH");
    SkewLabels(G, *load.start, style.color, style.nameLayer, style.numberLayer, "QARDASH", nameText,
               numberText);
    load.Unload();
    return true;
}

} // namespace

FSkewBuildingScreenEntity::FSkewBuildingScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                                                     FPolylineObject* building, const FPoint& crossing)
    : FBuildingScreenEntity(start, end, building), FSkewEntityParts(crossing) {}

void FSkewBuildingScreenEntity::UpdateDrawing(FEntityWindow*, QZ_DATA_AREA*, int16, bool) {
    Unsupported(kBldgEntySource, 477);
}

void FSkewBuildingScreenEntity::BuildSection(FEntityWindow* window, const FSkewSectionDrawing& drawing,
                                             int16 uflag, FSkewProfile& profile) {
    AssertAdd(uflag, kBldgEntySource, 333);
    if (!BuildDashed<FBuilding>(*this, window, drawing, profile,
                                {kColorRed, "Bldng", "Bldng T", "Bldng N", kBldgEntySource, {337, 343, 356}},
                                startPoint, endPoint, object, boxMin, boxMax, line, nameText, numberText,
                                crossing))
        return;
    // Set only after success, because G and T have filled the box by then; a failed load leaves
    // the flag alone.
    boxSet = true;
    QZ_DATA_AREA* dataArea = drawing.SkewDataArea();
    Add(dataArea, line, linePos);
    Add(dataArea, nameText, nameTextPos);
    Add(dataArea, numberText, numberTextPos);
}

FSkewTreeZoneScreenEntity::FSkewTreeZoneScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                                                     FPolylineObject* zone, const FPoint& crossing)
    : FTreeZoneScreenEntity(start, end, zone), FSkewEntityParts(crossing) {}

void FSkewTreeZoneScreenEntity::UpdateDrawing(FEntityWindow*, QZ_DATA_AREA*, int16, bool) {
    Unsupported(kTreeEntySource, 476);
}

void FSkewTreeZoneScreenEntity::BuildSection(FEntityWindow* window, const FSkewSectionDrawing& drawing,
                                             int16 uflag, FSkewProfile& profile) {
    AssertAdd(uflag, kTreeEntySource, 332);
    if (!BuildDashed<FTreeZone>(*this, window, drawing, profile,
                                {kColorGreen, "TZ", "TZ T", "TZ N", kTreeEntySource, {336, 342, 355}},
                                startPoint, endPoint, object, boxMin, boxMax, line, nameText, numberText,
                                crossing))
        return;
    boxSet = true;
    QZ_DATA_AREA* dataArea = drawing.SkewDataArea();
    Add(dataArea, line, linePos);
    Add(dataArea, nameText, nameTextPos);
    Add(dataArea, numberText, numberTextPos);
}

// ---- terrain lines

FSkewElevationLineScreenEntity::FSkewElevationLineScreenEntity(const FPointOnDemand& start,
                                                               const FPointOnDemand& end,
                                                               FPolylineObject* line, const FPoint& crossing)
    : FElevationLineScreenEntity(start, end, line), FSkewEntityParts(crossing) {}

void FSkewElevationLineScreenEntity::UpdateDrawing(FEntityWindow*, QZ_DATA_AREA*, int16, bool) {
    Unsupported(kElevEntySource, 242);
}

void FSkewElevationLineScreenEntity::BuildSection(FEntityWindow* window, const FSkewSectionDrawing& drawing,
                                                  int16 uflag, FSkewProfile& profile) {
    AssertAdd(uflag, kElevEntySource, 113);
    FSegmentLoad load(startPoint, endPoint, object);
    if (!load.Load(window, kElevEntySource, 117, 123, 136))
        return;
    QZ_DATA_AREA* dataArea = drawing.SkewDataArea();
    SetWorldPoints(*load.start, *load.end);
    FPoint G = crossing;
    drawing.SectionPoint(G, *load.start, *load.end);
    const int16 type = load.owner->GetTypeCode();
    profile.Add(G, type);
    profile.Add(G, type);
    SkewLabels(G, *load.start, kColorGreen, "EL T", "EL N", "BYLAYER", nameText, numberText);
    boxMax = At(G.x.value, double(G.y.value) + 3.0);
    boxMin = At(G.x.value, double(G.y.value) - 3.0);
    boxSet = true;
    line = CreateLineEntity(boxMin, boxMax, kColorGreen, "EL", "BYLAYER");
    Add(dataArea, line, linePos);
    Add(dataArea, nameText, nameTextPos);
    Add(dataArea, numberText, numberTextPos);
    load.Unload();
}

// ---- ground zones

FSkewGroundZoneScreenEntity::FSkewGroundZoneScreenEntity(const FPointOnDemand& start,
                                                         const FPointOnDemand& end, FPolylineObject* zone,
                                                         const FPoint& crossing)
    : FGroundZoneScreenEntity(start, end, zone), FSkewEntityParts(crossing) {}

void FSkewGroundZoneScreenEntity::UpdateDrawing(FEntityWindow*, QZ_DATA_AREA*, int16, bool) {
    Unsupported(kGrndEntySource, 237);
}

// Takes the extents instead of the profile, because the line runs from the bottom to the top of
// the section as known at this moment. Entities that could still change those extents therefore
// have to be built before the ground zones.
void FSkewGroundZoneScreenEntity::BuildSection(FEntityWindow* window, const FSkewSectionDrawing& drawing,
                                               int16 uflag, FPoint& min, FPoint& max) {
    AssertAdd(uflag, kGrndEntySource, 105);
    FSegmentLoad load(startPoint, endPoint, object);
    if (!load.Load(window, kGrndEntySource, 109, 115, 128))
        return;
    QZ_DATA_AREA* dataArea = drawing.SkewDataArea();
    SetWorldPoints(*load.start, *load.end);
    FPoint B = crossing;
    drawing.SectionPoint(B, *load.start, *load.end);
    const FPoint G = At(B.x.value, min.y.value), T = At(B.x.value, max.y.value);
    // Widens the extents sideways if the zone lies outside them. The height stays the same since G
    // is at min.y, and T has the same x, so one point is enough.
    ExtendExtentsByPoint(min, max, KitPoint(G));
    line = CreateLineEntity(G, T, kColorBlack, "GZ", "BYLAYER");
    Add(dataArea, line, linePos);
    SkewLabels(G, *load.start, kColorBlack, "GZ T", "GZ N", "BYLAYER", nameText, numberText);
    Add(dataArea, nameText, nameTextPos);
    Add(dataArea, numberText, numberTextPos);
    load.Unload();
}

// ---- receivers

FSkewReceiverScreenEntity::FSkewReceiverScreenEntity(FPolylineObject* receiver, const FPointOnDemand& point,
                                                     const FPoint& crossing)
    : FReceiverScreenEntity(receiver, point), FSkewEntityParts(crossing) {}

void FSkewReceiverScreenEntity::UpdateDrawing(FEntityWindow*, QZ_DATA_AREA*, int16, bool) {
    Unsupported(kRecvEntySource, 538);
}

void FSkewReceiverScreenEntity::BuildSection(FEntityWindow* window, const FSkewSectionDrawing& drawing,
                                             int16 uflag, FSkewProfile& profile) {
    AssertAdd(uflag, kRecvEntySource, 393);
    FSegmentLoad load(startPoint, nullptr, object);
    if (!load.Load(window, kRecvEntySource, 397, 0, 410))
        return;
    QZ_DATA_AREA* dataArea = drawing.SkewDataArea();
    const FPoint& point = *load.start;
    SetWorldPoints(point, point);
    FPoint G;
    // Starts from the receiver's own point instead of the crossing. Passing that point as both
    // ends asks for its own elevation and not one along a segment. The copy also brings the point
    // number, which is cleared below.
    G = point;
    drawing.SectionPoint(G, point, point);
    G.pointNumber = 0;
    const int16 type = load.owner->GetTypeCode();
    profile.Add(G, type);
    profile.Add(G, type);
    auto* receiver = dynamic_cast<FReceiver*>(load.owner);
    const FPoint T = At(G.x.value, double(G.y.value) + (receiver ? receiver->heightAboveGround.value : 0.0f));
    boxMin = G;
    boxMax = T;
    boxSet = true;
    // For ground (20, 10) and height 5 the top mark runs from 18 to 22 at elevation 15, the height
    // line from 10 to 15, and the labels start at x = 23, at 17 and 3.
    firstCorner = At(T.x.value - 2, T.y.value);
    secondCorner = At(T.x.value + 2, T.y.value);
    line = CreateLineEntity(firstCorner, secondCorner, kColorBlack, "Recv", "BYLAYER");
    Add(dataArea, line, linePos);
    // Add clears the field when the list cannot take the entity, so a full list also skips the
    // height line and the labels.
    if (line) {
        heightLine = CreateLineEntity(G, T, kColorBlack, "Recv", "BYLAYER");
        Add(dataArea, heightLine, heightLinePos);
        // The name and number come from the receiver object and not from its point, which is why
        // SkewLabels is not used.
        PtString name;
        if (receiver)
            receiver->GetName(&name);
        const double lx = T.x.value + 2 + 1.0, ly = T.y.value + 2.0;
        nameText =
            CreateTextEntity(At(lx, ly), name.c_str(), kColorBlack, "Recv T", "BYLAYER", 10.0, 0.0, 0.0);
        numberText = CreateTextEntity(At(lx, ly - 14.0),
                                      std::to_string(receiver ? receiver->sequenceNumber : 0).c_str(),
                                      kColorBlack, "Recv N", "BYLAYER", 10.0, 0.0, 0.0);
        Add(dataArea, nameText, nameTextPos);
        Add(dataArea, numberText, numberTextPos);
    }
    load.Unload();
}

// ---- roadways

FSkewRoadwayScreenEntity::FSkewRoadwayScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                                                   FPolylineObject* roadway, const FPoint& crossing)
    : FRoadwayScreenEntity(start, end, roadway, 0), FSkewEntityParts(crossing) {}

void FSkewRoadwayScreenEntity::UpdateDrawing(FEntityWindow*, QZ_DATA_AREA*, int16, bool) {
    Unsupported(kRoadEntySource, 612);
}

void FSkewRoadwayScreenEntity::BuildSection(FEntityWindow* window, const FSkewSectionDrawing& drawing,
                                            int16 uflag, FSkewProfile& profile) {
    AssertAdd(uflag, kRoadEntySource, 408);
    FSegmentLoad load(startPoint, endPoint, object);
    if (!load.Load(window, kRoadEntySource, 412, 418, 431))
        return;
    QZ_DATA_AREA* dataArea = drawing.SkewDataArea();
    SetWorldPoints(*load.start, *load.end);
    FPoint C = crossing;
    drawing.SectionPoint(C, *load.start, *load.end);
    auto* roadway = dynamic_cast<FRoadway*>(load.owner);
    // Half the road width as seen along the section. A road 24 wide crossed at 30 degrees reaches
    // 24 to each side of C, and at a right angle 12. An owner that is not a roadway gives 0.
    const double h =
        drawing.SectionWidth(*load.start, *load.end, (roadway ? roadway->width.value : 0.0f) / 2.0f);
    boxMin = At(C.x.value - h, C.y.value);
    boxMax = At(C.x.value + h, C.y.value);
    boxSet = true;
    const int16 type = load.owner->GetTypeCode();
    // The road's edges, not its centre, enter the profile, so the ground between them is a
    // straight piece at the height of C unless another object's point falls in between.
    profile.Add(boxMin, type);
    profile.Add(boxMax, type);
    line = CreateLineEntity(boxMin, boxMax, kColorBlack, "Road", "BYLAYER");
    Add(dataArea, line, linePos);
    // As for receivers, the ticks, labels and circles are drawn only if the list took the road
    // line.
    if (line) {
        leftTick = CreateLineEntity(boxMin, At(boxMin.x.value, double(boxMin.y.value) + 2.0), kColorBlack,
                                    "Road", "BYLAYER");
        Add(dataArea, leftTick, leftTickPosition);
        rightTick = CreateLineEntity(boxMax, At(boxMax.x.value, double(boxMax.y.value) + 2.0), kColorBlack,
                                     "Road", "BYLAYER");
        Add(dataArea, rightTick, rightTickPosition);
        SkewLabels(C, *load.start, kColorBlack, "Road T", "Road N", "BYLAYER", nameText, numberText);
        Add(dataArea, nameText, nameTextPos);
        Add(dataArea, numberText, numberTextPos);
        // Three circles of radius 1 stand over the centre at these heights. Only their list
        // positions are kept, not the pointers.
        const double rise[3] = {0.0, 5.0, 12.0};
        for (int i = 0; i < 3; ++i) {
            QZ_ENTITY* circle = CreateCircleEntity(At(C.x.value, double(C.y.value) + rise[i]), 1, kColorBlack,
                                                   "Road", "BYLAYER");
            Add(dataArea, circle, circlePositions[i]);
        }
    }
    load.Unload();
}

// ---- the section line in the plan

FSkewViewScreenEntity::FSkewViewScreenEntity(const FPointOnDemand& start, const FPointOnDemand& end,
                                             FPolylineObject* sectionLine)
    : FVEPObjectScreenEntity(kEntitySkewLine, start, end, sectionLine) {}

FSkewViewScreenEntity::~FSkewViewScreenEntity() = default;

void FSkewViewScreenEntity::UpdateDrawing(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 uflag,
                                          bool draw) {
    if (uflag == QZ_MODIFY)
        ReportAssertionFailure("uflag != QZ_MODIFY", kSkewEntySource, 101);
    // Deleting loads nothing: the arrow head is taken out through its stored entities. Painting
    // over must come before Remove, while the entity still exists to be drawn.
    if (uflag == QZ_DELETE) {
        if (draw)
            PaintOver(window, dataArea, {sectionLineEntity});
        Remove(dataArea, sectionLineEntity, linePosition);
        UpdateArrowHead(window, dataArea, kColorBlack, "EL", "BYLAYER", QZ_DELETE, startWorld, endWorld,
                        draw);
        return;
    }
    FPoint* start = nullptr;
    FPoint* end = nullptr;
    if (!Loaded(startPoint->LoadTarget(start), window, kSkewEntySource, 106))
        return;
    if (!Loaded(endPoint->LoadTarget(end), window, kSkewEntySource, 112)) {
        startPoint->UnloadTarget();
        return;
    }
    // The world points outlive the loaded points; the arrow head below, the extents and the
    // selection drawing work from them after the unloads.
    SetWorldPoints(*start, *end);
    sectionLineEntity = CreateLineEntity(*start, *end, kColorBlack, "EL", "QARDASH");
    Add(dataArea, sectionLineEntity, linePosition);
    startPoint->UnloadTarget();
    endPoint->UnloadTarget();
    if (draw)
        Draw(window, dataArea, {sectionLineEntity});
    UpdateArrowHead(window, dataArea, kColorBlack, "EL", "BYLAYER", QZ_ADD, startWorld, endWorld, draw);
}

void FSkewViewScreenEntity::UpdateArrowHead(FEntityWindow* window, QZ_DATA_AREA* dataArea, int16 color,
                                            const char* layer, const char* lineType, int16 uflag,
                                            const QZ_PNT_3D& start, const QZ_PNT_3D& end, bool draw) {
    if (uflag == QZ_DELETE) {
        if (draw)
            PaintOver(window, dataArea, {arrow1, arrow2});
        Remove(dataArea, arrow1, arrowPosition1);
        Remove(dataArea, arrow2, arrowPosition2);
        return;
    }
    if (uflag == QZ_MODIFY)
        ReportAssertionFailure("uflag != QZ_MODIFY", kSkewEntySource, 206);
    QZ_PNT_2D s{start.x, start.y}, e{end.x, end.y};
    const double a = QZ_ARCANGLE(1, &e, &s);
    const double d = QZ_DISTANCE(&s, &e);
    const double z = d >= 5.0 ? end.z - (end.z - start.z) * 5.0 / d : start.z;
    const FPoint tip = PointAt(end.x, end.y, end.z);
    for (int i = 0; i < 2; ++i) {
        QZ_PNT_2D out{0, 0};
        // Each barb is 5.0 long and leaves the end point 30 degrees to one side of the direction
        // back to the start. For a line from (0, 0) to (50, 0) the barbs end near (45.67, 2.5) and
        // (45.67, -2.5).
        QZ_PNTANGLEDIST(0, &e, 5.0, i == 0 ? a - 30.0 : a + 30.0, &out);
        // A reference to the member itself, so that Add can clear the field if the list does not
        // take the barb.
        QZ_ENTITY*& arrow = i == 0 ? arrow1 : arrow2;
        arrow = CreateLineEntity(tip, PointAt(out.x, out.y, z), color, layer, lineType);
        Add(dataArea, arrow, i == 0 ? arrowPosition1 : arrowPosition2);
    }
    if (draw)
        Draw(window, dataArea, {arrow1, arrow2});
}

void FSkewViewScreenEntity::GrowExtents(FPoint& min, FPoint& max) const {
    ExtendExtentsByPoint(min, max, startWorld);
    ExtendExtentsByPoint(min, max, endWorld);
}

// The start serves as both corners before the end widens them, so the line may run in either
// direction.
void FSkewViewScreenEntity::InitExtents(FPoint& min, FPoint& max) const {
    min = PointAt(startWorld.x, startWorld.y, startWorld.z);
    max = min;
    ExtendExtentsByPoint(min, max, endWorld);
}

// Marks the selection by a plain line between the two screen ends; the mark context is left
// unused, and without graphics nothing is drawn.
void FSkewViewScreenEntity::DrawSelectionMarks(const FEntityWindow* window, TDC& lineDC, TDC&) const {
    TPoint s, e;
    if (!ScreenEnds(window, s, e))
        return;
    FEntityWindow::MoveTo(lineDC, s);
    FEntityWindow::LineTo(lineDC, e);
}

void FSkewViewScreenEntity::DrawSelected(const FEntityWindow* window, TDC& lineDC, TDC& markDC) const {
    DrawSelectionMarks(window, lineDC, markDC);
    QZ_SCRN_GLB* sg = window ? window->ScreenGlobals() : nullptr;
    if (sg && sectionLineEntity) {
        // Has to stay in scope during the draw call below, so that the kit draws on the
        // selection's line context.
        FDataAreaDC dc(lineDC, sg->data_area);
        QZ_DRAW_ENTITY(sg, sectionLineEntity);
    }
}
