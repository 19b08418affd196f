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

void TApplication::DialogHelp(QWidget* modal) {
    auto* dialog = dynamic_cast<TDialog*>(modal);
    if (!dialog)
        return;
    // The dialog's own Help button, so the dialog knows to close its help when it closes.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text().remove('&') == "Help" && button->isVisible()) {
            if (button->isEnabled())
                button->click();
            return;
        }
    if (dialog->GetResourceId() > 0)
        WinHelp(HandleOf(dialog), "qar.hlp", HELP_CONTEXT,
                static_cast<unsigned long>(dialog->GetResourceId()));
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1) {
            const bool press = event->type() == QEvent::KeyPress;
            if (press && !key->isAutoRepeat() && !f1Down) {
                f1Down = true;
                // Modeless windows of the program answer F1 with the contents; a modal dialog with its
                // own page.
                if (QWidget* modal = QApplication::activeModalWidget())
                    DialogHelp(modal);
                else
                    Help("qar.hlp", HELP_CONTENTS, 0);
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
