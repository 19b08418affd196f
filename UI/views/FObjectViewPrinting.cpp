// The print layout of the graphical views: sheets at the run's print scale, each painted by the view and
// marked with its rulers and title block; afterwards the view shows the window it showed before.
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/views/FObjectView.h"
#include "UI/views/FPerspectiveView.h"

#include <cmath>

namespace {

// Gives the run's preferences back however the caller leaves.
struct FHeldPreferences {
    explicit FHeldPreferences(FVEPDocument* doc) : preferences(doc ? doc->GetPreferences() : nullptr) {}
    ~FHeldPreferences() {
        if (preferences)
            preferences->Release();
    }
    FHeldPreferences(const FHeldPreferences&) = delete;
    FHeldPreferences& operator=(const FHeldPreferences&) = delete;
    FPreferences* preferences;
};

} // namespace

FSheetLegend FObjectView::SheetLegend() {
    switch (GetHelpContext()) {
    case 62:
        return FSheetLegend::SkewSection;
    case 305:
        return FSheetLegend::ParallelBarrier;
    default:
        return FSheetLegend::Views;
    }
}

int FObjectView::LayoutPrintPages(const TDevMode& devMode) {
    const FHeldPreferences held(GetVEPDocument());
    savedWindowMin = windowMin;
    savedWindowMax = windowMax;
    // Without preferences there is no print scale: the view is fitted to one page.
    return LayoutSheets(devMode, windowMin, windowMax, held.preferences, Handle(), pageList);
}

void FObjectView::PrintPage(TDC& dc, bool erase, const TRect& rect, int page) {
    if (!GetDrawingData() || !pageList || page < 1 || size_t(page) > pageList->size())
        return;
    FPageLocator* sheet = (*pageList)[size_t(page) - 1].get();
    if (!sheet)
        return;
    ZoomToWindow(sheet->windowMin, sheet->windowMax);
    Paint(dc, erase, rect);
    const FHeldPreferences held(GetVEPDocument());
    if (!held.preferences)
        return;
    FPoint first, second;
    ScreenToWorld(int16(rect.left), int16(rect.bottom), first);
    ScreenToWorld(int16(rect.right), int16(rect.top), second);
    FSheetView view;
    view.viewName = GetViewName();
    view.perspective = dynamic_cast<FPerspectiveView*>(this) != nullptr;
    view.rotated = Viewport() && std::fabs(Viewport()->twist) > 1e-7;
    view.legend = SheetLegend();
    view.runName = GetDocument().GetTitle();
    view.unitSystem = GetVEPDocument() ? GetVEPDocument()->GetUnitSystem() : 0;
    SetSheetDateToToday(view);
    DrawSheetTitleBlock(view, dc, rect, first, second, *held.preferences, *sheet);
}

void FObjectView::EndPrinting() {
    FQZData* data = GetDrawingData();
    if (!data)
        return;
    data->ResetHook();
    windowMin = savedWindowMin;
    windowMax = savedWindowMax;
    ZoomToWindow(windowMin, windowMax);
    pageList.reset();
    Invalidate(true);
}
