#pragma once
// The kit's file layer and its message reporting into the error file.

#include <cstdio>
#include <string>

#include "platform/base/WinTypes.h"

FILE* QZ_OPEN_FILE(const char* path, const char* mode);
int QZ_CLOSE_FILE(FILE* stream);
int16 QZ_READ_FILE(FILE* stream, void* buffer, int16 size);
int16 QZ_WRITE_FILE(FILE* stream, const void* buffer, int16 size);
int16 QZ_FLUSH_FILE(FILE* stream);
int32 QZ_SEEK_FILE(FILE* stream, int32 offset, int16 origin);
FILE* QZ_OPEN_MSG_FILE(const char* name);
void QZ_DISPLAY_MSG(const char* code, int16 number, const char* location);

// The path of a kit file: the QZLINK directory joined with subdir (may be empty) and name, each
// component taken as given when it exists, else in lower case, else in upper case; without QZLINK the
// bare name in the current directory.
std::string qz_kit_path(const std::string& subdir, const std::string& name);
