#pragma once
// The kit's vector font: the binary shape file and the shape tables read from it.

#include "cadkit/qz_types.h"

// Header of a shape (command 0).
struct QZ_SHAPE_HDR {
    int16 number;
    void* reserved;
    int16 above, below, modes;
};

// Shape tables hold 260 command lists; name tables 260 strings.
int16 QZ_GET_SHAPE_TABLE(const char* path, LL_LIST_HDR** shapes, char** names, int16 name_flag);
void* QZ_CREATE_SHAPE_TYPE(int16 kind);
int16 QZ_PURGE_SHAPE_TABLES(LL_LIST_HDR** shapes, char** names);
int16 QZ_PURGE_SHAPE(int16 data_type, LL_LIST_HDR* list);
