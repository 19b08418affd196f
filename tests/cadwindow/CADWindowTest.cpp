/*
 * Drives a CAD window with simulated keys, mouse events and a hand-moved clock, then checks its
 * world window, its gesture state and the calls it hands on. The window has to be shown first, as
 * nothing converts between world and screen before that. A left press starts a hold that becomes a
 * click, a pan or a selection rectangle, depending on how far the mouse moves and how long the
 * button stays down. MouseState and Action expose the stage and fall back to -1 and 0 when the
 * gesture is over. Timers run only through timers.Advance, and message boxes and beeps are read
 * back from boxes.
 */
#include "CadFixture.h"
#include "ImageCompare.h"

#include "UI/shell/FVEPStatusBar.h"

#include <QStatusBar>
#include <QTest>

#include <cmath>

namespace {

// The mouse helpers take window pixels with y downwards, while world points have y upwards.
// Selections and picks also arrive as FPoint, but hold pixels.
class CADWindow : public CadFixture {
protected:
    // World units per pixel become 1: world (x, y) lies near pixel (x, 480 - y).
    void OneToOne() { window->ZoomToWindow(Pt(0, 0), Pt(640, 480)); }
    static FPoint Pt(float x, float y) {
        FPoint p;
        p.x.value = x;
        p.y.value = y;
        return p;
    }
    FPoint World(int x, int y) {
        FPoint p;
        EXPECT_TRUE(window->ScreenToWorld(int16(x), int16(y), p));
        return p;
    }
    void Press(int x, int y) { QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(x, y)); }
    void Release(int x, int y) { QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(x, y)); }
    void Move(int x, int y) { QTest::mouseMove(window.get(), QPoint(x, y)); }
    bool TimerRunning() { return timers.IsRunning(window.get(), 1); }
};

} // namespace

TEST_F(CADWindow, FirstPaintOfAnEmptyRunFitsTheDefaultExtents) {
    ShowAll();
    ASSERT_TRUE(window->HasGraphics());
    // The range 0 to 640 by 0 to 480 gets a margin of 5 percent on each side: 32 = 0.05 * 640 and
    // 24 = 0.05 * 480.
    EXPECT_FLOAT_EQ(window->WindowMinimum().x.value, -32.0f);
    EXPECT_FLOAT_EQ(window->WindowMinimum().y.value, -24.0f);
    EXPECT_FLOAT_EQ(window->WindowMaximum().x.value, 672.0f);
    EXPECT_FLOAT_EQ(window->WindowMaximum().y.value, 504.0f);
    // The drawing holds only the attitude indicator.
    EXPECT_TRUE(drawing->Entities()->empty());
    EXPECT_EQ(KitEntityCount(), 1);
    EXPECT_NE(drawing->AttitudeInsert(), nullptr);
    EXPECT_GE(window->afterDraws, 1);
}

TEST_F(CADWindow, WorldToScreenAndBackRoundTrip) {
    ShowAll();
    // Before graphics nothing converts.
    TestCadWindow bare;
    // A refused conversion must leave its output alone, so the point starts with values that can
    // be recognised afterwards.
    FPoint untouched = Pt(7, 8);
    EXPECT_FALSE(bare.ScreenToWorld(1, 1, untouched));
    EXPECT_FLOAT_EQ(untouched.x.value, 7.0f);
    int16 x = 0, y = 0;
    EXPECT_FALSE(bare.WorldPointToScreen(untouched, x, y));

    // 704 x 528 world units on 640 x 480 pixels: 1.1 units a pixel, y up the window.
    for (auto [wx, wy] : {std::pair{0.0f, 0.0f}, {320.0f, 240.0f}, {-30.0f, 500.0f}, {671.0f, -20.0f}}) {
        ASSERT_TRUE(window->WorldPointToScreen(Pt(wx, wy), x, y));
        FPoint back = World(x, y);
        // The screen point is a whole pixel and a pixel is 1.1 units wide, so a trip through it
        // can lose that much.
        EXPECT_NEAR(back.x.value, wx, 1.1 + 1e-3) << wx;
        EXPECT_NEAR(back.y.value, wy, 1.1 + 1e-3) << wy;
        EXPECT_FLOAT_EQ(back.z.value, 0.0f);
    }
    for (auto [px, py] : {std::pair{0, 0}, {320, 240}, {639, 479}, {17, 400}}) {
        FPoint w = World(px, py);
        ASSERT_TRUE(window->WorldPointToScreen(w, x, y));
        EXPECT_NEAR(x, px, 1);
        EXPECT_NEAR(y, py, 1);
    }
    ASSERT_TRUE(window->WorldPointToScreen(Pt(0, 0), x, y));
    // The window starts at (-32, -24): 32 / 1.1 = 29.1 columns from the left, and 24 / 1.1 = 21.8
    // rows above the bottom give row 458.2.
    EXPECT_NEAR(x, 29, 1);
    EXPECT_NEAR(y, 458, 1);
}

TEST_F(CADWindow, ZoomAreasUnderThreeUnitsAreRefused) {
    ShowAll();
    const FPoint min = window->WindowMinimum(), max = window->WindowMaximum();
    // One side under 3 is enough for the refusal: the height of 100 does not make up for the width
    // of 2.9.
    window->ZoomToWindow(Pt(0, 0), Pt(2.9f, 100));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "You have chosen a zoom area which is too small.");
    EXPECT_EQ(boxes.Last().caption, "Zoom Error");
    EXPECT_FLOAT_EQ(window->WindowMinimum().x.value, min.x.value);
    EXPECT_FLOAT_EQ(window->WindowMaximum().y.value, max.y.value);
    // Exactly 3 units pass, so no second box appears.
    window->ZoomToWindow(Pt(10, 10), Pt(13, 13));
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_FLOAT_EQ(window->WindowMaximum().x.value, 13.0f);
    // Page Up shrinks to two thirds: 3 x 2/3 is below the limit.
    QTest::keyClick(window.get(), Qt::Key_PageUp);
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_FLOAT_EQ(window->WindowMaximum().x.value, 13.0f);
    boxes.ClearRecord();
}

TEST_F(CADWindow, PageUpThenPageDownGivesTheViewBack) {
    ShowAll();
    const FPoint min = window->WindowMinimum(), max = window->WindowMaximum();
    QTest::keyClick(window.get(), Qt::Key_PageUp);
    EXPECT_NEAR(window->WindowMaximum().x.value - window->WindowMinimum().x.value, 704.0 * 2 / 3, 1e-3);
    // Page Down has to undo Page Up exactly, a factor of 3/2 against 2/3, or repeated zooming
    // would drift.
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    EXPECT_NEAR(window->WindowMinimum().x.value, min.x.value, 1e-3);
    EXPECT_NEAR(window->WindowMinimum().y.value, min.y.value, 1e-3);
    EXPECT_NEAR(window->WindowMaximum().x.value, max.x.value, 1e-3);
    EXPECT_NEAR(window->WindowMaximum().y.value, max.y.value, 1e-3);
    // The arrow keys move the window by a fifth of its size.
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_NEAR(window->WindowMinimum().x.value, min.x.value + 704.0 / 5, 1e-3);
    QTest::keyClick(window.get(), Qt::Key_Down);
    // 528 / 5 = 105.6, measured from the old minimum because the Right key changed x only.
    EXPECT_NEAR(window->WindowMinimum().y.value, min.y.value - 528.0 / 5, 1e-3);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(CADWindow, CtrlWithAKeyBeepsAndDoesNothing) {
    ShowAll();
    const float x = window->WindowMinimum().x.value;
    // Pressing Ctrl by itself must stay silent; the single beep counted below belongs to the Left
    // key.
    QTest::keyPress(window.get(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(boxes.beeps.empty());
    QTest::keyClick(window.get(), Qt::Key_Left, Qt::ControlModifier);
    QTest::keyRelease(window.get(), Qt::Key_Control);
    EXPECT_EQ(boxes.beeps.size(), 1u);
    EXPECT_FLOAT_EQ(window->WindowMinimum().x.value, x);
}

TEST_F(CADWindow, RotationWrapsIntoItsRange) {
    ShowAll();
    window->RotateLeft();
    EXPECT_DOUBLE_EQ(window->Viewport()->twist, 345.0);
    window->RotateRight();
    // 345 + 15 stays 360 and is not folded to 0, so the range includes its upper end.
    EXPECT_DOUBLE_EQ(window->Viewport()->twist, 360.0);
    // 360 - 10 = 350, then 365 wraps to 5, and the last step of 15 gives 20.
    window->Rotate(-10);
    window->RotateRight();
    window->RotateRight();
    EXPECT_DOUBLE_EQ(window->Viewport()->twist, 20.0);
    // The zoom and the place on the screen stay.
    const FViewportState before(*window->Viewport());
    window->Rotate(90);
    const FViewportState after(*window->Viewport());
    EXPECT_DOUBLE_EQ(after.scale, before.scale);
    EXPECT_DOUBLE_EQ(after.xOffset, before.xOffset);
    EXPECT_DOUBLE_EQ(after.yOffset, before.yOffset);
}

TEST_F(CADWindow, ViewportStateRestoresTheComputedWindow) {
    ShowAll();
    QZ_VPORT_TBL& vp = *window->Viewport();
    const FViewportState saved(vp);
    vp.scale = 3;
    vp.x_offset = vp.y_offset = vp.x_scale = vp.y_scale = -1;
    vp.proj_window[0] = vp.proj_window[1] = {9, 9, 9};
    saved.Restore(vp);
    const FViewportState again(vp);
    // The comparison is over raw bytes, so it covers whatever FViewportState holds, not just the
    // fields spoiled above.
    EXPECT_EQ(std::memcmp(&saved, &again, sizeof saved), 0);
}

TEST_F(CADWindow, MovingFourPixelsKeepsTheHoldFivePixelsStartsARectangle) {
    ShowAll();
    Press(100, 100);
    EXPECT_EQ(window->MouseState(), 1);
    EXPECT_TRUE(TimerRunning());
    // The limit applies to each axis: this move is 4 pixels both ways, about 5.7 along the
    // diagonal, and still counts as holding.
    Move(104, 96);
    EXPECT_EQ(window->MouseState(), 1);
    EXPECT_EQ(window->Action(), 0);
    EXPECT_TRUE(TimerRunning());
    Move(100, 105);
    EXPECT_EQ(window->MouseState(), 2);
    EXPECT_EQ(window->Action(), 4);
    EXPECT_FALSE(TimerRunning());
    Move(60, 150);
    Release(60, 150);
    ASSERT_EQ(window->selections.size(), 1u);
    // The drag ran left and down, yet the corners arrive sorted as min x, min y, max x, max y.
    EXPECT_EQ(window->selections[0], (std::array<float, 4>{60, 100, 100, 150}));
    EXPECT_EQ(window->MouseState(), -1);
    EXPECT_EQ(window->Action(), 0);
    // This is long past both the hold and the click delay, so a pick left over from the press
    // would show up here.
    timers.Advance(2000);
    EXPECT_TRUE(window->picks.empty());
}

TEST_F(CADWindow, HoldingOneSecondPansByTheDrag) {
    ShowAll();
    const FPoint under = World(100, 100);
    Press(100, 100);
    timers.Advance(999);
    EXPECT_EQ(window->Action(), 0);
    timers.Advance(1);
    EXPECT_EQ(window->Action(), 2);
    EXPECT_FALSE(TimerRunning());
    // Nothing moves while the button is held.
    Move(150, 100);
    EXPECT_NEAR(World(100, 100).x.value, under.x.value, 1e-3);
    Release(200, 100);
    int16 x = 0, y = 0;
    // The drag of 100 pixels is applied at the release, so the world point that was under column
    // 100 is now at column 200 in the same row.
    ASSERT_TRUE(window->WorldPointToScreen(under, x, y));
    EXPECT_NEAR(x, 200, 1);
    EXPECT_NEAR(y, 100, 1);
    EXPECT_EQ(window->Action(), 0);
    EXPECT_TRUE(window->picks.empty());
}

TEST_F(CADWindow, AClickPicksAfterThreeHundredMillisecondsTwoClicksDoubleClick) {
    ShowAll();
    Press(50, 60);
    Release(50, 60);
    // After the release the click waits, because a second one may still turn it into a double
    // click.
    EXPECT_EQ(window->Action(), 5);
    timers.Advance(299);
    EXPECT_TRUE(window->picks.empty());
    timers.Advance(1);
    ASSERT_EQ(window->picks.size(), 1u);
    EXPECT_EQ(window->picks[0], (std::array<float, 2>{50, 60}));
    EXPECT_EQ(window->Action(), 0);

    Press(70, 80);
    Release(70, 80);
    timers.Advance(150);
    // The second press comes 150 ms into the 300 ms wait and one pixel aside; the double click
    // reports this second position.
    Press(71, 80);
    Release(71, 80);
    ASSERT_EQ(window->doubleClicks.size(), 1u);
    EXPECT_EQ(window->doubleClicks[0], (std::array<float, 2>{71, 80}));
    timers.Advance(2000);
    // Still the one pick from the first half: the double click took the place of the waiting pick.
    EXPECT_EQ(window->picks.size(), 1u);
    EXPECT_EQ(window->Action(), 0);
    EXPECT_EQ(window->MouseState(), -1);
}

TEST_F(CADWindow, ZoomWindowOfALineChangesNothingAndAProperOneZooms) {
    ShowAll();
    const FPoint min = window->WindowMinimum(), max = window->WindowMaximum();
    // The test needs pixels of its own, since the window goes on painting into its backing image.
    const QImage before = window->BackingImage().copy();
    window->BeginZoomWindow();
    EXPECT_EQ(window->Action(), 1);
    EXPECT_EQ(window->MouseState(), 0);
    Press(100, 100);
    Move(150, 150);
    EXPECT_GT(DifferingPixels(window->BackingImage(), before), 150); // the band, drawn inverted
    Move(100, 200);
    // Start and end share column 100, so the rectangle has no width and the view stays as it was.
    Release(100, 200);
    // Nothing is left of the band.
    EXPECT_EQ(DifferingPixels(window->BackingImage(), before), 0);
    EXPECT_EQ(window->Action(), 0);
    EXPECT_EQ(window->MouseState(), -1);
    EXPECT_FLOAT_EQ(window->WindowMinimum().x.value, min.x.value);
    EXPECT_FLOAT_EQ(window->WindowMaximum().x.value, max.x.value);

    // Both corners are read before the zoom changes the conversion. Row 300 is the lower edge, so
    // pixel (100, 300) is the world minimum.
    const FPoint a = World(100, 300), b = World(300, 100);
    window->BeginZoomWindow();
    Press(100, 100);
    Move(300, 300);
    Release(300, 300);
    EXPECT_NEAR(window->WindowMinimum().x.value, a.x.value, 1e-3);
    EXPECT_NEAR(window->WindowMinimum().y.value, a.y.value, 1e-3);
    EXPECT_NEAR(window->WindowMaximum().x.value, b.x.value, 1e-3);
    EXPECT_NEAR(window->WindowMaximum().y.value, b.y.value, 1e-3);
    EXPECT_TRUE(window->selections.empty());
}

TEST_F(CADWindow, ARectangleWhoseButtonWentUpElsewhereIsDropped) {
    Show(WithoutAttitude());
    const QImage before = window->BackingImage().copy();
    Press(100, 100);
    Move(200, 200);
    EXPECT_EQ(window->MouseState(), 2);
    QTest::mouseMove(window.get(), QPoint(210, 210));
    // A move without the button (it went up outside the window) ends the band.
    window->EvMouseMove(0, {220, 220});
    EXPECT_EQ(window->MouseState(), -1);
    EXPECT_EQ(window->Action(), 0);
    // Paints whatever is pending, so that the comparison sees the finished picture.
    window->UpdateWindow();
    EXPECT_EQ(DifferingPixels(window->BackingImage(), before), 0);
}

TEST_F(CADWindow, AResizeKeepsTheScaleAndShowsMore) {
    ShowAll();
    const FPoint topLeft = World(0, 0);
    const float width = window->WindowMaximum().x.value - window->WindowMinimum().x.value;
    window->resize(800, 600);
    QApplication::processEvents();
    window->UpdateWindow();
    const float grown = window->WindowMaximum().x.value - window->WindowMinimum().x.value;
    // 704 * 800 / 640 = 880 units: a pixel stays 1.1 units, and the upper left corner keeps its
    // place while the window grows right and down.
    EXPECT_NEAR(grown, width * 800 / 640, 2.0);
    EXPECT_NEAR(World(0, 0).x.value, topLeft.x.value, 1.2);
    EXPECT_NEAR(World(0, 0).y.value, topLeft.y.value, 1.2);
    EXPECT_NEAR(World(799, 599).y.value, topLeft.y.value - 599 * 1.1, 2.5);
}

TEST_F(CADWindow, ZoomOutWidensByAQuarterOnEachSideAndCenterOnKeepsTheSize) {
    ShowAll();
    window->ZoomToWindow(Pt(0, 0), Pt(100, 80));
    window->ZoomOut();
    // A quarter of 100 and of 80 is added on each side: x runs from -25 to 125, y from -20 to 100.
    EXPECT_FLOAT_EQ(window->WindowMinimum().x.value, -25);
    EXPECT_FLOAT_EQ(window->WindowMaximum().y.value, 100);
    window->CenterOn(Pt(500, 500));
    // The size is now 150 x 120, so the window reaches 75 and 60 units from the centre; a fifth of
    // the height is then 24, and 440 + 24 = 464.
    EXPECT_FLOAT_EQ(window->WindowMinimum().x.value, 425);
    EXPECT_FLOAT_EQ(window->WindowMaximum().x.value, 575);
    EXPECT_FLOAT_EQ(window->WindowMinimum().y.value, 440);
    // The pan commands move by a fifth.
    window->DoCommand(CM_PANUP);
    EXPECT_FLOAT_EQ(window->WindowMinimum().y.value, 464);
}

TEST(ShowQZCADError, TheKitsFailureBox) {
    ScriptedMessageBox boxes;
    ShowQZCADError(nullptr, 3, "UI/FQZCDWIN", 42);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "QZCAD Error (3) at line: 42 of UI/FQZCDWIN \n");
    EXPECT_EQ(boxes.Last().caption, "QZCAD Error");
    EXPECT_EQ(boxes.Last().style & MB_ICONMASK, MB_ICONSTOP);
}

TEST_F(CADWindow, TheStatusBarFollowsTheCursorAndLosesTheIndicatorsWithTheFocus) {
    // The status bar made last is the program's one.
    QStatusBar other;
    // Only formats the expected texts. Made after bar, it would become the program's status bar
    // and take the window's updates itself.
    FVEPStatusBar reference(other);
    QStatusBar qt;
    FVEPStatusBar bar(qt);
    ShowAll();
    OneToOne();
    const FPoint at = World(200, 180);
    Move(200, 180);
    // In the run's units, as the status bar shows any point.
    reference.ShowCoordinates(at.x, at.y, true, doc->GetUnitSystem());
    EXPECT_EQ(bar.FirstCoordinateText(), reference.FirstCoordinateText());
    EXPECT_EQ(bar.SecondCoordinateText(), reference.SecondCoordinateText());
    EXPECT_EQ(bar.UnitText(), reference.UnitText());
    window->coordinateLabels = 0;
    // The new label setting shows with the next mouse move, so the cursor goes one pixel on.
    Move(201, 180);
    EXPECT_EQ(bar.FirstCoordinateText().substr(0, 3), "H: ");
    // Indicators and message are filled first, so that finding them empty afterwards means the
    // lost focus cleared them.
    FObjectIndicators shown;
    shown.roadways = true;
    bar.ShowViewFilter(shown);
    bar.SetMessageText("Pick a point");
    window->EvKillFocus();
    EXPECT_EQ(bar.ShownIndicators(), "");
    EXPECT_EQ(bar.MessageText(), "");
}
