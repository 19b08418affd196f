#pragma once
// The bounding legs of one source segment as seen from one receiver: built, kept sorted along the base,
// with the object segments that reach into the triangle, and handed out as consecutive pairs.

#include "CALCSND/geometry/FLeg.h"
#include "NOBJECT/FObject.h"

class FReceiver;
class FResourceString;
class PtBase;

class CalcLegs {
public:
    CalcLegs(PtBase* database, FResourceString* strings);
    ~CalcLegs();
    CalcLegs(const CalcLegs&) = delete;
    CalcLegs& operator=(const CalcLegs&) = delete;

    // Builds the legs of an energy-list segment (roadway or image roadway) and goes to the first pair.
    void Run(FReceiver* receiver, FSegment* segment, FPolylineObject* groundZone, int16 groundMode,
             FPolylineObject* treeZone, int16 treeMode);
    void FirstPair();
    void NextPair();
    void Clear();

    FPolylineObject* ReceiverGroundZone() const;
    FPolylineObject* ReceiverTreeZone() const;
    // The ground zone whose boundary the receiver lies on, or null.
    FPolylineObject* BoundaryGroundZone() const { return groundMode == 2 ? groundZone.Get() : nullptr; }
    void ClearZoneFlags() {
        groundOnBoundary = 0;
        treeOnBoundary = 0;
    }

    PtBase* database;
    FResourceString* strings;
    FLegIndirectLSet legs;
    FSegmentIndirectLSet nearSegments;
    FSegmentIndirectLSet farSegments;
    FSegment* reflector = nullptr;
    FHeldRef<FPolylineObject> groundZone;
    FHeldRef<FPolylineObject> treeZone;
    int16 groundMode = 0;
    int16 treeMode = 0;
    int16 groundOnBoundary = 0;
    int16 treeOnBoundary = 0;
    int16 status = 0;
    // The database error that ended the last build, already reported: the pairs then give it as status,
    // since the legs built so far do not cover the triangle.
    int16 buildFailure = 0;
    FLeg* rightLeg = nullptr;
    FLeg* leftLeg = nullptr;
    int16 pairNumber = 1;
    // The run's attenuators, read once for this calculation so the walks over their segments stay in
    // memory.
    PtLSet<FAttenuator> attenuators;

private:
    int16 ReadAttenuators(int line);
    // Reports the build's failure and keeps the first.
    void BuildFailed(int16 code, int line);
    void BuildDirectLegs(FReceiver* receiver, FSegment* segment);
    void BuildImageLegs(FReceiver* receiver, FSegment* segment);
    void SortLegs();
    void ReleaseLegs();
    // Gets following legs as rightLeg until one lies elsewhere on the base.
    void SeekRightLeg();
    bool attenuatorsRead = false;
};

// The legs of the set that share one alongBase, starting at a given leg.
class FLegBlockIter {
public:
    FLegBlockIter(FLegIndirectLSet* set, FLeg* leg);
    ~FLegBlockIter();
    FLegBlockIter(const FLegBlockIter&) = delete;
    FLegBlockIter& operator=(const FLegBlockIter&) = delete;
    void Next();

    int32 savedPosition = 0;
    float alongBase = 0.0f;
    int16 status = PtEndOfSet;
    FLegIndirectLSet* set;
    FLeg* current = nullptr;
};

// A copy of the receiver's first point (x, y, z); 0 or the database code, reported with file and line.
int16 CopyReceiverPoint(FReceiver* receiver, FPoint& out, const char* file, int line);

// The first leg of leg's block whose segment is segment, held for the caller; none when there is none.
FLeg* FindLegOfSegment(CalcLegs* calcLegs, FLeg* leg, FSegment* segment);
// The same, the leg's fromBase also at least (atLeast nonzero) or at most value.
FLeg* FindLegOfSegmentFrom(CalcLegs* calcLegs, FLeg* leg, FSegment* segment, float value, int16 atLeast);
