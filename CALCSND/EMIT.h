#pragma once
// Vehicle emission model: reference emission levels by vehicle type, pavement and mode, their
// one-third-octave spectra and the split between the lower (tire) and upper (engine or stack) sub-sources,
// hourly volumes per noise descriptor, average speeds of accelerating vehicles, the finite-segment
// geometry factor and the free-field energy of a roadway segment at a receiver.
//
// The functions here work on plain values (TrafficValues.h); the calculation copies the run's records
// into them.

#include "CALCSND/TrafficValues.h"
#include "platform/base/WinTypes.h"

#include <span>

inline constexpr int kBandCount = 24;
inline constexpr int kReferenceBand = 13; // 1000 Hz

bool IsStandardVehicleType(int16 type);
bool IsUserVehicleType(int16 type);

// ---- Tables -------------------------------------------------------------------------------------------

struct FEmissionCoefficients {
    double A;
    double B;
    double C;
};

// Seven pairs (a_i, b_i) stored as a0, b0, a1, b1, ... a6, b6.
struct FSpectralRow {
    double c[14];
};

struct FSubSourceSplitRow {
    double L;
    double M;
    double N;
    double P;
    double Q;
};

// The rows of a standard type (0 to 4), pavement (0 to 3) and mode (0 cruise, 1 full throttle); null when
// an index is out of range.
const FEmissionCoefficients* StandardEmissionCoefficients(int16 type, int16 pavement, int16 mode);
const FSpectralRow* StandardSpectralRow(int16 type, int16 pavement, int16 mode);
const FSubSourceSplitRow* StandardSubSourceSplit(int16 type, int16 mode);

// Nominal centre frequency of band 0 (50 Hz) to 23 (10000 Hz); 0 out of range.
float BandCentreFrequency(int band);

// Per-band multipliers of the lower sub-source and of the upper sub-source at engine or stack height.
extern const double kLowerBandWeight[kBandCount];
extern const double kEngineBandWeight[kBandCount];
extern const double kStackBandWeight[kBandCount];

// ---- User-defined vehicles ----------------------------------------------------------------------------

struct FUserDefinedVehicleSlot {
    int16 defined;
    int16 baseType;
    double A;
    double B;
    double C;
};

// Slot of a user type 5 to 8; null for any other type.
const FUserDefinedVehicleSlot* UserDefinedVehicleSlot(int16 vehicleType);

// Marks every slot undefined, then fills the slots from the run's user-defined vehicles. A slot is defined
// only when its element's base type is a standard type.
void LoadUserDefinedVehicleSlots(std::span<const FEmissionElementValues> elements);

// Puts every slot back to its state before the first load: {0, 9, 0, 0, 0}.
void ResetUserDefinedVehicleSlots();

// What a vehicle type emits with on a pavement in a mode: a standard type its own rows, a defined user type
// its slot's coefficients with the spectral and split rows of its base type.
struct FVehicleEmissionRows {
    FEmissionCoefficients level;
    const FSpectralRow* spectrum;
    const FSubSourceSplitRow* split;
    int16 baseType; // the type whose spectrum and split are used
};

// False when the type emits nothing (undefined user slot, type 9, or an index out of range).
bool VehicleEmissionRows(int16 type, int16 pavement, int16 mode, FVehicleEmissionRows& rows);

// ---- Formulas -----------------------------------------------------------------------------------------

// 10^(x/10), computed as exp(x * ln 10 / 10).
double PowerOfTenTenths(double x);

// 10 log10(s^(A/10) 10^(B/10) + 10^(C/10)), dB.
double EmissionLevel(const FEmissionCoefficients& coefficients, double speed);
// The same without the logarithm.
double EmissionEnergy(const FEmissionCoefficients& coefficients, double speed);
// Level of a band relative to the emission level, dB.
double SpectralPolynomial(const FSpectralRow& row, double speed, double frequency);
// X; the lower sub-source takes the share 1 / (X + 1).
double SubSourceSplit(const FSubSourceSplitRow& split, double frequency);

// Emission level plus spectral polynomial of one band, dB.
double BandEmissionLevel(const FVehicleEmissionRows& rows, double speed, int band);

// An emission level must lie strictly between -300 and 300 dB. Results of the checks below.
enum : int16 { emitOK = 0, emitLevelTooLow = 1, emitLevelTooHigh = 2 };
int16 CheckEmissionLevel(double level);
// The failed condition of a status: "Lemis > -300.0" or "Lemis < 300.0"; empty for emitOK.
const char* EmissionStatusText(int16 status);

// K = volume x (share / 100) / speed x 0.0296, the scale of a vehicle type's band energies for its hourly
// volume, the share (percent) of it that the energies stand for, and its speed (mph).
double EmissionScale(double volume, double sharePercent, double speed);

// Per-band energies of one vehicle type for the scale K (EmissionScale): the band's
// emission 10^(Lb/10) K split into the lower sub-source (tire weights) and the upper one (stack weights
// for a stack type, else engine weights). Returns emitOK, or the status of the first band whose level is
// out of range (the arrays are then incomplete and must not be used).
int16 SubSourceBandEnergies(const FVehicleEmissionRows& rows, double speed, double scale, bool stackType,
                            double lower[kBandCount], double upper[kBandCount]);

// ---- Volumes and speeds per noise descriptor ----------------------------------------------------------

using FVolumeRule = float (*)(const FTrafficChoiceValues& choice, const FVehicleFlowValues& flow);
using FSpeedField = float FVehicleFlowValues::*;

// Vehicles per hour of a flow under descriptors 0 to 3.
float HourlyVolume(const FTrafficChoiceValues& choice, const FVehicleFlowValues& flow);
float PercentVolume(const FTrafficChoiceValues& choice, const FVehicleFlowValues& flow);
float LdnVolume(const FTrafficChoiceValues& choice, const FVehicleFlowValues& flow);
float LdenVolume(const FTrafficChoiceValues& choice, const FVehicleFlowValues& flow);

// The volume rule and the speed field of a descriptor; null for an unknown descriptor.
FVolumeRule VolumeOf(int16 descriptor);
FSpeedField SpeedOf(int16 descriptor);

// Mean speed over a whole segment (grade in percent, 3-D length in feet) of the vehicles of an override,
// each curve speed limited to the cruise speed.
float AverageSegmentSpeed(const FVehicleOverrideValues& override, float grade, float length3D,
                          float cruiseSpeed);
// The same over the part of the segment from fraction t1 to t2 of its length.
float AverageElementalSpeed(const FVehicleOverrideValues& override, float grade, float length3D,
                            float cruiseSpeed, float t1, float t2);

// ---- Free-field energy ----------------------------------------------------------------------------------

// What the free-field energy of a roadway segment needs besides its traffic.
struct FSegmentEmissionValues {
    int16 pavementType = pavAverage; // of the segment's first point
    int16 vehiclesAffected = 0;      // the roadway's percentage under its control device
    float grade = 0.0f;              // percent
    float length3D = 0.0f;           // feet
    const FTrafficOverrideValues* trafficOverride = nullptr;
};

// The segment's free-field emission energy at 1000 Hz, without geometry, from the flows of its traffic
// choice in stored order. Returns emitOK, or the status of a cruise emission level out of range, in which
// case energy is 0. An unknown descriptor gives 0.
int16 FreeEnergyAtReference(std::span<const FVehicleFlowValues> flows, const FTrafficChoiceValues& choice,
                            int16 descriptor, const FSegmentEmissionValues& segment, float& energy);

// Free-field energy at a receiver: the reference energy times the geometry factor times the receiver's
// adjustment (dB) as an energy factor (1 when it is 0).
float FreeEnergy(float energyAtReference, float geometryFactor, double receiverAdjustment);

// ---- Geometry -------------------------------------------------------------------------------------------

// Plan distance of a point from the line through two points.
float DistanceFromLine(const FPointValues& p1, const FPointValues& p2, const FPointValues& point);
// Plan angle in radians under which the point sees the two points.
float SubtendedAngle(const FPointValues& p1, const FPointValues& p2, const FPointValues& point);
// Finite-segment factor of the part of segment p1-p2 between fractions t1 and t2 of it, at a receiver.
float GeometryFactor(const FPointValues& p1, const FPointValues& p2, const FPointValues& receiver, float t1,
                     float t2);
// The same for the whole segment.
float SegmentGeometryFactor(const FPointValues& p1, const FPointValues& p2, const FPointValues& receiver);

// ---- Parallel-barrier sources ---------------------------------------------------------------------------

// Cruise levels (dB) of the lower, engine and stack sub-sources of a source's traffic on a pavement, its
// volumes and speeds those of the noise descriptor (VolumeOf, SpeedOf); a sub-source without energy gives 0,
// and so does every one under an unknown descriptor.
void CalcParallelSourceEmission(std::span<const FVehicleFlowValues> flows, const FTrafficChoiceValues& choice,
                                int16 descriptor, int16 pavement, double& lower, double& engine,
                                double& stack);
