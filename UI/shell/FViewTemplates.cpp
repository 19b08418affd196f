/*
 * Ties the window kinds of a run to their descriptions and opens windows by them. View classes are
 * installed into a shared map first; RegisterViewTemplates then pairs them with the fixed table
 * and hands the templates to the document manager. The openers look a template up by description
 * and either bring an open view forward or have the manager create one. Table commands take a
 * separate way, through a map from command number to opener. The description is the key at each
 * step, so its spelling must agree in the table, the installed classes and the openers.
 */
#include "UI/shell/FViewTemplates.h"

#include "NOBJECT/document/FVEPDocument.h"
#include "UI/shell/ApplicationWaitCursor.h"
#include "platform/docview/TDocManager.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include <map>
#include <string_view>

namespace {

struct FTemplateEntry {
    const char* description;
    const char* filter;
    const char* defaultExt;
    long flags;
};

// Graphical views first, then the input dialogs, in the order the document manager lists them.
constexpr FTemplateEntry kTemplates[] = {
    {"Plan View", "", "", kVisibleTemplate},
    {"Perspective View", "*", "RUN", kVisibleTemplate},
    {"Skew Section", "*", "RUN", kHiddenTemplate},
    {"Roadway Profile View", "*", "RUN", kHiddenTemplate},
    {"Barrier View", "*", "RUN", kHiddenTemplate},
    {"Parallel Barrier View", "*", "RUN", kHiddenTemplate},
    {"List View", "*", "RUN", kHiddenTemplate},
    {"Barrier Input", "*", "RUN", kVisibleTemplate},
    {"Roadway Input", "*", "RUN", kVisibleTemplate},
    {"Receiver Input", "*", "RUN", kVisibleTemplate},
    {"Terrain Line Input", "*", "RUN", kVisibleTemplate},
    {"Ground Zone Input", "*", "RUN", kVisibleTemplate},
    {"Tree Zone Input", "*", "RUN", kVisibleTemplate},
    {"Building Row Input", "*", "RUN", kVisibleTemplate},
    {"Contour Zone Input", "*", "RUN", kVisibleTemplate},
    {"Traffic Input", "*", "RUN", kVisibleTemplate},
    {"User-defined Vehicles", "*", "RUN", kVisibleTemplate},
    {"Parallel Roadways Input", "*", "RUN", kHiddenTemplate},
    {"Parallel Cross Section Input", "*", "RUN", kHiddenTemplate},
    {"Parallel Analysis Location Input", "*", "RUN", kHiddenTemplate},
    {"Parallel Cross Section Input Table", "*", "RUN", kHiddenTemplate},
    {"Parallel Analysis Location Table", "*", "RUN", kHiddenTemplate},
    {"Parallel Roadway Input Table, QAR Vehicles", "*", "RUN", kHiddenTemplate},
    {"Parallel Roadway Input Table, User-defined Vehicles", "*", "RUN", kHiddenTemplate},
};

// Shows the window of an open view: a minimised MDI child is restored, and the child comes to the top.
void BringForward(TView& view) {
    // A view without a window has nothing to search from, so the request goes to the view itself.
    auto* window = static_cast<QWidget*>(view.GetWindow());
    if (!window) {
        view.BringWindowToTop();
        return;
    }
    // The view's window may sit several levels below its MDI child, so the search climbs the
    // parents. It ends with null for a window outside an MDI area, and then the window itself is
    // shown.
    QWidget* frame = window;
    while (frame && !qobject_cast<QMdiSubWindow*>(frame))
        frame = frame->parentWidget();
    QWidget* shown = frame ? frame : window;
    // Only a minimised window gets showNormal; calling it on a maximised one would shrink it.
    if (shown->isMinimized())
        shown->showNormal();
    else
        shown->show();
    // The cast of a null frame is null, so windows outside an MDI area skip the activation.
    if (auto* child = qobject_cast<QMdiSubWindow*>(frame)) {
        if (QMdiArea* area = child->mdiArea())
            area->setActiveSubWindow(child);
        child->raise();
    }
}

// The named input dialog of the run, reused when it is open.
TView* OpenDialog(FVEPDocument& doc, const char* title) {
    // The title does two jobs: it finds the template and it is the name an open view must answer
    // to. A dialog whose view name differs from its template description would be opened a second
    // time instead of reused.
    return OpenViewFromTemplate(doc, FindRunTemplate(doc, title), title);
}

// A new view of the template on the run.
TView* NewView(FVEPDocument& doc, const char* description) {
    // Unlike OpenDialog this never looks for an open view. The template is null when no class was
    // installed under the description at registration, and the caller then gets nullptr.
    TDocTemplate* tmpl = FindRunTemplate(doc, description);
    if (!tmpl || !tmpl->IsMyKindOfDoc(doc))
        return nullptr;
    return doc.GetDocManager().CreateView(doc, tmpl);
}

} // namespace

FVEPViewTemplate::FVEPViewTemplate(const char* description, const char* filter, const char* defaultExt,
                                   long flags, FViewClass viewClass)
    : TDocTemplate(description, filter, "", defaultExt, flags), viewClass(std::move(viewClass)) {}

TDocument* FVEPViewTemplate::ConstructDoc(TDocManager& manager, TDocument* parent) {
    return new FVEPDocument(manager, parent);
}

TView* FVEPViewTemplate::ConstructView(TDocument& doc) {
    // An empty std::function throws when called, so make is tested first; a foreign document or a
    // missing maker gives nullptr.
    auto* run = dynamic_cast<FVEPDocument*>(&doc);
    return run && viewClass.make ? viewClass.make(*run) : nullptr;
}

bool FVEPViewTemplate::IsMyKindOfDoc(TDocument& doc) {
    return dynamic_cast<FVEPDocument*>(&doc) != nullptr;
}

bool FVEPViewTemplate::IsMyKindOfView(TView& view) {
    return viewClass.is && viewClass.is(view);
}

// The table, not the alphabetical map, sets the order: with classes for "Barrier Input" and "Plan
// View", the plan view is added first. A class under a description the table lacks is ignored
// without notice.
void RegisterViewTemplates(TDocManager& manager, const FViewClasses& classes) {
    for (const FTemplateEntry& e : kTemplates) {
        auto it = classes.find(e.description);
        if (it != classes.end())
            manager.AddTemplate(std::make_unique<FVEPViewTemplate>(e.description, e.filter, e.defaultExt,
                                                                   e.flags, it->second));
    }
}

TDocTemplate* FindRunTemplate(TDocument& doc, const char* description) {
    return doc.GetDocManager().FindTemplate(description);
}

TView* OpenViewFromTemplate(TDocument& doc, TDocTemplate* tmpl, const char* title) {
    // This test comes before the search, so even an open view is not brought forward when its
    // template is missing.
    if (!tmpl || !tmpl->IsMyKindOfDoc(doc))
        return nullptr;
    // Lives until the function returns, so it also spans the creation of the view.
    ApplicationWaitCursor wait;
    // A null title skips the search, which is how the plan, perspective and table openers get a
    // new window each time. The pointer travels as an integer, so the text must stay valid during
    // the query.
    if (title)
        if (TView* open = doc.QueryViews(vnIsViewNamed, reinterpret_cast<std::intptr_t>(title))) {
            BringForward(*open);
            return open;
        }
    return doc.GetDocManager().CreateView(doc, tmpl);
}

TView* OpenBarrierInputDialog(FVEPDocument& doc) {
    return OpenDialog(doc, "Barrier Input");
}
TView* OpenRoadwayInputDialog(FVEPDocument& doc) {
    return OpenDialog(doc, "Roadway Input");
}
TView* OpenReceiverInputDialog(FVEPDocument& doc) {
    return OpenDialog(doc, "Receiver Input");
}
TView* OpenTerrainLineInputDialog(FVEPDocument& doc) {
    return OpenDialog(doc, "Terrain Line Input");
}
TView* OpenGroundZoneInputDialog(FVEPDocument& doc) {
    return OpenDialog(doc, "Ground Zone Input");
}
TView* OpenTreeZoneInputDialog(FVEPDocument& doc) {
    return OpenDialog(doc, "Tree Zone Input");
}
TView* OpenBuildingRowInputDialog(FVEPDocument& doc) {
    return OpenDialog(doc, "Building Row Input");
}
TView* OpenContourZoneInputDialog(FVEPDocument& doc) {
    return OpenDialog(doc, "Contour Zone Input");
}
bool OpenUserDefinedVehiclesDialog(FVEPDocument& doc) {
    return OpenDialog(doc, "User-defined Vehicles") != nullptr;
}
TView* OpenParallelCrossSectionInputDialog(FVEPDocument& doc) {
    return OpenDialog(doc, "Parallel Cross Section Input");
}
TView* OpenParallelRoadwaysInputDialog(FVEPDocument& doc) {
    return OpenDialog(doc, "Parallel Roadways Input");
}
TView* OpenParallelAnalysisLocationInputDialog(FVEPDocument& doc) {
    return OpenDialog(doc, "Parallel Analysis Location Input");
}

TView* NewTrafficInputDialog(FVEPDocument& doc) {
    return NewView(doc, "Traffic Input");
}

bool OpenPlanView(FVEPDocument& doc) {
    return OpenViewFromTemplate(doc, FindRunTemplate(doc, "Plan View"), nullptr) != nullptr;
}
bool OpenPerspectiveView(FVEPDocument& doc) {
    return OpenViewFromTemplate(doc, FindRunTemplate(doc, "Perspective View"), nullptr) != nullptr;
}
// The description picks the template, not the function's name: this one opens the roadway profile.
TView* CreateArcView(FVEPDocument& doc) {
    return NewView(doc, "Roadway Profile View");
}
TView* CreateSkewView(FVEPDocument& doc) {
    return NewView(doc, "Skew Section");
}
TView* CreateParallelBarrierView(FVEPDocument& doc) {
    return NewView(doc, "Parallel Barrier View");
}
TView* CreateBarrierElevationView(FVEPDocument& doc) {
    return NewView(doc, "Barrier View");
}
TView* CreateListView(FVEPDocument& doc) {
    // A run has one report list: each check writes over the last one's lines in the same window.
    for (TView* view : doc.GetViews())
        if (std::string_view(view->GetViewName()) == "List View") {
            // Only the direct parent is tried as the MDI child; if it is not one, the view is
            // still asked to come to the top below.
            auto* window = static_cast<QWidget*>(view->GetWindow());
            if (auto* child = window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr)
                if (QMdiArea* area = child->mdiArea())
                    area->setActiveSubWindow(child);
            view->BringWindowToTop();
            return view;
        }
    return NewView(doc, "List View");
}

bool OpenTableFromTemplate(FVEPDocument& doc, const char* description) {
    return OpenViewFromTemplate(doc, FindRunTemplate(doc, description), nullptr) != nullptr;
}

namespace {
// A static inside a function is built on first use, so an opener installed during static
// initialisation already finds a live map.
std::map<int, FTableOpener>& TableOpeners() {
    static std::map<int, FTableOpener> openers;
    return openers;
}
} // namespace

void InstallTableOpener(int command, FTableOpener opener) {
    // Installing a command again replaces its opener.
    TableOpeners()[command] = std::move(opener);
}

bool OpenTableOfCommand(int command, FVEPDocument& doc, FBarrierDesign* design) {
    auto it = TableOpeners().find(command);
    // find adds no entry for an unknown command, as operator[] would. An empty opener counts as
    // none, since calling it would throw.
    return it != TableOpeners().end() && it->second && it->second(doc, design);
}

namespace {
// Built on first use, for the same reason as the table openers.
FViewClasses& InstalledViewClasses() {
    static FViewClasses classes;
    return classes;
}
} // namespace

void InstallProgramViewClasses(const FViewClasses& classes) {
    // Merges by description: with A and B present, installing a new B and C leaves A, the new B
    // and C. ReplaceProgramViewClasses would leave only the new B and C.
    for (const auto& [description, viewClass] : classes)
        InstalledViewClasses()[description] = viewClass;
}

void ReplaceProgramViewClasses(const FViewClasses& classes) {
    InstalledViewClasses() = classes;
}

// Returns a copy, and each template keeps its own copy of its class, so classes installed after
// registration do not reach the templates already made.
FViewClasses ProgramViewClasses() {
    // The view libraries above the shell install their classes before the application is made.
    return InstalledViewClasses();
}
