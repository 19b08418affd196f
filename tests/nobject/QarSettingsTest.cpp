/*
 * Runs the ini readers against a qar.ini in a temporary folder that is absent, written whole by
 * Write, or created through WriteIniString. The readers are free functions with no handle passed
 * between them, so the file on disk is the only state a test sets up.
 */
#include "NOBJECT/QarSettings.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {
class QarSettings : public ::testing::Test {
protected:
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // next read.
    void Write(const std::string& text) { std::ofstream(dir / "qar.ini", std::ios::trunc) << text; }
    ScopedIniDir dir;
};
} // namespace

TEST_F(QarSettings, MissingFileLeavesSwitchesOffAndTextsEmpty) {
    // Starts as "x" so that the empty string expected below proves the reader wrote to the buffer.
    char buffer[256] = "x";
    EXPECT_EQ(ReadDiagnosticsHorizontal(), 0);
    EXPECT_EQ(ReadDiagnosticsVertical(), 0);
    EXPECT_EQ(ReadDiagnosticsParallel(), 0);
    EXPECT_EQ(ReadSkipInputCheck(), 0);
    EXPECT_EQ(ReadDiagnosticsEmission(), 0);
    EXPECT_EQ(ReadIniInt("QARDEBUG"), 0);
    EXPECT_EQ(ReadMasterDictionary(buffer, 100), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(ReadNMPlotExecutable(buffer, 256), 0);
    EXPECT_TRUE(IsDiskSpaceCheckOn());
}

TEST_F(QarSettings, ReadsEachSectionAnew) {
    Write("[Diagnostics]\nhorizontal=1\nvertical=2\nparallel=3\nskipInputCheck=1\nemission=1\n"
          "[NMPLOT]\nNMPlotExecutable=/usr/lib/qar/contour\n[QAR]\nMasterDictionary=qar.dic\nQARDEBUG=1\n");
    char buffer[256];
    EXPECT_EQ(ReadDiagnosticsHorizontal(), 1);
    EXPECT_EQ(ReadDiagnosticsVertical(), 2);
    EXPECT_EQ(ReadDiagnosticsParallel(), 3);
    EXPECT_EQ(ReadSkipInputCheck(), 1);
    EXPECT_EQ(ReadDiagnosticsEmission(), 1);
    // Text readers return the length without the terminator: 20 for this path, 7 for qar.dic.
    EXPECT_EQ(ReadNMPlotExecutable(buffer, 256), 20);
    EXPECT_STREQ(buffer, "/usr/lib/qar/contour");
    EXPECT_EQ(ReadMasterDictionary(buffer, 100), 7);
    EXPECT_EQ(ReadIniInt("QARDEBUG"), 1);
    // A second file with another value shows that nothing is remembered from the first read.
    Write("[Diagnostics]\nhorizontal=0\n");
    EXPECT_EQ(ReadDiagnosticsHorizontal(), 0);
}

// "none" stays on, so the whole word is compared and not its first letters.
TEST_F(QarSettings, DiskSpaceCheckIsOffOnlyForNo) {
    struct {
        const char* value;
        bool on;
    } cases[] = {{"no", false}, {"No", false}, {"NO", false}, {"0", true},
                 {"OFF", true}, {"", true},    {"yes", true}, {"none", true}};
    for (const auto& c : cases) {
        Write(std::string("[QAR]\nDiskSpaceCheck=") + c.value + "\n");
        EXPECT_EQ(IsDiskSpaceCheckOn(), c.on) << c.value;
    }
}

TEST_F(QarSettings, MarginsWrittenBackAsText) {
    ASSERT_TRUE(WriteIniString("HMARGIN", "0.75"));
    char buffer[19];
    EXPECT_EQ(ReadIniString("HMARGIN", buffer, 19), 4);
    EXPECT_STREQ(buffer, "0.75");
}
