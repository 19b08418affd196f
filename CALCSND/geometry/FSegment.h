#pragma once
// Source and attenuator segments of the calculation, the attenuator hook that keeps some object segments
// out of a source segment's paths, and the services on image-roadway segments and receiver adjustments.

#include "CALCSND/geometry/FRunTime.h"
#include "NOBJECT/FObject.h"
#include "NOBJECT/FPoint.h"

#include <functional>

class FReceiver;
class FTrafficChoice;
class FSegment;
class FRoadSegment;

// Takes a road segment's traffic for the emission calculation; the emission manager implements it.
class FSegmentEmissionManager {
public:
    virtual ~FSegmentEmissionManager() = default;
    virtual void SetUpEmissions(FSegment* segment) = 0;
};

class FSegment : public FRunTime {
    PT_DECLARE_CLASS(FSegment)
public:
    FSegment() = default;
    FSegment(const FSegment& other);
    FSegment(FPolylineObject* owner, FPoint* first, FPoint* second);
    FSegment(FPoint* first, FPoint* second);

    void persist(PtArchive& ar) override;

    // The traffic-control override of a road segment (an FTrafficOverride), else none.
    virtual FRunTime* GetTrafficOverride() { return nullptr; }
    virtual double FreeEnergy(FReceiver* receiver, FPoint* receiverPoint, int16 descriptor);
    virtual void SetUpEmissions(FSegmentEmissionManager* manager);
    // The traffic choice of a road segment, held for the caller (who releases it), else none.
    virtual FTrafficChoice* GetTrafficChoice() { return nullptr; }

    // Re-points a segment that is not stored; a stored one keeps its references and gives 1.
    int16 Set(FPolylineObject* owner, FPoint* first, FPoint* second);
    int16 SetPoints(FPoint* first, FPoint* second);

    FHeldRef<FPoint> firstPoint;
    FHeldRef<FPoint> secondPoint;
    FHeldRef<FPolylineObject> owner;
};

class FRoadSegment : public FSegment {
    PT_DECLARE_CLASS(FRoadSegment)
public:
    FRoadSegment() = default;
    FRoadSegment(FPolylineObject* owner, FPoint* first, FPoint* second) : FSegment(owner, first, second) {}

    void persist(PtArchive& ar) override;

    FRunTime* GetTrafficOverride() override { return trafficOverride.Get(); }
    // Through the installed road-segment energy; 0.0 without one.
    double FreeEnergy(FReceiver* receiver, FPoint* receiverPoint, int16 descriptor) override;
    void SetUpEmissions(FSegmentEmissionManager* manager) override;
    FTrafficChoice* GetTrafficChoice() override;

    FHeldRef<FRunTime> trafficOverride;
};

// The free-field energy of a road segment at a receiver point (reference energy, geometry factor and the
// receiver's adjustment). The emission rules sit above this library and install it; the previous one is
// given back so that a caller can restore it.
using FRoadSegmentEnergy = std::function<double(FRoadSegment* segment, FReceiver* receiver,
                                                FPoint* receiverPoint, int16 descriptor)>;
FRoadSegmentEnergy SetRoadSegmentEnergy(FRoadSegmentEnergy energy);

using FSegmentIndirectLSet = FHeldLSet<FSegment>;

// The owner's type code, 0 without an owner.
int16 OwnerTypeCode(const FSegment* segment);

// Nonzero when the attenuator's segment that begins at firstPoint is ignored for paths from
// sourceSegment. Barriers decide here (their rule needs the source segment); other attenuators through
// their own virtual operation.
int16 IsExcludedAttenuatorSegment(FAttenuator* attenuator, FPoint* firstPoint, FSegment* sourceSegment);

// For a segment of an image roadway: a new segment (held by the caller) over the roadway segment it mirrors,
// or over the barrier segment it reflects from; none otherwise or after a database error (reported).
FSegment* MirroredRoadSegment(FSegment* segment);
FSegment* ReflectingBarrierSegment(FSegment* segment);

// The receiver's adjustment for the roadway segment in dB, 0 when it has none.
double ReceiverAdjustment(FReceiver* receiver, FSegment* segment);

inline constexpr const char* kCalcSndFile = "..\\CALCSND\\CALCSND";
