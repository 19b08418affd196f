#pragma once
// The application object: builds the MDI main window with menu 100, accelerator table 100, the tool bar and
// the status bar, shows the start-up splash, and handles the main-menu commands that no window handles.

#include "platform/gui/Printing.h"
#include "platform/gui/TApplication.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AboutDialog;
class FVEPDocument;
class FQARDecoratedMDIFrame;
class FVEPControlBar;
class FVEPStatusBar;
class QStatusBar;
class TDocManager;
class TView;
class newproMDIChild;
class QWidget;

// Runs one Setup dialog modally on a run: parent window, run, dialog resource.
using FSetupDialogRunner = std::function<void(QWidget* parent, FVEPDocument& run, int resource)>;

class newproApp : public TApplication {
public:
    explicit newproApp(bool installServices = true);
    ~newproApp() override;

    FQARDecoratedMDIFrame* Frame() const { return frame; }
    FVEPControlBar* ControlBar() const { return controlBar.get(); }
    FVEPStatusBar* StatusBar() const { return statusBar.get(); }
    AboutDialog* Splash() const { return splash; }
    int ToolBarPosition() const { return toolBarPosition; }
    void SetShowCommand(int command) { showCommand = command; }

    // Files dropped on the frame or the client, in drop order: each is opened as a document of the first
    // template whose file filter accepts it; paths no template accepts are ignored. An opener set here
    // takes them instead.
    void SetFileOpener(std::function<void(const std::string&)> opener) { openFile = std::move(opener); }
    void FilesDropped(const std::vector<std::string>& paths);

    // The shared printer, made on first use; nullptr before.
    TPrinter& GetPrinter();
    TPrinter* Printer() const { return printer.get(); }
    // The system's settings changed in section: a change of "windows" binds the printer again to the
    // default printer unless it still is that printer.
    void EvWinIniChange(const std::string& section);
    // The default printer as "device,driver,port"; empty when there is none. Tests may replace it.
    void SetDeviceEntrySource(std::function<std::string()> source) { deviceEntry = std::move(source); }
    // 1 while a view is printed or previewed.
    int16 printing = 0;

    // The run document manager, made with the application (MDI mode, its File commands on).
    virtual TDocManager* GetDocManager() const;
    // Whether a run is the current document, and that run.
    bool HasCurrentRun() const;
    FVEPDocument* CurrentRun() const;
    // The enabler rules: a calculation may start; the current run has sound-level results.
    bool CalculationAllowed() const;
    bool ResultsExist() const;
    // The dialogs of Setup > General (150), Run Identification (172), Defaults for Objects (149) and
    // Contours > Define Contour Levels (101).
    void SetSetupDialog(int command, FSetupDialogRunner runner);
    // The document manager announces a new view: it gets an MDI child around its window (the view's
    // GetWindow gives its QWidget). Returns the child, or nullptr when the main window has no MDI client or
    // the view no window.
    newproMDIChild* EvNewView(TView& view);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void InitMainWindow() override;
    void InitInstance() override;

private:
    void SetupCommandTable();
    void OpenDroppedFile(const std::string& path);
    void ActiveChildChanged();
    void CheckDefaultPrinter();
    void MoveToolBar();
    void About();

    FQARDecoratedMDIFrame* frame = nullptr;
    std::unique_ptr<FVEPControlBar> controlBar;
    std::unique_ptr<FVEPStatusBar> statusBar;
    AboutDialog* splash = nullptr;
    int toolBarPosition = 0;
    std::function<void(const std::string&)> openFile;
    std::unique_ptr<TPrinter> printer;
    std::function<std::string()> deviceEntry;
    std::string lastDeviceEntry;
    std::map<int, FSetupDialogRunner> setupDialogs;
    std::vector<QMetaObject::Connection> connections;
    mutable const FVEPDocument* unreadablePreferences = nullptr;
    mutable std::string unreadablePath;
    std::unique_ptr<class FShellDocManager> docManager;
};
