/*
 * Stores an imported DXF object and deletes it together with its points. Deletion empties the set
 * from the front and reaches the object itself only once no point is left.
 */
#include "NOBJECT/FDXFPolyline.h"

#include "platform/objdb/PtArchive.h"
#include "platform/objdb/PtCodes.h"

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

int16 FDXFPolyline::DeleteWithPoints() {
    // A DXF object's points belong to it alone: no other object refers to them.
    while (points.Count() > 0) {
        FPoint* point = nullptr;
        int16 code = points.Get(point, 0, PtFromStart);
        // Success without a point counts as a bad record, so point is not null below.
        if (code == PtOK && !point)
            code = PtBadRecord;
        if (code)
            return code;
        code = points.Remove();
        if (code == PtOK)
            code = point->Delete();
        // The loan is returned before the code is tested, so a failed removal or deletion does not
        // keep it.
        points.PutBack(point);
        if (code)
            return code;
    }
    return Delete();
}
