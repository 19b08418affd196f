/*
 * Checks the grid file writer against bytes laid out by hand, then feeds files to the two readers.
 * Single records go through a helper that writes them to a temporary file and drops the end
 * record; whole files are compared with a layout that spells out each record in order. Writer
 * settings such as floating point, precision and scale have to be set before the records that
 * depend on them. The whole-file reader must refuse damaged input with an error text, while the
 * header reader keeps whatever it found before the damage.
 */
#include "CALCSND/contourfiles/GridFile.h"
#include "CALCSND/contourfiles/FGridWriter.h"
#include "CALCSND/contourfiles/GridReader.h"

#include "ContourTestFiles.h"
#include "TempDir.h"

#include <cstring>
#include <gtest/gtest.h>

using contourtest::FileBytes;
using Bytes = std::vector<unsigned char>;

namespace {

// Expected file content, built byte by byte.
struct Expect {
    Bytes b;
    // Stops at the terminating zero, so zero bytes have to come from the numeric methods.
    // Returning the object lets a record be written as one chain in file order.
    Expect& Chars(const char* s) {
        b.insert(b.end(), s, s + std::strlen(s));
        return *this;
    }
    // Shifting puts the low byte first whatever the byte order of the machine: 91 becomes 5b 00 00
    // 00.
    Expect& Le32(uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<unsigned char>(v >> (8 * k)));
        return *this;
    }
    // Copies the bit pattern instead of converting the value, so 1.0f (0x3f800000) is appended as
    // 00 00 80 3f.
    Expect& F32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return Le32(u);
    }
    Expect& F64(double d) {
        uint64_t u;
        std::memcpy(&u, &d, 8);
        Le32(static_cast<uint32_t>(u));
        return Le32(static_cast<uint32_t>(u >> 32));
    }
};

// Turns pairs of hex digits into bytes. Blanks may stand between pairs but not inside one, because
// the pointer moves on by two characters after each byte.
Bytes Hex(const char* hex) {
    Bytes b;
    for (const char* p = hex; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        unsigned v;
        std::sscanf(p, "%2x", &v);
        b.push_back(static_cast<unsigned char>(v));
        p += 2;
    }
    return b;
}

template <class Fn> Bytes Written(Fn fn) {
    TempDir dir;
    std::string path = dir / "t.grd";
    {
        // The writer lives only in this inner block, so it is destroyed before the file is read
        // back.
        FGridWriter w(path);
        fn(w);
        w.WriteEnd();
    }
    Bytes all = FileBytes(path);
    // Leave out the end record, checked on its own.
    EXPECT_GE(all.size(), 8u);
    // Eight bytes are the end record: its four-character tag and a zero size.
    all.resize(all.size() - 8);
    return all;
}

} // namespace

// The size word after each tag counts four-byte words, not bytes. A text takes one word for its
// length plus its characters filled up with blanks to whole words: 14 characters fill 16 bytes, so
// the size is 1 + 4 = 5, while the length word still says 14. Each case gets a new writer, so
// settings made in one do not reach the next.
TEST(GridWriter, RecordsAreByteExact) {
    struct Case {
        const char* name;
        std::function<void(FGridWriter&)> write;
        const char* hex;
    } cases[] = {
        {"title", [](FGridWriter& w) { w.WriteTitle(); },
         "5449544c 04000000 4772696456657273 01000000 00000000"},
        // Tag, size 3, length 8, eight characters, no fill: 20 bytes.
        {"case", [](FGridWriter& w) { w.WriteCase("QAR 1.0b"); },
         "43415345 03000000 08000000 5141522031 2e3062"},
        // Tag, size 2, length 3, "DNL" and one space: 16 bytes.
        {"metric", [](FGridWriter& w) { w.WriteMetric(); }, "4d545243 02000000 03000000 444e4c20"},
        {"sound level", [](FGridWriter& w) { w.WriteText("QAR=SoundLevel"); },
         "54455854 05000000 0e000000 5141523d536f756e644c6576656c 2020"},
        {"noise reduction", [](FGridWriter& w) { w.WriteText("QAR=NoiseReduction"); },
         "54455854 06000000 12000000 5141523d4e6f697365526564756374696f6e 2020"},
        {"level difference", [](FGridWriter& w) { w.WriteText("QAR=LevelDifference"); },
         "54455854 06000000 13000000 5141523d4c6576656c446966666572656e6365 20"},
        {"single floats",
         [](FGridWriter& w) {
             // Without these two settings the same call writes the integer form, as the next case
             // shows.
             w.floatingPoint = 1;
             w.precision = 1;
             w.WriteEncoding();
         },
         "4445434d 02000000 464c4f54 01000000"},
        {"scaled integers", [](FGridWriter& w) { w.WriteEncoding(); }, "4445434d 02000000 494e5447 00000000"},
        {"node counts", [](FGridWriter& w) { w.WriteNodeCounts(13, 7); },
         "4e494e4a 02000000 0d000000 07000000"},
        {"reference index as floats",
         [](FGridWriter& w) {
             // The index is passed as the integer 1 but follows the encoding of the file, so it
             // appears as 1.0f, 0000803f.
             w.floatingPoint = 1;
             w.precision = 1;
             w.WriteReferenceIndex(1, 1);
         },
         "49524a52 02000000 0000803f 0000803f"},
        {"spacing as doubles",
         [](FGridWriter& w) {
             // Precision 2 makes each number eight bytes long, so two numbers give a size of four
             // words instead of two.
             w.floatingPoint = 1;
             w.precision = 2;
             w.WriteSpacing(100.0, 0.5);
         },
         "4449444a 04000000 0000000000005940 000000000000e03f"},
        {"scaled values truncate toward zero",
         [](FGridWriter& w) {
             // Each value is multiplied by the scale and cut to an integer: 12.37 gives 123.7 and
             // then 123 (7b), -12.37 gives -123 (85ffffff) where rounding down would give -124,
             // and 7 gives 70 (46). The three calls pass a double, a float and an int16.
             w.scale = 10.0;
             w.WriteValue(12.37);
             w.WriteValue(-12.37f);
             w.WriteValue(int16{7});
         },
         "7b000000 85ffffff 46000000"},
        // A grid's size is the full count of value words, also beyond 16 bits.
        {"large grid header",
         [](FGridWriter& w) {
             // 200 by 200 nodes are 40000 words, 0x9c40, which would turn negative in a signed
             // 16-bit count.
             w.floatingPoint = 1;
             w.WriteGridHeader(200, 200);
         },
         "47524944 409c0000"},
        // An empty string takes only its length word.
        {"empty case", [](FGridWriter& w) { w.WriteCase(""); }, "43415345 01000000 00000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Written(c.write), Hex(c.hex));
    }
}

TEST(GridWriter, EndRecordIsTagAndZeroSize) {
    TempDir dir;
    {
        FGridWriter w(dir / "e.grd");
        w.WriteEnd();
        // A successful Close has to be reported here, as the counterpart of the file that cannot
        // be created.
        EXPECT_TRUE(w.Close());
    }
    EXPECT_EQ(FileBytes(dir / "e.grd"), Hex("454e4446 00000000"));
}

TEST(GridWriter, GridOfSevenByThirteenHasSize91And364BytesOfFloats) {
    Bytes b = Written([](FGridWriter& w) {
        w.floatingPoint = 1;
        w.precision = 1;
        // The header announces 7 * 13 = 91 words, and the caller must then write exactly that many
        // values. The values all differ, so a lost or swapped one shows up in the comparison.
        w.WriteGridHeader(7, 13);
        for (int k = 0; k < 91; ++k)
            w.WriteValue(static_cast<float>(k));
    });
    ASSERT_EQ(b.size(), 8u + 364u);
    Expect e;
    e.Chars("GRID").Le32(91);
    for (int k = 0; k < 91; ++k)
        e.F32(static_cast<float>(k));
    EXPECT_EQ(b, e.b);
}

TEST(GridWriter, SubgridOfFiveByFiveIs8Plus88Bytes) {
    Bytes b = Written([](FGridWriter& w) {
        w.floatingPoint = 1;
        w.precision = 1;
        // The size word covers more than the values: two words for the names, four for position
        // and counts, and 16 values make 22 words, or 88 bytes. Note that counts of 5 by 5 go with
        // 16 values here, not 25.
        w.WriteSubgridHeader("0000", "GRID", 3, 5, 5, 5);
        for (int k = 0; k < 16; ++k)
            w.WriteValue(60.0f + k);
    });
    ASSERT_EQ(b.size(), 8u + 88u);
    Expect e;
    e.Chars("SUBG").Le32(22).Chars("0000").Chars("GRID").Le32(3).Le32(5).Le32(5).Le32(5);
    for (int k = 0; k < 16; ++k)
        e.F32(60.0f + k);
    EXPECT_EQ(b, e.b);
}

TEST(GridWriter, ZoneTextHasTwoDecimals) {
    // The number after the equals sign is the count of points, which the header reader later
    // checks against the points listed.
    EXPECT_EQ(FormatZoneText({{0, 0}, {100, 0}, {0, 50}}), "ZONE=3(0.00,0.00)(100.00,0.00)(0.00,50.00)");
    EXPECT_EQ(ContourTypeText(3), "");
}

namespace {
// The whole file of a primary grid as the contour computation writes it.
Expect PrimaryFile(const char* zone, float s, int ni, int nj, float x0, float y0,
                   const std::vector<float>& v) {
    // Stops after the values of the primary grid. Callers append subgrid records, if any, and the
    // end record themselves.
    Expect e;
    std::size_t n = std::strlen(zone);
    e.Chars("TITL").Le32(4).Chars("GridVers").Le32(1).Le32(0);
    e.Chars("CASE").Le32(3).Le32(8).Chars("QAR 1.0b");
    e.Chars("TEXT").Le32(5).Le32(14).Chars("QAR=SoundLevel  ");
    // (n - 1) / 4 + 1 rounds the characters up to whole words, and one more word holds the length.
    // The square zone below has 74 characters: 73 / 4 = 18, plus 2 is 20 words, which is 76 filled
    // bytes and the length. The text must not be empty, since n - 1 is unsigned.
    e.Chars("TEXT").Le32(static_cast<uint32_t>((n - 1) / 4 + 2)).Le32(static_cast<uint32_t>(n)).Chars(zone);
    // Fills the last word with blanks; the length word keeps the unfilled count so that a reader
    // can drop them.
    for (std::size_t k = n; k % 4 != 0; ++k)
        e.Chars(" ");
    e.Chars("DECM").Le32(2).Chars("FLOT").Le32(1);
    e.Chars("MTRC").Le32(2).Le32(3).Chars("DNL ");
    e.Chars("DIDJ").Le32(2).F32(s).F32(s);
    e.Chars("NINJ").Le32(2).Le32(static_cast<uint32_t>(ni)).Le32(static_cast<uint32_t>(nj));
    e.Chars("IRJR").Le32(2).F32(1.0f).F32(1.0f);
    e.Chars("XRYR").Le32(2).F32(x0).F32(y0);
    // One word per node holds only because the values are single floats.
    e.Chars("GRID").Le32(static_cast<uint32_t>(ni * nj));
    for (float f : v)
        e.F32(f);
    return e;
}
} // namespace

TEST(GridWriter, SquareZoneOf600FeetIsAPrimaryGridOfSevenBySeven) {
    TempDir dir;
    std::vector<FGridZonePoint> zone{{1000, 2000}, {1600, 2000}, {1600, 2600}, {1000, 2600}};
    std::vector<float> values;
    // The first node has no value, which must be stored like any other number. The expected file
    // holds the values in exactly this order, with j running fastest.
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j)
            values.push_back(i == 0 && j == 0 ? GridNoValue : 50.0f + i + 0.25f * j);
    {
        FGridWriter w(dir / "temp.grd");
        // Sides of 600 at a spacing of 100 make six steps and so seven nodes each way. The test
        // sets no encoding itself: the prologue has to switch the writer to single floats, or the
        // values after it would be written as scaled integers.
        WriteContourGridPrologue(w, 0, zone, 100.0f, 7, 7, 1000.0, 2000.0);
        for (float v : values)
            w.WriteValue(v);
        w.WriteEnd();
        EXPECT_TRUE(w.Close());
    }
    Expect e = PrimaryFile("ZONE=4(1000.00,2000.00)(1600.00,2000.00)(1600.00,2600.00)(1000.00,2600.00)",
                           100.0f, 7, 7, 1000.0f, 2000.0f, values);
    e.Chars("ENDF").Le32(0);
    EXPECT_EQ(FileBytes(dir / "temp.grd"), e.b);
}

TEST(GridWriter, ZoneOf6000By3000FeetHasThirteenBySevenNodesAndOneSubgridLevel) {
    TempDir dir;
    std::vector<FGridZonePoint> zone{{0, 0}, {6000, 0}, {6000, 3000}, {0, 3000}};
    std::vector<float> values(13 * 7, 65.0f);
    std::vector<float> sub(16);
    for (int k = 0; k < 16; ++k)
        sub[static_cast<std::size_t>(k)] = 70.0f + 0.5f * k;
    {
        FGridWriter w(dir / "temp.grd");
        // 6000 / 500 + 1 = 13 and 3000 / 500 + 1 = 7. Unequal counts would reveal i and j being
        // exchanged, which the square grid cannot.
        WriteContourGridPrologue(w, 0, zone, 500.0f, 13, 7, 0.0, 0.0);
        for (float v : values)
            w.WriteValue(v);
        // Follows the last value of the primary grid directly and names that grid as its parent,
        // which the whole-file reader looks up.
        w.WriteSubgridHeader("0000", "GRID", 5, 3, 5, 5);
        for (float v : sub)
            w.WriteValue(v);
        w.WriteEnd();
    }
    Expect e = PrimaryFile("ZONE=4(0.00,0.00)(6000.00,0.00)(6000.00,3000.00)(0.00,3000.00)", 500.0f, 13, 7, 0,
                           0, values);
    e.Chars("SUBG").Le32(22).Chars("0000").Chars("GRID").Le32(5).Le32(3).Le32(5).Le32(5);
    for (float v : sub)
        e.F32(v);
    e.Chars("ENDF").Le32(0);
    EXPECT_EQ(FileBytes(dir / "temp.grd"), e.b);

    // The whole-file reader gives the same grid back.
    GridFileData data;
    std::string error;
    ASSERT_TRUE(ReadGridFile(dir / "temp.grd", data, error)) << error;
    EXPECT_EQ(data.caseText, "QAR 1.0b");
    EXPECT_EQ(data.metric, "DNL");
    // The two texts are the contour type and the zone.
    ASSERT_EQ(data.texts.size(), 2u);
    EXPECT_EQ(data.texts[0], "QAR=SoundLevel");
    EXPECT_EQ(data.ni, 13);
    EXPECT_EQ(data.nj, 7);
    EXPECT_EQ(data.di, 500.0);
    EXPECT_EQ(data.grid.size(), 91u);
    ASSERT_EQ(data.subgrids.size(), 1u);
    EXPECT_EQ(data.subgrids[0].name, "0000");
    EXPECT_EQ(data.subgrids[0].parent, "GRID");
    EXPECT_EQ(data.subgrids[0].i, 5);
    EXPECT_EQ(data.subgrids[0].j, 3);
    // The last value written: 70 + 0.5 * 15.
    EXPECT_EQ(data.subgrids[0].values[15], 77.5);

    // And the header reader its contour type and zone.
    QARGridReader reader(dir / "temp.grd");
    reader.ReadHeader();
    EXPECT_EQ(reader.contourType, 0);
    // Stops the test here if the count is wrong, since the next lines index into the points.
    ASSERT_EQ(reader.zonePoints, 4);
    EXPECT_EQ(reader.zoneX[1], 6000.0f);
    EXPECT_EQ(reader.zoneY[2], 3000.0f);
}

TEST(GridWriter, FileThatCannotBeCreatedIsReported) {
    TempDir dir;
    // The folder is missing, so opening fails. The writes that follow must be harmless, and the
    // failure must still be visible both before and at closing.
    FGridWriter w(dir.path() + "/missing/temp.grd");
    w.WriteHeader();
    w.WriteEnd();
    EXPECT_FALSE(w.IsGood());
    EXPECT_FALSE(w.Close());
}

namespace {
// A file of the given text records around a small grid.
std::string HeaderFile(const TempDir& dir, const std::vector<std::string>& before,
                       const std::vector<std::string>& after = {}) {
    // The writer is destroyed on return, so callers open a finished file. Each call in the same
    // folder overwrites the previous file.
    std::string path = dir / "h.grd";
    FGridWriter w(path);
    w.floatingPoint = 1;
    w.precision = 1;
    w.WriteTitle();
    w.WriteCase("QAR 1.0b");
    for (const std::string& t : before)
        w.WriteText(t);
    w.WriteEncoding();
    // Announces four values, matching the loop below; any other number would make a reader look
    // for the next tag in the wrong place.
    w.WriteGridHeader(2, 2);
    for (int k = 0; k < 4; ++k)
        w.WriteValue(1.0f);
    for (const std::string& t : after)
        w.WriteText(t);
    w.WriteEnd();
    return path;
}
} // namespace

TEST(QARGridReader, ContourTypeAndZoneFromTheirTexts) {
    struct Case {
        const char* name;
        std::vector<std::string> before, after;
        // -1 means that no known type was found. The first type text decides even if its name is
        // unknown, so a valid one after it is not used.
        int16 type;
        // A zone that cannot be used leaves 0. Surplus points are ignored, but too few points, or
        // a point that does not parse, discard the whole zone. A count below three also ends the
        // reading, so the type after it stays -1.
        int16 points;
    } cases[] = {
        {"sound level", {"QAR=SoundLevel", "ZONE=3(0.00,0.00)(100.00,0.00)(0.00,50.00)"}, {}, 0, 3},
        {"noise reduction", {"QAR=NoiseReduction"}, {}, 1, 0},
        {"level difference", {"ZONE=3(1,2)(3,4)(5,6)", "QAR=LevelDifference"}, {}, 2, 3},
        {"unknown type is found but unchanged", {"QAR=Other", "QAR=SoundLevel"}, {}, -1, 0},
        {"type without = ends the reading", {"QAR", "ZONE=3(1,2)(3,4)(5,6)"}, {}, -1, 0},
        {"more points listed than counted", {"ZONE=3(1,2)(3,4)(5,6)(7,8)"}, {}, -1, 3},
        {"fewer points listed than counted", {"ZONE=4(1,2)(3,4)(5,6)"}, {}, -1, 0},
        {"fewer than three points", {"ZONE=2(1,2)(3,4)", "QAR=NoiseReduction"}, {}, -1, 0},
        {"point without comma", {"ZONE=3(1,2)(3 4)(5,6)"}, {}, -1, 0},
        {"only the first zone counts", {"ZONE=3(1,2)(3,4)(5,6)", "ZONE=4(1,2)(3,4)(5,6)(7,8)"}, {}, -1, 3},
        {"texts after the grid are read", {"NOTE=x"}, {"QAR=NoiseReduction", "ZONE=3(1,2)(3,4)(5,6)"}, 1, 3},
        {"no texts", {}, {}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        QARGridReader reader(HeaderFile(dir, c.before, c.after));
        reader.ReadHeader();
        EXPECT_EQ(reader.contourType, c.type);
        EXPECT_EQ(reader.zonePoints, c.points);
        // The coordinate list must match the count, so a rejected zone may not leave half of its
        // points behind.
        EXPECT_EQ(reader.zoneX.size(), static_cast<std::size_t>(c.points));
    }
}

TEST(QARGridReader, ZonePointsInOrder) {
    TempDir dir;
    QARGridReader reader(HeaderFile(dir, {"ZONE=3(0.00,0.00)(100.00,0.00)(0.00,50.00)"}));
    reader.ReadHeader();
    ASSERT_EQ(reader.zonePoints, 3);
    // Coordinates are kept in two parallel lists, where the same index in both gives one point.
    EXPECT_EQ(reader.zoneX, (std::vector<float>{0, 100, 0}));
    EXPECT_EQ(reader.zoneY, (std::vector<float>{0, 0, 50}));
}

TEST(QARGridReader, SizePastTheEndStopsWithWhatWasFound) {
    TempDir dir;
    std::string path = HeaderFile(dir, {"QAR=LevelDifference"});
    Bytes b = FileBytes(path);
    // Cut the file inside the grid record: its size now points past the end.
    b.resize(b.size() - 12);
    // The file ended in four values and the end record, 24 bytes in all. Cutting 12 leaves three
    // values under a size that still says four.
    contourtest::WriteFile(path, std::string(b.begin(), b.end()));
    QARGridReader reader(path);
    reader.ReadHeader();
    EXPECT_EQ(reader.contourType, 2);
    EXPECT_TRUE(reader.AtEnd());

    // A text whose length points past the end reads what is there.
    std::string cut = dir / "cut.grd";
    Expect e;
    // Announces 400 characters where only 18 follow; the type must still be recognised from those.
    e.Chars("TEXT").Le32(100).Le32(400).Chars("QAR=NoiseReduction");
    contourtest::WriteFile(cut, std::string(e.b.begin(), e.b.end()));
    QARGridReader r2(cut);
    r2.ReadHeader();
    EXPECT_EQ(r2.contourType, 1);
}

TEST(QARGridReader, MissingFileReadsNothing) {
    QARGridReader reader("/nonexistent/dir/none.grd");
    EXPECT_FALSE(reader.IsOpen());
    // Reading without an open file is allowed and leaves the starting values as they are.
    reader.ReadHeader();
    EXPECT_EQ(reader.contourType, -1);
    EXPECT_EQ(reader.zonePoints, 0);
}

TEST(GridFile, DamagedFilesGiveAClearError) {
    TempDir dir;
    std::string good = dir / "good.grd";
    contourtest::GridFileBuilder(
        good, [](double x, double) { return static_cast<float>(x); }, 0, 0, 10, 3, 3)
        .Write();
    Bytes g = FileBytes(good);
    // Works on a copy of the good file and overwrites one four-byte word, low byte first, so each
    // case carries a single fault.
    auto patched = [&](std::size_t at, uint32_t v) {
        Bytes b = g;
        for (int k = 0; k < 4; ++k)
            b[at + static_cast<std::size_t>(k)] = static_cast<unsigned char>(v >> (8 * k));
        return b;
    };
    // Offset of the GRID record's size: after the prologue records up to XRYR.
    std::size_t gridSize = 0;
    // Finds the first tag by its exact capitals, which the "GridVers" in the title does not match.
    // The size word follows right after the tag.
    for (std::size_t k = 0; k + 4 <= g.size(); ++k)
        if (std::memcmp(&g[k], "GRID", 4) == 0) {
            gridSize = k + 4;
            break;
        }
    // Zero means the tag was not found, and patching there would damage the title instead of the
    // grid size.
    ASSERT_GT(gridSize, 0u);
    Bytes withSubgrid;
    {
        std::string p = dir / "sub.grd";
        FGridWriter w(p);
        WriteContourGridPrologue(w, 0, {}, 10.0f, 3, 3, 0, 0);
        for (int k = 0; k < 9; ++k)
            w.WriteValue(1.0f);
        // Well formed except for the parent "XXXX", which no grid in the file has.
        w.WriteSubgridHeader("0000", "XXXX", 1, 1, 5, 5);
        for (int k = 0; k < 16; ++k)
            w.WriteValue(1.0f);
        w.WriteEnd();
        // Closed explicitly because the file is read while the writer still exists.
        w.Close();
        withSubgrid = FileBytes(p);
    }
    // The grid has 3 by 3 nodes, so a size of 8 disagrees with the nine expected. 0xffffffff is -1
    // as a signed size. Cutting 14 bytes takes the end record and six bytes of values, ending the
    // file in the middle of a float.
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty file", {}},
        {"not a grid file", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
        {"no end record", Bytes(g.begin(), g.end() - 8)},
        {"cut inside the grid", Bytes(g.begin(), g.end() - 14)},
        {"grid size not matching the counts", patched(gridSize, 8)},
        {"grid size past the end", patched(gridSize, 0x7fffffff)},
        {"negative size", patched(gridSize, 0xffffffff)},
        {"subgrid of an unknown parent", withSubgrid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string p = dir / "bad.grd";
        contourtest::WriteFile(p, std::string(c.bytes.begin(), c.bytes.end()));
        GridFileData data;
        std::string error;
        EXPECT_FALSE(ReadGridFile(p, data, error));
        EXPECT_FALSE(error.empty());
        // The header reader never fails hard on the same bytes.
        QARGridReader reader(p);
        // Nothing is compared: the call only has to return on these bytes.
        reader.ReadHeader();
    }
    GridFileData data;
    std::string error;
    // The undamaged file must still be accepted, which shows that the refusals above come from the
    // damage.
    EXPECT_TRUE(ReadGridFile(good, data, error)) << error;
    EXPECT_FALSE(ReadGridFile(dir / "none.grd", data, error));
}
