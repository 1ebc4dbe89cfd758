#include "arguments.h"

#include "bmpencoder.h"
#include "framepattern.h"
#include "helptext.h"
#include "messages.h"
#include "messagetexts.h"
#include "pngview.h"
#include "standardoutput.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include <unistd.h>

namespace {

constexpr int kSmallestSide = kDefaultPictureSize;  // the window's
// The engine indexes a side's samples with an int.
constexpr std::int64_t kMostSamples = std::numeric_limits<std::int32_t>::max();
constexpr int kMostSubsamples = 8;
constexpr int kMostFrames = 1000000;

// The arguments are held one byte to a character so that a file name is
// kept exactly as given, whatever bytes it holds; an option's value is
// read as the UTF-8 that the system's names are.
QString asText(const QString &argument)
{
    return QString::fromUtf8(argument.toLatin1());
}

[[noreturn]] void refuse(const QString &message)
{
    throw Refusal{message};
}

QString optionName(const QCommandLineOption &option)
{
    return QStringLiteral("--") + option.names().constLast();
}

[[noreturn]] void refuseValue(const QCommandLineOption &option, const QString &value,
                              const QString &expected)
{
    refuse(translated(Texts::kInvalidValue).arg(quoted(value), optionName(option), expected));
}

[[noreturn]] void refuseValue(const QCommandLineOption &option, const QString &value,
                              const MessageText &expected)
{
    refuseValue(option, value, translated(expected));
}

// Qt's parser says what is wrong in English of its own; the option it names
// is said again in the user's language.
[[noreturn]] void refuseParserError(const QString &error)
{
    static const QRegularExpression valueError(
        QStringLiteral("^(Missing|Unexpected) value after '(.*)'\\.$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = valueError.match(error);
    if (!match.hasMatch())
        refuse(asText(error));
    const QString option = asText(match.captured(2));
    refuse(translated(match.captured(1) == QLatin1String("Missing") ? Texts::kMissingValue
                                                                     : Texts::kUnexpectedValue)
               .arg(option));
}

// Plain decimal or scientific notation, '.' only, correctly rounded; no
// locale, no group separators, no infinities.
double readDouble(const QCommandLineOption &option, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    double value = 0;
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    if (error == std::errc::result_out_of_range)
        refuseValue(option, text, Texts::kExpectedDoubleRange);
    if (error != std::errc() || end != bytes.data() + bytes.size() || !std::isfinite(value))
        refuseValue(option, text, Texts::kExpectedNumber);
    return value;
}

std::int32_t readInteger(const QCommandLineOption &option, const QString &text,
                         std::int64_t lowest, std::int64_t highest, const QString &expected)
{
    const QByteArray bytes = text.toUtf8();
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    if (error != std::errc() || end != bytes.data() + bytes.size() || value < lowest
        || value > highest)
        refuseValue(option, text, expected);
    return static_cast<std::int32_t>(value);
}

// The parser reports an option by its bare name; the user typed "-reverse".
QString asTyped(const QStringList &arguments, const QString &name)
{
    for (const QString &argument : arguments.sliced(1)) {
        const QString option = argument.section(QLatin1Char('='), 0, 0);
        if (option == QLatin1Char('-') + name || option == QLatin1String("--") + name)
            return option;
    }
    return QLatin1String("--") + name;
}

// Every option, as the parser knows it.
struct Options {
    const QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")}};
    const QCommandLineOption version{QStringLiteral("version")};
    const QCommandLineOption renderTo{QStringLiteral("render"), QString(), QStringLiteral("FILE")};
    const QCommandLineOption viewFrom{QStringLiteral("view-from"), QString(),
                                      QStringLiteral("FILE")};
    const QCommandLineOption mode{QStringLiteral("mode"), QString(), QStringLiteral("MODE")};
    const QCommandLineOption detailed{QStringLiteral("detailed")};
    const QCommandLineOption x{QStringLiteral("x"), QString(), QStringLiteral("X")};
    const QCommandLineOption y{QStringLiteral("y"), QString(), QStringLiteral("Y")};
    const QCommandLineOption w{QStringLiteral("w"), QString(), QStringLiteral("W")};
    const QCommandLineOption limit{QStringLiteral("limit"), QString(), QStringLiteral("N")};
    const QCommandLineOption color{QStringLiteral("color"), QString(), QStringLiteral("N")};
    const QCommandLineOption size{QStringLiteral("size"), QString(), QStringLiteral("N")};
    const QCommandLineOption supersample{QStringLiteral("supersample"), QString(),
                                         QStringLiteral("N")};
    const QCommandLineOption frames{QStringLiteral("frames"), QString(), QStringLiteral("N")};
    const QCommandLineOption toW{QStringLiteral("to-w"), QString(), QStringLiteral("W")};
    const QCommandLineOption format{QStringLiteral("format"), QString(), QStringLiteral("FMT")};
    const QCommandLineOption quiet{QStringLiteral("quiet")};
    // Those that only --render takes.
    const QList<QCommandLineOption> render = {viewFrom, mode,        detailed, x,
                                              y,        w,           limit,    color,
                                              size,     supersample, frames,   toW,
                                              format,   quiet};
};

// Where the picture goes and in which format, and whether progress is shown.
void readOutput(const QCommandLineParser &parser, const Options &o, BatchRender &job)
{
    job.path = parser.value(o.renderTo).toLatin1();
    if (job.path.isEmpty())
        refuse(translated(Texts::kMissingFileName));
    if (parser.isSet(o.format)) {
        const QString name = parser.value(o.format);
        if (name == QLatin1String("bmp"))
            job.format = PictureFormat::Bmp;
        else if (name == QLatin1String("png"))
            job.format = PictureFormat::Png;
        else
            refuseValue(o.format, name, Texts::kExpectedFormat);
    } else if (job.path.toLower().endsWith(".png")) {
        job.format = PictureFormat::Png;
    }
    // As gzip does: binary bytes would garble the terminal.
    if (job.writesToStandardOutput() && standardOutputIsTerminal())
        refuse(translated(Texts::kNotToTerminal));
    job.showProgress = !parser.isSet(o.quiet) && ::isatty(STDERR_FILENO) == 1;
}

// N for N x N, or WxH; read after --detailed, which decides the blocks.
void readSize(const QCommandLineOption &option, const QString &text, RenderSwitches &switches)
{
    const QString expected = translated(Texts::kExpectedSize).arg(kSmallestSide);
    const QStringList sides = text.split(QLatin1Char('x'));
    if (sides.size() > 2)
        refuseValue(option, text, expected);
    std::int64_t pixels[2] = {};
    for (qsizetype n = 0; n < sides.size(); ++n) {
        const QByteArray bytes = sides[n].toUtf8();
        const auto [end, error] =
            std::from_chars(bytes.data(), bytes.data() + bytes.size(), pixels[n]);
        if (error == std::errc::result_out_of_range)
            pixels[n] = std::numeric_limits<std::int64_t>::max() - 1;  // far too many
        else if (error != std::errc() || end != bytes.data() + bytes.size() || bytes.isEmpty())
            refuseValue(option, text, expected);
        if (pixels[n] < kSmallestSide || pixels[n] % 2 != 0)
            refuseValue(option, text, expected);
    }
    if (sides.size() == 1)
        pixels[1] = pixels[0];
    // A coarse sample is a 2 x 2 block around a centre of its own.
    if (!switches.detailed && (pixels[0] % 4 != 0 || pixels[1] % 4 != 0))
        refuseValue(option, text, Texts::kExpectedCoarseSize);
    for (const std::int64_t side : pixels)
        if (!sideFitsTheSamples(side, switches))
            refuseValue(option, text, translated(Texts::kExpectedFewerSamples).arg(kMostSamples));
    switches.width = int(pixels[0]);
    switches.height = int(pixels[1]);
}

// Why a view file gives no view, in the user's words.
QString viewFaultText(const ViewReading &reading)
{
    switch (reading.fault) {
    case ViewFault::None:
        break;
    case ViewFault::CannotOpen:
    case ViewFault::CannotRead:
        return reasonText(reading.systemError);
    case ViewFault::NotAFile:
        return translated(Texts::kViewNotAFile);
    case ViewFault::NotPng:
        return translated(Texts::kViewNotPng);
    case ViewFault::NoView:
        return translated(Texts::kViewMissing);
    case ViewFault::Damaged:
        return translated(Texts::kViewDamaged);
    case ViewFault::TooLong:
    case ViewFault::ControlByte:
    case ViewFault::MalformedLine:
    case ViewFault::UnknownKey:
    case ViewFault::DuplicateKey:
    case ViewFault::MissingKey:
    case ViewFault::NotOurProgram:
    case ViewFault::BadValue:
        return translated(Texts::kViewTextDamaged);
    case ViewFault::OutOfRange:
    case ViewFault::NeedsDetailed:
    case ViewFault::TooManySamples:
        return translated(Texts::kViewValueOutOfRange)
            .arg(quoted(QString::fromLatin1(reading.key.c_str())));
    }
    return QString();
}

// The view a PNG written by this program carries, as the base that the
// options given beside it change one value at a time.
void readViewFile(const QCommandLineParser &parser, const Options &o, BatchRender &job)
{
    const QByteArray path = parser.value(o.viewFrom).toLatin1();
    const ViewReading reading = readViewFromPng(path.constData());
    if (!reading.ok())
        refuse(translated(Texts::kCannotReadView)
                   .arg(quoted(QString::fromLatin1(path)), viewFaultText(reading)));
    job.params = reading.view.params;
    job.switches = reading.view.switches;
}

// The mode with its defaults (or the view file's view), then the view and
// the switches given.
void readView(const QCommandLineParser &parser, const Options &o, BatchRender &job)
{
    const bool fromFile = parser.isSet(o.viewFrom);
    if (fromFile)
        readViewFile(parser, o, job);
    if (parser.isSet(o.mode)) {
        const QString name = parser.value(o.mode);
        const std::optional<RenderMode> named = renderModeNamed(name.toLatin1().toStdString());
        if (!named)
            refuseValue(o.mode, name, translated(Texts::kExpectedMode).arg(modeNameList()));
        job.switches.mode = *named;
        // A file's view keeps its centre and size: only the mode changes.
        if (!fromFile)
            resetView(job.params, job.switches.mode);
    }
    job.switches.detailed = job.switches.detailed || parser.isSet(o.detailed);
    if (parser.isSet(o.x))
        job.params.x = readDouble(o.x, parser.value(o.x));
    if (parser.isSet(o.y))
        job.params.y = readDouble(o.y, parser.value(o.y));
    if (parser.isSet(o.w)) {
        job.params.w = readDouble(o.w, parser.value(o.w));
        if (job.params.w < 0)
            refuseValue(o.w, parser.value(o.w), Texts::kExpectedNotNegative);
    }
    if (parser.isSet(o.limit))
        job.params.iterationLimit =
            readInteger(o.limit, parser.value(o.limit), 1, std::numeric_limits<std::int32_t>::max(),
                        translated(Texts::kExpectedLimit));
    if (parser.isSet(o.color))
        job.params.colorNumber = readInteger(o.color, parser.value(o.color), 0, 299,
                                             translated(Texts::kExpectedColor));
    if (parser.isSet(o.supersample)) {
        job.switches.supersample =
            readInteger(o.supersample, parser.value(o.supersample), 1, kMostSubsamples,
                        translated(Texts::kExpectedSupersample).arg(kMostSubsamples));
        if (!job.switches.detailed)
            refuse(translated(Texts::kSupersampleNeedsDetailed));
        // A view file's sides, where --size does not give others.
        if (!parser.isSet(o.size)
            && !(sideFitsTheSamples(job.switches.width, job.switches)
                 && sideFitsTheSamples(job.switches.height, job.switches)))
            refuseValue(o.supersample, parser.value(o.supersample),
                        translated(Texts::kExpectedFewerSamples).arg(kMostSamples));
    }
    if (parser.isSet(o.size))
        readSize(o.size, parser.value(o.size), job.switches);
}

// A zoom sequence: how many frames, to which w, and the pattern their
// names follow.
void readSequence(const QCommandLineParser &parser, const Options &o, BatchRender &job)
{
    const bool frames = parser.isSet(o.frames);
    const bool toW = parser.isSet(o.toW);
    if (!frames && !toW)
        return;
    if (!toW)
        refuse(translated(Texts::kNeedsOption).arg(optionName(o.frames), QStringLiteral("--to-w W")));
    if (!frames)
        refuse(translated(Texts::kNeedsOption).arg(optionName(o.toW), QStringLiteral("--frames N")));
    job.frames = readInteger(o.frames, parser.value(o.frames), 1, kMostFrames,
                             translated(Texts::kExpectedFrames).arg(kMostFrames));
    job.toW = readDouble(o.toW, parser.value(o.toW));
    if (!(job.toW > 0))
        refuseValue(o.toW, parser.value(o.toW), Texts::kExpectedPositive);
    if (!(job.params.w > 0))
        refuse(translated(Texts::kFramesNeedW));
    if (job.writesToStandardOutput())
        refuse(translated(Texts::kFramesNotToStandardOutput));
    if (!FramePattern::parse(job.path))
        refuse(translated(Texts::kExpectedFramePattern)
                   .arg(quoted(QString::fromLatin1(job.path)), QStringLiteral("%05d"),
                        QStringLiteral("%%")));
}

} // namespace

Request parseArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int n = 0; n < argc; ++n)
        arguments << QString::fromLatin1(argv[n]);
    if (arguments.size() < 2)
        return {};  // the window

    const Options o;
    QCommandLineParser parser;
    // "-reverse" is one unknown option, as Qt's own options are spelt, and
    // never a bundle of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({o.help, o.version, o.renderTo});
    parser.addOptions(o.render);

    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            refuse(translated(Texts::kUnknownOption)
                       .arg(quoted(asTyped(arguments, unknown.first()))));
        refuseParserError(parser.errorText());
    }
    if (parser.isSet(o.help))
        return {Request::Help, {}, std::nullopt};
    if (parser.isSet(o.version))
        return {Request::Version, {}, std::nullopt};
    // The window takes one picture to open; --render none.
    const QStringList positional = parser.positionalArguments();
    const qsizetype taken = parser.isSet(o.renderTo) ? 0 : 1;
    if (positional.size() > taken)
        refuse(translated(Texts::kUnexpectedArgument).arg(quoted(positional[taken])));
    if (!parser.isSet(o.renderTo)) {
        for (const QCommandLineOption &option : o.render)
            if (parser.isSet(option))
                refuse(translated(Texts::kNeedsRender)
                           .arg(optionName(option)));
        Request window;
        if (!positional.isEmpty())
            window.viewFile = positional.constFirst().toLatin1();
        return window;
    }
    for (const QCommandLineOption &option : o.render + QList{o.renderTo}) {
        if (parser.optionNames().count(option.names().constLast()) > 1)
            refuse(translated(Texts::kGivenTwice)
                       .arg(optionName(option)));
    }

    BatchRender job;
    readOutput(parser, o, job);
    readView(parser, o, job);
    readSequence(parser, o, job);
    // Refused before any byte is written, which a file past its header's
    // fields could never be.
    if (job.format == PictureFormat::Bmp
        && Bmp::fileSize(job.switches.width, job.switches.height) > Bmp::kLargestFile)
        refuse(translated(Texts::kBmpTooLarge).arg(job.switches.width).arg(job.switches.height));
    return {Request::Render, job, std::nullopt};
}
