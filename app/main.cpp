// The program: the application object named "KOLM QAR" with its MDI main window, run until Exit.
#include "UI/shell/newproApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName("KOLM QAR");
    int code = 0;
    {
        newproApp app;
        code = app.Run();
    }
    return code;
}
