#pragma once
// On-demand references: name an object by its identity and bring it into memory when asked.

#include "platform/objdb/PtObject.h"

class PtOnDemandBase {
public:
    PtOnDemandBase() = default;
    PtOnDemandBase(const PtOnDemandBase& other);
    PtOnDemandBase& operator=(const PtOnDemandBase& other);
    ~PtOnDemandBase();

    // Names the object (or none); a loaded earlier target is unloaded.
    int16 SetTarget(PtObject* target);
    // Brings the target into memory and holds it until UnloadTarget.
    int16 LoadTarget();
    void UnloadTarget();
    bool RefersTo(const PtObject* object) const;
    bool SameTarget(const PtOnDemandBase& other) const;
    // Deletes the target from the database and clears the reference.
    int16 DeleteTarget();

    bool HasTarget() const { return oid != 0 || unassigned != nullptr; }
    bool IsLoaded() const { return loaded != nullptr; }
    PtObjectId TargetId() const { return oid; }
    PtBase* Database() const { return db; }
    // The loaded target, or nullptr.
    PtObject* Loaded() const { return loaded; }

protected:
    friend class PtArchive;
    friend class PtSetBase;
    void Bind(PtBase* database, PtObjectId id);

    PtBase* db = nullptr;
    PtObjectId oid = 0;
    PtObject* unassigned = nullptr; // a target not stored yet, held by the reference
    PtObject* loaded = nullptr;     // held while loaded
    bool loadWithOwner = false;
};

template <class T> class PtOnDemand : public PtOnDemandBase {
public:
    using PtOnDemandBase::LoadTarget;
    // Loads and gives the target (held until UnloadTarget).
    int16 LoadTarget(T*& out) {
        int16 code = LoadTarget();
        out = code == PtOK ? dynamic_cast<T*>(loaded) : nullptr;
        return code;
    }
    T* Get() const { return dynamic_cast<T*>(loaded); }
    T* operator->() const { return Get(); }
};

// A reference whose target is brought into memory together with its owner.
template <class T> class PtRef : public PtOnDemand<T> {
public:
    PtRef() { this->loadWithOwner = true; }
};
