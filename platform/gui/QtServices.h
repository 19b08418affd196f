#pragma once
// The real message-box and wait-cursor services of the program, over QMessageBox and Qt's override-cursor
// stack. The application installs them at start; tests install the scripted doubles of platform/base.

#include "platform/base/MessageBox.h"
#include "platform/base/SystemTimer.h"
#include "platform/base/WaitCursor.h"

#include <map>

class QTimer;
class QWidget;

// The handle of a window, for message-box owners, and back.
HWND HandleOf(QWidget* widget);
QWidget* WidgetOf(HWND handle);

// The program's name, the caption of boxes that have no caption of their own ("KOLM QAR" once the
// application object exists).
const char* ApplicationName();
void SetApplicationName(const char* name);

class QtMessageBoxService final : public IMessageBoxService {
public:
    int Show(HWND owner, std::string_view text, std::string_view caption, unsigned style) override;
    void Beep(unsigned type) override;
};

class QtWaitCursorService final : public IWaitCursorService {
public:
    void Push() override;
    void Pop() override;

private:
    int depth = 0;
};

// Window-less system timers over QTimer; each runs on the event loop until it is killed.
class QtSystemTimerService final : public ISystemTimerService {
public:
    ~QtSystemTimerService() override;
    unsigned SetTimer(unsigned ms, FTimerCallback callback) override;
    void KillTimer(unsigned id) override;

private:
    struct Running {
        QTimer* timer;
        FTimerCallback callback;
    };
    std::map<unsigned, Running> timers;
    unsigned nextId = 1;
};
