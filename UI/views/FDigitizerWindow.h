#pragma once
// The tablet part of a window that takes puck input: it opens a tablet context for the window, turns the
// context's packets into one call per puck button that goes down and one per move, and holds the matrix
// that maps tablet counts to world coordinates. Without a tablet the window works from the mouse alone.

#include "NOBJECT/FPoint.h"
#include "platform/tablet/Tablet.h"

class QWidget;

class FDigitizerWindow : public ITabletWindow {
public:
    explicit FDigitizerWindow(QWidget* window);
    ~FDigitizerWindow() override;
    FDigitizerWindow(const FDigitizerWindow&) = delete;
    FDigitizerWindow& operator=(const FDigitizerWindow&) = delete;

    // Called when a puck button goes down, with the packet's tablet counts; the defaults do nothing.
    virtual void PuckButton0(int32, int32) {}
    virtual void PuckButton1(int32, int32) {}
    virtual void PuckButton2(int32, int32) {}
    virtual void PuckButton3(int32, int32) {}
    virtual void PuckButton4(int32, int32) {}
    virtual void PuckButton5(int32, int32) {}
    virtual void PuckButton6(int32, int32) {}
    virtual void PuckButton7(int32, int32) {}
    virtual void PuckButton8(int32, int32) {}
    virtual void PuckButton9(int32, int32) {}
    virtual void PuckButton10(int32, int32) {}
    virtual void PuckButton11(int32, int32) {}
    virtual void PuckButton12(int32, int32) {}
    virtual void PuckButton13(int32, int32) {}
    virtual void PuckButton14(int32, int32) {}
    virtual void PuckButton15(int32, int32) {}
    // A packet without a button change.
    virtual void PuckMoved(int32, int32) {}

    // Opens the context, disabled: users enable it only while they expect puck input.
    void SetupDigitizer();
    HCTX OpenContext();
    void EnableTablet();
    void DisableTablet();
    bool IsTabletEnabled() const { return tabletEnabled != 0; }
    HCTX Context() const { return context; }

    void ShowRegistrationCursor(bool centre);
    void ShowInputCursor(bool centre);

    // Row vector (x, y, z, 1) times the registration matrix; the point number is not touched.
    bool TabletToWorld(const FPoint& point, FPoint& out) const;
    // Through the inverse matrix; false, out untouched, when the matrix has no inverse.
    bool WorldToTablet(const FPoint& point, FPoint& out) const;
    void SetRegistrationMatrix(const double matrix[4][4]);
    const double (&RegistrationMatrix() const)[4][4] { return matrix; }

    // ITabletWindow: a packet waits; false when it could not be fetched or calls nothing.
    void EvPacket(unsigned serial, HCTX ctx) override;
    bool OnPacket(unsigned serial, HCTX ctx);

    // The failure to open a context is shown once per program run; tests start afresh.
    static void ResetOpenFailure();

private:
    void ShowCursor(int id, bool centre);

    double matrix[4][4];
    int16 tabletEnabled = 0;
    HCTX context = nullptr;
    QWidget* window;
};
