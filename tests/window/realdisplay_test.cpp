// The window on a real X server, driven by real key presses from xdotool:
// what reaches it the way a user's keys do, including keys typed while a
// render holds the event loop.
#include "interfacelook.h"
#include "mainwindow.h"
#include "paintbox.h"
#include "savepicture.h"
#include "windowcontrols.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>

class RealDisplayTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        applyInterfaceLook();
        loadJapaneseQtTexts(*qApp);
    }
    void typedKeysDrawAndQueueBehindARender();
    void renderIsOnTheServerWhenItEnds();
    void uncoveredDuringARenderIsRepainted();
    void windowTitleAndIconText();
    void errorBoxShowsItsWholeCaption();
    void errorBoxForALongPathStaysOnTheScreen();
    void saveDialogLeavesNoGrab_data();
    void saveDialogLeavesNoGrab();
    void saveDialogListIsJapaneseAndWhole();
    void mouseMovesTheView_data();
    void mouseMovesTheView();
    void copiedPictureIsTheSavedOne();

private:
    static void xdotool(const QStringList &arguments)
    {
        QProcess::startDetached(QStringLiteral("xdotool"), arguments);
    }
    static QString xprop(const QWidget &window, const QString &property)
    {
        QProcess process;
        process.start(QStringLiteral("xprop"),
                      {QStringLiteral("-id"), QString::number(window.winId()), property});
        process.waitForFinished();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
    // The window's frame as the X server has it: Qt learns of the window
    // manager's frame late, at times not while a short-lived window is up.
    // Empty until the window manager has framed the window.
    static QRect serverFrame(const QWidget &window)
    {
        // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
        const QStringList extents =
            xprop(window, QStringLiteral("_NET_FRAME_EXTENTS")).section(QLatin1Char('='), 1)
                .split(QLatin1Char(','));
        if (extents.size() != 4)
            return {};
        QProcess process;
        process.start(QStringLiteral("xwininfo"),
                      {QStringLiteral("-id"), QString::number(window.winId())});
        process.waitForFinished();
        const QString info = QString::fromUtf8(process.readAllStandardOutput());
        const auto field = [&info](const char *name) {
            const QRegularExpression line(
                QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name)));
            return line.match(info).captured(1).toInt();
        };
        const int left = extents[0].trimmed().toInt(), right = extents[1].trimmed().toInt();
        const int top = extents[2].trimmed().toInt(), bottom = extents[3].trimmed().toInt();
        return QRect(field("Absolute upper-left X") - left, field("Absolute upper-left Y") - top,
                     field("Width") + left + right, field("Height") + top + bottom);
    }
    // Shown, and given the keyboard by the window manager as a click would.
    static bool showWithTheFocus(QWidget &form)
    {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            return false;
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                           QString::number(form.winId())});
        return true;
    }
    static QString centre(const QWidget *widget)
    {
        const QPoint p = widget->mapToGlobal(widget->rect().center());
        return QStringLiteral("%1 %2").arg(p.x()).arg(p.y());
    }
};

void RealDisplayTest::typedKeysDrawAndQueueBehindARender()
{
    MainWindow form;
    QVERIFY(showWithTheFocus(form));
    QTRY_VERIFY(form.isActiveWindow());

    // A render long enough for the second key to arrive while it runs.
    control<QRadioButton>(form, "exponentialButton")->setChecked(true);
    form.viewParameters().iterationLimit = 5000;  // about a second
    control<QPushButton>(form, "drawButton")->setFocus();
    QList<int> positions;
    int rendersStarted = 0;
    connect(control<QProgressBar>(form, "progressBar"), &QProgressBar::valueChanged, &form, [&](int value) {
        positions << value;
        rendersStarted += value == 1;
    });

    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"),
             QStringLiteral("p"), QStringLiteral("p")});
    QTRY_COMPARE_WITH_TIMEOUT(rendersStarted, 2, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(positions.size(), 201, 20000);
    // One whole render, then the next: never a render inside another.
    for (int n = 0; n < 100; ++n) {
        QCOMPARE(positions[n], n + 1);
        QCOMPARE(positions[101 + n], n + 1);
    }
    QTest::qWait(300);
    QCOMPARE(rendersStarted, 2);
    QVERIFY(control<QPushButton>(form, "drawButton")->isEnabled());
}

void RealDisplayTest::renderIsOnTheServerWhenItEnds()
{
    // The last frame goes out as the render ends, not when the event loop
    // next runs: the X server has the whole picture before that.
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    control<QCheckBox>(form, "detailSwitch")->setChecked(true);
    control<QCheckBox>(form, "keepSwitch")->setChecked(true);
    QCoreApplication::processEvents();
    control<QPushButton>(form, "drawButton")->click();
    const QImage onServer =
        form.screen()->grabWindow(form.winId(), 32, 3, 200, 200).toImage()
            .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(onServer, control<PaintBox>(form, "paintBox")->pixels().convertToFormat(QImage::Format_RGB32));
}

void RealDisplayTest::uncoveredDuringARenderIsRepainted()
{
    // A window over part of the form goes away while a long render runs:
    // the X server asks the form to repaint what it uncovered, and the form
    // does so then, not when the render is over.
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // limitPanel's labels, edit box and buttons, which a render leaves as they are.
    const QRect covered(form.mapToGlobal(QPoint(260, 100)), QSize(80, 120));
    const auto onServer = [&] {
        return form.screen()->grabWindow(0, covered.x(), covered.y(), covered.width(),
                                         covered.height()).toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = onServer();
    QWidget cover(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    cover.setAutoFillBackground(true);
    cover.setPalette(QPalette(Qt::magenta));
    cover.setGeometry(covered);
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    QTRY_VERIFY(onServer() != before);

    // Some seconds: the exponential map's parameter plane close around its
    // parabolic point c = 0 (z -> e^(z - 1) has the fixed point 1 with
    // multiplier 1), where orbits neither escape nor repeat for long.
    control<QRadioButton>(form, "exponentialButton")->setChecked(true);
    control<QCheckBox>(form, "detailSwitch")->setChecked(true);
    form.viewParameters() = {0.0, 0.0, std::ldexp(1.0, -16), 6000, 1};
    QImage during;
    int position = -1;
    QElapsedTimer sinceUncovered;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &form, [&] {
        if (cover.isVisible()) {
            cover.hide();
            sinceUncovered.start();
        } else if (during.isNull() && sinceUncovered.elapsed() >= 300) {
            during = onServer();
            position = control<QProgressBar>(form, "progressBar")->value();
        }
    });
    poll.start(50);
    control<QPushButton>(form, "drawButton")->click();
    poll.stop();

    QVERIFY2(!during.isNull(), "the render ended before the uncovered part was looked at");
    QVERIFY2(position < control<QProgressBar>(form, "progressBar")->maximum(), "the render had ended");
    QCOMPARE(during, before);
}

void RealDisplayTest::windowTitleAndIconText()
{
    // The desktop names the window by its caption and its task-bar button
    // and task-switcher entry by the application's title.
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(xprop(form, QStringLiteral("_NET_WM_NAME")),
             QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"Dedarezava ver. 1.00a  by Dirararev\""));
    QCOMPARE(xprop(form, QStringLiteral("_NET_WM_ICON_NAME")),
             QStringLiteral("_NET_WM_ICON_NAME(UTF8_STRING) = \"Dedarezava by Dirararev\""));
}

void RealDisplayTest::errorBoxShowsItsWholeCaption()
{
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    control<QRadioButton>(form, "exponentialButton")->setChecked(true);
    form.viewParameters().y = 1e19;  // the exponential map's truncation fails at once
    int width = 0;
    QTimer::singleShot(0, &form, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        if (qEnvironmentVariableIsSet("DEDAREZAVA_SHOT"))
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"),
                               qEnvironmentVariable("DEDAREZAVA_SHOT")});
        width = box->width();
        box->accept();
    });
    control<QPushButton>(form, "drawButton")->click();

    // openbox draws the caption in Sans 8 bold (its default theme) between
    // the window's icon on the left and its iconify, maximise and close
    // buttons on the right, each a square about as high as the caption's
    // line, with a few pixels of padding around each.
    const QFontMetrics title(QFont(QStringLiteral("Sans"), 8, QFont::Bold));
    const int needed = title.horizontalAdvance(QStringLiteral("Dedarezava by Dirararev"))
        + 4 * (title.height() + 6) + 16;
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
}

void RealDisplayTest::errorBoxForALongPathStaysOnTheScreen()
{
    // A name of 300 characters, over the 255 a folder allows: the file
    // cannot be created, and the box that says so gives the whole path. The
    // path has no space to wrap at.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QString(300, u'a') + QStringLiteral(".bmp"));
    MainWindow form;
    form.askSaveFileName = [&](const QString &) { return std::optional<QString>(path); };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    control<QCheckBox>(form, "keepSwitch")->click();
    control<QPushButton>(form, "drawButton")->click();

    const QRect screen = form.screen()->geometry();
    QCOMPARE(screen.size(), QSize(1024, 768));
    QString text;
    QRect frame, ok, inside, message;
    bool wholeMessage = false;
    bool clicked = false;
    QTimer::singleShot(0, &form, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        connect(box, &QMessageBox::buttonClicked, box, [&] { clicked = true; });
        // Placed and framed by the window manager.
        QTRY_VERIFY_WITH_TIMEOUT(box->isActiveWindow() && !serverFrame(*box).isEmpty(), 5000);
        if (qEnvironmentVariableIsSet("DEDAREZAVA_SHOT"))
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"),
                               qEnvironmentVariable("DEDAREZAVA_SHOT")});
        text = box->text();
        frame = serverFrame(*box);
        inside = box->geometry();
        QAbstractButton *button = box->button(QMessageBox::Ok);
        ok = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        // The widget that shows the message: the visible one holding its text.
        for (auto *label : box->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text() == box->text()) {
                message = QRect(label->mapToGlobal(QPoint(0, 0)), label->size());
                wholeMessage = !label->hasHeightForWidth()
                    || label->heightForWidth(label->width()) <= label->height();
            }
        }
        xdotool((QStringLiteral("mousemove ") + centre(button) + QStringLiteral(" click 1"))
                    .split(QLatin1Char(' ')));
    });
    // A failed check, or a click that missed, must not leave the box open.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, &form, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    giveUp.start(15000);
    control<QPushButton>(form, "saveButton")->click();

    QCOMPARE(text, QString::fromUtf8("ﾌｧｲﾙ %1 を作成できません.").arg(path));
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                    .arg(frame.x()).arg(frame.y())
                                                    .arg(frame.width()).arg(frame.height())));
    QVERIFY(inside.contains(ok));
    QVERIFY(!message.isEmpty());
    QVERIFY(inside.contains(message));
    QVERIFY(wholeMessage);
    QVERIFY(clicked);
}

void RealDisplayTest::saveDialogLeavesNoGrab_data()
{
    // xdotool commands, one after the other, run once the dialog is active
    // (sleep waits, in seconds): %file is the path of an existing file,
    // %folder that of a folder named like a picture, %save and %cancel the
    // centres of the dialog's buttons, %close the window manager's close
    // button.
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("written");  // relative to the folder; "" for none
    QTest::addColumn<QString>("field");    // the name field's text as the dialog closed
    // The files the list shows at the end, in order; "" leaves it unchecked.
    QTest::addColumn<QString>("listed");

    // Typed fast, the list is not up yet when Return comes; it appears as
    // soon as the folder has been read, by then over a closed dialog.
    QTest::newRow("existing file typed, Return")
        << "key ctrl+a; type --delay 15 %file; key Return" << "existing.bmp" << "%file" << "";
    QTest::newRow("existing file typed, Return with the list up")
        << "key ctrl+a; type --delay 40 %file; sleep 0.6; key Return" << "existing.bmp"
        << "%file" << "";
    // One Return enters the folder and empties the field: the name typed
    // next is the file's alone, in that folder. Entering the folder must not
    // leave the list over the dialog.
    QTest::newRow("folder typed, Return enters it, then a name")
        << "key ctrl+a; type --delay 15 %folder; key Return; sleep 0.6;"
           " type --delay 15 new.bmp; key Return"
        << "dir.bmp/new.bmp" << "new.bmp" << "";
    QTest::newRow("folder's name typed fast, Return enters it, then a name")
        << "key ctrl+a; type --delay 10 dir.bmp; key Return; sleep 0.6;"
           " type --delay 15 new.bmp; key Return"
        << "dir.bmp/new.bmp" << "new.bmp" << "";
    QTest::newRow("folder's name typed, Return with the list up, then a name")
        << "key ctrl+a; type --delay 40 dir.bmp; sleep 0.6; key Return; sleep 0.6;"
           " type --delay 15 new.bmp; key Return"
        << "dir.bmp/new.bmp" << "new.bmp" << "";
    // No list keeps a grab or opens again once the folder is read: the first
    // click, made as a person would once the list has gone, goes to the
    // button. (A click the server gets while the list still holds its grab
    // goes to the list, on any desktop.)
    QTest::newRow("folder's name typed, Return with the list up, then Cancel")
        << "key ctrl+a; type --delay 40 dir.bmp; sleep 0.6; key Return; sleep 0.6;"
           " mousemove %cancel click 1"
        << "" << "" << "";
    // A pattern lists the files it matches and names no file; the next name
    // typed replaces it. Folders are listed whatever the pattern. (Quoted,
    // or the shell that runs xdotool would expand it.)
    QTest::newRow("wildcard typed, Return lists what matches, then a name")
        << "key ctrl+a; type --delay 15 '*.png'; key Return; type --delay 15 new.bmp; key Return"
        << "new.bmp" << "new.bmp" << "dir.bmp picture.png";
    QTest::newRow("wildcard for one character typed, Return, Escape")
        << "key ctrl+a; type --delay 15 '?icture.*'; key Return; key Escape" << ""
        << "?icture.*" << "dir.bmp picture.png";
    QTest::newRow("Save button") << "mousemove %save click 1" << "fractal.bmp" << "fractal.bmp"
                                 << "";
    QTest::newRow("Cancel button") << "mousemove %cancel click 1" << "" << "fractal.bmp" << "";
    QTest::newRow("Escape") << "key Escape" << "" << "fractal.bmp" << "";
    QTest::newRow("Escape closes the list, Escape the dialog")
        << "key ctrl+a; type --delay 40 %file; sleep 0.6; key Escape; sleep 0.2; key Escape"
        << "" << "%file" << "";
    QTest::newRow("close button of the title bar")
        << "mousemove %close click 1" << "" << "fractal.bmp" << "";
}

void RealDisplayTest::saveDialogLeavesNoGrab()
{
    QFETCH(QString, actions);
    QFETCH(QString, written);
    QFETCH(QString, field);
    QFETCH(QString, listed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("existing.bmp"));
    const QString folder = dir.filePath(QStringLiteral("dir.bmp"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dir.bmp")));
    QFile png(dir.filePath(QStringLiteral("picture.png")));
    QVERIFY(png.open(QIODevice::WriteOnly));
    png.close();
    field.replace(QStringLiteral("%file"), file);
    // fractal.bmp, the first name offered, is in the current folder.
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const auto restoreCurrent = qScopeGuard([&] { QDir::setCurrent(oldCurrent); });

    // The list appears when the folder's contents arrive, so the outcome can
    // differ from one try to the next. Each try has a new window and dialog:
    // the first name offered is fractal.bmp in the test's folder, and the
    // dialog has not read that folder yet.
    for (int round = 1; round <= 4; ++round) {
        MainWindow form;
        QStringList reported;
        form.reportError = [&](const QString &message) { reported << message; };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        control<QCheckBox>(form, "keepSwitch")->click();
        control<QPushButton>(form, "drawButton")->click();
        QVERIFY(control<QPushButton>(form, "saveButton")->isEnabled());

        for (const QString &name : {file, dir.filePath(QStringLiteral("fractal.bmp")),
                                    folder + QStringLiteral("/new.bmp")})
            QFile::remove(name);
        QFile stale(file);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("old");
        stale.close();

        bool started = false;
        QString fieldAtClose;
        // Whether a list was up half a second after the dialog entered a
        // folder by itself, before anything more was typed.
        bool listAfterEntering = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &form, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (started || !dialog || !dialog->isActiveWindow())
                return;
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            QString script = actions;
            script.replace(QStringLiteral("%file"), file)
                .replace(QStringLiteral("%folder"), folder)
                .replace(QStringLiteral("%save"), centre(buttons->button(QDialogButtonBox::Save)))
                .replace(QStringLiteral("%cancel"),
                         centre(buttons->button(QDialogButtonBox::Cancel)))
                // openbox's close button is the last square of the title bar.
                // The frame is asked of the server: Qt learns of it late, at
                // times not before the dialog closes.
                .replace(QStringLiteral("%close"),
                         QStringLiteral("$(set -- $(xprop -id %1 _NET_FRAME_EXTENTS | cut -d= -f2 | tr -d ,)"
                                        " $(xwininfo -id %1 | awk '/Absolute upper-left X/ {x = $4}"
                                        " /Absolute upper-left Y/ {y = $4} /Width/ {w = $2}"
                                        " END {print x, y, w}')"
                                        " && echo $(($5 + $7 + $2 - 10)) $(($6 - $3 + 9)))")
                             .arg(dialog->winId()));
            QStringList steps = script.split(QLatin1Char(';'));
            for (QString &step : steps) {
                step = step.trimmed();
                if (!step.startsWith(QLatin1String("sleep")))
                    step.prepend(QStringLiteral("xdotool "));
            }
            // Qt may take the dialog for active a moment before the server
            // sends it the keys.
            steps.prepend(QStringLiteral("until [ \"$(xdotool getwindowfocus)\" = %1 ]; do sleep 0.05; done")
                              .arg(dialog->winId()));
            started = true;
            connect(dialog, &QDialog::finished, &poll, [&, dialog] {
                fieldAtClose =
                    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            });
            connect(dialog, &QFileDialog::directoryEntered, &poll, [&] {
                QTimer::singleShot(500, &poll, [&] {
                    listAfterEntering = QApplication::activePopupWidget() != nullptr;
                });
            });
            QProcess::startDetached(QStringLiteral("bash"),
                                    {QStringLiteral("-c"), steps.join(QLatin1Char(';'))});
        });
        poll.start(50);
        QTimer giveUp;
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, &form, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        giveUp.start(15000);
        control<QPushButton>(form, "saveButton")->click();
        poll.stop();
        QVERIFY2(giveUp.isActive(), "the dialog did not close");
        giveUp.stop();
        QCOMPARE(reported, QStringList());
        QVERIFY(!listAfterEntering);

        // What the way of closing asked for was done.
        QFile old(file);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.size(), written == QStringLiteral("existing.bmp") ? 120054 : 3);
        if (!written.isEmpty())
            QCOMPARE(QFileInfo(dir.filePath(written)).size(), 120054);
        QCOMPARE(fieldAtClose, field);
        // Nothing else was written, in the folder or in the one inside it.
        const auto entries = [](const QString &path) {
            return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                            | QDir::NoDotAndDotDot,
                                        QDir::Name);
        };
        QStringList top{"dir.bmp", "existing.bmp", "picture.png"};
        if (!written.isEmpty() && !written.contains(QLatin1Char('/')) && !top.contains(written))
            top << written;
        top.sort();
        QCOMPARE(entries(dir.path()), top);
        QCOMPARE(entries(folder),
                 written.startsWith(QLatin1String("dir.bmp/")) ? QStringList{"new.bmp"}
                                                                : QStringList());
        if (!listed.isEmpty()) {
            // The list goes on reading the folder after the dialog has closed.
            const auto *view = form.saveDialog()->findChild<QListView *>(QStringLiteral("listView"));
            QVERIFY(view);
            const auto shown = [view] {
                QStringList names;
                for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                    names << view->model()->index(row, 0, view->rootIndex()).data().toString();
                names.sort();
                return names.join(QLatin1Char(' '));
            };
            QTRY_COMPARE_WITH_TIMEOUT(shown(), listed, 5000);
        }

        // No popup of the dialog is left, and the window takes a key and a
        // click at once: Alt+9 raises the iteration limit, a click on
        // lowerLimitButton lowers it again.
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        // The window manager hands the focus back when the dialog's window
        // has gone; a key sent before that would go nowhere.
        QTRY_VERIFY_WITH_TIMEOUT(form.isActiveWindow(), 3000);
        const int limit = form.viewParameters().iterationLimit;
        xdotool({QStringLiteral("key"), QStringLiteral("alt+9")});
        QTRY_COMPARE_WITH_TIMEOUT(control<QLineEdit>(form, "limitBox")->text(), QString::number(limit + 20), 3000);
        xdotool((QStringLiteral("mousemove ") + centre(control<QPushButton>(form, "lowerLimitButton")) + QStringLiteral(" click 1"))
                    .split(QLatin1Char(' ')));
        QTRY_COMPARE_WITH_TIMEOUT(control<QLineEdit>(form, "limitBox")->text(), QString::number(limit), 3000);
    }
}

void RealDisplayTest::saveDialogListIsJapaneseAndWhole()
{
    // What the list shows is the same Japanese whatever the locale the
    // program runs in (ctest runs this under C.UTF-8 and ja_JP.UTF-8), and
    // every cell and place name reads whole.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pictures")));
    const QDateTime modified(QDate(2026, 12, 12), QTime(22, 36, 40));
    for (const auto &[name, size] : {std::pair{"tiny.bmp", 3}, {"mandelbrot-zoom-0001.bmp", 120054}}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QByteArray(size, '\0')) == size && file.flush());
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const timespec times[2] = {{modified.toSecsSinceEpoch(), 0}, {modified.toSecsSinceEpoch(), 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(dir.filePath(QStringLiteral("pictures"))).constData(),
                         times, 0),
             0);
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const auto restoreCurrent = qScopeGuard([&] { QDir::setCurrent(oldCurrent); });

    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    control<QCheckBox>(form, "keepSwitch")->click();
    control<QPushButton>(form, "drawButton")->click();

    // Name, size, type, date. A size in the Japanese locale: bytes as
    // "バイト", 120054 bytes = 117.24 KiB (120054 / 1024 = 117.240...).
    // The type of a folder is the word Qt's Japanese texts use, of a BMP
    // file shared-mime-info's Japanese name for image/bmp. The date in the
    // Japanese short format, year first, without seconds.
    const QStringList expected{
        QString::fromUtf8("pictures||フォルダ|2026/12/12 22:36"),
        QString::fromUtf8("mandelbrot-zoom-0001.bmp|117.24 KiB|Windows BMP 画像|2026/12/12 22:36"),
        QString::fromUtf8("tiny.bmp|3 バイト|Windows BMP 画像|2026/12/12 22:36"),
    };
    QStringList rows, headers, places;
    QList<int> lacking;  // pixels a column or the side bar lacks for its widest text
    QTimer::singleShot(0, &form, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        const auto close = qScopeGuard([dialog] { dialog->reject(); });
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        auto *sideBar = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
        QVERIFY(tree && tree->isVisible() && sideBar);
        const auto listed = [tree] {
            QStringList texts;
            const QAbstractItemModel *model = tree->model();
            for (int row = 0; row < model->rowCount(tree->rootIndex()); ++row) {
                QStringList cells;
                for (int column = 0; column < 4; ++column)
                    cells << model->index(row, column, tree->rootIndex()).data().toString();
                texts << cells.join(QLatin1Char('|'));
            }
            return texts;
        };
        // Filled, and the types found, a moment after the dialog opens.
        QTRY_COMPARE_WITH_TIMEOUT(listed(), expected, 5000);
        rows = listed();
        for (int column = 0; column < 4; ++column) {
            headers << tree->model()->headerData(column, Qt::Horizontal).toString();
            lacking << static_cast<QAbstractItemView *>(tree)->sizeHintForColumn(column)
                    - tree->columnWidth(column);
        }
        for (int row = 0; row < sideBar->model()->rowCount(); ++row)
            places << sideBar->model()->index(row, 0).data().toString();
        lacking << sideBar->sizeHintForColumn(0) - sideBar->viewport()->width();
        if (qEnvironmentVariableIsSet("DEDAREZAVA_SHOT"))
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"),
                               qEnvironmentVariable("DEDAREZAVA_SHOT")});
    });
    control<QPushButton>(form, "saveButton")->click();

    QCOMPARE(rows, expected);
    QCOMPARE(headers, QString::fromUtf8("名前 サイズ タイプ 更新日").split(QLatin1Char(' ')));
    // The first place is the computer, by Qt's Japanese word; the second the
    // home folder, by its own name.
    QVERIFY(!places.isEmpty());
    QCOMPARE(places.first(), QString::fromUtf8("コンピュータ"));
    for (int pixels : lacking)
        QVERIFY2(pixels <= 0, qPrintable(QStringLiteral("lacking %1 pixels").arg(pixels)));
}

QTEST_MAIN(RealDisplayTest)

void RealDisplayTest::mouseMovesTheView_data()
{
    // xdotool's steps on the picture, in its pixels: "wheel up|down C R",
    // "drag C R C2 R2", or keys. The view afterwards, from the start-up view
    // (-0.5, 0, 1.8) after a first Draw: the point under the pointer stays
    // (the centre moves by (c - 100) (w - w') / 100), a drag moves the
    // centre against the pointer by w / 100 a pixel.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("w");
    const double in = (1.8 - 0.9) / 100;
    QTest::newRow("wheel up at (150, 60)")
        << QStringList{"wheel up 150 60"} << -0.5 + 50 * in << 0.0 + 40 * in << 0.9;
    QTest::newRow("wheel up, then down at (150, 60)")
        << QStringList{"wheel up 150 60", "wheel down 150 60"} << -0.5 << 0.0 << 1.8;
    QTest::newRow("drag from (100, 100) to (150, 120)")
        << QStringList{"drag 100 100 150 120"} << -0.5 - 50 * 1.8 / 100 << 0.0 + 20 * 1.8 / 100
        << 1.8;
    QTest::newRow("drag, then Alt+Left") << QStringList{"drag 100 100 150 120", "alt+Left"} << -0.5
                                         << 0.0 << 1.8;
    QTest::newRow("drag, Alt+Left, Alt+Right")
        << QStringList{"drag 100 100 150 120", "alt+Left", "alt+Right"}
        << -0.5 - 50 * 1.8 / 100 << 0.0 + 20 * 1.8 / 100 << 1.8;
}

void RealDisplayTest::mouseMovesTheView()
{
    QFETCH(QStringList, steps);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, w);
    MainWindow form;
    QVERIFY(showWithTheFocus(form));
    QTRY_VERIFY(form.isActiveWindow());
    control<QPushButton>(form, "drawButton")->click();
    const auto screenPoint = [&](const QString &column, const QString &row) {
        const QPoint p = control<PaintBox>(form, "paintBox")->mapToGlobal(QPoint(column.toInt(), row.toInt()));
        return QStringList{QString::number(p.x()), QString::number(p.y())};
    };
    int drawn = 0;
    connect(control<QProgressBar>(form, "progressBar"), &QProgressBar::valueChanged, &form,
            [&drawn](int value) { drawn += value == 1; });
    for (const QString &step : steps) {
        const QStringList part = step.split(u' ');
        const int before = drawn;
        QStringList args;
        if (part[0] == u"wheel") {
            args << QStringLiteral("mousemove") << screenPoint(part[2], part[3])
                 << QStringLiteral("click") << (part[1] == u"up" ? QStringLiteral("4") : QStringLiteral("5"));
        } else if (part[0] == u"drag") {
            args << QStringLiteral("mousemove") << screenPoint(part[1], part[2])
                 << QStringLiteral("mousedown") << QStringLiteral("1")
                 << QStringLiteral("mousemove") << screenPoint(part[3], part[4])
                 << QStringLiteral("mouseup") << QStringLiteral("1");
        } else {
            args << QStringLiteral("key") << part[0];
        }
        QProcess::execute(QStringLiteral("xdotool"), args);
        QTRY_COMPARE(drawn, before + 1);  // each step draws once
    }
    QCOMPARE(form.viewParameters().x, x);
    QCOMPARE(form.viewParameters().y, y);
    QCOMPARE(form.viewParameters().w, w);
    // The new picture is on the screen.
    QTRY_COMPARE(form.screen()->grabWindow(form.winId(), 32, 3, 200, 200).toImage()
                     .convertToFormat(QImage::Format_RGB32),
                 control<PaintBox>(form, "paintBox")->pixels().convertToFormat(QImage::Format_RGB32));
}

void RealDisplayTest::copiedPictureIsTheSavedOne()
{
    // Ctrl+C on the window puts on the clipboard the pixels that Save writes
    // for the same view, and leaves the colour number alone.
    MainWindow form;
    QVERIFY(showWithTheFocus(form));
    QTRY_VERIFY(form.isActiveWindow());
    control<QCheckBox>(form, "keepSwitch")->click();
    control<QCheckBox>(form, "detailSwitch")->click();
    control<QPushButton>(form, "drawButton")->click();
    control<QPushButton>(form, "drawButton")->setFocus();
    QApplication::clipboard()->clear();
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+c")});
    QTRY_VERIFY(!QApplication::clipboard()->image().isNull());
    QCOMPARE(control<QLineEdit>(form, "colorBox")->text(), QStringLiteral("1"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.bmp"));
    form.askSaveFileName = [&](const QString &) { return std::optional<QString>(path); };
    control<QPushButton>(form, "saveButton")->click();
    const QImage saved(path, "BMP");
    QVERIFY(!saved.isNull());
    QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
             saved.convertToFormat(QImage::Format_RGB32));
}

#include "realdisplay_test.moc"
