/*
 * Turns the points or regression lines of a cut into a chain of segments with the angles between
 * them, and folds that chain over a reflecting face to form image geometries. Both builders
 * collect points in PendingPoints, then Place copies them into the caller's deflections and Finish
 * derives segments, angles, face and ends from those, so the three stages must run in that order.
 * Reflect later mirrors the source and the segments before a given one. PendingPoints is shared by
 * the builds on a thread, so one build must not start inside another.
 */
#include "ACOUSTIC/ReflectGeometry.h"

#include "ACOUSTIC/AcousticWarning.h"
#include "ACOUSTIC/HABuildingAttenuator.h"
#include "ACOUSTIC/HSurfaceImpedance.h"
#include "ACOUSTIC/HVGGroundRegression.h"
#include "ACOUSTIC/HVGPoint.h"

#include <cmath>

namespace {

int16 TopIsHPP(const HVGPoint* p) {
    const auto* g = GroundOf(p);
    return g ? g->TopIsHPP() : 0;
}

// A point pending in the deflection array: coordinates, geometry point, HPP flag.
struct Pending {
    VPoint at;
    // Null for a barrier top that has its own entry; Finish recognises a reflective barrier by the
    // foot that follows, which does carry the point.
    HVGPoint* point;
    int16 hpp;
};

// The points of the cut being built; one cut is built at a time on a thread.
thread_local std::vector<Pending> PendingPoints;

// Moves a point along x in proportion to x, so the points of an upright barrier get distinct
// positions: at x = 50 a factor of 0.001 gives 50.05 and 0.002 gives 50.1.
VPoint Widened(const HPoint& p, long double factor) {
    VPoint v(p);
    v.x = v.x + factor * v.x;
    return v;
}

} // namespace

ReflectGeometry::ReflectGeometry() : source(HPoint()), receiver(HPoint()) {}

void ReflectGeometry::MakeEmpty() {
    segments.clear();
    vertexAngles.clear();
    source = VPoint(HPoint());
    receiver = VPoint(HPoint());
    imageOrder = -1;
    reflectingFace = -1;
    segmentCount = -1;
    breakCount = 0;
    for (int16& b : breaks)
        b = 0;
}

ReflectGeometry::ReflectGeometry(HVGPoint* const* points, const HPoint& sourcePoint,
                                 const HPoint& receiverPoint, std::vector<Deflection>& deflections) {
    if (points)
        BuildFromPoints(points, sourcePoint, receiverPoint, deflections);
    else
        MakeEmpty();
}

ReflectGeometry::ReflectGeometry(HRegressionLineSegment* const* elements, const HPoint& sourcePoint,
                                 const HPoint& receiverPoint, HVGPoint* receiverVG,
                                 std::vector<Deflection>& deflections) {
    if (elements)
        BuildFromRegression(elements, sourcePoint, receiverPoint, receiverVG, deflections);
    else
        MakeEmpty();
}

ReflectGeometry::ReflectGeometry(const VSegment* segmentList, int16 count, const VPoint& sourcePoint,
                                 const VPoint& receiverPoint, int16 order, int16 face) {
    MakeEmpty();
    if (count < 1 || !segmentList)
        return;
    segments.assign(segmentList, segmentList + count);
    for (VSegment& s : segments)
        s.ComputeLength();
    segmentCount = count;
    // Slot s is the angle between segments s and s + 1, so the last slot stays 0.
    vertexAngles.assign(static_cast<std::size_t>(count), 0.0f);
    for (int s = 0; s + 1 < count; ++s) {
        // a is the direction back along segment s, and the angle runs from there to the next
        // segment's direction. Two segments of direction 0 give a = pi and b raised to 2 pi, hence
        // pi, a straight line; a next direction of 0.5 gives pi + 0.5.
        const long double a = RemainderOfTwoPi(segments[s].direction + VPi);
        long double b = segments[s + 1].direction;
        if (b < a)
            b += VTwoPi;
        vertexAngles[s] = static_cast<float>(RemainderOfTwoPi(b - a));
    }
    source = sourcePoint;
    receiver = receiverPoint;
    imageOrder = order;
    reflectingFace = face;
}

ReflectGeometry::ReflectGeometry(const ReflectGeometry& other) {
    CopyFrom(other);
}

void ReflectGeometry::CopyFrom(const ReflectGeometry& other) {
    if (this == &other)
        return;
    vertexAngles = other.vertexAngles;
    source = other.source;
    receiver = other.receiver;
    imageOrder = other.imageOrder;
    reflectingFace = other.reflectingFace;
    segmentCount = other.segmentCount;
    breakCount = other.breakCount;
    if (other.segmentCount > 0) {
        segments = other.segments;
    } else {
        segments.clear();
        vertexAngles.clear();
    }
    for (int i = 0; i < 4; ++i)
        breaks[i] = other.breaks[i];
}

ReflectGeometry::~ReflectGeometry() {
    segmentCount = -1;
}

// Breaks go in by ascending index: the source from the builder, the hull points from Place, the
// receiver from Finish. Since the receiver comes last, more than two hull points would leave no
// room for it.
void ReflectGeometry::AddBreak(int16 index) {
    // Room for the source, two hull points and the receiver.
    if (breakCount < 4)
        breaks[breakCount++] = index;
}

void ReflectGeometry::Place(std::vector<Deflection>& deflections) {
    const std::vector<Pending>& pending = PendingPoints;
    const int16 n = static_cast<int16>(pending.size());
    ModuleDeflectionCount = n;
    ModuleSegmentCount = static_cast<int16>(n - 1);
    // The points are renewed in place, so their link tables keep their room from cut to cut.
    deflections.resize(static_cast<std::size_t>(n));
    for (int16 i = 0; i < n; ++i) {
        Deflection& d = deflections[static_cast<std::size_t>(i)];
        d.Renew();
        d.SetCoordinates(pending[i].at);
        d.SetGeometryPoint(pending[i].point);
        if (pending[i].hpp && i > 0 && i < n - 1) {
            d.SetHPP(1);
            AddBreak(i);
        }
    }
}

// points ends with a null entry. A raised barrier becomes near foot, top and far foot, a
// reflective one becomes top and foot, and the other valid cases give one point each.
void ReflectGeometry::BuildFromPoints(HVGPoint* const* points, const HPoint& sourcePoint,
                                      const HPoint& receiverPoint, std::vector<Deflection>& deflections) {
    MakeEmpty();
    breakCount = 0;
    AddBreak(0);
    int16 reflective = 0;
    std::vector<Pending>& pending = PendingPoints;
    pending.clear();
    for (int k = 0; points[k]; ++k) {
        HVGPoint* p = points[k];
        const HPoint own(p->x, p->y);
        const HPoint top = p->Position(0);
        const int16 hpp = TopIsHPP(p);
        switch (p->Kind()) {
        case BarrierPointKind:
            // A barrier whose top equals its own position has no height and stays a single point,
            // which then carries the HPP flag itself.
            if (top != own) {
                pending.push_back({VPoint(own), p, 0});
                pending.push_back({Widened(top, 0.001L), nullptr, hpp});
                pending.push_back({Widened(own, 0.002L), p, 0});
            } else {
                pending.push_back({VPoint(own), p, hpp});
            }
            break;
        case ReflectiveBarrierPointKind:
            reflective = 1;
            pending.push_back({VPoint(top), nullptr, hpp});
            pending.push_back({Widened(own, 0.001L), p, 0});
            break;
        case GroundPointKind:
        case ReceiverPointKind:
        case SourcePointKind:
        case BuildingPointKind:
            pending.push_back({VPoint(own), p, hpp});
            break;
        default:
            // Such a point adds nothing; the count follows what was added, so no unset point is evaluated.
            AcousticWarning(nullptr, "  Invalid Geometry Object  ", PressureFile, 283);
            break;
        }
    }
    Place(deflections);
    Finish(deflections, sourcePoint, receiverPoint, reflective, false);
}

// An ordinary element contributes the start of its line, and the end of the last line closes the
// profile at the receiver. At a barrier the previous line's end is the near foot and the barrier's
// own line starts at the far foot, so a barrier cannot be the first element.
void ReflectGeometry::BuildFromRegression(HRegressionLineSegment* const* elements, const HPoint& sourcePoint,
                                          const HPoint& receiverPoint, HVGPoint* receiverVG,
                                          std::vector<Deflection>& deflections) {
    MakeEmpty();
    breakCount = 0;
    AddBreak(0);
    int16 reflective = 0;
    std::vector<Pending>& pending = PendingPoints;
    pending.clear();
    int last = -1;
    for (int e = 0; elements[e]; ++e) {
        // Recorded before the parent check, so the closing point comes from the final element even
        // when that element is skipped.
        last = e;
        HRegressionLineSegment* m = elements[e];
        HVGPoint* p = m->Parent();
        if (!p) {
            // Without a parent the element cannot say what it stands for; it adds nothing.
            AcousticWarning(nullptr, "  No Parent for regression line  ", PressureFile, 370);
            continue;
        }
        const HPoint start = m->Segment().First();
        const int16 hpp = TopIsHPP(p);
        switch (p->Kind()) {
        case GroundPointKind:
        case SourcePointKind:
        case BuildingPointKind:
            pending.push_back({VPoint(start), p, hpp});
            break;
        case ReceiverPointKind:
            AcousticWarning(nullptr, "  Receiver out of Place  ", PressureFile, 405);
            break;
        case BarrierPointKind:
            if (e == 0) {
                AcousticWarning(nullptr, "  Barrier Starts Geometry  ", PressureFile, 460);
                break;
            }
            pending.push_back({VPoint(elements[e - 1]->Segment().Second()), p, 0});
            pending.push_back({Widened(p->Position(0), 0.001L), nullptr, hpp});
            pending.push_back({Widened(start, 0.002L), p, 0});
            break;
        case ReflectiveBarrierPointKind:
            reflective = 1;
            if (e == 0) {
                AcousticWarning(nullptr, "  Barrier Starts Geometry  ", PressureFile, 492);
                break;
            }
            pending.push_back({VPoint(p->Position(0)), nullptr, hpp});
            pending.push_back({Widened(start, 0.001L), p, 0});
            break;
        default:
            AcousticWarning(nullptr, "  Invalid Geometry Object  ", PressureFile, 495);
            break;
        }
    }
    if (last >= 0)
        pending.push_back({VPoint(elements[last]->Segment().Second()), receiverVG, 0});
    Place(deflections);
    Finish(deflections, sourcePoint, receiverPoint, reflective, true);
}

void ReflectGeometry::Finish(std::vector<Deflection>& d, const HPoint& sourcePoint,
                             const HPoint& receiverPoint, int16 reflective, bool regression) {
    const int16 n = static_cast<int16>(d.size());
    AddBreak(static_cast<int16>(n - 1));
    segmentCount = static_cast<int16>(n - 1);
    segments.clear();
    reflectingFace = 0;
    for (int16 s = 0; s + 1 < n; ++s) {
        // A reflective barrier's foot lies two points ahead when d[s + 1] is its top. The segment
        // then skips the top and runs to the foot. With ground points 0 and 1, top 2, foot 3 and
        // receiver 4, the segments are 0-1, 1-3, 2-3 and 3-4.
        HVGPoint* beyond = s < n - 2 ? d[static_cast<std::size_t>(s + 2)].GeometryPoint() : nullptr;
        if (beyond && beyond->Kind() == ReflectiveBarrierPointKind)
            segments.emplace_back(d[s], d[static_cast<std::size_t>(s + 2)], 0, 0);
        else
            segments.emplace_back(d[s], d[static_cast<std::size_t>(s + 1)], 0, 0);
        segments.back().ComputeLength();
        if (regression) {
            auto* g = GroundOf(segments.back().geometryPoint);
            HRegressionLineSegment* r = g ? g->RegressionSegment() : nullptr;
            if (r && r->BuildingCount() > 0)
                segments.back().SetAttenuator(new HABuildingAttenuator(r));
        }
        HVGPoint* own = d[s].GeometryPoint();
        if (own && own->Kind() == ReflectiveBarrierPointKind) {
            // s is the foot, so s - 1 is the segment from top to foot: 2 in the example above,
            // where segments 0 and 1 before it rise by one image order.
            reflectingFace = static_cast<int16>(s - 1);
            for (int16 k = 0; k < s - 1; ++k)
                segments[k].imageOrder = static_cast<int16>(segments[k].imageOrder + 1);
        }
    }
    vertexAngles.assign(static_cast<std::size_t>(n > 1 ? n - 1 : 0), 0.0f);
    const int16 special = regression ? reflectingFace : static_cast<int16>(reflectingFace - 1);
    for (int16 s = 0; s + 2 < n; ++s) {
        if (s == special) {
            // This is 3 pi / 2. In a build from points it fills the slot of the segment that
            // reaches the foot; that segment and the face both end there instead of following each
            // other, so their directions would not give the turn.
            vertexAngles[s] = 4.712389f;
            continue;
        }
        const long double a = RemainderOfTwoPi(segments[s].direction + VPi);
        long double b = segments[static_cast<std::size_t>(s + 1)].direction;
        if (b < a)
            b += VTwoPi;
        vertexAngles[s] = static_cast<float>(RemainderOfTwoPi(b - a));
    }
    if (n >= 1) {
        // Comes after the segments and angles, which have to run between the profile's own points;
        // set earlier, the first segment would start at the source and the last would end at the
        // receiver.
        d[0].SetCoordinates(VPoint(sourcePoint));
        d[static_cast<std::size_t>(n - 1)].SetCoordinates(VPoint(receiverPoint));
        source = d[0];
        receiver = d[static_cast<std::size_t>(n - 1)];
    }
    imageOrder = reflective;
}

// Folds the segments before a, and the source, over segment a in place; the later segments and the
// receiver stay. The result is 0 for an index out of range, and also when the source and all moved
// segments are flagged as behind the mirror, in which case the geometry has already been changed.
int16 ReflectGeometry::Reflect(int16 a) {
    if (a < 0 || segmentCount < 0 || segments.empty() || a >= segmentCount)
        return 0;
    // The mirror itself stays where it is: only the segments before it move.
    const VSegment& mirror = segments[a];
    // Starts at 1, so with a = 0, where no segment moves, the source alone decides.
    int16 behind = 1;
    for (int16 k = static_cast<int16>(a - 1); k >= 0; --k) {
        segments[k] = VSegment::Mirror(mirror, segments[k]);
        behind = behind && segments[k].behind ? 1 : 0;
    }
    int16 sourceBehind = 0;
    source = VSegment::MirrorPoint(mirror, source, sourceBehind);
    ++imageOrder;
    return behind == 1 && sourceBehind == 1 ? 0 : 1;
}

void ReflectGeometry::Print(std::ostream& os) const {
    os << "Geometry :" << std::endl;
    for (int16 i = 0; i < segmentCount && i < static_cast<int16>(segments.size()); ++i) {
        const VSegment& s = segments[i];
        os << "Segs" << i << " , " << s.start.x << "," << s.start.y << ",," << s.end.x << "," << s.end.y
           << ",," << s.imageOrder << ",,";
        if (s.impedance)
            s.impedance->Print(os);
        else
            os << 0;
        os << std::endl;
    }
    os << " S, " << source.x << "," << source.y << ",," << imageOrder << std::endl;
    os << " R, " << receiver.x << "," << receiver.y << std::endl;
    os << " RSeg, " << reflectingFace << std::endl;
    os << std::endl;
}
