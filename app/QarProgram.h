#pragma once
// The program as main() puts it together: every part installed before the application object, the
// application with its tables and Setup dialogs, and the runs opened once the event loop runs. Tests start
// the program the same way.

#include "UI/shell/FStartRuns.h"

#include <QStringList>

#include <memory>
#include <string>

class newproApp;

// The run classes, drawing data, views, input dialogs and tables, before the application is made.
void InstallProgramParts();

// The application with its table openers and Setup dialogs; installServices as newproApp takes it.
std::unique_ptr<newproApp> MakeProgramApp(bool installServices = true);

// Shows the main window and splash; from then on a contouring program that has ended is reaped at once,
// not left as a zombie until the next contour command.
void StartProgram(newproApp& app);

// The runs of a start: those named by arguments, else the last session's, else a copy of the example in
// exampleDir kept in the user's data folder.
FStartRuns ProgramStartRuns(const QStringList& arguments, const std::string& exampleDir);

// Opens start's runs as soon as the event loop runs, and remembers the open runs when the program quits.
void OpenStartRunsWhenRunning(newproApp& app, const FStartRuns& start);
