#include "platform/gui/QtServices.h"

#include <QCoreApplication>
#include <QTimer>

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <string>

namespace {
std::string applicationName = "KOLM QAR";
// What a window manager puts beside a caption: the window's icon and its buttons, with their margins.
constexpr int kCaptionDecorations = 160;
} // namespace

HWND HandleOf(QWidget* widget) {
    return reinterpret_cast<HWND>(widget);
}
QWidget* WidgetOf(HWND handle) {
    return reinterpret_cast<QWidget*>(handle);
}

const char* ApplicationName() {
    return applicationName.c_str();
}
void SetApplicationName(const char* name) {
    applicationName = name ? name : "";
}

int QtMessageBoxService::Show(HWND owner, std::string_view text, std::string_view caption, unsigned style) {
    QWidget* parent = WidgetOf(owner);
    if (!parent && !(style & MB_TASKMODAL))
        parent = QApplication::activeWindow();
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    box.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONASTERISK:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
    }
    struct Button {
        QMessageBox::StandardButton qt;
        int id;
    };
    std::vector<Button> buttons;
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {
            {QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_RETRYCANCEL:
        buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default:
        buttons = {{QMessageBox::Ok, IDOK}};
    }
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons)
        set |= b.qt;
    box.setStandardButtons(set);
    const std::size_t def = ((style & MB_DEFMASK) >> 8) < buttons.size() ? ((style & MB_DEFMASK) >> 8) : 0;
    box.setDefaultButton(buttons[def].qt);
    // The box is wide enough for its caption: the window manager would cut a long one short in a box sized
    // for a short text (the room of its buttons and icon beside the caption allowed for).
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int caption =
            QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box.windowTitle());
        grid->addItem(
            new QSpacerItem(caption + kCaptionDecorations, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
    // A box answers like its original: Escape is Cancel only where there is one.
    const int result = box.exec();
    for (const Button& b : buttons)
        if (b.qt == result)
            return b.id;
    return DefaultButtonOf(style);
}

void QtMessageBoxService::Beep(unsigned) {
    QApplication::beep();
}

void QtWaitCursorService::Push() {
    ++depth;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtWaitCursorService::Pop() {
    // More pops than pushes leave Qt's cursor stack alone.
    if (depth == 0)
        return;
    --depth;
    QApplication::restoreOverrideCursor();
}

QtSystemTimerService::~QtSystemTimerService() {
    for (auto& [id, running] : timers)
        delete running.timer;
}

unsigned QtSystemTimerService::SetTimer(unsigned ms, FTimerCallback callback) {
    unsigned id = nextId++;
    auto* timer = new QTimer(qApp);
    timers[id] = {timer, std::move(callback)};
    QObject::connect(timer, &QTimer::timeout, timer, [this, id] {
        auto it = timers.find(id);
        if (it == timers.end())
            return;
        FTimerCallback call = it->second.callback; // the callback may kill this timer
        call(id);
    });
    timer->start(int(ms));
    return id;
}

void QtSystemTimerService::KillTimer(unsigned id) {
    auto it = timers.find(id);
    if (it == timers.end())
        return;
    QTimer* timer = it->second.timer;
    timers.erase(it);
    timer->stop();
    timer->deleteLater(); // safe from within its own tick
}
