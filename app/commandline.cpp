#include "commandline.h"

#include "floatingpointerror.h"
#include "imagerendertarget.h"
#include "pictureformat.h"
#include "render.h"
#include "renderprogress.h"
#include "saveerror.h"
#include "savepicture.h"
#include "standardoutput.h"
#include "viewparameters.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <charconv>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <optional>

#include <unistd.h>

namespace {

constexpr int kDone = 0;
constexpr int kRenderFailed = 1;
constexpr int kRefused = 2;

constexpr int kSmallestSize = 200;
constexpr int kLargestSize = 8000;

const char kHelp[] = R"(Usage: dedarezava [--render FILE [options]]

Without arguments, opens the window. With --render, writes the picture of
one view as a 24-bit BMP file, the same file that Save writes in the window
with 保存する on, or as a PNG file of the same pixels, and opens no window
(no display is needed).

  --render FILE  write the picture to FILE, replacing any file of that name;
                 - is standard output (./- is a file named -)
  --format FMT   bmp or png; without it, png when FILE ends in .png (in any
                 case) and bmp otherwise, also for -
  --mode MODE    mandelbrot, julia or exponential (default mandelbrot)
  --detailed     one pixel per sample instead of 2 x 2 blocks (詳細描画)
  --x X, --y Y   centre of the view; for julia the constant c = X + Yi
  --w W          half the side of the square view, 0 or more
  --limit N      iteration limit, 1 to 2147483647 (default 100)
  --color N      colour number, 0 to 299 (default 1)
  --size N       side of the picture in pixels, an even number from 200 to
                 8000 (default 200, the window's picture); without
                 --detailed a multiple of 4. The same view in more samples.
  --quiet        show no progress; it is shown only when standard error is a
                 terminal
  -h, --help     show this help and exit
  --version      show the version and exit

Values not given are those the window starts with (x -0.5, y 0, w 1.8,
limit 100, color 1) or, with --mode, that mode's defaults (julia -0.745,
0.113, 1.5; exponential 0, 0, 1). Numbers are read in full double precision
with '.' as the decimal separator, whatever the locale.

Exit status: 0 done; 1 a floating-point error in the render (the message is
the one the window shows; no file is written); 2 a bad argument, too little
memory, or FILE or standard output cannot be written (a picture is never
written to a terminal).
)";

// After the version line, as GNU programs print it; the holder is LICENSE's,
// the program's author. The empty line keeps the copyright and the licence
// on lines of their own in the manual page made from this text.
const char kVersionTail[] = R"(Copyright (C) 2026 Dirararev

License MIT: the MIT License, whose full text comes with the program.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.

Written by Dirararev.)";

void printLine(std::FILE *stream, const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stream);
}

// ": reason" from the system, or nothing where it gave none.
QByteArray reasonText(int systemError)
{
    return systemError != 0 ? QByteArray(": ") + std::strerror(systemError) : QByteArray();
}

QByteArray cannotWriteStandardOutput(int systemError)
{
    return "dedarezava: Cannot write to standard output" + reasonText(systemError) + ".\n";
}

// The arguments are held one byte to a character so that a file name is
// kept exactly as given, whatever bytes it holds; an option's value is
// read as the UTF-8 that the system's names are.
QString asText(const QString &argument)
{
    return QString::fromUtf8(argument.toLatin1());
}

// Characters that mean the same inside "..." as inside '...' in a shell,
// as GNU's quoting counts them when choosing "it's" over 'it'\''s'.
bool plainInDoubleQuotes(char c, qsizetype at, qsizetype length)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case ' ': case '\'': case '%': case '+': case ',': case '-': case '.': case '/':
    case ':': case ']': case '_': case '@':
        return true;
    case '#': case '~':
        return at == 0;
    case '{': case '}':
        return length == 1;
    default:
        return false;
    }
}

// An argument (bytes held one to a character) as GNU coreutils shows a
// name in a message: in single quotes, printable text as it is, and every
// control character, invalid UTF-8 byte or other unprintable character in
// the shell's $'...' form, so that a message is one line, cannot drive the
// terminal and can be pasted back into a shell.
QString quoted(const QString &argument)
{
    const QByteArray bytes = argument.toLatin1();
    QByteArray out("'");
    bool escaping = false;  // inside a $'...' part
    bool apostrophe = false;
    bool plain = true;      // could be shown in double quotes instead
    qsizetype at = 0;
    while (at < bytes.size()) {
        const uchar c = uchar(bytes[at]);
        // One whole character: its UTF-8 length, 0 when the bytes are none.
        int length = 1;
        char32_t code = c;
        if (c >= 0x80) {
            length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
            if (length != 0 && at + length <= bytes.size()) {
                // Valid when it decodes to one character that encodes back.
                const QByteArray sequence = bytes.mid(at, length);
                const QString decoded = QString::fromUtf8(sequence);
                const auto points = decoded.toUcs4();
                code = points.size() == 1 && decoded.toUtf8() == sequence ? points[0] : 0;
                if (code == 0)
                    length = 0;
            } else {
                length = 0;
            }
        }
        const bool printable = length != 0 && code >= 0x20 && code != 0x7F
                               && (code < 0x80 || QChar::isPrint(code));
        if (printable) {
            if (code == '\'') {
                out += "'\\''";  // also ends a $'...' part
                apostrophe = true;
            } else {
                if (escaping)
                    out += "''";
                out += bytes.mid(at, length);
            }
            escaping = false;
            plain = plain && (code >= 0x80 || plainInDoubleQuotes(char(code), at, bytes.size()));
            at += length;
            continue;
        }
        if (!escaping) {
            out += "'$'";
            escaping = true;
        }
        plain = false;
        char letter = 0;
        switch (c) {
        case '\a': letter = 'a'; break;
        case '\b': letter = 'b'; break;
        case '\f': letter = 'f'; break;
        case '\n': letter = 'n'; break;
        case '\r': letter = 'r'; break;
        case '\t': letter = 't'; break;
        case '\v': letter = 'v'; break;
        default: break;
        }
        if (letter != 0) {
            out += '\\';
            out += letter;
            at += 1;
            continue;
        }
        // Octal, byte by byte, for the whole character that cannot be shown.
        for (int n = 0; n < std::max(length, 1); ++n) {
            const uchar byte = uchar(bytes[at + n]);
            out += '\\';
            out += char('0' + (byte >> 6));
            out += char('0' + ((byte >> 3) & 7));
            out += char('0' + (byte & 7));
        }
        at += std::max(length, 1);
    }
    out += '\'';
    // An apostrophe in an otherwise plain name reads better in double quotes.
    if (apostrophe && plain)
        return QLatin1Char('"') + QString::fromUtf8(bytes) + QLatin1Char('"');
    return QString::fromUtf8(out);
}

// One line naming what was wrong; nothing has been written.
struct Refusal {
    QString message;
};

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
    refuse(QStringLiteral("Invalid value %1 for '%2': expected %3.")
               .arg(quoted(value), optionName(option), expected));
}

// Plain decimal or scientific notation, '.' only, correctly rounded; no
// locale, no group separators, no infinities.
double readDouble(const QCommandLineOption &option, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    double value = 0;
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    if (error == std::errc::result_out_of_range)
        refuseValue(option, text, QStringLiteral("a number within the range of a double"));
    if (error != std::errc() || end != bytes.data() + bytes.size() || !std::isfinite(value))
        refuseValue(option, text, QStringLiteral("a number such as -0.5 or 1e-3"));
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

struct BatchRender {
    // The bytes of argv; "-" is standard output.
    QByteArray path;
    PictureFormat format = PictureFormat::Bmp;
    bool showProgress = false;
    ViewParameters params;
    RenderSwitches switches;
};

bool isStandardOutput(const QByteArray &path)
{
    return path == "-";
}

QByteArray notEnoughMemory(int size)
{
    return QStringLiteral("dedarezava: Not enough memory for a picture of %1 x %1.\n")
        .arg(size)
        .toUtf8();
}

int render(const BatchRender &job)
{
    const int size = job.switches.pictureSize;
    ImageRenderTarget target(size);
    if (target.picture().isNull()) {
        std::fputs(notEnoughMemory(size).constData(), stderr);
        return kRefused;
    }
    std::optional<RenderProgress> progress;
    if (job.showProgress) {
        progress.emplace(STDERR_FILENO);
        // Counted as the window's bar counts: its maximum is one column short
        // of the columns, and it stops full.
        target.setProgressListener(
            [&progress](int done, int total) { progress->update(done, total - 1); });
    }
    // Every message is a line of its own, never drawn over the progress.
    const auto say = [&progress](const QByteArray &line) {
        if (progress)
            progress->erase();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    };

    // Memory runs out in the render's buffers or in the file's bytes; no
    // file has been touched then (a temporary one is removed on the way out).
    try {
        try {
            runRender(job.params, job.switches, target);
        } catch (const FloatingPointError &error) {
            // The window's error-box text, as a line of this program.
            say(QByteArray("dedarezava: ") + error.what() + ".\n");
            return kRenderFailed;
        }
        if (progress)
            progress->writing();

        if (isStandardOutput(job.path)) {
            if (const int systemError = writePictureToStandardOutput(target.picture().image(), job.format)) {
                say(systemError == ENOMEM ? notEnoughMemory(size)
                                          : cannotWriteStandardOutput(systemError));
                return kRefused;
            }
            return kDone;
        }
        savePicture(target.picture().image(), job.path, job.format);
    } catch (const SaveError &error) {
        const QByteArray name = quoted(QString::fromLatin1(job.path)).toUtf8();
        if (error.isTerminal())
            say("dedarezava: Not writing a picture to a terminal: " + name
                + " given to '--render' is one.\n");
        else if (error.systemError() == ENOMEM)
            say(notEnoughMemory(size));
        else
            say("dedarezava: Cannot write the file " + name + " given to '--render'"
                + reasonText(error.systemError()) + ".\n");
        return kRefused;
    } catch (const std::bad_alloc &) {
        say(notEnoughMemory(size));
        return kRefused;
    }
    return kDone;
}

// Everything but the check of standard output at the end.
std::optional<int> runArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int n = 0; n < argc; ++n)
        arguments << QString::fromLatin1(argv[n]);
    if (arguments.size() < 2)
        return std::nullopt;  // the window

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

    try {
        if (!parser.parse(arguments)) {
            const QStringList unknown = parser.unknownOptionNames();
            if (!unknown.isEmpty())
                refuse(QStringLiteral("Unknown option %1.")
                           .arg(quoted(asTyped(arguments, unknown.first()))));
            refuse(asText(parser.errorText()));
        }
        if (parser.isSet(help)) {
            std::fputs(kHelp, stdout);
            return kDone;
        }
        if (parser.isSet(version)) {
            printLine(stdout, QStringLiteral("dedarezava " DEDAREZAVA_VERSION "\n")
                                  + QString::fromUtf8(kVersionTail));
            return kDone;
        }
        if (!parser.positionalArguments().isEmpty())
            refuse(QStringLiteral("Unexpected argument %1.")
                       .arg(quoted(parser.positionalArguments().constFirst())));
        if (!parser.isSet(renderTo)) {
            for (const QCommandLineOption &option : renderOptions)
                if (parser.isSet(option))
                    refuse(QStringLiteral("Option '%1' needs '--render FILE'.")
                               .arg(optionName(option)));
            return std::nullopt;  // the window
        }
        for (const QCommandLineOption &option : renderOptions + QList{renderTo}) {
            if (parser.optionNames().count(option.names().constLast()) > 1)
                refuse(QStringLiteral("Option '%1' is given more than once.")
                           .arg(optionName(option)));
        }

        BatchRender job;
        job.path = parser.value(renderTo).toLatin1();
        if (job.path.isEmpty())
            refuse(QStringLiteral("Missing file name after '--render'."));
        if (parser.isSet(format)) {
            const QString name = parser.value(format);
            if (name == QLatin1String("bmp"))
                job.format = PictureFormat::Bmp;
            else if (name == QLatin1String("png"))
                job.format = PictureFormat::Png;
            else
                refuseValue(format, name, QStringLiteral("bmp or png"));
        } else if (job.path.toLower().endsWith(".png")) {
            job.format = PictureFormat::Png;
        }
        // As gzip does: binary bytes would garble the terminal.
        if (isStandardOutput(job.path) && standardOutputIsTerminal())
            refuse(QStringLiteral("Not writing a picture to a terminal: redirect standard output "
                                  "or give '--render' a file name."));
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
                refuseValue(mode, name, QStringLiteral("mandelbrot, julia or exponential"));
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
                refuseValue(w, parser.value(w), QStringLiteral("a number of 0 or more"));
        }
        if (parser.isSet(limit))
            job.params.iterationLimit =
                readInteger(limit, parser.value(limit), 1, std::numeric_limits<std::int32_t>::max(),
                            QStringLiteral("a whole number from 1 to 2147483647"));
        if (parser.isSet(color))
            job.params.colorNumber = readInteger(color, parser.value(color), 0, 299,
                                                 QStringLiteral("a whole number from 0 to 299"));
        if (parser.isSet(size)) {
            const QString text = parser.value(size);
            const QString expected = QStringLiteral("an even number from %1 to %2")
                                         .arg(kSmallestSize).arg(kLargestSize);
            job.switches.pictureSize = readInteger(size, text, kSmallestSize, kLargestSize, expected);
            if (job.switches.pictureSize % 2 != 0)
                refuseValue(size, text, expected);
            // A coarse sample is a 2 x 2 block around a centre of its own.
            if (!job.switches.detailed && job.switches.pictureSize % 4 != 0)
                refuseValue(size, text, QStringLiteral("a multiple of 4 without '--detailed'"));
        }
        return render(job);
    } catch (const Refusal &refusal) {
        printLine(stderr, QStringLiteral("dedarezava: ") + refusal.message);
        return kRefused;
    } catch (const std::exception &error) {
        printLine(stderr, QStringLiteral("dedarezava: ") + QString::fromUtf8(error.what()));
        return kRenderFailed;
    }
}

} // namespace

std::optional<int> runCommandLine(int argc, char *argv[])
{
    // Qt's own warnings ("QImage: out of memory ...") would stand beside the
    // one line that says what went wrong.
    const QtMessageHandler qtMessages =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const std::optional<int> exitCode = runArguments(argc, argv);
    if (!exitCode) {
        qInstallMessageHandler(qtMessages);
        return exitCode;  // the window; nothing was written
    }
    // The help into a full disk or a closed descriptor must not pass for
    // done, as with every program whose output may be redirected.
    if (const int systemError = closeStandardOutput()) {
        const QByteArray line = cannotWriteStandardOutput(systemError);
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        return kRefused;
    }
    return exitCode;
}
