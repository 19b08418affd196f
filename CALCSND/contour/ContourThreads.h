#pragma once
// Contour nodes evaluated on calculation threads: each thread has its own copy of the run and its own copy
// of the calculator; the grid takes the values back in node order, so the grid file is the one a single
// thread writes.

#include "CALCSND/CalcThreads.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

class ContourCalculator;

class ContourNodeThreads {
public:
    struct Node {
        double x = 0.0, y = 0.0, z = 0.0;
        float value = 0.0f;
        std::exception_ptr failure;
        bool ready = false;
        // The evaluation could not read what it needed of the run.
        bool failed = false;
    };

    // Starts count threads over copies of the run in db (which has no transaction open). A copy that cannot
    // be made or opened costs one thread; Running() is false when fewer than two threads could set
    // themselves up, and the nodes stay on the calling thread then.
    ContourNodeThreads(PtBase& db, PtDictionary* dictionary, const ContourCalculator& calculator, int count);
    ~ContourNodeThreads();
    ContourNodeThreads(const ContourNodeThreads&) = delete;
    ContourNodeThreads& operator=(const ContourNodeThreads&) = delete;

    bool Running() const { return running; }
    // Why the threads did not start, when copies were asked for and fewer than two served; None else.
    CopyTrouble Trouble() const { return trouble; }
    // Hands the nodes out to the threads; they stay the caller's until End.
    void Start(std::vector<Node>& nodes);
    // Node k of the started nodes, once evaluated.
    const Node& Wait(std::size_t k);
    // No further node of the started ones is begun; returns when the threads are idle.
    void End();
    // Stops the threads; gives the floating-point faults their calculators counted.
    int Finish();

private:
    void Work(const RunSnapshot& copy, PtDictionary* dictionary, const ContourCalculator& calculator);

    std::mutex mutex;
    std::condition_variable work, done;
    std::vector<Node>* nodes = nullptr;
    std::size_t next = 0;
    int busy = 0;
    int setUp = 0, failed = 0;
    int exceptions = 0;
    bool quit = false;
    bool running = false;
    CopyTrouble trouble = CopyTrouble::None;
    std::unique_ptr<RunCopies> copies;
    std::unique_ptr<WorkerThreads> threads;
};
