#pragma once
// The barrier-elevation view: one barrier design in perspective with every height exaggerated, where the
// analyst steps through the segments of a barrier, perturbs the selected segments' heights one step at a
// time, computes the lines of sight, remembers the design under its name or a new one and opens the
// result tables for it.

#include "UI/views/FPerspectiveView.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class FBarrierDesign;
class FPerturb;
class FQZDataBarrierDesign;

class FBarrierElevationView : public FPerspectiveView {
public:
    explicit FBarrierElevationView(FVEPDocument& document, QWidget* parent = nullptr);
    ~FBarrierElevationView() override;

    void SetDesign(FBarrierDesign* design);
    FBarrierDesign* GetDesign() const { return design; }
    FQZDataBarrierDesign* DesignDrawing() const { return designData; }

    void Paint(TDC& dc, bool erase, const TRect& rect) override;
    bool Pick(const FPoint& point, unsigned keys) override;
    void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    unsigned CanCloseMessageId() override { return 25675; }
    bool VnRevert(bool clear) override;
    bool VnCommit(bool force) override;
    bool VnObjectAdded(ViewNotificationStruct*) override { return true; }
    bool VnObjectDeleted(ViewNotificationStruct* record) override;
    bool VnObjectChanged(ViewNotificationStruct* record) override;
    const char* GetViewName() override;
    int GetHelpContext() override { return 61; }
    bool Notification35(ObjectEditQueryStruct*) override { return false; }
    bool VnUnitsChanged(std::intptr_t) override;
    bool VnRunReverted(std::intptr_t item) override;
    bool HandleNotification(int code, std::intptr_t item) override;

    // The Barrier Analysis commands.
    void LineOfSight();
    void RememberAs();
    void Open();
    void NextSegment();
    void PreviousSegment();
    void Perturb(bool up);
    void SelectSegment(const FPointOnDemand& start, const FPointOnDemand& end, FPolylineObject* barrier);

    int16 SetUpPending() const { return setUpPending; }

private:
    void AddCommands();
    // The single selected barrier segment's barrier points around its start, or false after the message.
    bool SegmentNeighbours(std::vector<FPointOnDemand>& points, std::size_t& at, FPolylineObject*& barrier);
    void UpdateLineOfSightMarkers();
    void OpenTable(int command);
    bool ResultsExist();
    void SegmentError(unsigned messageId);
    // Selects again, in a drawing built anew, the entities the kept selection stood for.
    void SelectKeptEntities();
    // Each move of a segment is stored at once; what the design was last remembered with is kept here so
    // that a design left unremembered (Remember As, No at closing) goes back to it.
    void KeepRememberedChoices();
    void RestoreRememberedChoices();
    // After a revert: a record the revert set back is remembered as it is now; one it did not reach (moved
    // outside the edit an Undo took back) keeps what it was remembered with.
    void KeepRevertedChoices();
    // Every perturbation record of the design, wrapper by wrapper; a record that cannot be read ends the walk
    // of its wrapper after the report.
    void ForEachPerturbation(const std::function<void(FPerturb&)>& act);

    // What the selection stood for, kept while Remember As rebuilds the drawing on a copy.
    struct FKeptEntity {
        int16 type;
        FPolylineObjectOnDemand object;
        FPointOnDemand start;
        FPointOnDemand end;
    };
    std::vector<FKeptEntity> keptSelection;
    // Each perturbation record's choice as last remembered and as last stored here, by object id.
    struct FKeptChoice {
        int16 remembered;
        int16 stored;
    };
    std::map<PtObjectId, FKeptChoice> rememberedChoices;

    FBarrierDesign* design = nullptr;
    FQZDataBarrierDesign* designData = nullptr;
    int16 setUpPending = 1;
    // Each view's own: the caption of one view never shows another's design.
    std::string viewName;
};

inline constexpr const char* kBarrierViewSource = "UI/BARRVIEW";
