// The program itself under a Wayland compositor, used from outside as a
// person would: wayland_test.sh starts weston inside Xvfb, xdotool's keys
// and clicks reach the program through weston's seat, and
// weston-screenshooter shows what weston shows. A Wayland client does not
// learn where its window is, so the window is found on the screenshots.
// Also the same program on X11, for the class the task bar joins it by.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// wayland_test.sh paints weston's desktop in this one colour.
constexpr QRgb kDesktop = 0xff204060;

// Qt 6.4's own title bar around the 425 x 281 client area: 30 pixels above
// it and 3 on every other side; from the right, 8 pixels of margin, then the
// close, maximise and minimise buttons, 18 pixels wide and 5 apart, centred
// in the title bar's height.
constexpr QMargins kFrame(3, 30, 3, 3);
constexpr QSize kClient(425, 281);
constexpr QSize kFrameSize(kClient.width() + 6, kClient.height() + 33);
QPoint closeButton(const QRect &frame) { return {frame.right() + 1 - 8 - 9, frame.top() + 15}; }
QPoint maximiseButton(const QRect &frame) { return {frame.right() + 1 - 8 - 18 - 5 - 9, frame.top() + 15}; }
QPoint titleText(const QRect &frame) { return {frame.center().x(), frame.top() + 15}; }

// Weston follows the X pointer by its moves, so before a click the pointer
// goes outside weston's 800 x 600 window on the X screen and comes in where
// the click is meant. Between clicks it rests in the desktop's corner: keys
// reach weston only while the pointer is in its window (no X window manager
// gives the focus otherwise).
const QStringList kOutside{QStringLiteral("mousemove"), QStringLiteral("1000"), QStringLiteral("700")};
const QStringList kRest{QStringLiteral("mousemove"), QStringLiteral("795"), QStringLiteral("595")};

void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

// The desktop file's name without ".desktop": the Wayland app id it is
// meant for.
QString desktopId() { return QFileInfo(QStringLiteral(DEDAREZAVA_DESKTOP_FILE)).completeBaseName(); }

QString desktopKey(const QString &key)
{
    QFile file(QStringLiteral(DEDAREZAVA_DESKTOP_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString prefix = key + QLatin1Char('=');
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return {};
}

} // namespace

class WaylandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void appIdIsTheMenuEntrysName();
    void titleBarKeepsTheWindowAtItsSize_data();
    void titleBarKeepsTheWindowAtItsSize();
    void drawsAndSavesWhatTheCommandLineWrites();
    void maximiseDuringARenderIsUndoneAtOnce();
    void closeButtonEndsTheProgram();
    void x11ClassIsTheMenuEntrysStartupWMClass();

private:
    QImage screenshot();
    static QRect frameOf(const QImage &shot);
    QRect frame() { return frameOf(screenshot()); }
    void click(QPoint at, int count = 1);
    bool running() { return program_.state() == QProcess::Running; }
    QString programsOwnLines();

    QTemporaryDir dir_;
    QProcess program_;
    QRect frame_;
};

void WaylandTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("shots")));
    QVERIFY(qEnvironmentVariableIsSet("WAYLAND_DISPLAY"));
    xdotool(kRest);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // The protocol as the program speaks it, for its app id.
    environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("1"));
    program_.setProcessEnvironment(environment);
    program_.setStandardErrorFile(dir_.filePath(QStringLiteral("wayland.log")));
    program_.start(QStringLiteral(DEDAREZAVA_BINARY), {});
    QVERIFY(program_.waitForStarted());
    // Until the desktop is painted and the window is up on it.
    QTRY_COMPARE_WITH_TIMEOUT((frame_ = frame()).size(), kFrameSize, 10000);
}

void WaylandTest::cleanupTestCase()
{
    if (running()) {
        program_.kill();
        program_.waitForFinished();
    }
}

QImage WaylandTest::screenshot()
{
    QDir shots(dir_.filePath(QStringLiteral("shots")));
    for (const QString &name : shots.entryList(QDir::Files))
        shots.remove(name);
    QProcess shooter;
    shooter.setWorkingDirectory(shots.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished() || shooter.exitCode() != 0)
        return {};
    const QStringList taken = shots.entryList(QDir::Files);
    return taken.size() == 1 ? QImage(shots.filePath(taken.first())) : QImage();
}

// The rows and columns in which at least 100 pixels differ from the desktop
// span the one window shown; the pointer's picture is too small to count.
QRect WaylandTest::frameOf(const QImage &screen)
{
    const QImage shot = screen.convertToFormat(QImage::Format_RGB32);
    if (shot.isNull())
        return {};
    QList<int> rows(shot.height()), columns(shot.width());
    for (int y = 0; y < shot.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            if ((line[x] | 0xff000000) != kDesktop) {
                ++rows[y];
                ++columns[x];
            }
        }
    }
    const auto span = [](const QList<int> &counts) {
        int first = -1, last = -1;
        for (int i = 0; i < counts.size(); ++i) {
            if (counts[i] >= 100) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        return std::pair(first, last);
    };
    const auto [top, bottom] = span(rows);
    const auto [left, right] = span(columns);
    if (top < 0 || left < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// What the program wrote to standard error besides the protocol's lines.
QString WaylandTest::programsOwnLines()
{
    QFile log(dir_.filePath(QStringLiteral("wayland.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList own;
    for (const QString &line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n')))
        if (!line.startsWith(QLatin1Char('[')))
            own.append(line);
    return own.join(QLatin1Char('\n'));
}

void WaylandTest::click(QPoint at, int count)
{
    xdotool(kOutside);
    QTest::qWait(200);
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    QTest::qWait(200);
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count),
             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    QTest::qWait(200);
    xdotool(kRest);
}

void WaylandTest::appIdIsTheMenuEntrysName()
{
    // A Wayland desktop joins the window to its menu entry and icon by the
    // app id, which must be the entry's file name.
    QFile log(dir_.filePath(QStringLiteral("wayland.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QRegularExpression setAppId(QStringLiteral(R"re(xdg_toplevel@\d+\.set_app_id\("([^"]*)"\))re"));
    const QRegularExpressionMatch match = setAppId.match(QString::fromUtf8(log.readAll()));
    QVERIFY2(match.hasMatch(), "the program set no app id");
    QCOMPARE(match.captured(1), desktopId());
    QCOMPARE(desktopId(), QStringLiteral("org.dedarezava.Dedarezava"));
}

void WaylandTest::titleBarKeepsTheWindowAtItsSize_data()
{
    // Clicks on the title bar Qt draws, by where they land and how many.
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("clicks");
    QTest::newRow("maximise button") << "maximise" << 1;
    QTest::newRow("maximise button again") << "maximise" << 1;
    QTest::newRow("maximise button, double click") << "maximise" << 2;
    QTest::newRow("double click on the title") << "title" << 2;
}

void WaylandTest::titleBarKeepsTheWindowAtItsSize()
{
    QFETCH(QString, where);
    QFETCH(int, clicks);
    QVERIFY(running());
    click(where == QLatin1String("maximise") ? maximiseButton(frame_) : titleText(frame_), clicks);
    QTest::qWait(500);
    // A Draw repaints the window: the frame after a refused state is what a
    // compositor checks.
    xdotool({QStringLiteral("key"), QStringLiteral("p")});
    QTest::qWait(1000);
    QVERIFY2(running(), qPrintable(QStringLiteral("the program ended with %1:\n%2")
                                       .arg(program_.exitCode()).arg(programsOwnLines())));
    const QRect now = frame();
    QCOMPARE(now.size(), kFrameSize);
    frame_ = now;
}

void WaylandTest::drawsAndSavesWhatTheCommandLineWrites()
{
    // 保存する (keep) on by a click, 拡大 by its key "+" (w 1.8 halves to
    // 0.9, exactly, as halving a double is), 描画 by "p", then 保存 by "s"
    // into a new file typed into the dialog.
    QVERIFY(running());
    const QPoint client = frame_.topLeft() + QPoint(kFrame.left(), kFrame.top());
    click(client + QPoint(344 + 8 + 20, 0 + 32 + 8));  // keepSwitch in settingsPanel
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("200"),
             QStringLiteral("plus"), QStringLiteral("p")});
    QTest::qWait(1000);
    const QString saved = dir_.filePath(QStringLiteral("window.bmp"));
    xdotool({QStringLiteral("key"), QStringLiteral("s")});
    // The dialog is up when more than the window is on the desktop.
    QTRY_VERIFY_WITH_TIMEOUT(frame() != frame_, 10000);
    QTest::qWait(500);
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), saved});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(saved).size() == 120054, 10000);

    const QString expected = dir_.filePath(QStringLiteral("expected.bmp"));
    QCOMPARE(QProcess::execute(QStringLiteral(DEDAREZAVA_BINARY),
                               {QStringLiteral("--render"), expected, QStringLiteral("--w"),
                                QStringLiteral("0.9")}),
             0);
    QFile a(saved), b(expected);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QVERIFY2(a.readAll() == b.readAll(), "the saved picture differs from the command line's");

    // And, once the dialog has gone, the screen shows those pixels where
    // the picture lies (32, 3).
    QTRY_COMPARE_WITH_TIMEOUT(frame(), frame_, 5000);
    const QImage shot = screenshot().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.copy(QRect(client + QPoint(32, 3), QSize(200, 200))),
             QImage(expected).convertToFormat(QImage::Format_RGB32));
}

void WaylandTest::maximiseDuringARenderIsUndoneAtOnce()
{
    // A render of some seconds: the exponential map's parameter plane around
    // c = 0, where z -> e^(z - 1) has the fixed point 1 with multiplier 1,
    // so that nearby orbits neither escape nor repeat for thousands of
    // steps; zoomed in 16 times (w = 2^-16), detailed, at iteration limit
    // 100 + 1995 x 20 = 40000, some 6 s here: at 20000 the render came too
    // near the 3 s it must last. The compositor's maximise is then answered
    // while the render runs, not after it.
    QVERIFY(running());
    const QPoint client = frame_.topLeft() + QPoint(kFrame.left(), kFrame.top());
    click(client + QPoint(344 + 8 + 10, 120 + 8));  // exponentialButton, 超越関数
    click(client + QPoint(344 + 8 + 10, 48 + 8));   // detailSwitch, 詳細描画 on
    xdotool({QStringLiteral("key"), QStringLiteral("d")});
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("5"),
             QStringLiteral("--repeat"), QStringLiteral("16"), QStringLiteral("plus")});
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("2"),
             QStringLiteral("--repeat"), QStringLiteral("1995"), QStringLiteral("9")});
    QTest::qWait(1000);
    const QRect titleBar(frame_.topLeft(), QSize(frame_.width(), kFrame.top()));
    const QImage title = screenshot().copy(titleBar);
    QVERIFY(!title.isNull());
    // The progress bar (19, 205; 230 x 16) just inside its ends: the left
    // end is filled from the first column on, the right one at the end.
    const QPoint barStart = client + QPoint(19 + 4, 205 + 8);
    const QPoint barEnd = client + QPoint(19 + 230 - 5, 205 + 8);
    const auto barFull = [&](const QImage &shot) { return shot.pixel(barEnd) == shot.pixel(barStart); };

    // The protocol as the program spoke it: the times at which it asked
    // for the maximised state and to leave it, in milliseconds.
    const auto requests = [this](const char *which) {
        QList<double> times;
        QFile log(dir_.filePath(QStringLiteral("wayland.log")));
        if (!log.open(QIODevice::ReadOnly))
            return times;
        const QRegularExpression request(
            QStringLiteral(R"re(\[\s*(\d+\.\d+)\]\s+-> xdg_toplevel@\d+\.%1_maximized\(\))re")
                .arg(QLatin1String(which)));
        for (const QRegularExpressionMatch &match : request.globalMatch(QString::fromUtf8(log.readAll())))
            times << match.captured(1).toDouble();
        return times;
    };
    const qsizetype maximisedBefore = requests("set").size();

    QElapsedTimer render;
    xdotool({QStringLiteral("key"), QStringLiteral("p")});
    render.start();
    QTest::qWait(1000);
    xdotool(kOutside);
    QTest::qWait(200);
    const QPoint maximise = maximiseButton(frame_);
    xdotool({QStringLiteral("mousemove"), QString::number(maximise.x()), QString::number(maximise.y())});
    QTest::qWait(200);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    QElapsedTimer sinceClick;
    sinceClick.start();
    xdotool(kRest);

    // Within a second of the click: maximised and left again, and back at
    // its place, at its size, with its whole title bar, while the render
    // still runs.
    bool left = false;
    bool back = false;
    bool renderRan = false;
    while (!back && sinceClick.elapsed() < 1000) {
        const QList<double> set = requests("set"), unset = requests("unset");
        left = set.size() > maximisedBefore && !unset.isEmpty() && unset.constLast() > set.constLast();
        if (!left) {
            QTest::qWait(10);
            continue;
        }
        const QImage shot = screenshot().convertToFormat(QImage::Format_RGB32);
        back = frameOf(shot) == frame_ && shot.copy(titleBar) == title.convertToFormat(QImage::Format_RGB32);
        renderRan = back && !barFull(shot);
    }
    QVERIFY2(left, "the maximised state was not asked for and left within a second");
    QVERIFY2(back, qPrintable(QStringLiteral("not back after %1 ms").arg(sinceClick.elapsed())));
    QVERIFY2(renderRan, "the render had ended");

    // The render lasted long enough to show it: its end, with the window at
    // its place, came seconds after it began.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QImage shot = screenshot().convertToFormat(QImage::Format_RGB32);
            return frameOf(shot) == frame_ && barFull(shot);
        }(),
        60000);
    QVERIFY2(render.elapsed() >= 3000,
             qPrintable(QStringLiteral("the render took %1 ms only").arg(render.elapsed())));
}

void WaylandTest::closeButtonEndsTheProgram()
{
    QVERIFY(running());
    click(closeButton(frame()));
    QTRY_VERIFY_WITH_TIMEOUT(!running(), 5000);
    QCOMPARE(program_.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program_.exitCode() == 0, qPrintable(programsOwnLines()));
}

void WaylandTest::x11ClassIsTheMenuEntrysStartupWMClass()
{
    // On X11 (or through Xwayland) the task bar joins the window to its menu
    // entry by the class in WM_CLASS, which the entry names.
    QProcess x11;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    x11.setProcessEnvironment(environment);
    x11.start(QStringLiteral(DEDAREZAVA_BINARY), {});
    QVERIFY(x11.waitForStarted());
    auto stop = qScopeGuard([&] {
        x11.kill();
        x11.waitForFinished();
    });
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                  QStringLiteral("^Dedarezava ver")});
    QVERIFY(search.waitForFinished(10000));
    const QString id = QString::fromUtf8(search.readAllStandardOutput()).split(QLatin1Char('\n')).first();
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_CLASS")});
    QVERIFY(xprop.waitForFinished());
    const QString startupClass = desktopKey(QStringLiteral("StartupWMClass"));
    QVERIFY(!startupClass.isEmpty());
    QCOMPARE(QString::fromUtf8(xprop.readAllStandardOutput()).trimmed(),
             QStringLiteral("WM_CLASS(STRING) = \"dedarezava\", \"%1\"").arg(startupClass));
}

QTEST_GUILESS_MAIN(WaylandTest)
#include "wayland_test.moc"
