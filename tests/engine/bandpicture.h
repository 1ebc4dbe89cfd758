#pragma once

#include "rendertarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// Whole pictures of a render, by bands or by columns, for comparing the two.

// Keeps the whole picture of a render by bands, in whichever order the
// bands come, the bands in the order they came, and the progress told.
class BandPicture : public BandTarget {
public:
    static constexpr TColor kUnset = -1;  // never a mean, nor a colour these tests draw

    BandPicture(int width, int height)
        : width(width), height(height), colors(std::size_t(width) * height, kUnset),
          handed(std::size_t(height), 0)
    {
    }

    void plotRows(int top, int rows, std::span<const TColor> c) override
    {
        ASSERT_TRUE(top >= 0 && rows > 0 && top + rows <= height) << top << " + " << rows;
        ASSERT_EQ(c.size(), std::size_t(rows) * width);
        std::copy(c.begin(), c.end(), colors.begin() + std::size_t(top) * width);
        for (int y = top; y < top + rows; ++y)
            ++handed[std::size_t(y)];
        bands.emplace_back(top, rows);
    }
    void progress(std::int64_t d, std::int64_t t) override
    {
        EXPECT_GE(d, done);
        EXPECT_TRUE(total < 0 || t == total) << "the total changed";
        done = d;
        total = t;
    }

    TColor at(int x, int y) const { return colors[std::size_t(y) * width + x]; }
    bool everyRowHandedOnce() const
    {
        return std::all_of(handed.begin(), handed.end(), [](int n) { return n == 1; });
    }
    // The rows handed, where the bands came one after the other from the
    // top; -1 where one came out of that order.
    int rowsHandedFromTheTop() const
    {
        int next = 0;
        for (const auto &[top, rows] : bands) {
            if (top != next)
                return -1;
            next += rows;
        }
        return next;
    }

    int width, height;
    std::vector<TColor> colors;
    std::vector<int> handed;                // per row, how often
    std::vector<std::pair<int, int>> bands;  // (top, rows), in the order handed
    std::int64_t done = -1, total = -1;
};

// Keeps the whole picture of a render by columns, to set beside one by
// bands.
class ColumnPicture : public RenderTarget {
public:
    ColumnPicture(int width, int height)
        : width(width), height(height), colors(std::size_t(width) * height, BandPicture::kUnset)
    {
    }
    void plotColumn(int x, int top, std::span<const TColor> c) override
    {
        for (std::size_t r = 0; r < c.size(); ++r)
            colors[(std::size_t(top) + r) * width + x] = c[r];
    }
    void progress(int, int) override {}

    TColor at(int x, int y) const { return colors[std::size_t(y) * width + x]; }

    int width, height;
    std::vector<TColor> colors;
};
