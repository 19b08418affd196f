/*
 * Cuts segments against an upright window and tests points against polygons held as vertex lists.
 * Clipping sorts both ends into nine regions, settles the cases where both lie inside or beyond
 * one side, and otherwise cuts at the window edges facing each outer end. The polygon test casts a
 * ray to the right, counts crossings in XX_INSIDE and then rules out points on the boundary.
 * Polygon lists are closed implicitly, from the last vertex back to the first, and testing the
 * boundary moves the list's current pointer.
 */
#include "cadkit/qz_clip.h"

#include <cmath>
#include <initializer_list>

#include "cadkit/qz_list.h"
#include "cadkit/qz_plane.h"

namespace {

double tol(double r) {
    return qz_tol(r);
}

enum Edge { kTop, kBottom, kLeft, kRight };

QZ_LINE_2D edgeOf(const QZ_RECT_2D* w, Edge e) {
    switch (e) {
    case kTop:
        return {{w->x1, w->y2}, {w->x2, w->y2}};
    case kBottom:
        return {{w->x1, w->y1}, {w->x2, w->y1}};
    case kLeft:
        return {{w->x1, w->y1}, {w->x1, w->y2}};
    default:
        return {{w->x2, w->y1}, {w->x2, w->y2}};
    }
}

// The edges facing a region, in the order they are tried.
int edgesFacing(int16 code, Edge* edges) {
    switch (code) {
    case 1:
        edges[0] = kTop, edges[1] = kLeft;
        return 2;
    case 2:
        edges[0] = kTop;
        return 1;
    case 3:
        edges[0] = kTop, edges[1] = kRight;
        return 2;
    case 4:
        edges[0] = kLeft;
        return 1;
    case 5:
        edges[0] = kRight;
        return 1;
    case 6:
        edges[0] = kBottom, edges[1] = kLeft;
        return 2;
    case 7:
        edges[0] = kBottom;
        return 1;
    case 8:
        edges[0] = kBottom, edges[1] = kRight;
        return 2;
    default:
        return 0;
    }
}

// A corner region faces two edges, and the segment may enter through either, so both are tried. p
// is a crossing only when this returns true.
bool crossing(const QZ_RECT_2D* w, const QZ_LINE_2D& seg, int16 code, QZ_PNT_2D* p) {
    Edge edges[2];
    int n = edgesFacing(code, edges);
    for (int i = 0; i < n; ++i) {
        QZ_LINE_2D e = edgeOf(w, edges[i]);
        unsigned char status = 0;
        if (QZ_INTERSECTLS(&seg, &e, p, &status) && status == 0)
            return true;
    }
    return false;
}

// Both ends beyond the same side mean the whole segment is outside. Codes 1 and 3 are both above
// the window, so the line between them cannot enter it.
bool oneSide(int16 a, int16 b, std::initializer_list<int16> side) {
    bool ina = false, inb = false;
    for (int16 s : side) {
        ina = ina || a == s;
        inb = inb || b == s;
    }
    return ina && inb;
}

} // namespace

// Codes run left to right and top to bottom with 0 in the middle. For a window from 0 to 10 each
// way, (-5,5) is 4 and (5,12) is 2. The tolerance widens the window, so a point on its border
// counts as inside.
int16 QZ_CLIP_REGION_CODE(const QZ_RECT_2D* w, const QZ_PNT_2D* p) {
    int col = p->x < w->x1 - tol(w->x1) ? 0 : p->x > w->x2 + tol(w->x2) ? 2 : 1;
    int row = p->y > w->y2 + tol(w->y2) ? 0 : p->y < w->y1 - tol(w->y1) ? 2 : 1;
    static const int16 codes[3][3] = {{1, 2, 3}, {4, 0, 5}, {6, 7, 8}};
    return codes[row][col];
}

// Mode 0 keeps the part inside the window and mode 1 the parts outside; any other mode gives
// nothing. An unused output is a zero segment. Both outputs are cleared before segment is read, so
// neither may be the same object as segment. In mode 1 the piece beyond the second end goes to
// out2, even when out1 is empty.
void QZ_CLIPWINDOW(const QZ_RECT_2D* window, const QZ_LINE_2D* segment, int16 mode, QZ_LINE_2D* out1,
                   QZ_LINE_2D* out2) {
    *out1 = {{0, 0}, {0, 0}};
    *out2 = {{0, 0}, {0, 0}};
    if (mode != 0 && mode != 1)
        return;
    int16 c1 = QZ_CLIP_REGION_CODE(window, &segment->p1);
    int16 c2 = QZ_CLIP_REGION_CODE(window, &segment->p2);
    if (c1 == 0 && c2 == 0) {
        if (mode == 0)
            *out1 = *segment;
        return;
    }
    if (oneSide(c1, c2, {1, 2, 3}) || oneSide(c1, c2, {6, 7, 8}) || oneSide(c1, c2, {1, 4, 6}) ||
        oneSide(c1, c2, {3, 5, 8})) {
        if (mode == 1)
            *out1 = *segment;
        return;
    }
    QZ_LINE_2D w = *segment;
    QZ_PNT_2D p;
    if (c1 != 0) {
        // Missing every facing edge means the segment passes a corner without entering, so all of
        // it is outside.
        if (!crossing(window, w, c1, &p)) {
            if (mode == 1)
                *out1 = *segment;
            return;
        }
        if (mode == 0)
            *out1 = {p, w.p2};
        else
            *out1 = {w.p1, p};
        // The second cut starts from this point. With a window from 0 to 10 and a segment (-5,5)
        // to (15,5), mode 0 first gives (0,5) to (15,5), then (0,5) to (10,5). Mode 1 gives (-5,5)
        // to (0,5) and (10,5) to (15,5).
        w.p1 = p;
    }
    if (c2 != 0 && crossing(window, w, c2, &p)) {
        if (mode == 0)
            *out1 = {w.p1, p};
        else
            *out2 = {p, w.p2};
    }
}

namespace {

struct Vertex {
    LL_LIST_ITEM* item;
    double x, y;
};

// Any item not marked as a 3D vertex is read as a 2D one, so the list may hold nothing else. The z
// of a 3D vertex plays no part.
Vertex vertexOf(LL_LIST_ITEM* it) {
    if (it->data_type == QZ_DT_POLY_3D) {
        auto* v = static_cast<QZ_POLY_3D*>(it->data);
        return {it, v->x, v->y};
    }
    auto* v = static_cast<QZ_POLY_2D*>(it->data);
    return {it, v->x, v->y};
}

struct Ring {
    LL_LIST_HDR* list;
    LL_LIST_ITEM* next(LL_LIST_ITEM* it) const { return it->next ? it->next : list->first; }
    LL_LIST_ITEM* prev(LL_LIST_ITEM* it) const { return it->prev ? it->prev : list->last; }
    double x(LL_LIST_ITEM* it) const { return vertexOf(it).x; }
    double y(LL_LIST_ITEM* it) const { return vertexOf(it).y; }
    bool sameY(LL_LIST_ITEM* a, LL_LIST_ITEM* b) const { return std::fabs(y(a) - y(b)) <= tol(y(b)); }
    bool sameX(LL_LIST_ITEM* a, LL_LIST_ITEM* b) const { return std::fabs(x(a) - x(b)) <= tol(x(b)); }
    // The last vertex of the run that shares r's y (or x), starting from c; stops when back at r.
    LL_LIST_ITEM* runEnd(LL_LIST_ITEM* r, LL_LIST_ITEM* c, bool byY) const {
        for (int guard = 0; guard <= list->count; ++guard) {
            if (c == r)
                return prev(c);
            if (!(byY ? sameY(c, r) : sameX(c, r)))
                return prev(c);
            c = next(c);
        }
        return prev(c);
    }
    // Moves a far vertex to the end of the runs that share its reference's y, then its x.
    LL_LIST_ITEM* merged(LL_LIST_ITEM* r, LL_LIST_ITEM* c) const {
        if (sameY(c, r))
            c = runEnd(r, c, true);
        if (sameX(c, r))
            c = runEnd(r, c, false);
        return c;
    }
};

} // namespace

// Returns 1 for an odd number of crossings. The ray has to start at point and run level to the
// right past the last vertex, because the vertex cases below use only point and never look at ray.
int16 XX_INSIDE(LL_LIST_HDR* polygon, const QZ_PNT_2D* point, const QZ_LINE_2D* ray) {
    if (!polygon || polygon->count < 3)
        return 0;
    Ring ring{polygon};
    const double px = point->x, py = point->y;
    auto below = [&](LL_LIST_ITEM* v) { return ring.y(v) < py - tol(py); };
    auto above = [&](LL_LIST_ITEM* v) { return ring.y(v) > py + tol(py); };
    auto onRay = [&](LL_LIST_ITEM* v) { return std::fabs(py - ring.y(v)) <= tol(ring.y(v)); };
    auto opposite = [&](LL_LIST_ITEM* a, LL_LIST_ITEM* b) {
        return (below(a) && above(b)) || (above(a) && below(b));
    };
    LL_LIST_ITEM* first = polygon->first;
    LL_LIST_ITEM* last = polygon->last;
    // A ring whose vertices all share one y or one x has no inside.
    bool allY = true, allX = true;
    for (LL_LIST_ITEM* it = first->next; it; it = it->next) {
        allY = allY && ring.sameY(it, first);
        allX = allX && ring.sameX(it, first);
    }
    if (allY || allX)
        return 0;
    LL_LIST_ITEM* prev = last;
    LL_LIST_ITEM* cur = first;
    LL_LIST_ITEM* nxt = ring.merged(cur, first->next);
    int count = 0;
    // Each step moves on by at least one vertex; the bound only guards against a degenerate ring.
    for (int steps = 0; steps <= 2 * polygon->count + 2; ++steps) {
        LL_LIST_ITEM* e = ring.merged(nxt, ring.next(nxt));
        // Codes 0 and 3 count nothing, 1 needs a true intersection, 2 is a vertex on the ray and 4
        // an edge along it. The last two count once, and only if the ring goes from one side to
        // the other there. For the diamond (1,0), (0,1), (-1,0), (0,-1) and the point (0,0), the
        // vertex (1,0) counts once and the rest nothing, so the point is inside.
        int code;
        LL_LIST_ITEM *a = cur, *b = nxt;
        if ((below(a) && !above(b)) || (above(a) && !below(b)))
            code = 0;
        else if (ring.x(a) < px - tol(px) && ring.x(b) < px - tol(px))
            code = 0;
        else if (!onRay(a) && !onRay(b))
            code = 1;
        else if (onRay(b) && !onRay(a))
            code = 3;
        else if (onRay(a) && onRay(b))
            code = opposite(prev, e) ? 4 : 3;
        else // a vertex on the ray between prev -> a and a -> b
            code = ring.x(a) >= px - tol(px) && !onRay(prev) && opposite(prev, b) ? 2 : 3;
        if (code == 1) {
            QZ_LINE_2D edge{{ring.x(a), ring.y(a)}, {ring.x(b), ring.y(b)}};
            QZ_PNT_2D hit;
            if (QZ_INTERSECT_LS(ray, &edge, &hit))
                ++count;
        } else if (code == 2 || code == 4) {
            ++count;
        }
        // The edge leading away from the ray belongs to the crossing just counted, so the walk
        // jumps to its far end.
        if (code == 4) {
            prev = nxt;
            if (nxt == last || cur == last || nxt == first)
                break;
            cur = e;
            nxt = ring.next(e);
        } else {
            prev = cur;
            if (cur == last || nxt == first)
                break;
            cur = nxt;
            nxt = e;
        }
    }
    return count % 2 == 1 ? 1 : 0;
}

int16 QZ_ONPOLYGONL(const QZ_PNT_2D* point, LL_LIST_HDR* polygon) {
    if (!polygon || !polygon->first)
        return 0;
    LL_LIST_ITEM* a = polygon->last;
    for (LL_LIST_ITEM* b = polygon->first; b; a = b, b = b->next) {
        Vertex va = vertexOf(a), vb = vertexOf(b);
        QZ_LINE_2D edge{{va.x, va.y}, {vb.x, vb.y}};
        // On a hit, current is left at the end vertex of the edge that holds the point.
        polygon->current = b;
        if (QZ_POINTONLINE(&edge, point))
            return 1;
    }
    return 0;
}

int16 QZ_INPOLYGONL(const QZ_PNT_2D* point, LL_LIST_HDR* polygon) {
    if (!polygon || polygon->count <= 2)
        return 0;
    double xmax = -1.7e200;
    for (LL_LIST_ITEM* it = polygon->first; it; it = it->next)
        xmax = QZ_RMAX(xmax, vertexOf(it).x);
    // The end lies 1000 beyond the rightmost vertex, so no edge to the right of the point can be
    // missed. A point on the boundary is not inside.
    QZ_LINE_2D ray{*point, {xmax + 1000, point->y}};
    return XX_INSIDE(polygon, point, &ray) == 1 && QZ_ONPOLYGONL(point, polygon) == 0 ? 1 : 0;
}
