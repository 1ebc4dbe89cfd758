#include "arguments.h"

#include "messages.h"
#include "messagetexts.h"
#include "standardoutput.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include <unistd.h>

namespace {

constexpr int kSmallestSize = kDefaultPictureSize;  // the window's
constexpr int kLargestSize = 8000;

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

} // namespace

Request parseArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int n = 0; n < argc; ++n)
        arguments << QString::fromLatin1(argv[n]);
    if (arguments.size() < 2)
        return {};  // the window

    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption renderTo(QStringLiteral("render"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption mode(QStringLiteral("mode"), QString(), QStringLiteral("MODE"));
    const QCommandLineOption detailed(QStringLiteral("detailed"));
    const QCommandLineOption x(QStringLiteral("x"), QString(), QStringLiteral("X"));
    const QCommandLineOption y(QStringLiteral("y"), QString(), QStringLiteral("Y"));
    const QCommandLineOption w(QStringLiteral("w"), QString(), QStringLiteral("W"));
    const QCommandLineOption limit(QStringLiteral("limit"), QString(), QStringLiteral("N"));
    const QCommandLineOption color(QStringLiteral("color"), QString(), QStringLiteral("N"));
    const QCommandLineOption size(QStringLiteral("size"), QString(), QStringLiteral("N"));
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("FMT"));
    const QCommandLineOption quiet(QStringLiteral("quiet"));
    const QList<QCommandLineOption> renderOptions = {mode,  detailed, x,      y,    w,
                                                     limit, color,    size, format, quiet};

    QCommandLineParser parser;
    // "-reverse" is one unknown option, as Qt's own options are spelt, and
    // never a bundle of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({help, version, renderTo});
    parser.addOptions(renderOptions);

    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            refuse(translated(Texts::kUnknownOption)
                       .arg(quoted(asTyped(arguments, unknown.first()))));
        refuseParserError(parser.errorText());
    }
    if (parser.isSet(help))
        return {Request::Help, {}};
    if (parser.isSet(version))
        return {Request::Version, {}};
    if (!parser.positionalArguments().isEmpty())
        refuse(translated(Texts::kUnexpectedArgument)
                   .arg(quoted(parser.positionalArguments().constFirst())));
    if (!parser.isSet(renderTo)) {
        for (const QCommandLineOption &option : renderOptions)
            if (parser.isSet(option))
                refuse(translated(Texts::kNeedsRender)
                           .arg(optionName(option)));
        return {};  // the window
    }
    for (const QCommandLineOption &option : renderOptions + QList{renderTo}) {
        if (parser.optionNames().count(option.names().constLast()) > 1)
            refuse(translated(Texts::kGivenTwice)
                       .arg(optionName(option)));
    }

    BatchRender job;
    job.path = parser.value(renderTo).toLatin1();
    if (job.path.isEmpty())
        refuse(translated(Texts::kMissingFileName));
    if (parser.isSet(format)) {
        const QString name = parser.value(format);
        if (name == QLatin1String("bmp"))
            job.format = PictureFormat::Bmp;
        else if (name == QLatin1String("png"))
            job.format = PictureFormat::Png;
        else
            refuseValue(format, name, Texts::kExpectedFormat);
    } else if (job.path.toLower().endsWith(".png")) {
        job.format = PictureFormat::Png;
    }
    // As gzip does: binary bytes would garble the terminal.
    if (job.writesToStandardOutput() && standardOutputIsTerminal())
        refuse(translated(Texts::kNotToTerminal));
    job.showProgress = !parser.isSet(quiet) && ::isatty(STDERR_FILENO) == 1;
    if (parser.isSet(mode)) {
        const QString name = parser.value(mode);
        if (name == QLatin1String("mandelbrot"))
            job.switches.mode = RenderMode::Mandelbrot;
        else if (name == QLatin1String("julia"))
            job.switches.mode = RenderMode::Julia;
        else if (name == QLatin1String("exponential"))
            job.switches.mode = RenderMode::Exponential;
        else
            refuseValue(mode, name, Texts::kExpectedMode);
        resetView(job.params, job.switches.mode);
    }
    job.switches.detailed = parser.isSet(detailed);
    if (parser.isSet(x))
        job.params.x = readDouble(x, parser.value(x));
    if (parser.isSet(y))
        job.params.y = readDouble(y, parser.value(y));
    if (parser.isSet(w)) {
        job.params.w = readDouble(w, parser.value(w));
        if (job.params.w < 0)
            refuseValue(w, parser.value(w), Texts::kExpectedNotNegative);
    }
    if (parser.isSet(limit))
        job.params.iterationLimit =
            readInteger(limit, parser.value(limit), 1, std::numeric_limits<std::int32_t>::max(),
                        translated(Texts::kExpectedLimit));
    if (parser.isSet(color))
        job.params.colorNumber = readInteger(color, parser.value(color), 0, 299,
                                             translated(Texts::kExpectedColor));
    if (parser.isSet(size)) {
        const QString text = parser.value(size);
        const QString expected =
            translated(Texts::kExpectedSize).arg(kSmallestSize).arg(kLargestSize);
        job.switches.pictureSize = readInteger(size, text, kSmallestSize, kLargestSize, expected);
        if (job.switches.pictureSize % 2 != 0)
            refuseValue(size, text, expected);
        // A coarse sample is a 2 x 2 block around a centre of its own.
        if (!job.switches.detailed && job.switches.pictureSize % 4 != 0)
            refuseValue(size, text, Texts::kExpectedCoarseSize);
    }
    return {Request::Render, job};
}
