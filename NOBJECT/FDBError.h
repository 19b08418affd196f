#pragma once
// The one reporter of object-database failures.

#include "platform/base/StringTable.h"
#include "platform/base/WinTypes.h"

// A stop-icon box "DB Error" (code 0 and below) or "DB Warning": the database's own text for the code first,
// then the code, the line and the module of the call.
void ReportDBError(HWND owner, int code, const char* sourceFile, int line);

// A "QAR DB Warning" box for a consistency warning: with an owner the text of message id first, loaded from
// module (the application's module when none is given), then the ids, the line and the module.
void ReportDBWarning(HWND owner, unsigned messageId, int code, const char* sourceFile, int line,
                     HINSTANCE module = nullptr);

// Message 25622: a deleted object whose hold ended with links to it remaining.
inline constexpr unsigned IDS_LINK_COUNT_NOT_ZERO = 25622;
