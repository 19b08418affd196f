/*
 * Tests completion by renaming, so a successful poll also moves the drawing.
 */
#include "CALCSND/contourfiles/FNMPlotCondition.h"

#include <cstdio>

bool FNMPlotCondition::IsDone() {
    return std::rename(outputPath.c_str(), readBackPath.c_str()) == 0;
}
