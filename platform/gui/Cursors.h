#pragma once
// Cursors: the system's and the program's own, by number, and the message pump of long operations.

#include <QCursor>

inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_IBEAM = 32513;
inline constexpr int IDC_WAIT = 32514;
inline constexpr int IDC_CROSS = 32515;

// The program's cursors.
inline constexpr int IDC_PUCK = 24001;
inline constexpr int IDC_INPUT = 24002;
inline constexpr int IDC_PAN = 24003;
inline constexpr int IDC_ZOOMWINDOW = 24004;
inline constexpr int IDC_SELECTRECT = 24005;
inline constexpr int IDC_SECTIONLINE = 24006;

// The cursor of a number; the arrow for numbers it does not know.
QCursor LoadCursor(int id);

// Lets the application handle the messages that wait (paints, timers, notifications). Callers must expect
// to be re-entered.
void PumpWaitingMessages();
