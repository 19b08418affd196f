#pragma once
// The program's string table: numbered texts compiled in from resources/strings.tsv.

#include "platform/base/WinTypes.h"

#include <map>
#include <string>
#include <string_view>

class FStringTable {
public:
    FStringTable() = default;
    // Parses "id<TAB>text" lines; '#' starts a comment line; \n, \t and \\ are escapes in the text.
    // Throws std::runtime_error on a malformed line or an id given twice with different texts.
    static FStringTable Parse(std::string_view tsv);

    // The text of id, or nullptr when the table has none.
    const std::string* Find(unsigned id) const;
    void Set(unsigned id, std::string text) { texts[id] = std::move(text); }
    std::size_t Size() const { return texts.size(); }

private:
    std::map<unsigned, std::string> texts;
};

// A module whose resources the program loads: here, the string table it carries.
using HINSTANCE = const FStringTable*;

// The application's own module (the compiled-in table).
HINSTANCE ApplicationModule();

// Copies the text of id into buffer (at most size - 1 characters and a terminating zero) and returns the
// number of characters copied; 0 with an empty buffer when there is no such text.
int LoadString(HINSTANCE module, unsigned id, char* buffer, int size);
