#include "platform/base/FResourceString.h"

FResourceString::FResourceString(HINSTANCE module_, int16 size_) : module(module_), size(size_) {
    if (module && size > 0) {
        buffer = std::make_unique<char[]>(std::size_t(size) + 1);
        buffer[0] = '\0';
    }
}

const char* FResourceString::Load(unsigned id) {
    if (!buffer)
        return "";
    // LoadString leaves an empty buffer when the id has no text.
    LoadString(module, id, buffer.get(), size + 1);
    return buffer.get();
}
