/*
 * Checks the polling timer that IProgressGauge supplies to gauges without one of their own.
 * Nothing runs in the background here: a loop keeps asking whether the timer runs, and those
 * questions drive the polls of the condition. The wait ends when the condition reports done or the
 * gauge's result becomes nonzero.
 */
#include "platform/base/ProgressGauge.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A gauge without a timer of its own: the interface's timer polls when asked whether it runs.
class PlainGauge final : public IProgressGauge {
public:
    void SetMessageText(const std::string&) override {}
    void SetDetailText(const std::string&) override {}
    void SetRange(int, int) override {}
    void EnableOkButton(bool) override {}
    void EnableCancelButton(bool) override {}
    void Show(bool) override {}
    int Step(int, int, bool) override { return result; }
    int Result() const override { return result; }
    int result = 0;
};

class Countdown final : public FTimerCondition {
public:
    // The poll is counted before the comparison, so doneAt = 3 gives true on the third poll; with
    // 0 the polls are still counted but never succeed.
    bool IsDone() override { return ++polls >= doneAt && doneAt > 0; }
    int polls = 0;
    int doneAt = 0; // 0: never
};

bool Wait(IProgressGauge& gauge, int cancelAfterPolls, Countdown& condition) {
    gauge.SetPollObject(&condition);
    gauge.StartTimer(1);
    // The spin limit ends the loop if the timer never stops; with 200 microseconds of sleep per
    // turn that takes at least 20 seconds.
    for (int spins = 0; gauge.IsTimerRunning() && spins < 100000; ++spins) {
        // Setting the result plays the part of a pressed button. The cast requires that the gauge
        // passed in is a PlainGauge.
        if (cancelAfterPolls > 0 && condition.polls >= cancelAfterPolls)
            static_cast<PlainGauge&>(gauge).result = 2;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return gauge.IsTimerDone();
}

TEST(ProgressGaugeTimer, PollsUntilTheConditionIsDoneOrAButtonStopsIt) {
    PlainGauge done;
    Countdown three;
    three.doneAt = 3;
    EXPECT_TRUE(Wait(done, 0, three));
    EXPECT_EQ(three.polls, 3);
    EXPECT_FALSE(done.IsTimerRunning());

    PlainGauge cancelled;
    Countdown never;
    EXPECT_FALSE(Wait(cancelled, 2, never));
    EXPECT_FALSE(cancelled.IsTimerRunning());

    PlainGauge idle;
    EXPECT_FALSE(idle.IsTimerRunning()) << "no timer before it is started";
    cancelled.SetPollObject(&three);
    EXPECT_FALSE(cancelled.IsTimerDone()) << "a new poll object clears the done flag";
}

} // namespace
