/*
 * Fixes the DXF text of contour sets by writing entities to a temporary directory, comparing the
 * result line by line and reading it back. An entity is written when its layer equals the
 * requested name exactly and its type is polyline, text or point. Lines checks and strips the line
 * ends, so that listings compare as plain strings. Other tests cover number formatting, the
 * extension and filter of each kind of set, and bad paths or damaged input.
 */
#include "CALCSND/contourfiles/ContourSetFile.h"

#include "ContourTestFiles.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using contourtest::FileBytes;
using contourtest::FileLines;

namespace {
const std::string Layer = "Contr DXF";

ContourSetEntity Polyline(const std::string& layer, std::vector<ContourSetVertex> v) {
    ContourSetEntity e;
    e.type = ContourSetPolyline;
    e.layer = layer;
    e.vertices = std::move(v);
    return e;
}
ContourSetEntity Point(const std::string& layer, double x, double y, double z) {
    ContourSetEntity e;
    e.type = ContourSetPoint;
    e.layer = layer;
    e.position = {x, y, z};
    return e;
}
// The alignment x of 150 differs from the position x of 10, so mixing up group codes 10 and 11
// would show in a listing.
ContourSetEntity Text(const std::string& layer) {
    ContourSetEntity e;
    e.type = ContourSetText;
    e.layer = layer;
    e.position = {10, 20, 0};
    e.height = 12.5;
    e.text = "65";
    e.justification = 1;
    e.alignX = 150;
    e.alignY = 20;
    return e;
}

// The file's lines without their CR LF ends (every line must have both).
std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines = FileLines(path);
    for (std::string& l : lines) {
        // EXPECT, because gtest's ASSERT macros return without a value and this function returns a
        // vector. Execution goes on after a failure, hence the repeated test before pop_back,
        // which is undefined on an empty string.
        EXPECT_TRUE(!l.empty() && l.back() == '\r') << l;
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
    }
    return lines;
}
} // namespace

TEST(ContourSetFile, EmptyLayerIsEightLines) {
    TempDir dir;
    // The only point lies on another layer, so just the section frame remains: four pairs of code
    // and value, eight lines.
    std::vector<ContourSetEntity> entities{Point("DXF W", 1, 2, 3)};
    ASSERT_TRUE(WriteContourSetDXF(&entities, Layer, dir / "a.slc"));
    EXPECT_EQ(Lines(dir / "a.slc"),
              (std::vector<std::string>{"  0", "SECTION", "  2", "ENTITIES", "  0", "ENDSEC", "  0", "EOF"}));
}

TEST(ContourSetFile, NoEntityListGivesAnEmptyFile) {
    TempDir dir;
    ASSERT_TRUE(WriteContourSetDXF(nullptr, Layer, dir / "a.nrc"));
    EXPECT_TRUE(FileBytes(dir / "a.nrc").empty());
}

TEST(ContourSetFile, EntityForms) {
    TempDir dir;
    ContourSetEntity other;
    other.type = 2; // a line: not part of a contour set
    other.layer = Layer;
    // Six entities go in and four come out, in the same order: "contr dxf" fails the
    // case-sensitive layer match, and type 2 is dropped.
    std::vector<ContourSetEntity> entities{
        Polyline(Layer, {{1, 2, 65}, {3.5, 4, 65}}),
        Polyline(Layer, {}),
        Point("contr dxf", 9, 9, 9),
        Text(Layer),
        other,
        Point(Layer, 1234567.8, 98.75, 63.4),
    };
    ASSERT_TRUE(WriteContourSetDXF(&entities, Layer, dir / "a.ldc"));
    std::vector<std::string> expected{
        "  0", "SECTION", "  2", "ENTITIES",
        // polyline
        "  0", "POLYLINE", "  8", "Contr DXF", " 66", "1", "  0", "VERTEX", "  8", "Contr DXF", " 10", "1",
        " 20", "2", " 30", "65", "  0", "VERTEX", "  8", "Contr DXF", " 10", "3.5", " 20", "4", " 30", "65",
        "  0", "SEQEND",
        // polyline without vertices
        "  0", "POLYLINE", "  8", "Contr DXF", " 66", "1", "  0", "SEQEND",
        // text
        "  0", "TEXT", "  8", "Contr DXF", " 10", "10", " 20", "20", " 40", "12.5", "  1", "65", " 72", "1",
        " 11", "150", " 21", "20",
        // grid node: every digit of a projected coordinate is kept
        "  0", "POINT", "  8", "Contr DXF", " 10", "1234567.8", " 20", "98.75", " 30", "63.4",
        //
        "  0", "ENDSEC", "  0", "EOF"};
    EXPECT_EQ(Lines(dir / "a.ldc"), expected);

    // Read back as written.
    std::vector<ContourSetEntity> back;
    std::string error;
    ASSERT_TRUE(ReadContourSetDXF(dir / "a.ldc", back, error)) << error;
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[0].type, ContourSetPolyline);
    ASSERT_EQ(back[0].vertices.size(), 2u);
    EXPECT_EQ(back[0].vertices[1].x, 3.5);
    EXPECT_EQ(back[0].layer, Layer);
    EXPECT_TRUE(back[1].vertices.empty());
    EXPECT_EQ(back[2].text, "65");
    EXPECT_EQ(back[2].height, 12.5);
    EXPECT_EQ(back[2].justification, 1);
    EXPECT_EQ(back[2].alignX, 150);
    EXPECT_EQ(back[3].position.x, 1234567.8);
    EXPECT_EQ(back[3].position.z, 63.4);
}

TEST(ContourSetFile, NumbersReadBackExactly) {
    // Six significant digits would turn 1234567.8 into 1.23457e+06, so exact equality after strtod
    // shows that no needed digit is lost.
    for (double v : {150.0, 12.5, 0.0, -30.0, 1234567.8, 6543210.123456, 1e-7, 2.0 / 3.0})
        EXPECT_EQ(std::strtod(FormatContourSetReal(v).c_str(), nullptr), v) << FormatContourSetReal(v);
    // A padded 150.000000 would also pass the loop; this fixes the short form that the listings
    // expect.
    EXPECT_EQ(FormatContourSetReal(150), "150");
}

TEST(ContourSetFile, ExtensionsAndFilters) {
    EXPECT_EQ(ContourSetExtension(0), "slc");
    EXPECT_EQ(ContourSetExtension(1), "nrc");
    EXPECT_EQ(ContourSetExtension(2), "ldc");
    EXPECT_EQ(ContourSetExtension(5), "");
    EXPECT_EQ(ContourSetFilter(0), "Sound Level (*.slc)|*.slc|");
    EXPECT_EQ(ContourSetFilter(1), "Noise Reduction (*.nrc)|*.nrc|");
    EXPECT_EQ(ContourSetFilter(2), "Level Difference (*.ldc)|*.ldc|");
}

TEST(ContourSetFile, UnwritableOrDamagedFiles) {
    TempDir dir;
    std::vector<ContourSetEntity> entities;
    // The directory "missing" is never created, so the file cannot be opened; the list is empty
    // but not null.
    EXPECT_FALSE(WriteContourSetDXF(&entities, Layer, dir.path() + "/missing/a.slc"));

    // The cut-off text stops right after group code 10, before its value, and has neither SEQEND
    // nor ENDSEC.
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"no entities section", "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n"},
        {"cut off inside a polyline",
         "  0\nSECTION\n  2\nENTITIES\n  0\nPOLYLINE\n  8\nA\n  0\nVERTEX\n 10\n"},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        contourtest::WriteFile(dir / "bad.slc", c.text);
        // Fresh for each case, so a message left by one cannot satisfy the check for the next.
        std::vector<ContourSetEntity> back;
        std::string error;
        EXPECT_FALSE(ReadContourSetDXF(dir / "bad.slc", back, error));
        EXPECT_FALSE(error.empty());
    }
    std::vector<ContourSetEntity> back;
    std::string error;
    EXPECT_FALSE(ReadContourSetDXF(dir / "none.slc", back, error));
}
