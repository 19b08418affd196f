/*
 * Checks how the kit finds its message file, appends reports to its error log, and reads and
 * writes through its file wrappers. The reporting tests build a ScopedKitDir, which points QZLINK
 * at a temporary folder, then call QZ_DISPLAY_MSG and read the log back. QZLINK belongs to the
 * whole process, so the folder object must be alive during those calls.
 */
#include <gtest/gtest.h>

#include "KitTestUtil.h"
#include "cadkit/qz_file.h"

TEST(KitMessages, MessageFilesAreUnderMsgOfQzlinkOrInTheCurrentFolder) {
    {
        ScopedKitDir kit;
        EXPECT_EQ(qz_kit_path("MSG", "QZMSG.DAT"), kit.path() + "/MSG/QZMSG.DAT");
        // A lower-case installation is found too.
        std::filesystem::remove(kit.path() + "/MSG");
        std::filesystem::create_directories(kit.path() + "/msg");
        kit.write("msg/qzmsg.dat", "x y\n");
        EXPECT_EQ(qz_kit_path("MSG", "QZMSG.DAT"), kit.path() + "/msg/qzmsg.dat");
    }
    const char* old = std::getenv("QZLINK");
    // The value is copied because unsetenv may leave the pointer from getenv dangling. The inner
    // block has ended, so its ScopedKitDir has already put back the earlier QZLINK.
    std::string saved = old ? old : "";
    unsetenv("QZLINK");
    EXPECT_EQ(qz_kit_path("MSG", "QZMSG.DAT"), "QZMSG.DAT");
    if (old)
        setenv("QZLINK", saved.c_str(), 1);
}

TEST(KitMessages, AReportAppendsTheMessageLineAndItsPlace) {
    ScopedKitDir kit("NOFILE\t\tabc\r\nABEND x\n");
    QZ_DISPLAY_MSG("NOFILE", 1, "qz_dxf_open");
    // The tabs after the code come out as one blank, while the message's own CR LF is kept. The
    // location line gets no newline, so the next report starts right behind it.
    EXPECT_EQ(kit.errors(), "NOFILE abc\r\nLocation: qz_dxf_open Error Nr: 1");
    QZ_DISPLAY_MSG("ABEND", 0, "qz_dxfi_read_tables_section");
    EXPECT_EQ(kit.errors(), "NOFILE abc\r\nLocation: qz_dxf_open Error Nr: 1ABEND x\n"
                            "Location: qz_dxfi_read_tables_section Error Nr: 0");
}

TEST(KitMessages, UnmatchedCodesWriteNothing) {
    ScopedKitDir kit("NOFILE\nnofile text\nNOFILEX text\n");
    QZ_DISPLAY_MSG("NOFILE", 1, "here"); // the only NOFILE line has no blank; case and prefix differ
    EXPECT_EQ(kit.errors(), "");
    QZ_DISPLAY_MSG("UNKNOWN", 1, "here");
    EXPECT_EQ(kit.errors(), "");
}

TEST(KitMessages, AMissingMessageFileIsSilent) {
    ScopedKitDir kit;
    QZ_DISPLAY_MSG("NOFILE", 1, "here");
    EXPECT_EQ(kit.errors(), "");
}

TEST(KitFiles, BlockReadsAndSeeks) {
    ScopedKitDir kit;
    kit.write("data.bin", std::string(91, 'x'));
    FILE* f = QZ_OPEN_FILE((kit.path() + "/data.bin").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[71];
    EXPECT_EQ(QZ_READ_FILE(f, buf, 71), 71);
    // A block is read in full or counts as nothing: 91 - 71 leaves 20 bytes, and the result is 0,
    // not 20.
    EXPECT_EQ(QZ_READ_FILE(f, buf, 71), 0); // only 20 bytes are left
    EXPECT_EQ(QZ_SEEK_FILE(f, 0, 0), 0);
    EXPECT_EQ(QZ_READ_FILE(f, buf, 71), 71);
    // Origin 2 counts from the end of the file, so -5 leaves exactly the five bytes read next.
    EXPECT_EQ(QZ_SEEK_FILE(f, -5, 2), 0);
    EXPECT_EQ(QZ_READ_FILE(f, buf, 5), 5);
    EXPECT_EQ(QZ_CLOSE_FILE(f), 0);
    EXPECT_EQ(QZ_OPEN_FILE((kit.path() + "/missing").c_str(), "rt"), nullptr);

    FILE* w = QZ_OPEN_FILE((kit.path() + "/out.txt").c_str(), "wt");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(QZ_WRITE_FILE(w, "abc", 3), 3);
    EXPECT_EQ(QZ_FLUSH_FILE(w), 0);
    QZ_CLOSE_FILE(w);
    EXPECT_EQ(kit.read("out.txt"), "abc");
}

TEST(KitMessages, TheInstalledMessageFileCarriesEveryCodeTheKitReports) {
    std::ifstream in(std::string(QAR_SOURCE_DIR) + "/resources/cadkit/MSG/QZMSG.DAT");
    std::stringstream text;
    text << in.rdbuf();
    ScopedKitDir kit(text.str());
    const char* codes[] = {"NOFILE",    "ABEND",    "UNKGROUP",  "UNKTABLE", "NOENTITIES",
                           "UNKENTITY", "NOMEMORY", "SPHRTHETA", "SPHRPHI"};
    for (const char* code : codes) {
        // The log grows through the loop, so the text past the old length is what this code added.
        size_t before = kit.errors().size();
        QZ_DISPLAY_MSG(code, 3, "here");
        std::string added = kit.errors().substr(before);
        EXPECT_EQ(added.rfind(std::string(code) + " ", 0), 0u) << code;
        EXPECT_NE(added.find("\nLocation: here Error Nr: 3"), std::string::npos) << code;
    }
}
