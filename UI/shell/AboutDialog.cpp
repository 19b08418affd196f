/*
 * Builds the About box in code and runs it either as an ordinary dialog with an OK button or as a
 * splash. The constructor lays out labels and button inside a raised frame, and SetupWindow fills
 * in the version texts and, for the splash only, hides the button, centres the window and starts
 * the timer and the mouse watch. Timer, application-wide event filter and the dialog's own mouse
 * handler all end in CloseSplash, where the closing flag lets only the first of them act.
 */
#include "UI/shell/AboutDialog.h"

#include "CALCSND/geometry/VEPAcousticTriangle.h"
#include "platform/gdi/ShippedFonts.h"
#include "platform/gui/Timers.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget* parent, bool s) : TDialog(parent, IDD_ABOUT), splash(s) {
    // Topmost without changing its size; set before the window is shown, since changing flags hides it.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint |
                   (splash ? Qt::WindowStaysOnTopHint : Qt::WindowFlags()));
    setObjectName("AboutDialog");
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* layout = new QVBoxLayout(frame);
    QFont font = ShippedFont("Arial");
    font.setPointSize(8);
    setFont(font);
    auto* name = new QLabel("KOLM QAR: Quieter Approaches to Roads", frame);
    QFont big = font;
    big.setPointSize(14);
    big.setBold(true);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    for (int id : {IDC_VERSION}) {
        // AddStatic registers the label under its id, so SetupWindow can set its text later; it is
        // then moved into the frame, whose layout places it.
        QLabel* l = AddStatic(id, "");
        l->setParent(frame);
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    auto* notice = new QLabel("Traffic noise prediction and noise barrier design", frame);
    notice->setAlignment(Qt::AlignCenter);
    layout->addWidget(notice);
    QLabel* acoustics = AddStatic(IDC_ACOUSTICS_VERSION, "");
    acoustics->setParent(frame);
    acoustics->setAlignment(Qt::AlignCenter);
    layout->addWidget(acoustics);
    auto* credits = new QLabel("Developed for the highway agencies that sponsored the program.", frame);
    credits->setWordWrap(true);
    credits->setAlignment(Qt::AlignCenter);
    layout->addWidget(credits);
    auto* fonts = new QLabel(QStringLiteral("Fonts: %1, shipped with the program under the Bitstream Vera "
                                            "Fonts licence (DejaVu changes are in the public domain).")
                                 .arg(ShippedFontFamilies().join(QStringLiteral(", "))),
                             frame);
    fonts->setObjectName("ShippedFonts");
    fonts->setWordWrap(true);
    fonts->setAlignment(Qt::AlignCenter);
    layout->addWidget(fonts);
    QPushButton* ok = AddButton(IDOK, "OK");
    ok->setParent(frame);
    layout->addWidget(ok, 0, Qt::AlignCenter);
    // A second layout without margins makes the frame fill the whole borderless window.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    // 308 by 290 dialog units at 8-point Arial.
    setFixedSize(462, 436);
}

AboutDialog::~AboutDialog() {
    // The dialog may be destroyed without passing through CloseSplash, so grab, filter and timer
    // are given up here as well. Removing a filter that was never installed does nothing.
    if (splash && QWidget::mouseGrabber() == this)
        releaseMouse();
    qApp->removeEventFilter(this);
    KillTimer(kSplashTimer);
}

void AboutDialog::SetupWindow() {
    SetDlgItemText(IDC_VERSION, "Version 1.0b, July 1999");
    SetDlgItemText(IDC_ACOUSTICS_VERSION, std::string("Acoustics module version ") + GetAcousticsVersion());
    if (!splash)
        return;
    Control(IDOK)->hide();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        // On a 1920 by 1080 screen the 462 by 436 window goes to (1920 - 462) / 2 = 729 and (1080
        // - 436) / 2 = 322.
        move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2);
    }
    SetTimer(kSplashTimer, kSplashMilliseconds);
    // A click anywhere closes the splash, also outside it: the program's windows are watched, and the
    // pointer is grabbed once the splash shows.
    qApp->installEventFilter(this);
    // The zero delay postpones the grab until the event loop runs. By then the splash may have
    // been closed, hence the test; with this as context object, the call is dropped if the dialog
    // has been destroyed.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !closing)
            grabMouse();
    });
}

void AboutDialog::EvTimer(int id) {
    if (splash && id == kSplashTimer)
        CloseSplash();
}

void AboutDialog::CloseSplash() {
    // Closed already, also by other means than the splash's own.
    if (closing || !isVisible())
        return;
    // Set before CloseWindow, so that a click or timer event arriving during the close returns at
    // the test above.
    closing = true;
    KillTimer(kSplashTimer);
    qApp->removeEventFilter(this);
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    CloseWindow(IDCANCEL);
}

void AboutDialog::mousePressEvent(QMouseEvent* event) {
    if (splash && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)) {
        CloseSplash();
        return;
    }
    TDialog::mousePressEvent(event);
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    if (splash && !closing && event->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::LeftButton || m->button() == Qt::RightButton) {
            CloseSplash();
            // The click is not consumed and still reaches its target. If that is the splash
            // itself, mousePressEvent calls CloseSplash again, which then returns at once.
            return false;
        }
    }
    return TDialog::eventFilter(watched, event);
}
