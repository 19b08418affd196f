#pragma once
// The parallel-barrier calculation of one design, from the input check to the stored degradations.

#include "platform/base/WinTypes.h"

class EMDesign;
class FVEPDocument;

enum : int16 {
    pcNotRun = 0,    // the check failed, the user kept valid results, or a calculation was already running
    pcCompleted = 1, // every analysis location holds its result; the design's state is 1
    pcCancelled = 2, // Cancel was pressed: state 2, the locations keep what they had
    pcFailed = 3     // a database error stopped loading or storing: state 2
};

inline constexpr const char* kParallelDesignCaption = "Parallel barrier design";
// The report written while qar.ini's [Diagnostics] parallel is nonzero, in the current directory.
inline constexpr const char* kEchomarReportFile = "echomar.vep";

// Runs the input check and the read and range check of the design, asks before discarding valid results, then
// loads, prepares and runs the model under the "Echomar Calculation" gauge and stores its results, and says
// how it ended. The caller (the view) makes sure the design was remembered first, and tells the other views
// (67) unless pcNotRun.
int16 CalculateParallelDesign(HWND owner, FVEPDocument& doc, EMDesign& design);
