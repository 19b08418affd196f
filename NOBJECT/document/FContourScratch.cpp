#include "NOBJECT/document/FContourScratch.h"

#include "NOBJECT/FReceiver.h"
#include "platform/objdb/PtBase.h"
#include "platform/objdb/PtCodes.h"
#include "platform/objdb/PtSet.h"

#include <vector>

bool IsContourScratchReceiver(FReceiver& receiver) {
    if (receiver.name.str() != kContourReceiverName || receiver.sequenceNumber != 0)
        return false;
    FPoint* point = nullptr;
    if (receiver.GetPointSet()->Get(point, 0, PtFromStart) != PtOK || !point)
        return true; // its point was deleted already
    const bool scratch = point->pointNumber == 0;
    receiver.GetPointSet()->PutBack(point);
    return scratch;
}

int RemoveContourScratchReceivers(PtBase* db) {
    if (!db)
        return 0;
    std::vector<FReceiver*> found;
    {
        FReceiverAllSet all(db);
        FReceiver* receiver = nullptr;
        int16 code = all.Get(receiver, 0, PtFromStart);
        for (; code == PtOK; code = all.Get(receiver, 1, PtFromCurrent)) {
            if (IsContourScratchReceiver(*receiver)) {
                receiver->Retain();
                found.push_back(receiver);
            }
            all.PutBack(receiver);
        }
        if (code != PtEndOfSet) {
            for (FReceiver* r : found)
                r->Release();
            return code;
        }
    }
    int16 failure = PtOK;
    for (FReceiver* receiver : found) {
        if (failure == PtOK && receiver->results.HasTarget())
            failure = receiver->results.DeleteTarget();
        // A point that cannot be read any more is gone already; only the link to it goes with the receiver.
        FPointOnDemandLSet& points = receiver->points;
        for (int32 k = 0; failure == PtOK && k < points.Count(); ++k) {
            FPoint* point = nullptr;
            if (points.Get(point, k, PtFromStart) != PtOK || !point)
                continue;
            failure = point->Delete();
            points.PutBack(point);
        }
        if (failure == PtOK)
            failure = receiver->Delete();
        receiver->Release();
    }
    return failure != PtOK ? failure : int(found.size());
}
