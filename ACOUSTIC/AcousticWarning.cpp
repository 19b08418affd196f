#include "ACOUSTIC/AcousticWarning.h"

#include "platform/base/MessageBox.h"

#include <cstdio>

namespace {

thread_local int warningsShown = 0;

} // namespace

int AcousticWarningCount() {
    return warningsShown;
}

int AcousticWarning(HWND owner, const char* message, const char* file, int line) {
    ++warningsShown;
    char text[256];
    std::snprintf(text, sizeof text, "%s\nline %d of %s", message ? message : "", line, file ? file : "");
    return MessageBox(owner, text, AcousticWarningCaption, MB_ICONSTOP | MB_OKCANCEL);
}
