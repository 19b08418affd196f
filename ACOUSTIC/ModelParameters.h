#pragma once
// Frequency bands and the process-wide parameters of the acoustic model.

#include "platform/base/WinTypes.h"

inline constexpr int BandCount = 24;
// The path model evaluates bands 6 to 20 only.
inline constexpr int FirstEvaluatedBand = 6;
inline constexpr int LastEvaluatedBand = 20;

extern const float BandCentreFrequencies[BandCount];
// Frequency at which each band is evaluated: 0 for bands not evaluated, 50 Hz in slot 6.
extern const float CalculationFrequencies[BandCount];

// Flow resistivity in cgs rayls of each default ground type of the preferences.
extern const int32 GroundFlowResistivityTable[8];

extern constinit thread_local float ModelFlowResistivity;
extern constinit thread_local float ModelTemperature;
extern constinit thread_local float ModelHumidity;
extern float FresnelSplitNumber;
extern float PathFrequencyLimit;
extern float MinimumBermTopWidth;
extern float MinimumRoadHalfWidth;
extern float StructureSupportFlowResistivity;
extern int16 ReferenceBand;
extern int16 ImpedanceSeriesTerms;
extern int16 ImpedanceAsymptoticTerms;
extern float ImpedanceMaxDistance;
extern float BoundaryLossArgumentLimit;
extern float BoundaryLossSeriesLimit;
extern float PointMergeDistance;
extern float PointMergeHeight;
extern int16 PathOrderLimit;
extern float SelectionFrequency;
extern float PathScaleA;
extern float PathScaleB;
extern float NearPointReferenceFrequency;
extern float NearPointPathLimit;
extern float MinimumRegressionSlope;
extern float ImpedanceLogStep;

// Puts every parameter above back to its start-up value. The values are also in place at program start.
void InitializeModelParameters();
