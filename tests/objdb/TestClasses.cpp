#include "TestClasses.h"

PT_DEFINE_CLASS(TBase, PtObject, 9001, 0);
PT_DEFINE_CLASS(TThing, TBase, 9002, 0);
PT_DEFINE_CLASS(TOther, TBase, 9003, 0);
PT_DEFINE_CLASS(TRunTime, PtObject, 9004, PtMemoryResident);
PT_DEFINE_CLASS(TEmpty, PtObject, 9005, 0);
PT_DEFINE_CLASS(TWithRef, TBase, 9006, 0);

void RunDatabase::SetUp() {
    ASSERT_EQ(InitDatabaseLibrary({&TBase::classInfo, &TThing::classInfo, &TOther::classInfo,
                                   &TRunTime::classInfo, &TEmpty::classInfo, &TWithRef::classInfo}),
              PtOK);
    dictionaryFile = tmp / "qar.dic";
    runDir = tmp / "runs/site";
    ASSERT_EQ(WriteDictionary(dictionaryFile.c_str()), PtOK);
    int16 code = 0;
    dictionary = OpenDictionary("LOCAL", dictionaryFile.c_str(), &code);
    ASSERT_NE(dictionary, nullptr) << code;
    ASSERT_EQ(CreateDatabase(dictionary, runDir.c_str(), 1), PtOK);
    ASSERT_EQ(db.ConnectDatabase("LOCAL"), PtOK);
    ASSERT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), PtOK);
    ASSERT_EQ(db.GetState(), PtBase::Open);
}

void RunDatabase::TearDown() {
    if (db.GetState() == PtBase::Open)
        db.CloseDatabase();
    db.DisconnectDatabase();
    CloseDictionary(dictionary);
}

void RunDatabase::Reopen() {
    ASSERT_EQ(db.CloseDatabase(), PtOK);
    ASSERT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), PtOK);
}
