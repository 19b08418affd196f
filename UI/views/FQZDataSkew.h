#pragma once
// The drawing of a skew section: every crossing of the section line with a segment of the run, drawn by
// its skew entity in section coordinates (x the plan distance from the section start, y the elevation),
// joined along the ground by the terrain profile. Built once; never updated object by object.

#include "SCRNENTY/FSkewScreenEntities.h"
#include "UI/cadwindow/FQZData.h"

#include <memory>
#include <vector>

// The crossings of a section line, in the order the plan view found them.
using FSkewCrossingList = std::vector<std::unique_ptr<FSkewSelectObject>>;

class FQZDataSkew : public FQZData, public FSkewSectionDrawing {
public:
    // The crossings are the caller's and must outlive the drawing.
    FQZDataSkew(FEntityWindow* window, FVEPDocument* document, const FSkewCrossingList* crossings,
                const FPoint& sectionStart, const FPoint& sectionEnd);
    ~FQZDataSkew() override;

    void BuildDrawing(FPoint& min, FPoint& max) override;
    // Not supported: the skew view never asks for it.
    void UpdateObject(FObject* object, int16 uflag, bool duplicateCheck, bool draw) override;
    // Draws the profile lines joining the profile points in pairs after the first; 0 for an empty list.
    int16 AddTerrainProfile(const FSkewProfile& profile);

    // FSkewSectionDrawing
    QZ_DATA_AREA* SkewDataArea() const override { return dataArea; }
    const FPoint& SectionStart() const override { return sectionStart; }
    const FPoint& SectionEnd() const override { return sectionEnd; }
    FEntityWindow* SkewWindow() const override { return window; }

private:
    void AddCrossing(FPolylineObject* object, FPoint* start, FPoint* end, const FPoint& crossing,
                     FSkewProfile& profile, int16 uflag, bool duplicateCheck);

    FPoint sectionStart;
    FPoint sectionEnd;
    const FSkewCrossingList* crossings;
    // Set once a crossing with a box of its own has given the extents their first value.
    bool extentsStarted = false;
};

inline constexpr const char* kSkewDrawingSource = "UI/FQZDATAS";
