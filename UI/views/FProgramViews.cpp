#include "UI/views/FProgramViews.h"

#include "NOBJECT/document/FVEPDocument.h"
#include "UI/shell/BoreluxImportCommand.h"
#include "UI/shell/FViewTemplates.h"
#include "UI/views/FArcView.h"
#include "UI/views/FBarrierElevationView.h"
#include "UI/views/FDxfImportCommands.h"
#include "UI/views/FListView.h"
#include "UI/views/FPerspectiveView.h"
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
        return run ? dynamic_cast<FListView*>(CreateListView(*run)) : nullptr;
    });
    // Imported objects join the run's drawing, and its views hear of them.
    SetImportedObjectSinkMaker([](FVEPDocument& run) -> std::unique_ptr<FImportedObjectSink> {
        return std::make_unique<FDrawingDataSink>(run, dynamic_cast<FQZData*>(run.GetDrawingData()));
    });
}
