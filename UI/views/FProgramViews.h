#pragma once
// The program's views: registered with the shell's templates before the application is made.

// Registers the views with the shell and makes the calculation's reports open list views of the run.
void InstallProgramViews();
