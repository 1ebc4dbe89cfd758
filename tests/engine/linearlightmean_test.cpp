#include "linearlightmean.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TColor meanOf(const std::vector<TColor> &colors)
{
    LinearLightMean::Sum sum;
    for (const TColor c : colors)
        LinearLightMean::add(sum, c);
    return LinearLightMean(int(colors.size())).of(sum);
}

std::vector<TColor> repeated(int count, TColor color) { return std::vector<TColor>(count, color); }

std::vector<TColor> joined(std::vector<TColor> a, const std::vector<TColor> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Linear light of an sRGB level c of 255 is ((c/255 + 0.055) / 1.055)^2.4
// (c/255 / 12.92 at the dark end); a mean is encoded as the level whose
// linear light is nearest, the upper one where it lies exactly halfway.
TEST(LinearLightMean, Means)
{
    const struct {
        const char *name;
        std::vector<TColor> colors;
        TColor mean;
    } cases[] = {
        {"all black", repeated(9, 0x000000), 0x000000},
        {"all white", repeated(4, 0xFFFFFF), 0xFFFFFF},
        // Linear 0.5 is sRGB 0.7354, 187.52 of 255. Levels 187 and 188 are
        // 0.49693 and 0.50289 in linear light, halfway 0.49991: 0.5 is
        // nearer 188, which rounding the code would give too.
        {"half black, half white", joined(repeated(2, 0x000000), repeated(2, 0xFFFFFF)),
         0xBCBCBC},
        // 1/9 = 0.11111 lies between 93 (0.10946) and 94 (0.11193), above
        // their middle (0.11070): 94, where the mean of the codes is 28.
        {"one white among eight black", joined(repeated(8, 0x000000), repeated(1, 0xFFFFFF)),
         0x5E5E5E},
        // 1/64 = 0.015625 lies between 33 (0.015209) and 34 (0.015996),
        // above their middle (0.015602): 34.
        {"one white among 63 black", joined(repeated(63, 0x000000), repeated(1, 0xFFFFFF)),
         0x222222},
        // Red 1/4 between 136 (0.24620) and 137 (0.25016), middle 0.24818:
        // 137 = 0x89. Blue 3/4 between 224 (0.74540) and 225 (0.75294),
        // middle 0.74917: 225 = 0xE1. No green.
        {"each channel on its own", joined(repeated(1, 0x0000FF), repeated(3, 0xFF0000)),
         0xE10089},
        // Two of each of two neighbouring levels: exactly halfway, so the upper.
        {"halfway between 100 and 101", joined(repeated(2, 0x646464), repeated(2, 0x656565)),
         0x656565},
        // Black is 0 in linear light, so half of level 1 is exactly halfway.
        {"halfway between black and 1", {0x000000, 0x010101}, 0x010101},
        // The render hands opaque colours (system colours resolved); any
        // top byte left is not read.
        {"the top byte is not read", repeated(4, TColor(0xFF804020u)), 0x804020},
    };
    for (const auto &c : cases)
        EXPECT_EQ(meanOf(c.colors), c.mean) << c.name;
}

// A level is the nearest to its own linear light, so colours that are all
// the same come back unchanged, for every level and every number of samples
// a pixel can have.
TEST(LinearLightMean, SameColoursComeBackUnchanged)
{
    for (const int count : {1, 4, 9, 25, 64}) {
        for (int level = 0; level < 256; ++level) {
            const TColor color = level | (255 - level) << 8 | ((level * 7) & 0xFF) << 16;
            ASSERT_EQ(meanOf(repeated(count, color)), color) << count << " of " << level;
        }
    }
}

} // namespace
