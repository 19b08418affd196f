// A run made, saved, copied, reopened and closed from the main window's File menu, with its plan view.
#include "PlanViewFixture.h"

#include <filesystem>

namespace fs = std::filesystem;

class RunFromWindow : public PlanViewTest {
protected:
    // One receiver entered with the mouse at the centre of the view; its world position.
    XY EnterReceiver() {
        Press(180);
        const TPoint at{plan->width() / 2, plan->height() / 2};
        const XY world = World(at);
        Click(at);
        Press(180);
        return world;
    }
};

TEST_F(RunFromWindow, NewMakesARunOnDiskThatOpensAgainInAFreshMainWindow) {
    EXPECT_TRUE(Enabled(24331));
    EXPECT_TRUE(Enabled(24332));
    ASSERT_NE(NewRun("site"), nullptr);
    EXPECT_TRUE(fs::exists(fs::path(runs / "site") / "objects.dat"));
    EXPECT_EQ(plan->windowTitle().toStdString(), "Plan View : site");
    const XY at = EnterReceiver();
    ASSERT_EQ(doc->Receivers()->Count(), 1);
    EXPECT_TRUE(doc->IsDirty());
    Choose(24333);
    EXPECT_FALSE(doc->IsDirty());
    Choose(24339);
    EXPECT_EQ(app->CurrentRun(), nullptr);

    app.reset();
    StartApp();
    files.Answer((fs::path(runs / "site") / "objects.dat").string());
    Choose(24332);
    doc = app->CurrentRun();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(ShownPlan(), nullptr);
    const auto receivers = Points(doc->Receivers());
    ASSERT_EQ(receivers.size(), 1u);
    ASSERT_EQ(receivers[0].size(), 1u);
    EXPECT_NEAR(receivers[0][0].x, at.x, 1e-3);
    EXPECT_NEAR(receivers[0][0].y, at.y, 1e-3);
    // The reopened plan shows it: one screen entity of a receiver.
    auto* data = plan->GetDrawingData();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->Entities(), nullptr);
    ASSERT_EQ(data->Entities()->size(), 1u);
    EXPECT_EQ(data->Entities()->front()->GetEntityType(), kEntityReceiver);
}

TEST_F(RunFromWindow, SaveAsCopiesTheRunAndOpensTheCopy) {
    ASSERT_NE(NewRun("site"), nullptr);
    EnterReceiver();
    boxes.Answer(IDYES); // save the changes first
    files.Answer(runs / "copy");
    Choose(24334);
    doc = app->CurrentRun();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(fs::path(doc->GetDocPath()).filename(), "copy");
    EXPECT_TRUE(fs::exists(fs::path(runs / "copy") / "objects.dat"));
    EXPECT_EQ(doc->Receivers()->Count(), 1);
    ASSERT_NE(ShownPlan(), nullptr);
}

TEST_F(RunFromWindow, ClosingWithoutSavingRevertsTheRun) {
    ASSERT_NE(NewRun("site"), nullptr);
    EnterReceiver();
    boxes.Answer(IDNO);  // do not save
    boxes.Answer(IDYES); // and lose the changes
    Choose(24339);
    EXPECT_EQ(app->CurrentRun(), nullptr);
    files.Answer((fs::path(runs / "site") / "objects.dat").string());
    Choose(24332);
    doc = app->CurrentRun();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Receivers()->Count(), 0);
}
