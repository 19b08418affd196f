/*
 * Describes a ground zone as a closed attenuator with a ground type and a flow resistivity.
 * IsClosed makes the inherited walk give the first point once more, so a zone of three points
 * yields four and the closing side comes out like the others. The set need not repeat its first
 * point.
 */
#pragma once
// A ground zone: a closed area of one ground type.

#include "NOBJECT/FPoint.h"

class FGroundZone : public FAttenuator {
    PT_DECLARE_CLASS(FGroundZone)
public:
    FGroundZone() = default;
    FGroundZone(const FGroundZone& source);
    FGroundZone& operator=(const FGroundZone&) = delete;

    void persist(PtArchive& ar) override;
    void ReportName(PtString* out) const override { GetName(out); }
    int16 GetTypeCode() const override { return kTypeGroundZone; }
    int16 GetKind() const override { return 5; }
    FPointOnDemandLSet* GetPointSet() override { return &points; }
    FPoint* CreatePoint(FPreferences* preferences, FPoint* templatePoint) override;
    int16 IsClosed() const override { return 1; }
    FPolylineObject* Duplicate(FPreferences* preferences) override;
    void GetNotes(PtString* out) const override;
    void GetName(PtString* out) const override;
    void SetName(const PtString& text) override { name = text; }
    // 23 is 0x17: kCheckArea (0x02) and kCheckOnGround (0x04) are set, kCheckStructureFlags and
    // kCheckTravelledWay are not.
    int16 GetCheckFlags() const override { return 23; }

    PtString name = "Ground Zone";
    PtString notes;
    // 0 "Pavement" ... 8 "Custom".
    int16 groundType = 0;
    // cgs rayls.
    int32 flowResistivity = 20000;
    FPointOnDemandLSet points;
};

using FGroundZoneAllSet = PtAllSet<FGroundZone>;
using FGroundZoneOnDemand = PtOnDemand<FGroundZone>;
using FGroundZoneQuery = PtQuery;
