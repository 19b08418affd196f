#pragma once
// The plan view: the run seen straight down, drawn from the document's shared drawing data. Objects are
// made and edited in it with mouse and puck; it answers the input dialogs' requests for the run's
// selection and reverses roadways. The puck's button 10 opens the elevation keypad for the last point.

#include "CALCSND/contour/ContourCommands.h"
#include "UI/views/FInputObjectView.h"

#include <array>
#include <memory>
#include <optional>

class FContourTracker;
class FQZDataParasite;

class FPlanView : public FInputObjectView {
public:
    explicit FPlanView(FVEPDocument& document, QWidget* parent = nullptr);
    ~FPlanView() override;

    void EvMouseMove(unsigned keys, TPoint point) override;
    void EvLButtonDown(unsigned keys, TPoint point) override;
    void EvLButtonUp(unsigned keys, TPoint point) override;
    void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    bool HandleNotification(int code, std::intptr_t item) override;
    bool VnRevert(bool clear) override;
    bool VnRunReverted(std::intptr_t item) override;
    bool VnObjectDeleted(ViewNotificationStruct* record) override;
    const char* GetViewName() override { return "Plan View"; }
    int GetHelpContext() override { return 60; }
    int RegisterWithPickedPoints(const FPoint points[3]) override;
    void ApplyStoredRegistration() override;
    virtual void EnterElevationByPuck(int32 x, int32 y);
    void PuckButton10(int32 x, int32 y) override { EnterElevationByPuck(x, y); }

    bool VnSelectSegments(FSelectionListRecord* record);
    bool VnSelectionRequest(FSelectionRequestRecord* record);
    void CmReverseDirection();
    void CmSetDefaultObject();
    void CmStructureBarriers();
    void CmAdjustmentFactors();

    // The analysis commands.
    void CmNewBarrierDesign();
    void CmOpenBarrierDesign();
    void CmDeleteBarrierDesign();
    void CmRoadwayProfile();
    void CmSkewSection();
    void CmNewParallelDesign();
    void CmOpenParallelDesign();
    void CmDeleteParallelDesign();
    void CmRegisterPlanTyped();
    void CmRegisterPlanMatch();
    void CmRegisterPlanExisting();
    void CmRegisterDxfTyped();
    void BuildSkewSection(TPoint first, TPoint second);

    // The view as the contour commands see it, and its contour state.
    IContourPlanView& ContourView() { return *contourView; }
    FContourTracker* GetContourTracker() const { return contourTracker.get(); }
    // Contours shown and receivers, their names and numbers hidden; the window is repainted.
    void ShowContourLayer();
    // A new parallel-barrier design from the crossings of the section line between two client points
    // with the objects shown; it opens in a new parallel-barrier view.
    void BuildParallelDesign(TPoint firstEnd, TPoint secondEnd);

    // Runs the elevation keypad on value (feet); tests replace it.
    std::function<int(QWidget* parent, FCoordinate& value, FVEPDocument& document)> runKeypad;

private:
    friend class FPlanContourView;
    void AddAnalysisCommands();
    // Left button up while a section line is drawn.
    void SectionLineClick(TPoint point);
    void ShowSectionLineCursor();
    void AttachParasite();
    // One object selected: the selection is not empty and every entity is of the first one's object.
    bool OneObjectSelected() const;

    FQZDataParasite* parasite = nullptr;
    // The receiver flags of the filter before contour lines hid them; they come back with the drawing
    // rebuilt without the lines.
    std::optional<std::array<int16, 3>> receiversBeforeContours;
    std::unique_ptr<IContourPlanView> contourView;
    std::unique_ptr<FContourTracker> contourTracker;
};

inline constexpr const char* kPlanViewSource = "UI/PLANVIEW";
