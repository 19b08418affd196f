#pragma once
// How the plan view hands a parallel-barrier design that it built from a section line to the
// parallel-barrier view it opens for it.

#include <functional>

class EMDesign;
class TView;

// Makes design current in view, a new parallel-barrier view; the parallel-barrier view installs it with
// its view class. Without one, a new design is built but no view is opened for it.
using FParallelDesignSetter = std::function<void(TView& view, EMDesign* design)>;
void InstallParallelDesignSetter(FParallelDesignSetter setter);
