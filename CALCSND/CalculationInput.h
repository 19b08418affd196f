#pragma once
// Before its first receiver the sound calculation reads every object it computes with and looks at every
// coordinate, height, speed and volume: an object that cannot be read, or a value that is not a number or
// lies beyond any real site, stops the calculation before a level is made without it or from it.

#include "platform/base/WinTypes.h"

#include <string>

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
