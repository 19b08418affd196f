/*
 * Checks the in-memory side of the kit: a new data area and its lists, the update calls, the
 * defaults of new records and the rules for who frees what. A layer, viewport or line type of a
 * new data area sits in two places at once, as a list item and as a slot of the screen globals,
 * both pointing to one record, so the update tests compare the return value, the slot array and
 * the list order after a change. A record that an update refuses still belongs to the test and is
 * freed there. Purging the data area comes last in the tests that have one, since it ends the life
 * of the records handed over.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cadkit/qz_database.h"
#include "cadkit/qz_list.h"
#include "cadkit/qz_prim.h"

namespace {

// Reads each name through the first bytes of the record: the item's data is taken as a pointer to
// a char pointer. That holds for records whose first member is the name; another kind compiles
// just as well and gives wrong text. A null pointer there comes out as "(none)", so the number of
// names equals the number of items.
std::vector<std::string> names(LL_LIST_HDR* list) {
    std::vector<std::string> out;
    for (LL_LIST_ITEM* it = list->first; it; it = it->next) {
        const char* n = *static_cast<char**>(it->data);
        out.push_back(n ? n : "(none)");
    }
    return out;
}

// The caller has to pass the new record to a data area or free it with qz_free_table_record;
// nothing else holds it.
QZ_LAYER_TBL* layerNamed(const char* name) {
    QZ_LAYER_TBL* l = QZ_CREATE_LAYER_TBL();
    QZ_SET_LAYER_TBL(name, 0, 3, "DASHED", l);
    return l;
}

// Builds a line from (x, 0, 0) to (x + 1, 1, 0), so 5 gives a line from (5, 0, 0) to (6, 1, 0),
// and wraps it in an entity. The entity holds the line record from then on, and callers purge just
// the entity.
QZ_ENTITY* lineEntity(double x) {
    QZ_ENTITY* e = QZ_CREATE_ENTITY();
    QZ_LINE_ENT* l = QZ_CREATE_LINE_ENT();
    QZ_SET_LINE_ENT(x, 0, 0, x + 1, 1, 0, l);
    // The entity's own extents go back in, so the box it was created with is what the setter
    // receives. The null before the line is the extended-data list.
    QZ_SET_ENTITY(QZ_LINE, "1F", "WALLS", "BYLAYER", 0, 0, 256, 0, 0, 0, 1, &e->extents, nullptr, l, e);
    return e;
}

} // namespace

TEST(KitDataArea, ANewDataAreaHoldsLayerZeroTheActiveViewportAndFifteenLineTypes) {
    QZ_DATA_AREA* da = QZ_CREATE_DATA_AREA();
    ASSERT_NE(da, nullptr);
    QZ_SCRN_GLB* sg = da->scrn_glb;
    EXPECT_EQ(sg->data_area, da);
    ASSERT_EQ(da->layer_list->count, 1);
    EXPECT_EQ(da->layer_list->first->data_type, QZ_LAYER_TABLE);
    QZ_LAYER_TBL* layer = sg->layers[0];
    // Slot and list item must be the same pointer, not two equal records: a caller that changes
    // the layer through its slot has to see the change when walking the list.
    EXPECT_EQ(layer, da->layer_list->first->data);
    EXPECT_STREQ(layer->name, "0");
    EXPECT_EQ(layer->color, 7);
    EXPECT_EQ(layer->flags, 0);
    EXPECT_STREQ(layer->ltype, "CONTINUOUS");
    EXPECT_EQ(sg->layer_count, 1);

    ASSERT_EQ(da->vport_list->count, 1);
    QZ_VPORT_TBL* vp = sg->vports[0];
    EXPECT_EQ(vp, da->vport_list->first->data);
    EXPECT_STREQ(vp->name, "*ACTIVE");
    EXPECT_EQ(vp->status, 1);
    EXPECT_EQ(vp->center.x, 6.243341);
    EXPECT_EQ(vp->aspect, 1.387409);
    EXPECT_EQ(vp->height, 9);
    EXPECT_EQ(vp->circle_zoom, 100);
    EXPECT_EQ(sg->vport_count, 1);

    const std::vector<std::string> ltypes = {"CONTINUOUS", "BORDER",   "BORDER2", "CENTER",  "CENTER2",
                                             "DASHDOT",    "DASHDOT2", "DASHED",  "DASHED2", "DOT",
                                             "DOT2",       "HIDDEN",   "HIDDEN2", "PHANTOM", "PHANTOM2"};
    EXPECT_EQ(names(da->ltype_list), ltypes);
    EXPECT_EQ(sg->ltype_count, 15);
    // Slots and list have the same order at creation, so one vector of names serves for both. DOT,
    // tenth in the vector, is slot 9 further down.
    for (int i = 0; i < 15; ++i) {
        ASSERT_NE(sg->ltypes[i], nullptr);
        EXPECT_EQ(sg->ltypes[i]->name, ltypes[i]);
        EXPECT_EQ(sg->ltypes[i]->flags, 64);
        EXPECT_EQ(sg->ltypes[i]->alignment, 65);
    }
    EXPECT_STREQ(sg->ltypes[0]->description, "Solid Line");
    // A solid line has a null dash list rather than an empty one, so code that walks the dashes
    // has to test the pointer first.
    EXPECT_EQ(sg->ltypes[0]->dashes, nullptr);
    QZ_LTYPE_TBL* dot = sg->ltypes[9];
    EXPECT_STREQ(dot->description, "Dot");
    // The pattern length is the sum of the dash lengths without their signs: a dot of 0.0 and a
    // gap of -0.25 make 0.25.
    EXPECT_EQ(dot->pattern_length, 0.25);
    ASSERT_EQ(dot->dashes->count, 2);
    EXPECT_EQ(static_cast<QZ_RNUMBER*>(dot->dashes->first->data)->value, 0.0);
    EXPECT_EQ(static_cast<QZ_RNUMBER*>(dot->dashes->last->data)->value, -0.25);
    EXPECT_EQ(dot->dashes->first->data_type, QZ_DT_RNUMBER);
    EXPECT_STREQ(sg->ltypes[14]->description, "Phantom 2");
    EXPECT_EQ(sg->ltypes[14]->pattern_length, 1.25);
    EXPECT_EQ(sg->ltypes[13]->dash_count, 6);

    // The remaining lists exist as headers with no items. They are read without a null test here,
    // as the update calls' users do with entity_list and block_list.
    for (LL_LIST_HDR* l : {da->appid_list, da->dimstyle_list, da->style_list, da->view_list, da->ucs_list,
                           da->block_list, da->spare_list, da->entity_list})
        EXPECT_EQ(l->count, 0);
    EXPECT_EQ(QZ_PURGE_DATA_AREA(da), 0);
}

TEST(KitDataArea, ScreenGlobalsStartWithTheirDefaults) {
    QZ_SCRN_GLB* sg = QZ_CREATE_SCRN_GLB();
    EXPECT_EQ(sg->vport_select, -1);
    EXPECT_EQ(sg->curr_color, 7);
    EXPECT_EQ(sg->conic_chords, 64);
    EXPECT_EQ(sg->override_color, 256);
    EXPECT_EQ(sg->pixel_aspect, 1.0);
    EXPECT_EQ(sg->wx1, 0.0);
    EXPECT_EQ(sg->wy2, 1.0);
    // Fresh memory would hold arbitrary values, so the whole stack of points is checked, not just
    // its first entry.
    for (auto& p : sg->stack) {
        EXPECT_EQ(p.x, 0.0);
        EXPECT_EQ(p.y, 0.0);
    }
    // The extents start inside out, minimum at 1e20 and maximum at -1e20. The first point then
    // sets both: 5 is below 1e20 and above -1e20, so minimum and maximum become 5.
    EXPECT_EQ(sg->ext_min.x, 1e20);
    EXPECT_EQ(sg->ext_max.z, -1e20);
    EXPECT_EQ(sg->dwg_box.max.z, 1.0);
    EXPECT_EQ(sg->text_style[0], ' ');
    static int released = 0;
    // The counter is static so that a lambda without captures can reach it, which lets the lambda
    // convert to a plain function pointer.
    qz_set_pen_release([](QZ_HDC, QZ_HPEN, QZ_HPEN) { ++released; });
    EXPECT_EQ(QZ_PURGE_SCRN_GLB(sg), 0); // no pen: nothing to release
    EXPECT_EQ(released, 0);
    sg = QZ_CREATE_SCRN_GLB();
    // The hook does nothing but count, so the address of the counter serves as a non-null pen and
    // is not looked into.
    sg->pen = &released;
    QZ_PURGE_SCRN_GLB(sg);
    EXPECT_EQ(released, 1);
    // The hook is set without naming a screen-globals object, so it outlives this one. Left in
    // place, it would still be called for pens purged by later tests.
    qz_set_pen_release(nullptr);
}

TEST(KitUpdates, AddingToANewDataAreaGivesTheNextSlots) {
    QZ_DATA_AREA* da = QZ_CREATE_DATA_AREA();
    // Layers and viewports answer with the slot used, 1 right behind the built-in slot 0. Line
    // types answer with the new count instead: 15 built in and one more give 16.
    EXPECT_EQ(QZ_UPDATE_LAYER_TABLE(da, QZ_ADD, 0, layerNamed("A")), 1);
    EXPECT_EQ(QZ_UPDATE_VPORT_TABLE(da, QZ_ADD, 0, QZ_CREATE_VPORT_TBL()), 1);
    EXPECT_EQ(QZ_UPDATE_LTYPE_TABLE(da, QZ_ADD, 0, QZ_CREATE_LTYPE_TBL()), 16);
    // A null data area and the action number 3 both give 0. That is also what a change of slot 0
    // returns, so 0 by itself does not tell a caller that something was done.
    EXPECT_EQ(QZ_UPDATE_LAYER_TABLE(nullptr, QZ_ADD, 0, nullptr), 0);
    EXPECT_EQ(QZ_UPDATE_LAYER_TABLE(da, 3, 0, nullptr), 0);
    QZ_PURGE_DATA_AREA(da);
}

TEST(KitUpdates, ADeletedLayerSlotIsReused) {
    QZ_DATA_AREA* da = QZ_CREATE_DATA_AREA();
    for (const char* n : {"A", "B", "C", "D"})
        QZ_UPDATE_LAYER_TABLE(da, QZ_ADD, 0, layerNamed(n));
    EXPECT_EQ(da->scrn_glb->layer_count, 5);
    // The slots hold 0, A, B, C, D. Deleting slot 3 takes C out of the list and leaves a null
    // hole; D stays in slot 4, so slot numbers held elsewhere remain valid. Code that walks the
    // slots up to the count must therefore expect null.
    EXPECT_EQ(QZ_UPDATE_LAYER_TABLE(da, QZ_DELETE, 3, nullptr), 3);
    EXPECT_EQ(da->scrn_glb->layers[3], nullptr);
    EXPECT_EQ(names(da->layer_list), (std::vector<std::string>{"0", "A", "B", "D"}));
    // The hole is filled before a new slot is opened, so E gets 3 and the count is still 5. The
    // list appends instead: the slots now read 0, A, B, E, D and the list 0, A, B, D, E. Slot
    // number and list position must not be mixed up.
    EXPECT_EQ(QZ_UPDATE_LAYER_TABLE(da, QZ_ADD, 0, layerNamed("E")), 3);
    EXPECT_EQ(da->scrn_glb->layer_count, 5);
    EXPECT_STREQ(da->scrn_glb->layers[3]->name, "E");
    EXPECT_EQ(names(da->layer_list), (std::vector<std::string>{"0", "A", "B", "D", "E"}));
    // Modify replaces the slot's record and appends the new one.
    EXPECT_EQ(QZ_UPDATE_LAYER_TABLE(da, QZ_MODIFY, 1, layerNamed("F")), 1);
    EXPECT_EQ(names(da->layer_list), (std::vector<std::string>{"0", "B", "D", "E", "F"}));
    // Out of range.
    QZ_LAYER_TBL* spare = layerNamed("G");
    // With a count of 5 the valid slots are 0 to 4, so 5 and -1 are both refused with -1. A
    // refused call does not take the record, which is why the same one is passed twice and then
    // freed here.
    EXPECT_EQ(QZ_UPDATE_LAYER_TABLE(da, QZ_MODIFY, 5, spare), -1);
    EXPECT_EQ(QZ_UPDATE_LAYER_TABLE(da, QZ_DELETE, -1, spare), -1);
    EXPECT_EQ(da->layer_list->count, 5);
    qz_free_table_record(QZ_LAYER_TABLE, spare);
    QZ_PURGE_DATA_AREA(da);
}

TEST(KitUpdates, DuplicateNamesNeverFreeARecordStillInAnotherSlot) {
    QZ_DATA_AREA* da = QZ_CREATE_DATA_AREA();
    QZ_LAYER_TBL* twin = layerNamed("0"); // as a drawing read from a file may hold
    EXPECT_EQ(QZ_UPDATE_LAYER_TABLE(da, QZ_ADD, 0, twin), 1);
    // Two layers are named "0". A delete that looked for the name would meet slot 0's record
    // first, free it and leave slot 0 pointing at freed memory. The delete must go by the record
    // in slot 1, and the checks that follow compare slot 0 with the list's only item.
    EXPECT_EQ(QZ_UPDATE_LAYER_TABLE(da, QZ_DELETE, 1, nullptr), 1);
    ASSERT_NE(da->scrn_glb->layers[0], nullptr);
    EXPECT_EQ(da->scrn_glb->layers[0], da->layer_list->first->data);
    EXPECT_EQ(da->layer_list->count, 1);
    QZ_PURGE_DATA_AREA(da);
}

TEST(KitUpdates, FullIndexesRefuseFurtherRecords) {
    QZ_DATA_AREA* da = QZ_CREATE_DATA_AREA();
    // Slot 0 holds the active viewport, so fifteen more, answered with 1 to 15, fill the sixteen
    // slots.
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(QZ_UPDATE_VPORT_TABLE(da, QZ_ADD, 0, QZ_CREATE_VPORT_TBL()), i);
    QZ_VPORT_TBL* extra = QZ_CREATE_VPORT_TBL();
    // The refusal must come before the list is touched: the list stays at 16 items, in step with
    // the slots, and the extra record stays with the caller, who frees it.
    EXPECT_EQ(QZ_UPDATE_VPORT_TABLE(da, QZ_ADD, 0, extra), -1);
    EXPECT_EQ(da->vport_list->count, 16);
    EXPECT_EQ(da->scrn_glb->layer_count, 1);
    qz_free_table_record(QZ_VPORT_TABLE, extra);
    EXPECT_EQ(QZ_UPDATE_VPORT_TABLE(da, QZ_MODIFY, 16, nullptr), 0);

    // Thirty-three additions take the line types from 15 to 48. The answer is again the new count,
    // so the last one that fits returns 48.
    for (int i = 15; i < 48; ++i)
        EXPECT_EQ(QZ_UPDATE_LTYPE_TABLE(da, QZ_ADD, 0, QZ_CREATE_LTYPE_TBL()), i + 1);
    QZ_LTYPE_TBL* lt = QZ_CREATE_LTYPE_TBL();
    EXPECT_EQ(QZ_UPDATE_LTYPE_TABLE(da, QZ_ADD, 0, lt), -1);
    qz_free_table_record(QZ_LTYPE_TABLE, lt);

    // Layer zero and 255 more fill the 256 slots. The text from to_string ends with the statement,
    // so each record has to keep its own copy of its name.
    for (int i = 1; i < 256; ++i)
        QZ_UPDATE_LAYER_TABLE(da, QZ_ADD, 0, layerNamed(std::to_string(i).c_str()));
    QZ_LAYER_TBL* l = layerNamed("X");
    EXPECT_EQ(QZ_UPDATE_LAYER_TABLE(da, QZ_ADD, 0, l), -1);
    qz_free_table_record(QZ_LAYER_TABLE, l);
    QZ_PURGE_DATA_AREA(da);
}

TEST(KitUpdates, ViewportModifyOutsideTheCountChangesNothing) {
    QZ_DATA_AREA* da = QZ_CREATE_DATA_AREA();
    QZ_VPORT_TBL* vp = QZ_CREATE_VPORT_TBL();
    // Slot 1 does not exist yet. The call answers 0, the same as the successful change of slot 0
    // below, whereas a layer out of range answers -1. The list count shows that nothing happened,
    // and the refused record is still free to be used in the next call.
    EXPECT_EQ(QZ_UPDATE_VPORT_TABLE(da, QZ_MODIFY, 1, vp), 0);
    EXPECT_EQ(da->vport_list->count, 1);
    EXPECT_EQ(QZ_UPDATE_VPORT_TABLE(da, QZ_MODIFY, 0, vp), 0); // slot 0 replaced
    EXPECT_EQ(da->scrn_glb->vports[0], vp);
    EXPECT_EQ(da->vport_list->count, 1);
    QZ_PURGE_DATA_AREA(da);
}

TEST(KitUpdates, EntityListAddDeleteAndModify) {
    QZ_DATA_AREA* da = QZ_CREATE_DATA_AREA();
    QZ_ENTITY* a = lineEntity(0);
    QZ_ENTITY* b = lineEntity(5);
    EXPECT_EQ(QZ_UPDATE_ENTITY_LIST(da, QZ_ADD, 0, a), 1);
    EXPECT_EQ(QZ_UPDATE_ENTITY_LIST(da, QZ_ADD, 0, b), 2);
    // The list item repeats the entity's type, so a walk over the list can pick out lines without
    // opening the entities.
    EXPECT_EQ(da->entity_list->first->data_type, QZ_LINE);
    // Entities are found by pointer, and the index passed along is merely returned: 7 comes back
    // although there is no such item. An entity that is not in the list, or a null one, changes
    // nothing, so this one has to be purged separately at the end.
    QZ_ENTITY* stranger = lineEntity(9);
    EXPECT_EQ(QZ_UPDATE_ENTITY_LIST(da, QZ_DELETE, 7, stranger), 7);
    EXPECT_EQ(da->entity_list->count, 2);
    EXPECT_EQ(QZ_UPDATE_ENTITY_LIST(da, QZ_DELETE, 7, nullptr), 7);
    // A modified entity moves to the end and stays alive.
    EXPECT_EQ(QZ_UPDATE_ENTITY_LIST(da, QZ_MODIFY, 0, a), 0);
    EXPECT_EQ(da->entity_list->last->data, a);
    EXPECT_EQ(static_cast<QZ_LINE_ENT*>(a->data)->start.x, 0.0);
    EXPECT_EQ(QZ_UPDATE_ENTITY_LIST(da, QZ_DELETE, 0, a), 0);
    EXPECT_EQ(da->entity_list->count, 1);
    EXPECT_EQ(da->entity_list->first->data, b);
    QZ_PURGE_ENTITY(stranger);
    QZ_PURGE_DATA_AREA(da);
}

TEST(KitUpdates, BlockListUpdates) {
    QZ_DATA_AREA* da = QZ_CREATE_DATA_AREA();
    QZ_BLOCK_ENT* b1 = QZ_CREATE_BLOCK_ENT();
    QZ_SET_BLOCK_ENT("", "ONE", "ONE", "0", 0, nullptr, nullptr, b1);
    QZ_BLOCK_ENT* b2 = QZ_CREATE_BLOCK_ENT();
    QZ_SET_BLOCK_ENT("", "TWO", "", "0", 0, nullptr, nullptr, b2);
    // The list is attached by hand because the setter does not give one to a block that has none.
    b2->entities = LL_CREATE_LIST();
    LL_ADD_LIST_ITEM(b2->entities, LL_TAIL, lineEntity(1), QZ_LINE);
    EXPECT_EQ(QZ_UPDATE_BLOCK_LIST(da, QZ_ADD, 0, b1), 1);
    EXPECT_EQ(QZ_UPDATE_BLOCK_LIST(da, QZ_ADD, 0, b2), 2);
    // Additions answer with the count, 1 and 2, but delete and modify take a position from 0. With
    // two blocks, 2 is past the end.
    EXPECT_EQ(QZ_UPDATE_BLOCK_LIST(da, QZ_DELETE, 2, nullptr), -1);
    QZ_BLOCK_ENT* b3 = QZ_CREATE_BLOCK_ENT();
    QZ_SET_BLOCK_ENT("", "THREE", "", "0", 0, nullptr, nullptr, b3);
    // ONE at position 0 goes and THREE is appended, so TWO moves up to position 0. The delete
    // further down, again at position 0, therefore removes TWO together with the line it holds.
    EXPECT_EQ(QZ_UPDATE_BLOCK_LIST(da, QZ_MODIFY, 0, b3), 0);
    EXPECT_EQ(names(da->block_list).size(), 2u);
    EXPECT_STREQ(static_cast<QZ_BLOCK_ENT*>(da->block_list->first->data)->name, "TWO");
    EXPECT_STREQ(static_cast<QZ_BLOCK_ENT*>(da->block_list->last->data)->name, "THREE");
    EXPECT_EQ(QZ_UPDATE_BLOCK_LIST(da, QZ_DELETE, 0, nullptr), 0);
    EXPECT_EQ(da->block_list->count, 1);
    QZ_PURGE_DATA_AREA(da);
}

TEST(KitTables, TableRecordsStartWithTheirDefaults) {
    QZ_STYLE_TBL* st = QZ_CREATE_STYLE_TBL();
    EXPECT_STREQ(st->name, "STANDARD");
    EXPECT_STREQ(st->font, "txt");
    EXPECT_EQ(st->big_font, nullptr);
    EXPECT_EQ(st->width_factor, 1.0);
    EXPECT_EQ(st->last_height, 0.2);
    qz_free_table_record(QZ_STYLE_TABLE, st);
    QZ_LTYPE_TBL* lt = QZ_CREATE_LTYPE_TBL();
    EXPECT_STREQ(lt->name, "CONTINUOUS");
    EXPECT_STREQ(lt->description, "Solid Line");
    EXPECT_EQ(lt->flags, 64);
    EXPECT_EQ(lt->alignment, 65);
    // The setter takes over the given dash list and purges the old one.
    LL_LIST_HDR* dashes = LL_CREATE_LIST();
    LL_ADD_LIST_ITEM(dashes, LL_TAIL, QZ_CREATE_RNUMBER(), QZ_DT_RNUMBER);
    QZ_SET_LTYPE_TBL("X", 0, "", 65, 1, 0.5, dashes, lt);
    // The setter stores an empty text as null, so whoever prints a description has to expect a
    // null pointer.
    EXPECT_EQ(lt->description, nullptr);
    LL_LIST_HDR* other = LL_CREATE_LIST();
    QZ_SET_LTYPE_TBL("X", 0, "d", 65, 0, 0, other, lt);
    EXPECT_EQ(lt->dashes, other);
    qz_free_table_record(QZ_LTYPE_TABLE, lt);
}

TEST(KitTables, PurgeStopsAtARecordItDoesNotKnow) {
    LL_LIST_HDR* list = LL_CREATE_LIST();
    QZ_BLOCK_ENT* block = QZ_CREATE_BLOCK_ENT();
    LL_ADD_LIST_ITEM(list, LL_TAIL, block, QZ_DT_BLOCK);
    // The table purge knows table records only. At a block it stops with 1 and leaves the item and
    // the header alive, so the caller still owns the list and must free it by the call meant for
    // blocks.
    EXPECT_EQ(QZ_PURGE_TABLES(list), 1);
    EXPECT_EQ(list->count, 1);
    QZ_PURGE_BLOCK_LIST(list);

    LL_LIST_HDR* tables = LL_CREATE_LIST();
    LL_ADD_LIST_ITEM(tables, LL_TAIL, QZ_CREATE_DIMSTYLE_TBL(), QZ_DIMSTYLE_TABLE);
    LL_ADD_LIST_ITEM(tables, LL_TAIL, QZ_CREATE_UCS_TBL(), QZ_UCS_TABLE);
    LL_ADD_LIST_ITEM(tables, LL_TAIL, QZ_CREATE_STYLE_TBL(), QZ_STYLE_TABLE);
    // A list of known kinds goes entirely, header included, so the pointer must not be used after
    // this.
    EXPECT_EQ(QZ_PURGE_TABLES(tables), 0);
}

TEST(KitTables, SettingABlockWithoutAListKeepsNone) {
    QZ_BLOCK_ENT* block = QZ_CREATE_BLOCK_ENT();
    // The header lives on the stack. A setter that stored its address would leave the block with a
    // dangling list once the test ends.
    LL_LIST_HDR given{};
    QZ_PNT_3D base{1, 2, 3};
    QZ_SET_BLOCK_ENT("", "B", "B", "L", 2, &base, &given, block);
    EXPECT_EQ(block->entities, nullptr);
    EXPECT_EQ(block->xref_path, nullptr);
    EXPECT_STREQ(block->layer, "L");
    EXPECT_EQ(block->base.z, 3);
    // A block with a list has it purged and gets a header copying the given one.
    block->entities = LL_CREATE_LIST();
    LL_ADD_LIST_ITEM(block->entities, LL_TAIL, lineEntity(0), QZ_LINE);
    LL_LIST_HDR* moved = LL_CREATE_LIST();
    LL_ADD_LIST_ITEM(moved, LL_TAIL, lineEntity(3), QZ_LINE);
    // From here two headers lead to the same line, the block's own and the one handed in. Purging
    // both would free the line twice.
    QZ_SET_BLOCK_ENT("", "B", "B", "L", 2, &base, moved, block);
    ASSERT_NE(block->entities, nullptr);
    EXPECT_EQ(block->entities->count, 1);
    EXPECT_EQ(block->entities->first, moved->first);
    free(moved); // the block's header now holds the items
    QZ_PURGE_BLOCK(block);
}

TEST(KitEntity, HeaderDefaultsAndSetting) {
    QZ_ENTITY* e = QZ_CREATE_ENTITY();
    EXPECT_EQ(e->type, 0);
    EXPECT_STREQ(e->layer, "0");
    EXPECT_STREQ(e->ltype, "BYLAYER");
    EXPECT_EQ(e->color, 256);
    // The empty box of an entity is inside out as well, with 1.7e200 in place of the 1e20 of the
    // screen globals. A test for an empty box must use the right value.
    EXPECT_EQ(e->extents.min.x, 1.7e200);
    EXPECT_EQ(e->extents.max.y, -1.7e200);
    EXPECT_EQ(e->extrusion.z, 1.0);
    EXPECT_EQ(QZ_GET_ENTITY_DATA(nullptr), nullptr);

    LL_LIST_HDR* xdata = LL_CREATE_LIST();
    LL_ADD_LIST_ITEM(xdata, LL_TAIL, QZ_CREATE_RNUMBER(), QZ_DT_RNUMBER);
    LL_ADD_LIST_ITEM(xdata, LL_TAIL, qz_copy_text("abc"), QZ_DT_STRING);
    QZ_PNT_ENT* p = QZ_CREATE_PNT_ENT();
    QZ_SET_PNT_ENT(1, 2, 3, 45, p);
    // Kept for comparing addresses. The setter may free this text, so it must not be read after
    // the call. The layer is set to the same name to show that equal text is copied anew too.
    char* oldLayer = e->layer;
    QZ_SET_ENTITY(QZ_POINT, "", "0", "DASHED", 1, 2, 3, 4, 0, 0, 1, &e->extents, xdata, p, e);
    EXPECT_EQ(e->handle, nullptr);
    EXPECT_STREQ(e->layer, "0");
    EXPECT_NE(e->layer, oldLayer); // a new copy
    EXPECT_EQ(QZ_GET_ENTITY_TYPE(e), QZ_POINT);
    EXPECT_EQ(QZ_GET_ENTITY_DATA(e), p);
    EXPECT_EQ(e->tag, 4);
    // A null extended-data list frees the old one.
    QZ_SET_ENTITY(QZ_POINT, "A", "0", "", 0, 0, 256, 0, 0, 0, 1, &e->extents, nullptr, p, e);
    EXPECT_EQ(e->xdata, nullptr);
    EXPECT_EQ(e->ltype, nullptr);
    EXPECT_EQ(e->data, p); // handed in again: kept
    QZ_PURGE_ENTITY(e);
    QZ_PURGE_ENTITY(nullptr);
}

TEST(KitEntity, RecordDefaults) {
    QZ_TEXT_ENT* t = QZ_CREATE_TEXT_ENT();
    EXPECT_EQ(t->width_factor, 1.0);
    EXPECT_STREQ(t->style, "STANDARD");
    QZ_PNT_3D ins{1, 2, 0};
    QZ_SET_TEXT_ENT(&ins, 2.5, "Hello", 30, 1, 0, "", 0, 1, 2, &ins, t);
    EXPECT_EQ(t->style, nullptr);
    EXPECT_STREQ(t->value, "Hello");
    EXPECT_EQ(t->v_just, 2);
    QZ_ENTITY* e = QZ_CREATE_ENTITY();
    QZ_SET_ENTITY(QZ_TEXT, "", "0", "", 0, 0, 256, 0, 0, 0, 1, &e->extents, nullptr, t, e);
    QZ_PURGE_ENTITY(e);

    QZ_ATTDEF_ENT* ad = QZ_CREATE_ATTDEF_ENT();
    EXPECT_EQ(ad->width_factor, 1.0);
    EXPECT_EQ(ad->style, nullptr);
    // A new attribute definition holds no text of its own, its style being null, so plain free is
    // enough. A new text record already has the style STANDARD and needs the purge.
    free(ad);
    QZ_ATTRIB_ENT* ab = QZ_CREATE_ATTRIB_ENT();
    EXPECT_EQ(ab->width_factor, 1.0);
    free(ab);
    QZ_INSERT_ENT* in = QZ_CREATE_INSERT_ENT();
    EXPECT_EQ(in->x_scale, 1.0);
    EXPECT_EQ(in->z_scale, 1.0);
    EXPECT_EQ(in->columns, 1);
    EXPECT_EQ(in->rows, 1);
    // The insert setter writes to this header instead of reading it: when the insert has
    // attributes, it receives a copy of their list header. The 42 shows whether it was touched.
    LL_LIST_HDR out{};
    out.count = 42;
    QZ_SET_INSERT_ENT(1, 1, 1, "DOOR", &ins, 2, 2, 2, 0, 0, 0, &out, in);
    EXPECT_EQ(out.count, 42); // no attributes: the header stays as it was
    EXPECT_STREQ(in->block, "DOOR");
    in->attribs = LL_CREATE_LIST();
    QZ_ENTITY* attrib = QZ_CREATE_ENTITY();
    attrib->type = QZ_ATTRIB;
    attrib->data = QZ_CREATE_ATTRIB_ENT();
    LL_ADD_LIST_ITEM(in->attribs, LL_TAIL, attrib, QZ_DT_ATTRIB);
    QZ_SET_INSERT_ENT(1, 1, 1, "DOOR", &ins, 2, 2, 2, 0, 0, 0, &out, in);
    EXPECT_EQ(out.count, 1);
    // The header on the stack now shares its items with the insert. It must not be purged, because
    // the entity below frees them.
    EXPECT_EQ(out.first, in->attribs->first);
    QZ_ENTITY* ie = QZ_CREATE_ENTITY();
    ie->type = QZ_INSERT;
    ie->data = in;
    QZ_PURGE_ENTITY(ie);

    QZ_IMAGE_ENT* im = QZ_CREATE_IMAGE_ENT();
    EXPECT_EQ(im->file_name[127], ' ');
    EXPECT_EQ(im->scale, 1.0);
    QZ_ENTITY* imgEnt = QZ_CREATE_ENTITY();
    imgEnt->type = QZ_IMAGE;
    imgEnt->data = im;
    // Freeing the data also sets the pointer to null; otherwise the purge of the entity that
    // follows would free the image a second time.
    EXPECT_EQ(QZ_PURGE_ENTITY_DATA(imgEnt), 0);
    EXPECT_EQ(imgEnt->data, nullptr);
    QZ_PURGE_ENTITY(imgEnt);

    QZ_PCX_AREA* pcx = QZ_CREATE_PCX_AREA();
    EXPECT_EQ(pcx->header.reserved, ' ');
    EXPECT_EQ(pcx->rows, nullptr);
    free(pcx);
}

TEST(KitEntity, PurgingAPolylineFreesItsVerticesAndAListOfLinesFreesEverything) {
    QZ_ENTITY* pl = QZ_CREATE_ENTITY();
    auto* rec = QZ_CREATE_POLYLINE_ENT();
    rec->vertices = LL_CREATE_LIST();
    for (int i = 0; i < 3; ++i) {
        QZ_ENTITY* v = QZ_CREATE_ENTITY();
        QZ_SET_ENTITY(QZ_VERTEX, "A1", "L", "", 0, 0, 1, 0, 0, 0, 1, &v->extents, nullptr,
                      QZ_CREATE_VERTEX_ENT(), v);
        LL_ADD_LIST_ITEM(rec->vertices, LL_TAIL, v, QZ_DT_VERTEX);
    }
    QZ_SET_ENTITY(QZ_POLYLINE, "", "0", "", 0, 0, 256, 0, 0, 0, 1, &pl->extents, nullptr, rec, pl);
    // One call has to go down through the polyline record, its vertex list, the three vertex
    // entities and their records. Nothing is compared here, so a forgotten level would show only
    // under a leak checker.
    QZ_PURGE_ENTITY(pl);

    LL_LIST_HDR* list = LL_CREATE_LIST();
    for (int i = 0; i < 3; ++i)
        LL_ADD_LIST_ITEM(list, LL_TAIL, lineEntity(i), QZ_LINE);
    EXPECT_EQ(QZ_PURGE_ENTITY_LIST(list), 0);
    EXPECT_EQ(QZ_PURGE_ENTITY_LIST(nullptr), 0);
}

TEST(KitEntity, ExtendedDataOfAnotherKindIsLeftInPlace) {
    LL_LIST_HDR* x = LL_CREATE_LIST();
    LL_ADD_LIST_ITEM(x, LL_TAIL, QZ_CREATE_RNUMBER(), QZ_DT_RNUMBER);
    static int foreign = 0;
    // The item points to a static variable, which must not be given to free. The purge removes the
    // number before it, whose kind it knows, and keeps this item with its list, so the test takes
    // it out before freeing the header.
    LL_ADD_LIST_ITEM(x, LL_TAIL, &foreign, 5);
    EXPECT_EQ(QZ_PURGE_EXTENDED_DATA(x), 0);
    EXPECT_EQ(x->count, 1);
    LL_DELETE_LIST_ITEM(x, LL_HEAD, LL_HEAD);
    LL_PURGE_LIST(x);
}

TEST(KitHeader, ANewHeaderHasTheDrawingDefaults) {
    QZ_HEADER* h = QZ_CREATE_HEADER();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->LIMMIN.x, 0.0);
    EXPECT_EQ(h->LIMMAX.x, 12.0);
    EXPECT_EQ(h->LIMMAX.y, 9.0);
    EXPECT_EQ(h->EXTMIN.x, 1e20);
    EXPECT_EQ(h->EXTMAX.z, -1e20);
    EXPECT_STREQ(h->CLAYER, "0");
    EXPECT_STREQ(h->CELTYPE, "BYLAYER");
    EXPECT_STREQ(h->DIMSTYLE, "*UNNAMED");
    EXPECT_STREQ(h->MENU, "acad");
    EXPECT_STREQ(h->TEXTSTYLE, "STANDARD");
    // The version has no default text and stays null until a file supplies one.
    EXPECT_EQ(h->ACADVER, nullptr);
    EXPECT_EQ(h->CECOLOR, 256);
    EXPECT_EQ(h->TEXTSIZE, 0.2);
    EXPECT_EQ(h->MAXACTVP, 16);
    EXPECT_EQ(h->DIMALTF, 25.4);
    EXPECT_EQ(h->UCSXDIR.x, 1.0);
    EXPECT_EQ(h->PUCSYDIR.y, 1.0);
    EXPECT_EQ(h->SHADEDIF, 70);
    // The count is fixed here on purpose: a variable added to or removed from the table of header
    // variables has to be matched by this number.
    EXPECT_EQ(qz_header_var_count, 148);
    EXPECT_EQ(QZ_PURGE_HEADER(h), 0);
}
