#pragma once
// The base of the calculation's intermediate records, the held references they keep to other records and
// points, and the list sets that hold their members. These records live in memory only (no SQLite round
// trip) but keep the database's identity, set and reference behaviour.

#include "platform/objdb/PtArchive.h"
#include "platform/objdb/PtSet.h"

#include <algorithm>
#include <numeric>
#include <vector>

class FRunTime : public PtObject {
    PT_DECLARE_CLASS(FRunTime)
};

// Stores target as an object reference; when reading, gives the target held once more (or nullptr).
PtObject* PersistHeldReference(PtArchive& ar, PtObject* target);

// A reference that holds its target in memory (Retain while held, Release when let go).
template <class T> class FHeldRef {
public:
    FHeldRef() = default;
    explicit FHeldRef(T* target) { Set(target); }
    FHeldRef(const FHeldRef& other) { Set(other.target); }
    FHeldRef& operator=(const FHeldRef& other) {
        Set(other.target);
        return *this;
    }
    ~FHeldRef() { Set(nullptr); }

    void Set(T* object) {
        if (object)
            object->Retain();
        T* old = target;
        target = object;
        if (old)
            old->Release();
    }
    T* Get() const { return target; }
    T* operator->() const { return target; }
    operator T*() const { return target; }

    void persist(PtArchive& ar) {
        PtObject* read = PersistHeldReference(ar, target);
        if (ar.IsReading()) {
            Set(dynamic_cast<T*>(read));
            if (read)
                read->Release();
        }
    }

private:
    T* target = nullptr;
};

// A list set whose members stay in memory while they are members: appending takes a hold, emptying lets it
// go. Members are reached as in any list set (Seek, Get, PutBack).
template <class T> class FHeldLSet : public PtLSet<T> {
public:
    using PtLSet<T>::PtLSet;
    FHeldLSet(const FHeldLSet&) = delete;
    FHeldLSet& operator=(const FHeldLSet&) = delete;
    ~FHeldLSet() override { LetGo(); }

    int16 Append(T* object) {
        int16 code = PtSetBase::Append(object);
        if (code == PtOK) {
            object->Retain();
            held.push_back(object);
        }
        return code;
    }
    int16 Clear() override {
        LetGo();
        return PtSetBase::Clear();
    }
    // Takes the member at index out of the list (the object itself stays) and lets it go.
    int16 RemoveAt(int32 index) {
        if (index < 0 || std::size_t(index) >= held.size() || held.size() != this->entries.size())
            return PtEndOfSet;
        T* object = held[std::size_t(index)];
        held.erase(held.begin() + index);
        this->entries.erase(this->entries.begin() + index);
        this->cursor = 0;
        object->Release();
        return PtOK;
    }
    // The member at index, not held for the caller (nullptr outside the list).
    T* At(int32 index) const {
        return index >= 0 && std::size_t(index) < held.size() ? held[std::size_t(index)] : nullptr;
    }
    // Re-orders the members by less, members of equal keys keeping their order.
    template <class Less> void StableSort(Less less) {
        std::vector<std::size_t> order(held.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return less(held[a], held[b]); });
        std::vector<T*> h;
        std::vector<typename PtSetBase::Entry> e;
        for (std::size_t i : order) {
            h.push_back(held[i]);
            e.push_back(this->entries[i]);
        }
        held = std::move(h);
        this->entries = std::move(e);
        this->cursor = 0;
    }

protected:
    int16 LoadAt(int32 index, PtObject*& out) override {
        T* object = At(index);
        if (!object || this->entries.size() != held.size())
            return PtLSet<T>::LoadAt(index, out);
        if (object->IsDeleted())
            return PtObjectDeleted;
        object->Retain();
        out = object;
        return PtOK;
    }

private:
    void LetGo() {
        std::vector<T*> old;
        old.swap(held);
        for (T* object : old)
            object->Release();
    }
    std::vector<T*> held;
};

// The classes of the calculation's records, for the database library's registration.
std::vector<const PtClassInfo*> CalcGeometryClasses();
int16 RegisterCalcGeometryClasses();

// Class ids 400 ... 499 belong to the calculation.
enum : int {
    kClassRunTime = 400,
    kClassSegment = 401,
    kClassRoadSegment = 402,
    kClassLeg = 403,
    kClassIntersect = 404,
    kClassIntersectPackage = 405,
    kClassReceiverResults = 420,
    kClassPerturbVectorResult = 421,
    kClassPerturbMatrixResult = 422,
    kClassContourReceiver = 430,
    kClassContourReceiverPoint = 431
};
