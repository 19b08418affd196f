/*
 * Counts the warning for this thread, then shows message, line and source tag in one box, cut to
 * 255 characters; null strings become empty.
 */
#include "ACOUSTIC/AcousticWarning.h"

#include "platform/base/MessageBox.h"

#include <cstdio>

constinit thread_local int AcousticWarningsShown = 0;

int AcousticWarning(HWND owner, const char* message, const char* file, int line) {
    ++AcousticWarningsShown;
    char text[256];
    std::snprintf(text, sizeof text, "%s\nline %d of %s", message ? message : "", line, file ? file : "");
    return MessageBox(owner, text, AcousticWarningCaption, MB_ICONSTOP | MB_OKCANCEL);
}
