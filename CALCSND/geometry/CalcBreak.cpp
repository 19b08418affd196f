/*
 * Builds the message of an internal-error box and reduces its answer to two values.
 */
#include "CALCSND/geometry/CalcBreak.h"

#include "platform/base/MessageBox.h"

#include <string>

int CalcBreak(HWND owner, const char* text, const char* module, int line) {
    const std::string message =
        std::string(text ? text : "") + "\nline " + std::to_string(line) + " of " + (module ? module : "");
    const int answer = MessageBox(owner, message, "Calc break", MB_OKCANCEL | MB_ICONSTOP);
    // An unexpected answer counts as Cancel, so only OK continues.
    return answer == IDOK ? IDOK : IDCANCEL;
}
