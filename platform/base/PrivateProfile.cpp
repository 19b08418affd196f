/*
 * Reads and writes INI text without keeping anything between calls. Both getters go through
 * ReadValue, which resolves the path, loads the lines and scans for the section and then the key;
 * they differ in how they convert the text and apply the default. Writing loads the same lines,
 * changes or adds one entry and puts the whole file back through a temporary file, so comments and
 * unrelated lines survive.
 */
#include "platform/base/PrivateProfile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace {

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// Compares byte by byte without regard to case, so [Main] and [MAIN] are one section.
bool SameName(const std::string& a, const char* b) {
    std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A file that cannot be opened gives no lines and sets exists to false. Carriage returns are
// dropped here, so CRLF and LF files look the same to the callers, and a rewritten file ends its
// lines in LF.
std::vector<std::string> ReadLines(const std::string& path, bool& exists) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    exists = bool(in);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// "[name]" gives name; any other line gives nothing.
std::optional<std::string> SectionName(const std::string& line) {
    std::string t = Trim(line);
    if (t.size() >= 2 && t.front() == '[') {
        // Text after the first closing bracket is ignored: "[Main] old" names Main. Without a
        // closing bracket the line is no header.
        std::size_t close = t.find(']');
        if (close != std::string::npos)
            return Trim(t.substr(1, close - 1));
    }
    return std::nullopt;
}

// For "key=value" gives the key and sets value.
std::optional<std::string> KeyOf(const std::string& line, std::string* value) {
    std::string t = Trim(line);
    if (t.empty() || t.front() == ';')
        return std::nullopt;
    // The first equals sign splits the line, so "a=b=c" gives key a and value b=c. A line starting
    // with a semicolon was already skipped as a comment.
    std::size_t eq = t.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    if (value)
        *value = Trim(t.substr(eq + 1));
    return Trim(t.substr(0, eq));
}

std::optional<std::string> ReadValue(const char* section, const char* key, const char* file) {
    bool exists = false;
    std::vector<std::string> lines = ReadLines(ProfileFilePath(file), exists);
    bool inSection = false;
    for (const std::string& line : lines) {
        if (auto name = SectionName(line)) {
            // Recomputed at each header, so a section that appears twice is searched in both
            // places and the first matching key wins.
            inSection = SameName(*name, section);
            continue;
        }
        std::string value;
        if (inSection) {
            if (auto k = KeyOf(line, &value); k && SameName(*k, key)) {
                // One matching pair of quotes is removed, which lets a value keep outer blanks: "'
                // a '" gives " a ". The size check keeps a lone quote character from counting as a
                // pair.
                if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                    value.back() == value.front())
                    value = value.substr(1, value.size() - 2);
                return value;
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::string ProfileFilePath(const std::string& file) {
    // A name with a slash is used as given; the settings folder applies to bare names. A variable
    // that is set but empty counts as unset below.
    if (file.find('/') != std::string::npos)
        return file;
    std::filesystem::path dir;
    if (const char* d = std::getenv("QAR_INI_DIR"); d && *d)
        dir = d;
    else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        dir = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        dir = std::filesystem::path(h) / ".config";
    else
        dir = ".";
    return (dir / file).string();
}

int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file) {
    std::optional<std::string> value = ReadValue(section, key, file);
    if (!value)
        return def;
    // The value is already trimmed, so a sign or digit can be expected first. "-12px" gives -12,
    // while "px" stops at once and gives 0, not def.
    const char* p = value->c_str();
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long n = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        n = n * 10 + (*p++ - '0');
        // Clamping after each digit also keeps n * 10 far inside long long, however long the digit
        // string is. A negative value therefore stops at -2147483647.
        if (n > 0x7FFFFFFFLL)
            n = 0x7FFFFFFFLL; // saturate rather than wrap
    }
    return int(negative ? -n : n);
}

int GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer, int size,
                            const char* file) {
    if (!buffer || size <= 0)
        return 0;
    std::optional<std::string> value = ReadValue(section, key, file);
    std::string text = value ? *value : std::string(def ? def : "");
    // One byte is kept for the terminating zero: with size 4, "hello" is stored as "hel" and 3 is
    // returned.
    int n = int(std::min<std::size_t>(text.size(), std::size_t(size - 1)));
    std::memcpy(buffer, text.data(), std::size_t(n));
    buffer[n] = '\0';
    return n;
}

// Key and value must not be null, since both are joined into the entry. The value is written as
// given, without quotes, so outer blanks are lost when it is read back.
bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
    std::string path = ProfileFilePath(file);
    bool exists = false;
    std::vector<std::string> lines = ReadLines(path, exists);
    std::string entry = std::string(key) + "=" + value;

    // -1 means not found. The first section of that name is the one edited, and sectionEnd is the
    // index of the header after it, staying -1 when the section runs to the end of the file.
    int sectionAt = -1, keyAt = -1, sectionEnd = -1;
    for (int i = 0; i < int(lines.size()); ++i) {
        if (auto name = SectionName(lines[i])) {
            if (sectionAt >= 0 && sectionEnd < 0)
                sectionEnd = i;
            if (sectionAt < 0 && SameName(*name, section))
                sectionAt = i;
            continue;
        }
        if (sectionAt >= 0 && sectionEnd < 0 && keyAt < 0)
            if (auto k = KeyOf(lines[i], nullptr); k && SameName(*k, key))
                keyAt = i;
    }
    if (keyAt >= 0) {
        // The whole line is replaced, including the old spelling and spacing of the key.
        lines[keyAt] = entry;
    } else if (sectionAt >= 0) {
        int at = sectionEnd < 0 ? int(lines.size()) : sectionEnd;
        // With the header at 0, a key at 1, a blank at 2 and the next header at 3, at goes from 3
        // to 2 and the entry lands right under the key.
        while (at > sectionAt + 1 && Trim(lines[at - 1]).empty())
            --at; // keep the blank line before the next section
        lines.insert(lines.begin() + at, entry);
    } else {
        if (!lines.empty() && !Trim(lines.back()).empty())
            lines.emplace_back();
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(entry);
    }

    std::error_code ec;
    std::filesystem::path target(path);
    // The result is not checked here: if the folder is still missing, opening the temporary file
    // fails and the function returns false.
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    // The temporary file sits beside the target, so the rename stays within one folder and
    // replaces the old file in one step. The inner block closes the stream before that rename.
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        for (const std::string& line : lines)
            out << line << '\n';
        if (!out.flush())
            return false;
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}
