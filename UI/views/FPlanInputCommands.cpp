// The plan view's Input commands that fill the run's roadway-segment lists from its selection: Structure
// Barriers (the selected wall segments shield the selected roadway segments) and Adjustment Factors (the
// selected receivers get adjustments for the selected roadway segments).
#include "UI/views/FPlanView.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/dialogs/input/FDialogText.h"
#include "UI/dialogs/input/FRoadwaySegmentDialog.h"
#include "UI/dialogs/input/FSetAdjustmentFactorDialog.h"
#include "platform/base/MessageBox.h"
#include "platform/base/WaitCursor.h"
#include "platform/objdb/PtCodes.h"

#include <cstdio>

namespace {
// Both commands pass this to CheckAppliedEdits and stop when it answers false.
constexpr unsigned IDS_APPLY_BEFORE_LISTS = 25659;
constexpr const char* kShieldCaption = "Specify Shielded Roadways";
constexpr const char* kAdjustCaption = "Specify Adjustments";

std::string NameOf(const FPolylineObject* object) {
    PtString name;
    if (object)
        object->GetName(&name);
    return name.str();
}
} // namespace

// Each selected wall segment is handled on its own: its start point gets its list from
// SetShieldingList, which is given the whole selection, so walls and roadways have to be selected
// together beforehand. The question comes after the checks for an empty selection and unapplied
// edits, and any answer but Yes changes nothing.
void FPlanView::CmStructureBarriers() {
    if (selectionList.empty()) {
        MessageBox(Handle(), DialogText(25099), kShieldCaption, MB_OK);
        return;
    }
    if (!CheckAppliedEdits(IDS_APPLY_BEFORE_LISTS))
        return;
    if (MessageBox(Handle(), DialogText(25098), kShieldCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    FVEPDocument* doc = GetVEPDocument();
    // A copy, so the loop does not depend on selectionList staying the same while notifications go
    // out.
    const std::list<FScreenEntity*> selection(selectionList.begin(), selectionList.end());
    bool met = false;
    {
        FWaitCursorScope wait;
        for (FScreenEntity* e : selection) {
            // A wall segment is known by its barrier and its start point, so both references must
            // have a target before they are loaded.
            if (e->GetEntityType() != kEntityBarrier || !e->StartPointRef() || !e->ObjectRef() ||
                !e->StartPointRef()->HasTarget() || !e->ObjectRef()->HasTarget())
                continue;
            // Set before the loads, so a database error is not followed by the message for a
            // selection without barriers.
            met = true;
            FPointOnDemand pointRef(*e->StartPointRef());
            FPolylineObjectOnDemand barrierRef(*e->ObjectRef());
            FPoint* p = nullptr;
            FPolylineObject* object = nullptr;
            int16 code = pointRef.LoadTarget(p);
            // The barrier is loaded only when the point was, so code keeps the first error.
            if (code == PtOK)
                code = barrierRef.LoadTarget(object);
            auto* point = dynamic_cast<FBarrierPoint*>(p);
            auto* barrier = dynamic_cast<FBarrier*>(object);
            // A target of another type loads without an error but casts to null; PtBadRecord then
            // stands in for the zero code. Either failure ends the loop, and segments stored
            // before it keep their lists.
            if (code || !point || !barrier) {
                ReportDBError(Handle(), code ? code : int16(PtBadRecord), kPlanViewSource, __LINE__);
                break;
            }
            // Only barrierType 0 takes a shielding list. Another type is named to the user and
            // passed over, and the rest of the selection is still handled.
            if (barrier->barrierType != 0) {
                PtString pointName;
                point->GetPointName(&pointName);
                char text[400];
                std::snprintf(text, sizeof text, DialogText(25600).c_str(), NameOf(barrier).c_str(),
                              pointName.c_str());
                MessageBox(Handle(), text, kShieldCaption, MB_OK);
                continue;
            }
            // The point is marked and stored, and the barrier announced, only when
            // SetShieldingList answers nonzero.
            if (SetShieldingList(Handle(), point->shieldedList, selection, *doc)) {
                point->onStructure = 1;
                if ((code = point->Store(3))) {
                    ReportDBError(Handle(), code, kPlanViewSource, __LINE__);
                    break;
                }
                NotifyObject(barrier, nullptr, vnObjectChanged, 0, false);
            }
        }
    }
    SetDirty(true, true);
    if (met)
        NotifyCode(vnAllObjectsChanged, 1, false);
    else
        MessageBox(Handle(), DialogText(25099), kShieldCaption, MB_OK);
}

// Runs like CmStructureBarriers but on whole receivers, so the object reference alone is enough.
// The factor is asked for once and applied to each selected receiver.
void FPlanView::CmAdjustmentFactors() {
    if (selectionList.empty()) {
        MessageBox(Handle(), DialogText(25645), kAdjustCaption, MB_OK);
        return;
    }
    if (!CheckAppliedEdits(IDS_APPLY_BEFORE_LISTS))
        return;
    float factor = 0.0f;
    {
        FSetAdjustmentFactorDialog dialog(this);
        const int result = dialog.Execute();
        // Read while the dialog still exists; the block ends it before the wait cursor comes up. A
        // result other than 1 leaves the run unchanged.
        factor = dialog.GetFactor();
        if (result != 1)
            return;
    }
    FVEPDocument* doc = GetVEPDocument();
    const std::list<FScreenEntity*> selection(selectionList.begin(), selectionList.end());
    bool met = false;
    bool changed = false;
    {
        FWaitCursorScope wait;
        for (FScreenEntity* e : selection) {
            if (e->GetEntityType() != kEntityReceiver || !e->ObjectRef() || !e->ObjectRef()->HasTarget())
                continue;
            met = true;
            FPolylineObjectOnDemand ref(*e->ObjectRef());
            FPolylineObject* object = nullptr;
            int16 code = ref.LoadTarget(object);
            auto* receiver = dynamic_cast<FReceiver*>(object);
            if (code || !receiver) {
                ReportDBError(Handle(), code ? code : int16(PtBadRecord), kPlanViewSource, __LINE__);
                break;
            }
            // Compared in its stored int32 form, so a factor that converts to the same number
            // counts as no change.
            const int32 before = receiver->adjustmentFactor;
            const bool listChanged =
                AddSegmentsToAdjustmentList(Handle(), receiver->adjustments, factor, selection, *doc) != 0;
            receiver->SetAdjustmentFactor(factor);
            // A receiver left as it was is neither stored again nor announced.
            if (!listChanged && receiver->adjustmentFactor == before)
                continue;
            // Set before the store, because the receiver in memory already differs by now.
            changed = true;
            if ((code = receiver->Store(3))) {
                ReportDBError(Handle(), code, kPlanViewSource, __LINE__);
                break;
            }
            NotifyObject(receiver, nullptr, vnObjectChanged, 0, false);
        }
    }
    if (changed)
        SetDirty(true, true);
    // Tests met and not changed: receivers that needed no change still count as found, and the
    // message is only for a selection without receivers.
    if (met)
        NotifyCode(vnAllObjectsChanged, 1, false);
    else
        MessageBox(Handle(), DialogText(25645), kAdjustCaption, MB_OK);
}
