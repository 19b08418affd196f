#pragma once
// A run database in a temporary folder with every run data class, and helpers to make stored objects.

#include "TempRunDatabase.h"

#include "NOBJECT/FPoint.h"
#include "NOBJECT/FPreferences.h"
#include "platform/base/ScriptedServices.h"
#include "platform/objdb/PtBase.h"

#include <gtest/gtest.h>

class RunFixture : public ::testing::Test, protected TempRunDatabase {
protected:
    void SetUp() override;
    void TearDown() override;
    // Closes and opens the run again: every object is read back from the file.
    void Reopen();

    // Assigns, stores and releases; gives the identity.
    PtObjectId Keep(PtObject* object);
    template <class T> T* Load(PtObjectId oid) {
        PtObject* object = nullptr;
        EXPECT_EQ(db.Load(oid, object), PtOK);
        return dynamic_cast<T*>(object);
    }
    // A new stored preferences object, held by the fixture until TearDown.
    FPreferences* Preferences();
    // Appends a stored point at x, y, z to object's set and stores the object.
    void AddPoint(FPolylineObject* object, FPoint* point, float x, float y, float z = 0.0f);

    ScriptedMessageBox boxes;
    FPreferences* prefs = nullptr;
};
