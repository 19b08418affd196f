// The barrier input dialog from Input > Barriers: its wall and berm tabs, its segment sheet and the
// segment lists behind the sheet's buttons.
#include "SegmentListsFixture.h"

#include "UI/dialogs/input/FBarrierDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

namespace {

class BarrierDialogTest : public SegmentListsTest {
protected:
    void SetUp() override {
        SegmentListsTest::SetUp();
        // The wall's second segment stands on a structure; its third reflects.
        SetFlags(1, 1, 0);
        SetFlags(2, 0, 1);
        dialog = OpenDialog<FBarrierDialog>(67);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->GetCurrentObject(), wall);
    }
    void SetFlags(int index, int16 onStructure, int16 reflections) {
        auto* p = dynamic_cast<FBarrierPoint*>(PointOf(wall, index));
        p->onStructure = onStructure;
        p->reflections = reflections;
        ASSERT_EQ(p->Store(3), PtOK);
    }
    FBarrierPoint* Point(int index) { return dynamic_cast<FBarrierPoint*>(PointOf(wall, index)); }
    std::vector<std::string> Tabs() {
        std::vector<std::string> out;
        for (int i = 0; i < dialog->TabControl()->GetTabCount(); ++i)
            out.push_back(dialog->TabControl()->GetCaption(i));
        return out;
    }
    void ClickTab(int index) {
        dialog->TabControl()->SetCurrentTab(index);
        dialog->TabControl()->onTabClicked(index);
    }
    void SelectBarrier(FBarrier* barrier) {
        ASSERT_TRUE(dialog->SelectObjectByIndex(dialog->NameList().FindIndexOfObject(barrier), true));
    }
    // The sheet's columns that show.
    std::vector<int> Shown() {
        std::vector<int> out;
        for (int c = 1; c <= 17; ++c)
            if (dialog->Sheet()->GetColumnWidth(c) > 0)
                out.push_back(c);
        return out;
    }
    // Show, Select and Edit of a row: available or not.
    std::vector<bool> Buttons(int row) {
        std::vector<bool> out;
        for (int c = kBarrierShowColumn; c <= kBarrierEditColumn; ++c)
            out.push_back(!dialog->Sheet()->IsLocked(c, row));
        return out;
    }

    FBarrierDialog* dialog = nullptr;
};

const std::vector<std::string> kWallTabs{"General", "More", "Structure", "Reflections", "Notes"};
const std::vector<std::string> kBermTabs{"General", "More", "Notes"};

TEST_F(BarrierDialogTest, TabsFollowTheTypeAndAPageThatNoLongerFitsIsBuiltAgain) {
    EXPECT_EQ(dialog->windowTitle().toStdString().rfind("Barrier Input : ", 0), 0u);
    EXPECT_EQ(Tabs(), kWallTabs);
    EXPECT_EQ(dialog->CurrentPage()->GetResourceId(), 25690);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(dialog->Sheet()->GetCellText(3, 0), "X (ft)");

    // The type chosen on General re-sets the tabs at once.
    auto* type = dialog->CurrentPage()->ControlAs<QComboBox>(222);
    ASSERT_NE(type, nullptr);
    type->setCurrentIndex(1);
    emit type->activated(1);
    EXPECT_EQ(Tabs(), kBermTabs);
    EXPECT_TRUE(dialog->IsDirty());
    ClickTab(1);
    EXPECT_EQ(dialog->CurrentPage()->GetResourceId(), 25650);
    EXPECT_NE(dialog->CurrentPage()->ControlAs<QLineEdit>(201), nullptr);
    dialog->Revert();
    EXPECT_EQ(Tabs(), kWallTabs);
    EXPECT_EQ(dialog->CurrentPage()->GetResourceId(), 25670);

    struct Case {
        int wallTab;
        int bermTab;
        int page;
        std::vector<int> shown;
    };
    // A berm chosen while a wall-only tab (or one beyond three) is current lands on its Notes.
    const Case cases[] = {{1, 1, 25650, {1, 2}},
                          {2, 2, 25680, {1, 2, 17}},
                          {3, 2, 25680, {1, 2, 17}},
                          {4, 2, 25680, {1, 2, 17}}};
    for (const Case& c : cases) {
        SelectBarrier(wall);
        ClickTab(c.wallTab);
        SelectBarrier(berm);
        EXPECT_EQ(Tabs(), kBermTabs) << c.wallTab;
        EXPECT_EQ(dialog->CurrentIndex(), c.bermTab) << c.wallTab;
        EXPECT_EQ(dialog->TabControl()->GetCurrentTab(), c.bermTab) << c.wallTab;
        EXPECT_EQ(dialog->CurrentPage()->GetResourceId(), c.page) << c.wallTab;
        EXPECT_EQ(Shown(), c.shown) << c.wallTab;
    }
    // Back to the wall on the berm's Notes: the wall's third tab is Structure, and shows it.
    SelectBarrier(wall);
    EXPECT_EQ(Tabs(), kWallTabs);
    EXPECT_EQ(dialog->CurrentPage()->GetResourceId(), 25710);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 10, 12, 13, 14}));
    ClickTab(3);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 11, 12, 13, 14, 15, 16}));
}

TEST_F(BarrierDialogTest, ButtonsFollowTheRowsFlagAndList) {
    ClickTab(2);
    using B = std::vector<bool>;
    EXPECT_EQ(Buttons(1), (B{false, false, false}));
    EXPECT_EQ(Buttons(2), (B{false, true, true}));
    EXPECT_EQ(Buttons(3), (B{false, false, false}));
    ClickTab(3);
    EXPECT_EQ(Buttons(2), (B{false, false, false}));
    EXPECT_EQ(Buttons(3), (B{false, true, true}));
    // Checking On Struct? on the Structure tab makes Select and Edit available at once.
    ClickTab(2);
    dialog->Sheet()->SetCellText(kBarrierOnStructureColumn, 1, "1");
    dialog->SheetButton(kBarrierOnStructureColumn, 1);
    EXPECT_EQ(Buttons(1), (B{false, true, true}));
    EXPECT_TRUE(dialog->IsDirty());
    EXPECT_TRUE(dialog->Sheet()->IsLocked(2, 1));
    EXPECT_TRUE(dialog->Sheet()->IsLocked(kBarrierReflectionsColumn, 1));
    EXPECT_FALSE(dialog->Sheet()->IsLocked(1, 1));
    // A list makes Show available too.
    Pick(road, 0);
    SetShieldingList(nullptr, Point(1)->shieldedList, Picked(), *doc);
    dialog->Transfer(nullptr, TRANSFER_SET);
    EXPECT_EQ(Buttons(2), (B{true, true, true}));
    // An appended row has the check boxes and buttons of the others, and the barrier's defaults.
    Choose(293);
    ASSERT_EQ(dialog->Sheet()->GetMaxRows(), 4);
    EXPECT_EQ(dialog->Sheet()->GetCellFormat(kBarrierOnStructureColumn, 4).type, TCellType::CheckBox);
    EXPECT_EQ(dialog->Sheet()->GetCellFormat(kBarrierEditColumn, 4).type, TCellType::Button);
    EXPECT_EQ(Buttons(4), (B{false, false, false}));
    EXPECT_TRUE(dialog->Sheet()->IsLocked(2, 4));
}

TEST_F(BarrierDialogTest, SelectTakesThePlanViewsSelectionIntoTheActiveRowsListInsideTheEdit) {
    ClickTab(2);
    Pick(road, 0);
    Pick(road, 1);
    Pick(receivers[0], 0);
    SelectPickedInPlan();
    ASSERT_FALSE(dialog->IsDirty());
    dialog->SheetButton(kBarrierSelectColumn, 2);
    EXPECT_TRUE(dialog->IsDirty());
    EXPECT_EQ(Sorted(Entries(Point(1)->shieldedList)),
              (std::vector<std::pair<int, int32>>{{Number(road, 0), 0}, {Number(road, 1), 0}}));
    EXPECT_EQ(Buttons(2)[0], true);

    // Show makes the list and the barrier segment the plan view's selection.
    dialog->SheetButton(kBarrierShowColumn, 2);
    EXPECT_EQ(plan->SelectionList().size(), 3u);

    // Revert takes the list back with the rest of the edit.
    dialog->Revert();
    EXPECT_EQ(Point(1)->shieldedList.Count(), 0);
    EXPECT_EQ(PtAllSetBase(doc->GetDatabase(), &FRoadPortion::classInfo).Count(), 0);

    // A reply on a tab without the buttons, or with another cell active, changes nothing.
    std::list<FScreenEntity*> none;
    FSelectionListRecord record;
    record.entities = &none;
    Pick(road, 2);
    ClickTab(4);
    dialog->Sheet()->SetActiveCell(kBarrierSelectColumn, 2);
    std::list<FScreenEntity*> picked = Picked();
    record.entities = &picked;
    doc->NotifyViews(vnBarrierSelection, reinterpret_cast<std::intptr_t>(&record));
    ClickTab(2);
    dialog->Sheet()->SetActiveCell(kBarrierEditColumn, 2);
    doc->NotifyViews(vnBarrierSelection, reinterpret_cast<std::intptr_t>(&record));
    EXPECT_EQ(Point(1)->shieldedList.Count(), 0);
    EXPECT_FALSE(dialog->IsDirty());
}

TEST_F(BarrierDialogTest, EditOpensTheListDialogInsideTheDialogsEdit) {
    ClickTab(3);
    const int16 depth = Depth();
    // Cancel: nothing changed, and the dialog is as clean as before.
    WhenModal<FRoadwaySegmentDialog>([&](FRoadwaySegmentDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Reflection List");
        EXPECT_EQ(Depth(), depth + 2);
        Press(d, IDCANCEL);
    });
    dialog->SheetButton(kBarrierEditColumn, 3);
    EXPECT_FALSE(dialog->IsDirty());
    EXPECT_EQ(Depth(), depth);

    WhenModal<FRoadwaySegmentDialog>([&](FRoadwaySegmentDialog& d) {
        SelectLines(d, IDC_SEGMENT_LIST, {2});
        Press(d, IDC_ADD_SEGMENTS);
        Press(d, IDOK);
    });
    dialog->SheetButton(kBarrierEditColumn, 3);
    EXPECT_TRUE(dialog->IsDirty());
    EXPECT_EQ(Entries(Point(2)->reflectionList), (std::vector<std::pair<int, int32>>{{Number(road, 2), 0}}));
    EXPECT_EQ(Buttons(3), (std::vector<bool>{true, true, true}));
    // The list's new entry belongs to the dialog's edit: Revert drops it from the run.
    dialog->Revert();
    EXPECT_EQ(Point(2)->reflectionList.Count(), 0);
    EXPECT_EQ(PtAllSetBase(doc->GetDatabase(), &FRoadPortion::classInfo).Count(), 0);
    EXPECT_EQ(Depth(), depth);
}

TEST_F(BarrierDialogTest, RowTextsAreWrittenAndReadInTheSheetsLayout) {
    FBarrierPoint point;
    point.name = "W1";
    point.pointNumber = 7;
    point.x.value = 10.0f;
    point.y.value = 20.5f;
    point.z.value = 1.0f;
    point.height.value = 12.0f;
    point.perturbationIncrement.value = 2.0f;
    point.perturbationsUp = 3;
    point.perturbationsDown = 1;
    point.onStructure = 1;
    point.reflections = 1;
    point.nrcLeft = 0.25f;
    point.nrcRight = 0.5f;
    point.notes = "near school";
    const std::string row = dialog->GetRowText(&point, 1);
    EXPECT_EQ(row,
              "W1\t7\t10.000000\t20.500000\t1.000000\t12.000000\t2.000000\t3\t1\t1\t1\tShow\tSelect\tEdit\t"
              "0.250000\t0.500000\tnear school\r");
    // Read back unchanged: every value as it was, the reflective flag included.
    FBarrierPoint copy;
    ASSERT_TRUE(dialog->ParseRowText(row, &copy));
    EXPECT_EQ(dialog->GetRowText(&copy, 1), row);

    // A name and a number alone change only those; commas leave the name.
    ASSERT_TRUE(dialog->ParseRowText("W,2\t8\r", &copy));
    EXPECT_EQ(copy.name.str(), "W2");
    EXPECT_EQ(copy.pointNumber, 8);
    EXPECT_FLOAT_EQ(copy.height.value, 12.0f);
    EXPECT_EQ(copy.notes.str(), "near school");
    // The right-side coefficient ending the row clears the notes.
    ASSERT_TRUE(
        dialog->ParseRowText("W2\t8\t1\t2\t3\t4\t5\t0\t0\t0\t0\tShow\tSelect\tEdit\t0.1\t0.2\r", &copy));
    EXPECT_EQ(copy.notes.str(), "");
    EXPECT_FLOAT_EQ(copy.nrcRight, 0.2f);
    EXPECT_EQ(copy.reflections, 0);
    // A decimal comma is refused; the point keeps its values.
    EXPECT_FALSE(dialog->ParseRowText("W2\t8\t62,5\r", &copy));
    EXPECT_FLOAT_EQ(copy.x.value, 1.0f);

    // Metric: lengths in metres, coefficients as they are.
    doc->SetUnitSystem(1);
    ASSERT_TRUE(dialog->ParseRowText("W3\t9\t10\t0\t0\t3\r", &copy));
    EXPECT_NEAR(copy.x.value, 32.81, 0.01);
    EXPECT_NEAR(copy.height.value, 9.84, 0.01);
}

TEST_F(BarrierDialogTest, AWallsCostsKeepResultsButABermsDoNot) {
    SetResultsValid();
    ClickTab(1);
    QLineEdit* cost = dialog->CurrentPage()->ControlAs<QLineEdit>(202);
    ASSERT_NE(cost, nullptr);
    cost->setFocus();
    QTest::keyClicks(cost, "5");
    EXPECT_TRUE(dialog->IsDirty());
    QTest::mouseClick(dialog->ControlAs<QPushButton>(IDC_APPLY), Qt::LeftButton);
    EXPECT_FALSE(dialog->IsDirty());
    EXPECT_EQ(ResultsState(), 1);

    SelectBarrier(berm);
    ClickTab(1);
    // Metric: the costs' labels name metric units; the stored values stay in English ones.
    doc->SetUnitSystem(1);
    dialog->Transfer(nullptr, TRANSFER_SET);
    EXPECT_EQ(dialog->CurrentPage()->GetDlgItemText(224), "Cost ($/cu m):");
    EXPECT_EQ(dialog->CurrentPage()->GetDlgItemText(227), "Additional Cost ($/m):");
    EXPECT_EQ(dialog->CurrentPage()->GetDlgItemText(221), "Top Width (m):");
    doc->SetUnitSystem(0);
    dialog->Transfer(nullptr, TRANSFER_SET);
    cost = dialog->CurrentPage()->ControlAs<QLineEdit>(202);
    cost->setFocus();
    QTest::keyClicks(cost, "5");
    QTest::mouseClick(dialog->ControlAs<QPushButton>(IDC_APPLY), Qt::LeftButton);
    EXPECT_EQ(ResultsState(), 0);

    // Reflections: a coefficient of 1.5 is refused.
    SelectBarrier(wall);
    ClickTab(3);
    QLineEdit* left = dialog->CurrentPage()->ControlAs<QLineEdit>(215);
    ASSERT_NE(left, nullptr);
    left->setText("1.5");
    emit left->textEdited("1.5");
    boxes.ClearRecord();
    QTest::mouseClick(dialog->ControlAs<QPushButton>(IDC_APPLY), Qt::LeftButton);
    EXPECT_TRUE(dialog->IsDirty());
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text.rfind("Value not in range", 0), 0u);
}

} // namespace

namespace {

TEST_F(BarrierDialogTest, TheGeneralHeightsSayTheySetNewSegmentsAndANewPointTakesThem) {
    QStatusBar* bar = app->Frame()->statusBar();
    ClickTab(0);
    dialog->window()->activateWindow();
    QApplication::processEvents();
    for (int id : {205, 209, 207, 208}) {
        auto* edit = dialog->CurrentPage()->ControlAs<QLineEdit>(id);
        ASSERT_NE(edit, nullptr) << id;
        edit->setFocus();
        QApplication::processEvents();
        EXPECT_NE(bar->currentMessage().toStdString().find("new segments take"), std::string::npos)
            << id << ": " << bar->currentMessage().toStdString();
    }
    // Min. Height is a limit of the barrier's perturbations, not a default.
    dialog->CurrentPage()->ControlAs<QLineEdit>(211)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(bar->currentMessage().toStdString(), "");

    const auto type = [&](int id, const char* text) {
        auto* edit = dialog->CurrentPage()->ControlAs<QLineEdit>(id);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    type(205, "3");
    type(209, "0.5");
    type(207, "4");
    Press(*dialog, IDC_APPLY);
    EXPECT_FALSE(dialog->IsDirty());
    // The segments already there keep their heights.
    EXPECT_FLOAT_EQ(Point(0)->height.GetInUnits(0), 0.0f);

    const int rows = dialog->Sheet()->GetMaxRows();
    app->Frame()->Router().Execute(CM_APPEND_ROW);
    ASSERT_EQ(dialog->Sheet()->GetMaxRows(), rows + 1);
    FBarrierPoint* added = Point(rows);
    ASSERT_NE(added, nullptr);
    EXPECT_FLOAT_EQ(added->height.GetInUnits(0), 3.0f);
    EXPECT_FLOAT_EQ(added->perturbationIncrement.GetInUnits(0), 0.5f);
    EXPECT_EQ(added->perturbationsUp, 4);
}

TEST_F(BarrierDialogTest, EveryShownColumnOfThePointSheetShowsItsValuesWhole) {
    // Values as long as the fields take, in every column.
    for (int i = 0; i < 3; ++i) {
        FBarrierPoint* p = Point(i);
        p->x.SetInUnits(0, 999999.5);
        p->y.SetInUnits(0, -99999.25);
        p->z.SetInUnits(0, 12345.75);
        p->height.SetInUnits(0, 99999.0);
        p->perturbationIncrement.SetInUnits(0, 99999.0);
        p->perturbationsUp = 30000;
        p->perturbationsDown = 30000;
        p->nrcLeft = 0.75f;
        ASSERT_EQ(p->Store(3), PtOK);
    }
    dialog->Transfer(nullptr, TRANSFER_SET);
    QApplication::processEvents();
    TSpreadSheet* sheet = dialog->Sheet();
    const QFontMetrics metrics(sheet->font());
    for (int tab : {0, 1}) {
        ClickTab(tab);
        QApplication::processEvents();
        ASSERT_GT(sheet->VirtualRowCount(), 0);
        for (int c : Shown()) {
            if (c >= kBarrierOnStructureColumn && c <= kBarrierEditColumn)
                continue; // check boxes and buttons
            for (int row = 1; row <= sheet->GetMaxRows(); ++row) {
                const QString text = QString::fromStdString(sheet->GetCellText(c, row));
                EXPECT_LE(metrics.horizontalAdvance(text) + 6, sheet->columnWidth(c - 1))
                    << "tab " << tab << " column " << c << " row " << row << ": " << text.toStdString();
            }
        }
    }
}

} // namespace
