#pragma once
// Result codes of the object database. 0 is success; -2005 ends a walk and is no error; -2017 comes from
// loading a member whose object was deleted.

#include "platform/base/WinTypes.h"

inline constexpr int16 PtOK = 0;
inline constexpr int16 PtNotConnected = -2001;
inline constexpr int16 PtNotOpen = -2002;
inline constexpr int16 PtAlreadyOpen = -2003;
inline constexpr int16 PtFileError = -2004;
inline constexpr int16 PtEndOfSet = -2005;
inline constexpr int16 PtNoTransaction = -2006;
inline constexpr int16 PtBadArgument = -2007;
inline constexpr int16 PtNotAssigned = -2008;
inline constexpr int16 PtUnknownClass = -2009;
inline constexpr int16 PtLinkCountNotZero = -2010;
inline constexpr int16 PtNotADatabase = -2011;
inline constexpr int16 PtWrongDictionary = -2012;
inline constexpr int16 PtDictionaryNotFound = -2013;
inline constexpr int16 PtExists = -2014;
inline constexpr int16 PtBadRecord = -2015;
inline constexpr int16 PtOtherDatabase = -2016;
inline constexpr int16 PtObjectDeleted = -2017;
inline constexpr int16 PtNotFound = -2018;
inline constexpr int16 PtTransactionOpen = -2019;
inline constexpr int16 PtNotARun = -2020;
inline constexpr int16 PtRunInUse = -2021;
inline constexpr int16 PtUnfinishedCopy = -2022;
inline constexpr int16 PtReadOnlyRun = -2023;
// The files SQLite writes beside a run's data file. A run is written only where all of them can be.
enum class PtRunFile : int { Data = 0, Log = 1, SharedMemory = 2, Journal = 3 };
// The name of each such file in a run's folder.
const char* PtRunFileName(PtRunFile file);
// A run whose data file or folder may not be written is PtReadOnlyRun; one whose log, shared-memory index or
// journal may not be written has a code of its own that names that file.
inline constexpr int16 PtReadOnlyRunFile(PtRunFile file) {
    return int16(PtReadOnlyRun - int(file));
}
// A run whose data file may not be written here, in a folder that may be.
inline constexpr int16 PtReadOnlyDataFile = -2027;
// SQLite's primary result code r reaches callers as PtSqliteBase - r.
inline constexpr int16 PtSqliteBase = -2100;
// SQLite's SQLITE_FULL: a write the disk had no room for.
inline constexpr int16 PtDiskFull = int16(PtSqliteBase - 13);
// The system's error number e (errno) met where the run's files are opened reaches callers as
// PtSystemErrorBase - e; its text is the system's own.
inline constexpr int16 PtSystemErrorBase = -2400;
inline constexpr int16 PtSystemError(int e) {
    return int16(PtSystemErrorBase - e);
}
// The system's error e met at one of the files beside the data file: its text names that file. Error
// numbers stay below kPtSystemErrorSpan.
inline constexpr int kPtSystemErrorSpan = 200;
inline constexpr int16 PtSystemError(PtRunFile file, int e) {
    return int16(PtSystemErrorBase - kPtSystemErrorSpan * int(file) - e);
}

// The system's error number a code of PtSystemError stands for, 0 for any other code.
inline constexpr int PtSystemErrorNumber(int16 code) {
    const int offset = PtSystemErrorBase - code;
    return offset > 0 && offset < 4 * kPtSystemErrorSpan ? offset % kPtSystemErrorSpan : 0;
}

// The database's own text for a code.
const char* ErrorText(int code);
