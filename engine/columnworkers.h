#pragma once

#include "columnframe.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Computes a render's columns ahead of the thread that plots them, on a few
// worker threads, and hands them over strictly in column order. Workers stay
// a bounded number of columns ahead; the destructor stops and joins them, so
// no arithmetic outlives the render, whatever ended it.
class ColumnWorkers {
public:
    ColumnWorkers(const ColumnFrame &frame, int threads);
    ~ColumnWorkers();
    ColumnWorkers(const ColumnWorkers &) = delete;
    ColumnWorkers &operator=(const ColumnWorkers &) = delete;

    // The next column in order, waiting for it if need be. Computed here when
    // no worker could be started.
    void takeNext(ComputedColumn &out);

private:
    struct Slot {
        ComputedColumn column;
        bool ready = false;
    };

    void work();

    const ColumnFrame &frame_;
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
