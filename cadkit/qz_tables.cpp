/*
 * Creates, fills, frees and files the records of the drawing's tables, blocks and entities.
 * Creators return zeroed heap records with default texts; the update functions add, replace or
 * delete them. For layers, line types and viewports the linked list owns the record and an array
 * in the screen block points at it by slot number, so both must change together. A record that was
 * added belongs to the list, while one refused with -1 stays with the caller.
 */
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cadkit/qz_database.h"
#include "cadkit/qz_list.h"

namespace {

// Zeroed memory leaves unset pointers null, so a record that was filled only in part can still go
// to the free functions.
template <typename T> T* createRecord(const char* location) {
    auto* rec = static_cast<T*>(std::calloc(1, sizeof(T)));
    if (!rec)
        QZ_MEMERR(location);
    return rec;
}

// Two null names count as equal, a null and a real one do not.
bool sameName(const char* a, const char* b) {
    if (!a || !b)
        return a == b;
    return std::strcmp(a, b) == 0;
}

const char* recordName(void* record) {
    // Every table record starts with its name.
    return record ? *static_cast<char**>(record) : nullptr;
}

// Removes a slot's record from its table list and frees it. The item holding the very record is taken
// first; only when the list does not hold it is the first record of the same name taken, so that a
// record still sitting in another slot is never freed under it.
void removeSlotRecord(LL_LIST_HDR* list, int16 type, void* record) {
    if (!list || !record)
        return;
    LL_LIST_ITEM* found = nullptr;
    for (LL_LIST_ITEM* it = list->first; it && !found; it = it->next)
        if (it->data == record)
            found = it;
    for (LL_LIST_ITEM* it = list->first; it && !found; it = it->next)
        if (sameName(recordName(it->data), recordName(record)))
            found = it;
    if (!found)
        return;
    // The delete below works on the list's current item, so the match is made current first.
    list->current = found;
    void* data = LL_DELETE_LIST_ITEM(list, LL_CURRENT, LL_HEAD);
    qz_free_table_record(type, data);
}

void freeDashList(LL_LIST_HDR* dashes) {
    if (!dashes)
        return;
    // The numbers go first, then the emptied list itself.
    while (dashes->first)
        std::free(LL_DELETE_LIST_ITEM(dashes, LL_HEAD, LL_HEAD));
    LL_PURGE_LIST(dashes);
}

} // namespace

// Compares without regard to case, null counting as empty. "Wall" equals "WALL", while "Wall" and
// "Wall2" differ because only one of them ends after four characters.
int16 qz_same_layer_name(const char* a, const char* b, int16 code_page) {
    a = a ? a : "";
    b = b ? b : "";
    // The common case, and the only one for ASCII names, without decoding.
    const char* p = a;
    const char* q = b;
    for (; *p && *q && !((*p | *q) & 0x80); ++p, ++q)
        if (std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*q)))
            return 0;
    // Both bytes are ASCII here, so at least one name has ended, and they match only if both have.
    if (!((*p | *q) & 0x80))
        return *p == *q ? 1 : 0;
    // A byte above 127 may belong to a longer character of the code page, so both names are
    // decoded and folded from their start.
    return qz_folded_name(a, code_page) == qz_folded_name(b, code_page) ? 1 : 0;
}

// The texts are heap copies because freeing or renaming the layer releases them.
QZ_LAYER_TBL* QZ_CREATE_LAYER_TBL() {
    auto* l = createRecord<QZ_LAYER_TBL>("qz_create_layer_tbl");
    if (l) {
        l->name = qz_copy_text("0");
        l->color = 7;
        l->ltype = qz_copy_text("CONTINUOUS");
    }
    return l;
}

QZ_LTYPE_TBL* QZ_CREATE_LTYPE_TBL() {
    auto* l = createRecord<QZ_LTYPE_TBL>("qz_create_ltype_tbl");
    if (l) {
        // Room for 11 characters: the default line types write their names into these texts.
        l->name = QZ_CREATE_CHAR_ARRAY(11);
        if (l->name)
            std::strcpy(l->name, "CONTINUOUS");
        l->description = QZ_CREATE_CHAR_ARRAY(11);
        if (l->description)
            std::strcpy(l->description, "Solid Line");
        l->flags = 64;
        l->alignment = 65;
    }
    return l;
}

// Both texts are heap copies, released with the record by qz_free_table_record.
QZ_STYLE_TBL* QZ_CREATE_STYLE_TBL() {
    auto* s = createRecord<QZ_STYLE_TBL>("qz_create_style_tbl");
    if (s) {
        s->name = qz_copy_text("STANDARD");
        s->width_factor = 1;
        s->last_height = 0.2;
        s->font = qz_copy_text("txt");
    }
    return s;
}

QZ_VIEW_TBL* QZ_CREATE_VIEW_TBL() {
    return createRecord<QZ_VIEW_TBL>("qz_create_view_tbl");
}
QZ_UCS_TBL* QZ_CREATE_UCS_TBL() {
    return createRecord<QZ_UCS_TBL>("qz_create_ucs_tbl");
}
QZ_APPID_TBL* QZ_CREATE_APPID_TBL() {
    return createRecord<QZ_APPID_TBL>("qz_create_appid");
}
QZ_DIMSTYLE_TBL* QZ_CREATE_DIMSTYLE_TBL() {
    return createRecord<QZ_DIMSTYLE_TBL>("qz_create_dimstyle_tbl");
}

QZ_VPORT_TBL* QZ_CREATE_VPORT_TBL() {
    auto* v = createRecord<QZ_VPORT_TBL>("qz_create_vport_tbl");
    if (!v)
        return nullptr;
    v->name = qz_copy_text("*ACTIVE");
    v->upper_right = {1, 1};
    // Fits the height and aspect below: half of 9 is 4.5, and half of 9 x 1.387409 is 6.24334,
    // which puts the lower left corner of the view at the origin.
    v->center = {6.243341, 4.5};
    v->snap_spacing = {1, 1};
    v->direction = {0, 0, 1};
    v->height = 9;
    v->aspect = 1.387409;
    v->lens_length = 50;
    v->circle_zoom = 100;
    v->fast_zoom = 1;
    v->ucs_icon = 1;
    // Scales start at 1 because the zero from the allocation would collapse whatever is multiplied
    // by them.
    v->scale = 1;
    v->wxmax = v->wymax = 1;
    v->x_scale = v->y_scale = 1;
    return v;
}

QZ_BLOCK_ENT* QZ_CREATE_BLOCK_ENT() {
    return createRecord<QZ_BLOCK_ENT>("qz_create_block_ent");
}

void QZ_SET_LAYER_TBL(const char* name, int16 flags, int16 color, const char* ltype, QZ_LAYER_TBL* layer) {
    if (!layer)
        return;
    qz_replace_text(&layer->name, name);
    layer->flags = flags;
    layer->color = color;
    qz_replace_text(&layer->ltype, ltype);
}

// Copies the texts but takes over the dash list itself, so the caller must not free it afterwards.
void QZ_SET_LTYPE_TBL(const char* name, int16 flags, const char* description, int16 alignment,
                      int16 dash_count, double pattern_length, LL_LIST_HDR* dashes, QZ_LTYPE_TBL* ltype) {
    if (!ltype)
        return;
    qz_replace_text(&ltype->name, name);
    ltype->flags = flags;
    qz_replace_text(&ltype->description, description);
    ltype->alignment = alignment;
    ltype->dash_count = dash_count;
    ltype->pattern_length = pattern_length;
    // Passing the list the record already holds keeps it; purging it first would leave a dangling
    // pointer.
    if (ltype->dashes != dashes) {
        if (ltype->dashes)
            QZ_PURGE_POLYGON(ltype->dashes);
        ltype->dashes = dashes;
    }
}

void QZ_SET_BLOCK_ENT(const char* path, const char* name, const char* name2, const char* layer, int16 flags,
                      const QZ_PNT_3D* base, LL_LIST_HDR* entities, QZ_BLOCK_ENT* block) {
    if (!block)
        return;
    qz_replace_text(&block->xref_path, path);
    qz_replace_text(&block->name, name);
    qz_replace_text(&block->name2, name2);
    qz_replace_text(&block->layer, layer);
    block->flags = flags;
    if (base)
        block->base = *base;
    if (!block->entities)
        return; // the caller stores its list in the block itself
    // The same list passed again must not be purged.
    if (block->entities == entities)
        return;
    QZ_PURGE_ENTITY_LIST(block->entities);
    block->entities = nullptr;
    if (entities) {
        block->entities = LL_CREATE_LIST();
        // Copies only the list header, so the items are shared with the caller's list and must be
        // purged through one of the two only.
        if (block->entities)
            *block->entities = *entities;
    }
}

// Frees the texts and lists special to the type, then the name and the record. The type must match
// the record, since it decides which fields are read as pointers.
void qz_free_table_record(int16 type, void* record) {
    if (!record)
        return;
    switch (type) {
    case QZ_LTYPE_TABLE: {
        auto* l = static_cast<QZ_LTYPE_TBL*>(record);
        std::free(l->description);
        freeDashList(l->dashes);
        break;
    }
    case QZ_LAYER_TABLE:
        std::free(static_cast<QZ_LAYER_TBL*>(record)->ltype);
        break;
    case QZ_STYLE_TABLE: {
        auto* s = static_cast<QZ_STYLE_TBL*>(record);
        std::free(s->font);
        std::free(s->big_font);
        break;
    }
    case QZ_DIMSTYLE_TABLE: {
        auto* d = static_cast<QZ_DIMSTYLE_TBL*>(record);
        std::free(d->dimpost);
        std::free(d->dimapost);
        std::free(d->dimblk);
        std::free(d->dimblk1);
        std::free(d->dimblk2);
        break;
    }
    // Freed as a single block; its first bytes are not treated as a name pointer.
    case 28:
        std::free(record);
        return;
    default:
        break;
    }
    // Works for the remaining types because their first field is the name.
    std::free(*static_cast<char**>(record));
    std::free(record);
}

// Empties a table list from the head, reading the type anew for each item because it selects how
// the record is freed. An unknown type ends the loop, and the result is 1 if the list itself could
// not be purged.
int16 QZ_PURGE_TABLES(LL_LIST_HDR* list) {
    if (!list)
        return 0;
    for (;;) {
        LL_SET_LIST_CURRPNTR(list, LL_HEAD);
        int16 type = LL_GET_DATATYPE(list);
        bool known = type == 3 || type == 4 || type == 5 || type == 6 || type == 7 || type == 8 ||
                     type == 11 || type == 12 || type == 28;
        if (!known)
            break;
        qz_free_table_record(type, LL_DELETE_LIST_ITEM(list, LL_HEAD, LL_HEAD));
    }
    return LL_PURGE_LIST(list) == 0 ? 0 : 1;
}

// Releases the block's entities and its four texts along with it, so none of them may be used
// elsewhere afterwards.
int16 QZ_PURGE_BLOCK(QZ_BLOCK_ENT* block) {
    if (!block)
        return 0;
    QZ_PURGE_ENTITY_LIST(block->entities);
    std::free(block->xref_path);
    std::free(block->name);
    std::free(block->name2);
    std::free(block->layer);
    std::free(block);
    return 0;
}

int16 QZ_PURGE_BLOCK_LIST(LL_LIST_HDR* list) {
    if (!list)
        return 0;
    while (list->first)
        QZ_PURGE_BLOCK(static_cast<QZ_BLOCK_ENT*>(LL_DELETE_LIST_ITEM(list, LL_HEAD, LL_HEAD)));
    // The list goes as well, so the caller has to drop its pointer.
    LL_PURGE_LIST(list);
    return 0;
}

// Returns the slot used, or -1 when the table is full, the slot is out of range or the list
// refuses the record. A missing data area or screen block and an unknown flag give 0.
int16 QZ_UPDATE_LAYER_TABLE(QZ_DATA_AREA* da, int16 uflag, int16 slot, QZ_LAYER_TBL* layer) {
    if (!da || !da->scrn_glb || uflag < QZ_ADD || uflag > QZ_DELETE)
        return 0;
    QZ_SCRN_GLB* sg = da->scrn_glb;
    if (uflag == QZ_ADD) {
        int16 s = 0;
        // Takes the first emptied slot before growing: with slots A, empty, C the new layer gets
        // slot 1 and the count stays 3; with no gap it gets slot 3 and the count becomes 4.
        while (s < sg->layer_count && sg->layers[s])
            ++s;
        if (s >= QZ_MAX_LAYERS)
            return -1;
        // The list comes first, so a refusal leaves the slots as they were.
        if (!LL_ADD_LIST_ITEM(da->layer_list, LL_TAIL, layer, QZ_LAYER_TABLE))
            return -1;
        sg->layers[s] = layer;
        if (s == sg->layer_count)
            ++sg->layer_count;
        return s;
    }
    if (slot < 0 || slot >= sg->layer_count)
        return -1;
    // Frees the old record, so the replacement must be a different one.
    removeSlotRecord(da->layer_list, QZ_LAYER_TABLE, sg->layers[slot]);
    // A deleted slot stays as a null gap and the count is kept, so the numbers of later layers do
    // not move. Readers have to skip null slots.
    sg->layers[slot] = nullptr;
    if (uflag == QZ_MODIFY) {
        sg->layers[slot] = layer;
        LL_ADD_LIST_ITEM(da->layer_list, LL_TAIL, layer, QZ_LAYER_TABLE);
    }
    return slot;
}

// Adding always appends and returns the new count, so the first line type yields 1 while it sits
// in slot 0. Replacing and deleting return the slot, as for layers.
int16 QZ_UPDATE_LTYPE_TABLE(QZ_DATA_AREA* da, int16 uflag, int16 slot, QZ_LTYPE_TBL* ltype) {
    if (!da || !da->scrn_glb || uflag < QZ_ADD || uflag > QZ_DELETE)
        return 0;
    QZ_SCRN_GLB* sg = da->scrn_glb;
    if (uflag == QZ_ADD) {
        if (sg->ltype_count >= QZ_MAX_LTYPES)
            return -1;
        if (!LL_ADD_LIST_ITEM(da->ltype_list, LL_TAIL, ltype, QZ_LTYPE_TABLE))
            return -1;
        sg->ltypes[sg->ltype_count++] = ltype;
        return sg->ltype_count;
    }
    if (slot < 0 || slot >= sg->ltype_count)
        return -1;
    // The old record is freed together with its dashes, so the new one must not share them.
    removeSlotRecord(da->ltype_list, QZ_LTYPE_TABLE, sg->ltypes[slot]);
    sg->ltypes[slot] = nullptr;
    if (uflag == QZ_MODIFY) {
        sg->ltypes[slot] = ltype;
        LL_ADD_LIST_ITEM(da->ltype_list, LL_TAIL, ltype, QZ_LTYPE_TABLE);
    }
    return slot;
}

// Gaps are reused as in the layer table, and adding returns the slot.
int16 QZ_UPDATE_VPORT_TABLE(QZ_DATA_AREA* da, int16 uflag, int16 slot, QZ_VPORT_TBL* vport) {
    if (!da || !da->scrn_glb || uflag < QZ_ADD || uflag > QZ_DELETE)
        return 0;
    QZ_SCRN_GLB* sg = da->scrn_glb;
    if (uflag == QZ_ADD) {
        int16 s = 0;
        while (s < sg->vport_count && sg->vports[s])
            ++s;
        if (s >= QZ_MAX_VPORTS)
            return -1;
        if (!LL_ADD_LIST_ITEM(da->vport_list, LL_TAIL, vport, QZ_VPORT_TABLE))
            return -1;
        sg->vports[s] = vport;
        if (s == sg->vport_count)
            ++sg->vport_count;
        return s;
    }
    if (slot < 0 || slot >= sg->vport_count)
        return 0;
    // As with layers, the record passed for a replacement must not be the one in the slot.
    removeSlotRecord(da->vport_list, QZ_VPORT_TABLE, sg->vports[slot]);
    sg->vports[slot] = nullptr;
    if (uflag == QZ_MODIFY) {
        sg->vports[slot] = vport;
        LL_ADD_LIST_ITEM(da->vport_list, LL_TAIL, vport, QZ_VPORT_TABLE);
    }
    return slot;
}

// Blocks have no slot array; n is the position in the list, counted from 0. Adding returns the new
// count instead of a position.
int16 QZ_UPDATE_BLOCK_LIST(QZ_DATA_AREA* da, int16 uflag, int16 n, QZ_BLOCK_ENT* block) {
    if (!da || uflag < QZ_ADD || uflag > QZ_DELETE)
        return 0;
    LL_LIST_HDR* list = da->block_list;
    if (!list)
        return -1;
    LL_SET_LIST_CURRPNTR(list, LL_HEAD);
    if (uflag == QZ_ADD)
        return LL_ADD_LIST_ITEM(list, LL_TAIL, block, QZ_DT_BLOCK) ? list->count : -1;
    if (n < 0 || n >= list->count)
        return -1;
    LL_LIST_ITEM* it = list->first;
    for (int16 i = 0; i < n; ++i)
        it = it->next;
    list->current = it;
    QZ_PURGE_BLOCK(static_cast<QZ_BLOCK_ENT*>(LL_DELETE_LIST_ITEM(list, LL_CURRENT, LL_HEAD)));
    // The replacement goes to the end and later blocks move up: replacing position 0 of A, B, C
    // with D gives B, C, D. Positions noted earlier are no longer valid.
    if (uflag == QZ_MODIFY)
        LL_ADD_LIST_ITEM(list, LL_TAIL, block, QZ_DT_BLOCK);
    return n;
}

// Finds the entity by its address; n is not used for the search and is only handed back, even when
// nothing matched.
int16 QZ_UPDATE_ENTITY_LIST(QZ_DATA_AREA* da, int16 uflag, int16 n, QZ_ENTITY* entity) {
    if (!da || uflag < QZ_ADD || uflag > QZ_DELETE)
        return 0;
    LL_LIST_HDR* list = da->entity_list;
    if (!list)
        return -1;
    LL_SET_LIST_CURRPNTR(list, LL_HEAD);
    if (uflag == QZ_ADD) // -1 when the list is full: the entity stays the caller's
        return LL_ADD_LIST_ITEM(list, LL_TAIL, entity, entity ? entity->type : 0) ? list->count : -1;
    if (!entity)
        return n;
    for (LL_LIST_ITEM* it = list->first; it; it = it->next) {
        if (it->data != entity)
            continue;
        list->current = it;
        // Takes the item out of the list without freeing the entity, which the two branches below
        // still need.
        LL_DELETE_LIST_ITEM(list, LL_CURRENT, LL_NEXT);
        if (uflag == QZ_DELETE)
            QZ_PURGE_ENTITY(entity);
        else // a modified entity moves to the end of the list, kept alive
            LL_ADD_LIST_ITEM(list, LL_TAIL, entity, entity->type);
        // The item was just removed, so the loop must not go on to read its next pointer.
        break;
    }
    return n;
}
