/*
 * Ranks the barrier segments that matter most at each receiver and shows them with their partial
 * levels. A title row gathers the stored results into one element per barrier point, sorts them by
 * energy and shows the first; the segment rows after it show the following ones. The title owns
 * the elements and the segment rows only point at them, so each new Collect must be followed by
 * handing out fresh pointers. Two title classes differ in where the start energy and the values
 * come from: the heights as entered, or the shown design's current choices. Sums are kept as
 * energies and turned into dB at the end.
 */
#include "TABLES/results/FSoundResultsByBarrierTable.h"

#include "CALCSND/geometry/FReceiverResults.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FReceiver.h"
#include "TABLES/tablestream.h"
#include "platform/sheet/TSpreadSheet.h"

namespace {

constexpr const char* kSource = "..\\TABLES\\SNDBTBL";
constexpr int kColumns = 7;
// The limit includes the segment on the title row, so a receiver takes at most ten rows.
constexpr int kShownSegments = 10;

// Sixteen design rows, three of them extra heading templates. Columns 3 and 7 take the default
// width of 9, so the widths add up to 101.58 characters.
FTableDesign DiagnosisByBarrierDesign() {
    const int n = kColumns;
    return ResultTableDesign(
        n, 3, {31, 5, -1, 31, 11.58, 5, -1},
        {DesignRow(n, {{1, " %O"}, {4, "%x"}, {5, " %D"}}), DesignRow(n, {{1, " %A"}, {4, "%x"}, {5, " %V"}}),
         DesignRow(n, {}), DesignRow(n, {{1, " %T"}, {5, "%x"}}),
         DesignRow(n, {{1, " %P"}, {2, " %p"}, {7, "%x"}}), DesignRow(n, {{1, " %R"}, {2, " %r"}, {7, "%x"}}),
         DesignRow(n, {{1, " %B"}, {2, " %b"}, {5, "%x"}}), DesignRow(n, {}),
         DesignRow(n, {{1, " %M"}, {2, " %m"}, {5, "%x"}}), DesignRow(n, {}),
         DesignRow(n, {{1, " Selected Receivers"}}),
         DesignRow(n, {{1, " Name"},
                       {2, " No."},
                       {3, " Total"},
                       {4, " Important Barriers"},
                       {5, " Important Segments"}}),
         DesignRow(n, {{3, " %c"}, {4, " Name"}, {5, " Name"}, {6, " No."}, {7, " Partial"}}),
         DesignRow(n, {{7, " %c"}}), DesignRow(n, {{3, " dBA"}, {7, " dBA"}}), DesignRow(n, {})});
}

// The steps of a barrier point; false when it cannot be had.
bool Steps(const PtOnDemandBase& ref, int& down, int& choices) {
    FLoaded<FBarrierPoint> p(ref);
    // A reference that names nothing fails here too, but is not reported.
    if (p.Failed(nullptr, kSource, 330))
        return false;
    down = p->perturbationsDown;
    // With 2 steps up and 1 down there are 5 choices, numbered 0 to 4, and the height as entered
    // is choice 2.
    choices = p->perturbationsUp + p->perturbationsDown + 2;
    return true;
}

} // namespace

void BarrierSortElement::UpdateLevel() {
    // Zero has no logarithm, so level then keeps the value it had.
    if (energy > 0.0f)
        level = float(LevelOf(energy));
}

// ---- segment rows

FResultsByBarSegRow::FResultsByBarSegRow(const PtOnDemandBase& r, const PtOnDemandBase& p,
                                         BarrierSortElement* element)
    : element(element) {
    // The assignment goes through the untyped base, because the references passed in do not carry
    // the type of their target.
    static_cast<PtOnDemandBase&>(receiver) = r;
    static_cast<PtOnDemandBase&>(point) = p;
}

void FResultsByBarSegRow::UpdateLevels() {
    if (element)
        element->UpdateLevel();
}

void FResultsByBarSegRow::WriteElement(tablestream& s) {
    // Each part is loaded on its own: if one fails its cells stay blank, while every NextCell is
    // still made, so later values keep their columns.
    FLoaded<FBarrier> barrier(element->barrier);
    FLoaded<FBarrierPoint> p(element->point);
    PutBlank(s);
    if (!barrier.Failed(nullptr, kSource, 640))
        PutString(s, barrier->name);
    NextCell(s);
    const bool havePoint = !p.Failed(nullptr, kSource, 650);
    PutBlank(s);
    if (havePoint)
        PutString(s, p->name);
    NextCell(s);
    if (havePoint) {
        s << p->pointNumber;
        PutBlank(s);
    }
    NextCell(s);
    // One unusable contribution spoils the sum, so the word stands in place of a level that would
    // be too low.
    if (element->invalid)
        s << "invalid";
    else
        s << element->level;
    PutBlank(s);
}

void FResultsByBarSegRow::WriteCells(tablestream& s) {
    s.Rewind();
    // The receiver's name, number and total stand on the title row only; these cells stay empty.
    NextCell(s);
    NextCell(s);
    NextCell(s);
    if (element)
        WriteElement(s);
    NextCell(s);
    PutBlank(s);
    EndRow(s);
}

void FResultsByBarSegRow::FormatCells(TSpreadSheet& sheet, int r) {
    // Columns 2, 3, 6 and 7 hold the numbers: receiver number, total, point number and partial
    // level.
    sheet.SetAlign(2, r, 3, r, 1);
    sheet.SetAlign(6, r, 7, r, 1);
}

void FResultsByBarSegRow::GetObjects(FObject*& object, PtObject*& second) {
    // Title rows inherit this, so each row of a receiver hands out the same receiver and point,
    // both held for the caller.
    HandOutHeld(receiver, &point, object, second);
}

// ---- title rows

FGenericBarrierResultsTitle::FGenericBarrierResultsTitle(FReceiver* r, FPoint* p)
    : FResultsByBarSegRow(PtOnDemandBase(), PtOnDemandBase(), nullptr) {
    // The base was given empty references; the targets are set here from live objects, and a null
    // point leaves its reference empty.
    receiver.SetTarget(r);
    if (p)
        point.SetTarget(p);
}

void FGenericBarrierResultsTitle::UpdateLevels() {
    // While Collect runs, element is still null, so this call does nothing there and the elements
    // get their levels after the sort.
    FResultsByBarSegRow::UpdateLevels();
    if (totalEnergy > 0.0f)
        totalLevel = float(LevelOf(totalEnergy));
}

void FGenericBarrierResultsTitle::WriteCells(tablestream& s) {
    s.Rewind();
    FLoaded<FReceiver> r(receiver);
    FLoaded<PtObject> p(point);
    // The point is not shown, but a row without a loadable point writes no cells, just as one
    // without its receiver.
    if (r.Failed(nullptr, kSource, 560) || p.Failed(nullptr, kSource, 565))
        return;
    PutBlank(s);
    PutString(s, r->name);
    NextCell(s);
    s << r->sequenceNumber;
    PutBlank(s);
    NextCell(s);
    if (invalid)
        s << "invalid";
    else
        s << totalLevel;
    PutBlank(s);
    NextCell(s);
    if (element) {
        WriteElement(s);
    } else {
        // Three steps stand for the three that WriteElement makes, so the row has its full number
        // of cells either way.
        NextCell(s);
        NextCell(s);
        NextCell(s);
    }
    EndRow(s);
}

void FGenericBarrierResultsTitle::AddContribution(float value, const PtOnDemandBase& barrier,
                                                  const PtOnDemandBase& p) {
    BarrierSortElement* found = nullptr;
    for (const auto& e : elements)
        if (e->point.SameTarget(p)) {
            found = e.get();
            break;
        }
    if (!found) {
        elements.push_back(std::make_unique<BarrierSortElement>());
        found = elements.back().get();
        static_cast<PtOnDemandBase&>(found->barrier) = barrier;
        static_cast<PtOnDemandBase&>(found->point) = p;
    }
    // A negative value is a mark and not an energy, so it is never added. Values of 200000 and
    // 300000 for one point sum to 500000, about 57 dB.
    if (value < 0.0f)
        found->invalid = 1;
    else
        found->energy += value;
}

void FGenericBarrierResultsTitle::SortElements() {
    const int n = int(elements.size());
    // A shell sort, largest energy first: ten elements are compared at gaps 5, 2 and 1. Only the
    // owning pointers change places, so the addresses of the elements stay valid.
    for (int gap = n / 2; gap > 0; gap /= 2)
        for (int i = gap; i < n; ++i)
            for (int j = i - gap; j >= 0; j -= gap) {
                if (elements[std::size_t(j)]->energy >= elements[std::size_t(j + gap)]->energy)
                    break;
                std::swap(elements[std::size_t(j)], elements[std::size_t(j + gap)]);
            }
}

void FGenericBarrierResultsTitle::Collect() {
    // This must come before the clear, which destroys what element points to. Segment rows made
    // earlier hold dead pointers from here until SetElement gives them new ones.
    element = nullptr;
    elements.clear();
    totalEnergy = totalLevel = 0.0f;
    invalid = 0;
    if (!receiver.HasTarget())
        return;
    FLoaded<FReceiver> r(receiver);
    if (r.Failed(nullptr, kSource, 410))
        return;
    FLoaded<FReceiverResults> results(r->results);
    if (!results.Failed(nullptr, kSource, 415)) {
        // Invalid results leave no elements: the title row shows "invalid" with empty segment
        // cells.
        if (results->invalid) {
            invalid = 1;
            return;
        }
        if (StartEnergy(*results.get(), totalEnergy)) {
            PtLSet<FPerturbVectorResult>& set = results->perturbResults;
            FPerturbVectorResult* result = nullptr;
            int16 code = set.Get(result, 0, PtFromStart);
            for (; code == PtOK; code = set.Get(result, 1, PtFromCurrent)) {
                float value = 0.0f;
                const bool ok = ValueOf(*result, value);
                if (ok) {
                    if (result->barrierPoint.HasTarget())
                        AddContribution(value, result->barrier, result->barrierPoint);
                    // Where two barriers act together, the full value counts for both points but
                    // only once for the total. The partial levels can therefore sum to more than
                    // the total.
                    if (FBarrierPointOnDemand* second = result->GetSecondBarrierPoint())
                        AddContribution(value, *result->GetSecondBarrier(), *second);
                    if (AddsToTotal()) {
                        if (value < 0.0f)
                            invalid = 1;
                        else
                            totalEnergy += value;
                    }
                }
                // The result goes back to the set before the loop can be left, also when its value
                // could not be had.
                set.PutBack(result);
                if (!ok) {
                    // A failed value ends the walk but is no error of the set, so the code is
                    // changed to keep the check below quiet. What was gathered so far is still
                    // sorted and shown.
                    code = PtEndOfSet;
                    break;
                }
            }
            if (code != PtOK && code != PtEndOfSet)
                ReportTableDBError(nullptr, code, kSource, 470);
            UpdateLevels();
        }
    }
    SortElements();
    // The conversion to dB waits until each sum is complete, since levels cannot be added.
    for (const auto& e : elements)
        e->UpdateLevel();
    element = elements.empty() ? nullptr : elements.front().get();
}

void FGenericBarrierResultsTitle::CollectSegments(
    const std::function<void(std::unique_ptr<FSpreadRow>)>& add) {
    Collect();
    const int shown = std::min(int(elements.size()), kShownSegments);
    // Element 0 is already on the title row, so the loop starts at 1: 14 elements give the title
    // and 9 segment rows.
    for (int k = 1; k < shown; ++k)
        add(std::make_unique<FResultsByBarSegRow>(receiver, point, elements[std::size_t(k)].get()));
}

bool FFixedBarrierResultsTitle::StartEnergy(FReceiverResults& results, float& energy) {
    energy = results.withBarrierEnergy;
    return true;
}

bool FFixedBarrierResultsTitle::ValueOf(FPerturbVectorResult& result, float& value) {
    // The choice of the heights as entered: steps down + 1 of each point.
    int down = 0, choices = 0;
    if (!Steps(result.barrierPoint, down, choices))
        return false;
    std::size_t index = std::size_t(down + 1);
    if (FBarrierPointOnDemand* second = result.GetSecondBarrierPoint()) {
        int down2 = 0, choices2 = 0;
        if (!Steps(*second, down2, choices2))
            return false;
        // The second point's choice runs fastest. With choice 2 for the first point, and choice 3
        // of 5 for the second, the index is 2 * 5 + 3 = 13.
        index = index * std::size_t(choices2) + std::size_t(down2 + 1);
    }
    // Step counts that do not fit the stored results would read past the end; they are reported
    // and end the walk instead.
    if (index >= result.levels.size()) {
        ReportTableDBError(nullptr, PtNotFound, kSource, 360);
        return false;
    }
    value = result.levels[index];
    return true;
}

bool FPerturbableBarrierResultsTitle::StartEnergy(FReceiverResults& results, float& energy) {
    // Without a design there are no current choices to look up, so Collect skips the results and
    // the row has no segments.
    if (!design)
        return false;
    energy = results.unperturbedEnergy;
    return true;
}

bool FPerturbableBarrierResultsTitle::ValueOf(FPerturbVectorResult& result, float& value) {
    return GetPerturbedResult(design, result, value) == PtOK;
}

// ---- the table

FSoundResultsByBarrierTable::FSoundResultsByBarrierTable(FVEPDocument& doc)
    : FReceiverResultsTable(doc, 12800, DiagnosisByBarrierDesign(), TakeDesignToShow(DesignToShow)) {}

void FSoundResultsByBarrierTable::AddObjectRows(FObject* object, bool) {
    auto* r = dynamic_cast<FReceiver*>(object);
    // Receivers not yet calculated get no rows; the loading table counts them for its note.
    if (!r || !r->results.HasTarget())
        return;
    FPoint* p = nullptr;
    const int16 code = r->GetFirstPoint(p);
    if (code != PtOK) {
        // A receiver without any point is passed over silently; other codes are database errors.
        if (code != PtEndOfSet)
            ReportTableDBError(Owner(), code, kSource, 780);
        return;
    }
    std::unique_ptr<FGenericBarrierResultsTitle> title;
    if (shownDesign)
        title = std::make_unique<FPerturbableBarrierResultsTitle>(r, p, shownDesign);
    else
        title = std::make_unique<FFixedBarrierResultsTitle>(r, p);
    // The title has its own reference to the point by now, so the one from GetFirstPoint can be
    // given back.
    r->ReleasePoint(p);
    // The plain pointer outlives the move, because the row list then owns the title. The title
    // must be appended first so that its segments follow it.
    FGenericBarrierResultsTitle* t = title.get();
    AppendRow(std::move(title));
    t->CollectSegments([this](std::unique_ptr<FSpreadRow> row) { AppendRow(std::move(row)); });
}

bool FSoundResultsByBarrierTable::VnObjectChanged(ViewNotificationStruct* record) {
    // A renamed or renumbered receiver shows its new name and number.
    if (record && AcceptsObject(record) && record->object.HasTarget())
        RewriteObjectRows(record->object);
    return true;
}

bool FSoundResultsByBarrierTable::VnObjectPerturbed(PerturbNotificationStruct* record) {
    if (!IsShownDesign(record))
        return true;
    // Each receiver's elements are collected again from the stored energies of the design's current
    // choices, so its rows are those a fresh load would make; the number of rows stays.
    for (int i = 0; i < Rows().Count(); ++i) {
        auto* title = dynamic_cast<FGenericBarrierResultsTitle*>(Rows()[i]);
        // The outer loop passes over the segment rows, which are dealt with together with their
        // title.
        if (!title || title->GetRowKind() != kRowData)
            continue;
        std::vector<FResultsByBarSegRow*> rows{title};
        for (int j = i + 1; j < Rows().Count(); ++j) {
            auto* row = dynamic_cast<FResultsByBarSegRow*>(Rows()[j]);
            if (!row || row->IsTitle())
                break;
            rows.push_back(row);
        }
        // The old texts must be taken before Collect, since writing a segment row reads the
        // element that Collect destroys.
        std::vector<std::string> before;
        for (FResultsByBarSegRow* row : rows)
            before.push_back(SheetText(*row));
        title->Collect();
        // If fewer elements come back than there are rows, the spare rows get null and write empty
        // cells.
        for (std::size_t k = 1; k < rows.size(); ++k)
            rows[k]->SetElement(int(k) < title->ElementCount() ? title->ElementAt(int(k)) : nullptr);
        // Only rows whose text differs are marked, which spares the repaint those that look the
        // same.
        for (std::size_t k = 0; k < rows.size(); ++k)
            MarkIfChanged(*rows[k], before[k]);
    }
    return true;
}
