// Zoom sequences' file names and the w of each frame.
#include "framepattern.h"
#include "zoomsequence.h"

#include <QTest>

#include <cmath>

class FramePatternTest : public QObject {
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void refused_data();
    void refused();
    void frameWidths();
};

void FramePatternTest::names_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("folder");

    // As printf writes them, which is what ffmpeg's image reader looks for.
    QTest::newRow("zero-padded") << QByteArray("zoom-%05d.png") << 7 << QByteArray("zoom-00007.png")
                                 << QByteArray(".");
    // A width is only a minimum: 1234 needs four digits, so %02d adds no padding and the number is
    // written whole.
    QTest::newRow("wider than the padding")
        << QByteArray("zoom-%02d.png") << 1234 << QByteArray("zoom-1234.png") << QByteArray(".");
    QTest::newRow("plain %d") << QByteArray("f%d.bmp") << 0 << QByteArray("f0.bmp") << QByteArray(".");
    QTest::newRow("space-padded") << QByteArray("f%3d.png") << 5 << QByteArray("f  5.png")
                                  << QByteArray(".");
    // The folder is read after %% has become a single %, so the pattern "100%%/z%04d.png" gives
    // the folder "100%" and not "100%%".
    QTest::newRow("%% is a percent sign")
        << QByteArray("100%%/z%04d.png") << 12 << QByteArray("100%/z0012.png") << QByteArray("100%");
    QTest::newRow("in a folder") << QByteArray("out/run 2/%06d.png") << 3
                                 << QByteArray("out/run 2/000003.png") << QByteArray("out/run 2");
    // A name directly under the root keeps "/" as its folder.
    QTest::newRow("at the root") << QByteArray("/%d.png") << 9 << QByteArray("/9.png")
                                 << QByteArray("/");
}

void FramePatternTest::names()
{
    QFETCH(QByteArray, pattern);
    QFETCH(int, frame);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, folder);
    // parse gives an empty optional for a pattern it refuses, so QVERIFY ends the row before
    // parsed is dereferenced.
    const std::optional<FramePattern> parsed = FramePattern::parse(pattern);
    QVERIFY(parsed);
    QCOMPARE(parsed->name(frame), name);
    QCOMPARE(parsed->folder(), folder);
}

void FramePatternTest::refused_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::newRow("no field") << QByteArray("zoom.png");
    QTest::newRow("only %%") << QByteArray("100%%.png");
    // Exactly one integer field is accepted: a second one refuses the pattern even when it has the
    // same form as the first.
    QTest::newRow("two fields") << QByteArray("%d-%d.png");
    QTest::newRow("a string field") << QByteArray("%s-%05d.png");
    QTest::newRow("a field after the number") << QByteArray("%05d-%x.png");
    QTest::newRow("hexadecimal") << QByteArray("%05x.png");
    QTest::newRow("a lone % at the end") << QByteArray("%05d.png%");
    // A 0 flag with no width after it is refused, and so is a width of three digits, as the next
    // row shows.
    QTest::newRow("%0d, no width") << QByteArray("%0d.png");
    QTest::newRow("a width of three digits") << QByteArray("%100d.png");
    QTest::newRow("a long field") << QByteArray("%05ld.png");
}

void FramePatternTest::refused()
{
    QFETCH(QByteArray, pattern);
    QVERIFY(!FramePattern::parse(pattern));
}

void FramePatternTest::frameWidths()
{
    // From 2 to 2/1024 in 11 frames: each frame halves w (to rounding), and
    // the ends are the values given, not products of the ratio.
    for (int frame = 0; frame < 11; ++frame)
        QVERIFY(std::abs(frameW(2.0, 2.0 / 1024, frame, 11) / std::ldexp(1.0, 1 - frame) - 1)
                < 1e-15);
    // Besides the relative check, the last frame must equal the end value exactly, so it cannot
    // come out as from times ratio to the tenth power.
    QCOMPARE(frameW(2.0, 2.0 / 1024, 10, 11), 2.0 / 1024);
    // An uneven ratio: the first and last exactly, neighbours in one ratio.
    const double from = 1.5;
    const double to = 1e-7;
    QCOMPARE(frameW(from, to, 0, 600), from);
    QCOMPARE(frameW(from, to, 599, 600), to);
    // step is the ratio from frame 0 to frame 1, and each later pair must match it to within
    // 1e-12, so all 600 widths follow one geometric progression.
    const double step = frameW(from, to, 1, 600) / from;
    for (int frame = 2; frame < 599; ++frame) {
        const double ratio = frameW(from, to, frame, 600) / frameW(from, to, frame - 1, 600);
        QVERIFY(std::abs(ratio / step - 1) < 1e-12);
    }
    // One frame is the start view; zooming out works as zooming in.
    QCOMPARE(frameW(from, to, 0, 1), from);
    // Three frames from 1e-3 to 2: the middle one is the geometric mean sqrt(1e-3 * 2) =
    // sqrt(2e-3), about 0.0447, so w grows just as it shrinks when zooming in.
    QVERIFY(std::abs(frameW(1e-3, 2.0, 1, 3) / std::sqrt(2e-3) - 1) < 1e-15);
}

// QTEST_GUILESS_MAIN builds main() around a QCoreApplication, and the .moc include adds the
// Q_OBJECT code for a class declared in this .cpp.
QTEST_GUILESS_MAIN(FramePatternTest)
#include "framepattern_test.moc"
