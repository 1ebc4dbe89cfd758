// The command line's picture gathers whole columns and writes them a row at
// a time; it must end up as the same pixels as plotting each column as it
// comes, whatever the size, the blocks and a render stopped half-way.
#include "floatingpointerror.h"
#include "imagerendertarget.h"
#include "render.h"

#include <QTest>

namespace {

// Each column straight into the picture.
class ColumnByColumn : public RenderTarget {
public:
    ColumnByColumn(int width, int height) : picture(width, height) {}
    void plotColumn(int x, int top, std::span<const TColor> colors) override
    {
        picture.plotColumn(x, top, colors);
    }
    void progress(int, int) override {}
    KeptPicture picture;
};

} // namespace

class ImageRenderTargetTest : public QObject
{
    Q_OBJECT

private slots:
    void samePixelsAsColumnByColumn_data();
    void samePixelsAsColumnByColumn();
};

void ImageRenderTargetTest::samePixelsAsColumnByColumn_data()
{
    QTest::addColumn<bool>("detailed");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("w");
    QTest::addColumn<bool>("fails");

    QTest::newRow("window size, coarse blocks") << false << 200 << 200 << -0.5 << 1.8 << false;
    // 202 pixel columns: twelve groups of 16 and 10 left over.
    QTest::newRow("detailed 202, a group left unfinished")
        << true << 202 << 202 << -0.5 << 1.8 << false;
    QTest::newRow("coarse 400") << false << 400 << 400 << -0.75 << 0.5 << false;
    // Columns shorter and longer than they are many.
    QTest::newRow("detailed 338 x 200") << true << 338 << 200 << -0.5 << 1.8 << false;
    QTest::newRow("coarse 200 x 312") << false << 200 << 312 << -0.5 << 1.8 << false;
    // x = w = 1e154 at y = 0.1 overflows at the bottom sample of the 46th
    // column of 101 (the render test works it out): 90 pixel columns
    // drawn, the rest white.
    QTest::newRow("stopped by an overflow") << false << 200 << 200 << 1e154 << 1e154 << true;
}

void ImageRenderTargetTest::samePixelsAsColumnByColumn()
{
    QFETCH(bool, detailed);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, x);
    QFETCH(double, w);
    QFETCH(bool, fails);

    ViewParameters p;
    p.x = x;
    p.y = 0.1;
    p.w = w;
    p.colorNumber = 37;
    const RenderSwitches switches{RenderMode::Mandelbrot, detailed, width, height};
    ColumnByColumn reference(width, height);
    ImageRenderTarget gathered(width, height);
    bool failed = false;
    try {
        runRender(p, switches, reference);
    } catch (const FloatingPointError &) {
        failed = true;
    }
    QCOMPARE(failed, fails);
    try {
        runRender(p, switches, gathered);
    } catch (const FloatingPointError &) {
    }
    QCOMPARE(gathered.picture().image(), reference.picture.image());
    if (fails)
        QCOMPARE(gathered.picture().image().pixel(90, 100), qRgb(255, 255, 255));
}

QTEST_GUILESS_MAIN(ImageRenderTargetTest)
#include "imagerendertarget_test.moc"
