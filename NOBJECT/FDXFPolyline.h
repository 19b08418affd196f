#pragma once
// An object imported from a DXF drawing. The import sets maxPoints to the number of points it added, so
// no point can be added later.

#include "NOBJECT/FPoint.h"

class FDXFPolyline : public FPolylineObject {
    PT_DECLARE_CLASS(FDXFPolyline)
public:
    void persist(PtArchive& ar) override;
    void ReportName(PtString* out) const override;
    int16 GetTypeCode() const override { return kTypeDXFObject; }
    FPointOnDemandLSet* GetPointSet() override { return &points; }
    int16 GetMaxPoints() const override { return maxPoints; }
    int16 IsClosed() const override { return closed; }
    FPolylineObject* Duplicate(FPreferences* preferences) override;
    // Deletes the object's points and then the object, so that no point of it stays behind unreferenced.
    // 0 or the first database code (the object then stays).
    int16 DeleteWithPoints();

    PtString name;
    int16 closed = 0;
    int16 maxPoints = 0;
    FPointOnDemandLSet points;
};

using FDXFPolylineAllSet = PtAllSet<FDXFPolyline>;
using FDXFPolylineOnDemand = PtOnDemand<FDXFPolyline>;
