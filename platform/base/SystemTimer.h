#pragma once
// Window-less system timers: the callback gets the timer's id at every tick until the timer is killed.

#include <functional>

using FTimerCallback = std::function<void(unsigned id)>;

class ISystemTimerService {
public:
    virtual ~ISystemTimerService() = default;
    // Starts a timer of ms milliseconds; gives its id (never 0), or 0 when no timer can be had.
    virtual unsigned SetTimer(unsigned ms, FTimerCallback callback) = 0;
    virtual void KillTimer(unsigned id) = 0;
};

// Never null. Without an installed service timers are kept but never tick (ManualTimers can fire them).
ISystemTimerService& SystemTimerService();
ISystemTimerService* SetSystemTimerService(ISystemTimerService* service);

inline unsigned SetSystemTimer(unsigned ms, FTimerCallback callback) {
    return SystemTimerService().SetTimer(ms, std::move(callback));
}
inline void KillSystemTimer(unsigned id) {
    SystemTimerService().KillTimer(id);
}
