/*
 * Segments hold their end points and owner in memory, and the free functions work from those
 * holds: the owner's type code tells a roadway from an image roadway, and the first point is the
 * key looked up in barrier and receiver lists. For an image roadway the lookup goes through the
 * image point's reference to its road point. A road segment passes free energy to an installed
 * function and emissions to a manager, so it computes neither itself. Database failures are
 * reported here rather than returned to the caller.
 */
#include "CALCSND/geometry/FSegment.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FImageRoadway.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "platform/base/Assert.h"

PT_DEFINE_CLASS(FSegment, FRunTime, kClassSegment, PtMemoryResident);
PT_DEFINE_CLASS(FRoadSegment, FSegment, kClassRoadSegment, PtMemoryResident);

// The copy takes its own holds on the same points and owner; the objects themselves are not
// duplicated.
FSegment::FSegment(const FSegment& other)
    : FRunTime(other), firstPoint(other.firstPoint), secondPoint(other.secondPoint), owner(other.owner) {}

FSegment::FSegment(FPolylineObject* ownerObject, FPoint* first, FPoint* second)
    : firstPoint(first), secondPoint(second), owner(ownerObject) {}

FSegment::FSegment(FPoint* first, FPoint* second) : firstPoint(first), secondPoint(second) {}

void FSegment::persist(PtArchive& ar) {
    // One call serves reading and writing, so this order fixes the archive layout.
    ar(firstPoint, secondPoint, owner);
}

double FSegment::FreeEnergy(FReceiver*, FPoint*, int16) {
    return 0.0;
}

void FSegment::SetUpEmissions(FSegmentEmissionManager*) {
    // Only road segments carry traffic.
    ReportAssertionFailure("0", kCalcSndFile, 887);
}

int16 FSegment::Set(FPolylineObject* ownerObject, FPoint* first, FPoint* second) {
    // The check comes before the first change, so a refused call leaves the references as they
    // were.
    if (DatabaseOf() && IsStored())
        return 1;
    owner.Set(ownerObject);
    firstPoint.Set(first);
    secondPoint.Set(second);
    return 0;
}

int16 FSegment::SetPoints(FPoint* first, FPoint* second) {
    if (DatabaseOf() && IsStored())
        return 1;
    firstPoint.Set(first);
    secondPoint.Set(second);
    return 0;
}

void FRoadSegment::persist(PtArchive& ar) {
    // The base references come first in the archive and the override last, in both directions.
    FSegment::persist(ar);
    ar(trafficOverride);
}

namespace {

// The single installed function, built on first use and shared by all road segments.
FRoadSegmentEnergy& RoadSegmentEnergy() {
    static FRoadSegmentEnergy energy;
    return energy;
}

} // namespace

FRoadSegmentEnergy SetRoadSegmentEnergy(FRoadSegmentEnergy energy) {
    // The old function is moved out before it is replaced. An empty argument is valid and puts
    // FreeEnergy back to 0.0.
    FRoadSegmentEnergy previous = std::move(RoadSegmentEnergy());
    RoadSegmentEnergy() = std::move(energy);
    return previous;
}

double FRoadSegment::FreeEnergy(FReceiver* receiver, FPoint* receiverPoint, int16 descriptor) {
    const FRoadSegmentEnergy& energy = RoadSegmentEnergy();
    return energy ? energy(this, receiver, receiverPoint, descriptor) : 0.0;
}

void FRoadSegment::SetUpEmissions(FSegmentEmissionManager* manager) {
    if (manager)
        manager->SetUpEmissions(this);
}

FTrafficChoice* FRoadSegment::GetTrafficChoice() {
    // The choice hangs on the first point alone; a first point that is not a road point gives
    // none.
    auto* point = dynamic_cast<FRoadPoint*>(firstPoint.Get());
    if (!point || !point->trafficChoice.HasTarget())
        return nullptr;
    FTrafficChoice* choice = nullptr;
    if (int16 code = point->trafficChoice.LoadTarget(choice)) {
        ReportDBError(nullptr, code, kCalcSndFile, 322);
        return nullptr;
    }
    if (!choice) {
        point->trafficChoice.UnloadTarget();
        return nullptr;
    }
    // Retained before the unload, so the caller's hold does not depend on the reference staying
    // loaded.
    choice->Retain();
    point->trafficChoice.UnloadTarget();
    return choice;
}

int16 OwnerTypeCode(const FSegment* segment) {
    return segment && segment->owner ? segment->owner->GetTypeCode() : 0;
}

namespace {

// Walks a barrier point's shielded list; gives 0 at the first entry that names the source segment,
// noMatch at the end or after a failed walk.
int16 WalkShieldedList(FBarrierPoint* point, FSegment* source, bool image, int16 noMatch, int entryLine,
                       int walkLine) {
    FRoadPortionOnDemandLSet& list = point->shieldedList;
    FPoint* sourceFirst = source->firstPoint;
    auto* imagePoint = dynamic_cast<FImageRoadPoint*>(sourceFirst);
    int16 code = list.Seek(0, PtFromStart);
    while (code == PtOK) {
        FRoadPortion* entry = nullptr;
        // An unreadable entry is reported and passed over; a later entry can still match.
        if (int16 get = list.Get(entry, 0, PtFromCurrent)) {
            ReportDBError(nullptr, get, kCalcSndFile, entryLine);
        } else {
            bool match = false;
            // An entry without an object target counts as no match, whatever its point refers to.
            if (entry->object.HasTarget()) {
                // For an image source two references are compared with each other; otherwise the
                // entry's reference is compared with the source's first point.
                if (image)
                    match = imagePoint && imagePoint->roadPoint.SameTarget(entry->point);
                else
                    match = entry->point.RefersTo(sourceFirst);
            }
            // The match is worked out before this line because the entry is given up here.
            list.PutBack(entry);
            if (match)
                return 0;
        }
        code = list.Seek(1, PtFromCurrent);
    }
    // Running off the end is the normal finish; another code means a failed walk, which still
    // gives noMatch.
    if (code != PtEndOfSet)
        ReportDBError(nullptr, code, kCalcSndFile, walkLine);
    return noMatch;
}

} // namespace

int16 IsExcludedAttenuatorSegment(FAttenuator* attenuator, FPoint* firstPoint, FSegment* sourceSegment) {
    if (!attenuator)
        return 0;
    if (attenuator->GetTypeCode() != kTypeBarrier)
        return attenuator->IsExcludedAttenuatorSegment(firstPoint, sourceSegment);
    // Only a barrier point with onStructure equal to 1 consults its shielded list; otherwise
    // nothing is excluded.
    auto* point = dynamic_cast<FBarrierPoint*>(firstPoint);
    if (!point || point->onStructure != 1 || !sourceSegment)
        return 0;
    // The list names the sources that are kept: a roadway whose first point is listed gives 0, an
    // unlisted one 2, and an unlisted image roadway 1.
    switch (OwnerTypeCode(sourceSegment)) {
    case kTypeRoadway:
        return WalkShieldedList(point, sourceSegment, false, 2, 375, 391);
    case kTypeImageRoadway:
        return WalkShieldedList(point, sourceSegment, true, 1, 410, 427);
    default:
        return 0;
    }
}

namespace {

// Loads a reference of each image point and the image roadway's reference to the mirrored object.
template <class P, class O>
FSegment* SegmentOverImage(FSegment* segment, PtOnDemand<P> FImageRoadPoint::*pointRef,
                           PtOnDemand<O> FImageRoadway::*objectRef, int line1, int line2, int line3) {
    // The segment must belong to an image roadway and have image points at both ends; otherwise
    // there is nothing to map back.
    auto* image = segment ? dynamic_cast<FImageRoadway*>(segment->owner.Get()) : nullptr;
    if (!image)
        return nullptr;
    auto* i1 = dynamic_cast<FImageRoadPoint*>(segment->firstPoint.Get());
    auto* i2 = dynamic_cast<FImageRoadPoint*>(segment->secondPoint.Get());
    if (!i1 || !i2)
        return nullptr;
    PtOnDemand<P>& r1 = i1->*pointRef;
    PtOnDemand<P>& r2 = i2->*pointRef;
    PtOnDemand<O>& ro = image->*objectRef;
    P* p1 = nullptr;
    P* p2 = nullptr;
    O* object = nullptr;
    FSegment* made = nullptr;
    // The chain stops at the first failing load, so at most one error is reported. Loads that
    // succeed without an object give no segment.
    if (int16 code = r1.LoadTarget(p1)) {
        ReportDBError(nullptr, code, kCalcSndFile, line1);
    } else if (int16 code = r2.LoadTarget(p2)) {
        ReportDBError(nullptr, code, kCalcSndFile, line2);
    } else if (int16 code = ro.LoadTarget(object)) {
        ReportDBError(nullptr, code, kCalcSndFile, line3);
    } else if (p1 && p2 && object) {
        // The new segment takes its own holds on the points and the object, so it must be made
        // before the unloads below.
        made = new FSegment(object, p1, p2);
    }
    r1.UnloadTarget();
    r2.UnloadTarget();
    ro.UnloadTarget();
    return made;
}

} // namespace

FSegment* MirroredRoadSegment(FSegment* segment) {
    return SegmentOverImage(segment, &FImageRoadPoint::roadPoint, &FImageRoadway::roadway, 468, 473, 478);
}

FSegment* ReflectingBarrierSegment(FSegment* segment) {
    return SegmentOverImage(segment, &FImageRoadPoint::barrierPoint, &FImageRoadway::barrier, 512, 517, 522);
}

double ReceiverAdjustment(FReceiver* receiver, FSegment* segment) {
    if (!receiver || !segment)
        return 0.0;
    FPoint* roadPoint = nullptr;
    FImageRoadPoint* imagePoint = nullptr;
    switch (OwnerTypeCode(segment)) {
    case kTypeImageRoadway: {
        imagePoint = dynamic_cast<FImageRoadPoint*>(segment->firstPoint.Get());
        if (!imagePoint)
            return 0.0;
        FRoadPoint* loaded = nullptr;
        if (int16 code = imagePoint->roadPoint.LoadTarget(loaded)) {
            ReportDBError(nullptr, code, kCalcSndFile, 705);
            return 0.0;
        }
        // The road point stays loaded until the list walk is over, because the entries are matched
        // against it.
        roadPoint = loaded;
        break;
    }
    case kTypeRoadway:
        roadPoint = segment->firstPoint;
        break;
    default:
        return 0.0;
    }
    double result = 0.0;
    FRoadAdjustmentOnDemandLSet& list = receiver->adjustments;
    int16 code = list.Seek(0, PtFromStart);
    while (code == PtOK) {
        FRoadAdjustment* entry = nullptr;
        if (int16 get = list.Get(entry, 0, PtFromCurrent)) {
            ReportDBError(nullptr, get, kCalcSndFile, 721);
            // A failed read ends the walk with 0.0; with PtOK here the test after the loop does
            // not report a second error.
            code = PtOK;
            break;
        }
        bool match = roadPoint && entry->point.RefersTo(roadPoint);
        // Read before PutBack, where the entry is given up.
        double value = entry->GetAdjustment();
        list.PutBack(entry);
        // The first matching entry decides; adjustments are not summed.
        if (match) {
            result = value;
            break;
        }
        code = list.Seek(1, PtFromCurrent);
    }
    if (code != PtOK && code != PtEndOfSet)
        ReportDBError(nullptr, code, kCalcSndFile, 737);
    // Set only for an image source whose road point was loaded, so this unload pairs with that
    // load.
    if (imagePoint)
        imagePoint->roadPoint.UnloadTarget();
    return result;
}
