/*
 * Serialises a contour grid into tagged little-endian records that all end in one FFreshFile. Each
 * record method writes a tag, a size in 4-byte words and the payload, except that the grid and
 * subgrid headers leave the values to the caller. Sizes are computed ahead from floatingPoint and
 * precision, so these fields must be set before the encoding record and stay unchanged until the
 * last value. WriteContourGridPrologue sets them and writes everything up to the grid header; the
 * caller then adds the values and the end record and calls Close, or Discard to give up.
 */
#include "CALCSND/contourfiles/FGridWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

FGridWriter::FGridWriter(const std::string& path) : out(path) {}

// A writer that goes out of scope still commits what it has, and the result is lost. A caller that
// gives up part way must call Discard first.
FGridWriter::~FGridWriter() {
    if (!ended)
        Close();
}

// A short tag is filled with blanks and a long one cut, so a tag takes exactly one word: "AB"
// becomes "AB" and two blanks.
void FGridWriter::WriteTag(const char* tag) {
    char t[4] = {' ', ' ', ' ', ' '};
    std::size_t n = std::strlen(tag);
    std::memcpy(t, tag, n < 4 ? n : 4);
    out.Write(t, 4);
}

void FGridWriter::WriteLong(int32 v) {
    // Little-endian whatever the host's order.
    auto u = static_cast<uint32>(v);
    unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                          static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    out.Write(b, 4);
}

void FGridWriter::WriteInt(int16 v) {
    WriteLong(v);
}

void FGridWriter::WriteSize(int32 words) {
    WriteLong(words);
}

void FGridWriter::WriteString(const std::string& text) {
    WriteLong(static_cast<int32>(text.size()));
    out.Write(text);
    // The stored length leaves out the padding. "dummy" gives length 5, five characters and 3
    // blanks, 3 words in all, which is what StringWords(5) returns. The outer remainder makes a
    // length that is a multiple of 4 take no blanks.
    static const char spaces[4] = {' ', ' ', ' ', ' '};
    out.Write(spaces, (4 - text.size() % 4) % 4);
}

void FGridWriter::WriteDouble(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    // The low word goes first, so the two words together form one little-endian 8-byte double.
    WriteLong(static_cast<int32>(static_cast<uint32>(u)));
    WriteLong(static_cast<int32>(static_cast<uint32>(u >> 32)));
}

void FGridWriter::WriteFloat(float v) {
    uint32 u;
    std::memcpy(&u, &v, 4);
    WriteLong(static_cast<int32>(u));
}

void FGridWriter::WriteScaled(double v) {
    // Truncated toward zero; values outside int32 saturate instead of overflowing.
    double s = std::trunc(v * scale);
    // The range is tested while the value is still a double, because converting one outside int32
    // is undefined. NaN comes first since it fails both comparisons and would reach the cast.
    int32 i;
    if (std::isnan(s))
        i = 0;
    else if (s >= 2147483647.0)
        i = std::numeric_limits<int32>::max();
    else if (s <= -2147483648.0)
        i = std::numeric_limits<int32>::min();
    else
        i = static_cast<int32>(s);
    WriteLong(i);
}

// The branches must agree with ValueWords: only the double branch writes two words.
void FGridWriter::WriteValue(double v) {
    if (floatingPoint == 0)
        WriteScaled(v);
    else if (precision == 2)
        WriteDouble(v);
    else
        WriteFloat(static_cast<float>(v));
}

void FGridWriter::WriteValue(float v) {
    if (floatingPoint == 0)
        WriteScaled(static_cast<double>(v));
    else if (precision == 2)
        WriteDouble(static_cast<double>(v));
    else
        WriteFloat(v);
}

// In single precision, integers beyond 2^24 are rounded: 16777217 is stored as 16777216.
void FGridWriter::WriteValue(int32 v) {
    if (floatingPoint == 0)
        WriteScaled(static_cast<double>(v));
    else if (precision == 2)
        WriteDouble(static_cast<double>(v));
    else
        WriteFloat(static_cast<float>(v));
}

void FGridWriter::WriteValue(int16 v) {
    WriteValue(static_cast<int32>(v));
}

void FGridWriter::WriteTitle() {
    WriteTag("TITL");
    // Four words: the eight characters take two, and the two numbers one each.
    WriteSize(4);
    out.Write("GridVers", 8);
    WriteLong(1);
    WriteLong(0);
}

void FGridWriter::WriteCase(const std::string& text) {
    WriteTag("CASE");
    WriteSize(StringWords(text.size()));
    WriteString(text);
}

void FGridWriter::WriteText(const std::string& text) {
    WriteTag("TEXT");
    WriteSize(StringWords(text.size()));
    WriteString(text);
}

void FGridWriter::WriteEncoding() {
    WriteTag("DECM");
    WriteSize(2);
    WriteTag(floatingPoint != 0 ? "FLOT" : "INTG");
    WriteInt(precision);
}

void FGridWriter::WriteMetric() {
    static const std::string metric = "DNL";
    WriteTag("MTRC");
    WriteSize(StringWords(metric.size()));
    WriteString(metric);
}

void FGridWriter::WriteSpacing(double di, double dj) {
    WriteTag("DIDJ");
    WriteSize(2 * ValueWords());
    WriteValue(di);
    WriteValue(dj);
}

void FGridWriter::WriteNodeCounts(int16 ni, int16 nj) {
    WriteTag("NINJ");
    WriteSize(2);
    WriteInt(ni);
    WriteInt(nj);
}

// Unlike the node counts, the indices are written as values, so their width and form follow the
// encoding.
void FGridWriter::WriteReferenceIndex(int16 ir, int16 jr) {
    WriteTag("IRJR");
    WriteSize(2 * ValueWords());
    WriteValue(ir);
    WriteValue(jr);
}

void FGridWriter::WriteReferencePoint(double xr, double yr) {
    WriteTag("XRYR");
    WriteSize(2 * ValueWords());
    WriteValue(xr);
    WriteValue(yr);
}

// The largest case, 32767 x 32767 nodes in double precision, makes 2147352578 words and still fits
// the int32 size.
void FGridWriter::WriteGridHeader(int16 ni, int16 nj) {
    WriteTag("GRID");
    // The full count of value words, also beyond 16 bits.
    WriteSize(static_cast<int32>(static_cast<std::int64_t>(ni) * nj * ValueWords()));
}

void FGridWriter::WriteSubgridHeader(const char* name, const char* parentName, int16 i, int16 j, int16 ni,
                                     int16 nj) {
    // A subgrid shares every second node each way with its parent, (ni + 1) / 2 * (nj + 1) / 2 of
    // them, and only the rest are stored. For 5 x 5 that is 25 - 9 = 16, as (75 - 5 - 5 - 1) / 4
    // gives. Both counts must be odd for this to hold.
    std::int64_t values = (3 * static_cast<std::int64_t>(ni) * nj - ni - nj - 1) / 4;
    WriteTag("SUBG");
    // The 6 extra words are the two names and the four integers below.
    WriteSize(static_cast<int32>(values * ValueWords() + 6));
    WriteTag(name);
    WriteTag(parentName);
    WriteInt(i);
    WriteInt(j);
    WriteInt(ni);
    WriteInt(nj);
}

void FGridWriter::WriteEnd() {
    WriteTag("ENDF");
    WriteSize(0);
}

void FGridWriter::WriteHeader() {
    WriteTitle();
    WriteCase("dummy");
    WriteEncoding();
    WriteMetric();
}

// Does not add the end record, so WriteEnd must come before it. A second call, or one after
// Discard, returns false and leaves the file alone.
bool FGridWriter::Close() {
    if (ended)
        return false;
    ended = true;
    return out.Commit();
}

void FGridWriter::Discard() {
    ended = true;
    out.Discard();
}

// The points (1.5, 2) and (3, 4.25) give "ZONE=2(1.50,2.00)(3.00,4.25)".
std::string FormatZoneText(const std::vector<FGridZonePoint>& zone) {
    std::string text = "ZONE=" + std::to_string(zone.size());
    char buffer[128];
    for (const FGridZonePoint& p : zone) {
        std::snprintf(buffer, sizeof buffer, "(%.2f,%.2f)", p.x, p.y);
        text += buffer;
    }
    return text;
}

std::string ContourTypeText(int16 contourType) {
    switch (contourType) {
    case 0:
        return "QAR=SoundLevel";
    case 1:
        return "QAR=NoiseReduction";
    case 2:
        return "QAR=LevelDifference";
    default:
        return {};
    }
}

void WriteContourGridPrologue(FGridWriter& writer, int16 contourType, const std::vector<FGridZonePoint>& zone,
                              float spacing, int16 ni, int16 nj, double x0, double y0) {
    // The mode is set before any record, because the encoding record announces it and the later
    // sizes depend on it.
    writer.floatingPoint = 1;
    writer.precision = 1;
    writer.scale = 1.0;
    writer.WriteTitle();
    writer.WriteCase("QAR 1.0b");
    writer.WriteText(ContourTypeText(contourType));
    writer.WriteText(FormatZoneText(zone));
    writer.WriteEncoding();
    writer.WriteMetric();
    writer.WriteSpacing(spacing, spacing);
    writer.WriteNodeCounts(ni, nj);
    writer.WriteReferenceIndex(1, 1);
    writer.WriteReferencePoint(x0, y0);
    writer.WriteGridHeader(ni, nj);
}
