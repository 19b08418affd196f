/*
 * Raises the calculation break with the loaded text, empty when strings is null.
 */
#include "CALCSND/geometry/GeometryBreak.h"

#include "platform/base/FResourceString.h"

bool GeometryBreak(FResourceString* strings, unsigned textId, const char* module, int line) {
    return CalcBreakStops(CalcBreak(nullptr, strings ? strings->Load(textId) : "", module, line));
}
