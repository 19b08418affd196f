#include "UI/shell/newproApp.h"

#include "NOBJECT/document/FPoetDocManager.h"
#include "UI/shell/AboutDialog.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/FVEPStatusBar.h"
#include "platform/base/MessageBox.h"
#include "platform/docview/TDocManager.h"
#include "platform/docview/TView.h"
#include "platform/tablet/Tablet.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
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
// The program's icon: a barrier between a road and a house.
QIcon ProgramIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(192, 192, 192));
    QPainter p(&pixmap);
    p.fillRect(0, 22, 32, 10, QColor(64, 64, 64));
    p.setPen(QPen(Qt::white, 1, Qt::DashLine));
    p.drawLine(0, 27, 32, 27);
    p.fillRect(14, 6, 4, 16, QColor(0, 96, 0));
    p.setPen(Qt::black);
    p.setBrush(QColor(160, 32, 32));
    p.drawRect(22, 12, 8, 8);
    return QIcon(pixmap);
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

newproApp::newproApp(bool installServices)
    : TApplication(kAppName, installServices), docManager(std::make_unique<FShellDocManager>(*this)) {
    // Help menu.
    SetCommand(24381, [this] { Help("qar.hlp", HELP_CONTENTS, 0); });
    SetCommand(262, [this] { Help("qar.hlp", HELP_CONTENTS, 0); });
    SetEnabler(262, [this](TCommandEnabler& ce) { ce.Enable(HasCurrentRun()); });
    for (int id : {24383, 24384, 24385})
        SetCommand(id, [this, id] { Help("qar.hlp", HELP_CONTEXT, static_cast<unsigned long>(id)); });
    SetCommand(24388, [this] { Help("kolm.hlp", HELP_CONTENTS, 0); });
    SetCommand(24382, [this] { Help("qar.hlp", HELP_HELPONHELP, 0); });
    SetCommand(24389, [this] { About(); });
    SetCommand(24343, [this] { MoveToolBar(); });
    // Accepted and nothing happens.
    for (int id : {309, 310, 311})
        SetCommand(id, [] {});
}

newproApp::~newproApp() {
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
    frame->setWindowIcon(ProgramIcon());
    frame->AssignAccelerators(ParseAcceleratorTable(AcceleratorResource(100)));
    controlBar = std::make_unique<FVEPControlBar>(*frame);
    theControlBar = controlBar.get();
    toolBarPosition = 0;
    frame->InsertToolBar(controlBar->Bar(), kToolBarEdges[toolBarPosition]);
    statusBar = std::make_unique<FVEPStatusBar>(*frame->statusBar());
    frame->SetDropHandler([this](const std::vector<std::string>& paths) { FilesDropped(paths); });
    SetMainWindow(frame);
    SetMainWindowHandle(HandleOf(frame));
    InstallQtTabletSource();
}

void newproApp::InitInstance() {
    TApplication::InitInstance();
    splash = new AboutDialog(frame, true);
    splash->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(splash, &QDialog::finished, splash, [this] {
        splash->hide();
        splash->deleteLater();
        splash = nullptr;
    });
    splash->show();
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
    child->setProperty("iconId", iconId);
    child->show();
    return child;
}

TPrinter& newproApp::GetPrinter() {
    if (!printer)
        printer = std::make_unique<TPrinter>();
    return *printer;
}

void newproApp::FilesDropped(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (openFile)
            openFile(path);
        else
            OpenDroppedFile(path);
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
