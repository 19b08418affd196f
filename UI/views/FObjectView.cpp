/*
 * Shows a run's drawing in a CAD window and keeps a selection of screen entities, on which
 * gestures, menu commands and notifications act. Clicks find an entity through the drawing data,
 * update selectionList and statusText, and announce the object; notifications arriving from
 * elsewhere rebuild the same two members from a record. Marks are drawn over the finished picture
 * with raster operations, so they must be erased while the entities are still in the list.
 * shownFilter decides which types can be picked, marked and described. The status bar is shared
 * between views, so this one writes its text and indicators again when it gets the focus.
 */
#include "UI/views/FObjectView.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/dialogs/FSetPrintScaleDialog.h"
#include "UI/imports/FDXFInput.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/FVEPStatusBar.h"
#include "UI/shell/FViewTemplates.h"
#include "UI/views/FFilterDialog.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/base/StringTable.h"
#include "platform/gdi/TRecordingDC.h"
#include "platform/gui/Help.h"
#include "platform/gui/QtServices.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cmath>

namespace {

// Marks are ANDed on and taken off by ORing the inverse. On white, 255 & 192 gives 192, and 192 |
// 63 gives 255 again. On black, 0 stays 0 when marked but becomes 63 when erased, which is why
// erasing is followed by a redraw.
constexpr COLORREF kMarkColor = RGB(192, 192, 192);
// Shared by Pick and DoubleClick, so both gestures reach equally far from the pointer.
constexpr float kPickTolerance = 20.0f;

// Select and deselect commands of one type: select id, deselect id, entity type.
struct FTypeCommand {
    int select;
    int deselect;
    int16 type;
};
// The deselect id can't be computed from the select id: most pairs differ by 10, but contour zones
// run 290 to 289 and DXF 216 to 217.
constexpr FTypeCommand kTypeCommands[] = {
    {192, 202, kEntityRoadway},  {193, 203, kEntityReceiver},    {194, 204, kEntityBarrier},
    {195, 205, kEntityBuilding}, {196, 206, kEntityTerrainLine}, {197, 207, kEntityGroundZone},
    {198, 208, kEntityTreeZone}, {290, 289, kEntityContourZone}, {216, 217, kEntityDXF},
};

// Input menu: command, dialog opener, the dialog's object type.
struct FInputCommand {
    int id;
    TView* (*open)(FVEPDocument&);
    int16 type;
};
constexpr FInputCommand kInputCommands[] = {
    {65, OpenRoadwayInputDialog, kEntityRoadway},
    {66, OpenReceiverInputDialog, kEntityReceiver},
    {67, OpenBarrierInputDialog, kEntityBarrier},
    {68, OpenBuildingRowInputDialog, kEntityBuilding},
    {69, OpenTerrainLineInputDialog, kEntityTerrainLine},
    {70, OpenGroundZoneInputDialog, kEntityGroundZone},
    {71, OpenTreeZoneInputDialog, kEntityTreeZone},
    {72, OpenContourZoneInputDialog, kEntityContourZone},
};

// Indexed by the object's type code, 1 to 14. The empty first entry keeps code 1 on "Receiver"; a
// new name needs the range test in Describe widened too.
constexpr const char* kTypeNames[] = {"",
                                      "Receiver",
                                      "Roadway",
                                      "Barrier",
                                      "Building Row",
                                      "Terrain Line",
                                      "Ground Zone",
                                      "Tree Zone",
                                      "Image Roadway",
                                      "Contour Zone",
                                      "DXF Object",
                                      "Analysis Location",
                                      "Parallel Roadway",
                                      "Cross Section",
                                      "Parallel Barrier"};

// Turns the filter's integer flags into the booleans the status bar takes; any nonzero value
// counts as shown.
FObjectIndicators IndicatorsOf(const FViewFilter& f) {
    FObjectIndicators i;
    i.roadways = f.ShowRoadways() != 0;
    i.receivers = f.ShowReceivers() != 0;
    i.barriers = f.ShowBarriers() != 0;
    i.buildingRows = f.ShowBuildingRows() != 0;
    i.terrainLines = f.ShowTerrainLines() != 0;
    i.groundZones = f.ShowGroundZones() != 0;
    i.treeZones = f.ShowTreeZones() != 0;
    i.contourZones = f.ShowContourZones() != 0;
    i.parallelMode = f.IsParallelMode() != 0;
    return i;
}

} // namespace

FObjectView::FObjectView(FVEPDocument& document, QWidget* parent, double dx, double dy, double dz,
                         double lens)
    : FQZCADWindow(parent, dx, dy, dz, lens), FVEPView(document) {
    iconId = 1006;
    const auto always = [](TCommandEnabler& ce) { ce.Enable(true); };
    SetCommand(119, [this] { ShowHide(); });
    SetCommand(268, [this] { Invalidate(true); });
    SetCommand(55, [this] { ZoomOut(); });
    SetCommand(54, [this] { BeginZoomWindow(); });
    SetCommand(214, [this] { FullView(); });
    // Command 214 zooms to the extents as they stand; this one computes them afresh first.
    // Widening comes after the recompute so that it works on the new extents.
    SetCommand(312, [this] {
        // The run's objects, and the background drawing as far as it is drawn.
        if (FQZData* data = GetDrawingData()) {
            data->RecomputeExtents();
            data->WidenExtentsByLayer(kDxfBackgroundLayer);
        }
        FullView();
    });
    SetCommand(57, [this] { CenterViewByItem(); });
    SetCommand(189, [this] {
        SelectInClientArea(selectionList, false, -1);
        selectInside = 1;
        Invalidate(true);
    });
    SetCommand(190, [this] { selectInside = 1; });
    // Lasts for one window selection only, because SelectWindow sets the flag back to 1 when it is
    // done.
    SetCommand(191, [this] { selectInside = 0; });
    SetCommand(199, [] {});
    SetCommand(201, [] {});
    SetCommand(200, [this] {
        selectionList.clear();
        Invalidate(true);
    });
    SetCommand(297, [this] {
        if (FVEPDocument* doc = GetVEPDocument())
            RunPrintScaleDialog(this, *doc);
    });
    for (int id : {24340, 297, 119, 268, 55, 54, 57, 215, 189, 200, 190, 199, 191, 201, 214, 312})
        SetEnabler(id, always);
    for (const FTypeCommand& c : kTypeCommands) {
        SetCommand(c.select, [this, type = c.type] {
            if (FQZData* data = GetDrawingData())
                data->SelectEntitiesOfType(selectionList, type);
            Invalidate(true);
        });
        SetCommand(c.deselect, [this, type = c.type] {
            if (FQZData* data = GetDrawingData())
                data->RemoveEntitiesOfType(selectionList, type);
            Invalidate(true);
        });
        // The filter is read each time the enabler runs, so a type hidden through ShowHide loses
        // its select and deselect commands without registering anything again.
        const auto shown = [this, type = c.type](TCommandEnabler& ce) {
            ce.Enable(shownFilter.IsTypeShown(type) != 0);
        };
        SetEnabler(c.select, shown);
        SetEnabler(c.deselect, shown);
    }
    for (const FInputCommand& c : kInputCommands)
        SetCommand(c.id, [this, c] {
            // The dialog opens even with nothing selected; ShowSelectionInDialog then simply
            // returns and leaves it at its own starting object.
            if (FVEPDocument* doc = GetVEPDocument())
                ShowSelectionInDialog(c.open(*doc), c.type);
        });
    SetCommand(262, [this] {
        helpOpen =
            WinHelp(Handle(), "qar.hlp", HELP_CONTEXT, static_cast<unsigned long>(GetHelpContext())) ? 1 : 0;
    });
}

FObjectView::~FObjectView() {
    CleanupHook();
    // The name of an object this view described goes with the view.
    DropStatusText();
    // A view closed by its run takes its MDI frame along; a frame that is closing deletes the view itself.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // Detaching comes first: the frame would otherwise still hold this half-destroyed view as
        // its widget when it is deleted. deleteLater puts that deletion off until control is back
        // in the event loop, as the frame may be further up the call stack.
        frame->setWidget(nullptr);
        frame->hide();
        frame->deleteLater();
    }
}

// ---- the window

void FObjectView::BringWindowToTop() {
    raise();
}

bool FObjectView::VnIsWindow(HWND handle) {
    return handle == Handle();
}

bool FObjectView::SetDocTitle(const char* docname, int index) {
    titleIndex = int16(index);
    setWindowTitle(QString::fromStdString(FormatCaption(docname, index)));
    return true;
}

// Centring and the window test are answered here, since they need this view's window and
// selection. Other codes go on to FVEPView.
bool FObjectView::HandleNotification(int code, std::intptr_t item) {
    if (code == vnCenterOnItem)
        return CenterOnItem(reinterpret_cast<ViewNotificationStruct*>(item));
    if (code == vnIsWindow)
        return VnIsWindow(reinterpret_cast<HWND>(item));
    return FVEPView::HandleNotification(code, item);
}

void FObjectView::closeEvent(QCloseEvent* event) {
    if (CanClose())
        event->accept();
    else
        event->ignore();
}

bool FObjectView::CanClose() {
    // A clean view closes without a question. Otherwise Yes and No both clear the dirty flag and
    // let the close go on, while Cancel, or any other answer, returns false and closeEvent ignores
    // the event.
    if (!VnIsDirty())
        return true;
    const std::string caption = std::string(GetViewName()) + ":" + GetDocument().GetTitle();
    FResourceString text(ApplicationModule(), 200);
    switch (MessageBox(Handle(), text.Load(CanCloseMessageId()), caption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return VnCommit(false);
    case IDNO:
        return VnRevert(false);
    default:
        if (helpOpen)
            WinHelp(Handle(), "qar.hlp", HELP_QUIT, 0);
        return false;
    }
}

bool FObjectView::VnRevert(bool) {
    SetDirty(false, true);
    return true;
}

bool FObjectView::VnRunReverted(std::intptr_t) {
    // The list holds bare entity pointers, so it is emptied instead of being matched against the
    // reverted run.
    selectionList.clear();
    DropStatusText();
    return true;
}

void FObjectView::DropStatusText() {
    // Only the text this view put there: another view's description stays.
    if (theStatusBar && !statusText.empty() && theStatusBar->MessageText() == statusText)
        theStatusBar->SetMessageText("");
    statusText.clear();
}

bool FObjectView::VnUnitsChanged(std::intptr_t) {
    ShowPositionAgain();
    return true;
}

bool FObjectView::VnCommit(bool) {
    SetDirty(false, true);
    return true;
}

void FObjectView::EvSetFocus() {
    // The base class handles the focus first; then this view takes over the shared status bar:
    // indicators, message text and position fields.
    FQZCADWindow::EvSetFocus();
    ShowFilterIndicators();
    ShowStatusText();
    ClaimPositionFields();
}

void FObjectView::EvKillFocus() {
    FQZCADWindow::EvKillFocus();
}

void FObjectView::ShowStatusText() {
    // An empty statusText is written too, which clears the bar. DropStatusText is the one that
    // spares another view's message.
    if (theStatusBar)
        theStatusBar->SetMessageText(statusText);
}

void FObjectView::ShowFilterIndicators() {
    if (!theStatusBar)
        return;
    theStatusBar->ShowViewFilter(IndicatorsOf(shownFilter));
    ClaimObjectIndicators();
}

// ---- marks

void FObjectView::Paint(TDC& dc, bool erase, const TRect& rect) {
    // The marks drawn after the picture go onto the paint's own context: the image takes one at a time.
    paintDC = &dc;
    FQZCADWindow::Paint(dc, erase, rect);
    // The context is valid for this paint only. Left set, the pointer would send a later
    // DrawMarks, called from a click, to a context that is gone.
    paintDC = nullptr;
}

void FObjectView::DrawMarks(const std::list<FScreenEntity*>& entities, int rop, bool redraw) {
    // Owns a context fetched outside painting and keeps it alive until the marks are drawn. The
    // paint's own context is only borrowed and never goes in here.
    std::unique_ptr<TDC> own;
    TDC* dc = paintDC;
    if (!dc) {
        own = GetDC();
        dc = own.get();
    }
    DrawMarksOn(*dc, entities, rop, redraw);
}

void FObjectView::DrawMarksOn(TDC& context, const std::list<FScreenEntity*>& entities, int rop, bool redraw) {
    TDC* dc = &context;
    const TPen oldPen = dc->GetPen();
    const int oldRop = dc->SetROP2(rop);
    // Swallows what the current pass must not put on the screen: the lines in pass 0, the end
    // markers in pass 1. Entities can then draw both parts each time without knowing about passes.
    TRecordingDC none;
    // The end markers (1 pixel pen) first, then the lines (3 pixels) and, when erasing, the entities again:
    // the same picture as drawing each entity's marks in turn, with one context on the image.
    for (int pass = 0; pass < 2; ++pass) {
        dc->SelectPen(TPen{PS_SOLID, pass == 0 ? 1 : 3, kMarkColor});
        TDC& lineDC = pass == 0 ? static_cast<TDC&>(none) : *dc;
        TDC& markDC = pass == 0 ? *dc : static_cast<TDC&>(none);
        for (FScreenEntity* e : entities) {
            // A hidden type has no marks on the screen, so there is nothing to draw or erase for
            // it.
            if (!shownFilter.IsTypeShown(e->GetEntityType()))
                continue;
            if (redraw) {
                e->DrawSelected(this, lineDC, markDC);
                // Operation and pen are set again after each entity, so the next one starts from
                // the same state whatever DrawSelected left selected.
                dc->SetROP2(rop);
                dc->SelectPen(TPen{PS_SOLID, pass == 0 ? 1 : 3, kMarkColor});
            } else {
                e->DrawSelectionMarks(this, lineDC, markDC);
            }
        }
    }
    // Runs once after both passes, so the repair covers all erased marks together. It calls back
    // into DrawMarksOn with redraw false, which ends the recursion after one level.
    if (redraw)
        RedrawUnderMarks(*dc, entities);
    dc->SetROP2(oldRop);
    dc->SelectPen(oldPen);
}

void FObjectView::RedrawUnderMarks(TDC& dc, const std::list<FScreenEntity*>& erased) {
    // The marks lightened whatever lay under them, other objects' lines too: the drawing is put back
    // there, and the marks of what stays selected with it.
    TRect area;
    bool any = false;
    for (FScreenEntity* e : erased) {
        auto* segment = dynamic_cast<FVEPObjectScreenEntity*>(e);
        int16 sx = 0, sy = 0, ex = 0, ey = 0;
        // Entities without segment ends, of hidden types, or with an end that can't be converted
        // to screen coordinates add nothing to the area.
        if (!segment || !shownFilter.IsTypeShown(e->GetEntityType()) ||
            !WorldToScreen(segment->StartPoint(), sx, sy) || !WorldToScreen(segment->EndPoint(), ex, ey))
            continue;
        // The 3-pixel line and the 7-pixel end squares, with a pixel to spare.
        const TRect r{std::min(sx, ex) - 5, std::min(sy, ey) - 5, std::max(sx, ex) + 6, std::max(sy, ey) + 6};
        // The first rectangle is taken as it is; joining it with the default one would bring
        // unrelated coordinates in. A segment from (100, 50) to (40, 80) gives 35, 45, 106, 86,
        // and later ones only widen that.
        area = any ? TRect{std::min(area.left, r.left), std::min(area.top, r.top),
                           std::max(area.right, r.right), std::max(area.bottom, r.bottom)}
                   : r;
        any = true;
    }
    if (!any)
        return;
    RedrawArea(dc, area);
    std::list<FScreenEntity*> kept;
    // Entities are compared by pointer. The ones being erased are usually still in selectionList
    // at this point, so without this test their marks would come straight back.
    for (FScreenEntity* e : selectionList)
        if (std::find(erased.begin(), erased.end(), e) == erased.end())
            kept.push_back(e);
    if (kept.empty())
        return;
    // Outside the area the kept marks still stand on the screen; only inside it did the redraw
    // wipe them. The clip is lifted afterwards because the caller goes on using this context.
    dc.SelectClipRect(&area);
    DrawMarksOn(dc, kept, R2_MASKPEN, false);
    dc.SelectClipRect(nullptr);
}

void FObjectView::AfterDraw() {
    if (!HasGraphics() || selectionList.empty())
        return;
    DrawMarks(selectionList, R2_MASKPEN, false);
}

void FObjectView::EraseSelection() {
    if (!HasGraphics() || selectionList.empty())
        return;
    // Must run before the list is cleared, since the list says which marks to remove. DrawMarks
    // also puts back the drawing under them.
    DrawMarks(selectionList, R2_MERGENOTPEN, true);
}

void FObjectView::EraseEntitySelection(FScreenEntity* entity) {
    if (!HasGraphics() || !entity)
        return;
    DrawMarks({entity}, R2_MERGENOTPEN, true);
}

// ---- describing

std::string FObjectView::Describe(const FObject* object, const FPoint* point) {
    if (!object)
        return {};
    const int16 code = object->GetTypeCode();
    // A code outside 1 to 14 gives an empty type name instead of reading past the table. Type code
    // 2 with name "Main" and point number 7 gives "Roadway : Main::7"; without a point the text
    // ends at the colons.
    std::string text = code >= 1 && code <= 14 ? kTypeNames[code] : "";
    PtString name;
    if (const auto* polyline = dynamic_cast<const FPolylineObject*>(object))
        polyline->GetName(&name);
    text += " : ";
    text += name.str();
    text += "::";
    if (point)
        text += std::to_string(point->pointNumber);
    return text;
}

// Sets statusText and, with announce, tells the other views. On failure statusText is left alone;
// Pick and DoubleClick clear it beforehand, so the bar then shows nothing.
bool FObjectView::DescribeEntity(FScreenEntity* entity, bool withPoint, bool announce) {
    if (!entity->ObjectRef())
        return false;
    FPolylineObjectOnDemand objectRef(*entity->ObjectRef());
    FPolylineObject* object = nullptr;
    if (int16 code = objectRef.LoadTarget(object)) {
        ReportDBError(Handle(), code, kObjectViewSource, __LINE__);
        return false;
    }
    FPoint* point = nullptr;
    // Declared outside the if so that the reference the point was loaded through is still there
    // when Describe and NotifyObject use the pointer.
    FPointOnDemand pointRef;
    if (withPoint && entity->StartPointRef()) {
        pointRef = *entity->StartPointRef();
        if (pointRef.LoadTarget(point) != PtOK)
            return false;
    }
    statusText = Describe(object, point);
    if (announce)
        NotifyObject(object, point, vnObjectSelected, 1, false);
    return true;
}

// Does for a notification record what DescribeEntity does for a picked entity, but never
// announces: it runs while a notification is being answered, and a new one could go round in
// circles.
bool FObjectView::DescribeRecord(ViewNotificationStruct* record) {
    PtOnDemand<FObject> objectRef(record->object);
    FObject* object = nullptr;
    if (int16 code = objectRef.LoadTarget(object)) {
        ReportDBError(Handle(), code, kObjectViewSource, __LINE__);
        return false;
    }
    FPoint* point = nullptr;
    FPointOnDemand pointRef;
    if (record->second.HasTarget()) {
        PtOnDemand<PtObject> secondRef(record->second);
        PtObject* second = nullptr;
        if (int16 code = secondRef.LoadTarget(second)) {
            ReportDBError(Handle(), code, kObjectViewSource, __LINE__);
            return false;
        }
        // The second object need not be a point. If it is something else the cast gives null and
        // the text simply has no point number.
        point = dynamic_cast<FPoint*>(second);
        statusText = Describe(object, point);
        return true;
    }
    statusText = Describe(object, nullptr);
    return true;
}

// ---- gestures

bool FObjectView::Pick(const FPoint& point, unsigned keys) {
    FQZData* data = GetDrawingData();
    const bool snap = theControlBar && theControlBar->IsSnapDown();
    FScreenEntity* found =
        data ? data->FindNearestEntity(this, point, shownFilter, kPickTolerance, snap, -1) : nullptr;
    // Without Shift the old selection goes even when the click hit nothing, so clicking empty
    // space deselects. It also means a plain click on a selected entity selects it again, while
    // Shift toggles it.
    if (!selectionList.empty() && !(keys & MK_SHIFT)) {
        EraseSelection();
        selectionList.clear();
    }
    statusText.clear();
    if (found) {
        // Matched with IsEqual, not by pointer, so an entity counts as selected even if the search
        // returned another object for it.
        auto same = std::find_if(selectionList.begin(), selectionList.end(),
                                 [found](FScreenEntity* e) { return e->IsEqual(*found); });
        if (same != selectionList.end()) {
            EraseEntitySelection(*same);
            selectionList.erase(same);
        } else {
            // The newest pick goes to the front, which is the entity the centring and input dialog
            // code looks at first.
            selectionList.push_front(found);
            DescribeEntity(found, true, true);
        }
    }
    ShowStatusText();
    return false;
}

// Works like Pick, but on whole objects: every entity of the object found is selected or
// deselected together, and the description carries no point number.
bool FObjectView::DoubleClick(const FPoint& point, unsigned keys) {
    FQZData* data = GetDrawingData();
    const bool snap = theControlBar && theControlBar->IsSnapDown();
    FScreenEntity* found =
        data ? data->FindNearestEntity(this, point, shownFilter, kPickTolerance, snap, -1) : nullptr;
    if (!selectionList.empty() && !(keys & MK_SHIFT)) {
        EraseSelection();
        selectionList.clear();
    }
    statusText.clear();
    if (found && found->ObjectRef()) {
        // Can only be true with Shift held, since the list is otherwise empty by now. One selected
        // segment is enough for the whole object to be deselected.
        const bool selected = std::any_of(selectionList.begin(), selectionList.end(),
                                          [found](FScreenEntity* e) { return e->IsSameObject(*found); });
        if (selected) {
            // No null test is needed on data here: found can only be set if there was drawing
            // data. The callback takes the marks off the screen for entities leaving the list.
            data->DeselectEntitiesOfObject([this](FScreenEntity* e) { EraseEntitySelection(e); },
                                           selectionList, *found->ObjectRef());
        } else {
            data->FindEntitiesOfObject(selectionList, *found->ObjectRef());
            DescribeEntity(found, false, true);
        }
    }
    ShowStatusText();
    return false;
}

void FObjectView::SelectWindow(const FPoint& min, const FPoint& max) {
    if (FQZData* data = GetDrawingData())
        data->SelectEntitiesInRect(this, selectionList, min, max, shownFilter, selectInside != 0, -1);
    selectInside = 1;
}

void FObjectView::SelectInClientArea(FScreenEntityList& list, bool onlyType, int16 type) {
    FQZData* data = GetDrawingData();
    if (!data)
        return;
    const TRect r = GetClientRect();
    // The corners of the client area serve as the selection window, in view coordinates at height
    // 0. Type -1 stands for no restriction, so the type argument counts only when onlyType is set.
    data->SelectEntitiesInRect(this, list, MakeViewPoint(float(r.left), float(r.top), 0),
                               MakeViewPoint(float(r.right), float(r.bottom), 0), shownFilter, true,
                               onlyType ? type : int16(-1));
}

// ---- notifications

void FObjectView::SelectRecordEntities(ViewNotificationStruct* record) {
    FQZData* data = GetDrawingData();
    if (!data)
        return;
    // A record with a second object names one segment; without it all the object's entities are
    // taken. Callers empty the list first, as nothing is removed here.
    if (record->second.HasTarget())
        data->FindEntityOfSegment(selectionList, record->object, record->second);
    else
        data->FindEntitiesOfObject(selectionList, record->object);
}

bool FObjectView::VnObjectSelected(ViewNotificationStruct* record) {
    if (!record || !shownFilter.IsTypeShown(record->viewType))
        return true;
    // Old marks are erased first, while the list still names them. The picture itself is
    // unchanged, so the new marks are drawn directly through AfterDraw, without a repaint.
    EraseSelection();
    selectionList.clear();
    SelectRecordEntities(record);
    if (!selectionList.empty() && DescribeRecord(record)) {
        ShowStatusText();
        AfterDraw();
    }
    return true;
}

bool FObjectView::VnObjectAdded(ViewNotificationStruct* record) {
    if (!record || record->value == 0)
        return true;
    if (!shownFilter.IsTypeShown(record->viewType)) {
        ShowStatusText();
        return true;
    }
    // The current selection is kept and the new object joins it. The drawing has changed as well,
    // so the whole view is repainted and its marks come with that.
    if (FQZData* data = GetDrawingData())
        data->FindEntitiesOfObject(selectionList, record->object);
    if (DescribeRecord(record)) {
        ShowStatusText();
        Invalidate(true);
    }
    return true;
}

bool FObjectView::VnObjectDeleted(ViewNotificationStruct* record) {
    DropStatusText();
    // Emptied without EraseSelection, which would draw through entities that may belong to the
    // deleted object. The repaint below removes the marks.
    selectionList.clear();
    if (record && record->value == 1 && shownFilter.IsTypeShown(record->viewType)) {
        ShowStatusText();
        Invalidate(true);
    }
    return true;
}

bool FObjectView::VnObjectChanged(ViewNotificationStruct* record) {
    statusText.clear();
    selectionList.clear();
    if (!record || record->value != 1)
        return true;
    if (!shownFilter.IsTypeShown(record->viewType)) {
        ShowStatusText();
        return true;
    }
    // The entities are looked up afresh from the record, because the list was emptied above; the
    // changed object ends up selected.
    SelectRecordEntities(record);
    if (DescribeRecord(record)) {
        ShowStatusText();
        Invalidate(true);
    }
    return true;
}

bool FObjectView::VnAllObjectsChanged(ViewNotificationStruct*) {
    statusText.clear();
    ShowStatusText();
    Invalidate(true);
    return true;
}

bool FObjectView::CenterOnItem(ViewNotificationStruct* record) {
    if (!record)
        return true;
    const int16 value = record->value;
    // The record belongs to the sender, so its value is zero only during the selection and is put
    // back on both ways out.
    record->value = 0;
    if (!VnObjectSelected(record)) {
        record->value = value;
        return true;
    }
    record->value = value;
    if (selectionList.empty() || !HasGraphics())
        return true;
    float x = 0, y = 0;
    selectionList.front()->Midpoint(this, x, y);
    // The middle of the visible window: x from 0 to 800 and y from 0 to 600 give (400, 300). Pan
    // gets the entity's midpoint and this target.
    const FPoint centre = MakeViewPoint((windowMin.x.value + windowMax.x.value) / 2,
                                        (windowMin.y.value + windowMax.y.value) / 2, 0);
    Pan(MakeViewPoint(x, y, 0), centre);
    Invalidate(true);
    return true;
}

// ---- commands

void FObjectView::CenterViewByItem() {
    if (selectionList.empty())
        return;
    FScreenEntity* first = selectionList.front();
    if (!first->ObjectRef())
        return;
    FPoint* point = nullptr;
    FPointOnDemand pointRef;
    if (first->StartPointRef()) {
        pointRef = *first->StartPointRef();
        if (int16 code = pointRef.LoadTarget(point)) {
            ReportDBError(Handle(), code, kObjectViewSource, __LINE__);
            return;
        }
    }
    FPolylineObjectOnDemand objectRef(*first->ObjectRef());
    FPolylineObject* object = nullptr;
    if (int16 code = objectRef.LoadTarget(object)) {
        ReportDBError(Handle(), code, kObjectViewSource, __LINE__);
        return;
    }
    NotifyObject(object, point, vnCenterOnItem, 1, true);
}

void FObjectView::FullView() {
    FQZData* data = GetDrawingData();
    if (!data || !data->ExtentsMinimum() || !data->ExtentsMaximum())
        return;
    // Copies, so the margins added below don't grow the drawing's stored extents with every call.
    FPoint lo = *data->ExtentsMinimum(), hi = *data->ExtentsMaximum();
    for (auto axis : {&FPoint::x, &FPoint::y, &FPoint::z}) {
        float& a = (lo.*axis).value;
        float& b = (hi.*axis).value;
        float d = std::fabs(b - a);
        if (d == 0.0f && axis != &FPoint::z) {
            // A drawing without width or height is shown 3 feet across, around its line.
            a -= 1.5f;
            b += 1.5f;
            d = 3.0f;
        }
        // Adds 5 percent on each side: 100 to 300 becomes 90 to 310. A zero width at 50 is first
        // opened to 48.5 to 51.5, then to 48.35 to 51.65. A flat z range has d = 0 and stays as it
        // is.
        a -= 0.05f * d;
        b += 0.05f * d;
    }
    ZoomToWindow(lo, hi);
    Invalidate(true);
}

void FObjectView::ShowHide() {
    FViewFilter edited;
    // The dialog edits a copy, so cancelling leaves shownFilter untouched.
    edited.CopyFrom(shownFilter);
    edited.SetParallelMode(shownFilter.IsParallelMode());
    FFilterDialog dialog(this, 26800, &edited, &offeredFilter);
    if (dialog.Execute() != IDOK)
        return;
    shownFilter.CopyFrom(edited);
    ShowFilterIndicators();
    if (FQZData* data = GetDrawingData(); data && HasGraphics())
        data->UpdateLayerTable(shownFilter, this, QZ_MODIFY);
    // The selection may hold entities of types just hidden; they would have no marks, yet commands
    // would still act on them.
    selectionList.clear();
    Invalidate(true);
}

void FObjectView::ShowSelectionInDialog(TView* dialog, int16 type) {
    if (!dialog || selectionList.empty())
        return;
    // Takes the first entity of the dialog's type from the front of the list; other types in a
    // mixed selection are passed over.
    auto it = std::find_if(selectionList.begin(), selectionList.end(),
                           [type](FScreenEntity* e) { return e->GetEntityType() == type; });
    if (it == selectionList.end() || !(*it)->ObjectRef())
        return;
    ViewNotificationStruct record;
    record.viewType = type;
    // Only the base reference is assigned, which lets references to different object types be
    // used. The second reference stays unset, so the record names the whole object.
    static_cast<PtOnDemandBase&>(record.object) = *(*it)->ObjectRef();
    record.value = 1;
    // The record lives on this stack frame, so the pointer is good only during the call. The
    // dialog alone is told, not the other views.
    dialog->HandleNotification(vnObjectSelected, reinterpret_cast<std::intptr_t>(&record));
}
