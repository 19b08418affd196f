#pragma once
// The progress dialogs of long operations: two lines of text, a gauge, OK and Cancel. FGaugeDialog is
// driven by its caller's loop, which steps it and stops on Cancel; FTimerGaugeDialog also waits for work
// that runs elsewhere (an external program) by polling a condition every 2000 ms on window timer 2.
// FGaugeDialogs is the program's gauge factory: every IProgressGauge asked for is one of these windows.

#include "platform/base/FTimerCondition.h"
#include "platform/base/ProgressGauge.h"
#include "platform/gui/TDialog.h"
#include "platform/gui/Timers.h"

#include <string>

class TGauge;

inline constexpr int IDD_GAUGE = 1333;

enum FGaugeDialogControl {
    IDC_GAUGE_MESSAGE = 200, // message line
    IDC_GAUGE_DETAIL = 201,  // detail line
    IDC_GAUGE = 221,
};

class FGaugeDialog : public TDialog {
public:
    // Result codes.
    static constexpr int16 Running = 0;
    static constexpr int16 OkPressed = 1;
    static constexpr int16 CancelPressed = 2;

    // The window is made and set up at once (range, position at the minimum, both lines empty, the
    // caption); the caller shows it and deletes it when the work ends.
    FGaugeDialog(QWidget* parent, int minimum, int maximum, const std::string& caption,
                 int resourceId = IDD_GAUGE);

    void SetMessageText(const std::string& text);
    void SetDetailText(const std::string& text);
    void SetMessageTextId(unsigned id);
    void SetDetailTextId(unsigned id);
    void ClearMessageText() { SetMessageText(""); }
    void ClearDetailText() { SetDetailText(""); }
    void SetRange(int minimum, int maximum);
    void SetPosition(int value);
    int GetPosition() const;
    void EnableOkButton(bool enable) { EnableControl(IDOK, enable); }
    void EnableCancelButton(bool enable) { EnableControl(IDCANCEL, enable); }

    // Sets the gauge to position. Only at a multiple of every: with refreshOnly the gauge is repainted,
    // otherwise the waiting messages run and the result code is returned (0 none, 1 OK, 2 Cancel).
    int Step(int position, int every, bool refreshOnly);
    int16 GetResultCode() const { return resultCode; }
    // Whether OK or Cancel has ended the dialog; it then stays hidden.
    bool Ended() const { return resultCode != Running; }

    TGauge* Gauge() const { return gauge; }
    int GetMinimum() const { return minimum; }
    int GetMaximum() const { return maximum; }

    void EvCommand(int id) override;

protected:
    // Called before a button's handling; the timer dialog stops polling here.
    virtual void ButtonPressed() {}
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    TGauge* gauge;
    // Kept wide: the callers' ranges are counts of work items, which may pass 32767.
    int minimum;
    int maximum;
    std::string caption;
    int16 resultCode = Running;
};

class FTimerGaugeDialog : public FGaugeDialog, public TTimerOwner {
public:
    static constexpr int kPollTimer = 2;
    static constexpr int kPollMilliseconds = 2000;

    using FGaugeDialog::FGaugeDialog;
    ~FTimerGaugeDialog() override;

    // The condition polled at each tick; clears the done flag.
    void SetPollObject(FTimerCondition* object);
    void StartTimer(int milliseconds = kPollMilliseconds);
    bool IsRunning() const { return running; }
    bool IsDone() const { return done; }

    void EvTimer(int id) override;

protected:
    void ButtonPressed() override;

private:
    FTimerCondition* poll = nullptr;
    int pollMilliseconds = kPollMilliseconds;
    bool running = false;
    bool done = false;
};

// Installs itself as the program's gauge factory for its lifetime.
class FGaugeDialogs final : public IProgressGaugeFactory {
public:
    FGaugeDialogs();
    ~FGaugeDialogs() override;
    FGaugeDialogs(const FGaugeDialogs&) = delete;
    FGaugeDialogs& operator=(const FGaugeDialogs&) = delete;
    std::unique_ptr<IProgressGauge> Create(HWND parent, int minimum, int maximum,
                                           const std::string& caption) override;

private:
    IProgressGaugeFactory* previous;
};
