/*
 * Drives FPoetDocManager through creating, opening, copying and closing runs in real folders below
 * a temporary directory, while message boxes, file dialogs and timers are scripted. The fixture
 * writes a dictionary, names it in qar.ini and registers two document templates. A test queues its
 * answers first, then issues the command, and then reads the recorded boxes, the current document
 * and the files on disk. The box record grows through a whole test, so counts and indexes hold
 * only from the last time it was cleared. Some tests start child processes, to hold a run locked
 * or to be killed in the middle of a copy.
 */
#include "NOBJECT/document/FPoetDocManager.h"
#include "NOBJECT/document/FPoetDocument.h"
#include "NOBJECT/document/QarInstallation.h"

#include "ChildProcess.h"
#include "NOBJECT/document/FRunCopies.h"
#include "TempDir.h"
#include "platform/base/PrivateProfile.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The view has no edits of its own, so it simply answers true to vnCommit and vnRevert, and false
// to every other notification.
class NamedView : public TView {
public:
    explicit NamedView(FPoetDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Plan View"; }
    bool HandleNotification(int code, std::intptr_t) override { return code == vnCommit || code == vnRevert; }
};

// It differs from NamedView only in its name, which lets a test tell which of the two templates
// made a view.
class ListView : public TView {
public:
    explicit ListView(FPoetDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "List"; }
    bool HandleNotification(int code, std::intptr_t) override { return code == vnCommit || code == vnRevert; }
};

class RunManager : public ::testing::Test {
protected:
    void SetUp() override {
        std::string dic = ini / "qar.dic";
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test starts
        // without its dictionary.
        ASSERT_EQ(WriteDictionary(dic.c_str()), PtOK);
        // The path is stored with blanks around it, so every run the fixture makes also depends on
        // them being dropped when the entry is read.
        WritePrivateProfileString("QAR", "MasterDictionary", ("  " + dic + " ").c_str(), "qar.ini");
        // The list template is registered first and without flags, the plan view second with
        // dtUpdateDir. A new run is expected to show the plan view, so being first does not decide
        // the choice.
        manager.AddTemplate(
            std::make_unique<TDocTemplateT<FPoetDocument, ListView>>("List", "Runs", "", "", 0));
        manager.AddTemplate(std::make_unique<TDocTemplateT<FPoetDocument, NamedView>>("Plan View", "Runs", "",
                                                                                      "", dtUpdateDir));
    }
    // The cast gives null when there is no current document, which is what the tests of failures
    // compare with.
    FPoetDocument* Current() { return dynamic_cast<FPoetDocument*>(manager.GetCurrentDoc()); }
    // The path has to be queued before the command asks for it. The result is whatever is current
    // afterwards, so null shows a failure only if no document was current before the call.
    FPoetDocument* NewRun(const std::string& dir) {
        files.Answer(dir);
        manager.CmFileNew();
        return Current();
    }

    ScopedIniDir ini;
    TempDir runs;
    ScriptedMessageBox boxes;
    ScriptedFileDialog files;
    ManualTimers timers;
    // The manager is declared last, so it is built after the ini folder and the scripted services,
    // and destroyed before them.
    FPoetDocManager manager{dmMDI};
};

} // namespace

// Creating is enough to get a working document: it is open, holds one transaction level and has
// one view, and the user has seen one save dialog and no message box.
TEST_F(RunManager, NewRunMakesItsFolderOpensItAndShowsThePlanView) {
    FPoetDocument* doc = NewRun(runs / "site");
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(fs::is_regular_file(runs / "site/objects.dat"));
    EXPECT_TRUE(doc->IsOpen());
    EXPECT_EQ(doc->GetDatabase()->TransactionDepth(), 1) << "the long transaction";
    ASSERT_EQ(doc->GetViews().size(), 1u);
    EXPECT_STREQ(doc->GetViews()[0]->GetViewName(), "Plan View");
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_TRUE(files.asked[0].save);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(RunManager, OpeningAnyFileOfARunOpensItsFolder) {
    ASSERT_NE(NewRun(runs / "site"), nullptr);
    // The first document is removed so that the one found current below can only come from the
    // open command.
    manager.DeleteDocument(Current());
    // The index file is picked here, not the data file, and the document path must still be the
    // folder that holds it.
    files.Answer(runs / "site/objects.idx");
    manager.CmFileOpen();
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->GetDocPath(), runs / "site");
    EXPECT_EQ(files.asked.back().request.fileName, "objects.dat") << "the initial name";
    EXPECT_FALSE(files.asked.back().save);
}

TEST_F(RunManager, MissingOrBadMasterDictionaryIsExplained) {
    // An empty entry counts as a missing one and is explained in a single box.
    WritePrivateProfileString("QAR", "MasterDictionary", "", "qar.ini");
    EXPECT_EQ(NewRun(runs / "a"), nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Unable to locate MasterDictionary entry in qar.ini.");
    EXPECT_EQ(boxes.Last().caption, "Create Error");

    boxes.ClearRecord();
    // Here the entry is present but names no file. That gives two boxes, the database error first
    // and then the explanation, and no folder may be left behind.
    WritePrivateProfileString("QAR", "MasterDictionary", (runs / "missing.dic").c_str(), "qar.ini");
    EXPECT_EQ(NewRun(runs / "b"), nullptr);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.boxes[0].caption, "DB Error");
    EXPECT_EQ(boxes.boxes[1].text, "Unable to locate master dictionary for database.");
    EXPECT_FALSE(fs::exists(runs / "b"));
}

TEST_F(RunManager, ARunThatCannotBeMadeIsNotOpened) {
    ASSERT_NE(NewRun(runs / "site"), nullptr);
    manager.DeleteDocument(Current());
    EXPECT_EQ(NewRun(runs / "site"), nullptr) << "a run is already there";
    // Making the first run showed no box, so both of these come from the second attempt, and the
    // message about the new database is the second of them.
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, "Unable to create new database " + (runs / "site") + ".");
    // The document of the failed attempt must not stay in the manager's list.
    EXPECT_TRUE(manager.GetDocuments().empty());
}

TEST_F(RunManager, CloseOfADirtyRunAsksUnderItsTitle) {
    FPoetDocument* doc = NewRun(runs / "site");
    ASSERT_NE(doc, nullptr);
    doc->SetDirty();
    // No means close without saving: Close still succeeds, and the document ends up closed.
    boxes.Answer(IDNO);
    EXPECT_TRUE(doc->Close());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "site");
    EXPECT_EQ(boxes.Last().text, "The run has been changed.\n\nDo you want to save the changes?");
    EXPECT_EQ(boxes.Last().style, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_FALSE(doc->IsOpen());
}

// A No to saving leads to a second question. A No there as well makes FlushDoc return false with
// the changes kept; a Yes discards them and leaves the document clean.
TEST_F(RunManager, FlushDocNoThenYesDiscards) {
    FPoetDocument* doc = NewRun(runs / "site");
    ASSERT_NE(doc, nullptr);
    doc->SetDirty();
    boxes.Answer(IDNO);
    boxes.Answer(IDNO);
    EXPECT_FALSE(manager.FlushDoc(*doc));
    EXPECT_EQ(boxes.boxes[1].text, "All changes will be LOST. Are you sure you want to discard all changes?");
    // The document is still dirty, so the same two questions come again. The record is not
    // cleared, so index 0 further down is still the very first box.
    boxes.Answer(IDNO);
    boxes.Answer(IDYES);
    EXPECT_TRUE(manager.FlushDoc(*doc));
    EXPECT_FALSE(doc->IsDirty());
    EXPECT_EQ(boxes.boxes[0].text, "The run has been changed.\n\nDo you want to save the changes?");
    // This question offers Cancel too, while the one in Close has only Yes and No.
    EXPECT_EQ(boxes.boxes[0].style & MB_TYPEMASK, MB_YESNOCANCEL);
}

TEST_F(RunManager, SaveAsOfADirtyRunAnsweredNoChangesNothing) {
    FPoetDocument* doc = NewRun(runs / "site");
    ASSERT_NE(doc, nullptr);
    doc->SetDirty();
    boxes.Answer(IDNO);
    manager.CmFileSaveAs();
    EXPECT_EQ(boxes.Last().caption, "Save Changes");
    EXPECT_EQ(Current(), doc);
    EXPECT_TRUE(doc->IsDirty());
    // The one dialog on record is from NewRun, so Save As stopped before asking for a path.
    EXPECT_EQ(files.asked.size(), 1u) << "no path was asked for";
}

TEST_F(RunManager, SaveAsCopiesTheRunAndOpensTheCopy) {
    FPoetDocument* doc = NewRun(runs / "site");
    ASSERT_NE(doc, nullptr);
    files.Answer(runs / "copy");
    manager.CmFileSaveAs();
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->GetDocPath(), runs / "copy");
    EXPECT_TRUE(Current()->IsOpen());
    // The copy takes the place of the run it was made from, so there is still one document, now
    // under the new path.
    EXPECT_EQ(manager.GetDocuments().size(), 1u) << "the old run was closed";
    EXPECT_TRUE(fs::is_regular_file(runs / "copy/objects.dat"));
    EXPECT_TRUE(fs::is_regular_file(runs / "copy/objects.idx"));
    // The copy is prepared under temporary names, and neither of them may remain once it is
    // finished.
    EXPECT_FALSE(fs::exists(runs / "copy/objects.dat.copy"));
    EXPECT_FALSE(fs::exists(runs / "copy.saving"));
}

TEST_F(RunManager, SaveAsOntoAnExistingRunIsRefused) {
    ASSERT_NE(NewRun(runs / "other"), nullptr);
    manager.DeleteDocument(Current());
    FPoetDocument* doc = NewRun(runs / "site");
    ASSERT_NE(doc, nullptr);
    // The boxes of the set-up steps are dropped here, so the count of 1 is the refusal alone.
    boxes.ClearRecord();
    files.Answer(runs / "other");
    manager.CmFileSaveAs();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "DB Error");
    EXPECT_NE(boxes.Last().text.find("already exists"), std::string::npos);
    // A refused target must leave the current document as it was, the same object and still open.
    EXPECT_EQ(Current(), doc);
    EXPECT_TRUE(doc->IsOpen());
}

TEST_F(RunManager, AFailedCopyLeavesTheOpenRunOpenAndIntact) {
    FPoetDocument* doc = NewRun(runs / "site");
    ASSERT_NE(doc, nullptr);
    // The rename makes copying fail while the run is open. The file goes back before the checks,
    // so the fixture winds down with a complete run.
    fs::rename(runs / "site/objects.idx", runs / "idx.aside"); // the copy cannot read it
    files.Answer(runs / "copy");
    manager.CmFileSaveAs();
    fs::rename(runs / "idx.aside", runs / "site/objects.idx");
    EXPECT_EQ(boxes.Last().text, "Unable to perform File|SaveAs for current run.\nThe copy " +
                                     std::string(runs / "copy") +
                                     " could not be made: No such file or directory.");
    EXPECT_EQ(boxes.Last().caption, "Error");
    EXPECT_EQ(Current(), doc);
    EXPECT_TRUE(doc->IsOpen());
    // After the failure the document must again hold its one long transaction, not merely be open.
    EXPECT_EQ(doc->GetDatabase()->TransactionDepth(), 1);
    EXPECT_FALSE(fs::exists(runs / "copy"));
    EXPECT_FALSE(fs::exists(runs / "copy.saving"));
}

TEST_F(RunManager, ARunInUseByAnotherProgramIsNotOpenedAndTheUserIsTold) {
    ASSERT_NE(NewRun(runs / "site"), nullptr);
    manager.DeleteDocument(Current());
    // The child locks the run's folder and then reports "held". Waiting for that line makes sure
    // the lock exists before the open is tried; otherwise the result would depend on timing.
    ChildProcess holder({QAR_RUN_WRITER, "lock", runs / "site"});
    ASSERT_EQ(holder.ReadLine(), "held");
    boxes.ClearRecord();
    files.Answer(runs / "site/objects.dat");
    manager.CmFileOpen();
    EXPECT_EQ(Current(), nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "DB Error");
    EXPECT_NE(
        boxes.Last().text.find("is in use by another program. Close it there, then open it here again."),
        std::string::npos)
        << boxes.Last().text;
    // The child gets no chance to release anything itself, so the lock must end with its process
    // for the second open to succeed.
    holder.Kill();
    files.Answer(runs / "site/objects.dat");
    manager.CmFileOpen();
    EXPECT_NE(Current(), nullptr) << "a program that is gone holds nothing";
}

TEST_F(RunManager, ARunWithAnObjectOfAnUnknownClassSaysItIsDamaged) {
    ASSERT_NE(NewRun(runs / "site"), nullptr);
    manager.DeleteDocument(Current());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((runs / "site/objects.dat").c_str(), &raw), SQLITE_OK);
    // The row goes in through SQLite directly, past the document classes, with 4242 as a class
    // number that the dictionary does not know.
    ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO objects VALUES(7, 4242, x'')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The connection is closed before the run is opened, so that it cannot hold the file against
    // the manager.
    sqlite3_close(raw);
    boxes.ClearRecord();
    files.Answer(runs / "site/objects.dat");
    manager.CmFileOpen();
    EXPECT_EQ(Current(), nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "DB Error");
    EXPECT_NE(boxes.Last().text.find("damaged"), std::string::npos) << boxes.Last().text;
}

namespace {
// Runs Save As of site to target in a child program and kills it while the copy is under way; gives
// whether a ".saving" folder was caught.
bool KillSaveAsHalfWay(FPoetDocManager& manager, ScriptedFileDialog& files, const std::string& site,
                       const std::string& target) {
    // The child works on its own copy of the manager and the scripted answers, so nothing it
    // queues or opens changes those of the parent.
    pid_t pid = fork();
    if (pid == 0) {
        files.Answer(site + "/objects.dat");
        manager.CmFileOpen();
        files.Answer(target);
        manager.CmFileSaveAs();
        // _exit skips destructors and the rest of the test program; a normal return would let the
        // child remove the temporary folders that the parent still uses.
        _exit(0);
    }
    bool caught = false;
    // With at least 50 microseconds for each of 100000 rounds, the wait lasts 5 seconds or more
    // before it gives up.
    for (int i = 0; i < 100000 && !caught; ++i) {
        caught = fs::exists(target + kPtCopySuffix);
        // This call also collects a child that has ended, so the function returns here and never
        // signals a process id that is no longer its own.
        if (!caught && waitpid(pid, nullptr, WNOHANG) == pid)
            return false;
        if (!caught)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    // SIGKILL cannot be handled, so the child has no chance to tidy up its work folder. The
    // waitpid after it makes sure the child is gone before the parent looks at the files.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return caught;
}
} // namespace

TEST_F(RunManager, ACopyLeftByAKilledSaveAsIsNeverARunAndIsRemoved) {
    ASSERT_NE(NewRun(runs / "site"), nullptr);
    manager.DeleteDocument(Current());
    // Enough to copy that the kill lands while it runs.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((runs / "site/objects.dat").c_str(), &raw), SQLITE_OK);
    // The 40000000 zero bytes make the copy take long enough for the polling to meet it.
    ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO meta VALUES('padding', zeroblob(40000000))", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(raw);

    std::string left;
    // Catching the copy is a matter of timing, so up to five attempts are made. Each has its own
    // target, because an attempt that ran to its end leaves a finished run, and a later Save As
    // onto it would be refused.
    for (int attempt = 0; attempt < 5 && left.empty(); ++attempt) {
        std::string target = runs / ("copy" + std::to_string(attempt));
        if (KillSaveAsHalfWay(manager, files, runs / "site", target))
            left = target;
    }
    ASSERT_FALSE(left.empty()) << "no Save As was caught half way";
    std::string staging = left + kPtCopySuffix;
    ASSERT_TRUE(fs::is_directory(staging));

    boxes.ClearRecord();
    files.Answer(staging + "/objects.dat");
    manager.CmFileOpen();
    EXPECT_EQ(Current(), nullptr) << "never opened as a run";
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find("unfinished copy"), std::string::npos) << boxes.Last().text;

    // Building a manager is what counts as a start: the abandoned folder is removed in its
    // constructor.
    FPoetDocManager nextStart(dmMDI);
    EXPECT_FALSE(fs::exists(staging)) << "removed at the next start";
}

TEST_F(RunManager, SaveAsRemovesAnEarlierUnfinishedCopyButNotOneStillBeingWritten) {
    FPoetDocument* doc = NewRun(runs / "site");
    ASSERT_NE(doc, nullptr);
    // Left by a killed Save As to the same target.
    fs::create_directories(runs / "copy.saving");
    // This folder was never passed to RecordRunCopy, so it is the Save As to the same target that
    // has to clear it away.
    std::ofstream(runs / "copy.saving/objects.dat") << "half";
    files.Answer(runs / "copy");
    manager.CmFileSaveAs();
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->GetDocPath(), runs / "copy");
    EXPECT_FALSE(fs::exists(runs / "copy.saving"));

    // Another program copying right now keeps its folder, at its Save As and at our start.
    fs::create_directories(runs / "other.saving");
    // The child only holds the lock, so the record that a real Save As would leave is made by
    // hand.
    RecordRunCopy(runs / "other.saving");
    ChildProcess copying({QAR_RUN_WRITER, "lock", runs / "other.saving"});
    ASSERT_EQ(copying.ReadLine(), "held");
    files.Answer(runs / "other");
    manager.CmFileSaveAs();
    EXPECT_EQ(boxes.Last().text, "Unable to perform File|SaveAs for current run.");
    { FPoetDocManager start(dmMDI); }
    // Both the refused Save As and a manager start have happened by now. The folder survives them
    // because its lock is still held, and it stays on record for the start after the kill.
    EXPECT_TRUE(fs::exists(runs / "other.saving"));
    copying.Kill();
    { FPoetDocManager start(dmMDI); }
    EXPECT_FALSE(fs::exists(runs / "other.saving")) << "still recorded, removed once its program is gone";
}

// A link at the name of Save As's work folder, naming another run's folder: that run keeps its files, the
// copy is made in a folder of its own, and the link is gone.
TEST_F(RunManager, SaveAsNeverWritesThroughALinkAtItsWorkFolder) {
    ASSERT_NE(NewRun(runs / "site"), nullptr);
    fs::create_directories(runs / "elsewhere");
    std::ofstream(runs / "elsewhere/objects.dat") << "another run's data";
    std::ofstream(runs / "elsewhere/objects.idx") << "another run's index";
    // The link has exactly the name of the work folder for the target "copy", so a Save As that
    // followed it would write into "elsewhere".
    fs::create_directory_symlink(runs / "elsewhere", runs / "copy.saving");
    files.Answer(runs / "copy");
    manager.CmFileSaveAs();
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->GetDocPath(), runs / "copy");
    // symlink_status does not follow links, so a link to a folder would not pass as one here, and
    // below even a link that leads nowhere would be noticed.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(runs / "copy")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(runs / "copy.saving")));
    for (const char* file : {"objects.dat", "objects.idx"}) {
        std::ifstream in(fs::path(runs / "elsewhere") / file);
        std::string text;
        std::getline(in, text);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // text still begins as it was written.
        EXPECT_EQ(text.rfind("another run's", 0), 0u) << file;
    }
}

TEST_F(RunManager, BadPlacesGiveAClearMessage) {
    // A folder that is not a run.
    fs::create_directories(runs / "empty");
    // The picked file does not exist; what counts is its folder, which is there but holds no run.
    files.Answer(runs / "empty/anything");
    manager.CmFileOpen();
    EXPECT_EQ(Current(), nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find("does not hold a run"), std::string::npos);
    // A place where no folder can be made.
    std::ofstream(runs / "plain") << "x";
    // "plain" is an ordinary file, so no folder can be made below it, whatever rights the test
    // runs with.
    EXPECT_EQ(NewRun(runs / "plain/site"), nullptr);
    EXPECT_EQ(boxes.Last().text, "Unable to create new database " + (runs / "plain/site") + ".");
}

TEST_F(RunManager, DiskSpaceTimerRunsWhileARunIsCurrent) {
    ASSERT_NE(NewRun(runs / "site"), nullptr);
    unsigned id = manager.TimerId();
    ASSERT_NE(id, 0u);
    // The interval is in milliseconds, so the check comes once a minute.
    EXPECT_EQ(timers.Interval(id), 60000u);
    EXPECT_EQ(boxes.Count(), 0u) << "there is room on this disk";
    EXPECT_TRUE(timers.Fire(id));
    // The id changes with every tick, so it has to be read from the manager again before each use.
    EXPECT_NE(manager.TimerId(), id) << "each tick starts a new timer";
    manager.CheckDiskSpace(9999); // a foreign timer changes nothing
    EXPECT_TRUE(timers.IsRunning(manager.TimerId()));
    // Removing the document does not stop the timer at once. The next tick finds no run, and only
    // then is no new timer started.
    manager.DeleteDocument(Current());
    EXPECT_TRUE(timers.Fire(manager.TimerId()));
    EXPECT_EQ(manager.TimerId(), 0u) << "no run: the check stops";
    EXPECT_EQ(timers.Running(), 0u);
}

TEST_F(RunManager, DiskSpaceCheckNoStartsNoTimer) {
    // The manager already exists when this entry is written, so the setting is read no earlier
    // than when the run is made.
    WritePrivateProfileString("QAR", "DiskSpaceCheck", "No", "qar.ini");
    ASSERT_NE(NewRun(runs / "site"), nullptr);
    EXPECT_EQ(manager.TimerId(), 0u);
    EXPECT_EQ(timers.Running(), 0u);
}

// Saving is possible only with a current document that has changes: first there is none, then a
// clean one, then a dirty one.
TEST_F(RunManager, SaveEnablerFollowsDirtyFlagAndMode) {
    EXPECT_FALSE(manager.CanSave());
    FPoetDocument* doc = NewRun(runs / "site");
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(manager.CanSave());
    doc->SetDirty();
    EXPECT_TRUE(manager.CanSave());
    // Even with dmSaveEnable set, a manager without a current document offers no saving.
    FPoetDocManager always(dmMDI | dmSaveEnable);
    EXPECT_FALSE(always.CanSave()) << "no current run";
}

TEST(QarInstallation, FirstStartWritesADictionaryThatOpensRuns) {
    ScopedIniDir ini;
    // The ini folder starts without settings, so this call has to write both the dictionary and
    // the entry that names it. Opening the dictionary through that entry proves that the two
    // belong together.
    ASSERT_TRUE(EnsureInstallationSettings());
    char name[100];
    GetPrivateProfileString("QAR", "MasterDictionary", "", name, 100, "qar.ini");
    EXPECT_EQ(std::string(name), ini / "qar.dic");
    int16 code = 0;
    PtDictionary* dict = OpenDictionary("LOCAL", name, &code);
    EXPECT_NE(dict, nullptr) << code;
    CloseDictionary(dict);
    // A key already there is kept.
    WritePrivateProfileString("QAR", "MasterDictionary", "/elsewhere/qar.dic", "qar.ini");
    // The second call finds an entry and must leave it alone, even though it names another place
    // than the one the first call chose.
    ASSERT_TRUE(EnsureInstallationSettings());
    GetPrivateProfileString("QAR", "MasterDictionary", "", name, 100, "qar.ini");
    EXPECT_STREQ(name, "/elsewhere/qar.dic");
}
