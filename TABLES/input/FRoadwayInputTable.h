#pragma once
// The roadways of a run point by point: the roadway's name, width and flow control on its first point's
// row, each point's name, number and pavement coordinates, each segment's pavement type and structure
// flag; the roadways' notes, then the segments' notes, under all points.

#include "TABLES/input/FInputTable.h"

class FRoadway;
class FRoadPoint;

// The row of one road point; also the base of the traffic rows.
class FRoadInputRow : public FPointInputRow {
public:
    FRoadInputRow(FPolylineObject* roadway, FPoint* roadPoint, int16 position,
                  const char* source = "..\\TABLES\\RDWYTBL.CPP");
    void FormatCells(TSpreadSheet& sheet, int r) override;

protected:
    void WritePointCells(FCellWriter& w, FPolylineObject* object, FPoint& point) override;
};

using FRoadSegmentNoteRow = FSegmentNoteRow<FRoadInputRow>;

class FRoadwayInputTable : public FPointRowTable {
public:
    explicit FRoadwayInputTable(FVEPDocument& doc);
    std::string GetHeadingTitle() override { return "ROADWAYS"; }
    const char* GetTableName() override { return "Roadway Input Table"; }

protected:
    std::unique_ptr<FSpreadRow> CreatePointRow(FPolylineObject& object, FPoint& point,
                                               int16 position) override;
    std::unique_ptr<FSpreadRow> CreateSegmentNoteRow(FPolylineObject& object, FPoint& point) override;
};
