#pragma once
// What a calculation needs to spread its work over threads: the thread count, a gauge and message boxes
// for the threads that may not touch the real ones, and a copy of the run that each thread opens as a
// database of its own.

#include "platform/base/MessageBox.h"
#include "platform/base/ProgressGauge.h"
#include "platform/objdb/PtBase.h"
#include "platform/objdb/PtSet.h"

#include <atomic>
#include <cfenv>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// QAR_CALC_THREADS when it names a positive count, else one thread per core.
int CalculationThreadCount();

// The first member of an all-set, held; nullptr when there is none.
template <class T> T* FirstOf(PtBase* db) {
    PtAllSet<T> all(db);
    T* object = nullptr;
    if (all.Get(object, 0, PtFromStart) != PtOK)
        return nullptr;
    object->Retain();
    all.PutBack(object);
    return object;
}

// The detail line a calculation thread last set and the work it was set for, for the calling thread to
// show while it waits for that work.
class WorkerDetail {
public:
    void Set(const std::string& value) {
        std::lock_guard<std::mutex> lock(mutex);
        text = value;
    }
    std::string Get() const {
        std::lock_guard<std::mutex> lock(mutex);
        return text;
    }
    std::atomic<std::size_t> work{std::size_t(-1)};

private:
    mutable std::mutex mutex;
    std::string text;
};

// The gauge of a calculation thread: shows nothing itself but keeps its detail line, and answers Cancel
// once the calling thread set cancelled.
class WorkerGauge final : public IProgressGauge {
public:
    WorkerGauge(const std::atomic<bool>& cancelled, WorkerDetail& detail)
        : cancelled(cancelled), detail(detail) {}
    void SetMessageText(const std::string&) override {}
    void SetDetailText(const std::string& text) override { detail.Set(text); }
    void SetRange(int, int) override {}
    void EnableOkButton(bool) override {}
    void EnableCancelButton(bool) override {}
    void Show(bool) override {}
    int Step(int, int, bool) override { return Result(); }
    int Result() const override { return cancelled.load(std::memory_order_relaxed) ? 2 : 0; }

private:
    const std::atomic<bool>& cancelled;
    WorkerDetail& detail;
};

// While it is installed, a box asked for on another thread than the one that installed it is held and
// answered with its default button; ShowHeld shows the held boxes, in the order they came, from the
// installing thread.
class HeldMessageBoxes final : public IMessageBoxService {
public:
    HeldMessageBoxes();
    ~HeldMessageBoxes() override;
    HeldMessageBoxes(const HeldMessageBoxes&) = delete;
    HeldMessageBoxes& operator=(const HeldMessageBoxes&) = delete;

    int Show(HWND owner, std::string_view text, std::string_view caption, unsigned style) override;
    void Beep(unsigned type) override;
    void ShowHeld();

private:
    struct Box {
        HWND owner;
        std::string text, caption;
        unsigned style;
    };
    IMessageBoxService& shown;
    IMessageBoxService* previous;
    std::thread::id owner = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<Box> held;
};

// A copy of a run's database files in a temporary folder, made when the run has no transaction open, so
// the calculation threads read what the run has stored and never contend with the stores of the calling
// thread. It is thrown away with the object, so nothing of it is synchronised to disk.
class RunSnapshot {
public:
    explicit RunSnapshot(PtBase& db);
    // A copy of another snapshot's files.
    explicit RunSnapshot(const std::string& fromFolder);
    ~RunSnapshot();
    RunSnapshot(const RunSnapshot&) = delete;
    RunSnapshot& operator=(const RunSnapshot&) = delete;
    bool Made() const { return !folder.empty(); }
    const std::string& Folder() const { return folder; }
    // Not made for want of room in the temporary folder.
    bool NoRoom() const { return noRoom; }

private:
    std::string folder;
    bool noRoom = false;
};

// Why the calculation threads' copies did not serve, when fewer than two did.
enum class CopyTrouble { None, NoRoom, NotMade, NotOpened };

// One copy of the run for each calculation thread, all made on the calling thread before the threads
// start: the first from the run, the others from the first. Handing out identities writes to a thread's
// database, and writers sharing one file would find it busy. A copy that cannot be made costs one thread,
// so fewer copies are made than asked for when the temporary folder takes no more.
class RunCopies {
public:
    RunCopies(PtBase& db, int count);
    RunCopies(const RunCopies&) = delete;
    RunCopies& operator=(const RunCopies&) = delete;
    int Count() const { return int(copies.size()); }
    const RunSnapshot& At(int i) const { return *copies[std::size_t(i)]; }
    // A copy was asked for and could not be made.
    bool Short() const { return trouble != CopyTrouble::None; }
    // None when every copy asked for was made; else why the last that failed could not be.
    CopyTrouble Trouble() const { return trouble; }

private:
    std::vector<std::unique_ptr<RunSnapshot>> copies;
    CopyTrouble trouble = CopyTrouble::None;
};

// Fewer than two of the calculation threads' copies could be made or opened: the calculation runs on the
// calling thread only, and the user is told why once it ended.
std::string OneThreadNote(CopyTrouble trouble = CopyTrouble::NoRoom);

// A calculation thread's own database, opened on its own copy of the run.
class ThreadDatabase {
public:
    ThreadDatabase(const RunSnapshot& copy, PtDictionary* dictionary);
    ~ThreadDatabase();
    ThreadDatabase(const ThreadDatabase&) = delete;
    ThreadDatabase& operator=(const ThreadDatabase&) = delete;
    // PtOK, or the code that kept it from opening.
    int16 Status() const { return status; }
    PtBase* Get() { return &base; }

private:
    PtBase base;
    int16 status = PtOK;
};

// Starts count threads running body(thread number); joins them when it goes. Each thread computes in the
// floating-point environment of the thread that started it (rounding, precision, exception masks), with
// its status flags clear, so a receiver's bits do not depend on the thread it fell to.
class WorkerThreads {
public:
    template <class Body> WorkerThreads(int count, Body body) {
        std::fenv_t environment;
        std::fegetenv(&environment);
        threads.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i)
            threads.emplace_back([environment, body, i] {
                std::fesetenv(&environment);
                std::feclearexcept(FE_ALL_EXCEPT);
                body(i);
            });
    }
    ~WorkerThreads() { Join(); }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    void Join() {
        for (std::thread& t : threads)
            if (t.joinable())
                t.join();
    }

private:
    std::vector<std::thread> threads;
};
