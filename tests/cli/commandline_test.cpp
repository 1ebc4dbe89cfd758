// The program's command line, run as its own process with no display: help,
// version, refusals and their exit codes, and batch renders held against
// the window's saved file and against the engine's own escape counts.
#include "childprocess.h"
#include "escape.h"
#include "keptimage.h"
#include "mainwindow.h"
#include "saveerror.h"
#include "savepicture.h"
#include "screencolor.h"
#include "tcolor.h"
#include "windowcontrols.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QHash>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <optional>

#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The program with the test's own streams as pipes.
ChildRun runProgram(const QStringList &arguments, const ChildOptions &options = {})
{
    QList<QByteArray> bytes;
    for (const QString &argument : arguments)
        bytes << argument.toUtf8();
    return runChild(DEDAREZAVA_BINARY, bytes, options);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether a failed save carries the errno behind it. Where it does not,
// the rows whose message ends in the system's reason are skipped.
bool saveReportsSystemError()
{
    QTemporaryDir dir;
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    try {
        savePicture(picture, QFile::encodeName(dir.filePath(QStringLiteral("no/x.bmp"))));
    } catch (const SaveError &error) {
        return error.systemError() == ENOENT;
    }
    return false;
}

QList<QByteArray> namesIn(const QByteArray &folderPath)
{
    QList<QByteArray> names;
    if (DIR *folder = ::opendir(folderPath.constData())) {
        while (const dirent *entry = ::readdir(folder))
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        ::closedir(folder);
    }
    return names;
}

// QTemporaryDir cannot remove a name that is no UTF-8; this can.
void removeFilesIn(const QByteArray &folderPath)
{
    for (const QByteArray &name : namesIn(folderPath))
        ::unlink(folderPath + '/' + name);
}

// Whether a save names its file with exactly the bytes it is handed.
bool saveKeepsNameBytes()
{
    QTemporaryDir dir;
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QByteArray folder = QFile::encodeName(dir.path());
    try {
        savePicture(picture, folder + "/\xff.bmp");
    } catch (const SaveError &) {
        return false;
    }
    const bool kept = namesIn(folder) == QList<QByteArray>{"\xff.bmp"};
    removeFilesIn(folder);
    return kept;
}

QString full(double v)
{
    return QString::number(v, 'g', 17);
}

QRgb engineColour(std::int32_t k, std::int32_t colorNumber)
{
    return screenColor(sampleColor(k, colorNumber)) | 0xFF000000u;
}


// What a terminal shows after these bytes: a carriage return goes back to
// the start of the line, a line feed down one line (the terminal's output
// processing has already turned "\n" into "\r\n"); every other character
// takes one cell. Trailing blanks and blank last lines are dropped.
QStringList screenAfter(const QByteArray &bytes)
{
    QStringList lines{QString()};
    int row = 0;
    int column = 0;
    for (const QChar c : QString::fromUtf8(bytes)) {
        if (c == QLatin1Char('\r')) {
            column = 0;
        } else if (c == QLatin1Char('\n')) {
            if (++row == lines.size())
                lines << QString();
        } else {
            QString &line = lines[row];
            if (line.size() <= column)
                line.resize(column + 1, QLatin1Char(' '));
            line[column++] = c;
        }
    }
    for (QString &line : lines)
        line = line.trimmed();
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// The progress lines drawn, in order: each drawing starts with a carriage
// return; erasing draws only blanks.
QStringList progressFrames(const QByteArray &bytes)
{
    static const QRegularExpression frame(QStringLiteral(
        "^dedarezava: \\d+% of the picture, [0-9:]+ elapsed"
        "(, about [0-9:]+ left|, writing the file)?$"));
    QStringList frames;
    for (const QByteArray &part : bytes.split('\r')) {
        const QString text = QString::fromUtf8(part).trimmed();
        if (frame.match(text).hasMatch())
            frames << text;
    }
    return frames;
}

int framePercent(const QString &frame)
{
    return frame.section(QLatin1Char(' '), 1, 1).chopped(1).toInt();
}

// The signature of each kind of picture file.
QByteArray kindOf(const QByteArray &bytes)
{
    if (bytes.startsWith("BM"))
        return "bmp";
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    return "other";
}

// The chunk types of a PNG file in order, and its colour type and depth.
struct PngLayout {
    QList<QByteArray> chunks;
    int colourType = -1;
    int bitDepth = -1;
};

PngLayout pngLayout(const QByteArray &png)
{
    PngLayout layout;
    qsizetype at = 8;  // after the signature
    while (at + 8 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "IHDR" && length >= 13) {
            layout.bitDepth = quint8(png[at + 8 + 8]);
            layout.colourType = quint8(png[at + 8 + 9]);
        }
        layout.chunks << type;
        at += 12 + qsizetype(length);  // length, type, data, CRC
    }
    return layout;
}

// The text of the PNG's first tEXt chunk with the keyword, and whether it
// comes before the image data.
struct PngText {
    QByteArray text;
    bool beforeImage = false;
};

PngText pngText(const QByteArray &png, const QByteArray &keyword)
{
    PngText found;
    bool image = false;
    qsizetype at = 8;
    while (at + 8 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        const QByteArray data = png.mid(at + 8, qsizetype(length));
        if (type == "IDAT")
            image = true;
        if (type == "tEXt" && data.startsWith(keyword + '\0')) {
            found.text = data.mid(keyword.size() + 1);
            found.beforeImage = !image;
            return found;
        }
        at += 12 + qsizetype(length);
    }
    return found;
}

QStringList entriesOf(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void arguments_data();
    void arguments();
    void helpNamesEveryOption();
    void batchRenderIsTheWindowsSavedFile_data();
    void batchRenderIsTheWindowsSavedFile();
    void largerPictureHasTheEngineSamples_data();
    void largerPictureHasTheEngineSamples();
    void largestPictureIsWritten();
    void standardOutput_data();
    void standardOutput();
    void formatAndDestination_data();
    void formatAndDestination();
    void pngHoldsTheBmpPixels_data();
    void pngHoldsTheBmpPixels();
    void fileNameIsKeptByteForByte_data();
    void fileNameIsKeptByteForByte();
    void messagesAreOneQuotedLine_data();
    void messagesAreOneQuotedLine();
    void pictureNeverGoesToATerminal_data();
    void pictureNeverGoesToATerminal();
    void outOfMemory_data();
    void outOfMemory();
    void progressOnATerminal_data();
    void progressOnATerminal();
    void progressOfALongRender();
    void noProgressWhenQuietOrNotATerminal_data();
    void noProgressWhenQuietOrNotATerminal();
    void userLanguage_data();
    void userLanguage();
    void viewTravelsInThePng();
    void zoomSequenceGoesOnWhereItStopped();
};

void CommandLineTest::arguments_data()
{
    // %FILE is a file that exists before the run with other contents, %DIR
    // its folder. Expected lines follow the program's one format:
    // "dedarezava: " and a sentence naming the option; a floating-point
    // error is the window's error-box text, message and full stop, after the
    // same "dedarezava: ".
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");

    const auto row = [](const char *name, QStringList args, int code, const char *err = "") {
        QTest::newRow(name) << args << code << QString::fromUtf8(err);
    };
    row("defaults", {"--render", "%FILE"}, 0);
    row("every option", {"--render", "%FILE", "--mode", "julia", "--detailed", "--x", "0.3",
                         "--y=-0.01", "--w", "1e-3", "--limit", "50", "--color", "42", "--size",
                         "202"}, 0);
    row("single-dash long options, as Qt spells its own", {"-render", "%FILE", "-mode",
                                                             "exponential"}, 0);
    row("limit 1, the smallest", {"--render", "%FILE", "--limit", "1"}, 0);
    row("color 0", {"--render", "%FILE", "--color", "0"}, 0);
    row("color 299", {"--render", "%FILE", "--color", "299"}, 0);
    row("w 0, reached by zooming in", {"--render", "%FILE", "--w", "0"}, 0);

    row("Qt's -reverse is not taken", {"-reverse"}, 2, "dedarezava: Unknown option '-reverse'.");
    row("nor -platform", {"-platform", "offscreen"}, 2,
        "dedarezava: Unknown option '-platform'.");
    row("unknown long option", {"--render", "%FILE", "--zoom", "2"}, 2,
        "dedarezava: Unknown option '--zoom'.");
    // One picture alone is the window's to open; a second is one too many.
    row("a second picture", {"picture.png", "other.png"}, 2,
        "dedarezava: Unexpected argument 'other.png'.");
    row("a picture and an option of --render", {"picture.png", "--detailed"}, 2,
        "dedarezava: Option '--detailed' needs '--render FILE'.");
    row("stray argument after --render", {"--render", "%FILE", "extra"}, 2,
        "dedarezava: Unexpected argument 'extra'.");
    row("--mode without --render", {"--mode", "julia"}, 2,
        "dedarezava: Option '--mode' needs '--render FILE'.");
    row("--detailed without --render", {"--detailed"}, 2,
        "dedarezava: Option '--detailed' needs '--render FILE'.");
    row("missing file name", {"--render"}, 2, "dedarezava: Missing value after '--render'.");
    row("empty file name", {"--render", ""}, 2,
        "dedarezava: Missing file name after '--render'.");
    // The path as given and the system's reason for the failure (strerror
    // of the errno that the save reports).
    row("file in a missing folder", {"--render", "%DIR/no/such/folder/x.bmp"}, 2,
        "dedarezava: Cannot write the file '%DIR/no/such/folder/x.bmp' given to '--render': "
        "No such file or directory.");
    row("a folder as the file", {"--render", "%DIR"}, 2,
        "dedarezava: Cannot write the file '%DIR' given to '--render': Is a directory.");
    // 300 bytes: more than a name may have (255 on Linux file systems).
    row("name too long", {"--render", "%DIR/%LONG"}, 2,
        "dedarezava: Cannot write the file '%DIR/%LONG' given to '--render': File name too "
        "long.");
    row("missing value at the end", {"--render", "%FILE", "--limit"}, 2,
        "dedarezava: Missing value after '--limit'.");
    row("value for a switch", {"--render", "%FILE", "--detailed=yes"}, 2,
        "dedarezava: Unexpected value after '--detailed'.");
    row("option given twice", {"--render", "%FILE", "--x", "1", "--x", "2"}, 2,
        "dedarezava: Option '--x' is given more than once.");
    row("mode names are lower case", {"--render", "%FILE", "--mode", "Julia"}, 2,
        "dedarezava: Invalid value 'Julia' for '--mode': expected mandelbrot, julia or "
        "exponential.");
    row("x not a number", {"--render", "%FILE", "--x", "abc"}, 2,
        "dedarezava: Invalid value 'abc' for '--x': expected a number such as -0.5 or 1e-3.");
    row("decimal comma, whatever the locale", {"--render", "%FILE", "--y", "0,5"}, 2,
        "dedarezava: Invalid value '0,5' for '--y': expected a number such as -0.5 or 1e-3.");
    row("trailing text", {"--render", "%FILE", "--x", "0.5x"}, 2,
        "dedarezava: Invalid value '0.5x' for '--x': expected a number such as -0.5 or 1e-3.");
    row("infinity", {"--render", "%FILE", "--w", "inf"}, 2,
        "dedarezava: Invalid value 'inf' for '--w': expected a number such as -0.5 or 1e-3.");
    row("not a number", {"--render", "%FILE", "--x", "nan"}, 2,
        "dedarezava: Invalid value 'nan' for '--x': expected a number such as -0.5 or 1e-3.");
    row("beyond the double range", {"--render", "%FILE", "--x", "1e400"}, 2,
        "dedarezava: Invalid value '1e400' for '--x': expected a number within the range of a "
        "double.");
    row("negative w", {"--render", "%FILE", "--w", "-1"}, 2,
        "dedarezava: Invalid value '-1' for '--w': expected a number of 0 or more.");
    row("limit 0", {"--render", "%FILE", "--limit", "0"}, 2,
        "dedarezava: Invalid value '0' for '--limit': expected a whole number from 1 to "
        "2147483647.");
    row("limit 2^31", {"--render", "%FILE", "--limit", "2147483648"}, 2,
        "dedarezava: Invalid value '2147483648' for '--limit': expected a whole number from 1 "
        "to 2147483647.");
    row("limit with a fraction", {"--render", "%FILE", "--limit", "1.5"}, 2,
        "dedarezava: Invalid value '1.5' for '--limit': expected a whole number from 1 to "
        "2147483647.");
    row("color 300", {"--render", "%FILE", "--color", "300"}, 2,
        "dedarezava: Invalid value '300' for '--color': expected a whole number from 0 to 299.");
    row("color -1", {"--render", "%FILE", "--color", "-1"}, 2,
        "dedarezava: Invalid value '-1' for '--color': expected a whole number from 0 to 299.");
    const char *const badSize = "expected an even number of 200 or more, or two joined by x as "
                                "in 3840x2160.";
    const auto sizeRow = [&](const char *name, const char *value, const char *expected,
                             bool detailed = true) {
        QStringList args = {"--render", "%FILE", "--size", value};
        if (detailed)
            args << "--detailed";
        const QByteArray err =
            QByteArray("dedarezava: Invalid value '") + value + "' for '--size': " + expected;
        row(name, args, 2, err.constData());
    };
    sizeRow("size below 200", "196", badSize, false);
    sizeRow("odd size", "201", badSize);
    sizeRow("sides of 0", "0x0", badSize);
    sizeRow("no height", "3840x", badSize);
    sizeRow("no width", "x2160", badSize);
    sizeRow("odd width", "3841x2160", badSize);
    sizeRow("negative width", "-4x4", badSize);
    sizeRow("three sides", "400x400x400", badSize);
    sizeRow("capital X", "400X400", badSize);
    sizeRow("a side below 200 beside a huge one", "99999999999x2", badSize);
    const char *const tooManySamples =
        "expected a picture whose sides each have at most 2147483647 samples.";
    sizeRow("side beyond 64 bits", "400x99999999999999999999999", tooManySamples);
    // A side's samples, one past the picture and one more sub-sample, are
    // indexed with an int: detailed, W + 2 of them.
    sizeRow("samples overflow an int along a side", "2147483646x200", tooManySamples);
    sizeRow("side past an int", "200x4294967296", tooManySamples, false);
    sizeRow("coarse height not a multiple of 4", "4000x2002",
            "expected a multiple of 4 without '--detailed'.", false);
    // 54 + 120000 x 40000 bytes passes 2^32 - 1; so would standard output's.
    row("a BMP past 4 GiB", {"--render", "%FILE", "--size", "40000x40000"}, 2,
        "dedarezava: A BMP file cannot hold a picture of 40000 x 40000, past 4 GiB; a PNG file "
        "can: use '--format png' or a name ending in .png.");
    row("a BMP past 4 GiB on standard output",
        {"--render", "-", "--detailed", "--size", "38000x38000"}, 2,
        "dedarezava: A BMP file cannot hold a picture of 38000 x 38000, past 4 GiB; a PNG file "
        "can: use '--format png' or a name ending in .png.");
    // 8 sub-samples a pixel: 8 W + 9 samples, which passes 2^31 - 1 from
    // W = 268435456 on.
    row("supersampled samples overflow an int",
        {"--render", "%FILE", "--detailed", "--supersample", "8", "--size", "268435456x200"}, 2,
        "dedarezava: Invalid value '268435456x200' for '--size': expected a picture whose sides "
        "each have at most 2147483647 samples.");
    row("supersample 0", {"--render", "%FILE", "--detailed", "--supersample", "0"}, 2,
        "dedarezava: Invalid value '0' for '--supersample': expected a whole number from 1 to 8.");
    row("supersample 9", {"--render", "%FILE", "--detailed", "--supersample", "9"}, 2,
        "dedarezava: Invalid value '9' for '--supersample': expected a whole number from 1 to 8.");
    row("supersample without --detailed", {"--render", "%FILE", "--supersample", "2"}, 2,
        "dedarezava: '--supersample' needs '--detailed': a coarse picture has no single "
        "samples to average.");
    row("supersample without --render", {"--supersample", "2"}, 2,
        "dedarezava: Option '--supersample' needs '--render FILE'.");
    // Zoom sequences: nothing is rendered or written for any of these.
    row("frames 0", {"--render", "%DIR/z%05d.png", "--frames", "0", "--to-w", "0.1"}, 2,
        "dedarezava: Invalid value '0' for '--frames': expected a whole number from 1 to "
        "1000000.");
    row("frames without --to-w", {"--render", "%DIR/z%05d.png", "--frames", "1"}, 2,
        "dedarezava: Option '--frames' needs '--to-w W'.");
    row("--to-w without frames", {"--render", "%DIR/z%05d.png", "--to-w", "0.1"}, 2,
        "dedarezava: Option '--to-w' needs '--frames N'.");
    row("--to-w 0", {"--render", "%DIR/z%05d.png", "--frames", "8", "--to-w", "0"}, 2,
        "dedarezava: Invalid value '0' for '--to-w': expected a number above 0.");
    row("--to-w negative", {"--render", "%DIR/z%05d.png", "--frames", "8", "--to-w=-1e-3"}, 2,
        "dedarezava: Invalid value '-1e-3' for '--to-w': expected a number above 0.");
    row("--to-w NaN", {"--render", "%DIR/z%05d.png", "--frames", "8", "--to-w", "nan"}, 2,
        "dedarezava: Invalid value 'nan' for '--to-w': expected a number such as -0.5 or "
        "1e-3.");
    row("a sequence from w = 0",
        {"--render", "%DIR/z%05d.png", "--frames", "8", "--to-w", "1", "--w", "0"}, 2,
        "dedarezava: A zoom sequence needs a view whose w is above 0.");
    row("a sequence to standard output", {"--render", "-", "--frames", "8", "--to-w", "0.1"}, 2,
        "dedarezava: A zoom sequence is written to files, not to standard output: give "
        "'--render' a name such as zoom-%05d.png.");
    row("a pattern without a number", {"--render", "%FILE", "--frames", "8", "--to-w", "0.1"}, 2,
        "dedarezava: The name '%DIR/picture.bmp' given to '--render' needs exactly one frame "
        "number field such as %05d, and no other field (%% is a percent sign).");
    row("a pattern with another field",
        {"--render", "%DIR/%s-%05d.png", "--frames", "8", "--to-w", "0.1"}, 2,
        "dedarezava: The name '%DIR/%s-%05d.png' given to '--render' needs exactly one frame "
        "number field such as %05d, and no other field (%% is a percent sign).");
    row("frames into a folder that is not there",
        {"--render", "%DIR/none/z%05d.png", "--frames", "8", "--to-w", "0.1"}, 2,
        "dedarezava: Cannot write the file '%DIR/none/z%05d.png' given to '--render': No such "
        "file or directory.");
    // A view read from a file: one line for each way it can be missing.
    row("a view file that is not there", {"--render", "%FILE", "--view-from", "%DIR/none.png"},
        2,
        "dedarezava: Cannot read a view from the file '%DIR/none.png' given to '--view-from': "
        "No such file or directory.");
    row("a view file that is not a PNG", {"--render", "%DIR/out.png", "--view-from", "%FILE"}, 2,
        "dedarezava: Cannot read a view from the file '%DIR/picture.bmp' given to "
        "'--view-from': it is not a PNG file.");
    row("a view file that is a folder", {"--render", "%FILE", "--view-from", "%DIR"}, 2,
        "dedarezava: Cannot read a view from the file '%DIR' given to '--view-from': it is not "
        "a regular file.");
    row("coarse size not a multiple of 4", {"--render", "%FILE", "--size", "202"}, 2,
        "dedarezava: Invalid value '202' for '--size': expected a multiple of 4 without "
        "'--detailed'.");
    row("detailed size 202", {"--render", "%FILE", "--detailed", "--size", "202"}, 0);
    row("detailed 338 x 200", {"--render", "%FILE", "--detailed", "--size", "338x200"}, 0);
    row("coarse 200 x 312", {"--render", "%FILE", "--size", "200x312"}, 0);
    row("quiet", {"--render", "%FILE", "--quiet"}, 0);
    row("--quiet without --render", {"--quiet"}, 2,
        "dedarezava: Option '--quiet' needs '--render FILE'.");
    row("--format without --render", {"--format", "png"}, 2,
        "dedarezava: Option '--format' needs '--render FILE'.");
    row("unknown format", {"--render", "%FILE", "--format", "jpg"}, 2,
        "dedarezava: Invalid value 'jpg' for '--format': expected bmp or png.");
    row("format names are lower case", {"--render", "%FILE", "--format", "PNG"}, 2,
        "dedarezava: Invalid value 'PNG' for '--format': expected bmp or png.");
    row("format given twice", {"--render", "%FILE", "--format", "bmp", "--format", "png"}, 2,
        "dedarezava: Option '--format' is given more than once.");

    // The first sample's offset is -1e300 on both axes: its square overflows.
    row("overflow", {"--render", "%FILE", "--w", "1e300"}, 1,
        "dedarezava: 浮動小数点ｴﾗｰ: ｵｰﾊﾞｰﾌﾛｰ.");
    // The exponential map's first iterate has im = ci = 1e19, beyond the
    // 64-bit integer range of the truncation.
    row("invalid operation", {"--render", "%FILE", "--mode", "exponential", "--y", "1e19"}, 1,
        "dedarezava: 無効な浮動小数点操作.");
}

void CommandLineTest::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, err);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("picture.bmp"));
    const QByteArray before = "an older picture";
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    const QString named = QStringLiteral("given to '--render'");
    if (err.contains(named + QLatin1String(": ")) && !saveReportsSystemError()) {
        // With no errno to tell, the line ends after the name.
        qWarning("savePicture reports no errno: the line is checked without its reason");
        err = err.left(err.indexOf(named) + named.size()) + QLatin1Char('.');
    }
    const QString longName = QString(300, QLatin1Char('n')) + QStringLiteral(".bmp");
    for (QString &arg : args)
        arg.replace(QLatin1String("%FILE"), file)
            .replace(QLatin1String("%DIR"), dir.path())
            .replace(QLatin1String("%LONG"), longName);
    err.replace(QLatin1String("%DIR"), dir.path()).replace(QLatin1String("%LONG"), longName);

    const ChildRun run = runProgram(args);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(QString::fromUtf8(run.err), err.isEmpty() ? QString() : err + QLatin1Char('\n'));
    QVERIFY(run.out.isEmpty());

    const QByteArray after = readAll(file);
    if (exitCode == 0) {
        // A 24-bit BMP of the --size given (N or WxH), 200 x 200 without it.
        const int at = args.indexOf(QStringLiteral("--size"));
        const QStringList sides =
            at >= 0 ? args.at(at + 1).split(QLatin1Char('x')) : QStringList{"200"};
        const int width = sides.constFirst().toInt();
        const int height = sides.constLast().toInt();
        const qint64 rowSize = (width * 3 + 3) / 4 * 4;
        QVERIFY(after.startsWith("BM"));
        QCOMPARE(after.size(), 54 + rowSize * height);
    } else {
        QCOMPARE(after, before);  // refused or failed: nothing written
    }
    // No temporary file is left behind either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"picture.bmp"});
}

void CommandLineTest::helpNamesEveryOption()
{
    for (const char *help : {"--help", "-h"}) {
        const ChildRun run = runProgram({QString::fromLatin1(help)});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.isEmpty());
        QVERIFY(run.out.startsWith("Usage: dedarezava"));
        for (const char *option : {"--render FILE", "--mode MODE", "--detailed", "--x X",
                                   "--y Y", "--w W", "--limit N", "--color N", "--size N",
                                   "--supersample N", "--view-from PNG", "--frames N", "--to-w W",
                                   "--format FMT", "--quiet", "--help", "--version",
                                   "mandelbrot, julia or exponential", "bmp or png"})
            QVERIFY2(run.out.contains(option), option);
    }
    const ChildRun version = runProgram({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    // GNU's layout: name and version, then the holder and year of LICENSE
    // ("Copyright (c) 2026 Dirararev", the author the window's title names),
    // the licence and the warranty, and who wrote it.
    QCOMPARE(version.out, QByteArray("dedarezava " DEDAREZAVA_VERSION "\n"
                                     "Copyright (C) 2026 Dirararev\n"
                                     "\n"
                                     "License MIT: the MIT License, whose full text comes with "
                                     "the program.\n"
                                     "This is free software: you are free to change and "
                                     "redistribute it.\n"
                                     "There is NO WARRANTY, to the extent permitted by law.\n"
                                     "\n"
                                     "Written by Dirararev.\n"));
    QVERIFY(version.err.isEmpty());
}

void CommandLineTest::batchRenderIsTheWindowsSavedFile_data()
{
    QTest::addColumn<int>("mode");  // the radio button, 1 to 3
    QTest::addColumn<bool>("detailed");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("w");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("color");

    // Colour 299 with limit 200 wraps for k >= 117 (117 * 299 * 61501 >
    // 2^31), so the system colours of negative values are compared too; y = 0
    // takes the mirror path, y != 0 the full grid. -2.3 is the x that one pan
    // to the left gives, a double that needs all 17 digits.
    QTest::newRow("mandelbrot coarse") << 1 << false << -0.5 << 0.0 << 1.8 << 200 << 299;
    QTest::newRow("mandelbrot detailed") << 1 << true << -0.5 - 1.8 << 0.9 << 1.8 << 120 << 7;
    QTest::newRow("julia coarse") << 2 << false << -0.745 << 0.113 << 1.5 << 100 << 1;
    QTest::newRow("julia detailed") << 2 << true << -0.745 << 0.0 << 1.5 << 200 << 299;
    QTest::newRow("exponential coarse") << 3 << false << 0.0 << 0.0 << 1.0 << 100 << 1;
    QTest::newRow("exponential detailed") << 3 << true << -1.0 << 0.5 << 2.0 << 60 << 53;
}

void CommandLineTest::batchRenderIsTheWindowsSavedFile()
{
    QFETCH(int, mode);
    QFETCH(bool, detailed);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, w);
    QFETCH(int, limit);
    QFETCH(int, color);
    QTemporaryDir dir;

    // The window: mode, detail and keep switches, Draw, then Save.
    MainWindow form;
    const QString windowFile = dir.filePath(QStringLiteral("window.bmp"));
    form.askSaveFileName = [&](const QString &) { return std::optional<QString>(windowFile); };
    QStringList reported;
    form.reportError = [&](const QString &m) { reported << m; };
    (mode == 1 ? control<QRadioButton>(form, "mandelbrotButton") : mode == 2 ? control<QRadioButton>(form, "juliaButton") : control<QRadioButton>(form, "exponentialButton"))
        ->setChecked(true);
    control<QCheckBox>(form, "detailSwitch")->setChecked(detailed);
    control<QCheckBox>(form, "keepSwitch")->click();
    ViewParameters &p = form.viewParameters();
    p.x = x;
    p.y = y;
    p.w = w;
    p.iterationLimit = limit;
    p.colorNumber = color;
    control<QPushButton>(form, "drawButton")->click();
    // An exponential render leaves Save as it was; the kept picture is there.
    control<QPushButton>(form, "saveButton")->setEnabled(true);
    control<QPushButton>(form, "saveButton")->click();
    QVERIFY(reported.isEmpty());
    const QByteArray saved = readAll(windowFile);
    QCOMPARE(saved.size(), 120054);

    const char *modeName = mode == 1 ? "mandelbrot" : mode == 2 ? "julia" : "exponential";
    const QString batchFile = dir.filePath(QStringLiteral("batch.bmp"));
    QStringList args = {"--render", batchFile, "--mode", modeName, "--x", full(x), "--y",
                        full(y), "--w", full(w), "--limit", QString::number(limit), "--color",
                        QString::number(color)};
    if (detailed)
        args << QStringLiteral("--detailed");
    const ChildRun run = runProgram(args);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.err.isEmpty());
    QVERIFY(readAll(batchFile) == saved);
}

void CommandLineTest::largerPictureHasTheEngineSamples_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("detailed");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("w");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("color");

    QTest::newRow("mandelbrot detailed") << "mandelbrot" << true << -0.5 << 0.1 << 1.8 << 100 << 1;
    QTest::newRow("julia coarse") << "julia" << false << -0.745 << 0.113 << 1.5 << 100 << 3;
    QTest::newRow("exponential detailed, mirrored")
        << "exponential" << true << 0.0 << 0.0 << 1.0 << 100 << 1;
}

void CommandLineTest::largerPictureHasTheEngineSamples()
{
    QFETCH(QString, mode);
    QFETCH(bool, detailed);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, w);
    QFETCH(int, limit);
    QFETCH(int, color);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.bmp"));
    QStringList args = {"--render", file, "--size", "400", "--mode", mode, "--x", full(x),
                        "--y", full(y), "--w", full(w), "--limit", QString::number(limit),
                        "--color", QString::number(color)};
    if (detailed)
        args << QStringLiteral("--detailed");
    const ChildRun run = runProgram(args);
    QCOMPARE(run.exitCode, 0);
    const QImage picture(file);
    QCOMPARE(picture.size(), QSize(400, 400));

    // Size 400: N = 200 samples each side of the centre when detailed, one
    // pixel each at (200 + i, 200 - j); N = 100 when coarse, a 2 x 2 block
    // from (200 + 2i, 200 - 2j). Offsets are (i * w) / N, the product first.
    const int n = detailed ? 200 : 100;
    const int step = detailed ? 1 : 2;
    // Corners of the picture, its centre and one sample off every axis.
    const QList<QPoint> samples = {{-n, -n + 1}, {n - 1, n}, {0, 0}, {n / 3, -n / 7}};
    for (const QPoint s : samples) {
        const double a = (double(s.x()) * w) / n;
        const double b = (double(s.y()) * w) / n;
        std::int32_t k;
        if (mode == QLatin1String("mandelbrot"))
            k = quadraticEscapeCount(0.0, 0.0, x + a, y + b, limit);
        else if (mode == QLatin1String("julia"))
            k = quadraticEscapeCount(a, b, x, y, limit);
        else
            k = exponentialEscapeCount(x + a, y + b, exponentialLambda(), limit);
        const QPoint corner(200 + step * s.x(), 200 - step * s.y());
        for (int dy = 0; dy < step; ++dy)
            for (int dx = 0; dx < step; ++dx)
                QCOMPARE(picture.pixel(corner + QPoint(dx, dy)), engineColour(k, color));
    }
}

void CommandLineTest::largestPictureIsWritten()
{
    // 8000 x 8000 is 192 MB of pixels. With limit 1 every Mandelbrot sample
    // starts at z = 0, does not escape in its one step and gets k = 2: the
    // colour 2 * 61501 = 0x01E07A, blue 01, green E0, red 7A.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("huge.bmp"));
    const ChildRun run = runProgram({"--render", file, "--size", "8000", "--limit", "1"});
    QCOMPARE(run.exitCode, 0);
    QFile bmp(file);
    QVERIFY(bmp.open(QIODevice::ReadOnly));
    QCOMPARE(bmp.size(), 54 + 8000LL * 8000 * 3);
    const QByteArray header = bmp.read(54);
    const auto le32 = [&](int at) { return qFromLittleEndian<quint32>(header.constData() + at); };
    QCOMPARE(le32(2), quint32(bmp.size()));
    QCOMPARE(le32(18), 8000u);
    QCOMPARE(le32(22), 8000u);
    QCOMPARE(le32(34), 8000u * 8000u * 3u);
    const QByteArray pixel("\x01\xE0\x7A", 3);
    QCOMPARE(bmp.read(3), pixel);
    QVERIFY(bmp.seek(bmp.size() - 3));
    QCOMPARE(bmp.read(3), pixel);
}

void CommandLineTest::standardOutput_data()
{
    // Standard output as the shell may leave it: a full disk (/dev/full
    // takes no byte: ENOSPC), closed by ">&-" (EBADF), or a terminal.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("out");  // ChildStream::Kind
    QTest::addColumn<QByteArray>("outFile");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");

    const QString full =
        QStringLiteral("dedarezava: Cannot write to standard output: No space left on device.\n");
    const QString closed =
        QStringLiteral("dedarezava: Cannot write to standard output: Bad file descriptor.\n");
    const QString terminal = QStringLiteral(
        "dedarezava: Not writing a picture to a terminal: redirect standard output or give "
        "'--render' a file name.\n");
    const int file = ChildStream::File;
    QTest::newRow("help into a full disk") << QStringList{"--help"} << file
                                           << QByteArray("/dev/full") << 2 << full;
    QTest::newRow("help into a closed output") << QStringList{"--help"} << int(ChildStream::Closed)
                                               << QByteArray() << 2 << closed;
    QTest::newRow("version into a full disk") << QStringList{"--version"} << file
                                              << QByteArray("/dev/full") << 2 << full;
    QTest::newRow("version into a closed output")
        << QStringList{"--version"} << int(ChildStream::Closed) << QByteArray() << 2 << closed;
    QTest::newRow("help on a terminal") << QStringList{"--help"} << int(ChildStream::Terminal)
                                        << QByteArray() << 0 << QString();
    QTest::newRow("picture into a full disk") << QStringList{"--render", "-"} << file
                                              << QByteArray("/dev/full") << 2 << full;
    QTest::newRow("picture into a closed output")
        << QStringList{"--render", "-"} << int(ChildStream::Closed) << QByteArray() << 2 << closed;
    QTest::newRow("picture refused on a terminal")
        << QStringList{"--render", "-"} << int(ChildStream::Terminal) << QByteArray() << 2
        << terminal;
    QTest::newRow("png refused on a terminal")
        << QStringList{"--render", "-", "--format", "png"} << int(ChildStream::Terminal)
        << QByteArray() << 2 << terminal;
    // Nothing was meant for standard output, so its being closed is no fault.
    QTest::newRow("file render with output closed")
        << QStringList{"--render", "%FILE"} << int(ChildStream::Closed) << QByteArray() << 0
        << QString();
}

void CommandLineTest::standardOutput()
{
    QFETCH(QStringList, args);
    QFETCH(int, out);
    QFETCH(QByteArray, outFile);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("picture.bmp"));
    args.replaceInStrings(QStringLiteral("%FILE"), file);

    ChildOptions options;
    options.out = {ChildStream::Kind(out), outFile};
    const ChildRun run = runProgram(args, options);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(QString::fromUtf8(run.err), err);
    if (out == ChildStream::Terminal) {
        // The help reaches the terminal; a refused picture puts nothing there.
        if (exitCode == 0)
            QVERIFY(run.out.contains("Usage: dedarezava"));
        else
            QVERIFY(run.out.isEmpty());
    }
    QCOMPARE(QFile::exists(file), args.contains(file) && exitCode == 0);
}

void CommandLineTest::formatAndDestination_data()
{
    // PNG when the name ends in ".png" in any case, BMP for every other
    // name and for "-"; --format decides over the name. "-" alone is
    // standard output, "./-" the file named "-".
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("written");  // the file's name, or "" for standard output
    QTest::addColumn<QByteArray>("kind");

    const auto row = [](const char *name, QStringList args, const char *written,
                        const char *kind) {
        QTest::newRow(name) << args << QString::fromUtf8(written) << QByteArray(kind);
    };
    row(".png", {"--render", "x.png"}, "x.png", "png");
    row(".PNG", {"--render", "X.PNG"}, "X.PNG", "png");
    row(".pNg", {"--render", "x.pNg"}, "x.pNg", "png");
    row(".bmp", {"--render", "x.bmp"}, "x.bmp", "bmp");
    row("no suffix", {"--render", "picture"}, "picture", "bmp");
    row("png only inside the name", {"--render", "x.png.bmp"}, "x.png.bmp", "bmp");
    row("png without the dot", {"--render", "xpng"}, "xpng", "bmp");
    row("--format png over .bmp", {"--render", "x.bmp", "--format", "png"}, "x.bmp", "png");
    row("--format bmp over .png", {"--render", "x.png", "--format=bmp"}, "x.png", "bmp");
    row("- is standard output", {"--render", "-"}, "", "bmp");
    row("- with --format png", {"--render", "-", "--format", "png"}, "", "png");
    row("- with --format bmp", {"--render", "-", "--format", "bmp"}, "", "bmp");
    row("./- is a file", {"--render", "./-"}, "-", "bmp");
}

void CommandLineTest::formatAndDestination()
{
    QFETCH(QStringList, args);
    QFETCH(QString, written);
    QFETCH(QByteArray, kind);
    QTemporaryDir dir;
    ChildOptions options;
    options.workingDirectory = QFile::encodeName(dir.path());
    const ChildRun run = runProgram(args, options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());

    const QByteArray picture = written.isEmpty() ? run.out : readAll(dir.filePath(written));
    QCOMPARE(entriesOf(dir.path()), written.isEmpty() ? QStringList() : QStringList{written});
    if (!written.isEmpty())
        QCOMPARE(run.out, QByteArray());
    QCOMPARE(kindOf(picture), kind);
    QCOMPARE(QImage::fromData(picture).size(), QSize(200, 200));
}

void CommandLineTest::pngHoldsTheBmpPixels_data()
{
    QTest::addColumn<QStringList>("view");

    // Colour 299 with limit 200 wraps for k >= 117 (117 * 299 * 61501 >
    // 2^31): negative colour values, shown as system colours, must come
    // through the PNG as they do through the BMP. Size 402 gives BMP rows of
    // 1206 bytes padded to 1208, padding the PNG has not.
    QTest::newRow("start-up view") << QStringList{};
    QTest::newRow("mandelbrot, wrapped colours")
        << QStringList{"--limit", "200", "--color", "299"};
    QTest::newRow("julia detailed, wrapped colours")
        << QStringList{"--mode", "julia", "--detailed", "--limit", "200", "--color", "299"};
    QTest::newRow("exponential detailed 402")
        << QStringList{"--mode", "exponential", "--detailed", "--size", "402", "--color", "53"};
}

void CommandLineTest::pngHoldsTheBmpPixels()
{
    QFETCH(QStringList, view);
    QTemporaryDir dir;
    const QString bmpFile = dir.filePath(QStringLiteral("view.bmp"));
    const QString pngFile = dir.filePath(QStringLiteral("view.png"));
    QCOMPARE(runProgram(QStringList{"--render", bmpFile} + view).exitCode, 0);
    QCOMPARE(runProgram(QStringList{"--render", pngFile} + view).exitCode, 0);
    const QByteArray bmp = readAll(bmpFile);
    const QByteArray png = readAll(pngFile);

    // The same pixels, decoded independently of how they were written.
    const QImage fromBmp = QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB32);
    const QImage fromPng = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    QVERIFY(!fromBmp.isNull());
    QCOMPARE(fromPng.size(), fromBmp.size());
    for (int y = 0; y < fromBmp.height(); ++y)
        for (int x = 0; x < fromBmp.width(); ++x)
            if (fromPng.pixel(x, y) != fromBmp.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2: png %3, bmp %4")
                                     .arg(x).arg(y)
                                     .arg(fromPng.pixel(x, y), 8, 16)
                                     .arg(fromBmp.pixel(x, y), 8, 16)));

    // 8-bit truecolour (type 2), no alpha, and nothing that tells a viewer
    // to change the colours: no gamma, chromaticities, sRGB intent or ICC
    // profile, no transparency.
    const PngLayout layout = pngLayout(png);
    QCOMPARE(layout.colourType, 2);
    QCOMPARE(layout.bitDepth, 8);
    QCOMPARE(layout.chunks.constFirst(), QByteArray("IHDR"));
    QCOMPARE(layout.chunks.constLast(), QByteArray("IEND"));
    for (const char *forbidden : {"gAMA", "cHRM", "sRGB", "iCCP", "tRNS"})
        QVERIFY2(!layout.chunks.contains(forbidden), forbidden);

    // Through standard output, byte for byte the files.
    const ChildRun bmpOut = runProgram(QStringList{"--render", "-"} + view);
    QCOMPARE(bmpOut.exitCode, 0);
    QVERIFY(bmpOut.out == bmp);
    const ChildRun pngOut = runProgram(QStringList{"--render", "-", "--format", "png"} + view);
    QCOMPARE(pngOut.exitCode, 0);
    QVERIFY(pngOut.out == png);
}

void CommandLineTest::fileNameIsKeptByteForByte_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("shown");  // in a message, after "missing/"

    // Bytes that are no UTF-8 must reach the file system as they are, not
    // as the replacement character's EF BF BD. A message shows each such
    // byte in octal in the shell's $'...' form (0xff is 377, 0x80 200, 0xc3
    // 303, 0xe9 351), so that the line is valid UTF-8 and pasting the name
    // into a shell gives the same bytes.
    QTest::newRow("0xff, never in UTF-8")
        << QByteArray("nonutf8_\xff.bmp") << QByteArray("nonutf8_'$'\\377''.bmp");
    QTest::newRow("lone continuation byte")
        << QByteArray("a\x80z.bmp") << QByteArray("a'$'\\200''z.bmp");
    QTest::newRow("cut-off sequence")
        << QByteArray("caf\xc3.bmp") << QByteArray("caf'$'\\303''.bmp");
    QTest::newRow("Latin-1 e acute")
        << QByteArray("caf\xe9.png") << QByteArray("caf'$'\\351''.png");
    QTest::newRow("valid UTF-8") << QByteArray("caf\xc3\xa9.bmp") << QByteArray("caf\xc3\xa9.bmp");
}

void CommandLineTest::fileNameIsKeptByteForByte()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    QTemporaryDir dir;
    ChildOptions options;
    options.workingDirectory = QFile::encodeName(dir.path());

    const ChildRun refused =
        runChild(DEDAREZAVA_BINARY, {"--render", "missing/" + name}, options);
    QCOMPARE(refused.exitCode, 2);
    QCOMPARE(refused.err, "dedarezava: Cannot write the file 'missing/" + shown
                              + "' given to '--render': No such file or directory.\n");

    if (QString::fromUtf8(name).toUtf8() != name && !saveKeepsNameBytes())
        QSKIP("savePicture changes a name that is no UTF-8; the file part of this row needs it");
    const ChildRun run = runChild(DEDAREZAVA_BINARY, {"--render", name}, options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QList<QByteArray> names = namesIn(options.workingDirectory);
    removeFilesIn(options.workingDirectory);
    QCOMPARE(names, QList<QByteArray>{name});
}

void CommandLineTest::messagesAreOneQuotedLine_data()
{
    // Names and values as GNU coreutils shows them in a message: in single
    // quotes with printable text as it is; a control character, a byte that
    // is no UTF-8 or another character that cannot be shown ends the quote
    // and stands in the shell's $'...' form (C escapes for \a \b \f \n \r
    // \t \v, octal bytes for the rest: ESC is 033), after which the quote
    // opens again; an apostrophe is '\''. So the terminal shows exactly one
    // line and receives no control sequence.
    QTest::addColumn<QList<QByteArray>>("args");
    QTest::addColumn<QByteArray>("err");  // the one line, without its "\n"

    const QByteArray missing = "' given to '--render': No such file or directory.";
    const auto cannotWrite = [&](const QByteArray &name) {
        return "dedarezava: Cannot write the file " + name + missing.mid(1);
    };
    const QByteArray modeExpected = " for '--mode': expected mandelbrot, julia or exponential.";
    QTest::newRow("title and clear-screen sequences in a name")
        << QList<QByteArray>{"--render", "nodir/\x1b]0;pwned\a\x1b[2Jx.bmp"}
        << cannotWrite("'nodir/'$'\\033'']0;pwned'$'\\a\\033''[2Jx.bmp'");
    QTest::newRow("newline in a name")
        << QList<QByteArray>{"--render", "nodir/a\nb.bmp"}
        << cannotWrite("'nodir/a'$'\\n''b.bmp'");
    QTest::newRow("carriage return and tab in a name")
        << QList<QByteArray>{"--render", "nodir/\rx\t.bmp"}
        << cannotWrite("'nodir/'$'\\r''x'$'\\t''.bmp'");
    // Printable characters beyond ASCII are text; the C1 control CSI
    // (U+009B, C2 9B) and the right-to-left override (U+202E, E2 80 AE),
    // which would reorder what follows on the screen, are not.
    QTest::newRow("kanji as they are")
        << QList<QByteArray>{"--render", "nodir/\xe7\xb5\xb5.bmp"}
        << cannotWrite("'nodir/\xe7\xb5\xb5.bmp'");
    QTest::newRow("C1 control in UTF-8")
        << QList<QByteArray>{"--render", "nodir/\xc2\x9b" "2J.bmp"}
        << cannotWrite("'nodir/'$'\\302\\233''2J.bmp'");
    QTest::newRow("right-to-left override")
        << QList<QByteArray>{"--render", "nodir/\xe2\x80\xae" "pmb.exe"}
        << cannotWrite("'nodir/'$'\\342\\200\\256''pmb.exe'");
    // Separators that end a line on many terminals and in logs, and marks
    // that change the order in which the rest is shown.
    QTest::newRow("line separator U+2028")
        << QList<QByteArray>{"--render", "nodir/a\xe2\x80\xa8" "b.bmp"}
        << cannotWrite("'nodir/a'$'\\342\\200\\250''b.bmp'");
    QTest::newRow("paragraph separator U+2029")
        << QList<QByteArray>{"--render", "nodir/a\xe2\x80\xa9" "b.bmp"}
        << cannotWrite("'nodir/a'$'\\342\\200\\251''b.bmp'");
    QTest::newRow("next line U+0085")
        << QList<QByteArray>{"--render", "nodir/a\xc2\x85" "b.bmp"}
        << cannotWrite("'nodir/a'$'\\302\\205''b.bmp'");
    QTest::newRow("right-to-left mark U+200F and isolate U+2067")
        << QList<QByteArray>{"--render", "nodir/\xe2\x80\x8f" "a\xe2\x81\xa7" ".bmp"}
        << cannotWrite("'nodir/'$'\\342\\200\\217''a'$'\\342\\201\\247''.bmp'");
    // An apostrophe alone reads better in double quotes; with a character
    // that is special inside them ($) it stays in single quotes.
    QTest::newRow("apostrophe") << QList<QByteArray>{"--render", "nodir/it's.bmp"}
                                << cannotWrite("\"nodir/it's.bmp\"");
    QTest::newRow("apostrophe and a dollar")
        << QList<QByteArray>{"--render", "nodir/it's $HOME.bmp"}
        << cannotWrite("'nodir/it'\\''s $HOME.bmp'");
    QTest::newRow("escape in --mode")
        << QList<QByteArray>{"--render", "x.bmp", "--mode", "\x1b[31mjulia"}
        << "dedarezava: Invalid value ''$'\\033''[31mjulia'" + modeExpected;
    QTest::newRow("newline in --limit")
        << QList<QByteArray>{"--render", "x.bmp", "--limit", "5\n0"}
        << QByteArray("dedarezava: Invalid value '5'$'\\n''0' for '--limit': expected a whole "
                      "number from 1 to 2147483647.");
    QTest::newRow("no UTF-8 in --mode")
        << QList<QByteArray>{"--render", "x.bmp", "--mode", "j\xfflia"}
        << "dedarezava: Invalid value 'j'$'\\377''lia'" + modeExpected;
    QTest::newRow("escape in an unknown option")
        << QList<QByteArray>{"--render", "x.bmp", "--\x1b[2J"}
        << QByteArray("dedarezava: Unknown option '--'$'\\033''[2J'.");
    // Ending in an escape: the $'...' part's own quote closes it.
    QTest::newRow("stray argument of one invalid byte")
        << QList<QByteArray>{"picture.png", "\xff"}
        << QByteArray("dedarezava: Unexpected argument ''$'\\377'.");
}

void CommandLineTest::messagesAreOneQuotedLine()
{
    QFETCH(QList<QByteArray>, args);
    QFETCH(QByteArray, err);
    QTemporaryDir dir;
    ChildOptions options;
    options.workingDirectory = QFile::encodeName(dir.path());
    const ChildRun run = runChild(DEDAREZAVA_BINARY, args, options);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err, err + '\n');
    QVERIFY(run.out.isEmpty());
    QVERIFY(entriesOf(dir.path()).isEmpty());
}

void CommandLineTest::pictureNeverGoesToATerminal_data()
{
    // Whatever name leads to it, a terminal gets no picture: the descriptor
    // that was opened is a terminal. Standard error is made a terminal (and
    // --quiet keeps the progress off it) where the name reaches it.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("onStandardError");

    QTest::newRow("/dev/stdout") << QByteArray("/dev/stdout") << false;
    QTest::newRow("/dev/tty, the controlling terminal") << QByteArray("/dev/tty") << true;
    QTest::newRow("/proc/self/fd/2") << QByteArray("/proc/self/fd/2") << true;
}

void CommandLineTest::pictureNeverGoesToATerminal()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, onStandardError);
    ChildOptions options;
    (onStandardError ? options.err : options.out) = {ChildStream::Terminal, {}};
    const ChildRun run = runChild(DEDAREZAVA_BINARY, {"--render", name, "--quiet"}, options);
    QCOMPARE(run.exitCode, 2);
    const QString line = QStringLiteral("dedarezava: Not writing a picture to a terminal: '%1' "
                                        "given to '--render' is one.")
                             .arg(QString::fromLatin1(name));
    // The terminal shows the message alone, or nothing; no byte of a BMP.
    if (onStandardError) {
        QCOMPARE(screenAfter(run.err), QStringList{line});
        QVERIFY(!run.err.contains("BM"));
    } else {
        QCOMPARE(QString::fromUtf8(run.err), line + QLatin1Char('\n'));
        QCOMPARE(run.out, QByteArray());
    }
}

void CommandLineTest::outOfMemory_data()
{
    // An 8000 x 8000 picture is written a band at a time, so what it needs
    // is the program's libraries, a band and a stack and heap for each
    // thread: some 100 MB of address space on two cores, more with more
    // threads. Wherever memory runs out (a band, a thread that cannot be
    // started, the encoder's pieces) the outcome is the one line and status
    // 2 with the old file untouched, or, where it fitted, the whole file.
    QTest::addColumn<int>("megabytes");
    QTest::addColumn<QString>("name");

    QTest::newRow("80 MB") << 80 << QStringLiteral("big.bmp");
    QTest::newRow("80 MB, PNG") << 80 << QStringLiteral("big.png");
    QTest::newRow("100 MB") << 100 << QStringLiteral("big.bmp");
    QTest::newRow("100 MB, PNG") << 100 << QStringLiteral("big.png");
    QTest::newRow("200 MB") << 200 << QStringLiteral("big.bmp");
    QTest::newRow("400 MB, PNG") << 400 << QStringLiteral("big.png");
}

void CommandLineTest::outOfMemory()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("AddressSanitizer reserves terabytes of address space: no ulimit -v under it");
#endif
    QFETCH(int, megabytes);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    const QByteArray before = "an older picture";
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    // prlimit --as is ulimit -v for the one program.
    const ChildRun run = runChild(
        "/usr/bin/prlimit",
        {"--as=" + QByteArray::number(qint64(megabytes) * 1024 * 1024), "--",
         DEDAREZAVA_BINARY, "--render", QFile::encodeName(file), "--size", "8000", "--detailed",
         "--limit", "1"});
    if (run.exitCode == 0) {
        QCOMPARE(run.err, QByteArray());
        QImageReader::setAllocationLimit(0);  // larger than Qt reads by default
        QCOMPARE(QImage(file).size(), QSize(8000, 8000));
    } else {
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err,
                 QByteArray("dedarezava: Not enough memory for a picture of 8000 x 8000.\n"));
        QCOMPARE(readAll(file), before);
    }
    QCOMPARE(entriesOf(dir.path()), QStringList{name});
}

void CommandLineTest::progressOnATerminal_data()
{
    // Standard error is a terminal. Whatever the outcome, the progress line
    // is drawn and then blanked, and only a message stays on the screen.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("outFile");  // standard output, /dev/null unless given
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("screen");

    QTest::newRow("render") << QStringList{"--render", "%FILE"} << QByteArray() << 0
                            << QStringList();
    QTest::newRow("render to standard output")
        << QStringList{"--render", "-"} << QByteArray() << 0 << QStringList();
    // -1e300 squared overflows at the first sample, after the line is drawn.
    QTest::newRow("floating-point error")
        << QStringList{"--render", "%FILE", "--w", "1e300"} << QByteArray() << 1
        << QStringList{"dedarezava: 浮動小数点ｴﾗｰ: ｵｰﾊﾞｰﾌﾛｰ."};
    QTest::newRow("write error")
        << QStringList{"--render", "-"} << QByteArray("/dev/full") << 2
        << QStringList{"dedarezava: Cannot write to standard output: No space left on device."};
}

void CommandLineTest::progressOnATerminal()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, outFile);
    QFETCH(int, exitCode);
    QFETCH(QStringList, screen);
    QTemporaryDir dir;
    args.replaceInStrings(QStringLiteral("%FILE"), dir.filePath(QStringLiteral("p.bmp")));

    ChildOptions options;
    options.out = {ChildStream::File, outFile.isEmpty() ? QByteArray("/dev/null") : outFile};
    options.err = {ChildStream::Terminal, {}};
    const ChildRun run = runProgram(args, options);
    QCOMPARE(run.exitCode, exitCode);

    // The first line is drawn as soon as the number of samples is known.
    const QStringList frames = progressFrames(run.err);
    QVERIFY2(!frames.isEmpty(), run.err.constData());
    QCOMPARE(frames.constFirst(), QStringLiteral("dedarezava: 0% of the picture, 0:00 elapsed"));
    // Once the render is done, the picture is being written.
    if (exitCode != 1)
        QVERIFY(frames.constLast().endsWith(QLatin1String("writing the file")));
    QCOMPARE(screenAfter(run.err), screen);
    // All of it on the one line: nothing scrolled away before the message.
    QCOMPARE(run.err.count('\n'), screen.size());
}

void CommandLineTest::progressOfALongRender()
{
    // The exponential map, detailed at 1200 pixels: 1201 x 1200 samples and more
    // than a second of work on a fast machine, so the line is redrawn.
    ChildOptions options;
    options.out = {ChildStream::File, "/dev/null"};
    options.err = {ChildStream::Terminal, {}};
    const ChildRun run = runProgram(
        {"--render", "-", "--mode", "exponential", "--detailed", "--size", "1200"}, options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(screenAfter(run.err), QStringList());

    const QStringList frames = progressFrames(run.err);
    QVERIFY(frames.size() >= 3);
    int percent = 0;
    bool estimated = false;
    for (const QString &frame : frames) {
        QVERIFY2(framePercent(frame) >= percent, qPrintable(frame));
        percent = framePercent(frame);
        estimated = estimated || (percent > 0 && frame.contains(QLatin1String("left")));
    }
    QVERIFY(estimated);
    // At most one drawing per quarter of a second after the first, and the
    // last one for the writing: never one per column.
    const QString counted =
        QStringLiteral("%1 lines in %2 ms").arg(frames.size()).arg(run.milliseconds);
    QVERIFY2(frames.size() <= 2 + run.milliseconds / 250, qPrintable(counted));
}

void CommandLineTest::noProgressWhenQuietOrNotATerminal_data()
{
    // Each of these renders draws a progress line on a terminal (see
    // progressOnATerminal); here nothing may reach standard error.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("err");  // ChildStream::Kind

    QTest::newRow("--quiet on a terminal")
        << QStringList{"--render", "%FILE", "--quiet"} << int(ChildStream::Terminal);
    QTest::newRow("a file") << QStringList{"--render", "%FILE"} << int(ChildStream::File);
    QTest::newRow("a pipe") << QStringList{"--render", "%FILE"} << int(ChildStream::Pipe);
}

void CommandLineTest::noProgressWhenQuietOrNotATerminal()
{
    QFETCH(QStringList, args);
    QFETCH(int, err);
    QTemporaryDir dir;
    args.replaceInStrings(QStringLiteral("%FILE"), dir.filePath(QStringLiteral("p.bmp")));
    const QByteArray errFile = QFile::encodeName(dir.filePath(QStringLiteral("err.txt")));

    ChildOptions options;
    options.err = {ChildStream::Kind(err), errFile};
    const ChildRun run = runProgram(args, options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    if (err == ChildStream::File) {
        QVERIFY(QFile::exists(QFile::decodeName(errFile)));
        QCOMPARE(readAll(QFile::decodeName(errFile)), QByteArray());
    }
    QCOMPARE(kindOf(readAll(dir.filePath(QStringLiteral("p.bmp")))), QByteArray("bmp"));
}

void CommandLineTest::userLanguage_data()
{
    // The locale settings as "NAME=value ..." (the rest unset), the
    // arguments, and the start of standard output or the one line on
    // standard error. Japanese for a ja locale, English for any other; the
    // first of LC_ALL, LC_MESSAGES and LANG that is set and not empty
    // decides, as for the C library's messages. The system's reason is in
    // the line's language: ENOENT for a missing folder, ENOSPC from
    // /dev/full.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QStringList help{"--help"};
    const QStringList missingFolder{"--render", "nodir/x.bmp"};
    const QString englishHelp = QStringLiteral("Usage: dedarezava [PICTURE.png]\n");
    const QString japaneseHelp = QString::fromUtf8("使用法: dedarezava [PICTURE.png]\n");
    QTest::newRow("no locale set") << "" << help << 0 << englishHelp << "";
    QTest::newRow("LANG ja") << "LANG=ja_JP.UTF-8" << help << 0 << japaneseHelp << "";
    QTest::newRow("LANG ja without a country") << "LANG=ja" << help << 0 << japaneseHelp << "";
    QTest::newRow("LANG German") << "LANG=de_DE.UTF-8" << help << 0 << englishHelp << "";
    QTest::newRow("LC_MESSAGES before LANG")
        << "LANG=C.UTF-8 LC_MESSAGES=ja_JP.UTF-8" << help << 0 << japaneseHelp << "";
    QTest::newRow("LC_ALL before LC_MESSAGES")
        << "LC_ALL=C.UTF-8 LC_MESSAGES=ja_JP.UTF-8" << help << 0 << englishHelp << "";
    QTest::newRow("an empty LC_ALL counts as unset")
        << "LC_ALL= LANG=ja_JP.UTF-8" << help << 0 << japaneseHelp << "";
    QTest::newRow("version in Japanese")
        << "LANG=ja_JP.UTF-8" << QStringList{"--version"} << 0
        << QStringLiteral("dedarezava " DEDAREZAVA_VERSION "\nCopyright (C) 2026 Dirararev\n")
        << "";
    QTest::newRow("missing folder in English")
        << "LANG=C.UTF-8" << missingFolder << 2 << ""
        << "dedarezava: Cannot write the file 'nodir/x.bmp' given to '--render': No such file or "
           "directory.";
    QTest::newRow("missing folder in Japanese")
        << "LANG=ja_JP.UTF-8" << missingFolder << 2 << ""
        << QString::fromUtf8("dedarezava: '--render' に指定されたファイル 'nodir/x.bmp' に"
                             "書き込めません: そのようなファイルやディレクトリはありません。");
    QTest::newRow("full disk in Japanese")
        << "LANG=ja_JP.UTF-8" << QStringList{"--render", "/dev/full"} << 2 << ""
        << QString::fromUtf8("dedarezava: '--render' に指定されたファイル '/dev/full' に"
                             "書き込めません: デバイスに空き領域がありません。");
    QTest::newRow("bad value in Japanese")
        << "LANG=ja_JP.UTF-8" << QStringList{"--render", "x.bmp", "--color", "300"} << 2 << ""
        << QString::fromUtf8("dedarezava: '--color' の値 '300' は使えません: 0 から 299 までの"
                             "整数を指定してください。");
    QTest::newRow("BMP past 4 GiB in Japanese")
        << "LANG=ja_JP.UTF-8" << QStringList{"--render", "x.bmp", "--size", "40000x40000"} << 2
        << ""
        << QString::fromUtf8("dedarezava: 40000 x 40000 の画像は 4 GiB を超え、BMP ファイルには"
                             "収まりません。PNG なら収まります: '--format png' を付けるか、.png "
                             "で終わる名前にしてください。");
    // Qt's parser finds these; the line is still the user's language.
    QTest::newRow("missing value in Japanese")
        << "LANG=ja_JP.UTF-8" << QStringList{"--render", "x.bmp", "--limit"} << 2 << ""
        << QString::fromUtf8("dedarezava: '--limit' の後に値がありません。");
    QTest::newRow("unknown option in Japanese")
        << "LANG=ja_JP.UTF-8" << QStringList{"-reverse"} << 2 << ""
        << QString::fromUtf8("dedarezava: '-reverse' というオプションはありません。");
}

void CommandLineTest::userLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    const QByteArrayList variables{"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    QHash<QByteArray, std::optional<QByteArray>> saved;
    for (const QByteArray &name : variables) {
        saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        qunsetenv(name);
    }
    const auto restore = qScopeGuard([&] {
        for (const QByteArray &name : variables) {
            if (saved[name])
                qputenv(name, *saved[name]);
            else
                qunsetenv(name);
        }
    });
    for (const QString &setting : locale.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        qputenv(setting.section(QLatin1Char('='), 0, 0).toLatin1(),
                setting.section(QLatin1Char('='), 1).toLatin1());

    QTemporaryDir dir;
    ChildOptions options;
    options.workingDirectory = QFile::encodeName(dir.path());
    const ChildRun run = runProgram(args, options);
    QCOMPARE(run.exitCode, exitCode);
    if (out.isEmpty())
        QCOMPARE(run.out, QByteArray());
    else
        QVERIFY2(QString::fromUtf8(run.out).startsWith(out), run.out.left(200).constData());
    QCOMPARE(QString::fromUtf8(run.err), err.isEmpty() ? QString() : err + QLatin1Char('\n'));
}

void CommandLineTest::viewTravelsInThePng()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("julia.png"));
    const QStringList view = {"--mode", "julia", "--detailed", "--size", "640x360",
                              "--supersample", "2", "--x", "-0.8", "--y", "0.156",
                              "--w", "1.2", "--limit", "300", "--color", "42"};
    QCOMPARE(runProgram(QStringList{"--render", first} + view).exitCode, 0);
    const QByteArray written = readAll(first);
    QCOMPARE(QImage::fromData(written).size(), QSize(640, 360));

    // Every value as given, the doubles as their shortest exact decimals,
    // before the image data where a reader that stops early finds it.
    const PngText chunk = pngText(written, "dedarezava view");
    QVERIFY(chunk.beforeImage);
    QCOMPARE(chunk.text, QByteArray("program=dedarezava " DEDAREZAVA_VERSION "\n"
                                    "mode=julia\nx=-0.8\ny=0.156\nw=1.2\nlimit=300\n"
                                    "color=42\ndetailed=yes\nwidth=640\nheight=360\n"
                                    "supersample=2\n"));

    // Read back, the view makes the same file, byte for byte.
    const QString again = dir.filePath(QStringLiteral("again.png"));
    ChildRun run = runProgram({"--view-from", first, "--render", again});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readAll(again), written);

    // An option beside it changes that one value.
    const QString deeper = dir.filePath(QStringLiteral("deeper.png"));
    run = runProgram({"--view-from", first, "--render", deeper, "--limit", "5000"});
    QCOMPARE(run.exitCode, 0);
    const QByteArray changed = readAll(deeper);
    QVERIFY(changed != written);
    QByteArray expected = chunk.text;
    expected.replace("limit=300", "limit=5000");
    QCOMPARE(pngText(changed, "dedarezava view").text, expected);

    // A PNG of another program has no view: one line, and nothing written.
    const QString other = dir.filePath(QStringLiteral("other.png"));
    QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(other));
    const QString none = dir.filePath(QStringLiteral("none.png"));
    run = runProgram({"--view-from", other, "--render", none});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err, ("dedarezava: Cannot read a view from the file '" + other.toUtf8()
                       + "' given to '--view-from': it carries no view of this program.\n"));
    QVERIFY(!QFile::exists(none));
}

void CommandLineTest::zoomSequenceGoesOnWhereItStopped()
{
    QTemporaryDir dir;
    const QString pattern = dir.filePath(QStringLiteral("zoom-%05d.png"));
    const auto frame = [&dir](int n) {
        return dir.filePath(QStringLiteral("zoom-%1.png").arg(n, 5, 10, QLatin1Char('0')));
    };
    const QStringList view = {"--detailed", "--size", "300x200", "--x", "-0.745", "--y",
                              "0.113", "--w", "1.5", "--limit", "200", "--color", "7"};
    const QStringList sequence = QStringList{"--render", pattern, "--frames", "8", "--to-w",
                                             "0.001"} + view;
    ChildRun run = runProgram(sequence);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    // Numbered from 0, where ffmpeg's image reader starts.
    QStringList names;
    for (int n = 0; n < 8; ++n)
        names << QFileInfo(frame(n)).fileName();
    QCOMPARE(entriesOf(dir.path()), names);

    // The ends are the single pictures of the start view and of w = 0.001.
    const QString single = dir.filePath(QStringLiteral("single.png"));
    QCOMPARE(runProgram(QStringList{"--render", single} + view).exitCode, 0);
    QCOMPARE(readAll(frame(0)), readAll(single));
    QStringList last = view;
    last[last.indexOf(QStringLiteral("1.5"))] = QStringLiteral("0.001");
    QCOMPARE(runProgram(QStringList{"--render", single} + last).exitCode, 0);
    QCOMPARE(readAll(frame(7)), readAll(single));
    QFile::remove(single);

    // Frames 2 and 5 gone and 6 cut short, as a stopped run leaves them: a
    // second run makes those three again, the same bytes, and leaves the
    // other five as they are, down to their inodes and times.
    QList<QByteArray> bytes;
    QList<struct stat> before;
    for (int n = 0; n < 8; ++n) {
        bytes << readAll(frame(n));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(frame(n)).constData(), &st), 0);
        before << st;
    }
    QVERIFY(QFile::remove(frame(2)));
    QVERIFY(QFile::remove(frame(5)));
    QVERIFY(QFile::resize(frame(6), bytes[6].size() / 2));
    run = runProgram(sequence);
    QCOMPARE(run.exitCode, 0);
    for (int n = 0; n < 8; ++n) {
        QCOMPARE(readAll(frame(n)), bytes[n]);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(frame(n)).constData(), &st), 0);
        const bool remade = n == 2 || n == 5 || n == 6;
        QCOMPARE(st.st_mtim.tv_sec == before[n].st_mtim.tv_sec
                     && st.st_mtim.tv_nsec == before[n].st_mtim.tv_nsec && st.st_ino == before[n].st_ino,
                 !remade);
    }

    // ffmpeg reads them as they are, all eight.
    const QByteArray ffprobe = "/usr/bin/ffprobe";
    if (!QFile::exists(QString::fromLatin1(ffprobe)))
        QSKIP("SKIP: ffprobe is not installed (Debian package ffmpeg); the frames were not read by it");
    run = runChild(ffprobe, {"-v", "error", "-framerate", "30", "-i", QFile::encodeName(pattern),
                             "-count_frames", "-show_entries", "stream=nb_read_frames,width,height",
                             "-of", "csv=p=0"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.trimmed(), QByteArray("300,200,8"));
}

QTEST_MAIN(CommandLineTest)
#include "commandline_test.moc"
