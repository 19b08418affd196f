/*
 * Works out where the sight lines from a design's receivers to nearby roads cross its barrier
 * segments, and in a later pass whether the chosen barrier heights block them.
 * CalculateLineOfSight flushes the old lines, then goes through barrier segments, receivers and
 * roads, clips the road segments to the distance limit and passes them to MakeLosLines, which
 * stores its results through AddLosLine. UpdateLineOfSightStatus runs on the stored lines: it
 * pairs them with perturbations by the segment's first barrier point and rates them with
 * LosStatusAtSegment. Objects kept beyond a set's cursor are retained, so every exit has to pass
 * the matching releases.
 */
#include "CALCSND/LOS.h"

#include "CALCSND/geometry/CalcGeometry.h"
#include "CALCSND/geometry/FSegment.h"
#include "CALCSND/geometry/PointPosition.h"
#include "CALCSND/inputcheck/CalculationInput.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "platform/base/FResourceString.h"
#include "platform/base/ProgressGauge.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kEps = 1e-7;

// Where point lies against the triangle of the receiver r and the base b0-b1.
PointPosition ClassifyPoint(const FPoint& point, const FPoint& r, const FPoint& b0, const FPoint& b1) {
    PointPosition position;
    const double dx = double(b1.x.value) - b0.x.value, dy = double(b1.y.value) - b0.y.value;
    if (std::fabs(dx) <= kEps && std::fabs(dy) <= kEps)
        return position;
    const double px = double(point.x.value) - r.x.value, py = double(point.y.value) - r.y.value;
    const double wx = double(b0.x.value) - r.x.value, wy = double(b0.y.value) - r.y.value;
    // c and e measure how far point and the base lie from r, across the base direction, so c / e
    // is 0 at the receiver and 1 on the base. With r at (0,0), base (-10,20) to (10,20) and point
    // (0,10), c is 200 and e 400, which gives fromBase 0.5 and alongBase 100 / 200 = 0.5. A point
    // beyond the base gives a negative fromBase.
    const double c = dx * py - dy * px;
    if (std::fabs(c) > kEps) {
        const double e = dx * wy - dy * wx;
        // When the receiver lies on the base line, e vanishes and the quotient has no meaning, so
        // 0 is used instead.
        const float fromBase = std::fabs(e) > kEps ? float(1.0 - c / e) : 0.0f;
        const float alongBase = float((px * wy - py * wx) / c);
        SetPointPosition(position, alongBase, fromBase);
    } else {
        // The ray from r to point runs parallel to the base and never meets it at one place. Only
        // a sign is left to report: positive when point lies in the direction b0 to b1, negative
        // when opposite, 0 when it coincides with r.
        const double value = std::fabs(px) > kEps ? px * dx : std::fabs(py) > kEps ? py * dy : 0.0;
        SetParallelPosition(position, float(value));
    }
    return position;
}

// MakeLosLines accepts region 4 for a road end seen against the barrier and region 0 for a barrier
// point seen against the road.
int16 Region(const PointPosition& p) {
    return int16(p.flags & 0x7);
}

FPoint At(const FPoint& a, const FPoint& b, float t) {
    FPoint p;
    p.x.value = a.x.value + t * (b.x.value - a.x.value);
    p.y.value = a.y.value + t * (b.y.value - a.y.value);
    p.z.value = a.z.value + t * (b.z.value - a.z.value);
    return p;
}

// The points of a polyline object in order, each held until the list goes.
class PointList {
public:
    // A null object or one without a point set gives an empty list with status PtOK. After a read
    // error the points read so far stay in the list and status keeps the code.
    explicit PointList(FPolylineObject* object) {
        FPointOnDemandLSet* set = object ? object->GetPointSet() : nullptr;
        if (!set)
            return;
        FPoint* p = nullptr;
        for (status = set->Get(p, 0, PtFromStart); status == PtOK; status = set->Get(p, 1, PtFromCurrent)) {
            // Retained before PutBack gives up the cursor's hold, so that the pointer stays usable
            // after the cursor moves on.
            p->Retain();
            points.push_back(p);
            set->PutBack(p);
        }
        if (status == PtEndOfSet)
            status = PtOK;
    }
    ~PointList() {
        for (FPoint* p : points)
            p->Release();
    }
    // A copy would release the same points a second time in its destructor.
    PointList(const PointList&) = delete;
    PointList& operator=(const PointList&) = delete;
    std::vector<FPoint*> points;
    int16 status = PtOK;
};

// What stays the same for one barrier segment and one receiver, except roadway and roadPoint,
// which the caller sets anew for each road segment before calling MakeLosLines.
struct Context {
    FBarrierDesign& design;
    PtBase* db;
    float subsource;
    FBarrier* barrier;
    FBarrierPoint* b1;
    FBarrierPoint* b2;
    bool barrierFirst;
    FReceiver* receiver;
    const FPoint* r;
    float zR;
    FRoadway* roadway;
    FRoadPoint* roadPoint;
};

int16 Make(Context& c, const FPoint& crossing, const FPoint& source, int line) {
    // The line is filed under b1, the segment's first point, even when it crosses at b2;
    // UpdateLineOfSightStatus finds lines by that point. AddLosLine gives up the reference, so los
    // must not be used after the call.
    auto* los = new FLosLine(crossing, source, c.roadway, c.roadPoint, c.barrier, c.b1, c.receiver);
    const int16 code = AddLosLine(c.design.losLines, los, c.db);
    if (code)
        ReportDBError(nullptr, code, kLosFile, line);
    return code;
}

// The sight lines of one barrier segment, one receiver and the clipped roadway segment s0-s1.
int16 MakeLosLines(Context& c, const FPoint& s0, const FPoint& s1, bool roadFirst, int16& made) {
    const float h = c.subsource;
    // Neighbouring road segments share a point, so the first end is taken only when no earlier
    // segment has covered it. For points A, B, C all within the limit, A-B yields A and B, and B-C
    // yields only C; without this the sight line to B would be stored twice.
    for (int k = roadFirst ? 0 : 1; k < 2; ++k) {
        const FPoint& p = k == 0 ? s0 : s1;
        const PointPosition pos = ClassifyPoint(p, *c.r, *c.b1, *c.b2);
        if (Region(pos) != 4)
            continue;
        // In plan the crossing is where the ray from the receiver to the road end meets the
        // barrier. The z that At interpolates is the barrier's ground and is replaced below by the
        // height of the sight line.
        FPoint crossing = At(*c.b1, *c.b2, pos.alongBase);
        const float zS = p.z.value + h;
        // Goes from the source height towards the receiver height: with zS 5, zR 25 and a ratio of
        // 0.25 the sight line crosses at 10.
        crossing.z.value = zS + OneMinusBaseRayRatio(pos) * (c.zR - zS);
        FPoint source;
        source.x.value = p.x.value;
        source.y.value = p.y.value;
        source.z.value = zS;
        if (const int16 code = Make(c, crossing, source, 524))
            return code;
        made = 1;
    }
    // The opposite case, in which a barrier end is projected onto the road. As with road ends, the
    // first point is taken only for the barrier's first segment, since later segments share it
    // with their predecessor.
    for (int k = c.barrierFirst ? 0 : 1; k < 2; ++k) {
        const FPoint& b = k == 0 ? *c.b1 : *c.b2;
        const PointPosition pos = ClassifyPoint(b, *c.r, s0, s1);
        if (Region(pos) != 0)
            continue;
        const float zS = s0.z.value + pos.alongBase * (s1.z.value - s0.z.value) + h;
        FPoint crossing;
        // The plan coordinates are copied unchanged, so that a crossing at b2 is exactly as far
        // from b1 as b2 is. LosStatusAtSegment depends on this when it compares d with len for
        // equality.
        crossing.x.value = b.x.value;
        crossing.y.value = b.y.value;
        // fromBase is 0 at the road and 1 at the receiver; with zS 10, zR 20 and fromBase 0.4 the
        // sight line passes the barrier end at 14.
        crossing.z.value = zS + pos.fromBase * (c.zR - zS);
        FPoint source = At(s0, s1, pos.alongBase);
        source.z.value += h;
        if (const int16 code = Make(c, crossing, source, 599))
            return code;
        made = 1;
    }
    return PtOK;
}

// Takes a snapshot of the set, so that the caller may delete members or change the set while going
// through it. The caller owns one reference to each returned member and gives it back with
// ReleaseAll; after a read error the vector still holds those read before it.
template <class T> std::vector<T*> Members(PtLSet<T>& set, int16& status) {
    std::vector<T*> out;
    T* m = nullptr;
    for (status = set.Get(m, 0, PtFromStart); status == PtOK; status = set.Get(m, 1, PtFromCurrent)) {
        m->Retain();
        out.push_back(m);
        set.PutBack(m);
    }
    if (status == PtEndOfSet)
        status = PtOK;
    return out;
}

template <class T> void ReleaseAll(std::vector<T*>& v) {
    for (T* m : v)
        m->Release();
    v.clear();
}

} // namespace

// Takes over the caller's reference and releases it on success and failure alike. The steps stop
// at the first error, whose code is reported and returned.
int16 AddLosLine(PtLSet<FLosLine>& set, FLosLine* line, PtBase* database) {
    int16 code = line->AssignToDatabase(database);
    if (code) {
        ReportDBError(nullptr, code, kLosFile, 125);
    } else if ((code = line->Store(3))) {
        ReportDBError(nullptr, code, kLosFile, 127);
    } else if ((code = set.Append(line))) {
        ReportDBError(nullptr, code, kLosFile, 129);
    }
    line->Release();
    return code;
}

int16 DeleteLosLines(PtLSet<FLosLine>& set) {
    int16 status = PtOK;
    std::vector<FLosLine*> lines = Members(set, status);
    if (status)
        ReportDBError(nullptr, status, kLosFile, 146);
    // A failed deletion does not stop the loop: the remaining lines are still deleted and the set
    // is still cleared, and the first error is the one returned.
    for (FLosLine* line : lines)
        if (const int16 code = line->Delete()) {
            ReportDBError(nullptr, code, kLosFile, 152);
            if (!status)
                status = code;
        }
    ReleaseAll(lines);
    if (const int16 code = set.Clear()) {
        ReportDBError(nullptr, code, kLosFile, 158);
        if (!status)
            status = code;
    }
    return status;
}

int16 FlushLineOfSight(FBarrierDesign& design) {
    design.roadways.Clear();
    return DeleteLosLines(design.losLines);
}

int16 LosStatusAtSegment(int16 n, const int16* next, const FBarrierPoint& b1, const FBarrierPoint& b2,
                         const FLosLine& line) {
    // The line's start point is the crossing with the barrier, and its distance from b1 gives the
    // position along the segment.
    const double len = PlanDistance(b1, b2);
    const double d = PlanDistance(b1, line.startPoint);
    // A segment without plan length has no usable fraction f.
    if (len <= kEps)
        return kLosNotEvaluated;
    const double f = d / len;
    const double ground = b1.z.value + f * (b2.z.value - b1.z.value);
    const double cz = line.startPoint.z.value;
    if (cz < ground)
        return kLosBelowGround;
    double top;
    if (n == 0) {
        // A removed segment blocks nothing, except at its far end when the following segment still
        // stands there: then that segment's height at the shared point decides.
        if (!(d == len && next && *next != 0))
            return kLosClear;
        top = ground + b2.height.value + b2.GetHeightChange(*next);
    } else if (d == len && next) {
        // At a point shared by two standing segments the smaller height change counts, so the
        // sight line is blocked only if it stays at or below both tops.
        top = ground + b2.height.value + std::min(b1.GetHeightChange(n), b2.GetHeightChange(*next));
    } else {
        // With ground 100 and 110, heights 10 and 14, f 0.5 and a change of +2, ground is 105 and
        // top 105 + 12 + 2 = 119. A crossing at exactly 119 is blocked, one at 119.5 is clear.
        top = ground + b1.height.value + f * (b2.height.value - b1.height.value) + b1.GetHeightChange(n);
    }
    return cz > top ? kLosClear : kLosBlocked;
}

int16 UpdateLineOfSightStatus(FBarrierDesign& design, IProgressGauge* gauge) {
    if (const int16 code = design.losLines.Seek(0, PtFromStart))
        return code;
    int16 status = PtOK;
    std::vector<FLosLine*> lines = Members(design.losLines, status);
    std::vector<FBarrierWrapper*> wrappers =
        status ? std::vector<FBarrierWrapper*>{} : Members(design.wrappers, status);
    int position = 0;
    for (FBarrierWrapper* w : wrappers) {
        if (status)
            break;
        std::vector<FPerturb*> perturbs = Members(w->perturbations, status);
        for (std::size_t i = 0; i < perturbs.size() && !status; ++i) {
            FPerturb* p = perturbs[i];
            // The perturbations are taken to be in segment order along the barrier, so the next
            // entry describes the segment that starts at b2. The pointer refers into a retained
            // object and is valid until ReleaseAll(perturbs).
            const int16* next = i + 1 < perturbs.size() ? &perturbs[i + 1]->choice : nullptr;
            FBarrierPoint* b1 = nullptr;
            FBarrierPoint* b2 = nullptr;
            for (FLosLine* line : lines) {
                if (!line->barrierPoint.SameTarget(p->firstPoint))
                    continue;
                // The two points are loaded at the first matching line, so segments without sight
                // lines cost no database reads.
                if (!b1) {
                    if ((status = p->firstPoint.LoadTarget(b1)) || (status = p->secondPoint.LoadTarget(b2)))
                        break;
                }
                const int16 s = LosStatusAtSegment(p->choice, next, *b1, *b2, *line);
                // Only lines whose status changes are written back, which spares a store for each
                // unchanged line.
                if (s != line->status) {
                    line->status = s;
                    if ((status = line->Store(3)))
                        break;
                }
            }
            if (gauge)
                gauge->Step(++position, 1, true);
        }
        ReleaseAll(perturbs);
    }
    ReleaseAll(wrappers);
    ReleaseAll(lines);
    if (status && status != PtEndOfSet) {
        ReportDBError(nullptr, status, kLosFile, 465);
        return status;
    }
    return PtOK;
}

void CalculateLineOfSight(HWND parent, FBarrierDesign& design, FVEPDocument& doc) {
    if (!InputIsCalculable(parent, doc.GetDatabase(), "Line of Sight"))
        return;
    FPreferences* preferences = doc.GetPreferences();
    if (!preferences)
        return;
    const float subsource = preferences->subsourceHeight.value;
    const float limit = preferences->distanceLimit.value;
    // Both values were copied out first because the preferences are not held after this.
    preferences->Release();
    design.losSubsourceHeight = subsource;
    PtBase* db = doc.GetDatabase();
    FResourceString strings(ApplicationModule(), 100);

    std::unique_ptr<IProgressGauge> gauge = CreateProgressGauge(parent, 0, 100, "Line of Sight");
    gauge->EnableOkButton(false);
    gauge->EnableCancelButton(false);
    gauge->SetMessageText(strings.Load(26055));
    gauge->Show(true);
    // The old lines go before any new one is made, so a cancelled or failed run does not bring
    // them back.
    FlushLineOfSight(design);

    int16 status = PtOK;
    std::vector<FBarrierWrapper*> wrappers = Members(design.wrappers, status);
    std::vector<FReceiver*> receivers;
    if (!status)
        receivers = Members(design.receivers, status);
    std::vector<FRoadway*> roadways;
    if (!status) {
        PtAllSet<FRoadway> all(db);
        FRoadway* r = nullptr;
        for (status = all.Get(r, 0, PtFromStart); status == PtOK; status = all.Get(r, 1, PtFromCurrent)) {
            r->Retain();
            roadways.push_back(r);
            all.PutBack(r);
        }
        if (status == PtEndOfSet)
            status = PtOK;
        else
            ReportDBError(nullptr, status, kLosFile, 776);
    }
    // Runs parallel to roadways: roadPoints[k] holds the points of roadways[k], so neither may be
    // reordered alone.
    std::vector<std::unique_ptr<PointList>> roadPoints;
    for (FRoadway* r : roadways)
        roadPoints.push_back(std::make_unique<PointList>(r));

    // Barriers with their points, in design order.
    std::vector<std::pair<FBarrier*, std::unique_ptr<PointList>>> barriers;
    int32 segments = 0;
    for (FBarrierWrapper* w : wrappers) {
        FBarrier* b = nullptr;
        if (w->barrier.LoadTarget(b) || !b)
            continue;
        // The own reference has to exist before UnloadTarget drops the wrapper's, or b could
        // vanish while it is still in use.
        b->Retain();
        w->barrier.UnloadTarget();
        auto points = std::make_unique<PointList>(b);
        // A list of n points has n - 1 segments; the maximum keeps an empty list from counting as
        // -1.
        segments += std::max<int32>(0, int32(points->points.size()) - 1);
        barriers.emplace_back(b, std::move(points));
    }
    // One step is made per segment and receiver: barriers of 4 and 3 points with 5 receivers give
    // (3 + 2) * 5 = 25.
    gauge->SetRange(0, int(segments * int32(receivers.size())));
    gauge->SetMessageText(strings.Load(26056));
    gauge->EnableCancelButton(true);

    int position = 0;
    bool cancelled = false;
    for (auto& [barrier, bpoints] : barriers) {
        for (std::size_t s = 0; s + 1 < bpoints->points.size() && !cancelled && !status; ++s) {
            for (FReceiver* receiver : receivers) {
                if (cancelled || status)
                    break;
                FPoint* r = nullptr;
                if ((status = receiver->GetFirstPoint(r))) {
                    ReportDBError(nullptr, status, kLosFile, 784);
                    break;
                }
                Context c{design,
                          db,
                          subsource,
                          barrier,
                          dynamic_cast<FBarrierPoint*>(bpoints->points[s]),
                          dynamic_cast<FBarrierPoint*>(bpoints->points[s + 1]),
                          s == 0,
                          receiver,
                          r,
                          r->z.value + receiver->heightAboveGround.value,
                          nullptr,
                          nullptr};
                // Errors inside end the loops through status instead of leaving the function, so
                // that ReleasePoint below is reached. If a cast to FBarrierPoint gave null, the
                // roads are skipped for this pair.
                for (std::size_t k = 0; k < roadways.size() && !status && c.b1 && c.b2; ++k) {
                    const std::vector<FPoint*>& rp = roadPoints[k]->points;
                    int16 made = 0;
                    for (std::size_t j = 0; j + 1 < rp.size() && !status; ++j) {
                        FSegment segment(rp[j], rp[j + 1]);
                        ParamInterval part;
                        // Keeps the part of the road within the limit, as fractions of the
                        // segment. On level ground, a 100 ft segment whose midpoint is its nearest
                        // point, 30 ft away, with a limit of 50 ft is kept for 40 ft either side:
                        // low 0.1, high 0.9.
                        if (!CircleSegmentInterval(*r, limit, segment, part))
                            continue;
                        const FPoint s0 = At(*rp[j], *rp[j + 1], part.low);
                        const FPoint s1 = At(*rp[j], *rp[j + 1], part.high);
                        c.roadway = roadways[k];
                        c.roadPoint = dynamic_cast<FRoadPoint*>(rp[j]);
                        // A clipped start is a new point that no earlier segment has handled, so
                        // it counts as a first end like the start of the road.
                        status = MakeLosLines(c, s0, s1, j == 0 || part.low > 0.0f, made);
                    }
                    // The same road can give lines for many receivers and barrier segments, but is
                    // listed in the design once.
                    if (made && !status && !design.roadways.Contains(roadways[k]))
                        if ((status = design.roadways.Append(roadways[k])))
                            ReportDBError(nullptr, status, kLosFile, 771);
                }
                receiver->ReleasePoint(r);
                if (gauge->Step(++position, 5, false) == 2)
                    cancelled = true;
            }
        }
        if (cancelled || status)
            break;
    }

    // The pairs hold plain barrier pointers, so these are released by hand; the points are
    // released by the PointList destructors when the vectors are cleared.
    for (auto& entry : barriers)
        entry.first->Release();
    barriers.clear();
    roadPoints.clear();
    ReleaseAll(roadways);
    ReleaseAll(receivers);
    ReleaseAll(wrappers);
    // A cancelled run has status 0 and goes on to store the design with the lines made so far;
    // after an error the design is not stored here.
    if (status)
        return;
    gauge->SetMessageText(strings.Load(26058));
    gauge->EnableCancelButton(false);
    if (const int16 code = design.Store(3))
        ReportDBError(nullptr, code, kLosFile, 958);
}
