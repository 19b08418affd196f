#pragma once
// Starting the contouring program as a separate process, and waiting for its drawing.

#include "platform/base/FTimerCondition.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class FNMPlotInterface;

class FNMPlotProcess {
public:
    FNMPlotProcess() = default;
    ~FNMPlotProcess(); // leaves a running program running, as a cancelled wait does
    FNMPlotProcess(const FNMPlotProcess&) = delete;
    FNMPlotProcess& operator=(const FNMPlotProcess&) = delete;

    // Starts arguments[0] with the arguments as they are (no shell). A program started before by
    // this object and still running is ended first. False with the reason when it cannot be started.
    bool Start(const std::vector<std::string>& arguments, std::string& reason);
    // Whether the program is still running; collects its exit status once it has ended.
    bool IsRunning();
    // Ends the program if it still runs: asked to stop, killed when it does not within a second.
    void End();

    pid_t Pid() const { return pid; }
    // After the program has ended: how, for messages ("exit code 3", "ended by signal 9", or "exit status
    // unknown" when its status could not be collected).
    std::string ExitDescription() const;
    bool ExitedCleanly() const { return ended && !unknownEnd && exitCode == 0 && signal == 0; }

private:
    pid_t pid = -1;
    bool ended = false;
    bool unknownEnd = false;
    int exitCode = 0;
    int signal = 0;
};

// The process of the contour commands: one contouring program at a time.
FNMPlotProcess& ContourProgramProcess();

// Starts the file set's command in ContourProgramProcess(); false with the reason.
bool StartNMPlot(const FNMPlotInterface& files, std::string& reason);

// What the wait for the contouring program polls: done when the drawing is complete, or when the program
// has ended without it (failed then tells why).
class FNMPlotWatch : public FTimerCondition {
public:
    FNMPlotWatch(FTimerCondition& drawing, FNMPlotProcess* process) : drawing(drawing), process(process) {}
    bool IsDone() override;
    bool Failed() const { return !failure.empty(); }
    const std::string& Failure() const { return failure; }

private:
    FTimerCondition& drawing;
    FNMPlotProcess* process;
    std::string failure;
};

enum class NMPlotWaitResult {
    Done,          // the condition reported the drawing complete
    Cancelled,     // the caller cancelled; the program is left running
    ProgramFailed, // the program ended without producing the drawing
    TimedOut,      // no drawing within the time limit; the program is left running
};

struct NMPlotWaitOptions {
    int pollMs = 2000;
    int timeoutMs = 0; // 0: no limit
    // Sleeps between polls; the default sleeps for real. A gauge lets messages run here.
    std::function<void(int ms)> sleep;
    // Asked before every sleep; true ends the wait as cancelled.
    std::function<bool()> cancelled;
};

// Polls the condition every pollMs until it is done, the program (when given) has ended without
// output, the caller cancels or the time limit passes. detail tells why when the result is not Done.
NMPlotWaitResult WaitForNMPlot(FTimerCondition& condition, FNMPlotProcess* process,
                               const NMPlotWaitOptions& options, std::string& detail);
