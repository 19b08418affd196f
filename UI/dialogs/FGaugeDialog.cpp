/*
 * Shows the progress of long work in a modeless window and lets the user stop that work. While an
 * FGaugeDialogs object lives it is the installed gauge factory; its Create wraps an
 * FTimerGaugeDialog in a GaugeWindow, which the work drives through IProgressGauge. Work either
 * calls Step, which moves the bar and now and then pumps events so that a button press comes back
 * as the result code, or starts a timer that polls an FTimerCondition until it is done or a button
 * ends the wait.
 */
#include "UI/dialogs/FGaugeDialog.h"

#include "platform/base/FResourceString.h"
#include "platform/base/FTimerCondition.h"
#include "platform/gdi/ShippedFonts.h"
#include "platform/gui/QtServices.h"
#include "platform/sheet/TTabStrip.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The string-table reader's buffer for the two lines.
constexpr int16 kLineBuffer = 50;
} // namespace

FGaugeDialog::FGaugeDialog(QWidget* parent, int mn, int mx, const std::string& text, int resourceId)
    : TDialog(parent, resourceId), minimum(mn), maximum(mx), caption(text) {
    setObjectName("FGaugeDialog");
    setWindowTitle("Generic Gauge Dialog");
    setModal(false);
    QFont font = ShippedFont("Helvetica");
    font.setPointSize(8);
    setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AddStatic(IDC_GAUGE_MESSAGE, "Line 1 Text Here"));
    layout->addWidget(AddStatic(IDC_GAUGE_DETAIL, "Line 2 Text Here"));
    gauge = new TGauge(this);
    gauge->setTextVisible(false);
    AddControl(IDC_GAUGE, gauge);
    layout->addWidget(gauge);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = AddButton(IDOK, "OK");
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    buttons->addStretch();
    layout->addLayout(buttons);
    // 207 by 107 dialog units at 8-point type.
    resize(310, 174);

    SetRange(minimum, maximum);
    SetPosition(minimum);
    // Both lines were created with placeholder text, which has to go before the window is first
    // shown.
    ClearMessageText();
    ClearDetailText();
    setWindowTitle(QString::fromStdString(caption));
}

void FGaugeDialog::SetMessageText(const std::string& text) {
    SetDlgItemText(IDC_GAUGE_MESSAGE, text);
}

void FGaugeDialog::SetDetailText(const std::string& text) {
    SetDlgItemText(IDC_GAUGE_DETAIL, text);
}

void FGaugeDialog::SetMessageTextId(unsigned id) {
    FResourceString strings(ApplicationModule(), kLineBuffer);
    SetMessageText(strings.Load(id));
}

void FGaugeDialog::SetDetailTextId(unsigned id) {
    FResourceString strings(ApplicationModule(), kLineBuffer);
    SetDetailText(strings.Load(id));
}

void FGaugeDialog::SetRange(int mn, int mx) {
    minimum = mn;
    maximum = mx;
    gauge->SetMax(mx);
    gauge->SetMin(mn);
}

void FGaugeDialog::SetPosition(int value) {
    // The gauge repaints at every change; the same value needs no second picture.
    if (gauge->value() != value)
        gauge->SetValue(value);
}

int FGaugeDialog::GetPosition() const {
    return gauge->value();
}

// The bar moves at each call, but events are pumped only at multiples of every: with every 10,
// position 20 pumps while 21 to 29 return 0 at once. A 0 from a skipped position therefore does
// not mean that no button was pressed.
int FGaugeDialog::Step(int position, int every, bool refreshOnly) {
    SetPosition(position);
    // Raising every to at least 1 also keeps the remainder below from dividing by zero.
    if (every < 1)
        every = 1;
    if (position % every != 0)
        return 0;
    // repaint draws the bar immediately without running the event loop, so button presses go
    // unnoticed in this mode.
    if (refreshOnly) {
        gauge->repaint();
        return 0;
    }
    // The pump may close the window that owns this dialog, and with it the dialog.
    QPointer<FGaugeDialog> self(this);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // If the dialog was destroyed during the pump, its members can no longer be read; reporting a
    // cancel tells the work to stop.
    return self ? resultCode : CancelPressed;
}

// The result code is recorded before the base class handles the command, so Step and GetResultCode
// can report the button afterwards. ButtonPressed gives the timer dialog its chance to stop
// polling.
void FGaugeDialog::EvCommand(int id) {
    if (id == IDOK || id == IDCANCEL) {
        resultCode = id == IDOK ? OkPressed : CancelPressed;
        ButtonPressed();
    }
    TDialog::EvCommand(id);
}

void FGaugeDialog::reject() {
    // Escape is the Cancel button, and only while that button may be pressed.
    if (QWidget* cancel = Control(IDCANCEL); cancel && cancel->isEnabled())
        EvCommand(IDCANCEL);
}

// Until the dialog has ended, closing the window is treated like Escape: the close itself is
// refused and reject decides, so the window stays open while Cancel is disabled.
void FGaugeDialog::closeEvent(QCloseEvent* event) {
    if (!Ended()) {
        event->ignore();
        reject();
        return;
    }
    TDialog::closeEvent(event);
}

FTimerGaugeDialog::~FTimerGaugeDialog() {
    KillTimer(kPollTimer);
}

// Clearing done makes IsDone speak for the new condition. The pointer is kept and used at later
// ticks, so the object must stay alive as long as polling can go on.
void FTimerGaugeDialog::SetPollObject(FTimerCondition* object) {
    poll = object;
    done = false;
}

// An interval of zero or less becomes 1 millisecond. running must be set as well, because EvTimer
// ignores ticks without it.
void FTimerGaugeDialog::StartTimer(int milliseconds) {
    pollMilliseconds = milliseconds > 0 ? milliseconds : 1;
    running = true;
    SetTimer(kPollTimer, pollMilliseconds);
}

void FTimerGaugeDialog::EvTimer(int id) {
    // Ignores a tick that arrives after a button has stopped the wait, or while there is no
    // condition to ask.
    if (id != kPollTimer || !running || poll == nullptr)
        return;
    if (poll->IsDone()) {
        KillTimer(kPollTimer);
        done = true;
        running = false;
    } else {
        SetTimer(kPollTimer, pollMilliseconds);
    }
}

// done stays false here, so the waiting code can tell a wait ended by a button from a condition
// that was met.
void FTimerGaugeDialog::ButtonPressed() {
    if (running) {
        KillTimer(kPollTimer);
        running = false;
    }
}

namespace {

// The gauge the operations hold. The window may go with its owner while the work runs; the work is then
// told to stop.
class GaugeWindow final : public IProgressGauge {
public:
    explicit GaugeWindow(FTimerGaugeDialog* d) : dialog(d) {}
    // The wrapper deletes the dialog unless its parent already has: the QPointer is then null, and
    // deleting null does nothing.
    ~GaugeWindow() override { delete dialog.data(); }
    void SetMessageText(const std::string& text) override {
        if (dialog)
            dialog->SetMessageText(text);
    }
    void SetDetailText(const std::string& text) override {
        if (dialog)
            dialog->SetDetailText(text);
    }
    void SetRange(int minimum, int maximum) override {
        if (dialog)
            dialog->SetRange(minimum, maximum);
    }
    void EnableOkButton(bool enable) override {
        if (dialog)
            dialog->EnableOkButton(enable);
    }
    void EnableCancelButton(bool enable) override {
        if (dialog)
            dialog->EnableCancelButton(enable);
    }
    void Show(bool show) override {
        if (!dialog)
            return;
        // A dialog that a button ended stays closed.
        if (show && !dialog->Ended()) {
            if (!dialog->isVisible())
                dialog->show();
        } else if (!show) {
            dialog->hide();
        }
    }
    int Step(int position, int every, bool refreshOnly) override {
        return dialog ? dialog->Step(position, every, refreshOnly) : FGaugeDialog::CancelPressed;
    }
    int Result() const override { return dialog ? dialog->GetResultCode() : FGaugeDialog::CancelPressed; }
    void SetPollObject(FTimerCondition* condition) override {
        if (dialog)
            dialog->SetPollObject(condition);
    }
    void StartTimer(int milliseconds) override {
        if (dialog)
            dialog->StartTimer(milliseconds);
    }
    // Once the dialog is gone, both timer queries answer false, so a loop that waits while the
    // timer runs will end, and Result then gives CancelPressed.
    bool IsTimerRunning() override { return dialog && dialog->IsRunning(); }
    bool IsTimerDone() const override { return dialog && dialog->IsDone(); }

private:
    QPointer<FTimerGaugeDialog> dialog;
};

} // namespace

// The factory replaced here is put back by the destructor, so overlapping FGaugeDialogs objects
// must be destroyed in reverse order of creation.
FGaugeDialogs::FGaugeDialogs() : previous(SetProgressGaugeFactory(this)) {}

FGaugeDialogs::~FGaugeDialogs() {
    SetProgressGaugeFactory(previous);
}

std::unique_ptr<IProgressGauge> FGaugeDialogs::Create(HWND parent, int minimum, int maximum,
                                                      const std::string& caption) {
    // Every gauge can wait on a timer; those that never start it behave as plain gauges.
    return std::make_unique<GaugeWindow>(new FTimerGaugeDialog(WidgetOf(parent), minimum, maximum, caption));
}
