/*
 * Keeps a table's rows in four consecutive blocks, heading, data, notes and segment notes, and
 * supplies the cell, set and layout helpers the tables share. LoadAllRows, AddObjectRows and
 * InsertObjectRows set the insert positions held in dataEnd, noteCount and segmentNoteCount; the
 * insert methods then add rows there and move the positions on, so the counters must be right
 * before an insert. Point rows keep references to objects, load them to write their cells and
 * unload them afterwards.
 */
#include "TABLES/input/FInputTable.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/Float32Converter.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "platform/objdb/PtCodes.h"
#include "platform/objdb/PtSet.h"
#include "platform/sheet/TSpreadSheet.h"

namespace {

// A segment note is composed in this many characters, its terminator included.
constexpr std::size_t kNoteBufferSize = 200;

// The number of rows of the given kind from index i on; i is moved past them.
int32 SkipKind(FSpreadRowList& rows, int32& i, int kind) {
    const int32 from = i;
    while (i < rows.Count() && rows[i]->GetRowKind() == kind)
        ++i;
    return i - from;
}

bool RowOf(FSpreadRowList& rows, int32 i, int kind, const PtObject& object) {
    if (i >= rows.Count() || rows[i]->GetRowKind() != kind)
        return false;
    const PtOnDemandBase* ref = rows[i]->GetObjectRef();
    return ref && ref->HasTarget() && ref->RefersTo(&object);
}

} // namespace

void FCellWriter::Text(const std::string& text) {
    Begin();
    PutBlank(s);
    s.PutText(text);
}

void FCellWriter::Text(const PtString& text) {
    Begin();
    PutBlank(s);
    PutString(s, text);
}

void FCellWriter::Number(long value) {
    Begin();
    s << value;
    PutBlank(s);
}

// The decimals follow the stream's current precision, so a caller sets it first, and it holds for
// later cells too.
void FCellWriter::Number(double value) {
    Begin();
    s << value;
    PutBlank(s);
}

void FCellWriter::Converted(const Float32Converter& value) {
    Begin();
    PutConverted(s, value);
    PutBlank(s);
}

void FCellWriter::Char(char c) {
    Begin();
    s.WriteChar(c);
}

// Reaching the end of the set counts as success, and so does a stop asked for by visit, so a
// visitor that fails must keep its own code. The member is put back right after the visit; its
// pointer must not be used later without a separate hold or reference.
int16 WalkSet(PtSetBase& set, const std::function<bool(PtObject&, int32, int32)>& visit) {
    int16 code = set.Seek(0, PtFromStart);
    while (code == PtOK) {
        PtObject* member = nullptr;
        code = set.GetObject(member, 0, PtFromCurrent);
        if (code != PtOK)
            break;
        const bool more = member ? visit(*member, set.Position(), set.Count()) : true;
        set.PutBack(member);
        if (!more)
            return PtOK;
        code = set.Seek(1, PtFromCurrent);
    }
    return code == PtEndOfSet ? PtOK : code;
}

std::string PointName(const FPoint* point) {
    auto* named = dynamic_cast<const FNamedPoint*>(point);
    return named ? named->name.str() : std::string();
}

std::string SegmentNotes(const FPoint* point) {
    if (auto* road = dynamic_cast<const FRoadPoint*>(point))
        return road->notes.str();
    if (auto* barrier = dynamic_cast<const FBarrierPoint*>(point))
        return barrier->notes.str();
    return {};
}

FInputTable::FInputTable(FVEPDocument& doc, int resourceId, const FTableDesign& design,
                         std::unique_ptr<PtAllSetBase> objects, int16 viewType, const char* source)
    : FTableView(doc, nullptr, resourceId, design), objects(std::move(objects)), viewType(viewType),
      source(source) {}

FInputTable::~FInputTable() = default;

void FInputTable::Report(int16 code, int line) const {
    ReportDBError(nullptr, code, source, line);
}

void FInputTable::LoadAllRows() {
    // The rows already present are taken as the heading: data starts behind them, and both note
    // blocks start empty.
    dataEnd = Rows().Count();
    noteCount = 0;
    segmentNoteCount = 0;
    LoadLeadingRows();
    if (!objects)
        return;
    const int16 code = WalkSet(*objects, [this](PtObject& member, int32, int32) {
        if (auto* object = dynamic_cast<FObject*>(&member))
            AddObjectRows(object, false);
        return true;
    });
    if (code)
        Report(code, __LINE__);
}

void FInputTable::AddObjectRows(FObject* object, bool adding) {
    // During a full load the counters carry on from the object before. For an object added later
    // they are counted afresh from the row kinds, which puts its rows at the end of each block.
    if (adding) {
        FSpreadRowList& rows = Rows();
        int32 i = 0;
        SkipKind(rows, i, kRowHeading);
        SkipKind(rows, i, kRowData);
        dataEnd = i;
        noteCount = SkipKind(rows, i, kRowNote);
        segmentNoteCount = SkipKind(rows, i, kRowSegmentNote);
    }
    if (auto* polyline = dynamic_cast<FPolylineObject*>(object))
        BuildObjectRows(*polyline);
}

// Sets the counters so that the rows of the object behind ref land between those of its
// neighbours; it inserts nothing itself. The objects before ref are walked in set order and their
// rows skipped in all three blocks, which relies on the blocks keeping that order.
void FInputTable::InsertObjectRows(const PtOnDemandBase& ref) {
    FSpreadRowList& rows = Rows();
    int32 i = 0;
    SkipKind(rows, i, kRowHeading);
    const int32 afterHeading = i;
    SkipKind(rows, i, kRowData);
    int32 notePosition = i;
    SkipKind(rows, i, kRowNote);
    int32 segmentNotePosition = i;
    dataEnd = FirstObjectRow(afterHeading);
    if (objects) {
        const int16 code = WalkSet(*objects, [&](PtObject& object, int32, int32) {
            if (ref.RefersTo(&object))
                return false;
            while (RowOf(rows, dataEnd, kRowData, object))
                ++dataEnd;
            while (RowOf(rows, notePosition, kRowNote, object))
                ++notePosition;
            while (RowOf(rows, segmentNotePosition, kRowSegmentNote, object))
                ++segmentNotePosition;
            return true;
        });
        if (code)
            Report(code, __LINE__);
    }
    // Both counts are now distances between insert positions, not block sizes. With data position
    // 4, note position 7 and segment note position 9 they become 3 and 2. One inserted data row
    // moves dataEnd to 5, and a note then goes to 5 + 3 = 8, the old position 7 shifted by that
    // row.
    segmentNoteCount = segmentNotePosition - notePosition;
    noteCount = notePosition - dataEnd;
}

void FInputTable::InsertDataRow(std::unique_ptr<FSpreadRow> row) {
    Rows().AddAt(std::move(row), dataEnd);
    // This shifts both note positions as well, since they are computed from dataEnd.
    ++dataEnd;
}

void FInputTable::InsertNoteRow(FPolylineObject& object) {
    Rows().AddAt(std::make_unique<FNoteRow>(&object, nullptr), dataEnd + noteCount);
    ++noteCount;
}

void FInputTable::InsertSegmentNoteRow(std::unique_ptr<FSpreadRow> row) {
    Rows().AddAt(std::move(row), dataEnd + noteCount + segmentNoteCount);
    ++segmentNoteCount;
}

void FPointRowTable::BuildObjectRows(FPolylineObject& object) {
    PtString notes;
    object.GetNotes(&notes);
    if (notes.Length())
        InsertNoteRow(object);
    FPointOnDemandLSet* points = object.GetPointSet();
    if (!points)
        return;
    const int16 code = WalkSet(*points, [&](PtObject& member, int32 index, int32 count) {
        auto* point = dynamic_cast<FPoint*>(&member);
        if (!point)
            return true;
        // Index 0 is tested first, so a lone point counts as a first point: four points give 0, 1,
        // 1, 2 and one point gives 0.
        const int16 position = index == 0 ? 0 : index == count - 1 ? 2 : 1;
        InsertDataRow(CreatePointRow(object, *point, position));
        if (auto note = CreateSegmentNoteRow(object, *point))
            InsertSegmentNoteRow(std::move(note));
        return true;
    });
    if (code)
        Report(code, __LINE__);
}

FPointInputRow::FPointInputRow(FPolylineObject* object, FPoint* point, int16 position, const char* source)
    : position(position), source(source) {
    if (object)
        objectRef.SetTarget(object);
    if (point)
        pointRef.SetTarget(point);
}

FPointInputRow::~FPointInputRow() {
    pointRef.UnloadTarget();
    objectRef.UnloadTarget();
}

int16 FPointInputRow::LoadObjects() {
    // Only the first point's row shows the object's columns, so later rows leave it unloaded.
    // Without an object target this returns PtOK before the point is loaded, which is why
    // WriteCells tests the pointers itself.
    if (position == 0) {
        if (!objectRef.HasTarget())
            return PtOK;
        if (int16 code = objectRef.LoadTarget()) {
            ReportDBError(nullptr, code, source, __LINE__);
            return code;
        }
    }
    if (pointRef.HasTarget())
        if (int16 code = pointRef.LoadTarget()) {
            ReportDBError(nullptr, code, source, __LINE__);
            return code;
        }
    return PtOK;
}

void FPointInputRow::ReleaseObjects() {
    pointRef.UnloadTarget();
    objectRef.UnloadTarget();
}

void FPointInputRow::WriteCells(tablestream& s) {
    s.Rewind();
    if (LoadObjects() == PtOK) {
        FPoint* point = pointRef.Get();
        FPolylineObject* object = position == 0 ? objectRef.Get() : nullptr;
        if (point && (position != 0 || object)) {
            FCellWriter w(s);
            WritePointCells(w, object, *point);
        }
    }
    // Needed after a failed load too, as the object may have been loaded before the point failed.
    ReleaseObjects();
}

// Loads the object at every position, unlike LoadObjects, and retains both results before
// unloading, so that they outlast this row's hold.
void FPointInputRow::GetObjects(FObject*& object, PtObject*& second) {
    object = nullptr;
    second = nullptr;
    if (pointRef.HasTarget()) {
        if (int16 code = pointRef.LoadTarget())
            ReportDBError(nullptr, code, source, __LINE__);
        else if ((second = pointRef.Loaded()))
            second->Retain();
        pointRef.UnloadTarget();
    }
    if (objectRef.HasTarget()) {
        if (int16 code = objectRef.LoadTarget())
            ReportDBError(nullptr, code, source, __LINE__);
        else if ((object = objectRef.Get()))
            object->Retain();
        objectRef.UnloadTarget();
    }
}

void WriteSegmentNote(tablestream& s, PtOnDemand<FPolylineObject>& object, PtOnDemand<FPoint>& point,
                      const char* source) {
    s.Rewind();
    if (!point.HasTarget())
        return;
    int16 code = point.LoadTarget();
    if (code == PtOK && object.HasTarget())
        code = object.LoadTarget();
    if (code) {
        ReportDBError(nullptr, code, source, __LINE__);
    } else {
        PtString name;
        if (FPolylineObject* o = object.Get())
            o->GetName(&name);
        // Object "B1", point "p3" and note "steel" give "B1::p3  steel"; without an object the
        // text starts with "::". The limit applies to the whole text, so a long note loses its
        // end.
        std::string text = name.str() + "::" + PointName(point.Get()) + "  " + SegmentNotes(point.Get());
        if (text.size() > kNoteBufferSize - 1)
            text.resize(kNoteBufferSize - 1);
        s.PutText(text);
        EndRow(s);
    }
    point.UnloadTarget();
    object.UnloadTarget();
}

void AlignCells(TSpreadSheet& sheet, int r, int c1, int c2, int align) {
    sheet.SetAlign(c1, r, c2, r, align);
}

// Rows and columns in cells count from 1; an entry outside the table is dropped, and of two for
// the same place the later one wins. firstTitleRow must be at least 1, because it is turned into
// an index.
FTableDesign MakeTableDesign(int columns, int headingRows, std::vector<double> widths,
                             const std::vector<FDesignCell>& cells, int firstTitleRow, int widthDlu,
                             int heightDlu) {
    FTableDesign d;
    d.columns = columns;
    d.headingRows = headingRows;
    d.columnWidths = std::move(widths);
    d.columnWidths.resize(std::size_t(columns), kSheetDefaultWidth);
    std::vector<std::vector<std::string>> text(std::size_t(headingRows),
                                               std::vector<std::string>(std::size_t(columns), ""));
    for (const FDesignCell& c : cells)
        if (c.row >= 1 && c.row <= headingRows && c.col >= 1 && c.col <= columns)
            text[std::size_t(c.row - 1)][std::size_t(c.col - 1)] = c.text;
    for (const auto& row : text) {
        std::string line;
        // Empty cells keep their tab: with three columns and only the second filled, the line is a
        // tab, the text and a tab.
        for (std::size_t c = 0; c < row.size(); ++c)
            line += (c ? "\t" : "") + row[c];
        d.rows.push_back(line);
    }
    d.borders.resize(std::size_t(headingRows));
    // The last heading row gets no border. With 14 heading rows and titles from row 8, the cells
    // of row 8 get 1 + 2 + 4 = 7, those of rows 9 to 12 get 3, and those of row 13 get 3 + 8 = 11.
    for (int r = firstTitleRow; r <= headingRows - 1; ++r) {
        std::vector<int>& b = d.borders[std::size_t(r - 1)];
        b.assign(std::size_t(columns), 1 | 2);
        for (int& cell : b)
            cell |= (r == firstTitleRow ? 4 : 0) | (r == headingRows - 1 ? 8 : 0);
    }
    // Dialog units: a quarter of the font's average width across, an eighth of its height down.
    d.width = widthDlu * 3 / 2;
    // Both factors amount to a font 6 wide and 16 high, so 584 by 171 units become 876 by 342. An
    // odd width loses its half: 507 gives 760.
    d.height = heightDlu * 2;
    return d;
}
