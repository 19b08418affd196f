#pragma once
// Contour nodes evaluated on calculation threads: each thread has its own copy of the run and its own copy
// of the calculator; the grid takes the values back in node order, so the grid file is the one a single
// thread writes. Nodes are handed out as they are added, so the threads start on the first nodes of a grid
// while the caller still checks the next.

#include "CALCSND/CalcThreads.h"

#include <condition_variable>
#include <deque>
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
    // Begins a batch of nodes, none yet.
    void Start();
    // Adds a node of plan position (x, y) and ground elevation z to the batch, handed out at once; its
    // number in the batch.
    std::size_t Add(double x, double y, double z);
    // Node k of the batch, once evaluated.
    const Node& Wait(std::size_t k);
    // No further node of the batch is begun; returns when the threads are idle.
    void End();
    // Stops the threads; gives the floating-point faults their calculators counted.
    int Finish();

private:
    void Work(const RunSnapshot& copy, PtDictionary* dictionary, const ContourCalculator& calculator);

    std::mutex mutex;
    std::condition_variable work, done;
    // A deque, so that a node being evaluated stays where it is while more are added.
    std::deque<Node> nodes;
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
