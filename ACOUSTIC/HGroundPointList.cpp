/*
 * Builds the vertical ground profile along a cut as a sorted list of points, then edits it:
 * crossings become points in metres, points inside road surfaces are removed, and berms are fitted
 * to the ground. The lists own the points; the source, receiver and reflecting barrier pointers
 * only refer to them. A conflict or failed fit at a berm sets an error status that lasts until
 * Reset and makes the later build steps return at once. The simple list shares its points with a
 * master list, so the profile can be thinned and averaged, then restored.
 */
#include "ACOUSTIC/HGroundPointList.h"

#include "ACOUSTIC/AcousticModel.h"
#include "ACOUSTIC/AcousticWarning.h"
#include "ACOUSTIC/HLegCrossing.h"
#include "ACOUSTIC/HSegment.h"
#include "ACOUSTIC/ModelParameters.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FImageRoadway.h"
#include "NOBJECT/FRoadway.h"

#include <cmath>

namespace {

HPoint Own(const HVGPoint& p) {
    return HPoint(p.x, p.y);
}
bool IsUnset(const HPoint& p) {
    return p.x == UnsetCoordinate && p.y == UnsetCoordinate;
}
bool LessOrEqual(const HVGPoint& a, const HVGPoint& b) {
    return a == b || a < b;
}

float FlowResistivityOf(const HVGPoint& p) {
    const auto* g = GroundOf(&p);
    return g ? g->FlowResistivity() : 1.0f;
}

void SetFlowResistivityOf(HVGPoint& p, float cgs) {
    if (auto* g = GroundOf(&p))
        g->SetFlowResistivity(cgs);
}

void Trace(const char* text) {
    if (AcousticTrace)
        *AcousticTrace << text << std::endl;
}

// Moves every point of from into to; a point is freed only when to does not hold it.
void Synchronise(HSortedPointList& from, HSortedPointList& to) {
    // Both lists hold the same point objects afterwards; none is copied. Whatever the target list
    // had gained on its own is freed.
    while (!to.IsEmpty()) {
        HVGPoint* p = to.First();
        to.Detach(p, !from.Holds(p));
    }
    for (HVGPoint* p : from)
        to.Insert(p);
}

} // namespace

// -------------------------------------------------------------------------------------------------
// HSortedPointList

void HSortedPointList::Insert(HVGPoint* point) {
    // A new point goes behind all smaller ones and in front of those that compare equal to it.
    auto it = points.begin();
    while (it != points.end() && **it < *point)
        ++it;
    points.insert(it, point);
}

bool HSortedPointList::Detach(HVGPoint* point, bool free) {
    // The search is by address, not by position, since several points may compare equal. A point
    // that is not in the list is not freed, even with free set.
    for (auto it = points.begin(); it != points.end(); ++it)
        if (*it == point) {
            points.erase(it);
            if (free)
                delete point;
            return true;
        }
    return false;
}

void HSortedPointList::Empty(bool free) {
    if (free)
        for (HVGPoint* p : points)
            delete p;
    points.clear();
}

bool HSortedPointList::Holds(const HVGPoint* point) const {
    for (const HVGPoint* p : points)
        if (p == point)
            return true;
    return false;
}

std::vector<HVGPoint*> HSortedPointList::Snapshot() const {
    std::vector<HVGPoint*> snapshot;
    SnapshotInto(snapshot);
    return snapshot;
}

void HSortedPointList::SnapshotInto(std::vector<HVGPoint*>& into) const {
    // The closing null ends the index loops, so the point count is size() - 1. Only pointers are
    // copied, so an entry must not be used once its point is freed.
    into.reserve(points.size() + 1);
    into.assign(points.begin(), points.end());
    into.push_back(nullptr);
}

// -------------------------------------------------------------------------------------------------
// HGroundPointList

HGroundPointList::HGroundPointList() = default;

HGroundPointList::~HGroundPointList() {
    workingList.Empty(true);
}

int16 HGroundPointList::Reset() {
    workingList.Empty(true);
    status = 2;
    sourcePoint = nullptr;
    receiverPoint = nullptr;
    reflectingBarrierPoint = nullptr;
    return 1;
}

void HGroundPointList::Print() const {
    if (!AcousticTrace)
        return;
    for (const HVGPoint* p : workingList)
        *AcousticTrace << *p << std::endl;
}

int16 HGroundPointList::MarkBuilt() {
    // An error found during the build is not overwritten here; Reset clears it.
    if (status != GroundPointListError)
        status = 1;
    return status;
}

void HGroundPointList::InsertPoint(HVGPoint* point) {
    if (point)
        workingList.Insert(point);
}

void HGroundPointList::AddReceiver(const HLegCrossing& crossing, float scale) {
    if (CrossedTypeCode(crossing) != kTypeReceiver)
        return;
    // FromBase is a fraction of the cut and scale the length of the cut, so x is a distance along
    // it; heights come in feet.
    const float x = crossing.FromBase() * scale;
    const float zg = crossing.Zground() * FeetToMetres;
    const float zt = crossing.Ztop() * FeetToMetres;
    const HVGGroundPoint ground(HPoint(x, zg), ModelFlowResistivity, 2, 0, 0);
    receiverPoint = new HVGReceiverPoint(ground, HPoint(x, zt));
    workingList.Insert(receiverPoint);
}

void HGroundPointList::AddTerrainPoint(const HLegCrossing& crossing, float scale) {
    const int16 type = CrossedTypeCode(crossing);
    if (type != kTypeElevationLine && type != kTypeTreeZone)
        return;
    if (crossing.FromBase() > 1.0f || crossing.FromBase() < 0.0f)
        return;
    const float x = crossing.FromBase() * scale;
    const float zg = crossing.Zground() * FeetToMetres;
    workingList.Insert(new HVGGroundPoint(HPoint(x, zg), ModelFlowResistivity, 2, 0, 0));
}

void HGroundPointList::AddBuilding(const HLegCrossing& crossing, float scale) {
    const auto* building = dynamic_cast<const FBuilding*>(crossing.CrossedObject());
    if (!building || CrossedTypeCode(crossing) != kTypeBuilding)
        return;
    const float x = crossing.FromBase() * scale;
    const float zg = crossing.Zground() * FeetToMetres;
    const float zt = crossing.Ztop() * FeetToMetres;
    const HVGGroundPoint ground(HPoint(x, zg), ModelFlowResistivity, 1, 0, 0);
    workingList.Insert(
        new HVGBuildingPoint(ground, HPoint(x, zt), 1.0f - building->buildingPercentage / 100.0f));
}

void HGroundPointList::AddRoadway(const HLegCrossing& crossing, float scale, float angle, int16 isSource) {
    const int16 type = CrossedTypeCode(crossing);
    FRoadway* roadway = nullptr;
    FRoadPoint* roadPoint = nullptr;
    FImageRoadway* image = nullptr;
    FImageRoadPoint* imagePoint = nullptr;
    if (type == kTypeRoadway) {
        roadway = dynamic_cast<FRoadway*>(crossing.CrossedObject());
        roadPoint = dynamic_cast<FRoadPoint*>(crossing.CrossedFirstPoint());
    } else if (type == kTypeImageRoadway) {
        image = dynamic_cast<FImageRoadway*>(crossing.CrossedObject());
        imagePoint = dynamic_cast<FImageRoadPoint*>(crossing.CrossedFirstPoint());
        // An image roadway refers to the real road and its point. What is loaded here stays loaded
        // until release() runs, which the failure path must do too.
        if (image)
            image->roadway.LoadTarget(roadway);
        if (imagePoint)
            imagePoint->roadPoint.LoadTarget(roadPoint);
    }
    auto release = [&] {
        if (image)
            image->roadway.UnloadTarget();
        if (imagePoint)
            imagePoint->roadPoint.UnloadTarget();
    };
    // A roadway whose road or road point cannot be had is not added either.
    if (!roadway || !roadPoint) {
        release();
        AcousticWarning(nullptr, " Error adding roadway to vertical geometry. ", GroundPointListFile, 120);
        return;
    }
    const float zg = crossing.Zground() * FeetToMetres;
    const float x = crossing.FromBase() * scale;
    float sigma = static_cast<float>(GroundFlowResistivityTable[0]);
    float h = MinimumRoadHalfWidth;
    const float width = roadway->width.value;
    // Half the road width as the cut crosses it: 24 ft at 30 degrees gives 12 ft / 0.5 = 24 ft, or
    // 7.3 m. A cut almost parallel to the road would divide by nearly zero, so it keeps the
    // minimum.
    if (angle >= 1e-5f || angle <= -1e-5f)
        h = static_cast<float>((width / 2.0f * FeetToMetres) /
                               std::fabs(std::sin(static_cast<double>(angle))));
    if (2.0f * width < h)
        h = 2.0f * width;
    if (h <= MinimumRoadHalfWidth)
        sigma = ModelFlowResistivity;
    const int16 structure = roadPoint->onStructure;
    if (isSource) {
        const HVGGroundPoint ground(HPoint(x, zg), sigma, 1, structure, 0);
        sourcePoint = new HVGSourcePoint(ground, HPoint(x, zg + 0.1f), HPoint(x, zg + 5.0f * FeetToMetres),
                                         HPoint(x, zg + 12.0f * FeetToMetres), 1);
        workingList.Insert(sourcePoint);
        // At the minimum half width no closing edge is added, so the source must not open a
        // surface, or RemoveRoadInteriors would go on looking for its end.
        if (h <= MinimumRoadHalfWidth)
            sourcePoint->SetPartOfRoad(0);
    } else if (x - h > 0.0f) {
        // This edge, marked 1, opens the surface and the one marked 2 closes it. A flow
        // resistivity holds from its point to the next one, so the opening edge carries that of
        // the road and the closing edge that of the model again.
        workingList.Insert(new HVGGroundPoint(HPoint(x - h, zg), sigma, 2, structure, 1));
    }
    // A receiver on the roadway stands on its surface: an ending edge beyond the receiver would end the
    // cut after it.
    if (h > MinimumRoadHalfWidth && x + h <= scale)
        workingList.Insert(new HVGGroundPoint(HPoint(x + h, zg), ModelFlowResistivity, 2, structure, 2));
    release();
}

HVGBarrierPoint HGroundPointList::MakeBarrierPoint(HLegCrossing& crossing, float scale, int16 index) const {
    const auto* point = dynamic_cast<const FBarrierPoint*>(crossing.CrossedFirstPoint());
    const float zt = crossing.Ztop() * FeetToMetres;
    const float zg = crossing.Zground() * FeetToMetres;
    const float inputHeight = zt - zg;
    const float x = crossing.FromBase() * scale;
    const float increment = point ? point->perturbationIncrement.value * FeetToMetres : 0.0f;
    const HVGGroundPoint ground(HPoint(x, zg), ModelFlowResistivity, 1, point ? point->onStructure : 0, 0);
    const float nrcLeft = point ? point->nrcLeft : 0.0f;
    const float nrcRight = point ? point->nrcRight : 0.0f;
    // With the sides swapped the coefficients change places: for 0.8 left and 0.2 right, the right
    // impedance is made from 0.8.
    const bool swapped = (crossing.Flags() & CrossingSidesSwapped) != 0;
    const HBarrierSurfaceImpedance right = HBarrierSurfaceImpedance::FromNRC(swapped ? nrcLeft : nrcRight);
    const HBarrierSurfaceImpedance left = HBarrierSurfaceImpedance::FromNRC(swapped ? nrcRight : nrcLeft);
    return HVGBarrierPoint(ground, HPoint(x, zt), inputHeight, increment, point ? point->perturbationsUp : 0,
                           point ? point->perturbationsDown : 0, right, left, &crossing, index);
}

void HGroundPointList::AddReflectingBarrier(HLegCrossing& crossing, float scale, int16 index) {
    if (CrossedTypeCode(crossing) != kTypeBarrier)
        return;
    const HVGBarrierPoint b = MakeBarrierPoint(crossing, scale, index);
    reflectingBarrierPoint = new HVGReflectiveBarrierPoint(
        HVGGroundPoint(b, 0), b.top, b.inputHeight, b.perturbationIncrement, b.perturbationsUp,
        b.perturbationsDown, b.rightImpedance, b.leftImpedance, b.intersection, b.intersectionIndex);
    workingList.Insert(reflectingBarrierPoint);
}

void HGroundPointList::AddBarrier(HLegCrossing& crossing, float scale, int16 index) {
    const auto* barrier = dynamic_cast<const FBarrier*>(crossing.CrossedObject());
    if (!barrier || CrossedTypeCode(crossing) != kTypeBarrier)
        return;
    // A barrier type other than 0 or 1 adds no point and gives no warning.
    if (barrier->barrierType == 0) {
        workingList.Insert(new HVGBarrierPoint(MakeBarrierPoint(crossing, scale, index)));
    } else if (barrier->barrierType == 1) {
        workingList.Insert(new HVGBermBarrierPoint(MakeBarrierPoint(crossing, scale, index),
                                                   barrier->topWidth.value * FeetToMetres, barrier->rise,
                                                   barrier->run));
    }
}

int16 HGroundPointList::RemoveRoadInteriors() {
    if (status == GroundPointListError)
        return 0;
    const std::vector<HVGPoint*> snapshot = workingList.Snapshot();
    // depth counts overlapping surfaces, so that an inner closing edge does not end the outer one:
    // marks 1, 1, 2, 2 give depths 1, 2, 1, 0 and one stretch. A surface still open at the end of
    // the list loses no points.
    int start = -1, depth = 0;
    for (int i = 0; snapshot[i]; ++i) {
        const int16 road = snapshot[i]->PartOfRoad();
        if (start == -1) {
            if (road == 1) {
                start = i;
                depth = 1;
            }
            continue;
        }
        if (road == 1)
            ++depth;
        else if (road == 2)
            --depth;
        if (depth == 0) {
            const int end = i;
            // The point before the end stays, unless it is an edge of a surface lying inside this one:
            // taken for the ground there it would give the rest of the surface the ground beside it.
            const int last = end - 1 > start && snapshot[end - 1]->PartOfRoad() != 0 ? end - 1 : end - 2;
            // With the opening edge at index 2 and the closing edge at 6, a plain point at 5 stays
            // while 3 and 4 go. Points for which IsKept holds leave the list without being freed.
            for (int k = start + 1; k <= last; ++k)
                workingList.Detach(snapshot[k], !IsKept(snapshot[k]));
            start = -1;
        }
    }
    return 1;
}

int16 HGroundPointList::AddStructureSupports() {
    if (status == GroundPointListError)
        return 0;
    const std::vector<HVGPoint*> snapshot = workingList.Snapshot();
    int start = -1;
    for (int i = 0; snapshot[i]; ++i) {
        const int16 structure = snapshot[i]->OnStructure();
        if (start == -1) {
            if (structure == 1)
                start = i;
            continue;
        }
        if (structure == 1)
            continue;
        if (structure != 0)
            return 0;
        const int last = i - 1;
        // The supports drop the ground by 20 m beside the structure: a run from x = 30 to x = 50
        // at height 10 gets points near 29.99998 and 50.00002 at height -10. The tiny offsets sort
        // them just outside the run. A source that begins the run gets no support before it.
        const HVGPoint& first = *snapshot[start];
        if (!IsSourcePoint(first) && !(start > 0 && snapshot[start - 1]->OnStructure() == 2))
            workingList.Insert(new HVGGroundPoint(HPoint(first.x - 2e-05f, first.y - 20.0f),
                                                  StructureSupportFlowResistivity, 1, 2, 0));
        if (snapshot[last + 1]->OnStructure() != 2)
            workingList.Insert(
                new HVGGroundPoint(HPoint(snapshot[last]->x + 2e-05f, snapshot[last]->y - 20.0f),
                                   StructureSupportFlowResistivity, 1, 2, 0));
        start = -1;
    }
    return 1;
}

int16 HGroundPointList::ProcessBerms() {
    if (status == GroundPointListError)
        return 0;
    const std::vector<HVGPoint*> snapshot = workingList.Snapshot();
    for (int i = 0; snapshot[i]; ++i) {
        auto* berm = dynamic_cast<HVGBermBarrierPoint*>(snapshot[i]);
        if (!berm || berm->IsPerturbable())
            continue;
        berm->SetPerturbable(1);
        berm->RestoreTop();
        ProcessBerm(berm);
        berm->SetPerturbable(0);
        Trace("Processing Berm");
    }
    return 1;
}

void HGroundPointList::ProcessBerm(HVGBermBarrierPoint* berm) {
    // The footprint is tested before the fit and again after it, because the fit moves the feet
    // and may bring other points between them.
    if (!berm || CheckBermFootprint(berm))
        return;
    Trace("Processing Berm");
    FitBermSides(berm);
    if (CheckBermFootprint(berm))
        return;
    if (berm->Position(0) != Own(*berm))
        AddBermOutline(berm);
}

int16 HGroundPointList::CheckBermFootprint(HVGBermBarrierPoint* berm) {
    const HVGGroundPoint& left = berm->bermPoints[0];
    const HVGGroundPoint& right = berm->bermPoints[3];
    const float increment = berm->PerturbationIncrement();
    for (HVGPoint* p : workingList) {
        // Despite its name, CanBeIgnored gives 1 for a point that must stay, as in DeletePoints;
        // such a point between the feet is a conflict.
        if (p == berm || !LessOrEqual(left, *p) || !LessOrEqual(*p, right) || p->CanBeIgnored() != 1)
            continue;
        // A barrier at the same x is accepted as long as the berm's perturbation increment is
        // zero.
        if (-1e-5f < increment && increment < 1e-5f && IsBarrierPoint(*p) && p->x == berm->x)
            continue;
        status = GroundPointListError;
        if (AcousticTrace) {
            *AcousticTrace << "Left Point ";
            left.HPoint::Print(*AcousticTrace);
            *AcousticTrace << std::endl << "Right Point ";
            right.HPoint::Print(*AcousticTrace);
            *AcousticTrace << std::endl << "Error Point " << *p << std::endl;
        }
        return 1;
    }
    return 0;
}

void HGroundPointList::FitBermSides(HVGBermBarrierPoint* berm) {
    const std::vector<HVGPoint*> snapshot = workingList.Snapshot();
    int index = -1;
    for (int i = 0; snapshot[i]; ++i)
        if (snapshot[i] == berm)
            index = i;
    if (index < 0)
        return;
    FitBermSide(snapshot, index, 0, berm);
    FitBermSide(snapshot, index, 3, berm);
}

void HGroundPointList::FitBermSide(const std::vector<HVGPoint*>& snapshot, int index, int side,
                                   HVGBermBarrierPoint* berm) {
    if (status == GroundPointListError)
        return;
    HVGGroundPoint* points = berm->bermPoints;
    const bool left = side == 0;
    HVGGroundPoint& foot = points[left ? 0 : 3];
    HVGGroundPoint& corner = points[left ? 1 : 2];
    HSegment top(Own(points[1]), Own(points[2]));
    HSegment slope =
        left ? HSegment(Own(points[0]), Own(points[1])) : HSegment(Own(points[2]), Own(points[3]));
    // result becomes 0 where the ground meets the flat top and 1 where it meets the side slope; -1
    // means that no meeting was found.
    int result = -1;
    HPoint hit;
    if (foot == corner) {
        result = 0;
        hit = Own(foot);
    } else {
        const int count = static_cast<int>(snapshot.size()) - 1;
        // The search walks outward from the berm, one ground segment at a time, and stops at the
        // first hit. The top is tried before the slope, since ground that cuts the top leaves no
        // side to fit.
        for (int k = index; result == -1 && (left ? k > 0 : k + 1 < count); k += left ? -1 : 1) {
            HSegment ground = left ? HSegment(Own(*snapshot[k - 1]), Own(*snapshot[k]))
                                   : HSegment(Own(*snapshot[k]), Own(*snapshot[k + 1]));
            if (ground.Intersect(top, hit)) {
                result = 0;
            } else if (ground.Intersect(slope, hit)) {
                result = 1;
            } else {
                // The slope may end before it reaches the ground, so its line is extended. Such a
                // hit counts only outward of the top corner and before the outer end of this
                // ground segment; otherwise the next segment is tried.
                hit = ground.line.Intersect(slope.line);
                if (!IsUnset(hit)) {
                    if (left && hit < Own(points[1]) && hit > ground.p1)
                        result = 1;
                    if (!left && hit > Own(points[2]) && hit < ground.p2)
                        result = 1;
                }
            }
        }
    }
    if (result == 0) {
        // The top now ends where the ground cuts it, and the unset foot is skipped when the
        // outline is added.
        corner = HVGGroundPoint(hit, 300.0f, 1, 0, 0);
        foot.Set(UnsetCoordinate, UnsetCoordinate);
    } else if (result == 1) {
        foot.Set(hit.x, hit.y);
    } else {
        Trace(left ? "No Left Berm intersection found!" : "No Right Berm intersection found!");
        status = GroundPointListError;
    }
}

void HGroundPointList::AddBermOutline(HVGBermBarrierPoint* berm) {
    // A failed fit on either side ends here, so no partial outline enters the list.
    if (status == GroundPointListError)
        return;
    const std::vector<HVGPoint*> snapshot = workingList.Snapshot();
    HVGGroundPoint* points = berm->bermPoints;
    // A foot that coincides with its corner is unset, so that the outline does not get the same
    // point twice.
    if (points[0] == points[1])
        points[0].Set(UnsetCoordinate, UnsetCoordinate);
    if (points[3] == points[2])
        points[3].Set(UnsetCoordinate, UnsetCoordinate);
    const HVGGroundPoint& low = IsUnset(Own(points[0])) ? points[1] : points[0];
    const HVGGroundPoint& high = IsUnset(Own(points[3])) ? points[2] : points[3];
    for (int i = 0; snapshot[i]; ++i) {
        HVGPoint* p = snapshot[i];
        if (!LessOrEqual(low, *p) || !LessOrEqual(*p, high))
            continue;
        // A barrier at the berm's own x stays; the outline replaces the other points from low to
        // high, both included.
        if (IsBarrierPoint(*p) && p->x == berm->x)
            continue;
        workingList.Detach(p, !IsKept(p));
    }
    for (int i = 0; i < 4; ++i) {
        if (IsUnset(Own(points[i])))
            continue;
        // On a narrow top the two corners almost coincide, so corner 1 stands for both.
        if (i == 2 && berm->TopWidth() < MinimumBermTopWidth)
            continue;
        workingList.Insert(new HVGGroundPoint(points[i], 0));
    }
}

int16 HGroundPointList::ReprocessPoint(HVGPoint* point) {
    if (!point || point->RestoreTop() == 0)
        return 0;
    if (auto* berm = dynamic_cast<HVGBermBarrierPoint*>(point))
        ProcessBerm(berm);
    return 1;
}

int16 HGroundPointList::ReprocessBerms() {
    // Despite the name, RestoreTop is called on points of all kinds. The return value is 1 in any
    // case, so a berm that fails shows only in status.
    const std::vector<HVGPoint*> snapshot = workingList.Snapshot();
    for (int i = 0; snapshot[i]; ++i)
        ReprocessPoint(snapshot[i]);
    return 1;
}

int HGroundPointList::IndexOf(const HVGPoint* point) const {
    int i = 0;
    for (const HVGPoint* p : workingList) {
        if (p == point)
            return i;
        ++i;
    }
    return -1;
}

int16 HGroundPointList::ReplaceByGroundPoint(HVGPoint* point, int16 permanent) {
    auto* ground = GroundOf(point);
    if (!ground)
        return 0;
    workingList.Detach(point, false);
    // The copy is taken before the point can be freed, because its data comes from that same
    // point.
    auto* replacement = new HVGGroundPoint(*ground, 0);
    replacement->Classify(2);
    replacement->onStructure = 0;
    workingList.Insert(replacement);
    // A permanent replacement frees the old point and clears whichever role pointer named it. A
    // temporary one leaves the old point alive, so that a master list can bring it back, and marks
    // the replacement, which DeletePoints frees on removal.
    if (permanent == 1) {
        replacement->SetZeroBarrierGP(0);
        if (point == sourcePoint)
            sourcePoint = nullptr;
        if (point == receiverPoint)
            receiverPoint = nullptr;
        if (point == reflectingBarrierPoint)
            reflectingBarrierPoint = nullptr;
        delete point;
    } else {
        replacement->SetZeroBarrierGP(1);
    }
    return 1;
}

// -------------------------------------------------------------------------------------------------
// HSimpleGroundPointList

HSimpleGroundPointList::~HSimpleGroundPointList() {
    Reset();
}

int16 HSimpleGroundPointList::Reset() {
    // Saved states go first, as they hold addresses of the points. Points in both lists then leave
    // the working list unfreed, so that emptying the two lists frees each point once.
    saved.clear();
    for (HVGPoint* p : masterList)
        workingList.Detach(p, false);
    workingList.Empty(true);
    masterList.Empty(true);
    status = 2;
    sourcePoint = nullptr;
    receiverPoint = nullptr;
    reflectingBarrierPoint = nullptr;
    return 0;
}

void HSimpleGroundPointList::Print() const {
    if (!AcousticTrace)
        return;
    *AcousticTrace << "<<<Working List>>>" << std::endl;
    HGroundPointList::Print();
    *AcousticTrace << "<<<Master List>>>" << std::endl;
    for (const HVGPoint* p : masterList)
        *AcousticTrace << *p << std::endl;
}

int16 HSimpleGroundPointList::ReplaceByGroundPoint(HVGPoint* point, int16 permanent) {
    if (permanent == 1) {
        // The base method deletes the point, so the master list and the saved states must let go
        // of it beforehand. The replacement is not in the master list: without a SaveToMaster, the
        // next RestoreFromMaster frees it.
        masterList.Detach(point, false);
        const HVGGroundPoint* ground = GroundOf(point);
        std::erase_if(saved, [ground](const SavedPoint& s) { return ground && s.point == ground; });
    }
    return HGroundPointList::ReplaceByGroundPoint(point, permanent);
}

int16 HSimpleGroundPointList::SaveToMaster() {
    Synchronise(workingList, masterList);
    saved.clear();
    // The states hold the ground part of a point only, so RestoreFromMaster does not undo changes
    // to the rest of it.
    for (HVGPoint* p : masterList)
        if (HVGGroundPoint* g = GroundOf(p)) {
            auto state = std::make_unique<HVGGroundPoint>();
            *state = *g;
            saved.push_back({g, std::move(state)});
        }
    return 0;
}

int16 HSimpleGroundPointList::RestoreFromMaster() {
    // Points taken out since the save return and points added since are freed; only then is the
    // saved ground data written back.
    Synchronise(masterList, workingList);
    for (const SavedPoint& s : saved)
        *s.point = *s.state;
    return 0;
}

int16 HSimpleGroundPointList::FinishBuild() {
    SaveToMaster();
    return 0;
}

void HSimpleGroundPointList::DeletePoints(float below, float above, int from, int to, bool keepRoadSurfaces) {
    // An index of -1 leaves that end of the range open. Neither the first point of the list nor
    // the last of the range is removed, because they can only be ends of a chord.
    if (from != -1 && from == to)
        return;
    workingList.SnapshotInto(scratch);
    const std::vector<HVGPoint*>& P = scratch;
    int n = static_cast<int>(P.size()) - 1;
    // The edges of a surface with nothing left between them (the snapshot closes with a null).
    const auto surfaceEdge = [&](int i) {
        return keepRoadSurfaces && ((P[i]->PartOfRoad() == 2 && P[i - 1]->PartOfRoad() == 1) ||
                                    (P[i]->PartOfRoad() == 1 && P[i + 1] && P[i + 1]->PartOfRoad() == 2));
    };
    if (to != -1 && to + 1 < n)
        n = to + 1;
    int j = from == -1 ? 1 : from;
    if (j < 1)
        j = 1;
    while (j < n) {
        // A point that must stay, or where the ground changes, cannot lie inside a chord, so the
        // next chord starts at the last such point.
        while (j < n - 1 && (P[j]->CanBeIgnored() == 1 ||
                             std::fabs(FlowResistivityOf(*P[j]) - FlowResistivityOf(*P[j - 1])) > 1e-6f))
            ++j;
        if (j >= n - 1)
            return;
        const int start = j - 1;
        int k = j;
        bool ok = true;
        while (ok && k < n - 1) {
            // The chord grows by one point at a time and the points inside it are measured again.
            // With 0.1 for both tolerances, take (0, 0), (10, 0.05), (20, 0), (30, 3): the chord
            // to the third point leaves the second 0.05 off, but the chord to the fourth leaves it
            // about 0.95 off. So k steps back and only the second point goes.
            ++k;
            const HSegment chord(Own(*P[start]), Own(*P[k]));
            for (int i = start + 1; i < k && ok; ++i) {
                const float d = chord.SignedDistance(Own(*P[i]));
                if (P[i]->CanBeIgnored() == 1 || FlowResistivityOf(*P[i]) != FlowResistivityOf(*P[i - 1]) ||
                    d < -below || d > above || surfaceEdge(i))
                    ok = false;
            }
        }
        if (!ok)
            --k;
        for (int i = start + 1; i < k; ++i) {
            if (AcousticTrace)
                *AcousticTrace << "Deleting Points" << *P[i] << std::endl;
            // Points of the master list are only taken out, so that RestoreFromMaster can bring
            // them back; temporary replacements and other points are freed. The trace comes first
            // because it reads the point.
            workingList.Detach(P[i], P[i]->IsZeroBarrierGP() != 0 || !masterList.Holds(P[i]));
        }
        j = k + 1;
    }
}

int16 HSimpleGroundPointList::AverageFlowResistivities(int from, int to, int16 includeFirst) {
    if (from != -1 && from == to)
        return 0;
    const std::vector<HVGPoint*> P = workingList.Snapshot();
    int n = static_cast<int>(P.size()) - 1;
    int i = from == -1 ? 1 : from;
    if (includeFirst)
        i = 0;
    if (to != -1 && n - 1 > to)
        n = to + 1;
    int first = i, last = i;
    double sum = 0.0, total = 0.0;
    int16 result = 0;
    auto length = [&](int k) { return static_cast<double>(HSegment(Own(*P[k]), Own(*P[k + 1])).Length()); };
    for (; i < n; ++i) {
        const auto* ground = GroundOf(P[i]);
        // Such a point closes the group before it and opens the next, of which it is the first
        // member.
        const bool hpp = ground && ground->TopIsHPP() && !IsReflectiveBarrierPoint(*P[i]);
        if (hpp || i == n - 1) {
            // Short groups keep their values: four points are needed, three when the group begins
            // at index 1, and two with includeFirst.
            if (first + 2 < last || (first == 1 && first + 1 < last) || (includeFirst && first + 1 <= last)) {
                // This is a mean of logarithms weighted by length: 10 m at 100 and 30 m at 10000
                // give (2 * 10 + 4 * 30) / 40 = 3.5, so 10^3.5 or about 3162.
                const float average = static_cast<float>(std::exp(2.302585093 * sum / total));
                for (int k = first; k <= last; ++k)
                    SetFlowResistivityOf(*P[k], average);
                result = 1;
            }
            first = last = i;
            // The last point starts no segment within the range, so it adds no length and keeps
            // its value.
            if (i < n - 1) {
                total = length(i);
                sum = std::log10(static_cast<double>(FlowResistivityOf(*P[i]))) * total;
            }
        } else {
            last = i;
            const double l = length(i);
            sum += std::log10(static_cast<double>(FlowResistivityOf(*P[i]))) * l;
            total += l;
        }
    }
    return result;
}

int16 HSimpleGroundPointList::RestoreFlowResistivities() {
    // The values come from the copy in each impedance, so no master list is needed; points that
    // DeletePoints removed do not return this way.
    for (HVGPoint* p : workingList)
        if (auto* g = GroundOf(p))
            g->impedance.flowResistivity = g->impedance.flowResistivityCopy;
    return 1;
}
