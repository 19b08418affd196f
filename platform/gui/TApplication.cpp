#include "platform/gui/TApplication.h"

#include "platform/gui/ShippedApplicationFont.h"
#include "platform/gui/TDialog.h"
#include "platform/gui/TMDIFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

TApplication::TApplication(const std::string& n, bool installServices) : name(n) {
    SetApplicationName(name.c_str());
    UseShippedApplicationFont();
    if (installServices) {
        boxes = std::make_unique<QtMessageBoxService>();
        cursors = std::make_unique<QtWaitCursorService>();
        help = std::make_unique<QtHelpService>();
        files = std::make_unique<QtFileDialogService>();
        timers = std::make_unique<QtSystemTimerService>();
        previousTimers = SetSystemTimerService(timers.get());
        previousFiles = SetFileDialogService(files.get());
        previousBoxes = SetMessageBoxService(boxes.get());
        previousCursors = SetWaitCursorService(cursors.get());
        previousHelp = SetHelpService(help.get());
    }
    qApp->installEventFilter(this);
}

TApplication::~TApplication() {
    qApp->removeEventFilter(this);
    delete mainWindow;
    if (boxes) {
        SetMessageBoxService(previousBoxes);
        SetWaitCursorService(previousCursors);
        SetHelpService(previousHelp);
        SetFileDialogService(previousFiles);
        SetSystemTimerService(previousTimers);
    }
}

void TApplication::SetMainWindow(TDecoratedMDIFrame* frame) {
    mainWindow = frame;
    if (!frame)
        return;
    frame->Router().SetPreProcess([this](int id) {
        if (!f1Down)
            return false;
        Help("qar.hlp", HELP_CONTEXT, static_cast<unsigned long>(id));
        return true;
    });
    frame->installEventFilter(this);
}

void TApplication::InitInstance() {
    if (!mainWindow)
        return;
    if (showCommand == SW_SHOWMINNOACTIVE) {
        mainWindow->setAttribute(Qt::WA_ShowWithoutActivating);
        mainWindow->showMinimized();
    } else if (showCommand == SW_SHOWMAXIMIZED) {
        mainWindow->showMaximized();
    } else {
        mainWindow->show();
    }
}

void TApplication::Start() {
    InitMainWindow();
    InitInstance();
}

int TApplication::Run() {
    Start();
    return QApplication::exec();
}

bool TApplication::CanClose() {
    return !mainWindow || mainWindow->GetClientWindow()->CanCloseChildren();
}

bool TApplication::Help(const std::string& file, unsigned command, unsigned long data) {
    const bool used = WinHelp(mainWindow ? HandleOf(mainWindow) : nullptr, file, command, data);
    (file == "kolm.hlp" ? policyHelpUsed : mainHelpUsed) = used;
    return used;
}

bool TApplication::HelpUsed(const std::string& file) const {
    return file == "kolm.hlp" ? policyHelpUsed : mainHelpUsed;
}

namespace {

// The dialog a key went to: the outermost dialog around the widget that has the key, inside its window (a
// page of a tabbed dialog belongs to the dialog that shows it), or none.
TDialog* DialogAround(QWidget* receiver) {
    TDialog* found = nullptr;
    for (QWidget* w = receiver; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto* dialog = dynamic_cast<TDialog*>(w))
            found = dialog;
    return found;
}

QPushButton* HelpButtonOf(TDialog& dialog) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text().remove('&') == "Help" && button->isVisible())
            return button;
    return nullptr;
}

} // namespace

bool TApplication::DialogHelp(TDialog& dialog, bool modal) {
    // The dialog's own Help button or help command, so the dialog knows to close its help when it closes.
    if (QPushButton* button = HelpButtonOf(dialog)) {
        if (button->isEnabled())
            button->click();
        return true;
    }
    if (dialog.HasCommand(CM_HELP_TOPIC)) {
        dialog.DoCommand(CM_HELP_TOPIC);
        return true;
    }
    const auto context = static_cast<unsigned long>(dialog.GetResourceId());
    // A modeless window without a page of its own (a table) leaves F1 to the contents.
    if (!modal && HelpPageFor("qar.hlp", HELP_CONTEXT, context) == HelpPageFor("qar.hlp", HELP_CONTENTS, 0))
        return false;
    if (context > 0)
        WinHelp(HandleOf(&dialog), "qar.hlp", HELP_CONTEXT, context);
    return true;
}

void TApplication::F1Pressed(QWidget* receiver) {
    // In an open menu F1 only marks the key held: the item chosen next shows its own page.
    if (QApplication::activePopupWidget())
        return;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = dynamic_cast<TDialog*>(modal))
            DialogHelp(*dialog, true);
        else if (const int context = modal->property("resourceId").toInt(); context > 0)
            WinHelp(HandleOf(modal), "qar.hlp", HELP_CONTEXT,
                    static_cast<unsigned long>(context)); // a common dialog
        return;
    }
    // A modeless dialog (an input dialog, a progress dialog) answers with its page; every other window of the
    // program with the contents.
    if (TDialog* dialog = DialogAround(receiver); dialog && DialogHelp(*dialog, false))
        return;
    Help("qar.hlp", HELP_CONTENTS, 0);
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1) {
            const bool press = event->type() == QEvent::KeyPress;
            if (press && !key->isAutoRepeat() && !f1Down) {
                f1Down = true;
                // A key from the window system reaches the window first; the widget it is for has the focus.
                auto* receiver = qobject_cast<QWidget*>(watched);
                F1Pressed(receiver ? receiver : QApplication::focusWidget());
            } else if (!press && !key->isAutoRepeat()) {
                f1Down = false;
            }
            return true;
        }
    }
    if (watched == mainWindow && event->type() == QEvent::Close) {
        if (!CanClose()) {
            event->ignore();
            return true;
        }
        for (const char* file : {"qar.hlp", "kolm.hlp"})
            if (HelpUsed(file)) {
                WinHelp(HandleOf(mainWindow), file, HELP_QUIT, 0);
                (std::string(file) == "kolm.hlp" ? policyHelpUsed : mainHelpUsed) = false;
            }
    }
    return QObject::eventFilter(watched, event);
}
