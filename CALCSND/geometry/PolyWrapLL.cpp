/*
 * Wraps a polygon as the linked vertex list that the clipping library reads, and answers plan
 * questions about it: containment, boundary, crossings, corners and distance. The constructors
 * copy the vertices into an owned array and Link builds items that point into it, so the source is
 * not needed afterwards. Rejected input returns before linking, and the queries check for a
 * missing list or a zero count. The crossing and distance functions take a list directly and share
 * ForEachEdge.
 */
#include "CALCSND/geometry/PolyWrapLL.h"

#include "NOBJECT/FObject.h"
#include "NOBJECT/FPoint.h"
#include "NOBJECT/GIter.h"
#include "cadkit/qz_clip.h"
#include "cadkit/qz_list.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

PolyWrapLL::PolyWrapLL(FPolylineObject* object) {
    if (!object || !object->IsClosed() || !object->GetPointSet())
        return;
    std::vector<QZ_POLY_3D> read;
    GSSSegIter it(object);
    for (it.First(); it.status == PtOK; it.Next())
        if (it.firstPoint)
            read.push_back({0, it.firstPoint->x.value, it.firstPoint->y.value, it.firstPoint->z.value});
    // The limit is checked before the size is narrowed to int16 for Link.
    if (read.empty() || read.size() > std::size_t(kMaxPolylinePoints))
        return;
    vertices = new QZ_POLY_3D[read.size()];
    std::copy(read.begin(), read.end(), vertices);
    Link(int16(read.size()));
}

PolyWrapLL::PolyWrapLL(int16 n, const float* xs, const float* ys) {
    // Fewer than three points enclose no area and make no list.
    if (n <= 2 || !xs || !ys)
        return;
    vertices = new QZ_POLY_3D[std::size_t(n)];
    for (int16 i = 0; i < n; ++i)
        vertices[i] = {0, xs[i], ys[i], 0.0};
    Link(n);
}

void PolyWrapLL::Link(int16 n) {
    count = n;
    items = new LL_LIST_ITEM[std::size_t(n)];
    // The chain is open at both ends: three vertices are linked 0-1-2, and nothing leads from 2
    // back to 0.
    for (int16 i = 0; i < n; ++i)
        items[i] = {&vertices[i], QZ_DT_POLY_3D, i > 0 ? &items[i - 1] : nullptr,
                    i + 1 < n ? &items[i + 1] : nullptr};
    list = new LL_LIST_HDR{&items[0], &items[n - 1], &items[0], n};
}

PolyWrapLL::~PolyWrapLL() {
    // The header and items hold plain pointers into these arrays, so the list must not be used
    // once its wrapper is gone.
    delete list;
    delete[] items;
    delete[] vertices;
}

int16 PolyWrapLL::Contains(double x, double y) const {
    if (!list)
        return 0;
    // Only x and y take part; height plays no role in containment.
    QZ_PNT_2D p{x, y};
    return QZ_INPOLYGONL(&p, list) ? 1 : 0;
}

int16 PolyWrapLL::ContainsPoint(const FPoint* point) const {
    return point ? Contains(point->x.value, point->y.value) : 0;
}

int16 PolyWrapLL::ContainsVertex(const QZ_POLY_3D* vertex) const {
    return vertex ? Contains(vertex->x, vertex->y) : 0;
}

int16 PolyWrapLL::OnBoundary(const FPoint* point) const {
    if (!list || !point)
        return 0;
    QZ_PNT_2D p{point->x.value, point->y.value};
    return QZ_ONPOLYGONL(&p, list) ? 1 : 0;
}

int16 PolyWrapLL::CrossesSegment(double x1, double y1, double x2, double y2) const {
    if (!list)
        return 0;
    QZ_LINE_2D segment{{x1, y1}, {x2, y2}};
    return PolygonEdgesCross(&segment, list);
}

int16 PolyWrapLL::VertexZAt(const FPoint* point, double& z) const {
    if (!point)
        return 0;
    const double x = point->x.value, y = point->y.value;
    // The first vertex within tolerance in both x and y wins; without one, z keeps the caller's
    // value.
    for (int16 i = 0; i < count; ++i)
        if (std::fabs(vertices[i].x - x) <= qz_tol(x) && std::fabs(vertices[i].y - y) <= qz_tol(y)) {
            z = vertices[i].z;
            return 1;
        }
    return 0;
}

void PolyWrapLL::LowerCorner(FPoint& out) const {
    // With no vertices the caller's point is left untouched; otherwise z becomes 0, not the lowest
    // height.
    if (!count)
        return;
    double x = vertices[0].x, y = vertices[0].y;
    for (int16 i = 1; i < count; ++i) {
        x = std::min(x, vertices[i].x);
        y = std::min(y, vertices[i].y);
    }
    out.x.value = float(x);
    out.y.value = float(y);
    out.z.value = 0.0f;
}

void PolyWrapLL::UpperCorner(FPoint& out) const {
    if (!count)
        return;
    // Starting from a real vertex rather than zero keeps the result right when all coordinates are
    // negative.
    double x = vertices[0].x, y = vertices[0].y;
    for (int16 i = 1; i < count; ++i) {
        x = std::max(x, vertices[i].x);
        y = std::max(y, vertices[i].y);
    }
    out.x.value = float(x);
    out.y.value = float(y);
    out.z.value = 0.0f;
}

namespace {

// Calls edge(a, b) for every edge in list order, the closing edge last; stops when it gives true.
template <class Edge> bool ForEachEdge(const LL_LIST_HDR* list, Edge edge) {
    if (!list || !list->first)
        return false;
    int16 walked = 0;
    // The walk ends at the count or at the end of the chain, whichever comes first, so a circular
    // list stops too.
    for (const LL_LIST_ITEM* item = list->first; item && walked < list->count; item = item->next, ++walked) {
        const auto* a = static_cast<const QZ_POLY_3D*>(item->data);
        // The last vertex is joined to the first: three vertices give 0-1, 1-2 and 2-0.
        const LL_LIST_ITEM* next = item->next && walked + 1 < list->count ? item->next : list->first;
        const auto* b = static_cast<const QZ_POLY_3D*>(next->data);
        if (a && b && edge(a, b))
            return true;
    }
    return false;
}

} // namespace

int16 PolygonEdgesCross(const QZ_LINE_2D* segment, const LL_LIST_HDR* list) {
    if (!segment)
        return 0;
    const double sx = segment->p2.x - segment->p1.x, sy = segment->p2.y - segment->p1.y;
    return ForEachEdge(list,
                       [&](const QZ_POLY_3D* a, const QZ_POLY_3D* b) {
                           const double ex = a->x - b->x, ey = a->y - b->y;
                           const double wx = b->x - segment->p1.x, wy = b->y - segment->p1.y;
                           const double det = ex * sy - ey * sx;
                           // Parallel or nearly parallel edges are passed over, even one that lies
                           // along the segment.
                           if (std::fabs(det) <= 1e-7)
                               return false;
                           const double inv = QZ_INVERSE(det);
                           // u runs along the segment from p1, v along the edge from b to a.
                           // Segment (0,0)-(2,0) with a = (1,1) and b = (1,-1) has det -4 and u =
                           // v = 0.5, a crossing.
                           const double u = (ex * wy - ey * wx) * inv;
                           const double v = (wy * sx - wx * sy) * inv;
                           const double high = 1.0 + 1e-7 + 1e-7;
                           // The margins make a touch at an end count as a crossing.
                           return u >= -1e-7 && u <= high && v >= -1e-7 && v <= high;
                       })
               ? 1
               : 0;
}

void FootOfPerpendicular(QZ_POLY_3D* out, const QZ_POLY_3D* p, const QZ_POLY_3D* a, const QZ_POLY_3D* b) {
    const double dx = b->x - a->x, dy = b->y - a->y;
    const double len2 = dx * dx + dy * dy;
    // k is the signed offset from the line divided by the edge length. For a = (0,0), b = (4,0), p
    // = (1,3) it is 12 / 16 = 0.75 and the foot is (1,0). A tiny edge takes k = 0 to avoid
    // dividing by almost nothing.
    const double k = len2 > 1e-7 ? ((p->y - b->y) * dx - (p->x - b->x) * dy) / len2 : 0.0;
    // On an axis-parallel edge the fixed coordinate is copied exactly, because
    // PointWithinSegmentBox has no tolerance and rounding could push the foot outside.
    out->x = dx != 0.0 ? p->x + k * dy : a->x;
    out->y = dy != 0.0 ? p->y - k * dx : a->y;
    out->z = p->z;
}

// For a point on the edge's line, being in the box means lying between the ends, ends included.
int16 PointWithinSegmentBox(const QZ_POLY_3D* p, const QZ_POLY_3D* a, const QZ_POLY_3D* b) {
    return p->x >= std::min(a->x, b->x) && p->x <= std::max(a->x, b->x) && p->y >= std::min(a->y, b->y) &&
                   p->y <= std::max(a->y, b->y)
               ? 1
               : 0;
}

double QZPointPlanDistance(const QZ_POLY_3D* a, const QZ_POLY_3D* b) {
    const double dx = b->x - a->x, dy = b->y - a->y;
    return std::sqrt(dx * dx + dy * dy);
}

double DistanceToPolygon(const LL_LIST_HDR* list, const QZ_POLY_3D* point) {
    // DBL_MAX is also the answer for a null point or a list without edges.
    double best = DBL_MAX;
    if (!point)
        return best;
    ForEachEdge(list, [&](const QZ_POLY_3D* a, const QZ_POLY_3D* b) {
        QZ_POLY_3D foot{};
        FootOfPerpendicular(&foot, point, a, b);
        // When the foot falls off the edge, the nearest point of the edge is one of its ends.
        const double d = PointWithinSegmentBox(&foot, a, b)
                             ? QZPointPlanDistance(point, &foot)
                             : std::min(QZPointPlanDistance(point, a), QZPointPlanDistance(point, b));
        best = std::min(best, d);
        // False keeps the walk going, since a later edge may be nearer.
        return false;
    });
    return best;
}
