#pragma once

#include "tcolor.h"

#include <array>
#include <cstdint>
#include <vector>

// The mean of several colours taken in linear light, as light adds up on
// the screen and in the eye, rather than of their sRGB codes, which would
// darken every fine bright detail. Integers only, so that every machine,
// kernel and thread count gives the same bytes: each 8-bit sRGB level is
// its linear light in units of 2^-48 from a table fixed when the program is
// compiled, the sums are exact, and a mean becomes the level nearest to it
// in linear light, the upper one where it lies exactly halfway. Nearest in
// linear light keeps the light's error smallest, and gives colours that are
// all the same back unchanged.
class LinearLightMean {
public:
    // Linear light of red, green and blue, added up.
    struct Sum {
        std::uint64_t red = 0;
        std::uint64_t green = 0;
        std::uint64_t blue = 0;
    };

    // Means of count colours each, 1 ... 64.
    explicit LinearLightMean(int count);

    // Red in bits 0-7, green 8-15, blue 16-23; the top byte is not read.
    static void add(Sum &sum, TColor color)
    {
        const auto bits = static_cast<std::uint32_t>(color);
        sum.red += kLinear[bits & 0xFF];
        sum.green += kLinear[(bits >> 8) & 0xFF];
        sum.blue += kLinear[(bits >> 16) & 0xFF];
    }

    // The colour of the mean of the count colours added into sum.
    TColor of(const Sum &sum) const;

private:
    std::uint32_t level(std::uint64_t sum) const
    {
        const std::uint64_t key = 2 * sum;
        const std::uint32_t below = belowBucket_[std::size_t(key >> bucketShift_)];
        return below + std::uint32_t(key >= thresholds_[below]);
    }

    static const std::array<std::uint64_t, 256> kLinear;
    // Each midpoint between two neighbouring levels' linear light, times
    // 2 count: twice a sum at or above it is a mean at or above it. The
    // last, never reached, spares a check.
    std::array<std::uint64_t, 256> thresholds_;
    // Twice a sum, shifted right by bucketShift_, picks a bucket narrower
    // than any gap between thresholds, so that past the thresholds below the
    // bucket's start at most one more can lie below the sum: a lookup and
    // one comparison instead of a search, whose branches would go either
    // way at random and cost more than the rest of the mean.
    int bucketShift_ = 0;
    std::vector<std::uint8_t> belowBucket_;
};
