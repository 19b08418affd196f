/*
 * Supplies the objects and the open database that the transaction and two-program tests work on.
 * Each persist override with a base among these classes writes that base's fields first, so a
 * stored record runs from base to derived. The fixture opens the run in SetUp, and Make puts a
 * named object through assign, store and release, leaving only its identity to load it by.
 */
#pragma once
// Small persistent classes and a fixture that makes a run database in a temporary folder.

#include "TempRunDatabase.h"

#include "platform/objdb/PtBase.h"
#include "platform/objdb/PtSet.h"

#include <gtest/gtest.h>

#include <memory>

class TBase : public PtObject {
    PT_DECLARE_CLASS(TBase)
public:
    void persist(PtArchive& ar) override {
        PtObject::persist(ar);
        ar.Key("name", name);
        ar(count);
    }
    void Activate() override { ++activations; }
    void ReportName(PtString* out) const override {
        if (out)
            *out = name;
    }
    PtString name;
    int16 count = 0;
    // Left out of persist, so this count belongs to the instance in memory and is not stored.
    int activations = 0;
};

class TThing : public TBase {
    PT_DECLARE_CLASS(TThing)
public:
    void persist(PtArchive& ar) override {
        TBase::persist(ar);
        ar.Key("value", value);
        ar(matrix, children, partner);
    }
    double value = 0.0;
    float matrix[4][4] = {};
    PtLSet<TThing> children;
    PtOnDemand<TThing> partner;
};

class TOther : public TBase {
    PT_DECLARE_CLASS(TOther)
public:
    void persist(PtArchive& ar) override {
        TBase::persist(ar);
        ar(flag);
    }
    int32 flag = 7;
};

// No fields at all, and a reference loaded with its owner.
class TEmpty : public PtObject {
    PT_DECLARE_CLASS(TEmpty)
};

class TWithRef : public TBase {
    PT_DECLARE_CLASS(TWithRef)
public:
    void persist(PtArchive& ar) override {
        TBase::persist(ar);
        ar(target);
    }
    PtRef<TThing> target;
};

// Kept in memory only.
class TRunTime : public PtObject {
    PT_DECLARE_CLASS(TRunTime)
public:
    void persist(PtArchive& ar) override { ar.Key("energy", energy); }
    float energy = 0.0f;
};

class RunDatabase : public ::testing::Test, protected TempRunDatabase {
protected:
    void SetUp() override;
    void TearDown() override;
    void Reopen();
    // Makes, stores and releases a named object; gives its identity.
    template <class T> PtObjectId Make(const char* name, int16 count = 0) {
        T* object = new T();
        object->name = name;
        object->count = count;
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in
        // a function returning an identity.
        EXPECT_EQ(object->AssignToDatabase(&db), PtOK);
        EXPECT_EQ(object->Store(), PtOK);
        // Read before Release, after which the object may no longer be touched.
        PtObjectId oid = object->ObjectId();
        object->Release();
        return oid;
    }
};
