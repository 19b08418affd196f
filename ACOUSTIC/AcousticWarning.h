#pragma once
// The one box through which the acoustic model reports an inconsistency; the calculation goes on.

#include "platform/base/WinTypes.h"

// Source tags the warnings name.
inline constexpr const char* AcdPlaneFile = "..\\ACOUSTIC\\ACDPLANE";
inline constexpr const char* BoulangerFile = "..\\ACOUSTIC\\BOULANGR";
inline constexpr const char* GroundPointListFile = "..\\ACOUSTIC\\GNDPLIST";
inline constexpr const char* LeastSquaresFile = "..\\ACOUSTIC\\LSQUARES";
inline constexpr const char* PressureFile = "..\\ACOUSTIC\\PPRESSUR";

inline constexpr const char* AcousticWarningCaption = "Acoustic Warning";

// Shows "message\nline N of file" and returns the button pressed.
int AcousticWarning(HWND owner, const char* message, const char* file, int line);
// Warnings shown on this thread so far; read around every value the reuse keeps.
extern constinit thread_local int AcousticWarningsShown;
inline int AcousticWarningCount() {
    return AcousticWarningsShown;
}
