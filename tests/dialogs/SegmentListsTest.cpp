// The roadway-segment lists of barrier segments and receivers: the list dialog, the operations that fill
// a list from a plan-view selection, the plan view's Structure Barriers and Adjustment Factors, and a
// roadway's deletion.
#include "SegmentListsFixture.h"

#include "UI/dialogs/input/FBarrierDialog.h"
#include "UI/dialogs/input/FReceiverDialog.h"
#include "UI/dialogs/input/FSetAdjustmentFactorDialog.h"

#include "UI/dialogs/input/FObjectInputDialogs.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Checks the roadway-segment lists that barrier points and receivers keep, as dialogs, plan-view
// commands and roadway deletion change them. Pick collects screen entities, which a test either
// passes straight to a list function or turns into the plan view's selection before choosing a
// command. Entries are stored objects of their own, so tests also count them across the database
// to find any left behind. Modal dialogs block, so WhenModal queues their handling before the
// dialog opens. The transaction depth is compared before and after to show that each transaction
// was ended.
FBarrierPoint* WallPoint(SegmentListsTest& t, FBarrier* wall, int index);

TEST_F(SegmentListsTest, ShieldingListTakesTheSelectedRoadwaySegmentsAndASelectionWithoutThemEmptiesIt) {
    auto* point = dynamic_cast<FBarrierPoint*>(PointOf(wall, 0));
    ASSERT_NE(point, nullptr);
    // Two segments that do not touch, and a receiver which the list has to pass over.
    Pick(road, 0);
    Pick(road, 2);
    Pick(receivers[0], 0);
    EXPECT_TRUE(SetShieldingList(nullptr, point->shieldedList, Picked(), *doc));
    // An entry is known by its segment's start point. The second number is 0 because shielding
    // entries carry no adjustment.
    EXPECT_EQ(Entries(point->shieldedList),
              (std::vector<std::pair<int, int32>>{{Number(road, 0), 0}, {Number(road, 2), 0}}));
    // Counts the entries of the whole run, not of this list alone. The same set is read again
    // below and follows the database.
    PtAllSetBase portions(doc->GetDatabase(), &FRoadPortion::classInfo);
    EXPECT_EQ(portions.Count(), 2);

    // Receivers and barrier segments only: the list is emptied and its entries leave the run.
    selection.clear();
    Pick(receivers[1], 0);
    Pick(wall, 1);
    // False says that the selection held no roadway segment; the list is emptied all the same.
    EXPECT_FALSE(SetShieldingList(nullptr, point->shieldedList, Picked(), *doc));
    EXPECT_EQ(point->shieldedList.Count(), 0);
    EXPECT_EQ(portions.Count(), 0);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SegmentListsTest, AdjustmentListHoldsExactlyTheSelectedSegmentsAndKeepsExistingAdjustments) {
    FRoadAdjustmentOnDemandLSet& list = receivers[0]->adjustments;
    Pick(road, 0);
    Pick(road, 2);
    // The factor is kept in hundredths, so 3.0 is stored as 300. The result 1 means that the list
    // changed.
    EXPECT_EQ(AddSegmentsToAdjustmentList(nullptr, list, 3.0, Picked(), *doc), 1);
    selection.clear();
    Pick(road, 0);
    Pick(road, 1);
    Pick(receivers[0], 0);
    // Segment 0 is already listed and keeps its 300, segment 1 comes in with 500, and segment 2
    // goes because it is no longer selected.
    EXPECT_EQ(AddSegmentsToAdjustmentList(nullptr, list, 5.0, Picked(), *doc), 1);
    EXPECT_EQ(Entries(list),
              (std::vector<std::pair<int, int32>>{{Number(road, 0), 300}, {Number(road, 1), 500}}));
    // The same selection again changes nothing.
    EXPECT_EQ(AddSegmentsToAdjustmentList(nullptr, list, 7.0, Picked(), *doc), 0);
    selection.clear();
    Pick(receivers[1], 0);
    // A selection without roadway segments empties the list, and that counts as a change.
    EXPECT_EQ(AddSegmentsToAdjustmentList(nullptr, list, 7.0, Picked(), *doc), 1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(PtAllSetBase(doc->GetDatabase(), &FRoadAdjustment::classInfo).Count(), 0);
}

TEST_F(SegmentListsTest, ListDialogAddsOnceRemovesTheSelectedLinesAndOkWithoutChangeLeavesTheRun) {
    auto* point = dynamic_cast<FBarrierPoint*>(PointOf(wall, 0));
    // The dialog runs inside a transaction of its own, one level deeper than this, and has to end
    // it on every way out.
    const int16 depth = Depth();
    PtAllSetBase portions(doc->GetDatabase(), &FRoadPortion::classInfo);

    // OK without a change: Cancel's result, nothing stored, the transaction gone.
    WhenModal<FRoadwaySegmentDialog>([&](FRoadwaySegmentDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Shielded List");
        EXPECT_EQ(Lines(d, IDC_SEGMENT_LIST),
                  (std::vector<std::string>{std::to_string(Number(road, 0)), std::to_string(Number(road, 1)),
                                            std::to_string(Number(road, 2))}));
        EXPECT_EQ(Depth(), depth + 1);
        Press(d, IDOK);
    });
    {
        // Execute returns only when the dialog is closed, which the action queued above does. The
        // block destroys the dialog before the run is checked.
        FRoadwaySegmentDialog d(plan, *doc, point->shieldedList, "Shielded List");
        EXPECT_EQ(d.Execute(), IDCANCEL);
    }
    EXPECT_EQ(Depth(), depth);
    EXPECT_EQ(portions.Count(), 0);

    // Add all three, then the first again: one entry each, no message. Remove three of four.
    WhenModal<FRoadwaySegmentDialog>([&](FRoadwaySegmentDialog& d) {
        // With no line selected, Add shows a message and leaves the dialog open.
        Press(d, IDC_ADD_SEGMENTS);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, "First Select Segment(s) to Add.");
        EXPECT_EQ(boxes.Last().caption, "Add Error");
        SelectLines(d, IDC_SEGMENT_LIST, {0, 1, 2});
        Press(d, IDC_ADD_SEGMENTS);
        // Segment 0 is in the list already, so it is passed over without a message: the box count
        // stays at 1.
        SelectLines(d, IDC_SEGMENT_LIST, {0});
        Press(d, IDC_ADD_SEGMENTS);
        EXPECT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(Lines(d, IDC_SELECTED_LIST),
                  (std::vector<std::string>{"Main St::P" + std::to_string(Number(road, 0)),
                                            "Main St::P" + std::to_string(Number(road, 1)),
                                            "Main St::P" + std::to_string(Number(road, 2))}));
        Press(d, IDOK);
    });
    {
        FRoadwaySegmentDialog d(plan, *doc, point->shieldedList, "Shielded List");
        EXPECT_EQ(d.Execute(), IDOK);
    }
    EXPECT_EQ(Depth(), depth);
    EXPECT_EQ(point->shieldedList.Count(), 3);

    WhenModal<FRoadwaySegmentDialog>([&](FRoadwaySegmentDialog& d) {
        Press(d, IDC_REMOVE_SEGMENTS);
        EXPECT_EQ(boxes.Last().text, "First Select Segment(s) to Remove.");
        EXPECT_EQ(boxes.Last().caption, "Remove Error");
        SelectLines(d, IDC_SELECTED_LIST, {0, 2});
        Press(d, IDC_REMOVE_SEGMENTS);
        EXPECT_EQ(Lines(d, IDC_SELECTED_LIST),
                  (std::vector<std::string>{"Main St::P" + std::to_string(Number(road, 1))}));
        Press(d, IDCANCEL);
    });
    {
        FRoadwaySegmentDialog d(plan, *doc, point->shieldedList, "Shielded List");
        EXPECT_EQ(d.Execute(), IDCANCEL);
    }
    // Cancel took the removal back.
    EXPECT_EQ(Depth(), depth);
    EXPECT_EQ(point->shieldedList.Count(), 3);
    // The entries themselves are back in the database, not just their places in the list.
    EXPECT_EQ(portions.Count(), 3);

    WhenModal<FRoadwaySegmentDialog>([&](FRoadwaySegmentDialog& d) {
        // Emptying the list is a change like any other, so OK returns IDOK here, unlike the first
        // case above.
        SelectLines(d, IDC_SELECTED_LIST, {0, 1, 2});
        Press(d, IDC_REMOVE_SEGMENTS);
        EXPECT_TRUE(Lines(d, IDC_SELECTED_LIST).empty());
        Press(d, IDOK);
    });
    {
        FRoadwaySegmentDialog d(plan, *doc, point->shieldedList, "Shielded List");
        EXPECT_EQ(d.Execute(), IDOK);
    }
    EXPECT_EQ(point->shieldedList.Count(), 0);
    EXPECT_EQ(portions.Count(), 0);
}

TEST_F(SegmentListsTest, ListDialogsTransactionEndsOnceWhateverTheCloseQuestionAnswers) {
    FRoadAdjustmentOnDemandLSet& list = receivers[0]->adjustments;
    const int16 depth = Depth();
    struct Case {
        int answer;
        int result;
        int32 kept;
    };
    // Yes keeps the new entry, No drops it; Cancel keeps the dialog open, then Cancel closes it.
    for (const Case c : {Case{IDYES, IDOK, 1}, Case{IDNO, IDCANCEL, 1}, Case{IDCANCEL, IDCANCEL, 1}}) {
        WhenModal<FRoadwayAdjustmentSegmentDialog>([&](FRoadwayAdjustmentSegmentDialog& d) {
            // Yes adds segment 1 and the later cases try segment 2, so an entry kept by mistake
            // would raise the count from 1 to 2.
            SelectLines(d, IDC_SEGMENT_LIST, {c.answer == IDYES ? 1 : 2});
            Press(d, IDC_ADD_SEGMENTS);
            // Queued before the close, which asks its question at once.
            boxes.Answer(c.answer);
            d.close();
            // Cancel at the question leaves the dialog and its transaction open; the Cancel button
            // then drops the new entry without keeping anything.
            if (c.answer == IDCANCEL) {
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(Depth(), depth + 1);
                Press(d, IDCANCEL);
            }
        });
        FRoadwayAdjustmentSegmentDialog d(plan, *doc, list, 2.5, "Adjustment List");
        EXPECT_EQ(d.Execute(), c.result) << c.answer;
        EXPECT_TRUE(Asked(IDS_SAVE_LIST_CHANGES));
        EXPECT_EQ(boxes.Last().caption, "Save Changes");
        EXPECT_EQ(Depth(), depth) << c.answer;
        EXPECT_EQ(list.Count(), c.kept) << c.answer;
        // Otherwise the next pass would find this pass's question and take it for its own.
        boxes.ClearRecord();
    }
    // The adjustment dialog's entries carry its adjustment.
    EXPECT_EQ(Entries(list), (std::vector<std::pair<int, int32>>{{Number(road, 1), 250}}));
}

TEST_F(SegmentListsTest, RunWithoutRoadwaysShowsEmptyLists) {
    // Belongs to the first run; its list is checked at the end to show that work on the other run
    // did not reach it.
    FBarrierPoint* point = WallPoint(*this, wall, 0);
    FVEPDocument* run = doc;
    // A second run of its own, without roadways.
    files.Answer(runs / "empty");
    Choose(24331);
    FVEPDocument* empty = app->CurrentRun();
    ASSERT_NE(empty, run);
    WhenModal<FRoadwaySegmentDialog>([&](FRoadwaySegmentDialog& d) {
        EXPECT_TRUE(Lines(d, IDC_SEGMENT_LIST).empty());
        EXPECT_TRUE(Lines(d, IDC_SELECTED_LIST).empty());
        EXPECT_EQ(d.ControlAs<QComboBox>(IDC_ROADWAY_COMBO)->count(), 0);
        // Nothing was changed, so OK gives IDCANCEL here too.
        Press(d, IDOK);
    });
    // A point outside any object, there just to supply a list. It is declared before the dialog
    // and so outlives it.
    FBarrierPoint loose;
    FRoadwaySegmentDialog d(nullptr, *empty, loose.shieldedList, "Shielded List");
    EXPECT_EQ(d.Execute(), IDCANCEL);
    EXPECT_EQ(point->shieldedList.Count(), 0);
}

// The pointer is returned after PutBack, so it relies on the barrier keeping its points in memory,
// as AddNamed arranges by pinning the object. The result is null if the point is not a barrier
// point.
FBarrierPoint* WallPoint(SegmentListsTest&, FBarrier* barrier, int index) {
    FPoint* p = nullptr;
    barrier->GetPointSet()->Get(p, index, PtFromStart);
    barrier->GetPointSet()->PutBack(p);
    return dynamic_cast<FBarrierPoint*>(p);
}

// ---- the plan view's commands, from the Input menu

TEST_F(SegmentListsTest, AdjustmentFactorsGivesTwoReceiversExactlyTheThreeSelectedSegments) {
    // R0 already adjusts segment 0 by 3 dB and segment 1... of nothing else.
    Pick(road, 0);
    ASSERT_EQ(AddSegmentsToAdjustmentList(nullptr, receivers[0]->adjustments, 3.0, Picked(), *doc), 1);
    ASSERT_EQ(receivers[0]->Store(3), PtOK);
    // Marked valid first, so that the command's reset of the state to 0 can be seen.
    SetResultsValid();
    for (int i = 0; i < 3; ++i)
        Pick(road, i);
    // Segment 0 is still picked from above, so the selection names it twice; each receiver must
    // end up with a single entry for it.
    Pick(receivers[0], 0);
    Pick(receivers[1], 0);
    SelectPickedInPlan();
    ASSERT_FALSE(plan->SelectionList().empty());

    WhenModal<FSetAdjustmentFactorDialog>([&](FSetAdjustmentFactorDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Set Adjustment Factors");
        auto* edit = d.ControlAs<QLineEdit>(IDC_ADJUSTMENT_FACTOR);
        EXPECT_EQ(edit->text().toStdString(), "0.0");
        edit->setText("12.34");
        Press(d, IDYES);
    });
    Choose(300);
    // Segment 0 keeps its earlier 3 dB as 300, and the two new segments get 12.34 dB as 1234. The
    // second receiver had no entries, so it gets 1234 three times.
    const std::vector<std::pair<int, int32>> r0{
        {Number(road, 0), 300}, {Number(road, 1), 1234}, {Number(road, 2), 1234}};
    const std::vector<std::pair<int, int32>> r1{
        {Number(road, 0), 1234}, {Number(road, 1), 1234}, {Number(road, 2), 1234}};
    // The plan view keeps its selection in an order of its own.
    EXPECT_EQ(Sorted(Entries(receivers[0]->adjustments)), r0);
    EXPECT_EQ(Sorted(Entries(receivers[1]->adjustments)), r1);
    // The factor is also kept on the receiver itself, even where an older entry has a different
    // one.
    EXPECT_EQ(receivers[0]->adjustmentFactor, 1234);
    EXPECT_EQ(receivers[1]->adjustmentFactor, 1234);
    EXPECT_TRUE(Asked(25616));
    EXPECT_EQ(ResultsState(), 0);

    // The same again changes no receiver: the results stay valid.
    SetResultsValid();
    boxes.ClearRecord();
    WhenModal<FSetAdjustmentFactorDialog>([&](FSetAdjustmentFactorDialog& d) {
        d.ControlAs<QLineEdit>(IDC_ADJUSTMENT_FACTOR)->setText("12.34");
        Press(d, IDYES);
    });
    Choose(300);
    // Storing receivers that did not change would have thrown away valid results.
    EXPECT_EQ(ResultsState(), 1);
    EXPECT_EQ(boxes.Count(), 0u);

    // No and Cancel change nothing; a factor beyond 300 keeps the question open.
    for (int button : {IDNO, IDCANCEL}) {
        WhenModal<FSetAdjustmentFactorDialog>([&](FSetAdjustmentFactorDialog& d) {
            auto* edit = d.ControlAs<QLineEdit>(IDC_ADJUSTMENT_FACTOR);
            // The range is checked before the button is looked at, so 300.1 holds the dialog open
            // even for No and Cancel. With 50 the button closes it and the factor is dropped.
            edit->setText("300.1");
            Press(d, button);
            EXPECT_TRUE(d.isVisible());
            edit->setText("50");
            Press(d, button);
        });
        Choose(300);
    }
    EXPECT_EQ(Sorted(Entries(receivers[1]->adjustments)), r1);
    EXPECT_EQ(ResultsState(), 1);
}

TEST_F(SegmentListsTest, AdjustmentFactorsWithoutReceiversOrSelectionSaysSo) {
    // With nothing selected the message comes at once and the factor is not asked for, so no
    // dialog action is queued.
    Choose(300);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "You must first select Roadway Segments and Receivers.");
    EXPECT_EQ(boxes.Last().caption, "Specify Adjustments");
    Pick(road, 0);
    SelectPickedInPlan();
    // Roadway segments alone are enough to bring up the question; the lack of a receiver is
    // reported after Yes. The record was not cleared, so this makes the second box.
    WhenModal<FSetAdjustmentFactorDialog>([&](FSetAdjustmentFactorDialog& d) { Press(d, IDYES); });
    Choose(300);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last().caption, "Specify Adjustments");
    EXPECT_EQ(receivers[0]->adjustments.Count(), 0);
}

TEST_F(SegmentListsTest, StructureBarriersMakesTheSelectedWallSegmentsShieldAndRefusesBerms) {
    Pick(road, 1);
    Pick(road, 2);
    // A wall and a berm segment together: the wall is handled and the berm reported, so one
    // refusal does not stop the rest.
    Pick(wall, 0);
    Pick(berm, 0);
    SelectPickedInPlan();
    boxes.Answer(IDYES);
    Choose(287);
    ASSERT_GE(boxes.Count(), 2u);
    EXPECT_EQ(boxes.boxes[0].text,
              "Do you wish to have selected Barrier Segments shield selected Roadway Segments?");
    EXPECT_EQ(boxes.boxes[0].style, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(boxes.Last().text, "Barrier Segment Berm::B" + std::to_string(Number(berm, 0)) +
                                     " does not belong to a Wall type Barrier.");
    EXPECT_EQ(boxes.Last().caption, "Specify Shielded Roadways");
    FBarrierPoint* shielding = WallPoint(*this, wall, 0);
    // Shielding also marks the wall segment as being on a structure.
    EXPECT_EQ(shielding->onStructure, 1);
    EXPECT_EQ(Sorted(Entries(shielding->shieldedList)),
              (std::vector<std::pair<int, int32>>{{Number(road, 1), 0}, {Number(road, 2), 0}}));
    // The wall's other segment was not selected. The change goes to single segments, not to the
    // whole barrier.
    EXPECT_EQ(WallPoint(*this, wall, 1)->shieldedList.Count(), 0);
    EXPECT_EQ(WallPoint(*this, berm, 0)->shieldedList.Count(), 0);

    // Roadway segments alone: no barrier segment met.
    boxes.ClearRecord();
    // Replaces the selection in the plan view, so no barrier segment is left in it.
    Pick(road, 0);
    SelectPickedInPlan();
    boxes.Answer(IDYES);
    Choose(287);
    EXPECT_EQ(boxes.Last().text, "You must first select Roadway Segments and Barrier Segments.");
}

// A roadway dialog on the object dialogs' base, whose Delete the roadway input dialog runs.
class RoadwayListDialog : public FSegContDialog {
public:
    explicit RoadwayListDialog(FVEPDocument& doc) : FSegContDialog(doc, nullptr, 1, 1, {"Pnt. #"}, {4, 8}) {}
    int16 GetObjectKind() override { return kViewRoadway; }
    const char* GetDialogTitle() override { return "Roadways Under Test"; }
    // Lists every roadway stored in the run, which lets the test find its roadway by index.
    std::unique_ptr<PtSetBase> CreateNameSet() override {
        return std::make_unique<PtAllSetBase>(GetVEPDocument()->GetDatabase(), &FRoadway::classInfo);
    }
    void CreateNewObject() override {
        // The old object's reference has to go before the pointer is overwritten, or it could no
        // longer be released.
        ReleaseCurrentObject();
        FPreferences* p = GetVEPDocument()->GetPreferences();
        current = p->NewRoadway();
        p->Release();
        current->AssignToDatabase(GetVEPDocument()->GetDatabase());
    }
    FChildTabDialog* CreateTabPage(int) override {
        return new FObjectTabPage(*this, current, 2, IDC_NAME, 50);
    }
    std::string GetPrintTitle() override { return ""; }
    // The test just selects and deletes, so rows need no text and no points are made.
    std::string GetRowText(FPoint*, int) override { return ""; }
    bool ParseRowText(const std::string&, FPoint*) override { return true; }
    FPoint* CreateNewPoint() override { return nullptr; }
};

TEST_F(SegmentListsTest, DeletingARoadwayTakesItsEntriesOutOfEveryListOfTheRun) {
    // A second roadway whose entries share every list with the first, to show that deletion takes
    // out just the entries of the deleted one.
    FRoadway* other = AddNamed(Make(&FPreferences::NewRoadway), "Side Rd", {{0, 200}, {300, 200}}, "S");
    Pick(road, 0);
    Pick(other, 0);
    for (FReceiver* r : receivers) {
        AddSegmentsToAdjustmentList(nullptr, r->adjustments, 1.0, Picked(), *doc);
        ASSERT_EQ(r->Store(3), PtOK);
    }
    FBarrierPoint* point = WallPoint(*this, wall, 1);
    SetShieldingList(nullptr, point->shieldedList, Picked(), *doc);
    SetShieldingList(nullptr, point->reflectionList, Picked(), *doc);
    ASSERT_EQ(point->Store(3), PtOK);
    selection.clear();
    const int16 depth = Depth();
    // Opened before the deletion, so that it has to follow a change made elsewhere. Its two rows
    // are the entries for the two roadways.
    auto* shown = OpenDialog<FReceiverDialog>(66);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->Sheet()->GetMaxRows(), 2);

    auto* roads = new RoadwayListDialog(*doc);
    roads->show();
    ASSERT_TRUE(roads->SelectObjectByIndex(roads->NameList().FindIndexOfObject(road), false));
    boxes.Answer(IDYES);
    QTest::mouseClick(roads->ControlAs<QPushButton>(IDC_DELETE), Qt::LeftButton);
    EXPECT_TRUE(road->IsDeleted());
    for (FReceiver* r : receivers)
        EXPECT_EQ(Entries(r->adjustments), (std::vector<std::pair<int, int32>>{{Number(other, 0), 100}}));
    EXPECT_EQ(point->shieldedList.Count(), 1);
    EXPECT_EQ(point->reflectionList.Count(), 1);
    // One entry for the remaining roadway in each of the two receivers.
    EXPECT_EQ(PtAllSetBase(doc->GetDatabase(), &FRoadAdjustment::classInfo).Count(), 2);
    EXPECT_EQ(Depth(), depth);
    // The receiver dialog shows what is left of its receiver's list.
    EXPECT_EQ(shown->Sheet()->GetMaxRows(), 1);
    // Refreshing the rows after a change from outside must not count as the user's edit.
    EXPECT_FALSE(shown->IsDirty());
    delete roads;
}

TEST_F(SegmentListsTest, RemovingARoadwaysReferencesWalksEveryReceiverAndBarrierSegment) {
    FRoadway* other = AddNamed(Make(&FPreferences::NewRoadway), "Side Rd", {{0, 200}, {300, 200}}, "S");
    // Two segments of the roadway to be removed and one of the other, so each list starts with
    // three entries and has to lose two.
    Pick(road, 0);
    Pick(road, 1);
    Pick(other, 0);
    for (FReceiver* r : receivers)
        AddSegmentsToAdjustmentList(nullptr, r->adjustments, 1.0, Picked(), *doc);
    for (int i = 0; i < 2; ++i) {
        SetShieldingList(nullptr, WallPoint(*this, wall, i)->shieldedList, Picked(), *doc);
        SetShieldingList(nullptr, WallPoint(*this, wall, i)->reflectionList, Picked(), *doc);
    }
    // Called on its own, without deleting the roadway, so it alone accounts for the entries that
    // go.
    RemoveRoadwayReferences(nullptr, *doc, road);
    for (FReceiver* r : receivers)
        EXPECT_EQ(Entries(r->adjustments), (std::vector<std::pair<int, int32>>{{Number(other, 0), 100}}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Entries(WallPoint(*this, wall, i)->shieldedList),
                  (std::vector<std::pair<int, int32>>{{Number(other, 0), 0}}));
        EXPECT_EQ(WallPoint(*this, wall, i)->reflectionList.Count(), 1);
    }
    // Adjustment entries are a kind of FRoadPortion and are counted too: two receivers with one
    // entry each, and two wall segments with two lists of one entry each, give 2 + 4 = 6.
    EXPECT_EQ(PtAllSetBase(doc->GetDatabase(), &FRoadPortion::classInfo).Count(), 6);
    EXPECT_EQ(boxes.Count(), 0u);
}

// Edit > Delete Entire Object(s) in the plan view takes the roadway's references with it, as the roadway
// dialog's Delete does.
TEST_F(SegmentListsTest, DeletingARoadwayFromThePlanRemovesTheReferencesToItsSegments) {
    FRoadway* other = AddNamed(Make(&FPreferences::NewRoadway), "Side Rd", {{0, 200}, {300, 200}}, "S");
    Pick(road, 0);
    Pick(other, 0);
    for (FReceiver* r : receivers)
        AddSegmentsToAdjustmentList(nullptr, r->adjustments, 1.0, Picked(), *doc);
    selection.clear();
    // One segment is enough: the command deletes the whole roadway it belongs to.
    Pick(road, 0);
    SelectPickedInPlan();
    boxes.Answer(IDYES);
    Choose(24325);
    EXPECT_TRUE(road->IsDeleted());
    for (FReceiver* r : receivers)
        EXPECT_EQ(Entries(r->adjustments), (std::vector<std::pair<int, int32>>{{Number(other, 0), 100}}));
    // The deleted roadway's entries have left the database as well, leaving one for each receiver.
    EXPECT_EQ(PtAllSetBase(doc->GetDatabase(), &FRoadAdjustment::classInfo).Count(), 2);
}

} // namespace

namespace {

TEST_F(SegmentListsTest, InputMenuOpensTheDialogsOnTheObjectSelectedInThePlanView) {
    // The selection has to decide which object the dialog opens on, so neither pick here is simply
    // the first object made of its type.
    Pick(berm, 0);
    SelectPickedInPlan();
    auto* barriers = OpenDialog<FBarrierDialog>(67);
    ASSERT_NE(barriers, nullptr);
    EXPECT_EQ(std::string(barriers->GetDialogTitle()), "Barrier Input");
    EXPECT_EQ(barriers->GetCurrentObject(), berm);
    EXPECT_EQ(barriers->TabControl()->GetTabCount(), 3);
    Pick(receivers[1], 0);
    SelectPickedInPlan();
    // The plan view is the active window again, as a click into it makes it.
    app->Frame()->GetClientWindow()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(plan->parentWidget()));
    auto* receiverDialog = OpenDialog<FReceiverDialog>(66);
    ASSERT_NE(receiverDialog, nullptr);
    EXPECT_EQ(std::string(receiverDialog->GetDialogTitle()), "Receiver Input");
    // R1 comes after R0 both by name and by creation, so a dialog that ignored the selection and
    // took the first receiver would fail here.
    EXPECT_EQ(receiverDialog->GetCurrentObject(), receivers[1]);
}

} // namespace
