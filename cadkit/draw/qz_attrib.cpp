/*
 * Turns an entity's layer, colour and linetype into the current drawing state in QZ_SCRN_GLB, and
 * draws 3D lines with that state, solid or dashed, in the viewports that are on. The layer has to
 * be set first, because colour 256 and linetype BYLAYER are read from the current layer. Choosing
 * a linetype loads the dash arrays that the patterned line drawing later steps through. While
 * block_matrix_on is 1 the setters follow block rules instead, and points pass through the block
 * matrix before they are projected.
 */
#include <cmath>
#include <cstring>

#include "cadkit/draw/qz_draw.h"
#include "cadkit/qz_list.h"

namespace {

constexpr double kMaxRepeats = 10000;

// Unlike sameName, a null on either side never matches, not even another null.
bool same(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// The kit keeps empty names as null; an empty name and a null one are the same name.
bool sameName(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// Gives the first slot whose layer matches, skipping empty slots, or -1 when there is none.
int16 findLayer(const QZ_SCRN_GLB* sg, const char* name) {
    for (int16 i = 0; i < QZ_MAX_LAYERS; ++i)
        if (sg->layers[i] && qz_same_layer_name(sg->layers[i]->name, name))
            return i;
    return -1;
}

void loadPattern(QZ_SCRN_GLB* sg, const QZ_LTYPE_TBL* lt) {
    sg->dash_length = lt->pattern_length;
    sg->dash_count = static_cast<int16>(lt->dash_count + 1);
    if (!lt->dashes)
        return;
    // One more place than the 12 dashes read, for the closing half dash added below.
    double d[13] = {};
    int16 n = 0;
    for (LL_LIST_ITEM* it = lt->dashes->first; it && n < 12; it = it->next) {
        auto* r = static_cast<QZ_RNUMBER*>(it->data);
        d[n++] = r ? r->value : 0;
    }
    // A count of 0 makes QZ_DRAW_LINE_PAT and the curve drawing fall back to solid.
    if (n == 0) {
        sg->dash_count = 0;
        return;
    }
    // The first dash is halved and its half repeated at the end, so a line starts and ends on half
    // a dash and neighbouring repeats join into a whole one. Dashes 4, -2 become 2, -2, 2, still 6
    // long.
    d[0] *= 0.5;
    d[n] = d[0];
    sg->dash_count = static_cast<int16>(n + 1);
    // The sign moves into dash_pen: a negative dash is a gap with pen 0, zero or more draws with
    // pen 1.
    for (int16 i = 0; i <= n; ++i) {
        sg->dashes[i] = std::fabs(d[i]);
        sg->dash_pen[i] = d[i] >= 0 ? 1 : 0;
    }
}

// An unknown name selects slot 0 and loads no pattern, so dash_length and the dash arrays stay as
// they were. Circle and arc drawing takes slot 0 as solid.
void searchLtype(QZ_SCRN_GLB* sg, const char* name) {
    sg->curr_ltype = 0;
    for (int16 i = 0; i < QZ_MAX_LTYPES; ++i) {
        if (sg->ltypes[i] && sameName(sg->ltypes[i]->name, name)) {
            sg->curr_ltype = i;
            loadPattern(sg, sg->ltypes[i]);
            return;
        }
    }
}

const char* ltypeName(const QZ_SCRN_GLB* sg, int16 slot) {
    if (slot < 0 || slot >= QZ_MAX_LTYPES || !sg->ltypes[slot])
        return nullptr;
    return sg->ltypes[slot]->name;
}

// A missing header, or a scale at or below the tolerance, counts as 1, so the scale never brings a
// pattern down to zero length.
double ltscale(const QZ_SCRN_GLB* sg) {
    double s = 1;
    if (sg->data_area && sg->data_area->header)
        s = sg->data_area->header->LTSCALE;
    return s > QZ_TOL ? s : 1;
}

void drawProjected(QZ_SCRN_GLB* sg, int16 i, const QZ_PNT_3D* a, const QZ_PNT_3D* b, int16 pen) {
    QZ_PNT_2D u = qz_project(sg, sg->vports[i], a), v = qz_project(sg, sg->vports[i], b);
    QZ_DRAW_LINE(sg, u.x, u.y, v.x, v.y, sg->curr_color, pen);
}

} // namespace

// A negative vport_select lets every active viewport draw; otherwise only the selected slot does,
// and its status must still be non-zero.
bool qz_slot_drawn(const QZ_SCRN_GLB* sg, int16 i) {
    if (!sg || i < 0 || i >= QZ_MAX_VPORTS || !sg->vports[i])
        return false;
    if (sg->vport_select >= 0 && sg->vport_select != i)
        return false;
    return sg->vports[i]->status != 0;
}

// The block matrix comes first, then the view, then the viewport's scale and offset. With scale 2
// and offset 10, a viewed x of 3 lands at 16.
QZ_PNT_2D qz_project(const QZ_SCRN_GLB* sg, const QZ_VPORT_TBL* vp, const QZ_PNT_3D* p) {
    QZ_PNT_3D q = *p, r;
    if (sg->block_matrix_on == 1)
        QZ_TRANSFORMPNT3D(sg->block_matrix, p, &q);
    QZ_PERSPECTIVE(&q, &vp->view_origin, vp->view_matrix, &r);
    return {vp->scale * r.x + vp->x_offset, vp->scale * r.y + vp->y_offset};
}

// Gives 1 only for a layer found in the table with no flag set; an entity on an unknown layer is
// not drawn.
int16 QZ_LAYER_THAWED(QZ_SCRN_GLB* sg, const QZ_ENTITY* entity) {
    if (!sg || !entity)
        return 0;
    int16 i = findLayer(sg, entity->layer);
    // A layer switched off keeps its colour negated: it is not drawn, like a frozen one.
    return i >= 0 && sg->layers[i]->flags == 0 && sg->layers[i]->color >= 0 ? 1 : 0;
}

void QZ_SET_CURRENT_LAYER(QZ_SCRN_GLB* sg, const char* name) {
    if (!sg)
        return;
    // Outside a block the name is taken literally, layer 0 included, and an unknown name leaves
    // the current layer alone.
    if (sg->block_matrix_on != 1) {
        int16 i = findLayer(sg, name);
        if (i >= 0)
            sg->curr_layer = i;
        return;
    }
    // A named layer inside a block is also remembered as block_layer, which layer 0 in a nested
    // block falls back on when no insert layer is set.
    if (!sameName(name, "0")) {
        int16 i = findLayer(sg, name);
        if (i >= 0) {
            sg->curr_layer = i;
            sg->block_layer = i;
            sg->block_layer_set = 1;
        }
        return;
    }
    // Layer 0 inside a block is the layer of the insert being drawn.
    if (sg->insert_layer_set)
        sg->curr_layer = sg->insert_layer;
    else if (sg->nested_block == 1 && sg->block_layer_set)
        sg->curr_layer = sg->block_layer;
    // A layer already recorded for a nested block is kept; in other cases block_layer follows the
    // layer just chosen.
    if (!(sg->nested_block == 1 && sg->block_layer_set))
        sg->block_layer = sg->curr_layer;
}

void QZ_SET_CURRENT_COLOR(QZ_SCRN_GLB* sg, int16 n) {
    if (!sg)
        return;
    // An override from 0 to 255 beats the colour asked for. If a pen of that colour is already
    // held, nothing is released or set again.
    if (sg->override_color >= 0 && sg->override_color <= 255) {
        if (sg->pen && sg->curr_color == sg->override_color)
            return;
        qz_release_pen(sg);
        sg->curr_color = sg->override_color;
        if (sg->graphics_init)
            G_SETCOLOR(sg, sg->curr_color);
        return;
    }
    qz_release_pen(sg);
    // 256 takes the layer's colour, or 7 without a layer, and other non-zero numbers are used
    // directly. 0 outside a block is recorded as the block colour, in a nested block it reads that
    // record or 7, and in an outermost block it leaves the current colour.
    if (n == 256) {
        const QZ_LAYER_TBL* layer =
            sg->curr_layer >= 0 && sg->curr_layer < QZ_MAX_LAYERS ? sg->layers[sg->curr_layer] : nullptr;
        // A layer switched off keeps its colour negated; its entities are not drawn, but a caller that
        // draws one anyway gets the layer's colour.
        sg->curr_color = layer ? static_cast<int16>(std::abs(layer->color)) : 7;
    } else if (n != 0) {
        sg->curr_color = n;
    } else if (sg->block_matrix_on != 1) {
        sg->curr_color = 0;
        sg->block_color = 0;
        sg->block_color_set = 1;
    } else if (sg->nested_block == 1) {
        sg->curr_color = sg->block_color_set ? sg->block_color : 7;
    }
    if (sg->graphics_init)
        G_SETCOLOR(sg, sg->curr_color);
}

// Returns the name current before the call, or null if its slot was empty. The pointer belongs to
// the linetype table, so it must not be freed. A null name selects slot 0.
const char* QZ_SET_CURRENT_LINESTYLE(QZ_SCRN_GLB* sg, const char* name) {
    if (!sg)
        return nullptr;
    const char* before = ltypeName(sg, sg->curr_ltype);
    if (name && same(name, before))
        return before;
    if (!name) {
        sg->curr_ltype = 0;
        return before;
    }
    // The copy can be overwritten with the name that BYLAYER or BYBLOCK resolves to; names over
    // 259 characters are cut.
    char buffer[260];
    std::strncpy(buffer, name, sizeof buffer - 1);
    buffer[sizeof buffer - 1] = 0;
    if (same(buffer, "BYLAYER")) {
        // Without a valid current layer, slot 0 of the layer table supplies the linetype.
        int16 ls = sg->curr_layer >= 0 && sg->curr_layer < QZ_MAX_LAYERS && sg->layers[sg->curr_layer]
                       ? sg->curr_layer
                       : 0;
        const char* lname = sg->layers[ls] ? sg->layers[ls]->ltype : nullptr;
        std::strncpy(buffer, lname ? lname : "", sizeof buffer - 1);
        buffer[sizeof buffer - 1] = 0;
        searchLtype(sg, buffer);
        return before;
    }
    if (sg->block_matrix_on != 1) {
        searchLtype(sg, buffer);
        return before;
    }
    // A linetype named inside a block is recorded, so that BYBLOCK in a nested block can take it.
    if (!same(buffer, "BYBLOCK")) {
        searchLtype(sg, buffer);
        sg->block_ltype = sg->curr_ltype;
        sg->block_ltype_set = 1;
        return before;
    }
    sg->curr_ltype = 0;
    // A nested block takes the recorded linetype, or CONTINUOUS if none was recorded. In an
    // outermost block the search below runs on the word BYBLOCK itself and ends at slot 0 unless
    // the table has such an entry.
    if (sg->nested_block == 1) {
        const char* chosen = nullptr;
        if (sg->block_ltype_set)
            chosen = ltypeName(sg, sg->block_ltype);
        else
            for (int16 i = 0; i < QZ_MAX_LTYPES && !chosen; ++i)
                if (sg->ltypes[i] && same(sg->ltypes[i]->name, "CONTINUOUS"))
                    chosen = sg->ltypes[i]->name;
        std::strncpy(buffer, chosen ? chosen : "", sizeof buffer - 1);
        buffer[sizeof buffer - 1] = 0;
    }
    searchLtype(sg, buffer);
    return before;
}

// Returns the old count so that a caller can put it back, as drawDashes does.
int16 QZ_SET_CONIC_CHORDS(QZ_SCRN_GLB* sg, int16 n) {
    if (!sg)
        return 0;
    int16 old = sg->conic_chords;
    sg->conic_chords = n;
    return old;
}

void QZ_DRAW_LINE_SOLID(QZ_SCRN_GLB* sg, const QZ_PNT_3D* p1, const QZ_PNT_3D* p2) {
    if (!sg || !p1 || !p2)
        return;
    for (int16 i = 0; i < sg->vport_count && i < QZ_MAX_VPORTS; ++i) {
        if (!qz_slot_drawn(sg, i))
            continue;
        QZ_SET_VIEWPORT(sg, i);
        drawProjected(sg, i, p1, p2, 1);
    }
}

void QZ_DRAW_LINE_PAT(QZ_SCRN_GLB* sg, const QZ_PNT_3D* p1, const QZ_PNT_3D* p2) {
    if (!sg || !p1 || !p2)
        return;
    if (sg->dash_length == 0 || sg->dash_count <= 0) {
        QZ_DRAW_LINE_SOLID(sg, p1, p2);
        return;
    }
    double s = ltscale(sg);
    // L is the length of one scaled repeat: a pattern of 6 at scale 0.5 gives 3.
    double L = std::fabs(s - 1) > qz_tol(1) ? sg->dash_length * s : sg->dash_length;
    double D = QZ_DISTANCESPACE(p1, p2);
    if (std::fabs(D) <= QZ_TOL || L <= 0) {
        QZ_DRAW_LINE_SOLID(sg, p1, p2);
        return;
    }
    double repeats = std::floor(D / L);
    // Dashes far below a pixel would only cost time: so many repeats are drawn solid.
    if (repeats > kMaxRepeats) {
        QZ_DRAW_LINE_SOLID(sg, p1, p2);
        return;
    }
    long n = static_cast<long>(repeats);
    if (n == 0) {
        QZ_DRAW_LINE_SOLID(sg, p1, p2);
        return;
    }
    // k stretches or shrinks the pattern so that whole repeats fill the line exactly. With L 3, a
    // length of 9 gives k 1; 9.3 keeps 3 repeats with k 1.033; 10.3 leaves 1.3, so a fourth repeat
    // is added and k is 0.858. The 0.5 limit is a length, not a share of L.
    double r = std::fmod(D, L), k;
    if (std::fabs(r) <= QZ_TOL)
        k = 1;
    else if (r <= 0.5 + qz_tol(0.5))
        k = D / n / L;
    else {
        ++n;
        k = D / (n * L);
    }
    QZ_PLE_3D d;
    QZ_LINEEQSPACE(p1, p2, &d);
    const int16 count = sg->dash_count > 13 ? 13 : sg->dash_count;
    QZ_PNT_2D prev[QZ_MAX_VPORTS];
    QZ_PNT_3D at = *p1;
    bool first = true;
    for (long rep = 0; rep < n; ++rep) {
        for (int16 j = 0; j < count; ++j) {
            // f is this dash's share of the whole line: a dash of 1.5 on a line of 9, with k and s
            // at 1, gives a sixth.
            double f = sg->dashes[j] * k / D * s;
            QZ_PNT_3D next{at.x + d.dx * f, at.y + d.dy * f, at.z + d.dz * f};
            for (int16 i = 0; i < sg->vport_count && i < QZ_MAX_VPORTS; ++i) {
                if (!qz_slot_drawn(sg, i))
                    continue;
                QZ_SET_VIEWPORT(sg, i);
                // first is cleared only after the viewport loop, so each drawn viewport projects
                // the starting point once; later dashes start from the end kept in prev.
                if (first)
                    prev[i] = qz_project(sg, sg->vports[i], &at);
                QZ_PNT_2D v = qz_project(sg, sg->vports[i], &next);
                // Gaps are sent too, with pen 0, so every step starts where the last one ended.
                QZ_DRAW_LINE(sg, prev[i].x, prev[i].y, v.x, v.y, sg->curr_color, sg->dash_pen[j]);
                prev[i] = v;
            }
            first = false;
            at = next;
        }
    }
}
