// Screen colours: a colour value's three bytes, red lowest, or a system
// colour by its low byte from the program's own table.
#include "screencolor.h"

#include <QTest>

// Checks screenColor against a table of inputs. A value with its top bit clear reads as red, green
// and blue from its low three bytes, and its top byte is ignored. A value with its top bit set
// picks a system colour by its low byte. Indexes that have no colour, or lie past 30, come out
// black.
class ScreenColorTest : public QObject {
    Q_OBJECT

private slots:
    void screenColors_data();
    void screenColors();
};

void ScreenColorTest::screenColors_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("red in the low byte") << 0x0000F03D << qRgb(0x3D, 0xF0, 0);
    QTest::newRow("blue in the third byte") << 0x00FF0000 << qRgb(0, 0, 0xFF);
    QTest::newRow("top byte ignored") << 0x0100317D << qRgb(0x7D, 0x31, 0);
    QTest::newRow("black") << 0 << qRgb(0, 0, 0);
    // -2143477813 = 0x803DF0CB: low byte 0xCB = 203, no such system colour.
    QTest::newRow("wrapped, unknown index") << -2143477813 << qRgb(0, 0, 0);
    QTest::newRow("index 5 is the window, white") << int(0x80000005) << qRgb(255, 255, 255);
    QTest::newRow("index 15 is the button face") << int(0x8000000F) << qRgb(0xEF, 0xEF, 0xEF);
    // 0xFF000000 has its top bit set, so its low byte, 0, picks the button face.
    QTest::newRow("index 0 too, whatever the high bytes") << int(0xFF000000) << qRgb(0xEF, 0xEF, 0xEF);
    QTest::newRow("index 13 is the highlight") << int(0x8000000D) << qRgb(0x30, 0x8C, 0xC6);
    QTest::newRow("index 17 is disabled text") << int(0x80000011) << qRgb(0xBE, 0xBE, 0xBE);
    QTest::newRow("index 25 has no colour") << int(0x80000019) << qRgb(0, 0, 0);
    // Only the low byte picks the index: 0xABCDEF1E gives 0x1E, 30.
    QTest::newRow("index 30, the last") << int(0xABCDEF1E) << qRgb(0xEF, 0xEF, 0xEF);
    QTest::newRow("index 31, past the table") << int(0x8000001F) << qRgb(0, 0, 0);
}

void ScreenColorTest::screenColors()
{
    QFETCH(int, color);
    QFETCH(QRgb, expected);
    // The OR sets the alpha byte as qRgb does, so any alpha screenColor returns passes.
    QCOMPARE(screenColor(color) | 0xFF000000u, expected);
}

QTEST_GUILESS_MAIN(ScreenColorTest)
#include "screencolor_test.moc"
