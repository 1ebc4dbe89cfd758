// The picture on a high-DPI screen: run with QT_SCALE_FACTOR set, each
// picture pixel must become a block of device pixels of its own colour,
// never a blend of two neighbours.
#include "interfacelook.h"
#include "keptimage.h"
#include "mainwindow.h"
#include "paintbox.h"
#include "windowcontrols.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cmath>

namespace {

// The picture pixels whose squares a device pixel overlaps along one axis,
// for a picture whose left or top edge lies at `origin` logical pixels.
QList<int> coveredBy(int device, double scale, int origin)
{
    const int first = int(std::floor(device / scale - origin));
    const int last = int(std::ceil((device + 1) / scale - origin)) - 1;
    QList<int> pixels;
    for (int p = first; p <= last; ++p)
        pixels << p;
    return pixels;
}

// The first device pixel lying wholly on the picture whose colour is none of
// the picture pixels it overlaps; an empty string when there is none.
QString firstBlendedPixel(const QImage &shown, const QImage &picture, double scale,
                          QPoint origin = {})
{
    int checked = 0;
    for (int dy = 0; dy < shown.height(); ++dy) {
        const QList<int> rows = coveredBy(dy, scale, origin.y());
        if (rows.first() < 0 || rows.last() > 199)
            continue;
        for (int dx = 0; dx < shown.width(); ++dx) {
            const QList<int> columns = coveredBy(dx, scale, origin.x());
            if (columns.first() < 0 || columns.last() > 199)
                continue;
            const QRgb seen = shown.pixel(dx, dy) | 0xFF000000u;
            bool found = false;
            for (int y : rows)
                for (int x : columns)
                    found = found || (picture.pixel(x, y) | 0xFF000000u) == seen;
            if (!found)
                return QStringLiteral("device pixel (%1, %2) is #%3")
                    .arg(dx).arg(dy).arg(seen & 0xFFFFFF, 6, 16, QLatin1Char('0'));
            ++checked;
        }
    }
    // Every device pixel inside the picture's square, bar a rounded edge.
    const int inside = int(std::floor(200 * scale)) - 1;
    if (checked < inside * inside)
        return QStringLiteral("only %1 device pixels lie on the picture").arg(checked);
    return {};
}

} // namespace

class HighDpiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyInterfaceLook(); }
    void pictureStaysSharp();
};

void HighDpiTest::pictureStaysSharp()
{
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    QVERIFY2(scale > 1, "run with QT_SCALE_FACTOR above 1");

    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.devicePixelRatio(), scale);

    // Detailed, kept, and a colour number that makes neighbours differ
    // strongly, so that any blend is a colour of its own.
    control<QCheckBox>(form, "detailSwitch")->setChecked(true);
    control<QCheckBox>(form, "keepSwitch")->click();
    form.viewParameters().colorNumber = 37;
    control<QPushButton>(form, "drawButton")->click();
    QCoreApplication::processEvents();

    const QImage painted = control<PaintBox>(form, "paintBox")->pixels();
    const QImage kept = control<KeptImage>(form, "keptImage")->picture();
    QCOMPARE(painted.convertToFormat(kept.format()), kept);  // the same render
    const int side = int(std::ceil(200 * scale));

    // What each surface paints, and what the window shows on the screen.
    const QImage paintBoxShot = control<PaintBox>(form, "paintBox")->grab().toImage();
    QCOMPARE(paintBoxShot.size(), QSize(side, side));
    QString blended = firstBlendedPixel(paintBoxShot, painted, scale);
    QVERIFY2(blended.isEmpty(), qPrintable(QStringLiteral("paint box: ") + blended));

    control<PaintBox>(form, "paintBox")->hide();  // keptImage lies below it
    const QImage keptShot = control<KeptImage>(form, "keptImage")->grab().toImage();
    QCOMPARE(keptShot.size(), QSize(side, side));
    blended = firstBlendedPixel(keptShot, kept, scale);
    QVERIFY2(blended.isEmpty(), qPrintable(QStringLiteral("kept picture: ") + blended));
    control<PaintBox>(form, "paintBox")->show();

    // The window as the screen shows it, its picture at (32, 3).
    QCoreApplication::processEvents();
    const QImage windowShot = form.screen()->grabWindow(form.winId()).toImage();
    QCOMPARE(windowShot.size(), form.size() * scale);
    blended = firstBlendedPixel(windowShot, painted, scale, control<PaintBox>(form, "paintBox")->pos());
    QVERIFY2(blended.isEmpty(), qPrintable(QStringLiteral("screen: ") + blended));
}

QTEST_MAIN(HighDpiTest)
#include "highdpi_test.moc"
