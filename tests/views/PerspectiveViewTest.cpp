// The perspective view: rotations in 5-degree steps within 0 to 180 degrees from straight up, keys and
// the commands it greys.
#include "ViewsFixture.h"

#include <cmath>

namespace {
// The z component 1 over the vector's length sqrt(3) gives about 54.74 degrees from straight up.
// The step counts in the first test follow from this value and the limits of 0 and 180.
const double kStartPolar = std::acos(1.0 / std::sqrt(3.0)) * 180.0 / M_PI; // direction (1, -1, 1)
}

TEST_F(ViewsTest, ThePerspectiveViewTakesTwentyFiveStepsUpAndBeepsAtTheNext) {
    FVEPDocument* doc = NewSite();
    ASSERT_NE(doc, nullptr);
    Choose(58); // View > New View > Perspective
    // NewSite closes the run's first view, so the active child here can only be the one the
    // command has just opened.
    auto* view = dynamic_cast<FPerspectiveView*>(Client()->activeSubWindow()->widget());
    ASSERT_NE(view, nullptr);
    Paint(*view);
    EXPECT_STREQ(view->GetViewName(), "Perspective View");
    EXPECT_EQ(view->windowTitle().toStdString(), "Perspective View : " + doc->GetTitle());
    EXPECT_NEAR(view->PolarAngle(), kStartPolar, 1e-6);

    // 25 steps of 5 degrees lead from 54.74 to 179.74, the last stop below 180; one more would
    // give 184.74.
    for (int i = 0; i < 25; ++i)
        Choose(244); // Rotate > Up
    EXPECT_NEAR(view->PolarAngle(), kStartPolar + 125.0, 1e-6);
    EXPECT_TRUE(boxes.beeps.empty());
    // Choose asserts that the action is enabled, so the command stays available at the limit and
    // the refusal shows only as a beep and an unchanged angle.
    Choose(244);
    EXPECT_NEAR(view->PolarAngle(), kStartPolar + 125.0, 1e-6) << "the 26th step is refused";
    ASSERT_EQ(boxes.beeps.size(), 1u);
    EXPECT_EQ(boxes.beeps[0], static_cast<unsigned>(-1));

    // From 179.74, 35 steps down take off 175 degrees and leave 4.74, which is the start less 50.
    // The next step would fall below 0, hence the second beep.
    for (int i = 0; i < 35; ++i)
        Choose(242); // Rotate > Down
    EXPECT_NEAR(view->PolarAngle(), kStartPolar - 50.0, 1e-6);
    Choose(242);
    EXPECT_EQ(boxes.beeps.size(), 2u);
    view->UpdateWindow();
}

TEST_F(ViewsTest, ThePerspectiveViewTurnsWithCtrlArrowsAndGreysPanning) {
    FVEPDocument* doc = NewSite();
    ASSERT_NE(doc, nullptr);
    auto* view = Open<FPerspectiveView>(*doc, "Perspective View");
    ASSERT_NE(view, nullptr);
    // The commands are queried through the frame's actions, so this view's child window is made
    // the active one first.
    Client()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    for (int id : {238, 239, 240, 241})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {242, 243, 244, 245})
        EXPECT_TRUE(Enabled(id)) << id;

    const double polar = view->PolarAngle(), azimuth = view->Azimuth();
    const FPoint windowMin = view->WindowMinimum();
    QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_NEAR(view->PolarAngle(), polar + 5.0, 1e-9);
    QTest::keyClick(view, Qt::Key_Left, Qt::ControlModifier);
    // The azimuth wraps once it passes 360: 358 plus 5 is expected as 3, while 355 plus 5 may stay
    // at 360.
    EXPECT_NEAR(view->Azimuth(), azimuth + 5.0 > 360.0 ? azimuth + 5.0 - 360.0 : azimuth + 5.0, 1e-9);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_FLOAT_EQ(view->WindowMinimum().x.value, windowMin.x.value) << "plain arrows do not pan";
    EXPECT_FLOAT_EQ(view->WindowMinimum().y.value, windowMin.y.value);

    // Seventy-two steps clockwise bring the viewer back to the start.
    const QZ_PNT_3D before = view->Viewport()->direction;
    // 72 steps of 5 degrees make 360. The direction vectors are compared instead of the azimuths,
    // so a wrap at 360 does not matter, and the tolerance takes up the rounding gathered over the
    // steps.
    for (int i = 0; i < 72; ++i)
        view->RotateClockwise();
    const QZ_PNT_3D after = view->Viewport()->direction;
    EXPECT_NEAR(after.x, before.x, 1e-6);
    EXPECT_NEAR(after.y, before.y, 1e-6);
    EXPECT_NEAR(after.z, before.z, 1e-6);
}

TEST_F(ViewsTest, AfterARevertThePerspectiveViewStartsAgainFromItsFirstDirection) {
    FVEPDocument* doc = NewSite();
    ASSERT_NE(doc, nullptr);
    auto* view = Open<FPerspectiveView>(*doc, "Perspective View");
    ASSERT_NE(view, nullptr);
    doc->MarkChanged(false, true);
    ASSERT_TRUE(doc->Commit(false));
    // This picks receiver R1. The selection must hold one object here, or finding it empty after
    // the revert would prove nothing.
    ClickAt(*view, 300, 100);
    ASSERT_EQ(view->SelectionList().size(), 1u);
    // Both angles are moved off their start, so that the polar angle found after the revert shows
    // a real reset.
    view->RotateUp();
    view->RotateClockwise();
    ASSERT_TRUE(doc->Revert(false)); // the run's drawing is rebuilt under the view
    EXPECT_TRUE(view->SelectionList().empty()) << "nothing points into the old drawing";
    view->UpdateWindow();
    EXPECT_NEAR(view->PolarAngle(), kStartPolar, 1e-6);
    // Receiver R0 stands at this point; picking it needs a drawing that was attached again after
    // the rebuild.
    ClickAt(*view, 100, 100);
    EXPECT_EQ(view->SelectionList().size(), 1u) << "the view shows the new drawing";
}

TEST_F(ViewsTest, ThePerspectiveViewCentresOnPicksAndOnObjectsNearAZoomWindowsCentre) {
    FVEPDocument* doc = NewSite();
    ASSERT_NE(doc, nullptr);
    auto* view = Open<FPerspectiveView>(*doc, "Perspective View");
    ASSERT_NE(view, nullptr);
    Client()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    // The lambda keeps the view's pointer and reads the window at each call, so the same
    // expression gives the centre after each later change.
    const auto centre = [view] {
        return std::pair{(view->WindowMinimum().x.value + view->WindowMaximum().x.value) / 2,
                         (view->WindowMinimum().y.value + view->WindowMaximum().y.value) / 2};
    };

    int16 x = 0, y = 0;
    // The receiver's pixel anchors both drags below, which keeps them independent of the window's
    // size.
    ASSERT_TRUE(view->WorldPointToScreen(MakeViewPoint(100, 100), x, y));
    const FPoint before = view->WindowMinimum();
    Choose(54); // a zoom window drawn along one row does nothing
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(x - 30, y));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(x + 30, y));
    EXPECT_FLOAT_EQ(view->WindowMinimum().x.value, before.x.value);
    EXPECT_EQ(view->Action(), 0);

    Choose(54);
    // The corners lie at -30, -20 and +31, +21 from the receiver, so the rectangle's middle is
    // half a pixel off it. A centre within 0.01 of 100, 100 therefore shows that the object's own
    // position was taken.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(x - 30, y - 20));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(x + 31, y + 21));
    EXPECT_NEAR(centre().first, 100.0f, 0.01f) << "re-centred on the receiver near the middle";
    EXPECT_NEAR(centre().second, 100.0f, 0.01f);
    view->UpdateWindow();

    // The zoom has changed the projection, so the pixel has to be worked out again before the
    // click.
    ASSERT_TRUE(view->WorldPointToScreen(MakeViewPoint(300, 100), x, y));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(x, y));
    // A single click takes effect only after the double-click time, which the manual clock has to
    // be moved past.
    clock.Advance(300);
    ASSERT_EQ(view->SelectionList().size(), 1u);
    EXPECT_NEAR(centre().first, 300.0f, 0.01f) << "a pick centres the view on the picked point";
    EXPECT_NEAR(centre().second, 100.0f, 0.01f);
}
