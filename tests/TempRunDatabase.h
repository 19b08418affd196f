#pragma once
// A run database of its own in a temporary folder: the dictionary written and opened, the database made,
// connected and opened. The caller registers its persistent classes first.

#include "TempDir.h"

#include "platform/objdb/PtBase.h"

#include <gtest/gtest.h>

#include <string>

class TempRunDatabase {
protected:
    // Call under ASSERT_NO_FATAL_FAILURE.
    void OpenRunDatabase(const char* runName = "runs/site") {
        dictionaryFile = tmp / "qar.dic";
        runDir = tmp / runName;
        ASSERT_EQ(WriteDictionary(dictionaryFile.c_str()), PtOK);
        int16 code = 0;
        dictionary = OpenDictionary("LOCAL", dictionaryFile.c_str(), &code);
        ASSERT_NE(dictionary, nullptr) << code;
        ASSERT_EQ(CreateDatabase(dictionary, runDir.c_str(), 1), PtOK);
        ASSERT_EQ(db.ConnectDatabase("LOCAL"), PtOK);
        ASSERT_EQ(db.OpenDatabase(runDir.c_str(), 2, dictionary), PtOK);
    }
    void CloseRunDatabase() {
        if (db.GetState() == PtBase::Open)
            db.CloseDatabase();
        db.DisconnectDatabase();
        if (dictionary)
            CloseDictionary(dictionary);
        dictionary = nullptr;
    }

    TempDir tmp;
    std::string dictionaryFile;
    std::string runDir;
    PtDictionary* dictionary = nullptr;
    PtBase db;
};
