#pragma once
// Writer of the binary grid file that carries a contour grid to the contouring program: tagged
// little-endian records, each a 4-character tag, an int32 size in 4-byte words and the payload.

#include "platform/base/FreshFile.h"
#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

class FGridWriter {
public:
    // Writes the file that is to take path's place, made afresh beside it (never through a link or a file
    // found there); it takes the place when closed.
    explicit FGridWriter(const std::string& path);
    // Closes the file when neither Close nor Discard did.
    ~FGridWriter();
    FGridWriter(const FGridWriter&) = delete;
    FGridWriter& operator=(const FGridWriter&) = delete;

    void WriteTitle();
    void WriteCase(const std::string& text);
    void WriteText(const std::string& text);
    void WriteEncoding();
    void WriteMetric();
    void WriteSpacing(double di, double dj);
    void WriteNodeCounts(int16 ni, int16 nj);
    void WriteReferenceIndex(int16 ir, int16 jr);
    void WriteReferencePoint(double xr, double yr);
    // Tag and size only; the caller then writes ni * nj values.
    void WriteGridHeader(int16 ni, int16 nj);
    // Tag, size, names and indices only; the caller then writes the values of the nodes that are not
    // parent nodes.
    void WriteSubgridHeader(const char* name, const char* parentName, int16 i, int16 j, int16 ni, int16 nj);
    void WriteValue(double v);
    void WriteValue(float v);
    void WriteValue(int32 v);
    void WriteValue(int16 v);
    // The end record.
    void WriteEnd();
    // A generic header: title, case "dummy", encoding, metric.
    void WriteHeader();

    void WriteInt(int16 v);
    void WriteLong(int32 v);
    void WriteString(const std::string& text);

    // Whether every write so far reached the file.
    bool IsGood() const { return out.Good(); }
    // Writes out, synchronises and puts the file in its place; false (and the place as it was) when the file
    // could not be created or written completely.
    bool Close();
    // Throws the unfinished file away; the place keeps what it held.
    void Discard();

    int16 floatingPoint = 0; // 0: "INTG" with scaled integers; otherwise "FLOT"
    int16 precision = 0;     // 2: double precision in FLOT mode
    double scale = 1.0;      // factor of values in INTG mode

private:
    void WriteTag(const char* tag);
    void WriteSize(int32 words);
    int ValueWords() const { return floatingPoint != 0 && precision == 2 ? 2 : 1; }
    void WriteDouble(double v);
    void WriteFloat(float v);
    void WriteScaled(double v);

    FFreshFile out;
    bool ended = false; // closed or discarded
};

// Words that a string of n characters takes in a record: the length word and the characters rounded up.
inline int32 StringWords(std::size_t n) {
    return static_cast<int32>(1 + (n + 3) / 4);
}

// The text record of the contour zone: "ZONE=", the count, then "(x,y)" per point with two decimals.
struct FGridZonePoint {
    double x;
    double y;
};
std::string FormatZoneText(const std::vector<FGridZonePoint>& zone);
// The text record of the contour type 0, 1 or 2 ("QAR=SoundLevel" ...); empty for another type.
std::string ContourTypeText(int16 contourType);

// The records that the contour computation writes before its grid values: title, case, type, zone,
// encoding (single-precision floats), metric, spacing, node counts, reference index (1, 1), reference
// point, and the grid record's header. Puts the writer into single-precision mode with scale 1.
void WriteContourGridPrologue(FGridWriter& writer, int16 contourType, const std::vector<FGridZonePoint>& zone,
                              float spacing, int16 ni, int16 nj, double x0, double y0);

// The no-value marker of grid nodes.
inline constexpr float GridNoValue = -10000.0f;
