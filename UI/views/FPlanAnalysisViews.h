#pragma once
// What the plan view's analysis commands hand to the views they open that are built beside it: the
// skew-section view takes the section's crossings, the parallel-barrier view the design it shows, and the
// parallel-barrier design is built from a section line. Each view installs its part at start.

#include "NOBJECT/FPoint.h"
#include "platform/gdi/GdiTypes.h"

#include <functional>
#include <list>

class EMDesign;
class FPlanView;
class FSkewSelectObject;
class TView;

struct FPlanAnalysisViews {
    // A new skew-section view takes over the crossings with the two ends of the section line and the value.
    std::function<void(TView& view, std::list<FSkewSelectObject*>* crossings, const FPoint& first,
                       const FPoint& second, int16 value)>
        startSkewSection;
    // A new parallel-barrier view makes the design (held by the caller) its current one.
    std::function<void(TView& view, EMDesign* design)> setParallelDesign;
    // The second click of Parallel Barriers > New: the design from the section line between the client
    // points.
    std::function<void(FPlanView& plan, TPoint first, TPoint second)> buildParallelDesign;
};

// The program's one set; parts not installed leave their commands ending without a view.
FPlanAnalysisViews& PlanAnalysisViews();
