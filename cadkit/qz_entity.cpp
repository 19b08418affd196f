/*
 * Allocates, fills and frees the heap records behind drawing entities. A record comes from its
 * create function, gets its values, and is then attached with QZ_SET_ENTITY, after which the
 * entity header owns it together with its strings and extended data. Freeing runs the other way:
 * QZ_PURGE_ENTITY has QZ_PURGE_ENTITY_DATA release the record according to the type code, and for
 * polylines and inserts that leads through a sub-list back into QZ_PURGE_ENTITY. The type code and
 * the attached record must therefore agree at the time of the purge.
 */
#include "cadkit/qz_entity.h"

#include <cstdlib>
#include <cstring>

#include "cadkit/qz_list.h"
#include "cadkit/qz_prim.h"

namespace {

// The zero fill matters: string and list pointers start out null, so a record can be purged before
// it was ever filled. Callers that set defaults must check for null first, since a failed
// allocation is reported and then returned as null.
template <typename T> T* createRecord(const char* location) {
    auto* rec = static_cast<T*>(std::calloc(1, sizeof(T)));
    if (!rec)
        QZ_MEMERR(location);
    return rec;
}

// Frees every entity header of a sub-list (vertices, attributes) and the list.
void purgeEntityItems(LL_LIST_HDR* list) {
    // Recursion point: the items are full entities, so their own records, strings and extended
    // data go too. A null list is handled by the callee.
    QZ_PURGE_ENTITY_LIST(list);
}

// Frees a list of strings (frozen layers) and the list.
void purgeStringList(LL_LIST_HDR* list) {
    if (!list)
        return;
    // The delete call takes the item out and hands back its string, so first moves on until the
    // list is empty.
    while (list->first)
        std::free(LL_DELETE_LIST_ITEM(list, LL_HEAD, LL_HEAD));
    LL_PURGE_LIST(list);
}

} // namespace

QZ_ENTITY* QZ_CREATE_ENTITY() {
    auto* e = createRecord<QZ_ENTITY>("qz_create_entity");
    if (!e)
        return nullptr;
    // Heap copies rather than literals, because QZ_PURGE_ENTITY passes these pointers to free.
    e->layer = qz_copy_text("0");
    e->ltype = qz_copy_text("BYLAYER");
    // An inside-out box that stands for "no extents yet". Growing it by a point with x = 5 gives
    // min(1.7e200, 5) = 5 and max(-1.7e200, 5) = 5, so the first point replaces both bounds
    // without a special case.
    QZ_SET_RECT_3D(1.7e200, 1.7e200, 1.7e200, -1.7e200, -1.7e200, -1.7e200, &e->extents);
    // 256 is the color number for BYLAYER, matching the line type above.
    e->color = 256;
    e->extrusion = {0, 0, 1};
    return e;
}

// Overwrites the header and takes ownership of data and xdata, so the caller must not free them
// afterwards. Passing the pointer already held keeps it; passing another one, or null, releases
// the old one first. The space field is not set here and keeps its value.
void QZ_SET_ENTITY(int16 type, const char* handle, const char* layer, const char* ltype, double elevation,
                   double thickness, int16 color, int16 tag, double ex, double ey, double ez,
                   const QZ_RECT_3D* extents, LL_LIST_HDR* xdata, void* data, QZ_ENTITY* entity) {
    if (!entity)
        return;
    // An old record is freed under the type it was made for.
    if (entity->data && entity->data != data)
        QZ_PURGE_ENTITY_DATA(entity);
    // Must come after the purge above, which picks the way to free the old record from the old
    // type. With the new type set first, a polyline turned into a line would lose its vertex list.
    entity->type = type;
    qz_replace_text(&entity->handle, handle);
    qz_replace_text(&entity->layer, layer);
    qz_replace_text(&entity->ltype, ltype);
    entity->elevation = elevation;
    entity->thickness = thickness;
    entity->color = color;
    entity->tag = tag;
    entity->extrusion = {ex, ey, ez};
    // Null extents leave the present box as it is, which on a fresh entity is the inside-out one.
    if (extents)
        entity->extents = *extents;
    if (entity->xdata && entity->xdata != xdata)
        QZ_PURGE_EXTENDED_DATA(entity->xdata);
    entity->xdata = xdata;
    entity->data = data;
}

void* QZ_GET_ENTITY_DATA(QZ_ENTITY* entity) {
    return entity ? entity->data : nullptr;
}

int16 QZ_GET_ENTITY_TYPE(QZ_ENTITY* entity) {
    return entity ? entity->type : 0;
}

// Releases the header and what it owns. The pointer is dead afterwards, so an entity still sitting
// in a list has to be taken out of it first, as QZ_PURGE_ENTITY_LIST does.
void QZ_PURGE_ENTITY(QZ_ENTITY* entity) {
    if (!entity)
        return;
    QZ_PURGE_ENTITY_DATA(entity);
    std::free(entity->handle);
    std::free(entity->layer);
    std::free(entity->ltype);
    if (entity->xdata)
        QZ_PURGE_EXTENDED_DATA(entity->xdata);
    std::free(entity);
}

// Frees the pixel rows but not the area itself, which stays usable; QZ_PURGE_ENTITY_DATA frees it
// separately. Clearing rows makes a second call do nothing.
void QZ_PURGE_PCX_IMAGE(QZ_PCX_AREA* pcx) {
    if (!pcx || !pcx->rows)
        return;
    // The loop runs over the fixed 800 slots and ignores row_count, so rows must point to 800
    // pointers, with unused ones null.
    for (int i = 0; i < 800; ++i)
        std::free(pcx->rows[i]);
    std::free(pcx->rows);
    pcx->rows = nullptr;
    pcx->row_count = 0;
}

// Frees the record by casting it to the struct that belongs to the type code, members before the
// record that holds them. The result is 0 on every path and tells nothing about whether something
// was freed.
int16 QZ_PURGE_ENTITY_DATA(QZ_ENTITY* entity) {
    if (!entity || !entity->data)
        return 0;
    void* d = entity->data;
    switch (entity->type) {
    // These records hold no pointers of their own, so one free is enough. A type that gains a
    // string or list member needs its own case.
    case QZ_POINT:
    case QZ_LINE:
    case QZ_CIRCLE:
    case QZ_ARC:
    case QZ_TRACE:
    case QZ_SOLID:
    case QZ_VERTEX:
    case QZ_3DLINE:
    case QZ_3DFACE:
        std::free(d);
        break;
    case QZ_TEXT: {
        auto* t = static_cast<QZ_TEXT_ENT*>(d);
        std::free(t->value);
        std::free(t->style);
        std::free(t);
        break;
    }
    case QZ_SHAPE: {
        auto* s = static_cast<QZ_SHAPE_ENT*>(d);
        std::free(s->name);
        std::free(s);
        break;
    }
    case QZ_ATTDEF: {
        auto* a = static_cast<QZ_ATTDEF_ENT*>(d);
        std::free(a->style);
        std::free(a->value);
        std::free(a->prompt);
        std::free(a->tag);
        std::free(a);
        break;
    }
    case QZ_ATTRIB: {
        auto* a = static_cast<QZ_ATTRIB_ENT*>(d);
        std::free(a->style);
        std::free(a->value);
        std::free(a->tag);
        std::free(a);
        break;
    }
    case QZ_POLYLINE: {
        auto* p = static_cast<QZ_POLYLINE_ENT*>(d);
        // The vertices are entities in their own right, each with a header and a record, so they
        // are purged as such and not just freed.
        purgeEntityItems(p->vertices);
        std::free(p);
        break;
    }
    case QZ_DIMENSION: {
        auto* m = static_cast<QZ_DIM_ENT*>(d);
        std::free(m->text);
        std::free(m->block);
        std::free(m->style);
        std::free(m);
        break;
    }
    case QZ_INSERT: {
        auto* i = static_cast<QZ_INSERT_ENT*>(d);
        std::free(i->block);
        purgeEntityItems(i->attribs);
        std::free(i);
        break;
    }
    case QZ_VIEWPORT: {
        auto* v = static_cast<QZ_VIEWPORT_ENT*>(d);
        purgeStringList(v->frozen_layers);
        std::free(v);
        break;
    }
    case QZ_IMAGE: {
        auto* im = static_cast<QZ_IMAGE_ENT*>(d);
        // The picture area is released only for kinds 100 to 103, and its rows go before the area
        // that points to them.
        if (im->kind >= 100 && im->kind <= 103 && im->pcx) {
            QZ_PURGE_PCX_IMAGE(im->pcx);
            std::free(im->pcx);
        }
        std::free(im);
        break;
    }
    default:
        return 0; // a record of no known type is not ours to free
    }
    // Guards against a double free when the entity is purged again. The default case returns
    // before this, so an unknown record stays attached.
    entity->data = nullptr;
    return 0;
}

// Every item must be a QZ_ENTITY, because the item's data type is not looked at before the cast.
// An empty list skips the loop and only the list itself is purged.
int16 QZ_PURGE_ENTITY_LIST(LL_LIST_HDR* list) {
    if (!list)
        return 0;
    LL_SET_LIST_CURRPNTR(list, LL_HEAD);
    // The count is read once before the loop, so the number of passes does not depend on the list
    // changing underneath.
    for (int16 n = list->count; n > 0; --n)
        QZ_PURGE_ENTITY(static_cast<QZ_ENTITY*>(LL_DELETE_LIST_ITEM(list, LL_HEAD, LL_HEAD)));
    LL_PURGE_LIST(list);
    return 0;
}

int16 QZ_PURGE_EXTENDED_DATA(LL_LIST_HDR* list) {
    if (!list)
        return 0;
    LL_SET_LIST_CURRPNTR(list, LL_HEAD);
    for (int16 n = list->count; n > 0; --n) {
        // The data type belongs to the list item, so it has to be read before the item is deleted.
        int16 t = list->first->data_type;
        // Items of these types are single blocks that one free releases. The first item of another
        // type ends the loop, since its data may need different handling.
        if (t != QZ_DT_RNUMBER && t != QZ_DT_VALUE && t != QZ_DT_STRING)
            break;
        std::free(LL_DELETE_LIST_ITEM(list, LL_HEAD, LL_HEAD));
    }
    LL_PURGE_LIST(list);
    return 0;
}

QZ_PNT_ENT* QZ_CREATE_PNT_ENT() {
    return createRecord<QZ_PNT_ENT>("qz_create_pnt_ent");
}
QZ_LINE_ENT* QZ_CREATE_LINE_ENT() {
    return createRecord<QZ_LINE_ENT>("qz_create_line");
}
QZ_3DLINE_ENT* QZ_CREATE_3DLINE_ENT() {
    return createRecord<QZ_3DLINE_ENT>("qz_create_3dline");
}
QZ_CIRCLE_ENT* QZ_CREATE_CIRCLE_ENT() {
    return createRecord<QZ_CIRCLE_ENT>("qz_create_circle_ent");
}
QZ_ARC_ENT* QZ_CREATE_ARC_ENT() {
    return createRecord<QZ_ARC_ENT>("qz_create_arc");
}
QZ_TRACE_ENT* QZ_CREATE_TRACE_ENT() {
    return createRecord<QZ_TRACE_ENT>("qz_create_trace_ent");
}
QZ_SOLID_ENT* QZ_CREATE_SOLID_ENT() {
    return createRecord<QZ_SOLID_ENT>("qz_create_solid_ent");
}
QZ_3DFACE_ENT* QZ_CREATE_3DFACE_ENT() {
    return createRecord<QZ_3DFACE_ENT>("qz_create_3dface");
}

QZ_TEXT_ENT* QZ_CREATE_TEXT_ENT() {
    auto* t = createRecord<QZ_TEXT_ENT>("qz_create_text");
    if (t) {
        // A zero factor from calloc would squeeze the text to no width; 1 keeps its natural
        // proportions.
        t->width_factor = 1;
        t->style = qz_copy_text("STANDARD");
    }
    return t;
}

QZ_SHAPE_ENT* QZ_CREATE_SHAPE_ENT() {
    auto* s = createRecord<QZ_SHAPE_ENT>("qz_create_shape_ent");
    if (s)
        s->x_scale = 1;
    return s;
}

QZ_ATTDEF_ENT* QZ_CREATE_ATTDEF_ENT() {
    auto* a = createRecord<QZ_ATTDEF_ENT>("qz_create_attdef_ent");
    if (a)
        a->width_factor = 1;
    return a;
}

QZ_ATTRIB_ENT* QZ_CREATE_ATTRIB_ENT() {
    auto* a = createRecord<QZ_ATTRIB_ENT>("qz_create_attrib_ent");
    if (a)
        a->width_factor = 1;
    return a;
}

QZ_POLYLINE_ENT* QZ_CREATE_POLYLINE_ENT() {
    return createRecord<QZ_POLYLINE_ENT>("qz_create_polyline_ent");
}
QZ_VERTEX_ENT* QZ_CREATE_VERTEX_ENT() {
    return createRecord<QZ_VERTEX_ENT>("qz_create_vertex_ent");
}
QZ_DIM_ENT* QZ_CREATE_DIM_ENT() {
    return createRecord<QZ_DIM_ENT>("qz_create_dim_ent");
}

QZ_INSERT_ENT* QZ_CREATE_INSERT_ENT() {
    auto* i = createRecord<QZ_INSERT_ENT>("qz_create_insert_ent");
    if (i) {
        // Unit scales and a 1 by 1 array describe a single copy at natural size. The zeros from
        // calloc would mean no size and no copies.
        i->x_scale = i->y_scale = i->z_scale = 1;
        i->columns = i->rows = 1;
    }
    return i;
}

QZ_VIEWPORT_ENT* QZ_CREATE_VIEWPORT_ENT() {
    return createRecord<QZ_VIEWPORT_ENT>("qz_create_viewport_ent");
}

QZ_IMAGE_ENT* QZ_CREATE_IMAGE_ENT() {
    auto* im = createRecord<QZ_IMAGE_ENT>("qz_create_image_ent");
    if (im) {
        // Blanks fill the whole array, so a fresh name has no terminating zero and must be read by
        // its length, not as a C string.
        std::memset(im->file_name, ' ', sizeof im->file_name);
        im->scale = 1;
    }
    return im;
}

QZ_PCX_AREA* QZ_CREATE_PCX_AREA() {
    auto* p = createRecord<QZ_PCX_AREA>("qz_create_pcx_area");
    if (p) {
        p->header.reserved = ' ';
        std::memset(p->header.filler, ' ', sizeof p->header.filler);
    }
    return p;
}

void QZ_SET_PNT_ENT(double x, double y, double z, double angle, QZ_PNT_ENT* rec) {
    if (!rec)
        return;
    rec->pnt = {x, y, z};
    rec->angle = angle;
}

void QZ_SET_LINE_ENT(double x1, double y1, double z1, double x2, double y2, double z2, QZ_LINE_ENT* rec) {
    if (!rec)
        return;
    rec->start = {x1, y1, z1};
    rec->end = {x2, y2, z2};
}

void QZ_SET_CIRCLE_ENT(double x, double y, double z, double radius, QZ_CIRCLE_ENT* rec) {
    if (!rec)
        return;
    rec->center = {x, y, z};
    rec->radius = radius;
}

void QZ_SET_ARC_ENT(double x, double y, double z, double radius, double start, double end, QZ_ARC_ENT* rec) {
    if (!rec)
        return;
    rec->center = {x, y, z};
    rec->radius = radius;
    rec->start_angle = start;
    rec->end_angle = end;
}

// A null corner leaves that slot alone: on a fresh record, passing null as c4 keeps corner[3] at
// the origin and does not repeat c3. Traces can be set here too, as they share the struct.
void QZ_SET_SOLID_ENT(const QZ_PNT_3D* c1, const QZ_PNT_3D* c2, const QZ_PNT_3D* c3, const QZ_PNT_3D* c4,
                      QZ_SOLID_ENT* rec) {
    if (!rec)
        return;
    const QZ_PNT_3D* c[4] = {c1, c2, c3, c4};
    for (int i = 0; i < 4; ++i)
        if (c[i])
            rec->corner[i] = *c[i];
}

// The numbers and strings are always replaced, while a null insert or align keeps the point
// already stored.
void QZ_SET_TEXT_ENT(const QZ_PNT_3D* insert, double height, const char* value, double rotation,
                     double width_factor, double oblique, const char* style, int16 gen_flags, int16 h_just,
                     int16 v_just, const QZ_PNT_3D* align, QZ_TEXT_ENT* rec) {
    if (!rec)
        return;
    if (insert)
        rec->insert = *insert;
    rec->height = height;
    qz_replace_text(&rec->value, value);
    rec->rotation = rotation;
    rec->width_factor = width_factor;
    rec->oblique = oblique;
    qz_replace_text(&rec->style, style);
    rec->gen_flags = gen_flags;
    rec->h_just = h_just;
    rec->v_just = v_just;
    if (align)
        rec->align = *align;
}

// Sets the reference itself but never attaches attributes; rec->attribs must be filled separately.
void QZ_SET_INSERT_ENT(int16 attribs_follow, int16 columns, int16 rows, const char* block,
                       const QZ_PNT_3D* insert, double x_scale, double y_scale, double z_scale,
                       double rotation, double column_spacing, double row_spacing, LL_LIST_HDR* header_out,
                       QZ_INSERT_ENT* rec) {
    if (!rec)
        return;
    rec->attribs_follow = attribs_follow;
    rec->columns = columns;
    rec->rows = rows;
    qz_replace_text(&rec->block, block);
    if (insert)
        rec->insert = *insert;
    rec->x_scale = x_scale;
    rec->y_scale = y_scale;
    rec->z_scale = z_scale;
    rec->rotation = rotation;
    rec->column_spacing = column_spacing;
    rec->row_spacing = row_spacing;
    // Copies only the list header, so header_out points at the same items as rec->attribs. Purge
    // the list through one of them only. Without attributes header_out is left untouched, so the
    // caller should initialize it.
    if (rec->attribs && header_out)
        *header_out = *rec->attribs;
}
