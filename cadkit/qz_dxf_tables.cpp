/*
 * Loads the symbol tables of a DXF file into the lists of a data area. The work is driven by data:
 * an array for each table type ties group codes to record fields, and one loop fills the records
 * of all types from them. The whole section is searched again for each type, so the order of the
 * tables in the file does not matter. A record is created with its defaults, filled group by group
 * and handed to its list when the next record or ENDTAB closes it; until then the reader must free
 * it. The lists must exist beforehand.
 */
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "cadkit/qz_dxf.h"
#include "cadkit/qz_file.h"
#include "cadkit/qz_list.h"

namespace {

// The kind fixes both how the text is read and the type at the offset: int16, double, or char* for
// the two text kinds. setField casts by it without a check, so an entry whose kind does not fit
// its member would damage the record.
enum FieldKind { kInt, kReal, kText, kTextOrNone };

struct Field {
    int16 code;
    FieldKind kind;
    size_t offset;
};

// record_name is the value of the group 0 that begins a record. create hides the record's real
// type behind void*, so type has to go along wherever the record is added to a list or freed.
struct TableSpec {
    int16 type;
    const char* record_name;
    void* (*create)();
    const Field* fields;
    size_t field_count;
};

// offsetof is given a path such as lower_left.x, so that each coordinate of a point can be a field
// with a group code of its own.
#define F(T, code, kind, member)                                                                             \
    { code, kind, offsetof(T, member) }

const Field vportFields[] = {
    F(QZ_VPORT_TBL, 2, kText, name),
    F(QZ_VPORT_TBL, 70, kInt, flags),
    F(QZ_VPORT_TBL, 10, kReal, lower_left.x),
    F(QZ_VPORT_TBL, 20, kReal, lower_left.y),
    F(QZ_VPORT_TBL, 11, kReal, upper_right.x),
    F(QZ_VPORT_TBL, 21, kReal, upper_right.y),
    F(QZ_VPORT_TBL, 12, kReal, center.x),
    F(QZ_VPORT_TBL, 22, kReal, center.y),
    F(QZ_VPORT_TBL, 13, kReal, snap_base.x),
    F(QZ_VPORT_TBL, 23, kReal, snap_base.y),
    F(QZ_VPORT_TBL, 14, kReal, snap_spacing.x),
    F(QZ_VPORT_TBL, 24, kReal, snap_spacing.y),
    F(QZ_VPORT_TBL, 15, kReal, grid_spacing.x),
    F(QZ_VPORT_TBL, 25, kReal, grid_spacing.y),
    F(QZ_VPORT_TBL, 16, kReal, direction.x),
    F(QZ_VPORT_TBL, 26, kReal, direction.y),
    F(QZ_VPORT_TBL, 36, kReal, direction.z),
    F(QZ_VPORT_TBL, 17, kReal, target.x),
    F(QZ_VPORT_TBL, 27, kReal, target.y),
    F(QZ_VPORT_TBL, 37, kReal, target.z),
    F(QZ_VPORT_TBL, 40, kReal, height),
    F(QZ_VPORT_TBL, 41, kReal, aspect),
    F(QZ_VPORT_TBL, 42, kReal, lens_length),
    F(QZ_VPORT_TBL, 43, kReal, front_clip),
    F(QZ_VPORT_TBL, 44, kReal, back_clip),
    F(QZ_VPORT_TBL, 50, kReal, snap_angle),
    F(QZ_VPORT_TBL, 51, kReal, twist),
    F(QZ_VPORT_TBL, 68, kInt, status),
    F(QZ_VPORT_TBL, 69, kInt, id),
    F(QZ_VPORT_TBL, 71, kInt, view_mode),
    F(QZ_VPORT_TBL, 72, kInt, circle_zoom),
    F(QZ_VPORT_TBL, 73, kInt, fast_zoom),
    F(QZ_VPORT_TBL, 74, kInt, ucs_icon),
    F(QZ_VPORT_TBL, 75, kInt, snap_on),
    F(QZ_VPORT_TBL, 76, kInt, grid_on),
    F(QZ_VPORT_TBL, 77, kInt, snap_style),
    F(QZ_VPORT_TBL, 78, kInt, snap_isopair),
};

// Group 49 has no entry because it repeats, once for each dash, and a plain field would keep just
// the last; readTable sends it to addDash instead. dash_count is what group 73 says and is not
// adjusted to the number of dashes stored.
const Field ltypeFields[] = {
    F(QZ_LTYPE_TBL, 2, kText, name),
    F(QZ_LTYPE_TBL, 70, kInt, flags),
    F(QZ_LTYPE_TBL, 3, kTextOrNone, description),
    F(QZ_LTYPE_TBL, 72, kInt, alignment),
    F(QZ_LTYPE_TBL, 73, kInt, dash_count),
    F(QZ_LTYPE_TBL, 40, kReal, pattern_length),
};

const Field layerFields[] = {
    F(QZ_LAYER_TBL, 2, kText, name),
    F(QZ_LAYER_TBL, 70, kInt, flags),
    F(QZ_LAYER_TBL, 62, kInt, color),
    F(QZ_LAYER_TBL, 6, kTextOrNone, ltype),
};

const Field styleFields[] = {
    F(QZ_STYLE_TBL, 2, kTextOrNone, name),     F(QZ_STYLE_TBL, 70, kInt, flags),
    F(QZ_STYLE_TBL, 40, kReal, fixed_height),  F(QZ_STYLE_TBL, 41, kReal, width_factor),
    F(QZ_STYLE_TBL, 50, kReal, oblique),       F(QZ_STYLE_TBL, 71, kInt, gen_flags),
    F(QZ_STYLE_TBL, 42, kReal, last_height),   F(QZ_STYLE_TBL, 3, kTextOrNone, font),
    F(QZ_STYLE_TBL, 4, kTextOrNone, big_font),
};

const Field viewFields[] = {
    F(QZ_VIEW_TBL, 2, kText, name),         F(QZ_VIEW_TBL, 70, kInt, flags),
    F(QZ_VIEW_TBL, 40, kReal, height),      F(QZ_VIEW_TBL, 41, kReal, width),
    F(QZ_VIEW_TBL, 10, kReal, center.x),    F(QZ_VIEW_TBL, 20, kReal, center.y),
    F(QZ_VIEW_TBL, 11, kReal, direction.x), F(QZ_VIEW_TBL, 21, kReal, direction.y),
    F(QZ_VIEW_TBL, 31, kReal, direction.z), F(QZ_VIEW_TBL, 12, kReal, target.x),
    F(QZ_VIEW_TBL, 22, kReal, target.y),    F(QZ_VIEW_TBL, 32, kReal, target.z),
    F(QZ_VIEW_TBL, 42, kReal, lens_length), F(QZ_VIEW_TBL, 43, kReal, front_clip),
    F(QZ_VIEW_TBL, 44, kReal, back_clip),   F(QZ_VIEW_TBL, 50, kReal, twist),
    F(QZ_VIEW_TBL, 71, kInt, view_mode),
};

const Field ucsFields[] = {
    F(QZ_UCS_TBL, 2, kText, name),      F(QZ_UCS_TBL, 70, kInt, flags),
    F(QZ_UCS_TBL, 10, kReal, origin.x), F(QZ_UCS_TBL, 20, kReal, origin.y),
    F(QZ_UCS_TBL, 30, kReal, origin.z), F(QZ_UCS_TBL, 11, kReal, x_axis.x),
    F(QZ_UCS_TBL, 21, kReal, x_axis.y), F(QZ_UCS_TBL, 31, kReal, x_axis.z),
    F(QZ_UCS_TBL, 12, kReal, y_axis.x), F(QZ_UCS_TBL, 22, kReal, y_axis.y),
    F(QZ_UCS_TBL, 32, kReal, y_axis.z),
};

const Field appidFields[] = {
    F(QZ_APPID_TBL, 2, kText, name),
    F(QZ_APPID_TBL, 70, kInt, flags),
};

// The texts are of kind kText, so an empty value is stored and replaces the default: a group 3
// with nothing in it makes dimpost an empty text.
const Field dimstyleFields[] = {
    F(QZ_DIMSTYLE_TBL, 2, kText, name),      F(QZ_DIMSTYLE_TBL, 70, kInt, flags),
    F(QZ_DIMSTYLE_TBL, 3, kText, dimpost),   F(QZ_DIMSTYLE_TBL, 4, kText, dimapost),
    F(QZ_DIMSTYLE_TBL, 5, kText, dimblk),    F(QZ_DIMSTYLE_TBL, 6, kText, dimblk1),
    F(QZ_DIMSTYLE_TBL, 7, kText, dimblk2),   F(QZ_DIMSTYLE_TBL, 40, kReal, dimscale),
    F(QZ_DIMSTYLE_TBL, 41, kReal, dimasz),   F(QZ_DIMSTYLE_TBL, 42, kReal, dimexo),
    F(QZ_DIMSTYLE_TBL, 43, kReal, dimdli),   F(QZ_DIMSTYLE_TBL, 44, kReal, dimexe),
    F(QZ_DIMSTYLE_TBL, 45, kReal, dimrnd),   F(QZ_DIMSTYLE_TBL, 46, kReal, dimdle),
    F(QZ_DIMSTYLE_TBL, 47, kReal, dimtp),    F(QZ_DIMSTYLE_TBL, 48, kReal, dimtm),
    F(QZ_DIMSTYLE_TBL, 140, kReal, dimtxt),  F(QZ_DIMSTYLE_TBL, 141, kReal, dimcen),
    F(QZ_DIMSTYLE_TBL, 142, kReal, dimtsz),  F(QZ_DIMSTYLE_TBL, 143, kReal, dimaltf),
    F(QZ_DIMSTYLE_TBL, 144, kReal, dimlfac), F(QZ_DIMSTYLE_TBL, 145, kReal, dimtvp),
    F(QZ_DIMSTYLE_TBL, 146, kReal, dimtfac), F(QZ_DIMSTYLE_TBL, 147, kReal, dimgap),
    F(QZ_DIMSTYLE_TBL, 71, kInt, dimtol),    F(QZ_DIMSTYLE_TBL, 72, kInt, dimlim),
    F(QZ_DIMSTYLE_TBL, 73, kInt, dimtih),    F(QZ_DIMSTYLE_TBL, 74, kInt, dimtoh),
    F(QZ_DIMSTYLE_TBL, 75, kInt, dimse1),    F(QZ_DIMSTYLE_TBL, 76, kInt, dimse2),
    F(QZ_DIMSTYLE_TBL, 77, kInt, dimtad),    F(QZ_DIMSTYLE_TBL, 78, kInt, dimzin),
    F(QZ_DIMSTYLE_TBL, 170, kInt, dimalt),   F(QZ_DIMSTYLE_TBL, 171, kInt, dimaltd),
    F(QZ_DIMSTYLE_TBL, 172, kInt, dimtofl),  F(QZ_DIMSTYLE_TBL, 173, kInt, dimsaxt),
    F(QZ_DIMSTYLE_TBL, 174, kInt, dimtix),   F(QZ_DIMSTYLE_TBL, 175, kInt, dimsoxd),
    F(QZ_DIMSTYLE_TBL, 176, kInt, dimclrd),  F(QZ_DIMSTYLE_TBL, 177, kInt, dimclre),
    F(QZ_DIMSTYLE_TBL, 178, kInt, dimclrt),
};

#undef F

// The creators return different pointer types, and calling them through a pointer to a function
// returning void* would be undefined. This wrapper gives them one signature and converts the
// result on return.
template <typename T, T* (*Create)()> void* create() {
    return Create();
}

// The number of fields comes from sizeof, so the argument must be the array itself and not a
// pointer to it.
#define SPEC(type, name, T, creator, fields)                                                                 \
    { type, name, create<T, creator>, fields, sizeof fields / sizeof fields[0] }
// A type added here also needs its name in tableType, its list in listFor and a place in the order
// of QZ_DXFI_READ_TABLES_SECTION. DWGMGR is known by name but has no entry, so specFor gives null
// for it.
const TableSpec specs[] = {
    SPEC(QZ_VPORT_TABLE, "VPORT", QZ_VPORT_TBL, QZ_CREATE_VPORT_TBL, vportFields),
    SPEC(QZ_LTYPE_TABLE, "LTYPE", QZ_LTYPE_TBL, QZ_CREATE_LTYPE_TBL, ltypeFields),
    SPEC(QZ_LAYER_TABLE, "LAYER", QZ_LAYER_TBL, QZ_CREATE_LAYER_TBL, layerFields),
    SPEC(QZ_STYLE_TABLE, "STYLE", QZ_STYLE_TBL, QZ_CREATE_STYLE_TBL, styleFields),
    SPEC(QZ_VIEW_TABLE, "VIEW", QZ_VIEW_TBL, QZ_CREATE_VIEW_TBL, viewFields),
    SPEC(QZ_UCS_TABLE, "UCS", QZ_UCS_TBL, QZ_CREATE_UCS_TBL, ucsFields),
    SPEC(QZ_APPID_TABLE, "APPID", QZ_APPID_TBL, QZ_CREATE_APPID_TBL, appidFields),
    SPEC(QZ_DIMSTYLE_TABLE, "DIMSTYLE", QZ_DIMSTYLE_TBL, QZ_CREATE_DIMSTYLE_TBL, dimstyleFields),
};
#undef SPEC

const TableSpec* specFor(int16 type) {
    for (const TableSpec& s : specs)
        if (s.type == type)
            return &s;
    return nullptr;
}

// Used for the end marks ENDTAB and ENDSEC, which are thus recognised even with blanks after them.
bool startsWith(const char* value, const char* prefix) {
    return std::strncmp(value, prefix, std::strlen(prefix)) == 0;
}

// Table and record names are matched whole: LAYER_FILTER is not a LAYER table.
bool isName(const char* value, const char* name) {
    return std::strcmp(value, name) == 0;
}

// The offset is added to the bare pointer, so record must be of the type that the field array was
// written for. When a code comes twice in a record, the later usable value replaces the earlier
// one.
void setField(void* record, const Field& f, const char* value) {
    char* base = static_cast<char*>(record) + f.offset;
    switch (f.kind) {
    case kInt: // an empty value gives 0, one that is not a number keeps the default
        if (qz_dxf_empty_value(value))
            *reinterpret_cast<int16*>(base) = 0;
        else
            qz_dxf_int_value(value, reinterpret_cast<int16*>(base));
        break;
    case kReal: // a number that is not finite, or a value that is not a number, keeps the default
        if (const double v = qz_dxf_real(value); std::isfinite(v))
            *reinterpret_cast<double*>(base) = v;
        break;
    case kText: { // an empty value gives an empty text
        char** s = reinterpret_cast<char**>(base);
        // The values come from a buffer of QZ_DXF_VALUE_SIZE characters, which keeps the length
        // well within int16.
        size_t n = std::strlen(value);
        char* copy = QZ_CREATE_CHAR_ARRAY(static_cast<int16>(n + 1));
        if (copy)
            std::memcpy(copy, value, n + 1);
        // The old text is let go even when no copy could be made. The field is then null and does
        // not point to freed memory.
        std::free(*s);
        *s = copy;
        break;
    }
    case kTextOrNone:
        qz_replace_text(reinterpret_cast<char**>(base), value);
        break;
    }
}

// An empty value needs its own test, because qz_dxf_real makes 0 of it and 0 is a length that is
// kept: "0" adds a dash, an empty text does not.
void addDash(QZ_LTYPE_TBL* lt, const char* value) {
    // A dash whose length is not a finite number is none.
    if (!value[0] || !std::isfinite(qz_dxf_real(value)))
        return;
    // The list is made with the first dash that is accepted, so a line type without one keeps what
    // its creator put there.
    if (!lt->dashes)
        lt->dashes = LL_CREATE_LIST();
    QZ_RNUMBER* r = QZ_CREATE_RNUMBER();
    // Either allocation may have failed. Since free accepts null, one way out serves both cases.
    if (!lt->dashes || !r) {
        std::free(r);
        return;
    }
    r->value = qz_dxf_real(value);
    // Once added, the number belongs to the list; after a failed add it must be freed here.
    if (!LL_ADD_LIST_ITEM(lt->dashes, LL_TAIL, r, QZ_DT_RNUMBER))
        std::free(r);
}

// Reads the records of one table up to its ENDTAB. With pending set, the group in code/value is looked at
// before any other is read. 0 at ENDTAB, 1 at end of file.
int16 readTable(FILE* stream, LL_LIST_HDR* list, const TableSpec& spec, int16& code, char* value,
                bool pending) {
    // Up to the first record.
    for (;;) {
        // The caller may already have read the first record's group 0 while looking for the
        // table's count. It then passes pending, and code 0 with "LAYER" is tested here as it
        // stands; reading on at once would lose that record.
        if (!pending && QZ_DXFI_READ_GRPVAL(stream, &code, value) != 0)
            return 1;
        pending = false;
        if (code != 0)
            continue;
        if (isName(value, spec.record_name))
            break;
        // A table without records ends here and adds nothing to the list, which still counts as
        // success.
        if (startsWith(value, "ENDTAB"))
            return 0;
    }
    // Created before its first group is read, so fields that no group gives keep the creator's
    // values.
    void* record = spec.create();
    for (;;) {
        if (QZ_DXFI_READ_GRPVAL(stream, &code, value) != 0) {
            // A file that breaks off inside a record loses that record, while those closed before
            // it are in the list already.
            qz_free_table_record(spec.type, record);
            return 1;
        }
        if (code == 0) {
            bool next = isName(value, spec.record_name);
            bool end = startsWith(value, "ENDTAB");
            if (next || end) {
                // This is where a record changes hands: the list owns it after a successful add,
                // otherwise it is freed here. Doing this before the next one is created keeps
                // record the single open one.
                if (record && !LL_ADD_LIST_ITEM(list, LL_TAIL, record, spec.type))
                    qz_free_table_record(spec.type, record);
                if (end)
                    return 0;
                record = spec.create();
            }
            continue;
        }
        // If no record could be created, its groups are still read, so that the stream stays in
        // step and the next record gets a new try.
        if (!record)
            continue;
        if (spec.type == QZ_LTYPE_TABLE && code == 49) {
            addDash(static_cast<QZ_LTYPE_TBL*>(record), value);
            continue;
        }
        // A code without an entry is passed over, so groups that the kit has no field for do not
        // stop the loading.
        for (size_t i = 0; i < spec.field_count; ++i)
            if (spec.fields[i].code == code) {
                setField(record, spec.fields[i], value);
                break;
            }
    }
}

// Does not look for the table: the stream must already stand inside it, before its first record.
// Group 0 values that are neither the record's name nor ENDTAB are skipped on the way to that
// record.
int16 readTableByType(FILE* stream, LL_LIST_HDR* list, int16 type) {
    const TableSpec* spec = specFor(type);
    if (!stream || !list || !spec)
        return 1;
    int16 code = 0;
    char value[QZ_DXF_VALUE_SIZE] = "";
    return readTable(stream, list, *spec, code, value, false);
}

// The table type named by the value of a group with code 2: -1 for an unknown name.
int16 tableType(const char* value) {
    static const struct {
        const char* name;
        int16 type;
    } names[] = {{"LTYPE", QZ_LTYPE_TABLE},   {"LAYER", QZ_LAYER_TABLE},       {"VPORT", QZ_VPORT_TABLE},
                 {"VIEW", QZ_VIEW_TABLE},     {"STYLE", QZ_STYLE_TABLE},       {"UCS", QZ_UCS_TABLE},
                 {"DWGMGR", QZ_DWGMGR_TABLE}, {"DIMSTYLE", QZ_DIMSTYLE_TABLE}, {"APPID", QZ_APPID_TABLE}};
    for (const auto& n : names)
        if (isName(value, n.name))
            return n.type;
    return -1;
}

// The lists stay the property of da. Null comes back for types that have no list here, and also
// when da does not have the list yet.
LL_LIST_HDR* listFor(QZ_DATA_AREA* da, int16 type) {
    switch (type) {
    case QZ_VPORT_TABLE:
        return da->vport_list;
    case QZ_LTYPE_TABLE:
        return da->ltype_list;
    case QZ_LAYER_TABLE:
        return da->layer_list;
    case QZ_STYLE_TABLE:
        return da->style_list;
    case QZ_VIEW_TABLE:
        return da->view_list;
    case QZ_UCS_TABLE:
        return da->ucs_list;
    case QZ_APPID_TABLE:
        return da->appid_list;
    case QZ_DIMSTYLE_TABLE:
        return da->dimstyle_list;
    default:
        return nullptr;
    }
}

} // namespace

// This function and the seven after it differ in the table type alone. Each reads from the present
// position to ENDTAB and gives 0, or 1 at the end of the file or for a null argument.
int16 QZ_DXFI_GET_VPORT_TBL(FILE* stream, LL_LIST_HDR* list) {
    return readTableByType(stream, list, QZ_VPORT_TABLE);
}
int16 QZ_DXFI_GET_LTYPE_TBL(FILE* stream, LL_LIST_HDR* list) {
    return readTableByType(stream, list, QZ_LTYPE_TABLE);
}
int16 QZ_DXFI_GET_LAYER_TBL(FILE* stream, LL_LIST_HDR* list) {
    return readTableByType(stream, list, QZ_LAYER_TABLE);
}
int16 QZ_DXFI_GET_STYLE_TBL(FILE* stream, LL_LIST_HDR* list) {
    return readTableByType(stream, list, QZ_STYLE_TABLE);
}
int16 QZ_DXFI_GET_VIEW_TBL(FILE* stream, LL_LIST_HDR* list) {
    return readTableByType(stream, list, QZ_VIEW_TABLE);
}
int16 QZ_DXFI_GET_UCS_TBL(FILE* stream, LL_LIST_HDR* list) {
    return readTableByType(stream, list, QZ_UCS_TABLE);
}
int16 QZ_DXFI_GET_APPID_TBL(FILE* stream, LL_LIST_HDR* list) {
    return readTableByType(stream, list, QZ_APPID_TABLE);
}
int16 QZ_DXFI_GET_DIMSTYLE_TBL(FILE* stream, LL_LIST_HDR* list) {
    return readTableByType(stream, list, QZ_DIMSTYLE_TABLE);
}

// With a type in t, tables of that type are loaded and the others passed over; with t 0, tables of
// the different types go into the one list. The result is 0 when loaded, 1 for a null argument or
// the end of the file, 2 when the section has no such table, 3 for an unexpected group 0 with t 0,
// and 4 for a table of unknown name.
int16 QZ_DXFI_LOAD_TABLES(FILE* stream, LL_LIST_HDR* list, int16 t) {
    if (!stream || !list)
        return 1;
    int16 code = 0;
    char value[QZ_DXF_VALUE_SIZE];
    bool loaded = false;
    // Set when a group was read ahead but not used, so that the next turn looks at it before
    // reading another.
    bool haveGroup = false;
    bool unknown = false;
    for (;;) {
        if (!haveGroup && QZ_DXFI_READ_GRPVAL(stream, &code, value) != 0)
            return 1;
        haveGroup = false;
        if (code != 0)
            continue;
        // readTable has taken the ENDTAB of the table it loaded, so one seen here closes a table
        // that was passed over. If the wanted table came before it, the work is done.
        if (startsWith(value, "ENDTAB")) {
            if (t != 0 && loaded)
                return 0;
            continue;
        }
        if (startsWith(value, "ENDSEC"))
            return loaded ? 0 : unknown ? 4 : 2;
        if (isName(value, "TABLE")) {
            int16 type = 0;
            bool named = false;
            bool pending = false;
            // Two groups are expected after TABLE, the name and the count. Others that follow, a
            // handle for instance, are read over later because their code is not 0.
            for (int i = 0; i < 2; ++i) {
                if (QZ_DXFI_READ_GRPVAL(stream, &code, value) != 0)
                    return 1;
                if (code == 2 && !named) {
                    named = true;
                    type = tableType(value);
                    // A table of a name the kit does not know (BLOCK_RECORD, say) is passed over when one
                    // table is wanted, so that the tables after it still load.
                    if (type < 0 && t == 0)
                        return 4;
                    unknown = unknown || type < 0;
                } else if (code == 0) {
                    pending = true; // a table without its count: its first record or ENDTAB is here
                    break;
                }
            }
            // type still has its initial 0 here, which says nothing about the table and must not
            // be compared with t.
            if (!named)
                continue;
            const TableSpec* spec = specFor(type);
            if (spec && (type == t || t == 0)) {
                if (readTable(stream, list, *spec, code, value, pending) != 0)
                    return 1;
                loaded = true;
                if (t != 0)
                    continue; // on to the ENDTAB of the next table or ENDSEC
            } else {
                // The table is passed over, but the group 0 read ahead may be its ENDTAB and must
                // not be lost.
                haveGroup = pending;
            }
            continue;
        }
        // With a type in t, the records of passed tables arrive here and are read over. With t 0,
        // a group 0 that begins neither a table nor an end mark is an error.
        if (t == 0)
            return 3;
    }
}

int16 QZ_DXFI_READ_TABLES_SECTION(FILE* stream, QZ_DATA_AREA* da) {
    if (!stream || !da)
        return 1;
    // Must come before any layer names are compared. It moves the stream, which does no harm
    // because each turn of the loop seeks the section from the top.
    da->code_page = qz_dxf_code_page(stream);
    static const int16 order[] = {QZ_VPORT_TABLE, QZ_LTYPE_TABLE, QZ_LAYER_TABLE, QZ_STYLE_TABLE,
                                  QZ_VIEW_TABLE,  QZ_UCS_TABLE,   QZ_APPID_TABLE, QZ_DIMSTYLE_TABLE};
    for (int16 type : order) {
        if (QZ_DXFI_FIND_TABLE_SECTION(stream, 0) != 0)
            return 1;
        LL_LIST_HDR* list = listFor(da, type);
        // A list that da does not have yet gives 1 here, the same as a file that breaks off, and
        // ends the loading. Tables loaded before that stay in their lists.
        switch (QZ_DXFI_LOAD_TABLES(stream, list, type)) {
        case 0:
            break;
        case 1:
            QZ_DISPLAY_MSG("ABEND", 0, "qz_dxfi_read_tables_section");
            return 1;
        case 2:
            // Result 2 means that the section has no table of this type and none of an unknown
            // name. For these four types one record with the creator's defaults is then added, so
            // the list is not left without any. For the other types a missing table leaves the
            // list as it was.
            if (type == QZ_VPORT_TABLE || type == QZ_LTYPE_TABLE || type == QZ_LAYER_TABLE ||
                type == QZ_STYLE_TABLE) {
                // specFor cannot give null here, since all four types have an entry in specs.
                void* record = specFor(type)->create();
                if (record && !LL_ADD_LIST_ITEM(list, LL_TAIL, record, type))
                    qz_free_table_record(type, record);
            }
            break;
        case 3:
            QZ_DISPLAY_MSG("UNKGROUP", 0, "qz_dxfi_read_tables_section");
            break;
        case 4:
            QZ_DISPLAY_MSG("UNKTABLE", 0, "qz_dxfi_read_tables_section");
            break;
        }
    }
    return 0;
}
