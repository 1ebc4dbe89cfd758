#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Filters rows of 8-bit RGB for PNG, one after another, choosing for each
// row the filter whose bytes change least often from one to the next: the
// compressor codes runs of equal bytes, so fewer breaks between runs make a
// shorter file. None, Sub, Up and Paeth are tried; adding Average made no
// difference on these pictures.
class PngRowFilter {
public:
    explicit PngRowFilter(int width);

    // Where the next row's bytes go (R, G, B per pixel), with room for one
    // byte more after them, which is ignored. The row before it is kept;
    // before the first, a row of zeros.
    std::span<std::uint8_t> nextRow();
    // The row last given, filtered against the one before it: the filter's
    // type byte, then its bytes. Valid until the next call of nextRow.
    std::span<const std::uint8_t> filtered();

    // The Paeth predictions from the bytes to the left, above and above to
    // the left, all of the same length.
    static void predictPaeth(std::span<const std::uint8_t> left,
                             std::span<const std::uint8_t> above,
                             std::span<const std::uint8_t> upperLeft,
                             std::span<std::uint8_t> predictions);

    enum FilterType : std::uint8_t { None = 0, Sub = 1, Up = 2, Paeth = 4 };

private:
    std::size_t rowBytes_;
    // Two rows, each with zeros before it (what Sub and Paeth see left of the
    // first pixel) and room after it for the last block of 16.
    std::vector<std::uint8_t> rows_[2];
    int current_ = 0;
    // Each filter's bytes of the current row, after its type byte.
    std::vector<std::uint8_t> candidates_[4];
};
