/*
 * Runs a queue of nodes shared by the caller and the worker threads, all of it guarded by one
 * mutex. The caller goes Start, Add, Wait, End for each batch and Finish once at the end; the
 * workers sleep on work and report on done. Only the evaluation itself runs unlocked, on each
 * thread's own calculator.
 */
#include "CALCSND/contour/ContourThreads.h"

#include "CALCSND/contour/ContourCalculator.h"
#include "platform/base/FloatTrap.h"

ContourNodeThreads::ContourNodeThreads(PtBase& db, PtDictionary* dictionary,
                                       const ContourCalculator& calculator, int count) {
    if (count < 2 || !dictionary)
        return;
    copies = std::make_unique<RunCopies>(db, count);
    if (copies->Count() < 2) {
        trouble = copies->Trouble();
        return;
    }
    count = copies->Count();
    threads = std::make_unique<WorkerThreads>(
        count, [this, dictionary, &calculator](int i) { Work(copies->At(i), dictionary, calculator); });
    std::unique_lock<std::mutex> lock(mutex);
    // Waits for each thread to report, since Work reads the caller's calculator only until then.
    done.wait(lock, [&] { return setUp + failed == count; });
    // A thread that could not set itself up takes no node: it costs one thread, down to the calling
    // thread alone.
    running = setUp >= 2;
    if (!running)
        trouble = CopyTrouble::NotOpened;
}

ContourNodeThreads::~ContourNodeThreads() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
    }
    work.notify_all();
    threads.reset();
}

void ContourNodeThreads::Work(const RunSnapshot& copy, PtDictionary* dictionary,
                              const ContourCalculator& calculator) {
    FFloatExceptionHandler trap;
    trap.Install();
    ThreadDatabase database(copy, dictionary);
    std::unique_ptr<ContourCalculator> own;
    try {
        if (database.Status() == PtOK)
            own = calculator.CopyFor(database.Get());
    } catch (...) {
        own.reset();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++(own ? setUp : failed);
    }
    done.notify_all();

    std::unique_lock<std::mutex> lock(mutex);
    while (own) {
        // Nodes still queued are left when quit is set, as quit is tested before one is taken.
        work.wait(lock, [&] { return quit || next < nodes.size(); });
        if (quit)
            break;
        Node& node = nodes[next++];
        ++busy;
        lock.unlock();
        try {
            // The calculator only counts failures, so a change in the count, say from 3 to 4,
            // marks this node.
            const int32 failedBefore = own->failedNodes;
            node.value = own->EvaluatePoint(node.x, node.y, node.z);
            node.failed = own->failedNodes != failedBefore;
        } catch (...) {
            // The node still becomes ready, so Wait returns and the caller can look at failure.
            node.failure = std::current_exception();
        }
        lock.lock();
        node.ready = true;
        --busy;
        done.notify_all();
    }
    if (own)
        exceptions += own->exceptionCount;
    lock.unlock();
    own.reset(); // the copy and what it holds are thrown away
}

void ContourNodeThreads::Start() {
    std::lock_guard<std::mutex> lock(mutex);
    // Invalidates references from Wait, and no thread may still be busy with a node.
    nodes.clear();
    next = 0;
}

std::size_t ContourNodeThreads::Add(double x, double y, double z) {
    std::size_t k = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        k = nodes.size();
        Node& node = nodes.emplace_back();
        node.x = x;
        node.y = y;
        node.z = z;
    }
    work.notify_one();
    return k;
}

const ContourNodeThreads::Node& ContourNodeThreads::Wait(std::size_t k) {
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return nodes[k].ready; });
    return nodes[k];
}

void ContourNodeThreads::End() {
    std::unique_lock<std::mutex> lock(mutex);
    // Makes the queue look used up. Nodes skipped here never become ready, so they must not be
    // waited for.
    next = nodes.size();
    done.wait(lock, [&] { return busy == 0; });
}

int ContourNodeThreads::Finish() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
    }
    work.notify_all();
    // Each thread adds its count on its way out, so the total is complete only after the join.
    if (threads)
        threads->Join();
    std::lock_guard<std::mutex> lock(mutex);
    return exceptions;
}
