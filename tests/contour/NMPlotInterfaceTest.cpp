/*
 * Checks how the paths and the command line for an external contouring program are worked out, and
 * how its configuration is made from a template. The program's location comes from an entry in an
 * ini file, so a test first sets up its own ini folder, then writes the entry, and only then
 * constructs the interface object, which fills its paths at construction. The configuration writer
 * uses those paths, copies the template, replaces the values under certain markers and reports
 * failures through the object's status.
 */
#include "CALCSND/contourfiles/FNMPlotInterface.h"

#include "platform/base/PrivateProfile.h"

#include "ContourTestFiles.h"
#include "TempDir.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using contourtest::FileLines;
using contourtest::WriteFile;

namespace {
// Has to run before the interface object is constructed. A failed assertion here leaves only this
// helper, not the calling test.
void SetExecutable(const std::string& path) {
    ASSERT_TRUE(WritePrivateProfileString("NMPLOT", "NMPlotExecutable", path.c_str(), "qar.ini"));
}

// A tiny script with its execute bits set stands in for the contouring program.
void MakeExecutable(const std::string& path) {
    WriteFile(path, "#!/bin/sh\nexit 0\n");
    chmod(path.c_str(), 0755);
}
} // namespace

TEST(NMPlotInterface, FileSetAndCommandLine) {
    ScopedIniDir ini;
    SetExecutable("/opt/nmplot/nmplot");
    // The template is looked for beside the application, while everything else lies in the folder
    // of the run. The empty second argument selects temp.grd there.
    FNMPlotInterface files("/runs/site1", "", "/opt/app/qar");
    EXPECT_EQ(files.status, 0);
    EXPECT_EQ(files.templatePath, "/opt/app/qartmplt.cfg");
    EXPECT_EQ(files.configPath, "/runs/site1/qar.cfg");
    EXPECT_EQ(files.outputPath, "/runs/site1/nmplot.dxf");
    EXPECT_EQ(files.readBackPath, "/runs/site1/qar.dxf");
    EXPECT_EQ(files.gridPath, "/runs/site1/temp.grd");
    EXPECT_EQ(files.commandLine,
              "/opt/nmplot/nmplot /bat /anylevel /config /runs/site1/qar.cfg /runs/site1/temp.grd");
    EXPECT_EQ(files.Arguments(),
              (std::vector<std::string>{"/opt/nmplot/nmplot", "/bat", "/anylevel", "/config",
                                        "/runs/site1/qar.cfg", "/runs/site1/temp.grd"}));
}

TEST(NMPlotInterface, GivenGridAndPathsWithBlanksStayWhole) {
    ScopedIniDir ini;
    SetExecutable("/opt/contour program/qarcontour");
    FNMPlotInterface files("/home/u/My Runs/site 2/", "/home/u/saved grids/a b.grd", "/opt/app/qar");
    EXPECT_EQ(files.outputPath, "/home/u/My Runs/site 2/nmplot.dxf");
    EXPECT_EQ(files.gridPath, "/home/u/saved grids/a b.grd");
    // The arguments are kept as separate strings, so blanks in a path do not split it; splitting
    // the command line at blanks would give more than six. The closing slash of the run folder is
    // not doubled either.
    std::vector<std::string> args = files.Arguments();
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[0], "/opt/contour program/qarcontour");
    EXPECT_EQ(args[4], "/home/u/My Runs/site 2/qar.cfg");
    EXPECT_EQ(args[5], "/home/u/saved grids/a b.grd");
}

// Two runs contoured at the same time by the one contouring program: each configuration, naming its run's
// drawing, is the run's own, so neither program reads the other's and draws into the other run's folder.
TEST(NMPlotInterface, RunsContouredAtOnceEachHaveTheirOwnConfiguration) {
    ScopedIniDir ini;
    SetExecutable("/opt/nmplot/nmplot");
    FNMPlotInterface a("/runs/site1", "", "/opt/app/qar");
    FNMPlotInterface b("/runs/site2", "", "/opt/app/qar");
    EXPECT_NE(a.configPath, b.configPath);
    EXPECT_EQ(DirectoryOf(a.configPath), DirectoryOf(a.outputPath));
    EXPECT_EQ(DirectoryOf(b.configPath), DirectoryOf(b.outputPath));
}

TEST(NMPlotInterface, WithoutARunEverythingStaysEmpty) {
    ScopedIniDir ini;
    SetExecutable("/opt/nmplot/nmplot");
    FNMPlotInterface files("", "", "/opt/app/qar");
    // An empty run folder is not an error: the status stays 0, but no path or command is made even
    // though the program entry exists.
    EXPECT_EQ(files.status, 0);
    EXPECT_TRUE(files.templatePath.empty());
    EXPECT_TRUE(files.commandLine.empty());
    EXPECT_TRUE(files.Arguments().empty());
}

TEST(NMPlotInterface, MissingEntryFallsBackToTheProgramBesideOrFails) {
    ScopedIniDir ini;
    TempDir app;
    // No entry and no contouring program beside the program.
    FNMPlotInterface none("/runs/a", "", app / "qar");
    // The template path is filled even when no program is found; the paths of the run and the
    // command line stay empty.
    EXPECT_EQ(none.status, IDS_NO_NMPLOT_ENTRY);
    EXPECT_EQ(none.templatePath, app / "qartmplt.cfg");
    EXPECT_TRUE(none.configPath.empty());
    EXPECT_TRUE(none.commandLine.empty());

    // The same folder now holds a program under the expected name, so the same construction
    // succeeds without an ini entry.
    MakeExecutable(app / "qarcontour");
    FNMPlotInterface beside("/runs/a", "", app / "qar");
    EXPECT_EQ(beside.status, 0);
    EXPECT_EQ(beside.executable, app / "qarcontour");
    EXPECT_EQ(beside.configPath, "/runs/a/qar.cfg");
}

TEST(NMPlotInterface, DirectoryOf) {
    struct Case {
        const char* path;
        // The result keeps its closing slash, so a file name can be appended directly. A path
        // without a slash gives an empty string.
        const char* directory;
    } cases[] = {{"/opt/app/qar", "/opt/app/"}, {"/qar", "/"}, {"qar", ""}, {"a/b/", "a/b/"}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
    EXPECT_FALSE(ModulePath().empty());
}

namespace {
// The ini folder is declared first, so it exists before SetUp writes the entry and outlives the
// interface object.
struct ConfigFixture : ::testing::Test {
    ScopedIniDir ini;
    TempDir app;
    TempDir run;
    std::unique_ptr<FNMPlotInterface> files;

    void SetUp() override {
        // The entry alone is enough: no program is created at this path.
        SetExecutable(app / "qarcontour");
        files = std::make_unique<FNMPlotInterface>(run.path(), "", app / "qar");
    }
    std::vector<std::string> Write(const std::string& templateText, float low, float high, float step) {
        WriteFile(files->templatePath, templateText);
        EXPECT_TRUE(WriteNMPlotConfig(*files, low, high, step));
        return FileLines(files->configPath);
    }
    // The lines after the ">13" marker up to and including "-9999".
    static std::vector<std::string> Levels(const std::vector<std::string>& lines) {
        // The end is searched from the marker on, so only the terminator of this section can
        // match. The marker is left out of the result and the terminator kept.
        auto begin = std::find(lines.begin(), lines.end(), ">13");
        auto end = std::find(begin, lines.end(), "-9999");
        EXPECT_NE(end, lines.end());
        return {begin + 1, end + 1};
    }
};
// Two old lines under ">8" check that a whole section is replaced, not just its first line. ">20"
// is a marker whose values must survive.
const char* Template = "head\n>6\nold6\n>8\nold.dxf\nold too\n>13\n1\n1\n1\n 1.0e+00\n1\n-9999\n>20\nkept\n";
} // namespace

TEST_F(ConfigFixture, SoundLevelsGiveThirtyOneTriples) {
    std::vector<std::string> lines = Write(Template, 0, 150, 5);
    std::vector<std::string> expectedHead{"head", ">6", "4", ">8", run / "nmplot.dxf", ">13"};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), expectedHead);
    std::vector<std::string> levels = Levels(lines);
    // Two leading lines, 150 / 5 + 1 = 31 levels of three lines each, and the terminator: 96
    // lines.
    ASSERT_EQ(levels.size(), 2u + 93u + 1u);
    EXPECT_EQ(levels[0], "1");
    EXPECT_EQ(levels[1], "1");
    for (int k = 0; k < 31; ++k) {
        char expected[32];
        // The level is the middle line of its triple, so level k stands at index 3 + 3 * k, with a
        // blank in front of the number.
        std::snprintf(expected, sizeof expected, " %.6e", 5.0 * k);
        EXPECT_EQ(levels[2 + 3 * k], "1");
        EXPECT_EQ(levels[3 + 3 * k], expected);
        EXPECT_EQ(levels[4 + 3 * k], "1");
    }
    EXPECT_EQ(levels[3 + 3 * 10], " 5.000000e+01");
    EXPECT_EQ(levels[3 + 3 * 30], " 1.500000e+02");
    // The old values are replaced and the entries after them kept.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{">20", "kept"}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "old6"), 0);
}

TEST_F(ConfigFixture, LevelDifferencesGiveSixtyOneTriples) {
    // A type local to this test is accepted because the function is a template that needs only
    // these three members.
    struct Def {
        float low, high, step;
    } def{-30, 30, 1};
    WriteFile(files->templatePath, Template);
    ASSERT_TRUE(WriteNMPlotConfig(*files, def));
    std::vector<std::string> levels = Levels(FileLines(files->configPath));
    ASSERT_EQ(levels.size(), 2u + 61u * 3u + 1u);
    EXPECT_EQ(levels[3], " -3.000000e+01");
    // Thirty steps up from -30 reach zero, which must be printed without a minus sign.
    EXPECT_EQ(levels[3 + 3 * 30], " 0.000000e+00");
    EXPECT_EQ(levels[3 + 3 * 60], " 3.000000e+01");
}

TEST_F(ConfigFixture, LevelsThatCannotAdvance) {
    struct Case {
        const char* name;
        float low, high, step;
        // The level list must end even if adding the step does not raise the level. At 1e8
        // neighbouring floats are 8 apart, so adding 1 changes nothing and one level is written.
        // Comparisons with a value that is not a number are false, so that case writes none.
        std::size_t triples;
    } cases[] = {
        {"high below low", 10, 5, 1, 0},
        {"zero step writes the first level", 0, 150, 0, 1},
        {"negative step writes the first level", 0, 150, -5, 1},
        {"step lost in the level's precision", 1e8f, 2e8f, 1, 1},
        {"not a number", std::nanf(""), 150, 5, 0},
        {"one level", 65, 65, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> levels = Levels(Write(Template, c.low, c.high, c.step));
        // The two leading lines and the terminator are there even without a level.
        EXPECT_EQ(levels.size(), 2u + 3u * c.triples + 1u);
        EXPECT_EQ(levels.back(), "-9999");
    }
}

TEST_F(ConfigFixture, TemplateForms) {
    struct Case {
        const char* name;
        const char* text;
        // A marker counts only if it is the whole line. Old values are skipped up to the next
        // marker or the end of the template, and a marker without replacement, like ">7", is
        // copied along with its values.
        std::vector<std::string> lines;
    } cases[] = {
        {"no markers copied unchanged", "a\nb\n\nc\n", {"a", "b", "", "c"}},
        {"ends in skip mode", "a\n>6\nold\nold\n", {"a", ">6", "4"}},
        {"marker with a trailing blank is ordinary", ">6 \nkept\n", {">6 ", "kept"}},
        {"carriage returns are line ends", ">6\r\nold\r\n>7\r\nx\r\n", {">6", "4", ">7", "x"}},
        {"long lines copied whole", nullptr, {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null text selects the 400-character line, built here and expected back in one piece.
        std::string text = c.text ? c.text : std::string(400, 'x') + "\n";
        if (!c.text)
            c.lines = {std::string(400, 'x')};
        EXPECT_EQ(Write(text, 0, 10, 5), c.lines);
    }
}

TEST_F(ConfigFixture, FilesThatCannotBeOpened) {
    // No template.
    EXPECT_FALSE(WriteNMPlotConfig(*files, 0, 150, 5));
    EXPECT_EQ(files->status, IDS_NO_CONFIG_TEMPLATE);

    // A configuration in a missing directory.
    WriteFile(files->templatePath, Template);
    // Cleared so that the status checked below can only come from the second attempt.
    files->status = 0;
    files->configPath = app.path() + "/missing/qar.cfg";
    EXPECT_FALSE(WriteNMPlotConfig(*files, 0, 150, 5));
    EXPECT_EQ(files->status, IDS_NO_CONFIG_FILE);
}
