#pragma once
// The calculation's internal-error box. OK lets the calculation go on with the caller's own recovery;
// Cancel asks the calculation to stop: the caller ends the operation as a user break, so the program, the
// run and the user's edits stay as they were.

#include "platform/base/WinTypes.h"

// Shows "Calc break" with "<text>\nline <line> of <module>", OK and Cancel and the stop icon, owned by
// owner (nullptr: no owner). Returns IDOK or IDCANCEL.
int CalcBreak(HWND owner, const char* text, const char* module, int line);

// True for the answer that stops the calculation.
inline bool CalcBreakStops(int button) {
    return button != IDOK;
}

// Status that a calculation step takes after a break was answered with Cancel. Like a database error it
// is neither 0 nor end of set, so every caller that tests its status stops.
inline constexpr int16 kCalcBreakStop = -1;
