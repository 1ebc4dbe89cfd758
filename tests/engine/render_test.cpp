#include "bandpicture.h"
#include "escape.h"
#include "faketarget.h"
#include "floatingpointerror.h"
#include "render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

using Call = FakeTarget::Call;
using Event = FakeTarget::Event;

RenderSummary render(FakeTarget &target, const ViewParameters &p, RenderMode mode,
                     bool detailed = false)
{
    RenderSummary summary;
    RenderOptions options;
    options.summary = &summary;
    runRender(p, RenderSwitches{mode, detailed}, target, options);
    return summary;
}

// Progress (0, total) first, then for each sample column its progress step,
// its pixels and a call to show them.
TEST(RenderFrame, EachColumnIsProgressPixelsThenShow)
{
    for (const RenderMode mode :
         {RenderMode::Mandelbrot, RenderMode::Julia, RenderMode::Exponential}) {
        for (const bool detailed : {false, true}) {
            FakeTarget target;
            render(target, ViewParameters{}, mode, detailed);
            const int columns = detailed ? 201 : 101;
            ASSERT_FALSE(target.events.empty());
            EXPECT_EQ(target.events.front(), (Event{Call::Progress, 0, columns}));
            int done = 0;
            Call previous = Call::Show;  // as if a column had ended
            for (size_t e = 1; e < target.events.size(); ++e) {
                const Event &event = target.events[e];
                if (event.call == Call::Progress) {
                    ASSERT_EQ(previous, Call::Show) << "event " << e;
                    EXPECT_EQ(event, (Event{Call::Progress, ++done, columns}));
                } else if (event.call == Call::Column) {
                    ASSERT_NE(previous, Call::Show) << "event " << e;
                }
                previous = event.call;
            }
            EXPECT_EQ(done, columns);
            EXPECT_EQ(target.events.back().call, Call::Show);
            EXPECT_EQ(target.count(Call::Show), columns);
        }
    }
}

// Every pixel shows the sample that the grid puts there, worked out from the
// geometry alone: a detailed sample (i, j) is the pixel (100 + i, 100 - j),
// a coarse one the block from (100 + 2i, 100 - 2j); with y = 0 the upper
// half is the mirror image of the lower one, at (100 + i, 100 + j) or the
// block from (100 + 2i, 100 + 2j).
TEST(RenderFrame, SamplesLandOnTheirPixelsAndMirrors)
{
    struct Case {
        const char *name;
        RenderMode mode;
        bool detailed;
        double y;
    } cases[] = {
        {"mandelbrot coarse, mirrored", RenderMode::Mandelbrot, false, 0.0},
        {"mandelbrot coarse", RenderMode::Mandelbrot, false, 0.3},
        {"mandelbrot detailed, mirrored", RenderMode::Mandelbrot, true, 0.0},
        {"julia detailed", RenderMode::Julia, true, 0.113},
        {"julia coarse, mirrored", RenderMode::Julia, false, 0.0},
    };
    for (const Case &c : cases) {
        ViewParameters p;
        p.y = c.y;
        p.iterationLimit = 60;
        FakeTarget target;
        render(target, p, c.mode, c.detailed);
        const bool mirror = c.y == 0.0;
        const int n = c.detailed ? 100 : 50;
        const auto floorHalf = [](int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); };
        for (int py = 0; py < 200; ++py) {
            for (int px = 0; px < 200; ++px) {
                int i, j;
                if (c.detailed) {
                    i = px - 100;
                    j = mirror ? -std::abs(100 - py) : 100 - py;
                } else {
                    i = floorHalf(px - 100);
                    j = mirror && py < 100 ? floorHalf(py - 100) : floorHalf(101 - py);
                }
                const double a = (i * p.w) / n, b = (j * p.w) / n;
                const std::int32_t k =
                    c.mode == RenderMode::Julia
                        ? quadraticEscapeCount(a, b, p.x, p.y, p.iterationLimit)
                        : quadraticEscapeCount(0.0, 0.0, p.x + a, p.y + b, p.iterationLimit);
                ASSERT_EQ(target.picture[py][px], sampleColor(k, 1))
                    << c.name << " at " << px << "," << py;
            }
        }
    }
}

TEST(RenderFrame, SampleCounts)
{
    struct Case {
        RenderMode mode;
        bool detailed;
        double y;
        std::int64_t samples;
    } cases[] = {
        {RenderMode::Mandelbrot, false, 0.0, 101 * 51},    // rows up to the middle, mirrored
        {RenderMode::Mandelbrot, false, 0.1, 101 * 101},
        {RenderMode::Julia, false, -0.0, 101 * 51},        // -0 == 0
        {RenderMode::Mandelbrot, true, 0.0, 201 * 201},    // detailed computes every row
        {RenderMode::Julia, true, 0.1, 201 * 201},
        {RenderMode::Exponential, false, 0.0, 101 * 51},
        {RenderMode::Exponential, true, 0.0, 201 * 101}, // mirrors when detailed too
        {RenderMode::Exponential, true, 0.1, 201 * 201},
    };
    for (const Case &c : cases) {
        FakeTarget target;
        ViewParameters p;
        p.y = c.y;
        p.iterationLimit = 20;
        EXPECT_EQ(render(target, p, c.mode, c.detailed).samples, c.samples)
            << int(c.mode) << " detailed " << c.detailed << " y " << c.y;
    }
}

TEST(RenderFrame, EveryPixelIsHandedOnceByEachVariant)
{
    for (const RenderMode mode :
         {RenderMode::Mandelbrot, RenderMode::Julia, RenderMode::Exponential}) {
        for (const bool detailed : {false, true}) {
            for (const double y : {0.0, 0.25}) {
                FakeTarget target;
                ViewParameters p;
                p.y = y;
                p.colorNumber = 3;  // no escape count gives the unset marker
                render(target, p, mode, detailed);
                int unset = 0;
                for (int r = 0; r < 200; ++r)
                    for (int c = 0; c < 200; ++c)
                        unset += target.picture[r][c] == FakeTarget::kUnset;
                EXPECT_EQ(unset, 0) << int(mode) << " " << detailed << " " << y;
                // Where samples share a pixel, the target hears only the last.
                EXPECT_EQ(target.overwrites, 0) << int(mode) << " " << detailed << " " << y;
            }
        }
    }
}

// A picture size the grid cannot have is refused before anything is drawn:
// 1 and 0 are what a switch meant for another field leaves in it. Either
// side alone is enough.
TEST(RenderFrame, RefusesAPictureSizeThatIsNotEvenAndPositive)
{
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {0, 0}, {-2, -2}, {201, 201}, {200, 201}, {0, 200}, {400, -2}};
    for (const auto [width, height] : sizes) {
        FakeTarget target;
        EXPECT_THROW(runRender(ViewParameters{},
                               RenderSwitches{RenderMode::Mandelbrot, true, width, height}, target),
                     std::invalid_argument)
            << width << " x " << height;
        EXPECT_TRUE(target.events.empty()) << width << " x " << height;
    }
}

// A larger picture shows the same view: N, the divisor of the grid's
// offsets, is half the shorter side (detailed) or a quarter of it (coarse),
// so the sample at a given point of the plane keeps its escape count and
// lands where the scaled grid puts it; the longer side holds more samples
// at that spacing, W/2 or W/4 on each side of the centre.
TEST(RenderFrame, LargerPictureScalesTheGrid)
{
    class Sink : public RenderTarget {
    public:
        Sink(int width, int height)
            : width(width), height(height), pixels(width * height, FakeTarget::kUnset)
        {
        }
        void plotColumn(int x, int top, std::span<const TColor> colors) override
        {
            ASSERT_TRUE(x >= 0 && x < width && top >= 0 && top + int(colors.size()) <= height);
            for (const TColor c : colors)
                pixels[top++ * width + x] = c;
        }
        void progress(int, int t) override { total = t; }
        TColor at(int x, int y) const { return pixels[y * width + x]; }
        int width, height;
        std::vector<TColor> pixels;
        int total = 0;
    };

    struct Case {
        const char *name;
        bool detailed;
        int width, height;
        int n;       // the offsets' divisor
        int i, j;    // a sample
        int px, py;  // its top-left pixel: (W/2 + s i, H/2 - s j), s the block's side
    } cases[] = {
        {"detailed 400, corner", true, 400, 400, 200, -200, 200, 0, 0},
        {"detailed 400, off-centre", true, 400, 400, 200, 37, -81, 237, 281},
        {"coarse 400, block", false, 400, 400, 100, -13, 40, 174, 120},
        {"detailed 202 is not a multiple of 4", true, 202, 202, 101, 5, 5, 106, 96},
        // 300 columns each side at the spacing of the 400 x 400 picture.
        {"detailed 600 x 400, left corner", true, 600, 400, 200, -300, 200, 0, 0},
        {"detailed 600 x 400, right of the square", true, 600, 400, 200, 250, -10, 550, 210},
        // 200 block rows each side at the spacing of the 400 x 400 picture.
        {"coarse 400 x 800 portrait, top", false, 400, 800, 100, -100, 200, 0, 0},
        {"coarse 400 x 800 portrait, below the square", false, 400, 800, 100, 7, -150, 214, 700},
    };
    for (const Case &c : cases) {
        ViewParameters p;
        p.y = 0.125;  // no mirror: every sample is computed
        Sink sink(c.width, c.height);
        runRender(p, RenderSwitches{RenderMode::Mandelbrot, c.detailed, c.width, c.height}, sink);
        const double cr = p.x + (c.i * p.w) / c.n;
        const double ci = p.y + (c.j * p.w) / c.n;
        const TColor expected =
            sampleColor(quadraticEscapeCount(0.0, 0.0, cr, ci, p.iterationLimit), 1);
        EXPECT_EQ(sink.at(c.px, c.py), expected) << c.name;
        if (!c.detailed) {
            EXPECT_EQ(sink.at(c.px + 1, c.py + 1), expected) << c.name;
        }
        const int halfColumns = c.detailed ? c.width / 2 : c.width / 4;
        EXPECT_EQ(sink.total, 2 * halfColumns + 1) << c.name;
        EXPECT_EQ(std::count(sink.pixels.begin(), sink.pixels.end(), FakeTarget::kUnset), 0)
            << c.name;
    }
}

// The shorter side spans 2w and the longer one reaches further at the same
// spacing, so the middle H x H pixels of a W x H picture (W > H) are the
// H x H picture of the same view, and the middle W x W rows of a portrait
// the W x W picture: the same samples, the same blocks and the same mirror.
TEST(RenderFrame, MiddleOfAnOblongPictureIsTheSquarePicture)
{
    struct Case {
        const char *name;
        RenderMode mode;
        bool detailed;
        int width, height;
        double y;
    } cases[] = {
        // 4K: every row computed, the mirror drawn over the lower half.
        {"3840 x 2160 detailed, mirrored", RenderMode::Mandelbrot, true, 3840, 2160, 0.0},
        // Coarse with y = 0: only the lower half computed, blocks of 2 x 2.
        {"4000 x 2000 coarse, mirrored", RenderMode::Mandelbrot, false, 4000, 2000, 0.0},
        // A portrait, by rows; the exponential map mirrors a detailed render
        // too, around the middle of the longer side.
        {"1200 x 2000 portrait, exponential, mirrored", RenderMode::Exponential, true, 1200, 2000,
         0.0},
        {"1200 x 2000 portrait, julia, coarse", RenderMode::Julia, false, 1200, 2000, 0.113},
    };
    for (const Case &c : cases) {
        ViewParameters p;
        resetView(p, c.mode);
        p.y = c.y;
        p.iterationLimit = 40;
        p.colorNumber = 7;
        ColumnPicture oblong(c.width, c.height);
        runRender(p, RenderSwitches{c.mode, c.detailed, c.width, c.height}, oblong);
        const int side = std::min(c.width, c.height);
        ColumnPicture square(side, side);
        runRender(p, RenderSwitches{c.mode, c.detailed, side, side}, square);
        const int left = (c.width - side) / 2;
        const int top = (c.height - side) / 2;
        int differing = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                differing += oblong.at(left + x, top + y) != square.at(x, y);
        EXPECT_EQ(differing, 0) << c.name;
        EXPECT_EQ(std::count(oblong.colors.begin(), oblong.colors.end(), FakeTarget::kUnset), 0)
            << c.name;
    }
}

// Bands give the columns' picture pixel for pixel, wherever their edges cut
// through coarse blocks or the mirror's middle row, on one thread or two.
TEST(BandRender, SamePictureAsTheColumns)
{
    struct Case {
        const char *name;
        RenderMode mode;
        bool detailed;
        int width, height;
        double y;
        int bandRows;
        int threads;
    } cases[] = {
        {"mandelbrot coarse, mirrored, bands cut blocks", RenderMode::Mandelbrot, false, 400, 200,
         0.0, 5, 2},
        {"mandelbrot detailed portrait, mirrored", RenderMode::Mandelbrot, true, 240, 360, 0.0, 7,
         1},
        {"mandelbrot detailed, a row a band", RenderMode::Mandelbrot, true, 200, 200, 0.3, 1, 2},
        {"julia coarse portrait", RenderMode::Julia, false, 200, 312, 0.113, 10, 2},
        {"exponential detailed, mirrored", RenderMode::Exponential, true, 300, 200, 0.0, 64, 2},
        {"exponential coarse, mirrored, one band", RenderMode::Exponential, false, 200, 240, 0.0,
         0, 1},
        {"exponential coarse", RenderMode::Exponential, false, 240, 200, 0.2, 6, 2},
    };
    for (const Case &c : cases) {
        ViewParameters p;
        resetView(p, c.mode);
        p.y = c.y;
        p.iterationLimit = 300;
        p.colorNumber = 11;
        const RenderSwitches switches{c.mode, c.detailed, c.width, c.height};
        ColumnPicture columns(c.width, c.height);
        runRender(p, switches, columns);
        BandPicture bands(c.width, c.height);
        RenderOptions options;
        options.threads = c.threads;
        runBandRender(p, switches, bands, options, c.bandRows);
        EXPECT_EQ(bands.rowsHandedFromTheTop(), c.height) << c.name;
        const int bandRows = c.bandRows > 0 ? c.bandRows : c.height;
        EXPECT_EQ(int(bands.bands.size()), (c.height + bandRows - 1) / bandRows) << c.name;
        EXPECT_TRUE(bands.colors == columns.colors) << c.name;
        EXPECT_EQ(bands.done, bands.total) << c.name;
    }
}

// A failing band raises the error the columns meet first, whatever the
// band met.
TEST(BandRender, RaisesTheColumnsError)
{
    struct Case {
        const char *name;
        RenderMode mode;
        double x, y, w;
    } cases[] = {
        {"exponential map with a huge ci", RenderMode::Exponential, 0, 1e19, 1},
        {"grid offset beyond range", RenderMode::Exponential, 0, 0, 1e308},
        {"centre plus offset beyond range", RenderMode::Mandelbrot, 1.7e308, 0.1, 1.7e308},
        {"overflow in the 46th column", RenderMode::Mandelbrot, 1e154, 0.1, 1e154},
    };
    for (const Case &c : cases) {
        ViewParameters p;
        p.x = c.x;
        p.y = c.y;
        p.w = c.w;
        const RenderSwitches switches{c.mode, false, 400, 200};
        ColumnPicture columns(400, 200);
        FloatingPointError::Kind expected{};
        try {
            runRender(p, switches, columns);
            ADD_FAILURE() << c.name << ": no error from the columns";
        } catch (const FloatingPointError &e) {
            expected = e.kind();
        }
        BandPicture bands(400, 200);
        try {
            runBandRender(p, switches, bands, {}, 8);
            ADD_FAILURE() << c.name << ": no error from the bands";
        } catch (const FloatingPointError &e) {
            EXPECT_EQ(e.kind(), expected) << c.name;
        }
        EXPECT_GE(bands.rowsHandedFromTheTop(), 0) << c.name;
        EXPECT_LT(bands.rowsHandedFromTheTop(), 200) << c.name;
    }
}

TEST(RenderFrame, StartUpCentreSample)
{
    // c = -0.5 never escapes: k = 101, drawn as the block (100..101, 100..101).
    FakeTarget target;
    render(target, ViewParameters{}, RenderMode::Mandelbrot);
    for (int r = 100; r <= 101; ++r)
        for (int c = 100; c <= 101; ++c)
            EXPECT_EQ(target.picture[r][c], 101 * 61501) << c << "," << r;
}

TEST(RenderFrame, ZeroWidthDrawsTheCentreEverywhere)
{
    ViewParameters p;
    p.w = 0.0;
    FakeTarget target;
    render(target, p, RenderMode::Mandelbrot, true);
    for (int r = 0; r < 200; ++r)
        for (int c = 0; c < 200; ++c)
            ASSERT_EQ(target.picture[r][c], 101 * 61501) << c << "," << r;
}

TEST(RenderFrame, JuliaViewIsCentredOnTheOriginWhateverTheConstant)
{
    // With c = 1000 + 0.1i every start with |z0|^2 < 10 escapes at k = 2 (z1 is
    // beyond 990) and every other at k = 1. Were the view centred on c, all
    // starts would be huge and give 1.
    ViewParameters p;
    p.x = 1000.0;
    p.y = 0.1;
    p.w = 4.0;
    FakeTarget target;
    render(target, p, RenderMode::Julia);
    int ones = 0, twos = 0;
    for (int i = -50; i < 50; ++i)
        for (int j = -49; j <= 50; ++j) {
            const double a = i * 4.0 / 50, b = j * 4.0 / 50;
            const int k = a * a + b * b >= 10 ? 1 : 2;
            (k == 1 ? ones : twos)++;
            EXPECT_EQ(target.picture[100 - 2 * j][100 + 2 * i], k * 61501) << i << "," << j;
        }
    EXPECT_GT(ones, 0);
    EXPECT_GT(twos, 0);
}

TEST(RenderFrame, RenderLeavesTheParametersAlone)
{
    ViewParameters p;
    p.x = 0.25;
    p.y = -0.125;
    p.w = 0.5;
    p.iterationLimit = 40;
    p.colorNumber = 7;
    const ViewParameters before = p;
    FakeTarget target;
    render(target, p, RenderMode::Exponential, false);
    EXPECT_EQ(p.x, before.x);
    EXPECT_EQ(p.y, before.y);
    EXPECT_EQ(p.w, before.w);
    EXPECT_EQ(p.iterationLimit, before.iterationLimit);
    EXPECT_EQ(p.colorNumber, before.colorNumber);
}

ViewParameters zoomedOut(int steps)
{
    ViewParameters p;
    for (int n = 0; n < steps; ++n)
        p.w = p.w + p.w;
    return p;
}

TEST(RenderErrors, FiveHundredTenthZoomOutStillRenders)
{
    FakeTarget target;
    EXPECT_EQ(render(target, zoomedOut(510), RenderMode::Mandelbrot).samples, 101 * 51);
    EXPECT_EQ(render(target, zoomedOut(510), RenderMode::Julia).samples, 101 * 51);
}

TEST(RenderErrors, FiveHundredEleventhZoomOutOverflowsAtTheFirstSample)
{
    for (const RenderMode mode : {RenderMode::Mandelbrot, RenderMode::Julia}) {
        FakeTarget target;
        try {
            render(target, zoomedOut(511), mode, false);
            ADD_FAILURE() << "no error";
        } catch (const FloatingPointError &e) {
            EXPECT_EQ(e.kind(), FloatingPointError::Kind::Overflow);
        }
        EXPECT_EQ(target.pixelsHanded, 0);
        ASSERT_FALSE(target.events.empty());
        EXPECT_EQ(target.events.back(), (Event{Call::Show}));
    }
}

TEST(RenderErrors, ErrorMidRenderKeepsTheEarlierColumns)
{
    // x = w = 1e154 with y = 0.1: column i has cr = (1 + i/50) * 1e154 and the
    // bottom row ci ~ -1e154. (2 cr) ci and cr^2 + ci^2 pass the double range
    // first at i = -5 (cr = 9e153: 1.8e308 > 1.797e308). Columns -50 ... -6
    // are drawn: picture columns 0 ... 89.
    ViewParameters p;
    p.x = 1e154;
    p.y = 0.1;
    p.w = 1e154;
    FakeTarget target;
    EXPECT_THROW(render(target, p, RenderMode::Mandelbrot), FloatingPointError);
    for (int c = 0; c < 200; ++c) {
        int set = 0;
        for (int r = 0; r < 200; ++r)
            set += target.picture[r][c] != FakeTarget::kUnset;
        EXPECT_EQ(set, c < 90 ? 200 : 0) << "column " << c;
    }
    EXPECT_EQ(target.position, 46);  // the failing column had already stepped
    // It failed at its bottom sample, so nothing of it is handed; what was
    // drawn before is shown.
    const std::vector<Event> tail(target.events.end() - 2, target.events.end());
    const std::vector<Event> expectedTail = {{Call::Progress, 46, 101}, {Call::Show}};
    EXPECT_EQ(tail, expectedTail);
}

TEST(RenderErrors, ErrorKinds)
{
    struct Case {
        const char *name;
        RenderMode mode;
        double x, y, w;
        FloatingPointError::Kind kind;
    } cases[] = {
        // First sample: ci = 1e19 - 1, beyond the int64 range at k = 1.
        {"exponential map with a huge ci", RenderMode::Exponential, 0, 1e19, 1,
         FloatingPointError::Kind::InvalidOperation},
        // -50 * 1e308 is beyond the double range before any iteration.
        {"grid offset beyond range", RenderMode::Exponential, 0, 0, 1e308,
         FloatingPointError::Kind::Overflow},
        // x + a = 1.7e308 + 1.7e308.
        {"centre plus offset beyond range", RenderMode::Mandelbrot, 1.7e308, 0.1, 1.7e308,
         FloatingPointError::Kind::Overflow},
    };
    for (const Case &c : cases) {
        ViewParameters p;
        p.x = c.x;
        p.y = c.y;
        p.w = c.w;
        FakeTarget target;
        try {
            render(target, p, c.mode);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const FloatingPointError &e) {
            EXPECT_EQ(e.kind(), c.kind) << c.name;
        }
        EXPECT_EQ(target.pixelsHanded, 0) << c.name;
        EXPECT_EQ(target.events.back(), (Event{Call::Show})) << c.name;
    }
}

} // namespace
