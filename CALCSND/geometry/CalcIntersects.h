#pragma once
// The crossing packages of one leg pair: one for each leg and one for every leg turned in 10 degree steps
// between them, each listing from the source to the receiver what its leg crosses.

#include "CALCSND/geometry/FIntersect.h"

class CalcLegs;
class FBarrierPoint;
class FReceiver;
class FResourceString;
class PtBase;

class CalcIntersects {
public:
    CalcIntersects(PtBase* database, FResourceString* messages);
    ~CalcIntersects();
    CalcIntersects(const CalcIntersects&) = delete;
    CalcIntersects& operator=(const CalcIntersects&) = delete;

    // Builds the packages of the leg calculator's current pair and goes to the first elemental.
    void Run(FReceiver* receiver, FSegment* sourceSegment, CalcLegs* legs);
    void Clear();
    void FirstPair();
    void NextPair();
    void MarkPerturbableBarriers();
    // Where the left (right) leg starts on its source segment; 0 when the package has no source crossing or
    // on a database error (reported).
    float LeftSourceAlong();
    float RightSourceAlong();
    // The angle at point between the start points of the right and left legs; 0 on a database error.
    float ElementalAngle(const FPoint& point);
    bool NeedsSubdivision(const FPoint& receiverPoint, FSegment* sourceSegment, float t1, float t2) const;

    int16 FillPackage(PtBase* db, FIntersectPackage* package, FIntersectIndirectLSet* list, FSegment* source,
                      FReceiver* receiver, FPolylineObject* groundZone, FPolylineObject* treeZone, float t,
                      FSegment* line);
    // The same for a leg of an image segment: the reflector kept, the length and the source crossing taken on
    // the source-side line o, zone crossings beyond the receiver on p and behind the source on o.
    int16 FillImagePackage(PtBase* db, FIntersectPackage* package, FIntersectIndirectLSet* list,
                           FSegment* source, FReceiver* receiver, FSegment* reflector,
                           FPolylineObject* groundZone, FPolylineObject* treeZone, float t, FSegment* p,
                           FSegment* o);
    // Adds the crossings of the zone's boundary beyond the receiver (on line p) and behind the source (on
    // line o, p when null).
    int16 AddZoneCrossings(PtBase* db, FPolylineObject* zone, FIntersectIndirectLSet* list, FSegment* p,
                           FSegment* o = nullptr);

    // For a receiver on the zone's boundary reached through the zone: the crossing of the boundary at the
    // receiver, when the leg's own crossings missed it.
    int16 AddBoundaryCrossing(PtBase* db, FPolylineObject* zone, FIntersectIndirectLSet* list, FSegment* p);

    PtBase* database;
    FResourceString* messages;
    FIntersectPackageIndirectLSet packages;
    FIntersectPackage* left = nullptr;
    FIntersectPackage* right = nullptr;
    float subdivisionAngle = 10.0f;
    float subdivisionCos;
    float subdivisionRadians;
    int16 status = 0;
    int16 pairNumber = 1;
    // The ground zone whose boundary the receiver of the current run lies on, or null.
    FPolylineObject* boundaryZone = nullptr;

private:
    struct FillLines {
        int copy, source, receiverEnd;
    };
    int16 Fill(PtBase* db, FIntersectPackage* package, FIntersectIndirectLSet* list, FSegment* source,
               FReceiver* receiver, FSegment* reflector, FPolylineObject* groundZone,
               FPolylineObject* treeZone, float t, FSegment* p, FSegment* o, FillLines lines);
    // Adds line's crossing (u along it) with the zone's edge from..to (v along it); a failure is reported
    // at lineTag.
    int16 AddEdgeCrossing(PtBase* db, FIntersectIndirectLSet* list, FPolylineObject* zone, FPoint* from,
                          FPoint* to, float u, float v, FSegment* line, int lineTag);
    void BuildDirectPackages(FReceiver* receiver, FSegment* source, CalcLegs* legs);
    void BuildImagePackages(FReceiver* receiver, FSegment* source, CalcLegs* legs);
    float SourceAlong(FIntersectPackage* package, int line);
    int16 AppendPackage(FIntersectPackage* package, int line);
    // Reports a failure of a step, keeps it in status; true when there was one.
    bool Failed(int16 code, int line);
    // Shows a calculation break; true when the user asked to stop.
    bool Break(unsigned textId, int line);
};

// True when the barrier point's segment can be perturbed.
bool IsPerturbablePoint(const FBarrierPoint* point);
