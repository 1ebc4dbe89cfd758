#include "linearlightmean.h"

#include <algorithm>
#include <limits>

namespace {

constexpr double kOne = 0x1p48;  // linear light 1 in the table's units

// x^(1/5) for 0 < x <= 1 by Newton's method from above, which falls towards
// the root until rounding stops it: exact enough, and no library call whose
// last bit could differ between machines.
constexpr double fifthRoot(double x)
{
    double y = 1.0;
    for (;;) {
        const double y4 = (y * y) * (y * y);
        const double next = (4.0 * y + x / y4) / 5.0;
        if (!(next < y))
            return y;
        y = next;
    }
}

// The sRGB transfer function: linear light of level v of 255.
constexpr double linearLight(int v)
{
    const double c = v / 255.0;
    if (c <= 0.04045)
        return c / 12.92;
    const double base = (c + 0.055) / 1.055;
    return (base * base) * fifthRoot(base * base);  // base^2.4
}

constexpr std::array<std::uint64_t, 256> linearTable()
{
    std::array<std::uint64_t, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[std::size_t(v)] = static_cast<std::uint64_t>(linearLight(v) * kOne + 0.5);
    return table;
}

constexpr std::array<std::uint64_t, 256> kTable = linearTable();

// Every level must be its own nearest: the table rises strictly, from black
// to exactly white.
static_assert(kTable[0] == 0 && kTable[255] == std::uint64_t(kOne));
static_assert([] {
    for (std::size_t v = 1; v < kTable.size(); ++v)
        if (kTable[v] <= kTable[v - 1])
            return false;
    return true;
}());

} // namespace

const std::array<std::uint64_t, 256> LinearLightMean::kLinear = kTable;

LinearLightMean::LinearLightMean(int count)
{
    // 64 colours of 2^48 each, doubled, stay far inside 64 bits.
    for (std::size_t v = 0; v + 1 < kLinear.size(); ++v)
        thresholds_[v] = (kLinear[v] + kLinear[v + 1]) * std::uint64_t(count);
    thresholds_.back() = std::numeric_limits<std::uint64_t>::max();

    std::uint64_t narrowestGap = std::numeric_limits<std::uint64_t>::max();
    for (std::size_t v = 0; v + 2 < thresholds_.size(); ++v)
        narrowestGap = std::min(narrowestGap, thresholds_[v + 1] - thresholds_[v]);
    while ((std::uint64_t{2} << bucketShift_) <= narrowestGap)
        ++bucketShift_;
    // Some 6600 buckets whatever the count: the gaps grow with it.
    const std::uint64_t highestKey = 2 * kLinear.back() * std::uint64_t(count);
    belowBucket_.resize(std::size_t(highestKey >> bucketShift_) + 1);
    std::uint8_t below = 0;
    for (std::size_t b = 0; b < belowBucket_.size(); ++b) {
        while (thresholds_[below] <= std::uint64_t(b) << bucketShift_)
            ++below;
        belowBucket_[b] = below;
    }
}

TColor LinearLightMean::of(const Sum &sum) const
{
    return TColor(level(sum.red) | level(sum.green) << 8 | level(sum.blue) << 16);
}
