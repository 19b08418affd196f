#pragma once
// The one message-box service. The window system installs the real one; tests install a scripted one.

#include "platform/base/WinTypes.h"

#include <string>
#include <string_view>

class IMessageBoxService {
public:
    virtual ~IMessageBoxService() = default;
    // Shows a box and returns the button chosen (IDOK, IDYES, ...).
    virtual int Show(HWND owner, std::string_view text, std::string_view caption, unsigned style) = 0;
    // A beep (MessageBeep); the default does nothing.
    virtual void Beep(unsigned /*type*/) {}
};

// The service in use; never null. Without an installed service, boxes go to stderr and answer
// with the default button.
IMessageBoxService& MessageBoxService();
// Installs a service (nullptr restores the stderr one) and returns the previous one.
IMessageBoxService* SetMessageBoxService(IMessageBoxService* service);

// The application's main window, owner of the boxes that belong to it; nullptr before it exists.
HWND MainWindowHandle();
void SetMainWindowHandle(HWND window);

// The button a box answers with when nobody can be asked: its default button.
int DefaultButtonOf(unsigned style);

inline int MessageBox(HWND owner, std::string_view text, std::string_view caption, unsigned style) {
    return MessageBoxService().Show(owner, text, caption, style);
}
inline void MessageBeep(unsigned type) {
    MessageBoxService().Beep(type);
}
