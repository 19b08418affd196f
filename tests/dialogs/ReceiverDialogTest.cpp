// The receiver input dialog from Input > Receivers: its pages, and its adjustment list in the sheet as the
// plan view's selection, the list dialog and typed factors make it.
#include "SegmentListsFixture.h"

#include "UI/dialogs/input/FReceiverDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStatusBar>

namespace {

// Each test drives the receiver input dialog, opened with command 66 on the fixture's first
// receiver, and then checks the widgets, the receiver or the database. SetUp stores that receiver
// before the dialog opens, with a sequence number and a fractional criterion that a later test
// looks for. The helpers find controls on the current page, so a test clicks the right tab before
// it types or presses a page button. Tests that change the receiver's list directly call Transfer
// with TRANSFER_SET before they read the sheet, which otherwise may still show the old rows.
class ReceiverDialogTest : public SegmentListsTest {
protected:
    void SetUp() override {
        SegmentListsTest::SetUp();
        receivers[0]->sequenceNumber = 17;
        receivers[0]->impactCriterion = 66.7f;
        ASSERT_EQ(receivers[0]->Store(3), PtOK);
        dialog = OpenDialog<FReceiverDialog>(66);
        // A fatal assertion in SetUp makes the framework skip the test body, so the tests use the
        // dialog without checking it again.
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->GetCurrentObject(), receivers[0]);
    }
    // The same id names different fields on different pages: 201 is the typed factor on the
    // adjustments page and the impact criterion on page 1.
    QLineEdit* Edit(int id) { return dialog->CurrentPage()->ControlAs<QLineEdit>(id); }
    // Setting the index from code is not a click, so the handler is called by hand once the new
    // tab is current.
    void ClickTab(int index) {
        dialog->TabControl()->SetCurrentTab(index);
        dialog->TabControl()->onTabClicked(index);
    }
    // The old text is selected first, so the keys replace it instead of being added to it. A
    // failed assertion leaves only this helper, not the calling test.
    void Type(int id, const char* text) {
        QLineEdit* edit = Edit(id);
        ASSERT_NE(edit, nullptr) << id;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // The owner is passed in because some buttons, such as Apply, belong to the dialog and others
    // to its current page. A disabled button would swallow the mouse click silently, hence the
    // check before it.
    void Click(TDialog& owner, int id) {
        auto* b = owner.ControlAs<QPushButton>(id);
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->isEnabled()) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void Apply() { Click(*dialog, IDC_APPLY); }
    // Pairs of segment number and factor, the factor in hundredths of a dB: 3.0 dB reads as 300.
    std::vector<std::pair<int, int32>> List() { return Entries(receivers[0]->adjustments); }

    FReceiverDialog* dialog = nullptr;
};

TEST_F(ReceiverDialogTest, SelectMakesTheListTheSelectedSegmentsWithTheTypedFactorForNewOnes) {
    // The list holds A with 3.0 dB and C with 1.0 dB; the plan view has A, B and the receiver selected.
    Pick(road, 0);
    AddSegmentsToAdjustmentList(nullptr, receivers[0]->adjustments, 3.0, Picked(), *doc);
    selection.clear();
    // A is picked again together with C. It is already listed, so it keeps its 3.0 dB and gets no
    // second entry: the sheet shows two rows below, not three.
    Pick(road, 0);
    Pick(road, 2);
    AddSegmentsToAdjustmentList(nullptr, receivers[0]->adjustments, 1.0, Picked(), *doc);
    ASSERT_EQ(receivers[0]->Store(3), PtOK);
    selection.clear();
    Pick(road, 0);
    Pick(road, 1);
    Pick(receivers[0], 0);
    SelectPickedInPlan();

    // The list was filled behind the dialog's back, so the sheet has to be loaded again.
    dialog->Transfer(nullptr, TRANSFER_SET);
    ClickTab(kAdjustmentsTab);
    EXPECT_EQ(dialog->Sheet()->GetMaxRows(), 2);
    // The pages share one sheet and show their own columns by width. These four are open here and
    // have width 0 on page 1, as checked at the end.
    for (int c = 1; c <= 4; ++c)
        EXPECT_GT(dialog->Sheet()->GetColumnWidth(c), 0) << c;
    Type(201, "5");
    Click(*dialog->CurrentPage(), 49);
    EXPECT_TRUE(dialog->IsDirty());
    // A was listed and keeps 300, B is new and takes the typed 5 dB as 500, and C is not selected
    // and drops out. Sorted, because the order of the entries does not matter here.
    EXPECT_EQ(Sorted(List()),
              (std::vector<std::pair<int, int32>>{{Number(road, 0), 300}, {Number(road, 1), 500}}));
    // C's entry is gone from the database too, not just from the list; otherwise three would be
    // counted.
    EXPECT_EQ(PtAllSetBase(doc->GetDatabase(), &FRoadAdjustment::classInfo).Count(), 2);
    EXPECT_EQ(dialog->Sheet()->GetMaxRows(), 2);
    EXPECT_TRUE(dialog->CurrentPage()->ControlAs<QPushButton>(50)->isEnabled());
    Apply();
    // The typed factor is written to the receiver as well, in hundredths.
    EXPECT_EQ(receivers[0]->adjustmentFactor, 500);
    // Show: the list's segments and the receiver become the plan view's selection.
    Pick(road, 2);
    // The plan view gets another selection first, so the three items counted after Show, the
    // segments A and B and the receiver, must come from the button.
    SelectPickedInPlan();
    Click(*dialog->CurrentPage(), 50);
    EXPECT_EQ(plan->SelectionList().size(), 3u);
    // Cell arguments are column, then row. Column 4 holds the factor and takes a number, while the
    // segment number in column 3 is locked.
    EXPECT_EQ(dialog->Sheet()->GetCellFormat(4, 2).type, TCellType::Float);
    EXPECT_TRUE(dialog->Sheet()->IsLocked(3, 2));

    // Only receivers selected: the list empties, and Show has nothing to show.
    Pick(receivers[1], 0);
    SelectPickedInPlan();
    Click(*dialog->CurrentPage(), 49);
    EXPECT_EQ(receivers[0]->adjustments.Count(), 0);
    EXPECT_FALSE(dialog->CurrentPage()->ControlAs<QPushButton>(50)->isEnabled());

    // Off the Adj. Factors page the plan view's answer is not this dialog's.
    dialog->Revert();
    ClickTab(1);
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(dialog->Sheet()->GetColumnWidth(c), 0) << c;
    // An empty answer would clear the list if the dialog took it, as the button did above. The
    // record is passed by address and has to live until NotifyViews returns.
    std::list<FScreenEntity*> none;
    FSelectionListRecord record;
    record.entities = &none;
    doc->NotifyViews(vnReceiverSelection, reinterpret_cast<std::intptr_t>(&record));
    // These are A and B as last applied; Revert brought them back after the list had been emptied.
    EXPECT_EQ(List().size(), 2u);
    EXPECT_FALSE(dialog->IsDirty());
}

TEST_F(ReceiverDialogTest, RowsShowTheSegmentsAndTakeOnlyTheFactor) {
    Pick(road, 1);
    Pick(road, 2);
    AddSegmentsToAdjustmentList(nullptr, receivers[0]->adjustments, 2.5, Picked(), *doc);
    FRoadAdjustment* second = nullptr;
    ASSERT_EQ(receivers[0]->adjustments.Get(second, 1, PtFromStart), PtOK);
    // A zero factor must still be written out, as 0.000000, and not as an empty cell.
    second->SetAdjustment(0);
    receivers[0]->adjustments.PutBack(second);
    const std::string n1 = std::to_string(Number(road, 1)), n2 = std::to_string(Number(road, 2));
    std::vector<std::string> rows;
    for (int32 i = 0; i < 2; ++i) {
        PtObject* entry = nullptr;
        ASSERT_EQ(receivers[0]->adjustments.GetObject(entry, i, PtFromStart), PtOK);
        // List positions count from 0, row numbers from 1.
        rows.push_back(dialog->GetRecordText(entry, int(i) + 1));
        receivers[0]->adjustments.PutBack(entry);
    }
    EXPECT_EQ(rows[0], "Main St\tP" + n1 + "\t" + n1 + "\t2.500000\r");
    EXPECT_EQ(rows[1], "Main St\tP" + n2 + "\t" + n2 + "\t0.000000\r");

    FRoadAdjustment entry;
    ASSERT_TRUE(dialog->ParseRecordText("Other\tX\t99\t2.5\r", &entry));
    EXPECT_EQ(entry.adjustment, 250);
    // With only three fields there is no factor: 7.5 stands in the segment number's place and is
    // ignored. The row is still accepted and the entry keeps its 250.
    ASSERT_TRUE(dialog->ParseRecordText("Other\tX\t7.5\r", &entry));
    EXPECT_EQ(entry.adjustment, 250);
    // An entry that refers to no segment gives no row text.
    EXPECT_TRUE(dialog->GetRecordText(&entry, 1).empty());

    // The row header of row 2 selects its segment in the plan view.
    dialog->Transfer(nullptr, TRANSFER_SET);
    ClickTab(kAdjustmentsTab);
    dialog->Sheet()->SelectBlock(1, 2, -1, 2);
    ASSERT_EQ(plan->SelectionList().size(), 1u);
    EXPECT_TRUE(plan->SelectionList().front()->StartPointRef()->RefersTo(PointOf(road, 2)));
    // A segment of the list selected in a view highlights its row and keeps the receiver.
    dialog->Sheet()->Deselect();
    // The earlier row selection was cleared, so row 1 can only be found selected because of this
    // notification. It names the segment by its roadway and its start point.
    ViewNotificationStruct selected;
    selected.viewType = kViewRoadway;
    selected.object.SetTarget(road);
    selected.second.SetTarget(PointOf(road, 1));
    doc->NotifyViews(vnObjectSelected, reinterpret_cast<std::intptr_t>(&selected));
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    ASSERT_TRUE(dialog->Sheet()->GetSelection(c1, r1, c2, r2));
    EXPECT_EQ(r1, 1);
    EXPECT_EQ(r2, 1);
    EXPECT_EQ(dialog->GetCurrentObject(), receivers[0]);
    // Rows come only from the plan view and the list dialog.
    for (int id : {152, 153, 293})
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(ReceiverDialogTest, EditCancelledLeavesTheDialogCleanAndOkReloadsTheSheet) {
    ClickTab(kAdjustmentsTab);
    // The handler is set up before the click, because the click opens a modal dialog and does not
    // return until that dialog closes.
    WhenModal<FRoadwayAdjustmentSegmentDialog>([&](FRoadwayAdjustmentSegmentDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Adjustment List");
        SelectLines(d, IDC_SEGMENT_LIST, {0});
        Press(d, IDC_ADD_SEGMENTS);
        Press(d, IDCANCEL);
    });
    Click(*dialog->CurrentPage(), 22);
    EXPECT_FALSE(dialog->IsDirty());
    // The segment was added inside the list dialog, so Cancel has to take it back out of the
    // receiver's list.
    EXPECT_EQ(receivers[0]->adjustments.Count(), 0);

    Type(201, "4");
    WhenModal<FRoadwayAdjustmentSegmentDialog>([&](FRoadwayAdjustmentSegmentDialog& d) {
        SelectLines(d, IDC_SEGMENT_LIST, {0, 1});
        Press(d, IDC_ADD_SEGMENTS);
        Press(d, IDOK);
    });
    Click(*dialog->CurrentPage(), 22);
    EXPECT_TRUE(dialog->IsDirty());
    EXPECT_EQ(List(), (std::vector<std::pair<int, int32>>{{Number(road, 0), 400}, {Number(road, 1), 400}}));
    EXPECT_EQ(dialog->Sheet()->GetMaxRows(), 2);
    // Edit takes the typed factor for the new entries without changing the receiver's.
    EXPECT_EQ(receivers[0]->adjustmentFactor, 0);
    // OK in the list dialog only changes the list within this dialog's edit; until Apply, Revert
    // still removes both entries.
    dialog->Revert();
    EXPECT_EQ(receivers[0]->adjustments.Count(), 0);
}

TEST_F(ReceiverDialogTest, AReceiverWithoutAPointGetsOneOnlyWhenItsChangesAreApplied) {
    FReceiver* bare = Make(&FPreferences::NewReceiver);
    bare->SetName("Bare");
    ASSERT_EQ(bare->AssignToDatabase(doc->GetDatabase()), PtOK);
    ASSERT_EQ(bare->Store(3), PtOK);
    // This reference keeps the receiver usable after the Release and is given back by Forget at
    // the end.
    bare->Remember();
    bare->Release();
    // The dialog was opened in SetUp, before this receiver existed, so it is added to the name
    // list by hand.
    dialog->NameList().Add(bare);
    PtAllSetBase points(doc->GetDatabase(), &FPoint::classInfo);
    // The number of points in the database shows whether merely displaying the receiver creates
    // one.
    const int32 stored = points.Count();
    ASSERT_TRUE(dialog->SelectObjectByIndex(dialog->NameList().FindIndexOfObject(bare), false));
    EXPECT_EQ(Edit(221)->text().toStdString(), "0.00");
    EXPECT_EQ(Edit(222)->text().toStdString(), "0.00");
    EXPECT_EQ(bare->points.Count(), 0);
    EXPECT_EQ(points.Count(), stored);
    // Looking at other pages and back changes nothing.
    ClickTab(1);
    ClickTab(0);
    EXPECT_EQ(bare->points.Count(), 0);

    // With unit system 1 the field is read in metres while the point keeps feet: 100 / 0.3048
    // gives 328.08.
    doc->SetUnitSystem(1);
    dialog->Transfer(nullptr, TRANSFER_SET);
    Type(221, "100");
    Apply();
    ASSERT_EQ(bare->points.Count(), 1);
    EXPECT_EQ(points.Count(), stored + 1);
    FPoint* p = nullptr;
    ASSERT_EQ(bare->points.Get(p, 0, PtFromStart), PtOK);
    EXPECT_TRUE(p->IsStored());
    EXPECT_NEAR(p->x.value, 328.08, 0.01);
    EXPECT_EQ(p->pointNumber, 0);
    bare->points.PutBack(p);
    bare->Forget();
}

TEST_F(ReceiverDialogTest, CriteriaAndDwellingsKeepResultsAndAnUneditedCriteriaLevelKeepsItsFraction) {
    SetResultsValid();
    EXPECT_EQ(Edit(203)->text().toStdString(), "17");
    EXPECT_FALSE(Edit(203)->isEnabled());
    Type(230, "3");
    ClickTab(1);
    // 66.7 is shown cut to 66, not rounded to 67. Since the field is not edited, Apply must leave
    // the stored 66.7 alone instead of writing 66 back.
    EXPECT_EQ(Edit(201)->text().toStdString(), "66");
    EXPECT_EQ(Edit(203)->text().toStdString(), "17");
    Type(210, "55");
    Apply();
    // A state of 1 means the results still hold. The existing level and the dwelling units, typed
    // on two different pages, are saved by one Apply without discarding them.
    EXPECT_EQ(ResultsState(), 1);
    EXPECT_FLOAT_EQ(receivers[0]->impactCriterion, 66.7f);
    EXPECT_FLOAT_EQ(receivers[0]->existingLevel, 55.0f);
    EXPECT_EQ(receivers[0]->dwellingUnits, 3);
    EXPECT_EQ(receivers[0]->sequenceNumber, 17);
    Type(201, "70");
    Apply();
    EXPECT_FLOAT_EQ(receivers[0]->impactCriterion, 70.0f);

    // The height can change the levels.
    ClickTab(0);
    Type(209, "6");
    Apply();
    EXPECT_EQ(ResultsState(), 0);
    boxes.ClearRecord();
    Type(209, "100000");
    Apply();
    // The value is refused, so the edit stays open.
    EXPECT_TRUE(dialog->IsDirty());
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text.rfind("Value not in range", 0), 0u);
}

// A cell of the adjustment sheet drops what its number type refuses, and says so as the fields do: the
// factor takes 0 to 300 dB with one decimal.
TEST_F(ReceiverDialogTest, ACellThatDropsAKeyBeepsAndSaysWhatItTakes) {
    Pick(road, 0);
    AddSegmentsToAdjustmentList(nullptr, receivers[0]->adjustments, 3.0, Picked(), *doc);
    dialog->Transfer(nullptr, TRANSFER_SET);
    ClickTab(kAdjustmentsTab);
    TSpreadSheet* sheet = dialog->Sheet();
    ASSERT_GE(sheet->GetMaxRows(), 1);
    ASSERT_EQ(sheet->GetCellFormat(4, 1).type, TCellType::Float);
    const char* hint = "Digits and a decimal point only, 0 to 300, at most 1 decimal";
    struct Typing {
        const char* typed;
        const char* shown;
        std::size_t beeps;
        const char* hint;
    };
    // The minus sign is refused in the first case, the second decimal in 12.34 and the letter in
    // 1x, one beep each. 2.5 passes whole and leaves the status bar empty.
    const Typing typings[] = {
        {"-5", "5", 1, hint}, {"12.34", "12.3", 1, hint}, {"1x", "1", 1, hint}, {"2.5", "2.5", 0, ""}};
    for (const Typing& t : typings) {
        SCOPED_TRACE(t.typed);
        sheet->window()->activateWindow();
        QApplication::processEvents();
        sheet->setFocus();
        // The model counts from 0, so this is column 4, row 1 of the sheet.
        sheet->setCurrentIndex(sheet->model()->index(0, 3));
        // A key opens the cell's editor, which takes it and the keys after it; the cell emptied.
        QTest::keyClick(sheet, Qt::Key_2);
        auto* editor = sheet->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "the cell's editor";
        QTest::keyClick(editor, Qt::Key_Backspace);
        ASSERT_EQ(editor->text().toStdString(), "");
        // Cleared after the editor was opened and emptied, so only the keys of this case are
        // counted.
        boxes.beeps.clear();
        app->Frame()->statusBar()->clearMessage();
        QTest::keyClicks(editor, t.typed);
        EXPECT_EQ(editor->text().toStdString(), t.shown);
        EXPECT_EQ(boxes.beeps.size(), t.beeps);
        EXPECT_EQ(app->Frame()->statusBar()->currentMessage().toStdString(), t.hint);
        QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
        // Escape closes the editor, but its deletion is deferred and processEvents alone may not
        // carry it out. Without this, the next round's findChild could return the old editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
