/*
 * Turns the vertical cut of one leg into a table of attenuations, a row for each source height and
 * a column for each band. Build loads the geometry; then, height by height, PrepareHeight reduces
 * the working point list to the points that matter, and CalculateAttenuations fits lines to them
 * and passes these to SoundPressureLevel. The steps share flags on the points, the hull lists, the
 * selected pair and the near point, so their order is fixed. Both methods also edit the working
 * list, so Restore has to bring it back before another height can start from the full cut.
 */
#include "ACOUSTIC/HAcousticPlane.h"

#include "ACOUSTIC/AcousticKernels.h"
#include "ACOUSTIC/AcousticModel.h"
#include "ACOUSTIC/AcousticWarning.h"
#include "ACOUSTIC/HVGGroundRegression.h"
#include "ACOUSTIC/HVGPoint.h"
#include "ACOUSTIC/SoundPressureLevel.h"

#include <algorithm>
#include <ostream>

namespace {

void Trace(const char* text) {
    if (AcousticTrace)
        *AcousticTrace << text << std::endl;
}

bool IsBarrierLike(const HVGPoint* p) {
    const int16 k = p->Kind();
    return k == BarrierPointKind || k == ReflectiveBarrierPointKind || k == BermPointKind;
}

HVGGroundPoint* AsGround(HVGPoint* p) {
    return GroundOf(p);
}

// A barrier-like point whose top is its own ground has no height here.
bool HasNoHeight(const HVGPoint* p) {
    return p->Position(0) == HPoint(p->x, p->y);
}

// The point's position at height h: only the source has several heights.
HPoint PositionAt(const HVGPoint* p, int16 h) {
    return p->Kind() == SourcePointKind ? p->Position(h) : p->Position(0);
}

// The cast rests on the kind test, and only the first point is looked at: a list that starts with
// anything else counts as having no source, which callers must test for.
const HVGSourcePoint* SourceOf(HSimpleGroundPointList& list) {
    const HVGPoint* first = list.GetWorkingList().First();
    return first && first->Kind() == SourcePointKind ? static_cast<const HVGSourcePoint*>(first) : nullptr;
}

// The edge that closes the roadway surface the source stands on (first in the list), counting the
// surfaces that begin and end on the way as the road interiors are counted; null when the source begins
// no surface.
const HVGPoint* SurfaceEndOfSource(const std::vector<HVGPoint*>& list) {
    if (list.empty() || !list[0] || list[0]->Kind() != SourcePointKind || list[0]->PartOfRoad() != 1)
        return nullptr;
    // With PartOfRoad values 1, 1, 2, 0, 2 the depth runs 1, 2, 1, 1, 0, so the fifth point is
    // returned and not the third, which closes the inner surface.
    int depth = 1;
    for (std::size_t i = 1; i < list.size() && list[i]; ++i) {
        if (list[i]->PartOfRoad() == 1)
            ++depth;
        else if (list[i]->PartOfRoad() == 2 && --depth == 0)
            return list[i];
    }
    return nullptr;
}

const HVGReceiverPoint* ReceiverOf(HSimpleGroundPointList& list) {
    HSortedPointList& w = list.GetWorkingList();
    if (w.IsEmpty())
        return nullptr;
    // Stepping back from the end needs at least one point, hence the empty test above.
    const HVGPoint* last = *std::prev(w.end());
    return last->Kind() == ReceiverPointKind ? static_cast<const HVGReceiverPoint*>(last) : nullptr;
}

} // namespace

// -------------------------------------------------------------------------------------------------

HAcousticPlane::HAcousticPlane() : vg(std::make_unique<HVerticalGeometry>()) {
    // The table has no initializer in the class, and RawAttenuation hands it out without a status
    // test, so it gets its values here.
    Fill(0.0f);
}

HAcousticPlane::~HAcousticPlane() = default;

// The return value is 0 on every path; a leg that could not be read shows in buildResult, which
// Status turns into PlaneGeometryError.
int16 HAcousticPlane::Build(HLegPackage* package) {
    buildResult = 0;
    if (package) {
        Trace("Calling vg->Build(list)");
        vg->Reset();
        buildResult = vg->Build(*package);
        // A leg that could not be read leaves no partial profile to be taken for a valid one.
        if (buildResult != 0)
            vg->Reset();
    } else {
        Trace("Calling vg->Build()");
        vg->Reset();
        vg->Build();
    }
    return 0;
}

// Undoes what preparing and evaluating a height did to the working list, such as barriers replaced
// by ground points. The berms come second because it is the restored list that they are processed
// in.
void HAcousticPlane::Restore() {
    vg->GroundPoints().RestoreFromMaster();
    vg->GroundPoints().ReprocessBerms();
}

void HAcousticPlane::Release() {
    vg->Reset();
}

// Works the status out afresh and stores it, whereas GetStatus only reads it. MarkBuilt stands
// left of the || so that it runs on each call, whatever buildResult holds. A geometry error takes
// precedence over a failed validation, and 0 is the value that lets Attenuation hand out the
// table.
uint16 HAcousticPlane::Status() {
    const bool error = vg->GroundPoints().MarkBuilt() == GroundPointListError || buildResult != 0;
    status = error ? PlaneGeometryError : uint16{0};
    // A profile that failed its validation cannot be evaluated: said here, it is not taken for a cut that
    // contributes nothing.
    if (!error && vg->GetStatus() == 0)
        status = vg->FailedStep() == 5 ? PlaneZonesUnpaired : PlaneProfileInvalid;
    return status;
}

void HAcousticPlane::Fill(float value) {
    for (auto& row : attenuation)
        for (float& v : row)
            v = value;
}

// -------------------------------------------------------------------------------------------------

int16 HSimpleAcousticPlane::PrepareHeight(int16 h) {
    HSimpleGroundPointList& list = vg->GroundPoints();
    // The loop runs over a snapshot because ReplaceByGroundPoint changes the list it would
    // otherwise be walking. HullSearch and PrunePathPoints refill the same scratch.
    list.GetWorkingList().SnapshotInto(scratch);
    for (HVGPoint* p : scratch)
        if (p && IsBarrierLike(p) && HasNoHeight(p))
            list.ReplaceByGroundPoint(p, 0);
    // Where the ground beside a roadway has the roadway's surface, its edges would go here, and the zones
    // would take the ground beyond for the roadway's.
    list.DeletePoints(PointMergeDistance, PointMergeHeight, -1, -1, vg->HasGroundZones());
    vg->ApplyGroundZones();
    // With the zones applied the roadway edges have done their work, so this call goes without the
    // last argument and can remove what the first one had to spare.
    list.DeletePoints(PointMergeDistance, PointMergeHeight, -1, -1);
    // Each step reads what the one before left: HullSearch sets the flags and hppCount, ChoosePair
    // picks the points that count, and the near point search looks between the flagged points.
    // Pruning follows because it spares the selected pair and the near point.
    HullSearch(h);
    ChoosePair();
    if (hppCount > 1)
        ResetNearPoint();
    else
        SearchNearPoint(h);
    PrunePathPoints();
    const HVGSourcePoint* source = SourceOf(list);
    const HVGReceiverPoint* receiver = ReceiverOf(list);
    if (source && receiver) {
        // ChoosePair closes its list with an empty pair, so index 0 exists even without hull
        // points, and both middles then stay null. With one hull point only middle1 is set.
        const HPointPair& pair = hppPairs[static_cast<std::size_t>(std::max<int16>(selectedPair, 0))];
        HPoint m1, m2;
        const HPoint* middle1 = nullptr;
        const HPoint* middle2 = nullptr;
        if (pair.first) {
            m1 = pair.first->Position(0);
            middle1 = &m1;
        }
        if (pair.second) {
            m2 = pair.second->Position(0);
            middle2 = &m2;
        }
        vg->ComputeTreeFraction(source->Position(h), receiver->Position(0), middle1, middle2);
    }
    return 1;
}

// Walks the upper hull: from the current point it goes to the later point with the steepest slope,
// then repeats from there. Take a source at (0, 0), tops at (10, 2) and (20, 3) and a receiver at
// (50, 1.5). The slopes from the source are 0.2, 0.15 and 0.03, so (10, 2) is next; from it they
// are 0.1 and -0.0125, so (20, 3) follows, then the receiver. That makes two hull points.
void HSimpleAcousticPlane::HullSearch(int16 h) {
    vg->GroundPoints().GetWorkingList().SnapshotInto(scratch);
    const std::vector<HVGPoint*>& list = scratch;
    for (HVGPoint* p : list)
        if (HVGGroundPoint* g = p ? AsGround(p) : nullptr)
            g->SetTopIsHPP(0);
    std::size_t current = 0;
    while (current + 1 < list.size() && list[current] && list[current]->Kind() != ReceiverPointKind) {
        long double best = -1.0e30L;
        std::size_t next = 0;
        const HPoint from = PositionAt(list[current], h);
        // The closing null of the snapshot is the only thing that ends this loop. As the
        // comparison is strict, the earlier of two points with equal slope is taken first, so
        // points in one line all join the hull.
        for (std::size_t q = current + 1; list[q]; ++q) {
            const long double slope = HSegment(from, PositionAt(list[q], h)).Slope();
            if (slope > best) {
                best = slope;
                next = q;
            }
        }
        // Index 0 can stand for "none found" because q starts beyond current and is at least 1.
        if (!next)
            break;
        if (list[next]->Kind() != ReceiverPointKind)
            if (HVGGroundPoint* g = AsGround(list[next]))
                g->SetTopIsHPP(1);
        current = next;
    }
    hppPoints.clear();
    for (HVGPoint* p : list)
        if (p && AsGround(p) && AsGround(p)->TopIsHPP())
            hppPoints.push_back(p);
    hppCount = static_cast<int16>(hppPoints.size());
}

// Lists the pairs of hull points and selects the one with the largest two-edge attenuation at
// SelectionFrequency. One or two hull points leave nothing to choose, and index 0 holds; four give
// six pairs, from 0-1, 0-2, 0-3 to 2-3. The comparison uses the source's tire point, whatever
// height is being prepared.
void HSimpleAcousticPlane::ChoosePair() {
    hppPairs.clear();
    selectedPair = 0;
    if (hppCount == 1 || hppCount == 2) {
        hppPairs.push_back({hppPoints[0], hppCount == 2 ? hppPoints[1] : nullptr});
    } else if (hppCount > 2) {
        for (int16 i = 0; i < hppCount; ++i)
            for (int16 j = static_cast<int16>(i + 1); j < hppCount; ++j)
                hppPairs.push_back({hppPoints[i], hppPoints[j]});
        HSimpleGroundPointList& list = vg->GroundPoints();
        const HVGSourcePoint* source = SourceOf(list);
        const HVGReceiverPoint* receiver = ReceiverOf(list);
        float best = 0.0f;
        bool any = false;
        for (std::size_t k = 0; source && receiver && k < hppPairs.size(); ++k) {
            const float v = TwoEdgeAttenuation(source->tirePoint, hppPairs[k].first->Position(0),
                                               hppPairs[k].second->Position(0), receiver->receiverPoint,
                                               SelectionFrequency);
            // A value of 0 or less cannot win, so selectedPair keeps its 0 if no pair gives more.
            // On a tie the earlier pair stays.
            if (v > 0.0f && (!any || v > best)) {
                best = v;
                any = true;
                selectedPair = static_cast<int16>(k);
            }
        }
    }
    hppPairs.push_back(HPointPair());
}

void HSimpleAcousticPlane::SearchNearPoint(int16) {}

bool HSimpleAcousticPlane::InSelectedPair(const HVGPoint* p) const {
    if (hppCount == 0 || selectedPair < 0 || selectedPair >= static_cast<int16>(hppPairs.size()))
        return false;
    const HPointPair& pair = hppPairs[static_cast<std::size_t>(selectedPair)];
    return p == pair.first || p == pair.second;
}

// hppPoints and hppCount still describe the whole hull afterwards; only the flags on the points
// narrow down to the selected pair.
void HSimpleAcousticPlane::ClearUnselectedHullFlags() {
    for (HVGPoint* p : hppPoints)
        if (!InSelectedPair(p))
            if (HVGGroundPoint* g = AsGround(p))
                g->SetTopIsHPP(0);
}

void HSimpleAcousticPlane::PrunePathPoints() {
    HSimpleGroundPointList& list = vg->GroundPoints();
    list.GetWorkingList().SnapshotInto(scratch);
    for (HVGPoint* p : scratch) {
        if (!p)
            continue;
        // Once there is a hull, a plain barrier outside the selected pair becomes ground.
        // Reflective barriers and berms stay as long as they have height.
        if (hppCount > 0 && p->Kind() == BarrierPointKind && !InSelectedPair(p))
            list.ReplaceByGroundPoint(p, 0);
        else if (IsBarrierLike(p) && HasNoHeight(p))
            list.ReplaceByGroundPoint(p, 0);
    }
    ClearUnselectedHullFlags();
}

// Fills row h in two passes. The low one keeps the near point and covers band 6 to SplitBand() -
// 1; the high one turns a near point that is a barrier into ground and covers SplitBand() to 20. A
// split band of 15 gives 6 to 14 and 15 to 20; with 23, the value without a near point, the first
// pass takes 6 to 22 and the second is skipped. Returns 0, with the row set to AttenuationFailure,
// when the cut cannot be evaluated.
int16 HSimpleAcousticPlane::CalculateAttenuations(int16 h) {
    const float fraction = vg->GetTreeFraction();
    HSimpleGroundPointList& list = vg->GroundPoints();
    const int16 n = static_cast<int16>(list.GetWorkingList().Count());
    if (AcousticTrace) {
        *AcousticTrace << " num_pts =  " << n << std::endl << " NHPP =  ";
        if (NearPoint())
            *AcousticTrace << *NearPoint();
        else
            *AcousticTrace << 0;
        *AcousticTrace << std::endl;
    }
    if (vg->GetStatus() == 0) {
        // An invalid cut contributes the failure value, never the attenuation of an earlier cut.
        for (float& v : attenuation[h])
            v = AttenuationFailure;
        return 0;
    }
    const HVGReflectiveBarrierPoint* reflecting = list.GetReflectingBarrierPoint();
    if (reflecting && HasNoHeight(reflecting)) {
        // This counts as evaluated: all rows are filled, not only row h, and the result is 1.
        Fill(1.0e-15f);
        return 1;
    }
    const HVGSourcePoint* source = SourceOf(list);
    const HVGReceiverPoint* receiver = ReceiverOf(list);
    if (!source || !receiver) {
        CountCutRejection(0);
        for (float& v : attenuation[h])
            v = AttenuationFailure;
        return 0;
    }
    const HPoint sourcePosition = source->Position(h);
    // The ten spare slots start as null, which leaves room for the closing null and for a list
    // that turns out longer than n.
    std::vector<HVGPoint*> points(static_cast<std::size_t>(n) + 10, nullptr);
    HRegressionLineSegment* segments[8] = {};
    for (int pass = 0; pass < 2; ++pass) {
        Trace(" Start of for loop. ");
        if (pass == 1 && (SplitBand() > 20 || !NearPoint()))
            continue;
        if (pass == 1) {
            HVGPoint* near = NearPoint();
            // This edits the working list itself, so the low pass has to be finished by now. A
            // near point of another kind stays in place.
            if (near->Kind() == BarrierPointKind || near->Kind() == ReflectiveBarrierPointKind)
                list.ReplaceByGroundPoint(near, 0);
        }
        std::fill(points.begin(), points.end(), nullptr);
        int16 taken = 0;
        for (HVGPoint* p : list.GetWorkingList()) {
            // The first test also keeps taken - 1 from being used as an index while nothing is
            // taken. A point with the same x as the last one taken is dropped, except a plain
            // barrier.
            const bool take = taken == 0 || p->x != points[static_cast<std::size_t>(taken - 1)]->x ||
                              p->Kind() == BarrierPointKind;
            if (!take) {
                if (AcousticTrace) {
                    *AcousticTrace << "Overlapping points" << std::endl
                                   << "Current Point " << *p << std::endl
                                   << "Prev. Point " << *points[static_cast<std::size_t>(taken - 1)]
                                   << std::endl;
                    if (NearPoint())
                        *AcousticTrace << "NHPP is " << *NearPoint() << std::endl;
                    else
                        *AcousticTrace << "NHPP is NULL" << std::endl;
                }
                continue;
            }
            if (taken == n)
                AcousticWarning(nullptr, " More points than expected. ", AcdPlaneFile, 226);
            // The array keeps its closing null whatever the count.
            if (taken + 1 >= static_cast<int16>(points.size()))
                break;
            if (AcousticTrace)
                *AcousticTrace << *p << std::endl;
            // A segment left from an earlier fit has to go before the regression works on the
            // point again.
            if (HVGGroundPoint* g = AsGround(p))
                g->FreeRegressionSegment();
            points[static_cast<std::size_t>(taken++)] = p;
        }
        if (taken > n)
            AcousticWarning(nullptr, " More points than expected. ", AcdPlaneFile, 247);
        for (auto& s : segments)
            s = nullptr;
        if (AcousticTrace)
            *AcousticTrace << " num_pts =  " << n << " srcH " << h << " frange " << pass << std::endl;
        HVGGroundRegression regression(points.data(), taken, h, pass == 0 ? 1 : 0);
        regression.Start();
        int free = 0;
        HSegment line;
        while (regression.Next(line) != -1) {
            HRegressionLineSegment* first = nullptr;
            HRegressionLineSegment* second = nullptr;
            regression.FitPair(first, second);
            // Either piece may be null. At most seven are stored, so the eighth slot is always
            // free for the null that ends the array.
            for (HRegressionLineSegment* piece : {first, second}) {
                if (!piece || free >= 7)
                    continue;
                segments[free] = piece;
                if (AcousticTrace) {
                    *AcousticTrace << " i " << free << "parent ";
                    if (piece->Parent())
                        *AcousticTrace << *piece->Parent();
                    else
                        *AcousticTrace << 0;
                    *AcousticTrace << std::endl;
                }
                ++free;
            }
            regression.Advance();
        }
        segments[free] = nullptr;
        {
            // The inner block ends the life of level, which was given the segments, before the
            // loop below frees them.
            SoundPressureLevel level(segments, sourcePosition, receiver->Position(0),
                                     const_cast<HVGReceiverPoint*>(receiver), fraction);
            Trace(" After creation of receiverlvl ");
            level.SetSource(sourcePosition);
            if (pass == 0) {
                level.EvaluateReusing(attenuation[h], 6, static_cast<int16>(SplitBand() - 1));
                Trace(" After CalculateSoundPressureLevel (Low)");
            } else {
                level.EvaluateReusing(attenuation[h], SplitBand(), 20);
                Trace(" After CalculateSoundPressureLevel (High)");
            }
        }
        // Segments are freed through their parent points; the array only lets go of its pointers.
        for (auto& s : segments) {
            if (s && s->Parent())
                if (HVGGroundPoint* g = AsGround(s->Parent()))
                    g->FreeRegressionSegment();
            s = nullptr;
        }
        Trace(" End of for loop. ");
    }
    // Only a full run sets the status to 0 and so opens the table through Attenuation; the early
    // returns leave the status as it was.
    status = 0;
    Trace("End HSimpleNHPPAcousPlane::CalculateAttenuations()");
    return 1;
}

// -------------------------------------------------------------------------------------------------

void HSimpleNHPPAcousPlane::ResetNearPoint() {
    nhpp = nullptr;
    // Band 23 is above the 20 that CalculateAttenuations tests against, so a reset means a single
    // pass.
    splitBand = 23;
    splitFrequency = BandCentreFrequencies[23];
}

// The frequency falls as the detour grows: a delta of 0.1 gives 1725 times FresnelSplitNumber, and
// 0.2 gives half of that. The band is the first whose centre is at or above the frequency, or 22
// when none from 0 to 21 is. A delta of -1 or closer to zero than 1e-5 gives band 23, which means
// no split and keeps zero out of the division.
void HSimpleNHPPAcousPlane::SplitFromDelta(float delta, int16& band, float& frequency) {
    if (delta == -1.0f || (delta > -1e-5f && delta < 1e-5f)) {
        band = 23;
        frequency = 10000.0f;
        return;
    }
    frequency = FresnelSplitNumber * 345.0f / (delta * 2.0f);
    band = 22;
    for (int16 b = 0; b <= 21; ++b) {
        if (BandCentreFrequencies[b] >= frequency) {
            band = b;
            break;
        }
    }
}

HVGPoint* HSimpleNHPPAcousPlane::Candidate(const std::vector<HVGPoint*>& list, int i, int j, int16 h,
                                           float& delta) const {
    const HPoint a = PositionAt(list[static_cast<std::size_t>(i)], h);
    const HPoint b = PositionAt(list[static_cast<std::size_t>(j)], h);
    float best = 1.0e30f;
    HVGPoint* chosen = nullptr;
    for (int k = i + 1; k < j; ++k) {
        HVGPoint* p = list[static_cast<std::size_t>(k)];
        if (p->Kind() == BuildingPointKind)
            continue;
        // Where a ground zone begins or ends the ground only changes its surface. As the near point it
        // would give the ground before it the source's surface (that of the roadway) and the ground after
        // it its own zone's, each over the whole of the two lines the ground is split into there.
        if (const HVGGroundPoint* g = p->AsGround(); g && g->zoneBoundary)
            continue;
        // Likewise the edges of another roadway's surface: as the near point either would give one
        // surface, pavement or the ground beside it, to the whole of a line that lies mostly on the other.
        // The edge that closes the source's own surface divides them truly.
        if (p->PartOfRoad() != 0 && p != sourceSurfaceEnd)
            continue;
        // The detour from the points themselves: as |ac| + |cb| - |ab| in single precision two candidates a
        // few millimetres apart would be told apart by the rounding of lengths of a hundred metres.
        const float d = static_cast<float>(PathDetour(a, PositionAt(p, h), b));
        if (d < best) {
            best = d;
            chosen = p;
        }
    }
    // Without an eligible point best is still 1e30 and the null returned with it is what the
    // caller has to test. A detour below zero is raised to zero, which SplitFromDelta reads as no
    // split.
    delta = best < 0.0f ? 0.0f : best;
    return chosen;
}

void HSimpleNHPPAcousPlane::SearchNearPoint(int16 h) {
    // Counts the source and the receiver along with the hull points: 2 without a hull point, 3
    // with one. From two hull points on it is 4, and no near point is sought.
    const int16 expected = static_cast<int16>(std::min<int16>(hppCount, 2) + 2);
    ResetNearPoint();
    if (expected >= 4)
        return;
    vg->GroundPoints().GetWorkingList().SnapshotInto(scratch);
    const std::vector<HVGPoint*>& list = scratch;
    // Must be set before Candidate runs, which passes over the other road edges but not this one.
    sourceSurfaceEnd = SurfaceEndOfSource(list);
    int noted[3] = {-1, -1, -1};
    int count = 0;
    for (int i = 0; list[static_cast<std::size_t>(i)]; ++i) {
        HVGPoint* p = list[static_cast<std::size_t>(i)];
        HVGGroundPoint* g = AsGround(p);
        // Wiping the flag of an earlier search leaves it on the point chosen below and no other.
        if (g)
            g->SetTopIsNHPP(0);
        const bool hull =
            (g && g->TopIsHPP()) || p->Kind() == SourcePointKind || p->Kind() == ReceiverPointKind;
        if (hull) {
            if (count < 3)
                noted[count] = i;
            ++count;
        }
    }
    // A mismatch is only reported; the tests of noted below keep a position that was not found
    // from being used as an index.
    if (count != expected)
        AcousticWarning(nullptr, " HPP Count Mismatch ", AcdPlaneFile, 374);
    HVGPoint* chosen = nullptr;
    float delta = 0.0f;
    if (expected == 2 && noted[0] >= 0 && noted[1] >= 0) {
        chosen = Candidate(list, noted[0], noted[1], h, delta);
    } else if (expected == 3 && noted[0] >= 0 && noted[1] >= 0 && noted[2] >= 0) {
        // The hull point divides the path, and each part offers its own candidate. Each is rated
        // by the two-edge attenuation it gives together with the hull point, the edges passed in
        // path order, and A wins a tie. If only one part has a candidate, it is taken unrated. The
        // delta kept is the detour within that part, not over the whole path.
        float da = 0.0f, db = 0.0f;
        HVGPoint* A = Candidate(list, noted[0], noted[1], h, da);
        HVGPoint* B = Candidate(list, noted[1], noted[2], h, db);
        if (A && B) {
            const HVGSourcePoint* source = SourceOf(vg->GroundPoints());
            const HVGReceiverPoint* receiver = ReceiverOf(vg->GroundPoints());
            const HPoint hull = list[static_cast<std::size_t>(noted[1])]->Position(0);
            float va = 0.0f, vb = 0.0f;
            if (source && receiver) {
                va = TwoEdgeAttenuation(source->Position(h), A->Position(0), hull, receiver->receiverPoint,
                                        SelectionFrequency);
                vb = TwoEdgeAttenuation(source->Position(h), hull, B->Position(0), receiver->receiverPoint,
                                        SelectionFrequency);
            }
            chosen = va >= vb ? A : B;
            delta = va >= vb ? da : db;
        } else {
            chosen = A ? A : B;
            delta = A ? da : db;
        }
    } else if (expected != 2 && expected != 3) {
        AcousticWarning(nullptr, "  Unexpected number of HPPs. ", AcdPlaneFile, 470);
        return;
    }
    // At or beyond the limit there is no near point: the reset above has already left nhpp null
    // and the band at 23.
    if (!chosen || delta >= NearPointPathLimit)
        return;
    SplitFromDelta(delta, splitBand, splitFrequency);
    nhpp = chosen;
    if (HVGGroundPoint* g = AsGround(chosen))
        g->SetTopIsNHPP(1);
}

void HSimpleNHPPAcousPlane::PrunePathPoints() {
    HSimpleGroundPointList& list = vg->GroundPoints();
    list.GetWorkingList().SnapshotInto(scratch);
    for (HVGPoint* p : scratch) {
        if (!p)
            continue;
        HVGGroundPoint* g = AsGround(p);
        const bool near = g && g->TopIsNHPP();
        // With a hull, only plain barriers are dropped for lying outside the selected pair, and
        // the near point is spared. Without one, every barrier-like point except the near point
        // becomes ground, reflective barriers and berms included.
        if (hppCount > 0 && p->Kind() == BarrierPointKind && !InSelectedPair(p) && !near)
            list.ReplaceByGroundPoint(p, 0);
        else if (IsBarrierLike(p) && HasNoHeight(p))
            list.ReplaceByGroundPoint(p, 0);
        else if (hppCount == 0 && !near && IsBarrierLike(p))
            list.ReplaceByGroundPoint(p, 0);
    }
    ClearUnselectedHullFlags();
}

// -------------------------------------------------------------------------------------------------

void HSimpleAcousticDesignPlane::CollectPerturbablePoints() {
    perturbablePoints.clear();
    for (HVGPoint* p : vg->GroundPoints().GetWorkingList())
        if (IsBarrierLike(p))
            if (auto* b = BarrierOf(p); b && b->IsPerturbable())
                perturbablePoints.push_back(p);
    // Counted before the closing null is added, so loops up to perturbableCount do not reach it.
    perturbableCount = static_cast<int16>(perturbablePoints.size());
    perturbablePoints.push_back(nullptr);
}

void HSimpleAcousticDesignPlane::BuildPerturbablePairs() {
    perturbablePairs.clear();
    const int16 n = perturbableCount;
    if (n >= 3) {
        // DropUnselectedPerturbablePoints leaves nulls in the list without lowering the count,
        // hence the test of both entries. Three points give the pairs 0-1, 0-2 and 1-2.
        for (int16 i = 0; i < n; ++i)
            for (int16 j = static_cast<int16>(i + 1); j < n; ++j)
                if (perturbablePoints[i] && perturbablePoints[j])
                    perturbablePairs.push_back({perturbablePoints[i], perturbablePoints[j]});
    } else if (n == 2) {
        perturbablePairs.push_back({perturbablePoints[0], perturbablePoints[1]});
    } else if (n == 1) {
        perturbablePairs.push_back({perturbablePoints[0], nullptr});
    }
    // Without perturbable points this empty pair is the one at index 0, and both selected points
    // come out null.
    perturbablePairs.push_back(HPointPair());
}

void HSimpleAcousticDesignPlane::SelectPerturbablePair() {
    selectedPerturbablePair = 0;
    if (vg->GetStatus() == 0) {
        // For an invalid cut the lists shrink to their closing entries, so no pointer into an
        // earlier cut survives in them.
        perturbablePoints.assign(1, nullptr);
        perturbablePairs.assign(1, HPointPair());
        perturbableCount = 0;
        return;
    }
    CollectPerturbablePoints();
    BuildPerturbablePairs();
    // Fewer than three points make one pair at most, and index 0 already selects it.
    if (perturbableCount < 3)
        return;
    HSimpleGroundPointList& list = vg->GroundPoints();
    const HVGSourcePoint* source = SourceOf(list);
    const HVGReceiverPoint* receiver = ReceiverOf(list);
    if (!source || !receiver)
        return;
    float best = 0.0f;
    bool any = false;
    // Stops short of the closing empty pair, whose null members would be dereferenced in the call.
    for (std::size_t k = 0; k + 1 < perturbablePairs.size(); ++k) {
        const float v = TwoEdgeAttenuation(source->tirePoint, perturbablePairs[k].first->Position(0),
                                           perturbablePairs[k].second->Position(0), receiver->receiverPoint,
                                           SelectionFrequency);
        if (v > 0.0f && (!any || v > best)) {
            best = v;
            any = true;
            selectedPerturbablePair = static_cast<int16>(k);
        }
    }
}

void HSimpleAcousticDesignPlane::DropUnselectedPerturbablePoints() {
    // If the selected index is outside the pairs, both are null and every perturbable point is
    // replaced.
    HVGPoint* keep1 = SelectedPerturbablePoint(0);
    HVGPoint* keep2 = SelectedPerturbablePoint(1);
    for (HVGPoint*& p : perturbablePoints) {
        if (!p || p == keep1 || p == keep2)
            continue;
        vg->GroundPoints().ReplaceByGroundPoint(p, 1);
        p = nullptr;
    }
    // With the reduced list saved as the master, a later Restore no longer brings the dropped
    // points back.
    vg->GroundPoints().SaveToMaster();
}

HVGPoint* HSimpleAcousticDesignPlane::SelectedPerturbablePoint(int16 which) const {
    if (perturbablePairs.empty() || selectedPerturbablePair < 0 ||
        selectedPerturbablePair >= static_cast<int16>(perturbablePairs.size()))
        return nullptr;
    const HPointPair& pair = perturbablePairs[static_cast<std::size_t>(selectedPerturbablePair)];
    // Any value of which other than 0 reads the second point, which is null when the pair holds a
    // single one.
    return which == 0 ? pair.first : pair.second;
}
