#include "CALCSND/geometry/GeometryBreak.h"

#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"

#include <string>

bool GeometryBreak(FResourceString* strings, unsigned textId, const char* module, int line) {
    const char* text = strings ? strings->Load(textId) : "";
    const std::string message =
        std::string(text ? text : "") + "\nline " + std::to_string(line) + " of " + (module ? module : "");
    return MessageBox(nullptr, message, "Calc break", MB_OKCANCEL | MB_ICONSTOP) != IDOK;
}
