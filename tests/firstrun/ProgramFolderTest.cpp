// The program's folder as the build leaves it (./run.sh builds the program and starts it from there): the
// program, and beside it everything it starts or reads, found the way the program finds it.
#include "FirstRunFixture.h"

#include "CALCSND/contourfiles/FNMPlotInterface.h"
#include "NOBJECT/document/FRecentRuns.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {
bool Executable(const fs::path& file) {
    return fs::is_regular_file(file) && access(file.c_str(), X_OK) == 0;
}
} // namespace

TEST(ProgramFolder, HoldsTheProgramAndEverythingItStartsOrReadsBesideIt) {
    const fs::path folder = fs::path(ModulePath()).parent_path();
    ASSERT_TRUE(Executable(folder / "kolmqar")) << "these tests run beside the program, in " << folder;
    // With no entry in qar.ini the contour commands take the contouring program beside the program, and
    // copy its template from there.
    ScopedIniDir ini;
    TempDir run;
    const FNMPlotInterface files(run.path(), "", (folder / "kolmqar").string());
    EXPECT_EQ(files.status, 0) << "Unable to locate the contouring program beside " << folder;
    EXPECT_EQ(fs::path(files.executable), folder / ContourProgramName);
    EXPECT_TRUE(Executable(files.executable));
    EXPECT_TRUE(std::ifstream(files.templatePath).good()) << files.templatePath;
    EXPECT_EQ(fs::path(files.templatePath).parent_path(), folder);
    // The drawing kit's message files (QZLINK) and the example run the first start copies.
    EXPECT_TRUE(fs::is_directory(folder / "qzlink" / "MSG"));
    EXPECT_TRUE(IsRunFolder((folder / "examples" / "example-site").string()));
}
