#pragma once
// Adds the object input dialogs to the program's view classes under their templates' descriptions, so the
// Input menu opens them.
void InstallObjectInputDialogs();
// Input > Roadways, Traffic and User-defined Vehicles; called by InstallObjectInputDialogs.
void InstallTrafficInputDialogs();
