/*
 * Walks a binary file of tagged records, using each header's size to find the next header by
 * absolute offset, so a record's body may be read in part or skipped. ReadText continues from the
 * current stream position, so it must follow its record's header directly. Once set, atEnd stays
 * set and ends the walk, while the stream's own error bits are cleared after failed reads.
 * ReadHeader builds on this walk to pick the contour type and zone out of the text records.
 */
#include "CALCSND/contourfiles/GridReader.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

GridReader::GridReader(const std::string& path) : in(path, std::ios::binary) {
    open = in.is_open();
    if (open) {
        in.seekg(0, std::ios::end);
        fileSize = static_cast<std::int64_t>(in.tellg());
        in.seekg(0, std::ios::beg);
        if (fileSize < 0)
            fileSize = 0;
    }
    atEnd = !open;
}

int32 GridReader::ReadLong() {
    unsigned char b[4];
    if (atEnd || !in.read(reinterpret_cast<char*>(b), 4)) {
        atEnd = true;
        in.clear();
        return 0;
    }
    // The bytes are joined lowest first whatever the machine's own order, so 10 01 00 00 (hex)
    // gives 272.
    return static_cast<int32>(static_cast<uint32>(b[0]) | static_cast<uint32>(b[1]) << 8 |
                              static_cast<uint32>(b[2]) << 16 | static_cast<uint32>(b[3]) << 24);
}

bool GridReader::ReadRecordHeader() {
    if (atEnd || lastRecord || nextPos + std::int64_t{8} > fileSize) {
        atEnd = true;
        return false;
    }
    // Seeking to the stored offset makes the walk independent of how much of the previous body was
    // read.
    recordPos = nextPos;
    in.seekg(recordPos);
    if (!in.read(tag, 4)) {
        atEnd = true;
        in.clear();
        return false;
    }
    tag[4] = 0;
    size = ReadLong();
    // The size counts four-byte words after the 8-byte header: size 3 at offset 16 gives 36. The
    // sum is 64-bit because a large size would overflow int32 before the checks below could reject
    // it.
    std::int64_t next = recordPos + std::int64_t{8} + std::int64_t{4} * size;
    // A size that points past the end (or backwards) leaves this record the last one read.
    if (size < 0 || next > fileSize || next > INT32_MAX)
        lastRecord = true;
    else
        nextPos = static_cast<int32>(next);
    return true;
}

bool GridReader::IsEnd() const {
    return std::strncmp(tag, "ENDF", 4) == 0;
}
bool GridReader::IsText() const {
    return std::strncmp(tag, "TEXT", 4) == 0;
}

void GridReader::ReadText(std::string& text) {
    text.clear();
    int32 n = ReadLong();
    if (atEnd || n <= 0)
        return;
    // The stored length is cut to the bytes left in the file, so a wrong length cannot force a
    // huge allocation.
    std::int64_t left = fileSize - static_cast<std::int64_t>(in.tellg());
    if (n > left)
        n = static_cast<int32>(left);
    std::string raw(static_cast<std::size_t>(n), '\0');
    in.read(raw.data(), n);
    raw.resize(static_cast<std::size_t>(in.gcount()));
    in.clear();
    std::size_t begin = 0;
    while (begin < raw.size() && std::isspace(static_cast<unsigned char>(raw[begin])))
        ++begin;
    std::size_t end = begin;
    while (end < raw.size() && !std::isspace(static_cast<unsigned char>(raw[end])))
        ++end;
    text = raw.substr(begin, end - begin);
}

// A text record that holds only white space also gives an empty result, so callers cannot tell it
// from the end.
void GridReader::FindNextText(std::string& text) {
    text.clear();
    while (!atEnd) {
        if (!ReadRecordHeader())
            return;
        if (IsEnd())
            return;
        if (IsText()) {
            ReadText(text);
            return;
        }
    }
}

namespace {
// Reads a number at text[pos]; advances pos past it. False when there is none.
bool ReadNumber(const std::string& text, std::size_t& pos, double& value) {
    const char* begin = text.c_str() + pos;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(begin, &end);
    if (end == begin)
        return false;
    pos += static_cast<std::size_t>(end - begin);
    return true;
}
} // namespace

// Parses text such as "ZONE=3(0,0)(10,0)(10,5)" into x values 0, 10, 10 and y values 0, 0, 5.
// Spaces cannot occur in it, because ReadText keeps only the first word.
bool QARGridReader::ReadZone(const std::string& text) {
    std::size_t pos = text.find('=');
    if (pos == std::string::npos)
        return false;
    const char* begin = text.c_str() + pos + 1;
    char* end = nullptr;
    long count = std::strtol(begin, &end, 10);
    pos += 1 + static_cast<std::size_t>(end - begin);
    // The count is held in 16 bits: more than that cannot be a zone this program wrote.
    if (count < 3 || count > 32767) {
        zonePoints = 0;
        return false;
    }
    std::vector<float> xs, ys;
    // The reservation is capped, so a large count with few points behind it costs little memory.
    xs.reserve(static_cast<std::size_t>(count < 4096 ? count : 4096));
    ys.reserve(xs.capacity());
    for (long k = 0; k < count; ++k) {
        double x, y;
        pos = text.find('(', pos);
        if (pos == std::string::npos)
            break;
        ++pos;
        if (!ReadNumber(text, pos, x))
            break;
        pos = text.find(',', pos);
        if (pos == std::string::npos)
            break;
        ++pos;
        if (!ReadNumber(text, pos, y))
            break;
        xs.push_back(static_cast<float>(x));
        ys.push_back(static_cast<float>(y));
    }
    // A zone is taken whole or not at all. Too few points empty it but still return true, so
    // ReadHeader goes on to look for the type.
    if (static_cast<long>(xs.size()) < count) {
        zoneX.clear();
        zoneY.clear();
        zonePoints = 0;
        return true;
    }
    zoneX = std::move(xs);
    zoneY = std::move(ys);
    zonePoints = static_cast<int16>(count);
    return true;
}

void QARGridReader::ReadHeader() {
    bool typeFound = false;
    bool zoneFound = false;
    std::string text;
    while (!AtEnd()) {
        FindNextText(text);
        if (text.empty())
            return;
        // Either text may come first. The found flags are set before parsing, so a later text of
        // the same kind is ignored even if the first one held nothing usable.
        if (!typeFound && text.compare(0, 3, "QAR") == 0) {
            typeFound = true;
            std::size_t eq = text.find('=');
            if (eq == std::string::npos)
                return;
            std::string rest = text.substr(eq + 1);
            if (rest == "SoundLevel")
                contourType = 0;
            else if (rest == "NoiseReduction")
                contourType = 1;
            else if (rest == "LevelDifference")
                contourType = 2;
        } else if (!zoneFound && text.compare(0, 4, "ZONE") == 0) {
            zoneFound = true;
            if (!ReadZone(text))
                return;
        }
    }
}
