// The plan view's Parallel Barriers commands with the program's own parallel-barrier view.

#include "PlanViewFixture.h"
#include "RunObjects.h"

#include "NOBJECT/EMDesign.h"
#include "UI/dialogs/FDesignPickers.h"
#include "UI/parallel/FParallelBarrierView.h"
#include "UI/parallel/FParallelViews.h"
#include "platform/gui/TDialog.h"

#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

namespace {

class PlanParallel : public PlanViewTest {
protected:
    void SetUp() override {
        InstallParallelBarrierViews();
        PlanViewTest::SetUp();
        ASSERT_NE(NewRun("site"), nullptr);
    }
    // A 12 ft wall north to south, 40 ft west of centre.
    void AddWallWest(const XY& centre) {
        FBarrier* wall = Make(&FPreferences::NewBarrier);
        wall->barrierType = 0;
        AddRunObject(*doc, wall, {{centre.x - 40, centre.y - 30, 0}, {centre.x - 40, centre.y + 30, 0}},
                     "Wall", [](FPoint& p) { dynamic_cast<FBarrierPoint&>(p).height.value = 12.0f; });
    }
    // Parallel Barriers > New with a section line drawn west to east through centre: the new design's view,
    // painted.
    FParallelBarrierView* DesignFromSectionLine(const XY& centre) {
        plan->Invalidate(true);
        plan->UpdateWindow();
        Choose(261);
        Click(Pixel({centre.x - 100, centre.y}));
        Move(Pixel({centre.x + 100, centre.y}));
        Click(Pixel({centre.x + 100, centre.y}));
        FParallelBarrierView* shown = nullptr;
        for (TView* v : doc->GetViews())
            if (auto* p = dynamic_cast<FParallelBarrierView*>(v))
                shown = p;
        if (!shown)
            return nullptr;
        QApplication::processEvents();
        shown->UpdateWindow();
        return shown;
    }
    // The design's location at index stands where want is, within half a foot.
    static void ExpectLocationAt(EMDesign& design, int index, const FPoint& want) {
        EMReceiver* placed = nullptr;
        ASSERT_EQ(design.receivers.Get(placed, index, PtFromStart), PtOK);
        FPoint* p = nullptr;
        ASSERT_EQ(placed->GetPointSet()->Get(p, 0, PtFromStart), PtOK);
        EXPECT_NEAR(p->x.value, want.x.value, 0.5f);
        EXPECT_NEAR(p->y.value, want.y.value, 0.5f);
        placed->GetPointSet()->PutBack(p);
        design.receivers.PutBack(placed);
    }
};

TEST_F(PlanParallel, OpenShowsTheChosenDesignInAParallelBarrierView) {
    auto* design = new EMDesign;
    design->SetName("Cut 1");
    ASSERT_EQ(design->AssignToDatabase(doc->GetDatabase()), PtOK);
    ASSERT_EQ(design->Store(3), PtOK);
    design->Release();
    QTimer::singleShot(0, [] {
        auto* d = dynamic_cast<TDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->ControlAs<QLineEdit>(IDC_DESIGN_NAME)->setText("Cut 1");
        QTest::mouseClick(d->ControlAs<QPushButton>(IDOK), Qt::LeftButton);
    });
    Choose(260);
    EXPECT_EQ(boxes.Count(), 0u);
    FParallelBarrierView* shown = nullptr;
    for (TView* v : doc->GetViews())
        if (auto* p = dynamic_cast<FParallelBarrierView*>(v))
            shown = p;
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->GetDesign(), nullptr);
    PtString name;
    shown->GetDesign()->GetName(&name);
    EXPECT_STREQ(name.c_str(), "Cut 1");
}

// Parallel Barriers > New: the section line drawn across a wall and a receiver becomes a design, shown in
// a new parallel-barrier view.
TEST_F(PlanParallel, NewBuildsTheDesignOfTheSectionLineAndShowsIt) {
    const XY centre = World({plan->width() / 2, plan->height() / 2});
    AddWallWest(centre);
    AddRunObject(*doc, Make(&FPreferences::NewReceiver), {{centre.x + 40, centre.y, 0}}, "R1");
    FParallelBarrierView* shown = DesignFromSectionLine(centre);
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->GetDesign(), nullptr);
    EXPECT_EQ(shown->GetDesign()->receivers.Count(), 1);
}

} // namespace

namespace {

// The design made from a section line: a location clicked in its view goes where it was clicked.
TEST_F(PlanParallel, ALocationGoesWhereItIsClickedInTheNewDesignsView) {
    const XY centre = World({plan->width() / 2, plan->height() / 2});
    AddWallWest(centre);
    AddRunObject(*doc, Make(&FPreferences::NewReceiver), {{centre.x + 40, centre.y, 0}}, "R1");
    FParallelBarrierView* shown = DesignFromSectionLine(centre);
    ASSERT_NE(shown, nullptr);
    EMDesign* design = shown->GetDesign();
    ASSERT_NE(design, nullptr);
    shown->setFocus();
    QAction* button = nullptr;
    for (QAction* a : app->ControlBar()->Bar()->actions())
        if (a->data().toInt() == 301)
            button = a;
    ASSERT_NE(button, nullptr);
    button->setEnabled(true);
    button->trigger();
    const int count = design->receivers.Count();
    const QPoint at(shown->width() / 4, shown->height() / 3);
    FPoint want;
    ASSERT_TRUE(shown->ScreenToWorld(int16(at.x()), int16(at.y()), want));
    QTest::mouseClick(shown, Qt::LeftButton, {}, at);
    clock.Advance(300);
    button->trigger();
    ASSERT_EQ(design->receivers.Count(), count + 1);
    ExpectLocationAt(*design, count, want);
}

} // namespace

namespace {

// The location button and the clicks after it leave the pointer where the user has it: a pointer moved to
// the view's centre under the user's hand puts the next click there, not where the user aimed.
TEST_F(PlanParallel, TheLocationButtonLeavesThePointerWhereTheUserHasIt) {
    const XY centre = World({plan->width() / 2, plan->height() / 2});
    AddWallWest(centre);
    FParallelBarrierView* shown = DesignFromSectionLine(centre);
    ASSERT_NE(shown, nullptr);
    EMDesign* design = shown->GetDesign();
    ASSERT_NE(design, nullptr);
    QAction* action = Button(301);
    ASSERT_NE(action, nullptr);
    action->setEnabled(app->Frame()->Router().QueryEnable(301).enabled);
    ASSERT_TRUE(action->isEnabled());
    QWidget* button = app->ControlBar()->Bar()->widgetForAction(action);
    ASSERT_NE(button, nullptr);
    const QPoint overButton = button->mapToGlobal(button->rect().center());
    QCursor::setPos(overButton);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(QCursor::pos(), overButton) << "the pointer left the button it pressed";
    const int count = design->receivers.Count();
    // Two locations, one click each, with the pointer moved to each as the user moves it.
    const QPoint spots[] = {{shown->width() / 5, shown->height() / 4},
                            {shown->width() * 4 / 5, shown->height() / 3}};
    for (const QPoint& at : spots) {
        FPoint want;
        ASSERT_TRUE(shown->ScreenToWorld(int16(at.x()), int16(at.y()), want));
        QCursor::setPos(shown->mapToGlobal(at));
        QTest::mouseClick(shown, Qt::LeftButton, {}, at);
        clock.Advance(300);
        EXPECT_EQ(QCursor::pos(), shown->mapToGlobal(at)) << "the pointer moved after the click";
        ASSERT_EQ(design->receivers.Count(), count + int(&at - spots) + 1);
        ExpectLocationAt(*design, design->receivers.Count() - 1, want);
    }
    action->trigger(); // the button again ends the placing
}

} // namespace
