/*
 * Replaces the ground between the important points of a profile with fitted straight lines, one
 * pair of neighbouring important points at a time. The constructor picks those points; Start
 * selects the first pair, Next fits its line, FitPair cuts that line and hangs the pieces on
 * ground points, and Advance moves on until Next returns -1. FitPair works on the line and the two
 * indices that Next left in the object, so it has to run after Next and before Advance.
 */
#include "ACOUSTIC/HVGGroundRegression.h"

#include "ACOUSTIC/AcousticWarning.h"
#include "ACOUSTIC/HVGPoint.h"
#include "ACOUSTIC/ModelParameters.h"

#include <cmath>

namespace {

// A point for which GroundOf gives null counts as unflagged, so the selection code can ask this of
// points of different kinds.
int16 TopIsHPP(const HVGPoint& p) {
    const auto* g = GroundOf(&p);
    return g ? g->topIsHPP : 0;
}

int16 TopIsNHPP(const HVGPoint& p) {
    const auto* g = GroundOf(&p);
    return g ? g->topIsNHPP : 0;
}

HPoint Own(const HVGPoint& p) {
    return HPoint(p.x, p.y);
}

bool IsBarrierKind(const HVGPoint& p) {
    return IsBarrierPoint(p) || IsReflectiveBarrierPoint(p);
}

bool IsUnset(const HPoint& p) {
    return p == HPoint();
}

// In the units of x; the slack AttachRemovedPoints allows at either end of a piece before it adds
// a bounding entry.
constexpr float PatchGap = 1e-4f;

// The intercept is the height at x = 0, not at xa. Slope 0.1 and intercept 2 from x = 10 to 30
// give (10, 3) and (30, 5).
HSegment FittedLine(float xa, float xb, float slope, float intercept) {
    return HSegment(HPoint(xa, slope * xa + intercept), HPoint(xb, intercept + slope * xb));
}

} // namespace

// -------------------------------------------------------------------------------------------------
// LinearRegression

int16 LinearRegression::Fit(HVGPoint* const* points, int16 from, int16 to, float& slope, float& intercept) {
    slope = 0.0f;
    intercept = 0.0f;
    // Both ends are included, so from == to is a single point, which fixes no slope.
    if (from >= to)
        return -1;
    if (!points)
        return -2;
    sumX = sumXX = sumY = sumXY = sumYY = 0.0;
    for (int16 i = from; i <= to; ++i) {
        const double x = points[i]->x, y = points[i]->y;
        sumX += x;
        sumXX += x * x;
        sumY += y;
        sumXY += x * y;
        sumYY += y * y;
    }
    // Sums of products about the means, had from the raw sums. Points (0,1), (1,3), (2,5) give n =
    // 3, sxy = 13 - 3*9/3 = 4 and sxx = 5 - 3*3/3 = 2, hence slope 2 and intercept 3 - 1*2 = 1.
    const double n = to - from + 1;
    sxy = sumXY - sumX * sumY / n;
    sxx = sumXX - sumX * sumX / n;
    meanX = sumX / n;
    meanY = sumY / n;
    // Zero when the points share one x: a vertical run has no slope, and the division below would
    // fail.
    if (sxx == 0.0)
        return -3;
    slope = static_cast<float>(sxy / sxx);
    intercept = static_cast<float>(meanY - meanX * slope);
    return 0;
}

int16 LinearRegression::FitFixedIntercept(HVGPoint* const* points, int16 from, int16 to, float& slope,
                                          float& intercept) {
    slope = 0.0f;
    intercept = 0.0f;
    if (from >= to)
        return -1;
    if (!points)
        return -2;
    // Heights are taken from the first point's y but x is not shifted, so the line passes through
    // (0, b). That is the first point itself when its x is 0. For (0,2), (1,3), (2,6) the slope is
    // (1*1 + 2*4)/(1 + 4) = 1.8.
    const double b = points[from]->y;
    intercept = static_cast<float>(b);
    double xx = 0.0, yy = 0.0, xy = 0.0;
    for (int16 i = from; i <= to; ++i) {
        const double x = points[i]->x, y = points[i]->y - b;
        xx += x * x;
        yy += y;
        xy += y * x;
    }
    // These members now hold sums of heights measured from b; the other members keep what the last
    // Fit left.
    sumXX = xx;
    sumY = yy;
    sumXY = xy;
    // The intercept is already set here, so a caller that goes on after -4 gets a level line at
    // height b.
    if (xx == 0.0)
        return -4;
    slope = static_cast<float>(xy / xx);
    return 0;
}

int16 LinearRegression::FitThrough(HVGPoint* const* points, int16 from, int16 to, int16 anchor, float& slope,
                                   float& intercept) {
    slope = 0.0f;
    intercept = 0.0f;
    if (from >= to)
        return -1;
    if (!points)
        return -2;
    // With the anchor as origin, a line through it has the slope as its single unknown,
    // sum(xy)/sum(xx). Points (10,1), (20,2), (30,5) anchored at the first give 90/500 = 0.18.
    const double c = points[anchor]->x, b = points[anchor]->y;
    intercept = static_cast<float>(b);
    double xx = 0.0, yy = 0.0, xy = 0.0;
    for (int16 i = from; i <= to; ++i) {
        const double x = points[i]->x - c, y = points[i]->y - b;
        xx += x * x;
        yy += y;
        xy += y * x;
    }
    sumXX = xx;
    sumY = yy;
    sumXY = xy;
    if (xx == 0.0)
        return -4;
    slope = static_cast<float>(xy / xx);
    // Moves the intercept from the anchor back to x = 0, as FittedLine expects: 1 - 10*0.18 = -0.8
    // in the example above, which gives 1 again at x = 10.
    intercept = static_cast<float>(b - c * slope);
    return 0;
}

int16 LinearRegression::FitThroughFirst(HVGPoint* const* points, int16 from, int16 to, float& slope,
                                        float& intercept) {
    return FitThrough(points, from, to, from, slope, intercept);
}

int16 LinearRegression::FitThroughLast(HVGPoint* const* points, int16 from, int16 to, float& slope,
                                       float& intercept) {
    return FitThrough(points, from, to, to, slope, intercept);
}

// -------------------------------------------------------------------------------------------------
// HRegressionLineSegment

HRegressionLineSegment::~HRegressionLineSegment() {
    // The entries and the parent are plain pointers to points of the profile; dropping them
    // deletes no point.
    removedPoints.clear();
    parent = nullptr;
}

void HRegressionLineSegment::SetParent(HVGPoint* point) {
    // A second parent is reported but still takes the place of the first.
    if (parent)
        AcousticWarning(nullptr, " Parent already set  ", LeastSquaresFile, 869);
    parent = point;
}

void HRegressionLineSegment::AddRemoved(const HRegressRemovedPoint& entry) {
    auto it = removedPoints.begin();
    // Stops at the first entry that is not smaller, so an entry with an equal offset goes in front
    // of those already there.
    while (it != removedPoints.end() && it->offset < entry.offset)
        ++it;
    removedPoints.insert(it, entry);
    // A bounding entry may name a building that lies outside the segment or is already listed, so
    // it is left out of the count.
    if (!entry.bound && entry.point && IsBuildingPoint(*entry.point))
        ++buildingCount;
}

// -------------------------------------------------------------------------------------------------
// HVGGroundRegression

HVGGroundRegression::HVGGroundRegression(HVGPoint* const* source, int16 count, int16 freeFirst, int16 nhpp)
    : includeNHPP(nhpp), freeStart(freeFirst) {
    // Reads includeNHPP, which the initializer list must have set by now.
    FindImportantPoints(source, count);
}

void HVGGroundRegression::FindImportantPoints(HVGPoint* const* source, int16 count) {
    points.clear();
    for (auto& e : important)
        e = ImportantPoint();
    if (count < 0 || (count > 0 && !source))
        count = 0;
    points.assign(source, source + count);
    // The closing null is no point of the profile; PointCount leaves it out.
    points.push_back(nullptr);
    int filled = 0;
    // At most four of the five slots are filled. The last stays null and ends the walk over the
    // pairs.
    for (int16 i = 0; i < count && filled < 4; ++i) {
        const HVGPoint& p = *points[i];
        if (TopIsHPP(p) || (TopIsNHPP(p) && includeNHPP) || IsSourcePoint(p) || IsReceiverPoint(p))
            important[filled++] = {points[i], i};
    }
    // The search may stop at four points before it meets the receiver, or the profile may have
    // none. The last slot found is then overwritten with the profile's last point, so that the
    // pairs still reach its end.
    if (filled > 0 && !IsReceiverPoint(*important[filled - 1].point))
        important[filled - 1] = {points[count - 1], static_cast<int16>(count - 1)};
}

// The index test comes first because Advance can move pairIndex past the slots.
bool HVGGroundRegression::PairIsSet() const {
    return pairIndex >= 0 && pairIndex + 1 < 5 && important[pairIndex].point &&
           important[pairIndex + 1].point;
}

void HVGGroundRegression::Start() {
    pairIndex = 0;
    startIndex = important[0].index;
    endIndex = important[1].index;
}

void HVGGroundRegression::Advance() {
    // The indices can become -1 when no further pair exists, so they may be used again only after
    // Next has accepted the pair.
    ++pairIndex;
    if (pairIndex + 1 < 5) {
        startIndex = important[pairIndex].index;
        endIndex = important[pairIndex + 1].index;
    }
}

int16 HVGGroundRegression::Next(HSegment& out) {
    if (!PairIsSet())
        return -1;
    const int16 type = Regress(out, -1, -1);
    // Clamps the caller's copy alone. The member line, which Split cuts later, keeps its fitted
    // end.
    ClampLineEnd(out);
    return type;
}

int16 HVGGroundRegression::Regress(HSegment& out, int16 from, int16 to) {
    // A -1 in either argument selects the current pair; otherwise the given range replaces the
    // indices that LineType and Split read afterwards.
    if (from == -1 || to == -1) {
        if (!PairIsSet())
            return -1;
        startIndex = important[pairIndex].index;
        endIndex = important[pairIndex + 1].index;
    } else {
        startIndex = from;
        endIndex = to;
    }
    const int16 type = SelectType();
    const HVGPoint& S = *points[startIndex];
    const HVGPoint& E = *points[endIndex];
    float slope = 0.0f, intercept = 0.0f;
    switch (type) {
    case 1:
        regression.FitFixedIntercept(points.data(), startIndex, endIndex, slope, intercept);
        line = FittedLine(S.x, E.x, slope, intercept);
        break;
    case 2:
        regression.Fit(points.data(), startIndex, endIndex, slope, intercept);
        line = FittedLine(S.x, E.x, slope, intercept);
        break;
    case 3:
        line = HSegment(Own(S), Own(E));
        break;
    case 4:
        // At most one point lies between the ends, so one ground section stands for the pair: the
        // last one after a barrier, else the first. For indices 4 to 6 that is 5-6 or 4-5; for
        // neighbours both choices are the same section.
        if (IsBarrierPoint(S))
            line = HSegment(Own(*points[endIndex - 1]), Own(E));
        else
            line = HSegment(Own(S), Own(*points[startIndex + 1]));
        break;
    case 5:
        regression.FitThroughLast(points.data(), startIndex, endIndex, slope, intercept);
        line = FittedLine(S.x, E.x, slope, intercept);
        break;
    case 6:
        regression.FitThroughFirst(points.data(), startIndex, endIndex, slope, intercept);
        line = FittedLine(S.x, E.x, slope, intercept);
        break;
    default:
        AcousticWarning(nullptr, "  Invalid regression type!  ", LeastSquaresFile, 425);
        break;
    }
    out = line;
    return type;
}

// The order of the tests matters, as the first match wins: a pair that starts the profile with
// freeStart 0 gets type 1 even if both its ends are barriers.
int16 HVGGroundRegression::SelectType() const {
    const HVGPoint& S = *points[startIndex];
    const HVGPoint& E = *points[endIndex];
    if (startIndex == 0 && freeStart == 0)
        return 1;
    if (TopIsNHPP(S) && IsReceiverPoint(E))
        return 6;
    if (IsBarrierPoint(S) && IsBarrierPoint(E))
        return 3;
    // If either end is neither kind of path point, nothing pins the line and the plain fit is
    // used.
    if ((!TopIsNHPP(S) && !TopIsHPP(S)) || (!TopIsNHPP(E) && !TopIsHPP(E)))
        return 2;
    if (endIndex - startIndex <= 2)
        return 4;
    // Two barriers were dealt with above, so a barrier start means the other end is none, and the
    // line is pinned there. Otherwise it is pinned at the start.
    return IsBarrierPoint(S) ? 5 : 6;
}

int16 HVGGroundRegression::LineType() const {
    if (!PairIsSet())
        return 0;
    // Neighbouring points have no ground between them to replace; this code overrides the kinds of
    // the ends.
    if (endIndex - startIndex == 1)
        return 136;
    const HVGPoint& S = *points[startIndex];
    const HVGPoint& E = *points[endIndex];
    // The code is a sum of a start part (16, 32, 64) and an end part (2, 4, 8), which keeps
    // combinations distinct: a source and a raised barrier give 16 + 4 = 20. A start of another
    // kind leaves 0, and the resulting 2, 4 or 8 is reported as invalid by ClampLineEnd and Split.
    int16 startCode = 0;
    if (IsSourcePoint(S))
        startCode = 16;
    else if (IsBarrierKind(S))
        startCode = S.Position(0) != Own(S) ? 64 : 32;
    else if (IsGroundPoint(S) || IsBuildingPoint(S))
        startCode = 32;
    int16 endCode;
    if (IsReceiverPoint(E))
        endCode = 8;
    else if (IsBarrierKind(E))
        endCode = E.Position(0).y > E.y ? 4 : 2;
    else if (IsGroundPoint(E) || IsBuildingPoint(E))
        endCode = 2;
    else
        return 0;
    return static_cast<int16>(startCode + endCode);
}

void HVGGroundRegression::ClampLineEnd(HSegment& out) const {
    const int16 code = LineType();
    switch (code) {
    case 18:
    case 20:
    case 34:
    case 36:
    case 66:
    case 68:
        return;
    case 24:
    case 40:
    case 72:
    case 136: {
        const HVGPoint& E = *points[endIndex];
        // These codes end at a receiver or join neighbours. A fitted end beyond the point's
        // Position(0) is put back on the point itself.
        if (out.p2 > E.Position(0))
            out.Set(out.p1, Own(E));
        return;
    }
    default:
        AcousticWarning(nullptr, "  Invalid regression line type!  ", LeastSquaresFile, 500);
        return;
    }
}

int16 HVGGroundRegression::SplitAt(const HSegment& cutSegment, const HSegment& first,
                                   const HSegment& second) {
    HSegment cut(cutSegment);
    HPoint hit;
    if (!cut.Intersect(line, hit))
        return 0;
    // Copied before the parts are assigned, because Split passes firstPart or secondPart itself as
    // first or second.
    const HPoint start = first.p1, end = second.p2;
    // Keeps the cut between the outer ends, so that neither part runs backwards.
    if (hit < start)
        hit = start;
    else if (hit > end)
        hit = end;
    firstPart = HSegment(start, hit);
    secondPart = HSegment(hit, end);
    return 1;
}

int16 HVGGroundRegression::Split(const HSegment*& out1, const HSegment*& out2) {
    // The results point at the members firstPart and secondPart, which the next Split overwrites.
    out1 = out2 = nullptr;
    const int16 code = LineType();
    const HVGPoint& S = *points[startIndex];
    const HVGPoint& E = *points[endIndex];
    int16 split = 0;
    switch (code) {
    case 18:
    case 34:
        firstPart = line;
        // The end is on the ground: the fitted line runs to where it meets the last ground
        // section, and that section leads on to the end point.
        split = SplitAt(HSegment(Own(*points[endIndex - 1]), Own(E)), firstPart,
                        HSegment(Own(*points[endIndex - 1]), Own(E)));
        break;
    case 20:
    case 36:
        firstPart = line;
        // The end is a raised barrier: the cut is its face, from the foot to Position(0).
        split = SplitAt(HSegment(Own(E), E.Position(0)), firstPart, HSegment(Own(E), E.Position(0)));
        break;
    case 40:
        // A start of this kind keeps its whole line, with no piece of the first ground section
        // before it.
        if (TopIsNHPP(S)) {
            firstPart = line;
            out1 = &firstPart;
            return code;
        }
        secondPart = line;
        split = SplitAt(HSegment(Own(S), Own(*points[startIndex + 1])),
                        HSegment(Own(S), Own(*points[startIndex + 1])), secondPart);
        break;
    case 66:
    case 72:
        secondPart = line;
        // The start is a raised barrier: the first part follows its face from the foot to the cut,
        // and the fitted line goes on from there.
        split = SplitAt(HSegment(Own(S), S.Position(0)), HSegment(Own(S), S.Position(0)), secondPart);
        break;
    case 24:
    case 68:
    case 136:
        firstPart = line;
        out1 = &firstPart;
        return code;
    default:
        AcousticWarning(nullptr, "  Invalid regression line type!  ", LeastSquaresFile, 736);
        return code;
    }
    if (!split) {
        // The line passes beside the cut (below a barrier's foot, say): the pair keeps its whole line
        // rather than losing its part of the ground.
        firstPart = line;
        out1 = &firstPart;
        return code;
    }
    // A part this short is rounding at the cut and would make a segment with no usable direction.
    const bool shortPart = std::fabs(firstPart.Length()) < 1e-5L || std::fabs(secondPart.Length()) < 1e-5L;
    const bool verticalSecond = std::fabs(secondPart.p1.x - secondPart.p2.x) < 1e-5f;
    // One piece is kept here. At a barrier end the second part would run up the barrier's face,
    // which is no ground.
    if (shortPart || code == 36 || code == 20 || verticalSecond) {
        if (code == 36 || code == 20) {
            // Limits a steep fall towards the barrier to ten barrier heights below its foot. With
            // the foot at 2 and the top at 5 the limit is 2 - 10*3 = -28; a lower end is raised to
            // it at the same x.
            const float limit = E.y - 10.0f * (E.Position(0).y - E.y);
            if (firstPart.p2.y < limit && firstPart.Slope() < MinimumRegressionSlope)
                firstPart.Set(firstPart.p1, HPoint(firstPart.p2.x, limit));
        } else {
            // The uncut line replaces the first part, so the dropped part leaves no hole in the
            // ground.
            firstPart = line;
        }
        out1 = &firstPart;
    } else {
        out1 = &firstPart;
        out2 = &secondPart;
    }
    return code;
}

int16 HVGGroundRegression::AttachRemovedPoints(int16 index, const HSegment& piece,
                                               HRegressionLineSegment*& out) {
    out = nullptr;
    if (index < 0 || index >= PointCount())
        return 0;
    auto* P = GroundOf(points[index]);
    if (!P)
        return 0;
    P->MakeRegressionSegment();
    out = P->RegressionSegment();
    out->SetParent(P);
    const float px = P->x;
    // Tells a piece that begins at its parent from one that a split has started elsewhere; the
    // tolerance absorbs rounding in x.
    out->SetStartsAtParent(piece.p1.x - 1e-6f <= px && px <= piece.p1.x + 1e-6f ? 1 : 0);
    out->Segment() = piece;
    const float x1 = piece.p1.x, x2 = piece.p2.x;
    const float run = x2 - x1;
    const auto along = [&](float x) { return run != 0.0f ? (x - x1) / run : 0.0f; };
    int16 i = index;
    // Relies on x rising along the profile. Afterwards i is the first point not taken, which the
    // end bound below uses. For a piece from x = 10 to 30 with its parent at 10, a point at 15
    // gets offset 5 and fraction 0.25.
    for (; i <= endIndex && i < PointCount(); ++i) {
        HVGPoint* point = points[i];
        if (point->x > x2)
            break;
        out->AddRemoved({point, point->x - px, along(point->x)});
    }
    // A segment that changes its ground along it is weighed patch by patch, so its patches must cover it
    // from end to end: a split can start it beyond its parent's ground, or end it short of the next point.
    // A gap narrower than a patch can be is rounding.
    const auto& removed = out->RemovedPoints();
    if (!removed.empty() && removed.front().point->x > x1 + PatchGap) {
        // Walks back to the last point at or before the piece's start. With the start at 12, the
        // parent at 15 and a point at 10, that point is added with offset -3, which sorts it to
        // the front.
        int16 j = static_cast<int16>(index - 1);
        while (j > 0 && points[j]->x > x1)
            --j;
        if (j >= 0 && points[j]->x <= x1)
            out->AddRemoved({points[j], x1 - px, 0.0f, 1});
    }
    // The list is a reference, so a start bound added above counts here. A piece with a single
    // entry gets no end bound.
    if (removed.size() > 1 && removed.back().point->x < x2 - PatchGap) {
        HVGPoint* beyond = i <= endIndex && i < PointCount() ? points[i] : removed.back().point;
        out->AddRemoved({beyond, x2 - px, 1.0f, 1});
    }
    return 1;
}

int16 HVGGroundRegression::FitPair(HRegressionLineSegment*& first, HRegressionLineSegment*& second) {
    first = second = nullptr;
    const HSegment* piece1 = nullptr;
    const HSegment* piece2 = nullptr;
    Split(piece1, piece2);
    // Copies: attaching may not disturb the pieces, but keep them apart from later splits.
    if (piece1) {
        const HSegment piece(*piece1);
        AttachRemovedPoints(startIndex, piece, first);
        if (IsUnset(piece.p1))
            AcousticWarning(nullptr, "  Strange Point (0)  ", LeastSquaresFile, 817);
        if (IsUnset(piece.p2))
            AcousticWarning(nullptr, "  Strange Point (1)  ", LeastSquaresFile, 819);
        if (!first || !first->Parent())
            AcousticWarning(nullptr, "  No Parent for regression line  ", LeastSquaresFile, 821);
    }
    if (piece2) {
        const HSegment piece(*piece2);
        // Finds the last point of the pair at or before the start of the second piece.
        int16 k = endIndex;
        while (startIndex < k && piece.p1.x < points[k]->x)
            --k;
        const auto* ground = GroundOf(points[k]);
        // A point carries one segment. If the cut falls before the next point, k is still the
        // parent of the first piece, so the second hangs on the point after it. This needs the
        // first piece to be attached already.
        const int16 index = ground && ground->RegressionSegment() ? static_cast<int16>(k + 1) : k;
        AttachRemovedPoints(index, piece, second);
        if (IsUnset(piece.p1))
            AcousticWarning(nullptr, "  Strange Point (3)  ", LeastSquaresFile, 838);
        if (IsUnset(piece.p2))
            AcousticWarning(nullptr, "  Strange Point (4)  ", LeastSquaresFile, 840);
        if (!second || !second->Parent())
            AcousticWarning(nullptr, "  No Parent for regression line  ", LeastSquaresFile, 842);
    }
    return 1;
}
