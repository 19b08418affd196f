// The program: the application object named "KOLM QAR" with its MDI main window, run until Exit.
#include "UI/document/QarInstallation.h"
#include "UI/shell/newproApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName("KOLM QAR");
    // A fresh installation gets a qar.ini whose dictionary opens runs at once.
    EnsureInstallationSettings();
    int code = 0;
    {
        newproApp app;
        code = app.Run();
    }
    return code;
}
