/*
 * Turns the crossings of one leg into the point and zone lists of a vertical cut. Build reads the
 * package crossing by crossing, adds each handled type to its list, then has Validate check and
 * complete the result. Failed cuts are recorded in status and failedStep and counted by cause
 * across all objects. After that ApplyGroundZones writes zone resistivities into the points, and
 * ComputeTreeFraction measures paths against the tree zones.
 */
#include "ACOUSTIC/HVerticalGeometry.h"

#include "ACOUSTIC/AcousticModel.h"
#include "ACOUSTIC/HLegCrossing.h"
#include "ACOUSTIC/HLegPackage.h"
#include "ACOUSTIC/HVGZone3D.h"
#include "NOBJECT/FObject.h"

#include <atomic>

namespace {

// Shared by all geometries in the process and indexed by the step number from Validate; atomic so
// that cuts built on several threads can count at once.
std::array<std::atomic<std::int64_t>, 8> cutRejections{};

} // namespace

std::array<std::int64_t, 8> TakeCutRejections() {
    std::array<std::int64_t, 8> taken{};
    // Exchange reads and clears a slot in one step, so a rejection counted meanwhile lands in this
    // result or the next. The slots are taken one after another, not as a single snapshot.
    for (std::size_t i = 0; i < taken.size(); ++i)
        taken[i] = cutRejections[i].exchange(0);
    return taken;
}

void CountCutRejection(int cause) {
    // Causes outside 0 to 7 are dropped rather than written past the array.
    if (cause >= 0 && cause < static_cast<int>(cutRejections.size()))
        cutRejections[static_cast<std::size_t>(cause)].fetch_add(1);
}

HVerticalGeometry::HVerticalGeometry()
    : groundPoints(std::make_unique<HSimpleGroundPointList>()),
      groundZones(std::make_unique<HGroundZoneList>()), treeZones(std::make_unique<HTreeZoneList>()) {}

HVerticalGeometry::~HVerticalGeometry() {
    groundPoints.reset();
    groundZones.reset();
    treeZones.reset();
    status = 2;
}

// Prepares the object for another leg while keeping its three lists allocated. It does not reset
// status, failedStep or treeFraction, which hold the previous results until they are computed
// again.
int16 HVerticalGeometry::Reset() {
    hasTreeZones = 0;
    hasGroundZones = 0;
    hasReflectingBarrier = 0;
    groundPoints->Reset();
    groundZones->Flush();
    treeZones->Flush();
    return 1;
}

int16 HVerticalGeometry::Build() {
    groundPoints->SaveToMaster();
    return 1;
}

// Returns 0 once the package has been read through, even if the cut was then rejected, so callers
// must look at status and failedStep. Other values are error codes passed on from the package.
int16 HVerticalGeometry::Build(HLegPackage& package) {
    const float scale = package.LegLength() * FeetToMetres;
    int16 index = 0;
    HLegCrossing* crossing = nullptr;
    for (int16 rc = package.First(crossing);; rc = package.Next(crossing)) {
        // The end code has to be tested before the general error test, which would otherwise
        // report a normal end as a failure.
        if (rc == LegPackageEnd)
            break;
        if (rc != 0)
            return rc;
        if (!crossing)
            break;
        // Counts crossings of all types, so a barrier met as the third crossing gets index 3 and
        // barrier indexes may have gaps. They still rise along the reading order.
        ++index;
        const float fromBase = crossing->FromBase();
        switch (CrossedTypeCode(*crossing)) {
        case kTypeReceiver:
            groundPoints->AddReceiver(*crossing, scale);
            break;
        case kTypeRoadway:
        case kTypeImageRoadway: {
            // A roadway is the source only at the very start of the leg, within 0.00001 of zero.
            // The same segment met again further on is ordinary road.
            const int16 isSource =
                fromBase > -1e-5f && fromBase < 1e-5f && package.IsSourceSegment(*crossing);
            groundPoints->AddRoadway(*crossing, scale, crossing->Angle(), isSource);
            break;
        }
        case kTypeBarrier:
            if (package.IsReflectingSegment(*crossing)) {
                hasReflectingBarrier = 1;
                groundPoints->AddReflectingBarrier(*crossing, scale, index);
            } else {
                groundPoints->AddBarrier(*crossing, scale, index);
            }
            break;
        case kTypeBuilding:
            groundPoints->AddBuilding(*crossing, scale);
            break;
        case kTypeElevationLine:
            groundPoints->AddTerrainPoint(*crossing, scale);
            break;
        case kTypeGroundZone:
            hasGroundZones = 1;
            groundZones->AddGroundZone(*crossing, scale);
            break;
        case kTypeTreeZone:
            hasTreeZones = 1;
            treeZones->AddTreeZone(*crossing, scale);
            // The tree edge also becomes a terrain point, so it takes part in the ground profile.
            groundPoints->AddTerrainPoint(*crossing, scale);
            break;
        default:
            // A type not handled above gets no height of its own: its top is set level with the
            // ground.
            crossing->SetZtop(crossing->Zground());
            break;
        }
        // The cases above may have changed the crossing, as the default one does, so it is written
        // back before the next is read. A failure here ends the build before anything is saved or
        // validated.
        const int16 put = package.PutBack(*crossing);
        if (put != 0)
            return put;
    }
    // Saved before validation so that a rejected cut still leaves its points as read. After
    // success the second save replaces them with the completed ones.
    groundPoints->SaveToMaster();
    if (Validate() == 1) {
        groundPoints->SaveToMaster();
        groundPoints->Print();
    }
    return 0;
}

int16 HVerticalGeometry::EndsAreSourceAndReceiver() {
    HSortedPointList& list = groundPoints->GetWorkingList();
    // Needed before std::prev below, which must not be applied to the end of an empty list.
    if (list.IsEmpty())
        return 0;
    const HVGPoint* first = list.First();
    const HVGPoint* last = *std::prev(list.end());
    return first->Kind() == SourcePointKind && last->Kind() == ReceiverPointKind ? 1 : 0;
}

// Does more than check: the steps in between alter the point list and pair the zones, so their
// order matters. The number given to fail is both kept in failedStep and counted; 6 is not used,
// because the result of the tree-zone step is not read.
int16 HVerticalGeometry::Validate() {
    failedStep = 0;
    auto fail = [this](int step) {
        status = 0;
        failedStep = static_cast<int16>(step);
        CountCutRejection(step);
        return int16{0};
    };
    if (!EndsAreSourceAndReceiver())
        return fail(1);
    if (!groundPoints->RemoveRoadInteriors())
        return fail(2);
    if (!groundPoints->ProcessBerms())
        return fail(3);
    if (!groundPoints->AddStructureSupports())
        return fail(4);
    if (groundZones->Pair() == 0)
        return fail(5);
    treeZones->Validate();
    // Checked again because the road, berm and support steps may have changed which points stand
    // at the ends.
    if (!EndsAreSourceAndReceiver())
        return fail(7);
    status = 1;
    return 1;
}

int16 HVerticalGeometry::ApplyGroundZones() {
    // Taken once, before any zone inserts boundary points, so all zones work on the original
    // stretches. Resistivities are still changed in place, so where zones overlap a later one sees
    // the values left by an earlier one.
    const std::vector<HVGPoint*> snapshot = groundPoints->GetWorkingList().Snapshot();
    for (const auto& zone : groundZones->Zones())
        ApplyGroundZone(*zone, snapshot);
    return 1;
}

namespace {

// Null and plain points have no ground of their own and get the model's default.
float FlowResistivityOf(const HVGPoint* p) {
    const auto* g = GroundOf(p);
    return g ? g->FlowResistivity() : ModelFlowResistivity;
}

void SetFlowResistivityOf(HVGPoint* p, float sigma) {
    if (auto* g = GroundOf(p))
        g->SetFlowResistivity(sigma);
}

} // namespace

// A point's resistivity describes the ground from it towards the receiver. The zone from S to E is
// therefore applied by setting points inside it to sigma and inserting one where it begins or ends
// within a stretch. The points must be in order of x.
void HVerticalGeometry::ApplyGroundZone(const HVGGroundZone& zone, const std::vector<HVGPoint*>& points) {
    if (zone.SecondCrossing().First() == UnsetPoint())
        return;
    const float S = zone.FirstCrossing().First().x;
    const float E = zone.SecondCrossing().First().x;
    const float sigma = zone.FlowResistivity();
    auto addPoint = [this](HVGPoint* a, HVGPoint* b, float x, float flow) {
        const HLine line(HPoint(a->x, a->y), HPoint(b->x, b->y));
        // A vertical line has no usable slope, so the height of a is taken.
        const float y = line.vertical ? a->y : static_cast<float>(line.slope * x + line.intercept);
        auto* boundary = new HVGGroundPoint(HPoint(x, y), flow, 2, 0, 0);
        boundary->zoneBoundary = 1;
        groundPoints->InsertPoint(boundary);
    };
    // The ground the points had before this zone: a point set to the zone's value inside it still holds,
    // towards the receiver, the ground that lies beyond the zone's end.
    before.clear();
    // Stops at the first null just as the loop below does, so before[k - 1] exists for each
    // stretch visited.
    for (std::size_t k = 0; k < points.size() && points[k]; ++k)
        before.push_back(FlowResistivityOf(points[k]));
    for (std::size_t k = 1; k < points.size() && points[k]; ++k) {
        HVGPoint* a = points[k - 1];
        HVGPoint* b = points[k];
        // Stretches that start on road, or at a point with structure value 2, keep their own
        // surface.
        if (a->PartOfRoad() == 1 || a->OnStructure() == 2)
            continue;
        const float xa = a->x;
        const float xb = b->x;
        if (xa < S && xb < S)
            continue;
        // With S = 10 and E = 30, a stretch from 5 to 20 gets a point at 10, and its end takes
        // sigma as well.
        if (xa < S && S <= xb && xb < E) {
            addPoint(a, b, S, sigma);
            SetFlowResistivityOf(b, sigma);
        } else if (S <= xa && xa < E && xb < E) {
            SetFlowResistivityOf(a, sigma);
            SetFlowResistivityOf(b, sigma);
        } else if (xa < S && xb > E) {
            addPoint(a, b, S, sigma);
            // The zone lies within one stretch, such as 5 to 40, so the old ground resumes at E.
            // Point a is before the zone and this pass has not changed it, so its current value is
            // the right one.
            addPoint(a, b, E, FlowResistivityOf(a));
        } else if (S <= xa && xa < E && E < xb) {
            // For a stretch from 20 to 40 the old ground resumes at 30. Point a may already have
            // been set to sigma as the end of the previous stretch, so its earlier value comes
            // from before.
            addPoint(a, b, E, before[k - 1]);
            SetFlowResistivityOf(a, sigma);
        } else if (xa < S && xb == E) {
            // A stretch that ends exactly at the zone's end (a receiver on its edge) lies in the zone from
            // S on; the ground from b on lies beyond it and keeps its own.
            addPoint(a, b, S, sigma);
        } else if (S <= xa && xa < E && xb == E) {
            SetFlowResistivityOf(a, sigma);
        } else if (xa > E && xb > E) {
            // Later stretches lie still further along, so none of them can touch the zone.
            break;
        }
    }
}

// Adds up the path over one to three straight pieces and divides the length inside trees by the
// whole: 25 of 100 gives 0.25. A middle2 given without middle1 is ignored.
void HVerticalGeometry::ComputeTreeFraction(const HPoint& first, const HPoint& last, const HPoint* middle1,
                                            const HPoint* middle2) {
    std::vector<HPoint> path{first};
    if (middle1) {
        path.push_back(*middle1);
        if (middle2)
            path.push_back(*middle2);
    }
    path.push_back(last);
    long double total = 0.0L;
    long double inTrees = 0.0L;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const HSegment s(path[i - 1], path[i]);
        total += s.Length();
        inTrees += treeZones->LengthInside(s);
    }
    // A path of practically no length gets 0 instead of a division by zero.
    treeFraction = total > -1e-5L && total < 1e-5L ? 0.0f : static_cast<float>(inTrees / total);
}

void HVerticalGeometry::Print() const {
    if (!AcousticTrace)
        return;
    groundPoints->Print();
    groundZones->Print();
}
