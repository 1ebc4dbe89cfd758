#pragma once

#include <algorithm>
#include <atomic>

// Whether the vector kernels' cycle check is likely to pay in a render's
// next run of columns. The check adds some 10 to 20 % to every step, and it
// gains only where orbits repeat exactly; neighbouring columns are alike. So
// a run is checked when the last checked run ended some sample on a repeat,
// and some runs are checked anyway to find out again: every 8th column on
// its own, every 2nd run of 4 columns or more. Only the speed depends on
// it, never a count: threads share it unordered.
class CycleCheckHint {
public:
    // The run of the grid's columns i ... i + columns - 1 (i from -N), the
    // runs all of that length.
    bool worthChecking(int i, int columns) const
    {
        const int span = std::max(2, kProbeColumns / columns) * columns;
        const int place = ((i % span) + span) % span;
        return repeatsSeen_.load(std::memory_order_relaxed) || place == 0
            || place > span - columns;
    }
    // After a checked run: how many of its samples ended on a repeat.
    void noteChecked(int repeats) { repeatsSeen_.store(repeats > 0, std::memory_order_relaxed); }

private:
    static constexpr int kProbeColumns = 8;
    std::atomic<bool> repeatsSeen_{true};
};
