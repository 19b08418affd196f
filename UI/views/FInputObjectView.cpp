/*
 * Turns mouse clicks and digitizer points into the points of a new or existing run object, and
 * also picks registration points and drags selected points. A creation command makes the object
 * and passes it to BeginInput; each click or puck press goes through snapping to AddInputPoint,
 * which stores the point at once, and EndInput keeps the object or takes it out again. inputState,
 * inputObject and the two anchors carry the progress between events, and one input takes points
 * from either the mouse or the puck, not both. Lines that follow the pointer are drawn by
 * inversion, so a second draw with the same ends erases them and the remembered band end must
 * match what is on the screen.
 */
#include "UI/views/FInputObjectView.h"

#include "CALCSND/inputcheck/FCheckInput.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTreeZone.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/FVEPStatusBar.h"
#include "cadkit/qz_plane.h"
#include "platform/base/Assert.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/Help.h"
#include "platform/gui/QtServices.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr float kPickTolerance = 20.0f;
constexpr double kDragEndPixels = 5.0;
// A button released farther than this from its press (in either direction) was dragged, not clicked.
constexpr int kClickPixels = 4;
// The distance of an end that cannot be used.
constexpr double kNoDistance = 3.37e38;
constexpr const char* kInputErrorCaption = "Object Input Error";

// The margin grows with the value and never falls below 1e-7, so comparisons still work near zero.
// For v = 0 it is 1e-7, for v = 1000 it is 1.001e-4.
double Tolerance(double v) {
    return std::fabs(v) * 1e-7 + 1e-7;
}

std::string Text(unsigned id) {
    FResourceString s(ApplicationModule(), 200);
    return s.Load(id);
}

// The creation commands: id and the view's operation.
struct FCreateCommand {
    int id;
    void (FInputObjectView::*create)();
    // entityType is asked of the view's display filter, while typeCode is compared with the object
    // under input. The two are separate numberings and cannot stand in for each other.
    int16 entityType;
    int16 typeCode;
};
constexpr FCreateCommand kCreateCommands[] = {
    {175, &FInputObjectView::CreateTreeZone, kEntityTreeZone, kTypeTreeZone},
    {176, &FInputObjectView::CreateGroundZone, kEntityGroundZone, kTypeGroundZone},
    {177, &FInputObjectView::CreateTerrainLine, kEntityTerrainLine, kTypeElevationLine},
    {178, &FInputObjectView::CreateBuildingRow, kEntityBuilding, kTypeBuilding},
    {179, &FInputObjectView::CreateBarrier, kEntityBarrier, kTypeBarrier},
    {180, &FInputObjectView::CreateReceiver, kEntityReceiver, kTypeReceiver},
    {181, &FInputObjectView::CreateRoadway, kEntityRoadway, kTypeRoadway},
    {237, &FInputObjectView::CreateContourZone, kEntityContourZone, kTypeContourZone},
};

// One shared point is enough: each end of a is compared with each end of b, and ends without a
// reference or a target are skipped. Segments A-B and B-C match through B.
bool SameEnds(const FScreenEntity* a, const FScreenEntity* b) {
    for (const FPointOnDemand* p : {a->StartPointRef(), a->EndPointRef()})
        for (const FPointOnDemand* q : {b->StartPointRef(), b->EndPointRef()})
            if (p && q && p->HasTarget() && p->SameTarget(*q))
                return true;
    return false;
}

} // namespace

FInputObjectView::FInputObjectView(FVEPDocument& document, QWidget* parent, double dx, double dy, double dz,
                                   double lens)
    : FObjectView(document, parent, dx, dy, dz, lens), FDigitizerWindow(this) {
    // Each row of the table gets its handler and its enabler here, so a new creation tool needs
    // only a new row. The members are captured by value.
    for (const FCreateCommand& c : kCreateCommands) {
        SetCommand(c.id, [this, create = c.create] { (this->*create)(); });
        SetEnabler(c.id, [this, type = c.entityType, code = c.typeCode](TCommandEnabler& ce) {
            // A tool is greyed while its kind of object is hidden, since the input would not be
            // visible.
            ce.Enable(shownFilter.IsTypeShown(type) != 0);
            // The tool's button is down while its object is under input here.
            ce.SetCheck(IsInputOf(code));
        });
    }
    // The view's navigation waits while an object is under input.
    for (int id : {CM_PANDOWN, CM_PANRIGHT, CM_PANUP, CM_PANLEFT, 54, 55})
        SetEnabler(id, [this](TCommandEnabler& ce) { ce.Enable(inputState == kInputIdle); });
    // The Snap button keeps its own state; the view only says it may be pressed.
    SetCommand(215, [] {});
    SetEnabler(215, [](TCommandEnabler& ce) { ce.Enable(true); });
    SetCommand(74, [this] {
        if (FVEPDocument* doc = GetVEPDocument())
            CheckInput(Handle(), *doc);
    });
    SetEnabler(74, [](TCommandEnabler& ce) { ce.Enable(true); });
    SetupDxfCommands();
    SetCommand(24321, [this] { Undo(); });
    // Undo makes the same ownership test again, so calling it without going through the menu has
    // no effect when another view owns the edit.
    SetEnabler(24321, [this](TCommandEnabler& ce) {
        FVEPDocument* doc = GetVEPDocument();
        ce.Enable(doc && doc->GetEditOwner() == this);
    });
    AddEditCommands();
}

// Gives up the view's reference without going through EndInput: nothing is stored, deleted or
// announced here.
FInputObjectView::~FInputObjectView() {
    if (inputObject) {
        inputObject->Release();
        inputObject = nullptr;
    }
}

void FInputObjectView::SetupWindow() {
    FObjectView::SetupWindow();
    SetupDigitizer();
    ApplyStoredRegistration();
}

// Only sets the changed state, and a call with isDirty false does nothing. EndInput clears the
// flag directly on the document when a given-up input left the run as it was.
void FInputObjectView::SetDirty(bool isDirty, bool geometryChanged) {
    if (!isDirty)
        return;
    // Points of a contour zone mark the document changed but do not count as a change of geometry.
    if (inputObject && inputObject->GetTypeCode() == kTypeContourZone)
        geometryChanged = false;
    // While an object takes its points the results question waits for the object to be complete: a box
    // between two clicks would take the click that ends the object.
    if (geometryChanged && inputObject && inputState != kInputIdle) {
        // The debt is paid by MarkPendingGeometry, at the end of the input or at a commit,
        // whichever comes first.
        geometryPending = true;
        geometryChanged = false;
    }
    if (FVEPDocument* doc = GetVEPDocument())
        doc->MarkChanged(geometryChanged, true);
}

// The flag is cleared before MarkChanged runs, so a nested call during it finds nothing pending
// and does not report the change twice.
void FInputObjectView::MarkPendingGeometry() {
    if (!geometryPending)
        return;
    geometryPending = false;
    if (FVEPDocument* doc = GetVEPDocument())
        doc->MarkChanged(true, true);
}

bool FInputObjectView::VnCommit(bool force) {
    // A run saved with an object half entered keeps no results that the object's points changed.
    MarkPendingGeometry();
    return FObjectView::VnCommit(force);
}

// ---- drawing

void FInputObjectView::InvertLine(TPoint from, TPoint to) {
    // R2_NOT inverts the pixels under the line, so drawing the same line again restores them. The
    // old mode is put back before the device context goes.
    std::unique_ptr<TDC> dc = GetDC();
    const int old = dc->SetROP2(R2_NOT);
    MoveTo(*dc, from);
    LineTo(*dc, to);
    dc->SetROP2(old);
}

// Works only while the anchor and band end are those of the line last drawn. It leaves both
// unchanged, so a second call would draw the line again.
void FInputObjectView::EraseBand() {
    if (mouseInput)
        InvertLine(mouseAnchor, mouseBandPoint);
    else if (digitizerInput)
        InvertLine({puckAnchor[0], puckAnchor[1]}, {puckBandPoint[0], puckBandPoint[1]});
}

void FInputObjectView::Paint(TDC& dc, bool erase, const TRect& rect) {
    const int16 state = inputState;
    // The base class paints with the input state set to idle, and the real state comes back
    // afterwards.
    inputState = kInputIdle;
    mouseBandPoint = {0, 0};
    FObjectView::Paint(dc, erase, rect);
    inputState = state;
    // The repaint counts as having wiped the band. With its end on the anchor the next mouse move
    // inverts a line of no length and then draws the new band; the old end would leave a stray
    // line.
    mouseBandPoint = mouseAnchor;
}

void FInputObjectView::PlaceCursor(TPoint client) {
    const TPoint s = ClientToScreen(client);
    SetCursorPos(s.x, s.y);
}

// ---- creating objects

bool FInputObjectView::IsInputOf(int16 typeCode) const {
    return inputObject && inputObject->GetTypeCode() == typeCode;
}

// A creation command is a toggle: called while an object of the same type is under input, it ends
// that input and makes nothing. A factory that yields no object also ends whatever input is
// running.
template <class T>
void FInputObjectView::CreateObject(int16 typeCode, T* (FPreferences::*factory)(const T*)) {
    if (IsInputOf(typeCode)) {
        BeginInput(nullptr, -1);
        return;
    }
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* preferences = doc ? doc->GetPreferences() : nullptr;
    if (!preferences)
        return;
    T* object = (preferences->*factory)(nullptr);
    preferences->Release();
    if (!object) {
        BeginInput(nullptr, -1);
        return;
    }
    // The reference to the new object passes to BeginInput, which keeps it in inputObject or
    // releases it on failure, so it must not be released here.
    BeginInput(object, 1);
}

void FInputObjectView::CreateBarrier() {
    CreateObject<FBarrier>(kTypeBarrier, &FPreferences::NewBarrier);
}
void FInputObjectView::CreateReceiver() {
    CreateObject<FReceiver>(kTypeReceiver, &FPreferences::NewReceiver);
}
void FInputObjectView::CreateBuildingRow() {
    CreateObject<FBuilding>(kTypeBuilding, &FPreferences::NewBuilding);
}
void FInputObjectView::CreateTreeZone() {
    CreateObject<FTreeZone>(kTypeTreeZone, &FPreferences::NewTreeZone);
}
void FInputObjectView::CreateGroundZone() {
    CreateObject<FGroundZone>(kTypeGroundZone, &FPreferences::NewGroundZone);
}
void FInputObjectView::CreateTerrainLine() {
    CreateObject<FElevationLine>(kTypeElevationLine, &FPreferences::NewTerrainLine);
}
void FInputObjectView::CreateRoadway() {
    CreateObject<FRoadway>(kTypeRoadway, &FPreferences::NewRoadway);
}
void FInputObjectView::CreateContourZone() {
    CreateObject<FContourZone>(kTypeContourZone, &FPreferences::NewContourZone);
}

// Closes any input in progress, then puts the object into the database and resets all per-input
// state. A mode of -1 with no object only closes. The object must come with a reference that the
// view may keep.
void FInputObjectView::BeginInput(FPolylineObject* object, int16 mode) {
    if (inputState == kInputBand)
        EraseBand();
    // The creation buttons are released only when no object follows; otherwise the button of the
    // tool just chosen stays down.
    if (inputObject || mode == -1)
        EndInput(object == nullptr);
    if (object) {
        FVEPDocument* doc = GetVEPDocument();
        // A missing document is turned into an error code, so it takes the same way out as a
        // failed assignment.
        const int16 code = doc ? object->AssignToDatabase(doc->GetDatabase()) : int16(PtBadArgument);
        if (code) {
            // Nothing half made stays under input: the view goes back to idle.
            ReportDBError(Handle(), code, kInputViewSource, __LINE__);
            // The object is not in inputObject yet, so EndInput would not release it.
            object->Release();
            EndInput(true);
            return;
        }
    }
    inputObject = object;
    inputState = mode;
    inputNumber = 0;
    // inputNumber stays 0 for an object that is already stored. EndInput reads 0 as "was in the
    // run before" and any other value as "made for this input", the number to take back if it is
    // given up.
    if (object && !object->IsStored())
        if (FPreferences* preferences = GetVEPDocument() ? GetVEPDocument()->GetPreferences() : nullptr) {
            if (const int16* counter = preferences->ObjectCounter(object->GetTypeCode()))
                inputNumber = *counter;
            preferences->Release();
        }
    // Taken before the first point can mark the document. EndInput clears the dirty flag only if
    // this is false; with no document it is true, so nothing is cleared.
    runChangedBeforeInput = !GetVEPDocument() || GetVEPDocument()->DirtyFlag();
    if (mode == -1)
        return;
    // EscapeInput removes points down to this count and no further, so points the object had
    // before the input are left alone.
    pointsBefore = object ? object->GetPointSet()->Count() : 0;
    pointsEntered = 0;
    // A first click inside the window cannot equal (-1,-1), which matters because a click on the
    // anchor ends the input.
    mouseAnchor = previousMouseAnchor = {-1, -1};
    puckAnchor[0] = puckAnchor[1] = -1;
    previousPuckAnchor[0] = previousPuckAnchor[1] = -1;
    // The input cursor shows where the pointer already is: moving the pointer to the view's centre under
    // the user's hand puts the next click there, not where the user aimed (the puck moves it as it goes).
    ShowInputCursor(false);
    // Neither device has claimed the input yet; the first point sets the flag of the one it came
    // from.
    mouseInput = 0;
    digitizerInput = 0;
    EnableTablet();
}

// Replaces the selection by the drawing's entities of this object. The drawing must already have
// been updated, or the entities found are those from before the change.
void FInputObjectView::SelectObject(FPolylineObject* object) {
    EraseSelection();
    selectionList.clear();
    if (FQZData* data = GetDrawingData()) {
        FPolylineObjectOnDemand ref;
        ref.SetTarget(object);
        data->FindEntitiesOfObject(selectionList, ref);
    }
    statusText = Describe(object, nullptr);
    ShowStatusText();
}

// Closes the input in one of three ways: an object in the database with no points entered is
// deleted, one never stored is just dropped, and one with points is stored, announced and
// selected. It may be called with no object, and then only resets the state, cursor, tablet and
// buttons.
void FInputObjectView::EndInput(bool releaseCreateButtons) {
    bool stored = false;
    // Whether the run's geometry differs from before the input: an object kept with points, or one that
    // was in the run before and is gone.
    bool changedGeometry = true;
    if (FPolylineObject* object = inputObject) {
        FQZData* data = GetDrawingData();
        // For example, a new barrier numbered 7 whose points were all taken back gives false,
        // while an older object (number 0) left with no points entered gives true, because its
        // removal is a change.
        changedGeometry = pointsEntered > 0 || inputNumber == 0;
        if (pointsEntered == 0 && object->IsStored()) {
            // Every point was taken back: the object would stay in the run without points.
            if (int16 code = object->Delete())
                ReportDBError(Handle(), code, kInputViewSource, __LINE__);
            if (data)
                data->UpdateObject(object, QZ_DELETE, true, false);
            selectionList.clear();
            NotifyObject(object, nullptr, vnObjectDeleted, 1, false);
            if (inputNumber != 0) {
                // Made for this input and given up: the run is as it was, down to the next object's name.
                if (FVEPDocument* doc = GetVEPDocument()) {
                    if (FPreferences* preferences = doc->GetPreferences()) {
                        preferences->TakeBackNumber(object->GetTypeCode(), inputNumber);
                        preferences->Release();
                    }
                    if (!runChangedBeforeInput)
                        doc->SetDirty(false);
                }
            } else {
                // The input is still open here, so SetDirty only notes the geometry change;
                // MarkPendingGeometry below passes it on.
                SetDirty(true, true);
            }
            stored = true;
        } else if (pointsEntered == 0) {
            // The view's own reference should be the only one to an object that never reached the
            // run. Any other count is reported, and the input ends all the same.
            if (object->HoldCount() != 1)
                ReportDBWarning(Handle(), 25622, object->HoldCount(), kInputViewSource, __LINE__);
            // Never in the run: a creation button pressed again, or another one, does not use up a name.
            if (FPreferences* preferences = GetVEPDocument() ? GetVEPDocument()->GetPreferences() : nullptr) {
                preferences->TakeBackNumber(object->GetTypeCode(), inputNumber);
                preferences->Release();
            }
        } else {
            if (int16 code = object->Store(3))
                ReportDBError(Handle(), code, kInputViewSource, __LINE__);
            // The drawing is updated before the others are told and before SelectObject, which
            // looks for the object's entities there.
            if (data)
                data->UpdateObject(object, QZ_MODIFY, true, false);
            NotifyObject(object, nullptr, vnObjectChanged, 1, false);
            SelectObject(object);
            stored = true;
        }
        // The member is cleared before the reference is given up, so it never points at an object
        // that may be gone.
        inputObject = nullptr;
        object->Release();
    }
    inputObject = nullptr;
    inputState = kInputIdle;
    pointsEntered = 0;
    inputNumber = 0;
    SetWindowCursor(IDC_ARROW);
    DisableTablet();
    if (theControlBar) {
        if (releaseCreateButtons)
            theControlBar->ReleaseCreateButtons();
        theControlBar->ReleaseSnapButton();
    }
    if (stored)
        Invalidate(true);
    mouseInput = 0;
    digitizerInput = 0;
    // A press remembered from this input must not be compared with a release in the next one.
    pressedAt.reset();
    // Points stored and all taken back again leave the geometry as it was.
    if (!changedGeometry)
        geometryPending = false;
    // Comes last, so that a question raised by MarkChanged meets a view that is idle and holds no
    // object.
    MarkPendingGeometry();
}

// Returns 1 when the point limit is reached or an unapplied dialog edit refuses the point, and 0
// in all other cases. Errors also return 0, so 0 does not prove that the point was stored.
int16 FInputObjectView::AddInputPoint(const FPoint& given) {
    FVEPDocument* doc = GetVEPDocument();
    if (!doc || !inputObject)
        return 0;
    if (TView* dialog = doc->FindUnappliedEdit(true, 25617, nullptr)) {
        // What was stored so far stays stored; the object is let go as it is.
        inputObject->Release();
        // With no object and no points EndInput neither stores, deletes nor selects anything and
        // only resets the view.
        inputObject = nullptr;
        pointsEntered = 0;
        EndInput(true);
        Invalidate(true);
        dialog->BringWindowToTop();
        return 1;
    }
    FPreferences* preferences = doc->GetPreferences();
    FPoint* point = preferences ? inputObject->CreatePoint(preferences, nullptr) : nullptr;
    if (!point) {
        EndInput(true);
        if (preferences)
            preferences->Release();
        return 0;
    }
    preferences->Release();
    // A snapped point arrives with the number of the point it was snapped to. The number given by
    // CreatePoint is kept aside and put back after the copy, so a new point 5 placed on point 2
    // stays 5.
    const int16 number = point->pointNumber;
    *point = given;
    point->x.value = given.x.value;
    point->y.value = given.y.value;
    point->z.value = given.z.value;
    point->pointNumber = number;
    ++pointsEntered;
    int16 code = point->AssignToDatabase(doc->GetDatabase());
    // Assign, store and append run in this order and the first failure skips the rest, so a point
    // that could not be stored never enters the object's set.
    if (code == PtOK)
        code = point->Store(3);
    if (code == PtOK)
        code = inputObject->GetPointSet()->Append(point);
    if (code) {
        ReportDBError(Handle(), code, kInputViewSource, __LINE__);
        --pointsEntered;
        point->Release();
        return 0;
    }
    SetDirty(true, true);
    // The reference from CreatePoint ends here; below, the last point is fetched from the set
    // again instead of using this pointer.
    point->Release();
    if (int16 stored = inputObject->Store(3))
        ReportDBError(Handle(), stored, kInputViewSource, __LINE__);
    // The first point announces the object as added. Later ones announce a change and name the
    // point.
    if (inputState == kInputBegun) {
        NotifyObject(inputObject, nullptr, vnObjectAdded, 1, false);
    } else {
        // The update may replace the object's entities, and the selection would then hold pointers
        // to the old ones.
        selectionList.clear();
        if (FQZData* data = GetDrawingData())
            data->UpdateObject(inputObject, QZ_MODIFY, true, true);
        FPointOnDemandLSet* set = inputObject->GetPointSet();
        FPoint* last = nullptr;
        if (int16 fetched = set->Get(last, set->Count() - 1, PtFromStart)) {
            ReportDBError(Handle(), fetched, kInputViewSource, __LINE__);
            return 0;
        }
        NotifyObject(inputObject, last, vnObjectChanged, 1, false);
        // Each successful Get from the set is paired with a PutBack.
        set->PutBack(last);
    }
    inputState = kInputBand;
    if (pointsEntered < inputObject->GetMaxPoints())
        return 0;
    const int16 kind = inputObject->GetKind();
    if (kind == kViewReceiver) {
        // Receivers are entered in a series. EndInput must come first: it empties inputObject, and
        // without that CreateReceiver would find its own type under input and stop instead of
        // starting the next one. The buttons stay down for the same reason.
        EndInput(false);
        CreateReceiver();
    } else if (kind != kViewPBReceiver) {
        EndInput(true);
    }
    return 1;
}

bool FInputObjectView::CanTakeBackLastPoint() const {
    if (inputState != kInputBand || !inputObject)
        return false;
    // Only one step back is remembered, and equal anchors mean it has been used. After clicks at
    // (10,10) and (50,10) one step puts both anchors at (10,10), and the next is refused until
    // another point is entered.
    if (mouseInput && mouseAnchor.x == previousMouseAnchor.x && mouseAnchor.y == previousMouseAnchor.y)
        return false;
    if (digitizerInput && puckAnchor[0] == previousPuckAnchor[0] && puckAnchor[1] == previousPuckAnchor[1])
        return false;
    return true;
}

void FInputObjectView::RemoveLastInputPoint() {
    if (CanTakeBackLastPoint())
        TakeBackLastPoint();
}

// Makes no checks of its own: an object must be under input and its set must hold a point.
// RemoveLastInputPoint adds the one-step limit, while EscapeInput calls this directly to go
// further back.
bool FInputObjectView::TakeBackLastPoint() {
    EraseBand();
    FPointOnDemandLSet* set = inputObject->GetPointSet();
    FPoint* last = nullptr;
    int16 code = set->Get(last, set->Count() - 1, PtFromStart);
    // The point leaves the set before it is deleted. If the removal fails it is not deleted, so
    // the set does not refer to a deleted point.
    if (code == PtOK)
        code = set->Remove();
    if (code == PtOK)
        code = last->Delete();
    if (last)
        set->PutBack(last);
    if (code) {
        ReportDBError(Handle(), code, kInputViewSource, __LINE__);
        return false;
    }
    if (int16 stored = inputObject->Store(3))
        ReportDBError(Handle(), stored, kInputViewSource, __LINE__);
    SetDirty(true, true);
    if (set->Count() > 0) {
        selectionList.clear();
        // The band end is put on the anchor because the band was erased above. The next move draws
        // a fresh one from the earlier point.
        mouseAnchor = mouseBandPoint = previousMouseAnchor;
        puckAnchor[0] = puckBandPoint[0] = previousPuckAnchor[0];
        puckAnchor[1] = puckBandPoint[1] = previousPuckAnchor[1];
    } else {
        inputState = kInputBegun;
        // A count of zero makes EndInput delete the stored object if the input is now given up.
        pointsEntered = 0;
        mouseAnchor = previousMouseAnchor = {-1, -1};
        puckAnchor[0] = puckAnchor[1] = previousPuckAnchor[0] = previousPuckAnchor[1] = -1;
    }
    if (FQZData* data = GetDrawingData())
        data->UpdateObject(inputObject, QZ_MODIFY, true, true);
    NotifyObject(inputObject, nullptr, vnObjectChanged, 1, false);
    return true;
}

// ---- snapping

bool FInputObjectView::SnapToNearestEnd(int16& cx, int16& cy, FPoint& out) {
    // cx, cy and out are written only when the result is true, so after false the caller can go on
    // with its own pixel.
    if (!theControlBar || !theControlBar->IsSnapDown())
        return false;
    FQZData* data = GetDrawingData();
    FScreenEntity* found =
        data ? data->FindNearestEntity(this, MakeViewPoint(cx, cy), shownFilter, kPickTolerance, true, -1)
             : nullptr;
    auto* entity = dynamic_cast<FVEPObjectScreenEntity*>(found);
    if (!entity)
        return false;
    struct End {
        FPointOnDemand* ref;
        QZ_PNT_3D world;
        int16 x = 0, y = 0;
        double distance = kNoDistance;
    } ends[2] = {{entity->StartPointRef(), entity->StartPoint()},
                 {entity->EndPointRef(), entity->EndPoint()}};
    for (End& e : ends) {
        // An end with no target point, or one that cannot be shown on the screen, keeps
        // kNoDistance and so loses to a usable end.
        if (!e.ref || !e.ref->HasTarget())
            continue;
        if (!WorldToScreen(e.world, e.x, e.y))
            continue;
        const QZ_PNT_2D a{double(e.x), double(e.y)}, b{double(cx), double(cy)};
        e.distance = QZ_DISTANCE(&a, &b);
    }
    const double d1 = ends[0].distance, d2 = ends[1].distance;
    // Both ends still at the marker distance means that neither can be snapped to.
    if (std::fabs(d1 - kNoDistance) <= Tolerance(kNoDistance) &&
        std::fabs(d2 - kNoDistance) <= Tolerance(kNoDistance))
        return false;
    // The start wins only if it is clearly nearer; a tie goes to the other end. Distances 3 and 8
    // take the start, 5 and 5 the end.
    const End& chosen = d1 < d2 - Tolerance(d2) ? ends[0] : ends[1];
    FPointOnDemand ref(*chosen.ref);
    FPoint* loaded = nullptr;
    // Only the number needs the stored point. The coordinates come from the drawn entity, so a
    // failed load does not stop the snap.
    if (ref.LoadTarget(loaded) == PtOK && loaded)
        out.pointNumber = loaded->pointNumber;
    out.x.value = float(chosen.world.x);
    out.y.value = float(chosen.world.y);
    out.z.value = float(chosen.world.z);
    cx = chosen.x;
    cy = chosen.y;
    return true;
}

// ---- the mouse

void FInputObjectView::MouseInputAt(TPoint click) {
    // Refused while the puck is entering this object: each device has its own anchor, and a mixed
    // input would draw the band from the wrong one.
    if (digitizerInput) {
        MessageBox(Handle(), Text(25604), kInputErrorCaption, MB_OK);
        return;
    }
    mouseInput = 1;
    int16 cx = int16(click.x), cy = int16(click.y);
    FPoint world;
    const bool snapped = SnapToNearestEnd(cx, cy, world);
    const TPoint at{cx, cy};
    if (snapped) {
        // Moves the band onto the snapped pixel while the old anchor is still in place, so the
        // band on the screen ends where the point will be.
        EvMouseMove(0, at);
        PlaceCursor(at);
    }
    // A second click on the same pixel ends the input. The test comes after snapping, so two
    // clicks near the same object end also count as one place.
    if (at.x == mouseAnchor.x && at.y == mouseAnchor.y) {
        EndInput(true);
        return;
    }
    if (!snapped)
        ScreenToWorld(cx, cy, world);
    AddInputPoint(world);
    // This runs even when AddInputPoint has finished a receiver and begun the next. The new input
    // then has this pixel as its anchor, so clicking there again ends the series.
    previousMouseAnchor = mouseAnchor;
    mouseAnchor = at;
    mouseBandPoint = at;
}

void FInputObjectView::EvMouseMove(unsigned keys, TPoint point) {
    if (action == kActionDrag) {
        MoveDrag(keys, point);
        return;
    }
    // TrackDigitizer moves the pointer, which produces mouse moves of its own; they must not
    // disturb the puck's band.
    if (inputObject && digitizerInput)
        return;
    FObjectView::EvMouseMove(keys, point);
    if (inputState == kInputBand && inputObject) {
        // The first call erases the old band and the second draws the new one. Both start at the
        // same anchor.
        InvertLine(mouseAnchor, mouseBandPoint);
        InvertLine(mouseAnchor, point);
        mouseBandPoint = point;
    }
}

void FInputObjectView::EvLButtonDown(unsigned keys, TPoint point) {
    if (inputState != kInputIdle) {
        // Nothing is entered on the press; EvLButtonUp compares this place with the release.
        pressedAt = point;
        return;
    }
    // Reference points are taken on release, so the press is swallowed and starts no selection.
    if (pickMode != -1)
        return;
    if (keys & MK_CONTROL) {
        StartDrag(point);
        return;
    }
    FObjectView::EvLButtonDown(keys, point);
}

void FInputObjectView::EvLButtonUp(unsigned keys, TPoint point) {
    // The drag already ended when Ctrl was let go. This release belongs to it and must not be
    // taken as a click.
    if (action == kActionDragCancelled) {
        action = 0;
        return;
    }
    if (action == kActionDrag) {
        EndDrag(keys, point);
        return;
    }
    if (inputState == kInputBegun || inputState == kInputBand) {
        // A point is a click: a button released away from where it went down was a drag, and enters none.
        const std::optional<TPoint> pressed = pressedAt;
        pressedAt.reset();
        // Pressed at (100,100), a release at (104,100) is still a click and one at (105,100) is
        // not. With no remembered press the release counts as a click.
        if (pressed &&
            (std::abs(point.x - pressed->x) > kClickPixels || std::abs(point.y - pressed->y) > kClickPixels))
            return;
        MouseInputAt(point);
        return;
    }
    if (pickMode == 2 || pickMode == 3 || pickMode == 4) {
        int16 cx = int16(point.x), cy = int16(point.y);
        FPoint world;
        if (SnapToNearestEnd(cx, cy, world)) {
            EvMouseMove(0, {cx, cy});
            PlaceCursor({cx, cy});
        } else {
            ScreenToWorld(cx, cy, world);
        }
        PickReferencePoint(world);
        return;
    }
    FObjectView::EvLButtonUp(keys, point);
}

void FInputObjectView::EvRButtonDown(unsigned keys, TPoint point) {
    if (inputState == kInputIdle) {
        FObjectView::EvRButtonDown(keys, point);
        return;
    }
    if (digitizerInput && !IsTabletEnabled())
        return;
    // Ends an input made by mouse, or one with no point yet. Once the puck has entered points the
    // right button does nothing, and FinishInputByPuck ends the input instead.
    if (mouseInput || inputState == kInputBegun)
        EndInput(true);
}

// Escape goes to the input first and reaches the base class only if there was none to act on.
// While an object is under input, other keys are dropped.
void FInputObjectView::EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) {
    if (key == VK_ESCAPE && EscapeInput())
        return;
    if (inputState == kInputIdle)
        FObjectView::EvKeyDown(key, repeatCount, flags);
}

int32 FInputObjectView::PointsNeeded(const FPolylineObject& object) {
    return object.GetMaxPoints() == 1 ? 1 : 2;
}

bool FInputObjectView::EscapeInput() {
    if (inputState != kInputBegun && inputState != kInputBand)
        return false;
    // Esc takes the last point back. With no step back left, an object with the points it needs ends as the
    // right button ends it; only one too short to exist is given up.
    if (inputState == kInputBand && CanTakeBackLastPoint()) {
        RemoveLastInputPoint();
        return true;
    }
    // With four points, the first Esc leaves three and the second ends the input and keeps them.
    // With two, the first leaves one, which is too few, and the second gives the object up.
    if (inputObject && inputObject->GetPointSet()->Count() >= PointsNeeded(*inputObject)) {
        EndInput(true);
        return true;
    }
    // Removing the last remaining point sets the state back to kInputBegun, which also ends the
    // loop. A failed removal stops it, since the count would not fall.
    while (inputState == kInputBand && inputObject && inputObject->GetPointSet()->Count() > pointsBefore)
        if (!TakeBackLastPoint())
            break;
    EndInput(true);
    return true;
}

// ---- the puck

void FInputObjectView::AddDigitizedPoint(int32 x, int32 y) {
    if (inputState != kInputBegun && inputState != kInputBand)
        return;
    if (mouseInput) {
        MessageBox(Handle(), Text(25603), kInputErrorCaption, MB_OK);
        return;
    }
    FVEPDocument* doc = GetVEPDocument();
    if (FPreferences* preferences = doc ? doc->GetPreferences() : nullptr) {
        const bool registered = preferences->planRegistered != 0;
        preferences->Release();
        if (!registered) {
            EndInput(true);
            MessageBox(Handle(), Text(25601), kInputErrorCaption, MB_OK);
            return;
        }
    }
    digitizerInput = 1;
    FPoint world;
    // The puck position goes from tablet to world and then to pixels, because snapping and the
    // same-place test both work in pixels.
    TabletToWorld(MakeViewPoint(double(x), double(y)), world);
    int16 cx = 0, cy = 0;
    WorldPointToScreen(world, cx, cy);
    FPoint snapped;
    int16 sx = cx, sy = cy;
    FPoint tablet;
    // Without an inverse of the registration the puck cannot be put on the snapped point: no snap then.
    if (SnapToNearestEnd(sx, sy, snapped) && WorldToTablet(snapped, tablet)) {
        TrackDigitizer(int32(tablet.x.value), int32(tablet.y.value));
        world = snapped;
        cx = sx;
        cy = sy;
    }
    // The puck's form of the second click on one place: the input ends and no point is added.
    if (cx == puckAnchor[0] && cy == puckAnchor[1]) {
        EndInput(true);
        MessageBeep(0);
        return;
    }
    if (inputState != kInputBegun) {
        std::unique_ptr<TDC> dc = GetDC();
        // Drawn without R2_NOT, unlike the band, so the next puck move does not erase the finished
        // segment.
        MoveTo(*dc, {puckAnchor[0], puckAnchor[1]});
        LineTo(*dc, {cx, cy});
    }
    MessageBeep(AddInputPoint(world) == 0 ? 0 : 0xFFFF);
    previousPuckAnchor[0] = puckAnchor[0];
    previousPuckAnchor[1] = puckAnchor[1];
    puckAnchor[0] = puckBandPoint[0] = cx;
    puckAnchor[1] = puckBandPoint[1] = cy;
}

void FInputObjectView::FinishInputByPuck(int32, int32) {
    if (inputObject && digitizerInput)
        EndInput(true);
}

void FInputObjectView::RemoveLastPointByPuck(int32, int32) {
    if (inputState == kInputBand)
        RemoveLastInputPoint();
}

void FInputObjectView::ToggleToolbarButtonByPuck(int32, int32) {
    if (!theControlBar)
        return;
    if (theControlBar->IsSnapDown())
        theControlBar->ReleaseSnapButton();
    else
        theControlBar->PressSnapButton();
}

void FInputObjectView::TrackDigitizer(int32 x, int32 y) {
    if (mouseInput)
        return;
    FPoint world;
    TabletToWorld(MakeViewPoint(double(x), double(y)), world);
    const double wx = world.x.value, wy = world.y.value;
    const double x0 = windowMin.x.value, x1 = windowMax.x.value;
    const double y0 = windowMin.y.value, y1 = windowMax.y.value;
    // The margin keeps a point that lies on the window's edge from causing a pan through rounding.
    if (wx < x0 - Tolerance(x0) || wx > x1 + Tolerance(x1) || wy < y0 - Tolerance(y0) ||
        wy > y1 + Tolerance(y1)) {
        const FPoint centre = MakeViewPoint((x0 + x1) / 2, (y0 + y1) / 2);
        int16 cx = 0, cy = 0;
        WorldPointToScreen(centre, cx, cy);
        Pan(world, centre);
        Invalidate(true);
        // The anchor is a pixel, so it must follow the picture when that is panned. It shifts by
        // the step from the last band end to the centre: with the band end at x = 790 and the
        // centre at 400, an anchor at 600 moves to 210.
        puckAnchor[0] = int32(float(puckAnchor[0]) + float(cx - puckBandPoint[0]));
        puckAnchor[1] = int32(float(puckAnchor[1]) + float(cy - puckBandPoint[1]));
        puckBandPoint[0] = cx;
        puckBandPoint[1] = cy;
        // The repaint removes the band, so the next call must not invert the old one, which would
        // draw it instead.
        bandErased = 1;
        return;
    }
    if (theStatusBar) {
        const int units = GetVEPDocument() ? GetVEPDocument()->GetUnitSystem() : 0;
        theStatusBar->ShowCoordinates(world.x, world.y, coordinateLabels != 0, units);
    }
    int16 cx = 0, cy = 0;
    WorldPointToScreen(world, cx, cy);
    PlaceCursor({cx, cy});
    if (inputState == kInputBand && (cx != puckBandPoint[0] || cy != puckBandPoint[1])) {
        if (!bandErased)
            InvertLine({puckAnchor[0], puckAnchor[1]}, {puckBandPoint[0], puckBandPoint[1]});
        InvertLine({puckAnchor[0], puckAnchor[1]}, {cx, cy});
        puckBandPoint[0] = cx;
        puckBandPoint[1] = cy;
    }
    bandErased = 0;
}

// ---- reference picks

void FInputObjectView::BeginReferencePick(int16 mode, unsigned long topic) {
    FVEPDocument* doc = GetVEPDocument();
    if (FPreferences* preferences = doc ? doc->GetPreferences() : nullptr) {
        if (preferences->popupHelp)
            WinHelp(Handle(), "qar.hlp", HELP_CONTEXTPOPUP, topic);
        preferences->Release();
    }
    // From here until EndReferencePick, button releases go to PickReferencePoint, provided no
    // object is under input.
    pickMode = mode;
    pickTopic = topic;
    pointsPicked = 0;
    SetWindowCursor(IDC_CROSS);
}

void FInputObjectView::EndReferencePick() {
    pickMode = -1;
    pointsPicked = 0;
    SetWindowCursor(IDC_ARROW);
}

void FInputObjectView::PickReferencePoint(const FPoint& point) {
    // pointsPicked must be 0 to 2 here. The third point completes the set, and what follows either
    // restarts the count or ends the pick.
    FPoint& slot = referencePoints[pointsPicked];
    slot.pointNumber = point.pointNumber;
    slot.x.value = point.x.value;
    slot.y.value = point.y.value;
    slot.z.value = point.z.value;
    if (++pointsPicked < 3)
        return;
    const int16 mode = pickMode;
    const int answer = RegisterWithPickedPoints(referencePoints);
    // This answer starts again with all three points in the same mode, showing the help topic that
    // belongs to that mode.
    if (answer == 4) {
        BeginReferencePick(mode, mode == 2 ? 184 : 183);
        return;
    }
    if (mode == 2 && answer == 1)
        ApplyStoredRegistration();
    EndReferencePick();
}

// ---- unapplied dialog edits

bool FInputObjectView::CheckAppliedEdits(unsigned messageId) {
    // Returns true when no dialog holds unapplied edits. Otherwise it tells the user, brings that
    // dialog to the front and returns false, and the caller must give up its action.
    FVEPDocument* doc = GetVEPDocument();
    TView* dialog = doc ? doc->FindUnappliedEdit(false, 25619, nullptr) : nullptr;
    if (!dialog)
        return true;
    char caption[512];
    std::snprintf(caption, sizeof caption, "%s : %s", dialog->GetViewName(), doc->GetTitle().c_str());
    char text[1024];
    // The resource text serves as the format and gets the caption as its only argument, so it may
    // hold at most one %s and no other conversion.
    std::snprintf(text, sizeof text, Text(messageId).c_str(), caption);
    MessageBox(Handle(), text, caption, MB_OK | MB_ICONHAND);
    dialog->BringWindowToTop();
    return false;
}

// ---- undo

void FInputObjectView::Undo() {
    FVEPDocument* doc = GetVEPDocument();
    if (!doc || doc->GetEditOwner() != this)
        return;
    // The input is closed before the edit is aborted, so no half-entered object stays under input
    // while the run's data is rolled back.
    EndInput(true);
    doc->AbortEdit(this);
    doc->UndoEdit(true);
}

// ---- dragging points

void FInputObjectView::StartDrag(TPoint point) {
    FQZData* data = GetDrawingData();
    if (!data || selectionList.empty())
        return;
    const bool snap = theControlBar && theControlBar->IsSnapDown();
    FScreenEntity* pressed =
        data->FindNearestEntity(this, MakeViewPoint(point.x, point.y), shownFilter, kPickTolerance, snap, -1);
    if (!pressed)
        return;
    bool matches = false;
    // The nearest entity may be a different one from the selected one at the same place, so an
    // equal entity or one sharing an end point is accepted too.
    for (FScreenEntity* e : selectionList)
        matches = matches || e == pressed || e->IsEqual(*pressed) || SameEnds(e, pressed);
    if (!matches)
        return;
    if (!dragList)
        dragList = std::make_unique<FDragList>();
    if (!dragList)
        ReportAssertionFailure("m_pDragList", kInputViewSource, __LINE__);
    BuildDragList(selectionList, point, pressed, *dragList);
    if (dragList->IsEmpty())
        return;
    mouseAnchor = mouseBandPoint = point;
    action = kActionDrag;
    mouseState = kActionDrag;
    AfterDraw();
}

void FInputObjectView::BuildDragList(const std::list<FScreenEntity*>& selection, TPoint point,
                                     FScreenEntity* entity, FDragList& list) {
    list.Clear();
    const double d1 = entity->DistanceToStart(this, int16(point.x), int16(point.y));
    const double d2 = entity->DistanceToEnd(this, int16(point.x), int16(point.y));
    FPointOnDemand* candidate = nullptr;
    bool both = false;
    if (d1 < kDragEndPixels)
        candidate = entity->StartPointRef();
    if (d2 < kDragEndPixels) {
        if (candidate)
            both = true;
        else
            candidate = entity->EndPointRef();
    }
    // One end within 5 pixels drags only that end. Pressed at (103,100) on a segment from
    // (100,100) to (200,100), the distances are 3 and 97 and the start moves. If both ends are
    // near, as on a very short segment, or neither is, the whole selection moves.
    if (candidate && !both)
        list.AddSegmentEnd(entity, candidate);
    else
        list.AddSelection(selection);
}

void FInputObjectView::DrawDragLines(FDragList& list, TPoint from, TPoint to) {
    std::unique_ptr<TDC> dc = GetDC();
    const int old = dc->SetROP2(R2_NOT);
    for (const auto& item : list.items) {
        bool first = true;
        bool previousFixed = true;
        for (const auto& p : item->points) {
            int16 x = 0, y = 0;
            WorldToScreen(QZ_PNT_3D{p->x, p->y, p->z}, x, y);
            TPoint at{x, y};
            // Points not marked fixed shift by the pointer's travel in pixels; fixed ones stay, so
            // the lines between them stretch.
            if (!p->fixed) {
                at.x += to.x - from.x;
                at.y += to.y - from.y;
            }
            // A line between two fixed points does not change and is skipped. For fixed, fixed,
            // moving, fixed only the last two segments are drawn.
            if (first || (p->fixed && previousFixed))
                MoveTo(*dc, at);
            else
                LineTo(*dc, at);
            first = false;
            previousFixed = p->fixed != 0;
        }
    }
    dc->SetROP2(old);
}

void FInputObjectView::MoveDrag(unsigned keys, TPoint point) {
    if (!dragList)
        return;
    if (keys & MK_CONTROL) {
        // On the first move the band end still lies on the anchor and no lines are on the screen,
        // so there is nothing to erase.
        if (mouseBandPoint.x != mouseAnchor.x || mouseBandPoint.y != mouseAnchor.y)
            DrawDragLines(*dragList, mouseAnchor, mouseBandPoint);
        DrawDragLines(*dragList, mouseAnchor, point);
    } else {
        DrawDragLines(*dragList, mouseAnchor, mouseBandPoint);
        AfterDraw();
        mouseState = -1;
        // Letting go of Ctrl abandons the drag while the button is still down. This state lasts
        // until EvLButtonUp has swallowed the release.
        action = kActionDragCancelled;
        dragList->Clear();
    }
    mouseBandPoint = point;
}

void FInputObjectView::EndDrag(unsigned keys, TPoint point) {
    if (dragList) {
        // Ctrl must still be held at the release, or no point is moved.
        if (keys & MK_CONTROL) {
            // The lines go before any question is asked; a finished move repaints the view anyway.
            if (mouseBandPoint.x != mouseAnchor.x || mouseBandPoint.y != mouseAnchor.y)
                DrawDragLines(*dragList, mouseAnchor, mouseBandPoint);
            FinishDrag(*dragList, mouseAnchor, point);
        } else {
            DrawDragLines(*dragList, mouseAnchor, mouseBandPoint);
            AfterDraw();
        }
        // The list borrows the references of entities that the drawing may have replaced.
        dragList->Clear();
    }
    mouseState = -1;
    action = 0;
}

void FInputObjectView::FinishDrag(FDragList& list, TPoint from, TPoint to) {
    // Asked before anything changes, so a refusal leaves the document and the points as they were.
    if (!CheckAppliedEdits(25672))
        return;
    FVEPDocument* doc = GetVEPDocument();
    FPoint a, b;
    // Only the difference of the two places counts, so a press a little beside a point does not
    // shift it further. From world (10,5) to (13,5) each dragged point moves by 3 in x and 0 in y;
    // no height is passed on.
    ScreenToWorld(int16(from.x), int16(from.y), a);
    ScreenToWorld(int16(to.x), int16(to.y), b);
    SetDirty(true, true);
    // The edit is opened before the first point moves, so that a failure can be rolled back as a
    // whole. It is not closed here on success.
    doc->BeginEdit(this);
    if (int16 code = list.MovePoints(double(b.x.value) - a.x.value, double(b.y.value) - a.y.value)) {
        // Half a move is no move: the points already shifted go back with the edit.
        ReportDBError(Handle(), code, kInputViewSource, __LINE__);
        doc->AbortEdit(this);
        Invalidate(true);
        return;
    }
    // The selection is recorded before the updates below can replace its entities, and Reselect
    // finds the new ones afterwards. Built after the loop, it could read entities that are gone.
    const FScreenSegStore store(selectionList);
    FQZData* data = GetDrawingData();
    for (const auto& item : list.items) {
        FPolylineObjectOnDemand ref(item->object);
        FPolylineObject* object = nullptr;
        // An object that cannot be loaded is skipped without a message, and the others are still
        // redrawn and announced.
        if (ref.LoadTarget(object) != PtOK || !object)
            continue;
        if (data)
            data->UpdateObject(object, QZ_MODIFY, true, false);
        NotifyObject(object, nullptr, vnObjectChanged, 1, false);
    }
    if (data)
        store.Reselect(*data, selectionList);
    Invalidate(true);
}
