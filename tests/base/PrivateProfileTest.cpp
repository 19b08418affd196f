/*
 * Checks reading and writing of ini files through the profile calls, using a real file in a
 * temporary folder. The fixture writes raw text to qar.ini there, and the reads pass just the bare
 * file name, so the folder member must exist while they run. Most tests read section QAR through
 * the two short helpers.
 */
#include "platform/base/PrivateProfile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class PrivateProfile : public ::testing::Test {
protected:
    void Write(const std::string& text) {
        std::ofstream out(dir.path() + "/qar.ini", std::ios::binary | std::ios::trunc);
        out << text;
    }
    int Int(const char* key) { return GetPrivateProfileInt("QAR", key, 0, "qar.ini"); }
    // The size passed on includes the terminating zero and must not exceed the 300 bytes of the
    // local buffer. The returned count is checked against the text's length on each read, so a cut
    // text must report its cut length.
    std::string Text(const char* key, int size) {
        char buffer[300];
        int n = GetPrivateProfileString("QAR", key, "", buffer, size, "qar.ini");
        EXPECT_EQ(n, int(std::string(buffer).size()));
        return buffer;
    }
    ScopedIniDir dir;
};

} // namespace

TEST_F(PrivateProfile, IntegersTakeLeadingDigitsWithSign) {
    // B and C cover the signs, A trailing letters, D and E values without digits, and F blanks
    // around the number.
    Write("[QAR]\nA=12abc\nB=-7\nC=+3\nD=abc\nE=\nF= 42 \n[Other]\nG=9\n");
    EXPECT_EQ(Int("A"), 12);
    EXPECT_EQ(Int("B"), -7);
    EXPECT_EQ(Int("C"), 3);
    EXPECT_EQ(Int("D"), 0);
    EXPECT_EQ(Int("E"), 0);
    EXPECT_EQ(Int("F"), 42);
    EXPECT_EQ(Int("G"), 0) << "key of another section";
    EXPECT_EQ(Int("Missing"), 0);
}

TEST_F(PrivateProfile, MissingFileGivesDefaults) {
    EXPECT_EQ(Int("QARDEBUG"), 0);
    EXPECT_EQ(Text("MasterDictionary", 100), "");
    EXPECT_EQ(GetPrivateProfileInt("QAR", "X", 5, "qar.ini"), 5);
}

TEST_F(PrivateProfile, TextIsCutToTheBuffer) {
    Write("[qar]\nmasterdictionary = /opt/qar/dictionary \nLong=" + std::string(300, 'x') + "\n");
    EXPECT_EQ(Text("MasterDictionary", 100), "/opt/qar/dictionary") << "names are not case sensitive";
    // A size of 19 leaves room for 18 characters and the terminator.
    EXPECT_EQ(Text("Long", 19).size(), 18u);
    EXPECT_EQ(Text("Long", 256).size(), 255u);
}

TEST_F(PrivateProfile, EveryReadSeesTheFileAnew) {
    Write("[QAR]\nQARDEBUG=1\n");
    EXPECT_EQ(Int("QARDEBUG"), 1);
    // The second write replaces the whole file, so a value remembered from the first read would
    // show up as 1.
    Write("[QAR]\nQARDEBUG=2\n");
    EXPECT_EQ(Int("QARDEBUG"), 2);
}

TEST_F(PrivateProfile, WriteAddsOrReplacesKeepingTheRest) {
    Write("; settings\n[QAR]\nHMARGIN=0.5\n\n[NMPLOT]\nNMPlotExecutable=contour\n");
    // The three writes cover a key that exists, a new key in an existing section and a new
    // section.
    ASSERT_TRUE(WritePrivateProfileString("QAR", "HMARGIN", "0.75", "qar.ini"));
    ASSERT_TRUE(WritePrivateProfileString("QAR", "VMARGIN", "1", "qar.ini"));
    ASSERT_TRUE(WritePrivateProfileString("New", "Key", "v", "qar.ini"));
    EXPECT_EQ(Text("HMARGIN", 19), "0.75");
    EXPECT_EQ(Text("VMARGIN", 19), "1");
    char buffer[256];
    GetPrivateProfileString("NMPLOT", "NMPlotExecutable", "", buffer, 256, "qar.ini");
    EXPECT_STREQ(buffer, "contour");
    GetPrivateProfileString("New", "Key", "", buffer, 256, "qar.ini");
    EXPECT_STREQ(buffer, "v");
}

TEST_F(PrivateProfile, WriteCreatesTheFile) {
    ASSERT_TRUE(WritePrivateProfileString("QAR", "MasterDictionary", "dict", "qar.ini"));
    EXPECT_EQ(Text("MasterDictionary", 100), "dict");
}
