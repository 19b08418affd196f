/*
 * Formats a failed check, shows it in a modal message box, then hands it to the installed action.
 * An action that returns does not keep the program alive, since abort follows; one that throws
 * leaves before it.
 */
#include "platform/base/Assert.h"

#include "platform/base/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {
FAssertionAction action;

// The file as the project names it: its folder and name, not the build machine's whole path.
const char* ShortFileName(const char* file) {
    const char* last = std::strrchr(file, '/');
    if (!last)
        return file;
    // Walks back from the last slash to the one before it: /src/platform/base/Assert.cpp gives
    // base/Assert.cpp.
    const char* p = last;
    while (p > file && *(p - 1) != '/')
        --p;
    return p;
}
} // namespace

FAssertionAction SetAssertionAction(FAssertionAction next) {
    FAssertionAction previous = std::move(action);
    action = std::move(next);
    return previous;
}

void ReportAssertionFailure(const char* expression, const char* file, int line) {
    // Longer messages are cut to 511 characters.
    char text[512];
    std::snprintf(text, sizeof text, "Assertion failed: %s, file %s, line %d", expression,
                  ShortFileName(file), line);
    MessageBox(nullptr, text, "KOLM QAR", MB_OK | MB_ICONHAND | MB_TASKMODAL);
    if (action)
        action(text);
    std::fprintf(stderr, "%s\n", text);
    std::abort();
}
