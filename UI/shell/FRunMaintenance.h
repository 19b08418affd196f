#pragma once
// The run maintenance commands of the application: Input > Re-number QAR points (286) gives the points of
// every input object the numbers 1, 2, 3 ... per object type; File > Cleanup Run... (53) cleans and
// reorganises the database of a run folder that no program has open.

#include <string>

class FVEPDocument;
class TDocManager;
class QWidget;

void RenumberPoints(QWidget* mainWindow, FVEPDocument* run);
void CleanupRun(QWidget* mainWindow, TDocManager* manager);

// The folder of a path the directory dialog gives back as "folder/x.x": up to the last "/" or "\" (not
// kept), or up to and with a ":"; empty without any of them.
std::string CleanupDirectoryOf(const std::string& path);
