/*
 * Opens a tablet context for one window and turns its packets into virtual puck calls.
 * SetupDigitizer comes first and leaves the context disabled; EnableTablet and DisableTablet do
 * nothing until a context exists. Packets come in through EvPacket, and OnPacket fetches and
 * decodes them. The counts it passes on are raw: code that wants world coordinates calls
 * TabletToWorld, which uses the matrix given to SetRegistrationMatrix.
 */
#include "UI/views/FDigitizerWindow.h"

#include "NOBJECT/QarSettings.h"
#include "cadkit/qz_space.h"
#include "platform/base/FResourceString.h"
#include "platform/base/MessageBox.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/QtServices.h"
#include "platform/gui/TWindow.h"

#include <QWidget>

#include <cstring>

namespace {
// Shared by every digitizer window of the program.
bool openFailed = false;

} // namespace

void FDigitizerWindow::ResetOpenFailure() {
    openFailed = false;
}

FDigitizerWindow::FDigitizerWindow(QWidget* w) : window(w) {
    // The member has no initializer, so without this call a conversion before
    // SetRegistrationMatrix would read indeterminate values.
    QZ_GETIDMATRIX3D(matrix);
}

FDigitizerWindow::~FDigitizerWindow() {
    if (context)
        WTClose(context);
}

void FDigitizerWindow::SetupDigitizer() {
    if (context)
        return;
    context = OpenContext();
    // OpenContext asks WTOpen for an enabled context, so it has to be switched off here to match
    // tabletEnabled.
    if (context)
        WTEnable(context, false);
    tabletEnabled = 0;
}

HCTX FDigitizerWindow::OpenContext() {
    LOGCONTEXT lc;
    const char* failure = "Digitizer Info Error";
    if (WTInfo(WTI_DEFCONTEXT, 0, &lc) != 0) {
        lc.lcName = "QAR Digitizing";
        lc.lcOptions |= CXO_MESSAGES;
        lc.lcPktData = PK_BUTTONS | PK_X | PK_Y;
        // Relative mode makes pkButtons carry one button number and its change, the form OnPacket
        // decodes; absolute mode would give a mask of the held buttons.
        lc.lcPktMode = PK_BUTTONS;
        if (HCTX ctx = WTOpen(this, &lc, true))
            return ctx;
        failure = "Digitizer Open Error";
    }
    if (!openFailed && ReadIniInt("QARDEBUG") != 0) {
        FResourceString text(ApplicationModule(), 200);
        MessageBox(HandleOf(window), text.Load(25015), failure, MB_OK);
    }
    // Set even when no message was shown, so turning QARDEBUG on after a first failure shows
    // nothing until ResetOpenFailure is called.
    openFailed = true;
    return nullptr;
}

void FDigitizerWindow::EnableTablet() {
    if (!context)
        return;
    WTEnable(context, true);
    WTOverlap(context, true);
    tabletEnabled = 1;
}

void FDigitizerWindow::DisableTablet() {
    if (!context)
        return;
    WTEnable(context, false);
    WTOverlap(context, false);
    tabletEnabled = 0;
}

void FDigitizerWindow::ShowCursor(int id, bool centre) {
    if (!window)
        return;
    if (auto* own = dynamic_cast<TWindow*>(window))
        own->SetWindowCursor(id);
    else
        window->setCursor(LoadCursor(id));
    if (centre) {
        const QRect r(window->mapToGlobal(QPoint(0, 0)), window->size());
        // Twice the left edge plus the width, halved, is the middle: left 100 and width 401 give
        // 601 / 2 = 300.
        SetCursorPos((r.left() + r.left() + r.width()) / 2, (r.top() + r.top() + r.height()) / 2);
    }
}

void FDigitizerWindow::ShowRegistrationCursor(bool centre) {
    ShowCursor(IDC_PUCK, centre);
}

void FDigitizerWindow::ShowInputCursor(bool centre) {
    ShowCursor(IDC_INPUT, centre);
}

bool FDigitizerWindow::TabletToWorld(const FPoint& point, FPoint& out) const {
    // Copied before out is written, so point and out may be the same object.
    const QZ_PNT_3D in{point.x.value, point.y.value, point.z.value};
    QZ_PNT_3D result{0, 0, 0};
    QZ_TRANSFORMPNT3D(matrix, &in, &result);
    out.x.value = float(result.x);
    out.y.value = float(result.y);
    out.z.value = float(result.z);
    return true;
}

bool FDigitizerWindow::WorldToTablet(const FPoint& point, FPoint& out) const {
    double inverse[4][4];
    if (QZ_GETINVERSEMATRIX3D(matrix, inverse) != 0)
        return false;
    const QZ_PNT_3D in{point.x.value, point.y.value, point.z.value};
    QZ_PNT_3D result{0, 0, 0};
    QZ_TRANSFORMPNT3D(inverse, &in, &result);
    out.x.value = float(result.x);
    out.y.value = float(result.y);
    out.z.value = float(result.z);
    return true;
}

void FDigitizerWindow::SetRegistrationMatrix(const double m[4][4]) {
    // The size comes from the member, all 16 doubles; m is a pointer here, and its sizeof would be
    // that of a pointer.
    std::memcpy(matrix, m, sizeof matrix);
}

void FDigitizerWindow::EvPacket(unsigned serial, HCTX ctx) {
    OnPacket(serial, ctx);
}

bool FDigitizerWindow::OnPacket(unsigned serial, HCTX ctx) {
    PACKET packet;
    if (!WTPacket(ctx, serial, &packet))
        return false;
    // The high word is the change and the low word the button: 0x00020003 is TBN_DOWN for button 3
    // and ends in PuckButton3.
    const unsigned change = packet.pkButtons >> 16;
    const unsigned button = packet.pkButtons & 0xFFFF;
    const int32 x = packet.pkX, y = packet.pkY;
    if (change == TBN_NONE) {
        PuckMoved(x, y);
        return true;
    }
    // Releases are dropped here, and the button limit keeps the index inside the 16 entries of
    // kButtons.
    if (change != TBN_DOWN || button > 15)
        return false;
    using Button = void (FDigitizerWindow::*)(int32, int32);
    static constexpr Button kButtons[16] = {
        &FDigitizerWindow::PuckButton0,  &FDigitizerWindow::PuckButton1,  &FDigitizerWindow::PuckButton2,
        &FDigitizerWindow::PuckButton3,  &FDigitizerWindow::PuckButton4,  &FDigitizerWindow::PuckButton5,
        &FDigitizerWindow::PuckButton6,  &FDigitizerWindow::PuckButton7,  &FDigitizerWindow::PuckButton8,
        &FDigitizerWindow::PuckButton9,  &FDigitizerWindow::PuckButton10, &FDigitizerWindow::PuckButton11,
        &FDigitizerWindow::PuckButton12, &FDigitizerWindow::PuckButton13, &FDigitizerWindow::PuckButton14,
        &FDigitizerWindow::PuckButton15};
    (this->*kButtons[button])(x, y);
    return true;
}
