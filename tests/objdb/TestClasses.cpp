/*
 * Gives each persistent test class its own class number and base, and opens a fresh run database
 * before a test and closes it afterwards.
 */
#include "TestClasses.h"

PT_DEFINE_CLASS(TBase, PtObject, 9001, 0);
PT_DEFINE_CLASS(TThing, TBase, 9002, 0);
PT_DEFINE_CLASS(TOther, TBase, 9003, 0);
PT_DEFINE_CLASS(TRunTime, PtObject, 9004, PtMemoryResident);
// TwoProgramsTest.cpp inserts a raw row with class number 9005, so change both together.
PT_DEFINE_CLASS(TEmpty, PtObject, 9005, 0);
PT_DEFINE_CLASS(TWithRef, TBase, 9006, 0);

void RunDatabase::SetUp() {
    ASSERT_EQ(InitDatabaseLibrary({&TBase::classInfo, &TThing::classInfo, &TOther::classInfo,
                                   &TRunTime::classInfo, &TEmpty::classInfo, &TWithRef::classInfo}),
              PtOK);
    ASSERT_NO_FATAL_FAILURE(OpenRunDatabase());
    ASSERT_EQ(db.GetState(), PtBase::Open);
}

void RunDatabase::TearDown() {
    CloseRunDatabase();
}

void RunDatabase::Reopen() {
    ASSERT_EQ(db.CloseDatabase(), PtOK);
    ASSERT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), PtOK);
}
