/*
 * Models what a cut meets as one class family whose virtual methods let a mixed list be walked
 * through HVGPoint pointers. In the ground point and the kinds derived from it, x and y are the
 * ground position, while a raised position sits in separate members and is reached through
 * Position. Kind gives the exact type, and AsGround and AsBarrier give access to a whole branch of
 * the family. Barrier edits report 1 for done and 0 for refused, and the base answers 0, so
 * callers can try them on any point.
 */
#pragma once
// The points of the vertical geometry of one leg: the plain base, ground breaks, the receiver, the
// roadway source, barriers, the reflecting barrier, building rows and berms.

#include "ACOUSTIC/HPoint.h"
#include "ACOUSTIC/HSurfaceImpedance.h"
#include "platform/base/WinTypes.h"

#include <memory>
#include <ostream>

// HRegressionLineSegment stays incomplete here, so code that creates or destroys one belongs in
// the source file.
class HLegCrossing;
class HRegressionLineSegment;
class HVGGroundPoint;
class HVGBarrierPoint;

// The numeric order matters: operator< uses it to sort points of different kinds at the same
// position.
enum HVGPointKind : int16 {
    PlainPointKind = 0,
    GroundPointKind = 1,
    ReceiverPointKind = 2,
    SourcePointKind = 3,
    BarrierPointKind = 4,
    ReflectiveBarrierPointKind = 5,
    BuildingPointKind = 6,
    BermPointKind = 7,
};

// Acts as a neutral element: it can be ignored, has no ground, crossing or road, and refuses
// changes to its top. Callers can therefore ask these questions without testing the kind first.
class HVGPoint : public HPoint {
public:
    HVGPoint() : HPoint(0.0f, 0.0f) {}
    // Takes the coordinates only, whatever class the position really has.
    HVGPoint(const HPoint& position, int16 index)
        : HPoint(position.x, position.y), intersectionIndex(index) {}
    ~HVGPoint() override = default;

    void Print(std::ostream& os) const override;
    virtual int16 Kind() const { return PlainPointKind; }
    // The point as a ground point or barrier point, or null: the checked downcasts of the evaluation,
    // without a run-time type search.
    virtual HVGGroundPoint* AsGround() { return nullptr; }
    virtual const HVGGroundPoint* AsGround() const { return nullptr; }
    // There is no const form, so a barrier reached through a const pointer has to be handled
    // through the virtual methods of the base.
    virtual HVGBarrierPoint* AsBarrier() { return nullptr; }
    virtual HLegCrossing* Intersection() const { return nullptr; }
    virtual int16 IntersectionIndex() const { return intersectionIndex; }
    // The operations below mean something from the ground point down; the plain point answers neutrally.
    virtual int16 CanBeIgnored() const { return 1; }
    virtual void Classify(int16 /*value*/) {}
    virtual int16 OnStructure() const { return 0; }
    virtual HPoint Position(int16 /*selector*/) const { return HPoint(x, y); }
    virtual int16 SetTop(const HPoint& /*top*/) { return 0; }
    virtual int16 SetTopHeight(float /*height*/) { return 0; }
    virtual int16 RestoreTop() { return 0; }
    virtual int16 IsPartOfRoad() const { return 0; }
    virtual int16 PartOfRoad() const { return 0; }
    virtual int16 IsZeroBarrierGP() const { return 0; }
    virtual void SetZeroBarrierGP(int16 /*value*/) {}

    // 0 except on barriers, whose constructor sets it. HVerticalGeometry::Build hands out the
    // running number of the crossing, starting at 1.
    int16 intersectionIndex = 0;
};

bool operator==(const HVGPoint& a, const HVGPoint& b);
bool operator<(const HVGPoint& a, const HVGPoint& b);

inline bool IsPlainPoint(const HVGPoint& p) {
    return p.Kind() == PlainPointKind;
}
// An exact test: false for a barrier or a source, although GroundOf returns a pointer for both.
inline bool IsGroundPoint(const HVGPoint& p) {
    return p.Kind() == GroundPointKind;
}
inline bool IsReceiverPoint(const HVGPoint& p) {
    return p.Kind() == ReceiverPointKind;
}
inline bool IsSourcePoint(const HVGPoint& p) {
    return p.Kind() == SourcePointKind;
}
// False for reflecting barriers and berms, which have their own kinds; use BarrierOf to catch all
// three.
inline bool IsBarrierPoint(const HVGPoint& p) {
    return p.Kind() == BarrierPointKind;
}
inline bool IsReflectiveBarrierPoint(const HVGPoint& p) {
    return p.Kind() == ReflectiveBarrierPointKind;
}
inline bool IsBuildingPoint(const HVGPoint& p) {
    return p.Kind() == BuildingPointKind;
}
inline bool IsBermPoint(const HVGPoint& p) {
    return p.Kind() == BermPointKind;
}

// Null-safe forms of the downcasts above.
inline HVGGroundPoint* GroundOf(HVGPoint* p) {
    return p ? p->AsGround() : nullptr;
}
inline const HVGGroundPoint* GroundOf(const HVGPoint* p) {
    return p ? p->AsGround() : nullptr;
}
// Gives null for a null pointer and for points outside the barrier branch.
inline HVGBarrierPoint* BarrierOf(HVGPoint* p) {
    return p ? p->AsBarrier() : nullptr;
}

// Adds the surface and the flags used to classify a point, and owns an optional regression
// segment. It is also the base of the remaining kinds, several of which override the flag getters
// with fixed answers, so the stored field and the virtual getter can differ.
class HVGGroundPoint : public HVGPoint {
public:
    HVGGroundPoint();
    HVGGroundPoint(const HPoint& position, float flowResistivityCgs, int16 canBeIgnored, int16 onStructure,
                   int16 partOfRoad);
    // Copies position, impedance, canBeIgnored and onStructure; every other flag 0.
    HVGGroundPoint(const HVGGroundPoint& other, int16 partOfRoad);
    // Copies have to name the road value through the constructor above, or go through assignment.
    // Derived classes without a copy constructor of their own cannot be copied either.
    HVGGroundPoint(const HVGGroundPoint&) = delete;
    // Takes every field but the regression segment, which is dropped.
    HVGGroundPoint& operator=(const HVGGroundPoint& other);
    ~HVGGroundPoint() override;

    void Print(std::ostream& os) const override;
    int16 Kind() const override { return GroundPointKind; }
    HVGGroundPoint* AsGround() override { return this; }
    const HVGGroundPoint* AsGround() const override { return this; }
    int16 CanBeIgnored() const override { return canBeIgnored; }
    void Classify(int16 value) override;
    int16 OnStructure() const override { return onStructure; }
    HPoint Position(int16 /*selector*/) const override { return HPoint(x, y); }
    // Reduces the road value to 0 or 1, while PartOfRoad returns it unchanged. The ground-zone
    // pass tests for exactly 1, so the two are not interchangeable.
    int16 IsPartOfRoad() const override { return partOfRoad != 0; }
    int16 PartOfRoad() const override { return partOfRoad; }
    int16 IsZeroBarrierGP() const override { return zeroBarrierGP != 0; }
    void SetZeroBarrierGP(int16 value) override { zeroBarrierGP = value; }

    void SetTopIsHPP(int16 value);
    int16 TopIsHPP() const { return topIsHPP; }
    void SetTopIsNHPP(int16 value);
    int16 TopIsNHPP() const { return topIsNHPP; }
    // Sets the field without reclassifying the point; the same goes for SetPartOfRoad. Call
    // Classify(0) afterwards if the class should follow the road value.
    void SetOnStructure(int16 value) { onStructure = value; }
    void SetPartOfRoad(int16 value) { partOfRoad = value; }
    // cgs rayls; 1 when the stored value is not positive.
    float FlowResistivity() const;
    void SetFlowResistivity(float cgs);
    void MakeRegressionSegment();
    void FreeRegressionSegment();
    // Null until MakeRegressionSegment has run, and again after FreeRegressionSegment or an
    // assignment to this point. The point keeps ownership.
    HRegressionLineSegment* RegressionSegment() const { return regressionSegment.get(); }

    // HVGSegment keeps the address of this member, so a point must outlive the segments that start
    // at it.
    HGroundSurfaceImpedance impedance;
    // Classify derives 1 for a point with a top flag and 2 for plain ground off the road.
    // Receivers, sources and the barrier and building kinds answer 1 from CanBeIgnored whatever is
    // stored here.
    int16 canBeIgnored = 0;
    int16 onStructure = 0;
    int16 topIsHPP = 0;
    int16 topIsNHPP = 0;
    std::unique_ptr<HRegressionLineSegment> regressionSegment;
    int16 partOfRoad = 0;
    int16 zeroBarrierGP = 0;
    // 1 on a point the ground-zone pass added where a zone begins or ends: a change of surface on a
    // straight stretch of ground, held by the working list for one evaluation.
    int16 zoneBoundary = 0;

protected:
    // The ground part as a derived point prints it.
    void PrintGround(std::ostream& os) const;
};

// x and y stay on the ground under the receiver, while Position gives the receiver itself for any
// selector. Road and structure questions are answered 0 even if the ground it was built from said
// otherwise.
class HVGReceiverPoint : public HVGGroundPoint {
public:
    HVGReceiverPoint(const HVGGroundPoint& ground, const HPoint& receiver);

    void Print(std::ostream& os) const override;
    int16 Kind() const override { return ReceiverPointKind; }
    int16 CanBeIgnored() const override { return 1; }
    int16 OnStructure() const override { return 0; }
    HPoint Position(int16 /*selector*/) const override { return receiverPoint; }
    int16 IsPartOfRoad() const override { return 0; }
    int16 PartOfRoad() const override { return 0; }
    // A mutable reference: writing through it moves the receiver and leaves the ground position
    // alone.
    HPoint& ReceiverPoint() { return receiverPoint; }

    HPoint receiverPoint;
};

// One ground position with three emission heights above it. Unlike the other derived kinds it
// keeps the road value it is given, which IsPartOfRoad and PartOfRoad then report.
class HVGSourcePoint : public HVGGroundPoint {
public:
    HVGSourcePoint(const HVGGroundPoint& ground, const HPoint& tire, const HPoint& engine,
                   const HPoint& stack, int16 partOfRoad);

    void Print(std::ostream& os) const override;
    int16 Kind() const override { return SourcePointKind; }
    int16 CanBeIgnored() const override { return 1; }
    // 1 the engine height, 2 the stack height, anything else the tire height.
    HPoint Position(int16 selector) const override;
    HPoint& TirePoint() { return tirePoint; }
    HPoint& EnginePoint() { return enginePoint; }
    HPoint& StackPoint() { return stackPoint; }

    HPoint tirePoint;
    HPoint enginePoint;
    HPoint stackPoint;
};

// Holds the foot in x and y and the edge in top. Perturbation moves only top, so the foot and the
// place in the sorted order stay put.
class HVGBarrierPoint : public HVGGroundPoint {
public:
    HVGBarrierPoint(const HVGGroundPoint& ground, const HPoint& top, float inputHeight,
                    float perturbationIncrement, int16 perturbationsUp, int16 perturbationsDown,
                    const HBarrierSurfaceImpedance& rightImpedance,
                    const HBarrierSurfaceImpedance& leftImpedance, HLegCrossing* intersection, int16 index);
    HVGBarrierPoint(const HVGBarrierPoint& other);

    void Print(std::ostream& os) const override;
    int16 Kind() const override { return BarrierPointKind; }
    HVGBarrierPoint* AsBarrier() override { return this; }
    HLegCrossing* Intersection() const override { return intersection; }
    int16 CanBeIgnored() const override { return 1; }
    HPoint Position(int16 /*selector*/) const override { return top; }
    int16 SetTop(const HPoint& newTop) override;
    int16 SetTopHeight(float height) override;
    // The top from the crossing's current top elevation.
    int16 RestoreTop() override;
    int16 IsPartOfRoad() const override { return 0; }
    int16 PartOfRoad() const override { return 0; }
    virtual int16 IsPerturbable() const { return perturbable; }
    // Overrides the initial setting, which the constructor derives from the increment: 0.5 gives
    // 1, while 0 gives 0.
    virtual void SetPerturbable(int16 value) { perturbable = value; }

    float InputHeight() const { return inputHeight; }
    float PerturbationIncrement() const { return perturbationIncrement; }
    int16 PerturbationsUp() const { return perturbationsUp; }
    int16 PerturbationsDown() const { return perturbationsDown; }

    HPoint top;
    // Remains at the value given to the constructor when the top is changed.
    float inputHeight;
    float perturbationIncrement;
    int16 perturbationsUp;
    int16 perturbationsDown;
    int16 perturbable;
    HBarrierSurfaceImpedance rightImpedance;
    HBarrierSurfaceImpedance leftImpedance;
    // Borrowed, not owned, and may be null. RestoreTop and a berm's Reshape read it, so the
    // crossing must stay alive as long as those can be called.
    HLegCrossing* intersection;

protected:
    void PrintBarrier(std::ostream& os) const;
};

// Behaves like a barrier in its edits but differs in kind, so operator== ignores its crossing
// index and IsBarrierPoint is false for it.
class HVGReflectiveBarrierPoint : public HVGBarrierPoint {
public:
    using HVGBarrierPoint::HVGBarrierPoint;

    void Print(std::ostream& os) const override;
    int16 Kind() const override { return ReflectiveBarrierPointKind; }
};

// Unlike a barrier, it answers Position with its ground point unless the caller asks for the top
// with -2.
class HVGBuildingPoint : public HVGGroundPoint {
public:
    HVGBuildingPoint(const HVGGroundPoint& ground, const HPoint& top, float gapFraction);

    void Print(std::ostream& os) const override;
    int16 Kind() const override { return BuildingPointKind; }
    int16 CanBeIgnored() const override { return 1; }
    int16 OnStructure() const override { return 0; }
    // -2 the building top, anything else the ground.
    HPoint Position(int16 selector) const override { return selector == -2 ? top : HPoint(x, y); }
    int16 IsPartOfRoad() const override { return 0; }
    int16 PartOfRoad() const override { return 0; }
    float GapFraction() const { return gapFraction; }
    void SetGapFraction(float value) { gapFraction = value; }

    HPoint top;
    float gapFraction;
};

// A barrier with a flat top and sloping sides. Its outline is derived data: whatever changes top
// must be followed by Reshape, which the three overrides below see to.
class HVGBermBarrierPoint : public HVGBarrierPoint {
public:
    // Does not build the outline. The four points are default ones at the origin until Reshape
    // runs or a change of the top succeeds.
    HVGBermBarrierPoint(const HVGBarrierPoint& barrier, float topWidth, float sideSlopeRise,
                        float sideSlopeRun);

    void Print(std::ostream& os) const override;
    int16 Kind() const override { return BermPointKind; }
    int16 OnStructure() const override { return 0; }
    int16 SetTop(const HPoint& newTop) override;
    int16 SetTopHeight(float height) override;
    int16 RestoreTop() override;

    float TopWidth() const { return topWidth; }
    float SideSlopeRise() const { return sideSlopeRise; }
    float SideSlopeRun() const { return sideSlopeRun; }
    // Outer foot, top corner, top corner, outer foot, in increasing x.
    HVGGroundPoint* BermPoints() { return bermPoints; }
    // Rebuilds the four outline points around the current top.
    int16 Reshape();
    void ResetBermPoints();

    float topWidth;
    float sideSlopeRise;
    float sideSlopeRun;
    HVGGroundPoint bermPoints[4];
};

std::ostream& operator<<(std::ostream& os, const HVGPoint& p);
