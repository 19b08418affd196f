#pragma once
// The Contours commands of the plan view: calculate a sound-level, noise-reduction or level-difference
// contour over the selected contour zone, or run the contouring program again on the attached grid file.

#include "platform/base/WinTypes.h"

#include <string>

class ContourCalculator;
class FBarrierDesign;
class FContourTracker;
class FContourZone;
class FVEPDocument;
class IProgressGauge;
class PtBase;
class PtDictionary;
class PtOnDemandBase;
struct QZ_DATA_AREA;

// What the contour commands need of the plan view.
class IContourPlanView {
public:
    virtual ~IContourPlanView() = default;
    // Parent of message boxes and the gauge.
    virtual HWND GetWindow() = 0;
    virtual FVEPDocument* GetVEPDocument() = 0;
    // None when the view has no contour state.
    virtual FContourTracker* GetContourTracker() = 0;
    // The screen-entity type of the first selected entity, -1 when nothing is selected, and that
    // entity's reference to its object.
    virtual int16 FirstSelectedEntityType() = 0;
    virtual PtOnDemandBase* FirstSelectedTarget() = 0;
    // The run's plan drawing, which holds the contours on the layer "Contr DXF".
    virtual QZ_DATA_AREA* GetDrawing() = 0;
    // Contours shown and receivers, their names and point numbers hidden in the view filter; the status
    // bar's indicators and the drawing's layer table follow the filter; the window is repainted.
    virtual void ShowContourLayer() = 0;
    // The contour layer was put back as it was before a command that drew nothing: the window is
    // repainted, the view filter stays as it is.
    virtual void RepaintContourLayer() {}
};

// The screen-entity type of a contour zone.
inline constexpr int16 kContourZoneEntity = 7;

// The launch dialogs that choose the barrier designs of a contour.
class IContourLaunchService {
public:
    virtual ~IContourLaunchService() = default;
    // Sound-level and noise-reduction contours: one design. IDOK with the design retained for the caller.
    virtual int LaunchContour(HWND parent, int16 type, FContourZone* zone, FBarrierDesign*& design,
                              FVEPDocument& doc) = 0;
    // Level-difference contours: the primary and the second design, both retained.
    virtual int LaunchMultiContour(HWND parent, int16 type, FContourZone* zone, FBarrierDesign*& first,
                                   FBarrierDesign*& second, FVEPDocument& doc) = 0;
};

// Never null; without an installed service every launch is cancelled.
IContourLaunchService& ContourLaunchService();
IContourLaunchService* SetContourLaunchService(IContourLaunchService* service);

// Commands 234, 235 and 236 with the contour type 0, 1 or 2.
void CalculateContours(IContourPlanView& view, int16 type);
// Command 109.
void RecalculateContoursFromGrid(IContourPlanView& view);
// Computes and writes the grid file under the floating-point trap and reports the faults the calculator
// counted. True when a complete grid file was written. With the run's dictionary the nodes are evaluated
// on the calculation threads, when there are several and the calculator can be copied.
// The database boxes of the grid's nodes are not shown one by one: a grid stopped by a node that could not
// be evaluated gives the first one's text in why (for the command's one box), and otherwise the first
// one is shown once the grid is done.
bool CalculateContourGrid(FContourZone* zone, PtBase* database, const std::string& gridPath,
                          ContourCalculator* calculator, IProgressGauge* gauge, QZ_DATA_AREA* drawing,
                          PtDictionary* dictionary = nullptr, std::string* why = nullptr);

// How often the wait for the contouring program looks for its drawing, in milliseconds (2000).
int ContourPollInterval();
void SetContourPollInterval(int ms);
