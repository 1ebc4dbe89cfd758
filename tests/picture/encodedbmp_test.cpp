#include "bmpencoder.h"
#include "encodedbmp.h"
#include "screencolor.h"

#include <QImage>
#include <QTest>
#include <QtEndian>

#include <cerrno>
#include <vector>

namespace {

// The header is 14 bytes of file header and 40 of info header.
constexpr int headerSize = 54;


quint32 field(const QByteArray &bytes, int offset, int size)
{
    const auto *at = reinterpret_cast<const uchar *>(bytes.constData()) + offset;
    return size == 2 ? qFromLittleEndian<quint16>(at) : qFromLittleEndian<quint32>(at);
}

// Every pixel different, so a flipped, mirrored or channel-swapped copy
// cannot pass for the original.
QImage gradient(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x, y, (x + 2 * y) % 256));
    return picture;
}

} // namespace

class EncodedBmpTest : public QObject
{
    Q_OBJECT

private slots:
    void header_data();
    void header();
    void pixelOrder_data();
    void pixelOrder();
    void rowPadding_data();
    void rowPadding();
    void roundTrip();
    void nullPicture();
    void largestFile_data();
    void largestFile();
    void streamedBands_data();
    void streamedBands();
    void streamRefusals();
};

void EncodedBmpTest::header_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<quint32>("expected");

    // A 200 x 200 row holds 600 bytes: ((200 * 24 + 31) / 32) * 4 = 150 * 4,
    // no padding. Pixel data is 600 * 200 = 120000, the file 54 + 120000.
    QTest::newRow("signature BM") << 0 << 2 << quint32('B' | 'M' << 8);
    QTest::newRow("file size") << 2 << 4 << 120054u;
    QTest::newRow("reserved 1") << 6 << 2 << 0u;
    QTest::newRow("reserved 2") << 8 << 2 << 0u;
    QTest::newRow("pixel data offset") << 10 << 4 << 54u;
    QTest::newRow("info header size") << 14 << 4 << 40u;
    QTest::newRow("width") << 18 << 4 << 200u;
    QTest::newRow("height, positive for bottom-up") << 22 << 4 << 200u;
    QTest::newRow("planes") << 26 << 2 << 1u;
    QTest::newRow("bits per pixel") << 28 << 2 << 24u;
    QTest::newRow("compression none") << 30 << 4 << 0u;
    QTest::newRow("pixel data size") << 34 << 4 << 120000u;
    QTest::newRow("horizontal resolution") << 38 << 4 << 0u;
    QTest::newRow("vertical resolution") << 42 << 4 << 0u;
    QTest::newRow("colours used") << 46 << 4 << 0u;
    QTest::newRow("important colours") << 50 << 4 << 0u;
}

void EncodedBmpTest::header()
{
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(quint32, expected);

    const QByteArray bytes = encodedBmp(gradient(200, 200));
    QCOMPARE(bytes.size(), 120054);
    QCOMPARE(field(bytes, offset, size), expected);
}

void EncodedBmpTest::pixelOrder_data()
{
    QTest::addColumn<QImage::Format>("format");

    // The colours must come through whatever the picture's storage.
    QTest::newRow("RGB32") << QImage::Format_RGB32;
    QTest::newRow("ARGB32 premultiplied") << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("RGB888") << QImage::Format_RGB888;
    QTest::newRow("indexed") << QImage::Format_Indexed8;
    QTest::newRow("RGBA64") << QImage::Format_RGBA64;
}

void EncodedBmpTest::pixelOrder()
{
    QFETCH(QImage::Format, format);

    // 3 x 2 with six distinct colours. A row is 9 bytes of pixels rounded
    // up to 12, so each row ends in 3 zero bytes.
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(0x01, 0x02, 0x03));
    picture.setPixel(1, 0, qRgb(0x04, 0x05, 0x06));
    picture.setPixel(2, 0, qRgb(0x07, 0x08, 0x09));
    picture.setPixel(0, 1, qRgb(0x0a, 0x0b, 0x0c));
    picture.setPixel(1, 1, qRgb(0x0d, 0x0e, 0x0f));
    picture.setPixel(2, 1, qRgb(0x10, 0x11, 0x12));
    picture = picture.convertToFormat(format);
    QCOMPARE(picture.format(), format);

    // Bottom row (y = 1) first, each pixel as blue, green, red.
    const QByteArray expectedPixels = QByteArray::fromHex(
        "0c0b0a" "0f0e0d" "121110" "000000"
        "030201" "060504" "090807" "000000");

    const QByteArray bytes = encodedBmp(picture);
    QCOMPARE(bytes.size(), headerSize + 24);
    QCOMPARE(field(bytes, 2, 4), quint32(headerSize + 24));
    QCOMPARE(field(bytes, 18, 4), 3u);
    QCOMPARE(field(bytes, 22, 4), 2u);
    QCOMPARE(bytes.mid(headerSize), expectedPixels);
}

void EncodedBmpTest::rowPadding_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("rowSize");
    QTest::addColumn<QImage::Format>("format");

    // 3 bytes a pixel, each row rounded up to a multiple of 4.
    QTest::newRow("1 wide: 3 + 1 zero") << 1 << 4 << QImage::Format_RGB32;
    QTest::newRow("2 wide: 6 + 2 zeros") << 2 << 8 << QImage::Format_RGB32;
    QTest::newRow("4 wide: 12, none") << 4 << 12 << QImage::Format_RGB32;
    QTest::newRow("5 wide: 15 + 1 zero") << 5 << 16 << QImage::Format_RGB32;
    // Blue, green, red rows are written as they are in memory, where the
    // image's own padding may hold anything.
    QTest::newRow("BGR rows, 1 wide: 3 + 1 zero") << 1 << 4 << QImage::Format_BGR888;
    QTest::newRow("BGR rows, 2 wide: 6 + 2 zeros") << 2 << 8 << QImage::Format_BGR888;
    QTest::newRow("BGR rows, 202 wide: 606 + 2 zeros") << 202 << 608 << QImage::Format_BGR888;
}

void EncodedBmpTest::rowPadding()
{
    QFETCH(int, width);
    QFETCH(int, rowSize);
    QFETCH(QImage::Format, format);

    // White, so every pixel byte is 0xff and padding stands out as zero.
    const int height = 3;
    QImage picture(width, height, format);
    picture.fill(Qt::white);
    for (int row = 0; row < height; ++row) {
        uchar *line = picture.scanLine(row);
        std::fill(line + picture.width() * picture.depth() / 8, line + picture.bytesPerLine(),
                  uchar(0xAB));
    }

    const QByteArray bytes = encodedBmp(picture);
    QCOMPARE(bytes.size(), headerSize + rowSize * height);
    // What the command line checks before rendering is what is written.
    QCOMPARE(Bmp::fileSize(width, height), qint64(bytes.size()));
    QCOMPARE(field(bytes, 2, 4), quint32(bytes.size()));
    QCOMPARE(field(bytes, 34, 4), quint32(rowSize * height));
    const QByteArray expectedRow =
        QByteArray(width * 3, '\xff') + QByteArray(rowSize - width * 3, '\0');
    for (int row = 0; row < height; ++row)
        QCOMPARE(bytes.mid(headerSize + row * rowSize, rowSize), expectedRow);
}

void EncodedBmpTest::roundTrip()
{
    const QImage picture = gradient(200, 200);
    const QByteArray bytes = encodedBmp(picture);

    QImage decoded;
    QVERIFY(decoded.loadFromData(bytes, "BMP"));
    QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), picture);
}

void EncodedBmpTest::nullPicture()
{
    QVERIFY(!EncodedPicture::encodeBmp(QImage()));
}

void EncodedBmpTest::largestFile_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<bool>("held");

    // 54 + 3 side (rounded up to 4) x side against the 32-bit fields'
    // 4294967295.
    QTest::newRow("37000: 111000-byte rows") << 37000 << Q_INT64_C(4107000054) << true;
    QTest::newRow("37837: 113511 + 1 padding") << 37837 << Q_INT64_C(4294953598) << true;
    QTest::newRow("37838: 113514 + 2 padding") << 37838 << Q_INT64_C(4295218462) << false;
}

void EncodedBmpTest::largestFile()
{
    QFETCH(int, side);
    QFETCH(qint64, fileSize);
    QFETCH(bool, held);

    QCOMPARE(Bmp::fileSize(side, side), fileSize);
    QCOMPARE(fileSize <= Bmp::kLargestFile, held);
}

void EncodedBmpTest::streamedBands_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bandRows");

    // Widths of each padding (3 bytes a pixel: 1, 2, 3 and 0 zeros), bands
    // that divide the height and one that leaves a short top band.
    QTest::newRow("1 x 5, single rows") << 1 << 5 << 1;
    QTest::newRow("2 x 6, bands of 3") << 2 << 6 << 3;
    QTest::newRow("3 x 7, bands of 3 and a short top band") << 3 << 7 << 3;
    QTest::newRow("4 x 4, one band") << 4 << 4 << 4;
    QTest::newRow("202 x 9, bands of 2") << 202 << 9 << 2;
}

// Streamed bottom band first, a BMP is byte for byte the file a whole
// picture of the same screen colours makes, system colours included.
void EncodedBmpTest::streamedBands()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bandRows);

    std::vector<TColor> colors(std::size_t(width) * std::size_t(height));
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Every fourth pixel names system colour x + y, as a wrapped
            // count's colour can.
            const TColor color = (x + y) % 4 == 3 ? TColor(0x80000000u | unsigned(x + y))
                                                  : TColor(x | y << 8 | ((x + 2 * y) % 256) << 16);
            colors[std::size_t(y) * std::size_t(width) + std::size_t(x)] = color;
            picture.setPixel(x, y, screenColor(color));
        }

    QByteArray written;
    int writes = 0;
    BmpEncoder encoder(width, height, [&](std::span<const iovec> pieces) {
        ++writes;
        for (const iovec &piece : pieces)
            written.append(static_cast<const char *>(piece.iov_base), qsizetype(piece.iov_len));
        return 0;
    });
    QVERIFY(encoder.bottomBandFirst());
    const int topBand = (height - 1) / bandRows * bandRows;
    for (int top = topBand; top >= 0; top -= bandRows) {
        const int rows = std::min(bandRows, height - top);
        const std::span<const TColor> band(colors.data() + std::size_t(top) * std::size_t(width),
                                           std::size_t(rows) * std::size_t(width));
        QCOMPARE(encoder.addRows(top, rows, band), 0);
    }
    QCOMPARE(encoder.finish(), 0);
    QCOMPARE(written, encodedBmp(picture));
    // The header, then one write a band: nothing gathered beyond it.
    QCOMPARE(writes, 1 + (height + bandRows - 1) / bandRows);
}

void EncodedBmpTest::streamRefusals()
{
    std::vector<TColor> band(2 * 2);
    int writes = 0;
    const auto failing = [&writes](std::span<const iovec>) { return ++writes == 2 ? ENOSPC : 0; };

    // A band out of its place would put rows where others belong.
    BmpEncoder topFirst(2, 4, [](std::span<const iovec>) { return 0; });
    QCOMPARE(topFirst.addRows(0, 2, band), EINVAL);
    // So would one that stops short of the top.
    BmpEncoder unfinished(2, 4, [](std::span<const iovec>) { return 0; });
    QCOMPARE(unfinished.addRows(2, 2, band), 0);
    QCOMPARE(unfinished.finish(), EINVAL);
    // The first failed write is the answer from then on, with nothing more
    // written.
    BmpEncoder full(2, 4, failing);
    QCOMPARE(full.addRows(2, 2, band), ENOSPC);
    QCOMPARE(full.addRows(0, 2, band), ENOSPC);
    QCOMPARE(full.finish(), ENOSPC);
    QCOMPARE(writes, 2);
}

QTEST_GUILESS_MAIN(EncodedBmpTest)
#include "encodedbmp_test.moc"
