/*
 * Walks a drawing's entity list and copies what lies on one layer into plain contour set records,
 * so the writer of the set file needs no knowledge of the drawing's own structures. Other entity
 * types and entities without a layer or data are passed over.
 */
#include "CALCSND/contour/ContourSetDrawing.h"

#include "cadkit/qz_database.h"
#include "cadkit/qz_entity.h"

#include <cstring>

namespace {
ContourSetVertex VertexAt(const QZ_PNT_3D& p) {
    return {p.x, p.y, p.z};
}
} // namespace

std::vector<ContourSetEntity> ContourSetEntitiesOf(QZ_DATA_AREA* drawing, const char* layer) {
    std::vector<ContourSetEntity> out;
    if (!drawing || !drawing->entity_list || !layer)
        return out;
    for (LL_LIST_ITEM* item = drawing->entity_list->first; item; item = item->next) {
        auto* entity = static_cast<QZ_ENTITY*>(item->data);
        // The layer name must match exactly, case included; an entity on "contr dxf" is not taken
        // for "Contr DXF".
        if (!entity || !entity->layer || std::strcmp(entity->layer, layer) != 0 || !entity->data)
            continue;
        ContourSetEntity e;
        e.type = entity->type;
        e.layer = layer;
        if (entity->type == QZ_POLYLINE) {
            auto* polyline = static_cast<QZ_POLYLINE_ENT*>(entity->data);
            if (polyline->vertices)
                for (LL_LIST_ITEM* v = polyline->vertices->first; v; v = v->next) {
                    // A vertex is itself a list entity whose data holds the location. A polyline
                    // without a vertex list still gives a record, with no vertices.
                    auto* vertex = static_cast<QZ_ENTITY*>(v->data);
                    if (vertex && vertex->data)
                        e.vertices.push_back(VertexAt(static_cast<QZ_VERTEX_ENT*>(vertex->data)->location));
                }
        } else if (entity->type == QZ_TEXT) {
            auto* text = static_cast<QZ_TEXT_ENT*>(entity->data);
            e.position = VertexAt(text->insert);
            e.height = text->height;
            e.text = text->value ? text->value : "";
            e.justification = text->h_just;
            e.alignX = text->align.x;
            e.alignY = text->align.y;
        } else if (entity->type == QZ_POINT) {
            e.position = VertexAt(static_cast<QZ_PNT_ENT*>(entity->data)->pnt);
        } else {
            // Leaves before the push_back, so no half-filled record of another type reaches the
            // result.
            continue;
        }
        out.push_back(std::move(e));
    }
    return out;
}
