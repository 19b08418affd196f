#pragma once
// The model-wide state of the acoustic model. One calculation (one facade) uses it at a time:
// SetUpAcousticModel at its start, ReleaseAcousticModel at its end.

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <ostream>

class HAFastWaveNumber;
class HFastFresnelLookupTable;

// The model's state and trace stream are each thread's own, so calculation threads each build and
// release their own; the tables that depend on constants only (the standard Fresnel table, the impedance
// and boundary-loss tables) are built once per process and shared.
// Trace stream; null means no trace.
extern constinit thread_local std::ostream* AcousticTrace;
extern constinit thread_local HAFastWaveNumber* ModelWaveNumbers;
// Atmospheric absorption in dB per metre for each band.
extern constinit thread_local float* ModelAirAbsorption;
extern constinit thread_local HFastFresnelLookupTable* ModelFresnelTable;

// Kelvin from whole degrees Fahrenheit, as the run stores them.
float ModelTemperatureFromFahrenheit(int16 fahrenheit);
// cgs rayls of a default ground type 0..7; out-of-range types are taken as lawn.
float FlowResistivityOfGroundType(int16 groundType);

// Sets the trace, the temperature (kelvin), the humidity (percent) and the default flow resistivity
// (cgs rayls); builds the Fresnel table when none exists, the wave numbers, the absorption per band and
// the impedance and boundary-loss tables.
void SetUpAcousticModel(std::ostream* trace, float temperatureKelvin, float humidityPercent,
                        float flowResistivityCgs);
// Frees what SetUpAcousticModel built and lets go of the shared tables; safe to call twice.
void ReleaseAcousticModel();

// A reuse check found a reused value that differs from the one made afresh. When failures are set to end
// the process (a check asked for from outside), it says which and aborts; otherwise only the counts of
// the check tell.
void ReuseCheckFailed(const char* what);
void SetReuseCheckFailureEnds(bool on);
// A check asked for from outside holds for the whole process: once forced, a call that turns a check or its
// counting off leaves it on, and the counts each Take...Counts hands out are also added up in the tally.
void ForceReuseCheck();
bool ReuseCheckForced();
struct ReuseTally {
    std::int64_t planesTaken = 0, planesChecked = 0, planeMismatches = 0;
    std::int64_t linksReused = 0, linkMismatches = 0;
    std::int64_t valuesTaken = 0, valuesChecked = 0, valueMismatches = 0;
};
// Adds to the tally while the check is forced; the tally so far.
void AddToReuseTally(const ReuseTally& counts);
ReuseTally ReuseTallySoFar();
