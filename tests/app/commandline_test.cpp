// The program's command line, run as its own process with no display: help,
// version, refusals and their exit codes, and batch renders held against
// the window's saved file and against the engine's own escape counts.
#include "escape.h"
#include "keptimage.h"
#include "screencolor.h"
#include "tcolor.h"
#include "tform1.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <optional>

namespace {

// exitCode stays -1 when the program timed out or crashed, so a comparison with any expected code
// (0, 1 or 2) fails; out and err hold everything the process wrote to standard output and standard
// error.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// No display, no Wayland, no platform chosen: what a script on a server has.
Run runProgram(const QStringList &arguments)
{
    // Starts from the test's own environment and drops only the three variables, so the child
    // keeps its paths and locale but has no display server or platform to open, and a render that
    // tried to open one would fail here.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(DEDAREZAVA_BINARY), arguments);
    Run run;
    // The two-minute wait leaves room for the 8000 by 8000 render; on a timeout or an abnormal
    // exit the streams are not read and the Run is returned with exit code -1.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// An absent or unreadable file gives an empty array, so it compares unequal to any non-empty
// expected content instead of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Seventeen significant digits bring any double back bit for bit when the program parses it, so
// the batch render gets exactly the values the window used; the default precision of six would
// round a panned x such as -0.5 - 1.8.
QString full(double v)
{
    return QString::number(v, 'g', 17);
}

// Sets the alpha byte because QImage::pixel returns 0xAARRGGBB and the loaded 24-bit BMP is
// opaque, so every pixel read back carries 0xFF there.
QRgb engineColour(std::int32_t k, std::int32_t colorNumber)
{
    return screenColor(sampleColor(k, colorNumber)) | 0xFF000000u;
}

} // namespace

// Each data slot fills a table whose rows QTest feeds, one at a time, to the slot of the same name
// without the suffix.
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
};

void CommandLineTest::arguments_data()
{
    // %FILE is a file that exists before the run with other contents, %DIR
    // its folder. Expected lines follow the program's one format:
    // "dedarezava: " and a sentence naming the option; a floating-point
    // error is the window's error-box text, message and full stop.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");

    // err defaults to empty, meaning standard error must stay empty; exit code 0 is a written
    // picture, 2 a refused command line and 1 a floating-point failure during the render.
    const auto row = [](const char *name, QStringList args, int code, const char *err = "") {
        QTest::newRow(name) << args << code << QString::fromUtf8(err);
    };
    // With no --size the side is 200, so the file must be 54 + 200 * 600 = 120054 bytes.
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

    // Qt's own options are refused as unknown with code 2, so the program's parser sees every
    // argument.
    row("Qt's -reverse is not taken", {"-reverse"}, 2, "dedarezava: Unknown option '-reverse'.");
    row("nor -platform", {"-platform", "offscreen"}, 2,
        "dedarezava: Unknown option '-platform'.");
    row("unknown long option", {"--render", "%FILE", "--zoom", "2"}, 2,
        "dedarezava: Unknown option '--zoom'.");
    row("stray argument", {"picture.bmp"}, 2, "dedarezava: Unexpected argument 'picture.bmp'.");
    row("stray argument after --render", {"--render", "%FILE", "extra"}, 2,
        "dedarezava: Unexpected argument 'extra'.");
    row("--mode without --render", {"--mode", "julia"}, 2,
        "dedarezava: Option '--mode' needs '--render FILE'.");
    row("--detailed without --render", {"--detailed"}, 2,
        "dedarezava: Option '--detailed' needs '--render FILE'.");
    row("missing file name", {"--render"}, 2, "dedarezava: Missing value after '--render'.");
    row("empty file name", {"--render", ""}, 2,
        "dedarezava: Missing file name after '--render'.");
    // The expected message quotes the path as given, so %DIR is replaced in it too before the
    // comparison.
    row("file that cannot be created", {"--render", "%DIR/no/such/folder/x.bmp"}, 2,
        "dedarezava: Cannot write the file '%DIR/no/such/folder/x.bmp' given to '--render'.");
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
    // The comma is refused even under a locale whose decimal separator is a comma: numbers are
    // always read with a full stop.
    row("decimal comma, whatever the locale", {"--render", "%FILE", "--y", "0,5"}, 2,
        "dedarezava: Invalid value '0,5' for '--y': expected a number such as -0.5 or 1e-3.");
    row("trailing text", {"--render", "%FILE", "--x", "0.5x"}, 2,
        "dedarezava: Invalid value '0.5x' for '--x': expected a number such as -0.5 or 1e-3.");
    row("infinity", {"--render", "%FILE", "--w", "inf"}, 2,
        "dedarezava: Invalid value 'inf' for '--w': expected a number such as -0.5 or 1e-3.");
    row("not a number", {"--render", "%FILE", "--x", "nan"}, 2,
        "dedarezava: Invalid value 'nan' for '--x': expected a number such as -0.5 or 1e-3.");
    // A number too large for a double gets its own message, unlike text that is not a number at
    // all or inf and nan.
    row("beyond the double range", {"--render", "%FILE", "--x", "1e400"}, 2,
        "dedarezava: Invalid value '1e400' for '--x': expected a number within the range of a "
        "double.");
    row("negative w", {"--render", "%FILE", "--w", "-1"}, 2,
        "dedarezava: Invalid value '-1' for '--w': expected a number of 0 or more.");
    row("limit 0", {"--render", "%FILE", "--limit", "0"}, 2,
        "dedarezava: Invalid value '0' for '--limit': expected a whole number from 1 to "
        "2147483647.");
    // 2147483648 is one past the largest 32-bit signed int, the top of the range the message
    // names.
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
    // 196 and 8004 are both even multiples of 4, so only the range check can refuse them.
    row("size below 200", {"--render", "%FILE", "--size", "196"}, 2,
        "dedarezava: Invalid value '196' for '--size': expected an even number from 200 to "
        "8000.");
    row("size above 8000", {"--render", "%FILE", "--size", "8004"}, 2,
        "dedarezava: Invalid value '8004' for '--size': expected an even number from 200 to "
        "8000.");
    row("odd size", {"--render", "%FILE", "--detailed", "--size", "201"}, 2,
        "dedarezava: Invalid value '201' for '--size': expected an even number from 200 to "
        "8000.");
    // 202 is even and in range but 202 / 4 is not whole; the coarse picture uses 2 by 2 blocks, a
    // quarter of the side in samples on each side of the centre. The next row accepts the same
    // size with --detailed.
    row("coarse size not a multiple of 4", {"--render", "%FILE", "--size", "202"}, 2,
        "dedarezava: Invalid value '202' for '--size': expected a multiple of 4 without "
        "'--detailed'.");
    row("detailed size 202", {"--render", "%FILE", "--detailed", "--size", "202"}, 0);

    // The first sample's offset is -1e300 on both axes: its square overflows.
    row("overflow", {"--render", "%FILE", "--w", "1e300"}, 1, "浮動小数点ｴﾗｰ: ｵｰﾊﾞｰﾌﾛｰ.");
    // The exponential map's first iterate has im = ci = 1e19, beyond the
    // 64-bit integer range of the truncation.
    row("invalid operation", {"--render", "%FILE", "--mode", "exponential", "--y", "1e19"}, 1,
        "無効な浮動小数点操作.");
}

// Each row runs the program once against a file that already holds other bytes, then checks the
// exit code, both output streams, the file and the folder.
void CommandLineTest::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, err);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("picture.bmp"));
    // The older content lets the check below tell a refused or failed run (file untouched) from
    // one that wrote the file.
    const QByteArray before = "an older picture";
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    // Placeholders are replaced in every argument, including inside longer paths such as the
    // missing-folder row.
    for (QString &arg : args)
        arg.replace(QLatin1String("%FILE"), file).replace(QLatin1String("%DIR"), dir.path());
    err.replace(QLatin1String("%DIR"), dir.path());

    const Run run = runProgram(args);
    QCOMPARE(run.exitCode, exitCode);
    // Each message must end in exactly one newline; an empty expectation requires standard error
    // to be empty.
    QCOMPARE(QString::fromUtf8(run.err), err.isEmpty() ? QString() : err + QLatin1Char('\n'));
    // Standard output stays empty on success and on refusal alike: only --help and --version print
    // there.
    QVERIFY(run.out.isEmpty());

    const QByteArray after = readAll(file);
    if (exitCode == 0) {
        // A 24-bit BMP whose side is the --size given, 200 without it.
        const int at = args.indexOf(QStringLiteral("--size"));
        const int side = at >= 0 ? args.at(at + 1).toInt() : 200;
        const qint64 rowSize = (side * 3 + 3) / 4 * 4;
        QVERIFY(after.startsWith("BM"));
        QCOMPARE(after.size(), 54 + rowSize * side);
    } else {
        QCOMPARE(after, before);  // refused or failed: nothing written
    }
    // No temporary file is left behind either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"picture.bmp"});
}

// --help and -h must give the same result: exit 0, nothing on standard error, the usage line first
// and every option with its value placeholder.
void CommandLineTest::helpNamesEveryOption()
{
    for (const char *help : {"--help", "-h"}) {
        const Run run = runProgram({QString::fromLatin1(help)});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.isEmpty());
        QVERIFY(run.out.startsWith("Usage: dedarezava"));
        for (const char *option : {"--render FILE", "--mode MODE", "--detailed", "--x X",
                                   "--y Y", "--w W", "--limit N", "--color N", "--size N",
                                   "--help", "--version", "mandelbrot, julia or exponential"})
            QVERIFY2(run.out.contains(option), option);
    }
    // --version output is compared byte for byte, its first line built from the version macro
    // given at build time.
    const Run version = runProgram({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    // GNU's layout: name and version, then the holder and year of LICENSE
    // ("Copyright (c) 2026 Dedarezava"), the licence and the warranty.
    QCOMPARE(version.out, QByteArray("dedarezava " DEDAREZAVA_VERSION "\n"
                                     "Copyright (C) 2026 Dedarezava\n"
                                     "License MIT: the MIT License, whose full text comes with "
                                     "the program.\n"
                                     "This is free software: you are free to change and "
                                     "redistribute it.\n"
                                     "There is NO WARRANTY, to the extent permitted by law.\n"));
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
    // x is computed in double as -0.5 - 1.8, the same value the window reaches by panning, and
    // full() then passes it on unchanged.
    QTest::newRow("mandelbrot detailed") << 1 << true << -0.5 - 1.8 << 0.9 << 1.8 << 120 << 7;
    QTest::newRow("julia coarse") << 2 << false << -0.745 << 0.113 << 1.5 << 100 << 1;
    QTest::newRow("julia detailed") << 2 << true << -0.745 << 0.0 << 1.5 << 200 << 299;
    QTest::newRow("exponential coarse") << 3 << false << 0.0 << 0.0 << 1.0 << 100 << 1;
    QTest::newRow("exponential detailed") << 3 << true << -1.0 << 0.5 << 2.0 << 60 << 53;
}

// Drives the window to draw and save one picture, renders the same parameters from the command
// line, and requires the two files to match byte for byte.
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
    TForm1 form;
    const QString windowFile = dir.filePath(QStringLiteral("window.bmp"));
    // Both hooks are replaced: the save dialog always answers the temporary path, and error boxes
    // are gathered into a list, so a failed draw or save shows up as a non-empty list.
    form.askSaveFileName = [&](const QString &) { return std::optional<QString>(windowFile); };
    QStringList reported;
    form.reportError = [&](const QString &m) { reported << m; };
    (mode == 1 ? form.RadioButton1 : mode == 2 ? form.RadioButton2 : form.RadioButton3)
        ->setChecked(true);
    form.CheckBox1->setChecked(detailed);
    form.CheckBox2->click();
    // The parameters are written straight into the form's view after the switches are set and
    // before Draw is clicked, so the draw uses them.
    ViewParameters &p = form.viewParameters();
    p.x = x;
    p.y = y;
    p.w = w;
    p.IterationLimit = limit;
    p.ColorNumber = color;
    form.Button1->click();
    // An exponential render leaves Save as it was; the kept picture is there.
    form.Button10->setEnabled(true);
    form.Button10->click();
    QVERIFY(reported.isEmpty());
    const QByteArray saved = readAll(windowFile);
    // 120054 = 54 + 200 rows of 600 bytes: the window always saves a 200 by 200 picture, so the
    // batch run, without --size, must give the same.
    QCOMPARE(saved.size(), 120054);

    const char *modeName = mode == 1 ? "mandelbrot" : mode == 2 ? "julia" : "exponential";
    const QString batchFile = dir.filePath(QStringLiteral("batch.bmp"));
    QStringList args = {"--render", batchFile, "--mode", modeName, "--x", full(x), "--y",
                        full(y), "--w", full(w), "--limit", QString::number(limit), "--color",
                        QString::number(color)};
    if (detailed)
        args << QStringLiteral("--detailed");
    // The batch arguments hold the same mode, detail switch and parameters as the window, so any
    // difference in the file comes from the command-line path.
    const Run run = runProgram(args);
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

// Renders a 400 by 400 picture and checks chosen pixels against escape counts computed here with
// the engine's own functions, which the window's 200 by 200 file cannot test.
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
    const Run run = runProgram(args);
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
        // The product comes before the division, as the program computes it; for the detailed
        // sample (66, -28), a = 66 * 1.8 / 200, which (66 / 200) * 1.8 could round differently.
        const double a = (double(s.x()) * w) / n;
        const double b = (double(s.y()) * w) / n;
        std::int32_t k;
        // For Mandelbrot the first pair is zero and the offset goes into the second pair; for
        // Julia the offset is the first pair and the centre the second; the exponential map starts
        // at the offset point with the engine's fixed lambda.
        if (mode == QLatin1String("mandelbrot"))
            k = quadraticEscapeCount(0.0, 0.0, x + a, y + b, limit);
        else if (mode == QLatin1String("julia"))
            k = quadraticEscapeCount(a, b, x, y, limit);
        else
            k = exponentialEscapeCount(x + a, y + b, transcendentalLambda(), limit);
        // Image rows run downwards while the sample index runs upwards, hence 200 minus the y
        // step.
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
    // No mode is given, so the default Mandelbrot render runs at the largest allowed side.
    const QString file = dir.filePath(QStringLiteral("huge.bmp"));
    const Run run = runProgram({"--render", file, "--size", "8000", "--limit", "1"});
    QCOMPARE(run.exitCode, 0);
    QFile bmp(file);
    QVERIFY(bmp.open(QIODevice::ReadOnly));
    // The file is the header plus 8000 rows of 24000 bytes; 24000 is a multiple of 4, so rows have
    // no padding: 192000054 bytes.
    QCOMPARE(bmp.size(), 54 + 8000LL * 8000 * 3);
    const QByteArray header = bmp.read(54);
    // Reads an unsigned 32-bit field at a byte offset in the header: 2 is the file size, 18 the
    // width, 22 the height, 34 the pixel data size.
    const auto le32 = [&](int at) { return qFromLittleEndian<quint32>(header.constData() + at); };
    QCOMPARE(le32(2), quint32(bmp.size()));
    QCOMPARE(le32(18), 8000u);
    QCOMPARE(le32(22), 8000u);
    // 8000 * 8000 * 3 = 192000000 fits in 32 unsigned bits.
    QCOMPARE(le32(34), 8000u * 8000u * 3u);
    const QByteArray pixel("\x01\xE0\x7A", 3);
    // The first three data bytes are the bottom-left pixel, because a positive height stores rows
    // bottom-up and each pixel is written blue, green, red. The last three bytes are the top-right
    // pixel.
    QCOMPARE(bmp.read(3), pixel);
    QVERIFY(bmp.seek(bmp.size() - 3));
    QCOMPARE(bmp.read(3), pixel);
}

// QTEST_MAIN creates the application and runs every private slot; the moc file is included because
// the QObject class is defined in this source file.
QTEST_MAIN(CommandLineTest)
#include "commandline_test.moc"
