// The progress line of a batch render: its text, how often it is redrawn,
// and that erasing leaves nothing behind. Time comes from a clock the test
// moves; the line goes into a pipe, or a terminal for its width.
#include "renderprogress.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

// Both ends of a pipe, read without waiting.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe()
    {
        int ends[2];
        if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
            read = ends[0];
            write = ends[1];
        }
    }
    ~Pipe()
    {
        ::close(read);
        ::close(write);
    }
    QByteArray take() const
    {
        QByteArray bytes;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(read, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, n);
        return bytes;
    }
};

struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    RenderProgress::Clock function()
    {
        return [this] { return now; };
    }
};

QByteArray line(const std::string &text)
{
    return '\r' + QByteArray::fromStdString(text);
}

} // namespace

class RenderProgressTest : public QObject {
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void redrawnAFewTimesASecondAtMost();
    void shorterLineCoversTheLongerOne();
    void erasingBlanksWhatWasShown();
    void lineFitsTheTerminal_data();
    void lineFitsTheTerminal();
};

void RenderProgressTest::text_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("elapsed");  // milliseconds
    QTest::addColumn<QString>("expected");

    // Percent is the samples done of the maximum, rounded down; elapsed
    // time whole seconds, rounded down; what is left is the time so far
    // scaled by (maximum - position) / position, rounded up.
    QTest::newRow("nothing done yet: no estimate")
        << 0 << 400 << 0 << "dedarezava: 0% of the picture, 0:00 elapsed";
    QTest::newRow("a quarter in 10 s leaves 30 s")
        << 100 << 400 << 10000 << "dedarezava: 25% of the picture, 0:10 elapsed, about 0:30 left";
    // 1/3 is 33.3%; 0.999 s is 0:00; 2 * 0.999 s = 1.998 s rounds up to 2.
    QTest::newRow("rounding") << 1 << 3 << 999
                              << "dedarezava: 33% of the picture, 0:00 elapsed, about 0:02 left";
    // 399/400 is 99.75%, shown as 99; 59.999 s / 399 = 150 ms left, shown as
    // a second rather than as nothing left.
    QTest::newRow("last samples")
        << 399 << 400 << 59999 << "dedarezava: 99% of the picture, 0:59 elapsed, about 0:01 left";
    QTest::newRow("all done: no estimate")
        << 400 << 400 << 61000 << "dedarezava: 100% of the picture, 1:01 elapsed";
    // A count past the maximum shows a full line.
    QTest::newRow("beyond the maximum")
        << 401 << 400 << 61000 << "dedarezava: 100% of the picture, 1:01 elapsed";
    // 3725 s is 1 h 2 min 5 s, and as much again is left.
    QTest::newRow("hours") << 1 << 2 << 3725000
                           << "dedarezava: 50% of the picture, 1:02:05 elapsed, about 1:02:05 left";
    // 600 s for three quarters, 200 s for the last.
    QTest::newRow("ten minutes")
        << 3 << 4 << 600000 << "dedarezava: 75% of the picture, 10:00 elapsed, about 3:20 left";
}

void RenderProgressTest::text()
{
    QFETCH(int, position);
    QFETCH(int, maximum);
    QFETCH(int, elapsed);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(RenderProgress::text(position, maximum, milliseconds(elapsed))),
             expected);
}

void RenderProgressTest::redrawnAFewTimesASecondAtMost()
{
    Pipe pipe;
    FakeClock clock;
    RenderProgress progress(pipe.write, clock.function());

    // The engine sets position 0 before it knows how many samples there are.
    progress.update(0, 0);
    QCOMPARE(pipe.take(), QByteArray());
    // The first report with a maximum is drawn at once.
    progress.update(0, 100);
    QCOMPARE(pipe.take(), line(RenderProgress::text(0, 100, 0ms)));

    // Then one drawing per 250 ms, however many reports come in between.
    const struct {
        milliseconds at;
        int position;
        bool drawn;
    } steps[] = {{100ms, 1, false}, {249ms, 2, false}, {250ms, 3, true},
                 {251ms, 4, false}, {499ms, 5, false}, {600ms, 6, true}};
    for (const auto &step : steps) {
        clock.now = std::chrono::steady_clock::time_point(step.at);
        progress.update(step.position, 100);
        const QByteArray drawn = pipe.take();
        QCOMPARE(drawn, step.drawn ? line(RenderProgress::text(step.position, 100, step.at))
                                   : QByteArray());
    }

    // The writing is shown at once, however soon after the last drawing.
    clock.now += 1ms;
    progress.writing();
    QCOMPARE(pipe.take(), line(RenderProgress::writingText(601ms)));
}

void RenderProgressTest::shorterLineCoversTheLongerOne()
{
    Pipe pipe;
    FakeClock clock;
    RenderProgress progress(pipe.write, clock.function());
    clock.now += 10s;
    progress.update(50, 100);
    const std::string longer = RenderProgress::text(50, 100, 10s);
    QCOMPARE(pipe.take(), line(longer));

    // Done: the estimate goes, and blanks cover where it was.
    clock.now += 10s;
    progress.update(100, 100);
    const std::string shorter = RenderProgress::text(100, 100, 20s);
    QVERIFY(shorter.size() < longer.size());
    const qsizetype covered = qsizetype(longer.size() - shorter.size());
    QCOMPARE(pipe.take(), line(shorter) + QByteArray(covered, ' '));
}

void RenderProgressTest::erasingBlanksWhatWasShown()
{
    Pipe pipe;
    FakeClock clock;
    const std::string shown = RenderProgress::text(0, 10, 0ms);
    const QByteArray blank = '\r' + QByteArray(qsizetype(shown.size()), ' ') + '\r';
    {
        RenderProgress progress(pipe.write, clock.function());
        progress.update(0, 10);
        pipe.take();
        progress.erase();
        QCOMPARE(pipe.take(), blank);
        // Blank already: nothing more, not even when it goes.
        progress.erase();
        QCOMPARE(pipe.take(), QByteArray());
        // Drawn again, then erased when it goes.
        clock.now += 1s;
        progress.update(0, 10);
        pipe.take();
    }
    QCOMPARE(pipe.take(), blank);
    // Never drawn, nothing to erase.
    {
        RenderProgress progress(pipe.write, clock.function());
    }
    QCOMPARE(pipe.take(), QByteArray());
}

void RenderProgressTest::lineFitsTheTerminal_data()
{
    QTest::addColumn<QByteArray>("language");  // LANG
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("shownColumns");

    const QString full = QStringLiteral("dedarezava: 25% of the picture, 0:01 elapsed, about 0:03 left");
    const int length = int(full.size());  // 61 characters, a column each
    // A line in the last column makes the terminal wrap, and erasing with
    // a carriage return would leave the first part behind: one column stays
    // free.
    QTest::newRow("80 columns: the whole line") << QByteArray("C.UTF-8") << 80 << full << length;
    QTest::newRow("exactly one more column")
        << QByteArray("C.UTF-8") << length + 1 << full << length;
    QTest::newRow("as wide as the line")
        << QByteArray("C.UTF-8") << length << full.left(length - 1) << length - 1;
    QTest::newRow("40 columns") << QByteArray("C.UTF-8") << 40 << full.left(39) << 39;
    // Kanji, kana and the ideographic comma take two columns each:
    // "dedarezava: 画像の 25% を描画、経過 0:01、残り約 0:03" is 12 + 6 + 5 + 12
    // + 5 + 8 + 5 = 53 columns in 44 characters.
    const QString japanese = QString::fromUtf8("dedarezava: 画像の 25% を描画、経過 0:01、残り約 0:03");
    QTest::newRow("Japanese, 80 columns") << QByteArray("ja_JP.UTF-8") << 80 << japanese << 53;
    // 40 usable columns: up to " 0:01" is 40, the comma after it would be
    // 42; no character is cut in half.
    QTest::newRow("Japanese, 41 columns")
        << QByteArray("ja_JP.UTF-8") << 41
        << QString::fromUtf8("dedarezava: 画像の 25% を描画、経過 0:01") << 40;
}

void RenderProgressTest::lineFitsTheTerminal()
{
    QFETCH(QByteArray, language);
    QFETCH(int, columns);
    QFETCH(QString, shown);
    QFETCH(int, shownColumns);
    const QByteArray previous = qgetenv("LC_ALL");
    qputenv("LC_ALL", language);
    const auto restore = qScopeGuard([&] { qputenv("LC_ALL", previous); });
    int master = -1;
    int slave = -1;
    winsize size {};
    size.ws_row = 24;
    size.ws_col = quint16(columns);
    QCOMPARE(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    termios raw {};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    FakeClock clock;
    {
        RenderProgress progress(slave, clock.function());
        clock.now += 1s;
        progress.update(1, 4);
        progress.erase();
    }
    // Erased with as many spaces as the line took columns.
    const QByteArray expected = '\r' + shown.toUtf8() + '\r' + QByteArray(shownColumns, ' ') + '\r';
    // The terminal passes the bytes on in its own time.
    QByteArray written;
    QDeadlineTimer deadline(10000);
    while (written.size() < expected.size() && !deadline.hasExpired()) {
        char buffer[1024];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0)
            written.append(buffer, n);
        else
            QTest::qSleep(5);
    }
    ::close(slave);
    ::close(master);
    QCOMPARE(written, expected);
}

QTEST_GUILESS_MAIN(RenderProgressTest)
#include "renderprogress_test.moc"
