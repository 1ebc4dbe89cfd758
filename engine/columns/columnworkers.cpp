/*
 * Hands a render's columns to the calling thread in column order, while worker threads, and the
 * caller when its column is not ready, compute runs of neighbouring columns ahead. Computed
 * columns wait in a ring of slots. claimLocked hands out runs under the mutex, never further ahead
 * than the ring holds and never past the first failed column. Workers sleep on spaceFreed_ until a
 * take frees room, and the caller sleeps on columnReady_ until a worker stores a run.
 */
#include "columnworkers.h"

#include <algorithm>
#include <system_error>

// The ring holds runLength x (4 per thread + 4) columns: 4 threads with runs of 8 give 8 x 20 =
// 160 slots.
ColumnWorkers::ColumnWorkers(const ColumnFrame &frame, int threads)
    : frame_(frame), runLength_(frame.runLength()), callerRun_(runLength_),
      slots_(static_cast<size_t>(runLength_ * (4 * (threads > 1 ? threads : 1) + 4))),
      firstFailed_(frame.columns())
{
    try {
        for (int t = 1; t < threads; ++t)
            threads_.emplace_back(&ColumnWorkers::work, this);
    } catch (const std::system_error &) {
        // Fewer workers still give every column: the calling thread computes.
    }
}

ColumnWorkers::~ColumnWorkers()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so a worker between its claim check and its wait cannot miss the
        // notify below.
        stopping_ = true;
    }
    spaceFreed_.notify_all();
    for (std::thread &t : threads_)
        t.join();
}

void ColumnWorkers::takeNext(ComputedColumn &out)
{
    const int c = nextToTake_;
    std::unique_lock lock(mutex_);
    for (;;) {
        Slot &slot = slots_[c % slots_.size()];
        if (slot.ready) {
            std::swap(out, slot.column);
            slot.ready = false;
            ++nextToTake_;
            lock.unlock();
            spaceFreed_.notify_all();
            return;
        }
        const int mine = claimLocked();
        if (mine < 0) {
            columnReady_.wait(lock);
            continue;
        }
        lock.unlock();
        // The target may have painted since this thread last computed.
        clearUpperVectorState();
        compute(mine, callerRun_);
        lock.lock();
        const int length = runAt(mine);
        // A run starting at the wanted column hands its first column straight to out and stores
        // the rest. A later run is stored whole, and the loop looks again.
        if (mine == c) {
            std::swap(out, callerRun_[0]);
            if (out.error && c < firstFailed_)
                firstFailed_ = c;
            ++nextToTake_;
        }
        for (int q = mine == c ? 1 : 0; q < length; ++q)
            storeLocked(mine + q, callerRun_[q]);
        if (mine == c) {
            lock.unlock();
            spaceFreed_.notify_all();
            return;
        }
    }
}

void ColumnWorkers::work()
{
    // A new thread starts with its creator's vector state, which painting
    // may have left dirty.
    clearUpperVectorState();
    std::vector<ComputedColumn> run(runLength_);
    for (;;) {
        int c;
        {
            std::unique_lock lock(mutex_);
            // Returns once no claim can ever succeed again; otherwise waits for a take to free
            // slots.
            while ((c = claimLocked()) < 0) {
                if (stopping_ || nextToCompute_ >= frame_.columns()
                    || nextToCompute_ > firstFailed_)
                    return;
                spaceFreed_.wait(lock);
            }
        }
        compute(c, run);
        {
            std::lock_guard lock(mutex_);
            for (int q = 0; q < runAt(c); ++q)
                storeLocked(c + q, run[q]);
        }
        columnReady_.notify_one();
    }
}

int ColumnWorkers::claimLocked()
{
    const int c = nextToCompute_;
    // The whole run must fit in slots whose columns have been taken: with 160 slots and
    // nextToTake_ at 0, a run from 152 fits and a run from 160 waits.
    if (stopping_ || c >= frame_.columns() || c > firstFailed_
        || c + runAt(c) > nextToTake_ + static_cast<int>(slots_.size()))
        return -1;
    nextToCompute_ += runAt(c);
    return c;
}

int ColumnWorkers::runAt(int c) const
{
    // The last run may be shorter: 201 columns in runs of 8 leave one column at 200.
    return std::min(runLength_, frame_.columns() - c);
}

void ColumnWorkers::compute(int c, std::vector<ComputedColumn> &run) const
{
    const int length = runAt(c);
    try {
        // Column numbers from 0 become grid indices from -halfColumns: with 201 columns, c = 0 is
        // i = -100.
        frame_.compute(c - (frame_.columns() - 1) / 2, length, run.data());
    } catch (...) {
        // Only running out of memory gets here; the calling thread rethrows it.
        for (int q = 0; q < length; ++q) {
            run[q].samples = 0;
            run[q].error = std::current_exception();
            run[q].failedBeforeProgress = true;
        }
    }
}

void ColumnWorkers::storeLocked(int c, ComputedColumn &column)
{
    if (column.error && c < firstFailed_)
        firstFailed_ = c;
    Slot &slot = slots_[c % slots_.size()];
    // The swap leaves the caller holding the slot's already-taken column, whose buffers the next
    // compute reuses.
    std::swap(slot.column, column);
    slot.ready = true;
}
