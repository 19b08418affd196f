#pragma once
// The drawing of one barrier design for the barrier-elevation view: its barriers at their chosen perturbed
// heights, its receivers, building rows and roadways, and, once computed, the line-of-sight markers, with
// every height exaggerated.

#include "NOBJECT/FBarrierDesign.h"
#include "UI/cadwindow/FQZData.h"

class FBarrierWrapper;

class FQZDataBarrierDesign : public FQZData {
public:
    // Holds the design (which may be null) while the drawing lives.
    FQZDataBarrierDesign(FEntityWindow* window, FVEPDocument* document, FBarrierDesign* design);
    ~FQZDataBarrierDesign() override;

    void BuildDrawing(FPoint& min, FPoint& max) override;
    // Receivers, roadways and building rows of the design; barriers go through UpdateBarrier.
    void UpdateObject(FObject* object, int16 uflag, bool duplicateCheck, bool draw) override;

    void AddBarrierEntities(int16 uflag);
    // 0 when the wrapper's barrier cannot be loaded (reported).
    int16 UpdateBarrier(FBarrierWrapper* wrapper, int16 uflag, bool draw);
    void AddRoadwayEntities();
    void AddLineOfSightEntities();

    FBarrierDesign* Design() const { return design; }
    int16 DeletedWarningShown() const { return deletedWarningShown; }

private:
    void UpdateBarrierSegments(FBarrier* barrier, FPerturbOnDemandLSet& perturbSet, int16 uflag, bool draw);
    // Visits the members of a design set; a deleted member gives the warning once and is skipped.
    template <class T> void AddMembers(PtLSet<T>& set);
    void AddToDrawing(FScreenEntity* entity, bool duplicateCheck, int16 uflag, bool draw);
    HWND Owner() const;

    FBarrierDesign* design;
    int16 deletedWarningShown = 0;
};

inline constexpr const char* kDesignDrawingSource = "UI/FQZDATAS";
