#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "cadkit/qz_database.h"

namespace {

// Unicode's simple case folding, as runs: `count` code points from `first`, `step` apart, each folding to
// itself plus `delta`.
struct FoldRun {
    char32_t first;
    int16_t count;
    int32_t delta;
    int8_t step;
};

constexpr FoldRun kFoldRuns[] = {
    {0x41, 26, 32, 1},      {0xB5, 1, 775, 1},      {0xC0, 23, 32, 1},       {0xD8, 7, 32, 1},
    {0x100, 24, 1, 2},      {0x132, 3, 1, 2},       {0x139, 8, 1, 2},        {0x14A, 23, 1, 2},
    {0x178, 1, -121, 1},    {0x179, 3, 1, 2},       {0x17F, 1, -268, 1},     {0x181, 1, 210, 1},
    {0x182, 2, 1, 2},       {0x186, 1, 206, 1},     {0x187, 1, 1, 1},        {0x189, 2, 205, 1},
    {0x18B, 1, 1, 1},       {0x18E, 1, 79, 1},      {0x18F, 1, 202, 1},      {0x190, 1, 203, 1},
    {0x191, 1, 1, 1},       {0x193, 1, 205, 1},     {0x194, 1, 207, 1},      {0x196, 1, 211, 1},
    {0x197, 1, 209, 1},     {0x198, 1, 1, 1},       {0x19C, 1, 211, 1},      {0x19D, 1, 213, 1},
    {0x19F, 1, 214, 1},     {0x1A0, 3, 1, 2},       {0x1A6, 1, 218, 1},      {0x1A7, 1, 1, 1},
    {0x1A9, 1, 218, 1},     {0x1AC, 1, 1, 1},       {0x1AE, 1, 218, 1},      {0x1AF, 1, 1, 1},
    {0x1B1, 2, 217, 1},     {0x1B3, 2, 1, 2},       {0x1B7, 1, 219, 1},      {0x1B8, 1, 1, 1},
    {0x1BC, 1, 1, 1},       {0x1C4, 1, 2, 1},       {0x1C5, 1, 1, 1},        {0x1C7, 1, 2, 1},
    {0x1C8, 1, 1, 1},       {0x1CA, 1, 2, 1},       {0x1CB, 9, 1, 2},        {0x1DE, 9, 1, 2},
    {0x1F1, 1, 2, 1},       {0x1F2, 2, 1, 2},       {0x1F6, 1, -97, 1},      {0x1F7, 1, -56, 1},
    {0x1F8, 20, 1, 2},      {0x220, 1, -130, 1},    {0x222, 9, 1, 2},        {0x23A, 1, 10795, 1},
    {0x23B, 1, 1, 1},       {0x23D, 1, -163, 1},    {0x23E, 1, 10792, 1},    {0x241, 1, 1, 1},
    {0x243, 1, -195, 1},    {0x244, 1, 69, 1},      {0x245, 1, 71, 1},       {0x246, 5, 1, 2},
    {0x345, 1, 116, 1},     {0x370, 2, 1, 2},       {0x376, 1, 1, 1},        {0x37F, 1, 116, 1},
    {0x386, 1, 38, 1},      {0x388, 3, 37, 1},      {0x38C, 1, 64, 1},       {0x38E, 2, 63, 1},
    {0x391, 17, 32, 1},     {0x3A3, 9, 32, 1},      {0x3C2, 1, 1, 1},        {0x3CF, 1, 8, 1},
    {0x3D0, 1, -30, 1},     {0x3D1, 1, -25, 1},     {0x3D5, 1, -15, 1},      {0x3D6, 1, -22, 1},
    {0x3D8, 12, 1, 2},      {0x3F0, 1, -54, 1},     {0x3F1, 1, -48, 1},      {0x3F4, 1, -60, 1},
    {0x3F5, 1, -64, 1},     {0x3F7, 1, 1, 1},       {0x3F9, 1, -7, 1},       {0x3FA, 1, 1, 1},
    {0x3FD, 3, -130, 1},    {0x400, 16, 80, 1},     {0x410, 32, 32, 1},      {0x460, 17, 1, 2},
    {0x48A, 27, 1, 2},      {0x4C0, 1, 15, 1},      {0x4C1, 7, 1, 2},        {0x4D0, 48, 1, 2},
    {0x531, 38, 48, 1},     {0x10A0, 38, 7264, 1},  {0x10C7, 1, 7264, 1},    {0x10CD, 1, 7264, 1},
    {0x13F8, 6, -8, 1},     {0x1C80, 1, -6222, 1},  {0x1C81, 1, -6221, 1},   {0x1C82, 1, -6212, 1},
    {0x1C83, 2, -6210, 1},  {0x1C85, 1, -6211, 1},  {0x1C86, 1, -6204, 1},   {0x1C87, 1, -6180, 1},
    {0x1C88, 1, 35267, 1},  {0x1C90, 43, -3008, 1}, {0x1CBD, 3, -3008, 1},   {0x1E00, 75, 1, 2},
    {0x1E9B, 1, -58, 1},    {0x1E9E, 1, -7615, 1},  {0x1EA0, 48, 1, 2},      {0x1F08, 8, -8, 1},
    {0x1F18, 6, -8, 1},     {0x1F28, 8, -8, 1},     {0x1F38, 8, -8, 1},      {0x1F48, 6, -8, 1},
    {0x1F59, 4, -8, 2},     {0x1F68, 8, -8, 1},     {0x1F88, 8, -8, 1},      {0x1F98, 8, -8, 1},
    {0x1FA8, 8, -8, 1},     {0x1FB8, 2, -8, 1},     {0x1FBA, 2, -74, 1},     {0x1FBC, 1, -9, 1},
    {0x1FBE, 1, -7173, 1},  {0x1FC8, 4, -86, 1},    {0x1FCC, 1, -9, 1},      {0x1FD8, 2, -8, 1},
    {0x1FDA, 2, -100, 1},   {0x1FE8, 2, -8, 1},     {0x1FEA, 2, -112, 1},    {0x1FEC, 1, -7, 1},
    {0x1FF8, 2, -128, 1},   {0x1FFA, 2, -126, 1},   {0x1FFC, 1, -9, 1},      {0x2126, 1, -7517, 1},
    {0x212A, 1, -8383, 1},  {0x212B, 1, -8262, 1},  {0x2132, 1, 28, 1},      {0x2160, 16, 16, 1},
    {0x2183, 1, 1, 1},      {0x24B6, 26, 26, 1},    {0x2C00, 48, 48, 1},     {0x2C60, 1, 1, 1},
    {0x2C62, 1, -10743, 1}, {0x2C63, 1, -3814, 1},  {0x2C64, 1, -10727, 1},  {0x2C67, 3, 1, 2},
    {0x2C6D, 1, -10780, 1}, {0x2C6E, 1, -10749, 1}, {0x2C6F, 1, -10783, 1},  {0x2C70, 1, -10782, 1},
    {0x2C72, 1, 1, 1},      {0x2C75, 1, 1, 1},      {0x2C7E, 2, -10815, 1},  {0x2C80, 50, 1, 2},
    {0x2CEB, 2, 1, 2},      {0x2CF2, 1, 1, 1},      {0xA640, 23, 1, 2},      {0xA680, 14, 1, 2},
    {0xA722, 7, 1, 2},      {0xA732, 31, 1, 2},     {0xA779, 2, 1, 2},       {0xA77D, 1, -35332, 1},
    {0xA77E, 5, 1, 2},      {0xA78B, 1, 1, 1},      {0xA78D, 1, -42280, 1},  {0xA790, 2, 1, 2},
    {0xA796, 10, 1, 2},     {0xA7AA, 1, -42308, 1}, {0xA7AB, 1, -42319, 1},  {0xA7AC, 1, -42315, 1},
    {0xA7AD, 1, -42305, 1}, {0xA7AE, 1, -42308, 1}, {0xA7B0, 1, -42258, 1},  {0xA7B1, 1, -42282, 1},
    {0xA7B2, 1, -42261, 1}, {0xA7B3, 1, 928, 1},    {0xA7B4, 8, 1, 2},       {0xA7C4, 1, -48, 1},
    {0xA7C5, 1, -42307, 1}, {0xA7C6, 1, -35384, 1}, {0xA7C7, 2, 1, 2},       {0xA7D0, 1, 1, 1},
    {0xA7D6, 2, 1, 2},      {0xA7F5, 1, 1, 1},      {0xAB70, 80, -38864, 1}, {0xFF21, 26, 32, 1},
    {0x10400, 40, 40, 1},   {0x104B0, 36, 40, 1},   {0x10570, 19, 39, 2},    {0x10571, 10, 39, 1},
    {0x1057D, 14, 39, 1},   {0x1058D, 6, 39, 1},    {0x10595, 1, 39, 1},     {0x10C80, 51, 64, 1},
    {0x118A0, 32, 32, 1},   {0x16E40, 32, 32, 1},   {0x1E900, 34, 34, 1},
};

char32_t simpleFold(char32_t c) {
    // The runs are in the order of their first code point; a run may interleave with the next.
    for (const FoldRun& r : kFoldRuns) {
        if (c < r.first)
            break;
        const char32_t offset = c - r.first;
        if (offset % char32_t(r.step) == 0 && offset / char32_t(r.step) < char32_t(r.count))
            return char32_t(int32_t(c) + r.delta);
    }
    return c;
}

// A byte that the code page cannot decode stands for itself, apart from every character.
constexpr char32_t kUndecoded = 0xF0000;

// The code point of the UTF-8 sequence at p, which is moved past it; false when p holds no well-formed
// sequence.
bool nextUtf8(const unsigned char*& p, char32_t& out) {
    const unsigned char c = *p;
    int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0 || (more == 1 && c < 0xC2))
        return false;
    char32_t v = more == 0 ? c : c & (0x3F >> more);
    for (int i = 1; i <= more; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return false;
        v = (v << 6) | (p[i] & 0x3F);
    }
    if ((more == 2 && v < 0x800) || (more == 3 && (v < 0x10000 || v > 0x10FFFF)) ||
        (v >= 0xD800 && v <= 0xDFFF))
        return false;
    p += more + 1;
    out = v;
    return true;
}

bool isUtf8(const char* s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    char32_t c;
    while (*p)
        if (!nextUtf8(p, c))
            return false;
    return true;
}

// The C library's converter from a drawing's code page, opened once for each page (null when the page is
// not one a drawing names or the library lacks it). The kit runs on one thread.
iconv_t converterFor(int16 codePage) {
    // Closed at exit, so that the process hands back what the library opened.
    struct Converters : std::map<int16, iconv_t> {
        ~Converters() {
            for (auto& [page, cd] : *this)
                if (cd)
                    iconv_close(cd);
        }
    };
    static Converters opened;
    auto found = opened.find(codePage);
    if (found != opened.end())
        return found->second;
    const bool known = (codePage >= 1250 && codePage <= 1258) || codePage == 932 || codePage == 936 ||
                       codePage == 949 || codePage == 950;
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    if (known)
        cd = iconv_open("UTF-32LE", ("CP" + std::to_string(codePage)).c_str());
    iconv_t kept = cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd;
    opened[codePage] = kept;
    return kept;
}

// Appends the characters that the converter wrote as little-endian UTF-32, bytes in all.
void appendUtf32(std::u32string& out, const char32_t* written, size_t bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(written);
    for (size_t i = 0; i + 4 <= bytes; i += 4)
        out += char32_t(b[i]) | char32_t(b[i + 1]) << 8 | char32_t(b[i + 2]) << 16 | char32_t(b[i + 3]) << 24;
}

// The name in the drawing's code page: UTF-8 where the whole name is UTF-8 (as later drawings write
// names), else the page's characters; a drawing that names no page is taken as 1252.
std::u32string decoded(const char* s, int16 codePage) {
    std::u32string out;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    if (isUtf8(s)) {
        char32_t c;
        while (*p && nextUtf8(p, c))
            out += c;
        return out;
    }
    iconv_t cd = converterFor(codePage > 0 ? codePage : 1252);
    if (!cd) {
        for (; *p; ++p)
            out += *p < 0x80 ? char32_t(*p) : kUndecoded + *p;
        return out;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(s);
    size_t inLeft = std::strlen(s);
    while (inLeft > 0) {
        char32_t buffer[64];
        char* outPtr = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof buffer;
        const size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        appendUtf32(out, buffer, sizeof buffer - outLeft);
        if (done == size_t(-1) && errno != E2BIG) {
            // A byte the page does not decode (or a cut double-byte character) stands for itself.
            out += kUndecoded + static_cast<unsigned char>(*in);
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // A page that composes characters (1258) may hold the last one back.
    char32_t last[4];
    char* outPtr = reinterpret_cast<char*>(last);
    size_t outLeft = sizeof last;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    appendUtf32(out, last, sizeof last - outLeft);
    return out;
}

} // namespace

std::u32string qz_folded_name(const char* name, int16 code_page) {
    // The import compares each entity's layer with every layer of the table: the names of a drawing are
    // decoded once.
    static std::map<std::pair<int16, std::string>, std::u32string> known;
    std::pair<int16, std::string> key{code_page, name ? name : ""};
    auto found = known.find(key);
    if (found != known.end())
        return found->second;
    std::u32string out = decoded(key.second.c_str(), code_page);
    for (char32_t& c : out)
        c = simpleFold(c);
    if (known.size() >= 4096)
        known.clear();
    known.emplace(std::move(key), out);
    return out;
}
