/*
 * Draws block inserts by finding the block, building a matrix from the insert and sending each
 * block entity to qz_dispatch, calling itself for inserts inside the block. The layer, matrix and
 * block flags in QZ_SCRN_GLB are shared by all levels, so each level saves what a nested insert
 * changes and puts it back. File-level variables hold the stack of open blocks and the work
 * budget, which limit loops and runaway nesting. Pseudo blocks take a simpler path, with no matrix
 * of their own.
 */
#include <cmath>
#include <cstring>

#include "cadkit/draw/qz_draw.h"
#include "cadkit/qz_file.h"
#include "cadkit/qz_list.h"

namespace {

// Inserts nest at most this deep.
constexpr int kMaxNesting = 32;
// Block entities that one drawing draws at most: blocks that insert other blocks many times over multiply
// quickly, and past this the rest of the drawing's inserts is left out.
long maxBlockWork = 4000000;

// drawing[0] to drawing[nesting - 1] are the blocks being drawn, outermost first; every push needs
// its matching decrement.
int nesting = 0;
const QZ_BLOCK_ENT* drawing[kMaxNesting];
long work = 0;
bool inDrawing = false;
bool loopReported = false, workReported = false;

// The budget and the reports run per drawing: one QZ_DRAW_IT, or one insert drawn on its own.
void beginWork() {
    work = 0;
    loopReported = workReported = false;
}

bool onStack(const QZ_BLOCK_ENT* b) {
    for (int i = 0; i < nesting; ++i)
        if (drawing[i] == b)
            return true;
    return false;
}

bool sameName(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

void entityAttributes(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    QZ_SET_CURRENT_LAYER(sg, e->layer);
    QZ_SET_CURRENT_COLOR(sg, e->color);
    QZ_SET_CURRENT_LINESTYLE(sg, e->ltype);
}

// A block without an entity list is passed over, so a later one of the same name can still be
// found. The name must not be null.
QZ_BLOCK_ENT* findBlock(LL_LIST_HDR* blocks, const char* name) {
    for (LL_LIST_ITEM* it = blocks->first; it; it = it->next) {
        auto* b = static_cast<QZ_BLOCK_ENT*>(it->data);
        if (!b || !b->name || std::strcmp(b->name, name) != 0 || !b->entities)
            continue;
        return b;
    }
    return nullptr;
}

} // namespace

int16 QZ_SET_BLOCK_MATRIX(QZ_SCRN_GLB* sg, QZ_ENTITY* e) {
    if (!sg || !e)
        return 0;
    auto* ins = static_cast<QZ_INSERT_ENT*>(QZ_GET_ENTITY_DATA(e));
    if (!ins)
        return 0;
    // Only an outermost insert starts from the identity; a nested one builds on the enclosing
    // block's matrix.
    if (sg->nested_block == 0)
        QZ_GETIDMATRIX3D(sg->block_matrix);
    const QZ_PNT_3D I = sg->block_insert, B = sg->block_base;
    QZ_MATRIX3D m;
    QZ_GETIDMATRIX3D(m);
    // The base point is moved onto the insertion point, and scaling, mirroring and rotation then
    // work about that point. With base x 1, insertion x 10 and scale 2, a block point at x 3 moves
    // to 12 and then to 14; with scale -2 it is mirrored to 6.
    QZ_TRANSLATEMATRIX3D(I.x - B.x, I.y - B.y, I.z - B.z, m);
    QZ_SCALEMATRIX3D(std::fabs(ins->x_scale), std::fabs(ins->y_scale), std::fabs(ins->z_scale), &I, m);
    if (ins->x_scale < -QZ_TOL) {
        QZ_TRANSLATEMATRIX3D(-I.x, -I.y, -I.z, m);
        QZ_REFLECTMATRIX3D(0, m);
        QZ_TRANSLATEMATRIX3D(I.x, I.y, I.z, m);
    }
    if (ins->y_scale < -QZ_TOL) {
        QZ_TRANSLATEMATRIX3D(-I.x, -I.y, -I.z, m);
        QZ_REFLECTMATRIX3D(1, m);
        QZ_TRANSLATEMATRIX3D(I.x, I.y, I.z, m);
    }
    if (std::fabs(ins->rotation) > QZ_TOL) {
        // The axis runs through the insertion point along the entity's extrusion, so the insertion
        // point stays fixed.
        QZ_LINE_3D axis{I, {I.x + e->extrusion.x, I.y + e->extrusion.y, I.z + e->extrusion.z}};
        QZ_ROTATIONMATRIX3D(3, ins->rotation, &axis, m);
    }
    // The product goes into a separate matrix first, because block_matrix is one of the factors.
    QZ_MATRIX3D out;
    QZ_MAT_MULT(m, sg->block_matrix, out);
    QZ_MOVEMATRIX3D(out, sg->block_matrix);
    return 0;
}

// Returns 2 for missing arguments or insert data, 3 for no block list or block name, and 0
// otherwise, also when nothing is drawn.
int16 QZ_DRAW_BLOCK_ENTITY(QZ_DATA_AREA* da, QZ_ENTITY* e) {
    if (!da || !da->scrn_glb || !e)
        return 2;
    auto* ins = static_cast<QZ_INSERT_ENT*>(QZ_GET_ENTITY_DATA(e));
    if (!ins)
        return 2;
    if (!da->block_list || !ins->block)
        return 3;
    QZ_SCRN_GLB* sg = da->scrn_glb;
    // An insert on a frozen or switched-off layer is not drawn, like every other entity.
    if (QZ_LAYER_THAWED(sg, e) != 1)
        return 0;
    sg->block_insert = ins->insert;
    QZ_BLOCK_ENT* b = findBlock(da->block_list, ins->block);
    // The depth check also keeps the push below inside the drawing array.
    if (!b || nesting >= kMaxNesting)
        return 0;
    // An insert drawn on its own starts a new budget here; between qz_begin_drawing and
    // qz_end_drawing all inserts share one.
    if (nesting == 0 && !inDrawing)
        beginWork();
    // A block that inserts itself, directly or through others, is drawn once.
    if (onStack(b)) {
        if (!loopReported)
            QZ_DISPLAY_MSG("BLOCKLOOP", 0, "qz_draw_block_entity");
        loopReported = true;
        return 0;
    }
    drawing[nesting++] = b;
    // The insert's layer becomes current before its block is drawn, so that the block's entities on
    // layer 0 take it; an insert on layer 0 inside a block takes the enclosing insert's layer.
    const int16 outerLayer = sg->insert_layer, outerLayerSet = sg->insert_layer_set;
    if (sg->insert_layer_set && sameName(e->layer, "0")) {
        sg->curr_layer = sg->insert_layer;
    } else {
        // With the matrix flag off, the insert's layer is looked up by its plain name and is not
        // recorded as block_layer.
        const int16 matrixOn = sg->block_matrix_on;
        sg->block_matrix_on = 0;
        QZ_SET_CURRENT_LAYER(sg, e->layer);
        sg->block_matrix_on = matrixOn;
    }
    sg->insert_layer = sg->curr_layer;
    sg->insert_layer_set = 1;
    sg->block_matrix_on = 1;
    entityAttributes(sg, e);
    // The matrix is computed from block_base and block_insert, so both have to be set before this
    // call.
    sg->block_base = b->base;
    QZ_SET_BLOCK_MATRIX(sg, e);
    for (LL_LIST_ITEM* it = b->entities->first; it; it = it->next) {
        // The count runs across all nesting levels. The break still reaches the code below the
        // loop, which restores the layer and pops the stack.
        if (++work > maxBlockWork) {
            if (!workReported)
                QZ_DISPLAY_MSG("BLOCKWORK", 0, "qz_draw_block_entity");
            workReported = true;
            break;
        }
        auto* sub = static_cast<QZ_ENTITY*>(it->data);
        if (it->data_type != QZ_INSERT) {
            qz_dispatch(sg, da, it->data_type, sub);
            continue;
        }
        // Each level keeps its own copy, because the nested insert multiplies its placement into
        // the shared matrix.
        QZ_MATRIX3D saved;
        QZ_MOVEMATRIX3D(sg->block_matrix, saved);
        sg->nested_block = 1;
        sg->block_matrix_on = 0;
        QZ_DRAW_BLOCK_ENTITY(da, sub);
        sg->block_matrix_on = 1;
        QZ_MOVEMATRIX3D(saved, sg->block_matrix);
        sg->nested_block = 0;
        // The nested insert left its own layer, colour, linetype and base behind; the entities
        // that follow need this insert's again.
        entityAttributes(sg, e);
        sg->block_base = b->base;
    }
    sg->block_matrix_on = 0;
    sg->insert_layer = outerLayer;
    sg->insert_layer_set = outerLayerSet;
    --nesting;
    return 0;
}

void qz_begin_drawing() {
    beginWork();
    inDrawing = true;
}

void qz_end_drawing() {
    inDrawing = false;
}

// Returns the previous limit so that a caller can restore it. With a limit of 3, the fourth entity
// stops the loop.
long qz_block_work_limit(long limit) {
    long previous = maxBlockWork;
    maxBlockWork = limit;
    return previous;
}

// Entities are drawn without setting up an insert matrix. A null e keeps the current attributes,
// and an e of colour 0 keeps the current colour.
int16 QZ_DRAW_PSUEDO_BLOCK(QZ_SCRN_GLB* sg, const char* name, QZ_ENTITY* e) {
    if (!sg || !sg->data_area)
        return 2;
    if (!name || !sg->data_area->block_list)
        return 3;
    QZ_BLOCK_ENT* b = findBlock(sg->data_area->block_list, name);
    if (!b)
        return 0;
    if (e) {
        QZ_SET_CURRENT_LAYER(sg, e->layer);
        QZ_SET_CURRENT_COLOR(sg, e->color == 0 ? sg->curr_color : e->color);
        QZ_SET_CURRENT_LINESTYLE(sg, e->ltype);
    }
    for (LL_LIST_ITEM* it = b->entities->first; it; it = it->next) {
        auto* sub = static_cast<QZ_ENTITY*>(it->data);
        int16 t = it->data_type;
        if (!sub || !((t >= 1 && t <= 8) || t == QZ_POLYLINE))
            continue;
        // The current colour is lent to the stored entity for the dispatch only. Putting 0 back
        // lets the next use of the block take its own colour.
        bool byBlock = sub->color == 0;
        if (byBlock)
            sub->color = sg->curr_color;
        qz_dispatch(sg, sg->data_area, t, sub);
        if (byBlock)
            sub->color = 0;
    }
    return 0;
}
