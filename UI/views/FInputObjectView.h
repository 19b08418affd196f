#pragma once
// The graphical view in which input objects are made point by point with the mouse or the tablet's puck,
// and in which points of existing objects are dragged with Ctrl held. One object is under input at a
// time; every point is stored in the run at once and announced to the other views. A rubber band in
// inverting ink runs from the last point to the mouse or the puck.

#include "UI/views/FDigitizerWindow.h"
#include "UI/views/FDragList.h"
#include "UI/views/FObjectView.h"

#include <memory>
#include <optional>

class FPreferences;

// Input states.
inline constexpr int16 kInputIdle = -1;
inline constexpr int16 kInputBegun = 1;
inline constexpr int16 kInputBand = 2;

// The CAD window's mouse action while points are dragged, and after a cancelled drag.
inline constexpr int16 kActionDrag = 3;
inline constexpr int16 kActionDragCancelled = 6;

class FInputObjectView : public FObjectView, public FDigitizerWindow {
public:
    FInputObjectView(FVEPDocument& document, QWidget* parent, double directionX, double directionY,
                     double directionZ, double lensLength);
    ~FInputObjectView() override;

    void SetupWindow() override;
    void Paint(TDC& dc, bool erase, const TRect& rect) override;
    void EvMouseMove(unsigned keys, TPoint point) override;
    void EvLButtonDown(unsigned keys, TPoint point) override;
    void EvRButtonDown(unsigned keys, TPoint point) override;
    void EvLButtonUp(unsigned keys, TPoint point) override;
    void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    const char* GetViewTypeName() override { return "Input Object View"; }

    void SetDirty(bool dirty, bool geometryChanged) override;
    bool VnCommit(bool force) override;
    // 1 when this point completed the object (or the input was abandoned); 0 otherwise.
    virtual int16 AddInputPoint(const FPoint& point);
    virtual void RemoveLastInputPoint();
    // Esc during an input: takes the last point back, or gives the object up when no step back is left
    // (ending the tool). False when no input is under way.
    bool EscapeInput();
    // The fewest points an object of its kind exists with.
    static int32 PointsNeeded(const FPolylineObject& object);
    virtual void AddDigitizedPoint(int32 x, int32 y);
    virtual void FinishInputByPuck(int32 x, int32 y);
    virtual void TrackDigitizer(int32 x, int32 y);
    // Registration from three picked points: 1 accepted, 4 pick again, anything else ends the pick.
    virtual int RegisterWithPickedPoints(const FPoint points[3]) = 0;
    virtual void ApplyStoredRegistration() = 0;
    virtual void CreateBarrier();
    virtual void CreateReceiver();
    virtual void CreateBuildingRow();
    virtual void CreateTreeZone();
    virtual void CreateGroundZone();
    virtual void CreateTerrainLine();
    virtual void CreateRoadway();
    virtual void CreateContourZone();
    virtual void RemoveLastPointByPuck(int32 x, int32 y);
    virtual void ToggleToolbarButtonByPuck(int32 x, int32 y);

    // FDigitizerWindow
    void PuckButton0(int32 x, int32 y) override { AddDigitizedPoint(x, y); }
    void PuckButton3(int32 x, int32 y) override { FinishInputByPuck(x, y); }
    void PuckButton13(int32 x, int32 y) override { RemoveLastPointByPuck(x, y); }
    void PuckButton15(int32 x, int32 y) override { ToggleToolbarButtonByPuck(x, y); }
    void PuckMoved(int32 x, int32 y) override { TrackDigitizer(x, y); }

    // Mode 1 starts the input of object; mode -1 ends any input (object null).
    void BeginInput(FPolylineObject* object, int16 mode);
    void EndInput(bool releaseCreateButtons);
    // True when no input dialog holds unapplied changes; otherwise tells the user (message id) and false.
    bool CheckAppliedEdits(unsigned messageId);
    // With Snap down: the nearer end of the nearest shown entity; client x and y become its pixel.
    bool SnapToNearestEnd(int16& clientX, int16& clientY, FPoint& point);
    void BeginReferencePick(int16 mode, unsigned long helpTopic);
    void EndReferencePick();
    // Edit > Undo: aborts this view's edit transaction and rebuilds the run's drawing.
    void Undo();

    // The Edit menu's geometric commands on the selected segments.
    void AddPointWithinSegment();
    void SubdivideSegment();
    void DivideObject();
    void CombineObjects();
    void DeleteObjects();
    void DeleteSegmentPoint(bool startPoint);

    void BuildDragList(const std::list<FScreenEntity*>& selection, TPoint point, FScreenEntity* entity,
                       FDragList& list);
    void DrawDragLines(FDragList& list, TPoint from, TPoint to);
    void FinishDrag(FDragList& list, TPoint from, TPoint to);

    int16 InputState() const { return inputState; }
    int16 PickMode() const { return pickMode; }
    int16 PointsPicked() const { return pointsPicked; }
    int16 PointsEntered() const { return pointsEntered; }
    FPolylineObject* ObjectUnderInput() const { return inputObject; }
    bool MouseInput() const { return mouseInput != 0; }
    bool DigitizerInput() const { return digitizerInput != 0; }
    TPoint MouseAnchor() const { return mouseAnchor; }

    int16 dxfImported = 0;
    int16 dxfImportedAsObjects = 0;

    // The DXF commands (FInputObjectViewDxf.cpp).
    // File > Import > Import DXF File: the drawing as DXF objects or as a background.
    void ImportDxf();
    // Asks for the file and reads it into the run's drawing; 1 when a drawing was imported.
    int16 ImportDxfFile(int16& asBackground, FQZData* drawing);
    // 1 when the selection is one end-to-end chain of DXF segments, then in chain order; else told.
    int16 ChainSelectedDxfSegments(std::list<FScreenEntity*>& selection);
    // Input > Convert DXF Segments to: the command's object from the selected chain.
    void ConvertDxfSegments(int command);
    void FindDxfPath();
    // Moves the run's DXF objects, and the background in the drawing, by the run's DXF registration.
    void TransformDxfObjects();
    void TransformDxfBackground(FQZData* drawing);
    // File > Import > Import Borelux-2.0 Input Files from this view: the objects join its drawing.
    void ImportBoreluxFile();

protected:
    void PickReferencePoint(const FPoint& point);
    void EraseBand();
    // A line between two client points in inverting ink (drawn twice it goes).
    void InvertLine(TPoint from, TPoint to);
    void MouseInputAt(TPoint point);
    void StartDrag(TPoint point);
    void MoveDrag(unsigned keys, TPoint point);
    void EndDrag(unsigned keys, TPoint point);
    // The entities of the object become the selection and its description the status text.
    void SelectObject(FPolylineObject* object);
    void PlaceCursor(TPoint client);
    // Whether the last entered point may be taken back (one step after each point), and taking it back.
    bool CanTakeBackLastPoint() const;
    bool TakeBackLastPoint();
    // The run hears of the geometry an input changed once the object is complete.
    void MarkPendingGeometry();

    int16 inputState = kInputIdle;
    int16 mouseInput = 0;
    int16 digitizerInput = 0;
    FPolylineObject* inputObject = nullptr;
    TPoint mouseBandPoint{0, 0};
    TPoint mouseAnchor{-1, -1};
    TPoint previousMouseAnchor{-1, -1};
    int32 puckAnchor[2] = {-1, -1};
    int32 puckBandPoint[2] = {-1, -1};
    int32 previousPuckAnchor[2] = {-1, -1};
    int16 pointsEntered = 0;
    // The number the run's counter gave the object under input when it was made for this input (0 for an
    // object that was there before).
    int16 inputNumber = 0;
    // Whether the run was changed already when the input began: a new object given up leaves it so.
    bool runChangedBeforeInput = true;
    int16 bandErased = 0;
    int16 pickMode = -1;
    int16 pointsPicked = 0;
    unsigned long pickTopic = 0;
    FPoint referencePoints[3];
    std::unique_ptr<FDragList> dragList;
    // Where the left button went down while an object is under input.
    std::optional<TPoint> pressedAt;
    // The points the object under input had when its input began.
    int32 pointsBefore = 0;
    // The input changed the run's geometry and the run has not been told yet.
    bool geometryPending = false;

private:
    void SetupDxfCommands();
    int16 AddDxfPoint(FPolylineObject* object, FPreferences* preferences, const FPointOnDemand& dxfPoint);
    void AddEditCommands();
    // The one selected segment that points can be added to; nullptr after saying why there is none (the
    // caption of the box for a selection of other than one).
    FScreenEntity* SegmentForNewPoints(const char* selectionCaption);
    template <class T> void CreateObject(int16 typeCode, T* (FPreferences::*factory)(const T*));
    bool IsInputOf(int16 typeCode) const;
};

inline constexpr const char* kInputViewSource = "UI/IOBJVIEW";
