/*
 * Compares a view read back with the one written, field by field, through gtest expectations that
 * go on after a failure, so one call reports every field that differs.
 */
#pragma once

#include "savedview.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

// Bit for bit: -0.0 is not 0.0 here, and a double one step off is not the
// same view.
inline void expectSameView(const SavedView &read, const SavedView &written)
{
    // Comparing bit patterns also lets two NaNs with the same bits match, where == on doubles
    // never would.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read.params.x),
              std::bit_cast<std::uint64_t>(written.params.x));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read.params.y),
              std::bit_cast<std::uint64_t>(written.params.y));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read.params.w),
              std::bit_cast<std::uint64_t>(written.params.w));
    EXPECT_EQ(read.params.iterationLimit, written.params.iterationLimit);
    EXPECT_EQ(read.params.colorNumber, written.params.colorNumber);
    EXPECT_EQ(read.switches.mode, written.switches.mode);
    EXPECT_EQ(read.switches.detailed, written.switches.detailed);
    EXPECT_EQ(read.switches.width, written.switches.width);
    EXPECT_EQ(read.switches.height, written.switches.height);
    EXPECT_EQ(read.switches.supersample, written.switches.supersample);
}
