#include "NOBJECT/FDXFPolyline.h"

#include "platform/objdb/PtArchive.h"

PT_DEFINE_CLASS(FDXFPolyline, FPolylineObject, 112, 0);

void FDXFPolyline::persist(PtArchive& ar) {
    FPolylineObject::persist(ar);
    ar.Key("name", name);
    ar(closed, maxPoints, points);
}

void FDXFPolyline::ReportName(PtString* out) const {
    if (out)
        *out = "DXF Object";
}

FPolylineObject* FDXFPolyline::Duplicate(FPreferences*) {
    return new FDXFPolyline();
}
