#pragma once
// Adds the parallel-barrier view and the three input dialogs of a design's parts to the program's view
// classes, under their templates' descriptions.
void InstallParallelBarrierViews();
