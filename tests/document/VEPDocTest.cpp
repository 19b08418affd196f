#include "FaultVfs.h"
#include "RollbackJournal.h"

#include "NOBJECT/document/FPoetDocManager.h"
#include "NOBJECT/document/FVEPDocument.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/FDXFPolyline.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/FTreeZone.h"
#include "TempDir.h"
#include "platform/base/PrivateProfile.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

class RunView : public TView {
public:
    explicit RunView(FVEPDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Plan View"; }
    bool HandleNotification(int code, std::intptr_t item) override {
        codes.push_back(code);
        if (code == vnObjectEditQuery) {
            lastQueryId = reinterpret_cast<const ObjectEditQueryStruct*>(item)->messageId;
            return holdsEdits;
        }
        return code == vnCommit || code == vnRevert;
    }
    void BringWindowToTop() override { ++broughtToTop; }
    std::vector<int> codes;
    bool holdsEdits = false;
    std::uint32_t lastQueryId = 0;
    int broughtToTop = 0;
};

class RunDocument : public ::testing::Test {
protected:
    void SetUp() override {
        std::string dic = ini / "qar.dic";
        ASSERT_EQ(WriteDictionary(dic.c_str()), PtOK);
        WritePrivateProfileString("QAR", "MasterDictionary", dic.c_str(), "qar.ini");
        WritePrivateProfileString("QAR", "DiskSpaceCheck", "NO", "qar.ini");
        manager.AddTemplate(
            std::make_unique<TDocTemplateT<FVEPDocument, RunView>>("Plan View", "Runs", "", "", 0));
        files.Answer(runs / "site");
        manager.CmFileNew();
        doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
        ASSERT_NE(doc, nullptr);
        view = static_cast<RunView*>(doc->GetViews().at(0));
        db = doc->GetDatabase();
    }
    void Reopen() {
        if (manager.GetCurrentDoc())
            manager.DeleteDocument(doc);
        files.Answer(runs / "site/objects.dat");
        manager.CmFileOpen();
        doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
        ASSERT_NE(doc, nullptr);
        view = static_cast<RunView*>(doc->GetViews().at(0));
        db = doc->GetDatabase();
    }
    PtObjectId AddReceiver(const char* name) {
        auto* r = new FReceiver();
        r->SetName(name);
        EXPECT_EQ(r->AssignToDatabase(db), PtOK);
        EXPECT_EQ(r->Store(3), PtOK);
        PtObjectId id = r->ObjectId();
        r->Release();
        return id;
    }
    // Runs action while another connection to the run's file holds its write lock, as a program reading
    // the file would for a moment.
    void WhileLocked(const std::string& site, const std::function<void()>& action) {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2((site + "/objects.dat").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        action();
        EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
    }
    // Saves a receiver R1, then renames it while the run is locked: the store is refused, and the run is
    // marked changed. Gives the receiver, held.
    FReceiver* SavedReceiverRenamedWhileLocked(const char* name) {
        const PtObjectId id = AddReceiver("R1");
        doc->MarkChanged(false, true);
        EXPECT_TRUE(doc->Commit(false));
        FReceiver* r = nullptr;
        WhileLocked(runs / "site", [&] {
            PtObject* object = nullptr;
            EXPECT_EQ(db->Load(id, object), PtOK);
            r = dynamic_cast<FReceiver*>(object);
            ASSERT_NE(r, nullptr);
            r->SetName(name);
            EXPECT_NE(r->Store(3), PtOK);
        });
        doc->MarkChanged(false, true);
        return r;
    }
    std::size_t BoxesWith(const std::string& text) {
        std::size_t n = 0;
        for (const auto& b : boxes.boxes)
            n += b.text == text;
        return n;
    }

    ScopedIniDir ini;
    TempDir runs;
    ScriptedMessageBox boxes;
    ScriptedFileDialog files;
    FPoetDocManager manager{dmMDI};
    FVEPDocument* doc = nullptr;
    RunView* view = nullptr;
    PtBase* db = nullptr;
    const std::string nesting =
        "A Transaction Nesting Error has occurred.  Your data may not be correctly stored.  "
        "You should close this run and re-open it.";
};

} // namespace

TEST_F(RunDocument, OpeningMakesPreferencesAndEmissionInsideTheLongTransaction) {
    EXPECT_EQ(db->TransactionDepth(), 1);
    EXPECT_EQ(doc->PreferencesSet()->Count(), 1);
    FEmission* emission = doc->GetEmission();
    ASSERT_NE(emission, nullptr);
    ASSERT_EQ(emission->elements.Count(), 4);
    for (int16 i = 0; i < 4; ++i) {
        FEmissionElementStruct* e = nullptr;
        ASSERT_EQ(emission->elements.Get(e, i, PtFromStart), PtOK);
        EXPECT_EQ(e->vehicleType, 5 + i);
        EXPECT_EQ(e->similarType, 9);
        emission->elements.PutBack(e);
    }
    emission->Release();
    // Not saved: a revert throws them away, and the next use makes them again.
    doc->Revert(false);
    EXPECT_EQ(doc->Emissions()->Count(), 0);
    FPreferences* again = doc->GetPreferences();
    ASSERT_NE(again, nullptr);
    again->Release();
}

TEST_F(RunDocument, RegistrationIsClearedAtEveryOpening) {
    FPreferences* p = doc->GetPreferences();
    p->planRegistered = 1;
    p->profileRegistered = 1;
    p->unitSystem = 0;
    p->Store(3);
    p->Release();
    doc->Commit(true);
    Reopen();
    p = doc->GetPreferences();
    EXPECT_EQ(p->planRegistered, 0);
    EXPECT_EQ(p->profileRegistered, 0);
    EXPECT_EQ(doc->GetUnitSystem(), 0);
    p->Release();
}

TEST_F(RunDocument, CommitSavesAndRevertThrowsAwayAndTellsTheViews) {
    AddReceiver("R1");
    doc->MarkChanged(false, true);
    EXPECT_TRUE(doc->Commit(false));
    EXPECT_EQ(db->TransactionDepth(), 1);
    AddReceiver("R2");
    doc->SetDirty();
    view->codes.clear();
    doc->Revert(false);
    EXPECT_EQ(view->codes, (std::vector<int>{vnRunReverted, vnRevert}));
    EXPECT_EQ(doc->Receivers()->Count(), 1);
    Reopen();
    FReceiver* r = doc->FindReceiverByName("R1");
    ASSERT_NE(r, nullptr);
    r->Release();
    EXPECT_EQ(doc->FindReceiverByName("R2"), nullptr);
}

// The last commits sit in the run's log until it is folded into the data file; a copy made while the run
// is open holds them all the same.
TEST_F(RunDocument, SaveAsCopiesEveryCommitOfTheOpenRun) {
    AddReceiver("R1");
    doc->MarkChanged(false, true);
    manager.CmFileSave();
    AddReceiver("R2");
    doc->MarkChanged(false, true);
    boxes.Answer(IDYES);
    files.Answer(runs / "copy");
    manager.CmFileSaveAs();
    doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetDocPath(), runs / "copy");
    for (const char* name : {"R1", "R2"}) {
        FReceiver* r = doc->FindReceiverByName(name);
        ASSERT_NE(r, nullptr) << name;
        r->Release();
    }
}

TEST_F(RunDocument, ASaveRefusedByALockThenASaveThatSucceedsKeepsEverything) {
    ReopenWithRollbackJournal(
        runs / "site", [&] { manager.DeleteDocument(doc); }, [&] { Reopen(); });
    AddReceiver("R1");
    doc->MarkChanged(false, true);
    // Another connection in the middle of reading the run keeps the commit from going through.
    PtDictionary* dictionary = OpenDictionary("LOCAL", (ini / "qar.dic").c_str());
    ASSERT_NE(dictionary, nullptr);
    PtBase reader;
    reader.ConnectDatabase("LOCAL");
    ASSERT_EQ(reader.OpenDatabase((runs / "site").c_str(), 2, dictionary), PtOK);
    ASSERT_EQ(reader.BeginTransaction(), PtOK);
    PtAllSet<FReceiver> seen(&reader);
    EXPECT_EQ(seen.Count(), 0);

    manager.CmFileSave();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "DB Error");
    EXPECT_EQ(db->TransactionDepth(), 1);
    EXPECT_TRUE(doc->IsDirty()) << "the next save stores it";
    boxes.Answer(IDYES);
    EXPECT_FALSE(doc->Close()) << "closing would lose the changes";
    EXPECT_TRUE(doc->IsOpen());
    ASSERT_NE(doc->Receivers(), nullptr);
    EXPECT_EQ(doc->Receivers()->Count(), 1);
    reader.AbortTransaction();
    reader.CloseDatabase();
    CloseDictionary(dictionary);

    AddReceiver("R2");
    doc->MarkChanged(false, true);
    boxes.ClearRecord();
    manager.CmFileSave();
    EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().text;
    EXPECT_EQ(db->TransactionDepth(), 1);
    EXPECT_FALSE(doc->IsDirty());
    Reopen();
    for (const char* name : {"R1", "R2"}) {
        FReceiver* r = doc->FindReceiverByName(name);
        ASSERT_NE(r, nullptr) << name;
        r->Release();
    }
}

// A save the disk has no room for: the box says the disk is full, and the changes stay in the run, dirty,
// for the save once there is room; an edit of a receiver and a deletion survive as well as new receivers.
TEST_F(RunDocument, ASaveRefusedForAFullDiskKeepsTheChangesForTheNextSave) {
    FaultVfsScope vfs;
    Reopen();
    const PtObjectId gone = AddReceiver("Gone");
    const PtObjectId renamed = AddReceiver("Old name");
    doc->MarkChanged(false, true);
    ASSERT_TRUE(doc->Commit(false));
    PtObject* object = nullptr;
    ASSERT_EQ(db->Load(gone, object), PtOK);
    ASSERT_EQ(object->Delete(), PtOK);
    object->Release();
    ASSERT_EQ(db->Load(renamed, object), PtOK);
    auto* r = dynamic_cast<FReceiver*>(object);
    ASSERT_NE(r, nullptr);
    r->SetName("New name");
    ASSERT_EQ(r->Store(3), PtOK);
    r->Release();
    for (int i = 0; i < 50; ++i)
        AddReceiver(("R" + std::to_string(i)).c_str());
    doc->MarkChanged(false, true);

    vfs->FillDisk(runs / "site");
    manager.CmFileSave();
    vfs->FillDisk("");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "DB Error");
    EXPECT_NE(boxes.Last().text.find("The disk is full."), std::string::npos) << boxes.Last().text;
    EXPECT_TRUE(doc->IsDirty()) << "the next save stores it";
    EXPECT_EQ(db->TransactionDepth(), 1);
    EXPECT_EQ(doc->Receivers()->Count(), 51);

    boxes.ClearRecord();
    manager.CmFileSave();
    EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().text;
    EXPECT_FALSE(doc->IsDirty());
    Reopen();
    EXPECT_EQ(doc->Receivers()->Count(), 51);
    for (const char* name : {"New name", "R0", "R49"}) {
        FReceiver* found = doc->FindReceiverByName(name);
        ASSERT_NE(found, nullptr) << name;
        found->Release();
    }
    EXPECT_EQ(doc->FindReceiverByName("Gone"), nullptr);
    EXPECT_EQ(doc->FindReceiverByName("Old name"), nullptr);
}

// A run whose file can only be read, as in a folder the user may not write: refused at once with a box
// that says why and what to do, not with the first store that fails.
TEST_F(RunDocument, ARunInAReadOnlyFolderIsRefusedWithAPlainReason) {
    FaultVfsScope vfs;
    manager.DeleteDocument(doc);
    doc = nullptr;
    vfs->ReadOnlyFolder(runs / "site");
    files.Answer(runs / "site/objects.dat");
    manager.CmFileOpen();
    EXPECT_EQ(manager.GetCurrentDoc(), nullptr);
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("The run's folder is read-only"), std::string::npos)
        << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.find("open the copy"), std::string::npos);
    vfs->ReadOnlyFolder("");
    boxes.ClearRecord();
    Reopen();
    EXPECT_EQ(boxes.Count(), 0u);
}

// A failing disk that will not open the run's file for writing: the box says what happened in the system's
// words, not that the run's folder is read-only.
TEST_F(RunDocument, AnIOErrorOnOpeningARunIsToldAsWhatHappened) {
    FaultVfsScope vfs;
    manager.DeleteDocument(doc);
    doc = nullptr;
    vfs->RefuseWriting(runs / "site/objects.dat", EIO);
    files.Answer(runs / "site/objects.dat");
    manager.CmFileOpen();
    vfs->RefuseWriting("", 0);
    EXPECT_EQ(manager.GetCurrentDoc(), nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "DB Error");
    EXPECT_NE(boxes.Last().text.find("Input/output error"), std::string::npos) << boxes.Last().text;
    EXPECT_EQ(boxes.Last().text.find("read-only"), std::string::npos) << boxes.Last().text;
    boxes.ClearRecord();
    Reopen();
    EXPECT_EQ(boxes.Count(), 0u);
}

// A copy made by Save As that the disk will not open: the run it was made from stays open with its view and
// its long transaction, and the copy is whole, for it opens once the disk lets it.
TEST_F(RunDocument, ASaveAsCopyThatCannotBeOpenedLeavesTheRunOpen) {
    FaultVfsScope vfs;
    AddReceiver("R1");
    doc->MarkChanged(false, true);
    manager.CmFileSave();
    vfs->RefuseWriting(runs / "copy/objects.dat", EIO);
    files.Answer(runs / "copy");
    manager.CmFileSaveAs();
    vfs->RefuseWriting("", 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find("Input/output error"), std::string::npos) << boxes.Last().text;
    // What follows uses the run and its database: a run closed after all ends the test here, not the program.
    ASSERT_EQ(manager.GetDocuments().size(), 1u);
    ASSERT_EQ(manager.GetCurrentDoc(), doc);
    ASSERT_TRUE(doc->IsOpen());
    EXPECT_EQ(db->TransactionDepth(), 1);
    EXPECT_EQ(doc->GetViews().size(), 1u);
    FReceiver* kept = doc->FindReceiverByName("R1");
    ASSERT_NE(kept, nullptr);
    kept->Release();

    manager.DeleteDocument(doc);
    files.Answer(runs / "copy/objects.dat");
    manager.CmFileOpen();
    doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
    ASSERT_NE(doc, nullptr);
    FReceiver* copied = doc->FindReceiverByName("R1");
    ASSERT_NE(copied, nullptr);
    copied->Release();
}

// The copy made by Save As on a failing disk. One open of the files beside its data file failing in turn,
// each of them once (the log and its index are opened at the first read): the copy opens all the same, as
// the fault has passed when it is asked about, or is refused with the system's reason.
// A disk that keeps refusing to open the copy's data file, its log or its index for writing: refused with
// the system's reason, naming the file beside the data file; never the bare "cannot be read or written".
// The run the copy was made from stays open each time.
TEST_F(RunDocument, AFailedOpenOfASaveAsCopyIsToldWithTheSystemsReason) {
    FaultVfsScope vfs;
    AddReceiver("R1");
    doc->MarkChanged(false, true);
    manager.CmFileSave();
    struct Case {
        int failedOpen;      // the n-th open fails once; 0: every open for writing of refused fails
        const char* refused; // the file refused for good
        const char* text;    // what the box must say when the copy is refused
    };
    std::vector<Case> cases;
    for (int n = 1; n <= 2; ++n) // the log, then its index
        cases.push_back({n, "", "Input/output error"});
    cases.push_back({0, "objects.dat", "The run's files cannot be opened: Input/output error."});
    cases.push_back(
        {0, "objects.dat-wal", "The run's file objects.dat-wal cannot be opened: Input/output error."});
    cases.push_back(
        {0, "objects.dat-shm", "The run's file objects.dat-shm cannot be opened: Input/output error."});
    int copies = 0;
    for (const Case& c : cases) {
        const std::string copy = runs / ("copy" + std::to_string(++copies));
        SCOPED_TRACE(c.failedOpen ? "open " + std::to_string(c.failedOpen) : std::string(c.refused));
        boxes.ClearRecord();
        if (c.failedOpen)
            vfs->FailOpen(copy + "/objects.dat-", c.failedOpen, EIO);
        else
            vfs->RefuseWriting(copy + "/" + c.refused, EIO);
        files.Answer(copy);
        manager.CmFileSaveAs();
        if (c.failedOpen) {
            EXPECT_GE(vfs->OpensCounted(), c.failedOpen) << "the failing open was one of the copy's";
        }
        vfs->FailOpen("", 0, 0);
        vfs->RefuseWriting("", 0);
        ASSERT_EQ(manager.GetDocuments().size(), 1u);
        auto* now = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
        ASSERT_NE(now, nullptr);
        if (c.failedOpen && now->GetDocPath() == copy) {
            EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().text;
            doc = now;
            db = doc->GetDatabase();
            continue;
        }
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_NE(boxes.Last().text.find(c.text), std::string::npos) << boxes.Last().text;
        ASSERT_EQ(now, doc);
        ASSERT_TRUE(doc->IsOpen());
        EXPECT_EQ(db->TransactionDepth(), 1);
    }
}

// A Save As whose copy cannot be made, though the run it is made from can be written: the box names the
// copy and the system's reason for it. The run stays open, and nothing is left at the copy's name.
TEST_F(RunDocument, ASaveAsWhoseCopyCannotBeMadeSaysWhichAndWhy) {
    FaultVfsScope vfs;
    for (int i = 0; i < 2000; ++i)
        AddReceiver(("R" + std::to_string(i)).c_str());
    doc->MarkChanged(false, true);
    manager.CmFileSave();
    struct Case {
        const char* name;
        std::function<void(const std::string& work)> fault;
        const char* cause;
    };
    const std::vector<Case> cases = {
        {"a disk with room for an empty run only",
         [&](const std::string& work) { vfs->LimitFolderSize(work, 100000); }, "No space left on device"},
        {"a data file that may not be made",
         [&](const std::string& work) { vfs->RefuseWriting(work + "/objects.dat", EACCES); },
         "Permission denied"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = runs / ("copy" + std::to_string(++n));
        boxes.ClearRecord();
        c.fault(copy + ".saving");
        files.Answer(copy);
        manager.CmFileSaveAs();
        vfs->LimitFolderSize("", 0);
        vfs->RefuseWriting("", 0);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().caption, "Error");
        EXPECT_EQ(boxes.Last().text, "Unable to perform File|SaveAs for current run.\nThe copy " + copy +
                                         " could not be made: " + c.cause + ".");
        ASSERT_EQ(manager.GetCurrentDoc(), doc);
        EXPECT_TRUE(doc->IsOpen());
        EXPECT_EQ(db->TransactionDepth(), 1);
        EXPECT_FALSE(std::filesystem::exists(copy));
        EXPECT_FALSE(std::filesystem::exists(copy + ".saving"));
    }
}

// Beside the data file, a log and index another user's killed program left that this user may not write,
// or a folder in the log's place: the run is refused at the open with a box that names the file (and the
// system's reason where it is not a matter of permission), never opened to fail every store.
TEST_F(RunDocument, ARunWhoseLogCannotBeWrittenIsRefusedNamingTheFile) {
    FaultVfsScope vfs;
    manager.DeleteDocument(doc);
    doc = nullptr;
    struct Case {
        const char* file;
        bool folder;
        const char* text;
    };
    for (const Case& c : {Case{"objects.dat-wal", false, "The run's file objects.dat-wal may not be written"},
                          Case{"objects.dat-shm", false, "The run's file objects.dat-shm may not be written"},
                          Case{"objects.dat-wal", true,
                               "The run's file objects.dat-wal cannot be opened: Is a directory."}}) {
        SCOPED_TRACE(std::string(c.file) + (c.folder ? " folder" : " file"));
        const std::string beside = runs / ("site/" + std::string(c.file));
        if (c.folder) {
            std::filesystem::create_directory(beside);
        } else {
            std::ofstream(beside).flush();
            vfs->RefuseWriting(beside, EACCES);
        }
        boxes.ClearRecord();
        files.Answer(runs / "site/objects.dat");
        manager.CmFileOpen();
        vfs->RefuseWriting("", 0);
        std::filesystem::remove_all(beside);
        EXPECT_EQ(manager.GetCurrentDoc(), nullptr);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().caption, "DB Error");
        EXPECT_NE(boxes.Last().text.find(c.text), std::string::npos) << boxes.Last().text;
        if (manager.GetCurrentDoc())
            manager.DeleteDocument(manager.GetCurrentDoc());
    }
    boxes.ClearRecord();
    Reopen();
    EXPECT_EQ(boxes.Count(), 0u);
}

// A change the database refused (another program held the run's write lock for a moment) is not in the
// long transaction: Save says so and stores nothing, the run stays changed, and Close asks; the change the
// user made is never reported as saved.
TEST_F(RunDocument, ASaveAfterARefusedStoreSaysSoAndKeepsTheRunChanged) {
    FReceiver* r = SavedReceiverRenamedWhileLocked("R2");
    ASSERT_NE(r, nullptr);
    r->Release();

    manager.CmFileSave();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "DB Error");
    EXPECT_TRUE(doc->IsDirty());
    EXPECT_EQ(db->TransactionDepth(), 1);
    boxes.Answer(IDYES);
    EXPECT_FALSE(doc->Close()) << "a save that cannot store the change does not let the run close";
    ASSERT_EQ(boxes.Count(), 3u);
    EXPECT_NE(boxes.boxes[1].text.find("Do you want to save the changes?"), std::string::npos);
    ASSERT_TRUE(doc->IsOpen());
    // Closing without the save: the run is as it was last saved.
    boxes.Answer(IDNO);
    Reopen();
    FReceiver* saved = doc->FindReceiverByName("R1");
    ASSERT_NE(saved, nullptr);
    saved->Release();
}

// Another program holds the run's write lock for a moment (the run lock of this program aside, as a tool
// reading the file would): what it refuses meanwhile counts only until it is made again. A store refused,
// then made again once the lock is gone, and a receiver added after it: the next Save stores both and says
// nothing, the run is unchanged after it, and both are there after reopening.
TEST_F(RunDocument, AStoreRefusedByAPassingLockAndMadeAgainIsSavedByTheNextSave) {
    FReceiver* r = SavedReceiverRenamedWhileLocked("Renamed");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Store(3), PtOK) << "the lock has gone";
    r->Release();
    AddReceiver("R2");
    doc->MarkChanged(false, true);

    manager.CmFileSave();
    EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().text;
    EXPECT_FALSE(doc->IsDirty());
    EXPECT_EQ(db->FailedChange(), PtOK);
    EXPECT_EQ(db->TransactionDepth(), 1);
    Reopen();
    for (const char* name : {"Renamed", "R2"}) {
        FReceiver* found = doc->FindReceiverByName(name);
        ASSERT_NE(found, nullptr) << name;
        found->Release();
    }
    EXPECT_EQ(doc->FindReceiverByName("R1"), nullptr);
}

// The opening's own stores refused by a lock held for a moment: the box says so, and the run opens; an edit
// made after the lock is gone is saved by the next Save, which says nothing. So for a run with its
// preferences and emission stored (the preferences' registrations are cleared at every opening), and for
// a run never saved, whose preferences and emission the opening makes.
TEST_F(RunDocument, AStoreRefusedWhileTheRunOpenedKeepsNoLaterEditFromBeingSaved) {
    for (bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved run" : "run never saved");
        const std::string site = runs / (saved ? "site" : "new");
        if (!saved) {
            files.Answer(site);
            manager.CmFileNew();
            doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
            ASSERT_NE(doc, nullptr);
        } else {
            doc->MarkChanged(false, true);
            ASSERT_TRUE(doc->Commit(false));
        }
        manager.DeleteDocument(doc);
        doc = nullptr;
        boxes.ClearRecord();
        WhileLocked(site, [&] {
            files.Answer(site + "/objects.dat");
            manager.CmFileOpen();
        });
        doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
        ASSERT_NE(doc, nullptr);
        db = doc->GetDatabase();
        ASSERT_GE(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().caption, "DB Error");

        AddReceiver("R1");
        doc->MarkChanged(false, true);
        boxes.ClearRecord();
        manager.CmFileSave();
        EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().text;
        EXPECT_FALSE(doc->IsDirty());
        manager.DeleteDocument(doc);
        files.Answer(site + "/objects.dat");
        manager.CmFileOpen();
        doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
        ASSERT_NE(doc, nullptr);
        db = doc->GetDatabase();
        FReceiver* found = doc->FindReceiverByName("R1");
        ASSERT_NE(found, nullptr);
        found->Release();
        EXPECT_EQ(doc->PreferencesSet()->Count(), 1);
        EXPECT_EQ(doc->Emissions()->Count(), 1);
    }
}

// Calculate asks to save a changed run first. A save that fails has been said in its box: the calculation
// does not start, and the question is not asked again for the same failure.
TEST_F(RunDocument, ASaveFirstThatFailsEndsTheCalculationAfterItsBox) {
    FReceiver* r = SavedReceiverRenamedWhileLocked("R2");
    ASSERT_NE(r, nullptr);
    r->Release();

    // OK to every box, then Cancel: a question asked again would take the Cancel.
    for (int i = 0; i < 4; ++i)
        boxes.Answer(IDOK);
    boxes.Answer(IDCANCEL);
    {
        Transactor calculation(*doc, 25655, 25651);
        EXPECT_FALSE(calculation.Begun());
    }
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.boxes[0].text,
              "You must save the changes to this run before Calculating Sound Results.  Save the changes?");
    EXPECT_EQ(boxes.boxes[1].caption, "DB Error");
    EXPECT_TRUE(doc->IsDirty());
    EXPECT_EQ(db->TransactionDepth(), 1) << "the run stays open with its changes";
}

TEST_F(RunDocument, CommitOfACleanRunSavesNothing) {
    AddReceiver("unmarked");
    doc->Commit(false); // not dirty: the long transaction's changes are thrown away
    EXPECT_EQ(doc->Receivers()->Count(), 0);
}

TEST_F(RunDocument, ASecondOwnersEditCommitsTheFirst) {
    int a = 0, b = 0;
    doc->BeginEdit(&a);
    EXPECT_EQ(db->TransactionDepth(), 2);
    AddReceiver("by a");
    doc->BeginEdit(&b);
    EXPECT_EQ(doc->GetEditOwner(), &b);
    EXPECT_EQ(db->TransactionDepth(), 2);
    AddReceiver("by b");
    EXPECT_EQ(doc->AbortEdit(&b), 0);
    EXPECT_EQ(db->TransactionDepth(), 1);
    EXPECT_EQ(doc->Receivers()->Count(), 1) << "a's edit was committed into the long transaction";
    EXPECT_EQ(boxes.Count(), 0u);
}

// After an undo the run is changed exactly when it was changed before the undone edit began: the long
// transaction still holds what came before, and the save question must see it.
TEST_F(RunDocument, UndoLeavesTheRunChangedWhenItWasBeforeTheEdit) {
    struct Case {
        const char* before; // what happened since the last save, before the edit
        bool changed;
    };
    for (const Case c :
         {Case{"nothing", false}, Case{"a stored change", true}, Case{"a committed edit", true}}) {
        SCOPED_TRACE(c.before);
        doc->Commit(true);
        ASSERT_FALSE(doc->IsDirty());
        int first = 0, second = 0;
        if (std::string(c.before) == "a stored change") {
            AddReceiver("kept");
            doc->MarkChanged(false, true);
        } else if (std::string(c.before) == "a committed edit") {
            doc->BeginEdit(&first);
            AddReceiver("kept");
            doc->MarkChanged(true, true);
        }
        doc->BeginEdit(&second);
        AddReceiver("undone");
        doc->MarkChanged(true, true);
        ASSERT_TRUE(doc->IsDirty());
        doc->AbortEdit(&second);
        doc->UndoEdit(true);
        EXPECT_EQ(doc->IsDirty(), c.changed);
        EXPECT_EQ(doc->FindReceiverByName("undone"), nullptr);
        doc->Commit(false);
        FReceiver* kept = doc->FindReceiverByName("kept");
        EXPECT_EQ(kept != nullptr, c.changed) << "a save keeps what the undo left";
        if (kept) {
            kept->Delete();
            kept->Release();
            doc->SetDirty();
        }
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

// An edit begun that changed nothing (a view's edit that stopped at a failure), then another view's edit
// and its undo: nothing is left to save, so the run is not changed, and Close does not ask.
TEST_F(RunDocument, AnEditThatChangedNothingThenAnUndoneEditLeaveTheRunUnchanged) {
    ASSERT_FALSE(doc->IsDirty());
    int first = 0, second = 0;
    doc->BeginEdit(&first);
    doc->BeginEdit(&second); // commits the first, empty, into the long transaction
    AddReceiver("undone");
    doc->MarkChanged(true, true);
    ASSERT_TRUE(doc->IsDirty());
    doc->AbortEdit(&second);
    doc->UndoEdit(true);
    EXPECT_FALSE(doc->IsDirty());
    EXPECT_EQ(doc->FindReceiverByName("undone"), nullptr);
    manager.CmFileClose();
    EXPECT_EQ(manager.GetCurrentDoc(), nullptr);
    EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().text;
}

TEST_F(RunDocument, AbortByAnotherOwnerIsANestingErrorAndStillAborts) {
    int a = 0, b = 0;
    doc->BeginEdit(&a);
    AddReceiver("by a");
    doc->AbortEdit(&b);
    EXPECT_EQ(BoxesWith(nesting), 1u);
    EXPECT_EQ(boxes.Last().caption, "Error");
    EXPECT_EQ(doc->GetEditOwner(), nullptr);
    EXPECT_EQ(db->TransactionDepth(), 1);
    EXPECT_EQ(doc->Receivers()->Count(), 0);
}

TEST_F(RunDocument, MarkChangedChecksNesting) {
    ASSERT_EQ(db->BeginTransaction(), PtOK); // depth 2 without an edit owner
    doc->MarkChanged(false, true);
    EXPECT_EQ(BoxesWith(nesting), 1u);
    db->AbortTransaction();
}

TEST_F(RunDocument, MarkChangedDiscardsValidResultsOnce) {
    doc->MarkChanged(true, true);
    EXPECT_EQ(boxes.Count(), 0u) << "no results: no message";
    FPreferences* p = doc->GetPreferences();
    p->resultsState = 2;
    p->Store(3);
    p->Release();
    view->codes.clear();
    doc->MarkChanged(true, true);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "site");
    EXPECT_EQ(boxes.Last().style & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(view->codes, (std::vector<int>{vnResultsDiscarded}));
    p = doc->GetPreferences();
    EXPECT_EQ(p->resultsState, 0);
    p->Release();
    EXPECT_TRUE(doc->IsDirty());
}

TEST_F(RunDocument, ExclusiveOperationsRunWithoutTheLongTransactionAndNest) {
    {
        Transactor outer(*doc, 25655, 25651);
        ASSERT_TRUE(outer.Begun());
        EXPECT_EQ(db->TransactionDepth(), 0);
        {
            Transactor inner(*doc, 25654, 25650);
            EXPECT_TRUE(inner.Begun());
            EXPECT_EQ(doc->ExclusiveCount(), 2);
        }
        EXPECT_EQ(db->TransactionDepth(), 0);
        AddReceiver("stored at once");
    }
    EXPECT_EQ(doc->ExclusiveCount(), 0);
    EXPECT_EQ(db->TransactionDepth(), 1);
    doc->Revert(false);
    EXPECT_EQ(doc->Receivers()->Count(), 1) << "what the exclusive operation stored stays";
    EXPECT_EQ(manager.SavePromptId(), 32508u);
}

TEST_F(RunDocument, EndExclusiveWithoutABeginChangesNothing) {
    doc->EndExclusive();
    EXPECT_EQ(doc->ExclusiveCount(), 0);
    EXPECT_EQ(db->TransactionDepth(), 1);
}

TEST_F(RunDocument, ExclusiveOperationWaitsForADialogWithUnappliedChanges) {
    view->holdsEdits = true;
    EXPECT_EQ(doc->BeginExclusive(25655, 25651, MB_OKCANCEL), 0);
    EXPECT_EQ(view->lastQueryId, 25655u);
    EXPECT_EQ(view->broughtToTop, 1);
    EXPECT_EQ(db->TransactionDepth(), 1);
}

TEST_F(RunDocument, ExclusiveOperationOnADirtyRunAsksWithItsSaveMessage) {
    doc->SetDirty();
    boxes.Answer(IDCANCEL);
    EXPECT_EQ(doc->BeginExclusive(25655, 25651, MB_OKCANCEL), 0);
    EXPECT_EQ(boxes.Last().text,
              "You must save the changes to this run before Calculating Sound Results.  Save the changes?");
    EXPECT_EQ(boxes.Last().style & MB_TYPEMASK, MB_OKCANCEL);
    boxes.Answer(IDOK);
    EXPECT_EQ(doc->BeginExclusive(25655, 25651, MB_OKCANCEL), 1);
    EXPECT_FALSE(doc->IsDirty());
    doc->EndExclusive();
}

TEST_F(RunDocument, DXFPolylinesDoNotOutliveAnOpening) {
    const int32 pointsBefore = PtAllSet<FPoint>(db).Count();
    for (int i = 0; i < 3; ++i) {
        auto* p = new FDXFPolyline();
        p->AssignToDatabase(db);
        for (int k = 0; k < 2; ++k) {
            auto* point = new FPoint();
            ASSERT_EQ(point->AssignToDatabase(db), PtOK);
            ASSERT_EQ(point->Store(3), PtOK);
            p->points.Append(point);
            point->Release();
        }
        p->Store(3);
        p->Release();
    }
    doc->Commit(true);
    EXPECT_EQ(doc->DXFPolylines()->Count(), 3);
    EXPECT_EQ(PtAllSet<FPoint>(db).Count(), pointsBefore + 6);
    Reopen();
    EXPECT_EQ(doc->DXFPolylines()->Count(), 0);
    EXPECT_EQ(PtAllSet<FPoint>(db).Count(), pointsBefore) << "the points go with their objects";
    EXPECT_EQ(BoxesWith("Unconverted DXF Objects will now be dropped from this run.  Please be patient."),
              1u);
}

TEST_F(RunDocument, FindersAndNameList) {
    AddReceiver("R'1");
    AddReceiver("R2");
    FReceiver* r = doc->FindReceiverByName("R'1");
    ASSERT_NE(r, nullptr);
    r->Release();
    EXPECT_EQ(doc->FindReceiverByName("R3"), nullptr);
    struct Names : FNameList {
        void Clear() override { names.clear(); }
        void Add(const char* n) override { names.push_back(n); }
        std::vector<std::string> names{"old"};
    } list;
    doc->FillNameList(doc->Receivers(), list);
    EXPECT_EQ(list.names, (std::vector<std::string>{"R'1", "R2"}));
    EXPECT_EQ(doc->GetObjectAt(doc->Receivers(), -1), nullptr);
    EXPECT_EQ(doc->GetObjectAt(doc->Receivers(), 5), nullptr);
}

TEST_F(RunDocument, ARunMadeThroughTheFactoryComesBackWhole) {
    // Every kind of object is made by the factory, stored, saved, closed and opened again.
    FPreferences* p = doc->GetPreferences();
    ASSERT_NE(p, nullptr);
    std::vector<PtObject*> made = {p->NewReceiver(),     p->NewReceiver(), p->NewRoadway(),
                                   p->NewBarrier(),      p->NewBuilding(), p->NewTerrainLine(),
                                   p->NewGroundZone(),   p->NewTreeZone(), p->NewContourZone(),
                                   p->NewTrafficChoice()};
    std::vector<std::string> names;
    for (PtObject* o : made) {
        ASSERT_NE(o, nullptr);
        PtString name;
        o->ReportName(&name);
        names.push_back(name.str());
        ASSERT_EQ(o->AssignToDatabase(db), PtOK);
        ASSERT_EQ(o->Store(3), PtOK);
        o->Release();
    }
    EXPECT_NE(names[0], names[1]) << "the counter makes names differ";
    p->unitSystem = 0;
    p->Store(3);
    p->Release();
    doc->MarkChanged(true, true);
    ASSERT_TRUE(doc->Commit(false));

    for (int16 units : {0, 1}) {
        Reopen();
        EXPECT_EQ(doc->GetUnitSystem(), units);
        EXPECT_EQ(doc->Receivers()->Count(), 2);
        EXPECT_EQ(doc->Attenuators()->Count(), 6)
            << "roadway, barrier, building, terrain line, ground and tree zone";
        FReceiver* r = doc->FindReceiverByName(names[1].c_str());
        ASSERT_NE(r, nullptr);
        r->Release();
        std::vector<std::string> back;
        for (PtAllSetBase* set :
             {doc->Receivers(), doc->Roadways(), doc->Barriers(), doc->Buildings(), doc->ElevationLines(),
              doc->GroundZones(), doc->TreeZones(), doc->ContourZones(), doc->TrafficChoices()})
            for (int32 i = 0; i < set->Count(); ++i) {
                PtObject* o = doc->GetObjectAt(set, i);
                PtString name;
                o->ReportName(&name);
                back.push_back(name.str());
                o->Release();
            }
        std::vector<std::string> expected = names;
        // The new roadway came with a traffic choice of its own.
        expected.insert(expected.end() - 1, "traffic1");
        EXPECT_EQ(back, expected);
        p = doc->GetPreferences();
        EXPECT_EQ(p->receiverCounter, 2);
        EXPECT_EQ(p->trafficChoiceCounter, 2);
        p->unitSystem = 1; // the second round opens in metric
        p->Store(3);
        p->Release();
        doc->SetDirty();
        doc->Commit(false);
    }
}

TEST_F(RunDocument, RevertDropsEveryEditSinceTheLastSave) {
    AddReceiver("saved");
    doc->SetDirty();
    doc->Commit(false);
    int owner = 0;
    doc->BeginEdit(&owner);
    AddReceiver("edit");
    doc->CommitEdit();
    AddReceiver("long");
    FReceiver* saved = doc->FindReceiverByName("saved");
    ASSERT_NE(saved, nullptr);
    saved->SetName("renamed");
    saved->Store(3);
    doc->SetDirty();
    doc->Revert(false);
    EXPECT_EQ(doc->Receivers()->Count(), 1);
    PtString name;
    saved->GetName(&name);
    EXPECT_STREQ(name, "saved") << "the loaded copy is back to what was saved";
    saved->Release();
}
