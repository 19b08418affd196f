#include "cadkit/draw/qz_render.h"

#include <cmath>

#include "cadkit/draw/qz_draw.h"
#include "cadkit/qz_dxf.h"
#include "cadkit/qz_file.h"
#include "platform/gdi/TPainterDC.h"

namespace {

bool usable(double lo, double hi) {
    return std::isfinite(lo) && std::isfinite(hi) && hi - lo > 1e-9 && hi - lo < 1e100;
}

// The rectangle to show: the entities' box, else the header extents, else the limits; with a margin.
QZ_RECT_2D viewRect(const QZ_DATA_AREA* da) {
    const QZ_RECT_3D& b = da->scrn_glb->dwg_box;
    QZ_RECT_2D r{0, 0, 12, 9};
    if (da->entity_list && da->entity_list->count > 0 && b.min.x <= b.max.x && b.min.y <= b.max.y &&
        std::isfinite(b.min.x) && std::isfinite(b.max.y))
        r = {b.min.x, b.min.y, b.max.x, b.max.y};
    else if (usable(da->header->EXTMIN.x, da->header->EXTMAX.x) &&
             usable(da->header->EXTMIN.y, da->header->EXTMAX.y))
        r = {da->header->EXTMIN.x, da->header->EXTMIN.y, da->header->EXTMAX.x, da->header->EXTMAX.y};
    else if (usable(da->header->LIMMIN.x, da->header->LIMMAX.x) &&
             usable(da->header->LIMMIN.y, da->header->LIMMAX.y))
        r = {da->header->LIMMIN.x, da->header->LIMMIN.y, da->header->LIMMAX.x, da->header->LIMMAX.y};
    double w = r.x2 - r.x1, h = r.y2 - r.y1;
    if (w <= 1e-9)
        w = h > 1e-9 ? h : 1;
    if (h <= 1e-9)
        h = w;
    double cx = (r.x1 + r.x2) * 0.5, cy = (r.y1 + r.y2) * 0.5;
    w *= 1.1;
    h *= 1.1;
    return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

// Reading leaves the slot indexes alone; the drawers find layers and line types through them.
void indexTables(QZ_DATA_AREA* da) {
    QZ_SCRN_GLB* sg = da->scrn_glb;
    for (LL_LIST_ITEM* it = da->layer_list ? da->layer_list->first : nullptr; it; it = it->next) {
        auto* rec = static_cast<QZ_LAYER_TBL*>(it->data);
        bool known = false;
        for (int i = 0; i < sg->layer_count && i < QZ_MAX_LAYERS && !known; ++i)
            known = sg->layers[i] == rec;
        if (rec && !known && sg->layer_count < QZ_MAX_LAYERS)
            sg->layers[sg->layer_count++] = rec;
        // The program draws a layer that a file marks as referenced (flag 64) like any other.
        if (rec)
            rec->flags = static_cast<int16>(rec->flags & ~0x40);
    }
    for (LL_LIST_ITEM* it = da->ltype_list ? da->ltype_list->first : nullptr; it; it = it->next) {
        auto* rec = static_cast<QZ_LTYPE_TBL*>(it->data);
        bool known = false;
        for (int i = 0; i < sg->ltype_count && !known; ++i)
            known = sg->ltypes[i] == rec;
        if (rec && !known && sg->ltype_count < QZ_MAX_LTYPES)
            sg->ltypes[sg->ltype_count++] = rec;
    }
}

// Colour 0 takes the colour of the block it is drawn in; in model space there is none, and the kit's
// black would vanish on the black image: it is drawn in the foreground colour, 7.
void foregroundForByBlock(QZ_DATA_AREA* da) {
    for (LL_LIST_ITEM* it = da->entity_list ? da->entity_list->first : nullptr; it; it = it->next)
        if (auto* e = static_cast<QZ_ENTITY*>(it->data); e && e->color == 0)
            e->color = 7;
}

} // namespace

int qz_render_dxf(const std::string& path, int width, int height, QImage& image, QZ_DXF_REPORT* report) {
    FILE* f = QZ_DXF_OPEN(path.c_str(), 0);
    if (!f)
        return 1;
    if (qz_dxf_binary(f)) {
        QZ_CLOSE_FILE(f);
        if (report)
            report->binary = 1;
        return 2;
    }
    QZ_DATA_AREA* da = QZ_CREATE_DATA_AREA();
    if (!da) {
        QZ_CLOSE_FILE(f);
        return 1;
    }
    QZ_DXFI_READ_HEADER_SECTION(f, da->header);
    QZ_DXFI_READ_TABLES_SECTION(f, da);
    QZ_DXFI_READ_ENTITIES_SECTION(f, da);
    QZ_DXFI_READ_BLOCKS_SECTION(f, da);
    QZ_CLOSE_FILE(f);
    indexTables(da);
    foregroundForByBlock(da);
    if (report && da->dxf_report)
        *report = *da->dxf_report;

    image = QImage(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    int result = 0;
    {
        TPainterDC dc(&image);
        QzDevice device(&dc);
        QzFixedWindow window(width, height);
        QZ_SCRN_GLB* sg = da->scrn_glb;
        sg->hdc = &device;
        sg->hwnd = &window;
        QZ_INIT_GRAPHICS(sg, 0);
        // The drawing box's heights from the reader would tilt the window of a plan view; it is shown flat.
        sg->dwg_box.min.z = 0;
        sg->dwg_box.max.z = 1;
        QZ_RECT_2D view = viewRect(da);
        QZ_SET_UP_SCREEN(da);
        if (QZ_VPORT_TBL* v = sg->vports[0]) {
            QZ_SET_VPORT_BDRY(0, 0, 1, 1, v);
            QZ_SET_VPORT_STATUS(1, v);
            QZ_ZOOM_VPORT(sg, 0, &view);
            // The eye looks at the middle of the drawing, as a plan view's does: seen from a point above
            // the origin, heights would shift entities in proportion to their distance from it.
            QZ_SET_VPORT_VIEW(v->direction.x, v->direction.y, v->direction.z, v->center.x, v->center.y,
                              v->target.z, v->lens_length, v);
            QZ_RESET_VPORT(sg, 0);
            sg->vport_select = 0;
            QZ_DRAW_IT(da);
        } else {
            result = 1;
        }
        QZ_PURGE_DATA_AREA(da);
    }
    return result;
}
