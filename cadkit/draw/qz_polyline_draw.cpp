/*
 * Expands the vertices of a polyline into an array of points with widths and colours, then draws
 * that array as thin lines or as a mitred band in each drawn slot. QZ_DRAW_POLYLINE_ENTITY unpacks
 * the entity's flags into the shared QZ_SCRN_GLB first, because the counting, expanding and
 * drawing steps all read them there. drawExpanded splits a list too long for 16-bit counts, and
 * drawStretch sizes the array, fills it and visits the slots. During the fill, list->current tells
 * the width helpers which vertex to expand.
 */
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "cadkit/draw/qz_draw.h"
#include "cadkit/qz_file.h"
#include "cadkit/qz_list.h"
#include "cadkit/qz_plane.h"

namespace {

QZ_VERTEX_ENT* vertexOf(LL_LIST_ITEM* it) {
    auto* e = it ? static_cast<QZ_ENTITY*>(it->data) : nullptr;
    return e ? static_cast<QZ_VERTEX_ENT*>(e->data) : nullptr;
}
int16 colorOf(LL_LIST_ITEM* it) {
    auto* e = it ? static_cast<QZ_ENTITY*>(it->data) : nullptr;
    return e ? e->color : 256;
}

// Frame control points of a spline-fit polyline are not drawn; its fit vertices are.
bool skipped(const QZ_SCRN_GLB* sg, const QZ_VERTEX_ENT* v) {
    // Counting, sizing and expansion all use this one test; if they disagreed, the array could be
    // sized for fewer elements than are written.
    return !v || (sg->pl_spline_fit && (v->flags & 16));
}

int16 arcChords(double bulge) {
    // Four times the arctangent of the bulge is the arc's angle, cut into chords of 7.5 degrees. A
    // bulge of 1 is a half circle: 180 / 7.5 = 24 chords. An arc under 7.5 degrees gives 0.
    return static_cast<int16>(4 * std::atan(std::fabs(bulge)) * 57.2957795131 / 7.5);
}

// The number of elements the expansion can append, whatever the estimate says.
int expansionBound(const QZ_SCRN_GLB* sg, LL_LIST_HDR* list) {
    int n = 1;
    for (LL_LIST_ITEM* it = list->first; it; it = it->next) {
        QZ_VERTEX_ENT* v = vertexOf(it);
        if (skipped(sg, v))
            continue;
        int16 m = arcChords(v->bulge);
        // An arc of m chords has m + 1 points, with m taken as at least 1, so a bulge of 1 counts
        // 25 and a very flat arc counts 2.
        n += std::fabs(v->bulge) > QZ_TOL ? (m > 0 ? m : 1) + 1 : 1;
    }
    return n;
}

QZ_PNT_2D p2(const QZ_PLINE_PNT& p) {
    return {p.x, p.y};
}
QZ_PNT_3D p3(const QZ_PLINE_PNT& p) {
    return {p.x, p.y, p.z};
}
double half(double w) {
    // Widths within the tolerance become exactly 0, so both sides of the band meet on the centre
    // line.
    return w > QZ_TOL ? w * 0.5 : 0;
}

// Points of an arc from the chord generator, in the order that runs from its first to its second vertex.
std::vector<QZ_PNT_2D> arcPoints(const QZ_PNT_2D& a, const QZ_PNT_2D& b, double bulge, int16 m,
                                 QZ_ARC_2D* arcOut) {
    QZ_ARC_2D arc;
    QZ_ARC_SEB(&a, &b, bulge, &arc);
    arc.unit = 1;
    if (arcOut)
        *arcOut = arc;
    std::vector<QZ_PNT_2D> pts;
    LL_LIST_HDR* list = LL_CREATE_LIST();
    if (!list)
        return pts;
    int16 count = 0;
    QZ_ARCPNTS(&arc, m, list, &count);
    for (LL_LIST_ITEM* it = list->first; it; it = it->next)
        if (auto* v = static_cast<QZ_POLY_2D*>(it->data))
            pts.push_back({v->x, v->y});
    // A negative bulge runs clockwise from the first vertex to the second, opposite to the
    // generator's order, so its points are turned round.
    if (bulge < 0)
        std::reverse(pts.begin(), pts.end());
    // The points have been copied into pts by now, so the list can be released.
    QZ_PURGE_POLYGON(list);
    return pts;
}

// Expands and draws the vertices of one list, which expands to no more elements than the array's
// 16-bit count can hold.
void drawStretch(QZ_SCRN_GLB* sg, QZ_ENTITY* e, LL_LIST_HDR* vertices, bool twoD, const char* where) {
    int16 wideFlag = 0;
    int16 n = QZ_NR_POLY_VERTICES(sg, vertices, &wideFlag);
    if (n <= 0)
        return;
    std::vector<QZ_PLINE_PNT> array;
    // The count above is only an estimate and can fall short: a bulge of 0.01 spans about 2.3
    // degrees and counts 1 there, but 2 in the bound. The array takes the larger of the two,
    // because the helpers that fill it do not check its size.
    int bound = expansionBound(sg, vertices);
    try {
        array.resize(static_cast<size_t>((n > bound ? n : bound) + 3));
    } catch (const std::bad_alloc&) {
        QZ_DISPLAY_MSG("NOMEMORY", 0, where);
        return;
    }
    int16 count = 0;
    QZ_GET_POLY_VERTICES(sg, vertices, array.data(), &count);
    // The points are transformed once, before the slot loop, since the result is the same for
    // every viewport. A 3-D polyline keeps its stored coordinates.
    if (twoD && (std::fabs(e->extrusion.x) > QZ_TOL || std::fabs(e->extrusion.y) > QZ_TOL)) {
        for (int16 i = 0; i < count; ++i) {
            QZ_PNT_3D in = p3(array[i]), out;
            qz_entity_point(e, &in, &out);
            array[i].x = out.x;
            array[i].y = out.y;
            array[i].z = out.z;
        }
    }
    for (int16 i = 0; i < sg->vport_count && i < QZ_MAX_VPORTS; ++i) {
        if (!qz_slot_drawn(sg, i))
            continue;
        QZ_SET_VIEWPORT(sg, i);
        // Widths count only for 2-D polylines; a 3-D one is drawn thin even when its vertices
        // carry widths.
        if (twoD && wideFlag == 1)
            QZ_DRAW_WIDE_POLYLINE(sg, array.data(), count);
        else
            QZ_DRAW_THIN_POLYLINE(sg, array.data(), count);
    }
}

// A list of its own whose items point at vertices of another list; the vertices stay the other's.
struct VertexStretch {
    LL_LIST_HDR list{};
    void add(LL_LIST_ITEM* it) { LL_ADD_LIST_ITEM(&list, LL_TAIL, it->data, it->data_type); }
    void clear() {
        // Only the list items are removed, one from the head at a time, until first is null. The
        // header can then be filled again.
        while (list.first)
            LL_DELETE_LIST_ITEM(&list, LL_HEAD, LL_HEAD);
    }
    ~VertexStretch() { clear(); }
};

// The elements that the expansion of one vertex can append.
int elementsOf(const QZ_SCRN_GLB* sg, LL_LIST_ITEM* it) {
    QZ_VERTEX_ENT* v = vertexOf(it);
    if (skipped(sg, v))
        return 0;
    int16 m = arcChords(v->bulge);
    return std::fabs(v->bulge) > QZ_TOL ? (m > 0 ? m : 1) + 1 : 1;
}

void drawExpanded(QZ_SCRN_GLB* sg, QZ_ENTITY* e, bool twoD, const char* where) {
    auto* rec = static_cast<QZ_POLYLINE_ENT*>(QZ_GET_ENTITY_DATA(e));
    if (!rec || !rec->vertices)
        return;
    // The element count is 16-bit: a polyline that expands past it is drawn as open stretches that share
    // their end vertices, then its closing segment.
    constexpr int kStretchElements = 30000;
    // The limit lies below both the 32767 of an int16 and the 32000 at which QZ_NR_POLY_VERTICES
    // clips its count.
    if (expansionBound(sg, rec->vertices) <= kStretchElements) {
        drawStretch(sg, e, rec->vertices, twoD, where);
        return;
    }
    const int16 closed = sg->pl_closed, plineClosed = sg->pline_closed;
    // With the flags left set, each stretch would be closed by a line from its own end back to its
    // own start.
    sg->pl_closed = sg->pline_closed = 0;
    VertexStretch stretch;
    int elements = 0;
    for (LL_LIST_ITEM* it = rec->vertices->first; it; it = it->next) {
        int n = elementsOf(sg, it);
        // As an example, 70,000 straight vertices give stretches of 30,000, 30,000 and 10,002
        // elements, the extra two being the shared vertices. The test for more than one item stops
        // a stretch that holds just the carried-over vertex from being flushed again.
        if (elements + n > kStretchElements && stretch.list.count > 1) {
            LL_LIST_ITEM* last = stretch.list.last;
            void* data = last->data;
            // Data and type are read before clear() deletes the item that holds them. The vertex
            // then starts the next stretch; without it the segment leading on from it would be
            // lost.
            int16 type = last->data_type;
            drawStretch(sg, e, &stretch.list, twoD, where);
            stretch.clear();
            LL_ADD_LIST_ITEM(&stretch.list, LL_TAIL, data, type);
            elements = 1;
        }
        stretch.add(it);
        elements += n;
    }
    drawStretch(sg, e, &stretch.list, twoD, where);
    stretch.clear();
    // A list with a single item has no closing segment. The last vertex goes in first, so its own
    // bulge and widths shape the segment.
    if (closed && rec->vertices->first != rec->vertices->last) {
        stretch.add(rec->vertices->last);
        stretch.add(rec->vertices->first);
        drawStretch(sg, e, &stretch.list, twoD, where);
    }
    // The flags live in the shared screen state and still describe this polyline, so they are put
    // back for whoever reads them next.
    sg->pl_closed = closed;
    sg->pline_closed = plineClosed;
}

} // namespace

int16 QZ_DRAW_POLYLINE_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    if (!sg || !e)
        return 3;
    if (QZ_LAYER_THAWED(sg, e) != 1)
        return 0;
    auto* rec = static_cast<QZ_POLYLINE_ENT*>(QZ_GET_ENTITY_DATA(e));
    if (!rec)
        return 2;
    QZ_SET_CURRENT_LAYER(sg, e->layer);
    QZ_SET_CURRENT_COLOR(sg, e->color);
    QZ_SET_CURRENT_LINESTYLE(sg, e->ltype);
    // The bits are independent: flags of 9 (1 + 8) mean a closed 3-D polyline, and 48 (16 + 32) a
    // mesh closed in its N direction only.
    int16 f = rec->flags;
    sg->pl_closed = (f & 1) ? 1 : 0;
    sg->pline_closed = sg->pl_closed;
    sg->pl_curve_fit = (f & 2) ? 1 : 0;
    sg->pl_spline_fit = (f & 4) ? 1 : 0;
    sg->pl_3d = (f & 8) ? 1 : 0;
    sg->pl_mesh = (f & 16) ? 1 : 0;
    sg->pl_closed_n = (f & 32) ? 1 : 0;
    sg->pl_polyface = (f & 64) ? 1 : 0;
    sg->pl_continuous = (f & 128) ? 1 : 0;
    // The order decides when several bits are set: mesh wins over 3-D, and 3-D over polyface.
    if (sg->pl_mesh)
        QZ_DRAW_POLYMESH(sg, e);
    else if (sg->pl_3d)
        QZ_DRAW_POLYLINE_3D(sg, e);
    else if (sg->pl_polyface)
        QZ_DRAW_POLYFACES(sg, e);
    else
        QZ_DRAW_POLYLINE_2D(sg, e);
    return 0;
}

void QZ_DRAW_POLYLINE_2D(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    if (sg && e)
        drawExpanded(sg, e, true, "qz_draw_polyline_2d");
}

void QZ_DRAW_POLYLINE_3D(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    if (sg && e)
        drawExpanded(sg, e, false, "qz_draw_polyline_3d");
}

// Estimates the element count and reports whether any drawn vertex has a width. wide is cleared
// before the argument test, so it is defined even when the count comes back as 0.
int16 QZ_NR_POLY_VERTICES(QZ_SCRN_GLB* sg, LL_LIST_HDR* list, int16* wide) {
    if (wide)
        *wide = 0;
    if (!sg || !list)
        return 0;
    int n = 0;
    for (LL_LIST_ITEM* it = list->first; it; it = it->next) {
        QZ_VERTEX_ENT* v = vertexOf(it);
        if (skipped(sg, v))
            continue;
        if (wide && (v->start_width > QZ_TOL || v->end_width > QZ_TOL))
            *wide = 1;
        // Counts in steps of 2 degrees, finer than the 7.5 used for drawing, so larger arcs are
        // overestimated: a bulge of 1 counts 90 where 25 points are enough.
        if (std::fabs(v->bulge) > QZ_TOL)
            n += static_cast<int>(4 * std::atan(std::fabs(v->bulge)) * 57.2957795131 / 2.0);
        else
            n += 1;
    }
    if (sg->pl_closed && n > 0)
        n += 1;
    return static_cast<int16>(n > 32000 ? 32000 : n);
}

// Appends at *count and never resets it, so the caller must start it at 0 and provide enough room.
void QZ_GET_POLY_VERTICES(QZ_SCRN_GLB* sg, LL_LIST_HDR* list, QZ_PLINE_PNT* array, int16* count) {
    if (!sg || !list || !array || !count)
        return;
    for (LL_LIST_ITEM* it = list->first; it; it = it->next) {
        QZ_VERTEX_ENT* v = vertexOf(it);
        if (skipped(sg, v))
            continue;
        // The helpers take their vertex from list->current, so it must be set before either call.
        list->current = it;
        if (std::fabs(v->bulge) > QZ_TOL)
            QZ_GET_ARC_WIDTHS(sg, list, array, count);
        else
            QZ_GET_LINE_WIDTHS(list, array, count);
    }
}

void QZ_GET_LINE_WIDTHS(LL_LIST_HDR* list, QZ_PLINE_PNT* array, int16* count) {
    QZ_VERTEX_ENT* v = list ? vertexOf(list->current) : nullptr;
    if (!v || !array || !count)
        return;
    array[(*count)++] = {v->location.x,  v->location.y, v->location.z,
                         v->start_width, v->end_width,  colorOf(list->current)};
}

void QZ_GET_ARC_WIDTHS(QZ_SCRN_GLB* sg, LL_LIST_HDR* list, QZ_PLINE_PNT* array, int16* count) {
    if (!sg || !list || !array || !count || !list->current)
        return;
    LL_LIST_ITEM* it1 = list->current;
    QZ_VERTEX_ENT* v1 = vertexOf(it1);
    LL_LIST_ITEM* it2 = it1->next;
    // The arc ends at the next drawn vertex, so control points of a spline fit are stepped over
    // here too.
    while (it2 && skipped(sg, vertexOf(it2)))
        it2 = it2->next;
    if (!it2) {
        if (!sg->pl_closed)
            return;
        it2 = list->first;
    }
    QZ_VERTEX_ENT* v2 = vertexOf(it2);
    if (!v1 || !v2)
        return;
    const int16 color = colorOf(it1);
    QZ_PNT_2D a{v1->location.x, v1->location.y}, b{v2->location.x, v2->location.y};
    int16 m = arcChords(v1->bulge);
    QZ_ARC_2D arc;
    std::vector<QZ_PNT_2D> pts = arcPoints(a, b, v1->bulge, m, &arc);
    // An even arc gets its width right away. For a tapering one the elements start at 0 and are
    // filled in from the edge arcs further down.
    bool even = std::fabs(v1->start_width - v1->end_width) <= qz_tol(v1->end_width);
    double w = even ? v1->start_width : 0;
    const int16 first = *count;
    bool dropped = false;
    for (size_t j = 0; j < pts.size(); ++j) {
        QZ_PLINE_PNT el{pts[j].x, pts[j].y, v1->location.z, w, w, color};
        // The arc's first point usually repeats the last point of an arc before it. It is dropped
        // when position and width agree, so that no zero-length segment is left in the array.
        if (j == 0 && *count > 0) {
            const QZ_PLINE_PNT& last = array[*count - 1];
            QZ_PNT_3D lp = p3(last), np = p3(el);
            if (QZ_SAMEPNT3D(&lp, &np) &&
                std::fabs(last.start_width - el.end_width) <= qz_tol(last.start_width)) {
                dropped = true;
                continue;
            }
        }
        array[(*count)++] = el;
    }
    bool variable = (v1->start_width > QZ_TOL || v1->end_width > QZ_TOL) && !even;
    if (!variable)
        return;
    // Edge arcs through the band's sides at both vertices; the distance across them is the width.
    QZ_PNT_2D c{arc.cx, arc.cy};
    // Angles are in degrees here, hence the + 180 for the opposite side; QZ_LINK_WIDE_VERTEX works
    // in radians and passes other mode numbers.
    double ang1 = QZ_ARCANGLE(1, &c, &a), ang2 = QZ_ARCANGLE(1, &c, &b);
    QZ_PNT_2D a1, a2, b1, b2;
    QZ_PNTANGLEDIST(0, &a, v1->start_width * 0.5, ang1, &a1);
    QZ_PNTANGLEDIST(0, &a, v1->start_width * 0.5, ang1 + 180, &a2);
    QZ_PNTANGLEDIST(0, &b, v1->end_width * 0.5, ang2, &b1);
    QZ_PNTANGLEDIST(0, &b, v1->end_width * 0.5, ang2 + 180, &b2);
    // Both edges use the bulge and chord count of the centre arc, so point j of one lies across
    // the band from point j of the other.
    std::vector<QZ_PNT_2D> outer = arcPoints(a1, b1, v1->bulge, m, nullptr);
    std::vector<QZ_PNT_2D> inner = arcPoints(a2, b2, v1->bulge, m, nullptr);
    size_t pairs = outer.size() < inner.size() ? outer.size() : inner.size();
    int16 k = first;
    // If the first centre point was dropped, pair 0 has no element, so j starts at 1 to keep pairs
    // and elements in step.
    for (size_t j = dropped ? 1 : 0; j < pairs && k < *count; ++j, ++k) {
        QZ_PNT_3D o{outer[j].x, outer[j].y, 0}, in{inner[j].x, inner[j].y, 0};
        double d = QZ_DISTANCESPACE(&o, &in);
        if (d <= QZ_TOL)
            d = 0;
        array[k].start_width = d;
        // Each element ends as wide as the next one starts: distances of 2, 3 and 4 give segments
        // of 2 to 3 and 3 to 4.
        if (k > 0)
            array[k - 1].end_width = d;
    }
}

void QZ_DRAW_THIN_POLYLINE(QZ_SCRN_GLB* sg, const QZ_PLINE_PNT* array, int16 count) {
    if (!sg || !array || count <= 0)
        return;
    // A segment takes the colour of the element it starts from, so the closing segment has the
    // colour of the last one.
    auto segment = [&](const QZ_PLINE_PNT& from, const QZ_PLINE_PNT& to) {
        QZ_SET_CURRENT_COLOR(sg, from.color);
        QZ_PNT_3D a = p3(from), b = p3(to);
        if (sg->curr_ltype != 0) {
            // The caller visits the slots; the dashes go into the current one only, so that no slot
            // gets them once for every slot (which would erase them again under an exclusive-or pen).
            int16 select = sg->vport_select;
            sg->vport_select = sg->curr_vport;
            QZ_DRAW_LINE_PAT(sg, &a, &b);
            sg->vport_select = select;
        } else {
            QZ_DRAW_PLINE(sg, &a, &b);
        }
    };
    if (sg->pl_closed && count > 1)
        segment(array[count - 1], array[0]);
    for (int16 i = 1; i < count; ++i)
        segment(array[i - 1], array[i]);
}

// Finds the two corners of the band at ib, where the segment from ia meets the one to ic. For
// points (0,0), (10,0), (10,10) and a width of 2, the left edges y = 1 and x = 9 meet at (9,1),
// and the right edges at (11,-1).
void QZ_LINK_WIDE_VERTEX(const QZ_PLINE_PNT* arr, int16 ia, int16 ib, int16 ic, QZ_PNT_3D* left,
                         QZ_PNT_3D* right) {
    const QZ_PLINE_PNT &a = arr[ia], &b = arr[ib], &c = arr[ic];
    QZ_PNT_2D pa = p2(a), pb = p2(b), pc = p2(c);
    if (a.start_width <= QZ_TOL && a.end_width <= QZ_TOL) {
        *left = *right = p3(b);
        return;
    }
    double th = QZ_ARCANGLE(2, &pa, &pb) + 1.5707963268;
    QZ_PNT_2D l, r;
    // The corners start as a square end across the incoming segment, and stay so wherever no mitre
    // can be formed below.
    QZ_PNTANGLEDIST(1, &pb, half(a.end_width), th, &l);
    QZ_PNTANGLEDIST(1, &pb, half(a.end_width), th + 3.1415926536, &r);
    *left = {l.x, l.y, b.z};
    *right = {r.x, r.y, b.z};
    QZ_LINE_2D ac{pa, pc};
    // On a straight run the edges are parallel and have no crossing point. This also covers the
    // open end of a polyline, where ic equals ib and the distance is 0.
    if (b.start_width <= QZ_TOL || QZ_DISTPNTLN_LS(&pb, &ac) <= QZ_TOL)
        return;
    double th2 = QZ_ARCANGLE(2, &pb, &pc) + 1.5707963268;
    for (int side = 0; side < 2; ++side) {
        double off = side ? 3.1415926536 : 0;
        QZ_PNT_2D e1, e2, f1, f2, x;
        QZ_PNTANGLEDIST(1, &pa, half(a.start_width), th + off, &e1);
        QZ_PNTANGLEDIST(1, &pb, half(a.end_width), th + off, &e2);
        QZ_PNTANGLEDIST(1, &pb, half(b.start_width), th2 + off, &f1);
        QZ_PNTANGLEDIST(1, &pc, half(b.end_width), th2 + off, &f2);
        QZ_ILE g1, g2;
        if (QZ_LINEEQ_ILE(&e1, &e2, &g1) != 0 || QZ_LINEEQ_ILE(&f1, &f2, &g2) != 0)
            continue;
        if (QZ_INTERSECT_ILE(&g1, &g2, &x) == 0)
            continue;
        (side ? *right : *left) = {x.x, x.y, b.z};
    }
}

void QZ_DRAW_POLY_SEGMENT(QZ_SCRN_GLB* sg, int16 color, const QZ_PNT_3D* a, const QZ_PNT_3D* b,
                          const QZ_PNT_3D* c, const QZ_PNT_3D* d) {
    // Each pair holds the left and right side of one end. When both have collapsed there is no
    // area to fill, so a single line is drawn.
    if (QZ_SAMEPNT3D(a, b) && QZ_SAMEPNT3D(c, d)) {
        QZ_DRAW_PLINE(sg, a, c);
        return;
    }
    QZ_SET_CURRENT_COLOR(sg, color);
    // The order runs up one side and back down the other; a, b, c, d would give a quad that
    // crosses itself.
    QZ_PNT_3D quad[4] = {*a, *c, *d, *b};
    QZ_DRAW_THICK_PLINE(sg, quad, sg->fill_mode != 0 ? 1 : 0);
}

void QZ_DRAW_WIDE_POLYLINE(QZ_SCRN_GLB* sg, const QZ_PLINE_PNT* arr, int16 count) {
    if (!sg || !arr || count < 2)
        return;
    const int16 L = static_cast<int16>(count - 1);
    const bool closed = sg->pl_closed != 0;
    QZ_PNT_3D first[2], prev[2], cur[2];
    if (closed) {
        // The start of a closed band is mitred against the closing segment, so the last quad can
        // end on exactly these corners.
        QZ_LINK_WIDE_VERTEX(arr, L, 0, 1, &first[0], &first[1]);
    } else {
        QZ_PNT_2D p0 = p2(arr[0]), p1 = p2(arr[1]), l, r;
        double th = QZ_ARCANGLE(2, &p0, &p1) + 1.5707963268;
        QZ_PNTANGLEDIST(1, &p0, half(arr[0].start_width), th, &l);
        QZ_PNTANGLEDIST(1, &p0, half(arr[0].start_width), th + 3.1415926536, &r);
        first[0] = {l.x, l.y, arr[0].z};
        first[1] = {r.x, r.y, arr[0].z};
    }
    prev[0] = first[0];
    prev[1] = first[1];
    for (int16 i = 1; i <= L; ++i) {
        // At the end of an open band next equals i, which makes QZ_LINK_WIDE_VERTEX return a
        // square end; a closed band wraps to element 0.
        int16 next = i < L ? static_cast<int16>(i + 1) : (closed ? int16(0) : L);
        QZ_LINK_WIDE_VERTEX(arr, static_cast<int16>(i - 1), i, next, &cur[0], &cur[1]);
        QZ_DRAW_POLY_SEGMENT(sg, arr[i].color, &prev[0], &prev[1], &cur[0], &cur[1]);
        // Each quad starts on the corners where the previous one ended, which leaves no gap or
        // overlap at the joint.
        prev[0] = cur[0];
        prev[1] = cur[1];
    }
    if (closed)
        QZ_DRAW_POLY_SEGMENT(sg, arr[L].color, &prev[0], &prev[1], &first[0], &first[1]);
}
