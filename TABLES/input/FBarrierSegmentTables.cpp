/*
 * Builds two tables by barrier segment: the roadway portions a segment shields, and its left and
 * right NRC values. Both BuildObjectRows methods use WalkSegments to reach the points that start a
 * segment, and insert rows holding references to barrier, point and portion.
 * FBarrierSegmentRow::WriteCells later loads the references, lets the derived row write its
 * columns through WriteSegmentCells, and unloads them. The continuation value, fixed when the row
 * is built, decides whether the barrier's columns are filled.
 */
#include "TABLES/input/FBarrierSegmentTables.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FDBError.h"
#include "platform/objdb/PtCodes.h"

namespace {

constexpr const char* kStructureSource = "..\\TABLES\\BARSTRUC.CPP";
constexpr const char* kReflectionSource = "..\\TABLES\\BARREFLC.CPP";

FTableDesign StructureDesign() {
    // Column 4, at width 0.25, parts the barrier side from the roadway side and gets an empty cell
    // in the rows.
    return MakeTableDesign(7, 11, {31, 12.5, 5, 0.25, 31, 10.83, 5},
                           {{1, 1, " %O"},
                            {1, 5, " %D"},
                            {2, 1, " %A"},
                            {2, 5, " %V"},
                            {4, 1, " %T"},
                            {4, 3, "%x"},
                            {5, 1, " %P"},
                            {5, 2, " %p"},
                            {6, 1, " %R"},
                            {6, 2, " %r"},
                            {8, 1, " Barrier"},
                            {8, 2, " Segments"},
                            {8, 5, " Shielded Roadways"},
                            {8, 6, " Segments"},
                            {9, 1, " Name"},
                            {9, 2, " Name"},
                            {9, 3, " No."},
                            {9, 5, " Name"},
                            {9, 6, " Name"},
                            {9, 7, " No."}},
                           8, 507, 139);
}

FTableDesign ReflectionDesign() {
    const double d = kSheetDefaultWidth;
    return MakeTableDesign(9, 12, {31, 13.83, 5, d, d, 0.25, 31, 11.33, 5},
                           {{1, 1, " %O"},
                            {1, 7, " %D"},
                            {1, 8, "%x"},
                            {2, 1, " %A"},
                            {2, 7, " %V"},
                            {2, 8, "%x"},
                            {4, 1, " %T"},
                            {4, 4, "%x"},
                            {5, 1, " %P"},
                            {5, 2, " %p"},
                            {5, 8, "%x"},
                            {6, 1, " %R"},
                            {6, 2, " %r"},
                            {6, 8, "%x"},
                            {8, 1, " Barrier"},
                            {8, 2, " Segments"},
                            {8, 7, " Reflected Roadways"},
                            {8, 8, " Segments"},
                            {9, 1, " Name"},
                            {9, 2, " Name"},
                            {9, 3, " No."},
                            {9, 4, " NRC"},
                            {9, 7, " Name"},
                            {9, 8, " Name"},
                            {9, 9, " No."},
                            {10, 4, " LSide"},
                            {10, 5, " RSide"}},
                           8, 556, 133);
}

// The barrier's points that start a segment (all but the last), each with its position; a failure is
// reported where it happens and once more when the walk ends.
template <class Visit> void WalkSegments(FBarrier& barrier, const char* source, Visit visit) {
    // WalkSet returns PtOK when its visitor stops it, so a failure inside visit would be lost;
    // inner keeps it until the walk is over.
    int16 inner = PtOK;
    const int16 code = WalkSet(barrier.points, [&](PtObject& member, int32 index, int32 count) {
        // With three points, indexes 0 and 1 are visited and index 2 stops the walk; a barrier of
        // one point gets no visit.
        if (index >= count - 1)
            return false;
        auto* point = dynamic_cast<FBarrierPoint*>(&member);
        if (point)
            inner = visit(*point, index);
        return inner == PtOK;
    });
    if (int16 failed = code ? code : inner)
        ReportDBError(nullptr, failed, source, __LINE__);
}

} // namespace

FBarrierSegmentRow::FBarrierSegmentRow(FBarrier* b, FBarrierPoint* p, FRoadPortion* r, int16 continuation)
    : continuation(continuation) {
    if (b)
        barrier.SetTarget(b);
    if (p)
        point.SetTarget(p);
    if (r)
        portion.SetTarget(r);
}

FBarrierSegmentRow::~FBarrierSegmentRow() {
    portion.UnloadTarget();
    point.UnloadTarget();
    barrier.UnloadTarget();
}

// A load is tried only if those before it succeeded, while the three unloads at the end are
// reached on every path, so a failure does not skip them.
void FBarrierSegmentRow::WriteCells(tablestream& s) {
    s.Rewind();
    int16 code = PtOK;
    // A continuation row leaves the barrier's columns blank, so it does not need the barrier
    // loaded.
    if (continuation == 0 && barrier.HasTarget())
        code = barrier.LoadTarget();
    if (code == PtOK && point.HasTarget())
        code = point.LoadTarget();
    if (code == PtOK && portion.HasTarget())
        code = portion.LoadTarget();
    if (code) {
        ReportDBError(nullptr, code, Source(), __LINE__);
    } else {
        FCellWriter w(s);
        // On false the stream is rewound and EndRow is left out, so cells already written do not
        // form a row.
        if (WriteSegmentCells(w, barrier.Get(), point.Get(), portion.Get()))
            w.EndRow();
        else
            s.Rewind();
    }
    portion.UnloadTarget();
    point.UnloadTarget();
    barrier.UnloadTarget();
}

// Unlike WriteCells, this loads the barrier on continuation rows too, so they still lead back to
// it. Retain comes before UnloadTarget, so that the object handed out outlasts the row's own hold;
// a missing target or a failed load leaves that result null.
void FBarrierSegmentRow::GetObjects(FObject*& object, PtObject*& second) {
    object = nullptr;
    second = nullptr;
    if (barrier.HasTarget()) {
        if (int16 code = barrier.LoadTarget())
            ReportDBError(nullptr, code, Source(), __LINE__);
        else if ((object = barrier.Get()))
            object->Retain();
        barrier.UnloadTarget();
    }
    if (point.HasTarget()) {
        if (int16 code = point.LoadTarget())
            ReportDBError(nullptr, code, Source(), __LINE__);
        else if ((second = point.Get()))
            second->Retain();
        point.UnloadTarget();
    }
}

void FStructureBarrierInputRow::FormatCells(TSpreadSheet& sheet, int r) {
    AlignCells(sheet, r, 3, 3);
    AlignCells(sheet, r, 7, 7);
}

const char* FStructureBarrierInputRow::Source() const {
    return kStructureSource;
}

bool FStructureBarrierInputRow::WriteSegmentCells(FCellWriter& w, FBarrier* b, FBarrierPoint* p,
                                                  FRoadPortion* r) {
    // The portion is needed on every row, barrier and point only on the first row of a segment;
    // the following rows show three blank cells in their place.
    if (!r || (continuation == 0 && (!b || !p)))
        return false;
    if (continuation == 0) {
        w.Text(b->name);
        w.Text(p->name);
        w.Number(long(p->pointNumber));
    } else {
        w.Empty();
        w.Empty();
        w.Empty();
    }
    w.Empty();
    PtString roadway;
    // A portion whose object or point comes back null still gets its row, with an empty name and
    // the number 0.
    if (FPolylineObject* o = r->Object())
        o->GetName(&roadway);
    w.Text(roadway);
    w.Text(PointName(r->Point()));
    w.Number(long(r->Point() ? r->Point()->pointNumber : 0));
    return true;
}

void FReflectorBarrierInputRow::FormatCells(TSpreadSheet& sheet, int r) {
    AlignCells(sheet, r, 3, 5);
    AlignCells(sheet, r, 9, 9);
}

const char* FReflectorBarrierInputRow::Source() const {
    return kReflectionSource;
}

bool FReflectorBarrierInputRow::WriteSegmentCells(FCellWriter& w, FBarrier* b, FBarrierPoint* p,
                                                  FRoadPortion*) {
    // The point is needed on every row and the barrier only on the first; the portion is ignored,
    // since these rows are built without one.
    if (!p || (continuation == 0 && !b))
        return false;
    // The precision stays for the rows written after this one through the same stream.
    w.Precision(2);
    if (continuation == 0)
        w.Text(b->name);
    else
        w.Empty();
    w.Text(p->name);
    w.Number(long(p->pointNumber));
    w.Number(double(p->nrcLeft));
    w.Number(double(p->nrcRight));
    w.Empty();
    // With no roadway to show, its three columns get dashes. The last is the number column, so its
    // blank goes behind the text, as Number would put it.
    w.Text("---");
    w.Text("---");
    tablestream& s = w.Cell();
    s.PutText("---");
    PutBlank(s);
    return true;
}

FStructureBarrierTable::FStructureBarrierTable(FVEPDocument& doc)
    : FInputTable(doc, 11500, StructureDesign(), std::make_unique<FBarrierAllSet>(doc.GetDatabase()),
                  kViewBarrier, kStructureSource) {}

void FStructureBarrierTable::BuildObjectRows(FPolylineObject& object) {
    auto* barrier = dynamic_cast<FBarrier*>(&object);
    if (!barrier)
        return;
    WalkSegments(*barrier, kStructureSource, [&](FBarrierPoint& point, int32) -> int16 {
        if (point.shieldedList.Count() == 0)
            return PtOK;
        // Starts again for each segment, so that barrier and segment names head each group: a
        // segment with two portions followed by one with a single portion gives 0, 1, 0.
        int16 continuation = 0;
        const int16 code = WalkSet(point.shieldedList, [&](PtObject& member, int32, int32) {
            auto* portion = dynamic_cast<FRoadPortion*>(&member);
            if (portion && portion->object.HasTarget() && portion->point.HasTarget()) {
                InsertDataRow(
                    std::make_unique<FStructureBarrierInputRow>(barrier, &point, portion, continuation));
                // Set only after a row went in, so a portion passed over for lack of a target does
                // not cost the group its row with the names.
                continuation = 1;
            }
            return true;
        });
        if (code)
            Report(code, __LINE__);
        return code;
    });
}

FReflectorBarrierTable::FReflectorBarrierTable(FVEPDocument& doc)
    : FInputTable(doc, 11600, ReflectionDesign(), std::make_unique<FBarrierAllSet>(doc.GetDatabase()),
                  kViewBarrier, kReflectionSource) {}

void FReflectorBarrierTable::BuildObjectRows(FPolylineObject& object) {
    auto* barrier = dynamic_cast<FBarrier*>(&object);
    if (!barrier)
        return;
    WalkSegments(*barrier, kReflectionSource, [&](FBarrierPoint& point, int32 index) -> int16 {
        // Here the value follows the barrier, not the segment: four points give three rows with 0,
        // 1, 1, and the barrier's name stands only on the first.
        InsertDataRow(
            std::make_unique<FReflectorBarrierInputRow>(barrier, &point, nullptr, index == 0 ? 0 : 1));
        return PtOK;
    });
}
