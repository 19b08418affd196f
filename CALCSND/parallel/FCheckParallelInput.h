#pragma once
// The input check of a parallel-barrier design: counts of analysis locations, roadways and surfaces, a
// well-formed surface, locations outside and roadways inside its horizontal extent, no coinciding
// locations or roadways, usable traffic. Every finding is one line of the "Parallel Barrier Input Errors"
// list and counts one error; the check stops at 50 errors or when the gauge's stop button is pressed.

#include "platform/base/ProgressGauge.h"
#include "platform/base/WinTypes.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

class EMDesign;
class FVEPDocument;
class PtObject;

inline constexpr const char* kParallelCheckFile = "..\\CALCSND\\PARACHK";
inline constexpr const char* kParallelCheckTitle = "Parallel Barrier Input Errors";

class FCheckParallelInput {
public:
    FCheckParallelInput(HWND parent, FVEPDocument& doc, EMDesign* design);
    virtual ~FCheckParallelInput();
    FCheckParallelInput(const FCheckParallelInput&) = delete;
    FCheckParallelInput& operator=(const FCheckParallelInput&) = delete;

    virtual void Run();

    // Ends the list with its summary and shows it; 1 when no error was found and the user did not stop.
    int16 ShowResult();

    // Ends the message written so far on message and moves its lines into the list.
    void EndMessage();
    void CountError();
    bool ShouldStop() const;

    // The list so far, one entry per line.
    const std::vector<std::string>& Lines() const { return lines; }
    int16 ErrorCount() const { return errorCount; }

    EMDesign* design;
    uint16 definedTypes = 0;
    int16 receiverPass = 0;
    int16 sourcePass = 0;
    float surfaceMinX = 0.0f;
    float surfaceMaxX = 0.0f;

private:
    void CheckCounts();
    // False when the walk failed or there is no surface.
    bool CheckSurface();
    void ExamineReceivers();
    void ExamineSources();
    void CheckSourceTraffic(class EMSource& source);
    void Error(); // ends and counts the message written so far
    std::string TypeName(const PtObject* object) const;

    HWND parent;
    FVEPDocument& doc;
    std::unique_ptr<IProgressGauge> gauge;
    std::ostringstream message;
    std::vector<std::string> lines;
    int16 errorCount = 0;
    int16 errorsFound = 0;
};

// The Parallel Barriers > Calculate command's check: asks to apply dialog changes and to save the run,
// then checks the design. Nonzero when no error was found.
int16 CheckParallelInput(HWND parent, FVEPDocument& doc, EMDesign* design);
