#pragma once
// Values of the path model that depend only on a few numbers, kept by the exact bits of those numbers, so
// that a value asked for again (by another source height, image, path or plane of the same site) is taken
// over instead of worked out again. A value is taken over only where every number it was worked out from
// has the same bits, so the results stay the same bits.

#include "ACOUSTIC/AcousticWarning.h"
#include "ACOUSTIC/Complex.h"
#include "ACOUSTIC/ModelParameters.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

class HSurfaceImpedance;

// The value reuse is on unless turned off. The check works every taken-over value out again and compares
// the bits; counting (on with the check) adds up, over all threads, the values taken over, and among them
// the whole evaluations of a cut, with the evaluations looked up.
struct ValueReuseCounts {
    std::int64_t taken = 0;
    std::int64_t checked = 0;
    std::int64_t mismatches = 0;
    std::int64_t evaluations = 0;
    std::int64_t evaluationsLookedUp = 0;
};
void SetValueReuse(bool on);
void SetValueReuseCheck(bool on);
void SetValueReuseCounting(bool on);
// The counts since the last call, which zeroes them.
ValueReuseCounts TakeValueReuseCounts();

// The switches, read where every value is looked up.
inline std::atomic<bool> ValueReuseSwitch{true};
inline std::atomic<bool> ValueReuseCheckSwitch{false};
inline std::atomic<bool> ValueReuseCountSwitch{false};

// Whether the reuse is on, and whether the check is, for this thread's next evaluation.
inline bool ValueReuseOn() {
    return ValueReuseSwitch.load(std::memory_order_relaxed);
}
inline bool ValueReuseChecked() {
    return ValueReuseCheckSwitch.load(std::memory_order_relaxed);
}
// Adds one value taken over, or one whole evaluation, to the counts (and, when checked, whether it matched
// the fresh one).
void CountValueTaken(bool checked, bool matched, bool evaluation = false);
// Notes one value (or one whole evaluation) taken over; only counting or the check has anything to note.
inline void NoteValueTaken(bool checked, bool matched, bool evaluation = false) {
    if (checked || ValueReuseCountSwitch.load(std::memory_order_relaxed))
        CountValueTaken(checked, matched, evaluation);
}
void CountEvaluationLookedUp();
inline void NoteEvaluationLookedUp() {
    if (ValueReuseCountSwitch.load(std::memory_order_relaxed))
        CountEvaluationLookedUp();
}

// Forgets every value this thread keeps, so that the next evaluation works everything out afresh.
void ForgetReusedValues();
// Forgets them when the model-wide state they were worked out with changed since they were kept; called
// at the start of each evaluation.
void KeepReusedValuesCurrent();
// Moves on each time this thread's values are forgotten (a new model state or a ForgetReusedValues); a
// value kept in another epoch is not taken over.
inline thread_local std::uint32_t ReusedValuesEpoch = 1;

// The bytes of room the calling thread's tables of kept values take now, and the most any thread's tables
// took at once since the process started.
std::size_t ReusedValuesRoom();
std::size_t MostReusedValuesRoom();
// Notes that the calling thread's tables took bytes more (or, negative, gave them back).
void NoteReusedValuesRoom(std::ptrdiff_t bytes);

inline std::uint64_t HashKeyWords(const std::uint32_t* words, std::size_t count);

// Room for a table of slots whose bytes all start at zero: a slot of epoch 0 is empty.
struct FreeZeroedRoom {
    void operator()(void* room) const { std::free(room); }
};
template <class Slot> std::unique_ptr<Slot[], FreeZeroedRoom> ZeroedSlots(std::size_t count) {
    static_assert(std::is_trivially_copyable_v<Slot> && std::is_trivially_destructible_v<Slot>);
    void* room = std::calloc(count, sizeof(Slot));
    if (!room)
        throw std::bad_alloc();
    return std::unique_ptr<Slot[], FreeZeroedRoom>(static_cast<Slot*>(room));
}

// The hash of a key of words, and whether two such keys have the same bits.
template <std::size_t N> std::uint64_t HashOfKey(const std::array<std::uint32_t, N>& key) {
    return HashKeyWords(key.data(), N);
}
template <std::size_t N>
bool SameKey(const std::array<std::uint32_t, N>& a, const std::array<std::uint32_t, N>& b) {
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// A table of values by key, on one thread; each key's slot is found by a hash of its bits (HashOfKey), a
// value is found only where the key has the same bits (SameKey), and a newer value with the same slot
// replaces an older one. The table starts small and doubles, up to 2^MostSlotBits slots, while half of its
// slots hold values of this epoch: a thread keeps room only for as many values as it asks for again and
// again. A place found holds until the next Find or Keep on the same table, which may move the slots.
template <class KeyType, class Value, unsigned MostSlotBits> class ExactTable {
public:
    using Key = KeyType;

    // The slot of a key: the value kept for it, or the room to keep one.
    class Place {
    public:
        // The value kept for the key, or null.
        Value* Kept() const { return held ? &slot->value : nullptr; }
        // The slot's value, now the key's, to be filled by the caller.
        Value& Keep() const { return table->KeepAt(slot, *key); }

    private:
        friend class ExactTable;
        ExactTable* table = nullptr;
        typename ExactTable::Slot* slot = nullptr;
        const Key* key = nullptr;
        bool held = false;
    };

    ExactTable() = default;
    ExactTable(const ExactTable&) = delete;
    ExactTable& operator=(const ExactTable&) = delete;
    ~ExactTable() { NoteReusedValuesRoom(-static_cast<std::ptrdiff_t>(Slots() * sizeof(Slot))); }

    // A place refers to its key, so the key must outlive it.
    Place Find(const Key&& key) = delete;
    // A lookup only reads: the table grows where a value is kept.
    Place Find(const Key& key) {
        Place p;
        p.table = this;
        p.key = &key;
        if (!slots)
            return p;
        p.slot = &slots[Index(key, bits)];
        p.held = p.slot->epoch == ReusedValuesEpoch && SameKey(p.slot->key, key);
        return p;
    }

    // The slots the table has room for now.
    std::size_t Slots() const { return slots ? std::size_t{1} << bits : 0; }

private:
    static constexpr unsigned FewestSlotBits = MostSlotBits < 4 ? MostSlotBits : 4;
    struct Slot {
        Key key;
        std::uint32_t epoch;
        Value value;
    };
    static std::size_t Index(const Key& key, unsigned bits) {
        return static_cast<std::size_t>(HashOfKey(key) >> (64 - bits));
    }
    Value& KeepAt(Slot* slot, const Key& key) {
        if (filledEpoch != ReusedValuesEpoch) {
            filledEpoch = ReusedValuesEpoch;
            filled = 0;
        }
        if (filled >= growAt) {
            Grow();
            slot = &slots[Index(key, bits)];
        }
        if (slot->epoch != ReusedValuesEpoch)
            ++filled;
        slot->key = key;
        slot->epoch = ReusedValuesEpoch;
        return slot->value;
    }
    // Moves the values of this epoch into a table of twice the slots.
    void Grow() {
        const unsigned newBits = slots ? bits + 1 : FewestSlotBits;
        auto grown = ZeroedSlots<Slot>(std::size_t{1} << newBits);
        std::size_t moved = 0;
        for (std::size_t i = 0; i < Slots(); ++i) {
            const Slot& s = slots[i];
            if (s.epoch != ReusedValuesEpoch)
                continue;
            Slot& to = grown[Index(s.key, newBits)];
            if (to.epoch != ReusedValuesEpoch)
                ++moved;
            to = s;
        }
        const std::size_t more = (std::size_t{1} << newBits) - Slots();
        NoteReusedValuesRoom(static_cast<std::ptrdiff_t>(more * sizeof(Slot)));
        slots = std::move(grown);
        bits = newBits;
        filled = moved;
        growAt = bits < MostSlotBits ? Slots() / 2 : SIZE_MAX;
    }
    std::unique_ptr<Slot[], FreeZeroedRoom> slots;
    unsigned bits = 0;
    // The count of filled slots at which the table doubles; 0 before it has any.
    std::size_t growAt = 0;
    // Slots holding a value of epoch filledEpoch.
    std::size_t filled = 0;
    std::uint32_t filledEpoch = 0;
};

// A table keyed by KeyWords words.
template <std::size_t KeyWords, class Value, unsigned MostSlotBits>
using ExactValueTable = ExactTable<std::array<std::uint32_t, KeyWords>, Value, MostSlotBits>;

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

// A range of bands as one key word.
inline std::uint32_t BandRangeWord(int16 first, int16 last) {
    const std::uint32_t low = static_cast<std::uint16_t>(first);
    const std::uint32_t high = static_cast<std::uint16_t>(last);
    return low | high << 16;
}

// Fills out[first..last] with the values of key: those kept when there are, else those make(out) works out,
// which are then kept unless working them out warned. With the check on, make also runs beside kept values
// and the two are compared.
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
    // Values whose working out warned are not kept: the same inputs must warn again.
    const int warnings = AcousticWarningCount();
    make(out);
    if (AcousticWarningCount() == warnings)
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
    // Two small numbers as one word.
    void Put(int16 a, int16 b) {
        words.push_back(static_cast<std::uint16_t>(a) |
                        static_cast<std::uint32_t>(static_cast<std::uint16_t>(b)) << 16);
    }
    // Two long doubles: on x87 their significands, then their signs and exponents in one word.
    void Put(long double a, long double b) {
        if constexpr (ExtendedLongDouble) {
            std::uint32_t w[5];
            std::uint16_t exponents[2];
            std::memcpy(w, &a, 8);
            std::memcpy(w + 2, &b, 8);
            std::memcpy(&exponents[0], reinterpret_cast<const unsigned char*>(&a) + 8, 2);
            std::memcpy(&exponents[1], reinterpret_cast<const unsigned char*>(&b) + 8, 2);
            std::memcpy(w + 4, exponents, sizeof exponents);
            words.insert(words.end(), w, w + 5);
        } else {
            Put(a);
            Put(b);
        }
    }
    const std::vector<std::uint32_t>& Words() const { return words; }

private:
    std::vector<std::uint32_t> words;
};

// A hash of key words whose products do not wait on one another, the words taken two at a time.
inline std::uint64_t HashKeyWords(const std::uint32_t* words, std::size_t count) {
    std::uint64_t h = count;
    std::size_t i = 0;
#pragma GCC unroll 16
    for (; i + 1 < count; i += 2) {
        std::uint64_t pair = 0;
        std::memcpy(&pair, words + i, sizeof pair);
        h += (pair + 0x9E3779B97F4A7C15ull * (i + 1)) * (0xFF51AFD7ED558CCDull + 2 * i);
    }
    if (i < count)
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
