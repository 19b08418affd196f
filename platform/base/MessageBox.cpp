/*
 * Holds the message-box service and main window handle that the whole program shares, and works
 * out a box's default answer. The service pointer starts at a stderr fallback and goes back to it
 * when nullptr is installed, so it can be dereferenced without a check.
 */
#include "platform/base/MessageBox.h"

#include <cstdio>

namespace {

class StderrMessageBox final : public IMessageBoxService {
public:
    int Show(HWND, std::string_view text, std::string_view caption, unsigned style) override {
        // A string_view need not end in a zero, so the precision limits what is printed.
        std::fprintf(stderr, "[%.*s] %.*s\n", int(caption.size()), caption.data(), int(text.size()),
                     text.data());
        return DefaultButtonOf(style);
    }
};

StderrMessageBox stderrService;
IMessageBoxService* current = &stderrService;
HWND mainWindow = nullptr;

} // namespace

HWND MainWindowHandle() { return mainWindow; }
void SetMainWindowHandle(HWND window) { mainWindow = window; }

IMessageBoxService& MessageBoxService() {
    return *current;
}

IMessageBoxService* SetMessageBoxService(IMessageBoxService* service) {
    // The fallback is reported as nullptr; passing that back later restores it.
    IMessageBoxService* previous = current == &stderrService ? nullptr : current;
    current = service ? service : &stderrService;
    return previous;
}

int DefaultButtonOf(unsigned style) {
    static constexpr int buttons[][3] = {
        {IDOK, IDOK, IDOK},            // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},    // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},  // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},       // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},           // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL}, // MB_RETRYCANCEL
    };
    unsigned type = style & MB_TYPEMASK;
    if (type > 5)
        type = 0;
    // MB_YESNO | MB_DEFBUTTON2 is 0x0104: type 4 and def 1, which gives IDNO.
    unsigned def = (style & MB_DEFMASK) >> 8;
    if (def > 2)
        def = 0;
    return buttons[type][def];
}
