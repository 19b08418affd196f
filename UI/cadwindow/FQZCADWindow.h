#pragma once
// The CAD window: the window a view's drawing is shown in. It owns one kit viewport on the data area of
// its drawing data, converts between world points and client pixels, keeps the world rectangle it shows,
// zooms, pans and rotates, paints the data area, and turns mouse and key messages into gestures (click,
// double click, hold-to-pan, selection rectangle, zoom window) for the views built on it.

#include "NOBJECT/FPoint.h"
#include "SCRNENTY/FEntityWindow.h"
#include "UI/cadwindow/FQZData.h"
#include "UI/cadwindow/FViewFilter.h"
#include "cadkit/draw/qz_device.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/TWindow.h"

#include <list>

// Commands of the pan sub-menu.
inline constexpr int CM_PANDOWN = 238;
inline constexpr int CM_PANRIGHT = 239;
inline constexpr int CM_PANUP = 240;
inline constexpr int CM_PANLEFT = 241;

inline constexpr unsigned IDS_ZOOM_TOO_SMALL = 25667;

// A viewport's computed window (projected corners, scales, offsets), put back after a recomputation.
struct FViewportState {
    explicit FViewportState(const QZ_VPORT_TBL& viewport);
    void Restore(QZ_VPORT_TBL& viewport) const;

    double corner1[3];
    double corner2[3];
    double xScale, yScale, scale, xOffset, yOffset;
};

class FQZCADWindow : public TWindow, public FEntityWindow {
public:
    FQZCADWindow(QWidget* parent, double directionX, double directionY, double directionZ, double lensLength);
    ~FQZCADWindow() override;

    // FEntityWindow
    HWND Handle() const override;
    bool WorldToScreen(const QZ_PNT_3D& point, int16& x, int16& y) const override;
    std::unique_ptr<TDC> GetClientDC() override { return GetDC(); }
    QZ_SCRN_GLB* ScreenGlobals() const override { return screenGlobals; }

    virtual void GetDrawingExtents(FPoint& min, FPoint& max);
    virtual void InitDrawingTables();
    virtual void SetupGraphics();
    // A finished selection rectangle, in client pixels.
    virtual void SelectWindow(const FPoint& min, const FPoint& max) = 0;
    // A click and a double click at a client point; true asks for a full repaint.
    virtual bool Pick(const FPoint& point, unsigned keys) = 0;
    virtual bool DoubleClick(const FPoint& point, unsigned keys) = 0;
    // After every paint of the data area, and after a click that asked for no repaint.
    virtual void AfterDraw() = 0;
    virtual void ZoomRelative(float minX, float minY, float maxX, float maxY);
    virtual void Rotate(double degrees);
    void Paint(TDC& dc, bool erase, const TRect& rect) override;
    void EvKillFocus() override;
    void EvMouseMove(unsigned keys, TPoint point) override;
    void EvLButtonDown(unsigned keys, TPoint point) override;
    void EvRButtonDown(unsigned, TPoint) override {}
    void EvLButtonUp(unsigned keys, TPoint point) override;
    void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    void EvSize(int width, int height) override;
    void EvTimer(int id) override;
    virtual void PanLeft() { ZoomRelative(-1, 0, -1, 0); }
    virtual void PanRight() { ZoomRelative(1, 0, 1, 0); }
    virtual void PanUp() { ZoomRelative(0, 1, 0, 1); }
    virtual void PanDown() { ZoomRelative(0, -1, 0, -1); }
    virtual void RotateLeft() { Rotate(-15); }
    virtual void RotateRight() { Rotate(15); }

    // The world point under a client pixel (z = 0); false, the point untouched, without graphics.
    bool ScreenToWorld(int16 x, int16 y, FPoint& point) const;
    bool WorldPointToScreen(const FPoint& point, int16& x, int16& y) const;
    void ZoomToWindow(const FPoint& min, const FPoint& max);
    void Pan(const FPoint& from, const FPoint& to);
    void ZoomOut();
    void ZoomByFactor(double factor);
    void CenterOn(const FPoint& point);
    void BeginZoomWindow();
    void SetPanCursor() { SetWindowCursor(IDC_PAN); }
    void SetZoomCursor() { SetWindowCursor(IDC_ZOOMWINDOW); }
    void SetSelectCursor() { SetWindowCursor(IDC_SELECTRECT); }

    // The drawing data shown; set and replaced by the view, never deleted here. Replacing it resets the
    // graphics, so the next paint sets them up on the new data area and keeps the window shown.
    FQZData* GetDrawingData() const { return theVEPQZData; }
    void SetDrawingData(FQZData* data);
    void ResetGraphics(bool keepWindow);
    bool HasGraphics() const { return screenGlobals != nullptr && viewport != nullptr; }
    QZ_VPORT_TBL* Viewport() const { return viewport; }
    int16 ViewportSlot() const { return viewportSlot; }
    const FPoint& WindowMinimum() const { return windowMin; }
    const FPoint& WindowMaximum() const { return windowMax; }
    FViewFilter& ShownFilter() { return shownFilter; }
    FViewFilter& OfferedFilter() { return offeredFilter; }
    std::list<FScreenEntity*>& SelectionList() { return selectionList; }
    int16 Action() const { return action; }
    int16 MouseState() const { return mouseState; }
    // 1: the status bar labels the position "X: " and "Y: "; 0: "H: " and "Z: ".
    int16 coordinateLabels = 1;

protected:
    // Applies the window rectangle to the viewport; retarget moves the view target to its centre.
    void ApplyWindow(bool retarget);
    void RetargetView();
    void UpdateInverseMatrix();
    void DrawBand();
    void ShowPosition(TPoint point);
    // Shows the last cursor position again, in the run's units now, when the status bar shows this
    // window's position.
    void ShowPositionAgain();
    // Clears a position another window left in the status bar, down to this window's labels.
    void ClaimPositionFields();
    // The status bar's object indicators were set from this window's filter.
    void ClaimObjectIndicators();
    // Draws every entity again on dc inside area only (client pixels), as a paint draws it there.
    void RedrawArea(TDC& dc, const TRect& area);

    double viewDirection[3];
    double lensLength;
    FQZData* theVEPQZData = nullptr;
    QZ_SCRN_GLB* screenGlobals = nullptr;
    std::list<FScreenEntity*> selectionList;
    int16 viewportSlot = 0;
    QZ_VPORT_TBL* viewport = nullptr;
    double inverseMatrix[4][4] = {};
    FViewFilter shownFilter;
    FViewFilter offeredFilter;
    FPoint windowMin;
    FPoint windowMax;
    int16 keepWindow = 0;
    int16 action = 0;
    int16 mouseState = -1;
    TPoint pressPoint;
    TPoint lastPoint;
    unsigned clickKeys = 0;

private:
    // What the kit knows of this window: its client rectangle.
    class KitWindow final : public QzWindow {
    public:
        explicit KitWindow(TWindow& window) : window(window) {}
        TRect GetClientRect() const override { return window.GetClientRect(); }
        void InvalidateRect(const TRect&, bool) override {}
        void ValidateClient() override {}

    private:
        TWindow& window;
    };
    KitWindow kitWindow{*this};
};
