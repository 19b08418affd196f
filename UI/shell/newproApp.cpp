#include "UI/shell/newproApp.h"

#include "NOBJECT/document/FPoetDocManager.h"
#include "UI/shell/AboutDialog.h"
#include "UI/shell/ApplicationWaitCursor.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/FShellIcons.h"
#include "UI/shell/FVEPStatusBar.h"
#include "UI/shell/FViewTemplates.h"
#include "cadkit/qz_list.h"
#include "platform/base/MessageBox.h"
#include "platform/docview/TDocManager.h"
#include "platform/docview/TView.h"
#include "platform/gui/FileDialogs.h"
#include "platform/tablet/Tablet.h"

#include <QApplication>
#include <QIcon>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QToolBar>

#include <filesystem>
#include <fnmatch.h>
#include <sstream>

namespace {
constexpr const char* kAppName = "KOLM QAR";
// Tool-bar location table: top, left, right.
constexpr TDecoratedMDIFrame::Edge kToolBarEdges[3] = {TDecoratedMDIFrame::Top, TDecoratedMDIFrame::Left,
                                                       TDecoratedMDIFrame::Right};

// The default printer as the three parts the printer check compares; the driver and port are left empty,
// since a print queue names neither.
std::string DefaultDeviceEntry() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    return info.isNull() ? std::string() : info.printerName().toStdString() + ",,";
}

} // namespace

// The run document manager, telling the application of each new view.
class FShellDocManager final : public FPoetDocManager {
public:
    explicit FShellDocManager(newproApp& app) : FPoetDocManager(dmMDI | dmMenu), app(app) {}
    void ViewCreated(TView& view) override { app.EvNewView(view); }

private:
    newproApp& app;
};

namespace {
namespace runfs = std::filesystem;
bool IsRunFolder(const std::string& folder) {
    std::error_code ec;
    return runfs::is_regular_file(runfs::path(folder) / kRunDataFile, ec);
}
bool IsRunDataFile(const std::string& path) {
    return runfs::path(path).filename() == kRunDataFile;
}
// The run's two files and those SQLite keeps beside the data file, in a run's folder.
bool IsRunDatabaseFile(const std::string& path) {
    const std::string name = runfs::path(path).filename().string();
    if (!IsRunFolder(runfs::path(path).parent_path().string()))
        return false;
    for (const std::string& file : {std::string(kRunDataFile), std::string(kRunIndexFile)})
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            if (name == file + suffix)
                return true;
    return false;
}
} // namespace

newproApp::newproApp(bool installServices)
    : TApplication(kAppName, installServices), deviceEntry(DefaultDeviceEntry),
      docManager(std::make_unique<FShellDocManager>(*this)) {
    SetRunFiles({IsRunFolder, IsRunDataFile, IsRunDatabaseFile});
    RegisterViewTemplates(*docManager, ProgramViewClasses());
    SetupCommandTable();
}

newproApp::~newproApp() {
    // The windows outlive this part of the application; they must not call back into it.
    for (const QMetaObject::Connection& c : connections)
        QObject::disconnect(c);
    delete splash;
    // The runs and their views go before the windows they live in.
    docManager.reset();
}

void newproApp::InitMainWindow() {
    auto* client = new newproMDIClient(this);
    frame = new FQARDecoratedMDIFrame(GetName(), 100, client, this);
    // Unless started minimised without activation, the main window opens maximised.
    if (showCommand != SW_SHOWMINNOACTIVE)
        showCommand = SW_SHOWMAXIMIZED;
    frame->setWindowIcon(ShellIcon(1008));
    frame->AssignAccelerators(ParseAcceleratorTable(AcceleratorResource(100)));
    controlBar = std::make_unique<FVEPControlBar>(*frame);
    theControlBar = controlBar.get();
    toolBarPosition = 0;
    frame->InsertToolBar(controlBar->Bar(), kToolBarEdges[toolBarPosition]);
    statusBar = std::make_unique<FVEPStatusBar>(*frame->statusBar());
    frame->SetDropHandler([this](const std::vector<std::string>& paths) { FilesDropped(paths); });
    // The commands act on the run of the active window.
    connections.push_back(
        QObject::connect(client, &QMdiArea::subWindowActivated, frame, [this] { ActiveChildChanged(); }));
    // A change of the default printer is noticed when the program becomes active again.
    lastDeviceEntry = deviceEntry();
    connections.push_back(QObject::connect(qApp, &QGuiApplication::applicationStateChanged, frame,
                                           [this](Qt::ApplicationState s) {
                                               if (s == Qt::ApplicationActive)
                                                   CheckDefaultPrinter();
                                           }));
    QZ_INITGEOMETRY();
    SetMainWindow(frame);
    SetMainWindowHandle(HandleOf(frame));
    InstallQtTabletSource();
}

void newproApp::InitInstance() {
    TApplication::InitInstance();
    splash = new AboutDialog(frame, true);
    splash->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(splash, &QDialog::finished, splash, [this] {
        if (!splash)
            return; // finished again after it was let go
        splash->hide();
        splash->deleteLater();
        splash = nullptr;
        // The main window takes the keys again, as it had them before the splash.
        if (frame && frame->isVisible())
            frame->activateWindow();
    });
    splash->show();
}

bool newproApp::eventFilter(QObject* watched, QEvent* event) {
    // A box or dialog raised while the splash is up would open under it: the splash gives way.
    if (splash && event->type() == QEvent::Show && watched != splash && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && window->isModal())
            splash->CloseWindow(IDCANCEL);
    }
    return TApplication::eventFilter(watched, event);
}

TDocManager* newproApp::GetDocManager() const {
    return docManager.get();
}

bool newproApp::HasCurrentRun() const {
    const TDocManager* manager = GetDocManager();
    return manager && manager->GetCurrentDoc();
}

newproMDIChild* newproApp::EvNewView(TView& view) {
    int shrink = 0;
    if (int index = view.FindProperty("Shrink To View"))
        view.GetProperty(index, &shrink, 0);
    int iconId = 0;
    if (int index = view.FindProperty("Icon ID"))
        view.GetProperty(index, &iconId, 0);
    TMDIClient* client = frame ? frame->GetClientWindow() : nullptr;
    auto* window = static_cast<QWidget*>(view.GetWindow());
    if (!client || !window)
        return nullptr;
    auto* child = new newproMDIChild(*client, "", window, shrink != 0);
    // Closing a window of a run hands the activation to another window of that run.
    child->SetGroup(&view.GetDocument());
    child->setProperty("iconId", iconId);
    if (const QIcon icon = ShellIcon(iconId); !icon.isNull())
        child->setWindowIcon(icon);
    child->ShowLikeActive();
    return child;
}

TPrinter& newproApp::GetPrinter() {
    if (!printer)
        printer = std::make_unique<TPrinter>();
    return *printer;
}

void newproApp::ActiveChildChanged() {
    QMdiSubWindow* child = frame ? frame->GetClientWindow()->activeSubWindow() : nullptr;
    TDocManager* manager = GetDocManager();
    if (!child || !manager)
        return;
    for (TDocument* doc : manager->GetDocuments())
        for (TView* view : doc->GetViews())
            if (view->GetWindow() == child->widget()) {
                manager->SetCurrentDoc(doc);
                return;
            }
}

void newproApp::CheckDefaultPrinter() {
    // The printer is not replaced under a print job, a preview or a printer dialog that uses it.
    if (printing || QApplication::activeModalWidget())
        return;
    const std::string entry = deviceEntry();
    if (entry == lastDeviceEntry)
        return;
    lastDeviceEntry = entry;
    EvWinIniChange("windows");
}

void newproApp::EvWinIniChange(const std::string& section) {
    if (section != "windows" || !printer)
        return;
    const std::string entry = deviceEntry();
    bool keep = false;
    if (!entry.empty()) {
        const std::size_t comma = entry.find(',');
        const std::string device = entry.substr(0, comma);
        keep = printer->SetupOk() && printer->Device().printerName().toStdString() == device;
    }
    if (!keep)
        printer = std::make_unique<TPrinter>();
}

void newproApp::FilesDropped(const std::vector<std::string>& paths) {
    std::vector<TFileDrop> drops;
    for (const std::string& path : paths)
        drops.emplace_back(path);
    for (const TFileDrop& drop : drops) {
        if (openFile)
            openFile(drop.GetPath());
        else
            OpenDroppedFile(drop.GetPath());
    }
}

void newproApp::OpenDroppedFile(const std::string& path) {
    TDocManager* manager = GetDocManager();
    if (!manager)
        return;
    const std::string name = std::filesystem::path(path).filename().string();
    for (const auto& tmpl : manager->GetTemplates()) {
        // The filter is a list of patterns separated by semicolons ("*.dat;objects.dat").
        std::stringstream patterns(tmpl->GetFileFilter());
        std::string pattern;
        bool accepts = false;
        while (!accepts && std::getline(patterns, pattern, ';'))
            accepts = !pattern.empty() && (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0 ||
                                           fnmatch(pattern.c_str(), path.c_str(), FNM_CASEFOLD) == 0);
        if (accepts) {
            manager->CreateDoc(*tmpl, path.c_str(), nullptr, 0);
            return;
        }
    }
}

void newproApp::MoveToolBar() {
    toolBarPosition = (toolBarPosition + 1) % 3;
    frame->InsertToolBar(controlBar->Bar(), kToolBarEdges[toolBarPosition]);
}

void newproApp::About() {
    AboutDialog about(frame, false);
    about.Execute();
}
