/*
 * Builds a table with one row per barrier segment, from the barriers as entered or, when a design
 * is shown, from the design's wrappers and their current choices. Loading appends the rows barrier
 * by barrier; a change to a barrier removes its rows, finds their place again and rebuilds them
 * there. Both routes go through Insert and share nextRow, which must be set before rows are added
 * and ends up just past the last row inserted. Rows hold references to their objects and load them
 * again whenever they compute or write, so they keep only the computed figures.
 */
#include "TABLES/results/FBarrierSegmentDetailsTable.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/GIter.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "TABLES/results/FBarrierDetailsTable.h"
#include "TABLES/tablestream.h"
#include "platform/sheet/TSpreadSheet.h"

namespace {

// Passed with a number to the failure checks and reports; the number differs at each place, so it
// tells which load or walk failed.
constexpr const char* kSource = "..\\TABLES\\BARSEGD";
constexpr int kColumns = 14;

// One width per column, then the heading rows as pairs of column number, counted from 1, and text.
// The columns must stay in step with the cells WriteCells puts out; column 3 has no heading and
// gets no data.
FTableDesign SegmentDetailsDesign() {
    const int n = kColumns;
    return ResultTableDesign(
        n, 1, {31, 5.37, 0.25, 8.5, 5, -1, -1, -1, -1, 6.5, 6.75, 10.75, -1, 7.25},
        {DesignRow(n, {{1, " %O"}, {6, "%x"}, {12, " %D"}, {14, "%x"}}),
         DesignRow(n, {{1, " %A"}, {6, "%x"}, {12, " %V"}, {14, "%x"}}), DesignRow(n, {}),
         DesignRow(n, {{1, " %T"}, {5, "%x"}}), DesignRow(n, {{1, " %P"}, {2, " %p"}, {10, "%x"}}),
         DesignRow(n, {{1, " %R"}, {2, " %r"}, {10, "%x"}}),
         DesignRow(n, {{1, " %B"}, {2, " %b"}, {8, "%x"}}), DesignRow(n, {}),
         DesignRow(n, {{1, " Barriers"}, {4, " Segments          "}}),
         DesignRow(n, {{1, " Name"},
                       {2, " Type"},
                       {4, " Name"},
                       {5, " No."},
                       {6, " Heights"},
                       {9, " Length"},
                       {10, " If Wall"},
                       {13, " If Berm"},
                       {14, " Cost"}}),
         DesignRow(n, {{4, " "},
                       {6, " First"},
                       {7, " Average"},
                       {8, " Second"},
                       {10, " Area"},
                       {11, " On"},
                       {12, " Important"},
                       {13, " Volume"}}),
         DesignRow(
             n, {{4, " "}, {6, " Point"}, {8, " Point"}, {11, " Struc?"}, {12, " Reflections?"}, {13, " "}}),
         DesignRow(n, {{4, " "},
                       {6, " %uL"},
                       {7, " %uL"},
                       {8, " %uL"},
                       {9, " %uL"},
                       {10, " %uA"},
                       {13, " %uV"},
                       {14, " $"}}),
         DesignRow(n, {})});
}

} // namespace

// ---- rows

void FBarrierSegDetailsBaseRow::Clear() {
    // Both Recompute methods call this first, so a load that fails halfway leaves zeros and not
    // the figures of an earlier state.
    length.value = firstHeight.value = averageHeight.value = secondHeight.value = 0.0f;
    area.value = volume.value = 0.0f;
    cost = 0.0f;
}

// Expects cleared values, because the average height is not set for a segment without length. The
// heights are passed in, which lets entered and design rows share the same arithmetic.
void FBarrierSegDetailsBaseRow::Compute(const FBarrier& b, const FBarrierPoint& p1, const FBarrierPoint& p2,
                                        float h1, float h2) {
    firstHeight.value = h1;
    secondHeight.value = h2;
    const FSegmentQuantities q = SegmentQuantities(b, p1, p2, h1, h2);
    length.value = q.length;
    area.value = q.area;
    volume.value = q.volume;
    // Guards the division; a segment that adds nothing has length 0 and keeps average 0. Otherwise
    // an area of 1200 over a length of 100 gives an average height of 12.
    if (length.value != 0.0f)
        averageHeight.value = area.value / length.value;
    cost = BarrierCost(b, area.value, volume.value, length.value);
}

void FBarrierSegDetailsBaseRow::WriteCells(tablestream& s) {
    s.Rewind();
    // The blank row ends here, before any object is loaded, so it needs neither a barrier nor a
    // point.
    if (mode == 2) {
        EndRow(s);
        return;
    }
    // Both objects are loaded before the first cell is put, so a failure never leaves a
    // half-written row.
    FLoaded<FBarrier> b(barrier);
    FLoaded<FBarrierPoint> p(firstPoint);
    if (b.Failed(nullptr, kSource, 560) || p.Failed(nullptr, kSource, 565))
        return;
    const bool wall = b->barrierType == 0;
    // Name and type appear on the first segment only; further rows still step over these cells to
    // keep the columns aligned.
    if (mode == 0) {
        PutBlank(s);
        PutString(s, b->name);
    }
    NextCell(s);
    if (mode == 0)
        s.WriteChar(wall ? 'W' : 'B');
    // Two steps: one leaves the type cell, the other skips the empty column 3.
    NextCell(s);
    NextCell(s);
    PutBlank(s);
    PutString(s, p->name);
    NextCell(s);
    s << p->pointNumber;
    PutBlank(s);
    NextCell(s);
    PutQuantity(s, firstHeight, 2);
    PutQuantity(s, averageHeight, 2);
    PutQuantity(s, secondHeight, 2);
    PutQuantity(s, length, 0);
    // Both branches start at column 10 and must end at column 14, where the cost goes. A wall
    // fills area and the two marks and skips volume; a berm skips those three and fills volume.
    if (wall) {
        PutQuantity(s, area, 0);
        s.WriteChar(YesOrBlank(p->onStructure != 0));
        NextCell(s);
        s.WriteChar(YesOrBlank(p->reflections != 0));
        NextCell(s);
        NextCell(s);
    } else {
        NextCell(s);
        NextCell(s);
        NextCell(s);
        PutQuantity(s, volume, 0);
    }
    s.precision(0);
    s << cost;
    PutBlank(s);
    s.precision(1);
    EndRow(s);
}

// The order matters: the first call covers columns 5 to 14, and the second then overrides it for
// the two mark columns, 11 and 12.
void FBarrierSegDetailsBaseRow::FormatCells(TSpreadSheet& sheet, int r) {
    sheet.SetAlign(5, r, 14, r, 1);
    sheet.SetAlign(11, r, 12, r, 2);
    sheet.SetAlign(2, r, 2, r, 2);
}

void FBarrierSegDetailsBaseRow::GetObjects(FObject*& object, PtObject*& second) {
    HandOutHeld(barrier, &firstPoint, object, second);
}

FBarrierSegDetailsRow::FBarrierSegDetailsRow(FBarrier* b, FBarrierPoint* first, FBarrierPoint* second,
                                             int16 mode)
    : FBarrierSegDetailsBaseRow(mode) {
    if (b)
        barrier.SetTarget(b);
    if (first)
        firstPoint.SetTarget(first);
    if (second)
        secondPoint.SetTarget(second);
    // The blank row comes without a second point, so there is no segment to compute.
    if (b && first && second)
        Recompute();
}

void FBarrierSegDetailsRow::Recompute() {
    Clear();
    if (!barrier.HasTarget() || !firstPoint.HasTarget() || !secondPoint.HasTarget())
        return;
    FLoaded<FBarrier> b(barrier);
    if (b.Failed(nullptr, kSource, 400))
        return;
    FLoaded<FBarrierPoint> p1(firstPoint);
    if (p1.Failed(nullptr, kSource, 405))
        return;
    FLoaded<FBarrierPoint> p2(secondPoint);
    if (p2.Failed(nullptr, kSource, 410))
        return;
    // Uses the heights stored in the points, with no design choice applied.
    Compute(*b.get(), *p1.get(), *p2.get(), p1->height.value, p2->height.value);
}

FBarrierSegDetailsPertRow::FBarrierSegDetailsPertRow(FBarrierWrapper* w, FPerturb* e, int16 mode)
    : FBarrierSegDetailsBaseRow(mode) {
    wrapper.SetTarget(w);
    if (w && w->barrier.HasTarget())
        static_cast<PtOnDemandBase&>(barrier) = w->barrier;
    entry.SetTarget(e);
    // The blank row refers to the point that ends the last segment, while the other rows refer to
    // the point that starts theirs.
    if (e)
        static_cast<PtOnDemandBase&>(firstPoint) = mode == 2 ? e->secondPoint : e->firstPoint;
    Recompute();
}

void FBarrierSegDetailsPertRow::Recompute() {
    Clear();
    FLoaded<FBarrierWrapper> w(wrapper);
    if (w.Failed(nullptr, kSource, 450))
        return;
    FLoaded<FBarrier> b(w->barrier);
    if (b.Failed(nullptr, kSource, 455))
        return;
    FLoaded<FPerturb> e(entry);
    if (e.Failed(nullptr, kSource, 460))
        return;
    FLoaded<FBarrierPoint> p1(e->firstPoint);
    if (p1.Failed(nullptr, kSource, 465))
        return;
    FLoaded<FBarrierPoint> p2(e->secondPoint);
    if (p2.Failed(nullptr, kSource, 470))
        return;
    // The second point moves by the same amount as the first. With entered heights 10 and 12 and a
    // choice that raises the first to 14, the shift is 4 and the second height becomes 16.
    const float h1 = p1->GetPerturbedHeight(e->choice);
    const float h2 = p2->height.value + (h1 - p1->height.value);
    Compute(*b.get(), *p1.get(), *p2.get(), h1, h2);
}

// ---- the table

FBarrierSegmentDetailsTable::FBarrierSegmentDetailsTable(FVEPDocument& doc)
    : FDesignTable(doc, 13000, SegmentDetailsDesign(), TakeDesignToShow(DesignToShow)) {}

// Moving nextRow on with each insertion keeps successive rows in order, also when they go into the
// middle of the table.
void FBarrierSegmentDetailsTable::Insert(std::unique_ptr<FSpreadRow> row) {
    Rows().AddAt(std::move(row), nextRow);
    ++nextRow;
}

void FBarrierSegmentDetailsTable::AddWrapperRows(FBarrierWrapper* w) {
    PtLSet<FPerturb>& set = w->perturbations;
    const int32 count = set.Count();
    FPerturb* e = nullptr;
    int16 code = set.Get(e, 0, PtFromStart);
    for (; code == PtOK; code = set.Get(e, 1, PtFromCurrent)) {
        const int32 k = set.Position();
        // The entry's position decides the mode: position 0 carries the barrier's name and type. A
        // barrier with a single entry gets a mode 0 row and, from the same entry, the blank row.
        Insert(std::make_unique<FBarrierSegDetailsPertRow>(w, e, int16(k == 0 ? 0 : 1)));
        if (k + 1 == count)
            Insert(std::make_unique<FBarrierSegDetailsPertRow>(w, e, int16(2)));
        set.PutBack(e);
    }
    if (code != PtOK && code != PtEndOfSet)
        ReportTableDBError(Owner(), code, kSource, 640);
}

void FBarrierSegmentDetailsTable::AddObjectRows(FObject* object, bool) {
    auto* b = dynamic_cast<FBarrier*>(object);
    if (!b)
        return;
    GSSSegIter it(b);
    int segments = 0;
    for (it.First(); it.status == PtOK; it.Next(), ++segments)
        Insert(std::make_unique<FBarrierSegDetailsRow>(b, dynamic_cast<FBarrierPoint*>(it.firstPoint),
                                                       dynamic_cast<FBarrierPoint*>(it.secondPoint),
                                                       int16(segments == 0 ? 0 : 1)));
    // The walk should stop with the end-of-set status; anything else is reported, and the rows
    // made so far stay.
    if (it.status != PtEndOfSet)
        ReportTableDBError(Owner(), it.status, kSource, 680);
    // Added even if the walk gave no segment, so the barrier still has one row by which it can be
    // found later.
    Insert(std::make_unique<FBarrierSegDetailsRow>(b, dynamic_cast<FBarrierPoint*>(it.firstPoint), nullptr,
                                                   int16(2)));
}

void FBarrierSegmentDetailsTable::ForEachShownBarrier(
    const std::function<bool(const PtOnDemandBase& barrier)>& f) {
    if (shownDesign) {
        PtLSet<FBarrierWrapper>& set = shownDesign->wrappers;
        FBarrierWrapper* w = nullptr;
        int16 code = set.Get(w, 0, PtFromStart);
        for (; code == PtOK; code = set.Get(w, 1, PtFromCurrent)) {
            const bool more = f(w->barrier);
            // The wrapper is put back before the early return, so stopping the walk does not leave
            // it held.
            set.PutBack(w);
            if (!more)
                return;
        }
        if (code != PtEndOfSet)
            ReportTableDBError(Owner(), code, kSource, 720);
    } else if (FVEPDocument* doc = GetVEPDocument()) {
        FBarrierAllSet all(doc->GetDatabase());
        FBarrier* b = nullptr;
        int16 code = all.Get(b, 0, PtFromStart);
        for (; code == PtOK; code = all.Get(b, 1, PtFromCurrent)) {
            // This reference lives for one turn of the loop, so f must not keep its address.
            PtOnDemand<FBarrier> ref;
            ref.SetTarget(b);
            const bool more = f(ref);
            all.PutBack(b);
            if (!more)
                return;
        }
        if (code != PtEndOfSet)
            ReportTableDBError(Owner(), code, kSource, 740);
    }
}

void FBarrierSegmentDetailsTable::LoadAllRows() {
    // Starts after the rows already in the list.
    nextRow = Rows().Count();
    AddBarrierRows([this](FBarrierWrapper* w) { AddWrapperRows(w); }, kSource, 760, 780);
}

// Sets nextRow to where the barrier's rows belong, following the order of the walk; its old rows
// must be gone already. With 1 heading row and 3 rows for the only barrier before it, nextRow
// becomes 4. A barrier without rows takes up no space, and one the walk does not meet goes after
// the last barrier's rows.
void FBarrierSegmentDetailsTable::InsertObjectRows(const PtOnDemandBase& ref) {
    int32 index = 0;
    while (index < Rows().Count() && Rows()[index]->GetRowKind() == kRowHeading)
        ++index;
    ForEachShownBarrier([&](const PtOnDemandBase& barrier) {
        if (barrier.SameTarget(ref))
            return false;
        while (index < Rows().Count() && Rows()[index]->GetRowKind() == kRowData) {
            const PtOnDemandBase* own = Rows()[index]->GetObjectRef();
            if (!own || !own->SameTarget(barrier))
                break;
            ++index;
        }
        return true;
    });
    nextRow = index;
}

bool FBarrierSegmentDetailsTable::VnObjectAdded(ViewNotificationStruct* record) {
    // The rows of a shown design come from its wrappers, so a new barrier adds none.
    if (shownDesign)
        return true;
    const int count = Rows().Count();
    // New rows go before a closing empty line: with 20 rows and the last one empty, nextRow is 19.
    nextRow = count > 0 && Rows()[count - 1]->GetRowKind() == kRowEmptyLine ? count - 1 : count;
    return FTableView::VnObjectAdded(record);
}

bool FBarrierSegmentDetailsTable::VnObjectDeleted(ViewNotificationStruct* record) {
    if (!record || !AcceptsObject(record) || !record->object.HasTarget())
        return true;
    FVbxSpreadSheet& sheet = Sheet();
    sheet.SetRedraw(false);
    const bool removed = RemoveObjectRows(record->object);
    // The sheet's row count follows the list only when rows really went.
    if (removed)
        sheet.SetMaxRows(Rows().Count());
    sheet.SetRedraw(true);
    sheet.UpdateVirtualRows();
    return removed;
}

bool FBarrierSegmentDetailsTable::VnObjectChanged(ViewNotificationStruct* record) {
    if (!record || !AcceptsObject(record) || !record->object.HasTarget())
        return true;
    FLoaded<FBarrier> changed(record->object);
    if (changed.Failed(Owner(), kSource, 972))
        return true;
    FBarrierSegDetailsPertRow* first = nullptr;
    bool found = false;
    for (int i = 0; i < Rows().Count() && !found; ++i) {
        const PtOnDemandBase* own = Rows()[i]->GetObjectRef();
        if (Rows()[i]->GetRowKind() == kRowData && own && own->SameTarget(record->object)) {
            found = true;
            // Null when the rows show entered heights, since those are of the other row class.
            first = dynamic_cast<FBarrierSegDetailsPertRow*>(Rows()[i]);
        }
    }
    if (!found)
        return true;
    // With a design the rows come from the barrier's wrapper, kept while its rows are rebuilt.
    FBarrierWrapper* wrapper = nullptr;
    if (shownDesign && first) {
        FLoaded<FBarrierWrapper> w(first->WrapperRef());
        if (w) {
            wrapper = w.get();
            // Must happen before RemoveObjectRows, because the wrapper is reached through one of
            // the rows about to be removed. Forget below is its counterpart.
            wrapper->Remember();
        }
    }
    FVbxSpreadSheet& sheet = Sheet();
    sheet.SetRedraw(false);
    // Removal comes first, then the search for the position, then the new rows; the search counts
    // existing rows, so old ones would shift the result.
    RemoveObjectRows(record->object);
    InsertObjectRows(record->object);
    if (shownDesign) {
        if (wrapper) {
            AddWrapperRows(wrapper);
            wrapper->Forget();
        }
    } else {
        AddObjectRows(changed.get(), false);
    }
    spreadstream s(kRowStreamSize, UnitSystem());
    WriteObjectRows(record->object, s);
    sheet.SetRedraw(true);
    sheet.UpdateVirtualRows();
    return true;
}

bool FBarrierSegmentDetailsTable::VnObjectPerturbed(PerturbNotificationStruct* record) {
    if (!IsShownDesign(record))
        return true;
    bool marked = false;
    for (int i = 0; i < Rows().Count(); ++i) {
        auto* row = dynamic_cast<FBarrierSegDetailsPertRow*>(Rows()[i]);
        if (!row || !row->WrapperRef().SameTarget(record->wrapper))
            continue;
        // With a perturbation given, only the first row of that entry is recomputed and the loop
        // ends; without one, every row of the wrapper is.
        const bool one = record->perturbation.HasTarget();
        if (one && !row->EntryRef().SameTarget(record->perturbation))
            continue;
        row->Recompute();
        // A row not in the sheet gets new figures but no rewrite mark, and does not count towards
        // the notification below.
        if (row->Flags & kRowInSheet) {
            row->Flags |= kRowRewrite;
            marked = true;
        }
        if (one)
            break;
    }
    if (record->other != 0 && marked)
        OnBarrierPerturbed();
    return true;
}
