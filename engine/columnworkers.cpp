/*
 * Hands a render's columns, one at a time and in order, to the calling thread, while worker
 * threads compute later columns into a ring of slots. claimLocked gives out the next column under
 * the mutex, but not one that would reuse an untaken slot or that lies past the first failure.
 * Workers wait on spaceFreed_ and the caller waits on columnReady_. When its column is still
 * unclaimed, or a later one is free, the caller computes it itself.
 */
#include "columnworkers.h"

#include <system_error>

ColumnWorkers::ColumnWorkers(const ColumnFrame &frame, int threads)
    : frame_(frame), slots_(static_cast<size_t>(4 * (threads > 1 ? threads : 1) + 4)),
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
        // The wanted column is computed straight into out, skipping the ring; any later column
        // goes through a slot, and the loop checks again.
        if (mine == c) {
            compute(c, out);
            lock.lock();
            if (out.error && c < firstFailed_)
                firstFailed_ = c;
            ++nextToTake_;
            lock.unlock();
            spaceFreed_.notify_all();
            return;
        }
        ComputedColumn later;
        compute(mine, later);
        lock.lock();
        storeLocked(mine, later);
    }
}

void ColumnWorkers::work()
{
    // A new thread starts with its creator's vector state, which painting
    // may have left dirty.
    clearUpperVectorState();
    ComputedColumn column;
    for (;;) {
        int c;
        {
            std::unique_lock lock(mutex_);
            while ((c = claimLocked()) < 0) {
                // Returns once no claim can ever succeed again; otherwise waits for a take to free
                // a slot.
                if (stopping_ || nextToCompute_ >= frame_.columns()
                    || nextToCompute_ > firstFailed_)
                    return;
                spaceFreed_.wait(lock);
            }
        }
        compute(c, column);
        {
            std::lock_guard lock(mutex_);
            storeLocked(c, column);
        }
        columnReady_.notify_one();
    }
}

int ColumnWorkers::claimLocked()
{
    const int c = nextToCompute_;
    if (stopping_ || c >= frame_.columns() || c > firstFailed_
        || c >= nextToTake_ + static_cast<int>(slots_.size()))
        return -1;
    ++nextToCompute_;
    return c;
}

void ColumnWorkers::compute(int c, ComputedColumn &out) const
{
    try {
        // Column numbers from 0 become grid indices from -halfColumns: with 201 columns, c = 0 is
        // i = -100.
        frame_.compute(c - (frame_.columns() - 1) / 2, out);
    } catch (...) {
        // Only running out of memory gets here; the calling thread rethrows it.
        out.samples = 0;
        out.error = std::current_exception();
        out.failedBeforeProgress = true;
    }
}

void ColumnWorkers::storeLocked(int c, ComputedColumn &column)
{
    if (column.error && c < firstFailed_)
        firstFailed_ = c;
    Slot &slot = slots_[c % slots_.size()];
    // The worker gets back the slot's already-taken column and reuses its buffers.
    std::swap(slot.column, column);
    slot.ready = true;
}
