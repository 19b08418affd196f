#pragma once
// Before it computes anything, every calculation (sound levels, contours, line of sight, parallel barriers)
// reads every object it computes with and looks at every coordinate, height, speed and volume by the input
// check's own ranges: an object that cannot be read, or a value the input check refuses, stops the
// calculation before a level is made without it or from it.

#include "platform/base/WinTypes.h"

#include <string>

class EMDesign;
class PtBase;

struct FCalculationInputFault {
    // The database code when an object could not be read, else 0.
    int16 code = 0;
    // What is wrong, for the user; empty when the input can be calculated.
    std::string text;
    bool Found() const { return !text.empty(); }
};

// The first fault of the run's receivers, roadways and their traffic, barriers, building rows, terrain
// lines, ground zones and tree zones, in that order.
FCalculationInputFault FindCalculationInputFault(PtBase* db);
// The first fault of a parallel-barrier design's own objects: its surfaces, analysis locations and sources
// with their traffic for the run's noise descriptor, in that order.
FCalculationInputFault FindDesignInputFault(EMDesign& design, int16 descriptor);
// False after the first fault was shown in a box with the caption.
bool InputIsCalculable(HWND window, PtBase* db, const char* caption);
bool DesignIsCalculable(HWND window, EMDesign& design, int16 descriptor, const char* caption);
