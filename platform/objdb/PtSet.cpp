/*
 * Members are kept in order as either an id, loaded from the database on demand, or a held pointer
 * for an object not stored yet. Reading goes through Seek, which moves the one cursor, then
 * LoadAt, which hands out a hold that PutBack ends. PtAllSetBase overrides these steps to rebuild
 * its ids when the database's generation moves on and to prefetch neighbours. RunQuery filters and
 * sorts on the keys KeyedExtent gives and fills the result with ids rather than objects.
 */
#include "platform/objdb/PtSet.h"

#include "platform/objdb/PtBase.h"

#include <algorithm>

PtSetBase::PtSetBase(const PtSetBase& other) : db(other.db), entries(other.entries), cursor(other.cursor) {
    for (auto& e : entries)
        if (e.object)
            e.object->Retain();
}

PtSetBase& PtSetBase::operator=(const PtSetBase& other) {
    if (this != &other) {
        // Holds on the incoming members are taken before the old ones are released, because both
        // sets may contain the same unstored object.
        std::vector<Entry> copy = other.entries;
        for (auto& e : copy)
            if (e.object)
                e.object->Retain();
        ReleaseUnassigned();
        db = other.db;
        entries = std::move(copy);
        cursor = other.cursor;
    }
    return *this;
}

PtSetBase::~PtSetBase() {
    ReleaseUnassigned();
}

void PtSetBase::ReleaseUnassigned() {
    for (auto& e : entries)
        if (e.object) {
            PtObject* held = e.object;
            e.object = nullptr;
            held->Release();
        }
}

int32 PtSetBase::Count() {
    return int32(entries.size());
}

int16 PtSetBase::Target(int32 offset, int16 mode, int32& index) {
    // Count comes first because an all-set may refresh here and move the cursor that the sum below
    // uses.
    int32 count = Count();
    if (mode != PtFromStart && mode != PtFromCurrent)
        return PtBadArgument;
    // Summed in 64 bits so a large offset cannot wrap. With 5 members and the cursor at 4, offset
    // 1 from the current one gives 5, which is past the end.
    std::int64_t at = std::int64_t(offset) + (mode == PtFromCurrent ? cursor : 0);
    if (at < 0 || at >= count)
        return PtEndOfSet;
    index = int32(at);
    return PtOK;
}

int16 PtSetBase::Seek(int32 offset, int16 mode) {
    int32 index = 0;
    int16 code = Target(offset, mode, index);
    if (code == PtOK)
        cursor = index;
    return code;
}

int16 PtSetBase::LoadEntry(const Entry& e, PtObject*& out) {
    if (e.object) {
        e.object->Retain();
        out = e.object;
        return PtOK;
    }
    if (!db)
        return PtNotOpen;
    return db->Load(e.oid, out);
}

int16 PtSetBase::GetObject(PtObject*& out, int32 offset, int16 mode) {
    out = nullptr;
    int16 code = Seek(offset, mode);
    if (code != PtOK)
        return code;
    return LoadAt(cursor, out);
}

int16 PtSetBase::PutBack(PtObject* object) {
    if (!object)
        return PtBadArgument;
    // Everything needed later is read before Release, which may free the object.
    bool deleted = object->IsDeleted();
    PtBase* database = object->DatabaseOf();
    PtObjectId oid = object->ObjectId();
    object->Release();
    // Reports a deleted object whose link count is still above zero; the hold has ended all the
    // same.
    if (deleted && database && oid && database->LinkCount(oid) > 0)
        return PtLinkCountNotZero;
    return PtOK;
}

int16 PtSetBase::GetReference(PtOnDemandBase& ref, int32 offset, int16 mode) {
    int16 code = Seek(offset, mode);
    if (code != PtOK)
        return code;
    const Entry& e = entries[std::size_t(cursor)];
    if (e.object)
        return ref.SetTarget(e.object);
    ref.Bind(db, e.oid);
    return PtOK;
}

int16 PtSetBase::PutBackReference(PtOnDemandBase& ref) {
    ref.UnloadTarget();
    return PtOK;
}

// A set without a database takes that of the first member that has one; Append and Insert then
// refuse objects of another.
void PtSetBase::Adopt(PtObject* object) {
    if (!db && object->DatabaseOf())
        db = object->DatabaseOf();
}

bool PtSetBase::SameMember(const Entry& e, const PtObject* object) const {
    if (e.object)
        return e.object == object;
    return e.oid != 0 && e.oid == object->ObjectId() && (!db || db == object->DatabaseOf());
}

int16 PtSetBase::Append(PtObject* object, int16) {
    if (!object)
        return PtBadArgument;
    if (object->DatabaseOf() && db && object->DatabaseOf() != db)
        return PtOtherDatabase;
    Adopt(object);
    if (object->IsStored()) {
        // Stored objects are kept by id alone, without a hold. Nothing checks for duplicates, so
        // an object can be a member twice.
        entries.push_back({object->ObjectId(), nullptr});
    } else {
        object->Retain(); // held until it is stored with the set's owner
        entries.push_back({object->ObjectId(), object});
    }
    return PtOK;
}

int16 PtSetBase::Insert(PtObject* object) {
    if (!object)
        return PtBadArgument;
    if (object->DatabaseOf() && db && object->DatabaseOf() != db)
        return PtOtherDatabase;
    Adopt(object);
    // The cursor does not move, so the new member becomes the current one: with the cursor at 2 it
    // goes in at index 2 and the old member shifts to 3.
    std::size_t at = entries.empty() ? 0 : std::min<std::size_t>(std::size_t(cursor), entries.size());
    Entry e{object->ObjectId(), nullptr};
    if (!object->IsStored()) {
        object->Retain();
        e.object = object;
    }
    entries.insert(entries.begin() + std::ptrdiff_t(at), e);
    return PtOK;
}

int16 PtSetBase::Remove() {
    if (cursor < 0 || cursor >= int32(entries.size()))
        return PtEndOfSet;
    PtObject* held = entries[std::size_t(cursor)].object;
    entries.erase(entries.begin() + cursor);
    if (held)
        held->Release();
    // The next member slides under the cursor. Removing the last of 5 leaves cursor 4 against 4
    // entries, so it steps back to 3.
    if (cursor >= int32(entries.size()) && cursor > 0)
        cursor = int32(entries.size()) - 1;
    return PtOK;
}

int16 PtSetBase::Remove(const PtObject* object) {
    if (!object)
        return PtBadArgument;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (SameMember(entries[i], object)) {
            int32 keep = cursor;
            cursor = int32(i);
            Remove();
            // Keeps the cursor on its member: removing index 1 with the cursor at 3 gives 2. If
            // the current member itself went, its successor, or else the new last one, becomes
            // current.
            cursor = keep > int32(i) ? keep - 1 : std::min<int32>(keep, std::max<int32>(0, Count() - 1));
            return PtOK;
        }
    return PtNotFound;
}

bool PtSetBase::Contains(const PtObject* object) {
    if (!object)
        return false;
    Count(); // all-sets look again first
    return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return SameMember(e, object); });
}

int16 PtSetBase::Clear() {
    ReleaseUnassigned();
    entries.clear();
    cursor = 0;
    return PtOK;
}

PtAllSetBase::PtAllSetBase(PtBase* database, const PtClassInfo* c) : PtSetBase(database), cls(c) {}

void PtAllSetBase::Refresh() {
    std::uint64_t now = cls->IsMemoryResident() ? db ? db->MemoryGeneration() : 0 : db ? db->Generation() : 0;
    if (!db || seen == now)
        return;
    // The generation moved, but not necessarily for this class; noting the new value then saves
    // reading the extent again. The all-ones start value means nothing has been read yet, so the
    // first read is not skipped.
    if (!cls->IsMemoryResident() && seen != ~std::uint64_t(0) && !db->ExtentChangedSince(cls, seen)) {
        seen = now;
        return;
    }
    std::vector<PtObjectId> oids;
    if (db->Extent(cls, oids) != PtOK)
        oids.clear();
    PtObjectId current = cursor < int32(entries.size()) ? entries[std::size_t(cursor)].oid : 0;
    entries.clear();
    entries.reserve(oids.size());
    for (PtObjectId oid : oids)
        entries.push_back({oid, nullptr});
    // Keep the cursor on the member it was on when that member is still there.
    auto it = std::lower_bound(oids.begin(), oids.end(), current);
    // The search needs the ids in ascending order. If the current member is gone, the next higher
    // id takes over: with 10, 20, 30 and the cursor on 20, losing 20 puts it on 30 at index 1.
    cursor =
        current && it != oids.end() ? int32(it - oids.begin()) : std::min<int32>(cursor, int32(oids.size()));
    if (cursor >= int32(oids.size()))
        cursor = oids.empty() ? 0 : int32(oids.size()) - 1;
    seen = now;
}

int16 PtAllSetBase::LoadAt(int32 index, PtObject*& out) {
    const Entry& e = entries[std::size_t(index)];
    if (db && !e.object && !db->Resident(e.oid)) {
        // Reads ahead at most 256 members, this one included: index 0 of 1000 reaches 255, index
        // 900 reaches 999.
        std::size_t last = std::min(entries.size(), std::size_t(index) + 256) - 1;
        db->Prefetch(cls, e.oid, entries[last].oid);
    }
    return LoadEntry(e, out);
}

int32 PtAllSetBase::Count() {
    Refresh();
    return int32(entries.size());
}

int16 PtAllSetBase::Seek(int32 offset, int16 mode) {
    Refresh();
    return PtSetBase::Seek(offset, mode);
}

// Conditions add up, and a member must meet all of them. The key must not be null, as a
// std::string is made from it.
void PtQuery::SetCondition(const char* key, PtString value, PtComparison comparison) {
    conditions.push_back({key, value.str(), comparison});
}
void PtQuery::SetCondition(const char* key, double value, PtComparison comparison) {
    conditions.push_back({key, value, comparison});
}
void PtQuery::SetCondition(const char* key, std::int64_t value, PtComparison comparison) {
    conditions.push_back({key, value, comparison});
}
void PtQuery::SetSort(const char* key, PtSortOrder order) {
    // A null key counts as no key, which leaves the result unsorted.
    sortKey = key ? key : "";
    sortOrder = order;
}

namespace {

using KeyValue = std::variant<std::int64_t, double, std::string>;

// <0, 0, >0; numbers compare as numbers whatever their width, a text sorts after every number.
int Compare(const KeyValue& a, const KeyValue& b) {
    auto number = [](const KeyValue& v) {
        return std::holds_alternative<double>(v) ? std::get<double>(v) : double(std::get<std::int64_t>(v));
    };
    bool aText = std::holds_alternative<std::string>(a), bText = std::holds_alternative<std::string>(b);
    if (aText && bText)
        return std::get<std::string>(a).compare(std::get<std::string>(b));
    // A number and a text are never equal: a stored text "5" compared with the number 5 gives 1,
    // so PtNE and PtGT hold and PtEQ does not.
    if (aText != bText)
        return aText ? 1 : -1;
    // Two integers skip the conversion to double, which would merge neighbours above 2^53.
    if (std::holds_alternative<std::int64_t>(a) && std::holds_alternative<std::int64_t>(b)) {
        auto x = std::get<std::int64_t>(a), y = std::get<std::int64_t>(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    double x = number(a), y = number(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

bool Meets(int c, PtComparison comparison) {
    switch (comparison) {
    case PtEQ:
        return c == 0;
    case PtNE:
        return c != 0;
    case PtLT:
        return c < 0;
    case PtLE:
        return c <= 0;
    case PtGT:
        return c > 0;
    case PtGE:
        return c >= 0;
    }
    return false;
}

const KeyValue* Find(const std::vector<PtKey>& keys, const std::string& name) {
    for (const PtKey& k : keys)
        if (name == k.name)
            return &k.value;
    return nullptr;
}

} // namespace

int16 RunQuery(PtAllSetBase& all, PtQuery& query, PtSetBase& result) {
    result.Clear();
    PtBase* db = all.Database();
    if (!db)
        return PtNotOpen;
    std::vector<std::string> names;
    for (const auto& c : query.conditions)
        names.push_back(c.key);
    // The sort key has to be asked for too, or the sort below would find no values.
    if (query.sortOrder != PtNoSort && !query.sortKey.empty())
        names.push_back(query.sortKey);
    std::vector<PtBase::KeyedMember> members;
    if (int16 code = db->KeyedExtent(all.Class(), names, members))
        return code;

    std::vector<const PtBase::KeyedMember*> hits;
    for (const auto& m : members) {
        bool ok = true;
        for (const auto& c : query.conditions) {
            const KeyValue* v = Find(m.keys, c.key);
            // A member without the key fails the condition, even PtNE.
            if (!v || !Meets(Compare(*v, c.value), c.comparison)) {
                ok = false;
                break;
            }
        }
        if (ok)
            hits.push_back(&m);
    }
    if (query.sortOrder != PtNoSort && !query.sortKey.empty()) {
        const std::string& key = query.sortKey;
        bool descending = query.sortOrder == PtDescending;
        // Descending turns the test round rather than reversing the list, so equal keys keep their
        // order; two members without the key count as equal.
        std::stable_sort(hits.begin(), hits.end(), [&](const auto* a, const auto* b) {
            const KeyValue* x = Find(a->keys, key);
            const KeyValue* y = Find(b->keys, key);
            if (!x || !y)
                return x != nullptr && y == nullptr; // members without the key go last
            int c = Compare(*x, *y);
            return descending ? c > 0 : c < 0;
        });
    }
    result.SetDatabase(db);
    for (const auto* m : hits)
        result.entries.push_back({m->oid, nullptr});
    return PtOK;
}
