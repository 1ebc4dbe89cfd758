#pragma once

#include <atomic>

// Whether the vector kernels' cycle check is likely to pay in a render's
// next column. The check adds some 10 to 20 % to every step, and it gains
// only where orbits repeat exactly; neighbouring columns are alike. So a
// column is checked when the last checked column ended some sample on a
// repeat, and every kProbeEvery-th column is checked to find out again.
// Only the speed depends on it, never a count: threads share it unordered.
class CycleCheckHint {
public:
    // Column index i of the grid (from -N).
    bool worthChecking(int i) const
    {
        return repeatsSeen_.load(std::memory_order_relaxed) || i % kProbeEvery == 0;
    }
    // After a checked column: how many of its samples ended on a repeat.
    void noteChecked(int repeats) { repeatsSeen_.store(repeats > 0, std::memory_order_relaxed); }

private:
    static constexpr int kProbeEvery = 8;
    std::atomic<bool> repeatsSeen_{true};
};
