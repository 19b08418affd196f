// The program: the application object named "KOLM QAR" with its MDI main window, run until Exit.
#include "CALCSND/geometry/FRunTime.h"
#include "NOBJECT/RunDataClasses.h"
#include "NOBJECT/document/QarInstallation.h"
#include "TABLES/openers/FTableOpeners.h"
#include "TABLES/parallel/FParallelTableClasses.h"
#include "UI/cadwindow/FQZData.h"
#include "UI/dialogs/FContourLaunchDialogs.h"
#include "UI/dialogs/FGaugeDialog.h"
#include "UI/dialogs/FPreferencesDialogs.h"
#include "UI/dialogs/input/FInputDialogClasses.h"
#include "UI/imports/FDXFContourDrawingImport.h"
#include "UI/parallel/FParallelViews.h"
#include "UI/shell/FStartRuns.h"
#include "UI/shell/newproApp.h"
#include "UI/views/FProgramViews.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTimer>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName("KOLM QAR");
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
    // The drawing kit finds its message file and font beside the program unless QZLINK says otherwise.
    std::string kit = QCoreApplication::applicationDirPath().toStdString() + "/qzlink";
    setenv("QZLINK", kit.c_str(), 0);
    // A fresh installation gets a qar.ini whose dictionary opens runs at once.
    EnsureInstallationSettings();
    int code = 0;
    {
        // Every long operation shows its progress in a gauge window with Cancel.
        FGaugeDialogs gauges;
        // The contour commands ask for their barrier designs in the launch dialogs.
        FContourLaunchDialogs contourLaunch;
        newproApp app;
        // Every table's template, and the openers behind the table commands.
        InstallTableOpeners(*app.GetDocManager());
        // Setup > General, Run Identification and Defaults for Objects; Contours > Define Contour Levels.
        for (int command : {150, 172, 149, 101})
            app.SetSetupDialog(command, RunSetupDialog);
        // The runs named on the command line, else those open last time, else the example run.
        FStartRuns start;
        for (const QString& arg : QCoreApplication::arguments().mid(1))
            start.named.push_back(arg.toStdString());
        start.example = QCoreApplication::applicationDirPath().toStdString() + "/examples/example-site";
        start.exampleCopy =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString() + "/example-site";
        QTimer::singleShot(0, &qt, [&app, &start] { OpenStartRuns(*app.GetDocManager(), start); });
        QObject::connect(&qt, &QCoreApplication::aboutToQuit,
                         [&app] { RememberOpenRuns(*app.GetDocManager()); });
        code = app.Run();
    }
    return code;
}
