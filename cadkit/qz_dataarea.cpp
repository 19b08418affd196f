/*
 * Builds and tears down the data area that holds a drawing: its header, table lists, block and
 * entity lists and screen globals. Creation gives either an area with all its containers or null,
 * then seeds it with one layer, one viewport and the default line types. The area and its screen
 * globals point at each other, so they have to be released together through QZ_PURGE_DATA_AREA.
 */
#include <cstdlib>

#include "cadkit/qz_database.h"
#include "cadkit/qz_dxf.h"
#include "cadkit/qz_list.h"
#include "cadkit/qz_shape.h"

QZ_DATA_AREA* QZ_CREATE_DATA_AREA() {
    auto* da = static_cast<QZ_DATA_AREA*>(std::calloc(1, sizeof(QZ_DATA_AREA)));
    if (!da) {
        QZ_MEMERR("qz_create_data_area");
        return nullptr;
    }
    da->header = QZ_CREATE_HEADER();
    LL_LIST_HDR** lists[] = {&da->appid_list, &da->dimstyle_list, &da->style_list, &da->ltype_list,
                             &da->layer_list, &da->view_list,     &da->ucs_list,   &da->vport_list,
                             &da->block_list, &da->entity_list};
    bool ok = da->header != nullptr;
    for (LL_LIST_HDR** l : lists) {
        *l = LL_CREATE_LIST();
        ok = ok && *l;
    }
    da->scrn_glb = QZ_CREATE_SCRN_GLB();
    da->spare_list = LL_CREATE_LIST();
    ok = ok && da->scrn_glb && da->spare_list;
    // The containers are checked together, so one branch releases whatever was obtained; calloc
    // has left the fields not yet set as null.
    if (!ok) {
        for (LL_LIST_HDR** l : lists)
            LL_PURGE_LIST(*l);
        LL_PURGE_LIST(da->spare_list);
        QZ_PURGE_SCRN_GLB(da->scrn_glb);
        QZ_PURGE_HEADER(da->header);
        std::free(da);
        QZ_MEMERR("qz_create_data_area");
        return nullptr;
    }
    QZ_SCRN_GLB* sg = da->scrn_glb;
    sg->data_area = da;
    QZ_LAYER_TBL* layer = QZ_CREATE_LAYER_TBL();
    QZ_VPORT_TBL* vport = QZ_CREATE_VPORT_TBL();
    LL_SET_LIST_CURRPNTR(da->layer_list, LL_HEAD);
    LL_SET_LIST_CURRPNTR(da->vport_list, LL_HEAD);
    if (layer)
        LL_ADD_LIST_ITEM(da->layer_list, LL_TAIL, layer, QZ_LAYER_TABLE);
    if (vport)
        LL_ADD_LIST_ITEM(da->vport_list, LL_TAIL, vport, QZ_VPORT_TABLE);
    sg->ltype_count = 0;
    QZ_CREATE_DEFAULT_LTYPES(da);
    if (vport)
        vport->status = 1;
    // These slots point at the same objects as the lists, so removing a table entry from its list
    // leaves the slot dangling unless it is updated too.
    sg->vports[0] = vport;
    sg->layers[0] = layer;
    sg->layer_count = 1;
    sg->vport_count = 1;
    return da;
}

int16 QZ_PURGE_DATA_AREA(QZ_DATA_AREA* da) {
    if (!da)
        return 0;
    // The shape tables are reached through scrn_glb, so they have to go before it does.
    if (da->scrn_glb)
        QZ_PURGE_SHAPE_TABLES(da->scrn_glb->font, da->scrn_glb->font_names);
    QZ_PURGE_HEADER(da->header);
    LL_LIST_HDR* tables[] = {da->appid_list, da->dimstyle_list, da->style_list,
                             da->ltype_list, da->layer_list,    da->view_list,
                             da->ucs_list,   da->vport_list,    da->spare_list};
    for (LL_LIST_HDR* l : tables)
        QZ_PURGE_TABLES(l);
    QZ_PURGE_BLOCK_LIST(da->block_list);
    QZ_PURGE_ENTITY_LIST(da->entity_list);
    QZ_PURGE_SCRN_GLB(da->scrn_glb);
    // The report is found by the area's address, so it is released while da still exists.
    qz_free_dxf_report(da);
    std::free(da);
    return 0;
}
