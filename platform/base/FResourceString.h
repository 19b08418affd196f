#pragma once
// Loads message texts of the string table into a buffer of its own.

#include "platform/base/StringTable.h"

#include <memory>

class FResourceString {
public:
    // The buffer (size + 1 characters) exists only with a module and a size above 0.
    FResourceString(HINSTANCE module, int16 size);
    ~FResourceString() = default;
    FResourceString(const FResourceString&) = delete;
    FResourceString& operator=(const FResourceString&) = delete;

    // Loads the text of id (at most size characters) and returns the buffer; the empty text when there is
    // no buffer or id has no text. Each call overwrites the text of the previous one.
    const char* Load(unsigned id);
    operator const char*() const { return buffer ? buffer.get() : ""; }

private:
    HINSTANCE module;
    int16 size;
    std::unique_ptr<char[]> buffer;
};
