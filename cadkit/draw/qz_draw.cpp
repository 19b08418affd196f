/*
 * Draws entities by type code into the viewports of one screen: a whole list or a single entity
 * goes through qz_dispatch to the drawer for its type. The point, line, solid, trace and face
 * drawers test the layer, fetch the entity's record, set the current layer and colour in the
 * shared QZ_SCRN_GLB, and pass their points through qz_entity_point. Except for lines, they then
 * repeat the drawing for each drawn slot. That slot must be made current first, because
 * QZ_DRAW_PLINE and QZ_DRAW_THICK_PLINE take their viewport from the screen state, not from an
 * argument.
 */
#include <cmath>

#include "cadkit/draw/qz_draw.h"
#include "cadkit/qz_list.h"

namespace {

// Both limits are needed, since vport_count alone does not bound the slot array. The last slot
// visited stays the current viewport afterwards.
template <typename F> void forEachSlot(QZ_SCRN_GLB* sg, F f) {
    for (int16 i = 0; i < sg->vport_count && i < QZ_MAX_VPORTS; ++i) {
        if (!qz_slot_drawn(sg, i))
            continue;
        QZ_SET_VIEWPORT(sg, i);
        f(i);
    }
}

// Layer test and the entity's layer and colour; false when the entity is not to be drawn.
bool preamble(QZ_SCRN_GLB* sg, QZ_ENTITY* e, bool ltype) {
    if (QZ_LAYER_THAWED(sg, e) != 1)
        return false;
    QZ_SET_CURRENT_LAYER(sg, e->layer);
    QZ_SET_CURRENT_COLOR(sg, e->color);
    if (ltype)
        QZ_SET_CURRENT_LINESTYLE(sg, e->ltype);
    return true;
}

const QZ_VPORT_TBL* currentVport(const QZ_SCRN_GLB* sg) {
    // The range test must come before the indexing. A valid index can still give an empty slot, so
    // callers test the result for null.
    if (sg->curr_vport < 0 || sg->curr_vport >= QZ_MAX_VPORTS)
        return nullptr;
    return sg->vports[sg->curr_vport];
}

int16 drawLine(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    if (!sg || !e)
        return 3;
    if (QZ_LAYER_THAWED(sg, e) != 1)
        return 0;
    auto* rec = static_cast<QZ_LINE_ENT*>(QZ_GET_ENTITY_DATA(e));
    if (!rec)
        return 2;
    // The layer was tested above, so the result of preamble can be ignored here.
    preamble(sg, e, true);
    QZ_PNT_3D a, b;
    qz_entity_point(e, &rec->start, &a);
    qz_entity_point(e, &rec->end, &b);
    // preamble has just set curr_ltype from this entity; testing it any earlier would use the
    // linestyle of the entity drawn before.
    if (sg->curr_ltype != 0)
        QZ_DRAW_LINE_PAT(sg, &a, &b);
    else
        QZ_DRAW_LINE_SOLID(sg, &a, &b);
    return 0;
}

// Returns 3 for a null argument, 2 for a missing record, and 0 when drawn or when the layer test
// fails. With layerFirst the current layer and colour change even if the record turns out to be
// missing; without it they stay as they were.
int16 drawSolid(QZ_SCRN_GLB* sg, QZ_ENTITY* e, bool layerFirst) {
    if (!sg || !e)
        return 3;
    if (QZ_LAYER_THAWED(sg, e) != 1)
        return 0;
    auto* rec = static_cast<QZ_SOLID_ENT*>(QZ_GET_ENTITY_DATA(e));
    if (layerFirst)
        preamble(sg, e, false);
    if (!rec)
        return 2;
    if (!layerFirst)
        preamble(sg, e, false);
    QZ_PNT_3D q[4];
    qz_entity_point(e, &rec->corner[0], &q[0]);
    qz_entity_point(e, &rec->corner[1], &q[1]);
    // Corners 2 and 3 are swapped to turn the stored zigzag order into a ring. Stored corners
    // (0,0), (1,0), (0,1), (1,1) become (0,0), (1,0), (1,1), (0,1); unswapped, the outline would
    // cross itself.
    qz_entity_point(e, &rec->corner[3], &q[2]);
    qz_entity_point(e, &rec->corner[2], &q[3]);
    forEachSlot(sg, [&](int16) { QZ_DRAW_THICK_PLINE(sg, q, sg->fill_mode != 0 ? 1 : 0); });
    return 0;
}

} // namespace

void qz_entity_point(const QZ_ENTITY* e, const QZ_PNT_3D* in, QZ_PNT_3D* out) {
    // An extrusion whose x and y are both within QZ_TOL of zero takes the plain copy, which saves
    // building a coordinate system for each point of a flat entity.
    if (std::fabs(e->extrusion.x) > QZ_TOL || std::fabs(e->extrusion.y) > QZ_TOL) {
        QZ_ENTITY_COORDSYS cs;
        QZ_PNT_3D origin{0, 0, 0};
        QZ_DEF_ENTITY_COORDSYS(&origin, &e->extrusion, &cs);
        QZ_TRANSFORMPNT3D(cs.reduce, in, out);
    } else {
        *out = *in;
    }
}

// An unknown type returns 0, the same as a drawn entity, so the result cannot tell a caller that a
// type has no drawer.
int16 qz_dispatch(QZ_SCRN_GLB* sg, QZ_DATA_AREA* da, int16 type, QZ_ENTITY* e) {
    switch (type) {
    case QZ_POINT:
        return QZ_DRAW_PNT_ENTITY(sg, e);
    case QZ_LINE:
        return QZ_DRAW_LINE_ENTITY(sg, e);
    case QZ_CIRCLE:
        return QZ_DRAW_CIRCLE_ENTITY(sg, e);
    case QZ_ARC:
        return QZ_DRAW_ARC_ENTITY(sg, e);
    case QZ_TRACE:
        return QZ_DRAW_TRACE_ENTITY(sg, e);
    case QZ_SOLID:
        return QZ_DRAW_SOLID_ENTITY(sg, e);
    case QZ_TEXT:
        return QZ_DRAW_TEXT_ENTITY(sg, e);
    case QZ_SHAPE:
        return QZ_DRAW_SHAPE_ENTITY(sg, e);
    case QZ_POLYLINE:
        return QZ_DRAW_POLYLINE_ENTITY(sg, e);
    case QZ_3DLINE:
        return QZ_DRAW_3DLINE_ENTITY(sg, e);
    case QZ_3DFACE:
        return QZ_DRAW_3DFACE_ENTITY(sg, e);
    case QZ_DIMENSION:
        return QZ_DRAW_DIM_ENTITY(sg, e);
    case QZ_INSERT:
        return QZ_DRAW_BLOCK_ENTITY(da, e);
    default:
        return 0;
    }
}

int16 QZ_DRAW_IT(QZ_DATA_AREA* da) {
    if (!da || !da->entity_list)
        return 1;
    LL_LIST_HDR* list = da->entity_list;
    int16 n = LL_GET_LIST_COUNT(list);
    LL_SET_LIST_CURRPNTR(list, LL_HEAD);
    qz_begin_drawing();
    for (int16 i = 0; i < n; ++i) {
        // The item is held in a local, so the step to the next one does not depend on
        // list->current after the drawer returns. The break still reaches qz_end_drawing, which
        // keeps the begin and end calls paired.
        LL_LIST_ITEM* item = list->current;
        if (!item)
            break;
        // The result is dropped, so one entity that fails does not stop the rest of the list.
        qz_dispatch(da->scrn_glb, da, item->data_type, static_cast<QZ_ENTITY*>(item->data));
        // The drawers do not move this list's pointer, but nested lists are walked by their own items.
        list->current = item->next;
    }
    qz_end_drawing();
    return 0;
}

int16 QZ_DRAW_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    if (!sg || !e)
        return 2;
    qz_dispatch(sg, sg->data_area, e->type, e);
    return 0;
}

int16 QZ_DRAW_PNT_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    if (!sg || !e)
        return 3;
    if (QZ_LAYER_THAWED(sg, e) != 1)
        return 0;
    auto* rec = static_cast<QZ_PNT_ENT*>(QZ_GET_ENTITY_DATA(e));
    if (!rec)
        return 2;
    preamble(sg, e, false);
    QZ_PNT_3D p;
    qz_entity_point(e, &rec->pnt, &p);
    // The point is projected again for each slot because each viewport has its own view; the
    // entity transform above is needed only once.
    forEachSlot(sg, [&](int16 i) {
        QZ_PNT_2D v = qz_project(sg, sg->vports[i], &p);
        QZ_DRAW_PNT(sg, v.x, v.y, sg->curr_color);
    });
    return 0;
}

int16 QZ_DRAW_LINE_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    return drawLine(sg, e);
}

int16 QZ_DRAW_3DLINE_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    return drawLine(sg, e);
}

int16 QZ_DRAW_TRACE_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    return drawSolid(sg, e, true);
}

int16 QZ_DRAW_SOLID_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    return drawSolid(sg, e, false);
}

int16 QZ_DRAW_3DFACE_ENTITY(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    if (!sg || !e)
        return 3;
    if (QZ_LAYER_THAWED(sg, e) != 1)
        return 0;
    auto* rec = static_cast<QZ_3DFACE_ENT*>(QZ_GET_ENTITY_DATA(e));
    if (!rec)
        return 2;
    preamble(sg, e, false);
    QZ_PNT_3D c[4];
    for (int k = 0; k < 4; ++k)
        qz_entity_point(e, &rec->corner[k], &c[k]);
    forEachSlot(sg, [&](int16 i) {
        for (int k = 0; k < 4; ++k) {
            QZ_PNT_2D a = qz_project(sg, sg->vports[i], &c[k]);
            QZ_PNT_2D b = qz_project(sg, sg->vports[i], &c[(k + 1) % 4]);
            // Bit k of flags hides the edge from corner k to corner k + 1, wrapping at 4. Flags of
            // 5 (bits 0 and 2) hide edges 0-1 and 2-3 and leave 1-2 and 3-0 visible.
            int16 visible = (rec->flags & (1 << k)) ? 0 : 1;
            QZ_DRAW_LINE(sg, a.x, a.y, b.x, b.y, sg->curr_color, visible);
        }
    });
    return 0;
}

void QZ_DRAW_PLINE(QZ_SCRN_GLB* sg, const QZ_PNT_3D* from, const QZ_PNT_3D* to) {
    // Draws into the current viewport only, so a caller that wants all slots must loop over them
    // and call QZ_SET_VIEWPORT itself.
    const QZ_VPORT_TBL* v = sg ? currentVport(sg) : nullptr;
    if (!v || !from || !to)
        return;
    QZ_PNT_2D a = qz_project(sg, v, from), b = qz_project(sg, v, to);
    QZ_DRAW_LINE(sg, a.x, a.y, b.x, b.y, sg->curr_color, 1);
}

// Takes exactly four corners in ring order; the caller must supply all four.
void QZ_DRAW_THICK_PLINE(QZ_SCRN_GLB* sg, const QZ_PNT_3D* corners, int16 fill) {
    const QZ_VPORT_TBL* v = sg ? currentVport(sg) : nullptr;
    if (!v || !corners)
        return;
    QZ_PNT_2D q[4];
    for (int k = 0; k < 4; ++k)
        q[k] = qz_project(sg, v, &corners[k]);
    QZ_DRAW_POLY(sg, q, 4, fill);
}

void QZ_DRAW_POLY(QZ_SCRN_GLB* sg, const QZ_PNT_2D* p, int16 count, int16 fill) {
    if (!sg || !p || count <= 0)
        return;
    // A filled polygon gets no separate outline.
    if (fill) {
        QZ_FILL_POLY(sg, p, count, fill);
        return;
    }
    for (int16 i = 0; i < count; ++i) {
        const QZ_PNT_2D& a = p[i];
        // The modulo joins the last point back to the first: with 4 points, i = 3 pairs point 3
        // with point 0.
        const QZ_PNT_2D& b = p[(i + 1) % count];
        QZ_DRAW_LINE(sg, a.x, a.y, b.x, b.y, sg->curr_color, 1);
    }
}
