/*
 * Lays out and fills five sheets that list polyline objects point by point. Each table constructor
 * hands its base a heading design, a set of objects from the document's database and a view kind,
 * and the matching row class writes one point's cells from left to right. A design and its row
 * class have to agree, because each cell written, blank ones included, takes the next column. The
 * ground zone table also has a row filled from the run's preferences instead of an object, which
 * is loaded ahead of the zones, skipped when finding the first zone row and updated when the
 * preferences change.
 */
#include "TABLES/input/FAreaInputTables.h"

#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FTreeZone.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/dialogs/input/FObjectInputDialogs.h"
#include "platform/base/WaitCursor.h"
#include "platform/sheet/TSpreadSheet.h"

namespace {

// Each of these strings goes to the base of both the row class and the table class of one kind, so
// a table and its rows carry the same one.
constexpr const char* kTerrainSource = "..\\TABLES\\ELEVTBL.CPP";
constexpr const char* kBuildingSource = "..\\TABLES\\BLDGTBL.CPP";
constexpr const char* kGroundSource = "..\\TABLES\\GRNDTBL.CPP";
constexpr const char* kTreeSource = "..\\TABLES\\TREETBL.CPP";
constexpr const char* kContourSource = "..\\TABLES\\CNTRTBL.CPP";

// Indexed by the ground type number, so the order is fixed: type 0 is Pavement and type 4 is Lawn.
// If kGroundTypeCount grows without a name being added here, the new entry is a null pointer that
// still passes the range check in WriteGroundTypeName.
constexpr const char* kGroundTypeTableNames[kGroundTypeCount] = {
    "Pavement", "Water", "Hard Soil", "Loose Soil", "Lawn", "Field", "Hard Snow", "Soft Snow", "Custom"};

// The heading rows every one of these sheets has: organization and date, analysis and version, the title,
// project and run; the column of the date, the "%x" cells and the project column differ.
std::vector<FDesignCell> StandardHeading(int dateCol, int titleStop, int projectCol,
                                         std::initializer_list<FDesignCell> stops) {
    // Rows 3 and 7 get no cell and stay blank, and the tables start their own column headings at
    // row 8. For the terrain sheet, called with 5, 5 and 3, the date and version stand in column
    // 5, the "%x" of the title row in column 5, and the second cells of rows 5 and 6 in column 3.
    std::vector<FDesignCell> cells = {{1, 1, " %O"},         {1, dateCol, " %D"},    {2, 1, " %A"},
                                      {2, dateCol, " %V"},   {4, 1, " %T"},          {4, titleStop, "%x"},
                                      {5, 1, " %P"},         {5, projectCol, " %p"}, {6, 1, " %R"},
                                      {6, projectCol, " %r"}};
    cells.insert(cells.end(), stops);
    return cells;
}

// Column 1 is the line's name, column 2 a gap only 0.2 wide, column 3 the point number and columns
// 4 to 6 its coordinates. The gap is a real column: WritePointPart fills it with its leading blank
// cell, and without that cell the number and coordinates would move one column left.
FTableDesign TerrainDesign() {
    auto cells = StandardHeading(5, 5, 3, {});
    cells.insert(cells.end(), {{8, 1, " Terrain Line"},
                               {8, 3, " Points          "},
                               {9, 1, " Name"},
                               {9, 3, " No."},
                               {9, 4, " Coordinates (ground)"},
                               {10, 4, " X"},
                               {10, 5, " Y"},
                               {10, 6, " Z"},
                               {11, 4, " %uL"},
                               {11, 5, " %uL"},
                               {11, 6, " %uL"}});
    return MakeTableDesign(6, 12, {31, 0.2, 5, 11.08, 11, 11.08}, cells, 8, 388, 150);
}

// Columns 1 to 3 hold the building row's own values, column 4 is the gap and columns 5 to 8 belong
// to the point. The list of widths needs one entry for each of the 8 columns.
FTableDesign BuildingDesign() {
    auto cells = StandardHeading(7, 5, 2, {{1, 5, "%x"}, {2, 5, "%x"}, {5, 8, "%x"}, {6, 8, "%x"}});
    cells.insert(cells.end(), {{8, 1, " Building Row"},
                               {8, 5, " Points          "},
                               {9, 1, " Name"},
                               {9, 2, " Average"},
                               {9, 3, " Building"},
                               {9, 5, " No."},
                               {9, 6, " Coordinates (ground)"},
                               {10, 2, "  Height"},
                               {10, 3, "  Percent"},
                               {10, 6, " X"},
                               {10, 7, " Y"},
                               {10, 8, " Z"},
                               {11, 2, " %uL"},
                               {11, 3, "  %%"},
                               {11, 6, " %uL"},
                               {11, 7, " %uL"},
                               {11, 8, " %uL"}});
    return MakeTableDesign(8, 12, {31, kSheetDefaultWidth, 8.8, 0.2, 5, 11.08, 11.08, 11.08}, cells, 8, 453,
                           148);
}

// The two extra cells name column 2 of rows 5 and 6 again, which StandardHeading has already
// filled from projectCol; they stand later in the list and have no leading blank. There is no Z
// column, so a row ends after y in column 7.
FTableDesign GroundDesign() {
    auto cells = StandardHeading(6, 3, 2, {{5, 2, "%p"}, {6, 2, "%r"}});
    cells.insert(cells.end(), {{8, 1, " Ground Zone"},
                               {8, 5, " Points         "},
                               {9, 1, " Name"},
                               {9, 2, " Type"},
                               {9, 3, " Flow"},
                               {9, 5, " No."},
                               {9, 6, " Coordinates"},
                               {10, 3, " Resistivity"},
                               {10, 6, " X"},
                               {10, 7, " Y"},
                               {11, 3, " cgs rayls"},
                               {11, 6, " %uL"},
                               {11, 7, " %uL"}});
    return MakeTableDesign(7, 12, {31, 10.08, 9.33, 0.34, 5, 11.08, 11}, cells, 8, 403, 147);
}

// With only a name and a height before the gap, the gap is column 3 and the point starts at column
// 4, one column earlier than in the building and ground sheets.
FTableDesign TreeDesign() {
    auto cells = StandardHeading(6, 4, 2, {});
    cells.insert(cells.end(), {{8, 1, " Tree Zone"},
                               {8, 4, " Points          "},
                               {9, 1, " Name"},
                               {9, 2, " Average"},
                               {9, 4, " No."},
                               {9, 5, " Coordinates (ground)     "},
                               {10, 2, " Height"},
                               {10, 5, " X"},
                               {10, 6, " Y"},
                               {10, 7, " Z"},
                               {11, 2, " %uL"},
                               {11, 5, " %uL"},
                               {11, 6, " %uL"},
                               {11, 7, " %uL"}});
    return MakeTableDesign(7, 12, {31, 8, 0.28, 5, 11.08, 11.08, 11.08}, cells, 8, 406, 149);
}

// The headings reach row 12 here, one row further than in the other designs, because "Minimum Grid
// Spacing" needs three rows above its unit; hence 13 where the others pass 12. Four object columns
// put the gap at column 5, and the point has x and y only.
FTableDesign ContourDesign() {
    auto cells = StandardHeading(6, 3, 2, {{1, 3, "%x"}, {2, 3, "%x"}});
    cells.insert(cells.end(), {{8, 1, " Contour Zone"},
                               {8, 6, " Points         "},
                               {9, 1, " Name"},
                               {9, 2, " Grid"},
                               {9, 3, " Minimum"},
                               {9, 4, " Contour"},
                               {9, 6, " No."},
                               {9, 7, " Coordinates       "},
                               {10, 2, " Height"},
                               {10, 3, " Grid"},
                               {10, 4, " Tolerance"},
                               {10, 5, " "},
                               {10, 6, "  "},
                               {10, 7, " X"},
                               {10, 8, " Y"},
                               {11, 3, " Spacing"},
                               {11, 6, " "},
                               {12, 2, " %uL"},
                               {12, 3, " %uL"},
                               {12, 4, " dB"},
                               {12, 6, " "},
                               {12, 7, " %uL"},
                               {12, 8, " %uL"}});
    const double d = kSheetDefaultWidth;
    return MakeTableDesign(8, 13, {31, 8.33, 8.83, 9, 0.25, 5, d, d}, cells, 8, 425, 168);
}

// The point's number, then its x and y with one decimal.
void WriteNumberXY(FCellWriter& w, FPoint& point) {
    // The precision is set after the number and before x because the object's cells may have left
    // it at 2. Without this call, x and y on a row that shows an object's height could differ in
    // decimals from those on the other rows.
    w.Number(long(point.pointNumber));
    w.Precision(1);
    w.Converted(point.x);
    w.Converted(point.y);
}

// The point's part of a row after the object's cells: a blank, its number, x and y, and z when asked.
void WritePointPart(FCellWriter& w, FPoint& point, bool withZ) {
    // This blank lands in the narrow gap column between the object's values and the point's.
    w.Empty();
    WriteNumberXY(w, point);
    if (withZ) {
        // z gets two decimals, like the heights and grid values, while x and y keep one.
        w.Precision(2);
        w.Converted(point.z);
    }
    w.EndRow();
}

// The object's cells when it is not of the row's kind: count empty cells.
void WriteEmpty(FCellWriter& w, int count) {
    // The count has to equal the number of cells the other branch of the caller writes, or the
    // point's cells land under the wrong headings.
    for (int i = 0; i < count; ++i)
        w.Empty();
}

} // namespace

tablestream& WriteGroundTypeName(tablestream& s, int16 groundType) {
    // Both ends are tested because the type is a signed number used as an index. Type 8 gives
    // "Custom", while 9 and -1 give "<unknown>".
    s.PutText(groundType >= 0 && groundType < kGroundTypeCount ? kGroundTypeTableNames[groundType]
                                                               : "<unknown>");
    return s;
}

int32 GroundTypeFlowResistivity(int16 groundType) {
    return groundType >= 0 && groundType < kGroundTypeCount ? kGroundTypeFlowResistivity[groundType] : 0;
}

FTerrainLineInputRow::FTerrainLineInputRow(FPolylineObject* object, FPoint* point, int16 position)
    : FAlignedPointRow(object, point, position, kTerrainSource) {}

void FTerrainLineInputRow::WritePointCells(FCellWriter& w, FPolylineObject* object, FPoint& point) {
    // The cast gives null for a null object as well as for one of another class, so both leave the
    // name blank and still write the point.
    auto* line = dynamic_cast<FElevationLine*>(object);
    if (line)
        w.Text(line->name);
    else
        w.Empty();
    WritePointPart(w, point, true);
}

FBuildingInputRow::FBuildingInputRow(FPolylineObject* object, FPoint* point, int16 position)
    : FAlignedPointRow(object, point, position, kBuildingSource) {}

void FBuildingInputRow::WritePointCells(FCellWriter& w, FPolylineObject* object, FPoint& point) {
    if (auto* building = dynamic_cast<FBuilding*>(object)) {
        w.Text(building->name);
        w.Precision(2);
        // Lengths go through Converted and stand under a "%uL" heading; the percentage is no
        // length and goes through Number unchanged.
        w.Converted(building->averageHeight);
        w.Number(long(building->buildingPercentage));
    } else {
        WriteEmpty(w, 3);
    }
    WritePointPart(w, point, true);
}

FGroundZoneInputRow::FGroundZoneInputRow(FPolylineObject* object, FPoint* point, int16 position)
    : FAlignedPointRow(object, point, position, kGroundSource) {}

void FGroundZoneInputRow::WritePointCells(FCellWriter& w, FPolylineObject* object, FPoint& point) {
    if (auto* zone = dynamic_cast<FGroundZone*>(object)) {
        w.Text(zone->name);
        // The type name is put together in the cell's own stream, since WriteGroundTypeName adds
        // only the name and the leading blank has to be put first.
        tablestream& s = w.Cell();
        PutBlank(s);
        WriteGroundTypeName(s, zone->groundType);
        // This is the value stored in the zone itself, not the one GroundTypeFlowResistivity looks
        // up for its type, so the two can differ.
        w.Number(long(zone->flowResistivity));
    } else {
        WriteEmpty(w, 3);
    }
    // The point's cells are written out here because WritePointPart would set the precision to 1.
    w.Empty();
    // The zone rows keep the stream's own precision.
    w.Number(long(point.pointNumber));
    w.Converted(point.x);
    w.Converted(point.y);
    w.EndRow();
}

FTreeZoneInputRow::FTreeZoneInputRow(FPolylineObject* object, FPoint* point, int16 position)
    : FAlignedPointRow(object, point, position, kTreeSource) {}

void FTreeZoneInputRow::WritePointCells(FCellWriter& w, FPolylineObject* object, FPoint& point) {
    if (auto* zone = dynamic_cast<FTreeZone*>(object)) {
        w.Text(zone->name);
        w.Precision(2);
        w.Converted(zone->averageHeight);
    } else {
        // Two blanks stand for the name and the height.
        WriteEmpty(w, 2);
    }
    WritePointPart(w, point, true);
}

FContourZoneInputRow::FContourZoneInputRow(FPolylineObject* object, FPoint* point, int16 position)
    : FAlignedPointRow(object, point, position, kContourSource) {}

void FContourZoneInputRow::WritePointCells(FCellWriter& w, FPolylineObject* object, FPoint& point) {
    if (auto* zone = dynamic_cast<FContourZone*>(object)) {
        w.Text(zone->name);
        w.Precision(2);
        w.Converted(zone->gridHeight);
        w.Converted(zone->minimumGridSpacing);
        // The tolerance is in dB, so it is not converted as the two grid lengths before it are.
        w.Number(long(zone->contourTolerance));
    } else {
        WriteEmpty(w, 4);
    }
    WritePointPart(w, point, false);
}

void FDefaultGroundZoneRow::WriteCells(tablestream& s) {
    // The stream is handed in by the caller and may hold an earlier row, so writing starts again
    // from its beginning.
    s.Rewind();
    // The row stores only the type and looks the resistivity up at each write, so changing
    // groundType is enough to update both cells. A type out of range shows "<unknown>" and 0.
    const int32 resistivity = GroundTypeFlowResistivity(groundType);
    FCellWriter w(s);
    w.Text("Default Ground Zone");
    tablestream& type = w.Cell();
    PutBlank(type);
    WriteGroundTypeName(type, groundType);
    w.Number(long(resistivity));
    // Name, type and resistivity fill columns 1 to 3; four blanks cover the gap, the point number,
    // x and y, making up the 7 columns of GroundDesign.
    WriteEmpty(w, 4);
    w.EndRow();
}

void FDefaultGroundZoneRow::WriteToSheet(TSpreadSheet& sheet, int r, tablestream& s) {
    FSpreadRow::WriteToSheet(sheet, r, s);
    // Only column 1, the row's title, is made bold, after the base has written the row.
    sheet.SetBold(1, r, 1, r, true);
}

// The row class, the object set and the view kind all have to name the same kind of object; this
// holds for the four constructors below too. The base takes ownership of the set.
FElevationLineInputTable::FElevationLineInputTable(FVEPDocument& doc)
    : FPointRowTableOf(doc, 11700, TerrainDesign(), std::make_unique<FElevationLineAllSet>(doc.GetDatabase()),
                       kViewTerrainLine, kTerrainSource) {}

FBuildingLineInputTable::FBuildingLineInputTable(FVEPDocument& doc)
    : FPointRowTableOf(doc, 11800, BuildingDesign(), std::make_unique<FBuildingAllSet>(doc.GetDatabase()),
                       kViewBuildingRow, kBuildingSource) {}

FTreeZoneInputTable::FTreeZoneInputTable(FVEPDocument& doc)
    : FPointRowTableOf(doc, 12000, TreeDesign(), std::make_unique<FTreeZoneAllSet>(doc.GetDatabase()),
                       kViewTreeZone, kTreeSource) {}

FContourZoneInputTable::FContourZoneInputTable(FVEPDocument& doc)
    : FPointRowTableOf(doc, 12100, ContourDesign(), std::make_unique<FContourZoneAllSet>(doc.GetDatabase()),
                       kViewContourZone, kContourSource) {}

FGroundZoneInputTable::FGroundZoneInputTable(FVEPDocument& doc)
    : FPointRowTableOf(doc, 11900, GroundDesign(), std::make_unique<FGroundZoneAllSet>(doc.GetDatabase()),
                       kViewGroundZone, kGroundSource) {}

void FGroundZoneInputTable::LoadLeadingRows() {
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* p = doc ? doc->GetPreferences() : nullptr;
    if (!p)
        return;
    // The row copies the type number and keeps no pointer to the preferences, so they can be
    // released straight after. Without a document or preferences the table simply has no such row.
    InsertDataRow(std::make_unique<FDefaultGroundZoneRow>(p->groundTypeDefault));
    p->Release();
}

int32 FGroundZoneInputTable::FirstObjectRow(int32 afterHeading) {
    FSpreadRowList& rows = Rows();
    // The bound is tested first because the list's index operator does not check it. With
    // afterHeading 12 and the default row at index 12 the zones start at 13; if no default row was
    // loaded they start at 12.
    if (afterHeading < rows.Count() && dynamic_cast<FDefaultGroundZoneRow*>(rows[afterHeading]))
        return afterHeading + 1;
    return afterHeading;
}

bool FGroundZoneInputTable::VnPreferencesChanged(std::intptr_t item) {
    {
        FWaitCursorScope wait;
        FSpreadRowList& rows = Rows();
        // The search looks for the first data row from index 1 on. If that row is not the default
        // ground row, the cast below gives null, the preferences are not fetched and nothing is
        // changed here.
        int i = 1;
        while (i < rows.Count() && rows[i]->GetRowKind() != kRowData)
            ++i;
        auto* row = i < rows.Count() ? dynamic_cast<FDefaultGroundZoneRow*>(rows[i]) : nullptr;
        FVEPDocument* doc = row ? GetVEPDocument() : nullptr;
        if (FPreferences* p = doc ? doc->GetPreferences() : nullptr) {
            if (row->groundType != p->groundTypeDefault) {
                row->groundType = p->groundTypeDefault;
                // A row the sheet has not asked for yet needs no rewriting: it will be written
                // with the new type when it is.
                if (row->Flags & kRowInSheet) {
                    Sheet().SetRedraw(false);
                    spreadstream s(kRowStreamSize);
                    // List indexes start at 0 and sheet rows at 1, so the entry at index 12 is
                    // written to sheet row 13.
                    rows.WriteRow(&Sheet(), i + 1, s);
                }
            }
            p->Release();
        }
    }
    // The base gets the notification whether or not the default row changed, and after the block
    // above has ended its wait cursor.
    return FPointRowTableOf::VnPreferencesChanged(item);
}
