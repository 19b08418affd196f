/*
 * Turns stored sound energies into one row per receiver point and closes the table with a
 * dwelling-unit block summed from those rows. AddObjectRows appends the receiver rows, each of
 * which computes its values when it is constructed, and AfterLoad appends the block behind them.
 * The summary lines share the table's row list and read the values held in the rows, not the
 * receivers. A row must therefore be up to date before the sums are computed, and the notification
 * handlers follow that order: rows first, then RecomputeDwellingSums.
 */
#include "TABLES/results/FSoundResultsByReceiverTable.h"

#include "CALCSND/geometry/FReceiverResults.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FReceiver.h"
#include "TABLES/tablestream.h"
#include "platform/sheet/TSpreadSheet.h"

#include <cmath>

namespace {

constexpr const char* kSource = "..\\TABLES\\SNDRTBL";
constexpr int kColumns = 13;

// The codes are those ComputeLevels sets: 1 for the level criterion, 2 for the substantial
// increase, 3 when both are reached.
const char* ImpactText(int16 type) {
    switch (type) {
    case 0:
        return "----";
    case 1:
        return "Snd Lvl";
    case 2:
        return "Sub'l Inc";
    case 3:
        return "Both";
    default:
        return "????";
    }
}

// A value cell: the value, then the sheet's blank.
template <class V> void PutValue(tablestream& s, V value) {
    s << value;
    PutBlank(s);
    NextCell(s);
}

// A whole-dB criterion: no decimals, then back to one.
void PutCriterion(tablestream& s, float value) {
    s.precision(0);
    s << value;
    // The stream keeps its precision from cell to cell, so without this the next level in the row
    // would lose its decimal.
    s.precision(1);
    PutBlank(s);
    NextCell(s);
}

// An invalid row holds zeros in its level fields; the word keeps them from being read as levels.
void PutLevelOrInvalid(tablestream& s, bool invalid, float value) {
    if (invalid)
        s << "invalid";
    else
        s << value;
    PutBlank(s);
    NextCell(s);
}

FTableDesign SoundLevelsDesign() {
    const int n = kColumns;
    // The width list has one entry per column, and the columns must stay in step with the cells
    // WriteCells puts out. The pavement note is one sentence spread over three heading rows in
    // column 9, so those rows have to stay together and in order.
    return ResultTableDesign(
        n, 3, {31, 5, -1, -1, 9.88, -1, 9.88, 8.75, -1, 9.88, 9.88, -1, 9.88},
        {DesignRow(n, {{1, " %O"}, {5, "%x"}, {10, " %D"}, {12, "%x"}}),
         DesignRow(n, {{1, " %A"}, {5, "%x"}, {10, " %V"}, {12, "%x"}}), DesignRow(n, {}),
         DesignRow(n, {{1, " %T"}, {3, "%x"}}), DesignRow(n, {{1, " %P"}, {3, " %p"}, {9, "%x"}}),
         DesignRow(n, {{1, " %R"}, {3, " %r"}, {9, "%x"}}),
         DesignRow(n,
                   {{1, " %B"}, {3, " %b"}, {7, "%x"}, {9, "Average pavement type shall be used unless "}}),
         DesignRow(n, {{9, "a State highway agency substantiates the use "}}),
         DesignRow(n, {{1, " %M"}, {3, " %m"}, {7, "%x"}, {9, "of a different type with approval of KOLM."}}),
         DesignRow(n, {}), DesignRow(n, {{1, " Receiver"}}),
         DesignRow(n, {{1, " Name"},
                       {2, " No."},
                       {3, " #DUs"},
                       {4, " Existing"},
                       {5, " No Barrier          "},
                       {10, " With Barrier         "}}),
         DesignRow(n, {{4, " %c"},
                       {5, " %c"},
                       {7, " Increase over existing"},
                       {9, " Type"},
                       {10, " Calculated"},
                       {11, " Noise Reduction     "}}),
         DesignRow(n, {{5, " Calculated"},
                       {6, "Crit'n"},
                       {7, " Calculated"},
                       {8, " Crit'n"},
                       {9, " Impact"},
                       {10, " %c"},
                       {11, " Calculated"},
                       {12, " Goal"},
                       {13, " Calculated"}}),
         DesignRow(n, {{8, " Sub'l Inc"}, {9, " "}, {13, " minus"}}), DesignRow(n, {{13, " Goal"}}),
         DesignRow(n, {{4, " dBA"},
                       {5, " dBA"},
                       {6, " dBA"},
                       {7, " dB"},
                       {8, " dB"},
                       {10, " dBA"},
                       {11, " dB"},
                       {12, " dB"},
                       {13, " dB"}}),
         DesignRow(n, {})});
}

// Border words from the columns (from 1) of each type.
std::vector<uint16_t> Borders(std::initializer_list<std::pair<uint16_t, std::vector<int>>> types) {
    // Types are combined bit by bit: a column listed under both 2 and 8 ends with 10. Columns must
    // lie between 1 and kColumns, as the index is not checked.
    std::vector<uint16_t> words(kColumns, 0);
    for (const auto& [type, columns] : types)
        for (int c : columns)
            words[std::size_t(c - 1)] |= type;
    return words;
}

// Both ends are included: Range(7, 12) gives six columns. The result is empty when first is
// greater than last.
std::vector<int> Range(int first, int last) {
    std::vector<int> columns;
    for (int c = first; c <= last; ++c)
        columns.push_back(c);
    return columns;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// The cast cuts toward zero after the offset is added: 65.26 becomes 653.101, then 653, then 65.3,
// while 65.24 becomes 652.901, then 652, then 65.2.
float Tenth(double x) {
    return float(int32((x + 0.0501) * 10)) / 10.0f;
}

// ---- a receiver's row

FResultsByReceiverRow::FResultsByReceiverRow(FReceiver* r, FPoint* p, FBarrierDesign* design)
    : design(design) {
    receiver.SetTarget(r);
    if (p)
        point.SetTarget(p);
    // Build chooses its energy source by design, which the initializer list has already set.
    Build(r);
}

// Keeps the same design pointer and reads the receiver afresh. If the receiver can't be loaded,
// the row keeps its earlier values.
void FResultsByReceiverRow::Recompute() {
    FLoaded<FReceiver> r(receiver);
    if (r.Failed(nullptr, kSource, 410))
        return;
    Build(r.get());
}

// Runs at construction and again from Recompute, so it first clears what an earlier run left.
// Dwelling units and goal are taken before the results are loaded, because WriteCells prints them
// even for an invalid row.
void FResultsByReceiverRow::Build(FReceiver* r) {
    noBarrierLevel = increase = withBarrierLevel = noiseReduction = reductionMinusGoal = 0.0f;
    withBarrierEnergy = 0.0f;
    impactType = 0;
    invalid = 0;
    dwellingUnits = r->dwellingUnits;
    goal = r->noiseReductionGoal;
    FLoaded<FReceiverResults> results(r->results);
    if (results.Failed(nullptr, kSource, 431))
        return;
    if (results->invalid) {
        invalid = 1;
        return;
    }
    // Only a positive energy is turned into a level; otherwise the level stays at the 0 set above.
    if (results->noBarrierEnergy > 0.0f)
        noBarrierLevel = Tenth(LevelOf(results->noBarrierEnergy));
    // Without a design the stored with-barrier energy is already the whole sum. With one, the sum
    // starts at the unperturbed energy and gains one value per perturbation result: 2.0 with
    // values 0.5 and 0.25 gives 2.75.
    if (!design) {
        withBarrierEnergy = results->withBarrierEnergy;
    } else {
        withBarrierEnergy = results->unperturbedEnergy;
        PtLSet<FPerturbVectorResult>& set = results->perturbResults;
        FPerturbVectorResult* result = nullptr;
        for (int16 code = set.Get(result, 0, PtFromStart); code == PtOK;
             code = set.Get(result, 1, PtFromCurrent)) {
            float value = 0.0f;
            const int16 got = GetPerturbedResult(design, *result, value);
            // Put back before either break below, so leaving the loop early keeps no record
            // checked out. The value has been copied out by then.
            set.PutBack(result);
            if (got != PtOK)
                break;
            // A negative value can't be added as an energy, so it makes the whole row invalid and
            // its level cells show the word.
            if (value < 0.0f) {
                invalid = 1;
                break;
            }
            withBarrierEnergy += value;
        }
    }
    ComputeLevels(r);
}

// The levels are already rounded to tenths here, so the noise reduction agrees with the two
// printed levels: 65.26 and 58.14 are held as 65.3 and 58.1 and give 7.2, where the unrounded
// values would give 7.12.
void FResultsByReceiverRow::ComputeLevels(FReceiver* r) {
    if (withBarrierEnergy > 0.0f)
        withBarrierLevel = Tenth(LevelOf(withBarrierEnergy));
    increase = noBarrierLevel - r->existingLevel;
    impactType = noBarrierLevel >= r->impactCriterion ? 1 : 0;
    // The increase counts only when there is an existing level above zero. With existing 55,
    // no-barrier 67, criterion 66 and substantial increase 10, the type is first 1 and then 3;
    // with criterion 70 it goes from 0 to 2.
    if (r->existingLevel > 0.0f && increase >= r->substantialIncrease)
        impactType = impactType == 1 ? 3 : 2;
    noiseReduction = noBarrierLevel - withBarrierLevel;
    reductionMinusGoal = noiseReduction - goal;
}

// Name, number, existing level and criteria are read from the receiver at the time of writing,
// while the levels, dwelling units and goal are those Build stored. Cells must be written in
// column order, as the stream only moves forward.
void FResultsByReceiverRow::WriteCells(tablestream& s) {
    s.Rewind();
    FLoaded<FReceiver> r(receiver);
    FLoaded<PtObject> p(point);
    if (r.Failed(nullptr, kSource, 520) || p.Failed(nullptr, kSource, 525))
        return;
    PutBlank(s);
    PutString(s, r->name);
    NextCell(s);
    PutValue(s, r->sequenceNumber);
    PutValue(s, dwellingUnits);
    PutValue(s, r->existingLevel);
    PutLevelOrInvalid(s, invalid, noBarrierLevel);
    PutCriterion(s, r->impactCriterion);
    PutLevelOrInvalid(s, invalid, increase);
    PutCriterion(s, r->substantialIncrease);
    PutBlank(s);
    if (invalid)
        s << "invalid";
    else
        s.PutText(ImpactText(impactType));
    NextCell(s);
    PutLevelOrInvalid(s, invalid, withBarrierLevel);
    PutLevelOrInvalid(s, invalid, noiseReduction);
    PutCriterion(s, goal);
    // Written out here because PutLevelOrInvalid would move on to another cell, and the thirteenth
    // is closed by EndRow.
    if (invalid)
        s << "invalid";
    else
        s << reductionMinusGoal;
    PutBlank(s);
    EndRow(s);
}

void FResultsByReceiverRow::FormatCells(TSpreadSheet& sheet, int r) {
    sheet.SetAlign(2, r, 13, r, 1);
    // Must follow the call above, which also covers column 9: the impact type is text among
    // numbers.
    sheet.SetAlign(9, r, 9, r, 0);
}

void FResultsByReceiverRow::GetObjects(FObject*& object, PtObject*& second) {
    HandOutHeld(receiver, &point, object, second);
}

// ---- the dwelling-unit block

FDwellingTitleLine::FDwellingTitleLine(std::string text, int32 columns, std::vector<uint16_t> borders)
    : text(std::move(text)), columns(columns), borders(std::move(borders)) {
    // Guarantees one word per column, so WriteToSheet can index without a check; missing words
    // become 0 and surplus ones are dropped. The member is named through this because the
    // parameter has been moved from.
    this->borders.resize(std::size_t(columns), 0);
}

void FDwellingTitleLine::WriteToSheet(TSpreadSheet& sheet, int r, tablestream&) {
    for (int c = 1; c <= columns; ++c)
        sheet.SetBorder(c, r, borders[std::size_t(c - 1)]);
    sheet.SetBlockText(1, r, -1, r, text);
    // The block's headings are wider than the level columns under them.
    for (int c = 1; c <= columns; ++c)
        sheet.LetTextRunOn(c, r);
}

void FDwellingSeparatorRow::WriteToSheet(TSpreadSheet& sheet, int r, tablestream& s) {
    FSeparatorRow::WriteToSheet(sheet, r, s);
    // With thirteen columns and split 6, columns 1 to 5 and 7 to 12 get border 2 and column 6 gets
    // none. The last column keeps what the base call gave it.
    for (int c = 1; c < columns; ++c)
        sheet.SetBorder(c, r, c == split ? 0 : 2);
}

// Clears the old sums first, so it can be run again at any time. Separators, titles and summary
// lines are in the same list and are skipped by the cast. The average is per row and not weighted
// by dwelling units: rows with 1 and 20 units and reductions of 4 and 8 give a total of 21 and an
// average of 6.
void FDwellingSumLine::ComputeSums() {
    total = 0;
    minimum = average = maximum = sum = 0.0f;
    count = 0;
    for (int i = 0; i < rows.Count(); ++i) {
        auto* row = dynamic_cast<FResultsByReceiverRow*>(rows[i]);
        if (!row || row->GetRowKind() != kRowData || !AcceptsRow(*row))
            continue;
        total = int16(total + row->DwellingUnits());
        const float x = row->NoiseReduction();
        // The first accepted row sets both ends; starting from 0 would hold the minimum at 0 when
        // all reductions are positive.
        if (count == 0)
            minimum = maximum = x;
        sum += x;
        ++count;
        if (minimum > x)
            minimum = x;
        if (maximum < x)
            maximum = x;
    }
    // With no accepted row the average stays 0, and so do the other figures.
    if (count != 0)
        average = sum / count;
}

void FDwellingSumLine::WriteCells(tablestream& s) {
    s.Rewind();
    PutBlank(s);
    s.PutText(GetLabel());
    NextCell(s);
    NextCell(s);
    PutValue(s, total);
    PutValue(s, minimum);
    PutValue(s, average);
    s << maximum;
    PutBlank(s);
    // The maximum stands in column 6, so seven steps lead to column 13, where the row ends.
    for (int c = 6; c < kColumns; ++c)
        NextCell(s);
    EndRow(s);
}

void FDwellingSumLine::FormatCells(TSpreadSheet& sheet, int r) {
    sheet.SetAlign(3, r, 6, r, 1);
}

void FDwellingSumLine::WriteToSheet(TSpreadSheet& sheet, int r, tablestream& s) {
    FormatCells(sheet, r);
    sheet.SetBorder(1, r, 2);
    for (int c = 7; c <= 12; ++c)
        sheet.SetBorder(c, r, 6);
    sheet.SetBorder(13, r, 4);
    s.Rewind();
    WriteCells(s);
    sheet.SetBlockText(1, r, -1, r, s.Str());
    s.Rewind();
}

// ---- the table

FSoundResultsByReceiverTable::FSoundResultsByReceiverTable(FVEPDocument& doc)
    : FReceiverResultsTable(doc, 12600, SoundLevelsDesign(), TakeDesignToShow(DesignToShow)) {}

// Receivers without stored results get no row, and a receiver with several points gets one row for
// each.
void FSoundResultsByReceiverTable::AddObjectRows(FObject* object, bool) {
    auto* r = dynamic_cast<FReceiver*>(object);
    if (!r || !r->results.HasTarget())
        return;
    FPoint* p = nullptr;
    int16 code = r->GetFirstPoint(p);
    for (; code == PtOK; code = r->GetNextPoint(p)) {
        if (shownDesign)
            AppendRow(std::make_unique<FPerturbableReceiverResultsRow>(r, p, shownDesign));
        else
            AppendRow(std::make_unique<FFixedReceiverResultsRow>(r, p));
        // The row refers to the point through its own reference, so the walk gives up its hold
        // before asking for the next point.
        r->ReleasePoint(p);
    }
    // PtEndOfSet is the normal way out of the walk; other codes are reported, and rows appended so
    // far stay.
    if (code != PtOK && code != PtEndOfSet)
        ReportTableDBError(Owner(), code, kSource, 760);
}

// PrintGroups depends on this order: a separator right above the first title line, the titles
// before the sums, and a title line at the very end.
void FSoundResultsByReceiverTable::AfterLoad() {
    const int32 n = ColumnCount();
    AppendRow(std::make_unique<FSeparatorRow>(n));
    AppendRow(std::make_unique<FDwellingTitleLine>(
        " Dwelling Units\t\t # DUs\t Noise Reduction\t\t\t\t\t\t\t\t\t\r\n", n,
        Borders({{2, Join({1, 5}, Range(7, 12))}, {8, Join(Range(1, 3), Range(7, 13))}})));
    AppendRow(
        std::make_unique<FDwellingTitleLine>("\t\t\t Min\t Avg\t Max\t\t\t\t\t\t\t\r\n", n,
                                             Borders({{2, Join({1}, Range(7, 12))}, {8, Range(7, 13)}})));
    AppendRow(
        std::make_unique<FDwellingTitleLine>("\t\t\t dB\t dB\t dB\t\t\t\t\t\t\t\r\n", n,
                                             Borders({{2, Join({1}, Range(7, 12))}, {8, Range(7, 13)}})));
    AppendRow(std::make_unique<FDwellingSeparatorRow>(n, 6));
    for (int k = 0; k < 3; ++k) {
        std::unique_ptr<FDwellingSumLine> line;
        if (k == 0)
            line = std::make_unique<FDwellingSumAllLine>(Rows());
        else if (k == 1)
            line = std::make_unique<FDwellingSumImpactedLine>(Rows());
        else
            line = std::make_unique<FDwellingSumNRGoalLine>(Rows());
        line->ComputeSums();
        AppendRow(std::move(line));
    }
    // Twelve tabs make thirteen empty cells, so this line carries only borders.
    AppendRow(std::make_unique<FDwellingTitleLine>(std::string(12, '\t') + "\r\n", n,
                                                   Borders({{1, Range(1, 13)}, {4, Range(7, 13)}})));
}

std::vector<TSheetPrintSpec::Group> FSoundResultsByReceiverTable::PrintGroups() {
    std::vector<TSheetPrintSpec::Group> groups = FReceiverResultsTable::PrintGroups();
    // The dwelling-unit block, from the line above its titles to its closing line, under its own titles.
    int first = -1, sums = -1, last = -1;
    for (int i = 0; i < Rows().Count(); ++i) {
        FSpreadRow* row = Rows()[i];
        if (dynamic_cast<FDwellingTitleLine*>(row)) {
            // Only the first title line sets the start; the closing line is of the same type and
            // just moves the end.
            if (first < 0)
                first = i > 0 && dynamic_cast<FSeparatorRow*>(Rows()[i - 1]) ? i - 1 : i;
            last = i;
        } else if (dynamic_cast<FDwellingSumLine*>(row)) {
            if (sums < 0)
                sums = i;
            last = i;
        }
    }
    // Rows in a group count from 1. With the separator at index 10, titles at 11 to 13, the split
    // line at 14, sums at 15 to 17 and the closing line at 18, the group is 11 to 19 with 5 title
    // rows.
    if (first >= 0 && sums > first)
        groups.push_back({first + 1, last + 1, sums - first});
    return groups;
}

void FSoundResultsByReceiverTable::RecomputeDwellingSums() {
    for (int i = 0; i < Rows().Count(); ++i)
        if (auto* line = dynamic_cast<FDwellingSumLine*>(Rows()[i])) {
            const std::string before = SheetText(*line);
            line->ComputeSums();
            MarkIfChanged(*line, before);
        }
}

bool FSoundResultsByReceiverTable::VnObjectDeleted(ViewNotificationStruct* record) {
    // The base call comes first because ComputeSums walks the row list and would still count rows
    // that had not been removed.
    const bool removed = FReceiverResultsTable::VnObjectDeleted(record);
    // The sums no longer count the receiver.
    if (removed) {
        RecomputeDwellingSums();
        OnBarrierPerturbed();
    }
    return removed;
}

bool FSoundResultsByReceiverTable::VnObjectChanged(ViewNotificationStruct* record) {
    if (!record || !AcceptsObject(record) || !record->object.HasTarget())
        return true;
    // The receiver's criteria, goal and dwelling units may have changed: its row and the sums follow.
    bool any = false;
    for (int i = 0; i < Rows().Count(); ++i) {
        FSpreadRow* row = Rows()[i];
        const PtOnDemandBase* ref = row->GetObjectRef();
        // The loop doesn't stop at the first match, since a receiver has a row for each of its
        // points.
        if (row->GetRowKind() == kRowData && ref && ref->HasTarget() && ref->SameTarget(record->object)) {
            row->Recompute();
            // The row is marked without comparing texts: WriteCells reads the name and criteria
            // from the changed receiver, so a text taken here before Recompute would already show
            // them. Rows not yet in the sheet need no mark.
            row->Flags |= (row->Flags & kRowInSheet) ? kRowRewrite : 0;
            any = true;
        }
    }
    if (any)
        RecomputeDwellingSums();
    OnBarrierPerturbed();
    return true;
}

bool FSoundResultsByReceiverTable::VnObjectPerturbed(PerturbNotificationStruct* record) {
    if (!IsShownDesign(record))
        return true;
    // Each row is built again from the stored energies of the design's current choices, so it is the row
    // a fresh load would make.
    bool any = false;
    for (int i = 0; i < Rows().Count(); ++i) {
        FSpreadRow* row = Rows()[i];
        if (row->GetRowKind() != kRowData)
            continue;
        // Comparing texts works here because the levels come from the row's own fields, which
        // change only in Recompute. Rows whose printed text stays the same need not be written
        // again.
        const std::string before = SheetText(*row);
        row->Recompute();
        MarkIfChanged(*row, before);
        any = true;
    }
    if (any)
        RecomputeDwellingSums();
    return true;
}
