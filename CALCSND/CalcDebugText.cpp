/*
 * Turns the calculation's run-time records into readable text. The helpers in the unnamed
 * namespace write one piece, such as a point, a segment or a mask, to whatever stream they are
 * given. The Write functions combine these pieces in a RecordText and append it to the caller's
 * stream. The list writers take a fresh RecordText for each element, so the length limit applies
 * to a line and not to a whole list. Only the receiver results are walked with database calls that
 * can fail, so only that writer reports an error.
 */
#include "CALCSND/CalcDebugText.h"

#include "CALCSND/CalcEnergyList.h"
#include "CALCSND/debugstream.h"
#include "CALCSND/geometry/FIntersect.h"
#include "CALCSND/geometry/FLeg.h"
#include "CALCSND/geometry/FReceiverResults.h"
#include "NOBJECT/FDBError.h"

#include <ios>

namespace {

constexpr const char* kDebugFile = "..\\CALCSND\\CALCDEBG";

// A record's text: at most 256 characters of it reach the stream.
class RecordText {
public:
    RecordText() : text(buffer, sizeof buffer) {}
    ~RecordText() = default;
    std::ostream& Stream() { return text; }
    // Numbers are formatted by the record's own stream, so a base or precision set on the caller's
    // stream does not change them, and std::hex used inside a record cannot leak out.
    void AppendTo(std::ostream& os) { os << text.Text(); }

private:
    char buffer[256];
    // Writes into buffer and so stays declared after it: members are destroyed in reverse order,
    // which ends the stream before its storage.
    memstream text;
};

void PointText(std::ostream& os, const FPoint* point) {
    if (!point)
        os << "<<null FPoint>>";
    else
        os << '(' << point->x.value << ',' << point->y.value << ')';
}

void SegmentText(std::ostream& os, const FSegment* segment) {
    if (!segment) {
        os << "<null segment>";
        return;
    }
    os << static_cast<const PtObject*>(segment->owner.Get()) << "    ";
    PointText(os, segment->firstPoint.Get());
    os << '-';
    PointText(os, segment->secondPoint.Get());
}

// There is no 0x prefix: 26 is written as {1a}. std::hex stays in force on a stream, so without
// std::dec later integers in the same record would come out in hexadecimal.
void BitSetText(std::ostream& os, uint16 bits) {
    os << '{' << std::hex << bits << std::dec << '}';
}

void LegValuesText(std::ostream& os, const FLeg& leg) {
    os << "  alongBase=" << leg.alongBase << "  fromBase=" << leg.fromBase
       << "  alongSegment=" << leg.alongSegment;
}

// "  b1=" or "  b2=" and the point of a reference, or why there is none.
void BarrierPointText(std::ostream& os, const char* label, FBarrierPointOnDemand* ref, const char* which) {
    os << label;
    if (!ref || !ref->HasTarget()) {
        os << which << " point not referenced";
        return;
    }
    FBarrierPoint* point = nullptr;
    // A nonzero code and a null point are treated alike: neither leaves a point to print.
    if (ref->LoadTarget(point) || !point) {
        os << which << " point not present";
        return;
    }
    PointText(os, point);
    // Pairs with the successful LoadTarget above. The point is printed first because the pointer
    // must not be relied on once the target is unloaded.
    ref->UnloadTarget();
}

} // namespace

void WritePointText(std::ostream& os, const FPoint* point) {
    RecordText t;
    PointText(t.Stream(), point);
    t.AppendTo(os);
}

void WriteBitSetText(std::ostream& os, uint16 bits) {
    RecordText t;
    BitSetText(t.Stream(), bits);
    t.AppendTo(os);
}

void WriteSegmentText(std::ostream& os, const FSegment* segment) {
    RecordText t;
    SegmentText(t.Stream(), segment);
    t.AppendTo(os);
}

void WriteSegmentListText(std::ostream& os, const FHeldLSet<FSegment>& list) {
    // Kept apart from i, which ends with the loop, to tell afterwards whether anything was
    // written.
    int32 count = 0;
    for (int32 i = 0; const FSegment* segment = list.At(i); ++i) {
        RecordText t;
        t.Stream() << "    " << i << ' ';
        SegmentText(t.Stream(), segment);
        t.Stream() << '\n';
        t.AppendTo(os);
        ++count;
    }
    if (count == 0)
        os << "    { segment list empty }\n";
}

void WriteLegText(std::ostream& os, const FLeg* leg) {
    RecordText t;
    if (!leg) {
        t.Stream() << "<null leg>";
    } else {
        SegmentText(t.Stream(), leg->segment.Get());
        LegValuesText(t.Stream(), *leg);
    }
    t.AppendTo(os);
}

void WriteLegListText(std::ostream& os, const FHeldLSet<FLeg>& list) {
    const FLeg* leg = list.At(0);
    if (!leg) {
        os << "    { leg list empty }\n";
        return;
    }
    for (int32 i = 0; leg; leg = list.At(++i)) {
        RecordText t;
        // A leg keeps no link to a parent record.
        t.Stream() << "    " << i << " <parent:no links>";
        if (const FSegment* segment = leg->segment.Get()) {
            t.Stream() << ' ';
            SegmentText(t.Stream(), segment);
            t.Stream() << ' ';
        } else {
            t.Stream() << " <null segment> ";
        }
        LegValuesText(t.Stream(), *leg);
        t.Stream() << '\n';
        t.AppendTo(os);
    }
}

void WriteIntersectListText(std::ostream& os, const FHeldLSet<FIntersect>& list) {
    int32 count = 0;
    // The heading needs the number of crossings, so the list is walked once to count and again to
    // write. With three crossings, At(0) to At(2) are non-null and At(3) stops the count at 3.
    while (list.At(count))
        ++count;
    if (count == 0) {
        os << " { intersect list empty }\n";
        return;
    }
    os << " intersect list has " << count << " elements \n";
    for (int32 i = 0; const FIntersect* crossing = list.At(i); ++i) {
        RecordText t;
        t.Stream() << "     " << i;
        if (const FSegment* segment = crossing->segment.Get())
            t.Stream() << ' ' << static_cast<const PtObject*>(segment->owner.Get());
        else
            t.Stream() << " <null segment> ";
        t.Stream() << "  fromBase=" << crossing->fromBase << "  alongSegment=" << crossing->alongSegment
                   << "  angle=" << crossing->angle << "  flags=" << std::hex << uint16(crossing->flags)
                   << std::dec << "  Zground=" << crossing->Zground << "  Ztop=" << crossing->Ztop << '\n';
        t.AppendTo(os);
    }
}

void WriteIntersectPackageText(std::ostream& os, const FIntersectPackage* package) {
    // Unlike the point, segment and leg writers, this one writes nothing at all for null.
    // Otherwise its text ends without a newline, which is left to the caller.
    if (!package)
        return;
    RecordText t;
    t.Stream() << "  length = " << package->length << " reflector: ";
    SegmentText(t.Stream(), package->reflector.Get());
    t.Stream() << " ground: " << static_cast<const PtObject*>(package->groundZone.Get())
               << " tree: " << static_cast<const PtObject*>(package->treeZone.Get());
    t.AppendTo(os);
}

void WriteEnergyListText(std::ostream& os, const CalcEnergyList& list) {
    const std::vector<FFreeEnergyValues>& entries = list.walk.Entries();
    if (entries.empty()) {
        os << " { energy list empty }\n";
        return;
    }
    for (const FFreeEnergyValues& entry : entries) {
        // A handle outside the list gives a null segment. RecordOf then finds no record either, so
        // the entry is written as a null segment without traffic overrides.
        const FSegment* segment = list.SegmentAt(entry.segment);
        {
            RecordText t;
            SegmentText(t.Stream(), segment);
            t.Stream() << "  " << entry.energy << '\n';
            t.AppendTo(os);
        }
        const FNoiseSegmentRecord* record = list.RecordOf(segment);
        const FTrafficOverrideValues* o = record ? record->values.trafficOverride : nullptr;
        RecordText t;
        if (!o) {
            t.Stream() << "No traffic overrides for ";
            SegmentText(t.Stream(), segment);
            t.Stream() << '\n';
            t.AppendTo(os);
            continue;
        }
        t.Stream() << "Traffic overrides for ";
        SegmentText(t.Stream(), segment);
        t.Stream() << "  Control mask: ";
        BitSetText(t.Stream(), uint16(o->controlMask));
        t.Stream() << "  Upgrade mask: ";
        BitSetText(t.Stream(), uint16(o->upgradeMask));
        t.Stream() << '\n';
        t.AppendTo(os);
        for (const FVehicleOverrideValues& v : o->overrides) {
            RecordText line;
            line.Stream() << " vehicle=" << v.vehicleType << " speed=" << v.speed << " population=" << v.kind
                          << '\n';
            line.AppendTo(os);
        }
    }
}

void WriteReceiverResultsText(std::ostream& os, FReceiverResults* results) {
    if (!results)
        return;
    {
        RecordText t;
        t.Stream() << "Totals by vehicle:";
        for (float e : results->vehicleEnergy)
            t.Stream() << ' ' << e;
        t.Stream() << '\n'
                   << "No barriers " << results->noBarrierEnergy << "    Design barriers "
                   << results->withBarrierEnergy << "   Perturb base " << results->unperturbedEnergy << '\n'
                   << "perturb list " << results->perturbResults.Count() << '\n';
        t.AppendTo(os);
    }
    PtLSet<FPerturbVectorResult>& list = results->perturbResults;
    // Seek moves the set's own position, which stays wherever this walk ends. Do not call this
    // function in the middle of another walk over the same set.
    int16 code = list.Seek(0, PtFromStart);
    for (; code == PtOK; code = list.Seek(1, PtFromCurrent)) {
        FPerturbVectorResult* record = nullptr;
        // A failed Get leaves its code in the loop's variable, so the check after the loop reports
        // it.
        if ((code = list.Get(record, 0, PtFromCurrent)))
            break;
        RecordText t;
        BarrierPointText(t.Stream(), "  b1=", &record->barrierPoint, "first");
        if (FBarrierPointOnDemand* second = record->GetSecondBarrierPoint())
            BarrierPointText(t.Stream(), "  b2=", second, "second");
        t.Stream() << '\n' << "energy list =";
        for (float level : record->levels)
            t.Stream() << ' ' << level;
        t.Stream() << '\n';
        t.AppendTo(os);
        // Each record obtained with Get is handed back before the next Seek, so everything needed
        // from it must be written by now.
        list.PutBack(record);
    }
    // Reaching the end of the set is the normal way out. Any other code means the walk stopped
    // early; the records written before it remain in the stream.
    if (code != PtEndOfSet)
        ReportDBError(nullptr, code, kDebugFile, 412);
}
