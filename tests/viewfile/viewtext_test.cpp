// The view's text: what is written reads back as the same view, bit for
// bit, and any text the command line would not take is refused by its kind.
#include "sameview.h"
#include "viewtext.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string testName(const char *name)
{
    std::string n = name;
    for (char &ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

// The window's start-up view, as the layout writes it.
const std::string kStartText = "program=dedarezava 1.0.0\n"
                               "mode=mandelbrot\n"
                               "x=-0.5\n"
                               "y=0\n"
                               "w=1.8\n"
                               "limit=100\n"
                               "color=1\n"
                               "detailed=no\n"
                               "width=200\n"
                               "height=200\n"
                               "supersample=1\n";

SavedView makeView(RenderMode mode, double x, double y, double w, std::int32_t limit,
                   std::int32_t color, bool detailed, int width, int height, int supersample)
{
    SavedView view;
    view.params = {x, y, w, limit, color};
    view.switches = {mode, detailed, width, height};
    view.switches.supersample = supersample;
    return view;
}

TEST(ViewText, StartViewIsWrittenInTheLayout)
{
    const SavedView start = makeView(RenderMode::Mandelbrot, -0.5, 0.0, 1.8, 100, 1, false,
                                     200, 200, 1);
    EXPECT_EQ(formatView(start, "1.0.0"), kStartText);
}

TEST(ViewText, LayoutReadsAsTheStartView)
{
    const ViewReading reading = parseView(kStartText);
    ASSERT_EQ(reading.fault, ViewFault::None);
    expectSameView(reading.view, makeView(RenderMode::Mandelbrot, -0.5, 0.0, 1.8, 100, 1, false,
                                          200, 200, 1));
    EXPECT_EQ(reading.view.version, "1.0.0");
}

struct RoundTripCase {
    const char *name;
    SavedView view;
};

std::ostream &operator<<(std::ostream &out, const RoundTripCase &c)
{
    return out << c.name;
}

constexpr double kDenormal = std::numeric_limits<double>::denorm_min();  // 2^-1074
constexpr std::int32_t kMostInt = std::numeric_limits<std::int32_t>::max();
using M = RenderMode;

const RoundTripCase kRoundTrips[] = {
    {"mandelbrot start, coarse", makeView(M::Mandelbrot, -0.5, 0.0, 1.8, 100, 1, false, 200, 200, 1)},
    {"julia defaults, detailed", makeView(M::Julia, -0.745, 0.113, 1.5, 100, 1, true, 200, 200, 1)},
    {"exponential defaults", makeView(M::Exponential, 0.0, 0.0, 1.0, 100, 1, false, 200, 200, 1)},
    {"negative zeros", makeView(M::Mandelbrot, -0.0, -0.0, -0.0, 100, 1, false, 200, 200, 1)},
    {"smallest denormals", makeView(M::Julia, kDenormal, -kDenormal, kDenormal, 100, 1, true, 200, 200, 1)},
    {"largest doubles", makeView(M::Exponential, DBL_MAX, -DBL_MAX, DBL_MAX, 100, 1, false, 200, 200, 1)},
    // Neither is a short decimal: 0.1 is 0.1000000000000000055..., 1/3 is
    // 0.33333333333333331483...
    {"tenths and thirds", makeView(M::Mandelbrot, 0.1, 1.0 / 3, 2.0 / 3, 100, 1, false, 200, 200, 1)},
    {"lowest limit and colour", makeView(M::Mandelbrot, -0.5, 0.0, 1.8, 1, 0, false, 200, 200, 1)},
    {"highest limit and colour", makeView(M::Mandelbrot, -0.5, 0.0, 1.8, kMostInt, 299, false, 200, 200, 1)},
    {"4K detailed supersample 8", makeView(M::Julia, -0.745, 0.113, 1.5, 100, 1, true, 3840, 2160, 8)},
    {"4K coarse", makeView(M::Mandelbrot, -0.5, 0.0, 1.8, 100, 1, false, 3840, 2160, 1)},
    // Each side on its own: detailed, W + 2 samples' indices must fit an
    // int, so W <= 2147483645: 2147483644, even.
    {"widest detailed", makeView(M::Mandelbrot, -0.5, 0.0, 1.8, 100, 1, true, 2147483644, 200, 1)},
    {"tallest detailed", makeView(M::Mandelbrot, -0.5, 0.0, 1.8, 100, 1, true, 200, 2147483644, 1)},
    // Coarse, W / 2 + 2, but W itself is an int: 2147483644, a multiple of 4.
    {"widest coarse", makeView(M::Mandelbrot, -0.5, 0.0, 1.8, 100, 1, false, 2147483644, 200, 1)},
    // 8 sub-samples a pixel: 8 W + 9 <= 2147483647, so W <= 268435454.75:
    // 268435454, even.
    {"widest supersample 8", makeView(M::Mandelbrot, -0.5, 0.0, 1.8, 100, 1, true, 268435454, 200, 8)},
    {"both sides large", makeView(M::Mandelbrot, -0.5, 0.0, 1.8, 100, 1, true, 1073741824, 1073741824, 1)},
};

class ViewRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(ViewRoundTrip, ReadsBackTheSameView)
{
    const RoundTripCase &c = GetParam();
    const ViewReading reading = parseView(formatView(c.view, "1.0.0"));
    ASSERT_EQ(reading.fault, ViewFault::None) << reading.key;
    expectSameView(reading.view, c.view);
    EXPECT_EQ(reading.view.version, "1.0.0");
}

INSTANTIATE_TEST_SUITE_P(Table, ViewRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const auto &info) { return testName(info.param.name); });

// The start text with the lines of the keys given changed, or dropped where
// the value is null.
std::string edited(std::vector<std::pair<std::string, const char *>> changes)
{
    std::string text;
    std::size_t start = 0;
    while (start < kStartText.size()) {
        const std::size_t end = kStartText.find('\n', start) + 1;
        std::string line = kStartText.substr(start, end - start);
        start = end;
        const std::string key = line.substr(0, line.find('='));
        for (const auto &[changedKey, value] : changes)
            if (changedKey == key)
                line = value ? key + '=' + value + '\n' : std::string();
        text += line;
    }
    return text;
}

struct HostileCase {
    const char *name;
    std::string text;
    ViewFault fault;
    const char *key = "";  // the line named with the fault
};

std::ostream &operator<<(std::ostream &out, const HostileCase &c)
{
    return out << c.name;  // not the text, which may be a megabyte
}

using F = ViewFault;

const HostileCase kHostile[] = {
    // Numbers as the command line reads them: from_chars takes "nan" and
    // "inf", which are no place to look at; it calls 1e999 and 1e-400 out
    // of range, as they do not fit a double or round to 0.
    {"NaN", edited({{"x", "nan"}}), F::BadValue, "x"},
    {"infinity", edited({{"y", "inf"}}), F::BadValue, "y"},
    {"negative infinity", edited({{"w", "-inf"}}), F::BadValue, "w"},
    {"past the largest double", edited({{"x", "1e999"}}), F::OutOfRange, "x"},
    {"below the smallest denormal", edited({{"w", "1e-400"}}), F::OutOfRange, "w"},
    {"negative w", edited({{"w", "-1"}}), F::OutOfRange, "w"},
    {"trailing bytes after a number", edited({{"x", "1.5abc"}}), F::BadValue, "x"},
    {"a space before a number", edited({{"y", " 1"}}), F::BadValue, "y"},
    {"a plus sign", edited({{"limit", "+5"}}), F::BadValue, "limit"},
    {"an empty value", edited({{"x", ""}}), F::BadValue, "x"},
    {"limit 0", edited({{"limit", "0"}}), F::OutOfRange, "limit"},
    {"limit past 2^31 - 1", edited({{"limit", "2147483648"}}), F::OutOfRange, "limit"},
    {"limit past 64 bits", edited({{"limit", "99999999999999999999"}}), F::OutOfRange, "limit"},
    {"a fractional limit", edited({{"limit", "1.5"}}), F::BadValue, "limit"},
    {"colour 300", edited({{"color", "300"}}), F::OutOfRange, "color"},
    {"colour -1", edited({{"color", "-1"}}), F::OutOfRange, "color"},
    {"an unknown mode", edited({{"mode", "Mandelbrot"}}), F::BadValue, "mode"},
    {"detailed neither yes nor no", edited({{"detailed", "true"}}), F::BadValue, "detailed"},
    {"an odd width", edited({{"detailed", "yes"}, {"width", "201"}}), F::OutOfRange, "width"},
    {"a height below the window's", edited({{"detailed", "yes"}, {"height", "198"}}), F::OutOfRange, "height"},
    {"a width past 2^31 - 1", edited({{"width", "2147483648"}}), F::OutOfRange, "width"},
    // Even, but not the multiple of 4 that 2 x 2 blocks need.
    {"width 3842 coarse", edited({{"width", "3842"}}), F::NeedsDetailed, "width"},
    {"supersample 9", edited({{"detailed", "yes"}, {"supersample", "9"}}), F::OutOfRange, "supersample"},
    {"supersample 0", edited({{"detailed", "yes"}, {"supersample", "0"}}), F::OutOfRange, "supersample"},
    {"supersample 2 coarse", edited({{"supersample", "2"}}), F::NeedsDetailed, "supersample"},
    // One step past each widest picture of the round trips.
    {"too wide detailed", edited({{"detailed", "yes"}, {"width", "2147483646"}}), F::TooManySamples},
    {"too wide supersample 8",
     edited({{"detailed", "yes"}, {"width", "268435456"}, {"supersample", "8"}}), F::TooManySamples},
    {"another program", edited({{"program", "otherviewer 1.0.0"}}), F::NotOurProgram, "program"},
    {"our name without a version", edited({{"program", "dedarezava"}}), F::NotOurProgram, "program"},
    {"a tab", edited({{"program", "dedarezava 1.0\t"}}), F::ControlByte},
    {"a NUL", kStartText.substr(0, 24) + '\0' + kStartText.substr(24), F::ControlByte},
    {"DEL", edited({{"mode", "mandelbrot\x7f"}}), F::ControlByte},
    {"a Latin-1 control", edited({{"program", "dedarezava 1.0\x85"}}), F::ControlByte},
    {"CRLF line ends", "program=dedarezava 1.0.0\r\nmode=mandelbrot\r\n", F::ControlByte},
    {"a duplicated key", kStartText + "color=2\n", F::DuplicateKey, "color"},
    {"a missing key", edited({{"height", nullptr}}), F::MissingKey, "height"},
    {"an unknown key", kStartText + "zoom=2\n", F::UnknownKey, "zoom"},
    {"a line without =", kStartText + "zoom\n", F::MalformedLine},
    {"an empty line", kStartText + "\n", F::MalformedLine},
    {"no line end on the last line", kStartText.substr(0, kStartText.size() - 1), F::MalformedLine},
    {"an empty text", "", F::MissingKey, "program"},
    {"a megabyte", kStartText + std::string(1 << 20, 'a') + "\n", F::TooLong},
};

class HostileViewText : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileViewText, IsRefusedByItsKind)
{
    const HostileCase &c = GetParam();
    const ViewReading reading = parseView(c.text);
    EXPECT_EQ(reading.fault, c.fault);
    EXPECT_EQ(reading.key, c.key);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileViewText, testing::ValuesIn(kHostile),
                         [](const auto &info) { return testName(info.param.name); });

// A view padded to the bound by its version is read; one byte more is not.
TEST(ViewText, LongestTextIsTaken)
{
    const SavedView start = makeView(RenderMode::Mandelbrot, -0.5, 0.0, 1.8, 100, 1, false,
                                     200, 200, 1);
    const std::size_t padding = kMostViewText - formatView(start, "").size();
    const std::string version(padding, 'v');
    const ViewReading longest = parseView(formatView(start, version));
    ASSERT_EQ(longest.fault, ViewFault::None);
    EXPECT_EQ(longest.view.version, version);
    EXPECT_EQ(parseView(formatView(start, version + 'v')).fault, ViewFault::TooLong);
}

// Latin-1 letters are text, not control characters: a version is kept as
// it was written, byte for byte.
TEST(ViewText, VersionIsKeptAsWritten)
{
    const ViewReading reading = parseView(edited({{"program", "dedarezava 2.0 b\xe9ta=1"}}));
    ASSERT_EQ(reading.fault, ViewFault::None);
    EXPECT_EQ(reading.view.version, "2.0 b\xe9ta=1");
}

} // namespace
