#pragma once
// The transactions of a dialog's edit, as the dialogs count them: the run keeps one long transaction open
// (depth 1) and an edit works one level deeper.

#include "platform/base/WinTypes.h"

class PtBase;

// Opens a nested transaction: the depth after opening, or the database's (negative) code.
int16 BeginNestedTransaction(PtBase* db);
// End the innermost transaction, keeping or discarding its changes: 0 or the database's code.
int16 CommitNestedTransaction(PtBase* db);
int16 AbortNestedTransaction(PtBase* db);
int16 TransactionDepth(PtBase* db);
