#include "platform/base/FreshFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {
std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
} // namespace

// A link found at the file's place or at its temporary name is never written through: the file it names
// keeps its bytes, and the place holds the new file itself.
TEST(FreshFile, ALinkAtThePlaceOrBesideItIsNeverWrittenThrough) {
    for (const char* linked : {"grid.grd", "grid.grd.part"}) {
        SCOPED_TRACE(linked);
        TempDir outside;
        TempDir run;
        const std::string victim = outside / "victim.txt";
        Put(victim, "the user's own");
        fs::create_symlink(victim, run / linked);
        int error = -1;
        ASSERT_TRUE(WriteFileAfresh(run / "grid.grd", "new grid", &error));
        EXPECT_EQ(error, 0);
        EXPECT_EQ(Text(victim), "the user's own");
        EXPECT_FALSE(fs::is_symlink(run / "grid.grd"));
        EXPECT_EQ(Text(run / "grid.grd"), "new grid");
        EXPECT_FALSE(fs::exists(fs::symlink_status(run / "grid.grd.part"))) << "nothing is left beside it";
    }
}

// Until it is committed the place keeps the file of before; a discarded or failed file leaves nothing.
TEST(FreshFile, ThePlaceKeepsTheOldFileUntilTheNewOneIsWhole) {
    TempDir run;
    const std::string place = run / "qar.dxf";
    Put(place, "old drawing");
    {
        FFreshFile file(place);
        ASSERT_TRUE(file.IsOpen());
        // More than one block, so that some of it reaches the disk before the commit.
        ASSERT_TRUE(file.Write(std::string(200000, 'x')));
        EXPECT_EQ(Text(place), "old drawing");
        file.Discard();
    }
    EXPECT_EQ(Text(place), "old drawing");
    EXPECT_FALSE(fs::exists(run / "qar.dxf.part"));
    {
        FFreshFile file(place);
        ASSERT_TRUE(file.Write(std::string(200000, 'y')));
    } // never committed
    EXPECT_EQ(Text(place), "old drawing");
    EXPECT_FALSE(fs::exists(run / "qar.dxf.part"));
    {
        FFreshFile file(place);
        ASSERT_TRUE(file.Write(std::string(200000, 'z')));
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(Text(place), std::string(200000, 'z'));

    int error = 0;
    EXPECT_FALSE(WriteFileAfresh(run / "missing/qar.dxf", "x", &error));
    EXPECT_EQ(error, ENOENT);
}

TEST(FreshFile, ACopyAndAFolderAreMadeAfresh) {
    TempDir outside;
    TempDir run;
    Put(run / "objects.idx", "index");
    Put(outside / "victim", "kept");
    fs::create_symlink(outside / "victim", run / "copy.idx");
    int error = -1;
    ASSERT_TRUE(CopyFileAfresh(run / "objects.idx", run / "copy.idx", &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Text(run / "copy.idx"), "index");
    EXPECT_EQ(Text(outside / "victim"), "kept");
    EXPECT_FALSE(CopyFileAfresh(run / "none", run / "other", &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(fs::exists(run / "other"));

    fs::create_directory_symlink(outside.path(), run / "work.saving");
    EXPECT_FALSE(MakeFolderAfresh(run / "work.saving", &error)) << "a link at the name is no new folder";
    EXPECT_EQ(error, EEXIST);
    EXPECT_TRUE(MakeFolderAfresh(run / "fresh", &error));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(run / "fresh")));
}

// A file that cannot take its place (a folder is there): the failure says the system's reason, the folder
// keeps what it holds and nothing is left beside it.
TEST(FreshFile, ARenameThatFailsGivesTheSystemsError) {
    TempDir run;
    fs::create_directory(run / "temp.grd");
    Put(run / "temp.grd/kept", "kept");
    int error = 0;
    EXPECT_FALSE(WriteFileAfresh(run / "temp.grd", "new grid", &error));
    EXPECT_EQ(error, EISDIR);
    FFreshFile file(run / "temp.grd");
    ASSERT_TRUE(file.Write("new grid"));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Error(), EISDIR);
    EXPECT_EQ(Text(run / "temp.grd/kept"), "kept");
    EXPECT_FALSE(fs::exists(run / "temp.grd.part"));
}
