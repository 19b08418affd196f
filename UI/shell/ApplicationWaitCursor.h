#pragma once
// The shell's hourglass guard and the record of one dropped file.

#include "platform/base/WaitCursor.h"

#include <string>

// Shows the hourglass while it exists and then puts back the cursor that was there before.
class ApplicationWaitCursor : public FWaitCursorScope {};

// One file dropped on the program: its own copy of the path.
class TFileDrop {
public:
    explicit TFileDrop(std::string path) : path(std::move(path)) {}
    const std::string& GetPath() const { return path; }

private:
    std::string path;
};
