#pragma once
// The drawing of one roadway unrolled along its length for the roadway profile view.

#include "UI/cadwindow/FQZData.h"

class FRoadway;

class FQZDataArcView : public FQZData {
public:
    // Holds the roadway (which may be null) while the drawing lives.
    FQZDataArcView(FEntityWindow* window, FVEPDocument* document, FRoadway* roadway);
    ~FQZDataArcView() override;

    void BuildDrawing(FPoint& min, FPoint& max) override;
    void UpdateObject(FObject* object, int16 uflag, bool duplicateCheck, bool draw) override;
    static void ProfilePoint(FPoint& profile, const FPoint& a, const FPoint& b);

    FRoadway* Roadway() const { return roadway; }

private:
    FRoadway* roadway;
};
