#pragma once
// The terrain lines and building rows of a run point by point, and its ground, tree and contour zones,
// each object's own values on its first point's row; the ground zone table shows the run's default
// ground type above the zones.

#include "TABLES/input/FInputTable.h"

class FTerrainLineInputRow : public FAlignedPointRow<3, 6> {
public:
    FTerrainLineInputRow(FPolylineObject* object, FPoint* point, int16 position);

protected:
    void WritePointCells(FCellWriter& w, FPolylineObject* object, FPoint& point) override;
};

class FBuildingInputRow : public FAlignedPointRow<2, 8> {
public:
    FBuildingInputRow(FPolylineObject* object, FPoint* point, int16 position);

protected:
    void WritePointCells(FCellWriter& w, FPolylineObject* object, FPoint& point) override;
};

class FGroundZoneInputRow : public FAlignedPointRow<3, 7> {
public:
    FGroundZoneInputRow(FPolylineObject* object, FPoint* point, int16 position);

protected:
    void WritePointCells(FCellWriter& w, FPolylineObject* object, FPoint& point) override;
};

class FTreeZoneInputRow : public FAlignedPointRow<2, 7> {
public:
    FTreeZoneInputRow(FPolylineObject* object, FPoint* point, int16 position);

protected:
    void WritePointCells(FCellWriter& w, FPolylineObject* object, FPoint& point) override;
};

class FContourZoneInputRow : public FAlignedPointRow<2, 8> {
public:
    FContourZoneInputRow(FPolylineObject* object, FPoint* point, int16 position);

protected:
    void WritePointCells(FCellWriter& w, FPolylineObject* object, FPoint& point) override;
};

// The run's default ground type and its flow resistivity; it names no object and is never exported.
class FDefaultGroundZoneRow : public FSpreadRow {
public:
    explicit FDefaultGroundZoneRow(int16 groundType) : groundType(groundType) {}
    void WriteCells(tablestream& s) override;
    void WriteToSheet(TSpreadSheet& sheet, int r, tablestream& s) override;
    void FormatCells(TSpreadSheet& sheet, int r) override { AlignCells(sheet, r, 3, 7); }
    int GetRowKind() const override { return kRowData; }

    int16 groundType;
};

class FElevationLineInputTable : public FPointRowTableOf<FTerrainLineInputRow> {
public:
    explicit FElevationLineInputTable(FVEPDocument& doc);
    std::string GetHeadingTitle() override { return "TERRAIN LINES"; }
    const char* GetTableName() override { return "Terrain Line Input Table"; }
};

class FBuildingLineInputTable : public FPointRowTableOf<FBuildingInputRow> {
public:
    explicit FBuildingLineInputTable(FVEPDocument& doc);
    std::string GetHeadingTitle() override { return "BUILDING ROWS"; }
    const char* GetTableName() override { return "Building Row Input Table"; }
};

class FGroundZoneInputTable : public FPointRowTableOf<FGroundZoneInputRow> {
public:
    explicit FGroundZoneInputTable(FVEPDocument& doc);
    std::string GetHeadingTitle() override { return "GROUND ZONES"; }
    const char* GetTableName() override { return "Ground Zone Input Table"; }
    bool VnPreferencesChanged(std::intptr_t item) override;

protected:
    void LoadLeadingRows() override;
    int32 FirstObjectRow(int32 afterHeading) override;
};

class FTreeZoneInputTable : public FPointRowTableOf<FTreeZoneInputRow> {
public:
    explicit FTreeZoneInputTable(FVEPDocument& doc);
    std::string GetHeadingTitle() override { return "TREE ZONES"; }
    const char* GetTableName() override { return "Tree Zone Input Table"; }
};

class FContourZoneInputTable : public FPointRowTableOf<FContourZoneInputRow> {
public:
    explicit FContourZoneInputTable(FVEPDocument& doc);
    std::string GetHeadingTitle() override { return "CONTOUR ZONES"; }
    const char* GetTableName() override { return "Contour Zone Input Table"; }
};

// The ground type's name as a text cell ("<unknown>" outside the nine types).
tablestream& WriteGroundTypeName(tablestream& s, int16 groundType);
// The flow resistivity of a ground type in cgs rayls; 0 outside the nine types.
int32 GroundTypeFlowResistivity(int16 groundType);
