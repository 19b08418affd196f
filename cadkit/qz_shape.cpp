/*
 * Reads a binary font of fixed-size records into one command list per shape number, and frees such
 * tables again. A record with code 0 opens a shape and makes its list current; the records after
 * it append their operand bytes to that list, with the code as the item's data type. The caller
 * owns both arrays, whose entries must be null or heap pointers on entry, because a shape read
 * again replaces what its slot held.
 */
#include "cadkit/qz_shape.h"

#include <cstdlib>
#include <cstring>

#include "cadkit/qz_database.h"
#include "cadkit/qz_file.h"
#include "cadkit/qz_list.h"

namespace {

// Two bytes of code, then for a header two of number, 61 of name and three 16-bit values: 2 + 2 +
// 61 + 6 = 71.
constexpr int kRecordSize = 71;

// Low byte first, whatever the host's byte order: 0x2C 0x01 gives 0x012C, which is 300.
int16 readInt16(const unsigned char* p) {
    return static_cast<int16>(p[0] | (p[1] << 8));
}
unsigned readUint16(const unsigned char* p) {
    return unsigned(p[0] | (p[1] << 8));
}

} // namespace

// Returns an uninitialised heap block sized for the operands of one command, with 16 standing for
// the shape header. Kinds without a block, such as 7, 10 and 12, give null without a memory error.
void* QZ_CREATE_SHAPE_TYPE(int16 kind) {
    size_t size = 0;
    switch (kind) {
    case 0:
        size = 69;
        break;
    case 1:
        size = 4;
        break;
    case 2:
    case 3:
    case 6:
    case 8:
        size = 2;
        break;
    case 4:
    case 5:
    case 11:
    case 15:
        size = 1;
        break;
    case 9:
    case 14:
        size = 3;
        break;
    case 13:
        size = 7;
        break;
    case 16:
        size = sizeof(QZ_SHAPE_HDR);
        break;
    default:
        return nullptr;
    }
    void* block = std::malloc(size);
    if (!block)
        QZ_MEMERR("qz_create_shape_type");
    return block;
}

int16 QZ_GET_SHAPE_TABLE(const char* path, LL_LIST_HDR** shapes, char** names, int16 name_flag) {
    if (!shapes || !names)
        return 1;
    FILE* f = QZ_OPEN_FILE(path, "rb");
    if (!f)
        return 1;
    // Commands before the first shape header, and shapes numbered past the table, have no list to go
    // to and are passed over.
    LL_LIST_HDR* current = nullptr;
    unsigned char rec[kRecordSize];
    while (!std::feof(f)) {
        // A short read is dropped; at the end of the file it also sets the flag that ends the
        // loop.
        if (QZ_READ_FILE(f, rec, kRecordSize) != kRecordSize)
            continue;
        unsigned code = readUint16(rec);
        if (code == 0) {
            unsigned n = readUint16(rec + 2);
            // Cleared first, so that the commands of a shape numbered out of range do not land in
            // the previous shape.
            current = nullptr;
            if (n >= QZ_MAX_SHAPES)
                continue;
            // A number seen twice keeps the later definition, and the earlier list is released
            // here.
            if (shapes[n]) {
                QZ_PURGE_SHAPE(LL_GET_DATATYPE(shapes[n]), shapes[n]);
                LL_PURGE_LIST(shapes[n]);
                shapes[n] = nullptr;
            }
            shapes[n] = LL_CREATE_LIST();
            current = shapes[n];
            auto* hdr = static_cast<QZ_SHAPE_HDR*>(QZ_CREATE_SHAPE_TYPE(16));
            if (hdr) {
                hdr->number = static_cast<int16>(n);
                hdr->reserved = nullptr;
                hdr->above = readInt16(rec + 65);
                hdr->below = readInt16(rec + 67);
                hdr->modes = readInt16(rec + 69);
            }
            if (name_flag == 1) {
                char name[62];
                std::memcpy(name, rec + 4, 61);
                // The name field may fill all 61 bytes without a terminator.
                name[61] = 0;
                bool lower = false;
                for (const char* c = name; *c; ++c)
                    if (*c >= 'a' && *c <= 'z')
                        lower = true;
                std::free(names[n]);
                // A name with any lower-case letter is not kept, and its slot becomes null.
                names[n] = lower ? nullptr : qz_copy_text(name);
            }
            // The header is the first item and has data type 0; without a list to own it, it is
            // freed.
            if (!current || !hdr || !LL_ADD_LIST_ITEM(current, LL_TAIL, hdr, 0))
                std::free(hdr);
            continue;
        }
        if (!current || code > 15 || code == 7 || code == 10)
            continue;
        int16 kind = static_cast<int16>(code);
        size_t bytes = 0;
        switch (code) {
        case 1:
            bytes = 4;
            break;
        case 2:
        case 3:
        case 6:
        case 8:
            bytes = 2;
            break;
        case 4:
        case 5:
        case 11:
            bytes = 1;
            break;
        case 9:
        case 14:
            bytes = 3;
            break;
        case 13:
            bytes = 7;
            break;
        default: // 12, 15: no operands
            break;
        }
        // Codes 8 and 9 borrow the blocks of 3 and 14, which have the same 2 and 3 bytes; the item
        // below still records the original code.
        if (code == 8)
            kind = 3;
        else if (code == 9)
            kind = 14;
        // Stays null for commands without operands, which are still added because their place in
        // the sequence counts.
        void* data = nullptr;
        if (bytes) {
            data = QZ_CREATE_SHAPE_TYPE(kind);
            if (!data)
                continue;
            std::memcpy(data, rec + 2, bytes);
        }
        if (!LL_ADD_LIST_ITEM(current, LL_TAIL, data, static_cast<int16>(code)))
            std::free(data);
    }
    QZ_CLOSE_FILE(f);
    return 0;
}

int16 QZ_PURGE_SHAPE(int16 data_type, LL_LIST_HDR* list) {
    if (!list || data_type == 7 || data_type >= 16)
        return 0;
    LL_SET_LIST_CURRPNTR(list, LL_HEAD);
    // Counts items instead of stopping at a null result, since commands without operands hold null
    // data.
    for (int16 n = list->count; n > 0; --n)
        std::free(LL_DELETE_LIST_ITEM(list, LL_HEAD, LL_HEAD));
    return 0;
}

// Either array may be null. Slots are cleared once released, so a second call finds nothing to
// free; the arrays themselves stay with the caller.
int16 QZ_PURGE_SHAPE_TABLES(LL_LIST_HDR** shapes, char** names) {
    for (int i = 0; i < QZ_MAX_SHAPES; ++i) {
        if (shapes && shapes[i]) {
            QZ_PURGE_SHAPE(LL_GET_DATATYPE(shapes[i]), shapes[i]);
            if (LL_PURGE_LIST(shapes[i]) == 0)
                shapes[i] = nullptr;
        }
        if (names && names[i]) {
            std::free(names[i]);
            names[i] = nullptr;
        }
    }
    return 0;
}
