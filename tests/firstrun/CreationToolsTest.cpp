// The plan view's creation tools as an analyst uses them on the example after a calculation: the clicks of
// an object are never interrupted, a drag enters nothing, Esc gives up what is being drawn, and the tool bar
// and status bar tell what is active.
#include "FirstRunFixture.h"
#include "ToolBarButtons.h"

#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FRoadway.h"
#include "UI/shell/FVEPStatusBar.h"
#include "platform/objdb/PtSet.h"

#include <QCursor>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr const char* kResultsLost =
    "You have changed input geometry which will cause the sound level results "
    "to be invalid.  If you save this run, the sound level results will be "
    "lost.";

} // namespace

class CreationTools : public FirstRunTest {
protected:
    // The example's plan with its levels calculated.
    FPlanView* CalculatedExample() {
        FPlanView* plan = OpenExample();
        if (!plan)
            return nullptr;
        run = app->CurrentRun();
        Choose(137);
        EXPECT_EQ(boxes.Count(), 0u) << ReportsShown();
        FPreferences* p = run->GetPreferences();
        EXPECT_NE(p->resultsState, 0) << "the example is calculated";
        p->Release();
        boxes.ClearRecord();
        // Calculate shows its table: the plan's window is made the active one again, as a click on it does.
        if (auto* child = qobject_cast<QMdiSubWindow*>(plan->parentWidget()))
            app->Frame()->GetClientWindow()->setActiveSubWindow(child);
        QApplication::processEvents();
        return plan;
    }
    QAction* Button(int id) { return ToolBarButton(*app, id); }
    // A tool-bar button clicked, once the bar has caught up with the enablers.
    void Press(int id) {
        QAction* a = Button(id);
        ASSERT_NE(a, nullptr) << id;
        ASSERT_TRUE(QTest::qWaitFor([a] { return a->isEnabled(); }, 2000)) << id;
        QToolButton* b = qobject_cast<QToolButton*>(app->ControlBar()->Bar()->widgetForAction(a));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The creation buttons that are down, once the bar's idle refresh has run.
    std::vector<int> DownTools() {
        QTest::qWait(250);
        std::vector<int> down;
        for (int id : {181, 180, 179, 178, 177, 176, 175, 237})
            if (QAction* a = Button(id); a && a->isChecked())
                down.push_back(id);
        return down;
    }
    QPoint Pixel(FPlanView* plan, float x, float y) {
        int16 px = 0, py = 0;
        EXPECT_TRUE(plan->WorldPointToScreen(MakeViewPoint(x, y), px, py));
        return {px, py};
    }
    void Click(FPlanView* plan, QPoint at) { QTest::mouseClick(plan, Qt::LeftButton, {}, at); }
    int32 Count(const PtClassInfo& cls) { return PtAllSetBase(run->GetDatabase(), &cls).Count(); }
    bool Shown(const std::string& text) const {
        for (const auto& b : boxes.boxes)
            if (b.text == text)
                return true;
        return false;
    }

    FVEPDocument* run = nullptr;
};

TEST_F(CreationTools, AfterACalculationTheClicksOfABarrierGoInWithNoBoxBetweenThem) {
    FPlanView* plan = CalculatedExample();
    ASSERT_NE(plan, nullptr);
    const int32 barriers = Count(FBarrier::classInfo);
    Press(179);
    ASSERT_EQ(plan->InputState(), kInputBegun);

    const QPoint a = Pixel(plan, 300.0f, -200.0f), b = Pixel(plan, 700.0f, -200.0f);
    Click(plan, a);
    EXPECT_EQ(plan->PointsEntered(), 1) << "the first click takes its point";
    EXPECT_EQ(boxes.Count(), 0u) << "no box while the object takes its clicks: " << ReportsShown();
    // The double click on the second point: its first click enters the point, its second ends the barrier.
    QTest::mouseClick(plan, Qt::LeftButton, {}, b);
    EXPECT_EQ(plan->PointsEntered(), 2);
    EXPECT_EQ(boxes.Count(), 0u) << ReportsShown();
    QTest::mouseDClick(plan, Qt::LeftButton, {}, b);
    QTest::mouseRelease(plan, Qt::LeftButton, {}, b);
    EXPECT_EQ(plan->InputState(), kInputIdle) << "the double click ended the barrier";
    ASSERT_EQ(Count(FBarrier::classInfo), barriers + 1);

    // Once the barrier is complete the run says, once, that its levels no longer hold.
    ASSERT_EQ(boxes.Count(), 1u) << ReportsShown();
    EXPECT_EQ(boxes.Last().text, kResultsLost);
    FPreferences* p = run->GetPreferences();
    EXPECT_EQ(p->resultsState, 0);
    p->Release();
    FBarrier* made = nullptr;
    PtAllSet<FBarrier> all(run->GetDatabase());
    for (int32 i = 0; i < all.Count() && !made; ++i) {
        FBarrier* each = nullptr;
        ASSERT_EQ(all.Get(each, i, PtFromStart), PtOK);
        if (each->GetPointSet()->Count() == 2 && std::string(each->name.c_str()) != "NOISE WALL") {
            made = each;
            made->Retain();
        }
        all.PutBack(each);
    }
    ASSERT_NE(made, nullptr) << "the new barrier has its two points";
    made->Release();
}

// A drag is no click, and Esc gives up the object under input, then the tool: no stray or degenerate object
// stays, and no question about levels comes for what was given up.
TEST_F(CreationTools, ADragEntersNothingAndEscGivesTheObjectAndTheToolUp) {
    FPlanView* plan = CalculatedExample();
    ASSERT_NE(plan, nullptr);
    const int32 roadways = Count(FRoadway::classInfo), barriers = Count(FBarrier::classInfo);

    Press(181);
    const QPoint from = Pixel(plan, 300.0f, -250.0f), to = from + QPoint(40, 25);
    QTest::mousePress(plan, Qt::LeftButton, {}, from);
    QTest::mouseMove(plan, from + QPoint(20, 12));
    QTest::mouseMove(plan, to);
    QTest::mouseRelease(plan, Qt::LeftButton, {}, to);
    EXPECT_EQ(plan->PointsEntered(), 0) << "the drag entered no point";
    EXPECT_EQ(Count(FRoadway::classInfo), roadways);
    EXPECT_EQ(DownTools(), std::vector<int>{181});
    QTest::keyClick(plan, Qt::Key_Escape);
    EXPECT_EQ(plan->InputState(), kInputIdle) << "Esc before the first point ends the tool";
    EXPECT_EQ(DownTools(), std::vector<int>{});
    EXPECT_EQ(Count(FRoadway::classInfo), roadways) << "no stray roadway";

    // Two points of a barrier: the first Esc takes the last back, the second gives the barrier up.
    Press(179);
    Click(plan, Pixel(plan, 300.0f, -200.0f));
    Click(plan, Pixel(plan, 700.0f, -200.0f));
    ASSERT_EQ(Count(FBarrier::classInfo), barriers + 1);
    QTest::keyClick(plan, Qt::Key_Escape);
    ASSERT_NE(plan->ObjectUnderInput(), nullptr);
    EXPECT_EQ(plan->ObjectUnderInput()->GetPointSet()->Count(), 1);
    QTest::keyClick(plan, Qt::Key_Escape);
    EXPECT_EQ(plan->InputState(), kInputIdle);
    EXPECT_EQ(plan->ObjectUnderInput(), nullptr);
    EXPECT_EQ(Count(FBarrier::classInfo), barriers) << "no one-point barrier is left";
    EXPECT_EQ(DownTools(), std::vector<int>{});
    EXPECT_EQ(boxes.Count(), 0u) << ReportsShown();
    FPreferences* p = run->GetPreferences();
    EXPECT_NE(p->resultsState, 0) << "nothing given up changed the levels";
    p->Release();
}

TEST_F(CreationTools, EscGivesUpASectionLineAndTheNextClicksMakeNoDesign) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    run = app->CurrentRun();
    const int32 designs = run->EMDesigns()->Count();
    Choose(261);
    const QPoint first = Pixel(plan, 900.0f, -300.0f), second = Pixel(plan, 900.0f, 300.0f);
    Click(plan, first);
    QTest::mouseMove(plan, (first + second) / 2);
    QTest::keyClick(plan, Qt::Key_Escape);
    EXPECT_EQ(plan->InputState(), kInputIdle) << "the section line is given up";
    Click(plan, second);
    clock.Advance(300);
    Click(plan, first);
    clock.Advance(300);
    QApplication::processEvents();
    EXPECT_EQ(run->EMDesigns()->Count(), designs) << "no design was made";
}

TEST_F(CreationTools, TheToolBarShowsTheActiveToolAndTheStatusBarNothingOfAClosedRun) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    run = app->CurrentRun();
    Press(181);
    EXPECT_EQ(DownTools(), std::vector<int>{181});
    // The receiver tool started another way than by its button (the puck's menu, a derived view).
    app->Frame()->Router().Execute(180);
    EXPECT_EQ(DownTools(), std::vector<int>{180}) << "the bar shows the receiver tool, not the roadway";
    // A window with no creation tools active: no tool is down.
    Choose(66);
    QApplication::processEvents();
    EXPECT_EQ(DownTools(), std::vector<int>{});
    QMdiSubWindow* planChild = qobject_cast<QMdiSubWindow*>(plan->parentWidget());
    ASSERT_NE(planChild, nullptr);
    app->Frame()->GetClientWindow()->setActiveSubWindow(planChild);
    QApplication::processEvents();
    EXPECT_EQ(DownTools(), std::vector<int>{180}) << "back in the plan, its tool is down again";
    QTest::keyClick(plan, Qt::Key_Escape);

    // A button's hint goes once the pointer is elsewhere, even when the button never heard it leave.
    QStatusBar* bar = app->Frame()->statusBar();
    QCursor::setPos(plan->mapToGlobal(plan->rect().center()));
    QWidget* zoomOut = app->ControlBar()->Bar()->widgetForAction(Button(55));
    ASSERT_NE(zoomOut, nullptr);
    QStatusTipEvent tip(zoomOut->statusTip());
    QApplication::sendEvent(zoomOut, &tip);
    ASSERT_FALSE(bar->currentMessage().isEmpty()) << "the hint shows";
    EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->currentMessage().isEmpty(); }, 2000))
        << bar->currentMessage().toStdString();

    // The cursor's position goes with the run.
    QTest::mouseMove(plan, plan->rect().center());
    ASSERT_NE(theStatusBar, nullptr);
    ASSERT_NE(theStatusBar->FirstCoordinateText(), "X: ") << "the position shows";
    boxes.Answer(IDNO);
    Choose(24339);
    ASSERT_EQ(app->CurrentRun(), nullptr);
    EXPECT_EQ(theStatusBar->FirstCoordinateText(), "X: ");
    EXPECT_EQ(theStatusBar->SecondCoordinateText(), "Y: ");
    EXPECT_EQ(theStatusBar->UnitText(), "");
}
