/*
 * Finds the positions along a source segment at which something in the terrain begins, ends or is
 * crossed as seen from the receiver, and keeps a leg for each. Run classifies the end points of
 * the attenuator segments against the triangle of receiver and source, adds the legs, collects the
 * segments that reach across the triangle, and sorts the legs along the source. FirstPair and
 * NextPair then walk neighbouring distinct positions. For an image segment the same is done on
 * both sides of the reflector. The search functions at the end find the leg of a given segment
 * among those sharing one position.
 */
#include "CALCSND/geometry/CalcLegs.h"

#include "CALCSND/geometry/CalcGeometry.h"
#include "CALCSND/geometry/GeometryBreak.h"
#include "CALCSND/geometry/ListUtil.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/GIter.h"

#include <cmath>

namespace {

void Report(int16 code, int line) {
    ReportDBError(nullptr, code, kLegsFile, line);
}

} // namespace

// A copy of the receiver's first point; 0 or the database code (reported with line).
int16 CopyReceiverPoint(FReceiver* receiver, FPoint& out, const char* file, int line) {
    FPoint* point = nullptr;
    // A null receiver and a successful call that yields no point both become error codes, so a
    // caller that gets PtOK has valid coordinates.
    int16 code = receiver ? receiver->GetFirstPoint(point) : PtBadArgument;
    if (code == PtOK && !point)
        code = PtNotFound;
    if (code) {
        ReportDBError(nullptr, code, file, line);
        return code;
    }
    // The coordinates are copied because the receiver's point is given back right after; out stays
    // valid on its own.
    out.x.value = point->x.value;
    out.y.value = point->y.value;
    out.z.value = point->z.value;
    receiver->ReleasePoint(point);
    return PtOK;
}

CalcLegs::CalcLegs(PtBase* db, FResourceString* s)
    : database(db), strings(s), legs(db), nearSegments(db), farSegments(db), attenuators(db) {}

// Reads the attenuators once and keeps them for later runs. After a failure the list is emptied
// and the flag stays false, so the next call starts over and no partial list is used.
int16 CalcLegs::ReadAttenuators(int line) {
    if (attenuatorsRead)
        return PtOK;
    PtAllSet<FAttenuator> all(database);
    attenuators.Clear();
    FAttenuator* object = nullptr;
    int16 code = all.Get(object, 0, PtFromStart);
    while (code == PtOK) {
        attenuators.Append(object);
        all.PutBack(object);
        code = all.Get(object, 1, PtFromCurrent);
    }
    if (code != PtEndOfSet) {
        BuildFailed(code, line);
        attenuators.Clear();
        return code;
    }
    attenuatorsRead = true;
    return PtOK;
}

void CalcLegs::BuildFailed(int16 code, int line) {
    Report(code, line);
    // Keeps the first failure; later ones are reported but do not replace it. FirstPair hands it
    // on as the status.
    if (!buildFailure)
        buildFailure = code;
}

CalcLegs::~CalcLegs() {
    Clear();
}

void CalcLegs::ReleaseLegs() {
    if (leftLeg)
        legs.PutBack(leftLeg);
    if (rightLeg)
        legs.PutBack(rightLeg);
    leftLeg = nullptr;
    rightLeg = nullptr;
}

// The pair is put back before the legs are deleted, since both are borrowed from that set. The
// attenuators stay for the next run.
void CalcLegs::Clear() {
    ReleaseLegs();
    if (reflector)
        reflector->Release();
    reflector = nullptr;
    DeleteAllLegs(&legs);
    DeleteAllSegments(&nearSegments);
    DeleteAllSegments(&farSegments);
}

void CalcLegs::Run(FReceiver* receiver, FSegment* segment, FPolylineObject* ground, int16 gMode,
                   FPolylineObject* tree, int16 tMode) {
    Clear();
    status = 0;
    buildFailure = 0;
    groundZone.Set(ground);
    groundMode = gMode;
    treeZone.Set(tree);
    treeMode = tMode;
    switch (OwnerTypeCode(segment)) {
    case kTypeRoadway:
        BuildDirectLegs(receiver, segment);
        break;
    case kTypeImageRoadway:
        BuildImageLegs(receiver, segment);
        break;
    default:
        break;
    }
    FirstPair();
}

// Expects leftLeg to be set, the set to stand on it and the legs to be sorted. Legs at the same
// position are skipped: with 0, 0, 0.3, 0.3, 1 the pairs are 0 to 0.3 and 0.3 to 1. The leg chosen
// is thus the first of its position, which FLegBlockIter needs because it searches forwards only.
void CalcLegs::SeekRightLeg() {
    for (;;) {
        FLeg* next = nullptr;
        status = legs.Get(next, 1, PtFromCurrent);
        if (status)
            return;
        if (next->alongBase != leftLeg->alongBase) {
            rightLeg = next;
            return;
        }
        legs.PutBack(next);
    }
}

// A build failure takes the place of a pair, so a partly built set is not walked. Otherwise both
// legs are held or neither: a set with a single position gives none.
void CalcLegs::FirstPair() {
    ReleaseLegs();
    pairNumber = 1;
    if (buildFailure) {
        status = buildFailure;
        return;
    }
    if ((status = legs.Get(leftLeg, 0, PtFromStart))) {
        leftLeg = nullptr;
        return;
    }
    SeekRightLeg();
    if (status)
        ReleaseLegs();
}

// The right leg becomes the left one without being put back, because the set still stands on it
// and the search goes on from there. The pair number rises only when a new pair was found.
void CalcLegs::NextPair() {
    if (!leftLeg || !rightLeg) {
        ReleaseLegs();
        if (status == PtOK)
            status = PtEndOfSet;
        return;
    }
    legs.PutBack(leftLeg);
    leftLeg = rightLeg;
    rightLeg = nullptr;
    SeekRightLeg();
    if (status)
        ReleaseLegs();
    else
        ++pairNumber;
}

FPolylineObject* CalcLegs::ReceiverGroundZone() const {
    // Mode 1 gives the zone outright, mode 2 only while the boundary flag is set; other modes give
    // null.
    return groundMode == 1 || (groundMode == 2 && groundOnBoundary) ? groundZone.Get() : nullptr;
}

FPolylineObject* CalcLegs::ReceiverTreeZone() const {
    return treeMode == 1 || (treeMode == 2 && treeOnBoundary) ? treeZone.Get() : nullptr;
}

void CalcLegs::SortLegs() {
    // Every leg stays, the one at alongBase 0 too; equal positions keep the order they were added in.
    legs.StableSort([](const FLeg* a, const FLeg* b) { return a->alongBase < b->alongBase; });
}

void CalcLegs::BuildDirectLegs(FReceiver* receiver, FSegment* source) {
    // The two ends of the source bound the legs. With no attenuators in the way they form one pair
    // from 0 to 1.
    if (int16 code = AddLeg(database, &legs, nullptr, 0.0f, 0.0f, 0.0f))
        return BuildFailed(code, 897);
    if (int16 code = AddLeg(database, &legs, nullptr, 1.0f, 0.0f, 1.0f))
        return BuildFailed(code, 899);
    FPoint r;
    if (const int16 code = CopyReceiverPoint(receiver, r, kLegsFile, 909)) {
        buildFailure = code; // reported
        return;
    }
    FSegment leftLine(source->firstPoint, &r);
    FSegment rightLine(source->secondPoint, &r);

    if (ReadAttenuators(1092))
        return SortLegs();
    GMSSegIter it(&attenuators);
    auto* work = new FSegment();
    PointPosition a, b;
    int16 failed = 0;
    // After the first failure the flag stops the loop and the later additions, so one cause is not
    // reported again and again.
    auto add = [&](int16 code, int line) {
        if (code && !failed) {
            BuildFailed(code, line);
            failed = code;
        }
    };
    for (it.First(); it.status == PtOK && !failed; it.Next()) {
        FPoint* p1 = it.firstPoint;
        FPoint* p2 = it.secondPoint;
        if (!p1 || !p2)
            continue;
        work->Set(it.object, p1, p2);
        // Neighbouring segments of one object share a point, so its position is taken over from
        // the segment before. That saves work and gives both segments the same values.
        if (it.newObject) {
            a = PointPosition();
            ClassifyRayCrossing(a, *p1, r, *source);
        } else {
            a = b;
        }
        b = PointPosition();
        ClassifyRayCrossing(b, *p2, r, *source);
        // The skip comes after the classification because the next segment takes b as its own
        // start. The source is recognised by its point object, not by equal coordinates.
        if (p1 == source->firstPoint.Get() ||
            IsExcludedAttenuatorSegment(dynamic_cast<FAttenuator*>(it.object), p1, source))
            continue;

        uint16 word = 0;
        ClassifySegment(word, a, b);
        // The classes of the end points leave this case open, so the segment is tested against the
        // two outer lines.
        if (word & kSegMayCrossLegs) {
            float tl = 0.0f, tr = 0.0f;
            const int16 cl = SegmentCrossingOnFirst(leftLine, *work, tl);
            const int16 cr = SegmentCrossingOnFirst(rightLine, *work, tr);
            // Both lines end at the receiver, so crossing both at 1 means the segment merely
            // touches that point and does not reach into the triangle. The tolerance allows one
            // float step above 1 and three below.
            const bool atReceiver = cl && cr && std::fabs(tl - 1.0) <= 2e-7 && std::fabs(tr - 1.0) <= 2e-7;
            if (!atReceiver && (cl || cr))
                word = uint16((word & ~kSegMayCrossLegs) | kSegInTriangle);
        }
        if (word & kSegInTriangle)
            add(AddSegment(database, &nearSegments, work), 1020);
        // An edge of an area that runs along a line of sight has no single crossing, so its leg
        // carries no segment. The position comes from the end that is not at the receiver.
        if (!failed && (word & kSegRadial) && (it.object->GetCheckFlags() & kCheckArea))
            add(AddLeg(database, &legs, nullptr, (a.flags & kPosReceiver) ? b.alongBase : a.alongBase, 0.0f,
                       0.0f),
                1046);
        // The last argument is the position on the segment, 0 for its first end and 1 for its
        // second. A leg whose point lies on the source itself gets 0 as its distance from the
        // base.
        if (!failed && (word & kSegLegAtA))
            add(AddLeg(database, &legs, work, a.alongBase, a.fromBase, 0.0f), 1055);
        if (!failed && (word & kSegLegAtB))
            add(AddLeg(database, &legs, work, b.alongBase, b.fromBase, 1.0f), 1060);
        if (!failed && (word & kSegBaseLegAtA))
            add(AddLeg(database, &legs, work, a.alongBase, 0.0f, 0.0f), 1065);
        if (!failed && (word & kSegBaseLegAtB))
            add(AddLeg(database, &legs, work, b.alongBase, 0.0f, 1.0f), 1070);
        if (!failed && (word & kSegCrossesBase)) {
            float ta = 0.0f, tb = 0.0f;
            if (SegmentCrossing(*source, *work, ta, tb))
                add(AddLeg(database, &legs, work, ta, 0.0f, tb), 1078);
        }
        // A segment handed to a set or a leg is stored and stays as it is: the next one needs its own.
        if (work->IsStored()) {
            work->Release();
            work = new FSegment();
        }
    }
    if (!failed && it.status != PtOK && it.status != PtEndOfSet)
        BuildFailed(it.status, 1092);
    work->Release();
    // Sorted even after a failure: the pairs must follow the base.
    SortLegs();
}

// Looks for legs on both sides of the reflector. Without a reflector, or if the reflector and the
// image do not overlap as seen from the receiver, no leg is added and the set stays empty.
void CalcLegs::BuildImageLegs(FReceiver* receiver, FSegment* image) {
    reflector = ReflectingBarrierSegment(image);
    if (!reflector)
        return;
    FPoint r;
    if (const int16 code = CopyReceiverPoint(receiver, r, kLegsFile, 330)) {
        buildFailure = code; // reported
        return;
    }
    ParamInterval onReflector, onImage;
    if (!ShadowOverlap(r, *reflector, *image, onReflector, onImage))
        return;
    const float lo = onImage.low, hi = onImage.high;
    const ParamInterval reflectorRange = onReflector;
    const ParamInterval imageRange = onImage;

    int16 failed = 0;
    auto add = [&](int16 code, int line) {
        if (code && !failed) {
            BuildFailed(code, line);
            failed = code;
        }
        return failed == 0;
    };
    // Counts the legs that bound the usable part of the image, which must be two. If that part
    // runs from 0 to 0.6, the end of the image gives the leg at 0 and an end of the reflector the
    // one at 0.6.
    int count = 0;
    if (lo == 0.0f && add(AddLeg(database, &legs, nullptr, lo, 0.0f, lo), 374))
        ++count;
    if (!failed && hi == 1.0f && add(AddLeg(database, &legs, nullptr, hi, 0.0f, hi), 380))
        ++count;
    PointPosition ra, rb;
    ClassifyRayCrossing(ra, *reflector->firstPoint, r, *image);
    ClassifyRayCrossing(rb, *reflector->secondPoint, r, *image);
    uint16 word = 0;
    ClassifySegment(word, ra, rb);
    float ta = 0.0f, tb = 0.0f;
    if (!failed && (word & kSegCrossesBase) && SegmentCrossing(*image, *reflector, ta, tb) &&
        add(AddLeg(database, &legs, reflector, ta, 0.0f, tb), 399))
        ++count;
    if (!failed && (word & (kSegLegAtA | kSegBaseLegAtA)) &&
        add(AddLeg(database, &legs, reflector, ra.alongBase, ra.fromBase, 0.0f), 408))
        ++count;
    if (!failed && (word & (kSegLegAtB | kSegBaseLegAtB)) &&
        add(AddLeg(database, &legs, reflector, rb.alongBase, rb.fromBase, 1.0f), 414))
        ++count;
    if (failed || count != 2) {
        if (!failed)
            GeometryBreak(strings, 26037, kLegsFile, 420);
        // Sorted even so: the pairs must follow the base.
        SortLegs();
        return;
    }
    FSegment* real = MirroredRoadSegment(image);
    if (!real) {
        SortLegs();
        return;
    }

    FPoint p1, p2, p3, p4, rm;
    PointAtFraction(p1, *reflector, reflectorRange.low);
    PointAtFraction(p2, *reflector, reflectorRange.high);
    PointAtFraction(p3, *real, lo);
    PointAtFraction(p4, *real, hi);
    MirrorPointAcrossSegmentLine(rm, r, *reflector);
    // l1 and l2 bound the receiver's side, l3 and l4 the source's side as seen from the mirrored
    // receiver. l5 and l6 run from the reflector to the mirrored receiver, behind the reflector.
    FSegment l1(&p1, &r), l2(&p2, &r), l3(&p3, &rm), l4(&p4, &rm), l5(&p1, &rm), l6(&p2, &rm);
    auto crossesLines = [](FSegment& x, FSegment& y, FSegment& work) {
        float tx = 0.0f, ty = 0.0f;
        const int16 cx = SegmentCrossingOnFirst(x, work, tx);
        const int16 cy = SegmentCrossingOnFirst(y, work, ty);
        const bool atApex = cx && cy && std::fabs(tx - 1.0) <= 2e-7 && std::fabs(ty - 1.0) <= 2e-7;
        return !atApex && (cx || cy);
    };

    if (ReadAttenuators(872)) {
        real->Release();
        return SortLegs();
    }
    GMSSegIter it(&attenuators);
    auto* work = new FSegment();
    // Three positions are kept per end point: from the receiver on the reflector, from the
    // mirrored receiver on the real segment, and from the mirrored receiver on the reflector.
    PointPosition a1, b1, a2, b2, a3, b3;
    // Both legs of a crossing with the reflector: one on the segment, one on the reflector.
    auto reflectorCrossing = [&](int segmentLine, int reflectorLine) {
        float f = 0.0f, g = 0.0f;
        if (!SegmentCrossing(*reflector, *work, f, g))
            return false;
        FPoint q;
        PointAtFraction(q, *work, g);
        PointPosition qp;
        // The crossing point is placed on the image, so that both legs get the same position and
        // are found together in one block.
        ClassifyRayCrossingInInterval(qp, q, r, *image, imageRange);
        if (add(AddLeg(database, &legs, work, qp.alongBase, qp.fromBase, g), segmentLine))
            add(AddLeg(database, &legs, reflector, qp.alongBase, qp.fromBase, f), reflectorLine);
        return true;
    };
    for (it.First(); it.status == PtOK && !failed; it.Next()) {
        FPoint* q1 = it.firstPoint;
        FPoint* q2 = it.secondPoint;
        if (!q1 || !q2)
            continue;
        work->Set(it.object, q1, q2);
        if (it.newObject) {
            a1 = a2 = a3 = PointPosition();
            ClassifyRayCrossingInInterval(a1, *q1, r, *reflector, reflectorRange);
            ClassifyRayCrossingInInterval(a2, *q1, rm, *real, imageRange);
            ClassifyRayCrossingInInterval(a3, *q1, rm, *reflector, reflectorRange);
        } else {
            a1 = b1;
            a2 = b2;
            a3 = b3;
        }
        b1 = b2 = b3 = PointPosition();
        ClassifyRayCrossingInInterval(b1, *q2, r, *reflector, reflectorRange);
        ClassifyRayCrossingInInterval(b2, *q2, rm, *real, imageRange);
        ClassifyRayCrossingInInterval(b3, *q2, rm, *reflector, reflectorRange);
        if (q1 == reflector->firstPoint.Get() ||
            IsExcludedAttenuatorSegment(dynamic_cast<FAttenuator*>(it.object), q1, image))
            continue;
        const bool zone = it.object->GetCheckFlags() & kCheckArea;

        // Receiver side: the triangle of the receiver and the part of the reflector in use.
        bool reflectorHandled = false;
        uint16 w1 = 0;
        ClassifySegment(w1, a1, b1);
        if ((w1 & kSegMayCrossLegs) && crossesLines(l1, l2, *work))
            w1 = uint16((w1 & ~kSegMayCrossLegs) | kSegInTriangle);
        if (w1 & kSegInTriangle)
            add(AddSegment(database, &nearSegments, work), 562);
        if (!failed && (((w1 & kSegRadial) && zone) || (w1 & 0x66))) {
            // The positions in a1 and b1 count along the reflector, while a leg needs its place
            // along the image, so the ends are classified again.
            PointPosition ia, ib;
            ClassifyRayCrossingInInterval(ia, *q1, r, *image, imageRange);
            ClassifyRayCrossingInInterval(ib, *q2, r, *image, imageRange);
            if ((w1 & kSegRadial) && zone)
                add(AddLeg(database, &legs, nullptr, (ia.flags & kPosReceiver) ? ib.alongBase : ia.alongBase,
                           0.0f, 0.0f),
                    603);
            if (!failed && (w1 & kSegLegAtA))
                add(AddLeg(database, &legs, work, ia.alongBase, ia.fromBase, 0.0f), 617);
            if (!failed && (w1 & kSegLegAtB))
                add(AddLeg(database, &legs, work, ib.alongBase, ib.fromBase, 1.0f), 626);
            if (!failed && (w1 & kSegBaseLegAtA))
                add(AddLeg(database, &legs, work, ia.alongBase, 0.0f, 0.0f), 635);
            if (!failed && (w1 & kSegBaseLegAtB))
                add(AddLeg(database, &legs, work, ib.alongBase, 0.0f, 1.0f), 644);
        }
        if (!failed && (w1 & kSegCrossesBase))
            reflectorHandled = reflectorCrossing(660, 665);

        // Source side: the mirrored receiver and the part of the real segment in use.
        if (!failed && q1 != real->firstPoint.Get()) {
            uint16 w3 = 0, w2 = 0;
            ClassifySegment(w3, a3, b3);
            ClassifySegment(w2, a2, b2);
            MaskSegmentClass(w2, w3);
            // A segment through the reflector can show up from both sides; the flag keeps its two
            // legs from being added twice.
            if ((w3 & kSegCrossesBase) && !reflectorHandled)
                reflectorCrossing(719, 725);
            float f = 0.0f, g = 0.0f;
            if (!failed && (w2 & kSegCrossesBase) && SegmentCrossing(*real, *work, f, g))
                add(AddLeg(database, &legs, work, f, 0.0f, g), 738);
            if (w2 & kSegMayCrossLegs) {
                float t3 = 0.0f, t4 = 0.0f;
                const int16 c3 = SegmentCrossingOnFirst(l3, *work, t3);
                const int16 c4 = SegmentCrossingOnFirst(l4, *work, t4);
                const bool atApex = c3 && c4 && std::fabs(t3 - 1.0) <= 2e-7 && std::fabs(t4 - 1.0) <= 2e-7;
                if (!atApex && (c3 || c4)) {
                    // A segment that crosses both l5 and l6 lies between the reflector and the
                    // mirrored receiver, where no real path runs, so it is not counted.
                    float t5 = 0.0f, t6 = 0.0f;
                    if (!SegmentCrossingOnFirst(l5, *work, t5) || !SegmentCrossingOnFirst(l6, *work, t6))
                        w2 = uint16((w2 & ~kSegMayCrossLegs) | kSegInTriangle);
                }
            }
            if (!failed && (w2 & kSegInTriangle))
                add(AddSegment(database, &farSegments, work), 771);
            if (!failed && (w2 & kSegRadial) && zone)
                add(AddLeg(database, &legs, nullptr, (a2.flags & kPosReceiver) ? b2.alongBase : a2.alongBase,
                           0.0f, 0.0f),
                    790);
            if (!failed && (w2 & kSegLegAtA))
                add(AddLeg(database, &legs, work, a2.alongBase, a2.fromBase, 0.0f), 836);
            if (!failed && (w2 & kSegLegAtB))
                add(AddLeg(database, &legs, work, b2.alongBase, b2.fromBase, 1.0f), 845);
            if (!failed && (w2 & kSegBaseLegAtA))
                add(AddLeg(database, &legs, work, a2.alongBase, 0.0f, 0.0f), 854);
            if (!failed && (w2 & kSegBaseLegAtB))
                add(AddLeg(database, &legs, work, b2.alongBase, 0.0f, 1.0f), 863);
        }
        // Replaced only after both sides are done: the same segment may have gone into the near
        // set, the far set and several legs.
        if (work->IsStored()) {
            work->Release();
            work = new FSegment();
        }
    }
    if (!failed && it.status != PtOK && it.status != PtEndOfSet)
        BuildFailed(it.status, 872);
    work->Release();
    real->Release();
    SortLegs();
}

// Starts at the given leg and covers the legs after it with the same position. The set's own
// position is saved because the pair walk goes on from it; the destructor puts it back.
FLegBlockIter::FLegBlockIter(FLegIndirectLSet* legSet, FLeg* leg) : set(legSet) {
    if (!set || !leg) {
        status = PtBadArgument;
        return;
    }
    savedPosition = set->Position();
    alongBase = leg->alongBase;
    status = PtNotFound;
    for (int32 i = 0; i < set->Count(); ++i)
        if (set->At(i) == leg) {
            status = set->Get(current, i, PtFromStart);
            break;
        }
}

FLegBlockIter::~FLegBlockIter() {
    if (!set)
        return;
    if (current)
        set->PutBack(current);
    set->Seek(savedPosition, PtFromStart);
}

void FLegBlockIter::Next() {
    if (!current) {
        status = PtEndOfSet;
        return;
    }
    set->PutBack(current);
    current = nullptr;
    status = set->Get(current, 1, PtFromCurrent);
    // The sort keeps equal positions together, so the first different one ends the block and is
    // reported as the end of the set. The values are compared exactly.
    if (status == PtOK && current->alongBase != alongBase) {
        set->PutBack(current);
        current = nullptr;
        status = PtEndOfSet;
    }
}

namespace {

// Returns the first leg of the block that belongs to the segment, with a reference the caller must
// release, or null. If value is given, the leg must also lie on that side of it: with 0.4, atLeast
// 1 takes 0.4 and more, 0 takes 0.4 and less.
FLeg* FindInBlock(CalcLegs* calcLegs, FLeg* leg, FSegment* segment, const float* value, int16 atLeast,
                  int line) {
    if (!calcLegs || !leg)
        return nullptr;
    FLegBlockIter it(&calcLegs->legs, leg);
    for (; it.status == PtOK; it.Next()) {
        FLeg* l = it.current;
        if (l->segment.Get() != segment)
            continue;
        if (value && (atLeast ? !(l->fromBase >= *value) : !(l->fromBase <= *value)))
            continue;
        // The reference is taken before the iterator goes and puts its leg back.
        l->Retain();
        return l;
    }
    if (it.status != PtEndOfSet)
        Report(it.status, line);
    return nullptr;
}

} // namespace

FLeg* FindLegOfSegment(CalcLegs* calcLegs, FLeg* leg, FSegment* segment) {
    return FindInBlock(calcLegs, leg, segment, nullptr, 0, 134);
}

FLeg* FindLegOfSegmentFrom(CalcLegs* calcLegs, FLeg* leg, FSegment* segment, float value, int16 atLeast) {
    return FindInBlock(calcLegs, leg, segment, &value, atLeast, 166);
}
