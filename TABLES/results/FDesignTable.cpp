/*
 * Turns the receivers or barriers behind a result table into rows and keeps those rows in step
 * with notifications. FDesignTable holds shownDesign from construction until the design is
 * deleted, replaced or the table goes. FReceiverResultsTable adds the set it walks, borrowed from
 * the design or its own, and rowCounter, the place where the next row goes. A load walks that set,
 * lets AddObjectRows append rows through AppendRow, and ends with a note if the calculation was
 * stopped. The free functions lay out heading rows, word messages and hand out loaded objects.
 */
#include "TABLES/results/FDesignTable.h"

#include "CALCSND/CALCSND.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FObject.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "TABLES/tablestream.h"
#include "platform/base/FResourceString.h"
#include "platform/gui/QtServices.h"

#include <QFontMetrics>
#include <QMdiSubWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr const char* kSource = "..\\TABLES\\SNDRTBL";
constexpr double kDefaultColumnWidth = 9.0;

// The line under the rows of a run whose calculation was stopped: how many of the table's receivers hold
// no results yet.
class FMissingResultsNote : public FSpreadRow {
public:
    FMissingResultsNote(int32 missing, int32 all)
        : missing(missing), all(all), text(MissingResultsText(missing, all)) {}
    void WriteCells(tablestream& s) override {
        s.Rewind();
        PutBlank(s);
        s.PutText(text);
        EndRow(s);
    }
    // The note is wider than the first column: it runs on over the empty cells after it, and where the
    // table ends first its row grows to hold the rest of it.
    void WriteToSheet(TSpreadSheet& sheet, int r, tablestream& s) override {
        FSpreadRow::WriteToSheet(sheet, r, s);
        // The run-on has to be set before the measuring below, since columnSpan then tells how
        // many columns the text really covers. The sheet's own calls count columns and rows from 0
        // here, while SetRowHeight and GetCellText count from 1.
        sheet.LetTextRunOn(1, r);
        int width = 0;
        for (int k = 0; k < std::max(1, sheet.columnSpan(r - 1, 0)); ++k)
            width += sheet.columnWidth(k);
        const QFontMetrics metrics(sheet.font());
        const QString shown = QString::fromStdString(sheet.GetCellText(1, r));
        // The rectangle is as wide as the spanned columns less 8 pixels and practically endless in
        // height, so only the width forces a wrap.
        const int height = metrics.boundingRect(QRect(0, 0, std::max(1, width - 8), 1 << 20),
                                                Qt::TextWordWrap, shown)
                               .height();
        // Rounds up to whole lines: a text 31 pixels high with a line spacing of 15 gives (31 +
        // 14) / 15 = 3 lines.
        const int lines = std::max(1, (height + metrics.lineSpacing() - 1) / metrics.lineSpacing());
        if (lines > 1)
            sheet.SetRowHeight(r, lines);
    }
    int GetRowKind() const override { return kRowNote; }

    const int32 missing, all;

private:
    std::string text;
};
} // namespace

std::string MissingResultsText(int32 missing, int32 all) {
    // The noun follows all and the verb follows missing: 1 of 12 gives "1 of 12 receivers holds",
    // 3 of 12 gives "3 of 12 receivers hold".
    return "Calculation stopped: " + std::to_string(missing) + " of " + std::to_string(all) +
           (all == 1 ? " receiver" : " receivers") + (missing == 1 ? " holds" : " hold") +
           " no results. Calculate Sound Levels to complete them.";
}

std::string MissingFromExportText(int32 missing, int32 all) {
    FResourceString text(ApplicationModule(), 255);
    const char* pattern = text.Load(IDS_EXPORT_LEAVES_OUT);
    char line[512];
    // The pattern must take two long values, missing first and all second. A longer text is cut at
    // 511 characters.
    std::snprintf(line, sizeof line, pattern, long(missing), long(all));
    return line;
}

double LevelOf(double energy) {
    // An energy of 1000000 gives 60 dB, and twice the energy adds about 3 dB. Zero gives minus
    // infinity, so callers test for a positive energy first.
    return 10.0 * std::log10(energy);
}

void ReportTableDBError(HWND owner, int code, const char* source, int line) {
    ReportDBError(owner, code, source, line);
}

void HandOutHeld(const PtOnDemandBase& objectRef, const PtOnDemandBase* secondRef, FObject*& object,
                 PtObject*& second) {
    // Both results are cleared first, so a caller sees null for whatever could not be loaded or
    // was not asked for.
    object = nullptr;
    second = nullptr;
    FLoaded<FObject> o(objectRef);
    if (o) {
        object = o.get();
        // FLoaded unloads its target when this function ends. The extra hold keeps the object
        // usable for the caller, who has to let it go with Forget.
        object->Remember();
    }
    if (!secondRef)
        return;
    FLoaded<PtObject> p(*secondRef);
    if (p) {
        second = p.get();
        second->Remember();
    }
}

std::string DesignRow(int columns, std::initializer_list<std::pair<int, const char*>> cells) {
    // At least one cell is made even for a column count of 0 or less. Cells outside 1 to columns
    // are dropped, so DesignRow(3, {{1, "a"}, {3, "b"}}) gives "a", two tabs and "b".
    std::vector<std::string> texts(std::size_t(columns > 0 ? columns : 1));
    for (auto [column, text] : cells)
        if (column >= 1 && column <= columns)
            texts[std::size_t(column - 1)] = text;
    std::string row;
    for (std::size_t c = 0; c < texts.size(); ++c)
        row += (c ? "\t" : "") + texts[c];
    return row;
}

FTableDesign ResultTableDesign(int columns, int extraRows, std::vector<double> widths,
                               std::vector<std::string> rows) {
    FTableDesign d;
    d.columns = columns;
    d.headingRows = int(rows.size());
    // Missing widths become -1 here, so the loop below gives them the default together with those
    // passed as negative. Surplus widths are cut off.
    widths.resize(std::size_t(columns), -1.0);
    for (double& w : widths)
        if (w < 0)
            w = kDefaultColumnWidth;
    d.columnWidths = std::move(widths);
    d.rows = std::move(rows);
    // The column titles and the units (design rows 8 + E to H - 1) stand between lines.
    d.borders.resize(d.rows.size());
    // With 3 extra rows and 16 design rows, r runs from 11 to 15 and fills borders entries 10 to
    // 14. The last column gets 0, because a line belongs only between columns.
    for (int r = 8 + extraRows; r <= d.headingRows - 1; ++r) {
        std::vector<int>& line = d.borders[std::size_t(r - 1)];
        line.assign(std::size_t(columns), 2);
        line.back() = 0;
    }
    double chars = 2.5;
    for (double w : d.columnWidths)
        chars += w;
    // The width is reckoned at 7 pixels a character, with 2.5 characters and 40 pixels on top of
    // the columns.
    d.width = int(chars * 7) + 40;
    d.height = 700;
    return d;
}

FBarrierDesign* TakeDesignToShow(FBarrierDesign*& slot) {
    FBarrierDesign* design = slot;
    // The slot is emptied so that the next table opened without a design does not pick up this
    // one.
    slot = nullptr;
    return design;
}

// ---- a table of one design

void FDesignTable::AddBarrierRows(const std::function<void(FBarrierWrapper*)>& addWrapper, const char* source,
                                  int designLine, int runLine) {
    if (shownDesign) {
        PtLSet<FBarrierWrapper>& set = shownDesign->wrappers;
        FBarrierWrapper* w = nullptr;
        int16 code = set.Get(w, 0, PtFromStart);
        for (; code == PtOK; code = set.Get(w, 1, PtFromCurrent)) {
            // addWrapper may move the set's position. Unless it is restored, the next relative Get
            // would start from the wrong wrapper and skip or repeat some.
            const int32 position = set.Position();
            addWrapper(w);
            set.PutBack(w);
            if (set.Position() != position && set.Seek(position, PtFromStart) != PtOK)
                break;
        }
        // PtEndOfSet is how a complete walk ends, so only other codes are reported.
        if (code != PtOK && code != PtEndOfSet)
            ReportTableDBError(Owner(), code, source, designLine);
    } else if (FVEPDocument* doc = GetVEPDocument()) {
        FBarrierAllSet all(doc->GetDatabase());
        FBarrier* b = nullptr;
        int16 code = all.Get(b, 0, PtFromStart);
        for (; code == PtOK; code = all.Get(b, 1, PtFromCurrent)) {
            AddObjectRows(b, false);
            all.PutBack(b);
        }
        if (code != PtOK && code != PtEndOfSet)
            ReportTableDBError(Owner(), code, source, runLine);
    }
}

FDesignTable::FDesignTable(FVEPDocument& doc, int resourceId, const FTableDesign& sheetDesign,
                           FBarrierDesign* design)
    : FTableView(doc, nullptr, resourceId, sheetDesign), shownDesign(design) {
    // The hold taken here is matched by one Forget, in the destructor or in the deletion or
    // replacement handler, whichever comes first.
    if (shownDesign)
        shownDesign->Remember();
}

FDesignTable::~FDesignTable() {
    // The rows let their references go before the design does.
    Rows().Flush();
    if (shownDesign)
        shownDesign->Forget();
}

std::string FDesignTable::GetDesignName() {
    return shownDesign ? shownDesign->name.str() : std::string();
}

HWND FDesignTable::Owner() {
    return HandleOf(this);
}

bool FDesignTable::HandleNotification(int code, std::intptr_t item) {
    switch (code) {
    case vnPerturbFinished:
        return OnBarrierPerturbed();
    case vnBarrierDesignDeleted:
        return OnDesignDeleted(reinterpret_cast<FDesignRecord*>(item));
    case vnBarrierDesignReplaced:
        return OnDesignReplaced(reinterpret_cast<FDesignPairRecord*>(item));
    case vnSoundLevelsCalculated:
        return OnResultsCalculated();
    default:
        return FTableView::HandleNotification(code, item);
    }
}

bool FDesignTable::IsShownDesign(const PerturbNotificationStruct* record) const {
    return shownDesign && record && record->design.HasTarget() && record->design.RefersTo(shownDesign);
}

bool FDesignTable::OnDesignDeleted(FDesignRecord* record) {
    // Deletions of other designs count as handled and leave the table alone.
    if (!shownDesign || !record || !record->design || *record->design != shownDesign)
        return true;
    // The rows go while the design is still held, because they may refer to objects inside it.
    Rows().Flush();
    Sheet().SetMaxRows(0);
    shownDesign->Forget();
    // With the pointer cleared, the destructor does not let go of the design a second time, and
    // DesignDropped already sees a table without one.
    shownDesign = nullptr;
    DesignDropped();
    // The frame closes once the notification is over; the table goes with it.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        done(QDialog::Rejected);
    return true;
}

bool FDesignTable::OnDesignReplaced(FDesignPairRecord* record) {
    if (!shownDesign || !record || record->replaced != shownDesign || !record->replacement)
        return true;
    // The record carries a general object; a replacement of another type leaves the table on its
    // present design.
    auto* replacement = dynamic_cast<FBarrierDesign*>(record->replacement);
    if (!replacement)
        return true;
    shownDesign->Forget();
    shownDesign = replacement;
    shownDesign->Remember();
    // Called only after shownDesign names the new design, since the overrides read their data from
    // it.
    DesignSwitched();
    return true;
}

std::string FDesignTable::SheetText(FSpreadRow& row) {
    // The row is written to a scratch stream in the table's unit system, so texts taken before and
    // after a change can be compared without touching the sheet.
    spreadstream s(kRowStreamSize, UnitSystem());
    row.WriteCells(s);
    return s.Str();
}

void FDesignTable::MarkIfChanged(FSpreadRow& row, const std::string& before) {
    if ((row.Flags & kRowInSheet) && SheetText(row) != before)
        row.Flags |= kRowRewrite;
}

// ---- the receiver-results tables

FReceiverResultsTable::FReceiverResultsTable(FVEPDocument& doc, int resourceId,
                                             const FTableDesign& sheetDesign, FBarrierDesign* design)
    : FDesignTable(doc, resourceId, sheetDesign, design) {
    // The base constructor has set shownDesign by now, and that decides which set is taken.
    TakeReceiverSet();
}

FReceiverResultsTable::~FReceiverResultsTable() {
    // The rows go before the set they were read from. Only a set of the table's own is deleted; a
    // design's set belongs to the design.
    Rows().Flush();
    if (ownership == 1)
        delete receivers;
}

void FReceiverResultsTable::TakeReceiverSet() {
    if (ownership == 1)
        delete receivers;
    receivers = nullptr;
    ownership = 0;
    if (shownDesign) {
        receivers = &shownDesign->receivers;
        ownership = 2;
    } else if (FVEPDocument* doc = GetVEPDocument()) {
        receivers = new FReceiverAllSet(doc->GetDatabase());
        ownership = 1;
    }
}

void FReceiverResultsTable::DesignDropped() {
    // The design's receiver set went with the design.
    if (ownership == 2) {
        receivers = nullptr;
        ownership = 0;
    }
}

void FReceiverResultsTable::DesignSwitched() {
    // The old pointer leads into the design just let go, so the set must be taken anew before the
    // reload walks it.
    TakeReceiverSet();
    VnRevert(false);
}

void FReceiverResultsTable::AppendRow(std::unique_ptr<FSpreadRow> row) {
    // The row goes in at rowCounter and not at the end, so rows standing behind the counted ones
    // stay behind them.
    Rows().AddAt(std::move(row), rowCounter);
    ++rowCounter;
}

void FReceiverResultsTable::LoadAllRows() {
    rowCounter = Rows().Count();
    const int32 before = rowCounter;
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* preferences = doc ? doc->GetPreferences() : nullptr;
    if (!preferences)
        return;
    // The state is copied out so that the preferences can be released before the long walk. Only
    // states 1 and 2 let rows in.
    const int16 state = preferences->resultsState;
    preferences->Release();
    if ((state != 1 && state != 2) || !receivers)
        return;
    int32 all = 0, missing = 0;
    int16 code = receivers->Seek(0, PtFromStart);
    for (; code == PtOK; code = receivers->Seek(1, PtFromCurrent)) {
        PtObject* object = nullptr;
        // A failed read leaves its code for the check after the loop, which reports it.
        if ((code = receivers->GetObject(object, 0, PtFromCurrent)) != PtOK)
            break;
        const int32 position = receivers->Position();
        if (auto* receiver = dynamic_cast<FReceiver*>(object)) {
            ++all;
            // Receivers without results are counted as well, and are still passed to
            // AddObjectRows, which decides whether they get rows.
            missing += receiver->results.HasTarget() ? 0 : 1;
            AddObjectRows(receiver, false);
        }
        receivers->PutBack(object);
        // Building the rows may walk the same set (a design's receivers); the walk goes on where it was.
        if (receivers->Position() != position && receivers->Seek(position, PtFromStart) != PtOK)
            break;
    }
    if (code != PtOK && code != PtEndOfSet)
        ReportDBError(Owner(), code, kSource, 1040);
    // A stopped calculation: the rows shown are not all the receivers, and the table says so.
    if (state == 1 && missing > 0 && rowCounter > before)
        AppendRow(std::make_unique<FMissingResultsNote>(missing, all));
    if (rowCounter > before)
        AfterLoad();
}

std::string FReceiverResultsTable::LeftOutOfExport() {
    for (int i = 0; i < Rows().Count(); ++i)
        if (auto* note = dynamic_cast<FMissingResultsNote*>(Rows()[i]))
            return MissingFromExportText(note->missing, note->all);
    // The counts come from the note row itself, so the export names the same numbers as the table.
    // No note means an empty text.
    return {};
}

std::vector<TSheetPrintSpec::Group> FReceiverResultsTable::PrintGroups() {
    // A receiver's rows stand together.
    std::vector<TSheetPrintSpec::Group> groups;
    const PtOnDemandBase* last = nullptr;
    for (int i = 0; i < Rows().Count(); ++i) {
        FSpreadRow* row = Rows()[i];
        // Rows that are not data, such as the note, and rows without a target break the run and
        // join no group.
        const PtOnDemandBase* ref = row->GetRowKind() == kRowData ? row->GetObjectRef() : nullptr;
        if (ref && !ref->HasTarget())
            ref = nullptr;
        // A set last means that a group was already opened, so back() has something to extend.
        // Three rows of one receiver and one of the next give groups 1 to 3 and 4 to 4.
        if (ref && last && ref->SameTarget(*last))
            groups.back().row2 = i + 1;
        else if (ref)
            groups.push_back({i + 1, i + 1, 0});
        last = ref;
    }
    return groups;
}

bool FReceiverResultsTable::VnObjectDeleted(ViewNotificationStruct* record) {
    if (!record || !AcceptsObject(record) || !record->object.HasTarget())
        return true;
    FVbxSpreadSheet& sheet = Sheet();
    sheet.SetRedraw(false);
    // The counted rows lose those that go.
    int gone = 0;
    // The count has to precede the removal, as the rows can no longer be compared afterwards.
    // rowCounter would otherwise point past the remaining rows and misplace the next one.
    for (int i = 0; i < Rows().Count(); ++i) {
        const PtOnDemandBase* ref = Rows()[i]->GetObjectRef();
        gone += ref && ref->HasTarget() && ref->SameTarget(record->object) ? 1 : 0;
    }
    const bool removed = RemoveObjectRows(record->object);
    rowCounter -= gone;
    if (removed)
        sheet.SetMaxRows(Rows().Count());
    sheet.SetRedraw(true);
    sheet.UpdateVirtualRows();
    return removed;
}

void FReceiverResultsTable::RewriteObjectRows(const PtOnDemandBase& ref) {
    FVbxSpreadSheet& sheet = Sheet();
    sheet.SetRedraw(false);
    spreadstream s(kRowStreamSize, UnitSystem());
    for (int i = 0; i < Rows().Count(); ++i) {
        FSpreadRow* row = Rows()[i];
        const PtOnDemandBase* own = row->GetObjectRef();
        // Rows not yet in the sheet are passed over, for they take the current values when they
        // are written. Sheet rows count from 1, hence i + 1.
        if (own && own->HasTarget() && own->SameTarget(ref) && (row->Flags & kRowInSheet))
            Rows().WriteRow(&sheet, i + 1, s);
    }
    sheet.SetRedraw(true);
}
