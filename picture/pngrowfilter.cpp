#include "pngrowfilter.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Sixteen bytes at a time in the compiler's portable vectors: SSE2 here, the
// same source elsewhere.
using Bytes = std::uint8_t __attribute__((vector_size(16)));
constexpr std::size_t kLanes = sizeof(Bytes);
// Before each row: at least the three bytes of the pixel to the left of the
// first, all zero.
constexpr std::size_t kLead = kLanes;

Bytes load(const std::uint8_t *at)
{
    Bytes v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void store(std::uint8_t *at, Bytes v) { std::memcpy(at, &v, sizeof v); }

Bytes saturatedMinus(Bytes x, Bytes y) { return x > y ? x - y : Bytes{}; }
Bytes distance(Bytes x, Bytes y) { return saturatedMinus(x, y) | saturatedMinus(y, x); }

// Paeth's predictor in bytes, without widening: with p = a + b - c,
// |p - a| = |b - c| and |p - b| = |a - c| fit a byte, and |p - c| =
// |(a - c) + (b - c)| is their sum where a and b lie on the same side of c,
// their difference otherwise. A sum past 255 is larger than both others
// anyway, so saturating it keeps every comparison.
Bytes paeth(Bytes a, Bytes b, Bytes c)
{
    const Bytes pa = distance(b, c);
    const Bytes pb = distance(a, c);
    const Bytes sameSide = (b >= c) == (a >= c);
    Bytes sum = pa + pb;
    sum |= sum < pa;
    const Bytes pc = sameSide ? sum : distance(pa, pb);
    return ((pa <= pb) & (pa <= pc)) ? a : (pb <= pc ? b : c);
}

// How often a byte differs from the one before it.
std::size_t breaks(const std::uint8_t *bytes, std::size_t size)
{
    std::size_t count = 0;
    std::size_t x = 1;
    while (x + kLanes <= size) {
        // Counted in bytes, which hold 255 before they wrap.
        Bytes counts{};
        const std::size_t end = std::min(size - kLanes + 1, x + 255 * kLanes);
        for (; x < end; x += kLanes)
            counts -= load(bytes + x) != load(bytes + x - 1);
        for (std::size_t lane = 0; lane < kLanes; ++lane)
            count += counts[lane];
    }
    for (; x < size; ++x)
        count += bytes[x] != bytes[x - 1];
    return count;
}

constexpr PngRowFilter::FilterType kTried[] = {PngRowFilter::None, PngRowFilter::Sub,
                                               PngRowFilter::Up, PngRowFilter::Paeth};

} // namespace

PngRowFilter::PngRowFilter(int width) : rowBytes_(std::size_t(width) * 3)
{
    for (auto &row : rows_)
        row.assign(kLead + rowBytes_ + kLanes, 0);
    for (std::size_t f = 0; f < std::size(kTried); ++f) {
        candidates_[f].assign(1 + rowBytes_ + kLanes, 0);
        candidates_[f][0] = kTried[f];
    }
}

std::span<std::uint8_t> PngRowFilter::nextRow()
{
    current_ ^= 1;
    return {rows_[current_].data() + kLead, rowBytes_};
}

std::span<const std::uint8_t> PngRowFilter::filtered()
{
    const std::uint8_t *row = rows_[current_].data() + kLead;
    const std::uint8_t *above = rows_[current_ ^ 1].data() + kLead;
    std::uint8_t *none = candidates_[0].data() + 1;
    std::uint8_t *sub = candidates_[1].data() + 1;
    std::uint8_t *up = candidates_[2].data() + 1;
    std::uint8_t *paethed = candidates_[3].data() + 1;
    // Past the row's end the bytes are whatever the room after it holds;
    // they are computed and never used.
    for (std::size_t x = 0; x < rowBytes_; x += kLanes) {
        const Bytes v = load(row + x);
        const Bytes left = load(row + x - 3);
        const Bytes upper = load(above + x);
        store(none + x, v);
        store(sub + x, v - left);
        store(up + x, v - upper);
        store(paethed + x, v - paeth(left, upper, load(above + x - 3)));
    }
    // The first of equal counts: the cheaper filter for the decoder.
    std::size_t best = 0;
    std::size_t fewest = std::numeric_limits<std::size_t>::max();
    for (std::size_t f = 0; f < std::size(kTried); ++f) {
        const std::size_t count = breaks(candidates_[f].data() + 1, rowBytes_);
        if (count < fewest) {
            fewest = count;
            best = f;
        }
    }
    return {candidates_[best].data(), 1 + rowBytes_};
}

void PngRowFilter::predictPaeth(std::span<const std::uint8_t> left,
                                std::span<const std::uint8_t> above,
                                std::span<const std::uint8_t> upperLeft,
                                std::span<std::uint8_t> predictions)
{
    std::size_t x = 0;
    for (; x + kLanes <= predictions.size(); x += kLanes)
        store(predictions.data() + x, paeth(load(left.data() + x), load(above.data() + x),
                                            load(upperLeft.data() + x)));
    // The tail through a block of its own, so that it runs the same code.
    if (x < predictions.size()) {
        std::uint8_t a[kLanes] = {}, b[kLanes] = {}, c[kLanes] = {}, p[kLanes];
        const std::size_t rest = predictions.size() - x;
        std::memcpy(a, left.data() + x, rest);
        std::memcpy(b, above.data() + x, rest);
        std::memcpy(c, upperLeft.data() + x, rest);
        store(p, paeth(load(a), load(b), load(c)));
        std::memcpy(predictions.data() + x, p, rest);
    }
}
