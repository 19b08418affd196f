/*
 * Exercises the kit's linked list, its record allocators and setters, its tolerance functions and
 * its memory error log. The list tests build a list of pointers into one static array, move the
 * cursor or remove items, and compare both the order and the links with what they expect. Most
 * list calls act relative to a cursor kept in the list header, so the order of calls within a test
 * matters. A list has to be emptied before it can be purged, which the drop helper takes care of.
 */
#include <gtest/gtest.h>

#include <vector>

#include "KitTestUtil.h"
#include "cadkit/qz_list.h"
#include "cadkit/qz_prim.h"

namespace {

// The lists hold the addresses of these elements, so a test can tell which item was removed by
// comparing pointers. They are static storage and must not reach free.
int values[5] = {0, 1, 2, 3, 4};

std::vector<int> contents(LL_LIST_HDR* list) {
    std::vector<int> out;
    for (LL_LIST_ITEM* it = list->first; it; it = it->next)
        out.push_back(*static_cast<int*>(it->data));
    return out;
}

// Checks the links both ways and the count.
void expectConsistent(LL_LIST_HDR* list) {
    // The walk goes forward and compares each back link with the item just left, so a link mended
    // in one direction alone shows up here. On an empty list prev stays null, which last must then
    // be too.
    int n = 0;
    LL_LIST_ITEM* prev = nullptr;
    for (LL_LIST_ITEM* it = list->first; it; it = it->next) {
        EXPECT_EQ(it->prev, prev);
        prev = it;
        ++n;
    }
    EXPECT_EQ(list->last, prev);
    EXPECT_EQ(list->count, n);
}

LL_LIST_HDR* listOf(int n) {
    LL_LIST_HDR* list = LL_CREATE_LIST();
    for (int i = 0; i < n; ++i)
        LL_ADD_LIST_ITEM(list, LL_TAIL, &values[i], 1);
    return list;
}

// Items go first because LL_PURGE_LIST refuses a list that still has some. Working from the head
// needs no cursor, so this also empties lists whose cursor is null.
void drop(LL_LIST_HDR* list) {
    while (list->first)
        LL_DELETE_LIST_ITEM(list, LL_HEAD, LL_HEAD);
    EXPECT_EQ(LL_PURGE_LIST(list), 0);
}

} // namespace

TEST(KitList, AddingToAnEmptyListByAnyPositionMakesTheOnlyItem) {
    for (int16 where : {LL_HEAD, LL_TAIL, LL_NEXT, LL_PREVIOUS, LL_CURRENT}) {
        LL_LIST_HDR* list = LL_CREATE_LIST();
        EXPECT_EQ(LL_ADD_LIST_ITEM(list, where, &values[1], 7), 1);
        EXPECT_EQ(list->first, list->last);
        EXPECT_EQ(list->current, list->first);
        EXPECT_EQ(LL_GET_DATATYPE(list), 7);
        expectConsistent(list);
        drop(list);
    }
}

TEST(KitList, AddNextOnTheLastAppendsAndAddPreviousOnTheFirstPrepends) {
    LL_LIST_HDR* list = listOf(2); // cursor on the last item
    LL_ADD_LIST_ITEM(list, LL_NEXT, &values[2], 1);
    EXPECT_EQ(contents(list), (std::vector<int>{0, 1, 2}));
    LL_SET_LIST_CURRPNTR(list, LL_HEAD);
    LL_ADD_LIST_ITEM(list, LL_PREVIOUS, &values[3], 1);
    EXPECT_EQ(contents(list), (std::vector<int>{3, 0, 1, 2}));
    // In the middle: next goes after the cursor, previous before it.
    LL_SET_LIST_CURRPNTR(list, LL_NEXT); // on 0
    // An added item becomes the cursor. With the cursor on 0, 4 lands behind it and takes the
    // cursor over, which is why the next LL_PREVIOUS puts 1 between 0 and 4.
    LL_ADD_LIST_ITEM(list, LL_NEXT, &values[4], 1);
    EXPECT_EQ(contents(list), (std::vector<int>{3, 0, 4, 1, 2}));
    LL_ADD_LIST_ITEM(list, LL_PREVIOUS, &values[1], 1);
    EXPECT_EQ(contents(list), (std::vector<int>{3, 0, 1, 4, 1, 2}));
    expectConsistent(list);
    drop(list);
}

TEST(KitList, CursorWalkWrapsAtBothEnds) {
    LL_LIST_HDR* list = listOf(3);
    EXPECT_EQ(LL_SET_LIST_CURRPNTR(list, LL_HEAD), 0);
    // The result tells how the cursor moved: 2 is a plain step forward, even the second one, which
    // lands on the last item. Stepping on from there wraps to the first and gives 0, and stepping
    // back from the first wraps to the last and gives 1. An unknown position such as 9 is handed
    // back as it came.
    EXPECT_EQ(LL_SET_LIST_CURRPNTR(list, LL_NEXT), 2);
    EXPECT_EQ(LL_SET_LIST_CURRPNTR(list, LL_NEXT), 2);
    EXPECT_EQ(LL_SET_LIST_CURRPNTR(list, LL_NEXT), 0);
    EXPECT_EQ(*static_cast<int*>(LL_GET_LIST_DATA(list)), 0);
    EXPECT_EQ(LL_SET_LIST_CURRPNTR(list, LL_PREVIOUS), 1);
    EXPECT_EQ(*static_cast<int*>(LL_GET_LIST_DATA(list)), 2);
    EXPECT_EQ(LL_SET_LIST_CURRPNTR(list, LL_TAIL), 1);
    EXPECT_EQ(LL_SET_LIST_CURRPNTR(list, 9), 9);
    drop(list);
    LL_LIST_HDR* empty = LL_CREATE_LIST();
    EXPECT_EQ(LL_SET_LIST_CURRPNTR(empty, LL_HEAD), 1);
    EXPECT_EQ(LL_GET_LIST_DATA(empty), nullptr);
    EXPECT_EQ(LL_GET_DATATYPE(empty), 0);
    LL_PURGE_LIST(empty);
}

TEST(KitList, RemovingTheOnlyItemEmptiesTheListWhateverTheCombination) {
    // LL_NEXT and LL_PREVIOUS are left out of the items to remove, since a lone item has no
    // neighbour.
    for (int16 which : {LL_HEAD, LL_TAIL, LL_CURRENT})
        for (int16 move : {LL_HEAD, LL_TAIL, LL_NEXT, LL_PREVIOUS, LL_CURRENT}) {
            LL_LIST_HDR* list = listOf(1);
            EXPECT_EQ(LL_DELETE_LIST_ITEM(list, which, move), &values[0]);
            EXPECT_EQ(list->first, nullptr);
            EXPECT_EQ(list->last, nullptr);
            EXPECT_EQ(list->current, nullptr);
            EXPECT_EQ(list->count, 0);
            EXPECT_EQ(LL_PURGE_LIST(list), 0);
        }
}

TEST(KitList, RemovalsMoveTheCursorAsTheWalksExpect) {
    // Current item on the last: removed, the cursor goes to the first.
    LL_LIST_HDR* list = listOf(3);
    EXPECT_EQ(LL_DELETE_LIST_ITEM(list, LL_CURRENT, LL_NEXT), &values[2]);
    EXPECT_EQ(list->current, list->first);
    expectConsistent(list);
    drop(list);

    // Removing the successor of the next-to-last item makes the current item the last.
    list = listOf(3);
    LL_SET_LIST_CURRPNTR(list, LL_HEAD);
    LL_SET_LIST_CURRPNTR(list, LL_NEXT);
    EXPECT_EQ(LL_DELETE_LIST_ITEM(list, LL_NEXT, LL_CURRENT), &values[2]);
    EXPECT_EQ(list->last, list->current);
    expectConsistent(list);

    // No successor, no predecessor: nothing removed.
    EXPECT_EQ(LL_DELETE_LIST_ITEM(list, LL_NEXT, LL_HEAD), nullptr);
    LL_SET_LIST_CURRPNTR(list, LL_HEAD);
    EXPECT_EQ(LL_DELETE_LIST_ITEM(list, LL_PREVIOUS, LL_HEAD), nullptr);
    EXPECT_EQ(list->count, 2);

    // A removed current item with move = current leaves no cursor.
    EXPECT_EQ(LL_DELETE_LIST_ITEM(list, LL_CURRENT, LL_CURRENT), &values[0]);
    EXPECT_EQ(list->current, nullptr);
    EXPECT_EQ(LL_GET_LIST_DATA(list), nullptr);
    // Without a cursor there is no current item to remove, so the call gives null although item 1
    // is still in the list.
    EXPECT_EQ(LL_DELETE_LIST_ITEM(list, LL_CURRENT, LL_HEAD), nullptr);
    EXPECT_EQ(contents(list), (std::vector<int>{1}));
    drop(list);

    // A walk that removes every other item.
    list = listOf(5);
    LL_SET_LIST_CURRPNTR(list, LL_HEAD);
    // The removal itself moves the cursor to the successor, 1, so one further LL_NEXT reaches 2.
    // The same pair of calls then goes from 3 to 4. Without the extra step the walk would remove
    // neighbours instead of every other item.
    LL_DELETE_LIST_ITEM(list, LL_CURRENT, LL_NEXT); // 0
    LL_SET_LIST_CURRPNTR(list, LL_NEXT);
    LL_DELETE_LIST_ITEM(list, LL_CURRENT, LL_NEXT); // 2
    LL_SET_LIST_CURRPNTR(list, LL_NEXT);
    LL_DELETE_LIST_ITEM(list, LL_CURRENT, LL_NEXT); // 4
    EXPECT_EQ(contents(list), (std::vector<int>{1, 3}));
    expectConsistent(list);
    drop(list);
}

TEST(KitList, PurgeRefusesAListThatStillHasItems) {
    LL_LIST_HDR* list = listOf(1);
    // Result 8 means refused: the header and its item stay valid, so the caller still owns the
    // list and has to empty it.
    EXPECT_EQ(LL_PURGE_LIST(list), 8);
    EXPECT_EQ(list->count, 1);
    drop(list);
}

TEST(KitList, PolygonPurgeFreesVertexListsOnly) {
    LL_LIST_HDR* empty = LL_CREATE_LIST();
    EXPECT_EQ(QZ_PURGE_POLYGON(empty), 0);

    LL_LIST_HDR* poly = LL_CREATE_LIST();
    for (int i = 0; i < 3; ++i) {
        QZ_POLY_3D* v = QZ_CREATE_POLY_3D();
        QZ_SET_POLY_3D(i, i, i, int16(i), v);
        LL_ADD_LIST_ITEM(poly, LL_TAIL, v, QZ_DT_POLY_3D);
    }
    EXPECT_EQ(QZ_PURGE_POLYGON(poly), 0); // the sanitizer checks that everything went

    LL_LIST_HDR* entities = listOf(2);
    // These items carry data type 1 instead of QZ_DT_POLY_3D, so the purge gives 9 and touches
    // nothing. Freeing their data would hand static memory to free.
    EXPECT_EQ(QZ_PURGE_POLYGON(entities), 9);
    EXPECT_EQ(entities->count, 2);
    drop(entities);
}

TEST(KitList, AllocatorsGiveTheirDefaults) {
    char* s = QZ_CREATE_CHAR_ARRAY(0);
    ASSERT_NE(s, nullptr);
    // Length 0 still yields a block with room for the terminator.
    EXPECT_EQ(s[0], 0);
    free(s);
    QZ_POLY_2D* p2 = QZ_CREATE_POLY_2D();
    EXPECT_EQ(p2->flag, 0);
    EXPECT_EQ(p2->x, 0.0);
    free(p2);
    QZ_RNUMBER* r = QZ_CREATE_RNUMBER();
    EXPECT_EQ(r->value, 0.0);
    free(r);
}

TEST(KitNumeric, ToleranceFunctions) {
    // Values closer than the tolerance count as equal, and the second argument is then returned.
    // That is why this maximum is the smaller number, and the minimum of 0.99999995 and 1.0 below
    // is the larger one.
    EXPECT_EQ(QZ_RMAX(1.00000005, 1.0), 1.0);
    EXPECT_EQ(QZ_RMAX(2, 1), 2.0);
    EXPECT_EQ(QZ_RMAX(1, 2), 2.0);
    EXPECT_EQ(QZ_RMIN(0.99999995, 1.0), 1.0);
    EXPECT_EQ(QZ_RMIN(1, 2), 1.0);
    EXPECT_EQ(QZ_INVERSE(1e-8), 0.0);
    EXPECT_EQ(QZ_INVERSE(-4), -0.25);
    EXPECT_EQ(QZ_DEGREES(1.0), 57.2957795131);
    EXPECT_EQ(QZ_RADIAN(180.0), 180.0 * 0.01745329252);
    EXPECT_EQ(QZ_SUMSQRDPARMS(3, 4), 25.0);
    // The three values bracket the limit: 9e-8 and -1e-7 are cleared, so the sign is ignored and
    // 1e-7 itself is included, while 2e-7 stays.
    double a = 9e-8, b = -1e-7, c = 2e-7;
    QZ_SETTOZERO(&a);
    QZ_SETTOZERO(&b);
    QZ_SETTOZERO(&c);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(c, 2e-7);
}

TEST(KitMemoryLog, MemoryErrorsAreAppendedToTheKitsLog) {
    ScopedKitDir kit;
    QZ_MEMERR("qz_create_entity");
    QZ_MEMERR("ll_create_list");
    // This log lies in the kit folder itself, not under MSG, and its entries follow each other
    // with no separator.
    EXPECT_EQ(kit.read("qzerr.dat"), "Memory Error: qz_create_entityMemory Error: ll_create_list");
}

TEST(KitMemoryLog, AnUpperCaseLogThatExistsIsUsed) {
    ScopedKitDir kit;
    kit.write("QZERR.DAT", "");
    QZ_MEMERR("x");
    EXPECT_EQ(kit.read("QZERR.DAT"), "Memory Error: x");
}

TEST(KitPrimitives, SettersStoreInRecordOrder) {
    QZ_PLE ple;
    // Arguments come in pairs by axis, start then delta, so 2 is dx and 3 is y0. Passing both
    // starts first would swap them without any error.
    QZ_SET_PLE(1, 2, 3, 4, &ple);
    EXPECT_EQ(ple.x0, 1);
    EXPECT_EQ(ple.y0, 3);
    EXPECT_EQ(ple.dx, 2);
    EXPECT_EQ(ple.dy, 4);
    QZ_PLE_3D p3;
    QZ_SET_PLE_3D(1, 2, 3, 4, 5, 6, &p3);
    EXPECT_EQ(p3.x0, 1);
    EXPECT_EQ(p3.dx, 2);
    EXPECT_EQ(p3.y0, 3);
    EXPECT_EQ(p3.dz, 6);
    QZ_VECTOR_3D v;
    QZ_SET_VECTOR_3D(0, 0, 1, 0, 0, &v);
    EXPECT_EQ(v.z, 1);
    EXPECT_EQ(v.u, 0);
    EXPECT_EQ(v.v, 0);
    QZ_RECT_3D box;
    // The setter does not sort the corners: a minimum above the maximum is stored as given.
    QZ_SET_RECT_3D(1.7e200, 1.7e200, 1.7e200, -1.7e200, -1.7e200, -1.7e200, &box);
    EXPECT_EQ(box.min.y, 1.7e200);
    EXPECT_EQ(box.max.z, -1.7e200);
    // The fourth argument comes back as the result even when there is no record to fill.
    EXPECT_EQ(QZ_SET_ARC_2D(1, 2, 3, 1, 4, 5, nullptr), 1);
    QZ_ARC_2D arc{};
    EXPECT_EQ(QZ_SET_ARC_2D(1, 2, 3, 2, 4, 5, &arc), 2);
    EXPECT_EQ(arc.end, 5);
    QZ_POLY_3D pv;
    EXPECT_EQ(QZ_SET_POLY_3D(1, 2, 3, 7, &pv), 7);
    EXPECT_EQ(pv.z, 3);
}

TEST(KitList, AFullListTakesNoFurtherItem) {
    LL_LIST_HDR* list = LL_CREATE_LIST();
    // Fills the list to 32767 items, the largest signed 16-bit count. The next add must give 0 and
    // leave the tail alone, which the different data pointer makes visible.
    for (int i = 0; i < INT16_MAX; ++i)
        ASSERT_EQ(LL_ADD_LIST_ITEM(list, LL_TAIL, &values[0], 1), 1);
    EXPECT_EQ(LL_ADD_LIST_ITEM(list, LL_TAIL, &values[1], 1), 0);
    EXPECT_EQ(LL_GET_LIST_COUNT(list), INT16_MAX);
    EXPECT_EQ(list->last->data, &values[0]);
    drop(list);
}
