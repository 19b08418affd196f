/*
 * Lists barriers with their heights, length, area or volume and cost, and ends with a row for the
 * total cost. A barrier's row walks the segments, adds up their quantities and prices the sums;
 * the total then adds the values the rows hold, so a changed row has to be recomputed before the
 * total. Rows built from a wrapper use the heights chosen in a design, while rows built from a
 * barrier alone use the input heights. The notification handlers rely on the total being the last
 * row and on nextRow being the index where the next row goes in.
 */
#include "TABLES/results/FBarrierDetailsTable.h"

#include "CALCSND/geometry/CalcGeometry.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/GIter.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "TABLES/tablestream.h"
#include "platform/sheet/TSpreadSheet.h"

#include <cstdio>

namespace {

constexpr const char* kSource = "..\\TABLES\\BARDTBL";
constexpr int kColumns = 11;

// The numbers paired with the heading texts are columns counted from 1. The rows' WriteCells reach
// the same columns by counting NextCell calls, so a column added or moved here has to be matched
// there.
FTableDesign BarrierDetailsDesign() {
    const int n = kColumns;
    return ResultTableDesign(
        n, 1, {31, 5.37, 8, 8, -1, -1, 8.5, 9.5, 6, 8.36, 9},
        {DesignRow(n, {{1, " %O"}, {6, " %D"}, {8, "%x"}}), DesignRow(n, {{1, " %A"}, {6, " %V"}, {8, "%x"}}),
         DesignRow(n, {}), DesignRow(n, {{1, " %T"}, {4, "%x"}}),
         DesignRow(n, {{1, " %P"}, {2, " %p"}, {9, "%x"}}), DesignRow(n, {{1, " %R"}, {2, " %r"}, {9, "%x"}}),
         DesignRow(n, {{1, " %B"}, {2, " %b"}, {7, "%x"}}), DesignRow(n, {}),
         DesignRow(n, {{1, " Barriers"}}),
         DesignRow(n, {{1, " Name"},
                       {2, " Type"},
                       {3, " Heights along Barrier        "},
                       {6, " Length"},
                       {7, " If Wall"},
                       {8, " If Berm"},
                       {11, " Cost"}}),
         DesignRow(n, {{3, " Min"},
                       {4, " Avg"},
                       {5, " Max"},
                       {7, " Area"},
                       {8, " Volume"},
                       {9, " Top"},
                       {10, " Run:Rise"}}),
         DesignRow(n, {{9, " Width"}}),
         DesignRow(n, {{3, " %uL"},
                       {4, " %uL"},
                       {5, " %uL"},
                       {6, " %uL"},
                       {7, " %uA"},
                       {8, " %uV"},
                       {9, " %uL"},
                       {10, " %uL:%uL"},
                       {11, " $"}}),
         DesignRow(n, {})});
}

} // namespace

// The precision stays set on the stream afterwards, so whoever writes next must set its own.
void PutQuantity(tablestream& s, const Float32Converter& value, int decimals) {
    s.precision(decimals);
    PutConverted(s, value);
    PutBlank(s);
    NextCell(s);
}

// Adding 50 and dropping the remainder rounds a cost to the nearest hundred: 1249 becomes 1299 and
// then 1200, 1250 becomes 1300 and stays 1300.
float RoundCostToHundreds(double cost) {
    const int32 c = int32(cost + 50.0);
    return float(c - c % 100);
}

// Both results are zero for anything but type 1. The slope is the horizontal run for one unit of
// height, and a rise of zero gives slope 0 instead of a division by zero.
void BermShape(const FBarrier& barrier, float& topWidth, float& slope) {
    topWidth = slope = 0.0f;
    if (barrier.barrierType == 1) {
        topWidth = barrier.topWidth.value;
        slope = barrier.rise != 0.0f ? barrier.run / barrier.rise : 0.0f;
    }
}

FSegmentQuantities SegmentQuantities(const FBarrier& barrier, const FPoint& first, const FPoint& second,
                                     float h1, float h2) {
    FSegmentQuantities q;
    // A segment drops out only when neither end is above zero; one that tapers to zero at one end
    // still counts with its full length.
    if (!(h1 > 0.0f || h2 > 0.0f))
        return q;
    float W = 0.0f, s = 0.0f;
    BermShape(barrier, W, s);
    q.counts = true;
    q.length = float(PlanDistance(first, second));
    const float L = q.length;
    // Mean height times length: heights 10 and 14 over a length of 100 give 12 * 100 = 1200. A
    // falling segment works too, as the difference is then negative.
    q.area = float((h1 + (h2 - h1) / 2.0) * L);
    if (barrier.barrierType == 1) {
        const float d = h2 - h1;
        // At height h the cross section is h * W + s * h * h, a top of width W with a sloping side
        // on both edges. The bracket is the mean of that area while the height runs evenly from h1
        // to h2. With W 10, s 2, both heights 6 and L 270, it is 60 + 72 = 132, and the result is
        // 270 * 132 / 27 = 1320.
        q.volume = float(L * (s * d * d / 3.0 + d * W / 2.0 + h1 * (d * s + W) + s * h1 * h1) / 27.0);
    }
    return q;
}

// A wall is priced by area and a berm by volume, both with an extra cost by length. Rounding comes
// last: area 1200 at 25 plus length 100 at 1.5 is 30150, which becomes 30200.
float BarrierCost(const FBarrier& barrier, float area, float volume, float length) {
    const double quantity = barrier.barrierType == 0 ? double(area) * barrier.wallCost.value
                                                     : double(volume) * barrier.bermCost.value;
    return RoundCostToHundreds(quantity + double(length) * barrier.additionalCost.value);
}

// ---- barrier rows

FBarrierDetailsRow::FBarrierDetailsRow(FBarrierWrapper* w) {
    // The wrapper is kept beside the barrier because its presence makes Walk take the design's
    // perturbed heights.
    wrapper.SetTarget(w);
    if (w && w->barrier.HasTarget())
        static_cast<PtOnDemandBase&>(barrier) = w->barrier;
    Recompute();
}

FBarrierDetailsRow::FBarrierDetailsRow(FBarrier* b) {
    barrier.SetTarget(b);
    Recompute();
}

void FBarrierDetailsRow::Recompute() {
    // Walk adds to these fields, so they must start at zero on every recompute. A failed load
    // below then leaves a row of zeros instead of old figures.
    length.value = minimumHeight.value = averageHeight.value = maximumHeight.value = 0.0f;
    area.value = volume.value = 0.0f;
    cost = 0.0f;
    FLoaded<FBarrierWrapper> w(wrapper);
    // Having no wrapper is normal for a row made from a barrier alone; only a wrapper that is
    // named but fails to load stops here.
    if (wrapper.HasTarget() && w.Failed(nullptr, kSource, 410))
        return;
    FLoaded<FBarrier> b(barrier);
    if (b.Failed(nullptr, kSource, 420))
        return;
    Walk(*b.get(), w.get());
    // Dividing area by length weights the average by segment length: 100 at height 10 and 300 at
    // height 20 give 7000 / 400 = 17.5, not 15. With no counted segment the average stays zero.
    if (length.value != 0.0f)
        averageHeight.value = area.value / length.value;
    cost = BarrierCost(*b.get(), area.value, volume.value, length.value);
}

void FBarrierDetailsRow::Walk(FBarrier& b, FBarrierWrapper* w) {
    bool first = true;
    const auto add = [&](const FPoint& p1, const FPoint& p2, float h1, float h2) {
        const FSegmentQuantities q = SegmentQuantities(b, p1, p2, h1, h2);
        if (!q.counts)
            return;
        float& lo = minimumHeight.value;
        float& hi = maximumHeight.value;
        // The extremes start from the first counted segment, since a minimum starting at the zero
        // set by Recompute could never rise above it.
        if (first)
            lo = hi = h1;
        first = false;
        if (lo > h1)
            lo = h1;
        if (lo > h2)
            lo = h2;
        if (hi < h1)
            hi = h1;
        if (hi < h2)
            hi = h2;
        length.value += q.length;
        area.value += q.area;
        volume.value += q.volume;
    };
    if (!w) {
        GSSSegIter it(&b);
        for (it.First(); it.status == PtOK; it.Next()) {
            auto* p1 = dynamic_cast<FBarrierPoint*>(it.firstPoint);
            auto* p2 = dynamic_cast<FBarrierPoint*>(it.secondPoint);
            if (p1 && p2)
                add(*p1, *p2, p1->height.value, p2->height.value);
        }
        // The loop stops on any status but PtOK, and only the end of the set is a normal stop.
        // After an error the sums gathered so far remain.
        if (it.status != PtEndOfSet)
            ReportTableDBError(nullptr, it.status, kSource, 470);
        return;
    }
    PtLSet<FPerturb>& set = w->perturbations;
    FPerturb* entry = nullptr;
    int16 code = set.Get(entry, 0, PtFromStart);
    for (; code == PtOK; code = set.Get(entry, 1, PtFromCurrent)) {
        FLoaded<FBarrierPoint> p1(entry->firstPoint);
        FLoaded<FBarrierPoint> p2(entry->secondPoint);
        // The choice is copied and both points are loaded before the entry goes back to the set,
        // because the entry is not to be used after PutBack. Returning it ahead of the load check
        // also covers the early exit.
        const int16 n = entry->choice;
        set.PutBack(entry);
        if (p1.Failed(nullptr, kSource, 500) || p2.Failed(nullptr, kSource, 505)) {
            code = PtEndOfSet;
            break;
        }
        const float h1 = p1->GetPerturbedHeight(n);
        // The second end moves by as much as the first, so the top keeps its input slant: input
        // heights 10 and 12 with a perturbed first height of 14 give 16 at the second end.
        const float h2 = p2->height.value + (h1 - p1->height.value);
        add(*p1.get(), *p2.get(), h1, h2);
    }
    if (code != PtOK && code != PtEndOfSet)
        ReportTableDBError(nullptr, code, kSource, 520);
}

void FBarrierDetailsRow::WriteCells(tablestream& s) {
    s.Rewind();
    FLoaded<FBarrier> b(barrier);
    if (b.Failed(nullptr, kSource, 560))
        return;
    const bool wall = b->barrierType == 0;
    PutBlank(s);
    PutString(s, b->name);
    NextCell(s);
    s.WriteChar(wall ? 'W' : 'B');
    NextCell(s);
    PutQuantity(s, minimumHeight, 2);
    PutQuantity(s, averageHeight, 2);
    PutQuantity(s, maximumHeight, 2);
    PutQuantity(s, length, 0);
    // Both branches must end at column 11 for the cost. A wall fills the area and skips volume,
    // top width and slope; a berm skips the area and fills those three.
    if (wall) {
        PutQuantity(s, area, 0);
        NextCell(s);
        NextCell(s);
        NextCell(s);
    } else {
        NextCell(s);
        PutQuantity(s, volume, 0);
        PutQuantity(s, b->topWidth, 0);
        // Both as stored, without units.
        char slope[30];
        std::snprintf(slope, sizeof slope, "%.1f:%.1f", double(b->run), double(b->rise));
        s.PutText(slope);
        PutBlank(s);
        NextCell(s);
    }
    s.precision(0);
    s << cost;
    PutBlank(s);
    // The cells above leave the precision at 0, so it is set back to 1 for whatever uses the
    // stream next.
    s.precision(1);
    EndRow(s);
}

void FBarrierDetailsRow::FormatCells(TSpreadSheet& sheet, int r) {
    sheet.SetAlign(3, r, 11, r, 1);
    sheet.SetAlign(2, r, 2, r, 2);
}

void FBarrierDetailsRow::GetObjects(FObject*& object, PtObject*& secondObject) {
    // The row names its barrier alone.
    HandOutHeld(barrier, nullptr, object, secondObject);
}

// ---- the total

void FTotalCostRow::Recompute() {
    total = 0.0f;
    for (int i = 0; i < rows.Count(); ++i)
        total = float(total + rows[i]->GetValue());
}

void FTotalCostRow::WriteCells(tablestream& s) {
    s.Rewind();
    // Nine empty cells put the label in column 10, right beside the sum in the cost column.
    for (int c = 1; c <= 9; ++c)
        NextCell(s);
    s.PutText("Total Cost");
    if (s.IsSheet())
        s << "  ";
    NextCell(s);
    s.precision(0);
    s << total;
    PutBlank(s);
    s.precision(1);
    EndRow(s);
}

void FTotalCostRow::FormatCells(TSpreadSheet& sheet, int r) {
    sheet.SetAlign(10, r, 10, r, 1);
    sheet.SetBold(10, r, 10, r, true);
    sheet.SetAlign(11, r, 11, r, 1);
}

// ---- the table

FBarrierDetailsTable::FBarrierDetailsTable(FVEPDocument& doc)
    : FDesignTable(doc, 12900, BarrierDetailsDesign(), TakeDesignToShow(DesignToShow)) {}

void FBarrierDetailsTable::AddObjectRows(FObject* object, bool) {
    // A design's barriers come as wrappers (AddWrapperRows).
    auto* b = dynamic_cast<FBarrier*>(object);
    if (!b)
        return;
    Rows().AddAt(std::make_unique<FBarrierDetailsRow>(b), nextRow);
    ++nextRow;
}

void FBarrierDetailsTable::LoadAllRows() {
    nextRow = Rows().Count();
    AddBarrierRows([this](FBarrierWrapper* w) { AddWrapperRows(w); }, kSource, 740, 760);
    // The total goes in after the barrier rows because TotalRow looks for it only in the last
    // place.
    Rows().AddAt(std::make_unique<FTotalCostRow>(Rows()), nextRow);
    ++nextRow;
}

void FBarrierDetailsTable::AddWrapperRows(FBarrierWrapper* wrapper) {
    Rows().AddAt(std::make_unique<FBarrierDetailsRow>(wrapper), nextRow);
    ++nextRow;
}

FTotalCostRow* FBarrierDetailsTable::TotalRow() {
    return Rows().Count() ? dynamic_cast<FTotalCostRow*>(Rows()[Rows().Count() - 1]) : nullptr;
}

void FBarrierDetailsTable::RewriteTotal() {
    FTotalCostRow* total = TotalRow();
    if (!total)
        return;
    total->Recompute();
    if (total->Flags & kRowInSheet) {
        // WriteRow counts rows from 1, so the row count itself is the number of the last row, the
        // total.
        spreadstream s(kRowStreamSize, UnitSystem());
        Rows().WriteRow(&Sheet(), Rows().Count(), s);
    }
}

bool FBarrierDetailsTable::VnObjectAdded(ViewNotificationStruct* record) {
    // A new barrier belongs to no design.
    if (shownDesign || !record || !AcceptsObject(record) || !record->object.HasTarget())
        return true;
    // This is the index of the total row, so the new barrier goes in before it and the total stays
    // last. With three barriers and a total, nextRow is 3; AddObjectRows makes it 4, and the added
    // row is found at index 3.
    nextRow = Rows().Count() - 1;
    FLoaded<FBarrier> b(record->object);
    if (b.Failed(Owner(), kSource, 1170))
        return true;
    AddObjectRows(b.get(), true);
    FSpreadRow* added = Rows()[nextRow - 1];
    FVbxSpreadSheet& sheet = Sheet();
    sheet.SetRedraw(false);
    spreadstream s(kRowStreamSize, UnitSystem());
    WriteObjectRows(record->object, s);
    added->Flags |= kRowInSheet;
    RewriteTotal();
    sheet.SetRedraw(true);
    sheet.UpdateVirtualRows();
    return true;
}

bool FBarrierDetailsTable::VnObjectDeleted(ViewNotificationStruct* record) {
    if (!record || !AcceptsObject(record) || !record->object.HasTarget())
        return true;
    FVbxSpreadSheet& sheet = Sheet();
    sheet.SetRedraw(false);
    const int before = Rows().Count();
    const bool removed = RemoveObjectRows(record->object);
    if (removed) {
        // The insertion index moves back by as many rows as were removed, to keep pointing past
        // the end of the shorter list.
        nextRow -= before - Rows().Count();
        RewriteTotal();
        sheet.SetMaxRows(Rows().Count());
    }
    sheet.SetRedraw(true);
    sheet.UpdateVirtualRows();
    return removed;
}

bool FBarrierDetailsTable::VnObjectChanged(ViewNotificationStruct* record) {
    if (!record || !AcceptsObject(record) || !record->object.HasTarget())
        return true;
    FVbxSpreadSheet& sheet = Sheet();
    sheet.SetRedraw(false);
    spreadstream s(kRowStreamSize, UnitSystem());
    for (int i = 0; i < Rows().Count(); ++i) {
        FSpreadRow* row = Rows()[i];
        const PtOnDemandBase* ref = row->GetObjectRef();
        // The kind and reference checks pass over rows that show no barrier data, and the search
        // ends at the first row of the changed barrier.
        if (row->GetRowKind() != kRowData || !ref || !ref->HasTarget() || !ref->SameTarget(record->object))
            continue;
        row->Recompute();
        if (row->Flags & kRowInSheet)
            Rows().WriteRow(&sheet, i + 1, s);
        RewriteTotal();
        sheet.SetMaxRows(Rows().Count());
        break;
    }
    sheet.SetRedraw(true);
    return true;
}

bool FBarrierDetailsTable::VnObjectPerturbed(PerturbNotificationStruct* record) {
    if (!IsShownDesign(record))
        return true;
    bool marked = false;
    for (int i = 0; i < Rows().Count(); ++i) {
        auto* row = dynamic_cast<FBarrierDetailsRow*>(Rows()[i]);
        // Rows are matched by wrapper, not by barrier, since the perturbed heights belong to the
        // wrapper.
        if (!row || !row->WrapperRef().HasTarget() || !row->WrapperRef().SameTarget(record->wrapper))
            continue;
        row->Recompute();
        if (row->Flags & kRowInSheet) {
            // The row is only marked here, not written as in VnObjectChanged. The total is
            // recomputed after it and marked in the same way.
            row->Flags |= kRowRewrite;
            marked = true;
        }
        if (FTotalCostRow* total = TotalRow()) {
            total->Recompute();
            if (total->Flags & kRowInSheet) {
                total->Flags |= kRowRewrite;
                marked = true;
            }
        }
        break;
    }
    // When other is zero the marks are left standing and OnBarrierPerturbed is not called; it is
    // also skipped when no row in the sheet was touched.
    if (record->other != 0 && marked)
        OnBarrierPerturbed();
    return true;
}
