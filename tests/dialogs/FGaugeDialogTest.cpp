// The progress dialogs driven as their callers drive them, with the real buttons pressed.

#include "UI/dialogs/FGaugeDialog.h"

#include "platform/base/FTimerCondition.h"
#include "platform/base/ScriptedServices.h"
#include "platform/gdi/ShippedFonts.h"
#include "platform/gui/QtServices.h"
#include "platform/gui/Timers.h"
#include "platform/sheet/TTabStrip.h"

#include "gui/GuiTestApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Drives the progress window and its timer-polled variant by steps, real button presses and a
// clock moved by hand. A caller loops on Step, which sets the position and, at multiples of the
// interval, lets waiting messages run and returns the result: 0 while running, 1 after OK, 2 after
// Cancel. The timer variant also polls a condition every 2000 ms until it is done or the user
// cancels. The tests with FGaugeDialogs reach the same windows through the IProgressGauge
// interface that the program's operations use.
class GaugeDialogTest : public ::testing::Test {
protected:
    void SetUp() override { GuiTestApp(); }
    static void Press(FGaugeDialog& dialog, int id) {
        QTest::mouseClick(dialog.ControlAs<QPushButton>(id), Qt::LeftButton);
    }
    ScriptedMessageBox boxes;
};

TEST_F(GaugeDialogTest, SetUpGivesTheCaptionTheRangeAndEmptyLines) {
    FGaugeDialog dialog(nullptr, 0, 40000, "Calculate Sound Levels");
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Calculate Sound Levels");
    EXPECT_EQ(dialog.GetResourceId(), IDD_GAUGE);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_GAUGE_MESSAGE), "");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_GAUGE_DETAIL), "");
    ASSERT_NE(dialog.ControlAs<TGauge>(IDC_GAUGE), nullptr);
    EXPECT_TRUE(ShippedFontFamilies().contains(QFontInfo(dialog.font()).family()))
        << "its \"Helvetica\" is the program's own sans-serif";
    EXPECT_EQ(dialog.Gauge()->maximum(), 40000) << "more than 32767 work items do not wrap";
    EXPECT_EQ(dialog.GetPosition(), 0);
    EXPECT_EQ(dialog.GetResultCode(), 0);
    EXPECT_EQ(dialog.GetDlgItemText(IDOK), "OK");
    EXPECT_EQ(dialog.GetDlgItemText(IDCANCEL), "Cancel");

    // A new range replaces both ends, the 0 as well as the 40000.
    dialog.SetRange(10, 20);
    EXPECT_EQ(dialog.Gauge()->minimum(), 10);
    EXPECT_EQ(dialog.Gauge()->maximum(), 20);
    dialog.SetPosition(15);
    EXPECT_EQ(dialog.GetPosition(), 15);
    // The id stands for a text the dialog looks up itself; the message and detail lines are set
    // and cleared independently.
    dialog.SetMessageTextId(26003);
    dialog.SetDetailText("Building energy list");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_GAUGE_MESSAGE), "calculating at receivers...");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_GAUGE_DETAIL), "Building energy list");
    dialog.ClearMessageText();
    EXPECT_EQ(dialog.GetDlgItemText(IDC_GAUGE_MESSAGE), "");
    dialog.EnableOkButton(false);
    EXPECT_FALSE(dialog.Control(IDOK)->isEnabled());
}

// The result has two gates: the position must be a multiple of the interval and the step must not
// be refresh only. Cancel is remembered once handled, yet steps at 27, or at 30 with refresh only,
// still answer 0, so a caller learns of it only at its next full step.
TEST_F(GaugeDialogTest, StepAnswersOnlyAtMultiplesOfItsIntervalAndCancelGivesTwo) {
    FGaugeDialog dialog(nullptr, 0, 100, "Gauge");
    dialog.show();
    EXPECT_EQ(dialog.Step(0, 10, false), 0);
    // A click waiting in the queue is handled only by a step that lets messages run.
    QTimer::singleShot(0, &dialog, [&] { Press(dialog, IDCANCEL); });
    EXPECT_EQ(dialog.Step(7, 10, false), 0) << "7 is no multiple of 10: no messages run";
    EXPECT_EQ(dialog.GetResultCode(), 0);
    EXPECT_EQ(dialog.GetPosition(), 7);
    // 10 is a multiple of 10, but the queued click is still waiting after this step, as the result
    // code of 0 shows.
    EXPECT_EQ(dialog.Step(10, 10, true), 0) << "refresh only never gives the result";
    EXPECT_EQ(dialog.GetResultCode(), 0);
    EXPECT_EQ(dialog.Step(20, 10, false), 2);
    EXPECT_FALSE(dialog.isVisible()) << "Cancel ends the dialog";
    EXPECT_EQ(dialog.Step(27, 10, false), 0) << "off the interval even after Cancel";
    EXPECT_EQ(dialog.Step(27, 10, true), 0);
    EXPECT_EQ(dialog.Step(30, 10, true), 0);
    EXPECT_EQ(dialog.Step(30, 10, false), 2);
}

// OK and Cancel need separate dialogs because a result stays once given. An interval of 1 makes
// every position a multiple, so each Step here reports the current result.
TEST_F(GaugeDialogTest, OkGivesOneAndEscapeCancelsOnlyWhileCancelIsEnabled) {
    {
        FGaugeDialog dialog(nullptr, 0, 100, "Gauge");
        dialog.show();
        Press(dialog, IDOK);
        EXPECT_EQ(dialog.Step(1, 1, false), 1);
    }
    FGaugeDialog dialog(nullptr, 0, 100, "Gauge");
    dialog.EnableCancelButton(false);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // Closing the window counts as Cancel too, so it must be refused along with Escape while that
    // button is disabled.
    dialog.close();
    EXPECT_EQ(dialog.Step(1, 1, false), 0);
    EXPECT_TRUE(dialog.isVisible()) << "no way around a disabled Cancel";
    dialog.EnableCancelButton(true);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.Step(2, 1, false), 2);
}

class CountingCondition final : public FTimerCondition {
public:
    // The poll is counted before doneAt is looked at, so polls is right even for work that never
    // ends. With doneAt 3 the first two calls give false and the third gives true.
    bool IsDone() override { return ++polls >= doneAt && doneAt > 0; }
    int polls = 0;
    int doneAt = 0; // 0: never
};

class TimerGaugeTest : public GaugeDialogTest {
protected:
    // The callers' protocol: both buttons off, the message, Cancel on, the poll object, the timer; then
    // steps until the timer stops. Each step lets the clock move on by stepMs.
    bool Wait(FTimerGaugeDialog& dialog, CountingCondition& condition, int stepMs,
              int pressCancelAtStep = -1) {
        dialog.EnableOkButton(false);
        dialog.EnableCancelButton(false);
        dialog.SetMessageText("NMPlot is calculating contours");
        dialog.EnableCancelButton(true);
        dialog.SetPollObject(&condition);
        dialog.StartTimer();
        dialog.show();
        int steps = 0;
        // The limit of 1000 steps turns a timer that never stops into a failed check instead of a
        // hanging test.
        while (dialog.IsRunning() && steps < 1000) {
            if (steps == pressCancelAtStep)
                QTimer::singleShot(0, &dialog, [&] { Press(dialog, IDCANCEL); });
            // Position 0 is a multiple of 10, so every step lets messages run and a queued Cancel
            // is handled in the same round, before the clock moves.
            dialog.Step(0, 10, false);
            clock.Advance(stepMs);
            ++steps;
        }
        return dialog.IsDone();
    }
    // Time passes only through Advance, so poll counts and end times can be compared exactly.
    ManualTimerService clock;
};

// At 500 ms a step, four steps make one poll; the third poll, at 6000 ms, reports done and stops
// the timer.
TEST_F(TimerGaugeTest, PollsEveryTwoSecondsUntilTheWorkIsDone) {
    FTimerGaugeDialog dialog(nullptr, 0, 100, "Contour Calculation");
    CountingCondition condition;
    condition.doneAt = 3;
    EXPECT_TRUE(Wait(dialog, condition, 500));
    EXPECT_EQ(condition.polls, 3);
    EXPECT_EQ(clock.Now(), 6000) << "one poll per 2000 ms";
    EXPECT_FALSE(clock.IsRunning(&dialog, FTimerGaugeDialog::kPollTimer));
    clock.Advance(10000);
    EXPECT_EQ(condition.polls, 3) << "no poll once done";
}

// Before step 20 the clock stands at 20 * 1000 ms, which makes 10 polls. Cancel is handled in that
// step and stops the timer, so the advance after it adds none.
TEST_F(TimerGaugeTest, WorkThatNeverEndsKeepsTheTimerArmedUntilCancel) {
    FTimerGaugeDialog dialog(nullptr, 0, 100, "Contour Calculation");
    CountingCondition condition;
    EXPECT_FALSE(Wait(dialog, condition, 1000, 20)) << "Cancel before completion leaves done at 0";
    EXPECT_EQ(condition.polls, 10);
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_FALSE(clock.IsRunning(&dialog, FTimerGaugeDialog::kPollTimer));
    EXPECT_EQ(dialog.GetResultCode(), 2);
    clock.Advance(10000);
    EXPECT_EQ(condition.polls, 10);
}

// The 4000 ms would be time for two polls. The first dialog has a condition but no running timer;
// the second has a running timer but no condition, and it keeps waiting instead of counting as
// done.
TEST_F(TimerGaugeTest, NothingIsPolledBeforeTheTimerStartsOrWithoutAPollObject) {
    FTimerGaugeDialog dialog(nullptr, 0, 100, "Contour Calculation");
    CountingCondition condition;
    dialog.SetPollObject(&condition);
    clock.Advance(4000);
    EXPECT_EQ(condition.polls, 0);
    FTimerGaugeDialog empty(nullptr, 0, 100, "Contour Calculation");
    empty.StartTimer();
    clock.Advance(4000);
    EXPECT_TRUE(empty.IsRunning());
    EXPECT_FALSE(empty.IsDone());
}

TEST_F(GaugeDialogTest, TheProgramsGaugesAreTheseWindows) {
    // With this object in place, CreateProgressGauge builds FGaugeDialog windows; the caller sees
    // only the interface.
    FGaugeDialogs factory;
    auto owner = std::make_unique<QWidget>();
    std::unique_ptr<IProgressGauge> gauge = CreateProgressGauge(HandleOf(owner.get()), 0, 100, "Check Input");
    gauge->SetMessageText("Checking roadways");
    gauge->Show(true);
    // The window is a child of the owner, although it is a top-level window on screen, while the
    // gauge object belongs to the caller.
    auto* window = owner->findChild<FGaugeDialog*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowTitle().toStdString(), "Check Input");
    EXPECT_EQ(window->GetDlgItemText(IDC_GAUGE_MESSAGE), "Checking roadways");
    Press(*window, IDCANCEL);
    EXPECT_EQ(gauge->Result(), 2);
    gauge->Show(true);
    EXPECT_FALSE(window->isVisible()) << "a cancelled gauge stays closed";
    // The owner closing under a running operation takes the window; the operation is told to stop.
    owner.reset();
    EXPECT_EQ(gauge->Step(1, 1, false), 2);
    gauge->SetDetailText("still safe");
}

} // namespace

namespace {

// With doneAt 2 and 1000 ms a step, the polls come at 2000 and 4000 ms, and the second ends the
// wait after four steps. The condition is set before the timer starts, as in Wait.
TEST_F(TimerGaugeTest, TheProgramsGaugesWaitThroughTheTimerWindow) {
    FGaugeDialogs factory;
    std::unique_ptr<IProgressGauge> gauge = CreateProgressGauge(nullptr, 0, 100, "Contour Calculation");
    CountingCondition condition;
    condition.doneAt = 2;
    gauge->SetPollObject(&condition);
    gauge->StartTimer(FTimerGaugeDialog::kPollMilliseconds);
    int steps = 0;
    while (gauge->IsTimerRunning() && steps++ < 100) {
        gauge->Step(0, 10, false);
        clock.Advance(1000);
    }
    EXPECT_TRUE(gauge->IsTimerDone());
    EXPECT_EQ(condition.polls, 2);
    EXPECT_EQ(clock.Now(), 4000) << "the window's timer polls every 2000 ms";
}

} // namespace
