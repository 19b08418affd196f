/*
 * A reference names its target in one of two ways: by database and id once the object is stored,
 * or by a held pointer while it is not. LoadTarget turns either into a held object in memory,
 * moving a pointer target over to its id once it has been stored. Both pointers kept here carry a
 * hold of their own, which unloading, rebinding or destruction gives back.
 */
#include "platform/objdb/PtOnDemand.h"

#include "platform/objdb/PtBase.h"

// The copy starts unloaded: it takes its own hold on an unstored target but not on the loaded
// object.
PtOnDemandBase::PtOnDemandBase(const PtOnDemandBase& other)
    : db(other.db), oid(other.oid), unassigned(other.unassigned), loadWithOwner(other.loadWithOwner) {
    if (unassigned)
        unassigned->Retain();
}

PtOnDemandBase& PtOnDemandBase::operator=(const PtOnDemandBase& other) {
    if (this != &other) {
        // Held before anything is released, since this reference may have the last hold on the
        // same object.
        PtObject* keep = other.unassigned;
        if (keep)
            keep->Retain();
        UnloadTarget();
        if (unassigned)
            unassigned->Release();
        db = other.db;
        oid = other.oid;
        unassigned = keep;
    }
    return *this;
}

PtOnDemandBase::~PtOnDemandBase() {
    UnloadTarget();
    if (unassigned)
        unassigned->Release();
}

void PtOnDemandBase::Bind(PtBase* database, PtObjectId id) {
    UnloadTarget();
    if (unassigned) {
        unassigned->Release();
        unassigned = nullptr;
    }
    db = database;
    oid = id;
}

int16 PtOnDemandBase::SetTarget(PtObject* target) {
    if (target && target->IsStored()) {
        Bind(target->DatabaseOf(), target->ObjectId());
        return PtOK;
    }
    Bind(nullptr, 0);
    if (target) {
        unassigned = target;
        target->Retain();
    }
    return PtOK;
}

int16 PtOnDemandBase::LoadTarget() {
    if (loaded)
        return PtOK;
    if (unassigned) {
        if (!unassigned->IsStored()) {
            loaded = unassigned;
            loaded->Retain();
            return PtOK;
        }
        // Stored since it was set: name it by id from now on, so the load below goes through the
        // database.
        SetTarget(unassigned);
    }
    if (!oid)
        return PtNotFound;
    if (!db)
        return PtNotOpen;
    return db->Load(oid, loaded);
}

void PtOnDemandBase::UnloadTarget() {
    if (loaded) {
        PtObject* held = loaded;
        loaded = nullptr;
        held->Release();
    }
}

bool PtOnDemandBase::RefersTo(const PtObject* object) const {
    if (!object)
        return false;
    if (unassigned)
        return unassigned == object;
    return oid != 0 && object->ObjectId() == oid && object->DatabaseOf() == db;
}

bool PtOnDemandBase::SameTarget(const PtOnDemandBase& other) const {
    if (unassigned || other.unassigned)
        return unassigned == other.unassigned;
    // Two empty references are equal whatever database they carry.
    return oid == other.oid && (oid == 0 || db == other.db);
}

int16 PtOnDemandBase::DeleteTarget() {
    if (int16 code = LoadTarget())
        return code;
    PtObject* target = loaded;
    int16 code = target->Delete();
    UnloadTarget();
    if (code == PtOK)
        Bind(nullptr, 0);
    return code;
}
