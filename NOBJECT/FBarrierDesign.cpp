/*
 * Keeps a perturbation choice for each segment of a design's barriers and finds the choice that
 * belongs to a point. A wrapper ties one barrier to its FPerturb records, and each record ties a
 * segment's two points to a choice number. BuildPerturbations makes the records for a new wrapper,
 * SyncPerturbSet brings an existing set back in line with a barrier, and GetPerturbationNumber
 * looks a choice up. A copied design gets its own wrappers, records and FLosLine objects but
 * shares receivers, buildings and roadways. Each set is walked by its own cursor, so walks over
 * the same set must not be nested.
 */
#include "NOBJECT/FBarrierDesign.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/GIter.h"
#include "platform/objdb/PtArchive.h"

PT_DEFINE_CLASS(FPerturb, PtObject, 140, 0);
PT_DEFINE_CLASS(FBarrierWrapper, PtObject, 141, 0);
PT_DEFINE_CLASS(FLosLine, PtObject, 143, 0);
PT_DEFINE_CLASS(FBarrierDesign, PtObject, 142, 0);

namespace {
constexpr const char* kDesignFile = "..\\NOBJECT\\BARRDESN";

void Report(int16 code, int line) {
    ReportDBError(nullptr, code, kDesignFile, line);
}

// The choice a segment starts with is one past its first point's count of steps down: 2 steps down
// give 3, none gives 1. Since 0 does not occur for a count of zero or more, GetPerturbationNumber
// can use it for "not found".
int16 BaseChoice(FBarrierPoint* first) {
    return int16(first->perturbationsDown + 1);
}

// Appends the members of from to to: the same objects, none copied.
template <class T> void ShareMembers(PtLSet<T>& from, PtLSet<T>& to, int line) {
    int16 seek = from.Seek(0, PtFromStart);
    for (; seek == PtOK; seek = from.Seek(1, PtFromCurrent)) {
        T* member = nullptr;
        if (int16 code = from.Get(member, 0, PtFromCurrent)) {
            Report(code, line);
            return;
        }
        // The code is held until the member has been handed back, so that a failed Append returns
        // it to from as well.
        int16 code = to.Append(member);
        from.PutBack(member);
        if (code) {
            Report(code, line);
            return;
        }
    }
    // PtEndOfSet is the normal end, also for an empty set; any other code means that the walk
    // broke off.
    if (seek != PtEndOfSet)
        Report(seek, line);
}

// Copies every record of from into to: make builds the new record from the loaded one, which goes back to
// from before the new one is appended. A record that cannot be had or appended ends the copy, reported with
// getLine or appendLine, and a failed seek with seekLine; with getLine 0 a record that cannot be had ends
// the copy as a failed seek does.
template <class T, class Make>
void CopyRecords(PtLSet<T>& from, PtLSet<T>& to, Make make, int getLine, int appendLine, int seekLine) {
    int16 seek = from.Seek(0, PtFromStart);
    for (; seek == PtOK; seek = from.Seek(1, PtFromCurrent)) {
        T* record = nullptr;
        if (int16 code = from.Get(record, 0, PtFromCurrent)) {
            // Moving the code into seek lets the check after the loop report it. In the other case
            // seek stays PtOK and that check stays quiet, so one failure is not reported twice.
            if (getLine == 0)
                seek = code;
            else
                Report(code, getLine);
            break;
        }
        T* copy = make(*record);
        from.PutBack(record);
        int16 code = to.Append(copy);
        // Released before the code is tested, so both outcomes drop the creator's hold.
        copy->Release();
        if (code) {
            Report(code, appendLine);
            break;
        }
    }
    if (seek != PtOK && seek != PtEndOfSet)
        Report(seek, seekLine);
}
} // namespace

FPerturb::FPerturb(FBarrierPoint* first, FBarrierPoint* second, int16 c) {
    // Without both points nothing is set, and the record keeps its empty references and default
    // choice.
    if (first && second) {
        firstPoint.SetTarget(first);
        secondPoint.SetTarget(second);
        choice = c;
    }
}

void FPerturb::persist(PtArchive& ar) {
    PtObject::persist(ar);
    ar(firstPoint, secondPoint, choice);
}

FBarrierWrapper::FBarrierWrapper(const PtOnDemand<FBarrier>& b) {
    BuildPerturbations(b);
}

FBarrierWrapper::FBarrierWrapper(FBarrier* b) {
    // The raw pointer is put into a reference so that both constructors run the same build.
    PtOnDemand<FBarrier> ref;
    ref.SetTarget(b);
    BuildPerturbations(ref);
}

void FBarrierWrapper::persist(PtArchive& ar) {
    PtObject::persist(ar);
    ar(barrier, perturbations);
}

void FBarrierWrapper::BuildPerturbations(const PtOnDemand<FBarrier>& ref) {
    barrier = ref;
    FBarrier* loaded = nullptr;
    // The load is paired with the UnloadTarget at the end. Every break below still reaches it, and
    // only a failed load returns early.
    if (int16 code = barrier.LoadTarget(loaded)) {
        Report(code, 175);
        return;
    }
    GSSSegIter segments(loaded);
    for (segments.First(); segments.status == PtOK; segments.Next()) {
        auto* first = dynamic_cast<FBarrierPoint*>(segments.firstPoint);
        auto* second = dynamic_cast<FBarrierPoint*>(segments.secondPoint);
        if (!first || !second) {
            // The code is put into the iterator's status so that the check after the loop reports
            // it.
            segments.status = PtBadRecord;
            break;
        }
        auto* record = new FPerturb(first, second, BaseChoice(first));
        int16 code = record->AssignToDatabase(loaded->DatabaseOf());
        // line names the step that failed: 185 for the assignment, 188 for the store, 191 for the
        // append. Each step runs only while code is PtOK.
        int line = 185;
        if (code == PtOK && (code = record->Store()) != PtOK)
            line = 188;
        if (code == PtOK && (code = perturbations.Append(record)) != PtOK)
            line = 191;
        record->Release();
        if (code) {
            Report(code, line);
            // status is still PtOK here, so the check below adds no second report.
            break;
        }
    }
    if (segments.status != PtOK && segments.status != PtEndOfSet)
        Report(segments.status, 197);
    barrier.UnloadTarget();
}

FLosLine::FLosLine(const FPoint& start, const FPoint& end, FRoadway* road, FRoadPoint* roadPt, FBarrier* bar,
                   FBarrierPoint* barPt, FReceiver* rec)
    : startPoint(start), endPoint(end) {
    // A null pointer leaves its reference empty, so a line can be made with just the objects that
    // apply. status keeps its default.
    if (road)
        roadway.SetTarget(road);
    if (roadPt)
        roadPoint.SetTarget(roadPt);
    if (bar)
        barrier.SetTarget(bar);
    if (barPt)
        barrierPoint.SetTarget(barPt);
    if (rec)
        receiver.SetTarget(rec);
}

void FLosLine::persist(PtArchive& ar) {
    PtObject::persist(ar);
    ar(startPoint, barrier, barrierPoint, endPoint, roadway, roadPoint, receiver, status);
}

FBarrierDesign::FBarrierDesign(const FBarrierDesign& s)
    : PtObject(s), name(s.name), losSubsourceHeight(s.losSubsourceHeight) {
    auto& source = const_cast<FBarrierDesign&>(s);
    // The copy's sets refer to the very same objects, so a receiver, building or roadway changed
    // through one design is changed in both.
    ShareMembers(source.receivers, receivers, 241);
    ShareMembers(source.buildings, buildings, 260);
    ShareMembers(source.roadways, roadways, 279);

    // New parts join the sets without an identity: the sets hold them until the design is stored.
    CopyRecords(
        source.wrappers, wrappers,
        [](FBarrierWrapper& from) {
            // The default constructor is used on purpose: the ones that take a barrier would build
            // fresh records at the base choice, while the copy has to keep the choices already
            // made.
            auto* wrapper = new FBarrierWrapper();
            wrapper->barrier = from.barrier;
            // This walk runs inside the walk over the wrappers, which works because each wrapper
            // has a set, and so a cursor, of its own.
            CopyRecords(
                from.perturbations, wrapper->perturbations,
                [](FPerturb& record) {
                    auto* copy = new FPerturb();
                    copy->firstPoint = record.firstPoint;
                    copy->secondPoint = record.secondPoint;
                    copy->choice = record.choice;
                    return copy;
                },
                0, 331, 349);
            return wrapper;
        },
        349, 341, 349);
    CopyRecords(
        source.losLines, losLines,
        [](FLosLine& from) {
            // status is not carried over, so a copied line starts with the default one.
            auto* line = new FLosLine();
            line->startPoint = from.startPoint;
            line->endPoint = from.endPoint;
            line->barrier = from.barrier;
            line->barrierPoint = from.barrierPoint;
            line->roadway = from.roadway;
            line->roadPoint = from.roadPoint;
            line->receiver = from.receiver;
            return line;
        },
        403, 403, 403);
}

void FBarrierDesign::persist(PtArchive& ar) {
    PtObject::persist(ar);
    ar.Key("name", name);
    ar(wrappers, receivers, buildings, roadways, losLines, losSubsourceHeight);
}

void FBarrierDesign::ReportName(PtString* out) const {
    if (out)
        *out = name;
}

void ReportPerturbedResultError(int16 code, int line) {
    Report(code, line);
}

// Matches the set to the barrier's segments in order: present records are reused, missing ones
// appended and surplus ones deleted. Reused records go back to the base choice, so earlier choices
// are lost. With 3 records and 5 segments, three are rewritten and two appended; with 5 records
// and 3 segments, three are rewritten and two deleted.
int16 SyncPerturbSet(FPerturbOnDemandLSet& set, FBarrier* barrier) {
    GSSSegIter segments(barrier);
    segments.First();
    bool usedUp = false;
    int16 code = set.Seek(0, PtFromStart);
    // An empty set is no error here; every segment then gets a new record.
    if (code == PtEndOfSet) {
        usedUp = true;
    } else if (code) {
        Report(code, 36);
        return code;
    }
    for (; segments.status == PtOK; segments.Next()) {
        auto* first = dynamic_cast<FBarrierPoint*>(segments.firstPoint);
        auto* second = dynamic_cast<FBarrierPoint*>(segments.secondPoint);
        if (!first || !second) {
            segments.status = PtBadRecord;
            break;
        }
        if (!usedUp) {
            FPerturb* record = nullptr;
            if ((code = set.Get(record, 0, PtFromCurrent))) {
                Report(code, 44);
                return code;
            }
            record->firstPoint.SetTarget(first);
            record->secondPoint.SetTarget(second);
            record->choice = BaseChoice(first);
            // A failed store is reported and the pass goes on. PtOK from this function therefore
            // says that the walks were completed, not that each record was stored.
            if ((code = record->Store()))
                Report(code, 51);
            set.PutBack(record);
            // When no record follows, the remaining segments switch to appending new ones.
            if (set.Seek(1, PtFromCurrent) != PtOK)
                usedUp = true;
            continue;
        }
        auto* record = new FPerturb(first, second, BaseChoice(first));
        code = record->AssignToDatabase(set.Database());
        int line = 65;
        if (code == PtOK && (code = record->Store()) != PtOK)
            line = 68;
        if (code == PtOK && (code = set.Append(record)) != PtOK)
            line = 71;
        record->Release();
        if (code)
            Report(code, line);
    }
    if (segments.status != PtOK && segments.status != PtEndOfSet) {
        Report(segments.status, 78);
        return segments.status;
    }
    // Still false when the segments ran out before the records did.
    if (!usedUp) {
        // The cursor stands on the first surplus record.
        int32 surplus = set.Count() - set.Position();
        // The count was taken beforehand because Remove shrinks the set. With 5 records and 3
        // segments the cursor is at position 3, so 5 - 3 = 2 records go. There is no Seek in the
        // loop: it relies on Remove leaving the cursor on the next record.
        for (int32 i = 0; i < surplus; ++i) {
            FPerturb* record = nullptr;
            if ((code = set.Get(record, 0, PtFromCurrent))) {
                Report(code, 89);
                return code;
            }
            if ((code = record->Delete()))
                Report(code, 92);
            if ((code = set.Remove()))
                Report(code, 95);
            // Release and not PutBack, since the record has been taken out of the set.
            record->Release();
        }
    }
    return PtOK;
}

namespace {
// Searches one wrapper's records; true on a match.
bool FindInWrapper(FBarrierWrapper* wrapper, const PtOnDemandBase& point, int16& number, int16& code,
                   int line) {
    int16 seek = wrapper->perturbations.Seek(0, PtFromStart);
    for (; seek == PtOK; seek = wrapper->perturbations.Seek(1, PtFromCurrent)) {
        FPerturb* record = nullptr;
        if ((code = wrapper->perturbations.Get(record, 0, PtFromCurrent))) {
            Report(code, line);
            // True means "stop searching" and covers errors too; the caller tells them from a
            // match by code.
            return true;
        }
        // Only the first point is compared, so a point that merely ends a segment finds nothing.
        bool match = record->firstPoint.SameTarget(point);
        // The choice is read before the record is put back.
        if (match)
            number = record->choice;
        wrapper->perturbations.PutBack(record);
        if (match)
            return true;
    }
    if (seek != PtEndOfSet) {
        code = seek;
        Report(code, line);
        return true;
    }
    return false;
}
} // namespace

int16 GetPerturbationNumber(FBarrierDesign* design, const PtOnDemandBase* barrier,
                            const PtOnDemandBase& point, int16& number) {
    // Set before any search, so a miss returns PtOK with number 0; callers have to look at number
    // as well as at the code.
    number = 0;
    if (!design)
        return PtBadArgument;
    // A null pointer and a reference without a target both mean that no barrier is given, and then
    // the wrappers are searched in turn until one has the point.
    bool byBarrier = barrier && barrier->HasTarget();
    int wrapperLine = byBarrier ? 544 : 489;
    int recordLine = byBarrier ? 553 : 497;
    int16 seek = design->wrappers.Seek(0, PtFromStart);
    for (; seek == PtOK; seek = design->wrappers.Seek(1, PtFromCurrent)) {
        FBarrierWrapper* wrapper = nullptr;
        if (int16 code = design->wrappers.Get(wrapper, 0, PtFromCurrent)) {
            Report(code, wrapperLine);
            return code;
        }
        int16 code = PtOK;
        bool done = false;
        if (!byBarrier || wrapper->barrier.SameTarget(*barrier)) {
            done = FindInWrapper(wrapper, point, number, code, recordLine);
            // With a barrier only its own wrapper is searched.
            done = done || byBarrier;
        }
        // Put back before the return below, so the wrapper is handed back on a match, a miss and
        // an error alike.
        design->wrappers.PutBack(wrapper);
        if (done)
            return code;
    }
    if (seek != PtEndOfSet) {
        Report(seek, wrapperLine);
        return seek;
    }
    return PtOK;
}
