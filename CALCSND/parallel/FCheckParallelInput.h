#pragma once
// The input check of a parallel-barrier design: counts of analysis locations, roadways and surfaces, a
// well-formed surface, locations outside and roadways inside its horizontal extent, no coinciding
// locations or roadways, and on every roadway traffic of the run's noise descriptor that can be used. Every
// finding is one line of the "Parallel Barrier Input Errors" list and counts one error; the check stops at
// 50 errors or when the gauge's stop button is pressed.

#include "CALCSND/debugstream.h"
#include "CALCSND/inputcheck/FCheck.h"
#include "platform/base/WinTypes.h"

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

class EMDesign;
class EMSource;
class FVEPDocument;
class PtObject;
template <class T> class PtLSet;

inline constexpr const char* kParallelCheckFile = "..\\CALCSND\\PARACHK";
inline constexpr const char* kParallelCheckTitle = "Parallel Barrier Input Errors";

// The lines of the check, written into the run's list view; without one they are gathered for the
// message box that shows them at the end.
class FCheckLineList : public IDebugListView {
public:
    void ClearLines() override;
    void AddLine(std::string_view line) override;
    void SetTitleText(std::string_view text) override;
    std::vector<std::string> lines;
    IDebugListView* view = nullptr;
};

// Holds the list so that it exists before the check's base writes to it.
struct FCheckLineListHolder {
    explicit FCheckLineListHolder(FVEPDocument& doc);
    FCheckLineList list;
};

class FCheckParallelInput : private FCheckLineListHolder, public FCheck {
public:
    FCheckParallelInput(HWND parent, FVEPDocument& doc, EMDesign* design);
    ~FCheckParallelInput() override;

    // Nonzero when the check stopped early.
    int16 Run() override;

    // Ends the list with its summary, shown in a message box when the run has no list view; 1 when no
    // error was found and the user did not stop.
    int16 ShowResultBox();

    // Ends the message written so far on message and moves its lines into the list. Messages are not
    // written on the base's stream, whose fixed buffer would cut long object names.
    void EndMessage();

    // The list so far, one entry per line.
    const std::vector<std::string>& Lines() const { return list.lines; }

    EMDesign* design;
    uint16 definedTypes = 0;
    int16 receiverPass = 0;
    int16 sourcePass = 0;
    float surfaceMinX = 0.0f;
    float surfaceMaxX = 0.0f;
    // The run's noise descriptor, whose traffic the calculation reads.
    int16 descriptor = 0;

private:
    void CheckCounts();
    // False when the walk failed or there is no surface.
    bool CheckSurface();
    void ExamineReceivers();
    void ExamineSources();
    void CheckSourceTraffic(EMSource& source);
    // One pass over the objects of a set with their positions: for each, test (which tells whether to
    // stop), the duplicates among the objects after it (this one first) and a step of the gauge. pass
    // becomes 1, and 2 after the last object; a failed walk is reported with line.
    template <class O, class Test> void Examine(PtLSet<O>& set, int16& pass, int line, Test test);
    void Error(); // ends and counts the message written so far

    std::ostringstream message;
};

// The Parallel Barriers > Calculate command's check: asks to apply dialog changes and to save the run,
// then checks the design. Nonzero when no error was found.
int16 CheckParallelInput(HWND parent, FVEPDocument& doc, EMDesign* design);
