#pragma once
// Progress gauges for long operations: the calculation and the document reach the gauge dialog through
// this interface; the window system makes the real dialog, tests a scripted one.

#include "platform/base/FTimerCondition.h"
#include "platform/base/WinTypes.h"

#include <chrono>
#include <memory>
#include <string>

class IProgressGauge {
public:
    virtual ~IProgressGauge() = default;
    virtual void SetMessageText(const std::string& text) = 0;
    virtual void SetDetailText(const std::string& text) = 0;
    virtual void SetRange(int minimum, int maximum) = 0;
    virtual void EnableOkButton(bool enable) = 0;
    virtual void EnableCancelButton(bool enable) = 0;
    virtual void Show(bool show) = 0;
    // Sets the gauge to position; when position is a multiple of every, either only redraws (refreshOnly:
    // result 0) or lets waiting messages run and gives the button pressed meanwhile (1 OK, 2 Cancel, 0 none).
    virtual int Step(int position, int every, bool refreshOnly) = 0;
    // 0, or 2 once Cancel was pressed.
    virtual int Result() const = 0;

    // The timer of a gauge that waits for work running elsewhere: while it runs, the condition is asked
    // every interval; the condition's true ends it done, a button ends it not done. A gauge without a
    // timer of its own keeps one here, which asks the condition whenever IsTimerRunning is asked.
    virtual void SetPollObject(FTimerCondition* condition);
    virtual void StartTimer(int milliseconds);
    virtual bool IsTimerRunning();
    virtual bool IsTimerDone() const;

private:
    FTimerCondition* poll = nullptr;
    bool running = false;
    bool done = false;
    std::chrono::milliseconds interval{0};
    std::chrono::steady_clock::time_point nextPoll;
};

class IProgressGaugeFactory {
public:
    virtual ~IProgressGaugeFactory() = default;
    virtual std::unique_ptr<IProgressGauge> Create(HWND parent, int minimum, int maximum,
                                                   const std::string& caption) = 0;
};

// Never null; without an installed factory gauges show nothing and are never cancelled.
IProgressGaugeFactory& ProgressGaugeFactory();
IProgressGaugeFactory* SetProgressGaugeFactory(IProgressGaugeFactory* factory);

inline std::unique_ptr<IProgressGauge> CreateProgressGauge(HWND parent, int minimum, int maximum,
                                                           const std::string& caption) {
    return ProgressGaugeFactory().Create(parent, minimum, maximum, caption);
}
