/*
 * Finds leftover scratch receivers and deletes them in two passes. The first narrows the stored
 * receivers by name, loads the matches and keeps those that pass the full test; the second deletes
 * each one's results, points and record. Every loaded object is held until its Release, on the
 * failure paths too.
 */
#include "NOBJECT/document/FContourScratch.h"

#include "NOBJECT/FReceiver.h"
#include "platform/objdb/PtBase.h"
#include "platform/objdb/PtCodes.h"
#include "platform/objdb/PtSet.h"

#include <algorithm>
#include <variant>
#include <vector>

bool IsContourScratchReceiver(FReceiver& receiver) {
    if (receiver.name.str() != kContourReceiverName || receiver.sequenceNumber != 0)
        return false;
    FPoint* point = nullptr;
    if (receiver.GetPointSet()->Get(point, 0, PtFromStart) != PtOK || !point)
        return true; // its point was deleted already
    // The number is copied before PutBack, as the point is only on loan from the set.
    const bool scratch = point->pointNumber == 0;
    receiver.GetPointSet()->PutBack(point);
    return scratch;
}

int RemoveContourScratchReceivers(PtBase* db) {
    if (!db)
        return 0;
    // By the stored name first, so that opening a run with many receivers reads only those so named.
    std::vector<PtBase::KeyedMember> members;
    if (const int16 code = db->KeyedExtent(&FReceiver::classInfo, {"name"}, members))
        return code;
    std::vector<FReceiver*> found;
    for (const PtBase::KeyedMember& member : members) {
        // A key holding another type than a string gives a null pointer here and simply doesn't
        // match.
        const bool named = std::any_of(member.keys.begin(), member.keys.end(), [](const PtKey& key) {
            const auto* text = std::get_if<std::string>(&key.value);
            return text && *text == kContourReceiverName;
        });
        if (!named)
            continue;
        PtObject* object = nullptr;
        // Nothing has been deleted yet at this point, so giving back the receivers held so far is
        // all the cleanup needed.
        if (const int16 code = db->Load(member.oid, object)) {
            for (FReceiver* r : found)
                r->Release();
            return code;
        }
        auto* receiver = dynamic_cast<FReceiver*>(object);
        if (receiver && IsContourScratchReceiver(*receiver))
            found.push_back(receiver);
        else
            object->Release();
    }
    // Once set, this blocks all further deletions, but the loop still runs on to release the
    // remaining receivers.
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
        // The receiver goes last, so a failure in its results or points leaves it stored for a
        // later call to find.
        if (failure == PtOK)
            failure = receiver->Delete();
        receiver->Release();
    }
    return failure != PtOK ? failure : int(found.size());
}
