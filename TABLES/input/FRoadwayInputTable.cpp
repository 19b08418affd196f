/*
 * Lists the run's roadways with one row per road point, and adds a note row for a segment that has
 * notes. The shared point-row table walks the points and asks this table for each row; the row
 * later loads its objects and writes its cells from left to right. A segment is identified by the
 * point it starts at, so its values stand on that point's row. The traffic rows derive from the
 * same row class and replace its cells and alignment.
 */
#include "TABLES/input/FRoadwayInputTable.h"

#include "NOBJECT/FRoadway.h"

namespace {

constexpr const char* kSource = "..\\TABLES\\RDWYTBL.CPP";

FTableDesign RoadwayDesign() {
    // Columns 4 and 8 take the sheet's own width. Column 3, only 0.25 wide, is the gap between the
    // roadway's and the points' columns.
    const double d = kSheetDefaultWidth;
    return MakeTableDesign(13, 14, {31, 5.79, 0.25, d, 5, 8.08, 8.08, d, 6.87, 9.25, 8.08, 7, 6.62},
                           {{1, 1, " %O"},
                            {1, 6, "%x"},
                            {1, 7, " %D"},
                            {1, 9, "%x"},
                            {2, 1, " %A"},
                            {2, 6, "%x"},
                            {2, 7, " %V"},
                            {2, 9, "%x"},
                            {4, 1, " %T"},
                            {4, 2, "%x"},
                            {4, 9, "Average pavement type shall be used unless"},
                            {5, 1, " %P"},
                            {5, 2, " %p"},
                            {5, 8, "%x"},
                            {5, 9, "a State highway agency substantiates the use"},
                            {6, 1, " %R"},
                            {6, 2, " %r"},
                            {6, 8, "%x"},
                            {6, 9, "of a different type with the approval of KOLM"},
                            {8, 1, " Roadway"},
                            {8, 4, " Points"},
                            {9, 1, " Name"},
                            {9, 2, " Width"},
                            {9, 4, " Name"},
                            {9, 5, " No."},
                            {9, 6, " Coordinates (pavement)      "},
                            {9, 9, " Flow Control"},
                            {9, 12, " Segment      "},
                            {10, 6, " X"},
                            {10, 7, " Y"},
                            {10, 8, " Z"},
                            {10, 9, " Control"},
                            {10, 10, " Speed"},
                            {10, 11, " Percent"},
                            {10, 12, " Pvmt"},
                            {10, 13, " On"},
                            {11, 9, " Device"},
                            {11, 10, " Constraint"},
                            {11, 11, " Vehicles"},
                            {11, 12, " Type"},
                            {11, 13, " Struct?"},
                            {12, 11, " Affected"},
                            {13, 2, " %uL"},
                            {13, 6, " %uL"},
                            {13, 7, " %uL"},
                            {13, 8, " %uL"},
                            {13, 10, " %uS"},
                            {13, 11, " %%"}},
                           8, 553, 169);
}

} // namespace

// The source is a parameter so that a derived row can report database errors under its own source
// name, as the traffic rows do.
FRoadInputRow::FRoadInputRow(FPolylineObject* roadway, FPoint* roadPoint, int16 position, const char* source)
    : FPointInputRow(roadway, roadPoint, position, source) {}

// The order counts: the first call also covers column 9, which holds the control device as text
// and is set back to the left afterwards. Column 13 is centred for its single character.
void FRoadInputRow::FormatCells(TSpreadSheet& sheet, int r) {
    AlignCells(sheet, r, 5, 11);
    AlignCells(sheet, r, 2, 2);
    AlignCells(sheet, r, 9, 9, 0);
    AlignCells(sheet, r, 13, 13, 2);
}

// A null roadway is normal at positions 1 and 2 and gives blank roadway columns. At position 0 it
// means there is nothing to show, and the row is left without cells.
void FRoadInputRow::WritePointCells(FCellWriter& w, FPolylineObject* object, FPoint& point) {
    auto* roadway = dynamic_cast<FRoadway*>(object);
    auto* roadPoint = dynamic_cast<FRoadPoint*>(&point);
    if (!roadPoint || (position == 0 && !roadway))
        return;
    if (roadway) {
        w.Text(roadway->name);
        w.Precision(1);
        w.Converted(roadway->width);
    } else {
        w.Empty();
        w.Empty();
    }
    // The cell of the narrow gap column; without it the point's cells would all stand one column
    // too far left.
    w.Empty();
    w.Text(roadPoint->name);
    w.Number(long(roadPoint->pointNumber));
    w.Precision(1);
    w.Converted(roadPoint->x);
    w.Converted(roadPoint->y);
    w.Precision(2);
    w.Converted(roadPoint->z);
    // Flow control belongs to the roadway, so it shows on the first row only. A device of 0 means
    // no control and leaves columns 9 to 11 empty.
    if (roadway && roadway->controlDevice != 0) {
        // Cell opens the cell and the text then goes straight to the stream; the next call on the
        // writer closes it.
        tablestream& s = w.Cell();
        PutBlank(s);
        PutFlowControl(s, roadway->controlDevice);
        w.Converted(roadway->speedConstraint);
        w.Number(long(roadway->vehiclesAffected));
    } else {
        w.Empty();
        w.Empty();
        w.Empty();
    }
    // The last point starts no segment and so has no pavement type or structure flag. With three
    // points, the rows at positions 0 and 1 show them.
    if (position != 2) {
        tablestream& s = w.Cell();
        PutBlank(s);
        PutPavementType(s, roadPoint->pavementType);
        w.Char(YesOrBlank(roadPoint->onStructure != 0));
    } else {
        w.Empty();
        w.Empty();
    }
    w.EndRow();
}

FRoadwayInputTable::FRoadwayInputTable(FVEPDocument& doc)
    : FPointRowTable(doc, 11300, RoadwayDesign(), std::make_unique<FRoadwayAllSet>(doc.GetDatabase()),
                     kViewRoadway, kSource) {}

std::unique_ptr<FSpreadRow> FRoadwayInputTable::CreatePointRow(FPolylineObject& object, FPoint& point,
                                                               int16 position) {
    return std::make_unique<FRoadInputRow>(&object, &point, position);
}

// A null answer means no note row, so segments without notes take no room under the points. The
// row made here reads the notes again when it is written.
std::unique_ptr<FSpreadRow> FRoadwayInputTable::CreateSegmentNoteRow(FPolylineObject& object, FPoint& point) {
    if (SegmentNotes(&point).empty())
        return nullptr;
    return std::make_unique<FRoadSegmentNoteRow>(&object, &point);
}
