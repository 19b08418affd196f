// Re-number QAR points and Cleanup Run, given through their menu commands.

#include "UI/shell/FRunMaintenance.h"

#include "NOBJECT/FBarrier.h"
#include "platform/gui/FileDialogs.h"
#include "ui/shell/ShellRunFixture.h"

#include <filesystem>

namespace {

// Runs the shell's point re-numbering (command 286) and run clean-up (command 53) through the
// menu, and checks what they leave in the run, the message boxes, the progress gauge and the
// directory dialog. SetUp makes a run that stays open; Add stores objects with chosen point
// numbers, and NumbersOf reads them back after the command. Answers are queued before Choose,
// because a command asks its questions while it runs. The clean-up tests add a second, closed run,
// and the last test checks the path cutting without a shell.
class RunMaintenanceTest : public ShellRunTest {
protected:
    void SetUp() override {
        ShellRunTest::SetUp();
        run = NewRun("site");
        ASSERT_NE(run, nullptr);
    }
    // A stored object with one point of each number given.
    template <class T> void Add(T* object, const char* name, std::initializer_list<int16> numbers) {
        FPreferences* p = run->GetPreferences();
        object->SetName(name);
        for (int16 n : numbers) {
            FPoint* point = object->CreatePoint(p, nullptr);
            ASSERT_NE(point, nullptr);
            // Set before the point is stored, so a test can start from numbers with gaps or out of
            // order, such as 5, 9, 3.
            point->pointNumber = n;
            ASSERT_EQ(point->AssignToDatabase(run->GetDatabase()), PtOK);
            ASSERT_EQ(point->Store(3), PtOK);
            object->GetPointSet()->Append(point);
            point->Release();
        }
        ASSERT_EQ(object->AssignToDatabase(run->GetDatabase()), PtOK);
        ASSERT_EQ(object->Store(3), PtOK);
        // Gives up the reference the caller passed in, so callers hand over a fresh object and do
        // not use its pointer again.
        object->Release();
        p->Release();
    }
    // Returns the numbers in point order. A missing object, or one that is not a polyline, gives
    // an empty vector, so the caller's comparison fails instead of the test crashing.
    std::vector<int16> NumbersOf(PtAllSetBase* set, int32 index) {
        std::vector<int16> numbers;
        PtObject* o = run->GetObjectAt(set, index);
        auto* object = dynamic_cast<FPolylineObject*>(o);
        for (int32 i = 0; object && i < object->GetPointSet()->Count(); ++i) {
            PtObject* point = nullptr;
            EXPECT_EQ(object->GetPointSet()->GetObject(point, i, PtFromStart), PtOK);
            numbers.push_back(static_cast<FPoint*>(point)->pointNumber);
            object->GetPointSet()->PutBack(point);
        }
        if (o)
            o->Release();
        return numbers;
    }
    FVEPDocument* run = nullptr;
};

TEST_F(RunMaintenanceTest, RenumberingGivesEachTypeItsOwnNumbersAndResetsTheCounters) {
    gauges.KeepDetails();
    FPreferences* p = run->GetPreferences();
    // Numbers run on across the objects of one type and start again at 1 for the next: receivers
    // 17 and 40 become 1 and 2, and the barrier's 5, 9, 3 become 1, 2, 3 by position, not by old
    // value.
    Add(p->NewReceiver(), "R1", {17});
    Add(p->NewReceiver(), "R2", {40});
    Add(p->NewBarrier(), "W1", {5, 9, 3});
    p->roadwayPointCounter = 7; // no roadways
    p->treeZonePointCounter = 2;
    ASSERT_EQ(p->Store(3), PtOK);
    // Summed before the command, which resets these counters; afterwards the receiver counter is 2
    // and the barrier counter 3.
    const int total = p->receiverPointCounter + p->barrierPointCounter + 7 + 2;
    p->Release();
    // Cleared so that the changed mark checked at the end can come only from the command.
    run->SetDirty(false);

    boxes.Answer(IDYES);
    ASSERT_TRUE(Enabled(286));
    Choose(286);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.boxes[0].caption, "Re-Number Points");
    EXPECT_EQ(boxes.boxes[0].text,
              "Before continuing, only a Plan View should be open for this run. Do you wish to continue?");
    EXPECT_EQ(boxes.boxes[0].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(boxes.boxes[1].caption, "Point Re-Numbering Completed");
    EXPECT_EQ(
        boxes.boxes[1].text,
        "For the new point numbers to be displayed properly, YOU MUST close this run and then re-open it.");

    EXPECT_EQ(NumbersOf(run->Receivers(), 0), std::vector<int16>{1});
    EXPECT_EQ(NumbersOf(run->Receivers(), 1), std::vector<int16>{2});
    EXPECT_EQ(NumbersOf(run->Barriers(), 0), (std::vector<int16>{1, 2, 3}));
    p = run->GetPreferences();
    // Reread so that the counters checked are the stored ones, not just those in memory.
    ASSERT_EQ(run->GetDatabase()->Reread(p), PtOK);
    EXPECT_EQ(p->receiverPointCounter, 2);
    EXPECT_EQ(p->barrierPointCounter, 3);
    EXPECT_EQ(p->roadwayPointCounter, 0) << "a type without objects";
    EXPECT_EQ(p->treeZonePointCounter, 0);
    p->Release();
    EXPECT_TRUE(run->IsDirty());

    ASSERT_EQ(gauges.gauges.size(), 1u);
    const FRecordedGauge& g = *gauges.gauges[0];
    EXPECT_EQ(g.caption, "Re-numbering Points");
    EXPECT_EQ(g.maximum, total);
    EXPECT_FALSE(g.okEnabled);
    EXPECT_FALSE(g.cancelEnabled);
    // A type is announced even when it has no objects, while the details below name just the
    // objects met.
    EXPECT_EQ(g.messages,
              (std::vector<std::string>{"", "Receivers ...", "Barriers ...", "Roadways ...", "Tree Zones ...",
                                        "Ground Zones ...", "Elevation Lines ...", "Buildings ...",
                                        "Contour Zones ..."}));
    EXPECT_EQ(g.details, (std::vector<std::string>{"", "R1", "R2", "W1"}));
    // Five points were handled, two of receivers and three of the barrier. The maximum comes from
    // the old counters, so the bar need not reach its end.
    EXPECT_EQ(g.positions.back(), 5);
    EXPECT_TRUE(g.destroyed);
}

TEST_F(RunMaintenanceTest, NoChangesNothingAndOtherViewsOrEditsRefuse) {
    FPreferences* p = run->GetPreferences();
    Add(p->NewReceiver(), "R1", {17});
    p->Release();
    run->SetDirty(false);
    boxes.Answer(IDNO);
    Choose(286);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_FALSE(run->IsDirty()) << "not even the changed mark";
    EXPECT_TRUE(gauges.gauges.empty());

    Choose(65); // the roadway dialog of the run is open
    boxes.Answer(IDYES);
    Choose(286);
    // The question still comes before the refusal: one box from the No above, then these two, make
    // three.
    ASSERT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(boxes.Last().caption, "Re-Number Points");
    EXPECT_EQ(boxes.Last().style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(gauges.gauges.empty());
    EXPECT_FALSE(run->IsDirty());
    EXPECT_EQ(NumbersOf(run->Receivers(), 0), std::vector<int16>{17});
}

TEST_F(RunMaintenanceTest, TheProgressRangeOfLargeCountersDoesNotWrap) {
    FPreferences* p = run->GetPreferences();
    // Each counter fits an int16, whose limit is 32767, but two together already exceed it. The
    // eleven give 11 * 30000 = 330000, so the sum needs a wider type.
    for (int16* c : {&p->receiverPointCounter, &p->barrierPointCounter, &p->roadwayPointCounter,
                     &p->treeZonePointCounter, &p->groundZonePointCounter, &p->terrainLinePointCounter,
                     &p->buildingPointCounter, &p->contourZonePointCounter, &p->emSourcePointCounter,
                     &p->emReceiverPointCounter, &p->emSurfacePointCounter})
        *c = 30000;
    ASSERT_EQ(p->Store(3), PtOK);
    p->Release();
    boxes.Answer(IDYES);
    Choose(286);
    ASSERT_EQ(gauges.gauges.size(), 1u);
    EXPECT_EQ(gauges.gauges[0]->maximum, 330000);
}

// Adds a closed run to clean and a directory dialog that gives queued answers and records each
// request.
class CleanupRunTest : public RunMaintenanceTest {
protected:
    std::string Other() {
        // A second run, saved and closed.
        FVEPDocument* other = NewRun("other");
        EXPECT_NE(other, nullptr);
        // Copied out before the next command closes the run, since the document is not to be used
        // after that.
        const std::string folder = other->GetDocPath();
        Choose(24339);
        return folder;
    }
    ScriptedCommonFileDialog directories;
};

TEST_F(CleanupRunTest, CleansAClosedRunChosenInTheDirectoryDialog) {
    const std::string folder = Other();
    ASSERT_TRUE(Enabled(53));
    // The dialog is asked with the file name x.x, and its answer carries that name after the
    // folder; the command has to cut it off.
    directories.Answer(folder + "/x.x");
    Choose(53);
    ASSERT_EQ(directories.requests.size(), 1u);
    EXPECT_EQ(directories.requests[0].kind, TOpenFileRequest::Directory);
    EXPECT_EQ(directories.requests[0].title, "Cleanup Run");
    EXPECT_EQ(directories.requests[0].fileName, "x.x");
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.boxes[0].text,
              "Use only to fix runs which have many DB warnings.\nBefore cleaning any run you "
              "should:\n 1) Close the run, and\n 2) Make a backup copy of the run.\n");
    EXPECT_EQ(boxes.boxes[0].style, MB_OKCANCEL);
    EXPECT_EQ(boxes.Last().caption, "Cleanup Run");
    EXPECT_EQ(boxes.Last().text, "Run Cleaned");
    // The cursor was changed at least once during the work and put back as often.
    EXPECT_GT(cursors.pushes, 0);
    EXPECT_EQ(cursors.depth, 0);

    // The folder itself, as the directory dialog gives it.
    directories.Answer(folder);
    Choose(53);
    EXPECT_EQ(boxes.Last().text, "Run Cleaned");
    EXPECT_TRUE(std::filesystem::exists(folder + "/objects.dat"));
}

TEST_F(CleanupRunTest, RefusesAnOpenRunAndReportsFailures) {
    directories.Answer(run->GetDocPath());
    Choose(53);
    EXPECT_EQ(boxes.Last().text, "This run is open. Close it before cleaning it up.");

    // Each attempt first shows the warning box, so a count of one more means that nothing followed
    // it.
    const std::size_t before = boxes.Count();
    directories.AnswerCancel();
    Choose(53);
    EXPECT_EQ(boxes.Count(), before + 1) << "a plain Cancel shows nothing more";
    // A cancel that carries an error code counts as a failure of the dialog, not as the user's
    // choice.
    directories.AnswerCancel(12);
    Choose(53);
    EXPECT_EQ(boxes.Last().text, "Failure finding the directory");
    directories.Answer("x.x");
    Choose(53);
    EXPECT_EQ(boxes.Last().text, "Failure finding the directory");
    // The folder that holds the runs exists but is not a run itself, so the failure comes later,
    // when its database is opened.
    directories.Answer(runs.path());
    Choose(53);
    EXPECT_EQ(boxes.Last().text, "Failure with GetBase");

    // Cancel at the warning ends the command before the directory dialog is asked for.
    const std::size_t asked = directories.requests.size();
    boxes.Answer(IDCANCEL);
    Choose(53);
    EXPECT_EQ(directories.requests.size(), asked);
}

TEST(CleanupDirectory, TheFolderOfTheReturnedPath) {
    // The cut is at the last slash or backslash, which goes too, while a drive's colon stays:
    // C:x.x gives C:.
    for (auto [path, folder] :
         {std::pair{"/runs/site/x.x", "/runs/site"}, std::pair{"C:\\runs\\x.x", "C:\\runs"},
          std::pair{"C:x.x", "C:"}, std::pair{"x.x", ""}, std::pair{"/x.x", ""}})
        EXPECT_EQ(CleanupDirectoryOf(path), folder) << path;
}

} // namespace
