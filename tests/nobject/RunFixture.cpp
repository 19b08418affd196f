/*
 * Opens a fresh run for each test and takes care of the holds that tests would otherwise have to
 * track. Keep and AddPoint both consume the hold of the object or point passed to them.
 */
#include "RunFixture.h"

#include "NOBJECT/RunDataClasses.h"

void RunFixture::SetUp() {
    ASSERT_EQ(RegisterRunDataClasses(), PtOK);
    ASSERT_NO_FATAL_FAILURE(OpenRunDatabase());
}

void RunFixture::TearDown() {
    // Held objects go before the database they belong to.
    if (prefs) {
        prefs->Release();
        prefs = nullptr;
    }
    CloseRunDatabase();
    // A message box left unanswered for by the test is a failure, shown with its text.
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
}

void RunFixture::Reopen() {
    if (prefs) {
        prefs->Release();
        prefs = nullptr;
    }
    ASSERT_EQ(db.CloseDatabase(), PtOK);
    ASSERT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), PtOK);
}

PtObjectId RunFixture::Keep(PtObject* object) {
    EXPECT_EQ(object->AssignToDatabase(&db), PtOK);
    EXPECT_EQ(object->Store(), PtOK);
    // Read before Release, which may free the object.
    PtObjectId oid = object->ObjectId();
    object->Release();
    return oid;
}

FPreferences* RunFixture::Preferences() {
    if (!prefs) {
        prefs = new FPreferences();
        EXPECT_EQ(prefs->AssignToDatabase(&db), PtOK);
        EXPECT_EQ(prefs->Store(), PtOK);
    }
    return prefs;
}

void RunFixture::AddPoint(FPolylineObject* object, FPoint* point, float x, float y, float z) {
    point->x.value = x;
    point->y.value = y;
    point->z.value = z;
    // An owner gets its database on the first point only.
    if (!object->DatabaseOf()) {
        EXPECT_EQ(object->AssignToDatabase(&db), PtOK);
    }
    EXPECT_EQ(point->AssignToDatabase(&db), PtOK);
    EXPECT_EQ(point->Store(), PtOK);
    EXPECT_EQ(object->GetPointSet()->Append(point), PtOK);
    EXPECT_EQ(object->Store(), PtOK);
    point->Release();
}
