/*
 * Keeps the program-wide table of persistent classes by id, and the object's side of storing,
 * deleting and holding. Classes are registered first; an object is then assigned to one database,
 * which carries out its stores, deletions and re-reads. An object without a database handles its
 * own deletion mark and lifetime.
 */
#include "platform/objdb/PtObject.h"

#include "platform/objdb/PtArchive.h"
#include "platform/objdb/PtBase.h"

#include <cstring>
#include <map>

// The root has neither a base nor a create function, so walks up the bases end here and PtDeepCopy
// gives null for it.
const PtClassInfo PtObject::classInfo = {0, "PtObject", nullptr, nullptr, 0};

namespace {
// A local static is built on first call, so registering during static initialisation works in
// whatever order the files are initialised.
std::map<int, const PtClassInfo*>& Registry() {
    static std::map<int, const PtClassInfo*> registry{{0, &PtObject::classInfo}};
    return registry;
}
} // namespace

bool PtClassInfo::DerivesFrom(const PtClassInfo* other) const {
    for (const PtClassInfo* c = this; c; c = c->base)
        if (c == other)
            return true;
    return false;
}

bool PtClassInfo::IsMemoryResident() const {
    for (const PtClassInfo* c = this; c; c = c->base)
        if (c->flags & PtMemoryResident)
            return true;
    return false;
}

int16 PtRegisterClass(const PtClassInfo* info) {
    if (!info)
        return PtBadArgument;
    auto [it, inserted] = Registry().emplace(info->id, info);
    // The first entry for an id stays: another description with the same name is accepted but does
    // not replace it.
    if (!inserted && it->second != info && std::strcmp(it->second->name, info->name) != 0)
        return PtWrongDictionary; // two classes claim one id
    if (info->base)
        PtRegisterClass(info->base);
    return PtOK;
}

const PtClassInfo* PtFindClass(int id) {
    auto it = Registry().find(id);
    return it == Registry().end() ? nullptr : it->second;
}

const PtClassInfo* PtFindClass(const char* name) {
    for (const auto& [id, info] : Registry())
        if (std::strcmp(info->name, name) == 0)
            return info;
    return nullptr;
}

std::vector<const PtClassInfo*> PtRegisteredClasses() {
    std::vector<const PtClassInfo*> out;
    for (const auto& [id, info] : Registry())
        out.push_back(info);
    return out;
}

int16 InitDatabaseLibrary(std::initializer_list<const PtClassInfo*> classes) {
    // Stops at the first refusal; classes registered before it stay registered.
    for (const PtClassInfo* info : classes)
        if (int16 code = PtRegisterClass(info))
            return code;
    return PtOK;
}

int16 ExitDatabaseLibrary() {
    return PtOK;
}

PtObject::~PtObject() {
    // The database keeps plain pointers to its objects, so it is told before this one goes.
    if (db)
        db->Forget(this);
}

int16 PtObject::AssignToDatabase(PtBase* database) {
    if (!database)
        return PtBadArgument;
    if (db)
        return db == database ? PtOK : PtOtherDatabase;
    return database->Assign(this);
}

int16 PtObject::Store(int16) {
    if (!db)
        return PtNotAssigned;
    std::vector<PtObject*> storing;
    return db->StoreObject(this, storing);
}

int16 PtObject::Delete(int16) {
    if (!db) {
        deleted = true;
        return PtOK;
    }
    return db->DeleteObject(this);
}

int16 PtObject::Release() {
    if (holds > 0)
        --holds;
    // Also reached when there was no hold to give back. The object may be freed here, so it must
    // not be used afterwards.
    if (holds == 0) {
        if (db)
            db->ObjectReleased(this);
        else
            delete this;
    }
    return PtOK;
}

int16 PtObject::Reread() {
    if (!db)
        return PtNotAssigned;
    if (!stored || deleted)
        return PtObjectDeleted;
    return db->Reread(this);
}

int PtObject::Forget() {
    // Counted before the release, which may free the object at the last hold.
    const int left = holds > 0 ? holds - 1 : 0;
    Release();
    return left;
}

PtObject* PtDeepCopy(const PtObject& source) {
    const PtClassInfo* cls = source.ClassInfo();
    if (!cls || !cls->create)
        return nullptr;
    std::vector<std::uint8_t> bytes;
    PtArchive writer(bytes);
    // The same persist writes and reads, depending on the archive, so it is not const; here it
    // writes.
    const_cast<PtObject&>(source).persist(writer);
    PtObject* copy = cls->create();
    PtArchive reader(bytes.data(), bytes.size(), source.DatabaseOf());
    copy->persist(reader);
    return copy;
}
