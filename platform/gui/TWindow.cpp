/*
 * Turns Qt widget events into virtual hooks with Win32-style key flags and virtual keys, and keeps
 * an off-screen image of the client area. Drawing goes into that image through the contexts GetDC
 * hands out; releasing one queues a paint event, and paintEvent copies the image to the screen.
 * The invalid and eraseOnPaint flags collect requests until PaintInvalid clears them and calls
 * Paint, either from paintEvent or at once from UpdateWindow. A resize replaces the image first,
 * so that EvSize can already draw at the new size.
 */
#include "platform/gui/TWindow.h"

#include "platform/gui/Cursors.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Combines held buttons and modifiers into one mask: the left button with Shift gives 0x0001 |
// 0x0004 = 0x0005.
unsigned ModKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    unsigned k = 0;
    if (buttons & Qt::LeftButton)
        k |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        k |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        k |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        k |= MK_CONTROL;
    return k;
}

TPoint PointOf(const QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    return {p.x(), p.y()};
}

// Draws into the window's backing image and shows it when released.
class TWindowDC final : public TPainterDC {
public:
    TWindowDC(QImage* image, QWidget* window) : TPainterDC(image), window(window) {}
    // update() merely queues a paint event, so the copy to the screen comes after this context is
    // gone, and several contexts released in a row can share one paint.
    ~TWindowDC() override { window->update(); }

private:
    QWidget* window;
};

} // namespace

// Letters and digits map to their ASCII codes, letters in upper case, and function keys count up
// from VK_F1: Qt::Key_F5 gives 0x70 + 4 = 0x74. The key handlers take 0 as "not mapped" and leave
// the event to QWidget.
unsigned VirtualKeyOf(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<unsigned>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<unsigned>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + static_cast<unsigned>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        return 0;
    }
}

int16 GetKeyState(unsigned vk) {
    // Asks for the modifiers as they are now, not as they were at the last event delivered.
    // Control, Shift and Alt are the keys answered for; another key reads as up.
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    bool down = false;
    if (vk == VK_CONTROL)
        down = mods & Qt::ControlModifier;
    else if (vk == VK_SHIFT)
        down = mods & Qt::ShiftModifier;
    else if (vk == VK_MENU)
        down = mods & Qt::AltModifier;
    return down ? static_cast<int16>(0x8000) : 0;
}

void SetCursorPos(int x, int y) {
    QCursor::setPos(x, y);
}

TWindow::TWindow(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt need not clear the widget before a paint, because paintEvent covers it with the backing
    // image.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TWindow::~TWindow() = default;

TRect TWindow::GetClientRect() const {
    return {0, 0, width(), height()};
}

TPoint TWindow::ClientToScreen(TPoint p) const {
    const QPoint s = mapToGlobal(QPoint(p.x, p.y));
    return {s.x(), s.y()};
}

TPoint TWindow::ScreenToClient(TPoint p) const {
    const QPoint c = mapFromGlobal(QPoint(p.x, p.y));
    return {c.x(), c.y()};
}

std::unique_ptr<TDC> TWindow::GetDC() {
    if (backing.size() != size()) {
        // At least 1 x 1, since a QImage of zero width or height is null and could not be painted
        // on.
        QImage grown(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        grown.fill(Qt::white);
        if (!backing.isNull()) {
            // The old picture is kept at the top left; newly exposed area stays white until
            // something draws there.
            QPainter p(&grown);
            p.drawImage(0, 0, backing);
        }
        backing = std::move(grown);
    }
    return std::make_unique<TWindowDC>(&backing, this);
}

void TWindow::Invalidate(bool erase) {
    // Drawing code marks the window invalid while it paints too; that must not start another paint.
    if (painting)
        return;
    invalid = true;
    // An erase request sticks: Invalidate(true) followed by Invalidate(false) still erases at the
    // next paint.
    eraseOnPaint = eraseOnPaint || erase;
    update();
}

void TWindow::UpdateWindow() {
    if (invalid)
        PaintInvalid();
    repaint();
}

void TWindow::PaintInvalid() {
    std::unique_ptr<TDC> dc = GetDC();
    if (eraseOnPaint)
        dc->FillRect(GetClientRect(), TBrush{RGB(255, 255, 255)});
    // The flag is saved for Paint before both flags are cleared; painting then makes Invalidate
    // calls from inside Paint do nothing.
    const bool erase = eraseOnPaint;
    invalid = false;
    eraseOnPaint = false;
    painting = true;
    Paint(*dc, erase, GetClientRect());
    painting = false;
}

void TWindow::paintEvent(QPaintEvent*) {
    if (invalid)
        PaintInvalid();
    QPainter p(this);
    p.drawImage(0, 0, backing);
}

void TWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    GetDC(); // the backing image follows the client size
    // Set directly instead of through Invalidate, and before EvSize, so a hook that calls
    // UpdateWindow repaints at the new size.
    invalid = true;
    eraseOnPaint = true;
    EvSize(width(), height());
}

void TWindow::mousePressEvent(QMouseEvent* e) {
    const unsigned keys = ModKeys(e->buttons(), e->modifiers());
    if (e->button() == Qt::LeftButton)
        EvLButtonDown(keys, PointOf(e));
    else if (e->button() == Qt::RightButton)
        EvRButtonDown(keys, PointOf(e));
}

// The program builds its own double click from a timer, so the second press is an ordinary press.
void TWindow::mouseDoubleClickEvent(QMouseEvent* e) {
    mousePressEvent(e);
}

void TWindow::mouseReleaseEvent(QMouseEvent* e) {
    // On release buttons() no longer holds the button that went up, so keys lacks its flag, while
    // on a press the flag is included.
    const unsigned keys = ModKeys(e->buttons(), e->modifiers());
    if (e->button() == Qt::LeftButton)
        EvLButtonUp(keys, PointOf(e));
    else if (e->button() == Qt::RightButton)
        EvRButtonUp(keys, PointOf(e));
}

void TWindow::mouseMoveEvent(QMouseEvent* e) {
    EvMouseMove(ModKeys(e->buttons(), e->modifiers()), PointOf(e));
}

void TWindow::keyPressEvent(QKeyEvent* e) {
    const unsigned vk = VirtualKeyOf(e->key());
    if (!vk) {
        QWidget::keyPressEvent(e);
        return;
    }
    EvKeyDown(vk, static_cast<unsigned>(e->count()), e->isAutoRepeat() ? 0x4000u : 0u);
}

void TWindow::keyReleaseEvent(QKeyEvent* e) {
    const unsigned vk = VirtualKeyOf(e->key());
    if (!vk) {
        QWidget::keyReleaseEvent(e);
        return;
    }
    EvKeyUp(vk, static_cast<unsigned>(e->count()), 0xC000u);
}

void TWindow::showEvent(QShowEvent* e) {
    if (!setUp) {
        // Set before the call, so a show event raised from within SetupWindow does not run it
        // again.
        setUp = true;
        SetupWindow();
    }
    QWidget::showEvent(e);
}

void TWindow::SetWindowCursor(int cursorId) {
    setCursor(LoadCursor(cursorId));
}

void TWindow::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    EvSetFocus();
}

void TWindow::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    // Recorded before EvKillFocus, so that the hook can already ask FocusLostWithItsWindow.
    lostWithItsWindow = e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
    EvKillFocus();
}
