#pragma once
// Barrier data by segment that the barrier table leaves out: the roadway segments each barrier segment
// shields, and the noise reduction coefficients of each segment's two sides. The last point of a barrier
// starts no segment and gets no row.

#include "TABLES/input/FInputTable.h"

class FBarrier;
class FBarrierPoint;
class FRoadPortion;

// A row of one barrier segment, with one roadway segment or none; the barrier's columns only on a row of
// continuation 0.
class FBarrierSegmentRow : public FSpreadRow {
public:
    FBarrierSegmentRow(FBarrier* barrier, FBarrierPoint* point, FRoadPortion* portion, int16 continuation);
    ~FBarrierSegmentRow() override;
    const PtOnDemandBase* GetObjectRef() const override { return &barrier; }
    const PtOnDemandBase* GetSecondRef() const override { return &point; }
    void WriteCells(tablestream& s) override;
    void GetObjects(FObject*& object, PtObject*& second) override;
    int GetRowKind() const override { return kRowData; }

protected:
    // The cells of the loaded objects; false when what the row needs is missing.
    virtual bool WriteSegmentCells(FCellWriter& w, FBarrier* b, FBarrierPoint* p, FRoadPortion* r) = 0;
    virtual const char* Source() const = 0;

    PtOnDemand<FBarrier> barrier;
    PtOnDemand<FBarrierPoint> point;
    PtOnDemand<FRoadPortion> portion;
    int16 continuation;
};

class FStructureBarrierInputRow : public FBarrierSegmentRow {
public:
    using FBarrierSegmentRow::FBarrierSegmentRow;
    void FormatCells(TSpreadSheet& sheet, int r) override;

protected:
    bool WriteSegmentCells(FCellWriter& w, FBarrier* b, FBarrierPoint* p, FRoadPortion* r) override;
    const char* Source() const override;
};

class FReflectorBarrierInputRow : public FBarrierSegmentRow {
public:
    using FBarrierSegmentRow::FBarrierSegmentRow;
    void FormatCells(TSpreadSheet& sheet, int r) override;

protected:
    bool WriteSegmentCells(FCellWriter& w, FBarrier* b, FBarrierPoint* p, FRoadPortion* r) override;
    const char* Source() const override;
};

class FStructureBarrierTable : public FInputTable {
public:
    explicit FStructureBarrierTable(FVEPDocument& doc);
    int GetDataRowEnd() override { return dataEnd; }
    std::string GetHeadingTitle() override { return "\"STRUCTURE\" BARRIERS"; }
    const char* GetTableName() override { return "Structure Barrier Input Table"; }

protected:
    void BuildObjectRows(FPolylineObject& object) override;
};

class FReflectorBarrierTable : public FInputTable {
public:
    explicit FReflectorBarrierTable(FVEPDocument& doc);
    int GetDataRowEnd() override { return dataEnd; }
    std::string GetHeadingTitle() override { return "BARRIER NOISE REDUCTION COEFFICIENTS"; }
    const char* GetTableName() override { return "Barrier Noise Reduction Coefficients"; }

protected:
    void BuildObjectRows(FPolylineObject& object) override;
};
