/*
 * Describes a contour zone as a closed polyline that carries its grid settings along with its
 * points. It derives from FPolylineObject directly, not from FAttenuator, so code that takes
 * attenuators cannot take a zone. IsClosed makes the inherited walk return to the first point at
 * the end.
 */
#pragma once
// A contour zone: the closed area over which contours are computed.

#include "NOBJECT/FPoint.h"

class FContourZone : public FPolylineObject {
    PT_DECLARE_CLASS(FContourZone)
public:
    FContourZone() = default;
    FContourZone(const FContourZone& source);
    FContourZone& operator=(const FContourZone&) = delete;

    void persist(PtArchive& ar) override;
    void ReportName(PtString* out) const override { GetName(out); }
    int16 GetTypeCode() const override { return kTypeContourZone; }
    int16 GetKind() const override { return 7; }
    FPointOnDemandLSet* GetPointSet() override { return &points; }
    FPoint* CreatePoint(FPreferences* preferences, FPoint* templatePoint) override;
    int16 IsClosed() const override { return 1; }
    FPolylineObject* Duplicate(FPreferences* preferences) override;
    void GetNotes(PtString* out) const override;
    void GetName(PtString* out) const override;
    void SetName(const PtString& text) override { name = text; }
    // 7 is 0x01 + 0x02 + 0x04, which includes kCheckArea and kCheckOnGround.
    int16 GetCheckFlags() const override { return 7; }

    PtString name = "Contour Zone";
    PtString notes;
    int16 contourTolerance = 1;
    Float32MetersFeet minimumGridSpacing{200.0f};
    Float32MetersFeet gridHeight{5.0f};
    FPointOnDemandLSet points;
};

using FContourZoneAllSet = PtAllSet<FContourZone>;
using FContourZoneOnDemand = PtOnDemand<FContourZone>;
using FContourZoneQuery = PtQuery;
