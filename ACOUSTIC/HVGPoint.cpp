/*
 * Orders, compares, copies, edits and prints the points of a vertical cut. A ground point carries
 * the ground position, flow resistivity and classification flags; receiver, source, barrier and
 * building points are built from one and add raised positions of their own. Changes to a barrier's
 * top go through SetTop, SetTopHeight or RestoreTop, which refuse when the barrier is not
 * perturbable. A berm overrides these three so that a successful change also rebuilds its four
 * outline points in Reshape. Derived Print methods write their own heading and leave the shared
 * part to PrintGround or PrintBarrier.
 */
#include "ACOUSTIC/HVGPoint.h"

#include "ACOUSTIC/HLegCrossing.h"
#include "ACOUSTIC/HVGGroundRegression.h"

#include <cmath>

namespace {
// The qualified call switches off virtual dispatch. HVGPoint::Print passes itself here, so a plain
// p.Print(os) would land in the same override again and recurse without end.
void PrintPosition(std::ostream& os, const HPoint& p) {
    p.HPoint::Print(os);
}
} // namespace

// -------------------------------------------------------------------------------------------------
// HVGPoint

void HVGPoint::Print(std::ostream& os) const {
    os << "Null object at point ";
    PrintPosition(os, *this);
}

bool operator==(const HVGPoint& a, const HVGPoint& b) {
    // Coordinates are compared exactly, without a tolerance. The kind must match too, so a ground
    // point and a barrier at the same place are different points.
    if (a.x != b.x || a.y != b.y || a.Kind() != b.Kind())
        return false;
    // Barriers of the plain kind at one position are told apart by their crossing index.
    // Reflecting barriers and berms have kinds of their own, so position and kind settle the
    // matter for them.
    if (a.Kind() == BarrierPointKind)
        return a.IntersectionIndex() == b.IntersectionIndex();
    return true;
}

bool operator<(const HVGPoint& a, const HVGPoint& b) {
    // A cut runs from its source to its receiver: a point as far along the cut as either (a terrain point
    // or a barrier's ground where the leg starts, a wall's end at the receiver) lies between them.
    if (a.x == b.x) {
        // Runs before y is looked at: with a source and a terrain point both at x = 0, the source
        // sorts first whatever the two heights are.
        if (IsSourcePoint(a) != IsSourcePoint(b))
            return IsSourcePoint(a);
        // The mirror case: a receiver sorts after whatever else shares its x, hence the test on b.
        if (IsReceiverPoint(a) != IsReceiverPoint(b))
            return IsReceiverPoint(b);
    }
    const HPoint pa(a.x, a.y), pb(b.x, b.y);
    if (pa < pb)
        return true;
    if (IsBarrierPoint(a) && IsBarrierPoint(b))
        return a.IntersectionIndex() < b.IntersectionIndex();
    // At one position the enum value decides, so a ground point (1) sorts ahead of a building (6)
    // standing on it.
    if (pa == pb)
        return a.Kind() < b.Kind();
    return false;
}

// Print is virtual, so a reference to the base writes the text of the actual kind.
std::ostream& operator<<(std::ostream& os, const HVGPoint& p) {
    p.Print(os);
    return os;
}

// -------------------------------------------------------------------------------------------------
// HVGGroundPoint

HVGGroundPoint::HVGGroundPoint() = default;

// Members not listed keep the defaults of the class: both top flags, the zero-barrier flag and the
// zone mark start at 0, and there is no regression segment.
HVGGroundPoint::HVGGroundPoint(const HPoint& position, float flowResistivityCgs, int16 ignore,
                               int16 structure, int16 road)
    : HVGPoint(position, 0), impedance(flowResistivityCgs), canBeIgnored(ignore), onStructure(structure),
      partOfRoad(road) {}

// The road value comes from the caller, not from other, because a point built on this ground
// decides it anew: the source passes its own value, while receivers, barriers and buildings pass
// 0.
HVGGroundPoint::HVGGroundPoint(const HVGGroundPoint& other, int16 road)
    : HVGPoint(HPoint(other.x, other.y), 0), impedance(other.impedance), canBeIgnored(other.canBeIgnored),
      onStructure(other.onStructure), partOfRoad(road) {}

HVGGroundPoint& HVGGroundPoint::operator=(const HVGGroundPoint& other) {
    // Without this test a self-assignment would reach the reset below and lose the point's own
    // regression segment.
    if (this == &other)
        return *this;
    x = other.x;
    y = other.y;
    intersectionIndex = other.intersectionIndex;
    impedance = other.impedance;
    canBeIgnored = other.canBeIgnored;
    onStructure = other.onStructure;
    topIsHPP = other.topIsHPP;
    topIsNHPP = other.topIsNHPP;
    regressionSegment.reset();
    partOfRoad = other.partOfRoad;
    zeroBarrierGP = other.zeroBarrierGP;
    zoneBoundary = other.zoneBoundary;
    return *this;
}

// Defaulted here and not in the header, because destroying the unique_ptr needs the full
// HRegressionLineSegment type, which the header only declares.
HVGGroundPoint::~HVGGroundPoint() = default;

// A non-zero value is stored as given. Zero asks for the class to be worked out from the flags: 2
// for an off-road point of the ground kind with neither top flag, 1 when either flag is set. In
// the remaining case, such as a road point without flags, the old class stays.
void HVGGroundPoint::Classify(int16 value) {
    if (value != 0) {
        canBeIgnored = value;
        return;
    }
    if (Kind() == GroundPointKind && !IsPartOfRoad() && !topIsHPP && !topIsNHPP)
        canBeIgnored = 2;
    else if (topIsHPP || topIsNHPP)
        canBeIgnored = 1;
}

// Decides from the new value alone and does not consult topIsNHPP, unlike SetTopIsNHPP. Clearing
// the flag on a road point, or on a derived kind, leaves canBeIgnored as it was.
void HVGGroundPoint::SetTopIsHPP(int16 value) {
    topIsHPP = value;
    if (Kind() == GroundPointKind && !IsPartOfRoad() && !topIsHPP)
        Classify(2);
    else if (topIsHPP)
        Classify(1);
}

// Store first, then classify: Classify(0) reads both top flags, so it has to see the new value.
void HVGGroundPoint::SetTopIsNHPP(int16 value) {
    topIsNHPP = value;
    Classify(0);
}

// The impedance holds 1000 times the cgs figure, so a stored 200000 reads back as 200. The
// fallback of 1 keeps callers from getting a zero or negative resistivity.
float HVGGroundPoint::FlowResistivity() const {
    return impedance.flowResistivity <= 0.0f ? 1.0f : impedance.flowResistivity / 1000.0f;
}

// Must use the same factor as FlowResistivity. Setting 0 is accepted, but it reads back as 1.
void HVGGroundPoint::SetFlowResistivity(float cgs) {
    impedance.flowResistivity = cgs * 1000.0f;
}

// An earlier segment is destroyed by the assignment, so pointers obtained from RegressionSegment
// before this call no longer hold.
void HVGGroundPoint::MakeRegressionSegment() {
    regressionSegment = std::make_unique<HRegressionLineSegment>();
}

void HVGGroundPoint::FreeRegressionSegment() {
    regressionSegment.reset();
}

void HVGGroundPoint::Print(std::ostream& os) const {
    os << "Ground point at ";
    PrintPosition(os, *this);
    os << std::endl
       << "  Impedance = " << impedance << "  Top is HPP = " << topIsHPP << "  Top is NHPP = " << topIsNHPP
       << "  On Struct = " << onStructure << "  Can be ignored = " << canBeIgnored
       << "  Zero Barrier GP = " << zeroBarrierGP << "  Part of Road = " << partOfRoad;
}

// Prints a temporary ground copy, so the text shows the ground position with the top flags, the
// zero-barrier flag and the road value all 0, whatever this point holds. Only the class, the
// structure flag and the impedance carry over.
void HVGGroundPoint::PrintGround(std::ostream& os) const {
    const HVGGroundPoint ground(*this, 0);
    ground.HVGGroundPoint::Print(os);
}

// -------------------------------------------------------------------------------------------------
// Receiver, source

HVGReceiverPoint::HVGReceiverPoint(const HVGGroundPoint& ground, const HPoint& receiver)
    : HVGGroundPoint(ground, 0), receiverPoint(receiver.x, receiver.y) {}

void HVGReceiverPoint::Print(std::ostream& os) const {
    os << "Receiver at point ";
    PrintPosition(os, receiverPoint);
    os << std::endl << "  With a ";
    PrintGround(os);
}

HVGSourcePoint::HVGSourcePoint(const HVGGroundPoint& ground, const HPoint& tire, const HPoint& engine,
                               const HPoint& stack, int16 road)
    : HVGGroundPoint(ground, road), tirePoint(tire.x, tire.y), enginePoint(engine.x, engine.y),
      stackPoint(stack.x, stack.y) {}

// Selectors other than 1 and 2 fall through to the tire, so 0 and negative values are accepted.
HPoint HVGSourcePoint::Position(int16 selector) const {
    if (selector == 1)
        return enginePoint;
    if (selector == 2)
        return stackPoint;
    return tirePoint;
}

void HVGSourcePoint::Print(std::ostream& os) const {
    os << "Source ";
    PrintGround(os);
    os << std::endl << "  Tire Source at point ";
    PrintPosition(os, tirePoint);
    os << std::endl << "  Engine Source at point ";
    PrintPosition(os, enginePoint);
    os << std::endl << "  Stack Source at point ";
    PrintPosition(os, stackPoint);
}

// -------------------------------------------------------------------------------------------------
// Barriers

HVGBarrierPoint::HVGBarrierPoint(const HVGGroundPoint& ground, const HPoint& topPoint, float height,
                                 float increment, int16 up, int16 down, const HBarrierSurfaceImpedance& right,
                                 const HBarrierSurfaceImpedance& left, HLegCrossing* crossing, int16 index)
    : HVGGroundPoint(ground, 0), top(topPoint.x, topPoint.y), inputHeight(height),
      perturbationIncrement(increment), perturbationsUp(up), perturbationsDown(down),
      perturbable(increment > 0.0f ? 1 : 0), rightImpedance(right), leftImpedance(left),
      intersection(crossing) {
    // Set in the body because the ground constructor has already put 0 there, and an inherited
    // member cannot appear in this initialiser list.
    intersectionIndex = index;
}

// Needed because the ground point's copy constructor is deleted. The current top and the
// perturbable flag are taken as they stand, even if they were changed after construction; the top
// flags and the zero-barrier flag start again at 0.
HVGBarrierPoint::HVGBarrierPoint(const HVGBarrierPoint& other)
    : HVGGroundPoint(other, 0), top(other.top.x, other.top.y), inputHeight(other.inputHeight),
      perturbationIncrement(other.perturbationIncrement), perturbationsUp(other.perturbationsUp),
      perturbationsDown(other.perturbationsDown), perturbable(other.perturbable),
      rightImpedance(other.rightImpedance), leftImpedance(other.leftImpedance),
      intersection(other.intersection) {
    intersectionIndex = other.intersectionIndex;
}

// Returns 1 when the top moved and 0 when the barrier is fixed; the berm override relies on that
// result to decide whether to reshape.
int16 HVGBarrierPoint::SetTop(const HPoint& newTop) {
    if (!IsPerturbable())
        return 0;
    top.Set(newTop.x, newTop.y);
    return 1;
}

int16 HVGBarrierPoint::SetTopHeight(float height) {
    if (!IsPerturbable())
        return 0;
    // x is kept, so the top moves straight up or down.
    top.Set(top.x, height);
    return 1;
}

int16 HVGBarrierPoint::RestoreTop() {
    // Without its crossing a barrier has no height to go back to.
    if (!IsPerturbable() || !intersection)
        return 0;
    // The qualified call passes over a berm's SetTopHeight. The berm's own RestoreTop reshapes
    // afterwards, so a virtual call would rebuild the outline twice. Ztop is in feet and the top
    // in metres, and x is not restored.
    HVGBarrierPoint::SetTopHeight(intersection->Ztop() * FeetToMetres);
    return 1;
}

void HVGBarrierPoint::PrintBarrier(std::ostream& os) const {
    os << "Barrier ";
    PrintGround(os);
    os << std::endl << "  Input height at point ";
    // This is the current top, so after a perturbation the text shows the moved position.
    PrintPosition(os, top);
    os << std::endl
       << "  Barrier Left Side impedance = " << leftImpedance << std::endl
       << "  Barrier Right Side impedance = " << rightImpedance << std::endl
       << "  Preturbation resolution = " << static_cast<long double>(perturbationIncrement) << std::endl
       << "  Perturbations up = " << perturbationsUp << std::endl
       << "  Perturbations down = " << perturbationsDown << std::endl
       << "  Perturbable : " << (IsPerturbable() ? "YES" : "NO");
}

void HVGBarrierPoint::Print(std::ostream& os) const {
    PrintBarrier(os);
}

void HVGReflectiveBarrierPoint::Print(std::ostream& os) const {
    os << "Reflective ";
    PrintBarrier(os);
}

// -------------------------------------------------------------------------------------------------
// Building

HVGBuildingPoint::HVGBuildingPoint(const HVGGroundPoint& ground, const HPoint& topPoint, float gap)
    : HVGGroundPoint(ground, 0), top(topPoint.x, topPoint.y), gapFraction(gap) {}

void HVGBuildingPoint::Print(std::ostream& os) const {
    os << "Building at point ";
    PrintGround(os);
    os << std::endl << "  with its top at ";
    PrintPosition(os, top);
    os << std::endl << "  and a gap fraction of " << static_cast<long double>(gapFraction);
}

// -------------------------------------------------------------------------------------------------
// Berm

HVGBermBarrierPoint::HVGBermBarrierPoint(const HVGBarrierPoint& barrier, float width, float rise, float run)
    : HVGBarrierPoint(barrier), topWidth(width), sideSlopeRise(rise), sideSlopeRun(run) {}

// The base moves the top first, since Reshape reads it through Position(0). A refused move leaves
// the outline untouched.
int16 HVGBermBarrierPoint::SetTop(const HPoint& newTop) {
    const int16 done = HVGBarrierPoint::SetTop(newTop);
    if (done == 1)
        Reshape();
    return done;
}

int16 HVGBermBarrierPoint::SetTopHeight(float height) {
    const int16 done = HVGBarrierPoint::SetTopHeight(height);
    if (done == 1)
        Reshape();
    return done;
}

int16 HVGBermBarrierPoint::RestoreTop() {
    const int16 done = HVGBarrierPoint::RestoreTop();
    if (done == 1)
        Reshape();
    return done;
}

// Works out the outline along the cut from the current top and the ground below it. With a top
// width of 2, a top 3 above ground, a slope of rise 1 and run 2 and s = 1, h is 1 and d is 6, so
// the points lie at -7, -1, +1 and +7 from the top's x. With s = 0.5 both lengths double, giving
// -14, -2, +2 and +14.
int16 HVGBermBarrierPoint::Reshape() {
    float h = topWidth / 2.0f;
    float s = intersection
                  ? static_cast<float>(std::fabs(std::sin(static_cast<double>(intersection->Angle()))))
                  : 1.0f;
    // A cut nearly parallel to the berm would make the division by s run away; the floor limits
    // the stretching to five times.
    if (s < 0.2f)
        s = 0.2f;
    h = h / s;
    const float r = FlowResistivity();
    const HPoint T = Position(0);
    const HPoint G(x, y);
    const HPoint corner1(T.x - h, T.y), corner2(T.x + h, T.y);
    bermPoints[1] = HVGGroundPoint(corner1, r, 1, 0, 0);
    bermPoints[2] = HVGGroundPoint(corner2, r, 1, 0, 0);
    float d;
    // A rise of about zero cannot be divided by, so the side is treated as almost vertical with a
    // tiny run.
    if (-1.0e-5f < sideSlopeRise && sideSlopeRise < 1.0e-5f)
        d = 1.0e-4f;
    else
        d = (T.y - G.y) / sideSlopeRise * sideSlopeRun;
    d = d / s;
    bermPoints[0] = HVGGroundPoint(HPoint(corner1.x - d, G.y), r, 1, 0, 0);
    bermPoints[3] = HVGGroundPoint(HPoint(corner2.x + d, G.y), r, 1, 0, 0);
    // The points were built with class 1; the reset turns that into 2.
    ResetBermPoints();
    return 1;
}

// The road value has to be 0 before the two setters run, because they assign class 2 to off-road
// points only. Clearing the HPP flag last leaves class 2 on all four points, whatever flags they
// held.
void HVGBermBarrierPoint::ResetBermPoints() {
    for (HVGGroundPoint& p : bermPoints) {
        p.Classify(2);
        p.onStructure = 0;
        p.partOfRoad = 0;
        p.SetTopIsNHPP(0);
        p.SetTopIsHPP(0);
    }
}

void HVGBermBarrierPoint::Print(std::ostream& os) const {
    os << "Berm ";
    PrintBarrier(os);
    os << std::endl
       << "  with a top width of " << static_cast<long double>(topWidth) << std::endl
       << "  and a side slope rise of " << static_cast<long double>(sideSlopeRise) << std::endl
       << "  and a side slope run or " << static_cast<long double>(sideSlopeRun);
}
