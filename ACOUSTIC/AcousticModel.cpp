/*
 * Holds the per-thread model state and the process-wide bookkeeping of the reuse checks. Setup
 * stores the weather and ground values first, then derives the wave numbers, the absorption per
 * band and the impedance tables; release undoes this on the same thread. The Fresnel table is
 * built once and only pointed to by each thread. The check flags are atomics, while the tally is
 * guarded by a mutex.
 */
#include "ACOUSTIC/AcousticModel.h"

#include "ACOUSTIC/AcousticKernels.h"
#include "ACOUSTIC/HFastFresnelLookupTable.h"
#include "ACOUSTIC/HSurfaceImpedance.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

constinit thread_local std::ostream* AcousticTrace = nullptr;
constinit thread_local HAFastWaveNumber* ModelWaveNumbers = nullptr;
constinit thread_local float* ModelAirAbsorption = nullptr;
// Non-null only while this thread uses the shared table, which tells ReleaseAcousticModel whether
// FresnelTableData is its to clear.
constinit thread_local HFastFresnelLookupTable* ModelFresnelTable = nullptr;

namespace {
// The standard Fresnel table depends on constants only: built once per process on first use and read,
// never changed, by every thread.
struct SharedFresnelTable {
    // Must stay declared before entries: members are initialised in order, and entries reads the
    // pointer that this construction sets.
    HFastFresnelLookupTable table{0};
    // Set by the table's construction on the thread that built it.
    HFresnelTableEntry* entries = FresnelTableData;
};

SharedFresnelTable& StandardFresnelTable() {
    // A function-local static is initialised once even when several threads arrive together; the
    // others wait.
    static SharedFresnelTable shared;
    return shared;
}
} // namespace

// 68 degrees Fahrenheit gives 36 / 1.8 + 273.15 = 293.15 K.
float ModelTemperatureFromFahrenheit(int16 fahrenheit) {
    return static_cast<float>((fahrenheit - 32.0) / 1.8 + 273.15);
}

float FlowResistivityOfGroundType(int16 groundType) {
    if (groundType < 0 || groundType > 7)
        groundType = 4;
    return static_cast<float>(GroundFlowResistivityTable[groundType]);
}

void SetUpAcousticModel(std::ostream* trace, float temperatureKelvin, float humidityPercent,
                        float flowResistivityCgs) {
    AcousticTrace = trace;
    ModelFlowResistivity = flowResistivityCgs;
    ModelTemperature = temperatureKelvin;
    ModelHumidity = humidityPercent;
    // A table already in place is kept, and ModelFresnelTable is then left alone.
    if (!FresnelTableData) {
        SharedFresnelTable& shared = StandardFresnelTable();
        ModelFresnelTable = &shared.table;
        FresnelTableData = shared.entries;
    }
    // Freeing the old arrays first lets setup run again without a release in between.
    delete ModelWaveNumbers;
    ModelWaveNumbers = new HAFastWaveNumber;
    delete[] ModelAirAbsorption;
    ModelAirAbsorption = new float[BandCount];
    // A distance of 1 m makes each entry a rate per metre, to be multiplied by path length.
    for (int b = 0; b < BandCount; ++b)
        ModelAirAbsorption[b] =
            AirAbsorption(ModelTemperature, ModelHumidity, 1.0f, CalculationFrequencies[b]);
    BuildImpedanceTables();
}

void ReleaseAcousticModel() {
    // The shared table stays for the next calculation; this thread just stops using it.
    if (ModelFresnelTable)
        FresnelTableData = nullptr;
    ModelFresnelTable = nullptr;
    delete ModelWaveNumbers;
    ModelWaveNumbers = nullptr;
    delete[] ModelAirAbsorption;
    ModelAirAbsorption = nullptr;
    FreeImpedanceTables();
}

namespace {
std::atomic<bool> reuseCheckFailureEnds{false};
std::atomic<bool> reuseCheckForced{false};
std::mutex tallyLock;
ReuseTally tally;
} // namespace

// Nothing clears the forced flag again, but SetReuseCheckFailureEnds can still switch off the
// abort.
void ForceReuseCheck() {
    reuseCheckForced.store(true);
    reuseCheckFailureEnds.store(true);
}

bool ReuseCheckForced() {
    return reuseCheckForced.load(std::memory_order_relaxed);
}

void AddToReuseTally(const ReuseTally& c) {
    // Tested before locking, so ordinary runs never contend for the mutex.
    if (!ReuseCheckForced())
        return;
    const std::lock_guard<std::mutex> hold(tallyLock);
    tally.planesTaken += c.planesTaken;
    tally.planesChecked += c.planesChecked;
    tally.planeMismatches += c.planeMismatches;
    tally.linksReused += c.linksReused;
    tally.linkMismatches += c.linkMismatches;
    tally.valuesTaken += c.valuesTaken;
    tally.valuesChecked += c.valuesChecked;
    tally.valueMismatches += c.valueMismatches;
}

// Copies under the lock, so the counts belong together.
ReuseTally ReuseTallySoFar() {
    const std::lock_guard<std::mutex> hold(tallyLock);
    return tally;
}

void ReuseCheckFailed(const char* what) {
    if (!reuseCheckFailureEnds.load(std::memory_order_relaxed))
        return;
    std::fprintf(stderr, "A reused %s differs from the one made afresh.\n", what);
    std::abort();
}

void SetReuseCheckFailureEnds(bool on) {
    reuseCheckFailureEnds.store(on);
}
