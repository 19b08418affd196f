/*
 * Runs numbered periodic timers for their owners through a replaceable service, keyed by owner and
 * id so that two owners can use the same number. TTimerOwner forwards to whichever service is
 * current: the Qt one, which ticks from the event loop, or a ManualTimerService, which ticks
 * inside Advance. Both deliver through EvTimer, and an owner's destructor removes its timers from
 * the current service.
 */
#include "platform/gui/Timers.h"

#include <QTimer>

namespace {

class QtTimerService final : public ITimerService {
public:
    void Start(TTimerOwner* owner, int id, int ms) override {
        auto& slot = timers[{owner, id}];
        if (!slot) {
            slot = std::make_unique<QTimer>();
            // Connected once, when the timer is created; a restart reuses the connection, so one
            // timeout still means one tick.
            QObject::connect(slot.get(), &QTimer::timeout, [owner, id] { owner->EvTimer(id); });
        }
        // Periods below 1 ms become 1, as a QTimer interval of 0 would fire on each pass of the
        // event loop.
        slot->start(ms < 1 ? 1 : ms);
    }
    void Kill(TTimerOwner* owner, int id) override {
        auto it = timers.find({owner, id});
        if (it != timers.end()) {
            // The timer may be killed from its own tick; let Qt delete it afterwards.
            it->second->stop();
            it->second.release()->deleteLater();
            timers.erase(it);
        }
    }
    void KillAll(TTimerOwner* owner) override {
        for (auto it = timers.begin(); it != timers.end();) {
            if (it->first.first == owner) {
                it->second->stop();
                it->second.release()->deleteLater();
                it = timers.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    std::map<std::pair<TTimerOwner*, int>, std::unique_ptr<QTimer>> timers;
};

QtTimerService& QtTimers() {
    static QtTimerService* service = new QtTimerService; // outlives every window
    return *service;
}

ITimerService* installed = nullptr;

} // namespace

ITimerService& TimerService() {
    return installed ? *installed : QtTimers();
}
ITimerService* SetTimerService(ITimerService* service) {
    return std::exchange(installed, service);
}

TTimerOwner::~TTimerOwner() {
    TimerService().KillAll(this);
}
void TTimerOwner::SetTimer(int id, int ms) {
    TimerService().Start(this, id, ms);
}
void TTimerOwner::KillTimer(int id) {
    TimerService().Kill(this, id);
}

// The service replaced here is put back on destruction, so nested instances must be destroyed in
// reverse order.
ManualTimerService::ManualTimerService() : previous(SetTimerService(this)) {}
ManualTimerService::~ManualTimerService() {
    SetTimerService(previous);
}

void ManualTimerService::Start(TTimerOwner* owner, int id, int ms) {
    timers[{owner, id}] = {ms < 1 ? 1 : ms, now + (ms < 1 ? 1 : ms)};
}
void ManualTimerService::Kill(TTimerOwner* owner, int id) {
    timers.erase({owner, id});
}
void ManualTimerService::KillAll(TTimerOwner* owner) {
    for (auto it = timers.begin(); it != timers.end();)
        it = it->first.first == owner ? timers.erase(it) : std::next(it);
}

// Timers of 30 and 50 ms started at 0 tick at 30, 50, 60, 90 and 100 on Advance(100). The search
// starts afresh after each tick, because EvTimer may have changed the map.
void ManualTimerService::Advance(long long ms) {
    const long long end = now + ms;
    while (true) {
        // The earliest due timer; ties go in (owner, id) order.
        auto next = timers.end();
        for (auto it = timers.begin(); it != timers.end(); ++it)
            if (it->second.due <= end && (next == timers.end() || it->second.due < next->second.due))
                next = it;
        if (next == timers.end())
            break;
        now = next->second.due;
        // Rescheduled, and owner and id copied, before the call: afterwards the entry may no
        // longer exist.
        next->second.due += next->second.period;
        TTimerOwner* owner = next->first.first;
        const int id = next->first.second;
        owner->EvTimer(id); // may kill or restart timers, or destroy the owner
    }
    now = end;
}
