/*
 * Resolves names in the kit's directory and wraps C stdio with null checks and int16 sizes.
 * qz_kit_path picks the spelling of a name that exists on disk, QZ_OPEN_FILE opens a path, and the
 * other wrappers work on the stream it returns. QZ_DISPLAY_MSG ties them together: it looks a code
 * up in the message file and appends the text to the error file.
 */
#include "cadkit/qz_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

std::string withCase(std::string s, bool upper) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [upper](unsigned char c) { return char(upper ? std::toupper(c) : std::tolower(c)); });
    return s;
}

// The component as it exists in dir: as given, in lower case or in upper case; as given when none does.
std::string existingCase(const std::filesystem::path& dir, const std::string& name) {
    std::error_code ec;
    // For QZMSG.DAT the lower-case try is qzmsg.dat; a mixed spelling such as QzMsg.dat is not
    // found on a case-sensitive file system.
    for (const std::string& candidate : {name, withCase(name, false), withCase(name, true)})
        if (std::filesystem::exists(dir / candidate, ec))
            return candidate;
    return name;
}

// Strips the text-mode letter, which the platform's stdio has no use for.
std::string stdioMode(const char* mode) {
    std::string m;
    for (const char* c = mode; *c; ++c)
        if (*c != 't')
            m += *c;
    return m;
}

} // namespace

std::string qz_kit_path(const std::string& subdir, const std::string& name) {
    const char* link = std::getenv("QZLINK");
    if (!link || !link[0])
        return name;
    std::filesystem::path dir(link);
    // subdir is settled first, since the name has to be looked up inside the directory as it is
    // spelled on disk.
    if (!subdir.empty())
        dir /= existingCase(dir, subdir);
    return (dir / existingCase(dir, name)).string();
}

FILE* QZ_OPEN_FILE(const char* path, const char* mode) {
    if (!path || !mode)
        return nullptr;
    std::string m = stdioMode(mode);
    if (m.empty())
        return nullptr;
    FILE* f = std::fopen(path, m.c_str());
    // setvbuf has to come before any other operation on the stream.
    if (f)
        std::setvbuf(f, nullptr, _IOFBF, 0x4000);
    return f;
}

int QZ_CLOSE_FILE(FILE* stream) {
    return stream ? std::fclose(stream) : EOF;
}

int16 QZ_READ_FILE(FILE* stream, void* buffer, int16 size) {
    if (!stream || !buffer || size <= 0)
        return 0;
    // One element of size bytes makes the result all or nothing: asking for 16 bytes with 10 left
    // gives 0.
    return std::fread(buffer, static_cast<size_t>(size), 1, stream) == 1 ? size : 0;
}

int16 QZ_WRITE_FILE(FILE* stream, const void* buffer, int16 size) {
    if (!stream || !buffer || size <= 0)
        return 0;
    return std::fwrite(buffer, static_cast<size_t>(size), 1, stream) == 1 ? size : 0;
}

int16 QZ_FLUSH_FILE(FILE* stream) {
    if (!stream)
        return -1;
    std::fflush(stream);
    return std::ferror(stream) ? -1 : 0;
}

int32 QZ_SEEK_FILE(FILE* stream, int32 offset, int16 origin) {
    if (!stream)
        return -1;
    std::fflush(stream);
    // Origins other than 1 and 2 count from the start of the file.
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    return std::fseek(stream, offset, whence) == 0 ? 0 : -1;
}

FILE* QZ_OPEN_MSG_FILE(const char* name) {
    if (!name)
        return nullptr;
    return QZ_OPEN_FILE(qz_kit_path("MSG", name).c_str(), "rt");
}

void QZ_DISPLAY_MSG(const char* code, int16 number, const char* location) {
    // Without a message file nothing can be written, so the error file is not even created.
    FILE* msg = QZ_OPEN_MSG_FILE("QZMSG.DAT");
    if (!msg)
        return;
    FILE* err = QZ_OPEN_FILE(qz_kit_path("MSG", "QZERR.DAT").c_str(), "at");
    if (!err) {
        QZ_CLOSE_FILE(msg);
        return;
    }
    QZ_SEEK_FILE(msg, 0, 0);
    char line[128];
    while (code && std::fgets(line, sizeof line, msg)) {
        size_t n = std::strcspn(line, " \t");
        if (line[n] == 0)
            continue;
        // The whole first word must match: code E1 (length 2) passes over a line starting with E12
        // (n = 3).
        if (std::strlen(code) != n || std::strncmp(line, code, n) != 0)
            continue;
        const char* rest = line + n;
        while (*rest == ' ' || *rest == '\t')
            ++rest;
        // When the line fits the buffer, rest still ends with the newline fgets kept, which puts
        // the location on its own line.
        std::fprintf(err, "%s %s", code, rest);
        std::fprintf(err, "Location: %s Error Nr: %d", location ? location : "", number);
        break;
    }
    QZ_CLOSE_FILE(msg);
    QZ_CLOSE_FILE(err);
}
