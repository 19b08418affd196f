#pragma once
// The points of the input objects and the records that name one segment of an object. A segment is named
// by its first point: the segment from point k to point k + 1 carries the attributes of point k.

#include "NOBJECT/FObject.h"
#include "NOBJECT/Float32Converter.h"

class FTrafficChoice;
class FRoadPortion;
class FBarrierPoint;
class FRoadPoint;

// Points of receivers and contour zones.
class FPoint : public PtObject {
    PT_DECLARE_CLASS(FPoint)
public:
    FPoint() = default;
    // Copies the coordinates; the copy has number 0.
    FPoint(const FPoint& other);
    // Copies the number and the coordinates.
    FPoint& operator=(const FPoint& other);

    void persist(PtArchive& ar) override;
    virtual void GetPointName(PtString* out) const;

    int16 pointNumber = 0;
    FCoordinate x;
    FCoordinate y;
    FCoordinate z;
};

// Points of building rows, terrain lines, ground zones and tree zones.
class FNamedPoint : public FPoint {
    PT_DECLARE_CLASS(FNamedPoint)
public:
    FNamedPoint() = default;
    FNamedPoint(const FNamedPoint& other);
    FNamedPoint& operator=(const FNamedPoint&) = delete;

    void persist(PtArchive& ar) override;
    void GetPointName(PtString* out) const override;

    PtString name = "point";
};

class FStructurePoint : public FNamedPoint {
    PT_DECLARE_CLASS(FStructurePoint)
public:
    FStructurePoint() = default;
    FStructurePoint(const FStructurePoint& other) : FNamedPoint(other), onStructure(other.onStructure) {}

    void persist(PtArchive& ar) override;

    // 1 when the segment that begins here lies on a structure.
    int16 onStructure = 0;
};

using FTrafficChoiceOnDemand = PtOnDemand<FTrafficChoice>;

// Points of roadways.
class FRoadPoint : public FStructurePoint {
    PT_DECLARE_CLASS(FRoadPoint)
public:
    FRoadPoint() = default;
    // A default point with its own copy of the referenced traffic choice, stored in db.
    FRoadPoint(const FTrafficChoiceOnDemand& traffic, PtBase* db);
    // A copy of a point of the same roadway, with its own copy of the template's traffic choice.
    FRoadPoint(const FRoadPoint& templatePoint, PtBase* db);
    FRoadPoint(const FRoadPoint&) = delete;

    void persist(PtArchive& ar) override;

    PtString notes;
    // 0 "Average", 1 "DGAC", 2 "OGAC", 3 "PCC".
    int16 pavementType = 0;
    FTrafficChoiceOnDemand trafficChoice;
    // 1 when the point's elevation was entered in the roadway profile.
    int16 profileElevation = 0;

private:
    void TakeTrafficCopy(const FTrafficChoiceOnDemand& traffic, PtBase* db, int assignLine, int storeLine);
};

using FRoadPortionOnDemandLSet = PtLSet<FRoadPortion>;

// Points of barriers.
class FBarrierPoint : public FStructurePoint {
    PT_DECLARE_CLASS(FBarrierPoint)
public:
    FBarrierPoint() = default;
    // The copy for a new point of the same barrier: the lists start empty.
    FBarrierPoint(const FBarrierPoint& templatePoint);

    void persist(PtArchive& ar) override;

    // Choice n of U + D + 2 (0 removes the segment, D + 1 is the base height).
    float GetPerturbedHeight(int16 n) const;
    float GetHeightChange(int16 n) const;

    PtString notes;
    Float32MetersFeet perturbationIncrement;
    int16 perturbationsUp = 0;
    int16 perturbationsDown = 0;
    Float32MetersFeet height;
    float nrcLeft = 0.0f;
    float nrcRight = 0.0f;
    int16 reflections = 0;
    FRoadPortionOnDemandLSet shieldedList;
    FRoadPortionOnDemandLSet reflectionList;

private:
    int StepOf(int16 n) const;
};

using FBarrierPointOnDemand = PtOnDemand<FBarrierPoint>;
using FRoadPointOnDemand = PtOnDemand<FRoadPoint>;

// Points of image roadways.
class FImageRoadPoint : public FPoint {
    PT_DECLARE_CLASS(FImageRoadPoint)
public:
    void persist(PtArchive& ar) override;

    FBarrierPointOnDemand barrierPoint;
    FRoadPointOnDemand roadPoint;
};

// One segment of one object. The object and the point are held while the portion is in memory.
class FRoadPortion : public PtObject {
    PT_DECLARE_CLASS(FRoadPortion)
public:
    FRoadPortion() = default;
    FRoadPortion(FPolylineObject* object, FPoint* point);
    FRoadPortion(const FRoadPortion&) = delete;
    FRoadPortion& operator=(const FRoadPortion&) = delete;

    void persist(PtArchive& ar) override;
    void Activate() override;
    // "Roadway3::12", or the empty text without object or point.
    void ReportName(PtString* out) const override;

    FPolylineObject* Object() const { return object.Get(); }
    FPoint* Point() const { return point.Get(); }

    PtOnDemand<FPolylineObject> object;
    FPointOnDemand point;

private:
    void Hold();
};

class FRoadAdjustment : public FRoadPortion {
    PT_DECLARE_CLASS(FRoadAdjustment)
public:
    FRoadAdjustment() = default;
    FRoadAdjustment(FPolylineObject* object, FPoint* point, int32 hundredths)
        : FRoadPortion(object, point), adjustment(hundredths) {}

    void persist(PtArchive& ar) override;

    double GetAdjustment() const { return adjustment / 100.0; }
    void SetAdjustment(double decibels) { adjustment = int32(decibels * 100); }

    // Hundredths of a decibel.
    int32 adjustment = 0;
};

using FRoadAdjustmentOnDemandLSet = PtLSet<FRoadAdjustment>;
using FNamedPointOnDemand = PtOnDemand<FNamedPoint>;
using FRoadPortionOnDemand = PtOnDemand<FRoadPortion>;
using FRoadAdjustmentOnDemand = PtOnDemand<FRoadAdjustment>;
using FPointAllSet = PtAllSet<FPoint>;
using FNamedPointAllSet = PtAllSet<FNamedPoint>;
using FPointQuery = PtQuery;
using FNamedPointQuery = PtQuery;

// The new point of an object with named points: a copy of the template when it is a member of set (it keeps
// its name), else a default point.
FNamedPoint* CopyOrDefaultNamedPoint(FPointOnDemandLSet& set, FPoint* templatePoint);
