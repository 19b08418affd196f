#pragma once
// Writes, reads and copies the fields an object lists in its persist function.

#include "platform/objdb/PtObject.h"

#include <array>
#include <cstring>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

class PtSetBase;
class PtOnDemandBase;

// A field that queries can test and sort on.
struct PtKey {
    const char* name = "";
    std::variant<std::int64_t, double, std::string> value;
};

class PtArchive {
public:
    enum Mode { Writing, Reading, Keys };

    // Writing into a buffer (keys and referenced objects are collected too).
    explicit PtArchive(std::vector<std::uint8_t>& out);
    // Reading from a payload; references bind to db.
    PtArchive(const std::uint8_t* data, std::size_t size, PtBase* db);
    // Collecting the keys only.
    PtArchive();

    Mode GetMode() const { return mode; }
    bool IsReading() const { return mode == Reading; }
    // A read ran past the payload or met a malformed value.
    bool Failed() const { return failed; }
    bool AtEnd() const { return mode != Reading || pos == size; }
    PtBase* Database() const { return db; }

    template <class T> PtArchive& operator()(T& value) {
        Field(value);
        return *this;
    }
    template <class T, class... More> PtArchive& operator()(T& value, More&... more) {
        Field(value);
        return (*this)(more...);
    }

    // A field that is also a query key.
    void Key(const char* name, PtString& value);
    void Key(const char* name, std::string& value);
    template <class T> void Key(const char* name, T& value) {
        static_assert(std::is_arithmetic_v<T>);
        Field(value);
        if (mode != Reading) {
            if constexpr (std::is_floating_point_v<T>)
                AddKey(name, double(value));
            else
                AddKey(name, std::int64_t(value));
        }
    }

    const std::vector<PtKey>& CollectedKeys() const { return keys; }
    const std::vector<PtObjectId>& CollectedLinks() const { return links; }
    const std::vector<PtObject*>& NewTargets() const { return newTargets; }

    // Used by the set and reference types.
    void LinkTo(PtObjectId oid) { links.push_back(oid); }
    void NewTarget(PtObject* obj) { newTargets.push_back(obj); }
    void Bytes(void* p, std::size_t n);

private:
    // Out of line: keeps the variant's construction out of every persist function.
    void AddKey(const char* name, double value);
    void AddKey(const char* name, std::int64_t value);
    void NewTargetIfUnstored(PtBase* database, PtObjectId oid);
    template <class T> void Field(T& value) {
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
            Bytes(&value, sizeof value);
        } else if constexpr (std::is_array_v<T>) {
            for (auto& v : value)
                Field(v);
        } else {
            FieldOf(value);
        }
    }
    template <class T, std::size_t N> void FieldOf(std::array<T, N>& a) {
        for (auto& v : a)
            Field(v);
    }
    template <class T> void FieldOf(std::vector<T>& v) {
        std::uint32_t n = std::uint32_t(v.size());
        Bytes(&n, sizeof n);
        if (mode == Reading) {
            if (n > size - pos) { // every element takes at least a byte
                failed = true;
                n = 0;
            }
            v.assign(n, T());
        }
        for (auto& e : v)
            Field(e);
    }
    void FieldOf(std::string& s);
    void FieldOf(PtString& s) { FieldOf(s.str()); }
    void FieldOf(PtSetBase& set);
    void FieldOf(PtOnDemandBase& ref);
    // Embedded records list their own fields.
    template <class T> auto FieldOf(T& record) -> decltype(record.persist(*this), void()) {
        record.persist(*this);
    }

    Mode mode;
    std::vector<std::uint8_t>* out = nullptr;
    const std::uint8_t* in = nullptr;
    std::size_t pos = 0;
    std::size_t size = 0;
    bool failed = false;
    PtBase* db = nullptr;
    std::vector<PtKey> keys;
    std::vector<PtObjectId> links;
    std::vector<PtObject*> newTargets;
};
