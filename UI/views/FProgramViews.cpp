/*
 * Connects concrete view classes to hooks that the shell, the debug list code, the plan view and
 * the import commands call later. Nothing is opened here: a single call stores the class table and
 * three callbacks, and each callback does its work when its command runs.
 */
#include "UI/views/FProgramViews.h"

#include "NOBJECT/document/FVEPDocument.h"
#include "UI/dialogs/BoreluxImportCommand.h"
#include "UI/shell/FViewTemplates.h"
#include "UI/views/FArcView.h"
#include "UI/views/FBarrierElevationView.h"
#include "UI/views/FDxfImportCommands.h"
#include "UI/views/FListView.h"
#include "UI/views/FPerspectiveView.h"
#include "UI/views/FPlanAnalysisViews.h"
#include "UI/views/FPlanView.h"
#include "UI/views/FSkewView.h"

void InstallProgramViews() {
    InstallProgramViewClasses({{"Plan View", ViewClassOf<FPlanView>()},
                               {"Perspective View", ViewClassOf<FPerspectiveView>()},
                               {"List View", ViewClassOf<FListView>()},
                               {"Barrier View", ViewClassOf<FBarrierElevationView>()},
                               {"Roadway Profile View", ViewClassOf<FArcView>()},
                               {"Skew Section", ViewClassOf<FSkewView>()}});
    SetDebugListViewFactory([](TDocument* document) -> IDebugListView* {
        auto* run = dynamic_cast<FVEPDocument*>(document);
        // Yields null when the document is not a run or the created view is not a list view.
        return run ? dynamic_cast<FListView*>(CreateListView(*run)) : nullptr;
    });
    // The plan view's skew-section command hands its crossings to the new skew view.
    PlanAnalysisViews().startSkewSection = [](TView& view, std::list<FSkewSelectObject*>* crossings,
                                              const FPoint& first, const FPoint& second, int16 value) {
        auto list = std::make_unique<FSkewCrossingList>();
        // Each crossing passes to a unique_ptr here, so the delete below frees the list container
        // alone and not the crossings.
        for (FSkewSelectObject* crossing : *crossings)
            list->emplace_back(crossing);
        delete crossings;
        // If the view is of another class, the crossings are freed with the list when the callback
        // returns.
        if (auto* skew = dynamic_cast<FSkewView*>(&view))
            skew->SetSection(std::move(list), first, second, value != 0);
    };
    // Imported objects join the run's drawing, and its views hear of them.
    SetImportedObjectSinkMaker([](FVEPDocument& run) -> std::unique_ptr<FImportedObjectSink> {
        return std::make_unique<FDrawingDataSink>(run, dynamic_cast<FQZData*>(run.GetDrawingData()));
    });
}
