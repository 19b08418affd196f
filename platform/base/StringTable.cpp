/*
 * Turns tab-separated text into a map from number to string and copies entries into caller
 * buffers. ApplicationModule parses the compiled-in text on first use and keeps that table for the
 * rest of the run; LoadString looks ids up in whichever table it is handed. Bad input stops
 * parsing with an exception, so a partly filled table is not returned.
 */
#include "platform/base/StringTable.h"

#include <charconv>
#include <cstring>
#include <stdexcept>

namespace {

// The included file supplies the initializer. Parse receives the array as a zero-terminated
// string, so the table text ends at the first zero byte.
const char embeddedStrings[] =
#include "qar_strings.inc"
    ;

std::string Unescape(std::string_view s, std::size_t lineNo) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // Steps onto the character after the backslash; the loop's own increment then moves past
        // it.
        if (++i == s.size())
            throw std::runtime_error("string table line " + std::to_string(lineNo) + ": trailing backslash");
        switch (s[i]) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            throw std::runtime_error("string table line " + std::to_string(lineNo) + ": unknown escape");
        }
    }
    return out;
}

} // namespace

FStringTable FStringTable::Parse(std::string_view tsv) {
    FStringTable table;
    std::size_t lineNo = 0;
    while (!tsv.empty()) {
        std::size_t end = tsv.find('\n');
        std::string_view line = tsv.substr(0, end);
        // A last line without a newline is still handled: it takes the rest of the text and leaves
        // tsv empty, which ends the loop.
        tsv = end == std::string_view::npos ? std::string_view() : tsv.substr(end + 1);
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        std::size_t tab = line.find('\t');
        unsigned id = 0;
        // The number must fill everything before the tab, so "12 " or an empty id is rejected.
        // Later tabs belong to the text.
        auto [ptr, ec] = std::from_chars(
            line.data(), line.data() + (tab == std::string_view::npos ? line.size() : tab), id);
        if (tab == std::string_view::npos || ec != std::errc() || ptr != line.data() + tab)
            throw std::runtime_error("string table line " + std::to_string(lineNo) +
                                     ": expected id<TAB>text");
        std::string text = Unescape(line.substr(tab + 1), lineNo);
        // emplace keeps the first entry, so repeating an id with the same text is harmless and a
        // different text is an error.
        auto [it, inserted] = table.texts.emplace(id, text);
        if (!inserted && it->second != text)
            throw std::runtime_error("string table: id " + std::to_string(id) + " has two different texts");
    }
    return table;
}

const std::string* FStringTable::Find(unsigned id) const {
    auto it = texts.find(id);
    return it == texts.end() ? nullptr : &it->second;
}

HINSTANCE ApplicationModule() {
    // Parsed once, on the first call. A malformed table throws out of that call, and the next call
    // tries again.
    static const FStringTable table = FStringTable::Parse(embeddedStrings);
    return &table;
}

int LoadString(HINSTANCE module, unsigned id, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    // Cleared before the lookup, so a null module or unknown id leaves an empty string.
    buffer[0] = '\0';
    const std::string* text = module ? module->Find(id) : nullptr;
    if (!text)
        return 0;
    int n = int(std::min<std::size_t>(text->size(), std::size_t(size - 1)));
    std::memcpy(buffer, text->data(), std::size_t(n));
    buffer[n] = '\0';
    return n;
}
