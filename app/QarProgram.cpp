#include "app/QarProgram.h"

#include "CALCSND/contourfiles/FNMPlotProcess.h"
#include "CALCSND/geometry/FRunTime.h"
#include "NOBJECT/RunDataClasses.h"
#include "NOBJECT/document/QarInstallation.h"
#include "TABLES/openers/FTableOpeners.h"
#include "TABLES/parallel/FParallelTableClasses.h"
#include "UI/cadwindow/FQZData.h"
#include "UI/dialogs/FPreferencesDialogs.h"
#include "UI/dialogs/input/FInputDialogClasses.h"
#include "UI/imports/FDXFContourDrawingImport.h"
#include "UI/parallel/FParallelViews.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/shell/newproApp.h"
#include "UI/views/FProgramViews.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>

#include <cstdlib>
#include <string>

void InstallProgramParts() {
    // The drawing kit finds its message file and the font it draws texts with (the contour labels among
    // them) beside the program unless QZLINK says otherwise.
    const std::string kit = QCoreApplication::applicationDirPath().toStdString() + "/qzlink";
    setenv("QZLINK", kit.c_str(), 0);
    // Every class a run may store, before the dictionary is written or a run opened.
    RegisterRunDataClasses();
    RegisterCalcGeometryClasses();
    // The contour commands read the contouring program's drawing back through the DXF import.
    InstallContourDrawingImport();
    // Each run's drawing data is rebuilt from its objects by the drawing layer.
    InstallDrawingDataFactory();
    // The views join the shell's templates; the input checks write their reports into list views.
    InstallProgramViews();
    // Input > Building Rows, Tree Zones, Ground Zones, Terrain Lines and Contour Zones.
    InstallObjectInputDialogs();
    // Parallel Barriers: the view and the input dialogs of a design's parts.
    InstallParallelBarrierViews();
    InstallParallelTables();
}

std::unique_ptr<newproApp> MakeProgramApp(bool installServices) {
    auto app = std::make_unique<newproApp>(installServices);
    // Every table's template, and the openers behind the table commands.
    InstallTableOpeners(*app->GetDocManager());
    // Setup > General, Run Identification and Defaults for Objects; Contours > Define Contour Levels.
    for (int command : {150, 172, 149, 101})
        app->SetSetupDialog(command, RunSetupDialog);
    return app;
}

void StartProgram(newproApp& app) {
    app.Start();
    auto* reaper = new QTimer(app.Frame());
    QObject::connect(reaper, &QTimer::timeout, [] {
        if (ContourProgramProcess().Pid() > 0)
            ContourProgramProcess().IsRunning(); // collects the exit status once it has ended
    });
    reaper->start(1000);
}

FStartRuns ProgramStartRuns(const QStringList& arguments, const std::string& exampleDir) {
    FStartRuns start;
    for (const QString& arg : arguments)
        start.named.push_back(arg.toStdString());
    start.example = exampleDir + "/example-site";
    start.exampleCopy =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString() + "/example-site";
    return start;
}

void OpenStartRunsWhenRunning(newproApp& app, const FStartRuns& start) {
    QTimer::singleShot(0, app.Frame(), [&app, start] { OpenStartRuns(*app.GetDocManager(), start); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, app.Frame(),
                     [&app] { RememberOpenRuns(*app.GetDocManager()); });
}
