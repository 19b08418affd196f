#pragma once
// The DXF reader: file access and groups, the HEADER, TABLES, ENTITIES and BLOCKS sections.

#include <cstdio>
#include <string>
#include <vector>

#include "cadkit/qz_database.h"

inline constexpr int QZ_DXF_VALUE_SIZE = 256;

// What reading a drawing left out or made up, kept with its data area so that the program can tell the
// user; nothing of it changes what is read.
struct QZ_DXF_REPORT {
    struct Kind {
        std::string name;
        int32 count;
    };
    struct CutPolyline {
        std::string handle;
        std::string layer;
        int32 vertices; // in the file
        int32 kept;
    };
    int16 binary = 0;                      // the file is binary DXF: nothing was read
    int16 no_entities = 0;                 // the file has no ENTITIES section
    std::vector<Kind> unread;              // entities of kinds the kit does not read, in order met
    int32 paper_space = 0;                 // entities of paper space (group 67 = 1), left out
    int32 list_full = 0;                   // entities and attributes a full list could not take
    std::vector<CutPolyline> cut;          // polylines with more vertices than a list holds
    std::vector<std::string> layers_made;  // layers named by entities and missing from the LAYER table
    std::vector<std::string> self_inserts; // blocks that insert themselves, directly or through others
    int32 out_of_range = 0;          // entities left out for a number they hold or place (the three below)
    std::vector<Kind> not_finite;    // ... by kind: a number that is not finite ("nan", "inf", "1e309")
    std::vector<Kind> beyond_single; // ... by kind: a point, length or placed extent beyond single precision
    std::vector<Kind> not_numbers;   // ... by kind: a value that is not a number ("2,5", "1.5e")
    int32 tilted_chords = 0;               // bulges of polylines laid out from a tilted plane, now chords

    int32 UnreadCount() const;
    bool Empty() const;
};

// The DXF name of a kind the kit reads ("LINE", "3DFACE"), "?" for another type code.
const char* qz_dxf_entity_name(int16 type);
// The data area's report, made at its first use (null only when the data area is null).
QZ_DXF_REPORT* qz_dxf_report(QZ_DATA_AREA* da);
void qz_free_dxf_report(QZ_DATA_AREA* da);
// The code page that the HEADER's $DWGCODEPAGE names ("ANSI_1251" gives 1251, "ANSI_932" 932); 0 when it
// names none. The stream is left where the header ends.
int16 qz_dxf_code_page(FILE* stream);
// 1 when the stream begins with the binary DXF sentinel; the stream is left at its start.
int16 qz_dxf_binary(FILE* stream);
// The layer record of that name in the data area's LAYER table; when there is none, a record with the
// defaults (colour 7, line type CONTINUOUS) is appended and noted in the report.
QZ_LAYER_TBL* qz_dxf_declare_layer(QZ_DATA_AREA* da, const char* name);
// An entity whose extrusion is (0, 0, -1) has its plane seen from below: its entity coordinates are
// brought into world coordinates (x and z change sign, angles and arcs turn the other way) and its
// extrusion becomes (0, 0, 1). A 2-D polyline in any other tilted plane is laid out in world coordinates
// by the arbitrary-axis rule and becomes a 3-D polyline (its bulges become chords, which the reader notes in
// the report). Entities given in world coordinates (POINT, LINE, 3DLINE, 3DFACE, 3-D
// polylines and meshes) are left as they are. Every entity the dispatcher reads goes through it.
void qz_dxf_world_coordinates(QZ_ENTITY* entity);
// 1 when the entity's plane is not level: its extrusion has an x or y part.
int16 qz_dxf_tilted(const QZ_ENTITY* entity);
// 1 when every number the entity holds (its header's, its record's, its vertices' and attributes') is
// finite, and its points and lengths lie within single precision's range, in which the program keeps
// coordinates. The section readers also leave out an entity whose drawn extent (an arc's, a circle's, an
// insert's placed block) leaves that range.
int16 qz_dxf_in_single_range(const QZ_ENTITY* entity);
// 1 when the box is empty, or its corners and its span in plan lie within single precision, so that a
// plan can be drawn of it.
int16 qz_dxf_box_in_single_range(const QZ_RECT_3D* box);
// Widens the box by the plan extent of every entity of the data area's entity list on the layer (an
// insert by its placed block), as the ENTITIES reader widens the drawing box.
void qz_dxf_layer_box(QZ_DATA_AREA* da, const char* layer, QZ_RECT_3D* box);
// Blocks of the block list that insert themselves, directly or through other blocks, by name.
std::vector<std::string> qz_self_inserting_blocks(LL_LIST_HDR* blocks);

// File access and groups.
FILE* QZ_DXF_OPEN(const char* path, int16 open_type);
int16 QZ_DXF_BOF(FILE* stream);
int16 QZ_DXFI_READ_GRPVAL(FILE* stream, int16* code, char* value);
int16 QZ_DXFI_FIND_HEADER_SECTION(FILE* stream, int16 go_on);
int16 QZ_DXFI_FIND_TABLE_SECTION(FILE* stream, int16 go_on);
int16 QZ_DXFI_FIND_BLOCKS_SECTION(FILE* stream, int16 go_on);
int16 QZ_DXFI_FIND_ENTITY_SECTION(FILE* stream, int16 go_on);
// Value conversions shared by the readers. A value is a number only when the whole of it, blanks aside, is
// one ("+2", ".5", "5.", "1.5E+00"; not "2,5", "--1", "0x1p3" or "1.5e"). qz_dxf_int reads group codes:
// decimal digits, saturated to int16. qz_dxf_real gives 0 for an empty value (or blanks) and NaN for one that
// is not a number or not finite ("nan", "inf", one beyond double's range, the "1.#INF" of some writers), so
// that no such value passes for 0. qz_dxf_int_value stores a value's integer (a fraction cut off, saturated
// to int16) and gives 1, or gives 0 and stores nothing when the value is no finite number.
int16 qz_dxf_int(const char* text);
int16 qz_dxf_is_number(const char* text);
// 1 when the value is empty or holds only blanks: it gives no number, and is no malformed one either.
int16 qz_dxf_empty_value(const char* text);
double qz_dxf_real(const char* text);
int16 qz_dxf_int_value(const char* text, int16* out);

// Header.
int16 QZ_DXFI_READ_HEADER_SECTION(FILE* stream, QZ_HEADER* header);
int16 QZ_DXFI_GET_HEADER(FILE* stream, QZ_HEADER* header);
int16 QZ_DXFI_GETNXT_HEADER_VAR(FILE* stream, char* name, char* string_value, int16* int_value, double* reals,
                                int16* kind, int16* code);
void QZ_DXFI_SET_HEADER_STRING(const char* name, const char* value, QZ_HEADER* header);
void QZ_DXFI_SET_HEADER_INT(const char* name, int16 value, QZ_HEADER* header);
void QZ_DXFI_SET_HEADER_REAL(const char* name, const double* values, QZ_HEADER* header);

// Tables.
int16 QZ_DXFI_READ_TABLES_SECTION(FILE* stream, QZ_DATA_AREA* da);
int16 QZ_DXFI_LOAD_TABLES(FILE* stream, LL_LIST_HDR* list, int16 table_type);
int16 QZ_DXFI_GET_VPORT_TBL(FILE* stream, LL_LIST_HDR* list);
int16 QZ_DXFI_GET_LTYPE_TBL(FILE* stream, LL_LIST_HDR* list);
int16 QZ_DXFI_GET_LAYER_TBL(FILE* stream, LL_LIST_HDR* list);
int16 QZ_DXFI_GET_STYLE_TBL(FILE* stream, LL_LIST_HDR* list);
int16 QZ_DXFI_GET_VIEW_TBL(FILE* stream, LL_LIST_HDR* list);
int16 QZ_DXFI_GET_UCS_TBL(FILE* stream, LL_LIST_HDR* list);
int16 QZ_DXFI_GET_APPID_TBL(FILE* stream, LL_LIST_HDR* list);
int16 QZ_DXFI_GET_DIMSTYLE_TBL(FILE* stream, LL_LIST_HDR* list);

// Entities.
int16 QZ_DXFI_GETNXT_ENTITY(FILE* stream, QZ_ENTITY* entity, int16* code, char* value);
int16 QZ_DXFI_GET_POINT(FILE* stream, QZ_ENTITY* entity, int16* code, char* value);
int16 QZ_DXFI_GET_LINE(FILE* stream, QZ_ENTITY* entity, int16* code, char* value);
int16 QZ_DXFI_GET_CIRCLE(FILE* stream, QZ_ENTITY* entity, int16* code, char* value);
int16 QZ_DXFI_GET_ARC(FILE* stream, QZ_ENTITY* entity, int16* code, char* value);
int16 QZ_DXFI_GET_TRACE(FILE* stream, QZ_ENTITY* entity, int16* code, char* value);
int16 QZ_DXFI_GET_SOLID(FILE* stream, QZ_ENTITY* entity, int16* code, char* value);
int16 QZ_DXFI_GET_TEXT(FILE* stream, QZ_ENTITY* entity, int16* code, char* value);
int16 QZ_DXFI_GET_SHAPE(FILE* stream, QZ_ENTITY* entity, int16* code, char* value);
int16 QZ_DXFI_GET_INSERT(FILE* stream, QZ_ENTITY* entity, int16* code, char* value);
int16 QZ_DXFI_GET_ATTDEF(FILE* stream, QZ_ENTITY* entity, int16* code, char* value);
int16 QZ_DXFI_GET_ATTRIB(FILE* stream, QZ_ENTITY* entity, int16* code, char* value);
int16 QZ_DXFI_GET_POLYLINE(FILE* stream, QZ_ENTITY* entity, int16* code, char* value);
int16 QZ_DXFI_GET_VERTEX(FILE* stream, QZ_ENTITY* entity, int16* code, char* value);
int16 QZ_DXFI_GET_3DLINE(FILE* stream, QZ_ENTITY* entity, int16* code, char* value);
int16 QZ_DXFI_GET_3DFACE(FILE* stream, QZ_ENTITY* entity, int16* code, char* value);
int16 QZ_DXFI_GET_DIM(FILE* stream, QZ_ENTITY* entity, int16* code, char* value);
int16 QZ_DXFI_GET_VIEWPORT(FILE* stream, QZ_ENTITY* entity, int16* code, char* value);
int16 QZ_DXFI_GET_INSERT_ATTRIBS(FILE* stream, QZ_INSERT_ENT* insert, int16* code, char* value);
int16 QZ_DXFI_GET_POLYLINE_VERTICES(FILE* stream, QZ_POLYLINE_ENT* polyline, int16* code, char* value);
int16 QZ_DXFI_GET_VIEWPORT_LAYERS(FILE* stream, LL_LIST_HDR* layers, int16* code, char* value);
int16 QZ_DXFI_GET_B_GROUPS(QZ_ENTITY* entity, const int16* code, const char* value);

// ENTITIES and BLOCKS sections.
int16 QZ_DXFI_READ_ENTITIES_SECTION(FILE* stream, QZ_DATA_AREA* da);
int16 QZ_DXFI_READ_BLOCKS_SECTION(FILE* stream, QZ_DATA_AREA* da);
int16 QZ_DXFI_LOAD_BLOCKS(FILE* stream, LL_LIST_HDR* blocks, const char* name);
int16 QZ_DXFI_FIND_BLOCK_INDEX(FILE* stream, const char* name);
int16 QZ_DXFI_GET_BLOCK(FILE* stream, LL_LIST_HDR* blocks);
