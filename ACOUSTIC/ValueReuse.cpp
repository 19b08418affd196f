#include "ACOUSTIC/ValueReuse.h"

#include "ACOUSTIC/AcousticKernels.h"
#include "ACOUSTIC/AcousticModel.h"
#include "ACOUSTIC/HFastFresnelLookupTable.h"
#include "ACOUSTIC/HSurfaceImpedance.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace {

struct SharedCounts {
    std::atomic<std::int64_t> taken{0};
    std::atomic<std::int64_t> checked{0};
    std::atomic<std::int64_t> mismatches{0};
    std::atomic<std::int64_t> evaluations{0};
    std::atomic<std::int64_t> evaluationsLookedUp{0};
};
SharedCounts Counts;

// Everything model-wide that a kept value was worked out with: the wave numbers and the air absorption by
// band, the Fresnel table, the parameters of the reflection coefficients, the impedance tables and the
// parameters of the paths.
struct ModelState {
    float waveNumbers[BandCount] = {};
    float airAbsorption[BandCount] = {};
    bool air = false;
    const void* fresnelTable = nullptr;
    const void* fresnelEntries = nullptr;
    int16 fresnelCount = 0;
    int16 seriesTerms = 0;
    int16 asymptoticTerms = 0;
    float maxDistance = 0.0f;
    float argumentLimit = 0.0f;
    float seriesLimit = 0.0f;
    float logStep = 0.0f;
    const void* impedanceTable = nullptr;
    const void* boundaryLossTable = nullptr;
    int16 pathOrderLimit = 0;
    int16 referenceBand = 0;
    float pathFrequencyLimit = 0.0f;
    float splitNumber = 0.0f;
    float scaleA = 0.0f;
    float scaleB = 0.0f;

    // Field by field, so that padding never counts.
    bool operator==(const ModelState& o) const {
        return std::memcmp(waveNumbers, o.waveNumbers, sizeof waveNumbers) == 0 &&
               std::memcmp(airAbsorption, o.airAbsorption, sizeof airAbsorption) == 0 && air == o.air &&
               fresnelTable == o.fresnelTable && fresnelEntries == o.fresnelEntries &&
               fresnelCount == o.fresnelCount && seriesTerms == o.seriesTerms &&
               asymptoticTerms == o.asymptoticTerms && SameBits(maxDistance, o.maxDistance) &&
               SameBits(argumentLimit, o.argumentLimit) && SameBits(seriesLimit, o.seriesLimit) &&
               SameBits(logStep, o.logStep) && impedanceTable == o.impedanceTable &&
               boundaryLossTable == o.boundaryLossTable && pathOrderLimit == o.pathOrderLimit &&
               referenceBand == o.referenceBand && SameBits(pathFrequencyLimit, o.pathFrequencyLimit) &&
               SameBits(splitNumber, o.splitNumber) && SameBits(scaleA, o.scaleA) &&
               SameBits(scaleB, o.scaleB);
    }
    static bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

ModelState CurrentModelState() {
    ModelState s;
    // Read once: the model's pointers are the thread's own, and the copies are whole arrays.
    if (const HAFastWaveNumber* waves = ModelWaveNumbers)
        std::memcpy(s.waveNumbers, waves->Values(), sizeof s.waveNumbers);
    const float* air = ModelAirAbsorption;
    s.air = air != nullptr;
    if (air)
        std::memcpy(s.airAbsorption, air, sizeof s.airAbsorption);
    s.fresnelTable = ModelFresnelTable;
    if (ModelFresnelTable) {
        s.fresnelEntries = ModelFresnelTable->Entries();
        s.fresnelCount = ModelFresnelTable->Count();
    }
    s.seriesTerms = ImpedanceSeriesTerms;
    s.asymptoticTerms = ImpedanceAsymptoticTerms;
    s.maxDistance = ImpedanceMaxDistance;
    s.argumentLimit = BoundaryLossArgumentLimit;
    s.seriesLimit = BoundaryLossSeriesLimit;
    s.logStep = ImpedanceLogStep;
    s.impedanceTable = VFastImpedance;
    s.boundaryLossTable = BoundaryLossTable;
    s.pathOrderLimit = PathOrderLimit;
    s.referenceBand = ReferenceBand;
    s.pathFrequencyLimit = PathFrequencyLimit;
    s.splitNumber = FresnelSplitNumber;
    s.scaleA = PathScaleA;
    s.scaleB = PathScaleB;
    return s;
}

thread_local ModelState KeptWith;

thread_local std::size_t ThreadRoom = 0;
std::atomic<std::size_t> MostRoom{0};

} // namespace

// The surfaces whose coefficients depend on their type and flow resistivity alone; any other kind is
// always asked. The type descriptions are compared by address, which never takes one type for another
// (at worst a type is taken for an unknown one), where comparing them by name would compare strings.
std::uint32_t ReflectingSurfaceKind(const HSurfaceImpedance& s) {
    const std::type_info* t = &typeid(s);
    if (t == &typeid(HGroundSurfaceImpedance))
        return 3;
    if (t == &typeid(HBarrierSurfaceImpedance))
        return 4;
    if (t == &typeid(HFastSurfaceImpedance))
        return 2;
    if (t == &typeid(HSurfaceImpedance))
        return 1;
    return 0;
}

namespace {

// By surface kind, flow resistivity, angle, distance and band range.
thread_local ExactValueTable<5, EvaluatedBandValues, 6> Reflections;

void Reflect(HSurfaceImpedance& surface, float psi, float R, int16 first, int16 last, Complex* out) {
    for (int b = first; b <= last; ++b)
        out[b] = surface.ReflectionCoefficient(psi, CalculationFrequencies[b], R);
}

} // namespace

void SetValueReuse(bool on) {
    ValueReuseSwitch.store(on);
}

void SetValueReuseCheck(bool on) {
    ValueReuseCheckSwitch.store(on || ReuseCheckForced());
}

void SetValueReuseCounting(bool on) {
    ValueReuseCountSwitch.store(on || ReuseCheckForced());
}

ValueReuseCounts TakeValueReuseCounts() {
    ValueReuseCounts c;
    c.taken = Counts.taken.exchange(0);
    c.checked = Counts.checked.exchange(0);
    c.mismatches = Counts.mismatches.exchange(0);
    c.evaluations = Counts.evaluations.exchange(0);
    c.evaluationsLookedUp = Counts.evaluationsLookedUp.exchange(0);
    ReuseTally t;
    t.valuesTaken = c.taken;
    t.valuesChecked = c.checked;
    t.valueMismatches = c.mismatches;
    AddToReuseTally(t);
    return c;
}

void CountValueTaken(bool checked, bool matched, bool evaluation) {
    if (checked) {
        Counts.checked.fetch_add(1, std::memory_order_relaxed);
        if (!matched) {
            Counts.mismatches.fetch_add(1, std::memory_order_relaxed);
            ReuseCheckFailed("value");
        }
    }
    Counts.taken.fetch_add(1, std::memory_order_relaxed);
    if (evaluation)
        Counts.evaluations.fetch_add(1, std::memory_order_relaxed);
}

void CountEvaluationLookedUp() {
    Counts.evaluationsLookedUp.fetch_add(1, std::memory_order_relaxed);
}

std::size_t ReusedValuesRoom() {
    return ThreadRoom;
}

std::size_t MostReusedValuesRoom() {
    return MostRoom.load();
}

void NoteReusedValuesRoom(std::ptrdiff_t bytes) {
    ThreadRoom += static_cast<std::size_t>(bytes);
    std::size_t most = MostRoom.load(std::memory_order_relaxed);
    while (ThreadRoom > most &&
           !MostRoom.compare_exchange_weak(most, ThreadRoom, std::memory_order_relaxed)) {
    }
}

void ForgetReusedValues() {
    // Epoch 0 is never current, so a slot never filled is never taken for a kept one.
    if (++ReusedValuesEpoch == 0)
        ReusedValuesEpoch = 1;
}

void KeepReusedValuesCurrent() {
    const ModelState now = CurrentModelState();
    if (now == KeptWith)
        return;
    KeptWith = now;
    ForgetReusedValues();
}

void ReflectionCoefficients(HSurfaceImpedance& surface, float psi, float R, int16 first, int16 last,
                            Complex* out) {
    const std::uint32_t kind = ReflectingSurfaceKind(surface);
    const auto make = [&](Complex* into) { Reflect(surface, psi, R, first, last, into); };
    if (!kind) {
        make(out);
        return;
    }
    // Every kind reads only the angle's size, a wall no distance, the others the distance only up to the
    // model's greatest, as NumericalDistance confines it: keyed by what is read, far paths share values.
    const float confined = kind == 4 ? 0.0f : (R < ImpedanceMaxDistance ? R : ImpedanceMaxDistance);
    ReuseBandValues(Reflections,
                    {kind, KeyWord(surface.flowResistivity), KeyWord(std::fabs(psi)), KeyWord(confined),
                     BandRangeWord(first, last)},
                    first, last, out, make);
}
