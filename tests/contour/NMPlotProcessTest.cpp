/*
 * Starts an external contouring program and checks how the wait for its drawing ends: done,
 * failed, timed out or cancelled. ContourSetUp prepares the directories and settings, and its
 * Start writes the grid and configuration before launching. WaitForNMPlot then polls an
 * FNMPlotCondition, which is done once the output file can be renamed to the read-back path, and
 * watches the process so that a program that dies ends the wait early. ContourProgramProcess()
 * gives one process object shared by the tests, so it describes the latest start.
 */
#include "CALCSND/contourfiles/ContourSetFile.h"
#include "CALCSND/contourfiles/FNMPlotCondition.h"
#include "CALCSND/contourfiles/FNMPlotInterface.h"
#include "CALCSND/contourfiles/FNMPlotProcess.h"
#include "platform/base/PrivateProfile.h"

#include "ContourTestFiles.h"
#include "TempDir.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace contourtest;
namespace fs = std::filesystem;

// IsDone acts as well as checks: a successful call moves the drawing to the second path, so it
// gives true once per drawing.
TEST(NMPlotCondition, DoneOnceTheDrawingCanBeRenamed) {
    TempDir run;
    FNMPlotCondition condition(run / "nmplot.dxf", run / "qar.dxf");
    EXPECT_FALSE(condition.IsDone());
    EXPECT_FALSE(fs::exists(run / "qar.dxf"));
    WriteFile(run / "nmplot.dxf", "drawing");
    EXPECT_TRUE(condition.IsDone());
    EXPECT_FALSE(fs::exists(run / "nmplot.dxf"));
    EXPECT_EQ(FileLines(run / "qar.dxf"), std::vector<std::string>{"drawing"});
    // Renamed once: the next poll finds nothing new.
    EXPECT_FALSE(condition.IsDone());
}

namespace {
// A contour command's set-up: qar.ini naming the program, the program's directory with the template,
// and a run directory whose name has blanks.
struct ContourSetUp {
    ScopedIniDir ini;
    TempDir app;
    TempDir runs;
    std::string run;
    // Held by pointer so that it can be built in the constructor's body, after the run directory
    // exists and the ini entry is written.
    std::unique_ptr<FNMPlotInterface> files;

    // The program's path goes into the ini unchecked; one that does not exist shows up only when
    // StartNMPlot fails.
    explicit ContourSetUp(const std::string& program) {
        run = runs / "my run 1";
        fs::create_directory(run);
        WritePrivateProfileString("NMPLOT", "NMPlotExecutable", program.c_str(), "qar.ini");
        files = std::make_unique<FNMPlotInterface>(run, "", app / "qar");
        // The template lies beside the built program and is copied to where the interface looks
        // for it. The directory is new for each set-up, so copy_file never meets an existing
        // target, which would make it throw.
        fs::copy_file(fs::path(QARCONTOUR_PATH).parent_path() / "qartmplt.cfg", files->templatePath);
    }
    // Writes a cone's grid and the configuration and starts the program, as the contour command does.
    void Start(float low, float high, float step) {
        // The grid has 41 nodes a side, 5 apart, from -100 to -100 + 40 * 5 = 100. A node's value
        // is its distance from the origin, so the contour at level 40 is a circle of radius 40.
        GridFileBuilder(
            files->gridPath, [](double x, double y) { return static_cast<float>(std::hypot(x, y)); }, -100,
            -100, 5, 41, 41)
            .Write();
        // A failed ASSERT here returns from Start only; the calling test carries on.
        ASSERT_TRUE(WriteNMPlotConfig(*files, low, high, step)) << files->status;
        // A drawing left by an earlier start would satisfy the condition at the first poll. Both
        // files go before the launch, since removing them afterwards could delete the new drawing;
        // a file that is not there is no error.
        fs::remove(files->outputPath);
        fs::remove(files->readBackPath);
        std::string reason;
        ASSERT_TRUE(StartNMPlot(*files, reason)) << reason;
    }
};

// A copy of the contouring program in a directory of its own (its configuration goes there).
std::string CopyOfProgram(const TempDir& dir) {
    // The blank in the directory's name checks that the program's path is passed on whole.
    std::string path = dir / "contour programs";
    fs::create_directory(path);
    path += "/qarcontour";
    // The copy keeps the permission bits, so unlike a script written by Script it needs no chmod.
    fs::copy_file(QARCONTOUR_PATH, path);
    return path;
}

// Makes a small shell program that stands in for the contouring program. Without the chmod it
// would be a plain file, which the system refuses to execute.
std::string Script(const TempDir& dir, const std::string& name, const std::string& body) {
    std::string path = dir / name;
    WriteFile(path, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
    return path;
}

// Replaces the wait's sleep with a counter, so that long waits take no real time. The options from
// Fake point back to this object, which must outlive them and stay where it is.
struct Polls {
    int count = 0;
    NMPlotWaitOptions Fake(int pollMs = 2000, int timeoutMs = 0) {
        NMPlotWaitOptions o;
        o.pollMs = pollMs;
        o.timeoutMs = timeoutMs;
        o.sleep = [this](int ms) {
            // The expected interval is fixed, so Fake is called with a pollMs of 2000.
            EXPECT_EQ(ms, 2000);
            ++count;
        };
        return o;
    }
};
} // namespace

// Levels from 20 to 60 in steps of 20 give three contours: 20, 40 and 60.
TEST(NMPlotProcess, ContourProgramEndToEnd) {
    TempDir programs;
    ContourSetUp setUp(CopyOfProgram(programs));
    EXPECT_EQ(setUp.files->configPath, setUp.run + "/qar.cfg");
    setUp.Start(20, 60, 20);

    FNMPlotCondition condition(setUp.files->outputPath, setUp.files->readBackPath);
    NMPlotWaitOptions options;
    // This wait runs in real time because the program is real: a look every 20 ms, for a minute at
    // the most.
    options.pollMs = 20;
    options.timeoutMs = 60000;
    std::string detail;
    ASSERT_EQ(WaitForNMPlot(condition, &ContourProgramProcess(), options, detail), NMPlotWaitResult::Done)
        << detail;
    EXPECT_FALSE(fs::exists(setUp.files->outputPath));

    std::vector<ContourSetEntity> entities;
    std::string error;
    ASSERT_TRUE(ReadContourSetDXF(setUp.files->readBackPath, entities, error)) << error;
    // Three rings, each with its label.
    std::vector<ContourSetEntity> rings;
    for (const ContourSetEntity& e : entities)
        if (e.type == ContourSetPolyline)
            rings.push_back(e);
    ASSERT_EQ(rings.size(), 3u);
    // Three polylines and three labels make six entities.
    EXPECT_EQ(entities.size(), 6u);
    EXPECT_EQ(rings[0].layer, "Contour_20");
    EXPECT_EQ(rings[2].layer, "Contour_60");
    // The middle ring is level 40. Its vertices are interpolated between grid nodes, so they lie
    // close to the circle and not exactly on it.
    for (const ContourSetVertex& v : rings[1].vertices)
        EXPECT_NEAR(std::hypot(v.x, v.y), 40.0, 0.5);
    // The program has ended cleanly.
    for (int k = 0; k < 500 && ContourProgramProcess().IsRunning(); ++k)
        usleep(10000);
    // The drawing can be renamed before the program has exited, so the loop above allows it up to
    // 500 * 10 ms = 5 s to end.
    EXPECT_TRUE(ContourProgramProcess().ExitedCleanly()) << ContourProgramProcess().ExitDescription();
}

TEST(NMPlotProcess, ProgramThatFailsEndsTheWait) {
    TempDir programs;
    struct Case {
        const char* name;
        std::string program;
        // Runs after the grid and configuration are written and before the program starts; null
        // where the program fails by itself.
        std::function<void(ContourSetUp&)> spoil;
        const char* words;
        bool reapedElsewhere = false;
    } cases[] = {
        {"contouring program on a damaged grid", CopyOfProgram(programs),
         [](ContourSetUp& s) { WriteFile(s.files->gridPath, "damaged"); }, "exit code 3"},
        {"program that gives up", Script(programs, "fails", "exit 7"), nullptr, "exit code 7"},
        {"program that is killed", Script(programs, "killed", "kill -9 $$"), nullptr, "signal 9"},
        // Another wait of the program took its status: its end is not taken for a clean one.
        {"program whose status went elsewhere", Script(programs, "quiet", "exit 0"), nullptr,
         "(exit status unknown)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContourSetUp setUp(c.program);
        GridFileBuilder(
            setUp.files->gridPath, [](double, double) { return 1.0f; }, 0, 0, 1, 3, 3)
            .Write();
        ASSERT_TRUE(WriteNMPlotConfig(*setUp.files, 0, 10, 5));
        if (c.spoil)
            c.spoil(setUp);
        std::string reason;
        ASSERT_TRUE(StartNMPlot(*setUp.files, reason)) << reason;
        if (c.reapedElsewhere) {
            int status = 0;
            // waitpid blocks until the program has ended and collects its exit status. The system
            // hands that status out once, so the process object can no longer learn it.
            ASSERT_EQ(waitpid(ContourProgramProcess().Pid(), &status, 0), ContourProgramProcess().Pid());
        }
        FNMPlotCondition condition(setUp.files->outputPath, setUp.files->readBackPath);
        NMPlotWaitOptions options;
        options.pollMs = 20;
        options.timeoutMs = 60000;
        std::string detail;
        // The minute's limit is only a backstop: the wait must end because the program did, not by
        // timing out.
        EXPECT_EQ(WaitForNMPlot(condition, &ContourProgramProcess(), options, detail),
                  NMPlotWaitResult::ProgramFailed);
        EXPECT_NE(detail.find(c.words), std::string::npos) << detail;
        // Matters for the last case: its script does exit with 0, but an end whose status was lost
        // must not be reported as that.
        EXPECT_EQ(detail.find("exit code 0"), std::string::npos) << detail;
        EXPECT_FALSE(ContourProgramProcess().ExitedCleanly());
        EXPECT_FALSE(fs::exists(setUp.files->readBackPath));
    }
}

TEST(NMPlotProcess, ProgramThatNeverFinishesTimesOutOrIsCancelled) {
    TempDir programs;
    // With exec the sleep takes over the shell's process, so the Pid seen here is that of the
    // sleep, and ending it leaves no child behind.
    ContourSetUp setUp(Script(programs, "hangs", "exec sleep 60"));
    setUp.Start(0, 10, 5);
    FNMPlotCondition condition(setUp.files->outputPath, setUp.files->readBackPath);
    pid_t first = ContourProgramProcess().Pid();

    Polls polls;
    std::string detail;
    // 10000 ms at 2000 ms a poll makes five sleeps, all of them counted and none slept.
    EXPECT_EQ(WaitForNMPlot(condition, &ContourProgramProcess(), polls.Fake(2000, 10000), detail),
              NMPlotWaitResult::TimedOut);
    EXPECT_EQ(polls.count, 5);
    EXPECT_NE(detail.find("10000 ms"), std::string::npos);

    // Cancelled after three polls; the program is left running.
    Polls more;
    NMPlotWaitOptions options = more.Fake();
    options.cancelled = [&more] { return more.count == 3; };
    EXPECT_EQ(WaitForNMPlot(condition, &ContourProgramProcess(), options, detail),
              NMPlotWaitResult::Cancelled);
    EXPECT_EQ(more.count, 3);
    EXPECT_TRUE(ContourProgramProcess().IsRunning());

    // The next start ends the program left running.
    setUp.Start(0, 10, 5);
    EXPECT_NE(ContourProgramProcess().Pid(), first);
    // Signal 0 delivers nothing and only asks whether the process exists. An ended child still
    // counts as existing until its status is collected, so this also shows that the first program
    // was reaped.
    EXPECT_NE(kill(first, 0), 0);
    ContourProgramProcess().End();
    EXPECT_FALSE(ContourProgramProcess().IsRunning());
}

// Covers a missing program, a file without execute permission and an empty command line; each must
// be refused, the first two with the system's reason in the text.
TEST(NMPlotProcess, ProgramThatCannotBeStartedSaysWhy) {
    TempDir programs;
    ContourSetUp setUp(programs / "no such program");
    std::string reason;
    EXPECT_FALSE(StartNMPlot(*setUp.files, reason));
    EXPECT_NE(reason.find("no such program"), std::string::npos) << reason;
    EXPECT_NE(reason.find("No such file"), std::string::npos) << reason;

    std::string notExecutable = programs / "plain";
    WriteFile(notExecutable, "text");
    FNMPlotProcess process;
    EXPECT_FALSE(process.Start({notExecutable}, reason));
    // Leaves out the first letter so that either case of it matches.
    EXPECT_NE(reason.find("ermission"), std::string::npos) << reason;
    EXPECT_FALSE(process.Start({}, reason));

    // Without a program to wait for, the wait runs until the drawing appears.
    FNMPlotCondition condition(setUp.files->outputPath, setUp.files->readBackPath);
    Polls polls;
    NMPlotWaitOptions options = polls.Fake();
    // Replaces the counting sleep from Fake, so this one counts for itself. The drawing appears
    // during the second sleep and the next poll finds it.
    options.sleep = [&](int) {
        if (++polls.count == 2)
            WriteFile(setUp.files->outputPath, "late");
    };
    std::string detail;
    EXPECT_EQ(WaitForNMPlot(condition, nullptr, options, detail), NMPlotWaitResult::Done);
    EXPECT_EQ(polls.count, 2);
}
