#pragma once

#include <bit>
#include <cstdint>

// Brent's cycle detection on an orbit's state z = (re, im). Every loop that
// uses it is a pure function of z and fixed constants, so once z comes back
// bit for bit the orbit repeats for ever: every later step is one already
// taken, which neither stopped nor raised an error, and the sample's count is
// the limit + 1. The state is compared after every step that did not end the
// sample, and saved again at the steps 1, 2, 4, 8, ... after its start, so
// the gap between the saved and the current state grows until it reaches a
// multiple of the period of any cycle the orbit falls into.
//
// Bits, not ==: a NaN never equals itself and -0 equals +0. A saved state is
// always finite here (each loop ends a sample at the step after a value
// leaves the double range, before any comparison), but comparing bits needs
// no such argument.
class CycleWatch {
public:
    CycleWatch(double re, double im) { save(re, im); }

    // After step k (from 1) left the orbit at z without ending the sample:
    // true when z repeats the saved state.
    bool repeats(double re, double im, std::int64_t k)
    {
        if (std::bit_cast<std::uint64_t>(re) == savedRe_
            && std::bit_cast<std::uint64_t>(im) == savedIm_)
            return true;
        if (k == nextSave_) {
            save(re, im);
            nextSave_ = 2 * k;
        }
        return false;
    }

private:
    void save(double re, double im)
    {
        savedRe_ = std::bit_cast<std::uint64_t>(re);
        savedIm_ = std::bit_cast<std::uint64_t>(im);
    }

    std::uint64_t savedRe_ = 0;
    std::uint64_t savedIm_ = 0;
    std::int64_t nextSave_ = 1;
};
