// File > Import > Import Borelux-2.0 Input Files in the running program, on a run opened with File > New.
#include "ui/shell/ShellRunFixture.h"

#include "platform/gui/FileDialogs.h"

namespace {

// The name is appended to the compile-time directory QAR_TEST_DATA_DIR, so the tests do not depend
// on the working directory.
std::string Data(const char* name) {
    return std::string(QAR_TEST_DATA_DIR) + "/borelux/" + name;
}

class BoreluxCommand : public ShellRunTest {};

TEST_F(BoreluxCommand, AsksForTheFileAndImportsItIntoTheCurrentRun) {
    // Asked before NewRun, because the command has to be off while no document is open. The same
    // query after NewRun shows that the open run is what turns it on.
    EXPECT_FALSE(Enabled(52)) << "no run";
    FVEPDocument* run = NewRun("site");
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(Enabled(52));

    // The answer has to be queued before Choose(52), which runs the whole import before it
    // returns.
    ScriptedCommonFileDialog dialogs;
    dialogs.Answer(Data("site.dat"), true);
    // Drops boxes shown while the run was opened, so that the zero count further down speaks for
    // the import alone.
    boxes.ClearRecord();
    Choose(52);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const TOpenFileRequest& asked = dialogs.requests[0];
    EXPECT_EQ(asked.title, "Import Borelux-2.0 Input File");
    EXPECT_EQ(asked.checkBoxLabel, "Import Shielding Factors");
    EXPECT_EQ(asked.filter, "Borelux-2 data (*.dat)|*.dat|");
    EXPECT_EQ(asked.defaultExt, "dat");
    EXPECT_EQ(asked.flags, 0x1804u);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(run->Roadways()->Count(), 2);
    EXPECT_EQ(run->Barriers()->Count(), 2);
    EXPECT_EQ(run->Receivers()->Count(), 2);
    EXPECT_GT(cursors.pushes, 0) << "the hourglass while importing";
    // Depth 0 after at least one push means that every hourglass set was taken back.
    EXPECT_EQ(cursors.depth, 0);
    FReceiver* r1 = run->FindReceiverByName("R1");
    ASSERT_NE(r1, nullptr);
    // One adjustment per roadway segment: the site's roadways have 4 and 3 points, hence 3 + 2 =
    // 5.
    EXPECT_EQ(r1->adjustments.Count(), 5) << "the box was ticked";
    // FindReceiverByName hands out a reference that the caller has to release.
    r1->Release();
    EXPECT_TRUE(Enabled(24333)) << "the run has changes to save";
}

TEST_F(BoreluxCommand, CancelInTheFileDialogLeavesTheRunUnchanged) {
    FVEPDocument* run = NewRun("site");
    ASSERT_NE(run, nullptr);
    ScriptedCommonFileDialog dialogs;
    dialogs.AnswerCancel();
    Choose(52);
    EXPECT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(run->Roadways()->Count() + run->Barriers()->Count() + run->Receivers()->Count(), 0);
    EXPECT_FALSE(run->IsDirty());
}

TEST_F(BoreluxCommand, WithoutTheBoxNoShieldingFactorsComeIn) {
    FVEPDocument* run = NewRun("site");
    ASSERT_NE(run, nullptr);
    ScriptedCommonFileDialog dialogs;
    dialogs.Answer(Data("site.dat"), false);
    Choose(52);
    FReceiver* r1 = run->FindReceiverByName("R1");
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->adjustments.Count(), 0);
    r1->Release();
}

// An input dialog holding changes that were not applied: it answers the query and is brought to the top.
class EditingDialog : public TView {
public:
    using TView::TView;
    const char* GetViewName() override { return "Receiver Input"; }
    // Answering true tells the sender that this view holds an edit in progress. Other codes are
    // declined, so they cannot set asked by mistake.
    bool HandleNotification(int code, std::intptr_t item) override {
        if (code != vnObjectEditQuery)
            return false;
        asked = reinterpret_cast<const ObjectEditQueryStruct*>(item)->messageId;
        return true;
    }
    void BringWindowToTop() override { raised = true; }
    std::uint32_t asked = 0;
    bool raised = false;
};

TEST_F(BoreluxCommand, AnInputDialogWithChangesNotAppliedStopsTheImport) {
    FVEPDocument* run = NewRun("site");
    ASSERT_NE(run, nullptr);
    // Created on the run so that the run's query reaches it. The test owns the dialog and deletes
    // it at the end.
    auto* dialog = new EditingDialog(*run);
    ScriptedCommonFileDialog dialogs;
    dialogs.Answer(Data("site.dat"), true);
    Choose(52);
    EXPECT_EQ(dialog->asked, 25624u);
    EXPECT_TRUE(dialog->raised);
    EXPECT_TRUE(dialogs.requests.empty()) << "no file is asked for";
    EXPECT_EQ(run->Roadways()->Count(), 0);
    delete dialog;
}

} // namespace
