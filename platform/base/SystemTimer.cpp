/*
 * Hands out the installed timer service, or else an idle ManualTimers built on first use with
 * install off, so it does not install itself.
 */
#include "platform/base/SystemTimer.h"

#include "platform/base/ScriptedServices.h"

namespace {
ManualTimers& Idle() {
    static ManualTimers idle(false);
    return idle;
}
ISystemTimerService* current = nullptr;
} // namespace

ISystemTimerService& SystemTimerService() {
    return current ? *current : Idle();
}

ISystemTimerService* SetSystemTimerService(ISystemTimerService* service) {
    ISystemTimerService* previous = current;
    current = service;
    return previous;
}
