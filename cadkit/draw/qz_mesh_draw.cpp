/*
 * Draws the edges of polygon meshes and polyface meshes as lines between the vertices of a
 * polyline's list. Both drawers first gather the vertex records into a vector, so that a grid
 * position or a face index can be turned into a direct lookup. They then make each drawn slot
 * current and send the edges through QZ_DRAW_PLINE. The closing flags are read from the
 * QZ_SCRN_GLB, where QZ_DRAW_POLYLINE_ENTITY sets them before it calls either drawer.
 */
#include <vector>

#include "cadkit/draw/qz_draw.h"
#include "cadkit/qz_list.h"

namespace {

// The vertex records in list order, with the colour of the first vertex made current.
bool collect(QZ_SCRN_GLB* sg, QZ_ENTITY* e, std::vector<QZ_VERTEX_ENT*>& out, QZ_POLYLINE_ENT** rec) {
    *rec = e ? static_cast<QZ_POLYLINE_ENT*>(QZ_GET_ENTITY_DATA(e)) : nullptr;
    if (!sg || !*rec || !(*rec)->vertices)
        return false;
    bool first = true;
    for (LL_LIST_ITEM* it = (*rec)->vertices->first; it; it = it->next) {
        auto* ve = static_cast<QZ_ENTITY*>(it->data);
        // A missing vertex is kept as a null entry, because dropping it would shift the position
        // of every later vertex. The pointers are borrowed from the list.
        out.push_back(ve ? static_cast<QZ_VERTEX_ENT*>(ve->data) : nullptr);
        if (first && ve)
            QZ_SET_CURRENT_COLOR(sg, ve->color);
        first = false;
    }
    return true;
}

void edge(QZ_SCRN_GLB* sg, const std::vector<QZ_VERTEX_ENT*>& v, long a, long b) {
    // Indices outside the vertex list (a malformed mesh) draw nothing.
    if (a < 0 || b < 0 || a >= static_cast<long>(v.size()) || b >= static_cast<long>(v.size()))
        return;
    if (!v[a] || !v[b])
        return;
    QZ_DRAW_PLINE(sg, &v[a]->location, &v[b]->location);
}

} // namespace

int16 QZ_DRAW_POLYMESH(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    std::vector<QZ_VERTEX_ENT*> v;
    QZ_POLYLINE_ENT* rec;
    if (!collect(sg, e, v, &rec))
        return 0;
    // Vertex (i, j) of the grid sits at i * N + j; with N = 4, row 2 and column 1 give 9. The long
    // type keeps that product out of 16-bit arithmetic.
    const long M = rec->m_count, N = rec->n_count;
    for (int16 s = 0; s < sg->vport_count && s < QZ_MAX_VPORTS; ++s) {
        if (!qz_slot_drawn(sg, s))
            continue;
        QZ_SET_VIEWPORT(sg, s);
        for (long j = 0; j < N; ++j) {
            for (long i = 1; i < M; ++i)
                edge(sg, v, (i - 1) * N + j, i * N + j);
            // Joins the last row to the first, whose row offset is 0.
            if (sg->pl_closed && M > 0)
                edge(sg, v, (M - 1) * N + j, j);
        }
        for (long i = 0; i < M; ++i) {
            for (long j = 1; j < N; ++j)
                edge(sg, v, i * N + j - 1, i * N + j);
            if (sg->pl_closed_n && N > 0)
                edge(sg, v, i * N + N - 1, i * N);
        }
    }
    return 0;
}

int16 QZ_DRAW_POLYFACES(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    std::vector<QZ_VERTEX_ENT*> v;
    QZ_POLYLINE_ENT* rec;
    if (!collect(sg, e, v, &rec))
        return 0;
    for (int16 s = 0; s < sg->vport_count && s < QZ_MAX_VPORTS; ++s) {
        if (!qz_slot_drawn(sg, s))
            continue;
        QZ_SET_VIEWPORT(sg, s);
        for (QZ_VERTEX_ENT* f : v) {
            // Face records share the list with the corner positions, and flags of exactly 128 mark
            // them.
            if (!f || f->flags != 128)
                continue;
            // A zero fourth index means a triangle, so the modulo below closes after three
            // corners.
            int corners = f->index[3] != 0 ? 4 : 3;
            for (int k = 0; k < corners; ++k) {
                int16 a = f->index[k], b = f->index[(k + 1) % corners];
                // Face indices count from 1 over the whole list, so index 1 is v[0].
                if (a >= 1 && b >= 1)
                    edge(sg, v, a - 1, b - 1);
            }
        }
    }
    return 0;
}
