/*
 * Drives the plan seen from straight above: its mouse and key input, the notifications it answers,
 * and the commands that reverse a roadway or make an object the run's default. inputState routes
 * the mouse: in states 3 to 6 it serves a section line, otherwise FInputObjectView. The selection
 * points into the current drawing, so it is cleared before an edit updates that drawing or a
 * revert replaces it. An edit stores the object first, then updates the drawing and notifies the
 * views. The drawing comes through a parasite that the view owns and detaches before deleting.
 */
#include "UI/views/FPlanView.h"

#include "CALCSND/contour/FContourTracker.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/shell/FVEPStatusBar.h"
#include "UI/views/FZPuckDialog.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/gui/QtServices.h"

#include <algorithm>
#include <cstdio>

namespace {
std::string Text(unsigned id) {
    FResourceString s(ApplicationModule(), 200);
    return s.Load(id);
}

// The run's template slot of each object kind and the two questions of Set Default Object.
struct FDefaultSlot {
    int16 kind;
    // Answers the slot by reference, so the caller can read the present template and set a new one
    // in the same preferences.
    PtOnDemandBase& (*slot)(FPreferences&);
    // Filled with two names, the present template's and then the new object's; makeQuestion takes
    // only the new object's.
    unsigned replaceQuestion;
    unsigned makeQuestion;
};
// Answers null for a kind without a template, and Set Default Object then ends without a question.
// The lambdas capture nothing, so they convert to plain function pointers.
const FDefaultSlot* DefaultSlotOf(int16 kind) {
    static const FDefaultSlot kSlots[] = {
        {kViewReceiver, [](FPreferences& p) -> PtOnDemandBase& { return p.receiverTemplate; }, 25088, 25089},
        {kViewRoadway, [](FPreferences& p) -> PtOnDemandBase& { return p.roadwayTemplate; }, 25090, 25091},
        {kViewBarrier, [](FPreferences& p) -> PtOnDemandBase& { return p.barrierTemplate; }, 25078, 25079},
        {kViewBuildingRow, [](FPreferences& p) -> PtOnDemandBase& { return p.buildingTemplate; }, 25080,
         25081},
        {kViewTerrainLine, [](FPreferences& p) -> PtOnDemandBase& { return p.terrainLineTemplate; }, 25084,
         25085},
        {kViewGroundZone, [](FPreferences& p) -> PtOnDemandBase& { return p.groundZoneTemplate; }, 25086,
         25087},
        {kViewTreeZone, [](FPreferences& p) -> PtOnDemandBase& { return p.treeZoneTemplate; }, 25092, 25093},
        {kViewContourZone, [](FPreferences& p) -> PtOnDemandBase& { return p.contourZoneTemplate; }, 25082,
         25083},
    };
    for (const FDefaultSlot& s : kSlots)
        if (s.kind == kind)
            return &s;
    return nullptr;
}

// A null object gives an empty name, which still fits into the questions.
std::string NameOf(const FPolylineObject* object) {
    PtString name;
    if (object)
        object->GetName(&name);
    return name.str();
}

// The section-line states of the analysis commands.
bool IsSectionState(int16 state) {
    // In 3 and 5 the first end is still to come; in 4 and 6 it is set and the second is awaited.
    return state >= 3 && state <= 6;
}
// The states after the first end, in which a band runs from it to the mouse.
bool HasSectionBand(int16 state) {
    return state == 4 || state == 6;
}
} // namespace

FPlanView::FPlanView(FVEPDocument& document, QWidget* parent)
    : FInputObjectView(document, parent, 0.0, 0.0, 1.0, 100000.0) {
    iconId = 1004;
    AttachParasite();
    shownFilter.SetAllObjects(1);
    offeredFilter.CopyFrom(shownFilter);
    // Set after the copy, so contours and DXF drawings are offered without being switched on in
    // shownFilter.
    offeredFilter.SetShowContours(1);
    offeredFilter.SetShowDxfObjects(1);
    offeredFilter.SetShowDxfBackground(1);
    const auto always = [](TCommandEnabler& ce) { ce.Enable(true); };
    SetCommand(245, [this] { RotateLeft(); });
    SetCommand(243, [this] { RotateRight(); });
    SetCommand(298, [this] { CmReverseDirection(); });
    SetCommand(299, [this] { CmSetDefaultObject(); });
    AddAnalysisCommands();
    for (int id : {245, 243, 298, 299})
        SetEnabler(id, always);
    // Held as a function that can be replaced; EnterElevationByPuck runs whatever stands here and
    // takes the value only on IDOK.
    runKeypad = [](QWidget* parent, FCoordinate& value, FVEPDocument& doc) {
        FZPuckDialog keypad(parent, &value, &doc);
        return keypad.Execute();
    };
    SetCommand(287, [this] { CmStructureBarriers(); });
    SetCommand(300, [this] { CmAdjustmentFactors(); });
    for (int id : {287, 300})
        SetEnabler(id, always);
}

FPlanView::~FPlanView() {
    SetDrawingData(nullptr);
    delete parasite;
}

void FPlanView::AttachParasite() {
    FVEPDocument* doc = GetVEPDocument();
    auto* host = doc ? dynamic_cast<FQZData*>(doc->GetDrawingData()) : nullptr;
    parasite = new FQZDataParasite(this, host);
    SetDrawingData(parasite);
}

// ---- registration

void FPlanView::ApplyStoredRegistration() {
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* preferences = doc ? doc->GetPreferences() : nullptr;
    if (!preferences)
        return;
    SetRegistrationMatrix(preferences->planRegistration);
    // GetPreferences hands out a reference the caller has to release, here once the matrix has
    // been passed on.
    preferences->Release();
}

// ---- mouse and keys

void FPlanView::EvMouseMove(unsigned keys, TPoint point) {
    if (!IsSectionState(inputState)) {
        FInputObjectView::EvMouseMove(keys, point);
        return;
    }
    // Goes straight to the CAD window, so FInputObjectView does not see moves made for a section
    // line.
    FQZCADWindow::EvMouseMove(keys, point);
    if (inputState == 4 || inputState == 6) {
        // Inverting the same line twice restores the pixels, so the first call removes the old
        // band and the second draws the new one. mouseBandPoint must hold the end drawn last, or
        // the next move would leave a line behind.
        InvertLine(mouseAnchor, mouseBandPoint);
        InvertLine(mouseAnchor, point);
        mouseBandPoint = point;
    }
}

void FPlanView::EvLButtonDown(unsigned keys, TPoint point) {
    // The section line advances on button releases, so the press is swallowed.
    if (IsSectionState(inputState))
        return;
    FInputObjectView::EvLButtonDown(keys, point);
}

void FPlanView::EvLButtonUp(unsigned keys, TPoint point) {
    // The section-line clicks belong to the analysis commands.
    if (IsSectionState(inputState)) {
        SectionLineClick(point);
        return;
    }
    FInputObjectView::EvLButtonUp(keys, point);
}

void FPlanView::EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) {
    // Ctrl with any other key is not used up here and goes on to the tests below.
    if (GetKeyState(VK_CONTROL) & 0x8000) {
        if (key == VK_LEFT) {
            RotateLeft();
            return;
        }
        if (key == VK_RIGHT) {
            RotateRight();
            return;
        }
    }
    if (key == VK_ESCAPE) {
        // Esc gives a section line up: no line, no design; the view is idle again.
        if (IsSectionState(inputState)) {
            // Comes before the anchors are reset, since erasing needs the same two points the band
            // was drawn with. States 3 and 5 have no band to erase.
            if (HasSectionBand(inputState))
                InvertLine(mouseAnchor, mouseBandPoint);
            inputState = kInputIdle;
            mouseAnchor = mouseBandPoint = {-1, -1};
            SetWindowCursor(IDC_ARROW);
            return;
        }
        // The window gets Esc only when EscapeInput answers false.
        if (EscapeInput())
            return;
    }
    FQZCADWindow::EvKeyDown(key, repeatCount, flags);
}

// ---- the elevation keypad

void FPlanView::EnterElevationByPuck(int32, int32) {
    // Runs only in the band state with an object being entered; the two arguments are not used.
    if (inputState != kInputBand || !inputObject)
        return;
    // The tablet stays off while the keypad is open. There is no return below, so EnableTablet is
    // reached after a cancel or an error too.
    DisableTablet();
    InvertLine({puckAnchor[0], puckAnchor[1]}, {puckBandPoint[0], puckBandPoint[1]});
    bandErased = 1;
    FVEPDocument* doc = GetVEPDocument();
    FCoordinate elevation(0.0f);
    if (doc && runKeypad && runKeypad(this, elevation, *doc) == IDOK) {
        FPointOnDemandLSet* set = inputObject->GetPointSet();
        FPoint* last = nullptr;
        // The last point sits at Count() - 1, so with three points position 2 is loaded. PutBack
        // follows a successful Get even when the store fails, and code then carries the store's
        // result.
        int16 code = set->Get(last, set->Count() - 1, PtFromStart);
        if (code == PtOK) {
            last->z.value = elevation.value;
            code = last->Store(3);
            set->PutBack(last);
        }
        if (code) {
            ReportDBError(Handle(), code, kPlanViewSource, __LINE__);
        } else {
            SetDirty(true, true);
            // A lone point is only announced. From two points on the drawing is updated as well,
            // with the selection dropped first.
            if (set->Count() > 1) {
                selectionList.clear();
                if (FQZData* data = GetDrawingData())
                    data->UpdateObject(inputObject, QZ_MODIFY, true, true);
            }
            NotifyObject(inputObject, nullptr, vnObjectChanged, 1, false);
        }
    }
    EnableTablet();
}

// ---- notifications

bool FPlanView::HandleNotification(int code, std::intptr_t item) {
    // item carries the address of a record whose type depends on the code, so each code needs its
    // own cast.
    if (code == vnSelectSegments)
        return VnSelectSegments(reinterpret_cast<FSelectionListRecord*>(item));
    if (code == vnSelectionRequest)
        return VnSelectionRequest(reinterpret_cast<FSelectionRequestRecord*>(item));
    return FInputObjectView::HandleNotification(code, item);
}

bool FPlanView::VnObjectDeleted(ViewNotificationStruct* record) {
    // Only kViewPBDesign records are handled here; the others, and a null record, go to the base.
    if (!record || record->viewType != kViewPBDesign)
        return FInputObjectView::VnObjectDeleted(record);
    selectionList.clear();
    if (FQZData* data = GetDrawingData()) {
        PtOnDemand<FObject> ref(record->object);
        FObject* design = nullptr;
        // The drawing needs the loaded design to remove it. If the load fails the drawing is left
        // alone, and the repaint test below still runs.
        if (ref.LoadTarget(design) == PtOK && design)
            data->UpdateObject(design, QZ_DELETE, true, false);
    }
    if (record->value != 0 && shownFilter.IsTypeShown(kViewPBDesign)) {
        if (theStatusBar)
            theStatusBar->SetMessageText("");
        Invalidate(true);
    }
    return true;
}

bool FPlanView::VnSelectSegments(FSelectionListRecord* record) {
    // An empty request leaves the present selection as it is.
    if (!record || !record->entities || record->entities->empty())
        return true;
    selectionList.clear();
    // The record's entities may belong to another view's drawing, so they are not selected
    // themselves. Their object and start point are used to find the matching entities in this
    // drawing, and one that lacks either reference is skipped.
    if (FQZData* data = GetDrawingData())
        for (FScreenEntity* e : *record->entities)
            if (e->ObjectRef() && e->StartPointRef())
                data->FindEntityOfSegment(selectionList, *e->ObjectRef(), *e->StartPointRef());
    if (!selectionList.empty()) {
        if (theStatusBar)
            theStatusBar->SetMessageText("");
        if (record->repaint)
            Invalidate(true);
    }
    return true;
}

bool FPlanView::VnSelectionRequest(FSelectionRequestRecord* record) {
    if (!record)
        return true;
    // The list and the reply live on the stack, so whoever handles replyCode must use them during
    // NotifyViews and keep no pointer to them. The copy also lets selectionList change while the
    // views answer.
    std::list<FScreenEntity*> copy(selectionList.begin(), selectionList.end());
    FSelectionListRecord reply;
    reply.entities = &copy;
    reply.repaint = 1;
    GetDocument().NotifyViews(record->replyCode, reinterpret_cast<std::intptr_t>(&reply), this);
    copy.clear();
    return true;
}

bool FPlanView::VnRunReverted(std::intptr_t) {
    // The run's drawing is rebuilt next: nothing may point into the old one.
    selectionList.clear();
    return true;
}

bool FPlanView::VnRevert(bool) {
    // Taking an edit back keeps the part of the plan the user was looking at.
    const bool shown = HasGraphics();
    SetDirty(false, true);
    selectionList.clear();
    SetDrawingData(nullptr);
    delete parasite;
    parasite = nullptr;
    AttachParasite();
    // The rebuilt drawing holds no contour lines: what they hid shows again, with its tool.
    if (receiversBeforeContours) {
        // The array holds the earlier settings for receivers, their text and their numbers, in
        // that order. It is reset afterwards so that a later revert does not apply them again.
        shownFilter.SetShowReceivers((*receiversBeforeContours)[0]);
        shownFilter.SetShowReceiverText((*receiversBeforeContours)[1]);
        shownFilter.SetShowReceiverNumbers((*receiversBeforeContours)[2]);
        receiversBeforeContours.reset();
        ShowFilterIndicators();
    }
    // The next paint sets the graphics up again, in the same window when one was shown.
    ResetGraphics(shown);
    Invalidate(true);
    return true;
}

// ---- Edit > Reverse Direction

bool FPlanView::OneObjectSelected() const {
    // all_of answers true for an empty list, so that case is taken out first. Several segments of
    // one object count as one object, since each is compared with the first.
    if (selectionList.empty())
        return false;
    const FScreenEntity* first = selectionList.front();
    return std::all_of(selectionList.begin(), selectionList.end(),
                       [first](const FScreenEntity* e) { return e == first || e->IsSameObject(*first); });
}

void FPlanView::CmReverseDirection() {
    if (!OneObjectSelected()) {
        MessageBox(Handle(), Text(25641), "Reverse Direction Error", MB_OK);
        return;
    }
    FScreenEntity* first = selectionList.front();
    if (first->GetEntityType() != kEntityRoadway) {
        MessageBox(Handle(), Text(25642), "Reverse Direction Error", MB_OK);
        return;
    }
    if (!CheckAppliedEdits(25617) || !first->ObjectRef())
        return;
    FPolylineObjectOnDemand ref(*first->ObjectRef());
    FPolylineObject* roadway = nullptr;
    if (int16 code = ref.LoadTarget(roadway)) {
        ReportDBError(Handle(), code, kPlanViewSource, __LINE__);
        return;
    }
    // Held until the Release at the end, because the selection it was reached through is dropped
    // next.
    roadway->Retain();
    // The marks are erased while the list still names the entities they belong to.
    EraseSelection();
    selectionList.clear();
    FVEPDocument* doc = GetVEPDocument();
    doc->BeginEdit(this);
    FPointOnDemandLSet* set = roadway->GetPointSet();
    // Each point from the last back to the first goes to the end of the set: A B C D gives D C B A.
    int32 position = set->Count() - 1;
    // Traced with A B C D: position 3 leaves A B C D, position 2 gives A B D C, position 1 gives A
    // D C B and position 0 gives D C B A. Points in front of position have not moved yet, so
    // counting down stays right although each append changes the end.
    int16 code = set->Seek(position, PtFromStart);
    while (code == PtOK) {
        FPoint* point = nullptr;
        code = set->Get(point, position, PtFromStart);
        if (code != PtOK)
            break;
        set->Remove();
        set->Append(point);
        // Comes after Append, which still uses the point.
        set->PutBack(point);
        --position;
        // Passing below 0 becomes PtEndOfSet, the normal end of the loop, so the test after it
        // reports only other codes.
        code = position < 0 ? int16(PtEndOfSet) : set->Seek(position, PtFromStart);
    }
    if (code != PtEndOfSet)
        ReportDBError(Handle(), code, kPlanViewSource, __LINE__);
    // Done after a loop error too, so the order reached by then is what is stored and drawn.
    if (int16 stored = roadway->Store(3))
        ReportDBError(Handle(), stored, kPlanViewSource, __LINE__);
    if (FQZData* data = GetDrawingData())
        data->UpdateObject(roadway, QZ_MODIFY, true, true);
    NotifyObject(roadway, nullptr, vnObjectChanged, 1, false);
    SetDirty(true, true);
    roadway->Release();
}

// ---- Input > Set Default Object

void FPlanView::CmSetDefaultObject() {
    if (!OneObjectSelected() || !selectionList.front()->ObjectRef()) {
        MessageBox(Handle(), Text(25643), "Set Default Error", MB_OK);
        return;
    }
    FVEPDocument* doc = GetVEPDocument();
    // While an edit is unapplied the command only brings its window to the front and ends; it has
    // to be chosen again afterwards.
    if (TView* dialog = doc->FindUnappliedEdit(true, 25644, nullptr)) {
        dialog->BringWindowToTop();
        return;
    }
    FScreenEntity* first = selectionList.front();
    FPolylineObjectOnDemand ref(*first->ObjectRef());
    FPolylineObject* object = nullptr;
    if (int16 code = ref.LoadTarget(object)) {
        ReportDBError(Handle(), code, kPlanViewSource, __LINE__);
        return;
    }
    object->Retain();
    FPreferences* preferences = doc->GetPreferences();
    const FDefaultSlot* slot = DefaultSlotOf(first->GetEntityType());
    if (preferences && slot) {
        // Refers into preferences, so these must stay held until the store below is done.
        PtOnDemandBase& current = slot->slot(*preferences);
        char text[600];
        if (current.HasTarget()) {
            FPolylineObjectOnDemand old(current);
            FPolylineObject* template_ = nullptr;
            old.LoadTarget(template_);
            std::snprintf(text, sizeof text, Text(slot->replaceQuestion).c_str(), NameOf(template_).c_str(),
                          NameOf(object).c_str());
        } else {
            std::snprintf(text, sizeof text, Text(slot->makeQuestion).c_str(), NameOf(object).c_str());
        }
        if (MessageBox(Handle(), text, "Set Default", MB_YESNO | MB_ICONQUESTION) == IDYES) {
            // The new target is written with the preferences as a whole, and the run is marked as
            // changed only when that store succeeds.
            current.SetTarget(object);
            if (int16 code = preferences->Store(3))
                ReportDBError(Handle(), code, kPlanViewSource, __LINE__);
            else
                SetDirty(true, true);
        }
    }
    // Reached on each path after the Retain, also for a kind without a slot and for the answer No.
    if (preferences)
        preferences->Release();
    object->Release();
}
