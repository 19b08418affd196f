#pragma once
// The perspective view: the run's plan drawing, shared through a parasite, seen in a perspective
// projection that View > Rotate (or Ctrl and the arrow keys) turns in steps of 5 degrees. The viewer's
// direction is kept as a polar angle from +z (0 to 180) and an azimuth in the x-y plane (0 to 360).

#include "UI/views/FObjectView.h"

class FQZDataParasite;

class FPerspectiveView : public FObjectView {
public:
    explicit FPerspectiveView(FVEPDocument& document, QWidget* parent = nullptr);
    ~FPerspectiveView() override;

    void SetupGraphics() override;
    bool Pick(const FPoint& point, unsigned keys) override;
    // Panning has no meaning in a perspective.
    void ZoomRelative(float, float, float, float) override {}
    void EvLButtonUp(unsigned keys, TPoint point) override;
    void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    bool VnRevert(bool clear) override;
    const char* GetViewName() override { return "Perspective View"; }
    int GetHelpContext() override { return 58; }

    virtual void RotateClockwise() { Rotate(+1, 0); }
    virtual void RotateCounterClockwise() { Rotate(-1, 0); }
    virtual void RotateUp() { Rotate(0, +1); }
    virtual void RotateDown() { Rotate(0, -1); }

    using FQZCADWindow::Rotate;
    // Steps of 5 degrees; a polar angle past 0 or 180 is refused with a beep.
    void Rotate(double dAzimuth, double dPolar);
    void SetViewAngles(double polar, double azimuthDegrees);

    double PolarAngle() const { return polarAngle; }
    double Azimuth() const { return azimuth; }

protected:
    // For derived views that bring their own drawing data and filters.
    FPerspectiveView(FVEPDocument& document, QWidget* parent, double directionX, double directionY,
                     double directionZ, double lensLength);
    void AttachParasite();
    // Recomputes the viewport while keeping its projection window.
    void ResetViewport();

    double polarAngle = 0.0;
    double azimuth = 0.0;
    FQZDataParasite* parasite = nullptr;

private:
    void AddCommands();
};

inline constexpr const char* kPerspectiveViewSource = "UI/PERSVIEW";
