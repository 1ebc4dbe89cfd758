// The view a PNG file carries, opened in the window from its path and by a
// drop: the boxes, the mode and the switch it sets, the one render and the
// history; and every file without a view it can read, which changes nothing
// and says why in the error box.
#include "interfacelook.h"
#include "mainwindow.h"
#include "paintbox.h"
#include "viewpng.h"
#include "windowcontrols.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <bit>
#include <cstdint>

#include <sys/stat.h>

namespace {

const char *const kBoxes[] = {"xBox", "yBox", "widthBox", "limitBox", "colorBox"};

QStringList boxTexts(MainWindow &form)
{
    QStringList texts;
    for (const char *name : kBoxes)
        texts << control<QLineEdit>(form, name)->text();
    return texts;
}

QString checkedMode(MainWindow &form)
{
    QString checked;
    for (const RenderMode mode : kRenderModes)
        if (control<QRadioButton>(form, modeButtonName(mode))->isChecked())
            checked += QString::fromLatin1(modeButtonName(mode));
    return checked;
}

// Bit for bit: -0.0 is not 0.0, and a double one step off is another view.
bool sameParams(const ViewParameters &a, const ViewParameters &b)
{
    const auto same = [](double p, double q) {
        return std::bit_cast<std::uint64_t>(p) == std::bit_cast<std::uint64_t>(q);
    };
    return same(a.x, b.x) && same(a.y, b.y) && same(a.w, b.w)
           && a.iterationLimit == b.iterationLimit && a.colorNumber == b.colorNumber;
}

// Renders begun from now on: the progress bar starts each at 1.
void countRenders(MainWindow &form, int &renders)
{
    QObject::connect(control<QProgressBar>(form, "progressBar"), &QProgressBar::valueChanged,
                     &form, [&renders](int value) { renders += value == 1; });
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

SavedView viewOf(RenderMode mode, bool detailed, ViewParameters params)
{
    SavedView view;
    view.params = params;
    view.switches.mode = mode;
    view.switches.detailed = detailed;
    return view;
}

// Everything a failed open must leave as it was.
struct WindowState {
    QStringList boxes;
    QString mode;
    bool detailed = false;
    ViewParameters params;
    QImage picture;
    bool savable = false;
};

WindowState stateOf(MainWindow &form)
{
    return {boxTexts(form), checkedMode(form),
            control<QCheckBox>(form, "detailSwitch")->isChecked(), form.viewParameters(),
            control<PaintBox>(form, "paintBox")->pixels(),
            control<QPushButton>(form, "saveButton")->isEnabled()};
}

} // namespace

Q_DECLARE_METATYPE(SavedView)

class OpenViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyInterfaceLook(); }
    void fileSetsTheWindowAndDraws_data();
    void fileSetsTheWindowAndDraws();
    void unreadableFileChangesNothing_data();
    void unreadableFileChangesNothing();
    void dropOfOneFile_data();
    void dropOfOneFile();
};

void OpenViewTest::fileSetsTheWindowAndDraws_data()
{
    QTest::addColumn<SavedView>("view");
    QTest::addColumn<QString>("modeButton");
    // x, y, w, limit and colour as the boxes write them: 15 significant
    // digits, fixed from 1E-4 up to 1E15, the sign of zero dropped. The
    // exact values of the doubles are given where the rounding matters.
    QTest::addColumn<QStringList>("boxes");

    using M = RenderMode;
    // 1E-300 is 1.00000000000000002506E-300: digit 16 is 0.
    QTest::newRow("Mandelbrot, coarse: -0.0 and 1E-300")
        << viewOf(M::Mandelbrot, false, {-0.0, 0.25, 1e-300, 250, 17}) << "mandelbrotButton"
        << QStringList{"0", "0.25", "1E-300", "250", "17"};
    // 1E-4 (1.000000000000000048E-4) is the smallest power of ten written
    // out; 9E-5 (9.0000000000000000567E-5) lies below it.
    QTest::newRow("Mandelbrot, detailed: either side of 1E-4")
        << viewOf(M::Mandelbrot, true, {-1.25, 1e-4, 9e-5, 100, 150}) << "mandelbrotButton"
        << QStringList{"-1.25", "0.0001", "9E-5", "100", "150"};
    // x is the double one step above 0.285, 0.285000000000000031086...,
    // which takes 17 digits to write: the box rounds it to 0.285 while the
    // view keeps it. y is 0.0123456789012345684309...: digit 16 is 6, so
    // the 15th rounds up.
    QTest::newRow("Julia, detailed: a 17-digit x")
        << viewOf(M::Julia, true, {0.28500000000000003, 0.012345678901234568, 1.5, 500, 42})
        << "juliaButton" << QStringList{"0.285", "0.0123456789012346", "1.5", "500", "42"};
    // -0.745 is -0.744999999999999995559 and 1.2 is 1.19999999999999995559:
    // both round up at digit 16.
    QTest::newRow("Julia, coarse: the colour 0")
        << viewOf(M::Julia, false, {-0.745, 0.113, 1.2, 300, 0}) << "juliaButton"
        << QStringList{"-0.745", "0.113", "1.2", "300", "0"};
    // 2.5E-5 is 0.25E-4, below where the boxes write numbers out.
    QTest::newRow("Exponential, detailed: -0.0 in y, limit 1, colour 299")
        << viewOf(M::Exponential, true, {2.5e-5, -0.0, 1.0, 1, 299}) << "exponentialButton"
        << QStringList{"2.5E-5", "0", "1", "1", "299"};
    QTest::newRow("Exponential, coarse: 1E-300 in y")
        << viewOf(M::Exponential, false, {-1.0, 1e-300, 2.0, 300, 7}) << "exponentialButton"
        << QStringList{"-1", "1E-300", "2", "300", "7"};
}

void OpenViewTest::fileSetsTheWindowAndDraws()
{
    QFETCH(SavedView, view);
    QFETCH(QString, modeButton);
    QFETCH(QStringList, boxes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("view.png"));
    QVERIFY(writeFile(path, pngWithView(view)));

    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    control<QPushButton>(form, "drawButton")->click();  // the start-up view, drawn
    const QImage before = control<PaintBox>(form, "paintBox")->pixels();
    int renders = 0;
    countRenders(form, renders);

    form.openViewLater(QFile::encodeName(path));
    QCOMPARE(renders, 0);  // not before the event loop runs
    QTRY_COMPARE(renders, 1);
    QTest::qWait(50);
    QCOMPARE(renders, 1);
    QVERIFY(sameParams(form.viewParameters(), view.params));
    QCOMPARE(boxTexts(form), boxes);
    QCOMPARE(checkedMode(form), modeButton);
    QCOMPARE(control<QCheckBox>(form, "detailSwitch")->isChecked(), view.switches.detailed);
    // The window's own 200 x 200 picture, whatever the file's size.
    QCOMPARE(control<PaintBox>(form, "paintBox")->pixels().size(), QSize(200, 200));
    QVERIFY(control<PaintBox>(form, "paintBox")->pixels() != before);

    // Back to the view drawn before, as after any other drawn view.
    QTest::keyClick(form.windowHandle(), Qt::Key_Left, Qt::AltModifier);
    QTRY_COMPARE(renders, 2);
    QVERIFY(sameParams(form.viewParameters(), ViewParameters{}));
    QCOMPARE(boxTexts(form), (QStringList{"-0.5", "0", "1.8", "100", "1"}));
    QCOMPARE(checkedMode(form), QStringLiteral("mandelbrotButton"));
}

void OpenViewTest::unreadableFileChangesNothing_data()
{
    // The file, in a fresh folder %DIR, made as the row says; the name as
    // the box shows it, quoted as the window quotes names; the box's second
    // line.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("made");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("reason");

    const QString notFound = QString::fromUtf8("ファイルが見つかりません");
    const QString notAFile = QString::fromUtf8("通常のファイルではありません (フォルダ、FIFO など)");
    QTest::newRow("missing") << "view.png" << "nothing" << "'%DIR/view.png'" << notFound;
    // A line end in the name is shown as the shell would write it, and the
    // box keeps its two lines.
    QTest::newRow("missing, a line end in its name")
        << "a\nb.png" << "nothing" << "'%DIR/a'$'\\n''b.png'" << notFound;
    QTest::newRow("a BMP file") << "view.png" << "bmp" << "'%DIR/view.png'"
                                << QString::fromUtf8("PNG ファイルではありません");
    QTest::newRow("a PNG without a view")
        << "view.png" << "plain png" << "'%DIR/view.png'"
        << QString::fromUtf8("このファイルには表示範囲が書かれていません");
    QTest::newRow("a view whose checksum fails") << "view.png" << "changed byte"
                                                 << "'%DIR/view.png'"
                                                 << QString::fromUtf8("ファイルが壊れています");
    // color=300, one past the command line's 299.
    QTest::newRow("a colour out of range") << "view.png" << "colour 300" << "'%DIR/view.png'"
                                           << QString::fromUtf8("'color' の値が範囲外です");
    QTest::newRow("a folder") << "view.png" << "folder" << "'%DIR/view.png'" << notAFile;
    // Never opened: opening it would wait for a writer.
    QTest::newRow("a FIFO") << "view.png" << "fifo" << "'%DIR/view.png'" << notAFile;
}

void OpenViewTest::unreadableFileChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, made);
    QFETCH(QString, shown);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QByteArray bytes = QFile::encodeName(path);
    SavedView view = viewOf(RenderMode::Julia, true, {0.285, 0.01, 1.5, 400, 9});
    if (made == u"bmp") {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QVERIFY(picture.save(path, "BMP"));
    } else if (made == u"plain png") {
        QVERIFY(writeFile(path, plainPng(4, 4)));
    } else if (made == u"changed byte") {
        // One byte of the text, past the keyword and its NUL, after the
        // chunk's length and type: the CRC covers it.
        QByteArray png = pngWithView(view);
        png[kAfterHeader + 8 + qsizetype(kViewKeyword.size()) + 1 + 10] ^= 1;
        QVERIFY(writeFile(path, png));
    } else if (made == u"colour 300") {
        view.params.colorNumber = 300;
        QVERIFY(writeFile(path, pngWithView(view)));
    } else if (made == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(name));
    } else if (made == u"fifo") {
        QCOMPARE(::mkfifo(bytes.constData(), 0600), 0);
    }

    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    control<QRadioButton>(form, "exponentialButton")->setChecked(true);
    control<QPushButton>(form, "zoomInButton")->click();
    control<QPushButton>(form, "drawButton")->click();
    // Text typed and not yet drawn stays too.
    control<QLineEdit>(form, "xBox")->setText(QStringLiteral("typed"));
    const WindowState before = stateOf(form);
    int renders = 0;
    countRenders(form, renders);

    // The window's own error box, closed as the user would.
    QStringList boxes;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &form, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->accept();
        }
    });
    poll.start(10);
    form.openViewLater(bytes);
    QTRY_COMPARE(boxes.size(), 1);
    QTest::qWait(50);

    // The box adds the last full stop.
    QCOMPARE(boxes, QStringList{QString::fromUtf8("ファイル %1 から表示範囲を読み込めません.\n%2.")
                                    .arg(QString(shown).replace(QStringLiteral("%DIR"), dir.path()),
                                         reason)});
    QCOMPARE(renders, 0);
    const WindowState after = stateOf(form);
    QCOMPARE(after.boxes, before.boxes);
    QCOMPARE(after.mode, before.mode);
    QCOMPARE(after.detailed, before.detailed);
    QVERIFY(sameParams(after.params, before.params));
    QCOMPARE(after.picture, before.picture);
    QCOMPARE(after.savable, before.savable);
}

void OpenViewTest::dropOfOneFile_data()
{
    // %FILE is the view's PNG, in a folder whose name has a space and
    // Japanese letters, which a file URL carries percent-encoded.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<int>("actions");
    QTest::addColumn<bool>("taken");

    const int copyOrMove = Qt::CopyAction | Qt::MoveAction;
    QTest::newRow("one file on the window")
        << "mainWindow" << QStringList{"%FILE"} << copyOrMove << true;
    // An edit box takes text drops of its own; a file is the window's.
    QTest::newRow("one file on an edit box")
        << "xBox" << QStringList{"%FILE"} << copyOrMove << true;
    // A move would have the file manager delete the file.
    QTest::newRow("one file that can only be moved")
        << "mainWindow" << QStringList{"%FILE"} << int(Qt::MoveAction) << false;
    QTest::newRow("two files") << "mainWindow" << QStringList{"%FILE", "%FILE"} << copyOrMove
                               << false;
    QTest::newRow("two files on an edit box")
        << "xBox" << QStringList{"%FILE", "%FILE"} << copyOrMove << false;
    QTest::newRow("a web address") << "mainWindow"
                                   << QStringList{"https://example.org/view.png"} << copyOrMove
                                   << false;
    QTest::newRow("a file on another host")
        << "mainWindow" << QStringList{"file://elsewhere/view.png"} << copyOrMove << false;
}

void OpenViewTest::dropOfOneFile()
{
    QFETCH(QString, target);
    QFETCH(QStringList, urls);
    QFETCH(int, actions);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QString::fromUtf8("表示 範囲"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/view.png");
    const SavedView view = viewOf(RenderMode::Julia, true, {0.285, 0.01, 1.5, 400, 9});
    QVERIFY(writeFile(path, pngWithView(view)));

    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    int renders = 0;
    countRenders(form, renders);
    const QStringList boxesBefore = boxTexts(form);
    QWidget *on = target == u"mainWindow" ? static_cast<QWidget *>(&form)
                                          : control<QLineEdit>(form, qPrintable(target));

    QMimeData data;
    QList<QUrl> list;
    for (const QString &url : urls)
        list << (url == u"%FILE" ? QUrl::fromLocalFile(path) : QUrl(url));
    data.setUrls(list);
    // As file managers do: the names as text too, which an edit box would
    // take as its own.
    QStringList names;
    for (const QUrl &url : list)
        names << url.toString();
    data.setText(names.join(QLatin1Char('\n')));
    const QPoint at(10, 10);
    const auto offered = Qt::DropActions(actions);
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &enter);
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &move);
    QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &drop);
    QCOMPARE(enter.isAccepted(), taken);
    QCOMPARE(move.isAccepted(), taken);
    QCOMPARE(drop.isAccepted(), taken);

    if (taken) {
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        QTRY_COMPARE(renders, 1);
        QVERIFY(sameParams(form.viewParameters(), view.params));
        QCOMPARE(boxTexts(form), (QStringList{"0.285", "0.01", "1.5", "400", "9"}));
        QCOMPARE(checkedMode(form), QStringLiteral("juliaButton"));
        QVERIFY(control<QCheckBox>(form, "detailSwitch")->isChecked());
    } else {
        QTest::qWait(50);
        QCOMPARE(renders, 0);
        QCOMPARE(boxTexts(form), boxesBefore);
        QVERIFY(sameParams(form.viewParameters(), ViewParameters{}));
    }
}

QTEST_MAIN(OpenViewTest)
#include "openview_test.moc"
