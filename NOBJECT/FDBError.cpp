#include "NOBJECT/FDBError.h"

#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/objdb/PtCodes.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr int kCaptionSize = 20;
constexpr int kTextSize = 250;
} // namespace

void ReportDBError(HWND owner, int code, const char* sourceFile, int line) {
    char caption[kCaptionSize + 1];
    std::snprintf(caption, sizeof caption, "DB %s", code <= 0 ? "Error" : "Warning");
    char text[kTextSize + 1];
    int n = std::snprintf(text, sizeof text, "%s (%d) at line: %d of %s \n", caption, code, line,
                          sourceFile ? sourceFile : "");
    if (n < 0)
        n = 0;
    if (n < kTextSize) // the library's text takes the room that is left
        std::snprintf(text + n, sizeof text - std::size_t(n), "%s", ErrorText(code));
    MessageBox(owner, text, caption, MB_OK | MB_ICONHAND);
}

void ReportDBWarning(HWND owner, unsigned messageId, int code, const char* sourceFile, int line,
                     HINSTANCE module) {
    const char* caption = "QAR DB Warning";
    char text[kTextSize + 1];
    if (owner) {
        FResourceString message(module ? module : ApplicationModule(), 200);
        std::snprintf(text, sizeof text, "%s (%d, %d) at line: %d of %s.\n %s", caption, int(messageId), code,
                      line, sourceFile ? sourceFile : "", message.Load(messageId));
    } else {
        std::snprintf(text, sizeof text, "%s (%d, %d) at line: %d of %s.\n", caption, int(messageId), code,
                      line, sourceFile ? sourceFile : "");
    }
    MessageBox(owner, text, caption, MB_OK | MB_ICONHAND);
}
