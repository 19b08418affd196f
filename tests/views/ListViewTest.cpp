// The list view: lines in the order written, nothing to edit or save, and the input check's report.
#include "ViewsFixture.h"

#include "CALCSND/parallel/FCheckParallelInput.h"
#include "NOBJECT/EMDesign.h"

#include <QScrollBar>

TEST_F(ViewsTest, TheListViewKeepsItsLinesInOrderAndNeverAsksToSave) {
    FVEPDocument* doc = NewSite();
    ASSERT_NE(doc, nullptr);
    auto* list = dynamic_cast<FListView*>(CreateListView(*doc));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle().toStdString(), "List View : " + doc->GetTitle());
    list->SetTitleText("Input Errors");
    EXPECT_EQ(list->windowTitle().toStdString(), "Input Errors : " + doc->GetTitle());
    const std::string wide(400, 'w');
    // Zebra before apple would expose any sorting, the empty string any dropping of blank lines,
    // and the 400 characters are there to overflow the window's width.
    for (const std::string& line : {std::string("zebra"), std::string("apple"), std::string(""), wide})
        list->AddLine(line);
    EXPECT_EQ(list->Lines(), (std::vector<std::string>{"zebra", "apple", "", wide}));
    // Layout, and with it the scroll bar's visibility, is settled while events are handled, so
    // they are processed before the bar is checked.
    QApplication::processEvents();
    EXPECT_TRUE(list->horizontalScrollBar()->isVisible()) << "a long line scrolls sideways";

    Client()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(list->parentWidget()));
    // The commands are triggered with the list as the active window. Ids without an action are
    // skipped, and whatever the others do, the four lines must remain.
    for (int id : {24321, 24322, 24323, 24324, 24325})
        if (Actions().Find(id))
            Actions().Find(id)->trigger();
    EXPECT_EQ(list->Lines().size(), 4u);
    // The list reports itself clean and still answers true to commit and revert, so a caller
    // asking all views to save is not held up by this one.
    EXPECT_FALSE(list->HandleNotification(vnIsDirty, 0));
    EXPECT_TRUE(list->HandleNotification(vnCommit, 0));
    EXPECT_TRUE(list->HandleNotification(vnRevert, 0));
    EXPECT_TRUE(list->HandleNotification(vnIsWindow, reinterpret_cast<std::intptr_t>(HandleOf(list))));
    EXPECT_FALSE(doc->IsDirty());
    EXPECT_TRUE(list->CanClose());
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ViewsTest, CalculatingARunWithAnInputFaultListsItUnderInputErrors) {
    FVEPDocument* doc = NewSite();
    ASSERT_NE(doc, nullptr);
    FPreferences* p = doc->GetPreferences();
    // R1 stands at the same point, which gives the input check exactly the duplicate looked for
    // below.
    Add(*doc, p->NewReceiver(), "R2", {{300, 100}}); // on top of R1
    p->Release();
    doc->MarkChanged(true, true);
    ASSERT_TRUE(doc->Commit(false));
    // The setting has to be in place before the command is chosen, since the test depends on the
    // input check not being skipped.
    WritePrivateProfileString("Diagnostics", "skipInputCheck", "0", "qar.ini");

    Choose(137); // Calculate > Sound Levels
    FListView* list = nullptr;
    // The program creates the list itself, so the test has to look for it among the run's views.
    // If there were several, the last would be taken.
    for (TView* v : doc->GetViews())
        if (auto* l = dynamic_cast<FListView*>(v))
            list = l;
    ASSERT_NE(list, nullptr) << "the check writes into a list view of the run";
    EXPECT_EQ(list->windowTitle().toStdString(), "Input Errors : " + doc->GetTitle());
    EXPECT_EQ(list->GetTitleText(), "Input Errors");
    const std::vector<std::string> lines = list->Lines();
    // This looks for one whole line, equal to the last character, and leaves room for other
    // findings in the list.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Duplicate found: Receiver 'R1' and Receiver 'R2'"),
              lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(list->parentWidget())) << "shown in a window of the frame";
    EXPECT_EQ(boxes.Last().text, "Error(s) found in input data\nFix error(s) and try again");
}

TEST_F(ViewsTest, TheParallelBarrierCheckWritesItsListIntoAListViewInsteadOfAMessageBox) {
    FVEPDocument* doc = NewSite();
    ASSERT_NE(doc, nullptr);
    // The design is assigned, stored and committed before the check runs, and released only after
    // it, because the check is handed this pointer.
    auto* design = new EMDesign();
    design->name = "PB Design1";
    ASSERT_EQ(design->AssignToDatabase(doc->GetDatabase()), PtOK);
    ASSERT_EQ(design->Store(3), PtOK);
    doc->MarkChanged(false, true);
    ASSERT_TRUE(doc->Commit(true));

    EXPECT_EQ(CheckParallelInput(nullptr, *doc, design), 0);
    design->Release();
    FListView* list = nullptr;
    for (TView* v : doc->GetViews())
        if (auto* l = dynamic_cast<FListView*>(v))
            list = l;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle().toStdString(), "Parallel Barrier Input Errors : " + doc->GetTitle());
    const std::vector<std::string> lines = list->Lines();
    ASSERT_FALSE(lines.empty());
    // Searching backwards from position 0 can match only at the start, so this tests that the last
    // line begins with "Found ".
    EXPECT_EQ(lines.back().rfind("Found ", 0), 0u) << lines.back();
    // Other message boxes may appear; only one with the check's own caption would count as
    // repeating the list.
    for (const FRecordedMessageBox& box : boxes.boxes)
        EXPECT_NE(box.caption, kParallelCheckTitle) << "no message box repeats the list";
}
