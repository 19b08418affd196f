#include "NOBJECT/FDBError.h"

#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/objdb/PtCodes.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr int kCaptionSize = 20;
constexpr std::size_t kTextSize = 250;

// The module's name without the folders of the place it was built in, which the user does not have.
std::string ModuleName(const char* sourceFile) {
    const std::string file = sourceFile ? sourceFile : "";
    const std::size_t cut = file.find_last_of("\\/");
    return cut == std::string::npos ? file : file.substr(cut + 1);
}

// What happened (and what to do) first, then the code and the place that met it; the whole at most
// kTextSize characters, the first part cut to the room the second leaves.
std::string Composed(const std::string& what, const std::string& where) {
    const std::string tail = where.substr(0, kTextSize);
    if (what.empty())
        return tail;
    const std::size_t room = kTextSize - tail.size();
    if (room <= 2)
        return tail;
    return what.substr(0, room - 2) + "\n\n" + tail;
}
} // namespace

void ReportDBError(HWND owner, int code, const char* sourceFile, int line) {
    char caption[kCaptionSize + 1];
    std::snprintf(caption, sizeof caption, "DB %s", code <= 0 ? "Error" : "Warning");
    char where[kTextSize + 64];
    std::snprintf(where, sizeof where, "%s (%d) at line %d of %s", caption, code, line,
                  ModuleName(sourceFile).c_str());
    MessageBox(owner, Composed(ErrorText(code), where), caption, MB_OK | MB_ICONHAND);
}

void ReportDBWarning(HWND owner, unsigned messageId, int code, const char* sourceFile, int line,
                     HINSTANCE module) {
    const char* caption = "QAR DB Warning";
    char where[kTextSize + 64];
    std::snprintf(where, sizeof where, "%s (%d, %d) at line %d of %s", caption, int(messageId), code, line,
                  ModuleName(sourceFile).c_str());
    std::string what;
    if (owner) {
        FResourceString message(module ? module : ApplicationModule(), 200);
        what = message.Load(messageId);
    }
    MessageBox(owner, Composed(what, where), caption, MB_OK | MB_ICONHAND);
}
