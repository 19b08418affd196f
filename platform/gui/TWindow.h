#pragma once
// A window as the views expect it: mouse and key messages with key flags and client points, numbered
// timers, a backing image that drawing code can draw into at any time (rubber bands, marks drawn twice to
// erase), and a paint hook that draws into that image; the paint event only copies the image to the screen.

#include "platform/gdi/TPainterDC.h"
#include "platform/gui/Commands.h"
#include "platform/gui/Timers.h"

#include <QImage>
#include <QWidget>

#include <memory>

// Key flags of mouse messages.
inline constexpr unsigned MK_LBUTTON = 0x0001;
inline constexpr unsigned MK_RBUTTON = 0x0002;
inline constexpr unsigned MK_SHIFT = 0x0004;
inline constexpr unsigned MK_CONTROL = 0x0008;
inline constexpr unsigned MK_MBUTTON = 0x0010;

// Virtual keys.
inline constexpr unsigned VK_BACK = 0x08;
inline constexpr unsigned VK_TAB = 0x09;
inline constexpr unsigned VK_RETURN = 0x0D;
inline constexpr unsigned VK_SHIFT = 0x10;
inline constexpr unsigned VK_CONTROL = 0x11;
inline constexpr unsigned VK_MENU = 0x12;
inline constexpr unsigned VK_ESCAPE = 0x1B;
inline constexpr unsigned VK_SPACE = 0x20;
inline constexpr unsigned VK_PRIOR = 0x21;
inline constexpr unsigned VK_NEXT = 0x22;
inline constexpr unsigned VK_END = 0x23;
inline constexpr unsigned VK_HOME = 0x24;
inline constexpr unsigned VK_LEFT = 0x25;
inline constexpr unsigned VK_UP = 0x26;
inline constexpr unsigned VK_RIGHT = 0x27;
inline constexpr unsigned VK_DOWN = 0x28;
inline constexpr unsigned VK_INSERT = 0x2D;
inline constexpr unsigned VK_DELETE = 0x2E;
inline constexpr unsigned VK_F1 = 0x70;

// The virtual key of a Qt key (0 for keys the program does not know).
unsigned VirtualKeyOf(int qtKey);
// The key state as the program reads it: the high bit (0x8000) set while the key is down.
int16 GetKeyState(unsigned virtualKey);
// Moves the pointer to a point in screen coordinates.
void SetCursorPos(int x, int y);

class TWindow : public QWidget, public TCommandTarget, public TTimerOwner {
public:
    explicit TWindow(QWidget* parent = nullptr);
    ~TWindow() override;

    // Client area, origin top left.
    TRect GetClientRect() const;
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    // A device context on the window's client area: draws into the backing image and shows the result
    // when the context is released.
    std::unique_ptr<TDC> GetDC();
    // Invalidate the whole client area; the next paint erases it (white) when erase is set and calls Paint.
    void Invalidate(bool erase = true);
    // Paints now what is invalid.
    void UpdateWindow();
    const QImage& BackingImage() const { return backing; }

    // Called once, when the window is first shown (contexts that need the window, such as the tablet's, are
    // opened here).
    virtual void SetupWindow() {}
    // The window's cursor by number (see Cursors.h).
    void SetWindowCursor(int cursorId);

    // Message hooks; the defaults do nothing.
    virtual void EvLButtonDown(unsigned /*modKeys*/, TPoint /*point*/) {}
    virtual void EvLButtonUp(unsigned /*modKeys*/, TPoint /*point*/) {}
    virtual void EvRButtonDown(unsigned /*modKeys*/, TPoint /*point*/) {}
    virtual void EvRButtonUp(unsigned /*modKeys*/, TPoint /*point*/) {}
    virtual void EvMouseMove(unsigned /*modKeys*/, TPoint /*point*/) {}
    virtual void EvKeyDown(unsigned /*key*/, unsigned /*repeatCount*/, unsigned /*flags*/) {}
    virtual void EvKeyUp(unsigned /*key*/, unsigned /*repeatCount*/, unsigned /*flags*/) {}
    virtual void EvSetFocus() {}
    virtual void EvKillFocus() {}
    // Whether the focus last lost went to a menu or to another top-level window, this window staying the
    // focus of its own; such a focus comes back only when the window system activates this one again.
    bool FocusLostWithItsWindow() const { return lostWithItsWindow; }
    virtual void EvSize(int /*width*/, int /*height*/) {}
    // Draws the client area into dc (the backing image) for rect.
    virtual void Paint(TDC& /*dc*/, bool /*erase*/, const TRect& /*rect*/) {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void PaintInvalid();
    QImage backing;
    bool invalid = true;
    bool eraseOnPaint = true;
    bool painting = false;
    bool setUp = false;
    bool lostWithItsWindow = false;
};
