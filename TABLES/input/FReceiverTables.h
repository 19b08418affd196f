#pragma once
// The receivers of a run, one row each with position, height, dwelling units and criteria, and the
// receivers' adjustment factors, the default one and one per roadway segment.

#include "TABLES/input/FInputTable.h"

class FReceiver;
class FRoadAdjustment;

class FReceiverInputRow : public FPointInputRow {
public:
    FReceiverInputRow(FPolylineObject* receiver, FPoint* point, int16 position);
    void FormatCells(TSpreadSheet& sheet, int r) override;

protected:
    void WritePointCells(FCellWriter& w, FPolylineObject* object, FPoint& point) override;
};

class FReceiverInputTable : public FPointRowTable {
public:
    explicit FReceiverInputTable(FVEPDocument& doc);
    std::string GetHeadingTitle() override { return "RECEIVERS"; }
    const char* GetTableName() override { return "Receiver Input Table"; }

protected:
    std::unique_ptr<FSpreadRow> CreatePointRow(FPolylineObject& object, FPoint& point, int16) override;
};

// One adjustment of a receiver, or the receiver's default factor alone; the receiver's columns on its
// first row only.
class FReceiverAdjustmentInputRow : public FSpreadRow {
public:
    FReceiverAdjustmentInputRow(FReceiver* receiver, FRoadAdjustment* adjustment, int16 continuation);
    ~FReceiverAdjustmentInputRow() override;
    const PtOnDemandBase* GetObjectRef() const override { return &receiver; }
    void WriteCells(tablestream& s) override;
    void FormatCells(TSpreadSheet& sheet, int r) override;
    void GetObjects(FObject*& object, PtObject*& second) override;
    int GetRowKind() const override { return kRowData; }

private:
    PtOnDemand<FReceiver> receiver;
    PtOnDemand<FRoadAdjustment> adjustment;
    int16 continuation;
};

class FReceiverAdjustmentTable : public FInputTable {
public:
    explicit FReceiverAdjustmentTable(FVEPDocument& doc);
    int GetDataRowEnd() override { return dataEnd; }
    std::string GetHeadingTitle() override { return "RECEIVER ADJUSTMENT FACTORS"; }
    const char* GetTableName() override { return "Receiver Adjustment Factors Input Table"; }

protected:
    void BuildObjectRows(FPolylineObject& object) override;
};
