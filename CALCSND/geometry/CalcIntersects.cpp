/*
 * Turns two neighbouring legs, the lines from a source segment to the receiver, into packages that
 * list what lies along them by distance from the source. Run drops the previous result, builds the
 * packages for a direct or an image roadway and holds the first two as left and right; NextPair
 * moves that window on by one package. The builders append the left leg, the turned legs and the
 * right leg in that order, so two neighbouring packages enclose one slice of the source. Fill
 * completes a package with the source, the receiver end and the zone crossings outside the leg.
 */
#include "CALCSND/geometry/CalcIntersects.h"

#include "CALCSND/geometry/CalcGeometry.h"
#include "CALCSND/geometry/CalcLegs.h"
#include "CALCSND/geometry/GeometryBreak.h"
#include "CALCSND/geometry/ListUtil.h"
#include "CALCSND/geometry/PolyWrapLL.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/GIter.h"
#include "platform/base/Assert.h"

#include <cmath>
#include <utility>

namespace {

// Hands each edge of the zone that has both its points to visit, until visit returns true. The walk's
// failure, or PtOK.
template <class Visit> int16 WalkZoneEdges(FPolylineObject* zone, Visit visit) {
    GSSSegIter it(zone);
    FSegment edge;
    for (it.First(); it.status == PtOK; it.Next()) {
        // An edge with a missing end point has no line to cross, so it is passed over without
        // ending the walk.
        if (!it.firstPoint || !it.secondPoint)
            continue;
        // One edge object serves the whole walk and dies with it, so visit may read it but has to
        // keep the two points if it wants the edge later.
        edge.SetPoints(it.firstPoint, it.secondPoint);
        if (visit(std::as_const(edge), it.firstPoint, it.secondPoint))
            return PtOK;
    }
    // Running off the end is the normal way to finish and counts as success; other codes go to the
    // caller.
    return it.status == PtEndOfSet ? int16(PtOK) : it.status;
}

} // namespace

CalcIntersects::CalcIntersects(PtBase* db, FResourceString* m)
    : database(db), messages(m), packages(db), subdivisionCos(float(std::cos(10.0 * M_PI / 180.0))),
      subdivisionRadians(float(10.0 * M_PI / 180.0)) {}

CalcIntersects::~CalcIntersects() {
    Clear();
}

// Turns a code into a yes or no, so callers can test and leave in one expression. Callers that
// must pass the code on write the call, a comma and the code: the report is made first, then the
// raw code is returned.
bool CalcIntersects::Failed(int16 code, int line) {
    if (code == PtOK)
        return false;
    status = code;
    ReportDBError(nullptr, code, kIntersectFile, line);
    return true;
}

// A break is not a database failure: if GeometryBreak returns false the status stays untouched and
// the caller may go on, usually by skipping the crossing at hand.
bool CalcIntersects::Break(unsigned textId, int line) {
    if (!GeometryBreak(messages, textId, kIntersectFile, line))
        return false;
    status = kGeometryBreakStop;
    return true;
}

// The two held packages go back to the set first, because the loop below deletes the packages and
// the set is emptied last. The status afterwards is that of emptying the set, which is why Run
// sets it to 0 again.
void CalcIntersects::Clear() {
    if (left)
        packages.PutBack(left);
    if (right)
        packages.PutBack(right);
    left = nullptr;
    right = nullptr;
    // The packages go, and their crossings with them.
    for (int32 i = 0; i < packages.Count(); ++i)
        if (FIntersectPackage* package = packages.At(i); package && !package->IsDeleted())
            package->Delete();
    status = packages.Clear();
}

void CalcIntersects::Run(FReceiver* receiver, FSegment* source, CalcLegs* legs) {
    Clear();
    status = 0;
    // Fill reads this zone for each package, so it has to be set before the builders run; without
    // a leg calculator there is none.
    boundaryZone = legs ? legs->BoundaryGroundZone() : nullptr;
    switch (OwnerTypeCode(source)) {
    case kTypeRoadway:
        BuildDirectPackages(receiver, source, legs);
        break;
    case kTypeImageRoadway:
        BuildImagePackages(receiver, source, legs);
        break;
    default:
        break;
    }
    FirstPair();
}

// Holds packages 0 and 1. With a single package left stays held, right is null and the status is
// nonzero; with an empty set both are null.
void CalcIntersects::FirstPair() {
    if (left)
        packages.PutBack(left);
    if (right)
        packages.PutBack(right);
    left = right = nullptr;
    pairNumber = 1;
    if ((status = packages.Get(left, 0, PtFromStart))) {
        left = nullptr;
        return;
    }
    if ((status = packages.Get(right, 1, PtFromCurrent)))
        right = nullptr;
}

void CalcIntersects::NextPair() {
    if (left)
        packages.PutBack(left);
    // The hold on the right package moves over to left, so it is not put back here. Packages A, B,
    // C give the pairs A-B and B-C; the next call leaves C as left, right null and a nonzero
    // status.
    left = right;
    right = nullptr;
    ++pairNumber;
    if (!left) {
        status = PtEndOfSet;
        return;
    }
    if ((status = packages.Get(right, 1, PtFromCurrent)))
        right = nullptr;
}

// Needs a nonzero increment and at least one step up or down. A null point gives false, which also
// covers a first point that is not a barrier point, since the caller's cast then yields null.
bool IsPerturbablePoint(const FBarrierPoint* point) {
    return point && point->perturbationIncrement.value != 0.0f &&
           (point->perturbationsUp > 0 || point->perturbationsDown > 0);
}

// Works on the left package alone. The first crossing of a perturbable barrier segment gets the
// perturbable flag and later crossings of the same segment get the repeat flag, so a segment met
// twice by one leg is flagged for perturbation once.
void CalcIntersects::MarkPerturbableBarriers() {
    if (!left)
        return;
    FIntersectIndirectLSet& list = left->crossings;
    const int32 count = list.Count();
    for (int32 i = 0; i < count; ++i) {
        FIntersect* crossing = list.At(i);
        if (!crossing || OwnerTypeCode(crossing->segment) != kTypeBarrier)
            continue;
        if (!IsPerturbablePoint(dynamic_cast<FBarrierPoint*>(crossing->segment->firstPoint.Get()))) {
            crossing->flags |= kIntersectNotPerturbable;
            continue;
        }
        // The pass for an earlier crossing of this segment has already marked this one as a
        // repeat; going on would flag it as perturbable too.
        if (crossing->flags & kIntersectRepeat)
            continue;
        crossing->flags |= kIntersectPerturbable;
        int matches = 0;
        for (int32 j = i + 1; j < count; ++j) {
            FIntersect* later = list.At(j);
            if (!later || later->segment.Get() != crossing->segment.Get())
                continue;
            later->flags |= kIntersectRepeat;
            ++matches;
            // A reflected leg may meet one barrier segment before and after the reflection, so its
            // first repeat is accepted and the second raises the break. On a direct leg the first
            // repeat already does.
            const bool stop = left->reflector ? matches >= 2 && Break(26032, 343) : Break(26031, 347);
            if (stop)
                return;
        }
    }
}

float CalcIntersects::SourceAlong(FIntersectPackage* package, int line) {
    if (!package)
        ReportAssertionFailure("0", kIntersectFile, line);
    FIntersectIndirectLSet& list = package->crossings;
    // Finds the entry that Fill added for the source segment; its alongSegment is the position t
    // at which the leg starts. The match is by segment object, not by coordinates.
    for (int32 i = 0; i < list.Count(); ++i) {
        FIntersect* crossing = list.At(i);
        if (crossing && crossing->segment.Get() == package->sourceSegment)
            return crossing->alongSegment;
    }
    return 0.0f;
}

float CalcIntersects::LeftSourceAlong() {
    return SourceAlong(left, 441);
}

float CalcIntersects::RightSourceAlong() {
    return SourceAlong(right, 483);
}

float CalcIntersects::ElementalAngle(const FPoint& point) {
    // Gives the point where the first entry of the package lies on its own segment. It writes to
    // out only when it returns true, and a missing package, entry or segment makes the angle 0.
    auto start = [](FIntersectPackage* package, FPoint& out) {
        FIntersect* first = package ? package->crossings.At(0) : nullptr;
        if (!first || !first->segment)
            return false;
        PointAtFraction(out, *first->segment, first->alongSegment);
        return true;
    };
    FPoint r, l;
    if (!start(right, r) || !start(left, l))
        return 0.0f;
    return ViewingAngle(r, l, point);
}

// Finds the angle at the receiver by the law of cosines on plan distances and compares cosines,
// which saves an arc cosine. With both sides 100 and the source part 100, the cosine is (10000 +
// 10000 - 10000) / 20000 = 0.5, below cos 10 degrees = 0.985, so the answer is true. With a source
// part of 10 it is 0.995 and the answer is false.
bool CalcIntersects::NeedsSubdivision(const FPoint& receiverPoint, FSegment* source, float t1,
                                      float t2) const {
    FPoint a, b;
    PointAtFraction(a, *source, t1);
    PointAtFraction(b, *source, t2);
    const double sideA = PlanDistance(a, b);
    const double sideB = PlanDistance(receiverPoint, a);
    const double sideC = PlanDistance(receiverPoint, b);
    if (sideB == 0.0 || sideC == 0.0) // the receiver on the source: no angle to split
        return false;
    const double cosAngle = (sideB * sideB + sideC * sideC - sideA * sideA) / (2.0 * sideB * sideC);
    return subdivisionCos > cosAngle;
}

// Stores the package before appending it and gives up the caller's reference whether or not that
// worked. A caller must not release or use the package afterwards; it releases one itself only
// when filling failed and this method was not reached.
int16 CalcIntersects::AppendPackage(FIntersectPackage* package, int line) {
    int16 code = package->AssignToDatabase(database);
    if (code == PtOK)
        code = package->Store();
    if (code == PtOK)
        code = packages.Append(package);
    package->Release();
    if (code)
        Failed(code, line);
    return code;
}

int16 CalcIntersects::FillPackage(PtBase* db, FIntersectPackage* package, FIntersectIndirectLSet* list,
                                  FSegment* source, FReceiver* receiver, FPolylineObject* groundZone,
                                  FPolylineObject* treeZone, float t, FSegment* line) {
    // A direct leg is one straight line, so it serves both as the receiver side and as the source
    // side.
    return Fill(db, package, list, source, receiver, nullptr, groundZone, treeZone, t, line, line,
                {721, 729, 740});
}

int16 CalcIntersects::FillImagePackage(PtBase* db, FIntersectPackage* package, FIntersectIndirectLSet* list,
                                       FSegment* source, FReceiver* receiver, FSegment* reflector,
                                       FPolylineObject* groundZone, FPolylineObject* treeZone, float t,
                                       FSegment* p, FSegment* o) {
    return Fill(db, package, list, source, receiver, reflector, groundZone, treeZone, t, p, o,
                {805, 810, 813});
}

// Copies the crossings found by a builder, then adds the source at 0, the receiver end and the
// zone crossings before and after the leg. The closing sort is what puts those additions in their
// places. On failure the package is left partly filled and the caller has to release it.
int16 CalcIntersects::Fill(PtBase* db, FIntersectPackage* package, FIntersectIndirectLSet* list,
                           FSegment* source, FReceiver* receiver, FSegment* reflector,
                           FPolylineObject* groundZone, FPolylineObject* treeZone, float t, FSegment* p,
                           FSegment* o, FillLines lines) {
    package->sourceSegment = source;
    package->reflector.Set(reflector);
    package->groundZone.Set(groundZone);
    package->treeZone.Set(treeZone);
    package->length = float(PlanDistance(*o->firstPoint, *o->secondPoint));
    // The entries are appended to the package and the builder's list stays as it was: the builders
    // read the left list again for the turned legs after its package has been filled.
    for (int32 i = 0; i < list->Count(); ++i)
        if (int16 code = package->crossings.Append(list->At(i)))
            return Failed(code, lines.copy), code;
    SortByFromBase(package->crossings);
    // The source stands at distance 0 from the base, at position t on its own segment. SourceAlong
    // looks for this entry.
    if (int16 code = AddIntersect(db, &package->crossings, source, 0.0f, t, o))
        return Failed(code, lines.source), code;
    if (int16 code = AddReceiverEnd(db, &package->crossings, receiver))
        return Failed(code, lines.receiverEnd), code;
    if (groundZone)
        if (int16 code = AddZoneCrossings(db, groundZone, &package->crossings, p, o))
            return code;
    if (treeZone)
        if (int16 code = AddZoneCrossings(db, treeZone, &package->crossings, p, o))
            return code;
    // Comes after the ground zone step because it first looks for an entry of the zone at or past
    // the receiver. Run earlier, it could add a second crossing where that step supplies one.
    if (boundaryZone)
        if (int16 code = AddBoundaryCrossing(db, boundaryZone, &package->crossings, p))
            return code;
    SortByFromBase(package->crossings);
    return PtOK;
}

int16 CalcIntersects::AddEdgeCrossing(PtBase* db, FIntersectIndirectLSet* list, FPolylineObject* zone,
                                      FPoint* from, FPoint* to, float u, float v, FSegment* line,
                                      int lineTag) {
    // Makes a segment of its own for the crossing, since the edge of the walk is reused for the
    // next pair of points.
    auto* segment = new FSegment(zone, from, to);
    const int16 code = AddIntersect(db, list, segment, u, v, line);
    segment->Release(); // its crossing holds it now
    if (code)
        Failed(code, lineTag);
    return code;
}

// Adds at most one crossing, and only if the list has none of this zone from 0.9999 of the leg
// onwards and the leg reaches the receiver from inside the zone.
int16 CalcIntersects::AddBoundaryCrossing(PtBase* db, FPolylineObject* zone, FIntersectIndirectLSet* list,
                                          FSegment* p) {
    // The leg's crossing at its very end is found or not as the rounding goes; without it the zone's
    // entry is left unpaired and taken to hold the start of the leg.
    constexpr float kAtTheEnd = 1e-4f;
    for (int32 i = 0; i < list->Count(); ++i)
        if (FIntersect* c = list->At(i);
            c && c->segment && c->segment->owner.Get() == zone && c->fromBase >= 1.0f - kAtTheEnd)
            return PtOK;
    const FPoint& a = *p->firstPoint;
    const FPoint& b = *p->secondPoint;
    // The test point lies at the fraction 1 - 0.05 / length, so 0.9995 for a leg of 100. At a
    // length of 0.1 it would already be the middle of the leg, and below 0.05 it would fall behind
    // the start, so legs this short get no crossing.
    const double length = PlanDistance(a, b);
    if (length <= 0.1)
        return PtOK;
    // A point 0.05 ft before the receiver tells whether the leg arrives through the zone.
    FPoint before;
    PointAtFraction(before, *p, float(1.0 - 0.05 / length));
    PolyWrapLL outline(zone);
    // Just before its end the leg is outside the zone, so there is no stay inside it to be closed
    // at the receiver.
    if (!outline.ContainsPoint(&before))
        return PtOK;
    int16 code = PtOK;
    const int16 walked = WalkZoneEdges(zone, [&](const FSegment& edge, FPoint* from, FPoint* to) {
        // These values fail the test below, so an edge parallel to the leg, which leaves them
        // unchanged, is not taken.
        float u = 0.5f, v = -1.0f;
        SegmentCrossing(*p, edge, u, v);
        if (std::fabs(u - 1.0f) > kAtTheEnd || v < 0.0f || v > 1.0f)
            return false;
        // The crossing is entered at exactly 1, not at the rounded u. Returning true ends the
        // walk, so a receiver at a corner shared by two edges gets one crossing, not two.
        code = AddEdgeCrossing(db, list, zone, from, to, 1.0f, v, p, 676);
        return true;
    });
    // Two results have to be told apart: walked is the failure of the walk itself, code that of
    // adding the crossing, which AddEdgeCrossing has already reported.
    if (walked != PtOK)
        return Failed(walked, 649), walked;
    return code;
}

int16 CalcIntersects::AddZoneCrossings(PtBase* db, FPolylineObject* zone, FIntersectIndirectLSet* list,
                                       FSegment* p, FSegment* o) {
    if (!o)
        o = p;
    struct Kept {
        bool has = false;
        // The points are held because the crossings are added after the walk, when the iterator
        // has moved on.
        FHeldRef<FPoint> a, b;
        float u = 0.0f, v = 0.0f;
    } behind, beyond;
    const int16 walked = WalkZoneEdges(zone, [&](const FSegment& edge, FPoint* from, FPoint* to) {
        // Lines parallel to the edge leave the parameters as set here: neither beyond nor behind.
        float uO = 0.5f, vO = -1.0f, uP = 0.5f, vP = -1.0f;
        SegmentCrossing(*o, edge, uO, vO);
        SegmentCrossing(*p, edge, uP, vP);
        if (uP > 1.0f && vP >= 0.0f && vP <= 1.0f && (!beyond.has || uP < beyond.u)) {
            beyond.has = true;
            beyond.a.Set(from);
            beyond.b.Set(to);
            beyond.u = uP;
            beyond.v = vP;
        }
        if (uO < 0.0f && vO >= 0.0f && vO <= 1.0f && (!behind.has || uO < behind.u)) {
            behind.has = true;
            behind.a.Set(from);
            behind.b.Set(to);
            behind.u = uO;
            behind.v = vO;
        }
        return false;
    });
    if (walked != PtOK)
        return Failed(walked, 649), walked;
    auto add = [&](Kept& k, FSegment* line, int lineTag) {
        return k.has ? AddEdgeCrossing(db, list, zone, k.a, k.b, k.u, k.v, line, lineTag) : int16(PtOK);
    };
    if (int16 code = add(behind, o, 662))
        return code;
    return add(beyond, p, 672);
}

// Builds the packages of an unreflected leg pair, the left leg first and the right leg last. A
// missing leg means no packages. A failure leaves the packages appended so far in the set.
void CalcIntersects::BuildDirectPackages(FReceiver* receiver, FSegment* source, CalcLegs* legs) {
    FLeg* leftLeg = legs ? legs->leftLeg : nullptr;
    FLeg* rightLeg = legs ? legs->rightLeg : nullptr;
    if (!leftLeg || !rightLeg)
        return;
    FPoint r;
    if (int16 code = CopyReceiverPoint(receiver, r, kIntersectFile, 1414)) {
        status = code;
        return;
    }
    FIntersectIndirectLSet leftList(database), rightList(database);
    FPoint pl, pr;
    PointAtFraction(pl, *source, leftLeg->alongBase);
    PointAtFraction(pr, *source, rightLeg->alongBase);
    // The lines refer to these points and do not copy them: moving pl later also moves la, and the
    // turned legs below depend on it.
    FSegment la(&pl, &r), lb(&pr, &r);
    legs->ClearZoneFlags();

    // A segment is listed only when it crosses both leg lines.
    for (int32 i = 0; i < legs->nearSegments.Count(); ++i) {
        FSegment* s = legs->nearSegments.At(i);
        float fl = 0.0f, al = 0.0f, fr = 0.0f, ar = 0.0f;
        auto crossing = [&](FLeg* leg, FSegment& line, float& from, float& along) {
            // A leg that was made for this segment already holds the position on it, such as
            // exactly 0 at an end point. Working it out again could miss that end by rounding. The
            // leg found comes with a reference, which is given back here.
            if (FLeg* found = FindLegOfSegment(legs, leg, s)) {
                from = found->fromBase;
                along = found->alongSegment;
                found->Release();
                return true;
            }
            return SegmentCrossing(line, *s, from, along) == 1;
        };
        if (!crossing(leftLeg, la, fl, al) || !crossing(rightLeg, lb, fr, ar))
            continue;
        if (Failed(AddIntersect(database, &rightList, s, fr, ar, &lb), 1517) ||
            Failed(AddIntersect(database, &leftList, s, fl, al, &la), 1519))
            return;
    }

    FPolylineObject* groundZone = legs->ReceiverGroundZone();
    FPolylineObject* treeZone = legs->ReceiverTreeZone();
    auto* leftPackage = new FIntersectPackage();
    if (FillPackage(database, leftPackage, &leftList, source, receiver, groundZone, treeZone,
                    leftLeg->alongBase, &la)) {
        leftPackage->Release();
        return;
    }
    if (AppendPackage(leftPackage, 1552))
        return;

    // Legs more than 10 degrees apart get turned legs between them. For a pair 25 degrees apart
    // these lie at 10 and 20 degrees, the turn to 30 falls outside and stops, and four packages
    // result, the last two 5 degrees apart.
    if (NeedsSubdivision(r, source, leftLeg->alongBase, rightLeg->alongBase)) {
        // p3 is a copy because it circles the receiver at a fixed distance, while pl is placed
        // where the turned line meets the source.
        FPoint p3 = pl;
        FSegment l3(&p3, &r);
        float step = subdivisionRadians;
        // The side on which the far end of the source lies gives the direction of the turn towards
        // the right leg.
        const int16 side = SideOfSegmentLine(l3, *source->secondPoint);
        if (side == 1)
            step = -step;
        // The side does not change inside the loop: 2 skips the turning, and otherwise the loop
        // ends through its break or a return.
        while (side != 2) {
            RotatePointAbout(p3, r, step);
            // Stays at the stopping values when the turned line runs parallel to the source.
            float t = 1.0f, s = -1.0f;
            SegmentCrossing(l3, *source, t, s);
            // Strict comparisons keep a turned leg from falling on either outer leg, and the
            // source must be met before the receiver.
            if (!(leftLeg->alongBase < s && s < rightLeg->alongBase && t < 1.0f))
                break;
            PointAtFraction(pl, *source, s);
            FIntersectIndirectLSet subList(database);
            // The left list is enough as a start, since its segments cross both outer legs and so
            // are expected on a leg between them. Just the positions are worked out anew, on la,
            // which now starts at the moved pl.
            for (int32 i = 0; i < leftList.Count(); ++i) {
                FIntersect* crossing = leftList.At(i);
                if (!crossing->segment) {
                    if (Break(26036, 1623))
                        return;
                    continue;
                }
                float from = 0.0f, along = 0.0f;
                if (!SegmentCrossing(la, *crossing->segment, from, along)) {
                    if (Break(26035, 1613))
                        return;
                    continue;
                }
                if (Failed(AddIntersect(database, &subList, crossing->segment, from, along, &la), 1632))
                    return;
            }
            // The start is measured on the final line; if that finds no crossing, the s found
            // before stands.
            float q = 0.0f, start = s;
            SegmentCrossing(la, *source, q, start);
            auto* subPackage = new FIntersectPackage();
            if (FillPackage(database, subPackage, &subList, source, receiver, groundZone, treeZone, start,
                            &la)) {
                subPackage->Release();
                return;
            }
            if (AppendPackage(subPackage, 1650))
                return;
        }
    }

    auto* rightPackage = new FIntersectPackage();
    if (FillPackage(database, rightPackage, &rightList, source, receiver, groundZone, treeZone,
                    rightLeg->alongBase, &lb)) {
        rightPackage->Release();
        return;
    }
    AppendPackage(rightPackage, 1679);
}

// Follows each leg twice, as the straight line from the image to the receiver and as the line from
// the real road to the mirrored receiver. The first serves from the reflector to the receiver, the
// second from the source to the reflector. Mirroring keeps lengths, so a fraction means the same
// distance on both: a reflection at 0.4 parts the crossings of both lines at 0.4.
void CalcIntersects::BuildImagePackages(FReceiver* receiver, FSegment* image, CalcLegs* legs) {
    FLeg* leftLeg = legs ? legs->leftLeg : nullptr;
    FLeg* rightLeg = legs ? legs->rightLeg : nullptr;
    FSegment* reflector = legs ? legs->reflector : nullptr;
    if (!leftLeg || !rightLeg || !reflector)
        return;
    FPoint r;
    if (int16 code = CopyReceiverPoint(receiver, r, kIntersectFile, 863)) {
        status = code;
        return;
    }
    FSegment* real = MirroredRoadSegment(image);
    if (!real)
        return;
    // Gives back the reference to the real segment on each of the many ways out of this method.
    struct Hold {
        FSegment* s;
        ~Hold() { s->Release(); }
    } holdReal{real};

    FPoint il, ir, rl, rr, rm;
    PointAtFraction(il, *image, leftLeg->alongBase);
    PointAtFraction(ir, *image, rightLeg->alongBase);
    PointAtFraction(rl, *real, leftLeg->alongBase);
    PointAtFraction(rr, *real, rightLeg->alongBase);
    MirrorPointAcrossSegmentLine(rm, r, *reflector);
    FSegment n(&il, &r), o(&ir, &r), l(&rl, &rm), m(&rr, &rm);

    // Where each leg meets the reflector.
    auto reflection = [&](FLeg* leg, FSegment& line, float& from, float& along) {
        if (FLeg* found = FindLegOfSegment(legs, leg, reflector)) {
            from = found->fromBase;
            along = found->alongSegment;
            found->Release();
            return true;
        }
        return SegmentCrossing(line, *reflector, from, along) == 1;
    };
    float p = 0.0f, alongP = 0.0f, pr = 0.0f, alongPr = 0.0f;
    // Without a reflection point there is nothing to divide the leg at, so the build ends here
    // whatever the user answers.
    if (!reflection(leftLeg, n, p, alongP)) {
        Break(26033, 928);
        return;
    }
    if (!reflection(rightLeg, o, pr, alongPr)) {
        Break(26034, 957);
        return;
    }
    legs->ClearZoneFlags();
    FIntersectIndirectLSet leftList(database), rightList(database);
    if (Failed(AddIntersect(database, &rightList, reflector, pr, alongPr, &o), 989) ||
        Failed(AddIntersect(database, &leftList, reflector, p, alongP, &n), 991))
        return;

    // Receiver side counts from the reflection on, source side up to it.
    auto walk = [&](FSegmentIndirectLSet& set, int16 atLeast, FSegment& leftLine, FSegment& rightLine,
                    int rightTag, int leftTag) {
        for (int32 i = 0; i < set.Count(); ++i) {
            FSegment* u = set.At(i);
            auto crossing = [&](FLeg* leg, FSegment& line, float bound, float& from, float& along) {
                // A segment that passes through the reflector can have legs on both sides of it,
                // so the search takes only one on the side being listed.
                if (FLeg* found = FindLegOfSegmentFrom(legs, leg, u, bound, atLeast)) {
                    from = found->fromBase;
                    along = found->alongSegment;
                    found->Release();
                    return true;
                }
                if (!SegmentCrossing(line, *u, from, along))
                    return false;
                // The bound belongs to both sides: a crossing exactly at the reflection is
                // accepted by either walk.
                return atLeast ? from >= bound : from <= bound;
            };
            float fl = 0.0f, al = 0.0f, fr = 0.0f, ar = 0.0f;
            if (!crossing(leftLeg, leftLine, p, fl, al) || !crossing(rightLeg, rightLine, pr, fr, ar))
                continue;
            if (Failed(AddIntersect(database, &rightList, u, fr, ar, &rightLine), rightTag) ||
                Failed(AddIntersect(database, &leftList, u, fl, al, &leftLine), leftTag))
                return false;
        }
        return true;
    };
    // A segment may be in both sets and then gets an entry before the reflection and one after it.
    if (!walk(legs->nearSegments, 1, n, o, 1065, 1067) || !walk(legs->farSegments, 0, l, m, 1129, 1131))
        return;

    FPolylineObject* groundZone = legs->ReceiverGroundZone();
    FPolylineObject* treeZone = legs->ReceiverTreeZone();
    auto* leftPackage = new FIntersectPackage();
    if (FillImagePackage(database, leftPackage, &leftList, image, receiver, reflector, groundZone, treeZone,
                         leftLeg->alongBase, &n, &l)) {
        leftPackage->Release();
        return;
    }
    if (AppendPackage(leftPackage, 1167))
        return;

    if (NeedsSubdivision(r, image, leftLeg->alongBase, rightLeg->alongBase)) {
        FPoint p3 = il;
        FSegment y(&p3, &r);
        float step = subdivisionRadians;
        const int16 side = SideOfSegmentLine(y, *image->secondPoint);
        if (side == 1)
            step = -step;
        if (side != 2) {
            // In fromBase order, the source side first; nothing below the source.
            SortByFromBase(leftList);
            while (leftList.Count() > 0 && leftList.At(0)->fromBase < 0.0f)
                leftList.RemoveAt(0);
        }
        while (side != 2) {
            RotatePointAbout(p3, r, step);
            float q = 1.0f, s = -1.0f;
            SegmentCrossing(y, *image, q, s);
            if (!(leftLeg->alongBase < s && s < rightLeg->alongBase && q < 1.0f))
                break;
            // Moving both start points carries the lines n and l along, so the two sides of the
            // turned leg stay mirror images.
            PointAtFraction(il, *image, s);
            PointAtFraction(rl, *real, s);
            // The reflection moves along the reflector as the leg turns; p is replaced and bounds
            // the crossings of this leg below.
            if (!SegmentCrossing(n, *reflector, p, alongP)) {
                Break(26033, 1251);
                return;
            }
            FIntersectIndirectLSet subList(database);
            if (Failed(AddIntersect(database, &subList, reflector, p, alongP, &n), 1260))
                return;
            // Relies on the sort above: entries before the reflector are measured on l and those
            // after it on n. The reflector itself only switches the side, as its new crossing is
            // already in the list.
            bool sourceSide = true;
            for (int32 i = 0; i < leftList.Count(); ++i) {
                FIntersect* crossing = leftList.At(i);
                if (crossing->segment.Get() == reflector) {
                    sourceSide = false;
                    continue;
                }
                if (!crossing->segment) {
                    if (Break(26036, 1326))
                        return;
                    continue;
                }
                FSegment& line = sourceSide ? l : n;
                float from = 0.0f, along = 0.0f;
                if (!SegmentCrossing(line, *crossing->segment, from, along)) {
                    if (Break(26035, sourceSide ? 1300 : 1316))
                        return;
                    continue;
                }
                // After the turn a crossing may have slipped past the reflection. With p at 0.4, a
                // source-side crossing now at 0.45 is left out without a break.
                if (sourceSide ? from <= p : from >= p)
                    if (Failed(AddIntersect(database, &subList, crossing->segment, from, along, &line),
                               sourceSide ? 1295 : 1311))
                        return;
            }
            float q2 = 0.0f, start = s;
            SegmentCrossing(n, *image, q2, start);
            auto* subPackage = new FIntersectPackage();
            if (FillImagePackage(database, subPackage, &subList, image, receiver, reflector, groundZone,
                                 treeZone, start, &n, &l)) {
                subPackage->Release();
                return;
            }
            if (AppendPackage(subPackage, 1355))
                return;
        }
    }

    auto* rightPackage = new FIntersectPackage();
    if (FillImagePackage(database, rightPackage, &rightList, image, receiver, reflector, groundZone, treeZone,
                         rightLeg->alongBase, &o, &m)) {
        rightPackage->Release();
        return;
    }
    AppendPackage(rightPackage, 1385);
}
