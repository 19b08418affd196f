/*
 * Describes a building row as an attenuator with its own point set. The inherited point functions
 * reach that set through GetPointSet, and as IsClosed keeps its base value of 0, the row is an
 * open line that ends at its last point.
 */
#pragma once
// A building row.

#include "NOBJECT/FPoint.h"

class FBuilding : public FAttenuator {
    PT_DECLARE_CLASS(FBuilding)
public:
    FBuilding() = default;
    FBuilding(const FBuilding& source);
    FBuilding& operator=(const FBuilding&) = delete;

    void persist(PtArchive& ar) override;
    void ReportName(PtString* out) const override { GetName(out); }
    int16 GetTypeCode() const override { return kTypeBuilding; }
    int16 GetKind() const override { return 3; }
    FPointOnDemandLSet* GetPointSet() override { return &points; }
    FPoint* CreatePoint(FPreferences* preferences, FPoint* templatePoint) override;
    FPolylineObject* Duplicate(FPreferences* preferences) override;
    void GetNotes(PtString* out) const override;
    void GetName(PtString* out) const override;
    void SetName(const PtString& text) override { name = text; }
    // 81 is 0x51, so none of the four named check bits 0x02, 0x04, 0x08 and 0x80 is set.
    int16 GetCheckFlags() const override { return 81; }

    PtString name = "Building";
    PtString notes;
    Float32MetersFeet averageHeight;
    int16 buildingPercentage = 20;
    FPointOnDemandLSet points;
};

using FBuildingAllSet = PtAllSet<FBuilding>;
using FBuildingOnDemand = PtOnDemand<FBuilding>;
using FBuildingQuery = PtQuery;
