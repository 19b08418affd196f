#pragma once
// Window timers: numbered per window, periodic until killed, restartable (setting a running id restarts it).
// The service is replaceable so tests drive time by hand.

#include <map>
#include <memory>
#include <utility>

class TTimerOwner {
public:
    TTimerOwner() = default;
    virtual ~TTimerOwner();
    TTimerOwner(const TTimerOwner&) = delete;
    TTimerOwner& operator=(const TTimerOwner&) = delete;

    // SetTimer on a running id restarts it with the new period.
    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);
    // Called at each tick of a running timer.
    virtual void EvTimer(int /*id*/) {}
};

class ITimerService {
public:
    virtual ~ITimerService() = default;
    virtual void Start(TTimerOwner* owner, int id, int milliseconds) = 0;
    virtual void Kill(TTimerOwner* owner, int id) = 0;
    virtual void KillAll(TTimerOwner* owner) = 0;
};

// Never null: the Qt timer service unless another is installed.
ITimerService& TimerService();
ITimerService* SetTimerService(ITimerService* service);

// Time by hand: timers tick only when the test advances the clock. Installs itself for its lifetime.
class ManualTimerService final : public ITimerService {
public:
    ManualTimerService();
    ~ManualTimerService() override;
    void Start(TTimerOwner* owner, int id, int milliseconds) override;
    void Kill(TTimerOwner* owner, int id) override;
    void KillAll(TTimerOwner* owner) override;

    // Moves the clock on, delivering every tick that falls due, in time order.
    void Advance(long long milliseconds);
    long long Now() const { return now; }
    bool IsRunning(TTimerOwner* owner, int id) const { return timers.count({owner, id}) != 0; }

private:
    struct Timer {
        int period;
        long long due;
    };
    std::map<std::pair<TTimerOwner*, int>, Timer> timers;
    long long now = 0;
    ITimerService* previous;
};
