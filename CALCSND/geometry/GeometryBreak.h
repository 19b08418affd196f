#pragma once
// The calculation's internal-error box for the geometry code.

#include "platform/base/WinTypes.h"

class FResourceString;

// Shows "Calc break" with "<text of textId>\nline <line> of <module>", OK and Cancel and the stop icon.
// True when the user chose Cancel: the caller then stops its build with kGeometryBreakStop.
bool GeometryBreak(FResourceString* strings, unsigned textId, const char* module, int line);

// The status a build takes after a break answered with Cancel: neither 0 nor end of set, so every loop
// over the legs or packages stops.
inline constexpr int16 kGeometryBreakStop = -1;
