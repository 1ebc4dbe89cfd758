// The vector kernels and the worker threads against the plain loop: the same
// escape counts, bit for bit, over whole grids, and the same calls on the
// target, including where an error stops the render.
#include "escape.h"
#include "faketarget.h"
#include "floatingpointerror.h"
#include "quadratickernel.h"
#include "render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(KernelVariants, BestIsSupportedAndPlainAlwaysIs)
{
    EXPECT_TRUE(kernelVariantSupported(KernelVariant::Plain));
    EXPECT_TRUE(kernelVariantSupported(bestKernelVariant()));
#if defined(__x86_64__)
    // Every x86-64 CPU has SSE2, so the plain loop is never the best there.
    EXPECT_TRUE(kernelVariantSupported(KernelVariant::Sse2));
    EXPECT_NE(bestKernelVariant(), KernelVariant::Plain);
#endif
}

#if defined(__x86_64__)
// The flags Linux shows for this CPU: it lists AVX2 and AVX-512 only where
// it also saves their registers, so they say on their own which kernels
// this machine must run, and every later test runs each of them.
TEST(KernelVariants, EveryKernelTheSystemReportsRuns)
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line) && line.rfind("flags", 0) != 0) {
    }
    if (line.empty())
        GTEST_SKIP() << "no flags line in /proc/cpuinfo to hold the CPU checks against";
    std::istringstream words(line);
    const std::vector<std::string> flags{std::istream_iterator<std::string>(words), {}};
    const auto has = [&](const char *flag) {
        return std::find(flags.begin(), flags.end(), flag) != flags.end();
    };
    EXPECT_EQ(kernelVariantSupported(KernelVariant::Avx2), has("avx2"));
    EXPECT_EQ(kernelVariantSupported(KernelVariant::Avx512), has("avx512f") && has("avx2"));
    if (!has("avx512f"))
        GTEST_SKIP() << "this CPU lacks AVX-512: the tests run its other kernels only";
}

// Which kernels run for what the CPU reports and the system saves. XCR0 bit
// 1 is the SSE state, 2 the upper halves of the YMM registers, 5 the opmask
// registers, 6 the upper halves of ZMM0-15 and 7 the registers ZMM16-31.
TEST(KernelVariants, CpuChecks)
{
    struct Case {
        const char *name;
        CpuFeatures cpu;  // osxsave, avx, avx2, avx512f, xcr0
        KernelVariant widest;
    } cases[] = {
        {"nothing but SSE2", {false, false, false, false, 0}, KernelVariant::Sse2},
        {"AVX2 and the YMM state saved", {true, true, true, false, 0x7}, KernelVariant::Avx2},
        {"AVX2, the system not using XSAVE", {false, true, true, false, 0}, KernelVariant::Sse2},
        {"AVX2, the YMM state not saved", {true, true, true, false, 0x3}, KernelVariant::Sse2},
        {"AVX-512F and the ZMM state saved", {true, true, true, true, 0xe7},
         KernelVariant::Avx512},
        {"AVX-512F, the opmask state not saved", {true, true, true, true, 0xc7},
         KernelVariant::Avx2},
        {"AVX-512F, the upper ZMM0-15 not saved", {true, true, true, true, 0xa7},
         KernelVariant::Avx2},
        {"AVX-512F, ZMM16-31 not saved", {true, true, true, true, 0x67}, KernelVariant::Avx2},
        {"AVX-512F, the YMM state not saved", {true, true, true, true, 0xe3},
         KernelVariant::Sse2},
        // A virtual machine may hide AVX2 and show AVX-512F; the AVX-512
        // kernel's code may use AVX2 as well.
        {"AVX-512F without AVX2", {true, true, false, true, 0xe7}, KernelVariant::Sse2},
    };
    for (const Case &c : cases) {
        for (KernelVariant v : {KernelVariant::Plain, KernelVariant::Sse2, KernelVariant::Avx2,
                                KernelVariant::Avx512})
            EXPECT_EQ(kernelVariantRuns(v, c.cpu), v <= c.widest)
                << c.name << ", " << kernelVariantName(v);
    }
}
#endif

// A named variant only ever lowers the choice, and only when it names a
// variant exactly.
TEST(KernelVariants, NamedVariantCapsTheChoice)
{
    struct Case {
        KernelVariant best;
        const char *name;
        KernelVariant chosen;
    } cases[] = {
        {KernelVariant::Avx512, nullptr, KernelVariant::Avx512},
        {KernelVariant::Avx512, "avx2", KernelVariant::Avx2},
        {KernelVariant::Avx512, "sse2", KernelVariant::Sse2},
        {KernelVariant::Avx512, "plain", KernelVariant::Plain},
        {KernelVariant::Avx2, "avx512", KernelVariant::Avx2},  // never one the CPU lacks
        {KernelVariant::Avx512, "AVX2", KernelVariant::Avx512},
        {KernelVariant::Avx512, "", KernelVariant::Avx512},
        {KernelVariant::Sse2, "avx", KernelVariant::Sse2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cappedKernelVariant(c.best, c.name), c.chosen)
            << kernelVariantName(c.best) << ", " << (c.name ? c.name : "unset");

    // The program reads the override at its start and hands it in; the
    // engine's own choice, and the render's default, ignore the environment.
    const char *before = std::getenv("DEDAREZAVA_KERNEL");
    const std::string saved = before ? before : "";
    ::setenv("DEDAREZAVA_KERNEL", "plain", 1);
    EXPECT_EQ(bestKernelVariant(), supportedKernelVariants().back());
    EXPECT_EQ(RenderOptions{}.kernel, supportedKernelVariants().back());
    if (before)
        ::setenv("DEDAREZAVA_KERNEL", saved.c_str(), 1);
    else
        ::unsetenv("DEDAREZAVA_KERNEL");
}

struct GridView {
    const char *name;
    RenderMode mode;  // Mandelbrot or Julia
    double x, y, w;
    int n;  // grid half size
    int limit;
    // Whether some sample of the grid leaves the double range, from the
    // reasoning next to the row.
    bool overflows;
};

// Corner samples have |re| and |im| about w. The Julia start is (a, b)
// itself, and its first step forms (2 a) b, a^2 and a^2 + b^2: beyond
// 1.797e308 once w^2 > 8.99e307, w > 9.48e153. The Mandelbrot sample meets
// c = (x + a, y + b) at its second step the same way.
const GridView kGridViews[] = {
    {"mandelbrot start-up detailed", RenderMode::Mandelbrot, -0.5, 0, 1.8, 100, 20, false},
    {"mandelbrot start-up coarse", RenderMode::Mandelbrot, -0.5, 0, 1.8, 50, 100, false},
    {"mandelbrot start-up limit 1000", RenderMode::Mandelbrot, -0.5, 0, 1.8, 100, 1000, false},
    {"mandelbrot seahorse valley limit 10000", RenderMode::Mandelbrot, -0.75, 0.1, 0.05, 50,
     10000, false},
    {"mandelbrot zoomed far in", RenderMode::Mandelbrot, -0.743643887037151, 0.13182590420533,
     1e-11, 50, 1000, false},
    // Offsets of a few 1e-322 are subnormal, as are their products.
    {"mandelbrot subnormal width", RenderMode::Mandelbrot, -0.5, 0, 4.9e-322, 50, 100, false},
    {"mandelbrot zoomed far out", RenderMode::Mandelbrot, -0.5, 0, 1e12, 50, 100, false},
    {"mandelbrot limit 1", RenderMode::Mandelbrot, -0.5, 0, 1.8, 50, 1, false},
    {"mandelbrot limit 2", RenderMode::Mandelbrot, -0.5, 0, 1.8, 50, 2, false},
    {"mandelbrot below the overflow boundary", RenderMode::Mandelbrot, 0, 0, 9.4e153, 50, 20,
     false},
    {"mandelbrot at the overflow boundary", RenderMode::Mandelbrot, 0, 0, 9.5e153, 50, 20, true},
    {"mandelbrot beyond the overflow boundary", RenderMode::Mandelbrot, 0, 0, 1.4e154, 50, 20,
     true},
    // cr runs from 0 to 2e154: the columns with |cr| ci > 8.99e307 overflow,
    // the others do not.
    {"mandelbrot overflow in some columns", RenderMode::Mandelbrot, 1e154, 0.1, 1e154, 50, 100,
     true},
    // z1 = c, then |c|^2 = 1.44e308 + 0.36e308 is beyond the range while
    // 2 cr ci = 1.44e308 and cr^2 - ci^2 are not: only the magnitude tells.
    {"mandelbrot only |z|^2 overflows", RenderMode::Mandelbrot, 1.2e154, 0.6e154, 1e150, 50,
     20, true},
    {"julia defaults detailed", RenderMode::Julia, -0.745, 0.113, 1.5, 100, 1000, false},
    {"julia dendrite limit 10000", RenderMode::Julia, 0.285, 0.01, 1.5, 50, 10000, false},
    {"julia zoomed far in", RenderMode::Julia, -0.745, 0.113, 1e-12, 50, 1000, false},
    {"julia zoomed far out", RenderMode::Julia, -0.745, 0.113, 1e100, 50, 20, false},
    // Integer starts: (3, 1) and (1, 3) have |z0|^2 exactly 10 and stop at once.
    {"julia integer grid", RenderMode::Julia, 0.3, -0.2, 50, 50, 100, false},
    {"julia below the overflow boundary", RenderMode::Julia, -0.745, 0.113, 9.4e153, 50, 20,
     false},
    {"julia at the overflow boundary", RenderMode::Julia, -0.745, 0.113, 9.5e153, 50, 20, true},
    // Corner starts: 2 a b = 1.8e307 plus ci = 1.7e308 is beyond the range,
    // while |z0|^2 = 1.8e307 stops the sample at k = 1 with a finite magnitude.
    {"julia constant near the top of the range", RenderMode::Julia, 0, 1.7e308, 3e153, 50, 20,
     true},
    {"julia beyond the overflow boundary", RenderMode::Julia, -0.745, 0.113, 1.4e154, 50, 20,
     true},
    // Views where most orbits fall into an exact cycle. All inside the main
    // cardioid: attracting fixed points.
    {"mandelbrot all inside limit 10000", RenderMode::Mandelbrot, -0.2, 0, 0.3, 50, 10000,
     false},
    // Around c = 0.25, the cusp of the cardioid: orbits creep towards a
    // fixed point whose multiplier is nearly 1, or escape after thousands
    // of steps.
    {"mandelbrot cardioid cusp limit 10000", RenderMode::Mandelbrot, 0.25, 0, 0.01, 50, 10000,
     false},
    // Around -0.75 + 0.05i, where the cardioid meets the period-2 bulb.
    {"mandelbrot cardioid and bulb limit 10000", RenderMode::Mandelbrot, -0.75, 0.05, 0.05,
     50, 10000, false},
    // c at the centre of the period-3 bulb: an attracting 3-cycle.
    {"julia period-3 bulb limit 10000", RenderMode::Julia, -0.1226, 0.7449, 1.5, 50, 10000,
     false},
    // Real c on a 2-cycle: every orbit of the real axis stays real.
    {"julia basilica limit 1000", RenderMode::Julia, -1, 0, 1.5, 50, 1000, false},
    // Overflows as above, at a limit where the vector kernels' cycle check runs.
    {"mandelbrot overflow in some columns limit 1000", RenderMode::Mandelbrot, 1e154, 0.1,
     1e154, 50, 1000, true},
    {"julia beyond the overflow boundary limit 1000", RenderMode::Julia, -0.745, 0.113, 1.4e154,
     50, 1000, true},
};

// Whole grids through each kernel, with and without the cycle check, against
// quadraticEscapeCount sample by sample: column by column, and in runs of
// neighbouring columns as the render feeds them, whose lanes run on from one
// column into the next. A column or run with an overflowing sample must be
// reported as such (the render then finds the sample with the plain loop);
// every other must give the same counts.
TEST(KernelMatchesPlainLoop, WholeGrids)
{
    for (const GridView &view : kGridViews) {
        // Under a sanitizer the loop is many times slower: a quarter of the
        // columns of the long views still covers their lanes and refills.
        const bool thin = kSanitized && view.limit >= 1000;
        const int n = view.n;
        const bool julia = view.mode == RenderMode::Julia;
        std::vector<double> rows;
        for (int j = -n; j <= n; ++j) {
            const double b = (j * view.w) / n;
            rows.push_back(julia ? b : view.y + b);
        }
        // Per column (i from -n): re (Julia) or cr, the plain loop's counts,
        // and whether a sample overflows.
        std::vector<double> values;
        std::vector<std::vector<std::int32_t>> expected;
        std::vector<char> overflows;
        for (int i = -n; i <= n; i += thin ? 4 : 1) {
            const double a = (i * view.w) / n;
            values.push_back(julia ? a : view.x + a);
            expected.emplace_back(rows.size());
            overflows.push_back(false);
            for (size_t r = 0; r < rows.size() && !overflows.back(); ++r) {
                try {
                    expected.back()[r] = julia
                        ? quadraticEscapeCount(a, rows[r], view.x, view.y, view.limit)
                        : quadraticEscapeCount(0.0, 0.0, values.back(), rows[r], view.limit);
                } catch (const FloatingPointError &) {
                    overflows.back() = true;
                }
            }
        }
        const int columns = static_cast<int>(values.size());
        EXPECT_EQ(std::count(overflows.begin(), overflows.end(), true) > 0, view.overflows)
            << view.name;

        for (KernelVariant variant : supportedKernelVariants()) {
            for (bool detect : {false, true}) {
                // The plain kernel without the check is the reference itself.
                if (variant == KernelVariant::Plain && !detect)
                    continue;
                // Runs of 3 leave a part-filled vector at each column's end;
                // under a sanitizer the render's own runs of 8 must do.
                for (int run : kSanitized ? std::vector{1, 8} : std::vector{1, 3, 8}) {
                    for (int first = 0; first < columns; first += run) {
                        const int length = std::min(run, columns - first);
                        const std::string label = std::string(view.name) + ", "
                            + kernelVariantName(variant) + (detect ? " with" : " without")
                            + " cycle check, run of " + std::to_string(length)
                            + " from column " + std::to_string(first);
                        QuadraticColumn column;
                        column.rows = rows.data();
                        column.count = static_cast<int>(rows.size());
                        column.limit = view.limit;
                        column.detectCycles = detect;
                        column.columnValues = values.data() + first;
                        column.columns = length;
                        if (julia) {
                            column.rowsAreStartIm = true;
                            column.cr = view.x;
                            column.ci = view.y;
                        }
                        std::vector<std::int32_t> counts(column.samples(), -7);
                        const bool ok = quadraticColumnCounts(variant, column, counts.data());
                        const bool anyOverflows = std::count(overflows.begin() + first,
                                                             overflows.begin() + first + length,
                                                             true) > 0;
                        ASSERT_EQ(ok, !anyOverflows) << label;
                        if (!ok)
                            continue;
                        for (int q = 0; q < length; ++q)
                            for (size_t r = 0; r < rows.size(); ++r)
                                ASSERT_EQ(counts[q * rows.size() + r], expected[first + q][r])
                                    << label << ", column " << first + q << ", row "
                                    << int(r) - n;
                    }
                }
            }
        }
    }
}

// Runs of columns shorter than a vector, so that one refill takes samples
// from several columns. Julia with c = 0, starting at (column value, row):
// (3, 2) has |z0|^2 = 13 and stops at once (1); (0, 2) goes to -4, 16 (2);
// (0.5, 2) to (-3.75, 2), 18.06 (2); (1.5, 2) to (-1.75, 6) (2); (3, 0) to
// 9, 81 (2); (1.5, 0) to 2.25, 5.06, 25.6 (3); (0.5, 0) squares down to 0,
// which stays, as does (0, 0): the limit + 1.
TEST(KernelMatchesPlainLoop, RunsOfShortColumns)
{
    const int limit = 200;
    struct Case {
        const char *name;
        std::vector<double> rows, values;
        std::vector<std::int32_t> expected;  // column after column
    };
    std::vector<Case> cases = {
        {"two rows, four columns", {0, 2}, {0.5, 3, 1.5, 0},
         {limit + 1, 2, 2, 1, 3, 2, limit + 1, 2}},
        {"one row, forty columns", {2}, {}, {}},
    };
    for (int c = 0; c < 40; ++c) {
        cases[1].values.push_back(std::vector<double>{0.5, 3, 1.5, 0}[c % 4]);
        cases[1].expected.push_back(std::vector<std::int32_t>{2, 1, 2, 2}[c % 4]);
    }
    for (const Case &c : cases) {
        QuadraticColumn column;
        column.rows = c.rows.data();
        column.count = static_cast<int>(c.rows.size());
        column.rowsAreStartIm = true;
        column.columnValues = c.values.data();
        column.columns = static_cast<int>(c.values.size());
        column.limit = limit;
        for (KernelVariant variant : supportedKernelVariants()) {
            for (bool detect : {false, true}) {
                column.detectCycles = detect;
                std::vector<std::int32_t> counts(column.samples(), -7);
                ASSERT_TRUE(quadraticColumnCounts(variant, column, counts.data()));
                EXPECT_EQ(counts, c.expected) << c.name << ", " << kernelVariantName(variant)
                                              << (detect ? " with" : " without")
                                              << " cycle check";
            }
        }
    }
}

// Orbits on which one coordinate stands still for hundreds of steps while
// the other moves, and which then escape: only comparing both coordinates
// keeps them from being taken for cycles.
TEST(KernelMatchesPlainLoop, OneCoordinateStandsStill)
{
    struct Case {
        const char *name;
        double re, im, cr, ci;  // start and constant
        int minimum;  // the escape count is at least this, from the reasoning
    } cases[] = {
        // re = 2 is a fixed point of x^2 - 2 (4 - 2 = 2 exactly) while im^2
        // is below half an ulp of 2 (2.2e-16); im_k = 1e-120 (4^k - 1) / 3
        // grows past 1.5e-8 only after 187 steps, then z runs off.
        {"re stands at 2", 2, 0, -2, 1e-120, 187},
        {"re stands at 2, below the axis", 2, 0, -2, -1e-120, 187},
        // On the real axis im stays 0 while c = 0.25 + 1e-5 creeps past the
        // cusp, taking about pi / sqrt(1e-5) = 993 steps.
        {"im stands at 0", 0, 0, 0.25 + 1e-5, 0, 500},
    };
    const int limit = 10000;
    for (const Case &c : cases) {
        const std::int32_t expected = quadraticEscapeCount(c.re, c.im, c.cr, c.ci, limit);
        EXPECT_GE(expected, c.minimum) << c.name;
        EXPECT_LE(expected, limit) << c.name;
        // The same sample in every lane, refilled, so every lane meets it.
        const std::vector<double> rows(40, c.im);
        QuadraticColumn column;
        column.re = c.re;
        column.rows = rows.data();
        column.rowsAreStartIm = true;
        column.cr = c.cr;
        column.ci = c.ci;
        column.count = static_cast<int>(rows.size());
        column.limit = limit;
        for (KernelVariant variant : supportedKernelVariants()) {
            std::vector<std::int32_t> counts(rows.size(), -7);
            ASSERT_TRUE(quadraticColumnCounts(variant, column, counts.data()));
            for (std::int32_t k : counts)
                ASSERT_EQ(k, expected) << c.name << ", " << kernelVariantName(variant);
        }
    }
}

// A column's last sample after a wave of samples that all stop at the same
// step: it is fed to one lane while the others are parked, so it ends in
// the kernels' one-vector tail, with the cycle check or without. Julia
// with c = 0 and z0 = (0, row): |z0|^2 = 16 stops at step 1 (count 1); from
// 0.5 the orbit squares down to 0 and stays there (the limit + 1); 1e200
// squares beyond the range at once (the column must be reported).
TEST(KernelMatchesPlainLoop, LastSampleAfterAWave)
{
    struct Last {
        const char *name;
        double row;
        bool overflows;
    } lasts[] = {{"inside", 0.5, false}, {"overflowing", 1e200, true}};
    const int limit = 1000;
    for (const Last &last : lasts) {
        for (int wave = 1; wave <= 16; ++wave) {
            std::vector<double> rows(wave, 4.0);
            rows.push_back(last.row);
            QuadraticColumn column;
            column.rows = rows.data();
            column.rowsAreStartIm = true;
            column.count = static_cast<int>(rows.size());
            column.limit = limit;
            for (KernelVariant variant : supportedKernelVariants()) {
                for (bool detect : {false, true}) {
                    const std::string label = std::string(kernelVariantName(variant))
                        + (detect ? " with" : " without") + " cycle check, " + last.name
                        + " after " + std::to_string(wave);
                    column.detectCycles = detect;
                    std::vector<std::int32_t> counts(rows.size(), -7);
                    const bool ok = quadraticColumnCounts(variant, column, counts.data());
                    ASSERT_EQ(ok, !last.overflows) << label;
                    if (!ok)
                        continue;
                    for (int r = 0; r < wave; ++r)
                        ASSERT_EQ(counts[r], 1) << label << ", row " << r;
                    ASSERT_EQ(counts[wave], limit + 1) << label;
                }
            }
        }
    }
}

struct ExponentialView {
    const char *name;
    double x, y, w;
    int limit;
};

const ExponentialView kExponentialViews[] = {
    // Most orbits settle on an attracting fixed point or cycle.
    {"defaults limit 1000", 0, 0, 1, 1000},
    {"zoomed out limit 1000", 0, 0, 8, 1000},
    // Around c = -1 + 2.5i, among the bands of orbits that run off to the
    // right, and those that cycle near them.
    {"off-axis band limit 1000", -1, 2.5, 0.5, 1000},
    // Rows with |ci| from 51 on stop at k = 1; those from 2^63 on raise the
    // invalid-operation error in their first step.
    {"near the truncation's range", 0, 9.2e18, 1e17, 100},
    // Sine and cosine of huge arguments.
    {"huge width", 0, 0, 0x1p53, 100},
};

// The exponential map's loop with the cycle check against the plain one,
// sample by sample: the same count, or the same error.
TEST(ExponentialCycleCheck, MatchesPlainLoop)
{
    const double lambda = exponentialLambda();
    const int n = 50;
    for (const ExponentialView &view : kExponentialViews) {
        int errors = 0;
        for (int i = -n; i <= n; i += kSanitized ? 2 : 1) {
            const double cr = view.x + (i * view.w) / n;
            for (int j = -n; j <= n; ++j) {
                const double ci = view.y + (j * view.w) / n;
                std::string expected, actual;
                try {
                    expected = std::to_string(exponentialEscapeCount(cr, ci, lambda, view.limit));
                } catch (const FloatingPointError &e) {
                    expected = e.what();
                    ++errors;
                }
                try {
                    actual = std::to_string(
                        exponentialEscapeCountDetectingCycles(cr, ci, lambda, view.limit));
                } catch (const FloatingPointError &e) {
                    actual = e.what();
                }
                ASSERT_EQ(actual, expected) << view.name << ", sample " << i << ", " << j;
            }
        }
        // Only the view near the truncation's range has samples that fail.
        EXPECT_EQ(errors > 0, view.y > 1e18) << view.name;
    }
}

TEST(KernelMatchesPlainLoop, EmptyColumnAndLimitZero)
{
    const double rows[] = {0.0, 5.0};
    for (KernelVariant variant : supportedKernelVariants()) {
        QuadraticColumn column;
        column.rows = rows;
        column.cr = -0.5;
        column.limit = 100;
        std::int32_t counts[2] = {-7, -7};
        EXPECT_TRUE(quadraticColumnCounts(variant, column, counts));  // count 0
        EXPECT_EQ(counts[0], -7);
        // No step is taken below a limit of 1: every count is 1, as in the loop.
        column.count = 2;
        column.limit = 0;
        EXPECT_TRUE(quadraticColumnCounts(variant, column, counts));
        EXPECT_EQ(counts[0], 1);
        EXPECT_EQ(counts[1], 1);
    }
}

// Everything one render did to the target, and how it ended.
struct Recording {
    std::vector<FakeTarget::Event> events;
    std::string error;  // the message, empty when the render finished
    std::int64_t samples = 0;
    std::int64_t escapeCountSum = 0;
};

Recording record(const ViewParameters &p, const RenderSwitches &s,
                 const std::optional<RenderOptions> &options)
{
    FakeTarget target;
    Recording out;
    try {
        RenderSummary summary;
        RenderOptions counted = options.value_or(RenderOptions{});
        counted.summary = &summary;
        runRender(p, s, target, counted);
        out.samples = summary.samples;
        out.escapeCountSum = summary.escapeCountSum;
    } catch (const FloatingPointError &e) {
        out.error = e.what();
    }
    out.events = std::move(target.events);
    return out;
}

struct RenderView {
    const char *name;
    RenderMode mode;
    bool detailed;
    double x, y, w;
    int limit;
    bool fails;  // from the reasoning next to the row
    int columnsStepped;  // the progress position at the end, likewise
};

const RenderView kRenderViews[] = {
    {"mandelbrot coarse start-up", RenderMode::Mandelbrot, false, -0.5, 0, 1.8, 100,
     false, 101},
    {"mandelbrot detailed off-axis", RenderMode::Mandelbrot, true, -0.5, 0.3, 1.8, 1000,
     false, 201},
    {"julia coarse", RenderMode::Julia, false, -0.745, 0.113, 1.5, 1000, false, 101},
    {"julia detailed, y = 0", RenderMode::Julia, true, -0.745, 0, 1.5, 100, false, 201},
    {"exponential coarse", RenderMode::Exponential, false, 0, 0, 1, 100, false, 101},
    {"exponential detailed off-axis", RenderMode::Exponential, true, 0.5, 0.25, 3, 20,
     false, 201},
    // Columns overflow from i = -5 on, the 46th (the render test works it out).
    {"quadratic overflow mid-render", RenderMode::Mandelbrot, false, 1e154, 0.1, 1e154,
     100, true, 46},
    {"quadratic overflow at the first sample", RenderMode::Julia, true, -0.745, 0.113,
     1.4e154, 100, true, 1},
    // The largest double is 1.79769e308: a = i 2e304 takes x + a beyond it
    // from i = 4 on, an error before that column's progress step, after 54
    // columns; with a limit of 1 no sample overflows before (z1 = c).
    {"centre plus offset overflows mid-render", RenderMode::Mandelbrot, false, 1.797e308,
     0.1, 1e306, 1, true, 54},
    // i w = -50 x 1.7e308 is beyond the range: the first column fails before
    // its progress step, which stays at the prologue's 0.
    {"grid offset overflows in the first column", RenderMode::Mandelbrot, false, 0, 0.1,
     1.7e308, 100, true, 0},
    // b = j 2e304 takes y + b beyond 1.7977e308 from j = 39 on, in every
    // column, so in the first; with a limit of 1 no sample overflows before
    // (z1 = c).
    {"row offset overflows in every column", RenderMode::Mandelbrot, false, 0, 1.79e308,
     1e306, 1, true, 1},
    // ci = 1e19 is beyond the int64 range at the first sample.
    {"exponential invalid operation", RenderMode::Exponential, false, 0, 1e19, 1, 100,
     true, 1},
    // At w = 2^53 the samples' im are huge; the C library reduces such
    // arguments exactly, so sine and cosine stay numbers and nothing fails.
    {"exponential sine of a huge argument", RenderMode::Exponential, false, 0, 0,
     0x1p53, 100, false, 101},
    // Views where the cycle check ends most samples early.
    {"mandelbrot all inside", RenderMode::Mandelbrot, false, -0.2, 0, 0.3, 10000, false,
     101},
    {"mandelbrot cardioid and bulb", RenderMode::Mandelbrot, true, -0.75, 0.05, 0.05,
     2000, false, 201},
    {"julia period-3 bulb", RenderMode::Julia, false, -0.1226, 0.7449, 1.5, 10000, false,
     101},
    {"exponential defaults limit 1000", RenderMode::Exponential, false, 0, 0, 1, 1000,
     false, 101},
    // ci = 9.9e18 + j 1e16 is beyond the int64 range (2^63 = 9.22e18) from
    // j = -67 on: the first column fails after its lower rows.
    {"exponential invalid operation after some rows", RenderMode::Exponential, true,
     0, 9.9e18, 1e18, 1000, true, 1},
};

// Every kernel variant with one, two and three threads, with and without the
// cycle check, against the plain loop without it on the calling thread: the
// same calls on the target in the same order, the same summary, and the same
// error after the same pixel.
TEST(RenderOptionsChangeNothing, SameCallsForEveryVariantAndThreadCount)
{
    for (const RenderView &v : kRenderViews) {
        ViewParameters p;
        p.x = v.x;
        p.y = v.y;
        p.w = v.w;
        p.iterationLimit = v.limit;
        p.colorNumber = 3;
        const RenderSwitches s{v.mode, v.detailed};
        const Recording reference =
            record(p, s, RenderOptions{KernelVariant::Plain, 1, false});
        EXPECT_EQ(!reference.error.empty(), v.fails) << v.name;
        int position = -1;
        for (const FakeTarget::Event &e : reference.events)
            if (e.call == FakeTarget::Call::Progress)
                position = e.x;
        EXPECT_EQ(position, v.columnsStepped) << v.name;

        std::vector<std::optional<RenderOptions>> options = {std::nullopt};  // the defaults
        for (KernelVariant variant : supportedKernelVariants())
            for (int threads : {1, 2, 3})
                for (bool detect : {false, true})
                    if (variant != KernelVariant::Plain || threads != 1 || detect)
                        options.push_back(RenderOptions{variant, threads, detect});
        for (const auto &o : options) {
            const std::string label = std::string(v.name) + ", "
                + (o ? std::string(kernelVariantName(o->kernel)) + " x"
                           + std::to_string(o->threads)
                           + (o->cycleDetection ? " with" : " without") + " cycle check"
                     : std::string("defaults"));
            const Recording r = record(p, s, o);
            EXPECT_EQ(r.error, reference.error) << label;
            EXPECT_EQ(r.samples, reference.samples) << label;
            EXPECT_EQ(r.escapeCountSum, reference.escapeCountSum) << label;
            ASSERT_EQ(r.events.size(), reference.events.size()) << label;
            for (size_t e = 0; e < r.events.size(); ++e)
                ASSERT_EQ(r.events[e], reference.events[e]) << label << ", call " << e;
        }
    }
}

// A target that notes which thread calls it, and can fail at a given show.
class ThreadCheckingTarget : public FakeTarget {
public:
    void plotColumn(int x, int top, std::span<const TColor> colors) override
    {
        note();
        FakeTarget::plotColumn(x, top, colors);
    }
    void progress(int done, int total) override
    {
        note();
        FakeTarget::progress(done, total);
    }
    void show() override
    {
        note();
        FakeTarget::show();
        if (++shows == failAtShow)
            throw std::runtime_error("target failed");
    }

    std::thread::id caller = std::this_thread::get_id();
    int otherThreadCalls = 0;
    int shows = 0;
    int failAtShow = -1;

private:
    void note() { otherThreadCalls += std::this_thread::get_id() != caller; }
};

TEST(RenderWorkers, TargetIsOnlyCalledFromTheRenderingThread)
{
    for (const RenderMode mode : {RenderMode::Mandelbrot, RenderMode::Exponential}) {
        ThreadCheckingTarget target;
        runRender(ViewParameters{}, RenderSwitches{mode, true}, target,
                  RenderOptions{bestKernelVariant(), 3});
        EXPECT_EQ(target.otherThreadCalls, 0);
        EXPECT_EQ(target.shows, 201);
    }
}

// The workers are ahead of the plotting when the target fails; the render
// must still end at once with the target's error, and no column after it.
TEST(RenderWorkers, FailingTargetEndsTheRender)
{
    for (int threads : {1, 2, 3}) {
        ThreadCheckingTarget target;
        target.failAtShow = 3;
        ViewParameters p;
        p.iterationLimit = 1000;
        try {
            runRender(p, RenderSwitches{RenderMode::Mandelbrot, true}, target,
                      RenderOptions{bestKernelVariant(), threads});
            ADD_FAILURE() << "no error with " << threads << " threads";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "target failed");
        }
        // Three columns of the picture's 200 rows, and no pixel of the
        // fourth.
        EXPECT_EQ(target.pixelsHanded, 3 * 200) << threads;
        EXPECT_EQ(target.position, 3) << threads;
    }
}

} // namespace
