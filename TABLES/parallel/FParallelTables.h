#pragma once
// The tables of one parallel-barrier design: its roadways with their traffic (for the standard and for the
// user-defined vehicle types), its cross section point by point, and its analysis locations with their
// calculated levels. Each follows its own design's objects, closes when the design is deleted and moves to
// the copy that Remember As makes.

#include "NOBJECT/EMDesign.h"
#include "TABLES/FTableView.h"
#include "TABLES/parallel/FParallelTableClasses.h"

class EMDesign;

inline constexpr const char* kParallelRoadwayTableName = "Parallel Roadway Input Table, QAR Vehicles";
inline constexpr const char* kUserParallelRoadwayTableName =
    "Parallel Roadway Input Table, User-defined Vehicles";
inline constexpr const char* kParallelCrossTableName = "Parallel Cross Section Input Table";
inline constexpr const char* kParallelLocationTableName = "Parallel Analysis Location Table";

// Row kind of a surface point's notes.
inline constexpr int kRowSegmentNote = 3;

// What the three tables share: the design shown, held while shown, and its deletion and replacement.
class FParallelDesignTable : public FTableView {
public:
    FParallelDesignTable(FVEPDocument& document, int resourceId, const FTableDesign& design, EMDesign* shown);
    ~FParallelDesignTable() override;

    int GetExtraHeadingRows() override { return 1; }
    std::string GetHeadingPrefix() override { return "PARALLEL BARRIER:"; }
    std::string GetDesignName() override;
    bool HandleNotification(int code, std::intptr_t item) override;

    // A part deleted in a dialog is named by its memory alone: its rows are found by its identity.
    bool VnObjectDeleted(ViewNotificationStruct* record) override;
    virtual bool OnDesignDeleted(FDesignRecord* record);
    virtual bool OnDesignReplaced(FDesignPairRecord* record);

    EMDesign* Design() const { return design; }

protected:
    // Whether the notified object is of kind and belongs to the shown design.
    bool IsOwnPart(ViewNotificationStruct* record, int16 kind, const char* source, int line);
    // The index after the leading rows of kind from, and the number of rows of kind that follow it.
    int SkipRows(int from, int kind) const;
    // The index after the rows from from on whose object is the reference's and whose kind is kind.
    int SkipRowsOf(int from, int kind, const PtOnDemandBase& object) const;

    EMDesign* design = nullptr;
    bool acceptingDeleted = false;
};

class FParallelRoadwayInputTable : public FParallelDesignTable {
public:
    FParallelRoadwayInputTable(FVEPDocument& document, int16 firstVehicle);
    int GetDataRowEnd() override { return dataEnd + noteCount; }
    std::string GetHeadingTitle() override { return "ROADWAYS"; }
    int VehicleFromDigit(char digit) override;
    bool AcceptsObject(ViewNotificationStruct* record) override;
    void AddObjectRows(FObject* object, bool adding) override;
    void InsertObjectRows(const PtOnDemandBase& ref) override;
    void LoadAllRows() override;
    bool HandleNotification(int code, std::intptr_t item) override;
    bool OnParallelTrafficChoiceChanged(ParallelTrafficChoiceNotificationStruct* record);

    // The design the next roadway table shows, for both vehicle sets.
    static inline EMDesign* designToShow = nullptr;

private:
    // 0 for the standard vehicles, 5 for the user-defined ones.
    int16 firstVehicle;
    int32 dataEnd = 0;
    int32 noteCount = 0;
};

class FPredefinedParallelRoadwayTable : public FParallelRoadwayInputTable {
public:
    explicit FPredefinedParallelRoadwayTable(FVEPDocument& document)
        : FParallelRoadwayInputTable(document, 0) {}
    const char* GetTableName() override { return kParallelRoadwayTableName; }
};

class FUserDefinedParallelRoadwayTable : public FParallelRoadwayInputTable {
public:
    explicit FUserDefinedParallelRoadwayTable(FVEPDocument& document)
        : FParallelRoadwayInputTable(document, 5) {}
    const char* GetTableName() override { return kUserParallelRoadwayTableName; }
};

class FParallelCrossInputTable : public FParallelDesignTable {
public:
    explicit FParallelCrossInputTable(FVEPDocument& document);
    int GetDataRowEnd() override { return pointIndex + surfaceNoteOffset + segmentNoteOffset; }
    std::string GetHeadingTitle() override { return "CROSS SECTION"; }
    const char* GetTableName() override { return kParallelCrossTableName; }
    bool AcceptsObject(ViewNotificationStruct* record) override;
    void AddObjectRows(FObject* object, bool adding) override;
    void InsertObjectRows(const PtOnDemandBase& ref) override;
    void LoadAllRows() override;

    static inline EMDesign* designToShow = nullptr;

private:
    int32 pointIndex = 0;
    int32 surfaceNoteOffset = 0;
    int32 segmentNoteOffset = 0;
};

class FParallelLocationTable : public FParallelDesignTable {
public:
    explicit FParallelLocationTable(FVEPDocument& document);
    int GetDataRowEnd() override { return locationIndex + noteOffset; }
    std::string GetHeadingTitle() override { return "ANALYSIS LOCATIONS"; }
    const char* GetTableName() override { return kParallelLocationTableName; }
    bool AcceptsObject(ViewNotificationStruct* record) override;
    void AddObjectRows(FObject* object, bool adding) override;
    void InsertObjectRows(const PtOnDemandBase& ref) override;
    void LoadAllRows() override;
    bool HandleNotification(int code, std::intptr_t item) override;
    bool OnDesignCalculated(FDesignRecord* record);

    static inline EMDesign* designToShow = nullptr;

private:
    int32 locationIndex = 0;
    int32 noteOffset = 0;
};

// The openers: a new table window of the design on the run; false when none was made.
bool OpenPredefinedParallelRoadwayTable(FVEPDocument& doc, EMDesign* design);
bool OpenUserDefinedParallelRoadwayTable(FVEPDocument& doc, EMDesign* design);
bool OpenParallelCrossInputTable(FVEPDocument& doc, EMDesign* design);
bool OpenParallelLocationTable(FVEPDocument& doc, EMDesign* design);
