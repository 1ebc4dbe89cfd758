/*
 * Turns a SavedView into key=value lines and reads such text back. formatView writes the eleven
 * lines in the order of the Key enum. parseView first checks the whole text (its size and its
 * bytes), then splits it into lines held in a table indexed by Key, and rejects unknown, duplicate
 * and missing keys. Only then does it read each value, in a fixed order, and it returns the first
 * fault with the key at fault. The small readers below apply the command line's ranges.
 */
#include "viewtext.h"

#include "rendermode.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>

namespace {

// The lines, in the order they are written.
enum Key { Program, Mode, X, Y, W, Limit, Color, Detailed, Width, Height, Supersample, KeyCount };
// Indexed by Key, so this order must match the enum's: formatView writes by it and parseView looks
// keys up in it.
constexpr std::array<std::string_view, KeyCount> kKeys = {
    "program", "mode", "x", "y", "w", "limit", "color", "detailed", "width", "height",
    "supersample"};

// What program= holds before the version.
constexpr std::string_view kProgramPrefix = "dedarezava ";

// The command line's ranges.
constexpr std::int64_t kSmallestSide = kDefaultPictureSize;
// The upper bound for the limit and the sides, which are stored as 32-bit ints.
constexpr std::int64_t kMostInt = std::numeric_limits<std::int32_t>::max();
// Colour numbers from 0 to 299 are taken.
constexpr std::int64_t kMostColor = 299;
constexpr std::int64_t kMostSupersample = 8;

std::string shortestDecimal(double value)
{
    // The longest shortest form of a double, -2.2250738585072014e-308, is
    // 24 characters.
    char digits[32];
    // Without a format, to_chars writes the shortest form that reads back as the same double; on
    // an error the value is empty, which parseView rejects as BadValue.
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    return error == std::errc() ? std::string(digits, end) : std::string();
}

// Latin-1's control characters, but for the line end.
bool isControl(unsigned char c)
{
    // A CR counts as a control byte, so text with CRLF line ends fails as ControlByte, as does a
    // tab.
    return (c < 32 && c != '\n') || (c >= 127 && c < 160);
}

ViewReading fault(ViewFault kind, std::string_view key = {})
{
    // The view is left default-built; key stays empty where none is given.
    ViewReading reading;
    reading.fault = kind;
    reading.key = key;
    return reading;
}

// The whole value or nothing, as the command line reads its options.
ViewFault readDouble(std::string_view text, double &value)
{
    const char *last = text.data() + text.size();
    // from_chars takes no leading '+' or space, so "+1" and " 1" are BadValue. "inf" and "nan"
    // parse but fail isfinite, and "1e999" is OutOfRange.
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (error == std::errc::result_out_of_range)
        return ViewFault::OutOfRange;
    if (error != std::errc() || end != last || !std::isfinite(value))
        return ViewFault::BadValue;
    return ViewFault::None;
}

ViewFault readInteger(std::string_view text, std::int64_t lowest, std::int64_t highest,
                      std::int64_t &value)
{
    const char *last = text.data() + text.size();
    // A number past int64 is OutOfRange before the range check; "limit=0" fails the range check,
    // also as OutOfRange.
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (error == std::errc::result_out_of_range)
        return ViewFault::OutOfRange;
    if (error != std::errc() || end != last)
        return ViewFault::BadValue;
    if (value < lowest || value > highest)
        return ViewFault::OutOfRange;
    return ViewFault::None;
}

// Each side even and at least the window's, a multiple of 4 for a coarse
// render's 2 x 2 blocks.
ViewFault readSide(std::string_view text, bool detailed, int &side)
{
    std::int64_t value = 0;
    if (const ViewFault f = readInteger(text, kSmallestSide, kMostInt, value);
        f != ViewFault::None)
        return f;
    // For example, 201 is OutOfRange, while 202 with detailed=no is NeedsDetailed, as 202 % 4 is
    // 2.
    if (value % 2 != 0)
        return ViewFault::OutOfRange;
    if (!detailed && value % 4 != 0)
        return ViewFault::NeedsDetailed;
    side = int(value);
    return ViewFault::None;
}

} // namespace

std::string formatView(const SavedView &view, std::string_view programVersion)
{
    std::string text;
    const auto line = [&text](Key key, std::string_view value) {
        // Each line is key, '=', value and LF, so the last line also ends with LF, as parseView
        // requires.
        text.append(kKeys[key]).append(1, '=').append(value).append(1, '\n');
    };
    line(Program, std::string(kProgramPrefix).append(programVersion));
    line(Mode, modeDescriptor(view.switches.mode).name);
    line(X, shortestDecimal(view.params.x));
    line(Y, shortestDecimal(view.params.y));
    line(W, shortestDecimal(view.params.w));
    line(Limit, std::to_string(view.params.iterationLimit));
    line(Color, std::to_string(view.params.colorNumber));
    line(Detailed, view.switches.detailed ? "yes" : "no");
    line(Width, std::to_string(view.switches.width));
    line(Height, std::to_string(view.switches.height));
    line(Supersample, std::to_string(view.switches.supersample));
    return text;
}

ViewReading parseView(std::string_view text)
{
    // Checked before any scan, so the work is bounded by kMostViewText bytes.
    if (text.size() > kMostViewText)
        return fault(ViewFault::TooLong);
    for (const char c : text)
        if (isControl(static_cast<unsigned char>(c)))
            return fault(ViewFault::ControlByte);

    std::array<std::optional<std::string_view>, KeyCount> values;
    // Empty text skips the loop and fails as a missing "program". An empty line has no '=' and is
    // MalformedLine. Only the first '=' splits, so "x==1" gives key x and value "=1", which later
    // fails as BadValue.
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        if (lineEnd == std::string_view::npos)
            return fault(ViewFault::MalformedLine);
        const std::string_view line = text.substr(0, lineEnd);
        text.remove_prefix(lineEnd + 1);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return fault(ViewFault::MalformedLine);
        const std::string_view key = line.substr(0, equals);
        std::size_t index = 0;
        while (index < KeyCount && kKeys[index] != key)
            ++index;
        if (index == KeyCount)
            return fault(ViewFault::UnknownKey, key);
        if (values[index])
            return fault(ViewFault::DuplicateKey, key);
        values[index] = line.substr(equals + 1);
    }
    // Scanned in kKeys order, so the first key missing in that order is the one named.
    for (std::size_t index = 0; index < KeyCount; ++index)
        if (!values[index])
            return fault(ViewFault::MissingKey, kKeys[index]);

    const auto value = [&values](Key key) { return *values[key]; };
    ViewReading reading;
    SavedView &view = reading.view;
    if (!value(Program).starts_with(kProgramPrefix))
        return fault(ViewFault::NotOurProgram, kKeys[Program]);
    // The version is whatever follows the prefix, and may be empty.
    view.version = value(Program).substr(kProgramPrefix.size());

    const std::optional<RenderMode> mode = renderModeNamed(value(Mode));
    if (!mode)
        return fault(ViewFault::BadValue, kKeys[Mode]);
    view.switches.mode = *mode;

    // x, y and w are read in that order; the first fault returned names its key.
    for (const auto &[key, field] : {std::pair{X, &view.params.x}, std::pair{Y, &view.params.y},
                                     std::pair{W, &view.params.w}})
        if (const ViewFault f = readDouble(value(key), *field); f != ViewFault::None)
            return fault(f, kKeys[key]);
    // -0.0 is not below 0: the command line takes it.
    if (view.params.w < 0)
        return fault(ViewFault::OutOfRange, kKeys[W]);

    std::int64_t number = 0;
    if (const ViewFault f = readInteger(value(Limit), 1, kMostInt, number); f != ViewFault::None)
        return fault(f, kKeys[Limit]);
    // The narrowing keeps the value, as readInteger held it within the int32 range.
    view.params.iterationLimit = std::int32_t(number);
    if (const ViewFault f = readInteger(value(Color), 0, kMostColor, number); f != ViewFault::None)
        return fault(f, kKeys[Color]);
    view.params.colorNumber = std::int32_t(number);

    if (value(Detailed) != "yes" && value(Detailed) != "no")
        return fault(ViewFault::BadValue, kKeys[Detailed]);
    view.switches.detailed = value(Detailed) == "yes";

    // The sides are read after detailed because a coarse render needs multiples of 4. Width is
    // checked before height.
    for (const auto &[key, side] : {std::pair{Width, &view.switches.width},
                                    std::pair{Height, &view.switches.height}})
        if (const ViewFault f = readSide(value(key), view.switches.detailed, *side);
            f != ViewFault::None)
            return fault(f, kKeys[key]);

    if (const ViewFault f = readInteger(value(Supersample), 1, kMostSupersample, number);
        f != ViewFault::None)
        return fault(f, kKeys[Supersample]);
    view.switches.supersample = int(number);
    // Supersampling above 1 is refused unless the render is detailed.
    if (view.switches.supersample > 1 && !view.switches.detailed)
        return fault(ViewFault::NeedsDetailed, kKeys[Supersample]);

    // Each side's samples are indexed with an int, as the command line
    // checks.
    if (!sideFitsTheSamples(view.switches.width, view.switches)
        || !sideFitsTheSamples(view.switches.height, view.switches))
        return fault(ViewFault::TooManySamples);
    // The fault is still None here, as each check above returns on failure.
    return reading;
}
