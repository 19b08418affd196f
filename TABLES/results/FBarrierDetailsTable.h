#pragma once
// Tables > Barrier Descriptions: each barrier as a construction item (type, lowest, average and highest
// height, plan length, face area or earth volume, berm top and slope, cost rounded to hundreds) and a
// closing total. Without a design the heights are those entered; with one, those of its current choices.

#include "TABLES/results/FDesignTable.h"

#include "NOBJECT/Float32Converter.h"

class FBarrier;
class FBarrierPoint;
class FBarrierWrapper;
class FPoint;

// A quantity in the stream's unit system with the given decimals (kept for the cells after it), then the
// sheet's blank, as one cell.
void PutQuantity(tablestream& s, const Float32Converter& value, int decimals);
// A cost rounded to whole hundreds of dollars: c = trunc(cost + 50), c - (c rem 100).
float RoundCostToHundreds(double cost);

// What one segment of a barrier adds, in feet, square feet and cubic yards: nothing unless one of its two
// heights is above 0.
struct FSegmentQuantities {
    float length = 0.0f;
    float area = 0.0f;
    float volume = 0.0f;
    bool counts = false;
};
// The berm's top width and side-slope factor (run / rise; 0 without rise) for a berm, 0 and 0 otherwise.
void BermShape(const FBarrier& barrier, float& topWidth, float& slope);
FSegmentQuantities SegmentQuantities(const FBarrier& barrier, const FPoint& first, const FPoint& second,
                                     float h1, float h2);
// The cost of the quantities: area (walls) or volume (berms) at its unit cost, and the length at the
// additional cost, rounded to hundreds.
float BarrierCost(const FBarrier& barrier, float area, float volume, float length);

class FBarrierDetailsRow : public FSpreadRow {
public:
    explicit FBarrierDetailsRow(FBarrierWrapper* wrapper);
    explicit FBarrierDetailsRow(FBarrier* barrier);

    const PtOnDemandBase* GetObjectRef() const override { return &barrier; }
    const PtOnDemandBase* GetSecondRef() const override { return &second; }
    void WriteCells(tablestream& s) override;
    void FormatCells(TSpreadSheet& sheet, int r) override;
    void GetObjects(FObject*& object, PtObject*& second) override;
    int GetRowKind() const override { return kRowData; }
    double GetValue() const override { return cost; }
    void Recompute() override;

    const PtOnDemandBase& WrapperRef() const { return wrapper; }
    float Length() const { return length.value; }
    float MinimumHeight() const { return minimumHeight.value; }
    float AverageHeight() const { return averageHeight.value; }
    float MaximumHeight() const { return maximumHeight.value; }
    float Area() const { return area.value; }
    float Volume() const { return volume.value; }
    float Cost() const { return cost; }

private:
    void Walk(FBarrier& b, FBarrierWrapper* w);

    PtOnDemand<FBarrierWrapper> wrapper;
    PtOnDemand<FBarrier> barrier;
    PtOnDemand<FBarrierPoint> second;
    Float32MetersFeet length;
    Float32MetersFeet minimumHeight;
    Float32MetersFeet averageHeight;
    Float32MetersFeet maximumHeight;
    Float32SquareMetersFeet area;
    Float32CuMeterYard volume;
    float cost = 0.0f;
};

// The closing row: the sum of the rows' costs.
class FTotalCostRow : public FSpreadRow {
public:
    explicit FTotalCostRow(FSpreadRowList& rows) : rows(rows) { Recompute(); }
    void WriteCells(tablestream& s) override;
    void FormatCells(TSpreadSheet& sheet, int r) override;
    int GetRowKind() const override { return 4; }
    void Recompute() override;
    float Total() const { return total; }

private:
    FSpreadRowList& rows;
    float total = 0.0f;
};

inline constexpr char kBarrierDetailsTableName[] = "Barrier Descriptions Table";

class FBarrierDetailsTable : public FDesignTable {
public:
    explicit FBarrierDetailsTable(FVEPDocument& doc);

    int GetExtraHeadingRows() override { return 1; }
    int GetDataRowEnd() override { return nextRow; }
    std::string GetHeadingTitle() override { return "BARRIER DESCRIPTIONS"; }
    bool AcceptsObject(ViewNotificationStruct* record) override {
        return record && record->viewType == kViewBarrier;
    }
    void AddObjectRows(FObject* object, bool adding) override;
    void LoadAllRows() override;
    const char* GetTableName() override { return kBarrierDetailsTableName; }
    bool VnObjectAdded(ViewNotificationStruct* record) override;
    bool VnObjectDeleted(ViewNotificationStruct* record) override;
    bool VnObjectChanged(ViewNotificationStruct* record) override;
    bool VnObjectPerturbed(PerturbNotificationStruct* record) override;

    static inline FBarrierDesign* DesignToShow = nullptr;

private:
    void AddWrapperRows(FBarrierWrapper* wrapper);
    // The total row, when it is the last row.
    FTotalCostRow* TotalRow();
    // Recomputes the total and writes it when it is in the sheet.
    void RewriteTotal();

    int32 nextRow = 0;
};
