#pragma once
// Values of the path model that depend only on a few numbers, kept by the exact bits of those numbers, so
// that a value asked for again (by another source height, image, path or plane of the same site) is taken
// over instead of worked out again. A value is taken over only where every number it was worked out from
// has the same bits, so the results stay the same bits.

#include "ACOUSTIC/Complex.h"
#include "ACOUSTIC/ModelParameters.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

class HSurfaceImpedance;

// The value reuse is on unless turned off. The check works every taken-over value out again and compares
// the bits; counting (on with the check) adds up, over all threads, the values taken over.
struct ValueReuseCounts {
    std::int64_t taken = 0;
    std::int64_t checked = 0;
    std::int64_t mismatches = 0;
};
void SetValueReuse(bool on);
void SetValueReuseCheck(bool on);
void SetValueReuseCounting(bool on);
// The counts since the last call, which zeroes them.
ValueReuseCounts TakeValueReuseCounts();

// Whether the reuse is on, and whether the check is, for this thread's next evaluation.
bool ValueReuseOn();
bool ValueReuseChecked();
// Notes one value taken over (and, when checked, whether it matched the fresh one).
void NoteValueTaken(bool checked, bool matched);

// Forgets every value this thread keeps, so that the next evaluation works everything out afresh.
void ForgetReusedValues();
// Forgets them when the model-wide state they were worked out with changed since they were kept; called
// at the start of each evaluation.
void KeepReusedValuesCurrent();
// Counts the times this thread's values were forgotten (a new model state or a ForgetReusedValues).
std::uint32_t ReusedValuesEpoch();

// A table of values by key, on one thread; each key's slot is found by a hash of its bits, and a newer
// value with the same slot replaces an older one.
template <std::size_t KeyWords, class Value, unsigned SlotBits> class ExactValueTable {
public:
    using Key = std::array<std::uint32_t, KeyWords>;

    // The value kept for key, or null.
    Value* Find(const Key& key) {
        if (!slots)
            return nullptr;
        Slot& s = slots[Index(key)];
        if (s.epoch != ReusedValuesEpoch() || std::memcmp(s.key.data(), key.data(), sizeof(Key)) != 0)
            return nullptr;
        return &s.value;
    }
    // The slot for key, to be filled by the caller.
    Value& Keep(const Key& key) {
        if (!slots)
            slots = std::make_unique<Slot[]>(std::size_t{1} << SlotBits);
        Slot& s = slots[Index(key)];
        s.key = key;
        s.epoch = ReusedValuesEpoch();
        return s.value;
    }

private:
    struct Slot {
        Key key{};
        std::uint32_t epoch = 0;
        Value value{};
    };
    static std::size_t Index(const Key& key) {
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        for (std::uint32_t w : key) {
            h ^= w;
            h *= 0xFF51AFD7ED558CCDull;
            h ^= h >> 29;
        }
        return static_cast<std::size_t>(h >> (64 - SlotBits));
    }
    std::unique_ptr<Slot[]> slots;
};

// One complex value for each band the path model evaluates, the first evaluated band first.
struct EvaluatedBandValues {
    Complex v[LastEvaluatedBand - FirstEvaluatedBand + 1];
};

// The bits of a value, as a key word.
template <class T> std::uint32_t KeyWord(T value) {
    static_assert(sizeof(T) <= sizeof(std::uint32_t));
    std::uint32_t w = 0;
    std::memcpy(&w, &value, sizeof value);
    return w;
}

// Fills out[first..last] with the values of key: those kept when there are, else those make(out) works out,
// which are then kept. With the check on, make also runs beside kept values and the two are compared.
template <class Table, class Make>
void ReuseBandValues(Table& table, const typename Table::Key& key, int16 first, int16 last, Complex* out,
                     Make make) {
    if (!ValueReuseOn() || first < FirstEvaluatedBand || last > LastEvaluatedBand || last < first) {
        make(out);
        return;
    }
    const std::size_t bytes = sizeof(Complex) * static_cast<std::size_t>(last - first + 1);
    if (EvaluatedBandValues* kept = table.Find(key)) {
        const bool checked = ValueReuseChecked();
        bool matched = true;
        if (checked) {
            make(out);
            matched = std::memcmp(out + first, kept->v, bytes) == 0;
        }
        std::memcpy(out + first, kept->v, bytes);
        NoteValueTaken(checked, matched);
        return;
    }
    make(out);
    std::memcpy(table.Keep(key).v, out + first, bytes);
}

// The reflection coefficients of a surface for grazing angle psi and distance R over bands first..last, as
// surface.ReflectionCoefficient(psi, CalculationFrequencies[b], R) gives them; out[b] is filled.
void ReflectionCoefficients(HSurfaceImpedance& surface, float psi, float R, int16 first, int16 last,
                            Complex* out);
