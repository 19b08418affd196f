/*
 * Throws FFloatingPointException by two routes that meet in Handler: TrapAction passes on a SIGFPE
 * with its code mapped to a subcode, and CheckFlags does the same for the thread's raised status
 * flags. Install and Remove share one process-wide signal action, counted under a mutex, while a
 * thread-local record tells whether this thread has a trap and which object owns it.
 */
#include "platform/base/FloatTrap.h"

#include <cfenv>
#include <csignal>
#include <mutex>

namespace {

// The signal action is the process's, shared by every thread that installed a trap; whether faults throw
// is each thread's own, as are its floating-point flags.
struct ProcessAction {
    std::mutex mutex;
    // Counts the threads with a trap, at most one each. The first saves the old action in previous
    // and the last puts it back.
    int users = 0;
    struct sigaction previous {};
};
ProcessAction process;

struct TrapState {
    bool installed = false;
    const FFloatExceptionHandler* owner = nullptr;
};
thread_local TrapState trap;

int SubcodeOf(int siCode) {
    switch (siCode) {
    case FPE_INTOVF:
        return 126;
    case FPE_INTDIV:
        return 127;
    case FPE_FLTINV:
        return 129;
    case FPE_FLTDIV:
        return 131;
    case FPE_FLTOVF:
        return 132;
    case FPE_FLTUND:
        return 133;
    case FPE_FLTRES:
        return 134;
    default:
        // An unlisted code becomes 0, which FloatingPointExceptionName gives the general text.
        return 0;
    }
}

void InstallAction(struct sigaction* previous);

extern "C" void TrapAction(int signal, siginfo_t* info, void*) {
    FFloatExceptionHandler::Handler(signal, info ? SubcodeOf(info->si_code) : 0);
}

void InstallAction(struct sigaction* previous) {
    struct sigaction action {};
    action.sa_sigaction = TrapAction;
    // SA_NODEFER matters because the handler leaves by throwing: the signal mask is not restored
    // as on a normal return, and SIGFPE would stay blocked after the first fault.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGFPE, &action, previous) != 0)
        throw -1;
}

} // namespace

const char* FloatingPointExceptionName(int subcode) {
    switch (subcode) {
    case 126:
        return "Integer overflow";
    case 127:
        return "Integer divide by zero";
    case 129:
        return "Floating Point: Invalid";
    case 131:
        return "Floating Point: Division by zero";
    case 132:
        return "Floating Point: Numeric overflow";
    case 133:
        return "Floating Point: Numeric underflow";
    case 134:
        return "Floating Point: Inexact precision";
    case 135:
        return "Floating Point: Stack overflow";
    case 140:
        return "Floating Point: Application execution";
    default:
        return "Floating Point exception";
    }
}

const char* FFloatingPointException::Name() const {
    return FloatingPointExceptionName(subcode);
}

int FFloatExceptionHandler::Install() {
    if (trap.installed)
        return 0;
    {
        std::lock_guard<std::mutex> lock(process.mutex);
        if (process.users == 0) {
            try {
                InstallAction(&process.previous);
            } catch (int) {
                // users is still 0 and the thread unmarked, so a later Install can try again.
                return -1;
            }
        }
        ++process.users;
    }
    trap.installed = true;
    trap.owner = this;
    return 1;
}

void FFloatExceptionHandler::Remove() {
    // Must run on the thread that called Install, since trap is that thread's own. A nested
    // object, whose Install gave 0, is not the owner and stops here.
    if (!trap.installed || trap.owner != this)
        return;
    {
        std::lock_guard<std::mutex> lock(process.mutex);
        if (--process.users == 0)
            sigaction(SIGFPE, &process.previous, nullptr);
    }
    trap.installed = false;
    trap.owner = nullptr;
}

bool FFloatExceptionHandler::IsInstalled() {
    return trap.installed;
}

void FFloatExceptionHandler::Handler(int signal, int subcode) {
    if (trap.installed) {
        try {
            // Passes null so that process.previous keeps the action from before the first Install
            // instead of being overwritten with this one. A refusal is swallowed, so the fault is
            // still thrown.
            InstallAction(nullptr);
        } catch (int) {
        }
    }
    if (signal == QAR_SIGFPE || signal == SIGFPE)
        throw FFloatingPointException{QAR_SIGFPE, int16(subcode)};
}

void FFloatExceptionHandler::ClearFlags() {
    std::feclearexcept(FE_ALL_EXCEPT);
}

void FFloatExceptionHandler::CheckFlags() {
    int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    // Clears before any throw, so the next check does not report the same fault again. Underflow
    // and inexact flags are dropped here untested.
    std::feclearexcept(FE_ALL_EXCEPT);
    if (!raised || !trap.installed)
        return;
    // One subcode stands for all raised flags, invalid first: 0.0/0.0 and 1.0/0.0 before the same
    // check give 129, not 131.
    int subcode = (raised & FE_INVALID) ? 129 : (raised & FE_DIVBYZERO) ? 131 : 132;
    Handler(QAR_SIGFPE, subcode);
}
