#pragma once
// The roadway profile view: one roadway unrolled along its plan length against elevation. With profile
// input on (the Roadway button), a click near a point gives it the clicked elevation and a click between
// two points inserts a road point there, placed in plan along the segment at the clicked distance; with
// the interpolate button down, the points between two entered ones follow a straight grade.

#include "UI/views/FInputObjectView.h"

class FArcViewRoadwayScreenEntity;
class FQZDataArcView;
class FRoadPoint;
class FRoadway;

inline constexpr int16 kInputProfile = 7;

class FArcView : public FInputObjectView {
public:
    explicit FArcView(FVEPDocument& document, QWidget* parent = nullptr);
    ~FArcView() override;

    void SetRoadway(FRoadway* roadway);
    FRoadway* Roadway() const { return roadway; }
    FQZDataArcView* ProfileDrawing() const { return profileData; }

    void EvMouseMove(unsigned keys, TPoint point) override;
    void EvLButtonDown(unsigned keys, TPoint point) override;
    void EvRButtonDown(unsigned keys, TPoint point) override;
    void EvLButtonUp(unsigned keys, TPoint point) override;
    bool VnRevert(bool clear) override;
    bool VnObjectAdded(ViewNotificationStruct*) override { return true; }
    bool VnObjectDeleted(ViewNotificationStruct* record) override;
    bool VnObjectChanged(ViewNotificationStruct* record) override;
    bool VnRunReverted(std::intptr_t item) override;
    bool Notification35(ObjectEditQueryStruct*) override { return false; }
    const char* GetViewName() override { return "Roadway Profile View"; }
    int GetHelpContext() override { return 59; }
    void AddDigitizedPoint(int32 x, int32 y) override;
    void FinishInputByPuck(int32 x, int32 y) override;
    void TrackDigitizer(int32 x, int32 y) override;
    int RegisterWithPickedPoints(const FPoint points[3]) override;
    void ApplyStoredRegistration() override;
    // The Roadway button.
    void CreateRoadway() override { ToggleProfileInput(); }

    void ToggleProfileInput();
    // world: x the distance along the roadway, y the elevation.
    void InputProfilePoint(const FPoint& world);

private:
    void AddCommands();
    void ClearElevationFlags();
    void DrawCrossHair(TPoint point);
    void SelectRoadway();
    void InterpolateElevations(FRoadPoint* from);
    // False when the roadway was lost (dropped, and released when held).
    bool RereadRoadway();
    bool UpdateNotifiedRoadway(ViewNotificationStruct* record, int16 uflag);

    FRoadway* roadway = nullptr;
    FQZDataArcView* profileData = nullptr;
    TPoint crossHair{0, 0};
    TPoint lastPuck{-1, -1};
};

inline constexpr const char* kArcViewSource = "UI/ARCVIEW";
