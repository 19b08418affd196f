#pragma once
// The calculation's internal-error box for the geometry code, with its text from the string table.

#include "CALCSND/geometry/CalcBreak.h"

class FResourceString;

// Shows the calculation break with the text of textId; true when the user chose Cancel: the caller then
// stops its build with kGeometryBreakStop.
bool GeometryBreak(FResourceString* strings, unsigned textId, const char* module, int line);

inline constexpr int16 kGeometryBreakStop = kCalcBreakStop;
