// The mouse on the picture, offscreen: wheel, drag, back and forward, the
// copy key and the picture's menu, each with the view it leaves.
#include "mainwindow.h"
#include "paintbox.h"
#include "viewhistory.h"
#include "windowcontrols.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <cfloat>

namespace {

struct View {
    double x, y, w;
};

// Renders begun from now on: the progress bar starts each at 1.
void countRenders(MainWindow &form, int &drawn)
{
    QObject::connect(control<QProgressBar>(form, "progressBar"), &QProgressBar::valueChanged,
                     &form, [&drawn](int value) { drawn += value == 1; });
}

void wheel(QWidget *picture, int delta, QPointF at)
{
    QWheelEvent event(at, picture->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(picture, &event);
}

// Steps, one to a string: "wheel DELTA COLUMN ROW", "press C R", "move C R",
// "release C R", "back", "forward", "julia".
void perform(MainWindow &form, const QString &step)
{
    const QStringList part = step.split(u' ');
    const auto number = [&](int n) { return part.value(n).toDouble(); };
    const QPoint at(int(number(1)), int(number(2)));
    QWidget *picture = control<PaintBox>(form, "paintBox");
    if (part[0] == u"wheel")
        wheel(picture, int(number(1)), QPointF(number(2), number(3)));
    else if (part[0] == u"press")
        QTest::mousePress(picture, Qt::LeftButton, {}, at);
    else if (part[0] == u"move")
        QTest::mouseMove(picture, at);
    else if (part[0] == u"release")
        QTest::mouseRelease(picture, Qt::LeftButton, {}, at);
    else if (part[0] == u"back")
        QTest::keyClick(form.windowHandle(), Qt::Key_Left, Qt::AltModifier);
    else if (part[0] == u"forward")
        QTest::keyClick(form.windowHandle(), Qt::Key_Right, Qt::AltModifier);
    else if (part[0] == u"julia")
        control<QRadioButton>(form, "juliaButton")->click();
    else
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    QCoreApplication::processEvents();  // the wheel's notches are drawn from the queue
}

} // namespace

class PictureMouseTest : public QObject
{
    Q_OBJECT

private slots:
    void actions_data();
    void actions();
    void wheelStormIsDrawnInFewRenders();
    void zoomOutStopsWhereTheButtonStops();
    void copyKey_data();
    void copyKey();
    void menuNamesItsCommands();
    void historyWalks_data();
    void historyWalks();
};

void PictureMouseTest::actions_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<View>("view");   // x, y and w afterwards
    QTest::addColumn<int>("renders");  // after the first Draw

    // From the start-up view (-0.5, 0, 1.8), drawn once. The point under
    // (c, r) is x + (c - 100) w / 100, y - (r - 100) w / 100 and stays put:
    // the centre moves by (c - 100) (w - w') / 100 across, the same down.
    const double in = (1.8 - 0.9) / 100, out = (1.8 - 3.6) / 100;
    QTest::newRow("wheel up at (150, 60)") << QStringList{"wheel 120 150 60"}
        << View{-0.5 + 50 * in, 0.0 + 40 * in, 0.9} << 1;
    QTest::newRow("wheel down at (150, 60)") << QStringList{"wheel -120 150 60"}
        << View{-0.5 + 50 * out, 0.0 + 40 * out, 3.6} << 1;
    QTest::newRow("up and down again at one point")
        << QStringList{"wheel 120 150 60", "wheel -120 150 60"} << View{-0.5, 0.0, 1.8} << 2;
    // A fine wheel or a touchpad: eighths of a degree add up to a notch.
    QTest::newRow("two half notches are one") << QStringList{"wheel 60 100 100", "wheel 60 100 100"}
        << View{-0.5, 0.0, 0.9} << 1;
    QTest::newRow("a half notch is nothing yet") << QStringList{"wheel 60 100 100"}
        << View{-0.5, 0.0, 1.8} << 0;
    // Dragged 50 right and 20 down: the centre goes 50 w / 100 left and
    // 20 w / 100 up.
    QTest::newRow("drag from (100, 100) to (150, 120)")
        << QStringList{"press 100 100", "move 130 110", "move 150 120", "release 150 120"}
        << View{-0.5 - 50 * 1.8 / 100, 0.0 + 20 * 1.8 / 100, 1.8} << 1;
    QTest::newRow("drag that ends outside the picture")
        << QStringList{"press 10 10", "move -40 300", "release -40 310"}
        << View{-0.5 + 50 * 1.8 / 100, 0.0 + 300 * 1.8 / 100, 1.8} << 1;
    QTest::newRow("click without moving") << QStringList{"press 80 80", "release 80 80"}
        << View{-0.5, 0.0, 1.8} << 0;
    QTest::newRow("release without a press") << QStringList{"release 150 120"}
        << View{-0.5, 0.0, 1.8} << 0;
    // Back to the view before the drag, exactly, and forward again.
    QTest::newRow("drag, then back")
        << QStringList{"press 100 100", "release 150 120", "back"} << View{-0.5, 0.0, 1.8} << 2;
    QTest::newRow("drag, back, forward")
        << QStringList{"press 100 100", "release 150 120", "back", "forward"}
        << View{-0.5 - 50 * 1.8 / 100, 0.0 + 20 * 1.8 / 100, 1.8} << 3;
    QTest::newRow("back with nothing before") << QStringList{"back"} << View{-0.5, 0.0, 1.8} << 0;
    // The Julia view stays centred on the origin: the wheel only zooms.
    QTest::newRow("Julia: the wheel only zooms") << QStringList{"julia", "wheel 120 20 180"}
        << View{-0.5, 0.0, 0.9} << 1;
}

void PictureMouseTest::actions()
{
    QFETCH(QStringList, steps);
    QFETCH(View, view);
    QFETCH(int, renders);

    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    control<QPushButton>(form, "drawButton")->click();
    int drawn = 0;
    countRenders(form, drawn);
    for (const QString &step : steps)
        perform(form, step);
    QTRY_COMPARE(drawn, renders);
    QCOMPARE(form.viewParameters().x, view.x);
    QCOMPARE(form.viewParameters().y, view.y);
    QCOMPARE(form.viewParameters().w, view.w);
    // The boxes show the view drawn, and the picture is where it was.
    QCOMPARE(control<QLineEdit>(form, "widthBox")->text(), QLocale::c().toString(view.w, 'g', 15).replace(u'e', u'E'));
    QCOMPARE(control<PaintBox>(form, "paintBox")->mapTo(&form, QPoint(0, 0)), QPoint(32, 3));
    QTest::qWait(50);
    QCOMPARE(drawn, renders);  // and nothing more comes later
}

void PictureMouseTest::wheelStormIsDrawnInFewRenders()
{
    // 500 notches at once, as a spun free wheel sends them: one render for
    // what came together, and the view the zoom rule gives for 500 halvings.
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    int drawn = 0;
    countRenders(form, drawn);
    for (int n = 0; n < 500; ++n)
        wheel(control<PaintBox>(form, "paintBox"), 120, QPointF(100, 100));
    QTRY_COMPARE(drawn, 1);
    QCOMPARE(form.viewParameters().w, 1.8 * 0x1p-500);
    QCOMPARE(form.viewParameters().x, -0.5);
}

void PictureMouseTest::zoomOutStopsWhereTheButtonStops()
{
    // Past the doubles, as the zoom-out button: the overflow's error box,
    // and the last view that fits.
    MainWindow form;
    QStringList reported;
    form.reportError = [&](const QString &m) { reported << m; };
    form.viewParameters() = {0.0, 0.0, 1.8 * 0x1p1021, 100, 1};
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    wheel(control<PaintBox>(form, "paintBox"), -360, QPointF(100, 100));
    QTRY_COMPARE(reported.size(), 1);
    QCOMPARE(reported[0], QString::fromUtf8("浮動小数点ｴﾗｰ: ｵｰﾊﾞｰﾌﾛｰ"));
    QCOMPARE(form.viewParameters().w, 1.8 * 0x1p1023);
    // 1.8 x 2^1023 = 1.8 x 8.98846567431158E307 = 1.617923821376084E308.
    QCOMPARE(control<QLineEdit>(form, "widthBox")->text(), QStringLiteral("1.61792382137608E308"));
}

void PictureMouseTest::copyKey_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("image");  // else the edit box's text
    QTest::newRow("on a button") << "drawButton" << true;
    QTest::newRow("on a radio button") << "mandelbrotButton" << true;
    QTest::newRow("on the picture") << "paintBox" << true;
    QTest::newRow("in an edit box") << "xBox" << false;
}

void PictureMouseTest::copyKey()
{
    QFETCH(QString, focus);
    QFETCH(bool, image);
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    control<QPushButton>(form, "drawButton")->click();
    QApplication::clipboard()->clear();
    QWidget *focused = form.findChild<QWidget *>(focus);
    focused->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(focused))
        edit->selectAll();
    const QString color = control<QLineEdit>(form, "colorBox")->text();

    QTest::keyClick(form.windowHandle(), Qt::Key_C, Qt::ControlModifier);

    // Ctrl+C is never the colour key C.
    QCOMPARE(control<QLineEdit>(form, "colorBox")->text(), color);
    if (image) {
        const QImage copied = QApplication::clipboard()->image();
        QCOMPARE(copied.size(), QSize(200, 200));
        QCOMPARE(copied.convertToFormat(QImage::Format_RGB32),
                 control<PaintBox>(form, "paintBox")->pixels().convertToFormat(QImage::Format_RGB32));
    } else {
        QCOMPARE(QApplication::clipboard()->text(), control<QLineEdit>(form, "xBox")->text());
    }
}

void PictureMouseTest::menuNamesItsCommands()
{
    // The right button opens the picture's menu; its zoom acts where it
    // was opened.
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    control<QPushButton>(form, "drawButton")->click();
    QStringList captions;
    QTimer::singleShot(0, &form, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                captions << action->text() + (action->isEnabled() ? "" : " (off)");
        menu->actions().first()->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(150, 60),
                            control<PaintBox>(form, "paintBox")->mapToGlobal(QPoint(150, 60)));
    QApplication::sendEvent(control<PaintBox>(form, "paintBox"), &event);
    QCOMPARE(captions.size(), 6);

    // The Menu key on a button opens the same menu, about the centre.
    captions.clear();
    control<QPushButton>(form, "drawButton")->setFocus();
    QTimer::singleShot(0, &form, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                captions << action->text() + (action->isEnabled() ? "" : " (off)");
        menu->close();
    });
    // As the window system sends it for the Menu key, to the focus.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                          control<QPushButton>(form, "drawButton")->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(control<QPushButton>(form, "drawButton"), &key);
    const QStringList expected{
        QString::fromUtf8("ここを拡大(&+)"), QString::fromUtf8("ここを縮小(&-)"),
        QString::fromUtf8("ここを中心に(&M)"), QString::fromUtf8("戻る(&B)"),
        QString::fromUtf8("進む(&F) (off)"), QString::fromUtf8("画像をコピー(&C)")};
    QCOMPARE(captions, expected);
    const double in = (1.8 - 0.9) / 100;
    QTRY_COMPARE(form.viewParameters().w, 0.9);
    QCOMPARE(form.viewParameters().x, -0.5 + 50 * in);
    QCOMPARE(form.viewParameters().y, 0.0 + 40 * in);
}

void PictureMouseTest::historyWalks_data()
{
    // Steps: a number draws that view (its x), "<" goes back, ">" forward.
    // The outcome: x after each step, "-" where the step found no view.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("seen");
    QTest::newRow("back and forward") << QStringList{"1", "2", "3", "<", "<", "<", ">"}
                                      << QStringList{"1", "2", "3", "2", "1", "-", "2"};
    QTest::newRow("a new view drops those ahead")
        << QStringList{"1", "2", "3", "<", "<", "4", ">", "<"}
        << QStringList{"1", "2", "3", "2", "1", "4", "-", "1"};
    QTest::newRow("the same view drawn again is one entry")
        << QStringList{"1", "1", "2", "2", "<", "<"} << QStringList{"1", "1", "2", "2", "1", "-"};
    // Drawing the view gone back to keeps what is ahead of it.
    QTest::newRow("redrawing after back") << QStringList{"1", "2", "<", "1", ">"}
                                          << QStringList{"1", "2", "1", "1", "2"};
}

void PictureMouseTest::historyWalks()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, seen);
    ViewHistory history;
    QStringList got;
    for (const QString &step : steps) {
        std::optional<ViewHistory::View> view;
        if (step == u"<")
            view = history.back();
        else if (step == u">")
            view = history.forward();
        else
            view = ViewHistory::View{{step.toDouble(), 0, 1, 100, 1}, RenderMode::Mandelbrot};
        if (view && step != u"<" && step != u">")
            history.drawn(*view);
        got << (view ? QString::number(view->params.x) : QStringLiteral("-"));
    }
    QCOMPARE(got, seen);

    // Bounded: of 150 views the oldest 50 are gone.
    ViewHistory bounded(100);
    for (int n = 0; n < 150; ++n)
        bounded.drawn({{double(n), 0, 1, 100, 1}, RenderMode::Mandelbrot});
    int steps_back = 0;
    double last = -1;
    while (const auto view = bounded.back()) {
        ++steps_back;
        last = view->params.x;
    }
    QCOMPARE(steps_back, 99);
    QCOMPARE(last, 50.0);
}

QTEST_MAIN(PictureMouseTest)
#include "picturemouse_test.moc"
