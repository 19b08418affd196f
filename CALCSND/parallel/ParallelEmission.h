#pragma once
// The emission model's parallel-source levels and user vehicles, read from the run's stored records.

#include "CALCSND/TrafficValues.h"
#include "NOBJECT/FPoint.h"

#include <vector>

class FEmission;
class FVEPDocument;

// Lower (tire), upper (engine) and stack levels in dB of a source's traffic for the run's noise descriptor
// on a pavement; all 0 without traffic or after a database error (reported with "..\CALCSND\EMIT" and
// line 756).
void CalcParallelSourceEmission(FTrafficChoiceOnDemand& traffic, int16 descriptor, int16 pavement, double& lower,
                                double& upper, double& stack);

// The run's noise descriptor (its Traffic Entry Type); 0, hourly volumes, without preferences or for an
// unknown one.
int16 RunNoiseDescriptor(FVEPDocument& doc);

// The flows of a traffic choice in stored order; 0 or the database code that stopped the walk.
int16 VehicleFlowValuesOf(FTrafficChoice& traffic, std::vector<FVehicleFlowValues>& flows);

// The run's user-defined vehicles; an emission object that cannot be read gives what was read.
std::vector<FEmissionElementValues> EmissionElementValuesOf(FEmission* emission);
