#pragma once
// The DXF reader: file access and groups, the HEADER, TABLES, ENTITIES and BLOCKS sections.

#include <cstdio>

#include "cadkit/qz_database.h"

inline constexpr int QZ_DXF_VALUE_SIZE = 256;

// File access and groups.
FILE* QZ_DXF_OPEN(const char* path, int16 open_type);
int16 QZ_DXF_BOF(FILE* stream);
int16 QZ_DXFI_READ_GRPVAL(FILE* stream, int16* code, char* value);
int16 QZ_DXFI_FIND_HEADER_SECTION(FILE* stream, int16 go_on);
int16 QZ_DXFI_FIND_TABLE_SECTION(FILE* stream, int16 go_on);
int16 QZ_DXFI_FIND_BLOCKS_SECTION(FILE* stream, int16 go_on);
int16 QZ_DXFI_FIND_ENTITY_SECTION(FILE* stream, int16 go_on);
// Value conversions shared by the readers: decimal integer (saturated to int16) and real (0 when the
// text holds no finite number).
int16 qz_dxf_int(const char* text);
double qz_dxf_real(const char* text);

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
