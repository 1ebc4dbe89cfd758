// Renders by bands: supersampled pixels, and bands handed from the bottom.
#include "bandpicture.h"
#include "escape.h"
#include "floatingpointerror.h"
#include "render.h"
#include "systemcolor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The sRGB decoding, straight from its formula.
double linearLight(int level)
{
    const double c = level / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The mean in linear light of the colours' red, green and blue (bits 0-7,
// 8-15, 16-23) as the screen shows them (a wrapped colour is a system colour), each encoded as the level whose linear light is nearest,
// found by trying all 256; of two equally near, the upper. Nearest in
// light, because light is what is being averaged, so that is where the
// error should be least; upwards at a tie only to agree with the engine's
// fixed choice, since means of rendered colours do not fall exactly
// halfway.
TColor meanInLinearLight(const std::vector<TColor> &colors)
{
    TColor mean = 0;
    for (int shift : {0, 8, 16}) {
        double sum = 0.0;
        for (const TColor c : colors)
            sum += linearLight(int((std::uint32_t(opaqueColor(c)) >> shift) & 0xFF));
        const double m = sum / double(colors.size());
        int nearest = 0;
        for (int level = 1; level < 256; ++level)
            if (std::abs(linearLight(level) - m) <= std::abs(linearLight(nearest) - m))
                nearest = level;
        mean |= TColor(nearest) << shift;
    }
    return mean;
}

// The escape count of the sample at offset (a, b) from the view's centre,
// by the plain loops: for the Julia map the offset is the orbit's start.
std::int32_t countAt(RenderMode mode, const ViewParameters &p, double a, double b)
{
    switch (mode) {
    case RenderMode::Mandelbrot:
        return quadraticEscapeCount(0.0, 0.0, p.x + a, p.y + b, p.iterationLimit);
    case RenderMode::Julia:
        return quadraticEscapeCount(a, b, p.x, p.y, p.iterationLimit);
    case RenderMode::Exponential:
        return exponentialEscapeCount(p.x + a, p.y + b, exponentialLambda(), p.iterationLimit);
    }
    return 0;
}

ViewParameters viewOf(RenderMode mode, double x, double y, double w, int limit)
{
    ViewParameters p;
    resetView(p, mode);
    p.x = x;
    p.y = y;
    p.w = w;
    p.iterationLimit = limit;
    p.colorNumber = 7;
    return p;
}

RenderSwitches supersampled(RenderMode mode, int width, int height, int n)
{
    RenderSwitches s{mode, true, width, height};
    s.supersample = n;
    return s;
}

// Every pixel, edges included, is the mean of its N x N samples placed by
// the geometry alone: sub-sample (kx, ky) of pixel (x, y) lies
// (x - W/2 + (2kx + 1 - N) / 2N) w / n to the right of the centre and
// (H/2 - y - (2ky + 1 - N) / 2N) w / n above it, n half the shorter side,
// each offset computed as (index x w) / (2 N n) with the product rounded
// first. Progress counts each sub-sample, and the column of them just
// right of the picture: (N W + 1) N H in all.
TEST(Supersample, SubSamplesSpreadEvenlyAcrossThePixel)
{
    struct Case {
        const char *name;
        RenderMode mode;
        int n;  // N
        int width, height;
        ViewParameters view;
    } cases[] = {
        {"mandelbrot 2 x 2, landscape", RenderMode::Mandelbrot, 2, 14, 10,
         viewOf(RenderMode::Mandelbrot, -0.6, 0.1, 1.5, 200)},
        {"julia 3 x 3, portrait", RenderMode::Julia, 3, 8, 12,
         viewOf(RenderMode::Julia, -0.745, 0.113, 1.5, 200)},
        {"exponential 4 x 4", RenderMode::Exponential, 4, 8, 6,
         viewOf(RenderMode::Exponential, 0.0, 0.3, 1.0, 50)},
        // Colour 299 wraps counts past 116 into the sign bit (116 x 299 x
        // 61501 < 2^31 < 117 x 299 x 61501): those are system colours.
        {"julia 3 x 3, wrapped colours", RenderMode::Julia, 3, 8, 8,
         [] {
             ViewParameters p = viewOf(RenderMode::Julia, -0.745, 0.113, 1.5, 200);
             p.colorNumber = 299;
             return p;
         }()},
        // No mirror: the sub-samples above and below the middle differ.
        {"mandelbrot 8 x 8, y = 0", RenderMode::Mandelbrot, 8, 6, 4,
         viewOf(RenderMode::Mandelbrot, -0.5, 0.0, 1.8, 100)},
    };
    for (const Case &c : cases) {
        const ViewParameters &p = c.view;
        BandPicture picture(c.width, c.height);
        runBandRender(p, supersampled(c.mode, c.width, c.height, c.n), picture);
        ASSERT_TRUE(picture.everyRowHandedOnce()) << c.name;
        const int n = std::min(c.width, c.height) / 2;
        const int divisor = 2 * c.n * n;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                std::vector<TColor> samples;
                for (int ky = 0; ky < c.n; ++ky) {
                    for (int kx = 0; kx < c.n; ++kx) {
                        const int column = 2 * c.n * (x - c.width / 2) + 2 * kx + 1 - c.n;
                        const int row = 2 * c.n * (c.height / 2 - y) - (2 * ky + 1 - c.n);
                        const double a = (column * p.w) / divisor;
                        const double b = (row * p.w) / divisor;
                        samples.push_back(sampleColor(countAt(c.mode, p, a, b), p.colorNumber));
                    }
                }
                ASSERT_EQ(picture.at(x, y), meanInLinearLight(samples))
                    << c.name << " at " << x << "," << y;
            }
        }
        const std::int64_t total = std::int64_t(c.n * c.width + 1) * c.n * c.height;
        EXPECT_EQ(picture.total, total) << c.name;
        EXPECT_EQ(picture.done, total) << c.name;
    }
}

// With odd N the sub-samples are the samples of the plain picture N times
// as large: (2m w) / (2N n) is (m w) / (N n) exactly, doubling being exact.
// So pixel (x, y) is the mean of the 3 x 3 pixels of the 3W x 3H picture
// around (3x, 3y), wherever those lie inside it: from x, y = 1 on.
TEST(Supersample, OddIsTheMeanOfTheLargerPicturesBlock)
{
    struct Case {
        const char *name;
        RenderMode mode;
        int width, height;
        ViewParameters view;
    } cases[] = {
        {"mandelbrot seahorse valley, landscape", RenderMode::Mandelbrot, 16, 10,
         viewOf(RenderMode::Mandelbrot, -0.745, 0.113, 0.02, 300)},
        {"julia, portrait", RenderMode::Julia, 10, 16,
         viewOf(RenderMode::Julia, -0.745, 0.113, 1.5, 300)},
        // The larger picture draws its lower half as the mirror of the upper;
        // the supersampled one computes both.
        {"mandelbrot, y = 0", RenderMode::Mandelbrot, 12, 12,
         viewOf(RenderMode::Mandelbrot, -0.5, 0.0, 1.8, 100)},
        {"exponential", RenderMode::Exponential, 12, 8,
         viewOf(RenderMode::Exponential, 0.0, 0.4, 1.5, 60)},
    };
    for (const Case &c : cases) {
        BandPicture picture(c.width, c.height);
        runBandRender(c.view, supersampled(c.mode, c.width, c.height, 3), picture);
        BandPicture larger(3 * c.width, 3 * c.height);
        runBandRender(c.view, RenderSwitches{c.mode, true, 3 * c.width, 3 * c.height}, larger);
        for (int y = 1; y < c.height; ++y) {
            for (int x = 1; x < c.width; ++x) {
                std::vector<TColor> block;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        block.push_back(larger.at(3 * x + dx, 3 * y + dy));
                ASSERT_EQ(picture.at(x, y), meanInLinearLight(block))
                    << c.name << " at " << x << "," << y;
            }
        }
    }
}

// The kernel, the threads and the bands decide only how the sub-samples are
// computed: the plain loop on one thread in one band is the reference. The
// limit of 600 lets the vector kernels take runs of columns.
TEST(Supersample, SameBytesForEveryKernelThreadCountAndBand)
{
    struct Case {
        const char *name;
        RenderMode mode;
        int n;
        int width, height;
        ViewParameters view;
    } cases[] = {
        {"mandelbrot 2 x 2, landscape", RenderMode::Mandelbrot, 2, 18, 10,
         viewOf(RenderMode::Mandelbrot, -0.745, 0.113, 0.05, 600)},
        {"mandelbrot 3 x 3, portrait", RenderMode::Mandelbrot, 3, 10, 14,
         viewOf(RenderMode::Mandelbrot, -0.745, 0.113, 0.05, 600)},
        {"julia 2 x 2, portrait", RenderMode::Julia, 2, 10, 16,
         viewOf(RenderMode::Julia, -0.745, 0.113, 1.5, 600)},
        {"julia 3 x 3, landscape", RenderMode::Julia, 3, 16, 10,
         viewOf(RenderMode::Julia, -0.745, 0.113, 1.5, 600)},
    };
    const struct {
        int threads;
        int bandRows;  // 0: the render's own choice, here one band
    } runs[] = {{1, 1}, {2, 3}, {5, 0}, {2, 7}};
    for (const Case &c : cases) {
        const RenderSwitches s = supersampled(c.mode, c.width, c.height, c.n);
        BandPicture reference(c.width, c.height);
        runBandRender(c.view, s, reference, RenderOptions{KernelVariant::Plain, 1}, c.height);
        for (const KernelVariant kernel : supportedKernelVariants()) {
            for (const auto &run : runs) {
                const std::string label = std::string(c.name) + ", " + kernelVariantName(kernel)
                    + " x" + std::to_string(run.threads) + ", bands of "
                    + std::to_string(run.bandRows);
                BandPicture picture(c.width, c.height);
                runBandRender(c.view, s, picture, RenderOptions{kernel, run.threads},
                              run.bandRows);
                EXPECT_TRUE(picture.colors == reference.colors) << label;
                EXPECT_TRUE(picture.everyRowHandedOnce()) << label;
                EXPECT_EQ(picture.total, reference.total) << label;
            }
        }
    }
}

// 1 is the plain picture, coarse or detailed, mirrored or not; 3 of a
// detailed picture is another: where the colour changes within a pixel
// its mean differs from the colour at its sample.
TEST(Supersample, OneIsThePlainPictureAndThreeIsNot)
{
    struct Case {
        const char *name;
        RenderMode mode;
        bool detailed;
        int width, height;
        ViewParameters view;
    } cases[] = {
        {"mandelbrot coarse, mirrored", RenderMode::Mandelbrot, false, 40, 24,
         viewOf(RenderMode::Mandelbrot, -0.5, 0.0, 1.8, 100)},
        {"mandelbrot detailed, mirrored", RenderMode::Mandelbrot, true, 30, 20,
         viewOf(RenderMode::Mandelbrot, -0.5, 0.0, 1.8, 100)},
        {"julia detailed", RenderMode::Julia, true, 20, 30,
         viewOf(RenderMode::Julia, -0.745, 0.113, 1.5, 100)},
        {"exponential detailed, mirrored", RenderMode::Exponential, true, 24, 24,
         viewOf(RenderMode::Exponential, 0.0, 0.0, 1.0, 50)},
    };
    for (const Case &c : cases) {
        RenderSwitches s{c.mode, c.detailed, c.width, c.height};
        ColumnPicture plain(c.width, c.height);
        runRender(c.view, s, plain);
        s.supersample = 1;
        BandPicture one(c.width, c.height);
        runBandRender(c.view, s, one, {}, 5);
        EXPECT_TRUE(one.colors == plain.colors) << c.name;
        if (c.detailed) {
            s.supersample = 3;
            BandPicture three(c.width, c.height);
            runBandRender(c.view, s, three, {}, 5);
            EXPECT_FALSE(three.colors == plain.colors) << c.name;
        }
    }
}

// Bottom band first, the same bands in the opposite order, each still
// handed from its top row; the same pixels and the same progress.
TEST(BandOrder, BottomUpHandsTheSameBandsReversed)
{
    struct Case {
        const char *name;
        RenderMode mode;
        bool detailed;
        int width, height;
        double y;
        int supersample;
        int bandRows;
    } cases[] = {
        {"coarse, mirrored, bands cut blocks", RenderMode::Mandelbrot, false, 40, 24, 0.0, 1, 5},
        {"detailed portrait, a row a band", RenderMode::Julia, true, 12, 20, 0.113, 1, 1},
        {"exponential, mirrored, bands divide the height", RenderMode::Exponential, true, 20,
         24, 0.0, 1, 6},
        {"supersampled 2 x 2, last band short", RenderMode::Mandelbrot, true, 16, 10, 0.1, 2, 3},
        {"supersampled 3 x 3, one band", RenderMode::Julia, true, 10, 8, 0.113, 3, 0},
    };
    for (const Case &c : cases) {
        ViewParameters p;
        resetView(p, c.mode);
        p.y = c.y;
        p.iterationLimit = 80;
        p.colorNumber = 5;
        RenderSwitches s{c.mode, c.detailed, c.width, c.height};
        s.supersample = c.supersample;
        BandPicture topDown(c.width, c.height), bottomUp(c.width, c.height);
        runBandRender(p, s, topDown, {}, c.bandRows, BandOrder::TopDown);
        runBandRender(p, s, bottomUp, {}, c.bandRows, BandOrder::BottomUp);

        const int bandRows = c.bandRows > 0 ? c.bandRows : c.height;
        std::vector<std::pair<int, int>> fromTheTop;
        for (int top = 0; top < c.height; top += bandRows)
            fromTheTop.emplace_back(top, std::min(bandRows, c.height - top));
        EXPECT_EQ(topDown.bands, fromTheTop) << c.name;
        const std::vector<std::pair<int, int>> fromTheBottom(fromTheTop.rbegin(),
                                                             fromTheTop.rend());
        EXPECT_EQ(bottomUp.bands, fromTheBottom) << c.name;
        EXPECT_TRUE(bottomUp.everyRowHandedOnce()) << c.name;
        EXPECT_TRUE(bottomUp.colors == topDown.colors) << c.name;
        EXPECT_EQ(bottomUp.total, topDown.total) << c.name;
        EXPECT_EQ(bottomUp.done, bottomUp.total) << c.name;
    }
}

// Supersampling is refused before anything is handed where it has no
// meaning: a count outside 1 ... 8, blocks of a coarse picture, or the
// window's render by columns, which draws one sample a pixel.
TEST(Supersample, RefusedWhereItHasNoMeaning)
{
    struct Case {
        const char *name;
        bool detailed;
        int supersample;
        bool byColumns;
    } cases[] = {
        {"none a pixel", true, 0, false},
        {"negative", true, -3, false},
        {"above 8", true, 9, false},
        {"2 x 2 of a coarse picture", false, 2, false},
        {"by columns, 2 x 2", true, 2, true},
        {"by columns, 0", true, 0, true},
    };
    for (const Case &c : cases) {
        RenderSwitches s{RenderMode::Mandelbrot, c.detailed, 20, 20};
        s.supersample = c.supersample;
        if (c.byColumns) {
            ColumnPicture picture(20, 20);
            EXPECT_THROW(runRender(ViewParameters{}, s, picture), std::invalid_argument)
                << c.name;
            EXPECT_EQ(std::count(picture.colors.begin(), picture.colors.end(),
                                 BandPicture::kUnset),
                      20 * 20)
                << c.name;
        } else {
            BandPicture picture(20, 20);
            EXPECT_THROW(runBandRender(ViewParameters{}, s, picture), std::invalid_argument)
                << c.name;
            EXPECT_TRUE(picture.bands.empty()) << c.name;
            EXPECT_EQ(picture.total, -1) << c.name;  // no progress either
        }
    }
}

// A plain render by bands raises the error the columns meet first, in
// either order; a supersampled one the error of the first band handed that
// meets one, after the bands handed before it. The views, 8 x 8 with 2 x 2
// sub-samples, rows over 2N n = 16, the top row's indices 17 and 15, the
// bottom's -11 and -13:
// - "overflow above": y = 1.79e308, w = 1e306. The top rows' ci = y + 17w/16
//   passes the double range (1.7977e308), an overflow before any step; the
//   lower rows' ci is finite, but the exponential map's first im is ci,
//   far beyond the int64 range: an invalid operation. The columns meet the
//   bottom rows first.
// - "invalid above": y = 2^63 - 2^19, w = 1e6, so ci = y + 62500 j: rows
//   from j = 9 (pixel rows 0 ... 2) reach 2^63, an invalid operation; the
//   rows below escape at the first step. In bands of two, bottom up, the
//   bands of rows 6-7 and 4-5 are handed before that of rows 2-3 fails.
TEST(Supersample, RaisesTheFirstErrorInBandOrder)
{
    using Kind = FloatingPointError::Kind;
    struct Case {
        const char *name;
        double y, w;
        int supersample;
        BandOrder order;
        Kind kind;
        int rowsHanded;
    } cases[] = {
        {"overflow above, plain, top down", 1.79e308, 1e306, 1, BandOrder::TopDown,
         Kind::InvalidOperation, 0},
        {"overflow above, plain, bottom up", 1.79e308, 1e306, 1, BandOrder::BottomUp,
         Kind::InvalidOperation, 0},
        {"overflow above, supersampled, top down", 1.79e308, 1e306, 2, BandOrder::TopDown,
         Kind::Overflow, 0},
        {"overflow above, supersampled, bottom up", 1.79e308, 1e306, 2, BandOrder::BottomUp,
         Kind::InvalidOperation, 0},
        {"invalid above, supersampled, top down", 0x1p63 - 0x1p19, 1e6, 2, BandOrder::TopDown,
         Kind::InvalidOperation, 0},
        {"invalid above, supersampled, bottom up", 0x1p63 - 0x1p19, 1e6, 2,
         BandOrder::BottomUp, Kind::InvalidOperation, 4},
    };
    for (const Case &c : cases) {
        ViewParameters p;
        p.x = 0.0;
        p.y = c.y;
        p.w = c.w;
        RenderSwitches s{RenderMode::Exponential, true, 8, 8};
        s.supersample = c.supersample;
        BandPicture picture(8, 8);
        try {
            runBandRender(p, s, picture, {}, 2, c.order);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const FloatingPointError &e) {
            EXPECT_EQ(e.kind(), c.kind) << c.name;
        }
        int handed = 0;
        for (const auto &[top, rows] : picture.bands)
            handed += rows;
        EXPECT_EQ(handed, c.rowsHanded) << c.name;
    }
}

} // namespace
