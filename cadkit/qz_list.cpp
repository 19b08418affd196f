/*
 * Keeps doubly linked lists with a cursor, and adds the kit's allocation, text and tolerance
 * helpers. A list holds pointers to data with a type number; items are its own, but the data stays
 * the caller's and comes back from LL_DELETE_LIST_ITEM. Adding, deleting and stepping work
 * relative to the current item and move it, so the order of calls matters. LL_PURGE_LIST frees
 * just an empty list, while QZ_PURGE_POLYGON empties one first. Failed allocations are reported
 * through QZ_MEMERR.
 */
#include "cadkit/qz_list.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cadkit/qz_file.h"

LL_LIST_HDR* LL_CREATE_LIST() {
    auto* list = static_cast<LL_LIST_HDR*>(std::calloc(1, sizeof(LL_LIST_HDR)));
    if (!list)
        QZ_MEMERR("ll_create_list");
    return list;
}

// Only resets the fields: items still linked are not freed and would be lost.
void LL_INIT_LIST_HDR(LL_LIST_HDR* list) {
    if (!list)
        return;
    list->first = list->last = list->current = nullptr;
    list->count = 0;
}

// The new item becomes the current one. LL_NEXT on A B C with B current gives A B X C; without a
// current item, or at the tail, it appends. LL_PREVIOUS without an item before the cursor puts the
// new one at the head. On a result of 0 the data was not taken and remains the caller's to free.
int16 LL_ADD_LIST_ITEM(LL_LIST_HDR* list, int16 where, void* data, int16 data_type) {
    // The count is an int16: a full list takes no further item, so that its count stays true.
    if (!list || list->count == INT16_MAX)
        return 0;
    auto* item = static_cast<LL_LIST_ITEM*>(std::calloc(1, sizeof(LL_LIST_ITEM)));
    if (!item) {
        QZ_MEMERR("ll_add_list_item");
        return 0;
    }
    item->data = data;
    item->data_type = data_type;
    LL_LIST_ITEM* cur = list->current;
    if (!list->first) {
        list->first = list->last = item;
    } else if (where == LL_HEAD || (where == LL_PREVIOUS && !(cur && cur->prev))) {
        item->next = list->first;
        list->first->prev = item;
        list->first = item;
    } else if (where == LL_NEXT && cur && cur->next) {
        item->prev = cur;
        item->next = cur->next;
        cur->next->prev = item;
        cur->next = item;
    } else if (where == LL_PREVIOUS) {
        // cur and cur->prev are both set here, as the head branch took the other LL_PREVIOUS
        // cases.
        item->next = cur;
        item->prev = cur->prev;
        cur->prev->next = item;
        cur->prev = item;
    } else {
        item->prev = list->last;
        list->last->next = item;
        list->last = item;
    }
    list->current = item;
    ++list->count;
    return 1;
}

// which picks the victim and move says where the cursor goes afterwards. The victim's data is
// returned for the caller to free; null means nothing was deleted, or that the item held null.
void* LL_DELETE_LIST_ITEM(LL_LIST_HDR* list, int16 which, int16 move) {
    if (!list || !list->first)
        return nullptr;
    LL_LIST_ITEM* victim = nullptr;
    LL_LIST_ITEM* cur = list->current;
    auto unlinkHead = [&] {
        victim = list->first;
        list->first = victim->next;
        if (list->first)
            list->first->prev = nullptr;
        else
            list->last = nullptr;
    };
    auto unlinkTail = [&] {
        victim = list->last;
        list->last = victim->prev;
        if (list->last)
            list->last->next = nullptr;
        else
            list->first = nullptr;
    };
    // Leaves first and last alone, so a caller that removes an end item has to move that end
    // beforehand.
    auto bridge = [&](LL_LIST_ITEM* v) {
        victim = v;
        if (v->prev)
            v->prev->next = v->next;
        if (v->next)
            v->next->prev = v->prev;
    };
    switch (which) {
    case LL_HEAD:
        unlinkHead();
        break;
    case LL_TAIL:
        unlinkTail();
        break;
    case LL_NEXT:
        if (!cur || !cur->next)
            return nullptr;
        if (cur->next == list->last)
            list->last = cur;
        bridge(cur->next);
        break;
    case LL_PREVIOUS:
        if (!cur || !cur->prev)
            return nullptr;
        if (cur->prev == list->first)
            list->first = cur;
        bridge(cur->prev);
        break;
    default:
        if (!cur)
            return nullptr;
        if (cur == list->first)
            unlinkHead();
        else if (cur == list->last)
            unlinkTail();
        else
            bridge(cur);
        break;
    }
    // The cursor moves by the links the victim still had when the victim is the current item.
    switch (move) {
    case LL_HEAD:
        list->current = list->first;
        break;
    case LL_TAIL:
        list->current = list->last;
        break;
    // The victim is not yet freed, so its links can be read: deleting current B from A B C leads
    // to C. Past the tail the cursor wraps to the head.
    case LL_NEXT: {
        LL_LIST_ITEM* c = list->current;
        LL_LIST_ITEM* n = c ? c->next : nullptr;
        list->current = n ? n : list->first;
        break;
    }
    case LL_PREVIOUS: {
        LL_LIST_ITEM* c = list->current;
        LL_LIST_ITEM* p = c ? c->prev : nullptr;
        list->current = p ? p : list->last;
        break;
    }
    default:
        if (list->current == victim)
            list->current = nullptr; // the caller positions the list before using the cursor again
        break;
    }
    void* data = victim->data;
    std::free(victim);
    --list->count;
    if (list->count < 0)
        list->count = 0;
    if (list->count == 0)
        list->first = list->last = list->current = nullptr;
    return data;
}

// The result tells where the cursor landed: 0 the head, 1 the tail or an empty list, 2 a step
// forward, 3 a step back. Over three items LL_HEAD gives 0, then LL_NEXT gives 2, 2 and 0, where
// the 0 marks the wrap that ends a walk.
int16 LL_SET_LIST_CURRPNTR(LL_LIST_HDR* list, int16 how) {
    if (!list || !list->first)
        return 1;
    switch (how) {
    case LL_HEAD:
        list->current = list->first;
        return 0;
    case LL_TAIL:
        list->current = list->last;
        return 1;
    case LL_NEXT:
        if (list->current && list->current->next) {
            list->current = list->current->next;
            return 2;
        }
        list->current = list->first;
        return 0;
    case LL_PREVIOUS:
        if (list->current && list->current->prev) {
            list->current = list->current->prev;
            return 3;
        }
        list->current = list->last;
        return 1;
    default:
        return how;
    }
}

void* LL_GET_LIST_DATA(LL_LIST_HDR* list) {
    return list && list->current ? list->current->data : nullptr;
}

int16 LL_GET_DATATYPE(LL_LIST_HDR* list) {
    return list && list->current ? list->current->data_type : 0;
}

int16 LL_GET_LIST_COUNT(LL_LIST_HDR* list) {
    return list ? list->count : 0;
}

// A list that still has items is refused with 8 and left as it was, since freeing it would lose
// them and their data.
int16 LL_PURGE_LIST(LL_LIST_HDR* list) {
    if (!list)
        return 0;
    if (list->first)
        return 8;
    std::free(list);
    return 0;
}

// n leaves out the terminator. It is widened before the 1 is added, so 32767 gives 32768 bytes
// instead of overflowing; a negative n gives an empty string.
char* QZ_CREATE_CHAR_ARRAY(int16 n) {
    if (n < 0)
        n = 0;
    auto* s = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (!s) {
        QZ_MEMERR("qz_create_char_array");
        return nullptr;
    }
    s[0] = 0;
    return s;
}

QZ_POLY_2D* QZ_CREATE_POLY_2D() {
    auto* p = static_cast<QZ_POLY_2D*>(std::calloc(1, sizeof(QZ_POLY_2D)));
    if (!p)
        QZ_MEMERR("qz_create_poly_2d");
    return p;
}

QZ_POLY_3D* QZ_CREATE_POLY_3D() {
    auto* p = static_cast<QZ_POLY_3D*>(std::calloc(1, sizeof(QZ_POLY_3D)));
    if (!p)
        QZ_MEMERR("qz_create_poly_3D");
    return p;
}

QZ_RNUMBER* QZ_CREATE_RNUMBER() {
    auto* p = static_cast<QZ_RNUMBER*>(std::calloc(1, sizeof(QZ_RNUMBER)));
    if (!p)
        QZ_MEMERR("qz_create_rnumber");
    return p;
}

void QZ_MEMERR(const char* location) {
    FILE* f = QZ_OPEN_FILE(qz_kit_path("", "qzerr.dat").c_str(), "at");
    if (!f)
        return;
    std::fprintf(f, "Memory Error: %s", location ? location : "");
    QZ_CLOSE_FILE(f);
}

// Frees the data with plain free, so it must be single malloc blocks. Other types are refused with
// 9 and the list is left untouched.
int16 QZ_PURGE_POLYGON(LL_LIST_HDR* list) {
    if (!list)
        return 9;
    if (!list->first) {
        std::free(list);
        return 0;
    }
    int16 type = LL_GET_DATATYPE(list);
    // Without a cursor LL_GET_DATATYPE gives 0, so the first item's type decides.
    if (!list->current)
        type = list->first->data_type;
    if (type != 50 && type != 51 && type != 62 && type != 63 && type != 81 && type != 82)
        return 9;
    for (;;) {
        void* data = LL_DELETE_LIST_ITEM(list, LL_HEAD, LL_HEAD);
        if (!data)
            break;
        std::free(data);
    }
    return LL_PURGE_LIST(list) == 0 ? 0 : 9;
}

double QZ_DEGREES(double x) {
    return x * 57.2957795131;
}
double QZ_RADIAN(double x) {
    return x * 0.01745329252;
}
double QZ_INVERSE(double x) {
    return std::fabs(x) > QZ_TOL ? 1.0 / x : 0.0;
}
// Near ties go to b: with b = 100, a has to exceed it by more than 101 times QZ_TOL to be
// returned.
double QZ_RMAX(double a, double b) {
    return b + QZ_TOL * (1.0 + std::fabs(b)) >= a ? b : a;
}
double QZ_RMIN(double a, double b) {
    return b - QZ_TOL * (1.0 + std::fabs(b)) <= a ? b : a;
}
double QZ_SUMSQRDPARMS(double a, double b) {
    return a * a + b * b;
}

void QZ_SETTOZERO(double* value) {
    if (value && std::fabs(*value) <= QZ_TOL)
        *value = 0.0;
}

void QZ_INITGEOMETRY() {}

char* qz_copy_text(const char* text) {
    if (!text || !text[0])
        return nullptr;
    // The cut at 32766 keeps n + 1 at 32767, the largest int16.
    size_t n = std::strlen(text);
    if (n > 32766)
        n = 32766;
    char* s = QZ_CREATE_CHAR_ARRAY(static_cast<int16>(n + 1));
    if (!s)
        return nullptr;
    std::memcpy(s, text, n);
    s[n] = 0;
    return s;
}

void qz_replace_text(char** field, const char* text) {
    if (!field)
        return;
    if (*field == text && text) // handed its own text: keep it
        return;
    // The copy is made before the old text is freed, because text may point into it. Null or empty
    // text clears the field.
    char* copy = qz_copy_text(text);
    std::free(*field);
    *field = copy;
}

// Absolute plus relative margin: r = 1000 gives 1001 times QZ_TOL, and r = 0 still gives QZ_TOL.
double qz_tol(double r) {
    return QZ_TOL + QZ_TOL * std::fabs(r);
}
