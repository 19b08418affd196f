#pragma once
// Turns floating-point faults inside a calculation into a thrown FFloatingPointException.
//
// Hardware traps (SIGFPE, e.g. an integer division by zero) reach the installed handler. Floating-point
// faults do not trap on this platform: they raise status flags, which the calculation tests at its guarded
// boundaries with CheckFlags, giving the same exception and subcodes.
//
// A trap belongs to the thread that installed it: each calculation thread installs its own, and its
// flags are its own.

#include "platform/base/WinTypes.h"

inline constexpr int16 QAR_SIGFPE = 8;

struct FFloatingPointException {
    int16 signal;
    int16 subcode;
    const char* Name() const;
};

// The text for a run-time floating-point error subcode.
const char* FloatingPointExceptionName(int subcode);

class FFloatExceptionHandler {
public:
    FFloatExceptionHandler() = default;
    ~FFloatExceptionHandler() { Remove(); }
    FFloatExceptionHandler(const FFloatExceptionHandler&) = delete;
    FFloatExceptionHandler& operator=(const FFloatExceptionHandler&) = delete;

    // 1: installed; 0: a trap was already installed and nothing changed; -1: the platform refused.
    int Install();
    // Puts back the handler that was there before Install. Only the object whose Install installed the
    // trap removes it, so a nested calculation keeps the outer one's trap.
    void Remove();

    // Whether the calling thread has a trap installed.
    static bool IsInstalled();
    // The trap's handler: re-arms itself, then throws for signal 8 and returns for any other signal.
    static void Handler(int signal, int subcode);

    // Discards the floating-point status flags raised so far.
    static void ClearFlags();
    // Tests and clears the flags of invalid operation, division by zero and overflow; while the trap is
    // installed, a raised flag throws FFloatingPointException with subcode 129, 131 or 132.
    static void CheckFlags();
};
