#pragma once
// The application object: builds the main window, installs the window system's services, runs the event
// loop, and is the last target of every command. F1 opens the page of the dialog that has the focus, the
// help contents elsewhere; a command given while F1 is held shows that command's help topic instead of being
// carried out.

#include "platform/gui/Commands.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/Help.h"
#include "platform/gui/QtServices.h"

#include <QObject>

#include <memory>
#include <string>

class TDecoratedMDIFrame;
class QWidget;
class TDialog;

class TApplication : public QObject, public TCommandTarget {
public:
    // A QApplication must exist. Installs the Qt message-box, wait-cursor, file-dialog and help services
    // unless installServices is false (tests keep their scripted ones).
    explicit TApplication(const std::string& name, bool installServices = true);
    ~TApplication() override;

    const std::string& GetName() const { return name; }
    TDecoratedMDIFrame* GetMainWindow() const { return mainWindow; }

    // Builds the main window and shows it (InitMainWindow, then InitInstance), without running the loop.
    void Start();
    // Start, then the event loop until the main window closes; returns the loop's exit code.
    int Run();
    // The application may close: the default asks the main window's client.
    virtual bool CanClose();

    // Help on the program's help file; the result is kept so the help window can be closed at exit.
    bool Help(const std::string& file, unsigned command, unsigned long data);
    bool HelpUsed(const std::string& file) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    virtual void InitMainWindow() = 0;
    // Shows the main window with the start-up show command.
    virtual void InitInstance();
    void SetMainWindow(TDecoratedMDIFrame* frame);

    int showCommand = 1; // SW_SHOWNORMAL; 3 maximised, 7 minimised without activation

private:
    // F1 to receiver: a dialog's page, the contents elsewhere; nothing yet in an open menu.
    void F1Pressed(QWidget* receiver);
    // A dialog's Help button or help command; without either the page of its resource number. False when
    // a modeless window has none of these (a table: its F1 is the contents).
    bool DialogHelp(TDialog& dialog, bool modal);

    std::string name;
    TDecoratedMDIFrame* mainWindow = nullptr;
    bool f1Down = false;
    bool mainHelpUsed = false;
    bool policyHelpUsed = false;
    std::unique_ptr<QtMessageBoxService> boxes;
    std::unique_ptr<QtWaitCursorService> cursors;
    std::unique_ptr<QtHelpService> help;
    std::unique_ptr<QtFileDialogService> files;
    std::unique_ptr<QtSystemTimerService> timers;
    IFileDialogService* previousFiles = nullptr;
    IMessageBoxService* previousBoxes = nullptr;
    IWaitCursorService* previousCursors = nullptr;
    IHelpService* previousHelp = nullptr;
    ISystemTimerService* previousTimers = nullptr;
};

inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
