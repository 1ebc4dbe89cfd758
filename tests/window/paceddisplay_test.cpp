// How a render reaches the screen: at most once a frame while it runs, only
// the columns drawn since the last frame, and everything at its end.
#include "faketarget.h"
#include "interfacelook.h"
#include "keptimage.h"
#include "mainwindow.h"
#include "paceddisplay.h"
#include "paintbox.h"
#include "render.h"
#include "screencolor.h"
#include "windowcontrols.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPaintEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <optional>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// Paint events of the picture's two widgets and of the progress bar, as they
// happen: what each repaint sent to the screen.
class PaintLog : public QObject {
public:
    explicit PaintLog(MainWindow &form) : form_(form)
    {
        for (QWidget *w : {static_cast<QWidget *>(control<PaintBox>(form, "paintBox")),
                           static_cast<QWidget *>(control<KeptImage>(form, "keptImage")),
                           static_cast<QWidget *>(control<QProgressBar>(form, "progressBar"))})
            w->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const QRect rect = static_cast<QPaintEvent *>(event)->rect();
            if (watched == control<PaintBox>(form_, "paintBox"))
                paintBox << rect;
            else if (watched == control<KeptImage>(form_, "keptImage"))
                image << rect;
            else
                bar << control<QProgressBar>(form_, "progressBar")->value();
        }
        return false;
    }

    QList<QRect> paintBox;
    QList<QRect> image;
    QList<int> bar;

private:
    MainWindow &form_;
};

// A fresh, shown window whose render clock is moved by the test: each
// column "takes" columnTime, read from the progress position the engine sets
// as the column starts.
struct SteppedForm {
    explicit SteppedForm(std::chrono::nanoseconds columnTime)
    {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            throw std::runtime_error("the window was never shown");
        QObject::connect(control<QProgressBar>(form, "progressBar"), &QProgressBar::valueChanged, &form,
                         [this, columnTime](int position) { now = position * columnTime; });
        form.display().setClock([this] { return now; });
    }

    // The window as the screen has it, read back without painting anything.
    QImage onScreen()
    {
        return form.screen()->grabWindow(form.winId(), 32, 3, 200, 200).toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    MainWindow form;
    std::chrono::nanoseconds now{};
};

// Left edges of the rects must follow each other without gap or overlap,
// each rect full height, together the whole picture width.
bool columnsTileThePicture(const QList<QRect> &rects)
{
    int next = 0;
    for (const QRect &r : rects) {
        if (r.left() != next || r.top() != 0 || r.height() != 200)
            return false;
        next = r.right() + 1;
    }
    return next == 200;
}

} // namespace

class PacedDisplayTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyInterfaceLook(); }
    void framesShowOnlyNewColumns_data();
    void framesShowOnlyNewColumns();
    void errorShowsEverythingDrawnBeforeIt();
    void requestsDuringARenderWaitForIt_data();
    void requestsDuringARenderWaitForIt();
};

void PacedDisplayTest::framesShowOnlyNewColumns_data()
{
    QTest::addColumn<int>("columnMs");
    QTest::addColumn<bool>("detailed");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<int>("pictureFrames");
    QTest::addColumn<int>("frameWidth");

    // A frame is due once 16 ms have passed since the last one. Column p
    // (p = 1 ... 100 coarse, 1 ... 200 detailed) starts at p x columnMs; the
    // last column (101 or 201) lies beyond the picture's edge and draws
    // nothing, so the end adds no picture frame of its own unless none came
    // before. Coarse columns are 2 pixels wide, detailed ones 1.
    // 5 ms: frames after columns 4, 8, ... (20 ms apart), 4 columns each.
    QTest::newRow("coarse, fast columns, keep on") << 5 << false << true << 25 << 8;
    QTest::newRow("coarse, fast columns, keep off") << 5 << false << false << 25 << 8;
    QTest::newRow("detailed, fast columns, keep on") << 5 << true << true << 50 << 4;
    // A clock that stands still: one frame at the end, the whole picture.
    QTest::newRow("instant render shows once at the end") << 0 << true << true << 1 << 200;
    // A column longer than a frame is shown as soon as it is done.
    QTest::newRow("slow columns show one by one") << 20 << true << false << 200 << 1;
}

void PacedDisplayTest::framesShowOnlyNewColumns()
{
    QFETCH(int, columnMs);
    QFETCH(bool, detailed);
    QFETCH(bool, keep);
    QFETCH(int, pictureFrames);
    QFETCH(int, frameWidth);

    SteppedForm stepped{std::chrono::milliseconds(columnMs)};
    MainWindow &form = stepped.form;
    control<QCheckBox>(form, "detailSwitch")->setChecked(detailed);
    control<QCheckBox>(form, "keepSwitch")->setChecked(keep);
    // A first render creates the kept picture and shows or hides keptImage,
    // each of which repaints the whole square once; the second, in other
    // colours so that no pixel stays as it was, is measured.
    control<QPushButton>(form, "drawButton")->click();
    QCoreApplication::processEvents();
    const QImage before = stepped.onScreen();
    form.viewParameters().colorNumber = 7;
    stepped.now = {};
    PaintLog log(form);
    control<QPushButton>(form, "drawButton")->click();

    QCOMPARE(log.paintBox.size(), pictureFrames);
    for (const QRect &r : log.paintBox)
        QCOMPARE(r.width(), frameWidth);
    QVERIFY(columnsTileThePicture(log.paintBox));
    // The kept picture lies under the paint box: it is repainted with it,
    // only there, and not at all while hidden.
    QCOMPARE(log.image, keep ? log.paintBox : QList<QRect>{});

    // The bar is shown with every frame and once more at the end, full (a
    // lone frame is the end itself); at frame f it shows the columns drawn
    // by then, (f + 1) x maximum / pictureFrames.
    const int maximum = detailed ? 200 : 100;
    QCOMPARE(log.bar.size(), pictureFrames == 1 ? 1 : pictureFrames + 1);
    QCOMPARE(log.bar.constLast(), maximum);
    if (pictureFrames > 1) {
        const int columnsPerFrame = maximum / pictureFrames;
        for (int f = 0; f < pictureFrames; ++f)
            QCOMPARE(log.bar[f], (f + 1) * columnsPerFrame);
    }

    // Before the event loop runs again, the screen has the whole new picture.
    const QImage after = stepped.onScreen();
    QVERIFY(after != before);
    QCOMPARE(after, control<PaintBox>(form, "paintBox")->pixels().convertToFormat(QImage::Format_RGB32));
    QVERIFY(control<QPushButton>(form, "drawButton")->isEnabled());
}

void PacedDisplayTest::errorShowsEverythingDrawnBeforeIt()
{
    // Coarse Mandelbrot at y = 0 with x = w = 50d, d = 1.8e152: column i has
    // cr = x + i w / 50 = (50 + i) d, its rows ci = j d for j = -50 ... 0.
    // The second step forms cr^2 + ci^2, below the largest double
    // (1.797e308 = 5548 d^2) while (50 + i)^2 + 50^2 < 5548, that is up to
    // i = 5 (5525); it overflows in the first row of column i = 6 (5636).
    // So 56 columns are drawn, 112 pixels, and the bar stood at 57.
    SteppedForm stepped(0ms);  // no frame before the end
    MainWindow &form = stepped.form;
    QStringList reported;
    form.reportError = [&](const QString &m) { reported << m; };
    control<QCheckBox>(form, "keepSwitch")->setChecked(true);
    const double d = 1.8e152;
    form.viewParameters().x = 50 * d;
    form.viewParameters().w = 50 * d;
    QCoreApplication::processEvents();
    PaintLog log(form);
    control<QPushButton>(form, "drawButton")->click();

    QCOMPARE(reported.size(), 1);
    // One frame, at the end; the kept picture was created by this render,
    // white, so all of the square is new.
    QCOMPARE(log.paintBox, QList<QRect>{QRect(0, 0, 200, 200)});
    QCOMPARE(log.bar, QList<int>{57});  // the failing column had begun
    QVERIFY(control<QPushButton>(form, "drawButton")->isEnabled());

    FakeTarget reference;
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             runRender(form.viewParameters(), {RenderMode::Mandelbrot, false},
                                       reference));
    const QImage screen = stepped.onScreen();
    int mismatches = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const TColor c = reference.picture[y][x];
            // Where the render did not reach, the fresh kept picture's white.
            const QRgb want = c == FakeTarget::kUnset ? qRgb(255, 255, 255) : screenColor(c);
            mismatches += (screen.pixel(x, y) | 0xFF000000u) != (want | 0xFF000000u);
        }
    QCOMPARE(mismatches, 0);
}

void PacedDisplayTest::requestsDuringARenderWaitForIt_data()
{
    // What reaches the window while a render lets the window system in at
    // its frames: a click from elsewhere than the keyboard or the mouse (an
    // assistive technology's, here a timer's), and a close asked for by the
    // compositor (posted to the window as the window system delivers it).
    QTest::addColumn<bool>("close");
    QTest::newRow("a click on Save") << false;
    QTest::newRow("a close from the window system") << true;
}

void PacedDisplayTest::requestsDuringARenderWaitForIt()
{
    QFETCH(bool, close);
    // Every column takes a frame: the window system is heard after each.
    SteppedForm stepped(20ms);
    MainWindow &form = stepped.form;
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const auto quitAgain = qScopeGuard([] { QGuiApplication::setQuitOnLastWindowClosed(true); });
    control<QCheckBox>(form, "keepSwitch")->setChecked(true);
    control<QPushButton>(form, "drawButton")->click();
    QVERIFY(control<QPushButton>(form, "saveButton")->isEnabled());

    // Where the render stood when the request came and when it was handled;
    // whether the window was up at every column.
    int arrived = -1;
    int handled = -1;
    bool drawEnabledWhenHandled = false;
    bool shownThroughout = true;
    connect(control<QProgressBar>(form, "progressBar"), &QProgressBar::valueChanged, &form,
            [&] { shownThroughout = shownThroughout && form.isVisible(); });
    form.askSaveFileName = [&](const QString &) {
        handled = control<QProgressBar>(form, "progressBar")->value();
        drawEnabledWhenHandled = control<QPushButton>(form, "drawButton")->isEnabled();
        return std::optional<QString>();
    };
    QTimer::singleShot(0, &form, [&] {
        arrived = control<QProgressBar>(form, "progressBar")->value();
        if (close)
            QCoreApplication::postEvent(form.windowHandle(), new QCloseEvent);
        else
            control<QPushButton>(form, "saveButton")->click();
    });
    stepped.now = {};
    control<QPushButton>(form, "drawButton")->click();
    QCoreApplication::processEvents();

    // The request came at the first frame (after column 1 of 100), and was
    // handled once the render had drawn its last column and enabled Draw.
    QCOMPARE(arrived, 1);
    QVERIFY(shownThroughout);
    QCOMPARE(control<QProgressBar>(form, "progressBar")->value(), 100);
    if (close) {
        QVERIFY(!form.isVisible());
    } else {
        QCOMPARE(handled, 100);
        QVERIFY(drawEnabledWhenHandled);
        QVERIFY(form.isVisible());
    }
}

QTEST_MAIN(PacedDisplayTest)
#include "paceddisplay_test.moc"
