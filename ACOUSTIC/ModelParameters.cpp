/*
 * Defines the band tables and the model's tunable values, each with its start-up value as an
 * initializer. InitializeModelParameters assigns those same values again, so a new default must be
 * entered in both places to survive a reset. Flow resistivity, temperature and humidity exist once
 * per thread, while the other variables are shared by the whole process.
 */
#include "ACOUSTIC/ModelParameters.h"

#include <cmath>

const float BandCentreFrequencies[BandCount] = {50,   63,   80,   100,  125,  160,  200,  250,
                                                315,  400,  500,  630,  800,  1000, 1250, 1600,
                                                2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000};

// Slots 7 to 20 repeat the band centres; slot 6, whose centre is 200 Hz, is evaluated at 50 Hz
// instead.
const float CalculationFrequencies[BandCount] = {0,    0,    0,    0,    0,    0,    50,   250,
                                                 315,  400,  500,  630,  800,  1000, 1250, 1600,
                                                 2000, 2500, 3150, 4000, 5000, 0,    0,    0};

const int32 GroundFlowResistivityTable[8] = {20000, 20000, 5000, 500, 300, 150, 40, 10};

// A new thread starts from these initializers, not from values another thread has set, and a reset
// reaches the calling thread's copies alone.
constinit thread_local float ModelFlowResistivity = 300.0f;
constinit thread_local float ModelTemperature = 0.0f;
constinit thread_local float ModelHumidity = 0.0f;
float FresnelSplitNumber = 0.3f;
float PathFrequencyLimit = 250.0f;
float MinimumBermTopWidth = 0.1f;
float MinimumRoadHalfWidth = 0.01f;
float StructureSupportFlowResistivity = 0.0f;
int16 ReferenceBand = 11;
int16 ImpedanceSeriesTerms = 30;
int16 ImpedanceAsymptoticTerms = 10;
float ImpedanceMaxDistance = 1000.0f;
float BoundaryLossArgumentLimit = 8000.0f;
float BoundaryLossSeriesLimit = 10.0f;
float PointMergeDistance = 0.304f;
float PointMergeHeight = 1.52f;
int16 PathOrderLimit = 5;
float SelectionFrequency = 500.0f;
float PathScaleA = 1.0f;
float PathScaleB = 1.0f;
float NearPointReferenceFrequency = 315.0f;
float NearPointPathLimit = 0.3f * 345.0f / (2.0f * 315.0f);
float MinimumRegressionSlope = -10.0f;
float ImpedanceLogStep = 0.16557074f;

void InitializeModelParameters() {
    ModelFlowResistivity = 300.0f;
    ModelTemperature = 0.0f;
    ModelHumidity = 0.0f;
    FresnelSplitNumber = 0.3f;
    PathFrequencyLimit = 250.0f;
    MinimumBermTopWidth = 0.1f;
    MinimumRoadHalfWidth = 0.01f;
    StructureSupportFlowResistivity = 0.0f;
    ReferenceBand = 11;
    ImpedanceSeriesTerms = 30;
    ImpedanceAsymptoticTerms = 10;
    ImpedanceMaxDistance = 1000.0f;
    BoundaryLossArgumentLimit = 8000.0f;
    BoundaryLossSeriesLimit = 10.0f;
    PointMergeDistance = 0.304f;
    PointMergeHeight = 1.52f;
    PathOrderLimit = 5;
    SelectionFrequency = 500.0f;
    PathScaleA = 1.0f;
    PathScaleB = 1.0f;
    NearPointReferenceFrequency = 315.0f;
    // Must follow the two assignments it reads; with them it gives 0.3 * 345 / 630, about 0.164. A
    // later change to either does not update it.
    NearPointPathLimit = FresnelSplitNumber * 345.0f / (2.0f * NearPointReferenceFrequency);
    MinimumRegressionSlope = -10.0f;
    ImpedanceLogStep = static_cast<float>(4.0 * std::log10(1.1));
}
