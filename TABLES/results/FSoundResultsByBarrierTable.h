#pragma once
// Tables > Sound-level Results > Diagnosis by Barrier Segment: for each receiver with stored results its
// with-barrier level and its most important barrier segments (at most ten), each with the partial level of
// the receiver's perturbation results that involve it, largest first.

#include "TABLES/results/FDesignTable.h"

#include <functional>
#include <memory>
#include <vector>

class FBarrier;
class FBarrierPoint;
class FPoint;

// One barrier segment's share of one receiver.
struct BarrierSortElement {
    PtOnDemand<FBarrierPoint> point;
    PtOnDemand<FBarrier> barrier;
    float energy = 0.0f;
    int16 invalid = 0;
    int16 changed = 0;
    float level = 0.0f;
    // The partial level of the energy; unchanged without energy.
    void UpdateLevel();
};

// A segment row under a receiver's title row.
class FResultsByBarSegRow : public FSpreadRow {
public:
    FResultsByBarSegRow(const PtOnDemandBase& receiver, const PtOnDemandBase& point,
                        BarrierSortElement* element);

    const PtOnDemandBase* GetObjectRef() const override { return &receiver; }
    const PtOnDemandBase* GetSecondRef() const override { return &point; }
    void WriteCells(tablestream& s) override;
    void FormatCells(TSpreadSheet& sheet, int r) override;
    void GetObjects(FObject*& object, PtObject*& second) override;
    int GetRowKind() const override { return kRowData; }

    virtual bool IsTitle() const { return false; }
    virtual void UpdateLevels();
    BarrierSortElement* Element() const { return element; }
    void SetElement(BarrierSortElement* e) { element = e; }

protected:
    // The cells of the element: barrier name, segment name and number, partial level.
    void WriteElement(tablestream& s);

    PtOnDemand<FReceiver> receiver;
    PtOnDemand<PtObject> point;
    BarrierSortElement* element = nullptr;
};

// A receiver's title row: its total level and the most important segment; it owns the receiver's elements.
class FGenericBarrierResultsTitle : public FResultsByBarSegRow {
public:
    FGenericBarrierResultsTitle(FReceiver* receiver, FPoint* point);

    void WriteCells(tablestream& s) override;
    bool IsTitle() const override { return true; }
    void UpdateLevels() override;
    // Collects the elements from the receiver's stored results, sorts them, and appends the segment rows
    // of the elements after the first (at most ten shown in all) through add.
    void CollectSegments(const std::function<void(std::unique_ptr<FSpreadRow>)>& add);
    // Collects and sorts the elements again in place: the rows that show them are pointed at their new
    // elements by the caller.
    void Collect();
    int ElementCount() const { return int(elements.size()); }
    BarrierSortElement* ElementAt(int k) const { return elements[std::size_t(k)].get(); }

protected:
    // The energy of one perturbation result for this title's heights; false ends the walk.
    virtual bool ValueOf(class FPerturbVectorResult& result, float& value) = 0;
    // The energy of the paths that no perturbable barrier touches (perturbable) or the whole with-barrier
    // energy (fixed); false when there is none to take.
    virtual bool StartEnergy(class FReceiverResults& results, float& energy) = 0;
    virtual bool AddsToTotal() const = 0;

private:
    void AddContribution(float value, const PtOnDemandBase& barrier, const PtOnDemandBase& point);
    void SortElements();

    float totalEnergy = 0.0f;
    float totalLevel = 0.0f;
    int16 invalid = 0;
    std::vector<std::unique_ptr<BarrierSortElement>> elements;
};

// The barrier heights as entered.
class FFixedBarrierResultsTitle : public FGenericBarrierResultsTitle {
public:
    using FGenericBarrierResultsTitle::FGenericBarrierResultsTitle;

protected:
    bool ValueOf(FPerturbVectorResult& result, float& value) override;
    bool StartEnergy(FReceiverResults& results, float& energy) override;
    bool AddsToTotal() const override { return false; }
};

// The design's current choices.
class FPerturbableBarrierResultsTitle : public FGenericBarrierResultsTitle {
public:
    FPerturbableBarrierResultsTitle(FReceiver* receiver, FPoint* point, FBarrierDesign* design)
        : FGenericBarrierResultsTitle(receiver, point), design(design) {}

protected:
    bool ValueOf(FPerturbVectorResult& result, float& value) override;
    bool StartEnergy(FReceiverResults& results, float& energy) override;
    bool AddsToTotal() const override { return true; }

private:
    FBarrierDesign* design;
};

inline constexpr char kDiagnosisByBarrierTableName[] = "Diagnosis by Barrier Segment";

class FSoundResultsByBarrierTable : public FReceiverResultsTable {
public:
    explicit FSoundResultsByBarrierTable(FVEPDocument& doc);

    int GetExtraHeadingRows() override { return 3; }
    std::string GetHeadingTitle() override { return "SOUND-LEVEL DIAGNOSIS BY BARRIER SEGMENT"; }
    void AddObjectRows(FObject* object, bool adding) override;
    const char* GetTableName() override { return kDiagnosisByBarrierTableName; }
    bool VnObjectChanged(ViewNotificationStruct* record) override;
    bool VnObjectPerturbed(PerturbNotificationStruct* record) override;

    static inline FBarrierDesign* DesignToShow = nullptr;
};
