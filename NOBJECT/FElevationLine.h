/*
 * Describes a terrain line as an open attenuator that adds only a name, notes and its point set to
 * the base. The inherited point functions work on the set returned by GetPointSet; new points take
 * their numbers from the preferences, which also make the duplicates.
 */
#pragma once
// A terrain line.

#include "NOBJECT/FPoint.h"

class FElevationLine : public FAttenuator {
    PT_DECLARE_CLASS(FElevationLine)
public:
    FElevationLine() = default;
    FElevationLine(const FElevationLine& source);
    FElevationLine& operator=(const FElevationLine&) = delete;

    void persist(PtArchive& ar) override;
    void ReportName(PtString* out) const override { GetName(out); }
    int16 GetTypeCode() const override { return kTypeElevationLine; }
    int16 GetKind() const override { return 4; }
    FPointOnDemandLSet* GetPointSet() override { return &points; }
    FPoint* CreatePoint(FPreferences* preferences, FPoint* templatePoint) override;
    FPolylineObject* Duplicate(FPreferences* preferences) override;
    void GetNotes(PtString* out) const override;
    void GetName(PtString* out) const override;
    void SetName(const PtString& text) override { name = text; }
    // 17 is 0x11, which sets none of the four named check bits.
    int16 GetCheckFlags() const override { return 17; }

    PtString name = "Terrain Line";
    PtString notes;
    FPointOnDemandLSet points;
};

using FElevationLineAllSet = PtAllSet<FElevationLine>;
using FElevationLineOnDemand = PtOnDemand<FElevationLine>;
using FElevationLineQuery = PtQuery;
