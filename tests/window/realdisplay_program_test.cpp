// The program itself started with a picture to open, on a real X server
// with a window manager, used from outside as a person would: xdotool's
// clicks on its controls and keys in its save dialog.
#include "viewpng.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString run(const QString &program, const QStringList &arguments, int timeout = 10000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeout))
        process.kill();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString xdotool(const QStringList &arguments)
{
    return run(QStringLiteral("xdotool"), arguments);
}

// The client area's top-left corner on the screen, once the window manager
// has framed the window and put it in its place; null before that.
QPoint clientCorner(const QString &window)
{
    if (!run(QStringLiteral("xprop"), {QStringLiteral("-id"), window,
                                       QStringLiteral("_NET_FRAME_EXTENTS")})
             .contains(QLatin1Char('=')))
        return {};
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    const auto field = [&info](const char *name) {
        return QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name)))
            .match(info)
            .captured(1);
    };
    bool ok = false, alsoOk = false;
    const QPoint corner(field("Absolute upper-left X").toInt(&ok),
                        field("Absolute upper-left Y").toInt(&alsoOk));
    return ok && alsoOk ? corner : QPoint();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString full(double value)
{
    return QString::number(value, 'g', 17);
}

} // namespace

class RealDisplayProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void openedViewIsSavedAsTheCommandLineWritesIt();
};

void RealDisplayProgramTest::openedViewIsSavedAsTheCommandLineWritesIt()
{
    // A wide, detailed Julia view at a colour and limit of its own. The
    // window draws it in its 200 x 200 picture, which is the command line's
    // picture of the same view at its default size.
    SavedView view;
    view.params = {-0.79991234567891234, 0.15623456789012345, 1.2345678901234567, 777, 173};
    view.switches = {RenderMode::Julia, true, 1280, 720};
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("julia.png"));
    {
        QFile file(picture);
        const QByteArray bytes = pngWithView(view);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }

    QProcess program;
    program.setStandardErrorFile(dir.filePath(QStringLiteral("program.log")));
    program.start(QStringLiteral(DEDAREZAVA_BINARY), {picture});
    QVERIFY(program.waitForStarted());
    const auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished();
    });
    const QString window = xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                    QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    QStringLiteral("^Dedarezava ver")})
                               .section(QLatin1Char('\n'), 0, 0);
    const QByteArray log = contents(dir.filePath(QStringLiteral("program.log")));
    QVERIFY2(!window.isEmpty(), log.constData());
    QPoint client;
    QTRY_VERIFY_WITH_TIMEOUT(!(client = clientCorner(window)).isNull(), 5000);
    QTest::qWait(300);  // the window manager's placing done
    client = clientCorner(window);

    // Places from the window's description: keepSwitch (8, 32) and
    // saveButton (16, 8) in settingsPanel at (344, 0), drawButton (360, 32)
    // in viewPanel at (0, 224). Clicks made while a picture is drawn wait
    // for it, so each finds the state the one before it left.
    const auto click = [&](QPoint at) {
        const QPoint p = client + at;
        xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
        QTest::qWait(200);
    };
    click({344 + 8 + 8, 0 + 32 + 8});     // 保存する on
    click({0 + 360 + 28, 224 + 32 + 8});  // 描画
    click({344 + 16 + 28, 0 + 8 + 8});    // 保存

    // The save dialog takes the keyboard from the window.
    QTRY_VERIFY_WITH_TIMEOUT(!xdotool({QStringLiteral("getwindowfocus")}).isEmpty()
                                 && xdotool({QStringLiteral("getwindowfocus")}) != window,
                             10000);
    QTest::qWait(300);
    const QString saved = dir.filePath(QStringLiteral("window.bmp"));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), saved});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    // 54 header bytes and 200 rows of 600.
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(saved).size(), 120054, 10000);

    const QString expected = dir.filePath(QStringLiteral("expected.bmp"));
    QCOMPARE(QProcess::execute(QStringLiteral(DEDAREZAVA_BINARY),
                               {QStringLiteral("--render"), expected, QStringLiteral("--mode"),
                                QStringLiteral("julia"), QStringLiteral("--x"), full(view.params.x),
                                QStringLiteral("--y"), full(view.params.y), QStringLiteral("--w"),
                                full(view.params.w), QStringLiteral("--limit"),
                                QString::number(view.params.iterationLimit),
                                QStringLiteral("--color"),
                                QString::number(view.params.colorNumber),
                                QStringLiteral("--detailed")}),
             0);
    QVERIFY2(contents(saved) == contents(expected),
             "the saved picture differs from the command line's");
}

QTEST_GUILESS_MAIN(RealDisplayProgramTest)
#include "realdisplay_program_test.moc"
