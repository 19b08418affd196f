// The program: the application object named "KOLM QAR" with its MDI main window, run until Exit.
#include "NOBJECT/document/QarInstallation.h"
#include "UI/dialogs/FContourLaunchDialogs.h"
#include "UI/dialogs/FGaugeDialog.h"
#include "UI/shell/newproApp.h"
#include "app/QarProgram.h"

#include <QApplication>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName("KOLM QAR");
    InstallProgramParts();
    // A fresh installation gets a qar.ini whose dictionary opens runs at once.
    EnsureInstallationSettings();
    int code = 0;
    {
        // Every long operation shows its progress in a gauge window with Cancel.
        FGaugeDialogs gauges;
        // The contour commands ask for their barrier designs in the launch dialogs.
        FContourLaunchDialogs contourLaunch;
        std::unique_ptr<newproApp> app = MakeProgramApp();
        StartProgram(*app);
        // The runs named on the command line, else those open last time, else the example run.
        OpenStartRunsWhenRunning(
            *app, ProgramStartRuns(QCoreApplication::arguments().mid(1),
                                   QCoreApplication::applicationDirPath().toStdString() + "/examples"));
        code = QApplication::exec();
    }
    return code;
}
