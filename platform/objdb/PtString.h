/*
 * Wraps std::string so that null C strings come in as empty text and the text can be passed where
 * a const char* is expected.
 */
#pragma once
// The database's string type.

#include <string>

class PtString {
public:
    PtString() = default;
    PtString(const char* s) : text(s ? s : "") {}
    PtString(std::string s) : text(std::move(s)) {}
    PtString& operator=(const char* s) {
        text = s ? s : "";
        return *this;
    }
    const char* c_str() const { return text.c_str(); }
    // The pointer lasts until the text changes or the object goes.
    operator const char*() const { return text.c_str(); }
    const std::string& str() const { return text; }
    std::string& str() { return text; }
    std::size_t Length() const { return text.size(); }
    bool operator==(const PtString& o) const { return text == o.text; }

private:
    std::string text;
};
