// The passes of the input check: receivers, ground zones, tree zones, then all other objects.

#include "CALCSND/EMIT.h"
#include "CALCSND/RunEmissionValues.h"
#include "CALCSND/geometry/PolyWrapLL.h"
#include "CALCSND/inputcheck/FCheckInput.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FObject.h"
#include "NOBJECT/FPoint.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/document/FVEPDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// String resource numbers. CheckDescriptorTraffic adds the descriptor to the last one, so
// descriptor 3 loads 26093, and 26091 to 26093 are taken even though they have no name here.
enum : unsigned {
    IDS_EXAMINING_RECEIVERS = 26009,
    IDS_EXAMINING_GROUND_ZONES = 26010,
    IDS_EXAMINING_TREE_ZONES = 26011,
    IDS_EXAMINING_OBJECTS = 26012,
    IDS_ILLEGAL_INTERSECTION = 26013,
    IDS_INCONSISTENT_INTERSECTION = 26014,
    IDS_DUPLICATE_FOUND = 26015,
    IDS_DEGENERATE_SEGMENT = 26016,
    IDS_SELF_INTERSECTION = 26017,
    IDS_AMBIGUOUS_POINT = 26018,
    IDS_GRADE_ABOVE_LIMIT = 26019,
    IDS_PERTURBATION_TOO_HIGH = 26020,
    IDS_PERTURBATION_TOO_LOW = 26021,
    IDS_BERM_ON_STRUCTURE = 26022,
    IDS_BERM_SHIELDING_LIST = 26023,
    IDS_BARRIER_ON_STRUCTURE = 26024,
    IDS_RECEIVER_TOO_CLOSE = 26078,
    IDS_DEGENERATE_OBJECT = 26079,
    IDS_TOO_CLOSE = 26080,
    IDS_BAD_BARRIER_LIMITS = 26081,
    IDS_INVALID_SEGMENT_HEIGHT = 26082,
    IDS_VALUE_OUT_OF_RANGE = 26088,
    IDS_NO_DESCRIPTOR_TRAFFIC = 26089,
    // What to enter for descriptors 0 to 3.
    IDS_ENTER_DESCRIPTOR_TRAFFIC = 26090
};

bool IsZone(int16 type) {
    return type == kTypeGroundZone || type == kTypeTreeZone;
}

// Relies on the input types being numbered without a gap from kTypeRoadway to kTypeTreeZone.
// MeetingPair uses the same order to index its table.
bool IsInputAttenuator(int16 type) {
    return type >= kTypeRoadway && type <= kTypeTreeZone;
}

// Types that may share points and whose crossings are inconsistent rather than illegal: 0 no, 1 yes,
// 2 only when the barrier is a wall. Rows and columns: roadway, barrier, building row, terrain line, ground
// zone, tree zone.
constexpr int16 kMeetingPairs[6][6] = {{1, 0, 0, 1, 1, 0}, {0, 1, 0, 2, 1, 2}, {0, 0, 0, 1, 1, 1},
                                       {1, 2, 1, 1, 1, 1}, {1, 1, 1, 1, 0, 1}, {0, 2, 1, 1, 1, 0}};

// Barrier type 0 is a wall. An object that is not a barrier fails the cast and gives false.
bool IsWall(const FCheckedObject& o) {
    const auto* b = dynamic_cast<const FBarrier*>(o.object);
    return b && b->barrierType == 0;
}

bool MeetingPair(const FCheckedObject& a, const FCheckedObject& b) {
    // Keeps the two table indexes within 0 to 5; a type outside the input range never meets
    // anything.
    if (!IsInputAttenuator(a.type) || !IsInputAttenuator(b.type))
        return false;
    // A barrier against a terrain line reads row 1, column 3, which is 2, so the answer depends on
    // the barrier. A roadway against a barrier reads 0 and may not meet.
    const int16 entry = kMeetingPairs[a.type - kTypeRoadway][b.type - kTypeRoadway];
    if (entry != 2)
        return entry == 1;
    // The entry 2 stands only in the barrier row and column and not on the diagonal, so exactly
    // one of the two objects is a barrier here.
    return IsWall(a.type == kTypeBarrier ? a : b);
}

// Null when the point is of another kind; callers test for it before reading heights or structure
// flags.
const FBarrierPoint* BarrierPoint(const FPoint& p) {
    return dynamic_cast<const FBarrierPoint*>(&p);
}

// Segments equal in x, y and z, in either direction.
bool SameSegment(const FPoint& f, const FPoint& e, const FPoint& g, const FPoint& l) {
    return (SamePlace(f, g) && SamePlace(e, l)) || (SamePlace(f, l) && SamePlace(e, g));
}

// A wall standing on a berm along the same plan segment.
bool WallOnBerm(const FCheckedObject& o, int32 k, const FCheckedObject& o2, int32 k2) {
    // Needs one wall and one barrier of another type. Two walls or two berms along the same line
    // fall through to the duplicate and crossing tests.
    if (o.type != kTypeBarrier || o2.type != kTypeBarrier || IsWall(o) == IsWall(o2))
        return false;
    // Sort the pair into wall and berm with their own segment numbers, since the caller may pass
    // them in either order.
    const bool firstIsWall = IsWall(o);
    const FCheckedObject& wall = firstIsWall ? o : o2;
    const FCheckedObject& berm = firstIsWall ? o2 : o;
    const int32 kw = firstIsWall ? k : k2, kb = firstIsWall ? k2 : k;
    const FPoint& w0 = wall.outline.Start(kw);
    const FPoint& w1 = wall.outline.End(kw);
    const FPoint& b0 = berm.outline.Start(kb);
    const FPoint& b1 = berm.outline.End(kb);
    const FBarrierPoint* start = BarrierPoint(b0);
    const FBarrierPoint* end = BarrierPoint(b1);
    // The counts are read at the berm segment's start point. With steps up or down the berm top
    // would move, and the wall base could not match it at every height.
    if (!start || !end || start->perturbationsUp != 0 || start->perturbationsDown != 0)
        return false;
    // The wall has to stand on the berm's top, not on its base: a berm point at z 100 with height
    // 6 needs a wall z of 106.
    auto top = [](const FPoint& p, const FBarrierPoint& b) { return double(p.z.value) + b.height.value; };
    if (SamePlanPlace(w0, b0) && SamePlanPlace(w1, b1))
        return CheckEqual(w0.z.value, top(b0, *start)) && CheckEqual(w1.z.value, top(b1, *end));
    // The same test for a berm entered in the opposite direction, where the wall's start lies over
    // the berm's end.
    if (SamePlanPlace(w0, b1) && SamePlanPlace(w1, b0))
        return CheckEqual(w0.z.value, top(b1, *end)) && CheckEqual(w1.z.value, top(b0, *start));
    return false;
}

// Cut toward zero; a tiny increment gives counts beyond 16 bits, which are held at its limits.
int16 CutToInt16(float value) {
    // Truncation drops the fraction on both sides of zero: 2.9 gives 2 and -2.9 gives -2.
    const float cut = std::trunc(value);
    // Written as a negation so that a NaN also lands here. Converting a value outside the range to
    // int16 is undefined, so both limits are tested before the cast.
    if (!(cut > -32768.0f))
        return -32768;
    if (cut > 32767.0f)
        return 32767;
    return int16(cut);
}

} // namespace

// Vehicles of an undefined type are reported on their own.
bool CarriesTraffic(FTrafficChoice* traffic, int16 descriptor) {
    // True when at least one vehicle flow has a volume above 0 by the rule that belongs to the
    // descriptor.
    const FVolumeRule volume = VolumeOf(descriptor);
    FTrafficChoiceValues totals;
    std::vector<FVehicleFlowValues> flows;
    // A descriptor without a rule and a choice that can't be copied both count as carrying no
    // traffic. No error is reported from here.
    if (!volume || CopyTrafficChoice(traffic, totals, flows) != 0)
        return false;
    // One flow is enough, and an empty list of flows gives false.
    return std::any_of(flows.begin(), flows.end(),
                       [&](const FVehicleFlowValues& flow) { return volume(totals, flow) > 0.0f; });
}

// Receivers.

void FCheckInput::CheckReceivers() {
    // The list is a member and outlives the pass, so it is emptied before it is filled again.
    receivers.clear();
    if (!Load(doc.Receivers(), receivers, 200))
        return;
    if (receivers.empty())
        return;
    // CheckReceiver compares against the attenuators, so they have to be in memory before the
    // first receiver is examined.
    if (!LoadAttenuators())
        return;
    // Phase 1 means the pass is running, and CheckReceiver reads it to compare each pair once. A
    // pass that is stopped early leaves it at 1.
    receiverPhase = 1;
    BeginPass(IDS_EXAMINING_RECEIVERS, int32(receivers.size()));
    for (std::size_t i = 0; i < receivers.size(); ++i) {
        // A receiver with a value out of range gets only that report, because its coordinates
        // can't be relied on in the geometry tests.
        if (!ReportValueFaults(receivers[i]))
            CheckReceiver(receivers[i], i, receivers);
        if (ShouldStop())
            return;
        StepPass(int32(i) + 1);
        if (ShouldStop())
            return;
    }
    receiverPhase = 2;
}

// Compares one receiver first with every segment of the usable attenuators, then with other
// receivers. An outline without points has no position to test and is passed over.
void FCheckInput::CheckReceiver(const FCheckedObject& r, std::size_t index,
                                const std::vector<FCheckedObject>& all) {
    if (r.outline.points.empty())
        return;
    const FPoint& p = *r.outline.points.front();
    for (const FCheckedObject& o : attenuators) {
        if (!IsInputAttenuator(o.type) || !o.Usable())
            continue;
        const int32 n = o.outline.SegmentCount();
        for (int32 k = 0; k < n; ++k) {
            const FPoint& f = o.outline.Start(k);
            const FPoint& e = o.outline.End(k);
            // The code steers the cases below: 0 means the point is off the segment, 1 compares
            // its z with the start, 2 with the end, and 3 is reported without comparing heights.
            const int16 d = PointOnSegment(p, f, e);
            if (d != 0) {
                // On these three types a receiver is illegal at any height. The continue skips the
                // distance test, so the same segment isn't reported twice for one position.
                if (o.type == kTypeRoadway || o.type == kTypeBarrier || o.type == kTypeBuilding) {
                    Text(IDS_ILLEGAL_INTERSECTION);
                    Object(r.object) << " and ";
                    ObjectPoint(o.object, &f);
                    EndError();
                    if (ShouldStop())
                        return;
                    continue;
                }
                const FPoint* named = nullptr;
                // An inner vertex ends one segment and starts the next. Its z is compared only as
                // an end, so a mismatch there gives one error; code 1 matters only for the first
                // point of an open line.
                if (d == 2 && !CheckEqual(p.z.value, e.z.value))
                    named = &e;
                // A closed outline's first point is also its last segment's end, compared there.
                else if (d == 1 && k == 0 && !o.outline.closed && !CheckEqual(p.z.value, f.z.value))
                    named = &f;
                else if (d == 3)
                    named = &f;
                if (named) {
                    Text(IDS_INCONSISTENT_INTERSECTION);
                    Object(r.object) << " on ";
                    ObjectPoint(o.object, named);
                    EndError();
                    if (ShouldStop())
                        return;
                }
            }
            if (o.flags & kCheckTravelledWay) {
                const auto* road = dynamic_cast<const FRoadway*>(o.object);
                // Half the width, but not less than 1: a width of 24 asks for 12, and a width of 1
                // still asks for 1. An object that is not an FRoadway also gets 1.
                const double minimum = std::max(road ? road->width.value / 2.0 : 0.0, 1.0);
                if (PlanDistanceToSegment(p, f, e) < minimum) {
                    Text(IDS_RECEIVER_TOO_CLOSE);
                    Object(r.object) << " and ";
                    ObjectPoint(o.object, &f) << " must be more than ";
                    Distance(minimum) << " away.";
                    EndError();
                    if (ShouldStop())
                        return;
                }
            }
        }
    }
    // Each pair once while the pass runs.
    const std::size_t from = receiverPhase == 1 ? index + 1 : 0;
    const auto* rr = dynamic_cast<const FReceiver*>(r.object);
    // During the pass, receiver 0 of three is compared with 1 and 2, and receiver 1 with 2 only.
    // In any other phase the loop starts at 0.
    for (std::size_t j = from; j < all.size(); ++j) {
        const FCheckedObject& q = all[j];
        // Starting from 0, the loop can come upon the receiver itself, which would otherwise be
        // found as its own duplicate.
        if (&q == &r || q.outline.points.empty() || !q.Usable())
            continue;
        const FPoint& p2 = *q.outline.points.front();
        if (!SamePlanPlace(p, p2))
            continue;
        // Two receivers at one plan position must agree in z, as both describe the same spot of
        // ground.
        if (!CheckEqual(p.z.value, p2.z.value)) {
            Text(IDS_INCONSISTENT_INTERSECTION);
            Object(r.object) << " and ";
            ObjectPoint(q.object, &p2);
            EndError();
        } else {
            const auto* qr = dynamic_cast<const FReceiver*>(q.object);
            // With equal z only an equal height above ground makes a duplicate. Receivers at
            // heights 5 and 15 over one point are accepted.
            if (!rr || !qr || !CheckEqual(rr->heightAboveGround.value, qr->heightAboveGround.value))
                continue;
            Text(IDS_DUPLICATE_FOUND);
            Object(r.object) << " and ";
            Object(q.object);
            EndError();
        }
        if (ShouldStop())
            return;
    }
}

// Zones.

bool FCheckInput::CheckZones(std::vector<FCheckedObject>& zones, std::size_t index) {
    // Tests one zone for bad values, too few points and zero-length segments, and then against
    // itself and the later zones. False tells the caller that the zone's shape can't be used in
    // further tests.
    const FCheckedObject& z = zones[index];
    const int32 count = int32(z.outline.points.size());
    if (ReportValueFaults(z))
        return false;
    if (z.Short()) {
        Text(IDS_DEGENERATE_OBJECT);
        Object(z.object) << " should have at least " << z.MinimumPoints() << " points, but only has "
                         << count;
        EndError();
        return false;
    }
    const int32 n = z.outline.SegmentCount();
    // A segment without length in plan has no direction for the intersection tests, so the zone is
    // given up at the first one.
    for (int32 k = 0; k < n; ++k)
        if (SamePlanPlace(z.outline.Start(k), z.outline.End(k))) {
            Text(IDS_DEGENERATE_SEGMENT);
            ObjectPoint(z.object, &z.outline.Start(k));
            EndError();
            return false;
        }
    // Begins with the zone itself and goes on to the later ones, so each pair is met once, from
    // the zone that comes first.
    for (std::size_t j = index; j < zones.size(); ++j) {
        const FCheckedObject& y = zones[j];
        // Its faults are reported when its own turn comes.
        if (!y.Usable())
            continue;
        const int32 m = y.outline.SegmentCount();
        for (int32 k = 0; k < m; ++k) {
            const FPoint& s0 = y.outline.Start(k);
            const FPoint& s1 = y.outline.End(k);
            if (j == index) {
                if (!SelfTouches(z.outline, s0, s1))
                    continue;
                Text(IDS_SELF_INTERSECTION);
                Object(z.object);
            } else {
                // The polygon test adds the case where the other zone lies wholly within this one
                // and no outlines touch; one point of it is then enough to show it.
                if (!SelfTouches(z.outline, s0, s1) && !(z.polygon && z.polygon->ContainsPoint(&s0)))
                    continue;
                Text(IDS_ILLEGAL_INTERSECTION);
                Object(z.object) << " and ";
                Object(y.object);
            }
            EndError();
            // Still true, since the zone itself is usable. Callers ask ShouldStop themselves
            // before they go on.
            if (ShouldStop())
                return true;
            // One error for each pair of zones; the remaining segments of this one are skipped.
            break;
        }
    }
    return true;
}

void FCheckInput::CheckGroundZones() {
    std::vector<FCheckedObject> zones;
    if (!Load(doc.GroundZones(), zones, 300) || zones.empty())
        return;
    groundZonePhase = 1;
    BeginPass(IDS_EXAMINING_GROUND_ZONES, int32(zones.size()));
    for (std::size_t i = 0; i < zones.size(); ++i) {
        // The result isn't needed, because ground zones have no test after this one.
        CheckZones(zones, i);
        if (ShouldStop())
            return;
        StepPass(int32(i) + 1);
        if (ShouldStop())
            return;
    }
    groundZonePhase = 2;
}

void FCheckInput::CheckTreeZones() {
    std::vector<FCheckedObject> zones;
    if (!Load(doc.TreeZones(), zones, 400) || zones.empty())
        return;
    if (!LoadAttenuators())
        return;
    treeZonePhase = 1;
    BeginPass(IDS_EXAMINING_TREE_ZONES, int32(zones.size()));
    for (std::size_t i = 0; i < zones.size(); ++i) {
        // A degenerate zone gets no other test.
        const bool usable = CheckZones(zones, i);
        if (ShouldStop())
            return;
        // Asked only after the stop test, so a check that has reached its limit doesn't begin the
        // object comparison.
        if (usable)
            CheckTreeZoneAgainstObjects(zones[i]);
        if (ShouldStop())
            return;
        StepPass(int32(i) + 1);
        if (ShouldStop())
            return;
    }
    treeZonePhase = 2;
}

void FCheckInput::CheckTreeZoneAgainstObjects(const FCheckedObject& z) {
    if (!z.polygon)
        return;
    for (const FCheckedObject& o : attenuators) {
        // Zones are left out here because CheckZones has compared the tree zones with each other.
        if (!IsInputAttenuator(o.type) || IsZone(o.type) || !o.Usable())
            continue;
        // Roadways and barriers can run over the trees on structure, so only their parts off
        // structure count as conflicts.
        const bool structured = o.type == kTypeRoadway || o.type == kTypeBarrier;
        const int32 n = o.outline.SegmentCount();
        for (int32 k = 0; k < n; ++k) {
            const FPoint& s = o.outline.Start(k);
            const FPoint& e = o.outline.End(k);
            const bool last = o.LastSegment(k);
            bool reported = false;
            if (structured) {
                const bool startsOn = o.StartsOnStructure(k);
                // Each point is tested as the start of its segment, and the end of the last
                // segment separately, as no segment starts there. The third condition finds a
                // segment that passes through the zone with both ends outside.
                if ((z.polygon->ContainsPoint(&s) && !o.ArrivingOnStructure(k)) ||
                    (last && !startsOn && z.polygon->ContainsPoint(&e)) ||
                    (!startsOn && SelfTouches(z.outline, s, e))) {
                    Text(IDS_ILLEGAL_INTERSECTION);
                    Object(z.object) << " and ";
                    ObjectPoint(o.object, &s);
                    EndError();
                    reported = true;
                }
            } else {
                // Building rows and terrain lines may touch the zone only at a vertex of equal z.
                // A vertex of another z makes the point ambiguous, and a point between vertices is
                // inconsistent. The lambda writes the error itself and returns true when it did.
                auto onBoundary = [&](const FPoint& p) {
                    if (!z.polygon->OnBoundary(&p))
                        return false;
                    double vertexZ = 0.0;
                    if (z.polygon->VertexZAt(&p, vertexZ)) {
                        if (CheckEqual(p.z.value, vertexZ))
                            return false;
                        Text(IDS_AMBIGUOUS_POINT);
                    } else {
                        Text(IDS_INCONSISTENT_INTERSECTION);
                    }
                    Object(z.object) << " with ";
                    ObjectPoint(o.object, &p);
                    EndError();
                    return true;
                };
                // The short circuit keeps this to one error: the end is looked at only when the
                // start was accepted, and the crossing test runs only when both were.
                reported = onBoundary(s) || (last && onBoundary(e));
                if (!reported && SelfCrossesInside(z.outline, s, e)) {
                    Text(IDS_INCONSISTENT_INTERSECTION);
                    Object(z.object) << " with ";
                    ObjectPoint(o.object, &s);
                    EndError();
                    reported = true;
                }
            }
            if (reported) {
                if (ShouldStop())
                    return;
                // One finding for each object and zone; the walk goes on with the next object.
                break;
            }
        }
    }
}

// All other objects.

void FCheckInput::CheckObjects() {
    if (!LoadAttenuators() || attenuators.empty())
        return;
    // The count includes the zones, which are skipped below but still stepped, so the progress
    // reaches its end.
    BeginPass(IDS_EXAMINING_OBJECTS, int32(attenuators.size()));
    for (std::size_t o = 0; o < attenuators.size(); ++o) {
        const FCheckedObject& object = attenuators[o];
        // ReportValueFaults writes errors as it is asked, so it stands last: zones have had theirs
        // reported in their own passes and must not reach it.
        if (IsInputAttenuator(object.type) && !IsZone(object.type) && !ReportValueFaults(object)) {
            if (object.Short()) {
                Text(IDS_DEGENERATE_OBJECT);
                Object(object.object) << " should have at least " << object.MinimumPoints()
                                      << " points, but only has " << object.outline.points.size();
                EndError();
            } else {
                bool badLimits = false;
                // Reported once for the object. With a minimum of 10 and a maximum of 5 every
                // height is out of limits, so badLimits keeps CheckBarrierHeights from repeating
                // that for each segment.
                if (const auto* b = dynamic_cast<const FBarrier*>(object.object);
                    b && b->maxHeight.value < b->minHeight.value) {
                    Text(IDS_BAD_BARRIER_LIMITS);
                    Object(object.object);
                    EndError();
                    badLimits = true;
                }
                const int32 n = object.outline.SegmentCount();
                for (int32 k = 0; k < n && !ShouldStop(); ++k)
                    CheckObjectSegment(o, k, badLimits);
            }
        }
        if (ShouldStop())
            return;
        StepPass(int32(o) + 1);
        if (ShouldStop())
            return;
    }
}

// Tests one segment by itself, then against the segments that come after it. The order matters:
// later steps divide by the plan length or need a direction, so a segment without plan length ends
// here.
void FCheckInput::CheckObjectSegment(std::size_t index, int32 k, bool badLimits) {
    const FCheckedObject& o = attenuators[index];
    const FPoint& f = o.outline.Start(k);
    const FPoint& e = o.outline.End(k);
    if (SamePlanPlace(f, e)) {
        Text(IDS_DEGENERATE_SEGMENT);
        ObjectPoint(o.object, &f);
        EndError();
        return;
    }
    bool roadway = false;
    double margin = 0.0;
    double box[4] = {0.0, 0.0, 0.0, 0.0};
    if (const auto* road = dynamic_cast<const FRoadway*>(o.object); road && o.type == kTypeRoadway) {
        const double dx = double(e.x.value) - f.x.value, dy = double(e.y.value) - f.y.value;
        const double dz = double(e.z.value) - f.z.value;
        const double plan2 = dx * dx + dy * dy;
        // This is the square of the grade, so the limit of 1 stands for a rise equal to the run: 3
        // over 4 gives 0.56 and passes, 5 over 4 gives 1.56 and is reported. A tiny plan length
        // gets a large value instead of a division by zero.
        const double grade = plan2 <= 1e-7 ? 1000000.0 : dz * dz / plan2;
        if (grade > 1.0) {
            Text(IDS_GRADE_ABOVE_LIMIT);
            ObjectPoint(o.object, &f);
            EndError();
            if (ShouldStop())
                return;
        }
        roadwayMet = true;
        // The traffic is taken from the start point of the segment, so the last point of an open
        // roadway isn't examined.
        CheckTraffic(o, f);
        if (ShouldStop())
            return;
        roadway = true;
        margin = road->width.value / 2.0;
        // The segment's bounding box widened by half the width. For a width of 24 from (0, 0) to
        // (100, 0) it runs from (-12, -12) to (112, 12).
        box[0] = std::min(f.x.value, e.x.value) - margin;
        box[1] = std::min(f.y.value, e.y.value) - margin;
        box[2] = std::max(f.x.value, e.x.value) + margin;
        box[3] = std::max(f.y.value, e.y.value) + margin;
    }
    if (const auto* barrier = dynamic_cast<const FBarrier*>(o.object); barrier && o.type == kTypeBarrier) {
        if (!badLimits) {
            CheckBarrierHeights(o, k);
            if (ShouldStop())
                return;
        }
        const FBarrierPoint* bp = BarrierPoint(f);
        const int16 onStructure = bp ? bp->onStructure : 0;
        const int32 shielded = bp ? const_cast<FBarrierPoint*>(bp)->shieldedList.Count() : 0;
        unsigned id = 0;
        // A berm may neither stand on structure nor have a shielded list, and the first of the two
        // is the one reported. A wall on structure needs at least one entry in its list.
        if (barrier->barrierType == 1) {
            if (onStructure == 1)
                id = IDS_BERM_ON_STRUCTURE;
            else if (shielded > 0)
                id = IDS_BERM_SHIELDING_LIST;
        } else if (barrier->barrierType == 0 && onStructure == 1 && shielded == 0) {
            id = IDS_BARRIER_ON_STRUCTURE;
        }
        if (id) {
            Text(id);
            PlainObjectPoint(o.object, &f);
            EndError();
            if (ShouldStop())
                return;
        }
    }
    CheckSegmentPairs(index, k, roadway, margin, box);
}

void FCheckInput::CheckSegmentPairs(std::size_t index, int32 k, bool roadway, double margin,
                                    const double box[4]) {
    const FCheckedObject& o = attenuators[index];
    const FPoint& f = o.outline.Start(k);
    const FPoint& e = o.outline.End(k);
    // True when the segment from a to b comes within the margin of the roadway segment. For other
    // types the box holds zeros and is not read.
    auto near = [&](const FPoint& a, const FPoint& b) {
        if (!roadway)
            return false;
        // Rejects segments wholly outside the box before the dearer distance calculations.
        if (std::max(a.x.value, b.x.value) < box[0] || std::min(a.x.value, b.x.value) > box[2] ||
            std::max(a.y.value, b.y.value) < box[1] || std::min(a.y.value, b.y.value) > box[3])
            return false;
        // Segments that don't cross are nearest at an end of one of them, so four distances are
        // enough. A crossing is left to SegmentsCrossOrOverlap below.
        return PlanDistanceToSegment(a, f, e) <= margin || PlanDistanceToSegment(b, f, e) <= margin ||
               PlanDistanceToSegment(f, a, b) <= margin || PlanDistanceToSegment(e, a, b) <= margin;
    };
    const bool fStarts = o.StartsOnStructure(k);
    const bool oLast = o.LastSegment(k);
    // Earlier objects have already been compared with this one, so the loop starts at the object
    // itself.
    for (std::size_t j = index; j < attenuators.size(); ++j) {
        const FCheckedObject& o2 = attenuators[j];
        if (!IsInputAttenuator(o2.type) || IsZone(o2.type) || o2.Short() || !o2.Usable())
            continue;
        const int32 m = o2.outline.SegmentCount();
        // Within one object only later segments are taken; in another object all of them.
        for (int32 k2 = j == index ? k + 1 : 0; k2 < m; ++k2) {
            const FPoint& g = o2.outline.Start(k2);
            const FPoint& l = o2.outline.End(k2);
            // A segment without plan length is reported in its own turn and has no direction to
            // compare.
            if (SamePlanPlace(g, l))
                continue;
            const bool gStarts = o2.StartsOnStructure(k2);
            const bool meeting = MeetingPair(o, o2);
            // Too close: only a roadway segment has a box.
            if (&o2 != &o && !fStarts && !gStarts && !meeting && near(g, l)) {
                Text(IDS_TOO_CLOSE);
                ObjectPoint(o.object, &f) << " and ";
                ObjectPoint(o2.object, &g) << " must be more than ";
                Distance(margin) << " away.";
                EndError();
                if (ShouldStop())
                    return;
                continue;
            }
            if (o.type == o2.type) {
                // Accepted before the tests below, which would report the two overlapping segments
                // as inconsistent.
                if (WallOnBerm(o, k, o2, k2))
                    continue;
                // Also holds within one object, when it runs back over a segment of its own.
                if (SameSegment(f, e, g, l)) {
                    Text(IDS_DUPLICATE_FOUND);
                    ObjectPoint(o.object, &f) << " and ";
                    ObjectPoint(o2.object, &l);
                    EndError();
                    if (ShouldStop())
                        return;
                    continue;
                }
            }
            const bool o2Last = o2.LastSegment(k2);
            bool ok = true;
            // Every point is compared as the start of its segment, and the final point of each
            // object as the end of its last segment. That covers the point pairs without repeating
            // inner points. Starts are exempt when arriving on structure, final points when their
            // segment starts on it.
            if (!o.ArrivingOnStructure(k) && !o2.ArrivingOnStructure(k2))
                ok = CheckSharedPoint(o, f, o2, g);
            if (ok && o2Last && !o.ArrivingOnStructure(k) && !gStarts)
                ok = CheckSharedPoint(o, f, o2, l);
            if (ok && oLast && !fStarts) {
                if (!o2.ArrivingOnStructure(k2))
                    ok = CheckSharedPoint(o, e, o2, g);
                if (ok && o2Last && !gStarts)
                    ok = CheckSharedPoint(o, e, o2, l);
            }
            // One finding ends the comparison with this object, and the outer loop takes the next
            // one.
            if (!ok) {
                if (ShouldStop())
                    return;
                break;
            }
            // A segment on structure passes over or under the other, so a crossing in plan is no
            // conflict.
            if (fStarts || gStarts)
                continue;
            unsigned id = 0;
            // Consecutive segments share the same point object and always touch there, so only
            // doubling back is an error. Comparing addresses tells them from segments that merely
            // meet at equal coordinates.
            if (&g == &e && FoldsBack(f, e, l))
                id = IDS_INCONSISTENT_INTERSECTION;
            else if (&g != &e && SegmentsCrossOrOverlap(f, e, g, l))
                id = meeting ? IDS_INCONSISTENT_INTERSECTION : IDS_ILLEGAL_INTERSECTION;
            if (id) {
                Text(id);
                ObjectPoint(o.object, &f) << " and ";
                ObjectPoint(o2.object, &g);
                EndError();
                if (ShouldStop())
                    return;
                break;
            }
        }
    }
}

bool FCheckInput::CheckSharedPoint(const FCheckedObject& o, const FPoint& p, const FCheckedObject& o2,
                                   const FPoint& q) {
    // The same point object belongs to adjoining segments of one object and is no meeting of two
    // points.
    if (&p == &q || !SamePlanPlace(p, q))
        return true;
    unsigned id;
    // The types are judged first: a pair that may not meet is illegal whatever the heights, and
    // only a permitted pair goes on to have its z compared.
    if (!MeetingPair(o, o2))
        id = IDS_ILLEGAL_INTERSECTION;
    else if (!CheckEqual(p.z.value, q.z.value))
        id = IDS_INCONSISTENT_INTERSECTION;
    else
        return true;
    Text(id);
    ObjectPoint(o.object, &p) << " and ";
    ObjectPoint(o2.object, &q);
    EndError();
    return false;
}

void FCheckInput::CheckBarrierHeights(const FCheckedObject& o, int32 k) {
    const auto* barrier = dynamic_cast<const FBarrier*>(o.object);
    const FPoint& fp = o.outline.Start(k);
    const FBarrierPoint* f = BarrierPoint(fp);
    const FBarrierPoint* e = BarrierPoint(o.outline.End(k));
    if (!barrier || !f || !e)
        return;
    const float minHeight = barrier->minHeight.value, maxHeight = barrier->maxHeight.value;
    const float h1 = f->height.value, h2 = e->height.value;
    // Both ends must lie within the barrier's limits; otherwise the counts below could come out
    // negative, so the segment stops here.
    if (h1 < minHeight || h1 > maxHeight || h2 < minHeight || h2 > maxHeight) {
        Text(IDS_INVALID_SEGMENT_HEIGHT);
        ObjectPoint(o.object, &fp);
        EndError();
        return;
    }
    const float increment = f->perturbationIncrement.value;
    // Without a step size there is no count to work out, and the division below would fail.
    if (std::fabs(increment) <= 1e-7f)
        return;
    // The lower end reaches the minimum first and the higher end the maximum. With limits 4 and
    // 20, ends of 10 and 12 and a step of 2, there is room for 3 steps down and 4 up.
    const float low = std::min(h1, h2), high = std::max(h1, h2);
    const int16 maxDown = CutToInt16((low - minHeight) / increment);
    const int16 maxUp = CutToInt16((maxHeight - high) / increment);
    if (maxDown < f->perturbationsDown) {
        Text(IDS_PERTURBATION_TOO_LOW);
        ObjectPoint(o.object, &fp) << "  Max # down = " << maxDown;
        EndError();
        if (ShouldStop())
            return;
    }
    if (maxUp < f->perturbationsUp) {
        Text(IDS_PERTURBATION_TOO_HIGH);
        ObjectPoint(o.object, &fp) << "  Max # up = " << maxUp;
        EndError();
    }
}

bool FCheckInput::ReportValueFaults(const FCheckedObject& o) {
    // Lists the faults until the check has to stop. The result tells whether the object has any,
    // even when not all were written.
    for (const FValueFault& fault : o.faults) {
        Text(IDS_VALUE_OUT_OF_RANGE);
        if (fault.point)
            ObjectPoint(o.object, fault.point);
        else
            Object(o.object);
        stream << " " << fault.field << "=";
        Value(*fault.value);
        EndError();
        if (ShouldStop())
            break;
    }
    return !o.faults.empty();
}

void FCheckInput::CheckTraffic(const FCheckedObject& road, const FPoint& point) {
    auto* roadPoint = dynamic_cast<FRoadPoint*>(const_cast<FPoint*>(&point));
    // A point that refers to no traffic has nothing to check.
    if (!roadPoint || !roadPoint->trafficChoice.HasTarget())
        return;
    // Remembers the state on entry, so that only a choice loaded here is unloaded at the end and
    // one in use elsewhere stays in memory.
    const bool wasLoaded = roadPoint->trafficChoice.IsLoaded();
    FTrafficChoice* traffic = nullptr;
    if (int16 code = roadPoint->trafficChoice.LoadTarget(traffic)) {
        ReportDBError(parent, code, kInputCheckFile, 500);
        return;
    }
    if (traffic) {
        CheckTrafficFlows(traffic, definedVehicles, [&] { PlainObjectPoint(road.object, &point); });
        // One roadway segment with traffic is enough for the whole run, so the question is not
        // asked again after the first yes.
        if (!descriptorTraffic)
            descriptorTraffic = CarriesTraffic(traffic, descriptor);
    }
    if (!wasLoaded)
        roadPoint->trafficChoice.UnloadTarget();
}

void FCheckInput::CheckDescriptorTraffic() {
    // A run without roadways isn't refused. The range limits keep the text number below within the
    // four that follow IDS_ENTER_DESCRIPTOR_TRAFFIC.
    if (!roadwayMet || descriptorTraffic || descriptor < 0 || descriptor > 3)
        return;
    // Longer than the check's own message buffer.
    FResourceString message(ApplicationModule(), 400);
    char text[400];
    // The loaded text is itself the format, so it may hold just one string conversion, for the
    // descriptor's name. The result is kept in text while message loads the second sentence.
    std::snprintf(text, sizeof text, message.Load(IDS_NO_DESCRIPTOR_TRAFFIC),
                  CheckDescriptorName(descriptor));
    stream << text << " " << message.Load(IDS_ENTER_DESCRIPTOR_TRAFFIC + unsigned(descriptor));
    EndError();
}
