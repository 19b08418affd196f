/*
 * Gives gauges a polled timer and holds the factory that makes them. No thread or system timer is
 * involved: the condition is asked from inside IsTimerRunning, so the waiting code has to keep
 * calling it. A wait begins with SetPollObject, which clears the done flag, and then StartTimer,
 * which does not.
 */
#include "platform/base/ProgressGauge.h"

// The pointer is kept without ownership, so the condition must live as long as it may be polled.
void IProgressGauge::SetPollObject(FTimerCondition* condition) {
    poll = condition;
    done = false;
}

void IProgressGauge::StartTimer(int milliseconds) {
    // Zero or a negative interval becomes 1 ms.
    interval = std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 1);
    nextPoll = std::chrono::steady_clock::now() + interval;
    running = true;
}

bool IProgressGauge::IsTimerRunning() {
    if (!running)
        return false;
    // Checked before the condition, so a pressed button ends the wait as not done even if the work
    // has just finished.
    if (Result() != 0) { // a button stops the timer
        running = false;
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (poll != nullptr && now >= nextPoll) {
        if (poll->IsDone()) {
            running = false;
            done = true;
        } else {
            // Counted from now, so a late call leads to one poll and not a burst of missed ones.
            nextPoll = now + interval;
        }
    }
    return running;
}

bool IProgressGauge::IsTimerDone() const {
    return done;
}

namespace {
class SilentGauge final : public IProgressGauge {
public:
    void SetMessageText(const std::string&) override {}
    void SetDetailText(const std::string&) override {}
    void SetRange(int, int) override {}
    void EnableOkButton(bool) override {}
    void EnableCancelButton(bool) override {}
    void Show(bool) override {}
    int Step(int, int, bool) override { return 0; }
    int Result() const override { return 0; }
};
class SilentFactory final : public IProgressGaugeFactory {
public:
    std::unique_ptr<IProgressGauge> Create(HWND, int, int, const std::string&) override {
        return std::make_unique<SilentGauge>();
    }
};
SilentFactory silent;
IProgressGaugeFactory* current = &silent;
} // namespace

IProgressGaugeFactory& ProgressGaugeFactory() {
    return *current;
}

IProgressGaugeFactory* SetProgressGaugeFactory(IProgressGaugeFactory* factory) {
    IProgressGaugeFactory* previous = current == &silent ? nullptr : current;
    current = factory ? factory : &silent;
    return previous;
}
