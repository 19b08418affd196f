#pragma once
// Ordered sets of objects with one shared cursor, the class extents ("all-sets") and queries.

#include "platform/objdb/PtOnDemand.h"

#include <string>
#include <variant>
#include <vector>

// Seek and Get modes.
inline constexpr int16 PtFromStart = 0;
inline constexpr int16 PtFromCurrent = 1;

class PtAllSetBase;
class PtQuery;

class PtSetBase {
public:
    PtSetBase() = default;
    explicit PtSetBase(PtBase* database) : db(database) {}
    PtSetBase(const PtSetBase& other);
    PtSetBase& operator=(const PtSetBase& other);
    virtual ~PtSetBase();

    virtual int32 Count();
    // The zero-based index of the current member.
    int32 Position() const { return cursor; }
    // Moves the cursor: mode 0 from the first member, 1 from the current one. -2005 past either end (the
    // cursor stays).
    virtual int16 Seek(int32 offset, int16 mode);
    // Moves as Seek and loads the member there, held until PutBack.
    int16 GetObject(PtObject*& out, int32 offset, int16 mode);
    // Ends the hold of a member from GetObject.
    int16 PutBack(PtObject* object);
    // Moves as Seek and binds the member to ref, held until PutBackReference.
    int16 GetReference(PtOnDemandBase& ref, int32 offset, int16 mode);
    int16 PutBackReference(PtOnDemandBase& ref);

    int16 Append(PtObject* object, int16 flag = 0);
    // Inserts before the current member (at the end of an empty set).
    int16 Insert(PtObject* object);
    // Removes the current member from the set (the object itself stays).
    int16 Remove();
    int16 Remove(const PtObject* object);
    bool Contains(const PtObject* object);
    virtual int16 Clear();

    PtBase* Database() const { return db; }
    void SetDatabase(PtBase* database) { db = database; }

protected:
    friend class PtArchive;
    friend int16 RunQuery(PtAllSetBase&, PtQuery&, PtSetBase&);
    struct Entry {
        PtObjectId oid;
        PtObject* object; // only for members without identity, held by the set
    };
    void Adopt(PtObject* object);
    bool SameMember(const Entry& e, const PtObject* object) const;
    int16 Target(int32 offset, int16 mode, int32& index);
    int16 LoadEntry(const Entry& e, PtObject*& out);
    virtual int16 LoadAt(int32 index, PtObject*& out) { return LoadEntry(entries[std::size_t(index)], out); }
    void ReleaseUnassigned();

    PtBase* db = nullptr;
    std::vector<Entry> entries;
    int32 cursor = 0;
};

template <class T> class PtLSet : public PtSetBase {
public:
    using PtSetBase::PtSetBase;
    int16 Get(T*& out, int32 offset, int16 mode) {
        PtObject* object = nullptr;
        int16 code = GetObject(object, offset, mode);
        out = dynamic_cast<T*>(object);
        if (code == PtOK && !out && object) {
            PutBack(object);
            return PtBadRecord;
        }
        return code;
    }
};

// Every stored object of one class and its subclasses, in the order they were first stored.
class PtAllSetBase : public PtSetBase {
public:
    PtAllSetBase(PtBase* database, const PtClassInfo* cls);
    int32 Count() override;
    int16 Seek(int32 offset, int16 mode) override;
    int16 Clear() override { return PtBadArgument; }
    const PtClassInfo* Class() const { return cls; }

protected:
    // Members not in memory yet are read in batches, not one statement each.
    int16 LoadAt(int32 index, PtObject*& out) override;

private:
    friend int16 RunQuery(PtAllSetBase&, class PtQuery&, PtSetBase&);
    void Refresh();
    const PtClassInfo* cls;
    std::uint64_t seen = ~std::uint64_t(0);
};

template <class T> class PtAllSet : public PtAllSetBase {
public:
    explicit PtAllSet(PtBase* database) : PtAllSetBase(database, &T::classInfo) {}
    int16 Get(T*& out, int32 offset, int16 mode) {
        PtObject* object = nullptr;
        int16 code = GetObject(object, offset, mode);
        out = dynamic_cast<T*>(object);
        return code;
    }
};

// Comparisons of a query condition.
enum PtComparison : int16 { PtEQ = 0, PtNE = 1, PtLT = 2, PtLE = 3, PtGT = 4, PtGE = 5 };
// Sort orders.
enum PtSortOrder : int16 { PtNoSort = 0, PtAscending = 1, PtDescending = 2 };

class PtQuery {
public:
    void SetCondition(const char* key, PtString value, PtComparison comparison);
    void SetCondition(const char* key, double value, PtComparison comparison);
    void SetCondition(const char* key, std::int64_t value, PtComparison comparison);
    void SetSort(const char* key, PtSortOrder order);
    void ClearConditions() { conditions.clear(); }

private:
    friend int16 RunQuery(PtAllSetBase&, PtQuery&, PtSetBase&);
    struct Condition {
        std::string key;
        std::variant<std::int64_t, double, std::string> value;
        PtComparison comparison;
    };
    std::vector<Condition> conditions;
    std::string sortKey;
    PtSortOrder sortOrder = PtNoSort;
};

// Fills result with the members of all that meet every condition of query, in its sort order (members of
// equal keys keep the all-set's order).
int16 RunQuery(PtAllSetBase& all, PtQuery& query, PtSetBase& result);
