#include "CALCSND/geometry/CalcLegs.h"

#include "CALCSND/geometry/CalcGeometry.h"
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
    int16 code = receiver ? receiver->GetFirstPoint(point) : PtBadArgument;
    if (code == PtOK && !point)
        code = PtNotFound;
    if (code) {
        ReportDBError(nullptr, code, file, line);
        return code;
    }
    out.x.value = point->x.value;
    out.y.value = point->y.value;
    out.z.value = point->z.value;
    receiver->ReleasePoint(point);
    return PtOK;
}

CalcLegs::CalcLegs(PtBase* db, FResourceString* s)
    : database(db), strings(s), legs(db), nearSegments(db), farSegments(db) {}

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

void CalcLegs::FirstPair() {
    ReleaseLegs();
    pairNumber = 1;
    if ((status = legs.Get(leftLeg, 0, PtFromStart))) {
        leftLeg = nullptr;
        return;
    }
    SeekRightLeg();
    if (status)
        ReleaseLegs();
}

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
    if (int16 code = AddLeg(database, &legs, nullptr, 0.0f, 0.0f, 0.0f))
        return Report(code, 897);
    if (int16 code = AddLeg(database, &legs, nullptr, 1.0f, 0.0f, 1.0f))
        return Report(code, 899);
    FPoint r;
    if (CopyReceiverPoint(receiver, r, kLegsFile, 909))
        return;
    FSegment leftLine(source->firstPoint, &r);
    FSegment rightLine(source->secondPoint, &r);

    PtAllSet<FAttenuator> attenuators(database);
    GASSegIter it(&attenuators);
    auto* work = new FSegment();
    PointPosition a, b;
    int16 failed = 0;
    auto add = [&](int16 code, int line) {
        if (code && !failed) {
            Report(code, line);
            failed = code;
        }
    };
    for (it.First(); it.status == PtOK && !failed; it.Next()) {
        FPoint* p1 = it.firstPoint;
        FPoint* p2 = it.secondPoint;
        if (!p1 || !p2)
            continue;
        work->Set(it.object, p1, p2);
        if (it.newObject) {
            a = PointPosition();
            ClassifyRayCrossing(a, *p1, r, *source);
        } else {
            a = b;
        }
        b = PointPosition();
        ClassifyRayCrossing(b, *p2, r, *source);
        if (p1 == source->firstPoint.Get() ||
            IsExcludedAttenuatorSegment(dynamic_cast<FAttenuator*>(it.object), p1, source))
            continue;

        uint16 word = 0;
        ClassifySegment(word, a, b);
        if (word & kSegMayCrossLegs) {
            float tl = 0.0f, tr = 0.0f;
            const int16 cl = SegmentCrossingOnFirst(leftLine, *work, tl);
            const int16 cr = SegmentCrossingOnFirst(rightLine, *work, tr);
            const bool atReceiver = cl && cr && std::fabs(tl - 1.0) <= 2e-7 && std::fabs(tr - 1.0) <= 2e-7;
            if (!atReceiver && (cl || cr))
                word = uint16((word & ~kSegMayCrossLegs) | kSegInTriangle);
        }
        if (word & kSegInTriangle)
            add(AddSegment(database, &nearSegments, work), 1020);
        if (!failed && (word & kSegRadial) && (it.object->GetCheckFlags() & kCheckArea))
            add(AddLeg(database, &legs, nullptr, (a.flags & kPosReceiver) ? b.alongBase : a.alongBase, 0.0f,
                       0.0f),
                1046);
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
        Report(it.status, 1092);
    work->Release();
    // Sorted even after a failure: the pairs must follow the base.
    SortLegs();
}

void CalcLegs::BuildImageLegs(FReceiver*, FSegment*) {}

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
    if (status == PtOK && current->alongBase != alongBase) {
        set->PutBack(current);
        current = nullptr;
        status = PtEndOfSet;
    }
}

namespace {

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
