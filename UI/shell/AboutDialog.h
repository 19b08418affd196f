#pragma once
// The About box: modal from Help > About QAR, and the start-up splash that closes itself after 5 seconds
// or at the first mouse click.

#include "platform/gui/TDialog.h"
#include "platform/gui/Timers.h"

class QLabel;

class AboutDialog : public TDialog, public TTimerOwner {
public:
    enum { IDD_ABOUT = 22000, IDC_ACOUSTICS_VERSION = 202, IDC_VERSION = 210 };
    static constexpr int kSplashTimer = 1;
    static constexpr int kSplashMilliseconds = 5000;

    AboutDialog(QWidget* parent, bool splash);
    ~AboutDialog() override;
    bool IsSplash() const { return splash; }

    void SetupWindow() override;
    void EvTimer(int id) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void CloseSplash();
    bool splash;
    bool closing = false;
};
