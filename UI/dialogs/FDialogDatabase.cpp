/*
 * Passes nested transaction calls on to the database and answers for a null one itself, with
 * PtNotOpen or depth 0.
 */
#include "UI/dialogs/FDialogDatabase.h"

#include "platform/objdb/PtBase.h"
#include "platform/objdb/PtCodes.h"

int16 BeginNestedTransaction(PtBase* db) {
    if (db == nullptr)
        return PtNotOpen;
    // A nonzero code means nothing was opened and is returned in place of a depth.
    if (const int16 code = db->BeginTransaction())
        return code;
    return db->TransactionDepth();
}

int16 CommitNestedTransaction(PtBase* db) {
    return db ? db->CommitTransaction() : PtNotOpen;
}

int16 AbortNestedTransaction(PtBase* db) {
    return db ? db->AbortTransaction() : PtNotOpen;
}

int16 TransactionDepth(PtBase* db) {
    return db ? db->TransactionDepth() : int16(0);
}
