#pragma once
// Persistent objects: the class registry and the base of every stored record.

#include "platform/objdb/PtCodes.h"
#include "platform/objdb/PtString.h"

#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

class PtArchive;
class PtBase;
class PtObject;

using PtObjectId = std::int64_t;

// Class flags.
inline constexpr unsigned PtMemoryResident = 1; // stored objects live in memory only, for the open database

struct PtClassInfo {
    int id;
    const char* name;
    const PtClassInfo* base;
    PtObject* (*create)(); // nullptr for abstract classes
    unsigned flags;

    bool DerivesFrom(const PtClassInfo* other) const;
    bool IsMemoryResident() const;
};

// The registry of persistent classes known to this program.
const PtClassInfo* PtFindClass(int id);
const PtClassInfo* PtFindClass(const char* name);
std::vector<const PtClassInfo*> PtRegisteredClasses();
int16 PtRegisterClass(const PtClassInfo* info);

int16 InitDatabaseLibrary(std::initializer_list<const PtClassInfo*> classes);
int16 ExitDatabaseLibrary();

template <class T> PtObject* PtCreateInstance() {
    if constexpr (std::is_abstract_v<T>)
        return nullptr;
    else
        return new T();
}

struct PtAutoRegister {
    explicit PtAutoRegister(const PtClassInfo* info) { PtRegisterClass(info); }
};

// In the class body: PT_DECLARE_CLASS(FRoadway)
#define PT_DECLARE_CLASS(Cls)                                                                                \
public:                                                                                                      \
    static const PtClassInfo classInfo;                                                                      \
    const PtClassInfo* ClassInfo() const override {                                                          \
        return &Cls::classInfo;                                                                              \
    }

// In one source file: PT_DEFINE_CLASS(FRoadway, FAttenuator, 102, 0). Ids are stored in runs: never reuse
// one.
#define PT_DEFINE_CLASS(Cls, Base, Id, Flags)                                                                \
    const PtClassInfo Cls::classInfo = {Id, #Cls, &Base::classInfo, &PtCreateInstance<Cls>, Flags};          \
    static const PtAutoRegister Cls##_ptRegistration(&Cls::classInfo)

class PtObject {
public:
    static const PtClassInfo classInfo;

    PtObject() = default;
    // Copies the fields but not the identity: the copy is a new object.
    PtObject(const PtObject&) : PtObject() {}
    PtObject& operator=(const PtObject&) { return *this; }
    virtual ~PtObject();

    virtual const PtClassInfo* ClassInfo() const { return &PtObject::classInfo; }
    // Lists the stored fields in stored order; the same function writes, reads and copies the object.
    virtual void persist(PtArchive&) {}
    // Called whenever the database brings the object into memory.
    virtual void Activate() {}
    // The name the database's reports use.
    virtual void ReportName(PtString* out) const {
        if (out)
            *out = "";
    }

    // Gives the object its identity in db (without storing it).
    int16 AssignToDatabase(PtBase* db);
    // Writes the object; new members of its sets and references are assigned and stored with it.
    int16 Store(int16 mode = 3);
    // Removes the stored object; the in-memory copy stays valid while it is held.
    int16 Delete(int16 flag = 1);
    // Holds: the in-memory copy stays valid between Retain and Release. A new object starts with one hold,
    // its creator's; at the last Release an object that no database keeps is freed.
    void Retain() { ++holds; }
    int16 Release();

    // Reads the stored object again, discarding its changes in memory; PtObjectDeleted when it is gone.
    int16 Reread();
    // Pins the object in memory; Forget unpins it and gives the holds left (0 expected after a delete).
    void Remember() { Retain(); }
    int Forget();

    PtBase* DatabaseOf() const { return db; }
    PtObjectId ObjectId() const { return oid; }
    bool IsStored() const { return stored; }
    bool IsDeleted() const { return deleted; }
    int HoldCount() const { return holds; }

private:
    friend class PtBase;
    PtBase* db = nullptr;
    PtObjectId oid = 0;
    int holds = 1;
    bool stored = false;
    bool deleted = false;
};

// A deep copy made through persist: a new unassigned object of the same class, or nullptr for a class
// without a factory.
PtObject* PtDeepCopy(const PtObject& source);
