#pragma once
// Adds the parallel-barrier design's tables to the program's view classes and gives the parallel-barrier
// view their openers.
void InstallParallelTables();
