#pragma once
// The document templates of the graphical views and the object input dialogs of a run, and the openers
// through which menus, views and tables open a window on a run or bring the open one forward.

#include "platform/docview/TDocTemplate.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class FBarrierDesign;
class FVEPDocument;
class TDocManager;
class TView;

// The view-name query: a view answers when the text (a const char*) is its view name.
inline constexpr int vnIsViewNamed = 36;

// Template flags: the run's file dialogs list visible templates (the Save dialog of a new run makes the
// folder it is given, so the plan view's prompt to create one needs no flag of its own); hidden ones the
// document manager never offers.
inline constexpr long kVisibleTemplate = dtAutoOpen | dtUpdateDir;
inline constexpr long kHiddenTemplate = dtAutoOpen | dtUpdateDir | dtHidden;

// How one view class of a run is made and recognised.
struct FViewClass {
    std::function<TView*(FVEPDocument&)> make;
    std::function<bool(TView&)> is;
};
template <class V> FViewClass ViewClassOf() {
    return {[](FVEPDocument& doc) -> TView* { return new V(doc); },
            [](TView& view) { return dynamic_cast<V*>(&view) != nullptr; }};
}
// The view classes of the program by template description.
using FViewClasses = std::map<std::string, FViewClass>;

// A template pairing the run document with one view class.
class FVEPViewTemplate : public TDocTemplate {
public:
    FVEPViewTemplate(const char* description, const char* filter, const char* defaultExt, long flags,
                     FViewClass viewClass);
    TDocument* ConstructDoc(TDocManager& manager, TDocument* parent) override;
    TView* ConstructView(TDocument& doc) override;
    bool IsMyKindOfDoc(TDocument& doc) override;
    bool IsMyKindOfView(TView& view) override;

private:
    FViewClass viewClass;
};

// Registers the templates of the seven graphical views, then of the thirteen input dialogs, in their fixed
// order; a template whose class is not among classes is left out.
void RegisterViewTemplates(TDocManager& manager, const FViewClasses& classes);
// The view classes the program has: those installed so far.
FViewClasses ProgramViewClasses();
// Adds view classes (a description installed again is replaced); the program does it at start.
void InstallProgramViewClasses(const FViewClasses& classes);
// Makes classes the whole set, dropping the others (a test puts back the set it found).
void ReplaceProgramViewClasses(const FViewClasses& classes);

// The open view of doc named title, shown (restored when minimised) and brought to the top; without a
// title or an open view of that name, a new view of tmpl on doc. nullptr when tmpl does not take doc or
// the view cannot be made.
TView* OpenViewFromTemplate(TDocument& doc, TDocTemplate* tmpl, const char* title);
// The template of doc's manager with that description, or nullptr.
TDocTemplate* FindRunTemplate(TDocument& doc, const char* description);

// Open or bring forward the input dialog of that kind on the run.
TView* OpenBarrierInputDialog(FVEPDocument& doc);
TView* OpenRoadwayInputDialog(FVEPDocument& doc);
TView* OpenReceiverInputDialog(FVEPDocument& doc);
TView* OpenTerrainLineInputDialog(FVEPDocument& doc);
TView* OpenGroundZoneInputDialog(FVEPDocument& doc);
TView* OpenTreeZoneInputDialog(FVEPDocument& doc);
TView* OpenBuildingRowInputDialog(FVEPDocument& doc);
TView* OpenContourZoneInputDialog(FVEPDocument& doc);
bool OpenUserDefinedVehiclesDialog(FVEPDocument& doc);
TView* OpenParallelCrossSectionInputDialog(FVEPDocument& doc);
TView* OpenParallelRoadwaysInputDialog(FVEPDocument& doc);
TView* OpenParallelAnalysisLocationInputDialog(FVEPDocument& doc);
// Always a new traffic-choice dialog, so that several can be open on one run.
TView* NewTrafficInputDialog(FVEPDocument& doc);

// A new plan or perspective view on each call.
bool OpenPlanView(FVEPDocument& doc);
bool OpenPerspectiveView(FVEPDocument& doc);
TView* CreateArcView(FVEPDocument& doc);
TView* CreateSkewView(FVEPDocument& doc);
TView* CreateParallelBarrierView(FVEPDocument& doc);
TView* CreateBarrierElevationView(FVEPDocument& doc);
TView* CreateListView(FVEPDocument& doc);

// A new table of the run from the template the tables registered under that description; false when none
// was shown.
bool OpenTableFromTemplate(FVEPDocument& doc, const char* description);

// What a table command opens, installed by the tables at start: a further table window of the run, for
// the barrier design the command passes (none from the main menu).
using FTableOpener = std::function<bool(FVEPDocument& doc, FBarrierDesign* design)>;
void InstallTableOpener(int command, FTableOpener opener);
// The table of the command; false when no opener is installed for it or no window was made.
bool OpenTableOfCommand(int command, FVEPDocument& doc, FBarrierDesign* design = nullptr);
