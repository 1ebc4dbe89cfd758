#include "floatingpointerror.h"
#include "viewparameters.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cfloat>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>

namespace {

enum class Command { PanLeft, PanRight, PanUp, PanDown, ZoomOut, ZoomIn, RaiseLimit,
                     LowerLimit, ResetMandelbrot, ResetJulia, ResetExponential, NewColor,
                     WheelUpAt, WheelDownAt, JuliaWheelUpAt, DragBy };

struct Fields {
    double x, y, w;
    std::int32_t limit, color;
};

struct Case {
    const char *name;
    Fields start;
    Command command;
    Fields expected;      // unused when the command overflows
    bool overflows = false;
    std::int64_t seconds = 0;  // for NewColor
    // For the mouse: the pixel under the pointer, or how far the picture
    // was dragged (right, down).
    double column = 0, row = 0;
};

std::ostream &operator<<(std::ostream &out, const Case &c)
{
    return out << c.name;
}

void apply(ViewParameters &p, const Case &c)
{
    switch (c.command) {
    case Command::PanLeft: panLeft(p); break;
    case Command::PanRight: panRight(p); break;
    case Command::PanUp: panUp(p); break;
    case Command::PanDown: panDown(p); break;
    case Command::ZoomOut: zoomOut(p); break;
    case Command::ZoomIn: zoomIn(p); break;
    case Command::RaiseLimit: raiseLimit(p); break;
    case Command::LowerLimit: lowerLimit(p); break;
    case Command::ResetMandelbrot: resetView(p, RenderMode::Mandelbrot); break;
    case Command::ResetJulia: resetView(p, RenderMode::Julia); break;
    case Command::ResetExponential: resetView(p, RenderMode::Exponential); break;
    case Command::NewColor: newColor(p, c.seconds); break;
    case Command::WheelUpAt: zoomInAt(p, RenderMode::Mandelbrot, c.column, c.row); break;
    case Command::WheelDownAt: zoomOutAt(p, RenderMode::Mandelbrot, c.column, c.row); break;
    case Command::JuliaWheelUpAt: zoomInAt(p, RenderMode::Julia, c.column, c.row); break;
    case Command::DragBy: dragBy(p, c.column, c.row); break;
    }
}

constexpr Fields kStart{-0.5, 0.0, 1.8, 100, 1};
// The largest double, 2^1024 - 2^971.
constexpr double kMax = DBL_MAX;
// 1.8 doubled 1023 times: 1.8 x 2^1023 ~ 1.6E308, exactly, the last zoom-out
// that stays finite.
const double kWidest = 1.8 * 0x1p1023;

// Each command on a view, with the view it leaves, or an overflow that
// leaves the view as it was. Colour number 7 and limit 60 where a command
// must not touch them.
const Case kCases[] = {
    // Sideways by w: -0.5 - 1.8 = -2.3 and -0.5 + 1.8 = 1.3, each rounded
    // once, as the window shows them.
    {"left: x - w", kStart, Command::PanLeft, {-0.5 - 1.8, 0.0, 1.8, 100, 1}},
    {"right: x + w", kStart, Command::PanRight, {-0.5 + 1.8, 0.0, 1.8, 100, 1}},
    // Up and down by w / 2 = 0.9, a quarter of the view.
    {"up: y + w/2", kStart, Command::PanUp, {-0.5, 0.9, 1.8, 100, 1}},
    {"down: y - w/2", kStart, Command::PanDown, {-0.5, -0.9, 1.8, 100, 1}},
    // The pans step by w wherever the view is and however small w is.
    {"left from far away", {1e10, 3, 0.25, 60, 7}, Command::PanLeft,
     {1e10 - 0.25, 3, 0.25, 60, 7}},
    {"up with a denormal w", {0, 0, 0x1p-1070, 60, 7}, Command::PanUp,
     {0, 0x1p-1071, 0x1p-1070, 60, 7}},
    // Past the largest double: the result would be infinite.
    {"right past the range", {1e308, 0, kWidest, 60, 7}, Command::PanRight, {}, true},
    {"left past the range", {-1e308, 0, kWidest, 60, 7}, Command::PanLeft, {}, true},
    {"up past the range", {0, kMax, kMax, 60, 7}, Command::PanUp, {}, true},
    {"down past the range", {0, -kMax, kMax, 60, 7}, Command::PanDown, {}, true},
    // Zooming keeps the centre: w doubles or halves, exactly.
    {"zoom out: 2w", kStart, Command::ZoomOut, {-0.5, 0.0, 3.6, 100, 1}},
    {"zoom in: w/2", kStart, Command::ZoomIn, {-0.5, 0.0, 0.9, 100, 1}},
    {"the last zoom-out that fits", {0, 0, 1.8 * 0x1p1022, 60, 7}, Command::ZoomOut,
     {0, 0, kWidest, 60, 7}},
    {"one zoom-out more overflows", {0, 0, kWidest, 60, 7}, Command::ZoomOut, {}, true},
    // Halving the smallest denormal 2^-1074 gives 2^-1075, halfway between
    // it and 0: ties go to the even one, 0, with no error; 0 doubled stays 0.
    {"zoom in from the smallest denormal", {0, 0, 0x1p-1074, 60, 7}, Command::ZoomIn,
     {0, 0, 0.0, 60, 7}},
    {"zoom out from 0", {0, 0, 0.0, 60, 7}, Command::ZoomOut, {0, 0, 0.0, 60, 7}},
    // The limit in steps of 20, down only while above 20.
    {"more iterations: 100 + 20", kStart, Command::RaiseLimit, {-0.5, 0.0, 1.8, 120, 1}},
    {"fewer iterations: 100 - 20", kStart, Command::LowerLimit, {-0.5, 0.0, 1.8, 80, 1}},
    {"40 gives 20", {0, 0, 1, 40, 7}, Command::LowerLimit, {0, 0, 1, 20, 7}},
    {"20 stays 20", {0, 0, 1, 20, 7}, Command::LowerLimit, {0, 0, 1, 20, 7}},
    {"21 is above 20: 1", {0, 0, 1, 21, 7}, Command::LowerLimit, {0, 0, 1, 1, 7}},
    // 2147483640 + 20 = 2^31 + 12 wraps to -2^31 + 12 = -2147483636,
    // which is not above 20 and so stays on the way down.
    {"more iterations wraps", {0, 0, 1, 2147483640, 7}, Command::RaiseLimit,
     {0, 0, 1, -2147483636, 7}},
    {"a wrapped limit stays", {0, 0, 1, -2147483636, 7}, Command::LowerLimit,
     {0, 0, 1, -2147483636, 7}},
    // Defaults: the mode's centre and size, limit 100; the colour number stays.
    {"defaults, Mandelbrot: the start-up view", {3, 4, 5, 260, 77}, Command::ResetMandelbrot,
     {-0.5, 0.0, 1.8, 100, 77}},
    {"defaults, Julia", {3, 4, 5, 260, 77}, Command::ResetJulia, {-0.745, 0.113, 1.5, 100, 77}},
    {"defaults, exponential", {3, 4, 5, 260, 77}, Command::ResetExponential,
     {0.0, 0.0, 1.0, 100, 77}},
    // Seeded with 5489, the generator's own default seed, whose first
    // output is 3499211612. The C++ library draws 0 ... 2^31 - 1 from a
    // 32-bit output by multiplying it by 2^31 and keeping the upper 32 bits
    // (nothing to reject, as 2^31 divides 2^32): the output halved,
    // 1749605806, and 1749605806 mod 300 = 1749605806 - 300 x 5832019 = 106.
    {"colour from the second 5489", kStart, Command::NewColor, {-0.5, 0.0, 1.8, 100, 106},
     false, 5489},
    // The mouse. The point under pixel (c, r) is x + (c - 100) w / 100,
    // y - (r - 100) w / 100; it stays there when the centre moves by
    // (c - 100) (w - w') / 100 across and the same down. At (150, 60) from
    // the start-up view: w 1.8 becomes 0.9, and the centre moves by 50 and
    // 40 times 0.9 / 100.
    {"wheel up at (150, 60)", kStart, Command::WheelUpAt,
     {-0.5 + (150.0 - 100) * ((1.8 - 0.9) / 100), 0.0 - (60.0 - 100) * ((1.8 - 0.9) / 100), 0.9,
      100, 1}, false, 0, 150, 60},
    {"wheel down at (150, 60)", kStart, Command::WheelDownAt,
     {-0.5 + (150.0 - 100) * ((1.8 - 3.6) / 100), 0.0 - (60.0 - 100) * ((1.8 - 3.6) / 100), 3.6,
      100, 1}, false, 0, 150, 60},
    // Up and back down at one point: the move back is the move out negated
    // exactly (w - 2w = -(2w - w)), so here the start-up view comes back.
    {"wheel down after up at (150, 60)",
     {-0.5 + (150.0 - 100) * ((1.8 - 0.9) / 100), 0.0 - (60.0 - 100) * ((1.8 - 0.9) / 100), 0.9,
      100, 1}, Command::WheelDownAt,
     {-0.5, 0.0, 1.8, 100, 1}, false, 0, 150, 60},
    {"wheel at the centre keeps the centre", kStart, Command::WheelUpAt,
     {-0.5, 0.0, 0.9, 100, 1}, false, 0, 100, 100},
    // The Julia view stays centred on the origin; the constant stays too.
    {"Julia: the wheel only zooms", {-0.745, 0.113, 1.5, 60, 7}, Command::JuliaWheelUpAt,
     {-0.745, 0.113, 0.75, 60, 7}, false, 0, 10, 190},
    {"wheel down past the range", {0, 0, kWidest, 60, 7}, Command::WheelDownAt, {}, true, 0,
     150, 60},
    // w still fits, but the centre that keeps the corner's point does not.
    {"wheel down where the centre leaves the range", {1.79e308, 0, 1e306, 60, 7},
     Command::WheelDownAt, {}, true, 0, 0, 100},
    // Dragged 50 right and 20 down: the centre goes 50 w / 100 left and
    // 20 w / 100 up.
    {"drag by (50, 20)", kStart, Command::DragBy, {-0.5 - 50 * 1.8 / 100, 0.0 + 20 * 1.8 / 100,
     1.8, 100, 1}, false, 0, 50, 20},
    {"drag past the range", {-1e308, 0, kWidest, 60, 7}, Command::DragBy, {}, true, 0, 100, 0},
};

class ViewCommand : public testing::TestWithParam<Case> {};

TEST_P(ViewCommand, ChangesOnlyItsFields)
{
    const Case &c = GetParam();
    ViewParameters p{c.start.x, c.start.y, c.start.w, c.start.limit, c.start.color};
    if (c.overflows) {
        try {
            apply(p, c);
            FAIL() << "no overflow";
        } catch (const FloatingPointError &error) {
            EXPECT_EQ(error.kind(), FloatingPointError::Kind::Overflow);
        }
    } else {
        apply(p, c);
    }
    const Fields &e = c.overflows ? c.start : c.expected;
    // Bit for bit: -0.0 and 0.0 are told apart too.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(e.x)) << p.x;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(p.y), std::bit_cast<std::uint64_t>(e.y)) << p.y;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(p.w), std::bit_cast<std::uint64_t>(e.w)) << p.w;
    EXPECT_EQ(p.iterationLimit, e.limit);
    EXPECT_EQ(p.colorNumber, e.color);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewCommand, testing::ValuesIn(kCases));

// The window starts on the Mandelbrot defaults with colour number 1.
TEST(ViewParameters, StartIsTheMandelbrotDefaults)
{
    const ViewParameters start;
    ViewParameters reset{1, 2, 3, 4, 5};
    resetView(reset, RenderMode::Mandelbrot);
    EXPECT_EQ(start.x, reset.x);
    EXPECT_EQ(start.y, reset.y);
    EXPECT_EQ(start.w, reset.w);
    EXPECT_EQ(start.iterationLimit, reset.iterationLimit);
    EXPECT_EQ(start.colorNumber, 1);
}

// Each mode's row is its own, and its command-line name, which is case
// sensitive, leads back to it alone.
TEST(RenderModes, EachRowNamesItsMode)
{
    std::set<std::string> names;
    for (RenderMode mode : kRenderModes) {
        const ModeDescriptor row = modeDescriptor(mode);
        ASSERT_NE(row.name, nullptr);
        EXPECT_EQ(row.mode, mode) << row.name;
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_EQ(renderModeNamed(row.name), mode) << row.name;
        std::string upper = row.name;
        upper[0] = char(std::toupper(upper[0]));
        EXPECT_EQ(renderModeNamed(upper), std::nullopt) << upper;
        EXPECT_EQ(renderModeNamed(std::string(row.name) + " "), std::nullopt) << row.name;
    }
    EXPECT_EQ(renderModeNamed(""), std::nullopt);
}

// The colour number depends on the second alone, and stays within 0 ... 299.
TEST(ViewParameters, ColourNumberIsTheSecondsOwn)
{
    int differ = 0;
    for (std::int64_t s = 1700000000; s < 1700000020; ++s) {
        ViewParameters a, b;
        a.colorNumber = 5;
        newColor(a, s);
        newColor(b, s);
        EXPECT_EQ(a.colorNumber, b.colorNumber) << s;
        EXPECT_GE(a.colorNumber, 0);
        EXPECT_LT(a.colorNumber, 300);
        ViewParameters next;
        newColor(next, s + 1);
        differ += next.colorNumber != a.colorNumber;
    }
    EXPECT_GT(differ, 10) << "other seconds give other numbers";
}

TEST(ViewParameters, CheckedResultRejectsOverflow)
{
    const double big = DBL_MAX;
    EXPECT_EQ(checkedResult(big * 0.5 + big * 0.5), big);
    EXPECT_THROW(checkedResult(big + big), FloatingPointError);
    EXPECT_THROW(checkedResult(-big - big), FloatingPointError);
    EXPECT_EQ(checkedResult(0x1p-1074 * 0.5), 0.0);  // underflow passes silently
}

} // namespace
