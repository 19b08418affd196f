/*
 * Spawns the contouring program, follows it with non-blocking waits and polls until its drawing
 * appears, it ends without one, the caller cancels or the time runs out. StartNMPlot launches into
 * the one shared process object; WaitForNMPlot joins the drawing's condition and an optional
 * process in an FNMPlotWatch and asks that each round. The exit status is recorded only when
 * IsRunning or End notices the end, so ExitDescription says "still running" until then.
 */
#include "CALCSND/contourfiles/FNMPlotProcess.h"

#include "CALCSND/contourfiles/FNMPlotInterface.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

FNMPlotProcess::~FNMPlotProcess() = default;

bool FNMPlotProcess::Start(const std::vector<std::string>& arguments, std::string& reason) {
    // Must come before pid is overwritten, or the earlier child could no longer be stopped or
    // waited for.
    End();
    pid = -1;
    ended = false;
    unknownEnd = false;
    exitCode = 0;
    signal = 0;
    if (arguments.empty() || arguments[0].empty()) {
        reason = "no contouring program is configured";
        return false;
    }
    // The pointers borrow the strings of arguments, which outlive the spawn call. The closing null
    // marks the end of the list.
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    int rc = posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    // posix_spawn returns the error number itself, so rc and not errno goes into the message.
    if (rc != 0) {
        reason = "cannot start " + arguments[0] + ": " + std::strerror(rc);
        return false;
    }
    pid = child;
    return true;
}

bool FNMPlotProcess::IsRunning() {
    // The pid check keeps -1 from waitpid, where it means any child. Once the child has been
    // collected its number may belong to another process, hence the check of ended.
    if (pid <= 0 || ended)
        return false;
    int status = 0;
    pid_t r;
    do
        r = waitpid(pid, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == 0)
        return true;
    ended = true;
    if (r == pid) {
        if (WIFEXITED(status))
            exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            signal = WTERMSIG(status);
        else
            unknownEnd = true;
    } else {
        // Its status went elsewhere (another wait took it): the program has ended, but how is not known.
        unknownEnd = true;
    }
    return false;
}

void FNMPlotProcess::End() {
    if (!IsRunning())
        return;
    kill(pid, SIGTERM);
    // 100 checks 10 ms apart give the program about a second, and the loop stops as soon as it
    // ends.
    for (int i = 0; i < 100 && IsRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (IsRunning()) {
        kill(pid, SIGKILL);
        int status = 0;
        // SIGKILL cannot be ignored, so this blocking wait ends soon and collects the child.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ended = true;
        signal = SIGKILL;
    }
}

std::string FNMPlotProcess::ExitDescription() const {
    if (!ended)
        return "still running";
    if (unknownEnd)
        return "exit status unknown";
    if (signal != 0)
        return "ended by signal " + std::to_string(signal);
    return "exit code " + std::to_string(exitCode);
}

FNMPlotProcess& ContourProgramProcess() {
    static FNMPlotProcess process;
    return process;
}

bool StartNMPlot(const FNMPlotInterface& files, std::string& reason) {
    return ContourProgramProcess().Start(files.Arguments(), reason);
}

bool FNMPlotWatch::IsDone() {
    // The drawing is asked first, so a program that wrote it and then ended counts as a success. A
    // null process leaves only this test.
    if (drawing.IsDone())
        return true;
    if (process && process->Pid() > 0 && !process->IsRunning()) {
        // The drawing may have been completed just before the program ended.
        if (drawing.IsDone())
            return true;
        failure = "the contouring program ended (" + process->ExitDescription() + ") without writing its drawing";
        return true;
    }
    return false;
}

NMPlotWaitResult WaitForNMPlot(FTimerCondition& condition, FNMPlotProcess* process,
                               const NMPlotWaitOptions& options, std::string& detail) {
    detail.clear();
    FNMPlotWatch watch(condition, process);
    long long waited = 0;
    // At least 1, so that waited grows and a time limit can be reached.
    const int poll = options.pollMs > 0 ? options.pollMs : 1;
    for (;;) {
        if (options.cancelled && options.cancelled()) {
            detail = "the wait was cancelled; the contouring program is left running";
            return NMPlotWaitResult::Cancelled;
        }
        if (options.sleep)
            options.sleep(poll);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(poll));
        waited += poll;
        if (watch.IsDone()) {
            if (!watch.Failed())
                return NMPlotWaitResult::Done;
            detail = watch.Failure();
            return NMPlotWaitResult::ProgramFailed;
        }
        // Time is counted in requested sleeps: with a poll of 2000 and a limit of 5000 the wait
        // ends after the third, at 6000. A drawing found on that last poll still counts, as it is
        // tested first.
        if (options.timeoutMs > 0 && waited >= options.timeoutMs) {
            detail =
                "the contouring program gave no drawing within " + std::to_string(options.timeoutMs) + " ms";
            return NMPlotWaitResult::TimedOut;
        }
    }
}
