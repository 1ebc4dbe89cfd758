#pragma once

#include "columnframe.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Computes a render's columns on the calling thread and on a few worker
// threads, and hands them to the calling thread strictly in column order.
// Each thread takes a run of the frame's run length at a time. Computing
// stays a bounded number of columns ahead of the hand-over. The destructor
// stops and joins the workers, so no arithmetic outlives the render,
// whatever ended it.
class ColumnWorkers {
public:
    // threads counts the calling thread: 1 starts no worker.
    ColumnWorkers(const ColumnFrame &frame, int threads);
    ~ColumnWorkers();
    ColumnWorkers(const ColumnWorkers &) = delete;
    ColumnWorkers &operator=(const ColumnWorkers &) = delete;

    // The next column in order. While a worker still has it, the calling
    // thread computes a later one rather than wait, so that every thread
    // stays busy and a wake-up is seldom needed.
    void takeNext(ComputedColumn &out);

private:
    struct Slot {
        ComputedColumn column;
        bool ready = false;
    };

    void work();
    // With the lock held: the first column of the next run to compute, or -1
    // if none may start.
    int claimLocked();
    int runAt(int c) const;  // the length of the run from column c
    // The run from column c into run[0 ...].
    void compute(int c, std::vector<ComputedColumn> &run) const;
    void storeLocked(int c, ComputedColumn &column);

    const ColumnFrame &frame_;
    const int runLength_;
    std::vector<ComputedColumn> callerRun_;  // the calling thread's
    std::mutex mutex_;
    std::condition_variable spaceFreed_;
    std::condition_variable columnReady_;
    std::vector<Slot> slots_;  // column c lives in slot c % size while in flight
    int nextToCompute_ = 0;
    int nextToTake_ = 0;
    int firstFailed_;  // no column after one that failed is needed
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
