#pragma once
// The barriers of a run point by point: the barrier's type, height limits and costs on its first point's
// row, each point's bottom coordinates and height, each segment's perturbation steps, structure and
// reflection flags; the barriers' notes, then the segments' notes, under all points.

#include "TABLES/input/FInputTable.h"

class FBarrierInputRow : public FPointInputRow {
public:
    FBarrierInputRow(FPolylineObject* barrier, FPoint* barrierPoint, int16 position);
    void FormatCells(TSpreadSheet& sheet, int r) override;

protected:
    void WritePointCells(FCellWriter& w, FPolylineObject* object, FPoint& point) override;
};

using FBarrierSegmentNoteRow = FSegmentNoteRow<FBarrierInputRow>;

class FBarrierInputTable : public FPointRowTable {
public:
    explicit FBarrierInputTable(FVEPDocument& doc);
    std::string GetHeadingTitle() override { return "BARRIERS"; }
    const char* GetTableName() override { return "Barrier Input Table"; }

protected:
    std::unique_ptr<FSpreadRow> CreatePointRow(FPolylineObject& object, FPoint& point,
                                               int16 position) override;
    std::unique_ptr<FSpreadRow> CreateSegmentNoteRow(FPolylineObject& object, FPoint& point) override;
};

// The berm slope as "run:rise", each with one decimal and never converted.
std::string SlopeText(float run, float rise);
