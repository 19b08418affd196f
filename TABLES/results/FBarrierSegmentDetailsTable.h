#pragma once
// Tables > Barrier Segment Descriptions: every barrier broken into its segments, each with its first point,
// its heights, plan length, face area or earth volume, the structure and reflection marks and its share of
// the cost; the barrier's name and type on its first segment row and a blank row after its last.

#include "TABLES/results/FDesignTable.h"

#include "NOBJECT/Float32Converter.h"

class FBarrier;
class FBarrierPoint;
class FBarrierWrapper;
class FPerturb;

class FBarrierSegDetailsBaseRow : public FSpreadRow {
public:
    // Modes: 0 the barrier's first segment, 1 a further one, 2 the blank row after its last.
    explicit FBarrierSegDetailsBaseRow(int16 mode) : mode(mode) {}

    const PtOnDemandBase* GetObjectRef() const override { return &barrier; }
    const PtOnDemandBase* GetSecondRef() const override { return &firstPoint; }
    void WriteCells(tablestream& s) override;
    void FormatCells(TSpreadSheet& sheet, int r) override;
    void GetObjects(FObject*& object, PtObject*& second) override;
    int GetRowKind() const override { return kRowData; }
    double GetValue() const override { return cost; }

    int16 Mode() const { return mode; }
    float Length() const { return length.value; }
    float FirstHeight() const { return firstHeight.value; }
    float AverageHeight() const { return averageHeight.value; }
    float SecondHeight() const { return secondHeight.value; }
    float Area() const { return area.value; }
    float Volume() const { return volume.value; }
    float Cost() const { return cost; }

protected:
    void Clear();
    // The values of the segment from P1 at h1 to P2 at h2.
    void Compute(const FBarrier& b, const FBarrierPoint& p1, const FBarrierPoint& p2, float h1, float h2);

    int16 mode;
    PtOnDemand<FBarrier> barrier;
    PtOnDemand<FBarrierPoint> firstPoint;
    Float32MetersFeet length;
    Float32MetersFeet firstHeight;
    Float32MetersFeet averageHeight;
    Float32MetersFeet secondHeight;
    Float32SquareMetersFeet area;
    Float32CuMeterYard volume;
    float cost = 0.0f;
};

// A segment at the heights as entered.
class FBarrierSegDetailsRow : public FBarrierSegDetailsBaseRow {
public:
    FBarrierSegDetailsRow(FBarrier* barrier, FBarrierPoint* first, FBarrierPoint* second, int16 mode);
    void Recompute() override;

private:
    PtOnDemand<FBarrierPoint> secondPoint;
};

// A segment of a design at its current choice.
class FBarrierSegDetailsPertRow : public FBarrierSegDetailsBaseRow {
public:
    FBarrierSegDetailsPertRow(FBarrierWrapper* wrapper, FPerturb* entry, int16 mode);
    void Recompute() override;

    const PtOnDemandBase& WrapperRef() const { return wrapper; }
    const PtOnDemandBase& EntryRef() const { return entry; }

private:
    PtOnDemand<FBarrierWrapper> wrapper;
    PtOnDemand<FPerturb> entry;
};

inline constexpr char kBarrierSegmentDetailsTableName[] = "Barrier-Segment Descriptions";

class FBarrierSegmentDetailsTable : public FDesignTable {
public:
    explicit FBarrierSegmentDetailsTable(FVEPDocument& doc);

    int GetExtraHeadingRows() override { return 1; }
    int GetDataRowEnd() override { return nextRow; }
    std::string GetHeadingTitle() override { return "BARRIER-SEGMENT DESCRIPTIONS"; }
    bool AcceptsObject(ViewNotificationStruct* record) override {
        return record && record->viewType == kViewBarrier;
    }
    void AddObjectRows(FObject* object, bool adding) override;
    void InsertObjectRows(const PtOnDemandBase& ref) override;
    void LoadAllRows() override;
    const char* GetTableName() override { return kBarrierSegmentDetailsTableName; }
    bool VnObjectAdded(ViewNotificationStruct* record) override;
    bool VnObjectDeleted(ViewNotificationStruct* record) override;
    bool VnObjectChanged(ViewNotificationStruct* record) override;
    bool VnObjectPerturbed(PerturbNotificationStruct* record) override;

    static inline FBarrierDesign* DesignToShow = nullptr;

private:
    void AddWrapperRows(FBarrierWrapper* wrapper);
    void Insert(std::unique_ptr<FSpreadRow> row);
    // Walks the design's wrappers or the run's barriers; f answers false to stop.
    void ForEachShownBarrier(const std::function<bool(const PtOnDemandBase& barrier)>& f);

    int32 nextRow = 0;
};
