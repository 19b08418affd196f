#pragma once
// The contouring program is finished when its drawing can be renamed to the read-back name: the
// drawing appears under its name only once it is complete, and the read-back file is never one the
// program still writes.

#include "platform/base/FTimerCondition.h"

#include <string>

class FNMPlotCondition : public FTimerCondition {
public:
    FNMPlotCondition(std::string outputPath, std::string readBackPath)
        : outputPath(std::move(outputPath)), readBackPath(std::move(readBackPath)) {}
    bool IsDone() override;

    const std::string outputPath;
    const std::string readBackPath;
};
