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
#include <limits>
#include <memory>
#include <vector>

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
// Moves on each time this thread's values are forgotten (a new model state or a ForgetReusedValues); a
// value kept in another epoch is not taken over.
inline thread_local std::uint32_t ReusedValuesEpoch = 1;

inline std::uint64_t HashKeyWords(const std::uint32_t* words, std::size_t count);

// A table of values by key, on one thread; each key's slot is found by a hash of its bits, and a newer
// value with the same slot replaces an older one.
template <std::size_t KeyWords, class Value, unsigned SlotBits> class ExactValueTable {
public:
    using Key = std::array<std::uint32_t, KeyWords>;

    // The slot of a key: the value kept for it, or the room to keep one.
    class Place {
    public:
        // The value kept for the key, or null.
        Value* Kept() const { return held ? &slot->value : nullptr; }
        // The slot's value, now the key's, to be filled by the caller.
        Value& Keep() const {
            slot->key = *key;
            slot->epoch = ReusedValuesEpoch;
            return slot->value;
        }

    private:
        friend class ExactValueTable;
        typename ExactValueTable::Slot* slot = nullptr;
        const Key* key = nullptr;
        bool held = false;
    };

    Place Find(const Key& key) {
        if (!slots)
            slots = std::make_unique<Slot[]>(std::size_t{1} << SlotBits);
        Place p;
        p.slot = &slots[Index(key)];
        p.key = &key;
        p.held = p.slot->epoch == ReusedValuesEpoch &&
                 std::memcmp(p.slot->key.data(), key.data(), sizeof(Key)) == 0;
        return p;
    }

private:
    struct Slot {
        Key key{};
        std::uint32_t epoch = 0;
        Value value{};
    };
    static std::size_t Index(const Key& key) {
        return static_cast<std::size_t>(HashKeyWords(key.data(), KeyWords) >> (64 - SlotBits));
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
    const auto place = table.Find(key);
    if (EvaluatedBandValues* kept = place.Kept()) {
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
    std::memcpy(place.Keep().v, out + first, bytes);
}

// A long double as key words: on x87 its 64-bit significand and its 16-bit sign and exponent, the rest of
// its storage being padding; elsewhere all its bytes.
inline constexpr bool ExtendedLongDouble = std::numeric_limits<long double>::digits == 64;
inline constexpr std::size_t LongDoubleKeyWords = ExtendedLongDouble ? 3 : (sizeof(long double) + 3) / 4;
inline void PutLongDouble(long double value, std::uint32_t* words) {
    if constexpr (ExtendedLongDouble) {
        std::uint64_t significand = 0;
        std::uint16_t exponent = 0;
        std::memcpy(&significand, &value, sizeof significand);
        std::memcpy(&exponent, reinterpret_cast<const unsigned char*>(&value) + sizeof significand,
                    sizeof exponent);
        words[0] = static_cast<std::uint32_t>(significand);
        words[1] = static_cast<std::uint32_t>(significand >> 32);
        words[2] = exponent;
    } else {
        std::memcpy(words, &value, sizeof value);
    }
}

// The words of a key of any length, value by value.
class KeyWriter {
public:
    void Clear() { words.clear(); }
    template <class T> void Put(T value) { words.push_back(KeyWord(value)); }
    void Put(long double value) {
        std::uint32_t w[LongDoubleKeyWords] = {};
        PutLongDouble(value, w);
        words.insert(words.end(), w, w + LongDoubleKeyWords);
    }
    const std::vector<std::uint32_t>& Words() const { return words; }

private:
    std::vector<std::uint32_t> words;
};

// A hash of key words whose products do not wait on one another.
inline std::uint64_t HashKeyWords(const std::uint32_t* words, std::size_t count) {
    std::uint64_t h = count;
    for (std::size_t i = 0; i < count; ++i)
        h += (words[i] + 0x9E3779B97F4A7C15ull * (i + 1)) * (0xFF51AFD7ED558CCDull + 2 * i);
    h ^= h >> 32;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}

// A number that stands for a surface's kind, 0 for a kind whose coefficients do not depend on its type and
// flow resistivity alone.
std::uint32_t ReflectingSurfaceKind(const HSurfaceImpedance& surface);

// The reflection coefficients of a surface for grazing angle psi and distance R over bands first..last, as
// surface.ReflectionCoefficient(psi, CalculationFrequencies[b], R) gives them; out[b] is filled.
void ReflectionCoefficients(HSurfaceImpedance& surface, float psi, float R, int16 first, int16 last,
                            Complex* out);
