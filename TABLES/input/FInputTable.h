#pragma once
// What the input and traffic tables share: the run's objects of one kind walked in stored order, the row
// list in sections (data rows, then the objects' note rows, then the segments' note rows), the rows of one
// object placed again where the stored order puts them after a change, and the rows that show one point
// of an object each.

#include "TABLES/FTableView.h"
#include "TABLES/tablestream.h"

#include "NOBJECT/FObject.h"
#include "NOBJECT/FPoint.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FVEPDocument;
class PtAllSetBase;

// The row kind of a segment's note row.
inline constexpr int kRowSegmentNote = 3;

// Writes a row's cells one after the other; every cell but the last is closed by the stream's cell end.
class FCellWriter {
public:
    explicit FCellWriter(tablestream& s) : s(s) {}
    // A text cell: the stream's blank, then the text.
    void Text(const std::string& text);
    void Text(const PtString& text);
    void Text(const char* text) { Text(std::string(text)); }
    // A number cell: the number, then the stream's blank.
    void Number(long value);
    void Number(double value);
    void Converted(const Float32Converter& value);
    // A cell left empty.
    void Empty() { Begin(); }
    // A one-character cell.
    void Char(char c);
    // Starts a cell the caller writes itself.
    tablestream& Cell() {
        Begin();
        return s;
    }
    void Precision(int decimals) { s.precision(decimals); }
    // Closes the last cell as well (the row then ends with a cell end).
    void CloseCell() {
        NextCell(s);
        started = false;
    }
    void EndRow() { ::EndRow(s); }

private:
    void Begin() {
        if (started)
            NextCell(s);
        started = true;
    }
    tablestream& s;
    bool started = false;
};

// The walk over a set's members in stored order. Each member is loaded and handed to visit with its
// position and the set's count, then let go; visit answers false to stop. Gives 0, or the first database
// code other than the end of the set.
int16 WalkSet(PtSetBase& set, const std::function<bool(PtObject&, int32 index, int32 count)>& visit);

// The name of a named point, the empty text for another point.
std::string PointName(const FPoint* point);
// The notes of the segment that starts at a roadway or barrier point; none for another point.
std::string SegmentNotes(const FPoint* point);

class FInputTable : public FTableView {
public:
    FInputTable(FVEPDocument& doc, int resourceId, const FTableDesign& design,
                std::unique_ptr<PtAllSetBase> objects, int16 viewType, const char* source);
    ~FInputTable() override;

    int GetDataRowEnd() override { return dataEnd + noteCount + segmentNoteCount; }
    std::string GetHeadingPrefix() override { return "INPUT:"; }
    bool AcceptsObject(ViewNotificationStruct* record) override {
        return record && record->viewType == viewType;
    }
    void AddObjectRows(FObject* object, bool adding) override;
    void InsertObjectRows(const PtOnDemandBase& ref) override;
    void LoadAllRows() override;

    int32 DataEnd() const { return dataEnd; }
    int32 NoteCount() const { return noteCount; }
    int32 SegmentNoteCount() const { return segmentNoteCount; }

protected:
    // The rows of one object, placed through the three inserters below.
    virtual void BuildObjectRows(FPolylineObject& object) = 0;
    // Rows of the table's own put before the objects' rows when all rows are loaded.
    virtual void LoadLeadingRows() {}
    // The first row of the objects' data rows, given the first row after the heading.
    virtual int32 FirstObjectRow(int32 afterHeading) { return afterHeading; }

    void InsertDataRow(std::unique_ptr<FSpreadRow> row);
    void InsertNoteRow(FPolylineObject& object);
    void InsertSegmentNoteRow(std::unique_ptr<FSpreadRow> row);
    void Report(int16 code, int line) const;
    const char* Source() const { return source; }

    int32 dataEnd = 0;
    int32 noteCount = 0;
    int32 segmentNoteCount = 0;

private:
    std::unique_ptr<PtAllSetBase> objects;
    int16 viewType;
    const char* source;
};

// A row of one point of an object: the object's own columns on its first point's row only.
class FPointInputRow : public FSpreadRow {
public:
    // Position 0 the object's first point, 1 a middle point, 2 its last point.
    FPointInputRow(FPolylineObject* object, FPoint* point, int16 position, const char* source);
    ~FPointInputRow() override;

    const PtOnDemandBase* GetObjectRef() const override { return &objectRef; }
    const PtOnDemandBase* GetSecondRef() const override { return &pointRef; }
    void WriteCells(tablestream& s) override;
    void GetObjects(FObject*& object, PtObject*& second) override;
    int GetRowKind() const override { return kRowData; }
    int16 Position() const { return position; }

    // Loads the object (first point's row only) and the point; a database error is reported and given.
    int16 LoadObjects();
    void ReleaseObjects();

protected:
    // The cells, with the object loaded on the first point's row (null on the others) and the point.
    virtual void WritePointCells(FCellWriter& w, FPolylineObject* object, FPoint& point) = 0;

    PtOnDemand<FPolylineObject> objectRef;
    PtOnDemand<FPoint> pointRef;
    int16 position;
    const char* source;
};

// The note of a segment: the object's name, "::", the point's name, two blanks and the segment's notes.
template <class Row> class FSegmentNoteRow : public Row {
public:
    FSegmentNoteRow(FPolylineObject* object, FPoint* point) : Row(object, point, 0) {}
    void WriteCells(tablestream& s) override {
        WriteSegmentNote(s, this->objectRef, this->pointRef, this->source);
    }
    int GetRowKind() const override { return kRowSegmentNote; }
};
void WriteSegmentNote(tablestream& s, PtOnDemand<FPolylineObject>& object, PtOnDemand<FPoint>& point,
                      const char* source);

// A table of one row per point of each object, the objects' notes under all points and, where the table
// makes them, the segments' notes under those.
class FPointRowTable : public FInputTable {
public:
    using FInputTable::FInputTable;

protected:
    void BuildObjectRows(FPolylineObject& object) override;
    virtual std::unique_ptr<FSpreadRow> CreatePointRow(FPolylineObject& object, FPoint& point,
                                                       int16 position) = 0;
    // The note row of the segment that starts at point; none by default.
    virtual std::unique_ptr<FSpreadRow> CreateSegmentNoteRow(FPolylineObject&, FPoint&) { return nullptr; }
};

// Right-aligns columns c1 to c2 of sheet row r (0 left, 1 right, 2 centre).
void AlignCells(TSpreadSheet& sheet, int r, int c1, int c2, int align = 1);

// The design of a table's sheet from its non-empty cells. Rows from 1; the column-title rows and the units
// row (firstTitleRow to headingRows - 1) get lines between their columns, above the first and under the
// units; the size is given in dialog units.
struct FDesignCell {
    int row;
    int col;
    const char* text;
};
FTableDesign MakeTableDesign(int columns, int headingRows, std::vector<double> widths,
                             const std::vector<FDesignCell>& cells, int firstTitleRow, int widthDlu,
                             int heightDlu);
// The width the sheet gives a column that has none of its own.
inline constexpr double kSheetDefaultWidth = 9.0;

// A point row whose numeric columns First to Last are right-aligned.
template <int First, int Last> class FAlignedPointRow : public FPointInputRow {
public:
    using FPointInputRow::FPointInputRow;
    void FormatCells(TSpreadSheet& sheet, int r) override { AlignCells(sheet, r, First, Last); }
};

// A point-row table whose every point row is a Row.
template <class Row> class FPointRowTableOf : public FPointRowTable {
public:
    using FPointRowTable::FPointRowTable;

protected:
    std::unique_ptr<FSpreadRow> CreatePointRow(FPolylineObject& object, FPoint& point,
                                               int16 position) override {
        return std::make_unique<Row>(&object, &point, position);
    }
};
