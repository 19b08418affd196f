/*
 * Creates and frees the zeroed screen block with its starting values, and fills a drawing's line
 * type table with the solid type and a fixed set of dash patterns. Each pattern becomes a record
 * with its own heap list of dashes, which QZ_UPDATE_LTYPE_TABLE files in the drawing's list and
 * slot table. The data area needs its screen block in place before that, because the slots live
 * there. The pen hook has to be set before a block that holds a pen is purged.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cadkit/qz_database.h"
#include "cadkit/qz_list.h"

namespace {
// One hook serves all screen blocks; while it is null, purging leaves the pen alone.
QZ_PEN_RELEASE penRelease = nullptr;
}

void qz_set_pen_release(QZ_PEN_RELEASE release) {
    penRelease = release;
}

QZ_SCRN_GLB* QZ_CREATE_SCRN_GLB() {
    auto* sg = static_cast<QZ_SCRN_GLB*>(std::calloc(1, sizeof(QZ_SCRN_GLB)));
    if (!sg)
        return nullptr;
    sg->override_color = 256;
    sg->conic_chords = 64;
    sg->curr_color = 7;
    sg->vport_select = -1;
    sg->pixel_aspect = 1;
    sg->dwg_box = {{0, 0, 0}, {1, 1, 1}};
    sg->world_scale = 1;
    sg->shape_scale = 1;
    sg->wx2 = sg->wy2 = 1;
    sg->wx_scale = sg->wy_scale = 1;
    std::memset(sg->text_style, ' ', sizeof sg->text_style);
    // Minimum above maximum marks an empty box, so the first point tested against it replaces both
    // corners.
    sg->ext_min = {1e20, 1e20, 1e20};
    sg->ext_max = {-1e20, -1e20, -1e20};
    return sg;
}

int16 QZ_PURGE_SCRN_GLB(QZ_SCRN_GLB* sg) {
    if (!sg)
        return 0;
    // Must come before the free, as the hook gets its handles from the block.
    if (sg->pen && penRelease)
        penRelease(sg->hdc, sg->pen, sg->prev_pen);
    std::free(sg);
    return 0;
}

void QZ_ADD_DEFAULT_LTYPE(QZ_DATA_AREA* da, const char* name, const char* description, const double* dashes,
                          int16 dash_count) {
    if (!da)
        return;
    QZ_LTYPE_TBL* lt = QZ_CREATE_LTYPE_TBL();
    if (!lt)
        return;
    LL_SET_LIST_CURRPNTR(da->ltype_list, LL_HEAD);
    if (lt->name) {
        std::memset(lt->name, 0, 11);
        std::strncpy(lt->name, name, 11);
        // strncpy adds no terminator to a text of 11 or more characters, so longer names are cut
        // to 11 and closed by hand.
        lt->name[11] = 0;
    }
    if (lt->description) {
        std::memset(lt->description, 0, 11);
        std::strncpy(lt->description, description, 11);
        lt->description[11] = 0;
    }
    lt->dash_count = dash_count;
    // Gaps are negative, so one repeat is the sum of absolute values: CENTER gives 1.25 + 0.25 +
    // 0.25 + 0.25 = 2.
    double total = 0;
    for (int16 i = 0; i < dash_count; ++i)
        total += std::fabs(dashes[i]);
    lt->pattern_length = total;
    lt->dashes = LL_CREATE_LIST();
    for (int16 i = 0; i < dash_count && lt->dashes; ++i) {
        QZ_RNUMBER* r = QZ_CREATE_RNUMBER();
        if (!r)
            break;
        r->value = dashes[i];
        if (!LL_ADD_LIST_ITEM(lt->dashes, LL_TAIL, r, QZ_DT_RNUMBER))
            std::free(r);
    }
    // A negative result means the table did not take the record, so it is still ours to free.
    if (QZ_UPDATE_LTYPE_TABLE(da, QZ_ADD, 0, lt) < 0)
        qz_free_table_record(QZ_LTYPE_TABLE, lt);
}

void QZ_CREATE_DEFAULT_LTYPES(QZ_DATA_AREA* da) {
    if (!da)
        return;
    // A fresh record already describes CONTINUOUS, so it goes in unchanged and ahead of the
    // patterns.
    QZ_LTYPE_TBL* cont = QZ_CREATE_LTYPE_TBL();
    if (cont) {
        LL_SET_LIST_CURRPNTR(da->ltype_list, LL_HEAD);
        if (QZ_UPDATE_LTYPE_TABLE(da, QZ_ADD, 0, cont) < 0)
            qz_free_table_record(QZ_LTYPE_TABLE, cont);
    }
    struct Pattern {
        const char* name;
        const char* description;
        // Needed because zero is itself a valid dash, a dot, and cannot mark the end of the
        // values.
        int16 count;
        double dashes[6];
    };
    static const Pattern patterns[] = {
        {"BORDER", "Border", 6, {0.5, -0.25, 0.5, -0.25, 0, -0.25}},
        {"BORDER2", "Border 2", 6, {0.25, -0.125, 0.25, -0.125, 0, -0.125}},
        {"CENTER", "Center", 4, {1.25, -0.25, 0.25, -0.25}},
        {"CENTER2", "Center 2", 4, {0.75, -0.125, 0.125, -0.125}},
        {"DASHDOT", "DashDot", 4, {0.5, -0.25, 0, -0.25}},
        {"DASHDOT2", "DashDot 2", 4, {0.25, -0.125, 0, -0.125}},
        {"DASHED", "Dashed", 2, {0.5, -0.25}},
        {"DASHED2", "Dashed 2", 2, {0.25, -0.125}},
        {"DOT", "Dot", 2, {0, -0.25}},
        {"DOT2", "Dot 2", 2, {0, -0.125}},
        {"HIDDEN", "Hidden", 2, {0.25, -0.125}},
        {"HIDDEN2", "Hidden 2", 2, {0.125, -0.0625}},
        {"PHANTOM", "Phantom", 6, {1.25, -0.25, 0.25, -0.25, 0.25, -0.25}},
        {"PHANTOM2", "Phantom 2", 6, {0.625, -0.125, 0.125, -0.125, 0.125, -0.125}},
    };
    for (const Pattern& p : patterns)
        QZ_ADD_DEFAULT_LTYPE(da, p.name, p.description, p.dashes, p.count);
}
