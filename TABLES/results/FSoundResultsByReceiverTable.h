#pragma once
// Tables > Sound-level Results > Sound Levels: one row per receiver with stored results (levels without and
// with barriers, the increase over the existing level, the impact type and the noise reduction against its
// goal) and a closing dwelling-unit block. Without a design the with-barrier levels are those of the
// heights as entered; with one, those of the design's current choices, followed step by step.

#include "TABLES/results/FDesignTable.h"

class FPoint;
class FReceiverResults;

// A level to a tenth: trunc((x + 0.0501) * 10) / 10.
float Tenth(double x);

class FResultsByReceiverRow : public FSpreadRow {
public:
    // Builds the row's values from the receiver and its stored results (design: the design's choices).
    FResultsByReceiverRow(FReceiver* receiver, FPoint* point, FBarrierDesign* design);

    const PtOnDemandBase* GetObjectRef() const override { return &receiver; }
    const PtOnDemandBase* GetSecondRef() const override { return &point; }
    void WriteCells(tablestream& s) override;
    void FormatCells(TSpreadSheet& sheet, int r) override;
    void GetObjects(FObject*& object, PtObject*& second) override;
    int GetRowKind() const override { return kRowData; }
    // Builds the values again from the receiver and its stored results.
    void Recompute() override;

    int16 ImpactType() const { return impactType; }
    float NoiseReduction() const { return noiseReduction; }
    float Goal() const { return goal; }
    int16 DwellingUnits() const { return dwellingUnits; }
    bool Invalid() const { return invalid != 0; }
    float NoBarrierLevel() const { return noBarrierLevel; }
    float WithBarrierLevel() const { return withBarrierLevel; }

private:
    void Build(FReceiver* r);
    void ComputeLevels(FReceiver* r);

    PtOnDemand<FReceiver> receiver;
    PtOnDemand<PtObject> point;
    float noBarrierLevel = 0.0f;
    float increase = 0.0f;
    int16 impactType = 0;
    float withBarrierLevel = 0.0f;
    float noiseReduction = 0.0f;
    float reductionMinusGoal = 0.0f;
    int16 dwellingUnits = 0;
    float goal = 0.0f;
    int16 invalid = 0;
    float withBarrierEnergy = 0.0f;
    FBarrierDesign* design;
};

class FFixedReceiverResultsRow : public FResultsByReceiverRow {
public:
    FFixedReceiverResultsRow(FReceiver* receiver, FPoint* point)
        : FResultsByReceiverRow(receiver, point, nullptr) {}
};

class FPerturbableReceiverResultsRow : public FResultsByReceiverRow {
public:
    using FResultsByReceiverRow::FResultsByReceiverRow;
};

// One line of the dwelling-unit block's titles: its text, with a border word per column.
class FDwellingTitleLine : public FSpreadRow {
public:
    FDwellingTitleLine(std::string text, int32 columns, std::vector<uint16_t> borders);
    void WriteToSheet(TSpreadSheet& sheet, int r, tablestream& s) override;

private:
    std::string text;
    int32 columns;
    std::vector<uint16_t> borders;
};

// The thin line above the summary lines, split at one column.
class FDwellingSeparatorRow : public FSeparatorRow {
public:
    FDwellingSeparatorRow(int32 columns, int32 split = 6) : FSeparatorRow(columns), split(split) {}
    void WriteToSheet(TSpreadSheet& sheet, int r, tablestream& s) override;

private:
    int32 split;
};

// A summary line: the dwelling units and the minimum, average and maximum noise reduction of the receiver
// rows it accepts.
class FDwellingSumLine : public FSpreadRow {
public:
    explicit FDwellingSumLine(FSpreadRowList& rows) : rows(rows) {}
    void WriteCells(tablestream& s) override;
    void WriteToSheet(TSpreadSheet& sheet, int r, tablestream& s) override;
    void FormatCells(TSpreadSheet& sheet, int r) override;
    int GetRowKind() const override { return 4; }
    void ComputeSums();

    virtual bool AcceptsRow(const FResultsByReceiverRow& row) const = 0;
    virtual const char* GetLabel() const = 0;

    int16 Total() const { return total; }
    float Minimum() const { return minimum; }
    float Average() const { return average; }
    float Maximum() const { return maximum; }

private:
    FSpreadRowList& rows;
    int16 total = 0;
    float minimum = 0.0f;
    float average = 0.0f;
    float maximum = 0.0f;
    float sum = 0.0f;
    int16 count = 0;
};

class FDwellingSumAllLine : public FDwellingSumLine {
public:
    using FDwellingSumLine::FDwellingSumLine;
    bool AcceptsRow(const FResultsByReceiverRow&) const override { return true; }
    const char* GetLabel() const override { return "All Selected"; }
};

class FDwellingSumImpactedLine : public FDwellingSumLine {
public:
    using FDwellingSumLine::FDwellingSumLine;
    bool AcceptsRow(const FResultsByReceiverRow& row) const override { return row.ImpactType() != 0; }
    const char* GetLabel() const override { return "All Impacted"; }
};

class FDwellingSumNRGoalLine : public FDwellingSumLine {
public:
    using FDwellingSumLine::FDwellingSumLine;
    bool AcceptsRow(const FResultsByReceiverRow& row) const override {
        return row.NoiseReduction() >= row.Goal();
    }
    const char* GetLabel() const override { return "All that meet NR Goal"; }
};

inline constexpr char kSoundLevelsTableName[] = "Sound Levels";

class FSoundResultsByReceiverTable : public FReceiverResultsTable {
public:
    explicit FSoundResultsByReceiverTable(FVEPDocument& doc);

    int GetExtraHeadingRows() override { return 3; }
    std::string GetHeadingTitle() override { return "SOUND LEVELS"; }
    void AddObjectRows(FObject* object, bool adding) override;
    const char* GetTableName() override { return kSoundLevelsTableName; }
    bool VnObjectDeleted(ViewNotificationStruct* record) override;
    bool VnObjectChanged(ViewNotificationStruct* record) override;
    bool VnObjectPerturbed(PerturbNotificationStruct* record) override;
    // The receivers' rows, and the dwelling-unit block under its own titles.
    std::vector<TSheetPrintSpec::Group> PrintGroups() override;

    // The design the next table of this class shows; its opener fills it.
    static inline FBarrierDesign* DesignToShow = nullptr;

protected:
    void AfterLoad() override;

private:
    void RecomputeDwellingSums();
};
