/*
 * Carries an object's fields through one persist function in three modes: appending them to a
 * buffer, reading them back, or gathering keys, links and unstored targets without producing
 * bytes. The payload holds no names or types, so fields must be read in the order they were
 * written. Strings and sets begin with a 32-bit count. A failed read sticks: later reads yield
 * zeroed or empty values, and PtBase checks the flag once persist returns.
 */
#include "platform/objdb/PtArchive.h"

#include "platform/objdb/PtBase.h"
#include "platform/objdb/PtSet.h"

// PtBase::StoreObject reuses one buffer for every record, so it must finish storing referenced
// objects before it constructs its own writer here.
PtArchive::PtArchive(std::vector<std::uint8_t>& buffer) : mode(Writing), out(&buffer) {
    buffer.clear();
}

PtArchive::PtArchive(const std::uint8_t* data, std::size_t n, PtBase* database)
    : mode(Reading), in(data), size(n), db(database) {}

PtArchive::PtArchive() : mode(Keys) {}

void PtArchive::Bytes(void* p, std::size_t n) {
    switch (mode) {
    case Writing: {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out->insert(out->end(), b, b + n);
        break;
    }
    case Reading:
        // Since pos never exceeds size, the subtraction cannot wrap, as pos + n could. With size
        // 10 and pos 8, a 4-byte read fails and leaves pos at 8.
        if (failed || n > size - pos) {
            failed = true;
            std::memset(p, 0, n);
            return;
        }
        std::memcpy(p, in + pos, n);
        pos += n;
        break;
    case Keys:
        break;
    }
}

void PtArchive::FieldOf(std::string& s) {
    std::uint32_t n = std::uint32_t(s.size());
    Bytes(&n, sizeof n);
    if (mode == Reading) {
        // The length comes from the payload and is checked before use; "abc" takes 4 + 3 bytes.
        if (failed || n > size - pos) {
            failed = true;
            s.clear();
            return;
        }
        s.assign(reinterpret_cast<const char*>(in + pos), n);
        pos += n;
    } else if (mode == Writing) {
        out->insert(out->end(), s.begin(), s.end());
    }
}

void PtArchive::AddKey(const char* name, double value) {
    keys.push_back({name, value});
}

void PtArchive::AddKey(const char* name, std::int64_t value) {
    keys.push_back({name, value});
}

void PtArchive::Key(const char* name, PtString& value) {
    Key(name, value.str());
}

void PtArchive::Key(const char* name, std::string& value) {
    FieldOf(value);
    if (mode != Reading) {
        PtKey& key = keys.emplace_back();
        key.name = name;
        key.value.emplace<std::string>(value);
    }
}

void PtArchive::FieldOf(PtSetBase& set) {
    std::uint32_t n = std::uint32_t(set.entries.size());
    Bytes(&n, sizeof n);
    if (mode == Reading) {
        set.ReleaseUnassigned();
        set.entries.clear();
        set.cursor = 0;
        // Dividing bounds the count before reserve: with 20 bytes left and 8-byte ids, at most 2
        // entries pass.
        if (n > (size - pos) / sizeof(PtObjectId)) {
            failed = true;
            return;
        }
        set.entries.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            PtObjectId oid = 0;
            Bytes(&oid, sizeof oid);
            set.entries.push_back({oid, nullptr});
        }
        if (db)
            set.db = db;
        return;
    }
    for (auto& e : set.entries) {
        if (e.object && e.object->IsStored()) {
            // The member has an identity now: the database keeps it from here on.
            e.oid = e.object->ObjectId();
            if (!set.db)
                set.db = e.object->DatabaseOf();
            PtObject* held = e.object;
            // Cleared before the release, so the entry never keeps a pointer whose hold is gone.
            e.object = nullptr;
            held->Release();
        }
        if (mode == Keys) {
            if (e.object)
                NewTarget(e.object);
            else if (set.db && e.oid)
                NewTargetIfUnstored(set.db, e.oid);
        }
        // In a cycle of new objects the target may still be unstored, but it already has an
        // identity to link to. A zero id makes no link, yet is written so that the entries match
        // the count.
        if (PtObjectId linked = e.object ? e.object->ObjectId() : e.oid)
            LinkTo(linked);
        PtObjectId oid = e.object ? e.object->ObjectId() : e.oid;
        Bytes(&oid, sizeof oid);
    }
}

void PtArchive::FieldOf(PtOnDemandBase& ref) {
    if (mode == Reading) {
        PtObjectId oid = 0;
        Bytes(&oid, sizeof oid);
        ref.Bind(db, oid);
        if (ref.loadWithOwner && oid && db)
            ref.LoadTarget(); // a target that cannot be loaded shows when it is used
        return;
    }
    // A target stored since it was assigned is from now on referred to by database and id, and its
    // hold is given up.
    if (ref.unassigned && ref.unassigned->IsStored()) {
        PtObject* held = ref.unassigned;
        ref.db = held->DatabaseOf();
        ref.oid = held->ObjectId();
        ref.unassigned = nullptr;
        held->Release();
    }
    if (mode == Keys) {
        if (ref.unassigned)
            NewTarget(ref.unassigned);
        else if (ref.db && ref.oid)
            NewTargetIfUnstored(ref.db, ref.oid);
    }
    PtObjectId oid = ref.unassigned ? ref.unassigned->ObjectId() : ref.oid;
    if (oid)
        LinkTo(oid);
    Bytes(&oid, sizeof oid);
}

// An object can be known by id yet unstored, as after an aborted transaction, and must then be
// stored again with its referrer.
void PtArchive::NewTargetIfUnstored(PtBase* database, PtObjectId oid) {
    if (PtObject* object = database->Resident(oid); object && !object->IsStored())
        NewTarget(object);
}
