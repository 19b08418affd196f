/*
 * Loads texts by id and fills a pattern's "%s" marks with one argument in a single left-to-right
 * scan, so a "%s" inside the argument itself stays as it is.
 */
#include "UI/dialogs/input/FDialogText.h"

#include "platform/base/StringTable.h"

#include <cstdio>

std::string DialogText(unsigned id) {
    char buffer[200];
    LoadString(ApplicationModule(), id, buffer, int(sizeof buffer));
    return buffer;
}

std::string DialogText(unsigned id, const std::string& argument) {
    const std::string pattern = DialogText(id);
    std::string out;
    // Only "%s" is filled; the pattern never reaches a formatting function.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
            out += argument;
            // Steps over the "s", so neither character of the mark is copied.
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}
