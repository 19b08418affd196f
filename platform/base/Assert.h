#pragma once
// Internal consistency checks: a failure is reported as "Assertion failed: %s, file %s, line %d" and ends
// the program.

#include <functional>

[[noreturn]] void ReportAssertionFailure(const char* expression, const char* file, int line);

// What happens after the report (the default aborts); tests replace it with one that throws. Returns the
// previous action.
using FAssertionAction = std::function<void(const char* text)>;
FAssertionAction SetAssertionAction(FAssertionAction action);

#define QAR_ASSERT(expr) ((expr) ? void(0) : ReportAssertionFailure(#expr, __FILE__, __LINE__))
