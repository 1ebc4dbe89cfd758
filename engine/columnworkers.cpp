#include "columnworkers.h"

#include <system_error>

ColumnWorkers::ColumnWorkers(const ColumnFrame &frame, int threads)
    : frame_(frame), slots_(static_cast<size_t>(4 * threads + 4)), firstFailed_(frame.columns())
{
    try {
        for (int t = 0; t < threads; ++t)
            threads_.emplace_back(&ColumnWorkers::work, this);
    } catch (const std::system_error &) {
        // Fewer workers (or none: then takeNext computes) still give every column.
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
    if (threads_.empty()) {
        clearUpperVectorState();
        frame_.compute(c - (frame_.columns() - 1) / 2, out);
        ++nextToTake_;
        return;
    }
    {
        std::unique_lock lock(mutex_);
        Slot &slot = slots_[c % slots_.size()];
        columnReady_.wait(lock, [&] { return slot.ready; });
        std::swap(out, slot.column);
        slot.ready = false;
        ++nextToTake_;
    }
    spaceFreed_.notify_all();
}

void ColumnWorkers::work()
{
    // A new thread starts with its creator's vector state, which painting
    // may have left dirty.
    clearUpperVectorState();
    const int n = (frame_.columns() - 1) / 2;
    const int window = static_cast<int>(slots_.size());
    ComputedColumn column;
    for (;;) {
        int c;
        {
            std::unique_lock lock(mutex_);
            spaceFreed_.wait(lock, [&] {
                return stopping_ || nextToCompute_ > firstFailed_
                    || nextToCompute_ >= frame_.columns()
                    || nextToCompute_ < nextToTake_ + window;
            });
            if (stopping_ || nextToCompute_ > firstFailed_ || nextToCompute_ >= frame_.columns())
                return;
            c = nextToCompute_++;
        }
        try {
            frame_.compute(c - n, column);
        } catch (...) {
            // Only running out of memory gets here; the plotting thread rethrows it.
            column.samples = 0;
            column.error = std::current_exception();
            column.failedBeforeProgress = true;
        }
        {
            std::lock_guard lock(mutex_);
            if (column.error && c < firstFailed_)
                firstFailed_ = c;
            Slot &slot = slots_[c % slots_.size()];
            std::swap(slot.column, column);
            slot.ready = true;
        }
        columnReady_.notify_one();
    }
}
